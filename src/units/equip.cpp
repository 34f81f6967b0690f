#include "units/equip.h"

#include <cstdio>
#include <cstring>

#include "magic/ritknowledge.h"
#include "magic/spells.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/afflictions.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"

uint8_t recruitscreenopen = 0;

constexpr int32_t FX_INDEPITEM = fxid("indepitem");
constexpr int32_t FX_RANDOMITEM = fxid("randomitem");
constexpr int32_t FX_RANDOMWEAPON = fxid("randomweapon");
constexpr int32_t FX_RANDOMMISC = fxid("randommisc");
constexpr int32_t FX_RANDOMRARE = fxid("randomrare");
constexpr int32_t FX_MINORSTARTAFF = fxid("minorstartaff");

struct fixedname {
  const char *templatename;
  const char *personalname;
};

static const fixedname fixednames[] = {
    {"Duke of Hell", "Asmodeus"},     {"Prince of Death", "Orcus"},
    {"Lord of Corruption", "Belial"}, {"Goat Sun", "Buer"},
    {"Demon Lord", "Belphegor"},      {"Arch Devil", "Abaddon"},
    {"Monster of Fraud", "Geryon"},   {"Teotl of War", "Huitzilopochtli"},
    {"Teotl of Rain", "Tlaloc"},      {"Teotl of the Sky", "Ehecatl"},
    {"Teteo Inan", "Coatlique"},      {"Teotl of the Underworld", "Mictlantecuhtli"},
    {"Teotl of the Night", "Camazotz"}, {"God", "Baal"},
    {"King of Mountains", "Oreigenes"}, {"King of Deeper Earth", "Barathrus"},
    {"King of Earth", "Pedoseion"},   {"Queen of Storms", "Aella"},
    {"Queen of Thunder", "Thuella"},  {"Queen of Clouds", "Nephele"},
    {"King of Flames", "Pyriphlogos"}, {"King of Fire", "Catharsis"},
    {"King of Magma", "Rhuax"},       {"Queen of the Sea", "Thalassa"},
    {"Queen of the Lake", "Limne"},   {"Queen of the Deeps", "Bathusma"},
    {"Vastness", "Yog-Sothoth"},      {"Void Lord", "Nyarlathotep"},
    {"King in Yellow", "Hastur"},     {"Earth Mother", "Rhea"},
    {"Horned God", "Cernunnos"},      {"God of the Seasons", "Taranis"},
    {"God of War", "Esus"},           {"Goddess of the Sacred Spring", "Sirona"},
    {"Hammer God", "Sucellus"},       {"God of the Sea", "Manannan"},
    {"Lord of the Hunt", "Herne"},    {"Ageless Troll", "Gramps"},
    {"Mortal Gorgon", "Medusa"},      {"Nataraja", "Shiva"},
    {"Devi of Darkness", "Kali"},     {"Devi of Harmony", "Parvati"},
    {"Cow of Plenty", "Kamadhenu"},
};

// Riders and watchers share one template name and are told apart by the
// farthest row below theirs that has the same name.
struct namedrun {
  const char *templatename;
  const char *byposition[6];  // the first row of the run, the second, ...
};

static const namedrun namedruns[] = {
    {"Apocalyptic Rider", {"War", "Plague", "Famine", "Death"}},
    {"Watcher", {"Azazel", "Semyaza", "Ezekiel", "Shamshiel", "Kokabel", "Arakiel"}},
};

// The largest k up to longest for which row m - k has the name of row m; 0 none.
static int32_t runposition(int32_t m, int32_t longest) {
  for (int32_t k = longest; k >= 1; k--)
    if (m - k >= 0 && strcmp(montab[m - k].name, montab[m].name) == 0) return k;
  return 0;
}

