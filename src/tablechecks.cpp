/*
 * Guards start-up against wrong tables and prints plain-text listings of their content. The checks
 * compare a few known rows and walk each monster's ability list, ending the program at the first
 * mismatch. The class listing goes class by class, filters the offers and sends each through
 * printrecruitentry, which looks the unit up by name and builds its price and attack lines. The
 * listings write to stdout and read the global tables, so the item, class and ritual counts must
 * be set up first; only the item count is made here.
 */
#include "tablechecks.h"

#include <cstdio>
#include <cstring>

#include "battle/weapon.h"
#include "classes/classdata.h"
#include "classes/resources.h"
#include "content/descriptions.h"
#include "magic/rituals.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/checker.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/spritefile.h"

// Rows whose names prove that the tables are the expected build; a shifted
// table would give every rule that finds a row by number the wrong row.
struct tellingrow {
  int32_t row;
  const char *name;
  // Needs exactly one %s, because checkrows passes it the name found in the row and nothing else.
  const char *logfmt;
};
// Checked from the top row down, so a row inserted anywhere below 1500 already shows at the first
// entry.
constexpr tellingrow tellingmonsters[] = {
    {1500, "Golden Wall", "mon1500=%s\n"},
    {1250, "Centauride", "mon1250=%s\n"},
    {1000, "Olm Sage", "mon1000=%s\n"},
    {755, "Silver Mirror of Dread", "mon755=%s\n"},
    {502, "Stone Drake", "mon502=%s\n"},
    {249, "Urmahlullu", "mon249=%s\n"},
};
// Checked upwards, so the first mismatch brackets a shift: a row inserted at 250 passes 101 and
// 200 and fails at 300.
constexpr tellingrow tellingrituals[] = {
    {101, "Miasma", "rit101=%s\n"},
    {200, "Stygian Bath", "rit200=%s\n"},
    {300, "Ravenous Curse", "rit300=%s\n"},
    {400, "Lesser Olm Summoning", "rit400=%s\n"},
    {500, "Kobold Stronghold", "rit500=%s\n"},
};

// The standard troops that every class offering them recruits.
struct standardtroop {
  int32_t nbr;
  const char *name;
  int32_t gold, iron;
};
// The gold and iron pay for the whole batch: Heavy Infantry prints as "5 units for 50 gold, 25
// iron".
constexpr standardtroop standardtroops[] = {
    {5, "Spearman", 50, 0},      {5, "Swordsman", 50, 5},       {5, "Archer", 50, 0},
    {5, "Crossbowman", 50, 5},   {5, "Heavy Infantry", 50, 25}, {1, "Catapult", 25, 50},
};

// Any one of these bits in an offer's kind keeps it out of the class listing.
constexpr int32_t RECRUIT_CONDITIONAL = RK_PRIEST2 | RK_PRIEST3 | RK_NOTFORESTCIT | RK_FORGE;
constexpr int32_t LISTEDATTACKS = 10;
constexpr int32_t ATTACK_SIEGE = 13;
constexpr int32_t DT_SPECIALDAMAGE = DT_FEAR;
// The two reload bits add up like binary digits: reload1 alone is 1 round, reload2 alone 2, both
// together 3.
constexpr uint64_t WSPEC_RELOAD1 = wspecbit("reload1");
constexpr uint64_t WSPEC_RELOAD2 = wspecbit("reload2");
// pricetext gets only a pointer and trusts this size, so each buffer given to it must be at least
// this long.
constexpr int PRICETEXT_SIZE = 100;
constexpr int SUFFIX_SIZE = 100;

void setupitemsprites(const uint8_t *spritefile, int64_t length) {
  // Set before the work starts, so a later call returns at once, even if it brings other sprite
  // bytes.
  static bool done = false;
  if (done) return;
  done = true;
  countitems();
  if (!textonly) {
    resolveitemsprites(spritefile, length);
    return;
  }
  // Without a window no sprite file is read: every label is 0.
  const int32_t labels[SPRLABELS] = {};
  applyitemspritelabels(labels);
}

