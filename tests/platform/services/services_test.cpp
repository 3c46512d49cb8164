/*
 * Runs a real Server and checks its answers over HTTP, through httplib, libcurl and plain sockets.
 * The fixture starts a new server for each of its tests and gathers the server's log under a
 * mutex, because lines arrive from the serving threads. A test typically changes what the running
 * server answers through switches(), sends requests and compares status and body, often against
 * the server's own content(). Raw sockets serve where the bytes or their timing matter:
 * pipelining, idle connections and slow headers. The last two tests build their own servers, since
 * they need a start that fails.
 */
#include "services/server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <picojson.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content_server_fixture.h"
#include "services/config_document.h"
#include "services/paths.h"

namespace {
using services::Server;
namespace paths = services::paths;

// Well formed for the weather service: 32 hex digits in lower case. The same digits in upper case,
// or only four of them, are answered with 400.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Joins the values without escaping them, so a test can send broken ones as they are; a value with
// reserved characters would have to be escaped by the caller.
std::string weatherQuery(const std::string& lat, const std::string& lon,
                         const std::string& key = kKey) {
    return std::string(paths::kWeather) + "?lat=" + lat + "&lon=" + lon + "&APPID=" + key;
}

std::string talkCountQuery(int look, int weather) {
    return std::string(paths::kTalkCount) + "?chara_type=" + std::to_string(look) +
           "&weather_type=" + std::to_string(weather);
}

std::string talkBody(int look, int weather, int number) {
    return "chara_type=" + std::to_string(look) + "&weather_type=" + std::to_string(weather) +
           "&number=" + std::to_string(number);
}

// Returns a value, so it cannot use ASSERT: a parse error is recorded and the test runs on with
// whatever was parsed.
picojson::value parseJson(const std::string& text) {
    picojson::value v;
    const std::string error = picojson::parse(v, text);
    EXPECT_EQ(error, "") << text;
    return v;
}

// True for {"talk": [[number, string, number], ...]}.
bool isTalkDocument(const std::string& text) {
    picojson::value v;
    // picojson::parse returns its error text, so an empty string means success. Each check here
    // guards the access after it, as get<T>() must only be used on a value of that type.
    if (!picojson::parse(v, text).empty() || !v.is<picojson::object>())
        return false;
    const auto& root = v.get<picojson::object>();
    const auto talk = root.find("talk");
    if (talk == root.end() || !talk->second.is<picojson::array>())
        return false;
    const auto& lines = talk->second.get<picojson::array>();
    // A document without lines does not count as a talk document, though its form is right.
    if (lines.empty())
        return false;
    for (const auto& line : lines) {
        if (!line.is<picojson::array>())
            return false;
        const auto& fields = line.get<picojson::array>();
        // The size is tested first so that the three indexes exist. picojson holds numbers as
        // double, hence no separate check for whole numbers.
        if (fields.size() != 3 || !fields[0].is<double>() || !fields[1].is<std::string>() ||
            !fields[2].is<double>())
            return false;
    }
    return true;
}

// The app's own way to call: libcurl with fail-on-error, as the reachability check does.
struct CurlResult {
    // The defaults stand for a request that got no reply: not ok, and status 0.
    bool ok = false;
    long status = 0;
    std::string body;
};

// libcurl's write callback may run several times for one body, so it appends. It must return the
// number of bytes it was given, or libcurl aborts the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Without a method this is a GET. CURLOPT_CUSTOMREQUEST replaces only the method word, so "POST"
// goes out without a form.
CurlResult curlRequest(const std::string& url, const char* method = nullptr) {
    CurlResult result;
    CURL* curl = curl_easy_init();
    if (!curl)
        return result;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 3L);
    // Keeps libcurl from using signals for its timeouts, which do not go well with a process of
    // many threads like this one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or more makes curl_easy_perform fail, so `ok` is false although a reply
    // came; `status` still tells which.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    if (method)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    result.ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    return result;
}

