/*
 * Tests the sound code from sample files up to mixed output. A test writes small files into its
 * data folder, sets up records for them in sampletab, starts them with sound_play, playfx or
 * starttune, and calls the mixer itself to compare exact output values. The channels, the sample
 * list and the settings are globals, so the fixture saves the list, sets a known state and
 * restores the list afterwards. The last tests open SDL's dummy driver instead, where a separate
 * thread calls the mixer.
 */
#include "runtime/sound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/battlestate.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/settings.h"
#include "runtime/sounddevice.h"
#include "runtime/switches.h"
#include "support/testdirs.h"

namespace {

std::string le16(const std::vector<int16_t> &values) {
  std::string bytes;
  for (int16_t v : values) {
    // Low byte first. The cast to unsigned keeps the sign out of the shift: -300 is 0xFED4 and
    // becomes the bytes D4 FE.
    bytes += static_cast<char>(static_cast<uint16_t>(v) & 0xff);
    bytes += static_cast<char>(static_cast<uint16_t>(v) >> 8);
  }
  return bytes;
}

std::vector<int16_t> constant(int n, int16_t v) {
  return std::vector<int16_t>(static_cast<size_t>(n), v);
}

// The left and right output of one buffer of the mixer.
struct mixed {
  std::vector<int16_t> l, r;
};

mixed mixframes(int32_t frames) {
  std::vector<int16_t> buffer(static_cast<size_t>(frames) * 2);
  // A frame is two 16-bit values, left then right, hence 4 bytes a frame.
  sound_mix(reinterpret_cast<uint8_t *>(buffer.data()), frames * 4);
  mixed m;
  for (int32_t k = 0; k < frames; k++) {
    m.l.push_back(buffer[k * 2]);
    m.r.push_back(buffer[k * 2 + 1]);
  }
  return m;
}

// (255 x 64) x s / 256 / 128: a full-volume sample at the centre.
int32_t fullcentre(int32_t s) {
  // Both divisions cut towards zero and their order counts. For 1000: 16,320,000 / 256 = 63,750,
  // then / 128 = 498. The largest product, for -32768, still fits 32 bits.
  return 255 * 64 * s / 256 / 128;
}

// A sample list of its own for every test: the files lie in the test's data
// folder, and the list ends after the records a test sets up.
class SoundTest : public testing::Test {
 protected:
  testdirs dirs;
  std::unique_ptr<sample[]> savedlist{new sample[MAXSAMPLES]};
  int32_t savedlast = lastsample;

  void SetUp() override {
    // sampletab is a global that other tests read too, so the compiled-in records are set aside
    // before the test overwrites them.
    for (int k = 0; k < MAXSAMPLES; k++) savedlist[k] = sampletab[k];
    setdefaultsettings();
    batshow = 1;
    fxvol = 100;
    for (int k = 0; k < MAXSAMPLES; k++) setrecord(k, "xxx", 16, SK_EFFECT, SOUNDRATE, NEXT_NONE);
    // The end mark has to stand before sound_initcommon runs, which looks for it and stops the
    // program when it is missing. With the mark at 10, the last valid sample is 9.
    setrecord(10, "end", -1, -1, -1, -1);
    sound_initcommon(filepath_data);
    soundon = 1;  // no device: the tests drive the mixer themselves
    randomstart = 0;
    // With -1 here and in the history no tune counts as played, which starttune and the random
    // choice of tunes both depend on.
    latesttune = -1;
    for (int32_t &h : tunehistory) h = -1;
  }

  void TearDown() override {
    // The channels are emptied first, so that none still refers to a sample whose data is about to
    // be freed.
    for (int32_t k = 0; k < MAXCHANNELS; k++) mixchan[k].sample = -1;
    lastchan = -1;
    sound_freesamples();
    soundon = 0;
    // The saved list may return only after sound_freesamples, because the records it overwrites
    // hold the pointers to the test's buffers.
    for (int k = 0; k < MAXSAMPLES; k++) sampletab[k] = savedlist[k];
    lastsample = savedlast;
  }

  void setrecord(int k, const char *file, int16_t bits, int16_t kind, int16_t rate, int16_t next) {
    sample &s = sampletab[k];
    // The old buffer has to go before the record is cleared, since clearing drops the pointer to
    // it.
    if (s.data) myfree(s.data);
    s = sample{};
    snprintf(s.file, sizeof s.file, "%s", file);
    s.bits = bits;
    s.kind = kind;
    s.rate = rate;
    s.next = next;
  }

  // A sample record with a file of the given bytes in the data folder.
  void makesample(int k, const std::string &file, const std::string &bytes, int16_t kind = SK_EFFECT,
                  int16_t next = NEXT_NONE, int16_t bits = 16, int16_t rate = SOUNDRATE) {
    writetestfile(std::string(filepath_data) + "/" + file, bytes);
    setrecord(k, file.c_str(), bits, kind, rate, next);
  }

