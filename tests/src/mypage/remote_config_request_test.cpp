/*
 * Follows the configuration reply from a local content server into the store and the open page.
 * The first My Page of a launch sends the request; the numbers go to the store, where later scenes
 * read them, while the talk links stay with the page. The server's switches must be set before the
 * page opens or getConfig runs, since that is when the request goes out, and replies() must come
 * before the checks.
 */
#include <gtest/gtest.h>

#include "info/ad_layer.h"
#include "tests/src/mypage/companions_fixture.h"

namespace keys = app::keys;

namespace {
// A reply in the served form with two talk links.
const char* kTwoLinks =
    R"({"ad_onoff":1,"moreapps_onoff":0,"review_onoff":0,"rare_ratio":12.9,)"
    R"("talk_interval_time":600,"point_add_talk_01":21,"point_add_talk_02":36,)"
    R"("point_add_talk_03":61,"point_add_talk_04":81,"point_add_talk_05":99,)"
    R"("point_range_twitter_01":50,"point_range_twitter_02":5,"point_range_twitter_03":6,)"
    R"("point_add_clockout_01":31,"point_add_clockout_02":22,"point_add_clockout_03":13,)"
    R"("point_add_clockout_04":4,"wanko_status":0,"wanko_talk_file_max":3,)"
    R"("wanko_talk_ratio":40,"talk_link_max":2,"talk_link_url":[)"
    R"(["https://ios.example/a","https://android.example/a"],)"
    R"(["https://ios.example/b","https://android.example/b"]]})";

// The first My Page of a later launch: it asks for the configuration.
struct LaunchVisit : CompanionsFixture {
    // The start-up flag is left set, unlike in laterVisit, because clearing it would mark the
    // launch work as done and no request would be sent.
    LaunchVisit() { store().setBool(keys::kInitAppFlag, false); }
};
}  // namespace

TEST(MyPageRemoteConfig, LaunchStoresEveryFieldTruncatedAndTakesTheLinks) {
    LaunchVisit f;
    ASSERT_TRUE(f.started);
    f.server.switches().rawPath(services::paths::kConfig, kTwoLinks);
    auto* page = f.openMyPage();
    f.replies();
    EXPECT_EQ(f.served("POST /pomuta/config_android_v106.php 200"), 1u);
    EXPECT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 12);
    EXPECT_EQ(f.store().getInt(keys::kConfAdOnoff, -1), 1);
    EXPECT_EQ(f.store().getInt(keys::kTalkIntervalTime, -1), 600);
    EXPECT_EQ(f.store().getInt(keys::pointAddTalk(5), -1), 99);
    EXPECT_EQ(f.store().getInt(keys::pointAddClockout(4), -1), 4);
    EXPECT_EQ(f.store().getInt(keys::kConfWankoRatio, -1), 40);
    EXPECT_FALSE(f.store().hasPendingWrites());
    ASSERT_EQ(page->talkLinks().size(), 2u);
    EXPECT_EQ(page->talkLinks()[1].link_url_ios, "https://ios.example/b");
    EXPECT_EQ(page->talkLinks()[1].link_url_android, "https://android.example/b");

    // The next My Page of this launch asks nothing and starts without links.
    page = f.openMyPage();
    f.replies();
    EXPECT_EQ(f.served("/pomuta/config_android_v106.php"), 1u);
    // The links belong to the page object and not to the store, so a new page begins with an empty
    // list although the numbers are kept.
    EXPECT_TRUE(page->talkLinks().empty());
}

TEST(MyPageRemoteConfig, AReplyAfterMyPageWasLeftIsStoredAllTheSame) {
    LaunchVisit f;
    ASSERT_TRUE(f.started);
    f.server.switches().rawPath(services::paths::kConfig, kTwoLinks);
    // The delay holds the reply back until the scene has been replaced, so the callback has to
    // store the numbers without a page to hand the links to.
    f.server.switches().setDelay(std::chrono::milliseconds(200));
    f.openMyPage();
    // Another scene takes over before the reply; the once-per-launch request is spent.
    engine::Director::shared().replaceScene(engine::Scene::create());
    f.h.frame();
    ASSERT_EQ(f.page(), nullptr);
    f.replies();
    EXPECT_EQ(f.served("POST /pomuta/config_android_v106.php 200"), 1u);
    EXPECT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 12);
    EXPECT_EQ(f.store().getInt(keys::kTalkIntervalTime, -1), 600);
    EXPECT_FALSE(f.store().hasPendingWrites());
}