// googletest builds a new fixture object for each test, so switches set in one test do not reach
// the next.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { startServer(Server::Options{}); }

    void startServer(Server::Options options) {
        server_ = std::make_unique<Server>(std::move(options));
        // Set before start() so that lines logged while starting are kept too. The lock is needed
        // because serving threads call the sink while the test reads the log.
        server_->setLogSink([this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
        // ASSERT works here because the function returns void; a fatal failure during SetUp makes
        // googletest skip the test body.
        ASSERT_TRUE(server_->start());
        ASSERT_GT(server_->port(), 0);
    }

    // Each call makes a new client, so no request depends on a connection left by an earlier one.
    // The timeouts end a test whose server hangs.
    httplib::Client client() const {
        httplib::Client c(server_->baseUrl());
        c.set_connection_timeout(std::chrono::seconds(3));
        c.set_read_timeout(std::chrono::seconds(5));
        return c;
    }

    // Status of a GET, or -1 when no reply came.
    int getStatus(const std::string& target, std::string* body = nullptr) const {
        // The result is false when the transfer itself failed; an error status such as 404 is
        // still a reply. On -1 `body` keeps its old content.
        auto reply = client().Get(target);
        if (!reply)
            return -1;
        if (body)
            *body = reply->body;
        return reply->status;
    }

    int postStatus(const std::string& target, const std::string& form,
                   std::string* body = nullptr) const {
        auto reply = client().Post(target, form, "application/x-www-form-urlencoded");
        if (!reply)
            return -1;
        if (body)
            *body = reply->body;
        return reply->status;
    }

    // When no reply comes the failure is recorded and an empty text returned, which parseJson then
    // reports as well.
    std::string config() const {
        auto reply = client().Post(paths::kConfig, "", "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply);
        if (!reply)
            return {};
        EXPECT_EQ(reply->status, 200);
        return reply->body;
    }

    std::vector<std::string> logLines() const {
        // Returns a copy made under the lock, so a caller can go through the lines while the
        // server keeps logging.
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // The server logs a request after it has answered, so the line may trail the reply.
    std::vector<std::string> logLinesOnceThereAre(std::size_t count) const {
        // Looks every 5 ms for at most 10 s. It returns what there is when time runs out, perhaps
        // too few lines, and may return more than asked, so the caller must check the size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto lines = logLines();
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lines = logLines();
        }
        return lines;
    }

    // The log outlives the server, whose last requests may still be logging while it stops.
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    // Declared last and so destroyed first: members go in reverse order, and the sink it holds
    // uses the mutex and the log above.
    std::unique_ptr<Server> server_;
};

TEST_F(ServicesTest, ConfigurationCarriesEveryFieldWithItsDefaultAndNoLinks) {
    const picojson::value doc = parseJson(config());
    ASSERT_TRUE(doc.is<picojson::object>());
    const auto& root = doc.get<picojson::object>();
    const std::vector<std::pair<std::string, double>> defaults = {
        {"ad_onoff", 0},
        {"moreapps_onoff", 1},
        {"review_onoff", 1},
        {"rare_ratio", 25},
        {"talk_interval_time", 3600},
        {"point_add_talk_01", 20},
        {"point_add_talk_02", 35},
        {"point_add_talk_03", 60},
        {"point_add_talk_04", 80},
        {"point_add_talk_05", 100},
        {"point_range_twitter_01", 100},
        {"point_range_twitter_02", 10},
        {"point_range_twitter_03", 10},
        {"point_add_clockout_01", 30},
        {"point_add_clockout_02", 20},
        {"point_add_clockout_03", 10},
        {"point_add_clockout_04", 0},
        {"wanko_status", 1},
        {"wanko_talk_file_max", 1},
        {"wanko_talk_ratio", 50},
        {"talk_link_max", 0},
    };
    // With 21 entries on both sides and each name looked up below, a numeric field added to the
    // service without its default here fails the test.
    ASSERT_EQ(defaults.size(), services::configNumericFields().size());
    for (const auto& [field, value] : defaults) {
        const auto it = root.find(field);
        ASSERT_NE(it, root.end()) << field;
        ASSERT_TRUE(it->second.is<double>()) << field;
        EXPECT_EQ(it->second.get<double>(), value) << field;
    }
    ASSERT_TRUE(root.count("talk_link_url"));
    ASSERT_TRUE(root.at("talk_link_url").is<picojson::array>());
    EXPECT_TRUE(root.at("talk_link_url").get<picojson::array>().empty());
}

TEST_F(ServicesTest, SecondTalkSourceServesAtLeastTheConfiguredNumberOfDocuments) {
    // `auto` without a reference copies the object; get() refers into the temporary that parseJson
    // returned, which is gone after this statement.
    const auto root = parseJson(config()).get<picojson::object>();
    const int fileMax = static_cast<int>(root.at("wanko_talk_file_max").get<double>());
    ASSERT_GE(fileMax, 1);
    const int present = server_->content().secondTalkCount();
    // A client that picks a number from 1 to the configured maximum must find a document, so the
    // maximum may not exceed what is there. The loop and the request after it show that the
    // numbers run from 1 without gaps and that the next one gives 404.
    EXPECT_GE(present, fileMax);
    for (int number = 1; number <= present; ++number) {
        std::string doc;
        ASSERT_EQ(postStatus(paths::kTalkSelectSecond, "number=" + std::to_string(number), &doc),
                  200);
        EXPECT_TRUE(isTalkDocument(doc)) << doc;
    }
    EXPECT_EQ(postStatus(paths::kTalkSelectSecond, "number=" + std::to_string(present + 1)), 404);
}

TEST_F(ServicesTest, WeatherAnswersTheDefaultConditionByGetAndPost) {
    const std::string target = weatherQuery("35.681200", "139.767100");
    auto viaPost = client().Post(target, "", "application/x-www-form-urlencoded");
    auto viaGet = client().Get(target);
    ASSERT_TRUE(viaPost);
    ASSERT_TRUE(viaGet);
    // Pointers, because an httplib result can be moved but not copied into the list.
    for (const auto* reply : {&viaPost, &viaGet}) {
        ASSERT_EQ((*reply)->status, 200);
        const auto root = parseJson((*reply)->body).get<picojson::object>();
        const auto& first = root.at("weather").get<picojson::array>().at(0).get<picojson::object>();
        EXPECT_EQ(first.at("id").get<double>(), 800);
        EXPECT_EQ(first.at("main").get<std::string>(), "Clear");
        EXPECT_EQ(first.at("icon").get<std::string>(), "01d");
        EXPECT_EQ(root.at("name").get<std::string>(), "Tokyo");
        EXPECT_EQ(root.at("wind").get<picojson::object>().at("speed").get<double>(), 3.0);
        // The coordinate goes from text to double and back, so it is compared with a small margin.
        EXPECT_NEAR(root.at("coord").get<picojson::object>().at("lat").get<double>(), 35.6812,
                    1e-9);
    }
}

// The content paths' checks are in the contract table (contract_test.cpp); the weather service
// is ours alone.
TEST_F(ServicesTest, MalformedOrOutOfRangeWeatherParametersAnswer400) {
    // One mistake per target, or a bare path. "91" and "180.1" lie just past the ranges. "1e1"
    // would be 10, well inside, yet is refused for its notation. The last two targets repeat a
    // parameter and carry an escape that is not hex.
    const std::vector<std::string> targets = {
        std::string(paths::kWeather),
        weatherQuery("91", "139.7"),
        weatherQuery("-90.5", "139.7"),
        weatherQuery("35.6", "180.1"),
        weatherQuery("abc", "139.7"),
        weatherQuery("1e1", "139.7"),
        weatherQuery("nan", "139.7"),
        weatherQuery("35..6", "139.7"),
        weatherQuery("35.6", ""),
        weatherQuery("35.6", "139.7", ""),
        weatherQuery("35.6", "139.7", "0123456789ABCDEF0123456789ABCDEF"),
        weatherQuery("35.6", "139.7", "0123"),
        std::string(paths::kWeather) + "?lat=35.6&lon=139.7",
        weatherQuery("35.6", "139.7") + "&lat=35.6",
        weatherQuery("35.6", "139.7") + "&x=%zz",
    };
    for (const std::string& target : targets) {
        std::string body;
        EXPECT_EQ(getStatus(target, &body), 400) << target;
        // The error reply must be a JSON object as well, not plain text.
        EXPECT_TRUE(parseJson(body).is<picojson::object>()) << target;
    }
}

TEST_F(ServicesTest, WeatherAnswers405ToOtherMethods) {
    // Sends no parameters, which would give 400 on a GET; the 405 shows that the method is looked
    // at first.
    auto reply = client().Delete(paths::kWeather);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 405);
    EXPECT_EQ(reply->get_header_value("Allow"), "GET, HEAD, POST");
}

TEST_F(ServicesTest, FailSwitchAnswers500UntilThePathIsOkAgain) {
    auto& switches = server_->switches();
    ASSERT_TRUE(switches.failPath(paths::kTalkSelect));
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(1, 0, 1)), 500);
    EXPECT_EQ(getStatus(talkCountQuery(1, 0)), 200) << "other paths answer normally";
    // For a client with fail-on-error the 500 counts as a failed request, the same as no
    // connection.
    EXPECT_FALSE(curlRequest(server_->baseUrl() + paths::kTalkSelect, "POST").ok);
    ASSERT_TRUE(switches.okPath(paths::kTalkSelect));
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(1, 0, 1)), 200);

    ASSERT_TRUE(switches.failPath(paths::kDate));
    EXPECT_FALSE(curlRequest(server_->baseUrl() + paths::kDate).ok);

    // A switch takes only paths the server knows and returns false for others, so a mistyped path
    // shows up in the caller instead of having no effect.
    EXPECT_FALSE(switches.failPath("/pomuta/other.php"));
    EXPECT_FALSE(switches.okPath("../config.json"));
}