  // The channel a sample plays on, -1 when none.
  static int32_t channelof(int32_t smp) {
    // lastchan is the highest channel in use and -1 when none is, in which case the loop does not
    // run. With several channels on one sample the lowest is returned.
    for (int32_t k = 0; k <= lastchan; k++)
      if (mixchan[k].sample == smp) return k;
    return -1;
  }
};

using MixerTest = SoundTest;

TEST_F(MixerTest, MonoSampleAtFullVolumeGivesHalfItsValueOnBothSides) {
  const int16_t values[] = {1000, -1000, 300, 1, 32767, -32768};
  for (int16_t v : values) {
    SCOPED_TRACE(v);
    makesample(0, "mono.sw", le16(constant(4096, v)));
    sound_play(0, 255, 1);
    mixed m = mixframes(SOUNDBUFFERFRAMES);
    EXPECT_EQ(m.l[0], fullcentre(v));
    EXPECT_EQ(m.r[0], fullcentre(v));
    EXPECT_EQ(m.l[SOUNDBUFFERFRAMES - 1], fullcentre(v));
    // The sample is longer than a buffer and would play on into the next round, so the fixture is
    // taken down and set up again. The framework's own TearDown matches the last SetUp.
    TearDown();
    SetUp();
  }
  EXPECT_EQ(fullcentre(1000), 498);
}

TEST_F(MixerTest, VolumeScalesTheSample) {
  const struct {
    int32_t volume;
    int16_t expected;  // (v x 64) x 1000 / 256 / 128
  } cases[] = {{255, 498}, {200, 390}, {51, 99}, {1, 1}};
  // For volume 200 the steps are 12,800 x 1000 / 256 = 50,000, then / 128 = 390.6, cut to 390.
  // Volume 1 still leaves 1.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.volume);
    makesample(0, "mono.sw", le16(constant(2048, 1000)));
    sound_play(0, c.volume, 1);
    mixed m = mixframes(64);
    EXPECT_EQ(m.l[10], c.expected);
    EXPECT_EQ(m.r[10], c.expected);
    TearDown();
    SetUp();
  }
}

TEST_F(MixerTest, PanMovesTheSoundBetweenTheSides) {
  // g = 63,750 for a sample of 1000 at full volume.
  const struct {
    uint8_t pan;
    int16_t l, r;
  } cases[] = {{0, 498, 0}, {64, 498, 249}, {128, 498, 498}, {192, 245, 498}, {255, 0, 498}};
  // Up to the centre at 128 the left side stays full and the right grows with pan / 128: at 64 it
  // is 63,750 x 64 / 128 / 128 = 249. Beyond it the right is full and the left falls with (255 -
  // pan) / 128: at 192 it is 63,750 x 63 / 128 / 128 = 245.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pan);
    makesample(0, "mono.sw", le16(constant(2048, 1000)));
    sound_play(0, 255, 1);
    mixchan[channelof(0)].pan = c.pan;
    mixed m = mixframes(64);
    EXPECT_EQ(m.l[5], c.l);
    EXPECT_EQ(m.r[5], c.r);
    TearDown();
    SetUp();
  }
}

TEST_F(MixerTest, StereoSamplesKeepTheirSides) {
  std::vector<int16_t> frames;
  for (int k = 0; k < 2048; k++) {
    frames.push_back(1000);
    frames.push_back(-300);
  }
  makesample(0, "both.sw2", le16(frames));
  sound_play(0, 255, 1);
  // The length counts frames, not values: 4096 values make 2048 stereo frames.
  EXPECT_EQ(sampletab[0].length, 2048);
  mixed m = mixframes(64);
  EXPECT_EQ(m.l[3], fullcentre(1000));
  EXPECT_EQ(m.r[3], fullcentre(-300));
}

TEST_F(MixerTest, PitchStepsThroughTheSampleWithInterpolation) {
  std::vector<int16_t> ramp;
  // Steps of 8 make positions between two samples visible: at pitch 0.5, frame 7 lies at 3.5 and
  // must give 28. The highest value, 4095 x 8 = 32,760, still fits 16 bits.
  for (int k = 0; k < 4096; k++) ramp.push_back(static_cast<int16_t>(k * 8));
  const struct {
    float pitch;
    int32_t frame;
    int32_t value;  // the interpolated sample value at that output frame
  } cases[] = {{1.0f, 7, 56}, {0.5f, 7, 28}, {0.5f, 8, 32}, {2.0f, 7, 112}, {0.25f, 3, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pitch);
    makesample(0, "ramp.sw", le16(ramp));
    sound_play(0, 255, c.pitch);
    mixed m = mixframes(SOUNDBUFFERFRAMES);
    EXPECT_EQ(m.l[c.frame], fullcentre(c.value));
    // Even pitch 2 uses just 2048 of the 4096 samples in one buffer, so the channel is still there
    // to be looked at.
    EXPECT_FLOAT_EQ(mixchan[channelof(0)].position, c.pitch * SOUNDBUFFERFRAMES);
    TearDown();
    SetUp();
  }
}

