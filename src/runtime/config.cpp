#include "runtime/config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <vector>

#include "runtime/dirs.h"
#include "runtime/fileio.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"

configmodlist configmods;

namespace {

constexpr int32_t MARKER1 = 717;
constexpr int32_t MARKER2 = 718;
constexpr int CONFIGNAME_SIZE = 1000;  // a stored mod name keeps at most 999 characters
constexpr float MINTEXTSCALE = 0.8f;
constexpr float MAXTEXTSCALE = 2.0f;

// A setting of the file and the range a value read for it is held to: the
// range its switch gives it (0 or 1 for a switch that turns it on or off).
// The sizes, the display number and the quality take any number from their
// switches, and so from the file.
struct configfield {
  int32_t *value;
  const char *name;  // for the warning about a value out of range
  int32_t lo, hi;
};

constexpr configfield anynumber(int32_t *value, const char *name) { return {value, name, INT32_MIN, INT32_MAX}; }
constexpr configfield onoff(int32_t *value, const char *name) { return {value, name, 0, 1}; }

// The settings before the mod list, in file order.
constexpr std::array<configfield, 11> HEADSETTINGS = {{
    onoff(&fadeeffects, "fade effects"),
    {&windowmode, "window mode", 0, MAXWINDOWMODE},
    anynumber(&fullscreenw, "full-screen width"),
    anynumber(&fullscreenh, "full-screen height"),
    {&guiopacity, "GUI opacity", 0, MAXPERCENT},
    {&sounddevice, "sound device", 0, MAXSOUNDDEVICE},
    {&nextcomselect, "next-commander selection", 0, MAXNEXTCOMSELECT},
    {&musicvol, "music volume", 0, MAXPERCENT},
    {&fxvol, "effect volume", 0, MAXPERCENT},
    {&aidelay, "AI move delay", 0, MAXDELAY},
    onoff(&showindeps, "show independents"),
}};
// Between the two markers.
constexpr std::array<configfield, 2> MIDSETTINGS = {{
    {&frametime, "frame time", MINFRAMETIME, MAXFRAMETIME},
    anynumber(&gfxquality, "graphics quality"),
}};
// After the text scale.
constexpr std::array<configfield, 4> TAILSETTINGS = {{
    onoff(&movesystem, "move system"),
    onoff(&showtips, "tips"),
    anynumber(&displaynumber, "display number"),
    onoff(&endturnwarning, "end-turn warning"),
}};

// Settings added by later versions, each read only from files that have it.
struct laterfield {
  configfield field;
  int32_t since;  // the first version that holds it
};
constexpr std::array<laterfield, 6> LATERSETTINGS = {{
    {{&defbatspeed, "battle replay speed", MINBATSPEED, MAXBATSPEED}, 125},
    {onoff(&keymovement, "key movement"), 126},
    {onoff(&showspecind, "show special independents"), 127},
    {onoff(&showallies, "show allies"), 127},
    {onoff(&showstupids, "show stupid commanders"), 128},
    // -1 leaves the choice to the start-up, as when no file says.
    {{&padmode, "pad mode", -1, 1}, 129},
}};

// Big enough for the largest file: every mod of the table enabled with a name
// of the longest kind. Holding the whole file in the stream's buffer keeps
// every field write in memory, so that a full disc shows only when the file
// is closed, where it can be reported instead of ending the program.
constexpr size_t CONFIGMAXSIZE = 4 + 4 * HEADSETTINGS.size()             // version, settings
                                 + CONFIGMODS * CONFIGMODNAME_SIZE + 1  // names, empty name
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

// A setting's value as the file holds it. One cut short by the end of the
// file counts as 0 and is taken as it is, as files cut short always were.
struct readvalue {
  int32_t value;
  bool whole;
};

readvalue readfield(FILE *f) {
  readvalue r;
  r.whole = get_int32(f, &r.value) == 0;
  return r;
}

// Stores a value read for a setting, held to the setting's range; a value
// outside it is reported, naming the file and the setting.
void storesetting(const configfield &field, readvalue r, const char *path) {
  int32_t value = r.value;
  if (r.whole && (value < field.lo || value > field.hi)) {
    value = std::clamp(value, field.lo, field.hi);
    logwarning("Config file '%s': %s %d is out of range, using %d\n", path, field.name, r.value, value);
  }
  *field.value = value;
}

template <size_t N>
void readsettings(FILE *f, const std::array<configfield, N> &settings, bool store, const char *path) {
  for (const configfield &field : settings) {
    const readvalue r = readfield(f);
    if (store) storesetting(field, r, path);
  }
}

template <size_t N>
void writesettings(FILE *f, const std::array<configfield, N> &settings) {
  for (const configfield &field : settings) put_int32(*field.value, f);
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
int readmodnames(FILE *f, std::vector<uint8_t> *enable) {
  char name[CONFIGNAME_SIZE];
  for (;;) {
    if (get_string(f, name, sizeof name) < 0) return -1;
    if (name[0] == 0) return 0;
    if (!enable) continue;
    const int32_t count = static_cast<int32_t>(enable->size());
    for (int32_t k = 0; k < count; k++) {
      if (strcmp(configmods.name(k), name) == 0) {
        (*enable)[k] = 1;
        break;
      }
    }
  }
}

// Entries of the installed mod table, none without one.
int32_t modcount() {
  if (!configmods.count) return 0;
  return std::clamp<int32_t>(configmods.count(), 0, CONFIGMODS);
}

// A wrong marker means the file is not ours to read: it goes, so the next
// start runs with the defaults, and this one stops. The fatal text is terse;
// the warning before it names the file.
void checkmarker(FILE *f, int32_t want, const char *path, const char *failure) {
  int32_t marker = 0;
  if (get_int32(f, &marker) == 0 && marker == want) return;
  fclose(f);
  remove(path);
  logwarning("Config file '%s' is damaged and has been removed\n", path);
  fatalexit(failure);
}

}  // namespace

int saveconfig() {
  char path[FILEPATH_SIZE];
  configpath(path);
  // Neither the save nor the load waits on a pipe put in the file's place.
  FILE *f = openplainfile(path, "wb");
  logdebug1("writing config file\n");
  if (!f) {
    logwarning("cannot create config file '%s'\n", path);
    return -1;
  }
  setvbuf(f, writebuffer, _IOFBF, sizeof writebuffer);
  put_int32(CONFIGVERSION, f);
  writesettings(f, HEADSETTINGS);
  const int32_t mods = modcount();
  for (int32_t k = 0; k < mods; k++)
    if (configmods.enabled(k)) put_string(configmods.name(k), f);
  put_string("", f);
  put_int32(0, f);
  put_int32(MARKER1, f);
  writesettings(f, MIDSETTINGS);
  put_int32(MARKER2, f);
  writetextscale(f);
  writesettings(f, TAILSETTINGS);
  for (const laterfield &later : LATERSETTINGS) put_int32(*later.field.value, f);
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
  FILE *f = openplainfile(path, "rb");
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
  std::array<readvalue, HEADSETTINGS.size()> head;
  for (readvalue &r : head) r = readfield(f);
  std::vector<uint8_t> enable(modcount());
  if (readmodnames(f, mode == 2 && !nomods ? &enable : nullptr) < 0) {
    fclose(f);
    remove(path);
    logwarning("Config file '%s' is damaged, using the defaults\n", path);
    return;
  }
  if (all)
    for (size_t i = 0; i < head.size(); i++) storesetting(HEADSETTINGS[i], head[i], path);
  for (int32_t k = 0; k < static_cast<int32_t>(enable.size()); k++)
    if (enable[k]) configmods.enable(k);

  readint(f);  // the word before the first marker is always 0
  checkmarker(f, MARKER1, path, "bad settings1");
  readsettings(f, MIDSETTINGS, all, path);
  checkmarker(f, MARKER2, path, "bad settings2");
  const float scale = readtextscale(f);
  if (all) textscale = scale;
  readsettings(f, TAILSETTINGS, all, path);
  for (const laterfield &later : LATERSETTINGS) {
    if (version < later.since) break;
    const readvalue r = readfield(f);
    if (all) storesetting(later.field, r, path);
  }
  fclose(f);
}
