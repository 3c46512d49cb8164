// The talks: the paw button's taps, the script from the content server or the packaged files,
// the balloons that scroll up like a chat, their links, and the points a finished talk pays.
#include <algorithm>
#include <optional>

#include "app/network_check.h"
#include "app/settings.h"
#include "app/store_keys.h"
#include "app/text_font.h"
#include "bridges/google_analytics_tracker.h"
#include "bridges/web_view.h"
#include "engine/action.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/http_client.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/saturating.h"
#include "engine/store.h"
#include "mypage/my_page_scene.h"
#include "mypage/talk_select.h"

namespace mypage {
namespace {
constexpr int kBalloonZ = 6;
constexpr float kTapLock = 0.5f;
constexpr float kRowStep = 0.16f;
constexpr float kTopRow = 0.78f;
constexpr float kScrollSeconds = 0.3f;
constexpr uint8_t kLinkFaceOpacity = 50;
constexpr float kAwardDelay = 0.5f;
constexpr const char* kTapLockTimer = "talkButtonReady";
constexpr const char* kAwardTimer = "talkPointAnim";

// How each balloon kind is drawn: its picture, its x as a share of the visible width, and the
// icon's and text's places as shares of the picture's width (times the balloon's 1.25 stretch)
// and height.
struct BalloonStyle {
    const char* picture;
    float x;
    engine::Vec2 icon;
    engine::Vec2 text;
};

BalloonStyle balloonStyle(int typeTalk) {
    switch (typeTalk) {
        case kTalkLeft:
            return {"balloon_left.png", 0.3f, {0.9f, 0.25f}, {0.5f, 0.6f}};
        case kTalkRight:
            return {"balloon_right.png", 0.7f, {0.82f, 0.25f}, {0.5f, 0.6f}};
        default:
            return {"balloon_center.png", 0.5f, {0.9f, 0.4f}, {0.5f, 0.75f}};
    }
}

// Moves a balloon or link button up one row; `leaving` also fades it with what it holds (opacity
// does not pass to children) and removes it.
void scrollUp(engine::Node* node, float rise, bool leaving) {
    if (!node)
        return;
    auto* move = engine::MoveBy::create(kScrollSeconds, {0, rise});
    if (!leaving) {
        node->runAction(move);
        return;
    }
    for (engine::Node* child : node->children())
        child->runAction(engine::FadeOut::create(kScrollSeconds));
    node->runAction(engine::Sequence::create(
        engine::Spawn::create(move, engine::FadeOut::create(kScrollSeconds)),
        engine::RemoveSelf::create()));
}
}  // namespace

void MyPageScene::buttonTalkCallback(engine::Ref*) {
    if (isDialog)
        return;
    if (talkButtonReady == 0) {
        engine::log("肉球ボタン　連打禁止");
        return;
    }
    // Off from every tap until the talk's award has played.
    menuLayer->setTouchFlag(false);
    sePlay();
    if (talkIndex == 0)
        talkSelect();
    else
        talkManager();
    talkButtonReady = 0;
    scheduleOnce([this](float) { talkButtonReady = 1; }, kTapLockTimer, kTapLock);
}

void MyPageScene::talkSelect() {
    engine::log("MyPageScene:%s", "talkSelect");
    // Talk scripts are chosen, asked for and named by the numbers (99 for generic lines).
    const int look = actors::charaNumber(currentLook());
    const int back = actors::weatherNumber(backWeatherKind());
    const int weather = drawTalkWeather(back);
    addPoint = talkPointsForLook(look);

    const std::string& server = app::Settings::shared().contentServer();
    std::string count;
    std::optional<std::string> countReply;
    if (app::getServerDate(server + talkCountPath(look, weather), count))
        countReply = count;
    const TalkSource source =
        chooseTalkSource(look, back, weather, countReply, readWankoSettings());
    if (source.kind == TalkSource::Kind::Packaged) {
        engine::log("%s", source.logLine.c_str());
        talkSelectRecovery(source.look, source.weather);
        return;
    }
    engine::HttpRequest request;
    request.url = server + source.path;
    request.method = engine::HttpMethod::Post;
    request.body = source.body;
    request.tag = kTalkSelectTag;
    request.owner = engine::WeakRef<engine::Ref>(this);
    // Only the latest selection's script may start a talk: a tap while one loads asks again,
    // and a reply that comes after its talk has begun or ended is dropped.
    const int serial = ++talkSerial_;
    request.callback = [this, serial](bool succeeded, int status, const std::string& body,
                                      const std::string& error) {
        if (serial != talkSerial_ || talkIndex != 0) {
            engine::log(
                "MyPageScene:callbackHttpRequestTalk a later talk has the stage; reply dropped");
            return;
        }
        callbackHttpRequestTalk(succeeded, status, body, error);
    };
    talkLoading_ = true;
    engine::HttpClient::shared().send(std::move(request));
}

void MyPageScene::callbackHttpRequestTalk(bool succeeded, int, const std::string& body,
                                          const std::string&) {
    talkLoading_ = false;
    // A fallback speaks for the dog on screen in its real weather: generic lines are the
    // server's to choose.
    if (!succeeded) {
        engine::log("HttpRequest failed (callbackHttpRequestTalk)");
        talkSelectRecovery(actors::charaNumber(currentLook()),
                           actors::weatherNumber(backWeatherKind()));
        return;
    }
    TalkScript script = parseTalkScript(body);
    if (!script.ok) {
        engine::log("MyPageScene:callbackHttpRequestTalk %s", script.logLine.c_str());
        talkSelectRecovery(actors::charaNumber(currentLook()),
                           actors::weatherNumber(backWeatherKind()));
        return;
    }
    startTalk(std::move(script.lines));
}

void MyPageScene::talkSelectRecovery(int look, int weather) {
    engine::log("MyPageScene:talkSelectRecovery %d %d", look, weather);
    TalkScript script = loadPackagedTalk(look, weather);
    if (!script.ok) {
        engine::log("MyPageScene:talkSelectRecovery %s", script.logLine.c_str());
        giveMenuBarBack();
        return;
    }
    startTalk(std::move(script.lines));
}

void MyPageScene::startTalk(std::vector<TalkConfig> lines) {
    // Later replies of this selection's requests have nothing to add.
    ++talkSerial_;
    talkLoading_ = false;
    _tarlConfigs = std::move(lines);
    talkManager();
}

void MyPageScene::talkManager() {
    const size_t i = static_cast<size_t>(talkIndex);
    if (i >= _tarlConfigs.size() || _tarlConfigs[i].typeTalk == kTalkEnd) {
        endTalk();
        return;
    }
    const TalkConfig& line = _tarlConfigs[i];
    const BalloonStyle style = balloonStyle(line.typeTalk);
    const engine::Vec2 origin = engine::Director::shared().visibleOrigin();
    const float rise = visibleSize.height * kRowStep;

    auto* balloon = engine::Scale9Sprite::create(style.picture);
    const engine::Size picture = balloon->originalSize();
    balloon->setPreferredSize({picture.width * 1.25f, picture.height * 1.1f});
    const int row = static_cast<int>(std::min<size_t>(i, 2));
    const engine::Vec2 at{origin.x + visibleSize.width * style.x,
                          origin.y + visibleSize.height * (kTopRow - kRowStep * row)};

    // Older balloons make room: up to three stay, the oldest of four rises and fades away.
    if (i >= 1 && i <= 2) {
        if (engine::Node* previous = getChildByTag(kBalloonTagBase + talkIndex - 1))
            previous->removeChildByTag(kTalkIconTag);
    } else if (i >= 3) {
        scrollUp(getChildByTag(kBalloonTagBase + talkIndex - 3), rise, true);
        scrollUp(getChildByTag(kLinkTagBase + talkIndex - 3), rise, true);
        for (int back : {1, 2}) {
            scrollUp(getChildByTag(kBalloonTagBase + talkIndex - back), rise, false);
            scrollUp(getChildByTag(kLinkTagBase + talkIndex - back), rise, false);
        }
        if (engine::Node* previous = getChildByTag(kBalloonTagBase + talkIndex - 1))
            previous->removeChildByTag(kTalkIconTag);
    }

    balloon->setPosition(at);
    addChild(balloon, kBalloonZ, kBalloonTagBase + talkIndex);

    if (line.typeLink != 0) {
        // A faint copy of the balloon over it: the whole balloon opens the link.
        auto* face = engine::Scale9Sprite::create(style.picture);
        face->setOpacity(kLinkFaceOpacity);
        auto* item = engine::MenuItemSprite::create(
            face, nullptr, nullptr, [this](engine::Ref* sender) { buttonLinkCallback(sender); });
        item->setTag(line.typeLink);
        item->setPosition(at);
        auto* menu = engine::Menu::createWith(item);
        menu->setPosition(0, 0);
        addChild(menu, kBalloonZ, kLinkTagBase + talkIndex);
    }

    const float width = picture.width * 1.25f;
    auto* icon = engine::Sprite::create("icon_talk.png");
    icon->setPosition(style.icon.x * width, style.icon.y * picture.height);
    icon->runAction(engine::RepeatForever::create(engine::Blink::create(0.5f, 2)));
    balloon->addChild(icon, 0, kTalkIconTag);

    auto* text = engine::Label::createWithSystemFont(
        line.sentence, app::kTextFont, 22, {}, engine::TextHAlign::Left, engine::TextVAlign::Top);
    text->setColor({0, 0, 0});
    text->setPosition(style.text.x * width, style.text.y * picture.height);
    balloon->addChild(text);

    balloon->setScale(0);
    balloon->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                engine::ScaleTo::create(0.1f, 1.0f),
                                                engine::DelayTime::create(3.0f)));
    ++talkIndex;
}

