/*
 * Pins the wording of a clock-out. clockoutMessage turns overtime minutes, the dog's incoming
 * state and the weather into a text and a resulting state, while overtimeLine and clockoutTimeLine
 * build the lines of the confirmation. Incoming state 1 is replaced by one chosen from the
 * overtime and the weather; another incoming state is kept, unless there was no overtime.
 */
#include "mypage/clockout_message.h"

#include <gtest/gtest.h>

TEST(MyPageClockoutMessage, StateAndSentenceByOvertimeWeatherAndTheDogsState) {
    struct Case {
        int overtime, animType, weather;
        const char* sentence;
        int state;
    };
    // From state 1, up to 30 minutes gives 3 even in rain, 31 to 120 gives 4 to 8 and 121 upwards
    // gives 9 to 13, the weather choosing within the band: rain is 5 at 60 minutes and 10 at 125.
    const Case cases[] = {
        {30, 1, 2, "ポムタが寂しそうに待っていました。", 3},
        {31, 1, 0, "ポムタが待ちくたびれてしまいました。", 4},
        {45, 1, 1, "ポムタが待ちくたびれてしまいました。", 4},
        {60, 1, 2, "ポムタが雨でびしょ濡れです。", 5},
        {120, 1, 3, "ポムタが雪に埋もれてしまいました。", 6},
        {60, 1, 4, "ポムタが台風で飛ばされてそうでした\n", 7},
        {90, 1, 5, "ポムタがひょうにあたって痛がっています。", 8},
        {121, 1, 0, "ポムタが待ちくたびれてしまいました。", 9},
        {125, 1, 2, "ポムタが雨でびしょ濡れです。", 10},
        {200, 1, 3, "ポムタが雪に埋もれてしまいました。", 11},
        {300, 1, 4, "ポムタが台風で飛ばされてしまいました。", 12},
        {400, 1, 5, "ポムタがひょうにあたって痛がっています。", 13},
        // A state chosen by the count is kept and worded as it is, whatever the weather now.
        {45, 3, 4, "ポムタが寂しそうに待っていました。", 3},
        {45, 7, 0, "ポムタが台風で飛ばされてそうでした。\n", 7},
        {200, 14, 2, "ポムタが待ちくたびれてしまいました。", 14},
        {200, 15, 0, "ポムタが雨でびしょ濡れです。", 15},
        {200, 16, 0, "ポムタが雪に埋もれてしまいました。", 16},
        {200, 17, 0, "ポムタが台風で飛ばされてしまいました。", 17},
        {200, 18, 0, "ポムタがひょうにあたって痛がっています。", 18},
        {10, 2, 0, "ポムタが寂しそうに待っていました。", 2},
    };
    for (const auto& c : cases) {
        const mypage::ClockoutMessage m =
            mypage::clockoutMessage(c.overtime, c.animType, actors::weatherFromNumber(c.weather));
        EXPECT_EQ(m.animType, c.state) << c.overtime << " " << c.animType << " " << c.weather;
        // The leading newline ties the sentence to the start of a line. A chosen and a kept state
        // 7 differ by one full stop, which the newline ending those expected strings brings out.
        EXPECT_NE(m.text.find(std::string("\n") + c.sentence), std::string::npos)
            << m.text << " / " << c.sentence;
    }
}

TEST(MyPageClockoutMessage, MinutesAndHoursForms) {
    EXPECT_EQ(mypage::clockoutMessage(0, 1, actors::weatherFromNumber(4)).text,
              "本日は残業しませんでした。\nポムタが喜んでいます。");
    // Without overtime the incoming state is not kept: 9 becomes 2.
    EXPECT_EQ(mypage::clockoutMessage(0, 9, actors::weatherFromNumber(0)).animType, 2);
    EXPECT_EQ(mypage::clockoutMessage(45, 1, actors::weatherFromNumber(0)).text,
              "本日の残業時間は 45分 です。\nポムタが待ちくたびれてしまいました。\n"
              "明日は早く帰りましょう。");
    EXPECT_EQ(mypage::clockoutMessage(125, 1, actors::weatherFromNumber(0)).text,
              "本日の残業時間は 2時間5分 です。\nポムタが待ちくたびれてしまいました。\n"
              "明日は早く帰りましょう。");
    EXPECT_EQ(mypage::clockoutMessage(60, 1, actors::weatherFromNumber(4)).text,
              "本日の残業時間は 1時間0分 です。\nポムタが台風で飛ばされてそうでした\n"
              "明日は早く帰りましょう。");
}

TEST(MyPageClockoutMessage, ConfirmationLinesWithAndWithoutTheBlank) {
    EXPECT_EQ(mypage::overtimeLine(0, false), "本日は残業しませんでした。");
    // The flag puts a blank after the colon, so a sentence without a colon stays the same.
    EXPECT_EQ(mypage::overtimeLine(0, true), "本日は残業しませんでした。");
    EXPECT_EQ(mypage::overtimeLine(45, false), "本日の残業時間：45分");
    EXPECT_EQ(mypage::overtimeLine(125, false), "本日の残業時間：2時間5分");
    EXPECT_EQ(mypage::overtimeLine(59, true), "本日の残業時間： 59分");
    EXPECT_EQ(mypage::overtimeLine(75, true), "本日の残業時間： 1時間15分");
    EXPECT_EQ(mypage::clockoutTimeLine(7, 5, false), "本日の退勤時間：07:05");
    EXPECT_EQ(mypage::clockoutTimeLine(19, 15, true), "本日の退勤時間： 19:15");
}
