/*
 * Drives the whole weather path of My Page with a host that answers location requests and a server
 * that answers the weather request. A location leads to a request, the reply goes to the store,
 * and the layers and the header icon follow from it. Failures branch off into retries, dialogs or
 * a log line. The page reads the store when it opens, so settings, clock-in and cache have to be
 * written before that, and the server's answer has to be set before the location is given.
 */
#include <gtest/gtest.h>

#include "bridges/location_manager.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "tests/src/mypage/companions_fixture.h"

namespace keys = app::keys;
using mypage::MyPageScene;

namespace {
// The clocked-in state is written under this key; without it the page shows the room.
constexpr const char* kToday = "Key_Recored_2026_2_5";

// My Page at work (clocked in, 09:00 to 18:00) with the services up.
struct AtWork : CompanionsFixture {
    // Opening the page comes last because it reads all that is stored here. With no cached weather
    // it asks for the location at once, so tests that use this fixture start with one getLocation
    // call already made.
    explicit AtWork(int settingWeather = 1, bool clockedIn = true) {
        laterVisit();
        setRoster(9, 0, 18, 0);
        store().setInt(keys::kSettingWeather, settingWeather);
        if (clockedIn)
            store().setInt(kToday, keys::kRecordClockedIn);
        openMyPage();
    }
    // Packs both layers into one number, the back in the tens and the front in the units: 11 is
    // fine weather in both, 33 snow in both, 0 the room.
    int layers() const {
        return actors::weatherNumber(back()->getWeatherType()) * 10 +
               actors::weatherNumber(front()->getWeatherType());
    }
    void storeWeather(int id, double age) {
        store().setInt(keys::kWeatherId, id);
        store().setString(keys::kWeatherIcon, "10d");
        store().setString(keys::kWeatherMain, "Rain");
        store().setString(keys::kWeatherLocation, "Tokyo");
        store().setInt(keys::kWindSpeed, 2);
        // The age is in seconds before now. Only the id and the age vary; the other fields are
        // usable values, so a rejected cache is due to one of those two.
        store().setDouble(keys::kRecordTime1, engine::Clock::shared().now() - age);
        store().flush();
    }
};
}  // namespace

TEST(MyPageWeatherView, ConditionsPickTheBackdropAndTheHeaderIcon) {
    struct Case {
        int id;
        double wind;
        int kind;
        const char* icon;
    };
    // The kind is the number used in layers(): 1 fine, 2 rain, 3 snow, 4 typhoon, 5 hail. The wind
    // is cut before it is compared, so 19.4 counts as 19 and gives a typhoon, while 18.9 counts as
    // 18 and stays rain.
    const Case cases[] = {
        {800, 40, 1, "icon_weather_sunny.png"},     {803, 0, 1, "icon_weather_sunny.png"},
        {500, 19.4, 4, "icon_weather_typhoon.png"}, {500, 18.9, 2, "icon_weather_rain.png"},
        {611, 3, 3, "icon_weather_snow.png"},       {621, 3, 5, "icon_weather_hail.png"},
        {622, 30, 5, "icon_weather_hail.png"},      {511, 3, 5, "icon_weather_hail.png"},
        {200, 18, 2, "icon_weather_rain.png"},      {599, 5, 2, "icon_weather_rain.png"},
    };
    for (const Case& c : cases) {
        // A new fixture for each row; otherwise the weather stored by the row before would be
        // reused and no request sent.
        AtWork f;
        f.server.switches().setWeather({c.id, c.wind, "Chiyoda"});
        EXPECT_EQ(f.layers(), 11) << "the first guess is fine weather";
        f.answerLocation();
        // Multiplying by 11 puts the same digit in both places, so back and front have to agree.
        EXPECT_EQ(f.layers(), c.kind * 11) << c.id << " wind " << c.wind;
        const auto pictures = f.headerPictures();
        // Has to stop the test here: with fewer than two pictures the unsigned index below would
        // wrap around.
        ASSERT_GE(pictures.size(), 2u);
        EXPECT_EQ(pictures[pictures.size() - 2], "icon_weather_now.png");
        EXPECT_EQ(pictures.back(), c.icon) << c.id;
        EXPECT_EQ(f.store().getInt(keys::kWeatherId, 0), c.id);
        EXPECT_EQ(f.store().getInt(keys::kWindSpeed, -1), static_cast<int>(c.wind));
    }
}