TEST_F(MixerTest, LastFrameRepeatsToTheEndOfTheBufferAndTheChannelIsFreed) {
  std::vector<int16_t> shortsound = constant(10, 200);
  // The last sample differs from the others, so the output shows which one is repeated after the
  // end.
  shortsound[9] = 1000;
  makesample(0, "short.sw", le16(shortsound));
  sound_play(0, 255, 1);
  mixed m = mixframes(SOUNDBUFFERFRAMES);
  EXPECT_EQ(m.l[0], fullcentre(200));
  EXPECT_EQ(m.l[9], fullcentre(1000));
  EXPECT_EQ(m.l[SOUNDBUFFERFRAMES - 1], fullcentre(1000));
  EXPECT_EQ(channelof(0), -1);
  EXPECT_EQ(lastchan, -1);
}

TEST_F(MixerTest, LoudSoundsTogetherClipAtPlusMinus32767) {
  std::vector<int16_t> tune;
  for (int k = 0; k < 4096; k++) {
    tune.push_back(32767);
    tune.push_back(-32768);
  }
  makesample(0, "tune.sw2", le16(tune));
  makesample(1, "loud.sw", le16(constant(4096, 32767)));
  makesample(2, "low.sw", le16(constant(4096, -32768)));
  sound_play(0, 255, 1);
  sound_play(2, 255, 1);
  sound_play(2, 255, 1);
  mixed m = mixframes(64);
  // Left: +16,319 of the tune and -16,320 twice; right: -16,320 three times.
  EXPECT_EQ(m.l[0], 16319 - 2 * 16320);
  EXPECT_EQ(m.r[0], -32767) << "the negative side stops at -32,767 as well";
  for (int k = 0; k < 4; k++) sound_play(1, 255, 1);
  m = mixframes(64);
  // The left sum is now 5 x 16,319 - 2 x 16,320 = 48,955 and is clipped.
  EXPECT_EQ(m.l[0], 32767);
  // The right sum is 16,316, within range, though its negative part alone is -48,960. Clipping
  // while adding would give another value, so the sum has to be kept wide and clipped once at the
  // end.
  EXPECT_EQ(m.r[0], 4 * 16319 - 3 * 16320);
}

TEST_F(MixerTest, FadeOutFromFullVolumeFreesTheChannelAfterAbout105250Frames) {
  makesample(0, "hum.sw", le16(constant(2048, 1000)));
  sound_play(0, 255, 1);
  mixchannel &c = mixchan[channelof(0)];
  // The sample has 2,048 frames, so it must loop to outlast the fade.
  c.loop = 1;
  c.faderate = -0.2f;
  c.fadetarget = 0;
  mixframes(SOUNDBUFFERFRAMES);
  EXPECT_NEAR(c.volume, 1 - SOUNDBUFFERFRAMES * 0.2 / 21050, 1e-6);
  // 105,250 frames are 102.8 buffers of 1,024.
  for (int k = 1; k < 102; k++) mixframes(SOUNDBUFFERFRAMES);
  EXPECT_EQ(channelof(0), 0);
  mixed last = mixframes(SOUNDBUFFERFRAMES);
  EXPECT_GT(last.l[0], 0) << "the buffer that ends the fade is still heard";
  EXPECT_EQ(channelof(0), -1);
}

TEST_F(MixerTest, FadeInStopsWhenTheTargetIsReachedWithoutCuttingBack) {
  makesample(0, "hum.sw", le16(constant(2048, 1000)));
  sound_play(0, 1, 1);
  mixchannel &c = mixchan[channelof(0)];
  c.loop = 1;
  c.faderate = 1.0f;
  c.fadetarget = 0.5f;
  int buffers = 0;
  // The bound of 100 turns a fade that does not end into a failed test instead of a hang.
  while (c.faderate != 0 && buffers < 100) {
    mixframes(SOUNDBUFFERFRAMES);
    buffers++;
  }
  EXPECT_EQ(buffers, 11);  // 0.5 / (1024 / 21050) buffers
  // A buffer adds 1024 / 21,050 = 0.0486 to the starting 1/255: about 0.490 after ten and 0.539
  // after eleven. The volume keeps that small excess over the target.
  EXPECT_GT(c.volume, 0.5f);
  EXPECT_EQ(channelof(0), 0);
}

TEST_F(MixerTest, The129thSoundPlaysNothing) {
  makesample(0, "hum.sw", le16(constant(2048, 10)));
  for (int k = 0; k < MAXCHANNELS; k++) sound_play(0, 255, 1);
  EXPECT_EQ(lastchan, MAXCHANNELS - 1);
  sound_play(0, 255, 1);
  // With all channels taken the request is dropped, and lastchan must not run past the end of the
  // array.
  EXPECT_EQ(lastchan, MAXCHANNELS - 1);
  for (int k = 0; k < MAXCHANNELS; k++) EXPECT_EQ(mixchan[k].sample, 0);
}

TEST_F(MixerTest, FreedChannelsAreTakenAgainFromTheLowest) {
  makesample(0, "a.sw", le16(constant(2048, 10)));
  makesample(1, "b.sw", le16(constant(2048, 10)));
  sound_play(0, 255, 1);
  sound_play(1, 255, 1);
  sound_play(0, 255, 1);
  changesample(1, (std::string(filepath_data) + "/a.sw").c_str());  // frees sample 1's channel
  EXPECT_EQ(mixchan[1].sample, -1);
  // Channel 2 is still playing, so lastchan stays at 2 and leaves a gap below it, which the next
  // sound has to fill.
  EXPECT_EQ(lastchan, 2);
  sound_play(0, 255, 1);
  EXPECT_EQ(mixchan[1].sample, 0);
}