void MyPageScene::endTalk() {
    engine::log("MyPageScene:%s", "endTalk");
    removeChildByTag(kPawMenuTag);
    auto& store = engine::Store::shared();
    store.setDouble(app::keys::kRecordTime2, engine::Clock::shared().now());
    store.flush();
    talkRemove();
    getPointBoneTalk();
    talkIndex = 0;
    ++talkSerial_;
    talkLoading_ = false;
    alarmSetting(true);
    scheduleOnce([this](float) { getPointAnim(); }, kAwardTimer, kAwardDelay);
    const int interval =
        store.getInt(app::keys::kTalkIntervalTime, app::keys::defaults::kTalkIntervalTime);
    scheduleOnce([this](float dt) { viewButtonNikukyu(dt); }, kPawButtonTimer,
                 static_cast<float>(std::max(interval, 0)));
}

void MyPageScene::talkRemove() {
    for (int k = 1; k <= 5; ++k) {
        removeChildByTag(talkIndex + kBalloonTagBase - k);
        removeChildByTag(talkIndex + kLinkTagBase - k);
    }
}

void MyPageScene::buttonLinkCallback(engine::Ref* sender) {
    // The tag is the line's link number, which may be any int, so it is checked before it is
    // turned into an index.
    const int link = static_cast<engine::Node*>(sender)->tag();
    if (link >= 1 && static_cast<size_t>(link) <= _talkLinkUrl.size())
        bridges::WebView::openLinkView(
            _talkLinkUrl[static_cast<size_t>(link) - 1].link_url_android.c_str());
    else
        engine::log("MyPageScene:buttonLinkCallback no talk link %d", link);
    bridges::GoogleAnalyticsTracker::sendEvent("MyPageScene", "TalkBallon", "Link", 1);
}

void MyPageScene::getPointBoneTalk() {
    addPoint = talkAwardPoints(addPoint);
    pointBone = engine::saturatingAdd(pointBone, addPoint);
    storePoints();
}

}  // namespace mypage
