/*
 * Drives the help scene by tapping its pictures, then checks what is on screen, what the store
 * holds, what the audio engine plays and which calls reach the host. The fixture runs a content
 * server and points the shared settings at it, so a scene counts as online unless the test stops
 * the server first. A test writes its store keys, calls open() to build the scene from them, then
 * taps and advances time. Store, settings, audio, director and host are shared singletons, so keys
 * that shape the layout have to be written before open().
 */
#include "info/help_scene.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/sound.h"
#include "app/store_keys.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/message_box.h"
#include "engine/store.h"
#include "info_fixture.h"
#include "services/server.h"

namespace keys = app::keys;

namespace {
class InfoHelpScene : public InfoFixture {
  protected:
    // The base set-up runs first because it resets the host singletons and gives the test its own
    // data directory. The server's address goes into the settings after start() has succeeded; a
    // failed start ends the set-up there and leaves the setting as it was.
    void SetUp() override {
        InfoFixture::SetUp();
        server_.setLogSink([](const std::string&) {});
        ASSERT_TRUE(server_.start());
        app::Settings::shared().set("contentServer", server_.baseUrl());
    }
    // Settings outlive the test, so the address goes back to kEmbedded; otherwise a later test
    // would look for a server that is gone. The base tear-down comes last, in the reverse order of
    // SetUp. In the offline test stop() runs here for the second time.
    void TearDown() override {
        server_.stop();
        app::Settings::shared().set("contentServer", app::Settings::kEmbedded);
        InfoFixture::TearDown();
    }

    // Builds a new scene on every call, so calling it again within a test stands for another visit
    // with the store as it is now. The frame lets the director put the new scene in place before
    // the main layer is read. The cast gives null if another layer is up, which callers that use
    // the pointer check first.
    info::HelpScene* open() {
        engine::Director::shared().replaceScene(info::HelpScene::createScene());
        h.frame();
        return dynamic_cast<info::HelpScene*>(h.mainLayer());
    }
    // Items are found by their picture, so a tap on the sound switch also checks its state: the on
    // picture and the off picture are different names.
    bool tap(const std::string& picture) { return h.tapNode(h.findMenuItem(picture)); }
    // The music as the launch starts it.
    static int startMusic() {
        // The clip is started without a loop and then set to loop, and its id goes into the store,
        // where the scene finds the music to stop. Without kBgmId the switch would have no clip to
        // act on.
        auto& audio = engine::AudioEngine::shared();
        const int id = audio.play(app::kMusicFile, false, 1.0f);
        audio.setLoop(id, true);
        auto& store = engine::Store::shared();
        store.setInt(keys::kBgmId, id);
        store.setBool(keys::kBgmFlag, true);
        store.setBool(keys::kSeFlag, true);
        return id;
    }
    // Each comparison adds 0 or 1, so the result is the number of clips the engine holds for that
    // file. It tells a restarted clip from a second one laid over the first, which a state query
    // by file name would not.
    static int clipsOf(const std::string& file) {
        int n = 0;
        for (const auto& c : engine::AudioEngine::shared().clips()) n += c.file == file;
        return n;
    }
    // Keeps the calls in the order they were made and in text form, so a test can compare the
    // whole list and catch a swapped, extra or absent call at once.
    std::vector<std::string> hostCalls() const {
        std::vector<std::string> out;
        for (const auto& c : host().calls()) out.push_back(c.toString());
        return out;
    }

    // A new fixture object is built for each test, so no test gets the server that another one has
    // stopped.
    services::Server server_{services::Server::Options{}};
};

// Items that must be absent without a network. Those that stay, such as the sound switch, are
// checked by name in the offline test and do not belong here.
const char* const kOnlinePictures[] = {
    "button_banner_google.jpg", "button_hp_off.png",     "button_howtoplay_off.png",
    "button_review_off.png",    "button_banner_dvd.jpg", "button_moreapps_off.png",
};
}  // namespace