TEST_F(MixerTest, AnEndedSampleContinuesWithItsSuccessor) {
  makesample(0, "first.sw", le16(constant(100, 100)), SK_NAMEDTUNE, 1);
  makesample(1, "second.sw", le16(constant(5000, 2000)), SK_NAMEDTUNE, NEXT_NONE);
  sound_play(0, 255, 1);
  EXPECT_EQ(sampletab[1].loaded, SL_MEMORY) << "the successor is fetched with its predecessor";
  mixframes(SOUNDBUFFERFRAMES);
  const int32_t ch = channelof(1);
  ASSERT_EQ(ch, 0);
  // The successor takes over the same channel but starts with the next buffer: its position is
  // still 0 after the one in which the first sample ended.
  EXPECT_FLOAT_EQ(mixchan[ch].position, 0);
  mixed m = mixframes(16);
  EXPECT_EQ(m.l[0], fullcentre(2000));
}

TEST_F(MixerTest, ARandomTuneAvoidsTheEndedTuneAndTheLastThree) {
  for (int k = 1; k <= 6; k++) makesample(k, "tune" + std::to_string(k) + ".sw", le16(constant(64, 5)), SK_POOLTUNE,
                                          NEXT_RANDOMTUNE);
  // A named tune also leads to a random one but must not be drawn itself, as the check for 5 or 6
  // below confirms.
  makesample(0, "named.sw", le16(constant(64, 5)), SK_NAMEDTUNE, NEXT_RANDOMTUNE);
  for (unsigned seed = 0; seed < 50; seed++) {
    SCOPED_TRACE(seed);
    srand(seed);
    tunehistory[0] = 2;
    tunehistory[1] = 3;
    tunehistory[2] = 4;
    sound_play(1, 255, 1);
    mixframes(SOUNDBUFFERFRAMES);
    const int32_t now = mixchan[0].sample;
    // Tune 1 has just ended and 2, 3 and 4 are in the history, so of the six pool tunes 5 and 6
    // remain.
    EXPECT_TRUE(now == 5 || now == 6) << now;
    EXPECT_EQ(latesttune.load(), now);
    // The ended tune enters at the front and the oldest entry, 4, drops out.
    EXPECT_EQ(tunehistory[0], 1);
    EXPECT_EQ(tunehistory[1], 2);
    EXPECT_EQ(tunehistory[2], 3);
    // The new tune would play on, so its channel is cleared by hand and the next round starts on
    // channel 0 again.
    mixchan[0].sample = -1;
    lastchan = -1;
  }
}

TEST_F(MixerTest, WithFourPoolTunesTheHundredthDrawIsTakenAsItFalls) {
  for (int k = 1; k <= 4; k++) makesample(k, "tune" + std::to_string(k) + ".sw", le16(constant(64, 5)), SK_POOLTUNE,
                                          NEXT_RANDOMTUNE);
  tunehistory[0] = 2;
  tunehistory[1] = 3;
  tunehistory[2] = 4;
  sound_play(1, 255, 1);
  mixframes(SOUNDBUFFERFRAMES);
  const int32_t now = mixchan[0].sample;
  // The ended tune and the history together cover the whole pool, so no draw can meet the rule.
  // The search has to give up and accept one of the four.
  EXPECT_GE(now, 1);
  EXPECT_LE(now, 4);
  EXPECT_EQ(tunehistory[0], 1);
}

TEST_F(MixerTest, StreamedSamplesPlayFromTheFileAtTheirOwnSpeed) {
  std::vector<int16_t> ramp;
  // The modulus keeps the ramp within 16 bits over its 130,000 samples.
  for (int k = 0; k < 130000; k++) ramp.push_back(static_cast<int16_t>(k % 20000));
  makesample(0, "long.sw", le16(ramp));
  sound_play(0, 255, 2.0f);
  EXPECT_EQ(sampletab[0].loaded, SL_STREAM);
  EXPECT_EQ(sampletab[0].length, 130000);
  mixed m = mixframes(SOUNDBUFFERFRAMES);
  EXPECT_EQ(m.l[100], fullcentre(100)) << "a stream ignores the pitch";
  m = mixframes(SOUNDBUFFERFRAMES);
  // The second buffer goes on at sample 1024; had the pitch of 2 counted, it would begin at 2048.
  EXPECT_EQ(m.l[0], fullcentre(1024));
}

TEST_F(MixerTest, AStreamThatEndsInsideABufferLeavesTheRestSilent) {
  std::vector<int16_t> tail = constant(125000, 700);
  makesample(0, "long.sw", le16(tail));
  sound_play(0, 255, 1);
  mixchan[0].position = 125000 - 10;
  // The position and the file's own offset have to move together: the one tells how much is left,
  // the other what is read next. A mono frame takes 2 bytes.
  fseek(mixchan[0].stream, (125000 - 10) * 2, SEEK_SET);
  mixed m = mixframes(64);
  EXPECT_EQ(m.l[9], fullcentre(700));
  // Unlike a sample held in memory, a stream does not repeat its last frame.
  EXPECT_EQ(m.l[10], 0);
  EXPECT_EQ(channelof(0), -1);
}

