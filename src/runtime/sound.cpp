/*
 * Loads samples, assigns them to mixing channels and mixes the channels into 16-bit stereo.
 * sound_play fetches a sample if needed and claims a free channel; sound_mix then adds up the busy
 * channels, steps their fades and moves ended samples on to their successors. Small files are held
 * in memory and large ones are read from disk while they play. Channels borrow the sample's data,
 * so a sample must be stopped before it is released. mixlock guards the channels, and code running
 * under it returns fatal texts instead of exiting.
 */
#include "runtime/sound.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/settings.h"

mixchannel mixchan[MAXCHANNELS];
// The highest busy channel, or -1 when none is. Scans stop here, so a channel above it would not
// be heard; sound_play raises it and shrinklastchan lowers it.
int32_t lastchan = -1;
uint8_t soundon = 0;
uint8_t randomstart = 0;
// Atomic because starttune reads it without mixlock, while nextpooltune changes it from inside the
// mixer.
std::atomic<int32_t> latesttune{-1};
// The tunes that ended last, newest first; -1 matches no tune.
int32_t tunehistory[TUNEHISTORY] = {-1, -1, -1};
char sounddir[FILEPATH_SIZE];

// Held by the mixer while it fills a buffer and by every change to the
// channels from the main thread.
static std::mutex mixlock;

// ITU-T G.711 A-law expansion.
static constexpr int16_t alawvalue(uint8_t a) {
  // A-law data is sent with alternate bits inverted; this undoes it. Then 0xD5 becomes 0x80,
  // segment 0 with a positive sign, and gives 8, while 0xAA becomes 0xFF, segment 7, and gives
  // (240 + 264) << 6 = 32256.
  a ^= 0x55;
  int32_t t = (a & 0x0f) << 4;
  const int32_t seg = (a & 0x70) >> 4;
  if (seg == 0) {
    t += 8;
  } else if (seg == 1) {
    t += 0x108;
  } else {
    t = (t + 0x108) << (seg - 1);
  }
  return static_cast<int16_t>(a & 0x80 ? t : -t);
}

static constexpr std::array<int16_t, 256> alawtable = [] {
  std::array<int16_t, 256> t{};
  for (int k = 0; k < 256; k++) t[k] = alawvalue(static_cast<uint8_t>(k));
  return t;
}();

int16_t alaw2linear(uint8_t a) {
  return alawtable[a];
}

static int32_t findlastsample() {
  // The table is ended by an entry whose file is named "end"; the last sample is the one before
  // it.
  for (int32_t k = 0; k < MAXSAMPLES; k++)
    if (strcmp(sampletab[k].file, "end") == 0) return k - 1;
  fatalexit("end sample not found");
}

static void clearchannel(mixchannel &c) {
  c = mixchannel{};
  c.sample = -1;
}

// Forgets data and stream pointers without releasing them and takes no lock, so it belongs before
// any fetching or playing.
void sound_initcommon(const char *dir) {
  snprintf(sounddir, sizeof sounddir, "%s", dir);
  logdebug1("sound initcommon (%s)\n", sounddir);
  for (sample &s : sampletab) {
    s.loaded = SL_NO;
    s.format = 0;
    s.stereo = 0;
    s.length = 0;
    s.data = nullptr;
  }
  for (mixchannel &c : mixchan) clearchannel(c);
  lastchan = -1;
  lastsample = findlastsample();
}

static void samplepath(int32_t smp, char *path, int size) {
  const sample &s = sampletab[smp];
  if (s.fullpath) {
    snprintf(path, size, "%s", s.file);
  } else {
    snprintf(path, size, "%s/%s", sounddir, s.file);
  }
}

static bool endswith(const char *name, const char *ending) {
  // The length test comes first, as a name shorter than the ending would put the pointer before
  // its start.
  const size_t n = strlen(name), e = strlen(ending);
  return n >= e && strcmp(name + n - e, ending) == 0;
}

// The format and channel count follow from the file name's ending.
static void fileformat(const char *name, uint8_t *format, uint8_t *stereo) {
  *format = endswith(name, ".al2") || endswith(name, ".al") ? SF_ALAW : SF_S16;
  *stereo = endswith(name, ".al2") || endswith(name, ".sw2");
}

