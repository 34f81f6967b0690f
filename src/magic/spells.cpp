#include "magic/spells.h"

#include "battle/weapon.h"
#include "classes/teams.h"
#include "magic/spelltab.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t NEWSPELLDRAWS = 1000;
constexpr int32_t STARTSPELLDRAWS = 5000;
constexpr int32_t FILLTRIES = 5000;
constexpr int32_t FILLTRIESPERFLOOR = 100;  // tries before a lower level may fill memory
constexpr int32_t TRIMTRIES = 1000;
constexpr int32_t DISPLACEHP = 50;          // bigger units keep "Displace Self" in mind

// What immobile casters keep in mind to raise defenders, in order of preference.
constexpr const char *RAISINGSPELLS[] = {"Army of the Dead", "Dance Macabre", "Raise Longdead", "Reanimation"};
constexpr int32_t RAISINGSPELLCOUNT = 4;

// The spell numbers of each path in table order, so that a draw looks at
// one path rather than the whole table. The table never changes at run time.
struct pathindex {
  int16_t spells[MAXSPELLS];
  int32_t start[MAXSPELLPATHS + 1];  // path p holds spells[start[p]] up to before start[p + 1]
};

const pathindex &spellsbypath() {
  static const pathindex index = [] {
    pathindex x{};
    const int32_t n = spellcount();
    int32_t count[MAXSPELLPATHS] = {};
    for (int32_t s = 0; s < n; s++)
      if (spelltab[s].path >= 0 && spelltab[s].path < MAXSPELLPATHS) count[spelltab[s].path]++;
    for (int32_t p = 0; p < MAXSPELLPATHS; p++) x.start[p + 1] = x.start[p] + count[p];
    int32_t fill[MAXSPELLPATHS];
    for (int32_t p = 0; p < MAXSPELLPATHS; p++) fill[p] = x.start[p];
    for (int32_t s = 0; s < n; s++)
      if (spelltab[s].path >= 0 && spelltab[s].path < MAXSPELLPATHS)
        x.spells[fill[spelltab[s].path]++] = static_cast<int16_t>(s);
    return x;
  }();
  return index;
}

bool validunit(int32_t unr) { return unr >= 0 && unr < MAXUNITS; }

bool hastemplate(int32_t unr) {
  return validunit(unr) && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// A number of the table, before its end marker; lists read from outside may
// hold others.
bool validspell(int32_t s) {
  static const int32_t count = spellcount();
  return s >= 0 && s < count;
}

const char *spellname(int32_t s) { return validspell(s) ? spelltab[s].name : "(no spell)"; }

int32_t listlength(const int16_t *list, int32_t size) {
  int32_t n = 0;
  while (n < size && list[n] >= 0) n++;
  return n;
}

bool inlist(const int16_t *list, int32_t size, int32_t s) {
  for (int32_t i = 0; i < size && list[i] >= 0; i++)
    if (list[i] == s) return true;
  return false;
}

// Adds s at the list's end unless it is there or the list is full; true when added.
bool addtolist(int16_t *list, int32_t size, int32_t s) {
  if (inlist(list, size, s)) return false;
  const int32_t n = listlength(list, size);
  if (n >= size) return false;
  list[n] = static_cast<int16_t>(s);
  if (n + 1 < size) list[n + 1] = -1;
  return true;
}

void removefromlist(int16_t *list, int32_t size, int32_t at) {
  for (int32_t i = at; i + 1 < size; i++) list[i] = list[i + 1];
  list[size - 1] = -1;
}

// Logs the learning and adds the spell; true when it was new.
bool addlearned(int32_t unr, int32_t s) {
  if (debuglevel >= 1) logdebug1("%s learned %s\n", unitname(unr), spelltab[s].name);
  return addtolist(unittab[unr].spells, MAXUNITSPELLS, s);
}

void unmemorize(int32_t unr, int32_t at) {
  unit &u = unittab[unr];
  fatalif(u.memspells[at] >= MAXSPELLS, "ras");
  if (debuglevel >= 1) logdebug1("%s unmemorized %s\n", unitname(unr), spellname(u.memspells[at]));
  removefromlist(u.memspells, MAXMEMSPELLS, at);
}

// The first table entry of a name, logging when the table has none.
int32_t namedspell(const char *name) {
  const int32_t s = spellbyname(name);
  if (s < 0) logdebug1("*** No spell called %s\n", name);
  return s;
}

// The same for the names memory prefers, looked up once: the table never
// changes at run time.
int32_t preferredspell(int32_t which) {
  static const int32_t numbers[] = {spellbyname("Displace Self"), spellbyname(RAISINGSPELLS[0]),
                                    spellbyname(RAISINGSPELLS[1]), spellbyname(RAISINGSPELLS[2]),
                                    spellbyname(RAISINGSPELLS[3])};
  if (numbers[which] < 0)
    logdebug1("*** No spell called %s\n", which == 0 ? "Displace Self" : RAISINGSPELLS[which - 1]);
  return numbers[which];
}

bool hassummoningmemorized(int32_t unr) {
  const unit &u = unittab[unr];
  for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0; i++) {
    if (!validspell(u.memspells[i])) continue;
    const int32_t w = spelltab[u.memspells[i]].wnr;
    if (w >= 0 && w < MAXWEAPONS && weapontab[w].dmgtype == DT_SUMMON) return true;
  }
  return false;
}