TEST_F(MixerTest, TooLargeRequestsAreFatal) {
  std::vector<uint8_t> buffer(MAXFILLBYTES);
  // The limit itself is already too large. The call dies in the death test's child process, so the
  // test can go on with the same buffer.
  EXPECT_DEATH(sound_mix(buffer.data(), MAXFILLBYTES), "Något gick fel\nmix: too large fill\n");
  makesample(0, "hum.sw", le16(constant(2048, 1)));
  sound_play(0, 255, 1);
  sound_mix(buffer.data(), MAXFILLBYTES - 4);  // the largest request mixes
  EXPECT_EQ(channelof(0), -1);
}

TEST_F(MixerTest, AChainToASampleOffTheListIsFatal) {
  // Sample 12 lies past the end of the list, though its file is there.
  makesample(12, "after.sw", le16(constant(10, 100)));
  makesample(0, "first.sw", le16(constant(10, 100)), SK_EFFECT, 12);
  sound_play(0, 255, 1);
  // sound_play lets the bad successor pass; the number is checked when the first sample ends
  // inside the mixer, here after 10 of 64 frames.
  EXPECT_DEATH(mixframes(64), "loop to bad sample nbr");
}

TEST(Sound, ALawExpandsByTheStandardTable) {
  const struct {
    uint8_t code;
    int16_t value;
  } cases[] = {{0xd5, 8}, {0x55, -8}, {0xaa, 32256}, {0x2a, -32256}, {0x80, 5504}, {0x00, -5504}};
  // A-law inverts every other bit and uses the top bit for the sign, set for positive. 0x80 XOR
  // 0x55 is 0xD5, segment 5 and step 5, which gives (5 x 16 + 8 + 256) x 16 = 5504.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(alaw2linear(c.code), c.value);
  }
}

TEST_F(SoundTest, FetchReadsEachFileKind) {
  // 44 bytes of header, then 4 + 96 = 100 bytes of sound, the 50 samples expected below.
  std::string riff = "RIFF" + std::string(40, 'x') + le16({1234, 5}) + std::string(96, '\0');
  const struct {
    const char *file;
    std::string bytes;
    int16_t bits, rate;
    uint8_t loaded, format, stereo;
    int32_t length;
  } cases[] = {
      {"a.sw", std::string(200, '\1'), 16, SOUNDRATE, SL_MEMORY, SF_S16, 0, 100},
      {"a.sw2", std::string(200, '\1'), 16, SOUNDRATE, SL_MEMORY, SF_S16, 1, 50},
      {"a.al", std::string(200, '\1'), 16, SOUNDRATE, SL_MEMORY, SF_ALAW, 0, 200},
      {"a.al2", std::string(200, '\1'), 16, SOUNDRATE, SL_MEMORY, SF_ALAW, 1, 100},
      {"a.smp", std::string(200, '\1'), 8, 11025, SL_MEMORY, SF_S16, 0, 400},
      {"b.smp", std::string(200, '\1'), 8, 16000, SL_MEMORY, SF_S16, 0, 200},
      {"a.wav", riff, 16, SOUNDRATE, SL_MEMORY, SF_S16, 0, 50},
      {"big.sw", std::string(300000, '\1'), 16, SOUNDRATE, SL_STREAM, SF_S16, 0, 150000},
      {"big.al2", std::string(300000, '\1'), 16, SOUNDRATE, SL_STREAM, SF_ALAW, 1, 150000},
      {"big.smp", std::string(300000, '\1'), 8, 22050, SL_MEMORY, SF_S16, 0, 300000},
  };
  // The ending of the name decides the format and the number of sides. The 200 bytes at 8 bits and
  // 11025 become 400 samples by widening and doubling, while at 16000 they stay 200. The large
  // 8-bit file is held in memory where the other large ones are streamed.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    makesample(0, c.file, c.bytes, SK_EFFECT, NEXT_NONE, c.bits, c.rate);
    sound_fetch(0, 1);
    const sample &s = sampletab[0];
    EXPECT_EQ(s.loaded, c.loaded);
    EXPECT_EQ(s.format, c.format);
    EXPECT_EQ(s.stereo, c.stereo);
    EXPECT_EQ(s.length, c.length);
    sound_freesamples();
  }
}

TEST_F(SoundTest, EightBitSamplesWidenAndLowRatesDouble) {
  makesample(0, "low.smp", std::string("\x01\xff\x7f", 3), SK_EFFECT, NEXT_NONE, 8, 11025);
  sound_fetch(0, 0);
  const int16_t *d = static_cast<const int16_t *>(sampletab[0].data);
  // The bytes are signed and scaled by 256, so 0xff is -1 and becomes -256. Each value then
  // appears twice because of the low rate.
  const int16_t expected[] = {256, 256, -256, -256, 32512, 32512};
  for (int k = 0; k < 6; k++) EXPECT_EQ(d[k], expected[k]) << k;
}

