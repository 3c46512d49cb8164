/*
 * Selects the desktop host with null, or the Java host after starting the VM, registering natives
 * and attaching, in that order.
 */
#include "session/host_choice.h"

#include "bridges/jni_callbacks.h"
#include "host/host.h"
#include "host/host_activity.h"
#include "jni_host/java_host.h"
#include "jni_host/jvm.h"

namespace desktop {

bool chooseHost(HostKind kind, std::string& error) {
    if (kind == HostKind::Desktop) {
        host::Host::use(nullptr);
        return true;
    }
    auto& vm = host::jni::Vm::shared();
    if (!vm.start(host::jni::Vm::hostClassPath(), error))
        return false;
    if (!vm.registerNatives(host::kActivityClass, bridges::jniNativeMethods(), error))
        return false;
    auto& javaHost = host::jni::JavaHost::shared();
    if (!javaHost.attach(error))
        return false;
    // Reached only when all three steps succeeded; a failure returns before this function switches
    // hosts.
    host::Host::use(&javaHost);
    return true;
}

}  // namespace desktop
