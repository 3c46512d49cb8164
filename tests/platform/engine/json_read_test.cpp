/*
 * Pins down what engine::parseJson promises: an empty string and the value on success, otherwise
 * an error text and a null value. The tests go from plain failures and number ranges to the
 * nesting bound, then to brackets inside strings, which must not count towards it, and last to the
 * exact wording and position of errors. nested() builds the deep texts for the two nesting tests,
 * and its prefix puts a string inside each level.
 */
#include "engine/json_read.h"

#include <gtest/gtest.h>

#include <sstream>

// picojson throws for a number beyond a double wherever it stands; the reading is total.
TEST(EngineJsonRead, TextThatIsNotOneJsonValueGivesAnErrorAndNull) {
    for (const char* text : {R"({"x":1e400})", R"({"x":-1e400})", "[1e999", "1e400 trailing", "",
                             "{", R"({"a":1} x)", "[1,]"}) {
        // Starts as a number, so finding null afterwards shows that the failed parse overwrote it.
        picojson::value out(1.0);
        EXPECT_FALSE(engine::parseJson(text, out).empty()) << text;
        EXPECT_TRUE(out.is<picojson::null>()) << text;
    }
    // The overload that takes a stream must report the same overflow as an error too.
    std::istringstream in(R"({"x": [1e400]})");
    picojson::value out;
    EXPECT_FALSE(engine::parseJson(in, out).empty());
}

TEST(EngineJsonRead, AWholeValueIsRead) {
    picojson::value out;
    // 1e308 still fits a double. 1e-400 is too small for one and reads as 0 instead of being
    // refused, unlike 1e400.
    EXPECT_EQ(engine::parseJson(R"({"x":1e308,"y":[1e-400,"a"]})", out), "");
    ASSERT_TRUE(out.is<picojson::object>());
    EXPECT_EQ(out.get("x").get<double>(), 1e308);
    EXPECT_EQ(out.get("y").get<picojson::array>()[0].get<double>(), 0.0);
}

namespace {
// `levels` levels, `kinds` ('a' array, 'o' object) repeated from the outermost level in, around
// `inner`; each level opens with `prefix` inside it.
std::string nested(const std::string& kinds, int levels, const std::string& prefix = "",
                   const std::string& inner = "0") {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        const bool array = kinds[static_cast<size_t>(i) % kinds.size()] == 'a';
        // The prefix follows the level's opening, so for objects it must supply the value of "a"
        // and the next key: two levels with the prefix "x","b": give
        // {"a":"x","b":{"a":"x","b":0}}.
        open += (array ? "[" : "{\"a\":") + prefix;
        close += array ? "]" : "}";
    }
    return open + inner + std::string(close.rbegin(), close.rend());
}
}  // namespace

TEST(EngineJsonRead, NestingUpToTheBoundIsReadAndDeeperIsRefusedBeforeItIsParsed) {
    for (const char* kinds : {"o", "a", "oa"}) {
        picojson::value out;
        EXPECT_EQ(engine::parseJson(nested(kinds, 512), out), "") << kinds;
        EXPECT_FALSE(out.is<picojson::null>()) << kinds;
        // 513 is the first depth refused; 100,000 must be refused in the same way.
        for (int levels : {513, 100'000}) {
            picojson::value deep(1.0);
            // rfind from position 0 checks only the start of the error, because the column depends
            // on the kinds: the 513th opener is at column 513 for arrays but at 2561 for objects.
            EXPECT_EQ(engine::parseJson(nested(kinds, levels), deep)
                          .rfind("nested deeper than 512 levels at line 1, column ", 0),
                      0u)
                << kinds << " " << levels;
            EXPECT_TRUE(deep.is<picojson::null>()) << kinds << " " << levels;
        }
    }
}

// Objects, since picojson bounds arrays on its own: only the scan stands between these and the
// stack.
TEST(EngineJsonRead, BracketsInsideStringsDoNotCountAsNesting) {
    struct Case {
        const char* what;
        std::string text;
        bool read;
    };
    // Far more than 512, so a scan that counted braces inside strings would refuse the texts
    // holding them.
    const std::string openers(100'000, '{');
    // Escapes decide where a string ends. In the fourth case the string is one escaped backslash;
    // a scan that took its closing quote as escaped would run on into the objects and lose count
    // of the 513 levels, the outer array being the first.
    const Case cases[] = {
        {"openers, escaped quotes and backslashes in a string",
         "[\"" + openers + "\\\"[\\\\\\\"{\", \"\\\\\"]", true},
        {"closers in a string at every level do not unwind it",
         nested("o", 512, "\"]}\\\"]}\",\"b\":"), true},
        {"one more level past them", nested("o", 513, "\"]}\\\"]}\",\"b\":"), false},
        {"a string that ends in an escaped backslash ends there",
         "[\"\\\\\"," + nested("o", 512) + "]", false},
        {"openers in a key", "{\"" + openers + "\": 0}", true},
    };
    for (const Case& c : cases) {
        picojson::value out;
        const std::string error = engine::parseJson(c.text, out);
        if (c.read) {
            EXPECT_EQ(error, "") << c.what;
        } else {
            EXPECT_NE(error.find("nested deeper than 512 levels"), std::string::npos)
                << c.what << ": " << error;
        }
    }
}

// The text may be a key of the user's (a settings.json hand-edited wrong): an error says only
// where, as an editor counts lines and characters.
TEST(EngineJsonRead, AnErrorNamesTheLineAndColumnAndNoneOfTheText) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Columns start at 1 and count characters, not bytes: after the two-character key the stray 1
    // is at column 7, where bytes would give 11. Text that ends too soon is reported one past its
    // end, so five characters give column 6, and a number out of range is reported where it
    // starts.
    const Case cases[] = {
        {R"({"weatherApiKey" "TOPSECRET0123456789abcdef01234567"})",
         "syntax error at line 1, column 18"},
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "syntax error at line 3, column 7"},
        {"{\"名前\" 1}", "syntax error at line 1, column 7"},
        {"[\"a\x01secret\"]", "syntax error at line 1, column 4"},
        {R"({"a":)", "syntax error at line 1, column 6"},
        {"", "syntax error at line 1, column 1"},
        {"{\"a\":1}\n\n  secret", "text after the JSON value at line 3, column 3"},
        {"{\"x\":\n [1e400]}", "a number beyond the range of a double at line 2, column 3"},
        {std::string(513, '['), "nested deeper than 512 levels at line 1, column 513"},
    };
    for (const Case& c : cases) {
        picojson::value out;
        // Comparing the whole message, not a part of it, is what shows that none of the text has
        // slipped in.
        EXPECT_EQ(engine::parseJson(c.text, out), c.error) << c.text;
    }
}