TEST_F(ServicesTest, RawSwitchAnswersExactlyTheBodyWhateverTheRequest) {
    auto& switches = server_->switches();
    // Cut off in the middle on purpose: the text must go out byte for byte, without the server
    // parsing it.
    const std::string malformed = "{\"talk\": [[1, \"broken\"";
    ASSERT_TRUE(switches.rawPath(paths::kTalkSelect, malformed));
    std::string body;
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(1, 0, 1), &body), 200);
    EXPECT_EQ(body, malformed);
    // This form would normally be refused with 400; a raw answer comes before the parameter check.
    EXPECT_EQ(postStatus(paths::kTalkSelect, "number=abc", &body), 200);
    EXPECT_EQ(body, malformed);

    ASSERT_TRUE(switches.rawPath(paths::kTalkCount, "three"));
    EXPECT_EQ(getStatus(talkCountQuery(1, 0), &body), 200);
    EXPECT_EQ(body, "three");
    ASSERT_TRUE(switches.rawPath(paths::kDate, ""));
    const CurlResult emptyDate = curlRequest(server_->baseUrl() + paths::kDate);
    EXPECT_EQ(emptyDate.status, 200);
    EXPECT_EQ(emptyDate.body, "");

    // Each path holds one state, so failing it replaces the raw body set above. The raw body of
    // the other path stays until its own okPath().
    ASSERT_TRUE(switches.failPath(paths::kTalkCount));
    EXPECT_EQ(getStatus(talkCountQuery(1, 0)), 500) << "the latest switch of a path holds";
    ASSERT_TRUE(switches.okPath(paths::kTalkSelect));
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(1, 0, 1), &body), 200);
    EXPECT_TRUE(isTalkDocument(body));
}

