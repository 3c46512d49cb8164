/*
 * Words the clock-out dialogs and picks the state of the dog that goes with the overtime.
 * clockoutMessage() first settles a sentence and a state number as one Choice, then formats the
 * minutes around the sentence. From state 1 the choice follows the overtime and weather, while
 * another state keeps its number and only has its sentence looked up. Nothing is kept between
 * calls; the caller has to store the returned state.
 */
#include "mypage/clockout_message.h"

#include "engine/log.h"

namespace mypage {
namespace {
constexpr const char* kLonely = "ポムタが寂しそうに待っていました。";
constexpr const char* kTired = "ポムタが待ちくたびれてしまいました。";
constexpr const char* kSoaked = "ポムタが雨でびしょ濡れです。";
constexpr const char* kBuried = "ポムタが雪に埋もれてしまいました。";
constexpr const char* kAlmostBlown = "ポムタが台風で飛ばされてそうでした。";
constexpr const char* kBlown = "ポムタが台風で飛ばされてしまいました。";
constexpr const char* kHail = "ポムタがひょうにあたって痛がっています。";
// The typhoon sentence chosen at the clock-out itself has always lacked the final "。".
constexpr const char* kAlmostBlownAtClockout = "ポムタが台風で飛ばされてそうでした";

// Sentence and state travel together so the dialog text and the icon cannot disagree.
struct Choice {
    const char* sentence;
    int animType;
};

// By weather kind: 31 to 120 minutes, then over 120.
Choice chooseByWeather(actors::WeatherType weather, bool long_) {
    switch (weather) {
        case actors::WeatherType::Rain:
            return {kSoaked, long_ ? 10 : 5};
        case actors::WeatherType::Snow:
            return {kBuried, long_ ? 11 : 6};
        case actors::WeatherType::Typhoon:
            // The one kind whose sentence changes with the length as well as the state.
            return long_ ? Choice{kBlown, 12} : Choice{kAlmostBlownAtClockout, 7};
        case actors::WeatherType::Hail:
            return {kHail, long_ ? 13 : 8};
        case actors::WeatherType::Room:
        case actors::WeatherType::Fine:
            break;
    }
    // Room and fine weather share this pair. As with the other kinds, the long state is the short
    // one plus 5.
    return {kTired, long_ ? 9 : 4};
}

// The states of one weather kind lie 5 apart, as in 5, 10 and 15 for rain. State 3 and numbers not
// listed get the lonely sentence.
const char* sentenceOfState(int animType) {
    switch (animType) {
        case 4:
        case 9:
        case 14:
            return kTired;
        case 5:
        case 10:
        case 15:
            return kSoaked;
        case 6:
        case 11:
        case 16:
            return kBuried;
        case 7:
            return kAlmostBlown;
        case 12:
        case 17:
            return kBlown;
        case 8:
        case 13:
        case 18:
            return kHail;
        default:
            return kLonely;
    }
}
}  // namespace

ClockoutMessage clockoutMessage(int overtime, int animType, actors::WeatherType weather) {
    // No overtime wins over the state passed in and over the weather: the result is state 2.
    if (overtime == 0)
        return {"本日は残業しませんでした。\nポムタが喜んでいます。", 2};
    Choice choice{sentenceOfState(animType), animType};
    // From state 1, 30 minutes gives 3, while 121 minutes in snow gives 11.
    if (animType == 1)
        choice = overtime <= 30 ? Choice{kLonely, 3} : chooseByWeather(weather, overtime > 120);
    // From one hour on the minutes are split, 75 becoming 1 and 15; 59 is still shown as minutes
    // alone.
    const std::string text =
        overtime >= 60
            ? engine::stringFormat(
                  "本日の残業時間は %d時間%d分 です。\n%s\n明日は早く帰りましょう。", overtime / 60,
                  overtime % 60, choice.sentence)
            : engine::stringFormat("本日の残業時間は %d分 です。\n%s\n明日は早く帰りましょう。",
                                   overtime, choice.sentence);
    return {text, choice.animType};
}

std::string overtimeLine(int overtime, bool blank) {
    // Negative values are worded like zero.
    if (overtime < 1)
        return "本日は残業しませんでした。";
    const char* colon = blank ? "： " : "：";
    if (overtime >= 60)
        return engine::stringFormat("本日の残業時間%s%d時間%d分", colon, overtime / 60,
                                    overtime % 60);
    return engine::stringFormat("本日の残業時間%s%d分", colon, overtime);
}

std::string clockoutTimeLine(int hour, int minute, bool blank) {
    return engine::stringFormat("本日の退勤時間%s%02d:%02d", blank ? "： " : "：", hour, minute);
}

}  // namespace mypage
