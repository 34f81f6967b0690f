#include "units/montab.h"

#include <cstring>
#include <strings.h>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/spritefile.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

int32_t monsprorig[MAXMONSTERS];
void (*clearunitspritecache)() = nullptr;

constexpr int MN2NBUFFER = 128;
constexpr int MN2NMATCHES = 100;

int32_t monendrow(const char *tag) {
  for (int32_t m = 0; m < MAXMONSTERS; m++)
    if (montab[m].spr == MONEND_SPR) return m;
  fatalexit(tag);
}

void applyspritelabels(const int32_t labels[]) {
  const int32_t end = monendrow("bad label");
  for (int32_t m = 0; m < end; m++) {
    int32_t &spr = montab[m].spr;
    monsprorig[m] = spr;
    if (spr < MONLABELSTEP) continue;
    if (spr >= MONMAXSPRVALUE) fatalexit("bad label");
    // A label comes from the sprite file and may lie near the top of the
    // 32-bit range, where adding the offset would wrap: sum in 64 bits and
    // refuse a sum that no sprite number can be (a negative one could even
    // pass for the end marker).
    const int64_t resolved = spr % MONLABELSTEP + static_cast<int64_t>(labels[spr / MONLABELSTEP]);
    if (resolved < 0 || resolved > INT32_MAX) fatalexit("bad label");
    spr = static_cast<int32_t>(resolved);
  }
}

void readunitsprites(const uint8_t *spritefile, int64_t length, int32_t labels[]) {
  if (!spritefile) fatalexit("sfs: bad spradr");
  if (readspritelabels(spritefile, length, labels, "Unit sprite label %d = %d\n") < 0)
    fatalexit("sfs: bad sprite header");
  setunitspritesizes(spritefile, length);
}

void resolvespritelabels(const uint8_t *spritefile, int64_t length) {
  static bool resolved = false;
  if (clearunitspritecache) clearunitspritecache();
  if (!resolved) {
    int32_t labels[SPRLABELS];
    readunitsprites(spritefile, length, labels);
    applyspritelabels(labels);
    resolved = true;
  }
  monlast = monendrow("bad label") - 1;
}

bool fxmaskson = false;
uint64_t fxmask[MAXMONSTERS];

void startfxmasks() {
  // Masks of earlier runs no longer count.
  memset(fxmask, 0, sizeof fxmask);
  fxmaskson = true;
}

void stopfxmasks() { fxmaskson = false; }

uint64_t buildfxmask(int32_t mnr) {
  uint64_t mask = FXMASKBUILT;
  for (const fxpair &p : montab[mnr].fx) {
    if (p.id == 0) break;
    mask |= fxbit(p.id);
  }
  fxmask[mnr] = mask;
  return mask;
}

int32_t firstmonability(int32_t mnr, int32_t id) {
  buildfxmask(mnr);
  return monability(mnr, id);
}

void setmonability(int32_t mnr, int32_t id, int32_t value) {
  if (mnr < 0 || id <= 0 || mnr > monlast) return;
  // Whichever pair takes the id, the mask of this run must own it.
  if (fxmask[mnr] != 0) fxmask[mnr] |= fxbit(id);
  fxpair *fx = montab[mnr].fx;
  int32_t end = 0;
  while (end < MAXMONFX && fx[end].id != 0) end++;
  // The id is listed: only its value changes.
  for (int32_t i = 0; i < end; i++)
    if (fx[i].id == id) {
      fx[i].value = value;
      return;
    }
  // A pair whose value became 0 is free to reuse.
  for (int32_t i = 0; i < end; i++)
    if (fx[i].value == 0) {
      fx[i] = {id, value};
      return;
    }
  // Append, keeping a terminator while there is room; a full list takes nothing.
  if (end == MAXMONFX) return;
  fx[end] = {id, value};
  if (end + 1 < MAXMONFX) fx[end + 1].id = 0;
}

