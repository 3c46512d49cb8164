#pragma once

// The host calls of the picker, its closing, the location and the density, exported unmangled
// as the host build expects them; the managers call these.
extern "C" {
void getPickerJni(int pickerId, int hour, int minute);
void deleteTimePickerJni();
void getLocationJni();
void getDensityJni();
}