TEST_F(ServicesTest, ConfigOverrideChangesOneFieldAndKeepsTheRest) {
    const auto original = parseJson(config()).get<picojson::object>();
    auto& switches = server_->switches();
    ASSERT_TRUE(switches.setConfigField("rare_ratio", 0));
    ASSERT_TRUE(switches.setConfigField("talk_interval_time", 12.9));
    // Refused are an unknown name, the one field that is a list and no number, and NaN, which JSON
    // cannot express.
    EXPECT_FALSE(switches.setConfigField("no_such_field", 1));
    EXPECT_FALSE(switches.setConfigField("talk_link_url", 1));
    EXPECT_FALSE(switches.setConfigField("rare_ratio", std::nan("")));

    const std::string served = config();
    // Checked in the text itself, since a parsed value would not show 12.9 written with a tail of
    // rounding digits.
    EXPECT_NE(served.find("\"talk_interval_time\":12.9"), std::string::npos) << served;
    const auto changed = parseJson(served).get<picojson::object>();
    EXPECT_EQ(changed.at("rare_ratio").get<double>(), 0);
    EXPECT_EQ(changed.at("talk_interval_time").get<double>(), 12.9);
    // The other 19 of the 21 fields must keep the values read before the change.
    for (const auto& field : services::configNumericFields()) {
        if (field == "rare_ratio" || field == "talk_interval_time")
            continue;
        EXPECT_EQ(changed.at(field).get<double>(), original.at(field).get<double>()) << field;
    }
    EXPECT_TRUE(changed.at("talk_link_url").is<picojson::array>());

    switches.clearConfigFields();
    EXPECT_EQ(parseJson(config()).get<picojson::object>().at("rare_ratio").get<double>(), 25);
}

