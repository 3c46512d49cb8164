#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The report of a settings.json that could not be read at all.
inline constexpr const char* kSettingsDamagedTitle = "設定ファイル";
inline constexpr const char* kSettingsDamagedText =
    "設定ファイル（settings.json）を読めなかったため、標準の設定で起動しました。"
    "ファイルはそのまま残してあります。";

// The values a shipped build would bake in (server addresses, service and ad keys, link targets,
// the short store link, the frame size). They live in settings.json in the data directory, with
// built-in defaults for what the file lacks and overrides from the command line that win over
// both for this process. Main thread only.
class Settings {
  public:
    // Value of the two server addresses that makes the app start its own stand-in services and
    // point these settings at them.
    static constexpr const char* kEmbedded = "embedded";
    // A larger settings.json is refused as damaged; the file is a few hundred bytes.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    static Settings& shared();

    // Reads settings.json, writing one with the defaults (readable by its user only) when there
    // is none. A damaged or unreadable file (also one that is not a regular file of its own, or
    // is larger than kMaxFileBytes) is logged and left as it is, and the defaults are used;
    // false then.
    // A single bad entry is logged and falls back on its own.
    bool load();
    // The same for the text of a settings file; `file` only names it in the log.
    bool loadText(const std::string& content, const std::string& file);
    // What load() found wrong with the file as a whole, as one line for the user's report;
    // empty when the file was read (bad single entries are only logged).
    const std::string& damage() const { return damage_; }
    // A command-line override: false (and logged) for an unknown name or a value that is not
    // valid for it. Never written to the file.
    bool set(std::string_view name, std::string_view value);

    // Every setting name, sorted.
    std::vector<std::string> names() const;
    // The effective value as text; nullopt for an unknown name.
    std::optional<std::string> value(std::string_view name) const;
    bool isSecret(std::string_view name) const;
    // The value fit for a log line: secrets masked.
    std::string displayValue(std::string_view name) const;
    // `text` with every secret value in it masked, for logging URLs and requests.
    std::string masked(std::string text) const;

    const std::string& contentServer() const { return text("contentServer"); }
    bool contentServerEmbedded() const { return contentServer() == kEmbedded; }
    const std::string& weatherService() const { return text("weatherService"); }
    bool weatherServiceEmbedded() const { return weatherService() == kEmbedded; }
    const std::string& weatherApiKey() const { return text("weatherApiKey"); }
    const std::string& nendInterstitialApiKey() const { return text("nendInterstitialApiKey"); }
    const std::string& nendInterstitialSpotId() const { return text("nendInterstitialSpotId"); }
    const std::string& nendBannerApiKey() const { return text("nendBannerApiKey"); }
    const std::string& nendBannerSpotId() const { return text("nendBannerSpotId"); }
    const std::string& imobilePublisherId() const { return text("imobilePublisherId"); }
    const std::string& imobileMediaId() const { return text("imobileMediaId"); }
    const std::string& imobileSpotId() const { return text("imobileSpotId"); }
    const std::string& officialSite() const { return text("officialSite"); }
    const std::string& howToPlay() const { return text("howToPlay"); }
    const std::string& filmStorePage() const { return text("filmStorePage"); }
    const std::string& dvdProductPage() const { return text("dvdProductPage"); }
    const std::string& moreAppsPage() const { return text("moreAppsPage"); }
    const std::string& appStorePage() const { return text("appStorePage"); }
    const std::string& musicCredit() const { return text("musicCredit"); }
    const std::string& shortStoreLink() const { return text("shortStoreLink"); }
    int frameWidth() const { return number("frameWidth"); }
    int frameHeight() const { return number("frameHeight"); }

    static std::string path();

    // Defaults only: no file values, no overrides.
    void reset();

  private:
    Settings() = default;
    const std::string& text(std::string_view name) const;
    int number(std::string_view name) const;

    std::map<std::string, std::string, std::less<>> fromFile_;
    std::map<std::string, std::string, std::less<>> overrides_;
    std::string damage_;
};

}  // namespace app