static void loadsample(sample &s, const char *path) {
  uint8_t *block = static_cast<uint8_t *>(myloadmalloc(path));
  int64_t bytes = loadedlen;
  s.loaded = SL_MEMORY;
  if (s.format == SF_ALAW) {
    s.data = block;
    s.length = static_cast<int32_t>(bytes);
    logdebug1("sound:  Fetched as alaw %p %d\n", s.data, s.length);
  } else if (s.bits == 8) {
    // Low rates are doubled to come near the output rate.
    const int repeat = s.rate < 16000 ? 2 : 1;
    // Two bytes for each widened value. A signed byte times 256 fills the 16-bit range: 0xFF is -1
    // and becomes -256. At a rate of 8000 each value is written twice.
    int16_t *wide = static_cast<int16_t *>(mymalloc(bytes * repeat * 2));
    for (int64_t k = 0; k < bytes; k++)
      for (int r = 0; r < repeat; r++) wide[k * repeat + r] = static_cast<int16_t>(static_cast<int8_t>(block[k]) * 256);
    myfree(block);
    s.data = wide;
    s.length = static_cast<int32_t>(bytes * repeat);
  } else {
    if (bytes >= 3 && memcmp(block, "RIF", 3) == 0) {
      if (bytes < WAVMINBYTES) fatalexit("rif sample to short");
      // The samples are moved down over the header instead of pointing past it, because myfree
      // accepts only the address the allocator handed out.
      memmove(block, block + WAVHEADER, static_cast<size_t>(bytes - WAVHEADER));
      bytes -= WAVHEADER;
    }
    s.data = block;
    s.length = static_cast<int32_t>(bytes / 2);
  }
  // Up to here length counts single values; from here on it counts frames, a left and right pair
  // being one.
  if (s.stereo) s.length /= 2;
}

// Brings a sample into a playable state together with the samples that may follow it, since the
// mixer itself loads nothing. A missing or empty file is fatal.
void sound_fetch(int32_t smp, int32_t fetchnext) {
  sample &s = sampletab[smp];
  if (s.loaded != SL_NO) return;
  logdebug2("sound: Fetch sample %d '%s' %d bits\n", smp, s.file, s.bits);
  char path[FILEPATH_SIZE];
  samplepath(smp, path, sizeof path);
  const int64_t bytes = filesizef(path);
  if (bytes <= 0) fatalexitf("cannot load sound file '%s'", path);
  fileformat(s.file, &s.format, &s.stereo);
  // 8-bit samples are loaded whatever their size, because the streaming path does not widen them.
  if (bytes < STREAMFROMSIZE || s.bits == 8) {
    loadsample(s, path);
  } else {
    s.loaded = SL_STREAM;
    s.length = static_cast<int32_t>(s.format == SF_ALAW ? bytes : bytes / 2);
    if (s.stereo) s.length /= 2;
  }
  // s.loaded is already set by now, so a chain that leads back to this sample ends instead of
  // recursing for good.
  if (s.next >= 0 && sampletab[s.next].loaded == SL_NO) sound_fetch(s.next, 0);
  // The pool is fetched with fetchnext 0, so its members do not go through the pool again.
  if (s.next == NEXT_RANDOMTUNE && fetchnext)
    for (int32_t k = 0; k <= lastsample; k++)
      if (sampletab[k].kind == SK_POOLTUNE) sound_fetch(k, 0);
  logdebug2("sound:  Fetch sample done %d, loaded %d, len %d\n", smp, s.loaded, s.length);
}

// A negative sample number is what marks a channel free. The data is not released, as it belongs
// to the sample table.
static void freechannel(mixchannel &c) {
  if (c.stream) fclose(c.stream);
  c.stream = nullptr;
  c.sample = -1;
}

static void shrinklastchan() {
  while (lastchan >= 0 && mixchan[lastchan].sample < 0) lastchan--;
}

