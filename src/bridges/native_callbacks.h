#pragma once

#include "host/host_native_callbacks.h"

// The natives the desktop host calls back through the in-process channel. Each forwards to its
// manager, which calls the registered delegate. Their JNI twins, named by the JNI convention for
// jp.pomuta.app.AppActivity, are in jni_callbacks.h.
namespace bridges::in_process {
void onSuccessPicker(host::Env*, host::Object*, int hour, int minute);
void onCancelPicker(host::Env*, host::Object*);
void onSuccess(host::Env*, host::Object*, host::String latitude, host::String longitude);
void onCancel(host::Env*, host::Object*);
void onSuccessTwitter(host::Env*, host::Object*);
void onFailTwitter(host::Env*, host::Object*);
void onSuccessAuth(host::Env*, host::Object*);
void onFailAuth(host::Env*, host::Object*);
void onSuccessDensity(host::Env*, host::Object*, float density);
void onFailDensity(host::Env*, host::Object*);
}  // namespace bridges::in_process

namespace bridges {

// The natives above as the desktop host takes them; every host call hands them over.
host::NativeCallbacks nativeCallbacks();
// Hands them to the desktop host activity, as the launch does.
void installNativeCallbacks();

}  // namespace bridges
