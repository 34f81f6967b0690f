#include "units/names.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

// The rotating buffers of one kind of name: each call takes the next entry.
template <int32_t N>
struct namering {
  char text[N][NAMEBUFFER_SIZE];
  int32_t last = 0;
  char *next() {
    last = (last + 1) % N;
    return text[last];
  }
};

static namering<UNITNAMEBUFFERS> unitnames;
static namering<TITLEDNAMEBUFFERS> titlednames;
static namering<COMNAMEBUFFERS> comnames;
static namering<PLAYERNAMEBUFFERS> playernames;

constexpr int32_t FX_STATUE = fxid("statue");
constexpr int32_t FX_STATUEOF = 153;  // extra ability: 1 + the unit the statue shows

// The template name a unit shows, "Primal" for a primal one.
static void plainunitname(int32_t unr, char *out) {
  const unit &u = unittab[unr];
  const char *name = montab[u.mnr].name;
  if (unitbonusflags(unr) & BONUS_PRIMAL) {
    snprintf(out, NAMEBUFFER_SIZE, "Primal %s", name);
    return;
  }
  // Battle logs name units thousands of times: the plain name is copied,
  // cut as snprintf would cut it, without a format.
  const size_t n = strnlen(name, NAMEBUFFER_SIZE - 1);
  memcpy(out, name, n);
  out[n] = 0;
}

// The unit a statue shows, -1 when the unit is no statue.
static int32_t statueof(int32_t unr) {
  if (unitability(unr, FX_STATUE, FXSUM, nullptr, 0, nullptr) <= 0) return -1;
  const unit &u = unittab[unr];
  for (int32_t i = 0; i < MAXUFX && u.ufx[i] != 0; i++)
    if (u.ufx[i] == FX_STATUEOF && u.ufxval[i] > 0) return u.ufxval[i] - 1;
  return -1;
}

// unitname of any unit, made in the next rotating buffer; kept out of line,
// where its frame costs the common answer nothing.
[[gnu::noinline]] static const char *madeunitname(int32_t unr) {
  char *out = unitnames.next();
  // A number outside the store, or a unit without a template, is no one; the
  // debug form says which.
  if (unr < 0 || unr > unitlast) {
    if (debuglevel > 0) snprintf(out, NAMEBUFFER_SIZE, "No one (u%d)", unr);
    else snprintf(out, NAMEBUFFER_SIZE, "No one");
    return out;
  }
  const int32_t mnr = unittab[unr].mnr;
  if (mnr < 0 || mnr >= MAXMONSTERS) {
    snprintf(out, NAMEBUFFER_SIZE, "No one (u%d,m%d)", unr, mnr);
    return out;
  }
  plainunitname(unr, out);
  // A statue is named after whom it shows.
  const int32_t shown = statueof(unr);
  if (shown >= 0) {
    const int32_t c = shown < MAXUNITS ? unitcom(shown) : -1;
    const int32_t m = shown < MAXUNITS ? unittab[shown].mnr : -1;
    const char *of = c >= 0 ? comtab[c].name : m >= 0 && m < MAXMONSTERS ? montab[m].name : "nothing";
    snprintf(out, NAMEBUFFER_SIZE, "Statue of %s", of);
  }
  return out;
}

const char *unitname(int32_t unr) {
  // Battle logs name units thousands of times, nearly all of them units with
  // nothing beyond their template: no items, no extra abilities, no blessed
  // owner, not primal and no statue. Such a unit's name is its template's,
  // which outlives any rotating buffer and is given as it is.
  if (unr >= 0 && unr <= unitlast) {
    const unit &u = unittab[unr];
    if (u.mnr >= 0 && u.mnr < MAXMONSTERS && u.ufx[0] == 0 && !(u.flags2 & BONUS_PRIMAL) && carriesnoitems(unr) &&
        !holdsblessings(u.owner) && montab[u.mnr].name[MONNAME_SIZE - 1] == 0 && monability(u.mnr, FX_STATUE) <= 0)
      return montab[u.mnr].name;
  }
  return madeunitname(unr);
}

const char *fullunitname(int32_t unr) {
  const int32_t c = unr >= 0 ? unitcom(unr) : -1;
  if (c < 0) return unitname(unr);
  char *out = titlednames.next();
  snprintf(out, NAMEBUFFER_SIZE, "%s the %s", comtab[c].name, unitname(unr));
  return out;
}

static bool validcom(int32_t cnr) { return cnr >= 0 && cnr <= comlast; }

const char *comname(int32_t cnr) {
  char *out = comnames.next();
  snprintf(out, NAMEBUFFER_SIZE, "%s", validcom(cnr) ? comtab[cnr].name : "John Doe");
  return out;
}

