#pragma once

#include <vector>

#include "host/value.h"

namespace host::jni {

// One call of a static void method on the calling thread's JNIEnv: find the class, look the
// method up by name and signature (a failed look-up clears the VM's exception and makes the
// call do nothing), create the string arguments in argument order, call, then delete the
// strings' local references in creation order and the class's last. Arguments that do not
// match the signature are refused with a log line. False when nothing was called.
bool callStaticVoid(const char* className, const char* name, const char* signature,
                    const std::vector<Value>& args);

}  // namespace host::jni
