/*
 * Checks the ids of each ad request for length and character set, then appends the request to a
 * list held by the current engine context, well formed or not. A banner request also adds a view
 * sized by the density in force at that moment. A spot must be registered before it can be shown,
 * and one card is up at a time. Counts and lookups read the same list, which grows until reset()
 * clears it.
 */
#include "ads/ad_networks.h"

#include <algorithm>
#include <cctype>

#include "engine/context.h"
#include "engine/log.h"

namespace ads {
namespace {
// The length must match exactly. The cast keeps bytes above 0x7F from reaching std::isdigit as
// negative values, which would be undefined behaviour.
bool allOf(const std::string& s, size_t length, int (*pred)(int)) {
    return s.size() == length && std::all_of(s.begin(), s.end(), [pred](char c) {
               return pred(static_cast<unsigned char>(c)) != 0;
           });
}
int isLowerHex(int c) {
    return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
bool isDigits(const std::string& s, size_t n) {
    return allOf(s, n, [](int c) { return std::isdigit(c); });
}

const char* kindName(AdKind k) {
    switch (k) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Banner:
            return "banner";
        case AdKind::Registration:
            return "registration";
        case AdKind::Spot:
            return "spot";
    }
    return "";
}
}  // namespace

AdNetworks& AdNetworks::shared() {
    return engine::Context::current().part<AdNetworks>(
        [] { return std::unique_ptr<AdNetworks>(new AdNetworks); });
}

void AdNetworks::record(AdRequest r) {
    // The ids are account secrets of the shipped app: they are never logged.
    if (!r.wellFormed)
        engine::log("ads: %s request with malformed ids", kindName(r.kind));
    requests_.push_back(std::move(r));
}

void AdNetworks::createNendInterstitial(const std::string& apiKey, const std::string& spotId) {
    record({AdKind::Interstitial,
            {apiKey, spotId},
            0,
            0,
            allOf(apiKey, 40, isLowerHex) && isDigits(spotId, 6)});
}

void AdNetworks::openNendBanner(const std::string& apiKey, const std::string& spotId, float x,
                                float y) {
    const bool wellFormed = allOf(apiKey, 40, isLowerHex) && isDigits(spotId, 6);
    record({AdKind::Banner, {apiKey, spotId}, x, y, wellFormed});
    // A malformed banner still gets a view, carrying the flag. The density is copied, so a later
    // setDisplayDensity() leaves this view's size alone.
    banners_.push_back({apiKey, spotId, x, y, density_, wellFormed});
}

// The negated test also turns away NaN, which fails both comparisons; the previous density then
// stays.
void AdNetworks::setDisplayDensity(float density) {
    // A density no device has would size views to nothing or to beyond any screen.
    if (!(density > 0 && density <= 10)) {
        engine::log("ads: display density %g ignored", static_cast<double>(density));
        return;
    }
    density_ = density;
}

void AdNetworks::reset() {
    requests_.clear();
    banners_.clear();
    density_ = kDefaultDensity;
    registeredSpots_.clear();
    spotOnScreen_ = false;
    spotOnScreenId_.clear();
}

engine::Rect BannerView::frameRect(float frameHeight) const {
    const engine::Size size = pixelSize();
    // Subtracting flips y: in a frame 1000 high, y = 100 puts the top edge at 900, and at density
    // 2 the banner is 100 pixels tall, ending at 1000.
    return {x, frameHeight - y, size.width, size.height};
}

void AdNetworks::registerImobileSpot(const std::string& publisherId, const std::string& mediaId,
                                     const std::string& spotId) {
    const bool wellFormed = isDigits(publisherId, 5) && isDigits(mediaId, 6) && isDigits(spotId, 6);
    record({AdKind::Registration, {publisherId, mediaId, spotId}, 0, 0, wellFormed});
    // A repeated registration is recorded again but listed once. Malformed ids are never listed,
    // so showing that spot is refused later.
    if (wellFormed && std::find(registeredSpots_.begin(), registeredSpots_.end(), spotId) ==
                          registeredSpots_.end())
        registeredSpots_.push_back(spotId);
}

void AdNetworks::showImobileSpot(const std::string& spotId) {
    record({AdKind::Spot, {spotId}, 0, 0, isDigits(spotId, 6)});
    if (std::find(registeredSpots_.begin(), registeredSpots_.end(), spotId) ==
        registeredSpots_.end()) {
        engine::log("ads: full-screen spot shown before it was registered");
        return;
    }
    // The card already up keeps its id, even when another registered spot is asked for.
    if (spotOnScreen_)
        return;
    spotOnScreen_ = true;
    spotOnScreenId_ = spotId;
}

int AdNetworks::count(AdKind kind) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const AdRequest& r) { return r.kind == kind; }));
}

// The pointer leads into requests_, so the next recorded request or reset() may invalidate it.
// Null when no request of that kind exists.
const AdRequest* AdNetworks::last(AdKind kind) const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

// An unknown name leaves `out` untouched.
bool AdNetworks::kindFromName(const std::string& name, AdKind& out) {
    for (AdKind k : {AdKind::Interstitial, AdKind::Banner, AdKind::Registration, AdKind::Spot})
        if (name == kindName(k)) {
            out = k;
            return true;
        }
    return false;
}

}  // namespace ads