const char *fullcomname(int32_t cnr) {
  char *out = titlednames.next();
  if (!validcom(cnr)) snprintf(out, NAMEBUFFER_SIZE, "John Doe");
  else snprintf(out, NAMEBUFFER_SIZE, "%s the %s", comtab[cnr].name, unitname(comtab[cnr].unr));
  return out;
}

const char *playername(int32_t p) {
  char *out = playernames.next();
  if (p < 0 || p >= MAXPLAYERS) {
    snprintf(out, NAMEBUFFER_SIZE, "John the Doe");
  } else if (p >= MAXHUMANSLOTS) {
    snprintf(out, NAMEBUFFER_SIZE, "%s", playertab[p].name);
  } else {
    const int32_t cl = playerclass[p];
    const char *classname = cl >= 0 && cl < MAXCLASSES ? classtab[cl].name : "???";
    snprintf(out, NAMEBUFFER_SIZE, "%s the %s", playertab[p].name, classname);
  }
  return out;
}

// Names whose plural no ending rule makes.
struct fixedplural {
  const char *name, *plural;
};
static const fixedplural fixedplurals[] = {
    {"...", "..."},          {"Shaman", "Shamans"},       {"Moose", "Moose"},     {"Sheep", "Sheep"},
    {"Batab", "Batabob"},    {"Ah Itz", "Ah Itzob"},      {"Chilan", "Chilanob"}, {"Ah Nakom", "Ah Nakomob"},
    {"Ah K'in", "Ah K'inob"}, {"Way", "Wayob"},           {"Lar", "Lares"},       {"Nin", "Nin"},
};

static bool endswith(const char *text, size_t n, const char *end) {
  const size_t e = strlen(end);
  return n >= e && strncmp(text + n - e, end, e) == 0;
}

// The plural by the name's ending; out holds the name's first n characters.
static void pluralending(char *out, size_t n) {
  // Replaces the last `cut` characters by `with`.
  const auto replace = [out, n](size_t cut, const char *with) {
    snprintf(out + n - cut, PLURALNAME_SIZE - (n - cut), "%s", with);
  };
  if (n == 4 && endswith(out, n, "ess")) return replace(0, "es");
  if (n >= 5 && endswith(out, n, "less")) return;
  if (n >= 5 && endswith(out, n, "ess")) return replace(0, "es");
  if (n >= 6 && endswith(out, n, "Child")) return replace(5, "Children");
  if (n >= 7 && endswith(out, n, "Shaman")) return replace(6, "Shamans");
  if (n >= 7 && endswith(out, n, "Chosen")) return;
  if (n >= 4 && endswith(out, n, "man")) return replace(3, "men");
  if (n >= 4 && endswith(out, n, "Man")) return replace(3, "Men");
  if (n >= 3) {
    if (endswith(out, n, "lf")) return replace(1, "ves");
    if (endswith(out, n, "ey") || endswith(out, n, "ay") || endswith(out, n, "oy")) return replace(0, "s");
    if (endswith(out, n, "y")) return replace(1, "ies");
    if (endswith(out, n, "ch") || endswith(out, n, "ro") || endswith(out, n, "sh")) return replace(0, "es");
    if (endswith(out, n, "s")) return;
    return replace(0, "s");
  }
  if (n == 2 && endswith(out, n, "y")) return replace(1, "ies");
  if (n == 2 && endswith(out, n, "s")) return;
  replace(0, "s");
}

void pluralname(int32_t count, const char *name, char out[PLURALNAME_SIZE]) {
  if (count == 1) {
    snprintf(out, PLURALNAME_SIZE, "%s", name);
    return;
  }
  // "Priest of the Sun": the first part takes the plural.
  char first[PLURALNAME_SIZE], rest[PLURALNAME_SIZE];
  if (splitstring(name, " of ", first, PLURALNAME_SIZE, rest, PLURALNAME_SIZE)) {
    char plural[PLURALNAME_SIZE];
    pluralname(count, first, plural);
    snprintf(out, PLURALNAME_SIZE, "%s of %s", plural, rest);
    return;
  }
  // Names whose plural no rule makes, and the titles that keep or move theirs.
  for (const fixedplural &f : fixedplurals)
    if (strcmp(name, f.name) == 0) {
      snprintf(out, PLURALNAME_SIZE, "%s", f.plural);
      return;
    }
  if (strncmp(name, "Favored of", 10) == 0) {
    snprintf(out, PLURALNAME_SIZE, "%s", name);
    return;
  }
  if (strncmp(name, "Magister ", 9) == 0) {
    snprintf(out, PLURALNAME_SIZE, "Magisters %s", name + 9);
    return;
  }
  // Otherwise the ending decides.
  snprintf(out, PLURALNAME_SIZE, "%s", name);
  pluralending(out, strlen(out));
}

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
