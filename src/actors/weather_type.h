#pragma once

namespace actors {

// The weather kinds a backdrop shows; 1 to 5 are also the weather items of the shop.
enum WeatherType : int {
    WeatherRoom = 0,
    WeatherFine = 1,
    WeatherRain = 2,
    WeatherSnow = 3,
    WeatherTyphoon = 4,
    WeatherHail = 5,
};

}  // namespace actors
