#include "units/equip.h"

#include <cstdio>
#include <cstring>

#include "magic/ritknowledge.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/squares.h"

void equipnewunit(int32_t unr) {
  if (unr >= 0 && unr <= unitlast && unittab[unr].mnr >= 0) logdebug2("equipnewunit %s\n", montab[unittab[unr].mnr].name);
  givestartspells(unr);
}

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
  const bool onsquare = u.x >= 0 && u.y >= 0 && u.x < MAPW && u.y < MAPH;
  const int16_t count = onsquare ? squnits[u.x][u.y] : 0;
  const int32_t c = newcom(u.x, u.y, player, mnr);
  if (c < 0) return -1;
  const int32_t fresh = comtab[c].unr;
  memcpy(u.spells, unittab[fresh].spells, sizeof u.spells);
  memcpy(u.memspells, unittab[fresh].memspells, sizeof u.memspells);
  comtab[c].unr = unr;
  u.fol = FOL_NONE;
  killunit(fresh);
  if (onsquare) squnits[u.x][u.y] = count;
  return c;
}

void convertunit2(int32_t player, int32_t unr, int32_t mnr, int32_t tocommander) {
  // 1-3.
  if (unr < 0 || mnr < 0) return;
  fatalif(unr >= MAXUNITS, "eu: bad unr");
  int32_t c = unitcom(unr);
  int32_t powtype = 0, oldpow = 0;
  if (c >= 0 && !(unittab[unr].flags2 & BONUS_SIMULACRUM)) {
    powtype = powertype(unr);
    oldpow = unitability(unr, powtype, FXBEST, nullptr, 0, nullptr);
  }
  const int32_t oldmnr = unittab[unr].mnr;
  logdebug1("convertunit2 %s to %d (powtype %d, oldpow %d)\n", oldmnr >= 0 ? montab[oldmnr].name : "", mnr, powtype,
            oldpow);
  // 4.
  unittab[unr].mnr = static_cast<int16_t>(mnr);
  unittab[unr].hp = static_cast<int16_t>(getmaxhp(unr));
  givestartspells(unr);
  // 5.
  if (tocommander && c < 0) c = makecommander(player, unr, mnr);
  // 6-7. A commander learns the rituals its new power brings.
  int32_t newpow = 0;
  if (powtype > 0) {
    newpow = unitability(unr, powtype, FXBEST, nullptr, 0, nullptr);
    logdebug1("convertunit2 newpow %d\n", newpow);
  }
  if (c >= 0) {
    if (comtab[c].rituals[0] == 0) getstartrituals(c);
    else if (newpow > oldpow) learnrituals(c, powtype, newpow);
  }
  // 8. A follower may no longer be able to follow.
  unit &u = unittab[unr];
  if (u.fol >= 0 && u.fol < MAXCOMS) {
    const int32_t leader = comtab[u.fol].unr;
    bool leave = leader == unr;
    if (gmtor(unr, "iss") & MV_STUPIDGROUP)
      leave = leave || leader < 0 || !(gmtor(leader, "iss") & MV_STUPIDGROUP);
    if (gmtor(unr, "isst") & MV_STATIONARY) leave = true;
    if (leave) u.fol = FOL_NONE;
  }
  // 9.
  updatememspells(unr);
}
