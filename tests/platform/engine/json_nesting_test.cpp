// Every reader of outside or stored JSON, fed text nested far past the bound (as a hostile reply or
// a hand-made file can be), refuses it as it refuses any malformed text instead of recursing until
// the stack runs out; nesting within the bound is read as before.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/testing.h"
#include "host/host_activity.h"
#include "lwf/overlay_data.h"
#include "mypage/remote_config.h"
#include "mypage/talk_script.h"
#include "mypage/weather_reply.h"
#include "records/comparison_tables.h"
#include "services/config_document.h"
#include "spine/skeleton_data.h"

namespace {

// Puts readers of different kinds behind one call, text in and Outcome out, so that a single loop
// can feed them the same texts. readers() builds the table, where a row pairs a document its
// reader takes with a function that runs the reader and reduces its result to an Outcome. The test
// reads that document as it is, then with a malformed member, then with nested ones, and holds the
// refusal of the deep text against the refusal of the malformed one. Some rows go through files
// and shared engine objects, so they write or clear those before each run.
struct Outcome {
    bool read = false;
    std::string refusal;  // what the reader says or does about text it does not take
};

struct Reader {
    const char* name;
    // A document the reader takes; the nested value goes in as its first member.
    std::string good;
    // The refusal may be copied from the reader whether or not it took the text, so `read` alone
    // decides the outcome.
    std::function<Outcome(const std::string&)> read;
};

// `levels` levels of arrays and objects, `kinds` ('a' array, 'o' object) repeated from the
// outermost level in.
std::string nested(const std::string& kinds, int levels) {
    // Closers are gathered in opening order and reversed at the end, so the innermost level closes
    // first: "ao" with 3 levels gives [{"a":[0]}].
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        const bool array = kinds[static_cast<size_t>(i) % kinds.size()] == 'a';
        open += array ? "[" : "{\"a\":";
        close += array ? "]" : "}";
    }
    return open + "0" + std::string(close.rbegin(), close.rend());
}