TEST_F(InfoHelpScene, OfflineShowsTheNoticeAndLeavesOnlyTheSwitch) {
    // The server stops before the scene is built, while the settings still hold its address. Both
    // configuration values are set to 0, which would show the review and promotion items online,
    // so their absence below can come from the missing network alone.
    server_.stop();
    engine::Store::shared().setInt(keys::kConfReviewOnoff, 0);
    engine::Store::shared().setInt(keys::kConfMoreappsOnoff, 0);
    info::HelpScene* scene = open();
    ASSERT_NE(scene, nullptr);

    // Exactly one box is expected; a second notice on the same visit would fail here before the
    // texts are compared.
    const auto& boxes = engine::MessageBox::shared().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "ネットワーク未接続");
    EXPECT_EQ(boxes[0].text,
              "ネットワークを有効にして下さい。\n\nネットワークを有効にすると\nゲーム内で使える骨ポ"
              "イントを\n"
              "取得することができます。");
    EXPECT_NE(h.findMenuItem("button_bgm_on_off.png"), nullptr);
    EXPECT_NE(h.findSprite("header_info.png"), nullptr);
    EXPECT_NE(h.findMenuItem("button_menu/button_menu_01_off.png"), nullptr);
    for (const char* picture : kOnlinePictures)
        EXPECT_EQ(h.findMenuItem(picture), nullptr) << picture;
    EXPECT_TRUE(h.labels().empty()) << "no note and no credit offline";
    // Offline the link menu is not even created, so code that uses linkMenu() has to allow for
    // null.
    EXPECT_EQ(scene->linkMenu(), nullptr);
    // The visit is reported to the host offline too.
    EXPECT_EQ(host().lastCall("sendScreen")->toString(), "sendScreen \"HelpScene\"");
}

