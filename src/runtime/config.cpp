#include "runtime/config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "content/mods.h"
#include "runtime/dirs.h"
#include "runtime/fileio.h"
#include "runtime/log.h"
#include "runtime/settings.h"

namespace {

constexpr int32_t MARKER1 = 717;
constexpr int32_t MARKER2 = 718;
constexpr int CONFIGNAME_SIZE = 1000;  // a stored mod name keeps at most 999 characters
constexpr float MINTEXTSCALE = 0.8f;
constexpr float MAXTEXTSCALE = 2.0f;

// The settings before the mod list, in file order.
constexpr std::array<int32_t *, 11> HEADSETTINGS = {&fadeeffects, &windowmode, &fullscreenw, &fullscreenh,
                                                &guiopacity,  &sounddevice, &nextcomselect, &musicvol,
                                                &fxvol,       &aidelay,     &showindeps};
// Between the two markers.
constexpr std::array<int32_t *, 2> MIDSETTINGS = {&frametime, &gfxquality};
// After the text scale.
constexpr std::array<int32_t *, 4> TAILSETTINGS = {&movesystem, &showtips, &displaynumber, &endturnwarning};

// Settings added by later versions, each read only from files that have it.
struct laterfield {
  int32_t *value;
  int32_t since;  // the first version that holds it
};
constexpr std::array<laterfield, 6> LATERSETTINGS = {{{&defbatspeed, 125},
                                                  {&keymovement, 126},
                                                  {&showspecind, 127},
                                                  {&showallies, 127},
                                                  {&showstupids, 128},
                                                  {&padmode, 129}}};

// Big enough for the largest file: every mod of the table enabled with a name
// of the longest kind. Holding the whole file in the stream's buffer keeps
// every field write in memory, so that a full disc shows only when the file
// is closed, where it can be reported instead of ending the program.
constexpr size_t CONFIGMAXSIZE = 4 + 4 * HEADSETTINGS.size()             // version, settings
                                 + MAXMODS * sizeof modtab[0].name + 1  // names, empty name
                                 + 4 + 4 + 4 * MIDSETTINGS.size() + 4   // 0, markers, settings
                                 + 2 + 4                                 // text scale
                                 + 4 * TAILSETTINGS.size() + 4 * LATERSETTINGS.size();
char writebuffer[CONFIGMAXSIZE];

void configpath(char *path) { snprintf(path, FILEPATH_SIZE, "%s/vrk5config", filepath_save); }

// An integer that cannot be read completely counts as 0.
int32_t readint(FILE *f) {
  int32_t value = 0;
  get_int32(f, &value);
  return value;
}

template <size_t N>
void readsettings(FILE *f, const std::array<int32_t *, N> &settings, bool store) {
  for (int32_t *setting : settings) {
    const int32_t value = readint(f);
    if (store) *setting = value;
  }
}

template <size_t N>
void writesettings(FILE *f, const std::array<int32_t *, N> &settings) {
  for (const int32_t *setting : settings) put_int32(*setting, f);
}

// Whole part and 1/65,536ths; the fraction is cut to 16 bits.
void writetextscale(FILE *f) {
  const int64_t fixed = static_cast<int64_t>(textscale * 65536.0);
  put_int16(static_cast<int16_t>(fixed & 0xffff), f);
  put_int32(static_cast<int32_t>(textscale), f);
}

float readtextscale(FILE *f) {
  uint16_t fraction = 0;
  get_uint16(f, &fraction);
  const int32_t whole = readint(f);
  double scale = whole + fraction / 65536.0;
  // The fraction cannot hold a whole 1, so 65,535 stands for it.
  if (fraction == 0xffff) scale += 1.0 / 65536.0;
  return std::clamp(static_cast<float>(scale), MINTEXTSCALE, MAXTEXTSCALE);
}

// Reads the enabled-mod names up to the empty one, marking in `enable` the
// first mod of the table that has each name (when enable is given). Returns
// -1 when the file ends inside the list.
int readmodnames(FILE *f, std::array<uint8_t, MAXMODS> *enable) {
  char name[CONFIGNAME_SIZE];
  for (;;) {
    if (get_string(f, name, sizeof name) < 0) return -1;
    if (name[0] == 0) return 0;
    if (!enable) continue;
    const int last = std::min<int>(modlast, MAXMODS - 1);
    for (int k = 0; k <= last; k++) {
      if (strcmp(modtab[k].name, name) == 0) {
        (*enable)[k] = 1;
        break;
      }
    }
  }
}

// A wrong marker means the file is not ours to read: it goes, so the next
// start runs with the defaults, and this one stops.
void checkmarker(FILE *f, int32_t want, const char *path, const char *failure) {
  int32_t marker = 0;
  if (get_int32(f, &marker) == 0 && marker == want) return;
  fclose(f);
  remove(path);
  fatalexit(failure);
}

}  // namespace