std::string withMember(const std::string& good, const std::string& value) {
    // Dropping the first character assumes the document starts with its opening brace, and the
    // comma assumes at least one member after it. {"frameWidth": 720} with [1,] becomes {"nest":
    // [1,], "frameWidth": 720}.
    return "{\"nest\": " + value + ", " + good.substr(1);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A refusal without the parser's detail in parentheses, which says where the text went wrong.
std::string withoutDetail(std::string refusal) {
    // With no opening parenthesis the second search starts at npos and finds nothing either, so
    // the refusal comes back unchanged. Otherwise the first pair goes, both parentheses included.
    const auto open = refusal.find('(');
    const auto close = refusal.find(')', open);
    if (open != std::string::npos && close != std::string::npos)
        refusal.erase(open, close - open + 1);
    return refusal;
}

const char* kSkeleton =
    R"({"skeleton": {"width": 100, "height": 80}, "animations": {"walk": {"frames": ["w0"]}}})";
const char* kAtlas = R"({"page": "dog.png", "regions": {"w0": [0, 0, 50, 40]}})";

class JsonNesting : public ::testing::Test {
  protected:
    void SetUp() override { engine::Files::shared().setWritablePath(dir_.path()); }

    std::vector<Reader> readers() const {
        // Captured by value in the outbox row, because the rows are run after this function has
        // returned and a reference to the local would dangle.
        const std::string entry = dir_.path() + "/outbox-entry/";
        std::filesystem::create_directories(entry);
        // Shared by two rows, each holding one of the two documents at its good text while the
        // other varies, so a refusal can be laid to the text under test.
        const auto skeleton = [](const std::string& json, const std::string& atlas) {
            std::string error;
            const bool read = spine::parseSkeleton(json, atlas, "dog/dog.atlas", error).has_value();
            return Outcome{read, error};
        };
        return {
            // The configuration document the content server serves.
            {"configuration reply",
             engine::Files::shared().readText("server/config.json").value_or(""),
             [](const std::string& text) {
                 const auto reply = mypage::parseRemoteConfig(text);
                 return Outcome{reply.ok, reply.logLine};
             }},
            {"weather reply",
             R"({"weather": [{"id": 501, "main": "Rain", "icon": "10d"}], "wind": {"speed": 7.9},)"
             R"( "name": "Shinjuku"})",
             [](const std::string& text) {
                 const auto reply = mypage::parseWeatherReply(text);
                 return Outcome{reply.ok, reply.logLine};
             }},
            {"talk document", R"({"talk": [[1, "ただいま", 0], [9, "", 0]]})",
             [](const std::string& text) {
                 const auto script = mypage::parseTalkScript(text);
                 return Outcome{script.ok, script.logLine};
             }},
            {"settings.json", R"({"frameWidth": 720})",
             [](const std::string& text) {
                 // The temporary stream is destroyed at the end of this statement, which flushes
                 // and closes the file before load() reads it.
                 std::ofstream(app::Settings::path(), std::ios::binary) << text;
                 auto& settings = app::Settings::shared();
                 // The settings object is shared by all the runs, so it is reset before each load
                 // to keep one text's outcome apart from the last one's.
                 settings.reset();
                 const bool read = settings.load();
                 return Outcome{read, settings.damage()};
             }},
            {"time comparison table", R"({"time": [["a", 1]]})",
             [](const std::string& text) {
                 const auto load = records::parseTimeTable(text);
                 // A table counts as read only when it yields a row, so the good text has to carry
                 // at least one.
                 return Outcome{!load.rows.empty(), load.problem};
             }},
            {"wage comparison table", R"({"wage": [["東京都", 1000]]})",
             [](const std::string& text) {
                 const auto load = records::parseWageTable(text);
                 return Outcome{!load.rows.empty(), load.problem};
             }},
            {"skeleton", kSkeleton,
             [skeleton](const std::string& text) { return skeleton(text, kAtlas); }},
            {"skeleton atlas", kAtlas,
             [skeleton](const std::string& text) { return skeleton(kSkeleton, text); }},
            {"overlay",
             R"({"stage": {"width": 640, "height": 1400}, "layers": [{"kind": "rain"}]})",
             [](const std::string& text) {
                 std::string error;
                 const bool read = lwf::parseOverlay(text, "fx/o.lwf", error).has_value();
                 return Outcome{read, error};
             }},
            {"services' configuration document", R"({"ad_onoff": 0})",
             [](const std::string& text) {
                 const auto served = services::applyConfigOverrides(text, {{"ad_onoff", 1}});
                 // This reader gives no reason, so a fixed text stands in for it. It has no
                 // parenthesis, which also leaves this row out of the check on the parser's
                 // wording.
                 return Outcome{served.has_value(), served ? "" : "not served"};
             }},
            {"outbox entry", R"({"status": "pending", "text": "t"})",
             [entry](const std::string& text) {
                 const std::string path = entry + "post.json";
                 // Opening the file truncates it, so a status written by an earlier run cannot be
                 // taken for this one's.
                 std::ofstream(path, std::ios::binary) << text;
                 // Emptied first, so that the last line found after the call was logged by this
                 // run.
                 engine::Log::shared().clear();
                 host::HostActivity::markOutboxEntry(entry, true);
                 const auto& lines = engine::Log::shared().lines();
                 const std::string after = readFile(path);
                 // Success is read from the file itself: the good entry says "pending", and
                 // "posted" appears only once the entry has been marked.
                 if (after.find("\"posted\"") != std::string::npos)
                     return Outcome{true, ""};
                 // A refused entry is left as it was.
                 return Outcome{false, (after == text ? "" : "changed: ") +
                                           (lines.empty() ? "" : lines.back())};
             }},
        };
    }

    // Declared before engine_, so the directory is made first and removed last, after the engine
    // object is gone.
    engine::testing::TempDirectory dir_{"pomuta-json-nesting"};
    engine::testing::FreshEngine engine_;
};

}  // namespace

TEST_F(JsonNesting, EveryReaderRefusesDeepNestingAsAnyMalformedTextAndReadsWhatIsWithinTheBound) {
    struct Kind {
        const char* name;
        const char* kinds;
    };
    const Kind kinds[] = {{"objects", "o"}, {"arrays", "a"}, {"objects and arrays mixed", "ao"}};
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const Outcome good = reader.read(reader.good);
        // Were the plain document refused, the later refusals would prove nothing about nesting,
        // so the test stops here.
        ASSERT_TRUE(good.read) << good.refusal;
        // The trailing comma sits in the same member as the nested values will, so the refusals
        // compared below differ only in what is wrong with that member.
        const Outcome malformed = reader.read(withMember(reader.good, "[1,]"));
        ASSERT_FALSE(malformed.read);
        ASSERT_FALSE(malformed.refusal.empty());
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            // The document's own object is the first level.
            const Outcome within = reader.read(withMember(reader.good, nested(kind.kinds, 511)));
            EXPECT_TRUE(within.read) << within.refusal;

            // For objects this is about 600,000 characters, five to open a level and one to close
            // it.
            const Outcome deep = reader.read(withMember(reader.good, nested(kind.kinds, 100'000)));
            EXPECT_FALSE(deep.read);
            // The details in parentheses are cut from both sides, since the two texts go wrong in
            // different places and for different reasons.
            EXPECT_EQ(withoutDetail(deep.refusal), withoutDetail(malformed.refusal));
            // Where a reader passes the parser's reason on, it names the nesting.
            if (malformed.refusal.find('(') != std::string::npos) {
                EXPECT_NE(deep.refusal.find("deeper than 512 levels"), std::string::npos)
                    << deep.refusal;
            }
        }
    }
}