TEST(MyPageWeatherView, ReplyIsStoredWithItsTimeAndTheKeyNeverLogged) {
    AtWork f;
    f.server.switches().setWeather({501, 4.6, "Chiyoda"});
    const double asked = engine::Clock::shared().now();
    f.answerLocation("35.681200", "139.767100");
    // The coordinates pass through a float, so the last decimals differ from the texts given:
    // 35.681200 is sent as 35.681198 and 139.767100 as 139.767105.
    EXPECT_EQ(f.served("POST /data/2.5/weather?lat=35.681198&lon=139.767105&APPID=*** 200"), 1u);
    EXPECT_EQ(f.store().getString(keys::kWeatherMain, ""), "Rain");
    EXPECT_EQ(f.store().getString(keys::kWeatherIcon, ""), "10d");
    EXPECT_EQ(f.store().getString(keys::kWeatherLocation, ""), "Chiyoda");
    EXPECT_EQ(f.store().getInt(keys::kWindSpeed, -1), 4);
    // The record time is taken near the reply, not at the call above, hence the second of
    // tolerance.
    EXPECT_NEAR(f.store().getDouble(keys::kRecordTime1, 0), asked, 1.0);
    EXPECT_FALSE(f.store().hasPendingWrites());
    // Shows that the address was logged at all; without it the search for the key below could pass
    // on an empty log.
    EXPECT_TRUE(f.h.logged("APPID=***"));
    const std::string key = app::Settings::shared().weatherApiKey();
    for (const auto& line : f.h.logLines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST(MyPageWeatherView, FixedWeatherShowsInTheLayersTheRealOneInTheIcons) {
    AtWork f(4);
    f.server.switches().setWeather({500, 3, "Chiyoda"});
    // Setting 4 fixes snow, so the layers show it before any reply and keep it when rain arrives.
    // Only the header icon follows the real weather.
    EXPECT_EQ(f.layers(), 33);
    f.answerLocation();
    EXPECT_EQ(f.layers(), 33);
    EXPECT_EQ(f.headerPictures().back(), "icon_weather_rain.png");
}

TEST(MyPageWeatherView, NotAtWorkTheRoomUntilTheClockInDialogCloses) {
    AtWork f(1, false);
    f.server.switches().setWeather({600, 3, "Chiyoda"});
    f.answerLocation();
    // The weather is fetched and stored even when nobody is at work; that is what lets the layers
    // change later without a new request.
    EXPECT_EQ(f.layers(), 0) << "the room, whatever the weather";
    EXPECT_EQ(f.headerPictures().back(), "icon_weather_snow.png");

    ASSERT_TRUE(f.tapAndSettle("button_attend_off.png"));
    ASSERT_TRUE(f.tap("button_yes_off.png"));
    // The layers change when the dialog has closed, between 0.9 and 1.1 seconds after the tap, and
    // not at the tap itself.
    f.h.advance(0.9);
    EXPECT_EQ(f.layers(), 0);
    f.h.advance(0.2);
    EXPECT_EQ(f.layers(), 33) << "the cached weather at once";
    EXPECT_EQ(f.hostActivity().callCount("getLocation"), 1u) << "no new request";
}

TEST(MyPageWeatherView, CacheOfAnHourIsReusedOlderOrFutureIsAskedAgain) {
    struct Case {
        double age;
        bool asks;
    };
    // An age of exactly 3600 seconds still serves. A negative age stands for a clock that was set
    // back; such a cache would otherwise stay valid until the clock catches up.
    for (const Case c : {Case{3600, false}, Case{0, false}, Case{3601, true}, Case{-5, true}}) {
        // The plain fixture is used because AtWork opens the page in its constructor, before a
        // cache could be stored.
        CompanionsFixture f;
        f.laterVisit();
        f.setRoster(9, 0, 18, 0);
        f.store().setInt(kToday, keys::kRecordClockedIn);
        f.store().setInt(keys::kWeatherId, 601);
        f.store().setString(keys::kWeatherIcon, "13d");
        f.store().setString(keys::kWeatherMain, "Snow");
        f.store().setString(keys::kWeatherLocation, "Sapporo");
        f.store().setInt(keys::kWindSpeed, 1);
        f.store().setDouble(keys::kRecordTime1, engine::Clock::shared().now() - c.age);
        f.openMyPage();
        EXPECT_EQ(f.hostActivity().callCount("getLocation"), c.asks ? 1u : 0u) << c.age;
        if (!c.asks) {
            EXPECT_EQ(f.back()->getWeatherType(), actors::WeatherType::Snow) << c.age;
        }
    }
}

TEST(MyPageWeatherView, RecentButUnusableCacheIsLoggedAndKeepsTheLayers) {
    AtWork setup;
    setup.storeWeather(0, 10);
    // The second visit finds a record 10 seconds old with id 0: too recent to ask again, yet
    // unusable. The page logs that and stays with fine weather.
    auto* page = setup.openMyPage();
    EXPECT_TRUE(setup.h.logged("天気データ取得エラー"));
    EXPECT_EQ(setup.hostActivity().callCount("getLocation"), 1u) << "only the first visit asked";
    EXPECT_EQ(setup.layers(), 11);
    EXPECT_FALSE(page->dialogOpen());
}

TEST(MyPageWeatherView, LocationFailureRetriesElevenTimesThenShowsTheDialog) {
    AtWork f;
    auto& host = f.hostActivity();
    ASSERT_TRUE(host.cancelLocation());
    f.h.frame();
    // Each round waits a second for the next retry and fails it. The first request and eleven
    // retries make twelve calls; the failure in round 10 is the one that leads to the dialog, so
    // the check for no dialog stops at round 9.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(host.callCount("getLocation"), static_cast<size_t>(1 + i));
        f.h.advance(1.0);
        ASSERT_TRUE(host.cancelLocation()) << i;
        f.h.frame();
        if (i < 10) {
            EXPECT_FALSE(f.page()->dialogOpen()) << i;
        }
    }
    EXPECT_EQ(host.callCount("getLocation"), 12u);
    f.h.advance(1.0);
    EXPECT_NE(f.h.findLabel("ネットワークと\n位置情報サービスを\n有効にしてください"), nullptr);
    // At one retry a second, three more would have shown up in this time.
    f.h.advance(3.0);
    EXPECT_EQ(host.callCount("getLocation"), 12u) << "the retries stopped";
}

TEST(MyPageWeatherView, SuccessStopsTheRetriesAndALaterEpisodeOnlyCountsOn) {
    AtWork f;
    auto& host = f.hostActivity();
    ASSERT_TRUE(host.cancelLocation());
    f.h.frame();
    f.h.advance(1.0);
    ASSERT_EQ(host.callCount("getLocation"), 2u);
    f.answerLocation();
    f.h.advance(3.0);
    EXPECT_EQ(host.callCount("getLocation"), 2u);
    // Success stops the retries but does not reset their count.
    EXPECT_EQ(f.page()->locationRetries(), 1);

    // Reports a failure with no request waiting. The count goes on from 1 to 2, but no new series
    // of retries starts.
    bridges::LocationManager::onCancel(0);
    f.h.advance(3.0);
    EXPECT_EQ(host.callCount("getLocation"), 2u) << "no new retries";
    EXPECT_EQ(f.page()->locationRetries(), 2);
}

TEST(MyPageWeatherView, HostCodesOneAndTwoHaveTheirDialogs) {
    AtWork f;
    // The code decides the text: 2 is about the network, 1 about the location service. Code 0,
    // used above, is the one that retries.
    bridges::LocationManager::onCancel(2);
    f.h.advance(1.0);
    EXPECT_NE(f.h.findLabel("ネットワークを\n有効にしてください"), nullptr);
    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));

    bridges::LocationManager::onCancel(1);
    f.h.advance(1.0);
    EXPECT_NE(f.h.findLabel("位置情報サービスを\n有効にしてください"), nullptr);
    // Ticking the box before closing suppresses this dialog from then on, so the same code
    // afterwards only leaves a log line.
    ASSERT_TRUE(f.tap("button_check_off.png"));
    ASSERT_TRUE(f.tapAndSettle("button_close_off.png"));
    bridges::LocationManager::onCancel(1);
    f.h.advance(1.0);
    EXPECT_TRUE(f.h.logged("ダイアログ非表示"));
    EXPECT_FALSE(f.page()->dialogOpen());
}

