/*
 * Knows the numeric members of the configuration document and rewrites the document with chosen
 * members replaced. The rewriting parses the whole text, changes the top-level object and
 * serializes it again, so the result carries the same data but not the original layout.
 */
#include "services/config_document.h"

#include <algorithm>
#include <cmath>

#include "engine/json_read.h"
#include "services/json_text.h"

namespace services {

const std::vector<std::string>& configNumericFields() {
    static const std::vector<std::string> fields = {
        "ad_onoff",
        "moreapps_onoff",
        "review_onoff",
        "rare_ratio",
        "talk_interval_time",
        "point_add_talk_01",
        "point_add_talk_02",
        "point_add_talk_03",
        "point_add_talk_04",
        "point_add_talk_05",
        "point_range_twitter_01",
        "point_range_twitter_02",
        "point_range_twitter_03",
        "point_add_clockout_01",
        "point_add_clockout_02",
        "point_add_clockout_03",
        "point_add_clockout_04",
        "wanko_status",
        "wanko_talk_file_max",
        "wanko_talk_ratio",
        "talk_link_max",
    };
    return fields;
}

bool isConfigNumericField(std::string_view field) {
    const auto& fields = configNumericFields();
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Names are not checked against configNumericFields here; a caller that wants only known members
// has to ask isConfigNumericField first.
std::optional<std::string> applyConfigOverrides(const std::string& document,
                                                const std::map<std::string, double>& overrides) {
    picojson::value root;
    const std::string error = engine::parseJson(document, root);
    if (!error.empty() || !root.is<picojson::object>())
        return std::nullopt;
    auto& object = root.get<picojson::object>();
    for (const auto& [field, number] : overrides) {
        // JSON has no form for NaN or infinity. One such number rejects the whole call, so the
        // caller gets all overrides or none.
        if (!std::isfinite(number))
            return std::nullopt;
        object[field] = picojson::value(number);
    }
    return jsonSerialize(root);
}

}  // namespace services
