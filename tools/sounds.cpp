/*
 * Turns the game's sample list into finished sound files by synthesis, without recorded input.
 * soundfiles walks sampletab; a stereo suffix sends the name to tune, other names go to effect,
 * which shapes a sound with the voice that voiceof finds. Both return samples as doubles at RATE,
 * stereo ones interleaved, and encode packs them by file suffix and record bits. Random choices
 * come from a generator seeded with the name's hash, so renaming a file can change how it sounds.
 */
#include "sounds.h"

#include <cmath>
#include <cstring>

#include "paint.h"
#include "runtime/sound.h"

namespace {

constexpr double PI = 3.14159265358979;
// Both effect and tune mix at this rate; encode may thin an 8-bit record to a lower rate of its
// own.
constexpr int32_t RATE = SOUNDRATE;
constexpr double TUNESECONDS = 4.0;
constexpr const char *PLACEHOLDER = "xxx";
constexpr const char *LISTEND = "end";

// The voice of an effect: a tone (with a pitch sweep and some overtones), a
// share of noise, and an envelope.
struct voice {
  // The sweep is a ratio of pitches: 0.5 ends an octave below the start, 2.0 an octave above, and
  // 1.0 holds the pitch.
  double freq, sweep;       // start frequency and its factor at the end
  double noise;             // 0 pure tone .. 1 pure noise
  double attack, length;    // seconds
  double overtones;         // 0 sine .. 1 bright
  double tremolo;           // amplitude wobble per second, 0 none
};

struct voicerule {
  const char *word;
  voice v;
};

// The first rule whose word is in the file name shapes the sound.
const voicerule RULES[] = {
    {"sword", {900, 0.7, 0.35, 0.002, 0.35, 0.9, 0}},   {"axe", {500, 0.6, 0.5, 0.002, 0.3, 0.6, 0}},
    {"mace", {200, 0.5, 0.6, 0.002, 0.3, 0.3, 0}},      {"spear", {400, 0.8, 0.5, 0.01, 0.25, 0.4, 0}},
    {"bow", {300, 1.6, 0.2, 0.001, 0.3, 0.5, 30}},     {"arrow", {700, 0.6, 0.6, 0.001, 0.15, 0.3, 0}},
    {"bolt", {600, 0.5, 0.6, 0.001, 0.15, 0.3, 0}},    {"sling", {250, 2.0, 0.4, 0.01, 0.25, 0.2, 0}},
    {"stone", {150, 0.6, 0.7, 0.001, 0.25, 0.2, 0}},   {"shield", {350, 0.8, 0.4, 0.001, 0.3, 0.8, 0}},
    {"armour", {650, 0.8, 0.4, 0.001, 0.25, 0.9, 0}},  {"hit", {220, 0.5, 0.6, 0.001, 0.2, 0.4, 0}},
    {"death", {180, 0.4, 0.3, 0.02, 0.7, 0.5, 6}},     {"scream", {900, 0.6, 0.2, 0.02, 0.6, 0.7, 12}},
    {"roar", {110, 0.7, 0.5, 0.05, 0.9, 0.7, 18}},     {"growl", {90, 0.9, 0.5, 0.05, 0.7, 0.6, 25}},
    {"howl", {400, 1.4, 0.1, 0.1, 1.0, 0.3, 5}},       {"hiss", {2000, 1.0, 0.95, 0.05, 0.6, 0.1, 0}},
    {"neigh", {600, 0.7, 0.2, 0.03, 0.7, 0.6, 14}},    {"caw", {800, 0.8, 0.3, 0.01, 0.3, 0.8, 20}},
    {"bite", {300, 0.5, 0.7, 0.001, 0.15, 0.3, 0}},    {"claw", {1200, 0.5, 0.8, 0.001, 0.2, 0.2, 0}},
    {"sting", {1500, 0.6, 0.4, 0.001, 0.15, 0.5, 0}},  {"wings", {120, 1.0, 0.9, 0.05, 0.6, 0.1, 8}},
    {"explosion", {60, 0.5, 0.9, 0.002, 1.0, 0.2, 0}}, {"fireball", {120, 0.6, 0.8, 0.05, 0.8, 0.2, 0}},
    {"lightning", {3000, 0.2, 0.9, 0.001, 0.5, 0.2, 0}}, {"thunder", {50, 0.6, 0.9, 0.01, 1.2, 0.1, 3}},
    {"frost", {2500, 0.5, 0.6, 0.01, 0.6, 0.9, 0}},    {"lava", {80, 0.9, 0.8, 0.1, 0.9, 0.2, 4}},
    {"splash", {400, 0.5, 0.9, 0.005, 0.5, 0.1, 0}},   {"wind", {300, 1.2, 0.95, 0.2, 1.0, 0.1, 1}},
    {"storm", {200, 0.8, 0.95, 0.1, 1.2, 0.1, 2}},     {"rain", {800, 1.0, 0.97, 0.05, 0.8, 0.1, 0}},
    {"quake", {40, 0.8, 0.8, 0.05, 1.0, 0.2, 7}},      {"earth", {70, 0.8, 0.8, 0.02, 0.7, 0.2, 5}},
    {"heal", {520, 1.5, 0.05, 0.05, 0.8, 0.3, 6}},     {"holy", {660, 1.0, 0.0, 0.1, 1.0, 0.4, 4}},
    {"curse", {300, 0.5, 0.2, 0.05, 0.8, 0.8, 9}},     {"unholy", {140, 0.7, 0.3, 0.1, 0.9, 0.9, 5}},
    {"summon", {200, 2.5, 0.2, 0.1, 1.0, 0.5, 8}},     {"teleport", {400, 3.0, 0.1, 0.02, 0.6, 0.4, 20}},
    {"portal", {250, 2.0, 0.2, 0.1, 0.9, 0.5, 10}},    {"magic", {700, 1.8, 0.1, 0.01, 0.5, 0.4, 15}},
    {"enchant", {880, 1.3, 0.05, 0.05, 0.7, 0.3, 7}},  {"dispel", {900, 0.4, 0.3, 0.01, 0.5, 0.4, 0}},
    {"ritual", {220, 1.2, 0.05, 0.2, 1.0, 0.6, 3}},    {"chant", {180, 1.0, 0.05, 0.1, 1.0, 0.7, 5}},
    {"ghost", {500, 0.7, 0.2, 0.2, 1.0, 0.2, 3}},      {"whisper", {1800, 1.0, 0.9, 0.1, 0.7, 0.1, 6}},
    {"laugh", {300, 1.1, 0.2, 0.01, 0.7, 0.6, 9}},     {"bones", {900, 0.8, 0.7, 0.001, 0.3, 0.4, 25}},
    {"raise", {150, 1.8, 0.4, 0.1, 0.9, 0.5, 4}},      {"poison", {250, 0.7, 0.6, 0.05, 0.6, 0.3, 12}},
    {"acid", {1500, 0.6, 0.9, 0.02, 0.5, 0.1, 30}},    {"web", {700, 0.9, 0.6, 0.01, 0.3, 0.2, 40}},
    {"transform", {300, 2.2, 0.3, 0.05, 0.8, 0.5, 12}}, {"bell", {880, 1.0, 0.0, 0.001, 1.0, 0.9, 0}},
    {"gong", {110, 1.0, 0.05, 0.001, 1.2, 0.9, 2}},    {"chime", {1320, 1.0, 0.0, 0.001, 0.8, 0.7, 0}},
    {"horn", {220, 1.02, 0.05, 0.05, 0.9, 0.8, 0}},    {"trumpet", {440, 1.0, 0.05, 0.03, 0.7, 1.0, 5}},
    {"drum", {90, 0.7, 0.4, 0.001, 0.4, 0.2, 0}},      {"march", {100, 0.8, 0.5, 0.001, 0.6, 0.2, 6}},
    {"cheer", {600, 1.1, 0.7, 0.05, 0.9, 0.4, 10}},    {"victory", {523, 1.5, 0.0, 0.02, 1.0, 0.6, 0}},
    {"defeat", {330, 0.5, 0.05, 0.02, 1.0, 0.6, 0}},   {"flee", {700, 0.6, 0.6, 0.01, 0.5, 0.3, 12}},
    {"coins", {2200, 1.0, 0.3, 0.001, 0.3, 0.9, 35}},  {"treasure", {1760, 1.2, 0.1, 0.001, 0.6, 0.8, 25}},
    {"purchase", {1100, 1.2, 0.2, 0.001, 0.3, 0.8, 20}}, {"gold", {2000, 1.0, 0.3, 0.001, 0.4, 0.9, 30}},
    {"click", {2000, 0.8, 0.3, 0.0005, 0.03, 0.3, 0}}, {"tick", {3000, 1.0, 0.2, 0.0005, 0.02, 0.2, 0}},
    {"select", {1200, 1.3, 0.1, 0.001, 0.08, 0.4, 0}}, {"page", {3000, 0.7, 0.9, 0.005, 0.12, 0.1, 0}},
    {"scroll", {2500, 0.8, 0.9, 0.01, 0.2, 0.1, 0}},   {"book", {400, 0.6, 0.8, 0.002, 0.2, 0.1, 0}},
    {"open", {300, 1.4, 0.4, 0.01, 0.3, 0.3, 0}},      {"close", {300, 0.7, 0.4, 0.002, 0.2, 0.3, 0}},
    {"door", {150, 0.8, 0.5, 0.01, 0.4, 0.4, 5}},      {"gate", {100, 0.8, 0.6, 0.02, 0.7, 0.5, 3}},
    {"alarm", {900, 1.0, 0.0, 0.001, 0.6, 0.8, 8}},    {"error", {200, 1.0, 0.1, 0.001, 0.25, 0.9, 0}},
    {"fail", {300, 0.6, 0.1, 0.001, 0.3, 0.7, 0}},     {"blocked", {160, 1.0, 0.2, 0.001, 0.2, 0.8, 0}},
    {"message", {988, 1.0, 0.0, 0.001, 0.3, 0.4, 0}},  {"newturn", {660, 1.25, 0.0, 0.005, 0.5, 0.5, 0}},
    {"timer", {1000, 1.0, 0.1, 0.001, 0.1, 0.5, 0}},   {"timeup", {500, 0.5, 0.1, 0.001, 0.6, 0.8, 4}},
    {"highlight", {1400, 1.3, 0.05, 0.001, 0.2, 0.3, 0}}, {"forge", {800, 0.9, 0.4, 0.001, 0.4, 0.9, 0}},
    {"anvil", {1000, 1.0, 0.3, 0.001, 0.5, 0.9, 0}},   {"ship", {120, 0.9, 0.8, 0.2, 1.0, 0.1, 1}},
    {"river", {600, 1.0, 0.95, 0.1, 1.0, 0.1, 3}},     {"volcano", {45, 0.9, 0.85, 0.05, 1.2, 0.2, 6}},
    {"burrow", {100, 0.8, 0.85, 0.02, 0.5, 0.2, 10}},  {"trample", {70, 0.7, 0.7, 0.001, 0.5, 0.2, 9}},
    {"stomp", {60, 0.6, 0.6, 0.001, 0.4, 0.2, 0}},     {"crush", {80, 0.6, 0.8, 0.001, 0.5, 0.2, 0}},
    {"overrun", {90, 0.8, 0.7, 0.01, 0.7, 0.2, 12}},   {"siege", {70, 0.7, 0.8, 0.005, 0.9, 0.2, 0}},
    {"catapult", {140, 1.3, 0.6, 0.01, 0.6, 0.2, 0}},  {"wall_break", {60, 0.5, 0.9, 0.001, 1.0, 0.2, 0}},
    {"boulder", {90, 0.6, 0.8, 0.001, 0.6, 0.2, 0}},   {"battle_start", {220, 1.5, 0.05, 0.05, 1.0, 0.9, 0}},
    {"rout", {500, 0.5, 0.6, 0.01, 0.8, 0.4, 15}},     {"move", {200, 1.0, 0.7, 0.01, 0.3, 0.2, 8}},
    {"crystal", {2640, 1.0, 0.0, 0.001, 0.8, 0.6, 0}}, {"ward", {600, 1.0, 0.05, 0.05, 0.7, 0.5, 3}},
    {"potion", {500, 1.5, 0.4, 0.01, 0.4, 0.2, 18}},
};

// Taken when no rule word occurs in a name: 0.4 seconds at an unswept 440 Hz, before effect shifts
// the pitch.
constexpr voice DEFAULTVOICE{440, 1.0, 0.3, 0.005, 0.4, 0.5, 0};

voice voiceof(const std::string &file) {
  // Earlier rows win. A name with "enchant" also contains "chant", yet gets the enchant voice
  // because that row comes first. A new row can therefore take names away from the rows below it.
  for (const voicerule &r : RULES)
    if (file.find(r.word) != std::string::npos) return r.v;
  return DEFAULTVOICE;
}

// One effect as mono samples in -1..1; the name's hash moves its pitch a
// little so that sounds of one rule still differ.
std::vector<double> effect(const std::string &file) {
  voice v = voiceof(file);
  rng r{hashtext(file)};
  // This is the first draw from the generator, and the noise below uses the draws after it, so an
  // added draw would change the effects. A "bow" sound starts from 300 Hz and lands between 255
  // and 354 Hz.
  v.freq *= r.range(0.85, 1.18);
  const int32_t n = static_cast<int32_t>(v.length * RATE);
  std::vector<double> out(static_cast<size_t>(n));
  double phase = 0, lowpass = 0;
  for (int32_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / RATE, u = t / v.length;
    // The pitch moves by equal ratios in equal times: with a sweep of 0.5 it stands at 0.71 of its
    // start halfway through and at half by the end.
    const double f = v.freq * std::pow(v.sweep, u);
    // The phase is summed step by step because f changes with each sample; computing sin(2 * PI *
    // f * t) directly would bend the pitch further than the sweep asks.
    phase += 2 * PI * f / RATE;
    double tone = std::sin(phase) + v.overtones * (0.5 * std::sin(2 * phase) + 0.3 * std::sin(3.01 * phase) + 0.2 * std::sin(5.02 * phase));
    // The overtone weights 0.5, 0.3 and 0.2 add up to 1, so the sum above stays within 1 +
    // overtones and this division brings the tone back to -1..1.
    tone /= 1 + v.overtones;
    // Noise softened toward the tone's pitch: low rules rumble, high ones hiss.
    const double white = r.range(-1, 1), k = std::min(1.0, f / 4000.0 + 0.05);
    // A one-pole low pass: a smaller k follows the white noise more slowly. At 60 Hz k is 0.065,
    // at 1000 Hz 0.3, and from 3800 Hz up it is 1, which lets the noise through unchanged.
    lowpass += (white - lowpass) * k;
    // The low pass shrinks the noise, and 1.6 lifts it again. With a high noise share the result
    // can pass 1 even after the final 0.8; pcm16 clamps such peaks.
    double s = tone * (1 - v.noise) + lowpass * v.noise * 1.6;
    // A straight rise over the attack, multiplied by a decay that nears 0 at the end, so the sound
    // does not stop with a click. An attack of 0 skips the division.
    const double env = (t < v.attack ? t / v.attack : 1.0) * std::pow(1 - u, 1.6);
    // The wobble swings the level between 0.5 and 1, so it never silences the sound.
    const double trem = v.tremolo > 0 ? 0.75 + 0.25 * std::sin(2 * PI * v.tremolo * t) : 1;
    out[static_cast<size_t>(i)] = s * env * trem * 0.8;
  }
  return out;
}

// A tune: a seeded melody over a slow bass in a minor pentatonic scale, the
// melody to the right and the bass to the left of the middle.
std::vector<double> tune(const std::string &file) {
  // Semitones above the root, indexed by degree; the clamp to 0..6 below must match its seven
  // entries.
  static const int32_t SCALE[] = {0, 3, 5, 7, 10, 12, 15};
  rng r{hashtext(file)};
  // The root is 110 Hz raised by 0 to 6 semitones, at most about 156 Hz.
  const double root = 110 * std::pow(2.0, r.below(7) / 12.0), beat = r.range(0.22, 0.34);
  const int32_t n = static_cast<int32_t>(TUNESECONDS * RATE);
  // Frames are interleaved: index 2 * i is the left sample of frame i and 2 * i + 1 the right.
  // Notes and bass are added on top of each other, hence the start from 0.
  std::vector<double> out(static_cast<size_t>(n) * 2, 0);
  int32_t degree = r.below(5);
  for (double start = 0; start < TUNESECONDS - beat; start += beat) {
    // The melody walks at most two scale steps per beat, and the clamp holds it inside SCALE.
    degree = std::max(0, std::min(6, degree + r.below(5) - 2));
    // The melody lies an octave above the root: degree 0 is twice the root, and degree 5, with 12
    // semitones, four times.
    const double f = root * 2 * std::pow(2.0, SCALE[degree] / 12.0);
    // A doubled note does not delay the next one, which still starts a beat later, so the two
    // overlap.
    const double len = beat * (r.unit() < 0.25 ? 2 : 1);
    // A doubled note near the end would run past the buffer; min cuts it at n.
    const int32_t a = static_cast<int32_t>(start * RATE), b = std::min(n, static_cast<int32_t>((start + len) * RATE));
    for (int32_t i = a; i < b; i++) {
      // The second factor is a 5 millisecond rise against clicks; the first decays to about 0.03
      // by the end of the note, whatever its length.
      const double t = static_cast<double>(i - a) / RATE, env = std::exp(-3.5 * t / len) * std::min(1.0, t * 200);
      const double s = (std::sin(2 * PI * f * t) + 0.3 * std::sin(4 * PI * f * t)) * env * 0.35;
      out[2 * static_cast<size_t>(i)] += s * 0.6, out[2 * static_cast<size_t>(i) + 1] += s;
    }
  }
  for (int32_t i = 0; i < n; i++) {
    const double t = static_cast<double>(i) / RATE, bar = beat * 4;
    // The bass holds the root for one bar of four beats and then a note five semitones higher,
    // about 1.33 times the root, for the next.
    const double f = root * (static_cast<int32_t>(t / bar) % 2 ? std::pow(2.0, 5 / 12.0) : 1.0);
    // Each bar starts at full bass level and sinks toward 0.6 of it, which marks the beat.
    const double s = std::sin(2 * PI * f * t) * 0.22 * (0.6 + 0.4 * std::exp(-2 * std::fmod(t, bar)));
    out[2 * static_cast<size_t>(i)] += s, out[2 * static_cast<size_t>(i) + 1] += s * 0.6;
  }
  // Fade the ends so that a chained tune joins without a click.
  for (int32_t i = 0; i < RATE / 10; i++) {
    const double g = static_cast<double>(i) / (RATE / 10.0);
    // One pass handles both ends: frame i from the front and frame n - 1 - i from the back share a
    // gain, so the outermost frames become exactly 0 and full level returns after a tenth of a
    // second.
    for (int32_t ch = 0; ch < 2; ch++) out[2 * static_cast<size_t>(i) + ch] *= g, out[2 * static_cast<size_t>(n - 1 - i) + ch] *= g;
  }
  return out;
}

// Clamping comes before scaling, so overshoot flattens instead of wrapping round. Full level is
// 32000, a little under the 16-bit limit; 0.5 becomes 16000.
int16_t pcm16(double s) { return static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, s)) * 32000)); }