// Points a channel at the start of a sample; false when it cannot play.
static bool startsample(mixchannel &c, int32_t smp) {
  const sample &s = sampletab[smp];
  // The channel may still hold the stream of the sample that just ended. Volume, pan, pitch, loop
  // and fade are not touched, so a follower in a chain carries on with them.
  if (c.stream) fclose(c.stream);
  c.stream = nullptr;
  c.position = 0;
  c.data = s.data;
  c.length = s.length;
  c.stereo = s.stereo;
  if (s.loaded == SL_STREAM) {
    char path[FILEPATH_SIZE];
    samplepath(smp, path, sizeof path);
    c.stream = openplainfile(path, "rb");
    return c.stream != nullptr;
  }
  return s.loaded == SL_MEMORY && s.length > 0;
}

void sound_play(int32_t smp, int32_t volume, float pitch) {
  if (smp < 0 || smp >= MAXSAMPLES) fatalexitf("bad smpnr %d", smp);
  if (volume < 1 || !soundon) return;
  // Fetched before the lock is taken, so that reading a file does not hold up the mixer.
  if (sampletab[smp].loaded == SL_NO) sound_fetch(smp, 1);
  std::lock_guard<std::mutex> hold(mixlock);
  // Finds a gap among the channels in use, or the one just above them: with lastchan 2 and
  // channels 0 to 2 busy, ch ends as 3. When all are taken, the sound is dropped.
  int32_t ch = 0;
  while (ch <= lastchan && mixchan[ch].sample >= 0) ch++;
  if (ch >= MAXCHANNELS) return;
  mixchannel &c = mixchan[ch];
  if (!startsample(c, smp)) {
    freechannel(c);
    return;
  }
  c.loop = 0;
  c.pan = 128;
  c.volume = std::min(volume, 255) / 255.0f;
  c.faderate = 0;
  c.fadetarget = c.volume;
  c.pitch = pitch;
  // Streams are left out, as their file is read from the start and moving position alone would not
  // move the file.
  if (sampletab[smp].loaded == SL_MEMORY && randomstart) c.position = static_cast<float>(rand() % RANDOMSTARTFRAMES);
  c.sample = smp;
  lastchan = std::max(lastchan, ch);
}

// A fraction 0 <= r < 1 from the standard generator.
static double randomfraction() {
  return rand() / 2147483648.0;
}

void playfx(int32_t smp, int32_t adjust) {
  if (smp < 0 || !batshow || sounddevice == 0) return;
  if (smp > lastsample) {
    logdebug1("*** bad sample nbr %d\n", smp);
    return;
  }
  const double r = randomfraction();
  double pitch = 1;
  if (sampletab[smp].kind == SK_FINEPITCH) {
    // With randpitch 3 this varies the pitch between 0.9985 and 1.0015; the wider case below gives
    // 0.985 to 1.015.
    pitch = 1 + (0.001 * r - 0.0005) * randpitch;
  } else if (sampletab[smp].kind != SK_FIXEDPITCH) {
    pitch = 1 + (0.01 * r - 0.005) * randpitch;
  }
  // Worked out wide: a weapon's adjustment is data, and a large one must play
  // loud, not wrap round to silence.
  const int64_t loud = int64_t{fxvol} * (int64_t{adjust} * 255 + 25500) / 10000;
  const int32_t volume = static_cast<int32_t>(std::clamp<int64_t>(loud, INT32_MIN, INT32_MAX));
  // A large randpitch could bring the pitch to 0 or below, and the channel would then never reach
  // its end.
  sound_play(smp, volume, static_cast<float>(std::max(pitch, 0.25)));
}

// Frees every channel playing the sample.
static void stopsample(int32_t smp) {
  // The caller must hold mixlock: the mixer walks the same channels, and the mutex cannot be
  // locked twice by one thread.
  for (int32_t k = 0; k <= lastchan; k++)
    if (mixchan[k].sample == smp) freechannel(mixchan[k]);
  shrinklastchan();
}

