/*
 * Checks the parser that turns a talk document into lines of type, sentence and link number.
 * Entries are read in order until the end line, which is kept, or until thirty lines are
 * collected; what follows that point isn't examined. A bad entry before it refuses the whole
 * document with a one-line reason, so a caller gets either a usable script or none.
 */
#include "mypage/talk_script.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using mypage::kTalkEnd;

TEST(MyPageTalkScriptTest, ReadsTheLinesUpToAndWithTheEndLine) {
    const auto script = mypage::parseTalkScript(
        R"({"talk":[[1,"おかえり！\nずっと待ってたワン",0],[2,"ただいま",0],[3,"見てみて",2],)"
        R"([9,"",0],[1,"never shown",0],"not even a line"]})");
    ASSERT_TRUE(script.ok) << script.logLine;
    ASSERT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[0].typeTalk, 1);
    EXPECT_EQ(script.lines[0].sentence, "おかえり！\nずっと待ってたワン");
    EXPECT_EQ(script.lines[2].typeTalk, 3);
    EXPECT_EQ(script.lines[2].typeLink, 2);
    EXPECT_EQ(script.lines[3].typeTalk, kTalkEnd);
}

TEST(MyPageTalkScriptTest, StopsAtThirtyLinesAndKeepsAScriptWithoutAnEnd) {
    std::string body = R"({"talk":[)";
    // Forty entries without an end line, so the limit of thirty is what stops the reading. The
    // fractions are cut: 1.7 becomes type 1 and 0.2 becomes link 0.
    for (int i = 0; i < 40; ++i) body += std::string(i ? "," : "") + "[1.7,\"line\",0.2]";
    body += "]}";
    const auto script = mypage::parseTalkScript(body);
    ASSERT_TRUE(script.ok);
    ASSERT_EQ(script.lines.size(), 30u);
    EXPECT_EQ(script.lines[29].typeTalk, 1);
    EXPECT_EQ(script.lines[29].typeLink, 0);

    const auto noEnd = mypage::parseTalkScript(R"({"talk":[[1,"a",0],[2,"b",0]]})");
    ASSERT_TRUE(noEnd.ok);
    EXPECT_EQ(noEnd.lines.size(), 2u);

    // Nothing to say is a script too: the talk ends at once.
    const auto onlyTheEnd = mypage::parseTalkScript(R"({"talk":[[9,"",0],[1,"a",0]]})");
    ASSERT_TRUE(onlyTheEnd.ok);
    ASSERT_EQ(onlyTheEnd.lines.size(), 1u);
    EXPECT_EQ(onlyTheEnd.lines[0].typeTalk, mypage::kTalkEnd);
    const auto noLines = mypage::parseTalkScript(R"({"talk":[]})");
    ASSERT_TRUE(noLines.ok);
    EXPECT_TRUE(noLines.lines.empty());
}

TEST(MyPageTalkScriptTest, AnyLinkNumberIsALinkEvenOneThatNamesNoEntry) {
    struct Case {
        const char* link;
        int read;
    };
    // Fractions are cut toward zero, so -1.9 reads as -1 and -0.5 as 0. Both ends of the int range
    // are still accepted.
    for (const Case c :
         {Case{"-1", -1}, Case{"-1.9", -1}, Case{"-2147483648", std::numeric_limits<int>::min()},
          Case{"2147483647", std::numeric_limits<int>::max()}, Case{"-0.5", 0}}) {
        // The number is spliced in as text, so it reaches the parser exactly as written.
        const auto script = mypage::parseTalkScript(std::string(R"({"talk":[[1,"a",)") + c.link +
                                                    R"(],[9,"",0]]})");
        ASSERT_TRUE(script.ok) << c.link << ": " << script.logLine;
        ASSERT_EQ(script.lines.size(), 2u) << c.link;
        EXPECT_EQ(script.lines[0].typeLink, c.read) << c.link;
        EXPECT_EQ(script.lines[0].sentence, "a") << c.link;
    }
    // Beyond the int range is still no number the script can use.
    EXPECT_FALSE(mypage::parseTalkScript(R"({"talk":[[1,"a",-2147483649],[9,"",0]]})").ok);
}

TEST(MyPageTalkScriptTest, DocumentsOfAnotherFormAreRefusedWhole) {
    // Most bodies break a single rule, and several put a good line before the bad one, which shows
    // that nothing read so far is handed out. The 1e400 rows overflow a double and must end as an
    // ordinary refusal, not as an exception.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"not json", "<html>"},
        {"empty", ""},
        {"array root", R"([[1,"a",0]])"},
        {"no talk", R"({"lines":[[1,"a",0]]})"},
        {"talk object", R"({"talk":{"0":[1,"a",0]}})"},
        {"line not array", R"({"talk":[[1,"a",0],"b",[9,"",0]]})"},
        {"two values", R"({"talk":[[1,"a"],[9,"",0]]})"},
        {"four values", R"({"talk":[[1,"a",0,0],[9,"",0]]})"},
        {"type text", R"({"talk":[["1","a",0],[9,"",0]]})"},
        {"sentence number", R"({"talk":[[1,5,0],[9,"",0]]})"},
        {"link text", R"({"talk":[[1,"a","0"],[9,"",0]]})"},
        {"huge type", R"({"talk":[[1e30,"a",0],[9,"",0]]})"},
        {"type beyond a double", R"({"talk":[[1e400,"a",0],[9,"",0]]})"},
        {"beyond a double in a broken document", R"({"talk":[[1,"a",-1e400)"},
        {"bad end line", R"({"talk":[[1,"a",0],[9,null,0]]})"},
    };
    for (const auto& [name, body] : cases) {
        const auto script = mypage::parseTalkScript(body);
        EXPECT_FALSE(script.ok) << name;
        EXPECT_FALSE(script.logLine.empty()) << name;
        EXPECT_EQ(script.logLine.find('\n'), std::string::npos) << name;
    }
}