TEST_F(SoundTest, AnEightBitSampleRecordedAt11025PlaysAtItsRecordedSpeed) {
  makesample(0, "low.smp", std::string(1000, '\x10'), SK_EFFECT, NEXT_NONE, 8, 11025);
  sound_play(0, 255, 1);
  // 1,000 recorded samples last 1,000 / 11,025 s: 2,000 output frames.
  mixframes(SOUNDBUFFERFRAMES);
  EXPECT_EQ(channelof(0), 0);
  // 1024 + 975 = 1999 frames, one short of the end, so the single frame mixed below has to free
  // the channel.
  mixframes(975);
  EXPECT_EQ(channelof(0), 0);
  mixframes(1);
  EXPECT_EQ(channelof(0), -1);
}

TEST_F(SoundTest, WavHeadersAreSkipped) {
  makesample(0, "a.wav", "RIFF" + std::string(40, 'x') + le16({1234, 5}) + std::string(6, '\0'));
  sound_fetch(0, 0);
  EXPECT_EQ(static_cast<const int16_t *>(sampletab[0].data)[0], 1234);
  // Behind the 44 bytes of header just 5 remain, which is refused; the first file has 10 there and
  // loads.
  makesample(1, "short.wav", "RIFF" + std::string(45, 'x'));
  EXPECT_DEATH(sound_fetch(1, 0), "rif sample to short");
}

TEST_F(SoundTest, MissingOrEmptyFilesAreFatal) {
  // The record is set without makesample, so that no file is written for it.
  setrecord(0, "nothere.sw", 16, SK_EFFECT, SOUNDRATE, NEXT_NONE);
  const std::string path = std::string(filepath_data) + "/nothere.sw";
  EXPECT_DEATH(sound_fetch(0, 0), "cannot load sound file '" + path + "'");
  makesample(1, "empty.sw", "");
  EXPECT_DEATH(sound_fetch(1, 0), "cannot load sound file");
}

TEST_F(SoundTest, BadSampleNumbersAreFatal) {
  EXPECT_DEATH(sound_play(MAXSAMPLES, 255, 1), "bad smpnr 250");
  EXPECT_DEATH(sound_play(-1, 255, 1), "bad smpnr -1");
}

TEST_F(SoundTest, AListWithoutItsEndIsFatal) {
  // The other records are named xxx, so spoiling this name leaves the search without an end mark
  // in the whole list.
  sampletab[10].file[0] = 'x';
  EXPECT_DEATH(sound_initcommon(filepath_data), "end sample not found");
}

TEST_F(SoundTest, StartUpFindsTheEndOfTheCompiledInList) {
  // TearDown brings back the compiled-in list, which the search for the end must then run on.
  TearDown();
  sound_initcommon(filepath_data);
  EXPECT_EQ(lastsample, 168);
  EXPECT_STREQ(sampletab[169].file, "end");
  for (int k = 0; k <= lastsample; k++) {
    SCOPED_TRACE(sampletab[k].file);
    const sample &s = sampletab[k];
    EXPECT_TRUE(s.kind >= SK_EFFECT && s.kind <= SK_FIXEDPITCH);
    EXPECT_TRUE(s.next == NEXT_NONE || s.next == NEXT_RANDOMTUNE || (s.next >= 0 && s.next <= lastsample));
    EXPECT_TRUE(s.bits == 8 || s.bits == 16);
    if (s.kind == SK_NAMEDTUNE || s.kind == SK_POOLTUNE) {
      // A tune has to lead on to a random one, or the music would stop when it ends.
      EXPECT_EQ(s.next, NEXT_RANDOMTUNE);
    }
  }
  // The numbers other parts of the game play.
  EXPECT_STREQ(sampletab[6].file, "game_highlight.sw");
  EXPECT_STREQ(sampletab[45].file, "earth.smp");
  EXPECT_STREQ(sampletab[84].file, "hit_impact.sw");
  EXPECT_EQ(sampletab[161].kind, SK_NAMEDTUNE);
  // Sets the fixture up again for the TearDown that the framework still calls.
  SetUp();
}

TEST_F(SoundTest, PlayfxSetsVolumeFromTheEffectsVolumeAndAdjustment) {
  makesample(0, "fx.sw", le16(constant(2048, 1)), SK_FIXEDPITCH);
  const struct {
    int32_t fxvol, adjust, volume;
  } cases[] = {{90, 0, 229},        {90, -50, 114},         {100, 0, 255}, {90, 100, 255},
               {100, -100, 0},      {40, 10, 112},          {60, 150000, 255}, {100, INT32_MAX, 255},
               {100, INT32_MIN, 0}, {60, -150000, 0}};
  // The adjustment is a percentage of the set volume, not added to it: 90 with -50 is 45 percent,
  // and 255 x 0.45 is cut to 114. Results are held within 0 to 255, even for the extreme
  // adjustments.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.adjust);
    fxvol = c.fxvol;
    playfx(0, c.adjust);
    if (c.volume == 0) {
      // At volume 0 no channel is taken.
      EXPECT_EQ(channelof(0), -1);
    } else {
      ASSERT_EQ(channelof(0), 0);
      EXPECT_FLOAT_EQ(mixchan[0].volume, c.volume / 255.0f);
      EXPECT_FLOAT_EQ(mixchan[0].pitch, 1.0f);
    }
    mixchan[0].sample = -1;
    lastchan = -1;
  }
}

