/*
 * Receives the Java host's answers over JNI and passes each to a static manager method. The
 * entries keep no state and ignore the activity object; only the location answer uses the
 * environment, to read its strings. jniNativeMethods pairs the same functions with their Java
 * names and type signatures for explicit binding, so a renamed native has to change both in its
 * exported function name and in that table.
 */
#include "bridges/jni_callbacks.h"

#include <string>

#include "bridges/location_manager.h"
#include "bridges/picker_manager.h"
#include "bridges/resource_manager.h"
#include "bridges/social_module.h"
#include "jni_host/jni_text.h"

extern "C" {

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessPicker(JNIEnv*, jobject, jint hour,
                                                                      jint minute) {
    bridges::PickerManager::onSuccessPicker(hour, minute);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onCancelPicker(JNIEnv*, jobject) {
    bridges::PickerManager::onCancelPicker();
}

// The characters are read as UTF-16 and turned into standard UTF-8, so the delegate gets the
// exact text the host sent, whatever it holds.
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccess(JNIEnv* env, jobject,
                                                                jstring latitude,
                                                                jstring longitude) {
    // The jstring references are valid only during this native call, so the texts are converted
    // here instead of the references being passed on.
    bridges::LocationManager::onSuccess(host::jni::stringText(env, latitude),
                                        host::jni::stringText(env, longitude));
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onCancel(JNIEnv*, jobject) {
    // Java's onCancel has no argument; the 0 supplied here is the code delegates know as no
    // location.
    bridges::LocationManager::onCancel(0);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessTwitter(JNIEnv*, jobject) {
    bridges::SocialModule::onSuccessTwitter();
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailTwitter(JNIEnv*, jobject) {
    bridges::SocialModule::onFailTwitter();
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessAuth(JNIEnv*, jobject) {
    bridges::SocialModule::onSuccessAuth();
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailAuth(JNIEnv*, jobject) {
    bridges::SocialModule::onFailAuth();
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessDensity(JNIEnv*, jobject,
                                                                       jfloat density) {
    bridges::ResourceManager::onSuccessDensity(density);
}

JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailDensity(JNIEnv*, jobject) {
    bridges::ResourceManager::onFailDensity();
}
}

namespace bridges {

// Built on the first call and kept from then on, so the returned reference stays valid and later
// calls get the same table.
const std::vector<JNINativeMethod>& jniNativeMethods() {
    // The casts fit the entry to the JNI struct, which holds bare pointers; string literals live
    // as long as the program, so nothing has to own them.
    const auto entry = [](const char* name, const char* signature, auto function) {
        return JNINativeMethod{const_cast<char*>(name), const_cast<char*>(signature),
                               reinterpret_cast<void*>(function)};
    };
    // A signature must match the parameters after the environment and the object: (II)V is two
    // ints and no result, (F)V one float. The cast to void* hides a mismatch from the compiler.
    static const std::vector<JNINativeMethod> natives = {
        entry("onSuccessPicker", "(II)V", &Java_jp_pomuta_app_AppActivity_onSuccessPicker),
        entry("onCancelPicker", "()V", &Java_jp_pomuta_app_AppActivity_onCancelPicker),
        entry("onSuccess", "(Ljava/lang/String;Ljava/lang/String;)V",
              &Java_jp_pomuta_app_AppActivity_onSuccess),
        entry("onCancel", "()V", &Java_jp_pomuta_app_AppActivity_onCancel),
        entry("onSuccessTwitter", "()V", &Java_jp_pomuta_app_AppActivity_onSuccessTwitter),
        entry("onFailTwitter", "()V", &Java_jp_pomuta_app_AppActivity_onFailTwitter),
        entry("onSuccessAuth", "()V", &Java_jp_pomuta_app_AppActivity_onSuccessAuth),
        entry("onFailAuth", "()V", &Java_jp_pomuta_app_AppActivity_onFailAuth),
        entry("onSuccessDensity", "(F)V", &Java_jp_pomuta_app_AppActivity_onSuccessDensity),
        entry("onFailDensity", "()V", &Java_jp_pomuta_app_AppActivity_onFailDensity),
    };
    return natives;
}

}  // namespace bridges