void setfixedcomname(int32_t cnr) {
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0 || unittab[comtab[cnr].unr].mnr < 0) return;
  const int32_t m = unittab[comtab[cnr].unr].mnr;
  const char *name = montab[m].name;
  const char *fixed = nullptr;
  for (const fixedname &f : fixednames)
    if (strcmp(name, f.templatename) == 0) fixed = f.personalname;
  for (const namedrun &r : namedruns) {
    if (strcmp(name, r.templatename) != 0) continue;
    int32_t runlength = 0;
    while (runlength < 6 && r.byposition[runlength]) runlength++;
    fixed = r.byposition[runposition(m, runlength - 1)];
  }
  const char *below = m > 0 ? montab[m - 1].name : "";
  if (strcmp(name, "Gorgon") == 0) fixed = strcmp(below, "Mortal Gorgon") == 0 ? "Stheno" : "Euryale";
  if (strcmp(name, "Erinye") == 0)
    fixed = strcmp(below, "Gorgon") == 0 ? "Alecto" : strcmp(below, "Erinye") == 0 ? "Megaera" : "Tisiphone";
  if (fixed) snprintf(comtab[cnr].name, COMNAME_SIZE, "%s", fixed);
}

// A roll from the fixed items of a template: d100 below chance (100: a draw
// that always passes), then a random item of the type.
struct itemroll {
  int32_t chance, type, rarechance;
};

// What a named template is given at creation: items by name and rolls.
struct fixeditems {
  const char *templatename;
  const char *items[2];
  itemroll rolls[3];
};

constexpr int32_t ALWAYS = 100;
static const fixeditems fixeditemtab[] = {
    {"Great Archon", {"Divine Mantle"}, {}},
    {"Destroyer of Worlds", {"Mantle of Destruction"}, {}},
    {"Heliophagus", {"Demon Whip"}, {{25, IT_MISC, 0}}},
    {"Greater Devil", {"Fire Brand"}, {{25, IT_MISC, 0}}},
    {"Ice Devil", {"Frost Brand"}, {{25, IT_MISC, 0}}},
    {"Erinye", {"Flail of Pain"}, {{25, IT_MISC, 0}}},
    {"Goblin King", {"Scepter of the Goblin King"}, {}},
    {"Demon Lord", {}, {{ALWAYS, IT_WEAPON, 10}, {ALWAYS, IT_MISC, 10}, {50, IT_MISC, 0}}},
    {"Arch Devil", {"Book of Plagues"}, {{ALWAYS, IT_WEAPON, 25}, {ALWAYS, IT_MISC, 25}}},
    {"Duke of Hell", {"Oblivion", "Hell's Reign"}, {{ALWAYS, IT_MISC, 10}}},
    {"Prince of Death", {"Death"}, {{ALWAYS, IT_MISC, 10}, {50, IT_MISC, 0}}},
    {"Goat Sun", {}, {{ALWAYS, IT_MISC, 10}, {ALWAYS, IT_MISC, 10}}},
    {"Monster of Fraud", {}, {{ALWAYS, IT_MISC, 10}, {ALWAYS, IT_MISC, 10}}},
    {"Arch Angel", {"Fire Brand"}, {{20, IT_MISC, 0}}},
    {"King of Fire", {"Orb of Fire"}, {}},
    {"King of Magma", {"Orb of Fire"}, {}},
    {"King of Flames", {"Orb of Fire"}, {}},
    {"Queen of the Sea", {"Orb of Water"}, {}},
    {"Queen of the Lake", {"Orb of Water"}, {}},
    {"Queen of the Deeps", {"Orb of Water"}, {}},
    {"Queen of Storms", {"Orb of Air"}, {}},
    {"Queen of Thunder", {"Orb of Air"}, {}},
    {"Queen of Clouds", {"Orb of Air"}, {}},
    {"King of Mountains", {"Orb of Earth"}, {}},
    {"King of Earth", {"Orb of Earth"}, {}},
    {"King of Deeper Earth", {"Orb of Earth"}, {}},
    {"God of the Sea", {"Sword of Enfeeblement"}, {}},
    {"God of War", {"Axe of Lords"}, {}},
};

// The four riders carry the tools of their trades, by their place in the run.
static const char *const rideritems[] = {"Sword of War", nullptr, "Balances of Famine", "Soul Scythe"};

// Gives a random item as new units get them.
static void giverolled(int32_t unr, int32_t type, int32_t rarechance) {
  giveitem(unr, randomitem(unr, type, rarechance, 0, 0), nullptr);
  enforceitems(unr);
}

static void givenameditem(int32_t unr, const char *name) {
  const int32_t item = itemnamed(name);
  if (item < 0) logwarning("*** No item called %s\n", name);
  giveitem(unr, item, nullptr);
  enforceitems(unr);
}