// Takes the low 16 bits, so negative samples come out in two's complement: -2 gives the bytes 254
// and 255.
void put16le(std::vector<uint8_t> &b, int32_t v) {
  b.push_back(static_cast<uint8_t>(v & 255));
  b.push_back(static_cast<uint8_t>((v >> 8) & 255));
}

void put32le(std::vector<uint8_t> &b, uint32_t v) {
  put16le(b, static_cast<int32_t>(v & 0xffff));
  put16le(b, static_cast<int32_t>(v >> 16));
}

// The G.711 A-law byte of a 16-bit sample.
uint8_t alaw(int16_t pcm) {
  int32_t v = pcm;
  const uint8_t sign = v >= 0 ? 0x80 : 0;
  // Maps -1 to 0 and -32768 to 32767, so the negative side has the same range as the positive and
  // the lowest sample does not overflow.
  if (v < 0) v = -v - 1;
  v >>= 3;  // 13-bit magnitude
  uint8_t out;
  if (v < 32) {
    out = static_cast<uint8_t>(v >> 1);
  } else {
    // The segment grows with each doubling of the magnitude: 32..63 is segment 1, 64..127 segment
    // 2, and so on up to 7.
    int32_t seg = 1;
    while (seg < 7 && (v >> (seg + 5)) != 0) seg++;
    // Sample 1000 has magnitude 125, so segment 2 with the four bits 15 gives 0x2f.
    out = static_cast<uint8_t>(seg << 4 | ((v >> seg) & 15));
  }
  // Continuing with 1000, the sign bit makes 0xaf and the final flip of alternate bits 0xfa.
  // Silence, sample 0, becomes 0xd5.
  return static_cast<uint8_t>((out | sign) ^ 0x55);
}