TEST_F(ServicesTest, WeatherConditionCanBeSetEverywhereOrForOnePlace) {
    // Uses EXPECT because it returns a value; the parsed object is copied out of the temporary.
    auto weatherAt = [&](const std::string& lat, const std::string& lon) {
        std::string body;
        EXPECT_EQ(getStatus(weatherQuery(lat, lon), &body), 200);
        return parseJson(body).get<picojson::object>();
    };
    auto firstOf = [](const picojson::object& root) {
        return root.at("weather").get<picojson::array>().at(0).get<picojson::object>();
    };
    auto& switches = server_->switches();
    // Only id, wind speed and place name are given. The service derives "main" from the id: 500
    // comes back as "Rain" and 621 as "Snow".
    switches.setWeather({500, 19.5, "札幌"});
    // The quotes in the name must be escaped in the reply, or its JSON would not parse; the name
    // above does the same for text beyond ASCII.
    switches.setWeatherAt(34.693700, 135.502200, {621, 2.0, "Osaka \"Umeda\""});

    const auto tokyo = weatherAt("35.681200", "139.767100");
    EXPECT_EQ(firstOf(tokyo).at("id").get<double>(), 500);
    EXPECT_EQ(firstOf(tokyo).at("main").get<std::string>(), "Rain");
    EXPECT_EQ(tokyo.at("wind").get<picojson::object>().at("speed").get<double>(), 19.5);
    EXPECT_EQ(tokyo.at("name").get<std::string>(), "札幌");

    // A millionth of a degree away from the place set above in both coordinates: places are
    // matched with a margin, not as equal numbers.
    const auto osaka = weatherAt("34.693701", "135.502199");
    EXPECT_EQ(firstOf(osaka).at("id").get<double>(), 621);
    EXPECT_EQ(firstOf(osaka).at("main").get<std::string>(), "Snow");
    EXPECT_EQ(osaka.at("name").get<std::string>(), "Osaka \"Umeda\"");

    // Clears the general condition and the one for a place: the same spot now gives the default.
    switches.resetWeather();
    const auto reset = weatherAt("34.693700", "135.502200");
    EXPECT_EQ(firstOf(reset).at("id").get<double>(), 800);
    EXPECT_EQ(reset.at("name").get<std::string>(), "Tokyo");
}

TEST_F(ServicesTest, WeatherKeyWhenSetRejectsOtherKeys) {
    // Until a key is set, another well-formed key is accepted, as the tests above show. Afterwards
    // kKey gets 401, while a malformed key is a matter for 400.
    server_->switches().setWeatherKey(std::string("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(getStatus(weatherQuery("35.6", "139.7")), 401);
    EXPECT_EQ(getStatus(weatherQuery("35.6", "139.7", "ffffffffffffffffffffffffffffffff")), 200);
}

TEST_F(ServicesTest, TalkOverridesAnswerBothTalkPathsUntilReset) {
    auto& switches = server_->switches();
    switches.setTalkCount(7);
    std::string body;
    EXPECT_EQ(getStatus(talkCountQuery(3, 99), &body), 200);
    EXPECT_EQ(body, "7");
    // Zero is an override like any other number and does not mean "not set".
    switches.setTalkCount(0);
    EXPECT_EQ(getStatus(talkCountQuery(3, 99), &body), 200);
    EXPECT_EQ(body, "0");

    // The doubled backslash puts the two characters \n into the JSON. Comparing the bytes shows
    // that the document is passed on without being written anew.
    const std::string doc = "{\"talk\":[[2,\"テスト\\nです\",1],[9,\"\",0]]}";
    switches.setTalkDocument(doc);
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(5, 4, 999), &body), 200);
    EXPECT_EQ(body, doc);
    EXPECT_EQ(postStatus(paths::kTalkSelectSecond, "number=42", &body), 200);
    EXPECT_EQ(body, doc);
    // Look 6 is outside 1 to 5. Unlike rawPath(), a talk override replaces the document only and
    // leaves the parameter check in place.
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(6, 4, 1)), 400)
        << "parameters are still checked";

    switches.resetTalk();
    EXPECT_EQ(getStatus(talkCountQuery(3, 99), &body), 200);
    EXPECT_EQ(std::stoi(body), server_->content().talkCount(3, 99));
    // Number 999 was answered only through the override; the content has no such document, so it
    // is missing again.
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(5, 4, 999)), 404);
    EXPECT_EQ(postStatus(paths::kTalkSelect, talkBody(5, 4, 1), &body), 200);
    EXPECT_NE(body, doc);
}