static void givefixeditems(int32_t unr) {
  const int32_t m = unittab[unr].mnr;
  const char *name = montab[m].name;
  if (strcmp(name, "Apocalyptic Rider") == 0) {
    const char *item = rideritems[runposition(m, 3)];
    if (item) givenameditem(unr, item);
    return;
  }
  for (const fixeditems &f : fixeditemtab) {
    if (strcmp(name, f.templatename) != 0) continue;
    for (const char *item : f.items)
      if (item) givenameditem(unr, item);
    for (const itemroll &r : f.rolls)
      if (r.chance > 0 && rnd(100) < r.chance) giverolled(unr, r.type, r.rarechance);
    return;
  }
}

// A caster may trade a booster of a path it lacks for one of its own path.
static void boosterexchange(int32_t unr) {
  int32_t item = nthunititem(unr, -1, 0);
  if (item < 0) item = nthunititem(unr, -1, 1);
  const int32_t path = itemability(item, FX_PATHBOOST, 0);
  if (path <= 0 || rnd(100) >= 50 || recruitscreenopen) return;
  logdebug1("%s got booster %s\n", unitname(unr), itemtab[item].name);
  const int32_t m = unittab[unr].mnr;
  if (!iru(unr) || templatespelllevel(m, path) > 0) return;
  const int32_t own = templatemainpath(m);
  if (own < 0) return;
  const int32_t better = randomitem(unr, -1, 50, FX_PATHBOOST, own);
  if (better < 0) return;
  logdebug1("boosterexchange for %s, %s -> %s\n", unitname(unr), itemtab[item].name, itemtab[better].name);
  removeitem(unr, item);
  equipitem(unr, better);
}

constexpr int32_t FX_GIVENITEM1 = 74;  // abilities 74..77 hold item numbers given at creation
constexpr int32_t GIVENITEMS = 4;
constexpr int32_t RARECHANCE_NEWUNIT = 2;

void equipnewunit(int32_t unr) {
  const bool real = unr >= 0 && unr <= unitlast && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
  if (real) {
    // Independents carry the treasure of the wilds.
    logdebug2("equipnewunit %s\n", montab[unittab[unr].mnr].name);
    if (unittab[unr].owner >= PL_INDEPENDENTS)
      equiprandomitem(unr, -1, unitability(unr, FX_INDEPITEM, FXSUM, nullptr, 0, nullptr), RARECHANCE_NEWUNIT);
    // The template's chances of a random item, weapon or other item, and of a
    // rare one.
    equiprandomitem(unr, -1, unitability(unr, FX_RANDOMITEM, FXSUM, nullptr, 0, nullptr), RARECHANCE_NEWUNIT);
    if (rnd(100) < unitability(unr, FX_RANDOMWEAPON, FXSUM, nullptr, 0, nullptr)) giverolled(unr, IT_WEAPON, RARECHANCE_NEWUNIT);
    if (rnd(100) < unitability(unr, FX_RANDOMMISC, FXSUM, nullptr, 0, nullptr)) giverolled(unr, IT_MISC, RARECHANCE_NEWUNIT);
    const int32_t rare = unitability(unr, FX_RANDOMRARE, FXSUM, nullptr, 0, nullptr);
    if (rare > 0) equiprandomitem(unr, -1, 100, rare);
    // Items the template always brings: by its name, and by the numbers its
    // abilities hold.
    givefixeditems(unr);
    for (int32_t id = FX_GIVENITEM1; id < FX_GIVENITEM1 + GIVENITEMS; id++) {
      const int32_t item = unitability(unr, id, FXSUM, nullptr, 0, nullptr);
      if (item > 0) equipitem(unr, item);
    }
    boosterexchange(unr);
  }
  // Spells, and the wear of a hard life.
  givestartspells(unr);
  for (int32_t m = unitability(unr, FX_MINORSTARTAFF, FXSUM, nullptr, 0, nullptr); rnd(100) < m; m -= 100)
    randomaffliction(unr);
}

