#pragma once

namespace compose {

// Registers the factory of every scene with the app's scene registry. The program that composes
// the app calls it before the app launches (and the tests before they build scenes); calling it
// again registers the same factories again.
void registerScenes();

}  // namespace compose
