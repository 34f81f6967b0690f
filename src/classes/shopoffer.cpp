#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/shoplist.h"
#include "classes/shopsquares.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

uint8_t shopchainflag;

// Abilities that make a commander a caster or a gatherer, in the order asked.
static constexpr int32_t magicabilities[] = {518, 519, 520, 521, 510, 503, 507, 523, 524, 534, 535, 536, 537, 538,
                                             508, 512, 504, 501, 505, 513, 509, 522, 525, 526, 810, 819, 805, 806,
                                             804, 809, 807, 808, 533, 540, 541, 542, 543, 539, 529, 528, 548, 515};
static constexpr int32_t FX_PRIESTLEVEL = 525;
static constexpr int32_t FX_MASTERY = 811;  // offset from a template to the next form of its line
static constexpr int32_t MASTERYFORMS = 9;  // further forms a line is followed through
static constexpr int32_t CLASSFX_HUMANCOST = classfxkey("humancost");
static constexpr int32_t HUMANCOST_NONE = 999;  // humancost that takes human recruits off the list
static constexpr int16_t TERR_ATAVIVILLAGE = 348;
static constexpr int32_t ANNOUNCEDCHANCE = 40;  // records up to this chance are announced when offered

// Terrain requirements a record's bits give when it names none.
static constexpr int32_t TREQ_FORGE = -61;
static constexpr int32_t TREQ_NOTFORESTCIT = -60;
static constexpr int32_t TREQ_GEMFIRST = -81;       // -81..-84 by the gem bit
static constexpr int32_t TREQ_GEMOWNEDFIRST = -88;  // -88..-91 once such gems are owned
static constexpr int32_t TREQ_NOTSKY = -86;
static constexpr int32_t TREQ_OWNCITADEL = -102;

int32_t ismagicmon(int32_t mnr) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return 0;
  for (int32_t id : magicabilities)
    if (monability(mnr, id) > 0) return 1;
  return 0;
}

// The chance a count of temples, libraries or villages gives: the count once
// more for a chance of 9 or more, then the weight, then once more when the
// chance so far is 3 or more.
static int32_t boosted(int32_t c, int32_t n, int32_t weight) {
  const int32_t a = c + (c >= 9 ? n : 0);
  return a + weight * n + (a >= 3 ? n : 0);
}

static bool hasmagecommander(int32_t p) {
  for (int32_t c = 0; c <= comlast && c < MAXCOMS; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || u >= MAXUNITS) continue;
    const unit &un = unittab[u];
    if (un.hp > 0 && un.owner == p && ismagicmon(un.mnr)) return true;
  }
  return false;
}

static int32_t priestlevel(int32_t p) {
  int32_t level = getclassfx(playerclass[p], FX_PRIESTLEVEL, 0);
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    if (unittab[u].hp < 1 || unittab[u].owner != p) continue;
    const int32_t v = unitability(u, FX_PRIESTLEVEL, FXBEST, nullptr, 0, nullptr);
    if (v > level) level = v;
  }
  return level;
}

// Whether p has a living unit of the template or of a later form of its
// mastery line.
static bool hasmasteryline(int32_t p, int32_t m) {
  if (countplayermonsters(p, montab[m].name) > 0) return true;
  int32_t cur = m;
  for (int32_t i = 0; i < MASTERYFORMS; i++) {
    const int32_t off = monability(cur, FX_MASTERY);
    if (off == 0) return false;
    const int32_t next = cur + off;
    if (next < 0 || next > monlast) return false;
    if (countplayermonsters(p, montab[next].name) > 0) return true;
    cur = next;
  }
  return false;
}

static int32_t offerterrain(int32_t p, int32_t k, int32_t t) {
  if (t == 0 && (k & RK_FORGE)) t = TREQ_FORGE;
  if (t == 0 && (k & RK_NOTFORESTCIT)) t = TREQ_NOTFORESTCIT;
  if (t == 0 && (k & RK_GEMS)) {
    int32_t g = 0;
    while (!(k & (RK_RUBIES << g))) g++;
    t = TREQ_GEMFIRST - g;
    if ((k & RK_GEMSOWNED) && ownsmeeting(ownedsquares(p), t, 0)) t = TREQ_GEMOWNEDFIRST - g;
  }
  if (t == 0 && (k & RK_NOTSKY)) t = TREQ_NOTSKY;
  return t;
}

static bool needsowncitadel(int32_t t) {
  return t == TREQ_OWNCITADEL || (t <= TREQ_GEMFIRST && t >= TREQ_GEMFIRST - 3) ||
         (t <= TREQ_GEMOWNEDFIRST && t >= TREQ_GEMOWNEDFIRST - 3);
}

// Whether entry n offers template m. Same-named templates are variants of
// one monster: an entry holds whichever variant was drawn for it.
static bool sameshopmonster(const player &pl, int32_t n, int32_t m) {
  if (pl.shopnbr[n] == -1) return false;
  const int32_t e = pl.shopmnr[n];
  if (e == m) return true;
  return e >= 0 && e < MAXMONSTERS && m >= 0 && m < MAXMONSTERS && strcmp(montab[e].name, montab[m].name) == 0;
}

