/*
 * Reads an overlay's JSON into a stage and its particle layers, and computes where a particle is
 * at a given time. Parsing is all or nothing: the first fault ends it with a reason, and a layer
 * filled halfway is dropped. The position is a pure function of layer, stage, index and time:
 * hashes of seed and index fix what differs between particles, and wrapping brings each one back
 * after it leaves the stage.
 */
#include "lwf/overlay_data.h"

#include <picojson.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/json_read.h"

namespace lwf {

namespace {

// A number within a float's range; a missing key keeps `out`.
bool fitsFloat(const picojson::value& v) {
    // The range check comes before the casts to float, which are undefined for a double too large
    // for one; NaN fails the comparison too.
    return v.is<double>() && std::fabs(v.get<double>()) <= FLT_MAX;
}

// True means "nothing wrong", not "found": an absent key leaves the caller's default in place.
bool readNumber(const picojson::object& obj, const char* key, float& out) {
    const auto it = obj.find(key);
    if (it == obj.end())
        return true;
    if (!fitsFloat(it->second))
        return false;
    out = static_cast<float>(it->second.get<double>());
    return true;
}

// A seed is a whole number of 32 bits.
bool readSeed(const picojson::object& obj, uint32_t& seed) {
    const auto it = obj.find("seed");
    if (it == obj.end())
        return true;
    if (!it->second.is<double>())
        return false;
    const double v = it->second.get<double>();
    // Written as a negation so that NaN is refused too. The upper limit is 2^32 - 1, which keeps
    // the cast below defined.
    if (!(v >= 0 && v <= 4294967295.0) || v != std::trunc(v))
        return false;
    seed = static_cast<uint32_t>(v);
    return true;
}

bool readKind(const std::string& name, ParticleKind& kind) {
    if (name == "rain")
        kind = ParticleKind::Rain;
    else if (name == "snow")
        kind = ParticleKind::Snow;
    else if (name == "hail")
        kind = ParticleKind::Hail;
    else if (name == "streak")
        kind = ParticleKind::Streak;
    else
        return false;
    return true;
}

// Writes into the layer as it goes, so after a false return its contents are partial. Keys other
// than the kind are optional and leave the layer's own defaults.
bool readLayer(const picojson::value& v, const std::string& dir, ParticleLayer& layer,
               std::string& error) {
    if (!v.is<picojson::object>()) {
        error = "a layer is not an object";
        return false;
    }
    const auto& obj = v.get<picojson::object>();
    const auto kind = obj.find("kind");
    if (kind == obj.end() || !kind->second.is<std::string>() ||
        !readKind(kind->second.get<std::string>(), layer.kind)) {
        error = "a layer has no kind of rain, snow, hail or streak";
        return false;
    }
    float count = 0;
    // The count is held to 0 to 10000 before it becomes an int, which bounds the drawing work per
    // layer. Speed, drift and sway may be negative.
    if (!readNumber(obj, "count", count) || count < 0 || count > 10000 ||
        !readNumber(obj, "speed", layer.speed) || !readNumber(obj, "drift", layer.drift) ||
        !readNumber(obj, "sway", layer.sway) || !readSeed(obj, layer.seed)) {
        error = "a layer has a bad number";
        return false;
    }
    // A fraction is cut off: a count of 2.7 gives 2 particles.
    layer.count = static_cast<int>(count);
    if (const auto size = obj.find("size"); size != obj.end()) {
        const auto* a =
            size->second.is<picojson::array>() ? &size->second.get<picojson::array>() : nullptr;
        // The order of the tests matters: fitsFloat proves that an element is a number before its
        // value is read as one.
        if (!a || a->size() != 2 || !fitsFloat((*a)[0]) || !fitsFloat((*a)[1]) ||
            (*a)[0].get<double>() <= 0 || (*a)[1].get<double>() <= 0) {
            error = "a layer's size is not [width, height]";
            return false;
        }
        layer.size = {static_cast<float>((*a)[0].get<double>()),
                      static_cast<float>((*a)[1].get<double>())};
    }
    if (const auto color = obj.find("color"); color != obj.end()) {
        const auto* a =
            color->second.is<picojson::array>() ? &color->second.get<picojson::array>() : nullptr;
        if (!a || a->size() != 4) {
            error = "a layer's colour is not [r, g, b, a]";
            return false;
        }
        uint8_t c[4];
        for (size_t i = 0; i < 4; ++i) {
            // The limits are tested on the double, so the cast to a byte cannot overflow; 127.9 is
            // cut to 127.
            if (!(*a)[i].is<double>() || (*a)[i].get<double>() < 0 || (*a)[i].get<double>() > 255) {
                error = "a layer's colour is not [r, g, b, a]";
                return false;
            }
            c[i] = static_cast<uint8_t>((*a)[i].get<double>());
        }
        layer.color = {c[0], c[1], c[2], c[3]};
    }
    if (const auto pic = obj.find("picture"); pic != obj.end()) {
        if (!pic->second.is<std::string>() || pic->second.get<std::string>().empty()) {
            error = "a layer's picture is not a name";
            return false;
        }
        // Picture names are relative to the overlay's own folder.
        layer.picture = dir + pic->second.get<std::string>();
    }
    return true;
}

// splitmix64: a well-mixed hash, so every particle gets its own start, lane and phase.
double unitHash(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits, as many as a double holds exactly, divided by 2^53 give a value from 0 up
    // to but not including 1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
}

// fmod keeps the sign of its first argument, so a negative remainder is moved up by one range: -30
// in a range of 100 gives 70. The range must not be zero.
double wrap(double v, double range) {
    const double r = std::fmod(v, range);
    return r < 0 ? r + range : r;
}

}  // namespace

std::optional<OverlayData> parseOverlay(const std::string& text, const std::string& overlayName,
                                        std::string& error) {
    picojson::value root;
    if (!engine::parseJson(text, root).empty() || !root.is<picojson::object>()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    const auto& obj = root.get<picojson::object>();
    OverlayData data;
    const auto stage = obj.find("stage");
    if (stage == obj.end() || !stage->second.is<picojson::object>()) {
        error = "no stage";
        return std::nullopt;
    }
    float w = 0, h = 0;
    const auto& s = stage->second.get<picojson::object>();
    if (!s.count("width") || !s.count("height") || !readNumber(s, "width", w) ||
        !readNumber(s, "height", h) || w <= 0 || h <= 0) {
        error = "the stage size is not positive";
        return std::nullopt;
    }
    data.stage = {w, h};
    const auto layers = obj.find("layers");
    if (layers == obj.end() || !layers->second.is<picojson::array>()) {
        error = "no layers";
        return std::nullopt;
    }
    // The folder keeps its slash, so "fx/rain.json" gives "fx/" and a name without a slash gives
    // an empty prefix.
    const auto slash = overlayName.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : overlayName.substr(0, slash + 1);
    for (const auto& v : layers->second.get<picojson::array>()) {
        ParticleLayer layer;
        if (!readLayer(v, dir, layer, error))
            return std::nullopt;
        data.layers.push_back(std::move(layer));
    }
    return data;
}

engine::Vec2 particlePosition(const ParticleLayer& layer, engine::Size stage, int index,
                              double time) {
    // The seed fills the upper 32 bits and four times the index the lower ones, leaving each
    // particle four hash inputs of its own: index 3 uses 12 to 15, index 4 starts at 16. Changing
    // the factor or the offsets below would make neighbours share values or move every particle of
    // existing overlays.
    const uint64_t base = (static_cast<uint64_t>(layer.seed) << 32) ^
                          (static_cast<uint64_t>(static_cast<uint32_t>(index)) * 4);
    const double lane = unitHash(base);
    const double phase = unitHash(base + 1);
    // Each particle has its own pace within ±20 % of the layer's, so the rain never marches.
    const double pace = 0.8 + 0.4 * unitHash(base + 2);
    const double sway = unitHash(base + 3) * 6.283185307179586;
    // The larger side, so that a particle centred this far beyond an edge is wholly out of sight
    // when it wraps.
    const double margin = std::max(layer.size.width, layer.size.height);

    if (layer.kind == ParticleKind::Streak) {
        // Wind streaks cross from left to right, each at its own height.
        const double span = stage.width + 2 * margin;
        // With a stage 320 wide and a margin of 10 the span is 340, so x runs from -10 to 330 and
        // the jump back happens off the stage.
        const double x = wrap(phase * span + layer.speed * pace * time, span) - margin;
        // y grows downwards here, so a positive drift lifts a streak.
        const double y = wrap(lane * stage.height - layer.drift * time, stage.height);
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    const double span = stage.height + 2 * margin;
    // The distance comes straight from the time, not from the previous frame, so the frame rate
    // does not change the path. The phase spreads the particles over the whole span from time 0.
    const double fall = phase * span + layer.speed * pace * time;
    const double y = wrap(fall, span) - margin;
    double x = lane * stage.width + layer.drift * time;
    // Snow alone swings sideways, one swing in about 4.8 seconds (2π / 1.3); the hashed offset
    // keeps flakes from swinging in step.
    if (layer.kind == ParticleKind::Snow)
        x += layer.sway * std::sin(time * 1.3 + sway);
    // Wrapped after drift and sway are added, so neither can carry a particle away for good. With
    // a width of 320 and a margin of 10, x runs from -5 to 325: half the margin hides a particle
    // that is drawn around its centre.
    x = wrap(x, stage.width + margin) - margin / 2;
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace lwf
