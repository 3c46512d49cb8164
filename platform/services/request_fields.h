#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// The parameters of one request: the query string's and, for a form body, the body's. The
// services never trust their values: every reader below checks form and range.
class RequestFields {
  public:
    // Adds the fields of "a=1&b=2" (percent-encoded, '+' for a blank). False when the text is
    // not well formed (a bad escape); nothing is added then.
    bool addForm(std::string_view text);
    void add(std::string key, std::string value);

    // The value of a key given exactly once; nothing when it is missing or repeated, since a
    // repeated key leaves it open which one was meant.
    std::optional<std::string> single(std::string_view key) const;
    // Every field, in the order given.
    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// A decimal integer made of digits only (no sign, blank or fraction) within [min, max].
std::optional<int> parseBoundedInt(std::string_view text, int min, int max);

// A signed decimal number such as "35.681200" ("-", digits, at most one '.') within [min, max];
// no exponent, no "nan" or "inf".
std::optional<double> parseBoundedDecimal(std::string_view text, double min, double max);

}  // namespace services