TEST(MyPageWeatherView, UnusableFixIsAFailedOne) {
    AtWork f;
    // The host reports success, but a latitude that is no number is handled like a failed
    // location: it is counted and asked for again after a second.
    f.hostActivity().answerLocation("north", "139.7");
    f.h.frame();
    EXPECT_TRUE(f.h.logged("unusable location"));
    EXPECT_EQ(f.page()->locationRetries(), 1);
    f.h.advance(1.0);
    EXPECT_EQ(f.hostActivity().callCount("getLocation"), 2u);
}

TEST(MyPageWeatherView, FailedRequestShowsTheNetworkDialogAndStoresNothing) {
    AtWork f;
    f.server.switches().failPath(services::paths::kWeather);
    f.answerLocation();
    EXPECT_TRUE(f.h.logged("HttpRequest failed (callbackHttpRequest) response code: 500"));
    f.h.advance(1.0);
    EXPECT_NE(f.h.findLabel("ネットワークを\n有効にしてください"), nullptr);
    // Without a record time the next visit has nothing to reuse and asks again.
    EXPECT_FALSE(f.store().has(keys::kRecordTime1));
    EXPECT_EQ(f.layers(), 11);
}

TEST(MyPageWeatherView, MalformedReplyKeepsTheLayersWithoutADialog) {
    // Valid JSON without the needed fields and text that is no JSON end the same way. Unlike a
    // failed request, a reply that cannot be read opens no dialog.
    for (const char* body : {"{}", "[]", R"({"weather":[{"id":500}],"name":"X"})", "<html>"}) {
        AtWork f;
        f.server.switches().rawPath(services::paths::kWeather, body);
        // Remembers the length of the log so that only lines written after the answer are counted.
        const size_t before = f.h.logLines().size();
        f.answerLocation();
        f.h.advance(1.0);
        EXPECT_FALSE(f.page()->dialogOpen()) << body;
        EXPECT_FALSE(f.store().has(keys::kRecordTime1)) << body;
        EXPECT_FALSE(f.store().has(keys::kWeatherId)) << body;
        EXPECT_EQ(f.layers(), 11) << body;
        size_t ignored = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matching lines; the reply has
        // to be reported once, not once per bad field.
        for (size_t i = before; i < f.h.logLines().size(); ++i)
            ignored += f.h.logLines()[i].find("ignored the reply") != std::string::npos;
        EXPECT_EQ(ignored, 1u) << body;
    }
}