bool endswith(const std::string &s, const char *tail) {
  const size_t n = strlen(tail);
  // The length test must come first, as s.size() - n would wrap round for a name shorter than the
  // tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The bytes of a sample in the format of its file name.
std::vector<uint8_t> encode(const sample &rec, const std::vector<double> &samples) {
  std::vector<uint8_t> b;
  const std::string file = rec.file;
  if (endswith(file, ".al") || endswith(file, ".al2")) {
    for (double s : samples) b.push_back(alaw(pcm16(s)));
  } else if (rec.bits == 8) {
    // Recorded at the record's own rate: every other sample of the mix.
    const size_t step = rec.rate > 0 && rec.rate < RATE ? static_cast<size_t>(RATE / rec.rate) : 1;
    // The shift keeps the high byte of the 16-bit value, stored as a signed sample: 32000 becomes
    // 125. The step is at least 1, so the loop moves on even for a rate of 0.
    for (size_t i = 0; i < samples.size(); i += step) b.push_back(static_cast<uint8_t>(static_cast<int8_t>(pcm16(samples[i]) >> 8)));
  } else {
    if (endswith(file, ".wav")) {
      const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
      b = {'R', 'I', 'F', 'F'};
      // The RIFF size counts what follows this field: the remaining 36 header bytes and the data.
      put32le(b, 36 + data);
      b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
      // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, 2 bytes per
      // frame, 16 bits. One channel fits because stereo tunes are made for ".sw2" and ".al2" names
      // alone.
      put32le(b, 16), put16le(b, 1), put16le(b, 1), put32le(b, RATE), put32le(b, RATE * 2), put16le(b, 2), put16le(b, 16);
      b.insert(b.end(), {'d', 'a', 't', 'a'});
      put32le(b, data);
    }
    for (double s : samples) put16le(b, pcm16(s));
  }
  return b;
}

}  // namespace

std::vector<namedsound> soundfiles() {
  std::vector<namedsound> out;
  // The walk ends at the end marker or at the table's size, whichever comes first.
  for (int32_t i = 0; i < MAXSAMPLES && strcmp(sampletab[i].file, LISTEND) != 0; i++) {
    const sample &rec = sampletab[i];
    // Placeholders are left out, so a position in the result is not a sample number.
    if (strcmp(rec.file, PLACEHOLDER) == 0) continue;
    const std::string file = rec.file;
    const bool stereo = endswith(file, ".sw2") || endswith(file, ".al2");
    std::vector<double> samples = stereo ? tune(file) : effect(file);
    out.push_back({file, encode(rec, samples)});
  }
  return out;
}
