#pragma once

#include <string>
#include <string_view>

namespace services {

// The request target as it may be logged: the value of every APPID parameter (the weather
// service's key, in any letter case) becomes "***", and very long targets are cut.
std::string maskedTarget(std::string_view target);

// "pomuta-services: GET /pomuta/date.php 200"
std::string requestLogLine(std::string_view method, std::string_view target, int status);

}  // namespace services