// The best level of the template's magic slots of a path (-1 any) plus
// bonus, or -1 without such a slot.
int32_t bestslotlevel(int32_t unr, int32_t path, int32_t bonus) {
  const monster &m = montab[unittab[unr].mnr];
  int32_t best = -1;
  bool found = false;
  for (const monattack &a : m.weapons) {
    if (a.kind == 0) break;
    if (!isspellkind(a.kind) || (path != -1 && a.wnr != path)) continue;
    const int64_t level = a.nbr + bonus;
    if (!found || level > best) best = static_cast<int32_t>(level);
    found = true;
  }
  return found ? best : -1;
}

bool hasslotofpath(int32_t unr, int32_t path) {
  for (const monattack &a : montab[unittab[unr].mnr].weapons) {
    if (a.kind == 0) break;
    if (isspellkind(a.kind) && (path == -1 || a.wnr == path)) return true;
  }
  return false;
}

// Every path's level at once; an update asks for each many times.
void allpathlevels(int32_t unr, int32_t levels[MAXSPELLPATHS]) {
  for (int32_t p = 0; p < MAXSPELLPATHS; p++) levels[p] = 0;
  if (!hastemplate(unr)) return;
  for (const monattack &a : montab[unittab[unr].mnr].weapons) {
    if (a.kind == 0) break;
    if (isspellkind(a.kind) && a.wnr >= 0 && a.wnr < MAXSPELLPATHS && levels[a.wnr] == 0)
      levels[a.wnr] = pathlevel(unr, static_cast<int32_t>(a.wnr));
  }
}

int32_t countmemofpath(const unit &u, int32_t path) {
  int32_t n = 0;
  for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0; i++)
    if (path == -1 || (validspell(u.memspells[i]) && spelltab[u.memspells[i]].path == path)) n++;
  return n;
}

// Memory of one path: drop what cannot be cast, prefer the named spells,
// fill with the highest levels and trim to the capacity. recheck says whether
// memory may hold a spell that cannot be cast: only the preferred spells
// bring one in, so the other paths' passes may skip the scan.
void updatepathmemory(int32_t unr, int32_t k, const int32_t levels[MAXSPELLPATHS], bool &recheck) {
  unit &u = unittab[unr];
  const int32_t L = levels[k];
  // Drop what the unit no longer knows or reaches, starting over after each.
  for (int32_t i = 0; recheck && i < MAXMEMSPELLS && u.memspells[i] >= 0;) {
    const int32_t s = u.memspells[i];
    const spelldef &d = spelltab[validspell(s) ? s : 0];
    const bool castable = validspell(s) && d.path >= 0 && d.path < MAXSPELLPATHS && levels[d.path] >= d.level &&
                          inlist(u.spells, MAXUNITSPELLS, s);
    if (castable) {
      i++;
      continue;
    }
    unmemorize(unr, i);
    i = 0;
  }
  recheck = false;
  int32_t D = countmemofpath(u, k);
  const int32_t E = L >= 1 ? L + 1 : 0;
  // Preferred spells: a big unit steps out of harm's way; an immobile one
  // raises defenders, one raising spell at most.
  if (D < E) {
    const int32_t before = listlength(u.memspells, MAXMEMSPELLS);
    const int32_t displace = preferredspell(0);
    if (displace >= 0 && getmaxhp(unr) > DISPLACEHP && inlist(u.spells, MAXUNITSPELLS, displace))
      memorizespell(unr, displace);
    D = countmemofpath(u, k);
    if (gmt(unr) & MV_IMMOBILE) {
      for (int32_t r = 1; r <= RAISINGSPELLCOUNT; r++) {
        if (D >= E) break;
        const int32_t s = preferredspell(r);
        if (s >= 0 && !hassummoningmemorized(unr) && inlist(u.spells, MAXUNITSPELLS, s)) memorizespell(unr, s);
        D = countmemofpath(u, k);
      }
    }
    recheck = listlength(u.memspells, MAXMEMSPELLS) != before;
  }
  // Fill with learned spells of the path, high levels first: the floor
  // drops one level every hundred tries.
  if (D < E) {
    int16_t known[MAXUNITSPELLS];
    int32_t n = 0;
    for (int32_t i = 0; i < MAXUNITSPELLS && u.spells[i] >= 0; i++)
      if (validspell(u.spells[i]) && spelltab[u.spells[i]].path == k) known[n++] = u.spells[i];
    for (int32_t t = 0; t < FILLTRIES && D < E; t++) {
      // Once nothing more can be taken the remaining tries only spend draws.
      bool open = listlength(u.memspells, MAXMEMSPELLS) < MAXMEMSPELLS;
      bool takeable = false;
      for (int32_t i = 0; open && i < n && !takeable; i++)
        takeable = spelltab[known[i]].level <= L && !inlist(u.memspells, MAXMEMSPELLS, known[i]);
      if (!takeable) {
        if (n >= 2) skiprnd(FILLTRIES - t);
        break;
      }
      const int32_t G = L - t / FILLTRIESPERFLOOR;
      const int32_t s = known[rnd(n)];
      if (spelltab[s].level >= G && spelltab[s].level <= L) memorizespell(unr, s);
      D = countmemofpath(u, k);
    }
  }
  // Trim to the capacity.
  for (int32_t t = 0; t < TRIMTRIES && D > E; t++) {
    const int32_t s = randommemspell(unr, k);
    for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0; i++)
      if (u.memspells[i] == s) {
        unmemorize(unr, i);
        break;
      }
    D = countmemofpath(u, k);
  }
}

}  // namespace

