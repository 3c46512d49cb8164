/*
 * Picks the host in use and answers questions about its recorded calls by searching calls() afresh
 * each time.
 */
#include "host/host.h"

#include <algorithm>

#include "host/host_activity.h"

namespace host {
namespace {
Host* chosen = nullptr;
}  // namespace

Host& Host::active() {
    return chosen ? *chosen : HostActivity::shared();
}

// Only the pointer is kept, so the host must outlive its use here.
void Host::use(Host* host) {
    chosen = host;
}

size_t Host::callCount(std::string_view method) const {
    const auto& all = calls();
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const Call& c) { return c.method == method; }));
}

// Searches from the newest call back; the pointer leads into the record, so do not hold it once
// calls are added or cleared.
const Call* Host::lastCall(std::string_view method) const {
    const auto& all = calls();
    auto it =
        std::find_if(all.rbegin(), all.rend(), [&](const Call& c) { return c.method == method; });
    return it == all.rend() ? nullptr : &*it;
}

}  // namespace host
