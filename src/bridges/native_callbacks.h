#pragma once

#include "host/native_callbacks.h"

// The natives the host activity calls back, named by the JNI convention for its class
// jp.pomuta.app.AppActivity. Each forwards to its manager, which calls the registered delegate.
extern "C" {
void Java_jp_pomuta_app_AppActivity_onSuccessPicker(host::Env*, host::Object*, int hour,
                                                    int minute);
void Java_jp_pomuta_app_AppActivity_onCancelPicker(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onSuccess(host::Env*, host::Object*, host::String latitude,
                                              host::String longitude);
void Java_jp_pomuta_app_AppActivity_onCancel(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onSuccessTwitter(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onFailTwitter(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onSuccessAuth(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onFailAuth(host::Env*, host::Object*);
void Java_jp_pomuta_app_AppActivity_onSuccessDensity(host::Env*, host::Object*, float density);
void Java_jp_pomuta_app_AppActivity_onFailDensity(host::Env*, host::Object*);
}

namespace bridges {

// Hands the natives above to the host activity. The launch calls it; every host call repeats it.
void installNativeCallbacks();

}  // namespace bridges