int saveconfig() {
  char path[FILEPATH_SIZE];
  configpath(path);
  FILE *f = fopen(path, "wb");
  logdebug1("writing config file\n");
  if (!f) {
    logwarning("cannot create config file '%s'\n", path);
    return -1;
  }
  setvbuf(f, writebuffer, _IOFBF, sizeof writebuffer);
  put_int32(CONFIGVERSION, f);
  writesettings(f, HEADSETTINGS);
  const int last = std::min<int>(modlast, MAXMODS - 1);
  for (int k = 0; k <= last; k++)
    if (modtab[k].enabled) put_string(modtab[k].name, f);
  put_string("", f);
  put_int32(0, f);
  put_int32(MARKER1, f);
  writesettings(f, MIDSETTINGS);
  put_int32(MARKER2, f);
  writetextscale(f);
  writesettings(f, TAILSETTINGS);
  for (const laterfield &field : LATERSETTINGS) put_int32(*field.value, f);
  const bool failed = ferror(f) != 0;
  if (fclose(f) != 0 || failed) {
    // A half-written file would be read as settings; better none at all.
    remove(path);
    logwarning("cannot write config file '%s'\n", path);
    return -1;
  }
  return 0;
}

void loadconfig(int mode) {
  char path[FILEPATH_SIZE];
  configpath(path);
  FILE *f = fopen(path, "rb");
  if (!f) {
    logdebug1("No config file\n");
    return;
  }
  const int32_t version = readint(f);
  logdebug1("Loading config file ver %d (min%d, max%d)\n", version, CONFIGMINVERSION, CONFIGVERSION);
  if (version > CONFIGVERSION) {
    fclose(f);
    return;
  }
  if (version < CONFIGMINVERSION) {
    fclose(f);
    remove(path);
    return;
  }
  const bool all = mode == 1;

  // The settings before the mod list and the mods it names take effect only
  // once the list has been read whole, so that a file cut inside it changes
  // nothing.
  std::array<int32_t, HEADSETTINGS.size()> head;
  for (int32_t &value : head) value = readint(f);
  std::array<uint8_t, MAXMODS> enable{};
  if (readmodnames(f, mode == 2 && !nomods ? &enable : nullptr) < 0) {
    fclose(f);
    remove(path);
    logwarning("Config file '%s' is damaged, using the defaults\n", path);
    return;
  }
  if (all)
    for (size_t i = 0; i < head.size(); i++) *HEADSETTINGS[i] = head[i];
  for (int k = 0; k < MAXMODS; k++)
    if (enable[k]) modtab[k].enabled = 1;

  readint(f);  // the word before the first marker is always 0
  checkmarker(f, MARKER1, path, "bad settings1");
  readsettings(f, MIDSETTINGS, all);
  checkmarker(f, MARKER2, path, "bad settings2");
  const float scale = readtextscale(f);
  if (all) textscale = scale;
  readsettings(f, TAILSETTINGS, all);
  for (const laterfield &field : LATERSETTINGS) {
    if (version < field.since) break;
    const int32_t value = readint(f);
    if (all) *field.value = value;
  }
  fclose(f);
}
