#include "bridges/host_call.h"

#include "bridges/native_callbacks.h"
#include "engine/log.h"
#include "host/channel.h"
#include "host/host_activity.h"
#include "host/jni_channel.h"

namespace bridges {

void callHost(const char* method, const char* signature, const std::vector<host::Value>& args) {
    if (host::jni::channelInUse()) {
        // The natives were bound when the VM started; a failed look-up is cleared and skipped.
        if (!host::jni::callStaticVoid(host::kActivityClass, method, signature, args))
            engine::log("HostBridge: no host method %s%s, call skipped", method, signature);
        return;
    }
    // Installed at each call so that no request can be made whose answer would find nobody to
    // call back, whatever reset the host went through.
    installNativeCallbacks();
    auto& channel = host::Channel::shared();
    const auto found = channel.findStaticMethod(host::kActivityClass, method, signature);
    if (!found) {
        engine::log("HostBridge: no host method %s%s, call skipped", method, signature);
        return;
    }
    channel.callStaticVoid(*found, args);
}

std::string hostText(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace bridges