void starttune(int32_t tune, int32_t force) {
  if (tune < 0 || musicvol <= 0 || sounddevice == 0) return;
  if (force <= 0 && tune == latesttune) return;
  if (tune > lastsample) {
    logdebug1("*** bad tune nbr %d\n", tune);
    return;
  }
  logdebug1("starttune %d, latest %d, force %d\n", tune, latesttune.load(), force);
  if (soundon) {
    std::lock_guard<std::mutex> hold(mixlock);
    // Whatever is playing fades out, effects included; mixchannelframes frees a channel when its
    // fade is done.
    for (int32_t k = 0; k <= lastchan; k++)
      if (mixchan[k].sample >= 0) {
        mixchan[k].faderate = -0.2f;
        mixchan[k].fadetarget = 0;
      }
    // An older run of the same tune is cut off, or the search by sample number below would fade it
    // back in beside the new one.
    stopsample(tune);
  }
  // Called with the lock released, since sound_play takes it itself. Volume 1 is the lowest it
  // does not refuse; the fade up is set afterwards.
  sound_play(tune, 1, 1);
  {
    std::lock_guard<std::mutex> hold(mixlock);
    // The first tune of the run comes in quickly.
    const float rate = latesttune == -1 ? 1.0f : 0.2f;
    for (int32_t k = 0; k <= lastchan; k++)
      if (mixchan[k].sample == tune) {
        mixchan[k].volume = 1 / 255.0f;
        mixchan[k].faderate = rate;
        // A musicvol of 50 gives 127 / 255, about 0.5.
        mixchan[k].fadetarget = (musicvol * 255 / 100) / 255.0f;
      }
  }
  latesttune = tune;
}

static void releasesample(sample &s) {
  // No channel may still be playing the sample, as it would go on reading the freed data.
  if (s.data) myfree(s.data);
  s.data = nullptr;
  s.length = 0;
  s.loaded = SL_NO;
}

void changesample(int32_t smp, const char *path) {
  // The last slot is refused because the end mark needs the one after smp.
  if (smp < 0 || smp >= MAXSAMPLES - 1) {
    logwarning("sound: changesample bad smpnr %d\n", smp);
    return;
  }
  if (!fileexists(path)) {
    logwarning("sound: sample '%s' not found\n", path);
    return;
  }
  if (smp > lastsample) {
    // Adding a sample moves the end mark up: with lastsample 200 and smp 201, the mark goes to 202
    // and 201 is free to be filled.
    sample &end = sampletab[smp + 1];
    releasesample(end);
    snprintf(end.file, sizeof end.file, "end");
    end.bits = end.kind = end.next = -1;
    lastsample = smp;
  }
  sample &s = sampletab[smp];
  snprintf(s.file, sizeof s.file, "%s", path);
  s.bits = 16;
  s.kind = SK_EFFECT;
  s.rate = SOUNDRATE;
  s.next = NEXT_NONE;
  s.fullpath = 1;
  if (soundon) {
    std::lock_guard<std::mutex> hold(mixlock);
    stopsample(smp);
  }
  // Also puts the sample back to SL_NO, so the next play fetches the new file.
  releasesample(s);
}

void sound_freesamples() {
  // Stops no channel and takes no lock, so the mixer must no longer be running.
  for (sample &s : sampletab) releasesample(s);
}

// The mixer's work buffers, sized for the largest request it accepts.
constexpr int32_t MAXFILLFRAMES = (MAXFILLBYTES - 1) / 4;
// Shared by all calls, and cleared and read out without mixlock, so sound_mix must not run twice
// at once.
static int32_t mixsum[2][MAXFILLFRAMES];
static uint8_t streambytes[MAXSTREAMREAD];
// One value for each byte read, which is what A-law yields; 16-bit data needs half of it.
static int16_t streamsamples[MAXSTREAMREAD];

// One sample value of a loaded sample: frame i, channel ch.
static int32_t loadedvalue(const mixchannel &c, uint8_t format, int32_t i, int ch) {
  const int32_t k = c.stereo ? i * 2 + ch : i;
  if (format == SF_ALAW) return alawtable[static_cast<const uint8_t *>(c.data)[k]];
  return static_cast<const int16_t *>(c.data)[k];
}