TEST_F(ServicesTest, StoppedServerRefusesConnectionsAndRestartsOnTheSamePort) {
    const int port = server_->port();
    server_->stop();
    EXPECT_FALSE(server_->running());
    // The port must outlast stop(), because the requests below still build their address from the
    // stopped server.
    EXPECT_EQ(server_->port(), port);
    auto refused = client().Get(paths::kDate);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), httplib::Error::Connection);
    EXPECT_FALSE(curlRequest(server_->baseUrl() + paths::kDate).ok);

    ASSERT_TRUE(server_->start());
    EXPECT_EQ(server_->port(), port);
    EXPECT_EQ(getStatus(paths::kDate), 200);
    EXPECT_TRUE(server_->start()) << "starting a running server changes nothing";
    EXPECT_EQ(server_->port(), port);
}

TEST_F(ServicesTest, DelayMakesAClientWithAShortTimeoutGiveUp) {
    // Far longer than the client's 200 ms, so the client gives up while reading. The error must be
    // Read and not Connection, since the server did take the request.
    server_->switches().setDelay(std::chrono::seconds(30));
    httplib::Client impatient(server_->baseUrl());
    impatient.set_read_timeout(std::chrono::milliseconds(200));
    auto late = impatient.Get(paths::kDate);
    EXPECT_FALSE(late);
    EXPECT_EQ(late.error(), httplib::Error::Read);

    server_->switches().setDelay(std::chrono::milliseconds(0));
    EXPECT_EQ(getStatus(paths::kDate), 200);
    // The reply still waiting is cut short rather than holding the stop for its whole delay.
    server_->switches().setDelay(std::chrono::seconds(30));
    auto pending = std::async(std::launch::async, [&] { return impatient.Get(paths::kDate); });
    // Returns when the client has given up after some 200 ms, with the server's 30 s delay still
    // running, so stop() meets a reply that is waiting.
    pending.wait();
    server_->stop();
    EXPECT_FALSE(server_->running());
}

