// The counts of a clocked-in day: the time left until the roster end, then the overtime so far.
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
}  // namespace

// Relies on rosterView having set nowMinutes and endMinutes. Both captions are added at the same
// spot and one is hidden, so diffCountA can swap them later without building anything.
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

    // Overtime is the twelve hours after the end time, across midnight too. With an end of 23:00
    // (1380), 01:00 (60) is below 1380 and not above 660, so it counts; with an end of 01:00 (60),
    // 20:00 (1200) is above 780, so time is still left.
    const bool overtime = (nowMinutes >= endMinutes && nowMinutes <= endMinutes + 720) ||
                          (nowMinutes < endMinutes && nowMinutes <= endMinutes - 720);
    if (overtime) {
        makeCountLabel("number_red3.fnt");
        bar->getChildByTag(kTimeLeftCaptionTag)->setVisible(false);
        // Hidden rather than removed, because createChara(false) needs the tagged actor to copy
        // its look from.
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

void MyPageScene::stopCounts() {
    unschedule(kCountA);
    unschedule(kCountB);
}

}  // namespace mypage
