/*
 * Turns a skeleton file and its atlas, both JSON, into one checked SkeletonData and keeps the
 * result for reuse. SkeletonCache::load() looks for the file pair first, and on a miss reads both
 * texts and hands them to parseSkeleton(). That reads the skeleton, then the atlas, and only then
 * compares the two, since frame names can be checked only once the regions are known. The two
 * parse helpers return false with a reason and may leave the data half filled; parseSkeleton()
 * then drops it.
 */
#include "spine/skeleton_data.h"

#include <picojson.h>

#include "engine/json_read.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace spine {

namespace {

bool readNumber(const picojson::value& v, float& out) {
    if (!v.is<double>())
        return false;
    const double d = v.get<double>();
    if (!std::isfinite(d))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool readRect(const picojson::value& v, engine::Rect& out) {
    if (!v.is<picojson::array>() || v.get<picojson::array>().size() != 4)
        return false;
    const auto& a = v.get<picojson::array>();
    float x, y, w, h;
    // The || chain stops at the first failed read, so the comparisons never see an unset value.
    // The size must be above zero, while a corner at 0, 0 is allowed.
    if (!readNumber(a[0], x) || !readNumber(a[1], y) || !readNumber(a[2], w) ||
        !readNumber(a[3], h) || w <= 0 || h <= 0 || x < 0 || y < 0)
        return false;
    out = {x, y, w, h};
    return true;
}

// Keeps the trailing slash so the page name can be appended directly: "spine/dog.atlas" gives
// "spine/", and a name without a slash gives an empty prefix.
std::string directoryOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

bool parseAtlas(const std::string& text, const std::string& atlasName, SkeletonData& data,
                std::string& error) {
    picojson::value root;
    const std::string perr = engine::parseJson(text, root);
    if (!perr.empty() || !root.is<picojson::object>()) {
        error = "atlas is not a JSON object";
        return false;
    }
    const auto& obj = root.get<picojson::object>();
    const auto page = obj.find("page");
    if (page == obj.end() || !page->second.is<std::string>() ||
        page->second.get<std::string>().empty()) {
        error = "atlas has no page";
        return false;
    }
    data.page = directoryOf(atlasName) + page->second.get<std::string>();
    const auto regions = obj.find("regions");
    if (regions == obj.end() || !regions->second.is<picojson::object>()) {
        error = "atlas has no regions";
        return false;
    }
    // One bad rectangle refuses the whole atlas. An empty regions object passes here, but
    // parseSkeleton() refuses it if there is an animation, since each has at least one frame.
    for (const auto& [name, rect] : regions->second.get<picojson::object>()) {
        engine::Rect r;
        if (!readRect(rect, r)) {
            error = "atlas region " + name + " is not [x, y, width, height]";
            return false;
        }
        data.regions[name] = r;
    }
    return true;
}

bool parseSkeletonJson(const std::string& text, SkeletonData& data, std::string& error) {
    picojson::value root;
    const std::string perr = engine::parseJson(text, root);
    if (!perr.empty() || !root.is<picojson::object>()) {
        error = "skeleton is not a JSON object";
        return false;
    }
    const auto& obj = root.get<picojson::object>();
    const auto skel = obj.find("skeleton");
    if (skel == obj.end() || !skel->second.is<picojson::object>()) {
        error = "skeleton has no size";
        return false;
    }
    const auto& s = skel->second.get<picojson::object>();
    float w = 0, h = 0;
    if (!s.count("width") || !s.count("height") || !readNumber(s.at("width"), w) ||
        !readNumber(s.at("height"), h) || w <= 0 || h <= 0) {
        error = "skeleton size is not positive";
        return false;
    }
    data.size = {w, h};
    // Without an origin member the default is half the width and zero: a width of 220 gives (110,
    // 0). An origin that is present but malformed refuses the file instead of falling back to
    // this.
    data.origin = {w / 2, 0};
    if (const auto o = s.find("origin"); o != s.end()) {
        const auto* a =
            o->second.is<picojson::array>() ? &o->second.get<picojson::array>() : nullptr;
        if (!a || a->size() != 2 || !readNumber((*a)[0], data.origin.x) ||
            !readNumber((*a)[1], data.origin.y)) {
            error = "skeleton origin is not [x, y]";
            return false;
        }
    }
    const auto anims = obj.find("animations");
    if (anims == obj.end() || !anims->second.is<picojson::object>()) {
        error = "skeleton has no animations";
        return false;
    }
    for (const auto& [name, value] : anims->second.get<picojson::object>()) {
        if (!value.is<picojson::object>()) {
            error = "animation " + name + " is not an object";
            return false;
        }
        const auto& a = value.get<picojson::object>();
        AnimationData anim;
        // A missing fps keeps AnimationData's default of 8; one that is present must be a number
        // above zero, because duration() divides by it: 2 frames at 6 fps last about 0.33 s.
        if (const auto fps = a.find("fps"); fps != a.end()) {
            if (!readNumber(fps->second, anim.fps) || anim.fps <= 0) {
                error = "animation " + name + " has no positive fps";
                return false;
            }
        }
        // An empty frame list is refused, which lets parseSkeleton() call front() on an
        // animation's frames without a check.
        const auto frames = a.find("frames");
        if (frames == a.end() || !frames->second.is<picojson::array>() ||
            frames->second.get<picojson::array>().empty()) {
            error = "animation " + name + " has no frames";
            return false;
        }
        for (const auto& f : frames->second.get<picojson::array>()) {
            if (!f.is<std::string>()) {
                error = "animation " + name + " has a frame that is not a region name";
                return false;
            }
            anim.frames.push_back(f.get<std::string>());
        }
        data.animations[name] = std::move(anim);
    }
    if (const auto setup = obj.find("setup"); setup != obj.end() && setup->second.is<std::string>())
        data.setupRegion = setup->second.get<std::string>();
    return true;
}

}  // namespace

// The pointer leads into the map held by this SkeletonData, so it must not be used after that
// object is gone; null means an unknown name. region() works the same way.
const AnimationData* SkeletonData::animation(const std::string& name) const {
    const auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

const engine::Rect* SkeletonData::region(const std::string& name) const {
    const auto it = regions.find(name);
    return it == regions.end() ? nullptr : &it->second;
}

std::optional<SkeletonData> parseSkeleton(const std::string& jsonText, const std::string& atlasText,
                                          const std::string& atlasName, std::string& error) {
    SkeletonData data;
    if (!parseSkeletonJson(jsonText, data, error) || !parseAtlas(atlasText, atlasName, data, error))
        return std::nullopt;
    for (const auto& [name, anim] : data.animations)
        for (const auto& frame : anim.frames)
            if (!data.region(frame)) {
                error = "animation " + name + " shows region " + frame + " that the atlas lacks";
                return std::nullopt;
            }
    // Without a setup region the skeleton rests on the first frame of its first animation, which
    // is what a skeleton with no animation set shows.
    if (data.setupRegion.empty() || !data.region(data.setupRegion)) {
        // A setup name the atlas lacks is no error: it is cleared and replaced, or stays empty
        // when there are no animations.
        data.setupRegion.clear();
        if (!data.animations.empty()) {
            // The map has no defined order, so the smallest name is searched for to make the
            // choice repeatable. Names compare as text, so "pomuta10" comes before "pomuta2".
            const auto first =
                std::min_element(data.animations.begin(), data.animations.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            data.setupRegion = first->second.frames.front();
        }
    }
    return data;
}

SkeletonCache& SkeletonCache::shared() {
    // The cache is obtained through the current context, with the lambda to make one, rather than
    // from a static here.
    return engine::Context::current().part<SkeletonCache>(
        [] { return std::unique_ptr<SkeletonCache>(new SkeletonCache); });
}

std::shared_ptr<const SkeletonData> SkeletonCache::load(const std::string& jsonFile,
                                                        const std::string& atlasFile) {
    auto& files = engine::Files::shared();
    // Keyed by where the files were found, so a change of search paths finds other files.
    const std::string key = jsonFile + "\n" + atlasFile + "\n" + files.fullPath(jsonFile) + "\n" +
                            files.fullPath(atlasFile);
    // A remembered failure is a hit too: the stored null is returned without reading or logging
    // again.
    if (const auto it = loaded_.find(key); it != loaded_.end())
        return it->second;

    // Stays null unless both files are read and parsed. If both are missing, only the skeleton is
    // logged.
    std::shared_ptr<const SkeletonData> result;
    const auto json = files.readText(jsonFile);
    const auto atlas = files.readText(atlasFile);
    if (!json) {
        engine::log("missing skeleton: %s", jsonFile.c_str());
    } else if (!atlas) {
        engine::log("missing atlas: %s", atlasFile.c_str());
    } else {
        std::string error;
        if (auto data = parseSkeleton(*json, *atlas, atlasFile, error))
            result = std::make_shared<const SkeletonData>(std::move(*data));
        else
            engine::log("unreadable skeleton %s: %s", jsonFile.c_str(), error.c_str());
    }
    loaded_[key] = result;
    return result;
}

}  // namespace spine
