// The sound samples of the data directory: one file for every record of the
// game's sample list (the placeholders aside), synthesised here. Effects are
// short sounds shaped after their names (strikes, twangs, roars, bells, magic
// sweeps); tunes are short melodies in stereo. Each file has the format its
// name asks for: ".sw" 16-bit mono, ".sw2" 16-bit stereo, ".smp" 8-bit, ".wav"
// a WAV file, ".al" and ".al2" A-law mono and stereo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct namedsound {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<namedsound> soundfiles();
