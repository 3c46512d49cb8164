#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// The numeric members of the configuration document, in the document's order.
const std::vector<std::string>& configNumericFields();
bool isConfigNumericField(std::string_view field);

// The document with the given members set to the given numbers (added where missing). Nothing
// when the document is not a JSON object, so a broken content file is never half served.
std::optional<std::string> applyConfigOverrides(const std::string& document,
                                                const std::map<std::string, double>& overrides);

}  // namespace services
