#include "bridges/host_call.h"

#include "bridges/native_callbacks.h"
#include "engine/log.h"
#include "host/host.h"
#include "host/host_activity.h"

namespace bridges {

void callHost(const char* method, const char* signature, const std::vector<host::Value>& args) {
    // The desktop host takes the natives at each call, so that no request can be made whose
    // answer would find nobody to call back, whatever reset the host went through. The Java
    // host's were bound when the VM started; a failed look-up there is cleared and skipped.
    if (!host::Host::active().callStaticVoid(host::kActivityClass, method, signature, args,
                                             nativeCallbacks()))
        engine::log("HostBridge: no host method %s%s, call skipped", method, signature);
}

std::string hostText(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace bridges
