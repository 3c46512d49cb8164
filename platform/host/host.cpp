#include "host/host.h"

#include <algorithm>

#include "host/channel.h"
#include "host/host_activity.h"

namespace host {
namespace {
Host* chosen = nullptr;
}  // namespace

Host& Host::active() {
    return chosen ? *chosen : HostActivity::shared();
}

void Host::use(Host* host) {
    chosen = host;
}

// Here rather than beside the rest of HostActivity: it is the in-process half of the one switch
// in Host::use.
bool HostActivity::callStaticVoid(const char* className, const char* name, const char* signature,
                                  const std::vector<Value>& args, const NativeCallbacks& answers) {
    setNativeCallbacks(answers);
    auto& channel = Channel::shared();
    const auto found = channel.findStaticMethod(className, name, signature);
    if (!found)
        return false;
    channel.callStaticVoid(*found, args);
    return true;
}

size_t Host::callCount(std::string_view method) const {
    const auto& all = calls();
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const Call& c) { return c.method == method; }));
}

const Call* Host::lastCall(std::string_view method) const {
    const auto& all = calls();
    auto it =
        std::find_if(all.rbegin(), all.rend(), [&](const Call& c) { return c.method == method; });
    return it == all.rend() ? nullptr : &*it;
}

}  // namespace host