// Stops at the first wrong row: the name found there is logged, then the program ends with the
// given text. nameat is a plain function pointer, so the lambdas passed for it may not capture
// anything.
template <size_t N>
static void checkrows(const tellingrow (&rows)[N], const char *(*nameat)(int32_t), const char *fatal) {
  for (const tellingrow &r : rows) {
    const char *found = nameat(r.row);
    if (strcmp(found, r.name) == 0) continue;
    logdebug1(r.logfmt, found);
    fatalexit(fatal);
  }
}

static void checkabilitylists() {
  for (int32_t m = 0; m <= monlast; m++) {
    const monster &t = montab[m];
    int32_t k = 0;
    for (; k < MAXMONFX && t.fx[k].id != 0; k++)
      fatalif(t.fx[k].value == 0, "bc: pointless fx (%d:%s)", m, t.name);
    // The loop ends at the first id of 0. Reaching MAXMONFX means that no slot held one, so a
    // template can carry at most MAXMONFX - 1 abilities even when all of them are valid.
    fatalif(k == MAXMONFX, "bc: fx not 0 term");
  }
}

void tablechecks() {
  checkrows(tellingmonsters, [](int32_t r) -> const char * { return montab[r].name; }, "monsterförskjutning");
  checkrows(tellingrituals, [](int32_t r) -> const char * { return rittab[r].name; }, "ritualförskjutning");
  checkabilitylists();
  bc("main", 100);
}

// Monster rows count from 0 and monendrow gives their number, while rituals count from 1, which
// makes ritlast both the last row and the total printed.
void countmissingdescr() {
  const int32_t monsters = monendrow("no monster end found");
  int32_t missing = 0;
  for (int32_t m = 0; m < monsters; m++)
    if (findmondescr(m) == 0) {
      printf("%s\n", montab[m].name);
      missing++;
    }
  printf("%d missing monster descriptions (%d monsters)\n", missing, monsters);
  missing = 0;
  for (int32_t r = 1; r <= ritlast; r++)
    if (findritdescr(r) == 0) {
      printf("%s\n", rittab[r].name);
      missing++;
    }
  printf("%d missing ritual descriptions (%d rituals)\n", missing, ritlast);
  // The item count is made here because this listing does not rely on setupitemsprites having run.
  countitems();
  printf("%d magic items\n", itemlast + 1);
  fflush(stdout);
}

static const char *costname(int32_t kind) { return kind >= 0 && kind < STOCKKINDS ? resnames[kind] : "???"; }

// "50 gold", "50 gold, 5 iron", "10 iron", with the first extra cost.
static void pricetext(char *out, int32_t gold, int32_t iron, const int16_t (*xcost)[2]) {
  // With neither gold nor iron this writes "0 gold", which stands for a free offer but is
  // overwritten below when there is an extra cost.
  if (gold != 0 || iron < 1) {
    if (iron >= 1) snprintf(out, PRICETEXT_SIZE, "%d gold, %d iron", gold, iron);
    else snprintf(out, PRICETEXT_SIZE, "%d gold", gold);
  } else {
    snprintf(out, PRICETEXT_SIZE, "%d iron", iron);
  }
  // Only the first pair of the list is priced; a kind of -1 there means an empty list.
  if (!xcost || xcost[0][0] == -1) return;
  const int32_t kind = xcost[0][0], amount = xcost[0][1];
  if (gold != 0 || iron != 0) {
    const size_t len = strlen(out);
    snprintf(out + len, PRICETEXT_SIZE - len, ", %d %s", amount, costname(kind));
  } else {
    snprintf(out, PRICETEXT_SIZE, "%d %s", amount, costname(kind));
  }
}