int32_t randomspell(int32_t path, int32_t level, uint32_t reqbits) {
  if (path < 0 || path >= MAXSPELLPATHS) return -1;
  const pathindex &index = spellsbypath();
  const auto matches = [=](const spelldef &d) {
    return (level == -1 || d.level == level) && (d.spec & reqbits) == reqbits;
  };
  int32_t count = 0;
  for (int32_t i = index.start[path]; i < index.start[path + 1]; i++)
    if (matches(spelltab[index.spells[i]])) count++;
  if (count == 0) return -1;
  int32_t k = rnd(count);
  for (int32_t i = index.start[path]; i < index.start[path + 1]; i++)
    if (matches(spelltab[index.spells[i]]) && k-- == 0) return index.spells[i];
  fatalexit("grs");
}

int32_t basepathlevel(int32_t unr, int32_t path) {
  if (!hastemplate(unr)) return 0;
  return templatespelllevel(unittab[unr].mnr, path);
}

int32_t pathlevelbonus(int32_t unr, int32_t path) {
  if (!validunit(unr)) return 0;
  const unit &u = unittab[unr];
  int32_t r = unitability(unr, FX_MAGICBOOST, FXSUM, nullptr, 0, nullptr);
  // Boosts of this path: the template's, each item's (a second copy of the
  // item counted just before adds nothing) and the unit's own.
  if (hastemplate(unr)) {
    if (monability(u.mnr, FX_SPELLPATHBOOST) == path) r++;
    int32_t last = -1;
    for (int32_t k = 0; k < UNITITEMS; k++) {
      const int32_t item = u.items[k];
      if (item < 0 || item == last || !itemhasab17(item, path)) continue;
      r++;
      last = item;
    }
    if (getextraability(unr, FX_SPELLPATHBOOST) == path) r++;
  }
  if (unitstatusflags(unr) & UST_FEEBLEMINDED) r--;
  // Linked templates cast together: every partner missing from the square
  // costs a level, and away from the map two.
  const int32_t e = unitability(unr, FX_LINKEDMONSTER, FXBEST, nullptr, 0, nullptr);
  if (e <= 0 || path == unitability(unr, FX_LINKEDFREEPATH, FXBEST, nullptr, 0, nullptr)) return r;
  if (u.x < 0 || u.y < 0) return r - 2;
  int32_t n = 1;
  const int32_t first = u.mnr - e + 1;
  for (int32_t m = first; m < first + 3; m++)
    if (m != u.mnr && m >= 0 && countmonunits(u.x, u.y, m, u.owner) > 0) n++;
  return r + n - 3;
}

int32_t pathlevel(int32_t unr, int32_t path) {
  if (!hastemplate(unr) || !hasslotofpath(unr, path)) return 0;
  const int32_t best = bestslotlevel(unr, path, pathlevelbonus(unr, path));
  return best > 0 ? best : 0;
}

