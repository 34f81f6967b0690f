#include "runtime/sounddevice.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/sound.h"

struct audiodriver {
  int32_t device;
  const char *name;
};

// The sound-device switches each select the driver they are named after.
constexpr audiodriver audiodrivers[] = {
    {2, "arts"}, {3, "dsp"}, {4, "pulseaudio"}, {5, "jack"}, {6, "alsa"}, {99, "dummy"},
};

const char *audiodrivername(int32_t device) {
  for (const audiodriver &d : audiodrivers)
    if (d.device == device) return d.name;
  return nullptr;
}

// Set on the audio thread while it mixes: the exit routine then must not
// close the device, which would wait for this very callback to return.
static thread_local bool inaudiocallback = false;

static void snd_sdl(void * /*user*/, Uint8 *buffer, int bytes) {
  inaudiocallback = true;
  sound_mix(buffer, bytes);
  inaudiocallback = false;
}

void sound_deinit() {
  if (soundon) {
    logdebug1("Shutting down SDL sound\n");
    SDL_CloseAudio();
    soundon = 0;
  }
  sound_freesamples();
}

// The exit routine's sound step. From the audio thread the process is about
// to end anyway; closing the device there would never return.
static void exitsound() {
  if (inaudiocallback) return;
  sound_deinit();
}

static void opendevice() {
  const char *driver = audiodrivername(sounddevice);
  if (driver) setenv("SDL_AUDIODRIVER", driver, 1);
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    printf("SDL_Init audio error\n");
    fflush(stdout);
    return;
  }
  SDL_AudioSpec want = {};
  want.freq = SOUNDRATE;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = SOUNDBUFFERFRAMES;
  want.callback = snd_sdl;
  if (SDL_OpenAudio(&want, nullptr) < 0) {
    printf("SDL_OpenAudio: %s\n", SDL_GetError());
    fflush(stdout);
    return;
  }
  SDL_PauseAudio(0);
  soundon = 1;
}

void sound_init() {
  logdebug1("-- sound_init %d --\n", sounddevice);
  logdebug1("Init sound (%d), macosver %d\n", sounddevice, osversion(nullptr, 0));
  sound_initcommon(filepath_data);
  exithook_sound = exitsound;
  if (!soundon) opendevice();
  randomstart = 1;
}
