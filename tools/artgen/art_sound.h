#pragma once

#include "tools/art_manifest.h"

#include <string>
#include <vector>

// Short synthesised sounds and the looping tune, encoded as MP3 with LAME (mono, 22050 Hz).
// Voices: click (a button tap), bark and yip (the dog), blip (a rising "pui"), chime (a bell
// arpeggio for the bone award) and tune (the background music, made to loop).
namespace artgen {

constexpr int kSampleRate = 22050;

// The voice's samples in [-1, 1] for `seconds`; false for an unknown voice.
bool synthesise(const std::string& voice, double seconds, std::vector<float>& samples);

// Encodes mono samples at kSampleRate as an MP3 file.
bool writeMp3(const std::vector<float>& samples, const std::string& path, std::string& error);

bool writeSound(const art::ArtEntry& entry, const std::string& outDir, std::string& error);

}  // namespace artgen