// Adds one produced frame (left and right sample values) to the sums.
static void mixframe(int32_t k, int32_t v, uint8_t pan, int32_t left, int32_t right) {
  // v is at most 255, so v * 64 * 32767 is about 535 million and fits 32 bits. A full-scale value
  // at full volume adds 16319 to each side when centred, so two such channels fit the output and a
  // third is clipped.
  const int32_t gl = v * 64 * left / 256, gr = v * 64 * right / 256;
  // Pan 128 is the centre. Towards 255 the left side falls to nothing, and towards 0 the right
  // side does.
  mixsum[0][k] += pan <= 128 ? gl / 128 : (255 - pan) * gl / 16384;
  mixsum[1][k] += pan >= 128 ? gr / 128 : pan * gr / 16384;
}

// Reads the next frames of a stream; the fatal text when the read is too
// large, else nullptr. Frames that are not there end the sample.
static const char *mixstream(mixchannel &c, uint8_t format, int32_t frames, int32_t v) {
  // Counts whole frames from the position and ignores c.pitch, so a stream plays at its own speed.
  const int32_t a = std::min(frames, c.length - static_cast<int32_t>(c.position));
  if (a < 1) return nullptr;
  const int32_t values = a * (c.stereo ? 2 : 1);
  const int32_t bytes = values * (format == SF_ALAW ? 1 : 2);
  if (bytes > MAXSTREAMREAD) return "gs: rl";
  const int32_t got = static_cast<int32_t>(fread(streambytes, 1, static_cast<size_t>(bytes), c.stream));
  int32_t gotvalues = 0;
  if (format == SF_ALAW) {
    for (; gotvalues < got; gotvalues++) streamsamples[gotvalues] = alawtable[streambytes[gotvalues]];
  } else {
    // 16-bit values are stored low byte first; an odd byte at the end is dropped.
    for (; gotvalues < got / 2; gotvalues++)
      streamsamples[gotvalues] = static_cast<int16_t>(streambytes[gotvalues * 2] | streambytes[gotvalues * 2 + 1] << 8);
  }
  const int32_t gotframes = gotvalues / (c.stereo ? 2 : 1);
  for (int32_t k = 0; k < gotframes; k++) {
    const int32_t l = streamsamples[c.stereo ? k * 2 : k], r = streamsamples[c.stereo ? k * 2 + 1 : k];
    mixframe(k, v, c.pan, l, r);
  }
  // A file cut short since it was measured ends here.
  c.position = gotframes < a ? static_cast<float>(c.length) : c.position + a;
  return nullptr;
}

static void mixloaded(mixchannel &c, uint8_t format, int32_t frames, int32_t v) {
  const int32_t last = c.length - 1;
  for (int32_t k = 0; k < frames; k++) {
    const float p = c.position + c.pitch * k;
    const int32_t whole = static_cast<int32_t>(p);
    // Past the end the last frame is repeated until the buffer is full. This relies on a length
    // above 0, which startsample ensures.
    const int32_t i0 = std::clamp(whole, 0, last), i1 = std::clamp(whole + 1, 0, last);
    // The value is blended from two neighbouring frames: position 10.25 takes 0.75 of frame 10 and
    // 0.25 of frame 11.
    const float f = p - static_cast<float>(whole);
    int32_t out[2] = {0, 0};
    for (int ch = 0; ch < (c.stereo ? 2 : 1); ch++)
      out[ch] = static_cast<int32_t>(loadedvalue(c, format, i0, ch) * (1 - f) + loadedvalue(c, format, i1, ch) * f);
    mixframe(k, v, c.pan, out[0], c.stereo ? out[1] : out[0]);
  }
  c.position += c.pitch * static_cast<float>(frames);
}

// Another tune of the random pool, avoiding the one that ended and the last
// ones played; -1 when the pool is empty.
static int32_t nextpooltune(int32_t ended) {
  int32_t pool[MAXSAMPLES], n = 0;
  for (int32_t k = 0; k <= lastsample; k++)
    if (sampletab[k].kind == SK_POOLTUNE) pool[n++] = k;
  if (n == 0) {
    logdebug1("sound_customloop no tune found\n");
    return -1;
  }
  int32_t pick = -1;
  // The number of tries is limited because a small pool may hold nothing but recent tunes; the
  // last pick then stands, repeat or not.
  for (int32_t draw = 0; draw < TUNEDRAWS; draw++) {
    pick = pool[rand() % n];
    if (pick != ended && pick != tunehistory[0] && pick != tunehistory[1] && pick != tunehistory[2]) break;
  }
  logdebug1("sound_customloop %d -> %d (%d,%d,%d)\n", ended, pick, tunehistory[0], tunehistory[1], tunehistory[2]);
  tunehistory[2] = tunehistory[1];
  tunehistory[1] = tunehistory[0];
  tunehistory[0] = ended;
  latesttune = pick;
  return pick;
}