// Prints one attack as a table cell; a weapon number outside the table prints nothing.
static void printattack(const monattack &a) {
  if (a.wnr < 0 || a.wnr >= MAXWEAPONS) return;
  const weapon &w = weapontab[a.wnr];
  char suffix[SUFFIX_SIZE] = "";
  size_t len = 0;
  // len adds up what snprintf wanted to write, so the parts together must stay below SUFFIX_SIZE
  // or the remaining size would wrap. The longest suffix now is under 50 characters.
  if (w.range != 1) len += snprintf(suffix + len, SUFFIX_SIZE - len, ", range %d", w.range);
  if (a.kind == ATTACK_SIEGE) len += snprintf(suffix + len, SUFFIX_SIZE - len, ", siege");
  const char *reload = nullptr;
  if ((w.wspec & WSPEC_RELOAD1) && (w.wspec & WSPEC_RELOAD2)) reload = ", reload 3 rounds";
  else if (w.wspec & WSPEC_RELOAD2) reload = ", reload 2 rounds";
  else if (w.wspec & WSPEC_RELOAD1) reload = ", reload 1 round";
  if (reload) snprintf(suffix + len, SUFFIX_SIZE - len, "%s", reload);
  // The weapon gives the damage and the attack entry a modifier: 6 with 2 prints "1-6(+2)", 6 with
  // -1 prints "1-6(-1)". For a weapon of 0 damage the modifier itself is the upper end.
  const int dmg = static_cast<int>(w.dmg), b = static_cast<int>(a.nbr);
  if (w.dmgtype == DT_SPECIALDAMAGE) printf("|%s special%s\n", w.name, suffix);
  else if (dmg == 0) printf("|%s 1-%d%s\n", w.name, b, suffix);
  else if (b < 0) printf("|%s 1-%d(%d)%s\n", w.name, dmg, b, suffix);
  else if (b > 0) printf("|%s 1-%d(+%d)%s\n", w.name, dmg, b, suffix);
  else printf("|%s 1-%d%s\n", w.name, dmg, suffix);
}

void printrecruitentry(int32_t nbr, const char *name, int32_t gold, int32_t iron, const int16_t (*xcost)[2],
                       const char *upgrade) {
  // A result below 1 counts as not found, so row 0 can never be listed.
  const int32_t m = mn2n(name, 0);
  if (m < 1) {
    printf("*** no %s\n", name);
    return;
  }
  const monster &t = montab[m];
  char price[PRICETEXT_SIZE];
  pricetext(price, gold, iron, xcost);
  // The name, then the price of a purchase.
  printf("|===\n|*%s*\n", name);
  // An nbr of -1 prints the price without a unit count; other values than 1 are printed as the
  // batch size.
  if (nbr == 1) printf("|Price: 1 unit for %s", price);
  else if (nbr == -1) printf("|Price: %s", price);
  else printf("|%d units for %s", nbr, price);
  if (upgrade) printf(" (upgrade from %s)", upgrade);
  printf("\n");
  printf("|HP:%d  Str:%d  Mor:%d  MR:%d  Armor:%d\n", t.hp, t.str, t.mor, t.mr, t.armor);
  // One line per attack.
  for (int32_t k = 0; k < LISTEDATTACKS && t.weapons[k].kind >= 1; k++) printattack(t.weapons[k]);
  printf("|===\n\n");
}

// Offers that are always in the shop and not tied to a condition.
static bool listedoffer(const recruitrec &r) {
  // A limiter starting with '+' bars the offer, but one starting with '=' passes, as it names the
  // unit upgraded from.
  return r.chance >= 100 && (r.kind & RECRUIT_CONDITIONAL) == 0 && r.limiter[0][0] != '+';
}

void dumpasciiclasses() {
  for (int32_t cl = 1; cl <= classlast; cl++) {
    // Classes only the computer may lead are not listed.
    if (getclassfx(cl, CLASSFX_NOLISTING, 0) > 0) continue;
    printf("<<<<<<<<<<\n=== %s\n\n", classtab[cl].name);
    // A mod's description, else the dictionary's.
    const char *descr = classtab[cl].descr;
    if (descr[0] == 0) descr = descrtab[descrindex2("class", classtab[cl].name)];
    printf("%s\n\n", descr);
    printf(".Basic Recruitment:\n");
    if (getclassfx(cl, CLASSFX_STANDARDTROOPS, 0) >= 1)
      for (const standardtroop &s : standardtroops) printrecruitentry(s.nbr, s.name, s.gold, s.iron, nullptr, nullptr);
    // The class's own offers that are always in its shop.
    for (const recruitrec &r : recruittab[cl]) {
      // The first empty name ends a class's offers; the slots after it are not looked at.
      if (r.name[0] == 0) break;
      if (!listedoffer(r)) continue;
      // Skips the '=' sign, so "=Archer" prints as an upgrade from Archer.
      const char *upgrade = r.limiter[0][0] == '=' ? r.limiter[0] + 1 : nullptr;
      printrecruitentry(r.nbr, r.name, r.gold, r.iron, r.xcost, upgrade);
    }
    printf("\n");
  }
  fflush(stdout);
}