TEST(MyPageRemoteConfig, NoLinksEmptiesTheListAndStoresEveryNumber) {
    LaunchVisit f;
    f.server.switches().rawPath(services::paths::kConfig, kTwoLinks);
    auto* page = f.openMyPage();
    f.replies();
    ASSERT_EQ(page->talkLinks().size(), 2u);

    f.server.switches().okPath(services::paths::kConfig);
    // This drops the raw body and serves the normal configuration again, which carries no links.
    // getConfig is called directly because the launch has already used its own request.
    f.server.switches().setConfigField("rare_ratio", 7);
    page->getConfig(0);
    f.replies();
    EXPECT_TRUE(page->talkLinks().empty());
    EXPECT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 7);
    EXPECT_EQ(f.store().getInt(keys::kConfAdOnoff, -1), 0);
    EXPECT_EQ(f.store().getInt(keys::kConfWankoStatus, -1), 1);
}

TEST(MyPageRemoteConfig, AFailedOrMalformedReplyChangesNothing) {
    LaunchVisit f;
    f.server.switches().rawPath(services::paths::kConfig, kTwoLinks);
    auto* page = f.openMyPage();
    f.replies();
    ASSERT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 12);

    f.server.switches().failPath(services::paths::kConfig);
    page->getConfig(0);
    f.replies();
    EXPECT_TRUE(f.h.logged("HttpRequest failed (callbackHttpRequestConfig)"));
    EXPECT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 12);
    EXPECT_EQ(page->talkLinks().size(), 2u);

    // Each body fails at a different stage: the wrong root type, a parse error, missing fields,
    // and a string where a number belongs. The third has a valid ad_onoff of 0, so the stored 1
    // would change if fields were written as they are read.
    for (const char* body :
         {"[1,2]", "not json", R"({"ad_onoff":0})", R"({"ad_onoff":"1","moreapps_onoff":1})"}) {
        f.server.switches().rawPath(services::paths::kConfig, body);
        page->getConfig(0);
        f.replies();
        EXPECT_TRUE(f.h.logged("callbackHttpRequestConfig ignored the reply")) << body;
        EXPECT_EQ(f.store().getInt(keys::kConfAdOnoff, -1), 1) << body;
        EXPECT_EQ(page->talkLinks().size(), 2u) << body;
    }
    // Fewer links than announced: the numbers of the same reply are not written either.
    std::string short_links = kTwoLinks;
    // Both searched pieces are 17 characters long, so the replacement leaves valid JSON. The reply
    // now announces three links but holds two, and its ratio of 88 would show up in the store if
    // the numbers were written before the links are checked.
    short_links.replace(short_links.find("\"talk_link_max\":2"), 17, "\"talk_link_max\":3");
    short_links.replace(short_links.find("\"rare_ratio\":12.9"), 17, "\"rare_ratio\":88.0");
    f.server.switches().rawPath(services::paths::kConfig, short_links);
    page->getConfig(0);
    f.replies();
    EXPECT_EQ(f.store().getInt(keys::kConfRareRatio, -1), 12);
}

TEST(MyPageRemoteConfig, TheServedSwitchReachesItsReaderOnTheNextMyPage) {
    LaunchVisit f;
    f.server.switches().setConfigField("ad_onoff", 1);
    f.openMyPage();
    f.replies();
    f.h.advance(0.1);  // the density answer arrives
    // My Page asks for its banner as it opens, before the reply is in, so the served ad_onoff of 1
    // cannot affect this visit. On the next one the stored 1 switches ads off: the count stays at
    // 1 and the promotion picture appears instead.
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Banner), 1) << "read before the reply";
    EXPECT_FALSE(f.hasSprite(info::AdLayer::kPromotionPicture));
    f.openMyPage();
    f.h.advance(0.1);
    EXPECT_EQ(ads::AdNetworks::shared().count(ads::AdKind::Banner), 1) << "ads switched off";
    EXPECT_TRUE(f.hasSprite(info::AdLayer::kPromotionPicture));
}