TEST_F(ServicesTest, EachRequestLogsOneLineWithTheKeyMasked) {
    // Starting may have logged lines already, so the test counts from here.
    const std::size_t before = logLines().size();
    getStatus(paths::kDate);
    getStatus(weatherQuery("35.681200", "139.767100"));
    postStatus(paths::kTalkSelect, "number=x");
    const auto lines = logLinesOnceThereAre(before + 3);
    ASSERT_EQ(lines.size(), before + 3);
    // Each request is logged by the thread that served it, so the lines may come in any order.
    std::vector<std::string> logged(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                    lines.end());
    // Sorting makes the order fixed: "GET /data" comes before "GET /pomuta", and GET before POST.
    std::sort(logged.begin(), logged.end());
    const std::vector<std::string> expected{
        "pomuta-services: GET /data/2.5/weather?lat=35.681200&lon=139.767100&APPID=*** 200",
        "pomuta-services: GET /pomuta/date.php 200",
        "pomuta-services: POST /pomuta/talk/talk_file_select.php 400"};
    EXPECT_EQ(logged, expected);
    // Covers the lines logged before the three requests too.
    for (const auto& line : lines) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

// Requests one after another in a single write, as a pipelining client sends them: every one
// is answered, whole, in the order sent, and the connection stays open after the last.
TEST_F(ServicesTest, PipelinedRequestsAreAnsweredInOrderEachComplete) {
    const std::string host = "Host: pomuta\r\n";
    const auto get = [&](const std::string& target) {
        return "GET " + target + " HTTP/1.1\r\n" + host + "\r\n";
    };
    const auto post = [&](const std::string& target, const std::string& body) {
        return "POST " + target + " HTTP/1.1\r\n" + host +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // Both expected values come from the content itself, the count through the server and the
    // document from its file, so a change to the content needs no change here.
    const std::string count = std::to_string(server_->content().talkCount(1, 0));
    const std::string document = services::testing::readWholeFile(Server::defaultContentFolder() /
                                                                  "talk" / "1" / "0" / "1.json");
    ASSERT_FALSE(document.empty());
    // `head` tells the parser that the reply ends with its headers: a reply to HEAD may state a
    // length though no body follows.
    struct Expected {
        long status;
        std::string body;  // "*" for the date
        bool head = false;
    };
    // The second case puts a 404, a HEAD and a 400 between good requests, so an error must neither
    // end the connection nor shift later replies. Its chunked form has pieces of 5 and hex 1f = 31
    // bytes, which join to chara_type=1&weather_type=0&number=1, the same form as talkBody(1, 0,
    // 1), and so bring the same document.
    const struct {
        std::string bytes;
        std::vector<Expected> replies;
    } cases[] = {
        {get(paths::kDate) + get(talkCountQuery(1, 0)), {{200, "*"}, {200, count}}},
        {get(talkCountQuery(1, 0)) + get(talkCountQuery(1, 0)) + get(talkCountQuery(1, 0)) +
             post(paths::kTalkSelect, talkBody(1, 0, 1)) + get("/nothing") + "HEAD " +
             paths::kDate + " HTTP/1.1\r\n" + host + "\r\n" +
             post(paths::kTalkSelect, talkBody(9, 0, 1)) + get(paths::kDate) + "POST " +
             paths::kTalkSelect + " HTTP/1.1\r\n" + host +
             "Transfer-Encoding: "
             "chunked\r\n\r\n5\r\nchara\r\n1f\r\n_type=1&weather_type=0&number=1\r\n0\r\n\r\n" +
             get(talkCountQuery(1, 0)),
         {{200, count},
          {200, count},
          {200, count},
          {200, document},
          {404, "not found: no such path"},
          {200, "", true},
          {400, "bad request: chara_type must be given once, a whole number from 1 to 5"},
          {200, "*"},
          {200, document},
          {200, count}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies.size());
        // Read until every reply is in, however long the pauses between them on a loaded machine.
        const auto allIn = [&](const std::string& bytes) {
            size_t at = 0;
            for (const Expected& reply : c.replies) {
                size_t used = 0;
                if (!services::testing::parseReply(bytes.substr(at), reply.head, &used).ok)
                    return false;
                at += used;
            }
            return true;
        };
        const std::string bytes =
            services::testing::exchangeRaw(server_->port(), c.bytes, 3000, 5000, allIn);
        size_t at = 0;
        for (size_t i = 0; i < c.replies.size(); ++i) {
            SCOPED_TRACE(i);
            size_t used = 0;
            const auto answer =
                services::testing::parseReply(bytes.substr(at), c.replies[i].head, &used);
            // Must be fatal: without a whole reply `used` gives no start for the next one, and the
            // later comparisons would mean nothing.
            ASSERT_TRUE(answer.ok) << answer.error << "\n" << bytes;
            EXPECT_EQ(answer.status, c.replies[i].status);
            if (c.replies[i].body == "*") {
                // The date moves with the clock, so only its length of 19 characters is compared.
                EXPECT_EQ(answer.body.size(), 19u) << answer.body;
            } else {
                EXPECT_EQ(answer.body, c.replies[i].body);
            }
            at += used;
        }
        // Bytes left over would mean a request answered twice or a body longer than its stated
        // length.
        EXPECT_EQ(at, bytes.size()) << "nothing more: " << bytes.substr(at);
        EXPECT_EQ(bytes.find("Connection: close"), std::string::npos);
    }
}

// A plain socket, for a request sent a byte at a time or a connection kept open.
class RawConnection {
  public:
    // A constructor cannot return a failure, so it is kept for connected(), which the test must
    // check before it sends. Without a socket connect() is not tried.
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Two copies would close the same descriptor, the second time perhaps after the system had
    // given the number to another socket.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // True only when the whole text was taken in one call. MSG_NOSIGNAL turns writing to a
    // connection the server has closed into an error; otherwise SIGPIPE would end the test
    // program.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The status of the next whole reply that comes within `timeoutMs`, or -1.
    long replyStatus(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            size_t used = 0;
            // Looks at the bytes already held before reading more, since one read may bring the
            // end of one reply and the start of the next.
            const auto reply = services::testing::parseReply(pending_, false, &used);
            if (reply.ok) {
                // Removes this reply only; what follows it stays for the next call.
                pending_.erase(0, used);
                return reply.status;
            }
            if (!receive(100))
                break;
        }
        return -1;
    }
    // True once the server closes the connection within `timeoutMs`.
    bool closedWithin(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // receive() is false both for a quiet spell and for a closed connection, and closed_
            // tells them apart. Bytes that still come in are kept and the wait goes on.
            if (!receive(100) && closed_)
                return true;
        }
        return false;
    }

  private:
    // False when nothing came within `waitMs` or the connection is closed.
    bool receive(int waitMs) {
        pollfd wait{fd_, POLLIN, 0};
        // Once closed, the socket is not read again. Polling first keeps recv() from blocking when
        // the server sends nothing.
        if (closed_ || ::poll(&wait, 1, waitMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // 0 means the server ended the connection in order and a negative result is an error such
        // as a reset; both count as closed.
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    // Bytes received and not yet taken by replyStatus().
    std::string pending_;
};

// A kept-alive connection takes the next request at once, and the server closes it once it has
// been idle its second, so idle clients do not pile up.
TEST_F(ServicesTest, AKeptAliveConnectionTakesTheNextRequestAndIsClosedWhenIdle) {
    RawConnection client(server_->port());
    ASSERT_TRUE(client.connected());
    const std::string request =
        std::string("GET ") + paths::kDate + " HTTP/1.1\r\nHost: pomuta\r\n\r\n";
    // Each reply is read before the next request goes out, so this shows reuse of the connection
    // and not pipelining. A server that closed after a reply would fail the second round.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(client.replyStatus(3000), 200);
    }
    EXPECT_TRUE(client.closedWithin(10000));
}

// A hundred clients send their headers a byte every 200 ms, far more than there are threads. A
// normal request meanwhile is answered long before the slow ones have finished their headers
// (some 4 s), however loaded the machine; and each slow one is answered once it has.
TEST_F(ServicesTest, ClientsTricklingTheirHeadersKeepNoOneElseWaiting) {
    constexpr int kSlow = 100;
    // Leaves out the blank line, so the server cannot answer until the last byte of `rest` is
    // there: 24 bytes at 200 ms each, at least 4.8 s.
    const std::string head = std::string("GET ") + paths::kDate + " HTTP/1.1\r\nHost: pomuta\r\n";
    const std::string rest = "X-Slow: abcdefghijkl\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send(head));
    }
    // Written by the trickling thread and read by the test, hence atomic.
    std::atomic<bool> headersDone{false};
    std::thread trickle([&] {
        for (char byte : rest) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (auto& client : slow) client->send(std::string(1, byte));
        }
        headersDone = true;
    });
    // Gives the first trickled byte time to go out, so the normal request arrives while the slow
    // ones are in the middle of their headers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    const int status = getStatus(paths::kDate, &body);
    // Must be read before the join, after which the flag is true in any case.
    const bool answeredFirst = !headersDone;
    const auto waited = std::chrono::steady_clock::now() - start;
    // The thread uses `slow`, `rest` and the flag by reference, so it must end before they do.
    // Nothing between its start and this line may return early, as an ASSERT would: destroying a
    // thread that is not joined ends the program.
    trickle.join();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(answeredFirst) << "answered only after the slow clients had sent their headers, "
                               << std::chrono::duration<double>(waited).count() << " s";
    for (auto& client : slow) EXPECT_EQ(client->replyStatus(5000), 200);
}

TEST(ServicesServerTest, StartFailsClearlyWithoutAContentFolder) {
    Server::Options options;
    // An absolute path that does not exist, so the result does not depend on the folder the tests
    // run in.
    options.content = "/nonexistent/pomuta-services-content";
    Server server(options);
    std::vector<std::string> lines;
    server.setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.running());
    // One line and no more, with the reason in it: start() itself returns only false.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("content folder not found"), std::string::npos);
}

TEST(ServicesServerTest, SecondServerOnABusyPortFailsToStart) {
    Server first;
    first.setLogSink([](const std::string&) {});
    ASSERT_TRUE(first.start());
    Server::Options options;
    // Takes the port the first server really got. `first` has to stay alive until the second
    // start, or the port would be free again.
    options.port = first.port();
    Server second(options);
    std::vector<std::string> lines;
    second.setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(second.start());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot listen"), std::string::npos);
}

}  // namespace
