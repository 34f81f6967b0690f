#include "units/names.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/montab.h"

static const char *const nonames[] = {"end"};

static constexpr std::array<const char *const *, NAMELISTS> emptylists() {
  std::array<const char *const *, NAMELISTS> lists{};
  for (const char *const *&list : lists) list = nonames;
  return lists;
}

const std::array<const char *const *, NAMELISTS> nametab = emptylists();

// Name lists by what they name.
constexpr int32_t NL_COMMON = 0;
constexpr int32_t NL_HOBURG = 4;
constexpr int32_t NL_UNDEAD = 5;
constexpr int32_t NL_NORTHERN = 15;
constexpr int32_t NL_NORTHERNFEMALE = 16;
constexpr int32_t NL_SEAFOLK = 17;
constexpr int32_t NL_FEMALE = 19;
constexpr int32_t NL_AZTLAN = 23;
constexpr int32_t NL_AZTLANFEMALE = 24;
constexpr int32_t NL_VANARA = 29;
constexpr int32_t NL_VANARAFEMALE = 30;
constexpr int32_t NL_TRIBAL = 31;
constexpr int32_t NL_TRIBALFEMALE = 32;  // also the Hoburg women
constexpr int32_t NL_EASTERNFEMALE = 33;
constexpr int32_t NL_EASTERN = 34;
constexpr int32_t NL_AMAZON = 35;
constexpr int32_t NL_DEMON = 40;
constexpr int32_t NL_ANIMAL = 44;
constexpr int32_t NL_AGARTHA = 51;
constexpr int32_t NL_AGARTHAFEMALE = 52;
constexpr int32_t NL_KOBOLD = 57;
constexpr int32_t NAMETYPEBASE = 100;  // a nametype value names list value - 100
// Powers of magic paths that choose a name list.
constexpr int32_t FX_POWER12 = 512;
constexpr int32_t FX_POWER23 = 523;
constexpr int32_t FX_POWER24 = 524;

static bool contains(const char *name, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (strstr(name, w)) return true;
  return false;
}

// Names longer than four letters ending in "Giant", in any case.
static bool endsgiant(const char *name) {
  const size_t n = strlen(name);
  return n >= 5 && strcasecmp(name + n - 5, "Giant") == 0;
}

int32_t m2nt(int32_t mnr) {
  if (mnr < 0) return NL_COMMON;
  fatalif(mnr >= MAXMONSTERS, "m2nt mnr %d", mnr);
  const monster &t = montab[mnr];
  const char *n = t.name;
  const bool female = (t.spec & SPEC_FEMALE) != 0;
  const auto pick = [female](int32_t male, int32_t woman) { return female ? woman : male; };
  const int32_t nametype = monability(mnr, FX_NAMETYPE);
  if (nametype >= NAMETYPEBASE) return nametype - NAMETYPEBASE;
  if (contains(n, {"Troll", "Dwarf", "Goblin"}) || endsgiant(n)) return pick(NL_NORTHERN, NL_NORTHERNFEMALE);
  if (contains(n, {"Oni", "Tengu", "Bakemono"})) return pick(NL_EASTERN, NL_EASTERNFEMALE);
  if (contains(n, {"Hoburg", "Hobmark", "Hog", "Burgmeister"})) return pick(NL_HOBURG, NL_TRIBALFEMALE);
  if (contains(n, {"Pale", "Olm", "Oracle"})) return pick(NL_AGARTHA, NL_AGARTHAFEMALE);
  if (female && contains(n, {"Crystal", "Garnet", "Onyx", "Jade"})) return NL_AMAZON;
  if (monability(mnr, FX_POWER12) > 0 || monability(mnr, FX_SLAVEHUNT) > 0) return pick(NL_AZTLAN, NL_AZTLANFEMALE);
  if (contains(n, {"Rain", "Toad", "Tlaloque"})) return pick(NL_AZTLAN, NL_AZTLANFEMALE);
  if (contains(n, {"Barbarian", "Mounted", "Sooth", "Totem", "Tribe", "Spirit", "Enarie"}))
    return pick(NL_TRIBAL, NL_TRIBALFEMALE);
  if (monability(mnr, FX_APE) > 0) return pick(NL_VANARA, NL_VANARAFEMALE);
  if (strstr(n, "Kobold") || monability(mnr, FX_KOBOLD) > 0) return NL_KOBOLD;
  if (monability(mnr, FX_GOBLIN) > 0) return pick(NL_NORTHERN, NL_NORTHERNFEMALE);
  if (monability(mnr, FX_POWER23) > 0 || monability(mnr, FX_POWER24) > 0) return NL_SEAFOLK;
  if (female) return NL_FEMALE;
  if (t.spec & SPEC_DEMONIC) return NL_DEMON;
  if (t.spec & SPEC_UNDEAD) return NL_UNDEAD;
  if (t.move & MV_WATER) return NL_SEAFOLK;
  return (t.spec & SPEC_ANIMAL) ? NL_ANIMAL : NL_COMMON;
}

// The last valid index of every list, counted on first use: -1 for an empty
// list and for one that fills all its entries without an end.
static int32_t lastnameindex(int32_t list) {
  static std::array<int32_t, NAMELISTS> last;
  static bool counted = false;
  if (!counted) {
    for (int32_t l = 0; l < NAMELISTS; l++) {
      last[l] = -1;
      for (int32_t i = 0; i < MAXNAMELIST; i++)
        if (strcmp(nametab[l][i], "end") == 0) {
          last[l] = i - 1;
          break;
        }
    }
    counted = true;
  }
  return last[list];
}

void randomname(int32_t list, char out[PERSONALNAME_SIZE]) {
  out[0] = 0;
  if (list < 0 || list >= NAMELISTS) return;
  const int32_t last = lastnameindex(list);
  if (last < 0) {
    snprintf(out, PERSONALNAME_SIZE, "???");
    return;
  }
  // A list of one name draws no number.
  const char *entry = nametab[list][last == 0 ? 0 : rnd(last + 1)];
  const size_t n = strcspn(entry, ";");
  snprintf(out, PERSONALNAME_SIZE, "%.*s", static_cast<int>(n), entry);
}
