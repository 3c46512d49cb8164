#pragma once

#include <jni.h>

#include <vector>

// The natives of jp.pomuta.app.AppActivity over real JNI: bound with RegisterNatives when pomuta
// creates the Java VM itself (--host jvm), and found by these names in libpomuta.so when a Java
// process loads it. Each forwards to its manager exactly as its in-process twin does.
extern "C" {
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessPicker(JNIEnv*, jobject, jint hour,
                                                                      jint minute);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onCancelPicker(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccess(JNIEnv*, jobject, jstring latitude,
                                                                jstring longitude);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onCancel(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessTwitter(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailTwitter(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessAuth(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailAuth(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onSuccessDensity(JNIEnv*, jobject,
                                                                       jfloat density);
JNIEXPORT void JNICALL Java_jp_pomuta_app_AppActivity_onFailDensity(JNIEnv*, jobject);
}

namespace bridges {

// The table for RegisterNatives on the host activity class: the ten natives above with their
// Java names and signatures.
const std::vector<JNINativeMethod>& jniNativeMethods();

}  // namespace bridges
