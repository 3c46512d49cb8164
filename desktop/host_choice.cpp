/*
 * Switches host calls between the desktop host and the Java one. The Java host is put in use only
 * after the VM, its natives and the attachment have all succeeded, so a failure leaves the earlier
 * choice of host as it was.
 */
#include "host_choice.h"

#include "bridges/jni_callbacks.h"
#include "host/host.h"
#include "host/host_activity.h"
#include "host/java_host.h"
#include "host/jni_channel.h"
#include "host/jvm.h"

namespace desktop {

bool chooseHost(HostKind kind, std::string& error) {
    if (kind == HostKind::Desktop) {
        host::jni::useChannel(false);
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
    host::Host::use(&javaHost);
    host::jni::useChannel(true);
    return true;
}

}  // namespace desktop
