// The audio device: opened at start-up with the mixer as its callback, and
// closed on the way out.
#pragma once
#include <cstdint>

// The audio driver a sound-device setting names; nullptr leaves the choice to
// the platform library (and to SDL_AUDIODRIVER when the user set it).
const char *audiodrivername(int32_t device);
// Sound start-up: the sample list, then the device at 22,050 Hz, 16-bit
// stereo. A device that cannot be opened leaves the game silent.
void sound_init();
// Closes the device and releases all sample data.
void sound_deinit();
