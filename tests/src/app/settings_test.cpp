/*
 * Checks how the shared Settings object combines built-in defaults, the settings.json file and
 * overrides made with set(). Loading without a file writes the defaults; a single bad entry falls
 * back to its default, while a file that cannot be used as a whole makes load() fail and is left
 * as found. Other tests cover the masking of secrets in the log and the file's permissions. Each
 * test works in a temporary directory, and the loops that load several files reset the settings
 * and the log before each one.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <picojson.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/testing.h"

using app::Settings;

namespace {

// Googletest builds a new fixture object for every test, so engine_ is constructed afresh before
// each SetUp().
class AppSettingsTest : public ::testing::Test {
  protected:
    // The writable path has to point to the new directory before a test loads or writes settings.
    // If the directory could not be made, the fatal assertion keeps the test body from running.
    void SetUp() override {
        dir_ = engine::testing::makeTempDirectory("pomuta-settings");
        ASSERT_FALSE(dir_.empty());
        engine::Files::shared().setWritablePath(dir_);
    }
    // The error_code overload reports a failed removal without throwing, so cleanup cannot upset
    // the test's result.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static Settings& settings() { return Settings::shared(); }
    // The temporary stream is closed at the end of the statement, so the full content is on disk
    // before load() runs. Binary mode keeps the bytes exact for later comparison.
    static void writeSettings(const std::string& content) {
        std::ofstream(Settings::path(), std::ios::binary) << content;
    }
    // Gives an empty string for a missing file as well as for an empty one.
    static std::string readSettings() {
        std::ifstream in(Settings::path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An empty string contains no foreign character either, so it has to be ruled out separately.
    static bool allOf(const std::string& s, const char* alphabet) {
        return !s.empty() && s.find_first_not_of(alphabet) == std::string::npos;
    }
    engine::testing::FreshEngine engine_;
    std::string dir_;
};

}  // namespace

TEST_F(AppSettingsTest, AFirstLoadWritesEveryDefaultToAFileOnlyItsUserCanRead) {
    ASSERT_TRUE(settings().load());
    struct stat st {};
    ASSERT_EQ(::stat(Settings::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, readSettings()), "");
    const auto& object = doc.get<picojson::object>();
    // The list comes from the settings object itself, so a setting added later is checked without
    // changing this test.
    for (const std::string& name : settings().names()) EXPECT_EQ(object.count(name), 1u) << name;
    EXPECT_EQ(object.at("frameWidth").get<double>(), 720);

    EXPECT_TRUE(settings().contentServerEmbedded());
    EXPECT_TRUE(settings().weatherServiceEmbedded());
    EXPECT_EQ(settings().frameWidth(), 720);
    EXPECT_EQ(settings().frameHeight(), 1280);
    // value() returns text even for a number, which the file stores as a JSON number. An unknown
    // name gives nullopt, so it can be told from an empty value.
    EXPECT_EQ(settings().value("frameWidth"), "720");
    EXPECT_EQ(settings().value("frameSize"), std::nullopt);
}

TEST_F(AppSettingsTest, BuiltInKeysAndIdsHaveTheShapesTheServicesExpect) {
    // Only length and alphabet are checked, so a built-in value may be replaced by another of the
    // same shape. The hex alphabet has lower-case letters only.
    struct Case {
        std::string value;
        size_t length;
        const char* alphabet;
    };
    const char* hex = "0123456789abcdef";
    const char* digits = "0123456789";
    for (const Case& c : {Case{settings().weatherApiKey(), 32, hex},
                          Case{settings().nendInterstitialApiKey(), 40, hex},
                          Case{settings().nendBannerApiKey(), 40, hex},
                          Case{settings().nendInterstitialSpotId(), 6, digits},
                          Case{settings().nendBannerSpotId(), 6, digits},
                          Case{settings().imobilePublisherId(), 5, digits},
                          Case{settings().imobileMediaId(), 6, digits},
                          Case{settings().imobileSpotId(), 6, digits}}) {
        EXPECT_EQ(c.value.size(), c.length) << c.value;
        EXPECT_TRUE(allOf(c.value, c.alphabet)) << c.value;
    }
    for (const std::string& link :
         {settings().officialSite(), settings().howToPlay(), settings().filmStorePage(),
          settings().dvdProductPage(), settings().moreAppsPage(), settings().appStorePage(),
          settings().shortStoreLink()})
        EXPECT_TRUE(link.starts_with("https://")) << link;
    EXPECT_FALSE(settings().musicCredit().empty());
}

TEST_F(AppSettingsTest, FileValuesApplyAndABadEntryFallsBackAlone) {
    // Valid and invalid entries share one file, to show that the valid address and width still
    // apply while the others fall back.
    writeSettings(R"({"contentServer": "http://127.0.0.1:8080", "frameWidth": 1080,
                      "frameHeight": "1920", "weatherApiKey": "NOT-HEX", "colour": "red"})");
    ASSERT_TRUE(settings().load());
    EXPECT_EQ(settings().contentServer(), "http://127.0.0.1:8080");
    EXPECT_FALSE(settings().contentServerEmbedded());
    EXPECT_EQ(settings().frameWidth(), 1080);
    EXPECT_EQ(settings().frameHeight(), 1280) << "a number written as text is not a number";
    EXPECT_EQ(settings().weatherApiKey().size(), 32u);
    EXPECT_TRUE(engine::Log::shared().contains("invalid frameHeight"));
    EXPECT_TRUE(engine::Log::shared().contains("invalid weatherApiKey"));
    EXPECT_TRUE(engine::Log::shared().contains("unknown setting \"colour\""));
    // The log line names the setting that was refused but must not repeat its text, since that
    // could be a mistyped real key.
    EXPECT_FALSE(engine::Log::shared().contains("NOT-HEX")) << "a secret is never logged";
}

TEST_F(AppSettingsTest, ADamagedFileIsReportedKeptAndTheDefaultsAreUsed) {
    // A cut-off object, an array in place of an object, an empty file and two numbers beyond the
    // range of a double, the last also without its closing brace. They count as damage to the
    // whole file, not as bad entries.
    for (const char* damaged : {"{\"contentServer\": \"http://x", "[1, 2]", "",
                                "{\"frameWidth\": 1e400}", "{\"frameWidth\": -1e999"}) {
        // Without the reset and the cleared log, a message from the previous case could satisfy
        // the checks below.
        settings().reset();
        engine::Log::shared().clear();
        writeSettings(damaged);
        EXPECT_FALSE(settings().load()) << damaged;
        EXPECT_TRUE(engine::Log::shared().contains("is damaged")) << damaged;
        EXPECT_NE(settings().damage().find("settings.json"), std::string::npos) << damaged;
        // The defaults are used in memory only; the damaged text stays on disk for its owner to
        // repair.
        EXPECT_EQ(readSettings(), damaged);
        EXPECT_TRUE(settings().contentServerEmbedded());
    }
}

// Hand-edited files: every entry of the wrong form or range falls back alone with one line,
// whatever the number (the cast to an integer comes after its range check).
TEST_F(AppSettingsTest, AnyBadEntryFallsBackAloneWithOneLine) {
    struct Case {
        const char* json;
        const char* name;
    };
    // These files are valid JSON, unlike the damaged ones: 1e300 still fits a double, 1e400 does
    // not. 9.3e18 lies just above the largest 64-bit signed integer, about 9.22e18, and converting
    // such a double to that type is undefined in C++. 720.5 is in range but not whole.
    for (const Case& c : {Case{R"({"shortStoreLink": ""})", "shortStoreLink"},
                          Case{R"({"officialSite": "x"})", "officialSite"},
                          Case{R"({"contentServer": ""})", "contentServer"},
                          Case{R"({"frameWidth": 1e56})", "frameWidth"},
                          Case{R"({"frameWidth": -1e56})", "frameWidth"},
                          Case{R"({"frameWidth": 9.3e18})", "frameWidth"},
                          Case{R"({"frameWidth": 720.5})", "frameWidth"},
                          Case{R"({"frameHeight": 1e300})", "frameHeight"}}) {
        settings().reset();
        engine::Log::shared().clear();
        writeSettings(c.json);
        // A bad entry is no damage: load() still succeeds and damage() stays empty.
        EXPECT_TRUE(settings().load()) << c.json;
        EXPECT_TRUE(settings().damage().empty()) << c.json;
        const auto& lines = engine::Log::shared().lines();
        // Exactly one line is required, so neither silence nor a repeated report passes.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.find(std::string("invalid ") + c.name) !=
                                           std::string::npos;
                                }),
                  1)
            << c.json;
    }
    EXPECT_EQ(settings().shortStoreLink(), "https://pomuta.example/app");
    EXPECT_EQ(settings().frameWidth(), 720);
    EXPECT_EQ(settings().frameHeight(), 1280);
}

TEST_F(AppSettingsTest, OverridesWinOverTheFileWhenEverTheyAreSetAndAreNotSaved) {
    writeSettings(R"({"frameWidth": 1080, "shortStoreLink": "https://file.example/"})");
    // One override is set before load() and one after it. Both must win, so loading may not
    // overwrite a value that was already set: 480 stays although the file says 1080.
    EXPECT_TRUE(settings().set("frameWidth", "480"));
    ASSERT_TRUE(settings().load());
    EXPECT_TRUE(settings().set("shortStoreLink", "https://cli.example/"));
    EXPECT_EQ(settings().frameWidth(), 480);
    EXPECT_EQ(settings().shortStoreLink(), "https://cli.example/");
    // The file still holds its own link, so set() changed the value in memory without saving it.
    EXPECT_NE(readSettings().find("https://file.example/"), std::string::npos);
}

TEST_F(AppSettingsTest, AnUnknownNameOrAnInvalidValueIsRefused) {
    struct Case {
        const char* name;
        const char* value;
    };
    // Some values miss by one detail: "72O" ends in a letter, "12345" is one digit short of six,
    // and the 40-character key fails by its capitals. "embedded" is accepted for contentServer but
    // not for officialSite. The twenty nines exceed a 64-bit integer.
    for (const Case& c :
         {Case{"frameSize", "720x1280"}, Case{"frameWidth", "wide"}, Case{"frameWidth", "0"},
          Case{"frameWidth", "72O"}, Case{"contentServer", "ftp://a.example"},
          Case{"contentServer", "http://"}, Case{"officialSite", "embedded"},
          Case{"nendBannerSpotId", "12345"}, Case{"imobilePublisherId", "1234a"},
          Case{"nendBannerApiKey", "8A2A14CED1174060D06455D31DB961542F3068BA"},
          Case{"shortStoreLink", "https://a.example/ b"}, Case{"musicCredit", ""},
          Case{"shortStoreLink", ""}, Case{"officialSite", "h"}, Case{"contentServer", ""},
          Case{"frameWidth", ""}, Case{"frameWidth", "99999999999999999999"}}) {
        EXPECT_FALSE(settings().set(c.name, c.value)) << c.name << " = " << c.value;
    }
    // The refused widths have left the default in place.
    EXPECT_EQ(settings().frameWidth(), 720);
    EXPECT_TRUE(settings().set("contentServer", "embedded"));
}

TEST_F(AppSettingsTest, SecretsAreMaskedWhereverAValueIsLogged) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    // The key has the required 32 hex digits; a refused one would not become the current value,
    // and masked() would have nothing to look for.
    ASSERT_TRUE(settings().set("weatherApiKey", key));
    EXPECT_TRUE(settings().isSecret("weatherApiKey"));
    EXPECT_FALSE(settings().isSecret("contentServer"));
    EXPECT_EQ(settings().displayValue("weatherApiKey"), "****");
    EXPECT_EQ(settings().displayValue("frameWidth"), "720");
    EXPECT_FALSE(engine::Log::shared().contains(key));
    EXPECT_TRUE(engine::Log::shared().contains("weatherApiKey = ****"));

    // The key appears under two parameter names. Both are masked, so the match is on the secret's
    // value and not on the name before it. The line after next shows the same for a built-in key
    // in plain text.
    const std::string url = "http://w.example/data?lat=35&lon=139&appid=" + key + "&x=" + key;
    EXPECT_EQ(settings().masked(url), "http://w.example/data?lat=35&lon=139&appid=****&x=****");
    EXPECT_EQ(settings().masked("nend " + settings().nendBannerApiKey()), "nend ****");
}

TEST_F(AppSettingsTest, AFileOthersCouldReadIsRestrictedToItsOwner) {
    writeSettings("{}");
    // The mode is set explicitly, because the one a new file gets depends on the umask.
    ASSERT_EQ(::chmod(Settings::path().c_str(), 0644), 0);
    ASSERT_TRUE(settings().load());
    struct stat st {};
    ASSERT_EQ(::stat(Settings::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// settings.json is opened without following a link or blocking and read up to its cap: a FIFO,
// a folder, a link (to /dev/zero or to a file elsewhere) or a file too large is damage at once,
// named in one line, left as it is; nothing is read through a link nor its target's mode changed.
TEST_F(AppSettingsTest, AnythingButARegularFileUnderTheCapIsDamageLeftAsItIs) {
    const std::string file = Settings::path();
    const std::string outside = dir_ + "/outside.json";
    // The text serves as a marker: if it turned up in the log, the link would have been followed.
    // The 0644 mode is compared at the end for the same reason.
    std::ofstream(outside) << R"({"weatherApiKey": "TOPSECRET")";
    ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
    struct Case {
        const char* what;
        // Run only when its case comes up, because all cases use the same path and the one before
        // must be removed first.
        std::function<void()> plant;
        std::string reason;
    };
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a plain
    // open and read would hang on these cases. The oversized file has the cap's number of spaces
    // plus two braces, 1048578 bytes in all.
    const std::vector<Case> cases{
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         file + " is a FIFO, not a regular file"},
        {"a folder", [&] { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); },
         file + " is a folder, not a regular file"},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); },
         file + " is a symbolic link, not a regular file"},
        {"a link to a file outside",
         [&] { ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0); },
         file + " is a symbolic link, not a regular file"},
        {"a file over the cap",
         [&] { writeSettings("{" + std::string(Settings::kMaxFileBytes, ' ') + "}"); },
         file + " is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().reset();
        engine::Log::shared().clear();
        c.plant();
        // symlink_status looks at the link itself; status would report the type of its target.
        const auto planted = std::filesystem::symlink_status(file).type();
        EXPECT_FALSE(settings().load());
        EXPECT_EQ(settings().damage(), c.reason + "; kept as it is, using the built-in settings");
        EXPECT_TRUE(engine::Log::shared().contains(c.reason));
        EXPECT_FALSE(engine::Log::shared().contains("TOPSECRET"));
        EXPECT_TRUE(settings().contentServerEmbedded());
        // Left where it was, not replaced by the defaults.
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), planted);
        std::error_code ec;
        // Removes a link without touching its target, and clears the path, as mkfifo, mkdir and
        // symlink fail on a name that exists.
        std::filesystem::remove_all(file, ec);
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              R"({"weatherApiKey": "TOPSECRET")");
    struct stat st {};
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A file exactly at the cap is read.
    writeSettings("{" + std::string(Settings::kMaxFileBytes - 2, ' ') + "}");
    EXPECT_TRUE(settings().load());
}

// Under umask 000 the file written with the defaults is still its user's only.
TEST_F(AppSettingsTest, TheFirstFileIsPrivateWhateverTheUmask) {
    // The umask belongs to the whole process. It is restored before the first assertion, since a
    // failing ASSERT leaves the test at once and later tests would run with it cleared.
    const mode_t old = ::umask(0);
    const bool loaded = settings().load();
    ::umask(old);
    ASSERT_TRUE(loaded);
    struct stat st {};
    ASSERT_EQ(::lstat(Settings::path().c_str(), &st), 0);
    // The wider mask also covers the setuid, setgid and sticky bits. lstat does not follow links,
    // so the regular-file check applies to the path itself.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}
