/*
 * Gives the in-process host one plain function for each answer and passes that answer to a static
 * manager method. Only the location answer uses the environment, to read its strings; the others
 * need just their plain arguments. nativeCallbacks gathers the functions in a table, which
 * callHost hands over with each request and installNativeCallbacks sets on the shared activity.
 */
#include "bridges/native_callbacks.h"

#include <string>

#include "bridges/location_manager.h"
#include "bridges/picker_manager.h"
#include "bridges/resource_manager.h"
#include "bridges/social_module.h"
#include "host/host_activity.h"

namespace bridges::in_process {

void onSuccessPicker(host::Env*, host::Object*, int hour, int minute) {
    bridges::PickerManager::onSuccessPicker(hour, minute);
}

void onCancelPicker(host::Env*, host::Object*) {
    bridges::PickerManager::onCancelPicker();
}

// The character pointers are borrowed from the environment: they are copied into std::string for
// the manager, and each is released with the string it came from, after the manager has returned.
void onSuccess(host::Env* env, host::Object*, host::String latitude, host::String longitude) {
    const char* latChars = env->stringUtfChars(latitude);
    const char* lonChars = env->stringUtfChars(longitude);
    bridges::LocationManager::onSuccess(std::string(latChars), std::string(lonChars));
    env->releaseStringUtfChars(latitude, latChars);
    env->releaseStringUtfChars(longitude, lonChars);
}

void onCancel(host::Env*, host::Object*) {
    bridges::LocationManager::onCancel(0);
}

void onSuccessTwitter(host::Env*, host::Object*) {
    bridges::SocialModule::onSuccessTwitter();
}

void onFailTwitter(host::Env*, host::Object*) {
    bridges::SocialModule::onFailTwitter();
}

void onSuccessAuth(host::Env*, host::Object*) {
    bridges::SocialModule::onSuccessAuth();
}

void onFailAuth(host::Env*, host::Object*) {
    bridges::SocialModule::onFailAuth();
}

void onSuccessDensity(host::Env*, host::Object*, float density) {
    bridges::ResourceManager::onSuccessDensity(density);
}

void onFailDensity(host::Env*, host::Object*) {
    bridges::ResourceManager::onFailDensity();
}

}  // namespace bridges::in_process

namespace bridges {

// Returns a fresh table by value, so callers share no state. Several slots take functions of the
// same type, such as onFailTwitter and onFailAuth, so the compiler would not notice two of them
// swapped.
host::NativeCallbacks nativeCallbacks() {
    host::NativeCallbacks callbacks;
    callbacks.onSuccessPicker = in_process::onSuccessPicker;
    callbacks.onCancelPicker = in_process::onCancelPicker;
    callbacks.onSuccess = in_process::onSuccess;
    callbacks.onCancel = in_process::onCancel;
    callbacks.onSuccessTwitter = in_process::onSuccessTwitter;
    callbacks.onFailTwitter = in_process::onFailTwitter;
    callbacks.onSuccessAuth = in_process::onSuccessAuth;
    callbacks.onFailAuth = in_process::onFailAuth;
    callbacks.onSuccessDensity = in_process::onSuccessDensity;
    callbacks.onFailDensity = in_process::onFailDensity;
    return callbacks;
}

void installNativeCallbacks() {
    host::HostActivity::shared().setNativeCallbacks(nativeCallbacks());
}

}  // namespace bridges