int32_t getmainpath(int32_t unr) {
  if (unr < 0) return -1;
  if (!hastemplate(unr)) fatalexit("gmp");
  return templatemainpath(unittab[unr].mnr);
}

void learnspell(int32_t unr, int32_t spell) {
  if (!validunit(unr) || !validspell(spell)) return;
  addlearned(unr, spell);
}

void memorizespell(int32_t unr, int32_t spell) {
  if (!validunit(unr) || !validspell(spell)) return;
  unit &u = unittab[unr];
  if (inlist(u.memspells, MAXMEMSPELLS, spell) || listlength(u.memspells, MAXMEMSPELLS) >= MAXMEMSPELLS) return;
  if (debuglevel >= 1) logdebug1("%s memorized %s\n", unitname(unr), spelltab[spell].name);
  addtolist(u.memspells, MAXMEMSPELLS, spell);
}

void givestartspells(int32_t unr) {
  if (!hastemplate(unr)) return;
  // Every path's level from the template in one scan of its slots: asking
  // each of the hundred paths in turn cost a scan apiece for every unit
  // made, while most templates have no magic slot at all.
  int64_t slotbest[MAXSPELLPATHS];
  bool slotfound[MAXSPELLPATHS] = {};
  bool anypath = false;
  for (const monattack &a : montab[unittab[unr].mnr].weapons) {
    if (a.kind == 0) break;
    if (!isspellkind(a.kind) || a.wnr < 0 || a.wnr >= MAXSPELLPATHS) continue;
    const auto p = static_cast<size_t>(a.wnr);
    // Kept as the single-path lookup keeps it, narrowed to 32 bits.
    if (!slotfound[p] || a.nbr > slotbest[p]) slotbest[p] = static_cast<int32_t>(a.nbr);
    slotfound[p] = true;
    anypath = anypath || slotbest[p] > 0;
  }
  if (!anypath) return;
  int32_t more[4] = {0, 0, 0, 0};
  for (int32_t j = 1; j <= 3; j++) more[j] = unitability(unr, FX_MORE1SPELLS + j - 1, FXSUM, nullptr, 0, nullptr);
  for (int32_t p = 0; p < MAXSPELLPATHS; p++) {
    if (!slotfound[p] || slotbest[p] <= 0) continue;
    const auto base = static_cast<int32_t>(slotbest[p]);
    const int32_t withbonus = pathlevel(unr, p);
    const int32_t L = withbonus > base ? withbonus : base;
    if (debuglevel >= 1)
      logdebug1("%s has level %d in path %d (more %d %d %d)\n", unitname(unr), L, p, more[1], more[2], more[3]);
    // The table has no spells above level 3, so higher levels learn nothing.
    for (int32_t j = 1; j <= L && j <= 3; j++) {
      int32_t want = more[j] + STARTSPELLSPERLEVEL - countknownspells(unr, p, j);
      if (want <= 0) continue;
      int32_t s = randomspell(p, j, SPELL_STARTPICK);
      if (s < 0) s = randomspell(p, j, 0);
      if (s >= 0 && addlearned(unr, s)) want--;
      // Fortune magic gives one spell of each level.
      if (p == SPELLPATHFORTUNE) continue;
      for (int32_t t = 0; t < STARTSPELLDRAWS && want > 0; t++) {
        s = randomspell(p, j, 0);
        if (s < 0) break;
        if (addlearned(unr, s)) want--;
      }
    }
  }
}

int32_t countknownspells(int32_t unr, int32_t path, int32_t level) {
  if (!validunit(unr)) return 0;
  const unit &u = unittab[unr];
  int32_t n = 0;
  for (int32_t i = 0; i < MAXUNITSPELLS && u.spells[i] >= 0; i++) {
    if (!validspell(u.spells[i])) continue;
    const spelldef &d = spelltab[u.spells[i]];
    if ((path == -1 || d.path == path) && (level == -1 || d.level == level)) n++;
  }
  return n;
}

int32_t countmemspells(int32_t unr, int32_t path) {
  if (!validunit(unr)) return 0;
  return countmemofpath(unittab[unr], path);
}

