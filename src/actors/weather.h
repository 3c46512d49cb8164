#pragma once

#include <string>

#include "actors/weather_type.h"
#include "engine/geometry.h"
#include "engine/scene.h"

namespace actors {

// The scenery of one weather kind. A scene shows a pair: the back layer (a full-screen picture
// and looping skeletons) under the dog and the front layer (an overlay of falling weather) over
// it. Built once; owners replace both layers to change the weather.
class Weather : public engine::Layer {
  public:
    // Builds the front layer when `isFront`, the back layer otherwise.
    static Weather* create(WeatherType type, bool isFront);
    std::string className() const override { return "Weather"; }

    // The front layer.
    virtual bool init();
    // The back layer.
    virtual bool init2();
    virtual WeatherType getWeatherType() const { return weatherType_; }
    virtual void setWeatherType(WeatherType type) { weatherType_ = type; }
    virtual bool getIsFront() const { return isFront_; }
    virtual void setIsFront(bool front) { isFront_ = front; }

  private:
    Weather(WeatherType type, bool front) : weatherType_(type), isFront_(front) {}
    void takeScreen();

    engine::Size winSize_;
    engine::Vec2 visibleOrigin_;
    WeatherType weatherType_;
    bool isFront_;
};

}  // namespace actors
