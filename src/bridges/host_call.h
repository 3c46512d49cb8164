#pragma once

#include <string>
#include <vector>

#include "host/value.h"

namespace bridges {

// One call of a static void method of the host activity: look it up by name and signature,
// call it with the arguments in order. A failed look-up skips the call; no answer will come.
void callHost(const char* method, const char* signature, const std::vector<host::Value>& args);

// A C string for the channel; a null pointer goes as an empty string rather than crashing.
std::string hostText(const char* text);

}  // namespace bridges