TEST_F(InfoHelpScene, ConfigurationDecidesTheReviewAndPromotionItems) {
    // The first four fields are the input and the last three the expected screen. A value of 1 for
    // review or moreapps means that the key is left out of the store.
    struct Case {
        int review, moreapps;
        bool ownsLook2, rewarded;
        bool note, reviewButton, promotion;
    };
    // A review value of 0 shows the button, and the note comes with it only while look 2 is not
    // owned and the reward not yet given: {0, 1, true, false} keeps the button but loses the note.
    // The promotion pair appears for moreapps 0; the last row shows that 2 hides it just as 1
    // does.
    const Case cases[] = {
        {1, 1, false, false, false, false, false},  // the defaults
        {0, 1, false, false, true, true, false},   {0, 1, true, false, false, true, false},
        {0, 1, false, true, false, true, false},   {1, 0, false, false, false, false, true},
        {0, 2, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        auto& store = engine::Store::shared();
        // Rows must not inherit keys. The fifth row wants review at its default and writes
        // nothing, so the 0 stored by the row before it would otherwise still show the button.
        store.openInMemory();
        // Skipping the write for 1 tests the default of an absent key, not a stored 1.
        if (c.review != 1)
            store.setInt(keys::kConfReviewOnoff, c.review);
        if (c.moreapps != 1)
            store.setInt(keys::kConfMoreappsOnoff, c.moreapps);
        store.setBool(keys::itemChara(2), c.ownsLook2);
        store.setBool(keys::kReviewFlag, c.rewarded);
        open();
        // The four inputs are printed with a failure, flags as 0 or 1, since the loop gives no
        // other hint of the row.
        const std::string what =
            testing::PrintToString(std::vector<int>{c.review, c.moreapps, c.ownsLook2, c.rewarded});
        EXPECT_EQ(h.findLabel(info::HelpScene::kReviewNote) != nullptr, c.note) << what;
        EXPECT_EQ(h.findMenuItem("button_review_off.png") != nullptr, c.reviewButton) << what;
        EXPECT_EQ(h.findMenuItem("button_banner_dvd.jpg") != nullptr, c.promotion) << what;
        EXPECT_EQ(h.findMenuItem("button_moreapps_off.png") != nullptr, c.promotion) << what;
        // The official site button and the music credit do not depend on the four inputs, so they
        // are expected in every row.
        EXPECT_NE(h.findMenuItem("button_hp_off.png"), nullptr) << what;
        EXPECT_NE(h.findLabel(app::Settings::shared().musicCredit()), nullptr) << what;
    }
}

TEST_F(InfoHelpScene, LayoutFollowsTheVisibleArea) {
    // Review 0 is needed for the review button and the note to exist at all; both are measured
    // below.
    engine::Store::shared().setInt(keys::kConfReviewOnoff, 0);
    info::HelpScene* scene = open();
    const engine::Size v = engine::Director::shared().visibleSize();
    // Positions are fractions of the visible area, so the expectations hold for another screen
    // size: fx 0.5 is the middle of whatever width the director reports.
    struct Case {
        const char* picture;
        float fx, fy;
    };
    for (const Case& c :
         {Case{"button_bgm_on_off.png", 0.2f, 0.8f}, Case{"button_banner_google.jpg", 0.5f, 0.48f},
          Case{"button_hp_off.png", 0.5f, 0.8f}, Case{"button_howtoplay_off.png", 0.8f, 0.8f},
          Case{"button_review_off.png", 0.35f, 0.32f}}) {
        const engine::MenuItem* item = h.findMenuItem(c.picture);
        ASSERT_NE(item, nullptr) << c.picture;
        // The centre of the item is converted to world coordinates, which makes the comparison
        // independent of the item's anchor point and of where its menu sits.
        const engine::Vec2 at = item->convertToWorldSpace(
            {item->contentSize().width / 2, item->contentSize().height / 2});
        EXPECT_NEAR(at.x, v.width * c.fx, 0.01) << c.picture;
        EXPECT_NEAR(at.y, v.height * c.fy, 0.01) << c.picture;
    }
    const engine::Label* note = h.findLabel(info::HelpScene::kReviewNote);
    ASSERT_NE(note, nullptr);
    // With an x anchor of 0 the position is the left edge of the text, so the note begins 5 % in
    // from the left however long it is.
    EXPECT_EQ(note->anchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_NEAR(note->positionX(), v.width * 0.05f, 0.01);
    EXPECT_EQ(note->fontName(), "HiraKakuProN-W1");
    EXPECT_EQ(note->fontSize(), 22);
    EXPECT_EQ(note->color(), (engine::Color3B{0, 0, 0}));
    const engine::Label* credit = h.findLabel(app::Settings::shared().musicCredit());
    ASSERT_NE(credit, nullptr);
    // The credit is anchored at its right edge instead, so a longer credit grows to the left and
    // still ends at 97 % of the width.
    EXPECT_EQ(credit->anchorPoint(), engine::Vec2(1, 0.5f));
    EXPECT_NEAR(credit->positionX(), v.width * 0.97f, 0.01);
    // Unlike the items above, the credit's height is a fixed distance above the menu layer, not a
    // share of the screen.
    EXPECT_NEAR(credit->positionY(), scene->menuLayer()->getSizeHeight() + 115, 0.01);
}

TEST_F(InfoHelpScene, EachLinkOpensItsPageAndReportsItsTap) {
    engine::Store::shared().setInt(keys::kConfReviewOnoff, 0);
    engine::Store::shared().setInt(keys::kConfMoreappsOnoff, 0);
    engine::Store::shared().setBool(keys::kReviewFlag, true);  // no reward dialog in the way
    open();
    const auto& s = app::Settings::shared();
    struct Case {
        const char* picture;
        std::string open;
        const char* label;
        // Tells which host call comes first. The review button reports its tap and then opens the
        // page; the other five open the page and then report.
        bool eventFirst;
    };
    const Case cases[] = {
        {"button_hp_off.png", "webView \"" + s.officialSite() + "\"", "Official", false},
        {"button_howtoplay_off.png", "webView \"" + s.howToPlay() + "\"", "HowToPlay", false},
        {"button_banner_dvd.jpg", "linkView \"" + s.dvdProductPage() + "\"", "DVD", false},
        {"button_banner_google.jpg", "linkView \"" + s.filmStorePage() + "\"", "download", false},
        {"button_moreapps_off.png", "webView \"" + s.moreAppsPage() + "\"", "Moreapps", false},
        {"button_review_off.png", "linkView \"" + s.appStorePage() + "\"", "Review", true},
    };
    for (const Case& c : cases) {
        // Drops the calls of opening the scene and of the previous tap, so the list compared below
        // belongs to this one tap.
        host().clearCalls();
        ASSERT_TRUE(tap(c.picture)) << c.picture;
        const std::string event =
            std::string("sendEvent \"HelpScene\" \"Button\" \"") + c.label + "\" 1";
        const std::vector<std::string> expected = c.eventFirst
                                                      ? std::vector<std::string>{event, c.open}
                                                      : std::vector<std::string>{c.open, event};
        EXPECT_EQ(hostCalls(), expected) << c.picture;
    }
    // Following the links must leave the game running, and so must the back key; the frame after
    // back() gives a wrongly requested end time to take effect.
    EXPECT_FALSE(engine::Director::shared().isEnded());
    h.back();
    h.frame();
    EXPECT_FALSE(engine::Director::shared().isEnded()) << "the help scene ignores the back key";
}

TEST_F(InfoHelpScene, SoundSwitchStopsAndRestartsTheMusicWithTheButtonSounds) {
    // The music has to run and its id be stored before the scene opens, as it would be after a
    // launch.
    const int launched = startMusic();
    open();
    auto& store = engine::Store::shared();
    auto& audio = engine::AudioEngine::shared();

    ASSERT_TRUE(tap("button_bgm_on_off.png"));
    // Switching off removes the clip instead of pausing it: its id no longer resolves and the file
    // has no state left.
    EXPECT_FALSE(audio.clip(launched).has_value());
    EXPECT_EQ(audio.stateOf(app::kMusicFile), engine::AudioState::None);
    // The default passed to getBool is the opposite of the expected value, so a key that was not
    // written fails the check as well. The checks after switching on use false for the same
    // reason.
    EXPECT_FALSE(store.getBool(keys::kBgmFlag, true));
    EXPECT_FALSE(store.getBool(keys::kSeFlag, true));
    EXPECT_FALSE(store.hasPendingWrites()) << "flushed";
    app::sePlay();
    EXPECT_EQ(clipsOf(app::kButtonSoundFile), 0) << "button sounds are silent everywhere";
    EXPECT_NE(h.findMenuItem("button_bgm_off_off.png"), nullptr);

    // Two seconds pass in silence. Music that had merely been muted would be about 2 s in by now,
    // which the position limit of 0.1 below rules out.
    h.advance(2);
    ASSERT_TRUE(tap("button_bgm_off_off.png"));
    // The id is read from the store again because the restart makes a new clip and the launched id
    // is dead. The next switch-off depends on this stored id being current.
    const int restarted = store.getInt(keys::kBgmId, 0);
    const auto clip = audio.clip(restarted);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->file, app::kMusicFile);
    EXPECT_TRUE(clip->loop);
    EXPECT_LT(clip->position, 0.1) << "from the start";
    // One clip of the music file means that the restart did not stack a second one on it.
    EXPECT_EQ(clipsOf(app::kMusicFile), 1);
    EXPECT_TRUE(store.getBool(keys::kBgmFlag, false));
    EXPECT_TRUE(store.getBool(keys::kSeFlag, false));
    EXPECT_FALSE(store.hasPendingWrites());
    app::sePlay();
    EXPECT_EQ(clipsOf(app::kButtonSoundFile), 1);
}

// Two separate visits: the first checks the picture the switch starts with, the second a stored id
// that does not belong to the music.
TEST_F(InfoHelpScene, SwitchBuiltFromTheStoredFlagAndNeverStopsAForeignClip) {
    auto& store = engine::Store::shared();
    store.setBool(keys::kBgmFlag, false);
    open();
    EXPECT_NE(h.findMenuItem("button_bgm_off_off.png"), nullptr) << "music off shows off first";
    EXPECT_EQ(h.findMenuItem("button_bgm_on_off.png"), nullptr);

    // An id left by an earlier process that now names a button sound of this one.
    store.openInMemory();
    const int sound = engine::AudioEngine::shared().play(app::kButtonSoundFile);
    store.setInt(keys::kBgmId, sound);
    open();
    // The reopened store no longer holds the false flag, so the switch starts at its on picture
    // again. Tapping it must clear the flag and leave the button sound alone, although the stored
    // id names it: an id by itself does not prove that the clip is the music.
    ASSERT_TRUE(tap("button_bgm_on_off.png"));
    EXPECT_TRUE(engine::AudioEngine::shared().clip(sound).has_value());
    EXPECT_FALSE(store.getBool(keys::kBgmFlag, true));
}

TEST_F(InfoHelpScene, ReviewGrantsLookTwoOnceWithItsDialog) {
    auto& store = engine::Store::shared();
    store.setInt(keys::kConfReviewOnoff, 0);
    info::HelpScene* scene = open();
    ASSERT_TRUE(tap("button_review_off.png"));
    EXPECT_EQ(host().callCount("linkView"), 1u);
    // Look and flag are stored and flushed as part of the tap, before the dialog has played, so
    // closing the game during the animation would not lose the reward.
    EXPECT_TRUE(store.getBool(keys::itemChara(2), false));
    EXPECT_TRUE(store.getBool(keys::kReviewFlag, false));
    EXPECT_FALSE(store.hasPendingWrites());

    engine::Node* dialog = scene->getChildByTag(info::HelpScene::kRewardDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->localZOrder(), 2);
    ASSERT_EQ(dialog->childCount(), 1u);
    engine::Node* board = dialog->children()[0];
    EXPECT_EQ(board->position(),
              (engine::Vec2{320, engine::Director::shared().visibleSize().height * 0.545f}));
    // Both menus are locked for the whole animation, so a second tap cannot start another dialog
    // on top of the first.
    EXPECT_FALSE(scene->linkMenu()->isEnabled());
    EXPECT_FALSE(scene->reviewMenu()->isEnabled());
    EXPECT_EQ(h.findMenuItem("button_hp_off.png"), nullptr) << "nothing to tap while it shows";

    h.advance(1.25);
    EXPECT_FLOAT_EQ(board->scale(), 0) << "waits 1 s, then 0.3 s more";
    h.advance(0.6);
    EXPECT_FLOAT_EQ(board->scale(), 1);
    const engine::Label* text = h.findLabel(info::HelpScene::kRewardText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontSize(), 30);
    EXPECT_EQ(text->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_NE(h.findSprite("button_shop/button_shop_chara_00_off.png"), nullptr);
    h.advance(4.5);
    EXPECT_FLOAT_EQ(board->scale(), 0) << "shrunk after 4 s";
    EXPECT_FALSE(scene->linkMenu()->isEnabled()) << "0.7 s still to wait";
    h.advance(0.75);
    EXPECT_TRUE(scene->linkMenu()->isEnabled());
    EXPECT_TRUE(scene->reviewMenu()->isEnabled());
    // The finished dialog stays a child of the scene at scale 0. Code that looks for the tag
    // therefore finds it after the reward is over, and its presence does not mean that it is
    // showing.
    EXPECT_EQ(scene->getChildByTag(info::HelpScene::kRewardDialogTag), dialog) << "it stays";
    EXPECT_NE(h.findLabel(info::HelpScene::kReviewNote), nullptr) << "not rebuilt on this visit";

    host().clearCalls();
    store.setBool(keys::itemChara(2), false);  // sold back or lost: the flag alone holds
    ASSERT_TRUE(tap("button_review_off.png"));
    EXPECT_EQ(host().callCount("linkView"), 1u);
    EXPECT_FALSE(store.getBool(keys::itemChara(2), false)) << "granted once per installation";
    // Children are counted by tag because getChildByTag returns a single node and would hide a
    // duplicate.
    size_t dialogs = 0;
    for (const engine::Node* child : scene->children())
        dialogs += child->tag() == info::HelpScene::kRewardDialogTag;
    EXPECT_EQ(dialogs, 1u);
    EXPECT_TRUE(scene->linkMenu()->isEnabled());

    // The note is decided while the scene is built, so the stored reward flag takes effect with
    // this new visit.
    open();
    EXPECT_EQ(h.findLabel(info::HelpScene::kReviewNote), nullptr)
        << "the next visit drops the note";
}

TEST_F(InfoHelpScene, ReviewWithLookTwoOwnedOnlyOpensTheStorePage) {
    auto& store = engine::Store::shared();
    store.setInt(keys::kConfReviewOnoff, 0);
    // Owning look 2 beforehand leaves nothing to grant, so the tap is expected to open the page
    // and do no more.
    store.setBool(keys::itemChara(2), true);
    info::HelpScene* scene = open();
    ASSERT_TRUE(tap("button_review_off.png"));
    EXPECT_EQ(host().lastCall("linkView")->toString(),
              "linkView \"" + app::Settings::shared().appStorePage() + "\"");
    // Asks for the key itself, not its value: even a stored false would mean that the reward path
    // had been entered.
    EXPECT_FALSE(store.has(keys::kReviewFlag));
    EXPECT_EQ(scene->getChildByTag(info::HelpScene::kRewardDialogTag), nullptr);
    EXPECT_TRUE(scene->linkMenu()->isEnabled());
}