void processshopdata(int32_t p, const recruitrec &r, int32_t temples, int32_t libraries, int32_t defterr) {
  if (p < 0 || p >= MAXPLAYERS) fatalexitf("processshopdata: bad p %d", p);
  const int32_t m = indexedmn2n(r.name, 0);
  if (m < 0) fatalexitf("No monster called '%s'", r.name);
  logdebug2("processshopdata: %s %d\n", r.name, r.chance);
  const int32_t c0 = r.chance, k = r.kind;

  // This month's chance from the base chance and what the player holds.
  int32_t c = c0;
  if (c0 != -1) {
    if (k & RK_TEMPLE) c = boosted(c, temples, 2);
    if (k & RK_LIBRARY) c = boosted(c, libraries, 1);
    if (k & RK_VILLAGES) {
      const shopsquares &own = ownedsquares(p);
      int32_t n = 0;
      for (size_t i = 0; i < own.x.size(); i++) n += squares[own.x[i]][own.y[i]].terrain == TERR_ATAVIVILLAGE;
      c = boosted(c, n, 1);
    }
    if ((k & RK_NOMAGE) && !hasmagecommander(p)) c += std::min(2 * c, 10);
    if (c >= 1 && c <= 99 && controller[p] == CTRL_AI) c += std::max<int32_t>(playertab[p].ailevel, 2) - 2;
  }
  int32_t percent = 100;
  if (k & RK_HUMAN) {
    const int32_t h = getclassfx(playerclass[p], CLASSFX_HUMANCOST, 0);
    if (h != 0) {
      percent = h;
      if (h >= HUMANCOST_NONE) c = 0;
    }
  }

  const int32_t t = offerterrain(p, k, r.recterr == -1 ? defterr : r.recterr);

  // Priests, the unique line and the limiters.
  if ((k & RK_PRIEST2) && priestlevel(p) < 2) c = 0;
  if ((k & RK_PRIEST3) && priestlevel(p) < 3) c = 0;
  if ((k & RK_UNIQUELINE) && c >= 1 && hasmasteryline(p, m)) c = 0;
  const char *text = "";
  bool required = false, requiredmet = false;
  for (int32_t i = 0; i < RECRUITLIMITERS && r.limiter[i][0]; i++) {
    const char *lim = r.limiter[i];
    const char *name = lim + 1;
    if (indexedmn2n(name, 0) < 0) fatalexitf("bad limiter '%s'", lim);
    const int32_t n = countplayermonsters(p, name);
    switch (lim[0]) {
      case '$':
        c += n + (c0 >= 3 ? n : 0) + (c0 >= 9 ? n : 0);
        break;
      case '+':
        required = true;
        if (n > 0) requiredmet = true;
        break;
      case '-':
        if (n > 0) c = 0;
        break;
      case '=':
        text = name;
        break;
      default:
        fatalexitf("bad limiter '%s' for %s", lim, r.name);
    }
  }
  if (required && !requiredmet) c = 0;

  // An offer the shop already holds, or one that no owned citadel could serve.
  const player &pl = playertab[p];
  for (int32_t n = 0; n <= pl.nshop && n < MAXSHOPENTRIES; n++) {
    if (pl.shopnbr[n] != r.nbr || (pl.shopterr[n] != t && pl.shopterr[n] != 0) || !sameshopmonster(pl, n, m)) continue;
    logdebug1("shop: dup %d %d*%s (terr %d, spec 0x%x)\n", n, pl.shopnbr[n], r.name, pl.shopterr[n],
              static_cast<unsigned>(pl.shopflags[n]));
    c = 0;
  }
  if (c >= 1 && needsowncitadel(t) && !ownsmeeting(ownedsquares(p), t, 1)) c = 0;

  // The roll; a chained record follows the one before it.
  if (!(c == -1 && shopchainflag) && rnd(100) >= c) {
    shopchainflag = 0;
    return;
  }

  // The offer, its price with its random part.
  if (r.nbr < -1) fatalexit("bad rec nbr");
  const bool commander = r.nbr == -1;
  // The open-ended die has no top, so the price is worked out wide and
  // held to what the shop keeps.
  const int32_t price = static_cast<int32_t>(
      std::min<int64_t>((int64_t{r.gold} + rolldieopen(r.goldrand)) * percent, INT32_MAX));
  if (price < -99) fatalexit("bad rec price");
  int16_t xcost[2 * RECRUITXCOSTS + 1];
  memcpy(xcost, r.xcost, sizeof r.xcost);
  xcost[2 * RECRUITXCOSTS] = -1;
  const int32_t n = addtoshop(commander ? 1 : r.nbr, r.name, price / 100, r.iron, commander ? 1 : 0, 0, p,
                              (k & RK_NOMAGE) ? 1 : 0, xcost, t, text);
  if (n >= 0) {
    logdebug2("  added to shop (%d 0x%x, terr %d)\n", n, static_cast<unsigned>(k), t);
    playertab[p].shopflags[n] = k;
    if (c0 <= ANNOUNCEDCHANCE) announceoffer(p);
  }
  shopchainflag = 1;
}
