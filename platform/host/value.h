#pragma once

#include <string>
#include <variant>
#include <vector>

namespace host {

// One argument of a host call: the channel carries ints, floats and UTF-8 strings, nothing else.
using Value = std::variant<int, float, std::string>;

// A call the host activity received, kept for tests, `expect-host` and `dump host`.
struct Call {
    std::string method;
    std::vector<Value> args;

    // "getPicker 2 19 15", "webView \"https://...\"": numbers as decimals, strings quoted with
    // \n, \" and \\ escaped, the form the script language reads.
    std::string toString() const;
};

std::string formatValue(const Value& value);

// Text in double quotes with \n, \" and \\ escaped, as the script language writes a word.
std::string quoteText(const std::string& text);

}  // namespace host
