// The counts of a clocked-in day: the time left until the roster end, then the overtime so far.
#include "app/store_keys.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "mypage/my_page_scene.h"

namespace mypage {
namespace {
// Timer names. stopCounts and diffCountA unschedule by them, so each must match the name used when
// scheduling.
constexpr const char* kCountA = "diffCountA";
constexpr const char* kCountB = "diffCountB";

// Minutes since midnight, 0 to 1439, the same scale as nowMinutes and endMinutes.
int minutesNow() {
    const engine::LocalTime local = engine::Clock::shared().localTime();
    return local.hour * 60 + local.minute;
}

std::string hoursMinutes(int minutes) {
    return engine::stringFormat("%02d:%02d", minutes / 60, minutes % 60);
}

// Whether a count begun now counts overtime rather than the time left.
bool overtimeMode(int now, int end) {
    return (now >= end && now <= end + 720) || (now < end && now <= end - 720);
}

// How far the wall clock may run ahead of the monotonic clock in one frame before it counts as
// a jump: frames are far shorter, and a sleeping window moves both clocks alike.
constexpr double kClockJumpSeconds = 60;
}  // namespace

void MyPageScene::startCount() {
    engine::Sprite* bar = header();
    const engine::Size size = bar->contentSize();
    for (auto [file, tag] : {std::pair{"text_taikinmade.png", kTimeLeftCaptionTag},
                             std::pair{"text_overtime.png", kOvertimeCaptionTag}}) {
        auto* caption = engine::Sprite::create(file);
        caption->setAnchorPoint({0, 0.5f});
        caption->setPosition(size.width * 0.03f, size.height * 0.25f);
        addPanelPiece(caption, tag);
    }

    if (overtimeMode(nowMinutes, endMinutes)) {
        makeCountLabel("number_red3.fnt");
        bar->getChildByTag(kTimeLeftCaptionTag)->setVisible(false);
        if (engine::Node* chara = getChildByTag(kCharaTag))
            chara->setVisible(false);
        schedule([this](float dt) { diffCountB(dt); }, kCountB, 1.0f);
    } else {
        makeCountLabel("number_yellow3.fnt");
        bar->getChildByTag(kOvertimeCaptionTag)->setVisible(false);
        schedule([this](float dt) { diffCountA(dt); }, kCountA, 1.0f);
    }
}

// The font is chosen at creation, so changing colour means replacing the label.
void MyPageScene::makeCountLabel(const char* font) {
    if (countLabel)
        countLabel->removeFromParent();
    const engine::Size size = header()->contentSize();
    countLabel = engine::Label::createWithBMFont(font, "");
    countLabel->setColor({255, 255, 255});
    countLabel->setAnchorPoint({0, 0.5f});
    countLabel->setPosition(size.width * 0.3f, size.height * 0.3f);
    addPanelPiece(countLabel);
}

void MyPageScene::diffCountA(float) {
    nowMinutes = minutesNow();
    // An end after midnight gets a day added: end 60 and now 1200 give 60 + 1440 - 1200 = 300,
    // shown as 05:00. The end minute itself still shows 00:00; the next one gives -1.
    if (endMinutes >= nowMinutes)
        diffMinutes = endMinutes - nowMinutes;
    else if (endMinutes + 720 < nowMinutes)
        diffMinutes = endMinutes + 1440 - nowMinutes;
    else
        diffMinutes = -1;
    if (diffMinutes >= 0) {
        countLabel->setString(hoursMinutes(diffMinutes));
        return;
    }
    // The end time has passed: the overtime count takes over.
    unschedule(kCountA);
    makeCountLabel("number_red3.fnt");
    engine::Sprite* bar = header();
    bar->getChildByTag(kTimeLeftCaptionTag)->setVisible(false);
    bar->getChildByTag(kOvertimeCaptionTag)->setVisible(true);
    schedule([this](float dt) { diffCountB(dt); }, kCountB, 1.0f);
}

void MyPageScene::diffCountB(float) {
    nowMinutes = minutesNow();
    diffMinutes = nowMinutes - endMinutes;
    // Past midnight the difference turns negative: end 1380 and now 60 give -1320, plus 1440 is
    // 120, shown as 02:00. overtimeScene then works from this same diffMinutes.
    if (diffMinutes < 0)
        diffMinutes += 1440;
    countLabel->setString(hoursMinutes(diffMinutes));
    overtimeScene();
}

void MyPageScene::decideCountAgain() {
    if (isRecord != app::keys::kRecordClockedIn || !countLabel)
        return;
    nowMinutes = minutesNow();
    const bool counting = isScheduled(kCountB);
    // At the end minute itself the time left reads 00:00 and hands over a minute later, so a
    // running time left is right as it is; a build then starts with the overtime.
    const bool overtime =
        overtimeMode(nowMinutes, endMinutes) && (counting || nowMinutes != endMinutes);
    // The count of the right mode catches up with the clock by itself at its next tick; one of
    // the wrong mode would count on from the end time as if it lay ahead (16:30 left at 01:30
    // on a roster ending at 18:00).
    if (overtime == counting)
        return;
    engine::log("MyPageScene:%s", "decideCountAgain");
    stopCounts();
    engine::Sprite* bar = header();
    for (int tag : {kTimeLeftCaptionTag, kOvertimeCaptionTag})
        while (engine::Node* caption = bar->getChildByTag(tag)) caption->removeFromParent();
    if (!overtime) {
        // Out of overtime the dog walks again, as on a build before the end of work.
        if (animType != 1) {
            animType = 1;
            createChara(false);
        }
        if (engine::Node* chara = getChildByTag(kCharaTag))
            chara->setVisible(true);
    }
    startCount();
    // At once rather than a second later, so the header never shows an empty count after a
    // return.
    if (overtime)
        diffCountB(0);
    else
        diffCountA(0);
}

void MyPageScene::noticeClockJump() {
    const auto& clock = engine::Clock::shared();
    const double wall = clock.now();
    const double monotonic = clock.monotonic();
    const double beyond = (wall - lastWall_) - (monotonic - lastMonotonic_);
    lastWall_ = wall;
    lastMonotonic_ = monotonic;
    if (beyond <= kClockJumpSeconds)
        return;
    engine::log("MyPageScene: the wall clock jumped %.0f s", beyond);
    decideCountAgain();
}

void MyPageScene::stopCounts() {
    unschedule(kCountA);
    unschedule(kCountB);
}

}  // namespace mypage