bool equipsnothing(int32_t mnr) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return false;
  const monster &t = montab[mnr];
  static constexpr int32_t giving[] = {FX_INDEPITEM, FX_RANDOMITEM, FX_RANDOMWEAPON, FX_RANDOMMISC, FX_RANDOMRARE,
                                       FX_MINORSTARTAFF};
  for (const int32_t id : giving)
    if (monability(mnr, id) != 0) return false;
  for (int32_t id = FX_GIVENITEM1; id < FX_GIVENITEM1 + GIVENITEMS; id++)
    if (monability(mnr, id) != 0) return false;
  // A spell slot gives a path level, and with it start spells and memory.
  for (const monattack &a : t.weapons) {
    if (a.kind == 0) break;
    if (isspellkind(a.kind)) return false;
  }
  if (strcmp(t.name, "Apocalyptic Rider") == 0) return false;
  for (const fixeditems &f : fixeditemtab)
    if (strcmp(t.name, f.templatename) == 0) return false;
  return true;
}

int32_t equipdraws(int32_t player) { return player >= PL_INDEPENDENTS ? 5 : 4; }

// The lowest magic path in which the unit has a level, 0 none.
static int32_t powertype(int32_t unr) {
  for (int32_t id = FIRSTPATHPOWER; id <= pathlast; id++)
    if (unitability(unr, id, FXSUM, nullptr, 0, nullptr) > 0) return id;
  return 0;
}

// Makes the converted unit the own unit of a new commander, in place of the
// unit the commander was created with.
static int32_t makecommander(int32_t player, int32_t unr, int32_t mnr) {
  unit &u = unittab[unr];
  // The army the unit leaves counts anew.
  resetunitfollowercount(unr);
  const bool onsquare = u.x >= 0 && u.y >= 0 && u.x < MAPW && u.y < MAPH;
  const int16_t count = onsquare ? squnits[u.x][u.y] : 0;
  const int32_t c = newcom(u.x, u.y, player, mnr);
  if (c < 0) return -1;
  const int32_t fresh = comtab[c].unr;
  memcpy(u.spells, unittab[fresh].spells, sizeof u.spells);
  memcpy(u.memspells, unittab[fresh].memspells, sizeof u.memspells);
  setcomunit(c, unr);
  setunitfol(u, FOL_NONE);
  killunit(fresh);
  if (onsquare) squnits[u.x][u.y] = count;
  return c;
}

void convertunit2(int32_t player, int32_t unr, int32_t mnr, int32_t tocommander) {
  // Nothing to do without a unit or template. The power of a commander that
  // is no simulacrum is noted, to tell which rituals the change brings.
  if (unr < 0 || mnr < 0) return;
  fatalif(unr >= MAXUNITS, "eu: bad unr");
  int32_t c = unitcom(unr);
  int32_t powtype = 0, oldpow = 0;
  if (c >= 0 && !(unittab[unr].flags2 & BONUS_SIMULACRUM)) {
    powtype = powertype(unr);
    oldpow = unitability(unr, powtype, FXBEST, nullptr, 0, nullptr);
  }
  logdebug1("convertunit2 %s to %d (powtype %d, oldpow %d)\n", unitname(unr), mnr, powtype, oldpow);
  // The new body, at full health, with the spells it knows.
  setunitmnr(unr, mnr);
  unittab[unr].hp = static_cast<int16_t>(getmaxhp(unr));
  givestartspells(unr);
  // A unit that is to lead and does not yet gets a commander of its own.
  if (tocommander && c < 0) c = makecommander(player, unr, mnr);
  // A commander learns the rituals its new power brings.
  int32_t newpow = 0;
  if (powtype > 0) {
    newpow = unitability(unr, powtype, FXBEST, nullptr, 0, nullptr);
    logdebug1("convertunit2 newpow %d\n", newpow);
  }
  if (c >= 0) {
    if (comtab[c].rituals[0] == 0) getstartrituals(c);
    else if (newpow > oldpow) learnrituals(c, powtype, newpow);
  }
  // A follower may no longer be able to follow.
  unit &u = unittab[unr];
  if (u.fol >= 0 && u.fol < MAXCOMS) {
    const int32_t leader = comtab[u.fol].unr;
    bool leave = leader == unr;
    if (gmtor(unr, "iss") & MV_STUPIDGROUP)
      leave = leave || leader < 0 || !(gmtor(leader, "iss") & MV_STUPIDGROUP);
    if (gmtor(unr, "isst") & MV_STATIONARY) leave = true;
    if (leave) {
      resetunitfollowercount(unr);
      setunitfol(u, FOL_NONE);
    }
  }
  // The new body may not carry every item nor keep every spell in memory. The
  // network client's upload of the changed unit comes with the client.
  enforceitems(unr);
  updatememspells(unr);
}
