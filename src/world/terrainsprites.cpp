/*
 * Makes sure at start-up that the terrain sprite file covers the terrain table, and records which
 * terrains have a picture whose decoded pixels are all black. The usable sprite count is worked
 * out first; then each terrain's sprite is decoded into one pixel buffer shared by the whole loop,
 * tested for colour and compared with that count. Problems with the file end the program instead
 * of being returned to the caller.
 */
#include "world/terrainsprites.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/spritefile.h"

uint8_t terrblank[MAXTERRAINS];
void (*resetterrainsprite)(int32_t terrain) = nullptr;

constexpr uint8_t ENTRY_NOTUSABLE = 2;      // flag bit: this and later sprites are not for use
constexpr int32_t SIDE256 = 256;            // a size byte of 0

// The usable sprite count: the label word after the entries may lower it,
// and so does the first entry flagged as not for use.
static int32_t usablesprites(const uint8_t *file, int64_t len) {
  if (textonly) return TRSMAXSPRITES;
  if (!file) fatalexit("STBN: null");
  if (!isspritefile(file, len)) fatalexit("sfs: bad sprite header");
  const int64_t n = readbe16(file + 4);
  const uint16_t version = static_cast<uint16_t>(readbe16(file + 6));
  int64_t s = TRSMAXSPRITES;
  if (version >= FIRSTLABELVERSION) {
    const int64_t at = TRSHEADER + TRSENTRY * n;
    if (at + 4 > len) fatalexit("sfs: bad sprite header");
    const uint32_t word = readbe32(file + at);
    if (!(word & LABELEND)) s = word;
  }
  s = std::min(s, n);
  // Setting s to i also ends the loop: with 300 entries and the flag on entry 120, sprites 0 to
  // 119 remain. An entry cut off by the end of the file stops the count the same way.
  if (version >= FIRSTENTRYVERSION)
    for (int64_t i = 0; i < s; i++)
      if (TRSHEADER + TRSENTRY * (i + 1) > len || (file[TRSHEADER + TRSENTRY * i + 3] & ENTRY_NOTUSABLE)) s = i;
  return static_cast<int32_t>(s);
}

// Whether sprite i of the file shows nothing at all.
static bool spriteisblank(const uint8_t *file, int64_t len, int32_t i, std::vector<uint8_t> &rgba) {
  if (!file) fatalexit("SpriteIsBlank, weird");
  if (len < TRSHEADER || file[0] != 'T') fatalexit("ISB: bad sprite header");
  const uint16_t version = static_cast<uint16_t>(readbe16(file + 6));
  if (i >= static_cast<int32_t>(readbe16(file + 4))) fatalexit("ISB: bad sprnr");
  if (version < FIRSTENTRYVERSION) fatalexit("ISB: use filever. 2");
  const int64_t entry = TRSHEADER + TRSENTRY * i;
  if (entry + TRSENTRY > len) fatalexit("ISB: bad sprnr");
  const uint8_t *e = file + entry;
  const int32_t w = e[0] ? e[0] : SIDE256, h = e[1] ? e[1] : SIDE256;
  const int64_t raw = readbe32(e + 4), packed = readbe32(e + 8);
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // Stays -1 when raw pixels, two bytes each, would run past the end; the check below makes that
  // fatal.
  int32_t res = -1;
  if (raw != 0) {
    if (raw + 2LL * w * h <= len) {
      for (int64_t k = 0; k < static_cast<int64_t>(w) * h; k++) putspritepixel(&rgba[k * 4], static_cast<uint16_t>(readbe16(file + raw + 2 * k)), -1);
      res = 0;
    }
  } else if (packed != 0 && packed < len) {
    res = version < FIRSTPACKEDVERSION ? UnpackSpriteRuns(file + packed, len - packed, rgba.data(), w, h)
                                       : UnpackSpritePacked(file + packed, len - packed, rgba.data(), w, h);
  } else {
    fatalexit("cst: no data");
  }
  fatalif(res < 0, "ISB: sprite %d runs past the end of the file", i);
  // Alpha is ignored, so an opaque black picture counts as blank.
  for (size_t k = 0; k < rgba.size(); k += 4)
    if (rgba[k] | rgba[k + 1] | rgba[k + 2]) return false;
  return true;
}

void initterrain(const uint8_t *spritefile, int64_t length) {
  const int32_t usable = usablesprites(spritefile, length);
  // Every terrain starts as drawable.
  memset(terrblank, 0, sizeof terrblank);
  // Check the sprite of every terrain of the table.
  std::vector<uint8_t> rgba;
  // Sets terrainlast, the bound of the loop below, so it has to run before it.
  countterrains();
  for (int32_t i = 0; i <= terrainlast; i++) {
    if (spriteisblank(spritefile, length, i, rgba)) {
      logdebug2("terr %d is blank\n", i);
      terrblank[i] = 1;
    }
    if (resetterrainsprite) resetterrainsprite(i);
    // A number beyond the file's entries has already failed in spriteisblank. This catches entries
    // that exist but are not usable, such as terrain 305 with 320 entries and 300 usable.
    if (i >= usable) fatalexitf("no terrain sprite for %s\n", terraintab[i].name);
  }
  logdebug1("terrain inited, ht %d, sprs %d\n", terrainlast, usable);
}
