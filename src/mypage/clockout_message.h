#pragma once

#include <string>

#include "actors/weather_type.h"

namespace mypage {

// The result of a clock-out as the dialog words it, and the dog's state it leaves.
struct ClockoutMessage {
    std::string text;
    int animType = 1;
};

// The message for `overtime` minutes. A dog still walking (state 1) is given the state that fits
// the overtime and the weather kind; a state the overtime count already chose is kept and worded
// as it is.
ClockoutMessage clockoutMessage(int overtime, int animType, actors::WeatherType weather);

// "本日の残業時間：..." lines of the confirmation; `blank` puts a space after the colon, as the
// lines of a corrected time have it.
std::string overtimeLine(int overtime, bool blank);
std::string clockoutTimeLine(int hour, int minute, bool blank);

}  // namespace mypage
