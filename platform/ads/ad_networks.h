#pragma once

#include <string>
#include <vector>

namespace ads {

// Stand-ins for the two ad networks' modules. Nothing is fetched or shown: each request is
// checked for the id formats the networks issue and recorded, so tests and the runner can see
// what the app asked for.
enum class AdKind { Interstitial, Banner, Registration, Spot };

struct AdRequest {
    AdKind kind;
    std::vector<std::string> ids;  // as passed, in order
    float x = 0;                   // banner position, in the network's units
    float y = 0;
    bool wellFormed = true;  // the ids have the formats the network issues
};

class AdNetworks {
  public:
    static AdNetworks& shared();

    // Nend: an interstitial preloaded with (API key, spot id).
    void createNendInterstitial(const std::string& apiKey, const std::string& spotId);
    // Nend: a banner view at a position.
    void openNendBanner(const std::string& apiKey, const std::string& spotId, float x, float y);
    // i-mobile: the full-screen spot registered with (publisher, media, spot) ids, then shown.
    void registerImobileSpot(const std::string& publisherId, const std::string& mediaId,
                             const std::string& spotId);
    void showImobileSpot(const std::string& spotId);

    const std::vector<AdRequest>& requests() const { return requests_; }
    int count(AdKind kind) const;
    const AdRequest* last(AdKind kind) const;
    void reset() { requests_.clear(); }

    // "interstitial", "banner", "registration", "spot".
    static bool kindFromName(const std::string& name, AdKind& out);

  private:
    void record(AdRequest r);
    std::vector<AdRequest> requests_;
};

}  // namespace ads