// A row that mn2n passes over: a growing form (first pass only), or the
// disguised row right after a template that looks like something else.
static bool mn2nskips(int32_t m, bool skipgrowing) {
  if (skipgrowing && monability(m, FX_GROWHP) != 0) return true;
  if (m >= 1 && monability(m - 1, FX_LOOKSLIKE) == 1) return true;
  return m >= 2 && monability(m - 2, FX_LOOKSLIKE) == 2;
}

static int32_t mn2nmatches(const char *name, bool skipgrowing, int32_t matches[MN2NMATCHES]) {
  const int32_t end = monendrow("mn2n");
  int32_t count = 0;
  for (int32_t m = 0; m < end && count < MN2NMATCHES; m++)
    if (strcasecmp(montab[m].name, name) == 0 && !mn2nskips(m, skipgrowing)) matches[count++] = m;
  return count;
}

int32_t mn2n(const char *name, int32_t mode) {
  if (!name || name[0] == 0) return -1;
  // A position prefix "n:" or "nn:" picks the n-th match.
  int32_t index = -1;
  int prefix = 0;
  if (name[1] == ':') {
    index = name[0] - '0';
    prefix = 2;
  } else if (name[1] != 0 && name[2] == ':') {
    index = (name[0] - '0') * 10 + (name[1] - '0');
    prefix = 3;
  }
  char buffer[MN2NBUFFER];
  snprintf(buffer, sizeof buffer, "%s", name + prefix);
  // Growing forms count only when nothing else has the name.
  int32_t matches[MN2NMATCHES];
  int32_t count = mn2nmatches(buffer, true, matches);
  if (count == 0) count = mn2nmatches(buffer, false, matches);
  if (count == 0) {
    // Two old names of the Golden Dawn's wizards.
    const char *alias = nullptr;
    if (strcmp(buffer, "Golden Wizard") == 0) alias = "Wizard of the Golden Dawn";
    else if (strcmp(buffer, "Master Arch Wizard") == 0) alias = "Arch Wizard of the Golden Dawn";
    if (!alias) {
      logwarning("*** No monster called '%s'\n", buffer);
      return -1;
    }
    char aliased[MN2NBUFFER];
    snprintf(aliased, sizeof aliased, "%.*s%s", prefix, name, alias);
    return mn2n(aliased, mode);
  }
  // A position picks its match; otherwise mode 1 draws among several, mode 0
  // takes the first.
  if (index >= 0) return index < count ? matches[index] : -1;
  if (mode == 1 && count >= 2) return matches[rnd(count)];
  return matches[0];
}

// Large bodies rise as the large kinds of undead.
static bool largecorpse(const monster &t) {
  if (t.spec & SPEC_SIZE1X1) return false;
  int32_t width = 0;
  cachedsprdim(t.spr, &width, nullptr, nullptr);
  return (t.spec & SPEC_SIZE2X2) || width > 100 || (t.move & MV_HUGE);
}

int32_t corpseundead(int32_t unr) {
  if (unr < 0 || unr > unitlast || unittab[unr].mnr < 0) return -1;
  if (unitmonsterflags(unr) & (SPEC_UNDEAD | SPEC_TINY | SPEC_ETHEREAL | SPEC_INANIMATE)) return -1;
  const int32_t mnr = unittab[unr].mnr;
  const monster &t = montab[mnr];
  const char *name;
  if (t.spec & SPEC_ANIMAL) name = largecorpse(t) ? "Carcass Beast" : "Restless Carcass";
  else if (monability(mnr, FX_SOULLESSCORPSE) >= 1) name = "Soulless";
  else if (t.spec & SPEC_SMALLHUMANOID) name = "Little Soulless";
  else if (largecorpse(t)) name = "Soulless Giant";
  else if (t.armor > 1) name = "Armored Soulless";
  else if (t.armor == 1) name = "Soulless Soldier";
  else name = "Soulless";
  return mn2n(name, 1);
}
