// Sound samples, music and the software mixer. Samples are numbered records
// of a compiled-in list, each a raw sound file in the data directory, loaded
// on first use or streamed from disk when large. The mixer fills the audio
// device's buffers; every change to its channels is made under its lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "runtime/fileutil.h"

constexpr int MAXSAMPLES = 250;
constexpr int MAXCHANNELS = 128;
constexpr int SOUNDRATE = 22050;
constexpr int SOUNDBUFFERFRAMES = 1024;
constexpr float FADEFRAMES = 21050.0f;     // output frames per unit of fade rate
constexpr int64_t STREAMFROMSIZE = 250000;  // files this large are streamed
constexpr int32_t MAXFILLBYTES = 262148;    // larger device requests are fatal
constexpr int32_t HUGEFILLBYTES = 524292;   // ... and logged first
constexpr int32_t MAXSTREAMREAD = 131072;   // bytes one stream read may take
constexpr int32_t WAVHEADER = 44;
constexpr int32_t WAVMINBYTES = 50;
constexpr int32_t RANDOMSTARTFRAMES = 15;   // loaded samples start on one of the first frames
constexpr int32_t TUNEHISTORY = 3;
constexpr int32_t TUNEDRAWS = 100;

// sample.kind
constexpr int16_t SK_EFFECT = 0;
constexpr int16_t SK_NAMEDTUNE = 1;   // music started by number
constexpr int16_t SK_POOLTUNE = 2;    // music of the random pool
constexpr int16_t SK_FINEPITCH = 3;   // an effect with a tenth of the pitch spread
constexpr int16_t SK_FIXEDPITCH = 4;  // an effect always at its recorded pitch
// sample.next besides a sample number
constexpr int16_t NEXT_NONE = -1;
constexpr int16_t NEXT_RANDOMTUNE = -2;
// sample.loaded
constexpr uint8_t SL_NO = 0;
constexpr uint8_t SL_MEMORY = 1;
constexpr uint8_t SL_STREAM = 2;
// sample.format
constexpr uint8_t SF_S16 = 2;
constexpr uint8_t SF_ALAW = 3;

struct sample {
  char file[FILEPATH_SIZE];  // relative to the data directory unless fullpath
  int16_t bits;              // 8 or 16 bits per sample in the file
  int16_t kind;
  int16_t rate;              // recorded rate; read for 8-bit files only
  int16_t next;              // what follows when it ends
  // Run-time state.
  uint8_t loaded = SL_NO;
  uint8_t format = 0;
  uint8_t stereo = 0;
  uint8_t fullpath = 0;
  int32_t length = 0;       // frames (one sample per channel)
  void *data = nullptr;     // a mymalloc block of a sample in memory
};
// The compiled-in list; the record named "end" closes it.
extern sample sampletab[MAXSAMPLES];
extern int32_t lastsample;  // the record before "end"

struct mixchannel {
  int32_t sample;   // -1 free
  int32_t length;   // frames
  FILE *stream;     // the file of a streamed sample
  const void *data;
  float position;   // frame, fractional
  float volume;     // 0..1
  float faderate;   // volume change per FADEFRAMES output frames; 0 none
  float fadetarget;
  float pitch;      // sample frames per output frame
  uint8_t stereo;
  uint8_t loop;
  uint8_t pan;      // 0 left .. 255 right, 128 centre
};
extern mixchannel mixchan[MAXCHANNELS];
extern int32_t lastchan;  // highest channel in use, -1 none

extern uint8_t soundon;      // the audio device is open
extern uint8_t randomstart;  // loaded samples start on a random early frame
// The tune placed last, by the game or by the mixer chaining a random tune.
extern std::atomic<int32_t> latesttune;
extern int32_t tunehistory[TUNEHISTORY];  // [0] the tune that ended last
extern char sounddir[FILEPATH_SIZE];

// Clears the samples' run-time state and the channels, finds the end of the
// list and reads samples from dir from now on.
void sound_initcommon(const char *dir);
// Loads or prepares a sample, and what follows it.
void sound_fetch(int32_t smp, int32_t fetchnext);
// Starts a sample on a free channel: volume 0..255, pitch a speed factor.
void sound_play(int32_t smp, int32_t volume, float pitch);
// A sound effect at the effects volume changed by adjust percent, at a
// slightly random pitch.
void playfx(int32_t smp, int32_t adjust);
// Fades out what plays and fades a music tune in.
void starttune(int32_t tune, int32_t force);
// Gives a sample another file (mods).
void changesample(int32_t smp, const char *path);
// Releases the data of every sample.
void sound_freesamples();
// Fills bytes of interleaved 16-bit stereo from the channels: the body of the
// audio callback.
void sound_mix(uint8_t *buffer, int32_t bytes);
int16_t alaw2linear(uint8_t a);
