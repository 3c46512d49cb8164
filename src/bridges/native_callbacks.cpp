#include "bridges/native_callbacks.h"

#include <string>

#include "bridges/location_manager.h"
#include "bridges/picker_manager.h"
#include "bridges/resource_manager.h"
#include "bridges/social_module.h"
#include "host/host_activity.h"

extern "C" {

void Java_jp_pomuta_app_AppActivity_onSuccessPicker(host::Env*, host::Object*, int hour,
                                                    int minute) {
    bridges::PickerManager::onSuccessPicker(hour, minute);
}

void Java_jp_pomuta_app_AppActivity_onCancelPicker(host::Env*, host::Object*) {
    bridges::PickerManager::onCancelPicker();
}

void Java_jp_pomuta_app_AppActivity_onSuccess(host::Env* env, host::Object*, host::String latitude,
                                              host::String longitude) {
    const char* latChars = env->stringUtfChars(latitude);
    const char* lonChars = env->stringUtfChars(longitude);
    bridges::LocationManager::onSuccess(std::string(latChars), std::string(lonChars));
    env->releaseStringUtfChars(latitude, latChars);
    env->releaseStringUtfChars(longitude, lonChars);
}

void Java_jp_pomuta_app_AppActivity_onCancel(host::Env*, host::Object*) {
    bridges::LocationManager::onCancel(0);
}

void Java_jp_pomuta_app_AppActivity_onSuccessTwitter(host::Env*, host::Object*) {
    bridges::SocialModule::onSuccessTwitter();
}

void Java_jp_pomuta_app_AppActivity_onFailTwitter(host::Env*, host::Object*) {
    bridges::SocialModule::onFailTwitter();
}

void Java_jp_pomuta_app_AppActivity_onSuccessAuth(host::Env*, host::Object*) {
    bridges::SocialModule::onSuccessAuth();
}

void Java_jp_pomuta_app_AppActivity_onFailAuth(host::Env*, host::Object*) {
    bridges::SocialModule::onFailAuth();
}

void Java_jp_pomuta_app_AppActivity_onSuccessDensity(host::Env*, host::Object*, float density) {
    bridges::ResourceManager::onSuccessDensity(density);
}

void Java_jp_pomuta_app_AppActivity_onFailDensity(host::Env*, host::Object*) {
    bridges::ResourceManager::onFailDensity();
}
}

namespace bridges {

void installNativeCallbacks() {
    host::NativeCallbacks callbacks;
    callbacks.onSuccessPicker = Java_jp_pomuta_app_AppActivity_onSuccessPicker;
    callbacks.onCancelPicker = Java_jp_pomuta_app_AppActivity_onCancelPicker;
    callbacks.onSuccess = Java_jp_pomuta_app_AppActivity_onSuccess;
    callbacks.onCancel = Java_jp_pomuta_app_AppActivity_onCancel;
    callbacks.onSuccessTwitter = Java_jp_pomuta_app_AppActivity_onSuccessTwitter;
    callbacks.onFailTwitter = Java_jp_pomuta_app_AppActivity_onFailTwitter;
    callbacks.onSuccessAuth = Java_jp_pomuta_app_AppActivity_onSuccessAuth;
    callbacks.onFailAuth = Java_jp_pomuta_app_AppActivity_onFailAuth;
    callbacks.onSuccessDensity = Java_jp_pomuta_app_AppActivity_onSuccessDensity;
    callbacks.onFailDensity = Java_jp_pomuta_app_AppActivity_onFailDensity;
    host::HostActivity::shared().setNativeCallbacks(callbacks);
}

}  // namespace bridges