TEST_F(SoundTest, PlayfxPitchSpreadDependsOnTheKind) {
  const struct {
    int16_t kind;
    int32_t spread;
    float lo, hi;
  } cases[] = {
      {SK_EFFECT, 3, 0.985f, 1.015f},  {SK_FINEPITCH, 3, 0.9985f, 1.0015f}, {SK_FIXEDPITCH, 3, 1.0f, 1.0f},
      {SK_EFFECT, 0, 1.0f, 1.0f},      {SK_EFFECT, 200, 0.25f, 2.0f},
  };
  // A spread of 3 means 3 x 0.005 either way for an effect and 3 x 0.0005 for the fine kind. At
  // 200 the range would reach down to 0, so the lower bound of 0.25 comes into play.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " spread " << c.spread);
    makesample(0, "fx.sw", le16(constant(2048, 1)), c.kind);
    randpitch = c.spread;
    // Both start outside the possible range, so the first pitch replaces them.
    float lowest = 10, highest = 0;
    for (int k = 0; k < 200; k++) {
      playfx(0, 0);
      lowest = std::min(lowest, mixchan[0].pitch);
      highest = std::max(highest, mixchan[0].pitch);
      mixchan[0].sample = -1;
      lastchan = -1;
    }
    EXPECT_GE(lowest, c.lo);
    EXPECT_LE(highest, c.hi);
    if (c.spread == 200) {
      EXPECT_FLOAT_EQ(lowest, 0.25f) << "the pitch is kept at 0.25 or more";
    }
  }
}

TEST_F(SoundTest, PlayfxDoesNothingWhenSilencedOrOffTheList) {
  makesample(0, "fx.sw", le16(constant(2048, 1)));
  batshow = 0;
  playfx(0, 0);
  // Each switch is turned back on before the next is tried, so that one cause at a time keeps the
  // effect silent.
  batshow = 1;
  sounddevice = 0;
  playfx(0, 0);
  sounddevice = 1;
  playfx(-1, 0);
  playfx(lastsample + 1, 0);
  EXPECT_EQ(lastchan, -1);
  soundon = 0;
  playfx(0, 0);
  EXPECT_EQ(lastchan, -1);
}

TEST_F(SoundTest, StarttuneFadesTheOldOutAndTheNewIn) {
  makesample(0, "fx.sw", le16(constant(9000, 1)));
  makesample(1, "tune1.sw2", le16(constant(9000, 1)), SK_NAMEDTUNE, NEXT_RANDOMTUNE);
  makesample(2, "tune2.sw2", le16(constant(9000, 1)), SK_NAMEDTUNE, NEXT_RANDOMTUNE);
  musicvol = 50;
  sound_play(0, 255, 1);
  starttune(1, 0);
  EXPECT_FLOAT_EQ(mixchan[0].faderate, -0.2f) << "effects fade out too";
  EXPECT_FLOAT_EQ(mixchan[0].fadetarget, 0);
  const int32_t ch = channelof(1);
  ASSERT_GE(ch, 0);
  EXPECT_FLOAT_EQ(mixchan[ch].volume, 1 / 255.0f);
  EXPECT_FLOAT_EQ(mixchan[ch].faderate, 1.0f) << "the first tune of the run comes in fast";
  // A music volume of 50 percent gives 255 / 2, cut to 127.
  EXPECT_FLOAT_EQ(mixchan[ch].fadetarget, 127 / 255.0f);
  EXPECT_EQ(latesttune.load(), 1);

  starttune(1, 0);
  EXPECT_EQ(channelof(1), ch) << "the latest tune is not restarted without force";
  EXPECT_FLOAT_EQ(mixchan[ch].faderate, 1.0f);

  // A volume well above the start value makes a restart visible; otherwise the forced call could
  // not be told from one that did nothing.
  mixchan[ch].volume = 0.4f;
  starttune(1, 1);
  const int32_t again = channelof(1);
  ASSERT_GE(again, 0);
  EXPECT_FLOAT_EQ(mixchan[again].volume, 1 / 255.0f) << "forced, it starts again with a fade-in";
  EXPECT_FLOAT_EQ(mixchan[again].faderate, 0.2f);

  starttune(2, 0);
  EXPECT_FLOAT_EQ(mixchan[again].faderate, -0.2f);
  EXPECT_EQ(latesttune.load(), 2);
}

TEST_F(SoundTest, StarttuneDoesNothingWithoutMusic) {
  makesample(1, "tune1.sw2", le16(constant(9000, 1)), SK_NAMEDTUNE, NEXT_RANDOMTUNE);
  musicvol = 0;
  starttune(1, 1);
  // With the music on again it is the number alone, one below the list and one past it, that stops
  // the call, although it is forced.
  musicvol = 100;
  starttune(-1, 1);
  starttune(lastsample + 1, 1);
  EXPECT_EQ(lastchan, -1);
  EXPECT_EQ(latesttune.load(), -1);
}

