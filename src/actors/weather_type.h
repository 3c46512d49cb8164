#pragma once

namespace actors {

// The weather kinds a backdrop shows; 1 to 5 are also the weather items of the shop.
enum class WeatherType : int {
    Room = 0,
    Fine = 1,
    Rain = 2,
    Snow = 3,
    Typhoon = 4,
    Hail = 5,
};

// The kind's number: what the store keeps, the shop's item number, the part of asset and key
// names that names the weather.
constexpr int weatherNumber(WeatherType kind) {
    return static_cast<int>(kind);
}

// A number read back from the store or a table. Numbers outside the six kinds are kept as they
// are, so a caller that checks the range still sees them.
constexpr WeatherType weatherFromNumber(int number) {
    return static_cast<WeatherType>(number);
}

}  // namespace actors