int32_t randommemspell(int32_t unr, int32_t path) {
  if (!validunit(unr)) return -1;
  const unit &u = unittab[unr];
  // A caster choosing a spell asks this up to fifty times an attack, so the
  // spells that count (any memorised one for path -1, else the valid ones of
  // the path) are gathered in one walk and the draw picks among them.
  int16_t of[MAXMEMSPELLS];
  int32_t count = 0;
  for (int32_t i = 0; i < MAXMEMSPELLS && u.memspells[i] >= 0; i++) {
    const int32_t m = u.memspells[i];
    if (path == -1 || (validspell(m) && spelltab[m].path == path)) of[count++] = static_cast<int16_t>(m);
  }
  if (count == 0) return -1;
  const int32_t s = of[rnd(count)];
  if (debuglevel >= 2) logdebug2("random spell returned %d (%s)\n", s, spellname(s));
  return s;
}

void updatememspells(int32_t unr) {
  if (!validunit(unr)) return;
  int32_t levels[MAXSPELLPATHS];
  allpathlevels(unr, levels);
  // With nothing memorised and no path to fill, no pass changes anything:
  // the common case of the pieces and plain troops a battle raises.
  bool anylevel = false;
  for (int32_t k = 0; k < MAXSPELLPATHS; k++) anylevel = anylevel || levels[k] >= 1;
  if (!anylevel && unittab[unr].memspells[0] < 0) return;
  bool recheck = true;
  for (int32_t k = 0; k < MAXSPELLPATHS; k++) updatepathmemory(unr, k, levels, recheck);
}

int32_t ismemorized(int32_t unr, int32_t spell) {
  if (!validunit(unr)) return -1;
  return inlist(unittab[unr].memspells, MAXMEMSPELLS, spell) ? spell : -1;
}

int32_t randomnewspell(int32_t unr, int32_t path, int32_t level) {
  if (!validunit(unr)) return -1;
  for (int32_t t = 0; t < NEWSPELLDRAWS; t++) {
    const int32_t s = randomspell(path, level, 0);
    if (s < 0 || !inlist(unittab[unr].spells, MAXUNITSPELLS, s)) return s;
  }
  return -1;
}

int32_t learnrandomspell(int32_t unr, int32_t path, int32_t level) {
  if (!validunit(unr)) return -1;
  if (path == MAINPATH) path = getmainpath(unr);
  if (path < 0) return -1;
  if (level == RANDOMLEVEL) {
    const int32_t P = pathlevel(unr, path);
    level = P > 1 ? rnd(P) + 1 : 1;
  } else if (level <= 0) {
    return -1;
  }
  const int32_t s = randomnewspell(unr, path, level);
  if (s < 0) return -1;
  addlearned(unr, s);
  updatememspells(unr);
  return s;
}

void learnpathspell(int32_t unr, int32_t path, int32_t level) {
  int32_t s = randomspell(path, level, 0);
  if (!validunit(unr)) return;
  if (s >= 0) addlearned(unr, s);
  // One more draw that brings something new, so a rise can teach two spells.
  // A spell new to the unit ends the draws even when its full list has no
  // room left for it.
  for (int32_t t = 0; t < NEWSPELLDRAWS; t++) {
    s = randomspell(path, level, 0);
    if (s < 0) break;
    const bool known = inlist(unittab[unr].spells, MAXUNITSPELLS, s);
    addlearned(unr, s);
    if (!known) break;
  }
  updatememspells(unr);
}

int32_t armyhasspellfx(int32_t player, int32_t x, int32_t y, uint32_t bits) {
  for (int32_t unr = 0; unr <= unitlast && unr < MAXUNITS; unr++) {
    const unit &u = unittab[unr];
    if (u.x != x || u.y != y || u.hp <= 0) continue;
    if (u.owner != player && !sameteam(player, u.owner)) continue;
    uint32_t have = 0;
    for (int32_t i = 0; i < MAXUNITSPELLS && u.spells[i] >= 0; i++) {
      if (!validspell(u.spells[i])) continue;
      const spelldef &d = spelltab[u.spells[i]];
      if (d.path >= 0 && d.level <= pathlevel(unr, d.path)) have |= d.spec;
    }
    if ((have & bits) == bits) return 1;
  }
  return 0;
}

int32_t guis(int32_t unr) {
  if (!validunit(unr) || unittab[unr].hp <= 0) return -1;
  // Planning asks every unit each round; most carry nothing.
  if (carriesnoitems(unr)) return -1;
  for (int32_t k = 0; k < UNITITEMS; k++) {
    const int32_t item = unittab[unr].items[k];
    if (item < 0 || item >= MAXITEMS || itemtab[item].combatspell != 1) continue;
    const int32_t s = namedspell(itemtab[item].spellname);
    if (s >= 0) return s;
    logwarning("*** guis: no spell called %s (%s)\n", itemtab[item].spellname, itemtab[item].name);
  }
  return -1;
}