TEST_F(SoundTest, ChangesampleGivesASampleAnotherFile) {
  makesample(0, "old.sw", le16(constant(2048, 100)));
  const std::string newfile = std::string(filepath_data) + "/new.sw";
  writetestfile(newfile, le16(constant(2048, 3000)));
  sound_play(0, 255, 1);
  changesample(0, newfile.c_str());
  EXPECT_EQ(lastchan, -1) << "the old sound stops";
  // The new file is not read yet; the next sound_play fetches it.
  EXPECT_EQ(sampletab[0].loaded, SL_NO);
  EXPECT_STREQ(sampletab[0].file, newfile.c_str());
  sound_play(0, 255, 1);
  EXPECT_EQ(mixframes(8).l[0], fullcentre(3000));

  // The list ended at 9. Changing 20 makes that the last sample, and the end mark moves on to 21.
  changesample(20, newfile.c_str());
  EXPECT_EQ(lastsample, 20) << "a number past the list grows it";
  EXPECT_STREQ(sampletab[21].file, "end");
}

TEST_F(SoundTest, ChangesampleWarnsAboutBadNumbersAndMissingFiles) {
  const std::string file = std::string(filepath_data) + "/x.sw";
  writetestfile(file, "ab");
  testing::internal::CaptureStderr();
  // 249 is the last slot of the 250, and the end mark needs the one after the sample, so this
  // number is refused.
  changesample(249, file.c_str());
  changesample(3, "/no/such/file.sw");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "sound: changesample bad smpnr 249\nsound: sample '/no/such/file.sw' not found\n");
  EXPECT_STREQ(sampletab[3].file, "xxx");
}

TEST(Sound, DeviceSwitchesSelectTheDriverTheyName) {
  const struct {
    const char *sw;
    const char *driver;
  } cases[] = {
      {"--defsound", nullptr}, {"--arts", "arts"}, {"--oss", "dsp"},       {"--pulseaudio", "pulseaudio"},
      {"--jack", "jack"},      {"--alsa", "alsa"}, {"--portaudio", nullptr}, {"--sdlsound", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sw);
    setdefaultsettings();
    parseswitch(c.sw);
    const char *driver = audiodrivername(sounddevice);
    if (c.driver) {
      EXPECT_STREQ(driver, c.driver);
    } else {
      EXPECT_EQ(driver, nullptr);
    }
  }
  // 99 is the device number the fixture below uses to get SDL's dummy driver.
  EXPECT_STREQ(audiodrivername(99), "dummy");
  setdefaultsettings();
}

// The device tests open the platform's dummy driver, whose thread calls the
// mixer as a real device would.
class SoundDeviceTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // The base fixture pretends that sound is on; here sound_init has to turn it on itself.
    soundon = 0;
    sounddevice = 99;
  }
  void TearDown() override {
    // The device is closed first, because its thread works on the same channels and records that
    // the base TearDown clears.
    sound_deinit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    exithook_sound = nullptr;
    SoundTest::TearDown();
  }
  // Waits until the channels are empty; false when they never were.
  static bool waitsilent() {
    // Waits at most 400 x 10 ms = 4 seconds, so a callback that does not run fails the test rather
    // than blocking it.
    for (int k = 0; k < 400 && lastchan >= 0; k++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return lastchan < 0;
  }
};

TEST_F(SoundDeviceTest, PlaysThroughTheDummyDriver) {
  makesample(0, "beep.sw", le16(constant(2000, 1000)));
  sound_init();
  ASSERT_EQ(soundon, 1);
  EXPECT_EQ(randomstart, 1);
  EXPECT_NE(exithook_sound, nullptr);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  sound_play(0, 255, 1);
  EXPECT_TRUE(waitsilent()) << "the device's thread mixed the sample to its end";
  sound_deinit();
  EXPECT_EQ(soundon, 0);
  EXPECT_EQ(sampletab[0].loaded, SL_NO);
  EXPECT_EQ(sampletab[0].data, nullptr);
}

TEST_F(SoundDeviceTest, ExitWithTheDeviceOpenClosesItAndEndsNormally) {
  makesample(0, "beep.sw", le16(constant(200000, 1000)));
  EXPECT_EXIT(
      {
        sound_init();
        sound_play(0, 255, 1);
        fatalexit("");
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(SoundDeviceTest, AFatalErrorInsideTheCallbackEndsTheProgramWithoutHanging) {
  // The child process starts the test program anew instead of merely forking, which suits code
  // that starts threads of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makesample(12, "after.sw", le16(constant(10, 100)));
  makesample(0, "first.sw", le16(constant(10, 100)), SK_EFFECT, 12);
  EXPECT_DEATH(
      {
        sound_init();
        sound_play(0, 255, 1);
        std::this_thread::sleep_for(std::chrono::seconds(20));
      },
      "loop to bad sample nbr");
}

}  // namespace