// A channel whose sample has ended: again from the start, the next sample,
// or free. The fatal text for a chain to a sample off the list.
static const char *endofsample(mixchannel &c) {
  // Runs once the buffer has been mixed, so the repeat or the next sample starts with the next
  // buffer.
  if (c.loop) {
    c.position = 0;
    if (c.stream) rewind(c.stream);
    return nullptr;
  }
  const int32_t next = sampletab[c.sample].next;
  int32_t smp = next;
  if (next == NEXT_RANDOMTUNE) smp = nextpooltune(c.sample);
  if (next == NEXT_NONE || smp < 0) {
    freechannel(c);
    return nullptr;
  }
  if (smp > lastsample) return "loop to bad sample nbr";
  logdebug2("sound: looping to another sample, %d\n", smp);
  // Fails for a sample that is not loaded or whose file does not open; the channel is then given
  // up.
  if (!startsample(c, smp)) {
    freechannel(c);
    return nullptr;
  }
  c.sample = smp;
  return nullptr;
}

// Mixes one channel into the sums; the fatal text when something is broken.
static const char *mixchannelframes(mixchannel &c, int32_t frames) {
  const uint8_t format = sampletab[c.sample].format;
  // The volume before this buffer's fade step sets the loudness.
  const int32_t v = static_cast<int32_t>(c.volume * 255);
  const char *fatal = nullptr;
  if (c.stream) {
    fatal = mixstream(c, format, frames, v);
  } else {
    mixloaded(c, format, frames, v);
  }
  if (fatal) return fatal;
  if (c.faderate != 0) {
    // At rate 1 the volume moves by 1 in FADEFRAMES frames; at 0.2 it takes five times as long.
    c.volume += static_cast<float>(frames) * c.faderate / FADEFRAMES;
    if (c.faderate > 0 && c.volume >= c.fadetarget) c.faderate = 0;
    if (c.faderate < 0 && c.volume <= c.fadetarget) {
      freechannel(c);
      // Returns at once, because the freed channel's sample is -1 and endofsample would use it as
      // an index.
      return nullptr;
    }
  }
  if (c.position >= static_cast<float>(c.length)) return endofsample(c);
  return nullptr;
}

void sound_mix(uint8_t *buffer, int32_t bytes) {
  if (bytes >= HUGEFILLBYTES) logdebug1("*** snd_sdl: too big sound chunk\n");
  if (bytes >= MAXFILLBYTES) fatalexit("mix: too large fill");
  // A frame is two 16-bit values, so 4 bytes.
  const int32_t frames = bytes / 4;
  for (int32_t *sum : mixsum) memset(sum, 0, sizeof sum[0] * static_cast<size_t>(frames));
  const char *fatal = nullptr;
  {
    std::lock_guard<std::mutex> hold(mixlock);
    for (int32_t k = 0; k <= lastchan && fatal == nullptr; k++)
      if (mixchan[k].sample >= 0) fatal = mixchannelframes(mixchan[k], frames);
    // Done after the loop, since channels freed along the way leave lastchan as it was.
    shrinklastchan();
  }
  // The lock is free again, so the exit routine cannot wait on it.
  if (fatal) fatalexit(fatal);
  int16_t *out = reinterpret_cast<int16_t *>(buffer);
  for (int32_t k = 0; k < frames; k++) {
    // The sums are wider than the output, so loud mixes are cut off at the limits instead of
    // wrapping round.
    out[k * 2] = static_cast<int16_t>(std::clamp(mixsum[0][k], -32767, 32767));
    out[k * 2 + 1] = static_cast<int16_t>(std::clamp(mixsum[1][k], -32767, 32767));
  }
}
