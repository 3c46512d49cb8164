/*
 * Binds each exported request to one host method name and signature; answers come back through the
 * native callbacks, not as return values.
 */
#include "bridges/jni_requests.h"

#include "bridges/host_call.h"

extern "C" {

void getPickerJni(int pickerId, int hour, int minute) {
    bridges::callHost("getPicker", "(III)V", {pickerId, hour, minute});
}

void deleteTimePickerJni() {
    bridges::callHost("deleteTimePicker", "()V", {});
}

void getLocationJni() {
    bridges::callHost("getLocation", "()V", {});
}

void getDensityJni() {
    bridges::callHost("getDensity", "()V", {});
}
}
