/*
 * Carries out the parts of a ritual that change the target square, its enchantments, the caster
 * player's stocks and blessings, and the mods' event variables. Each handler takes the running
 * cast and one value, and returns 0 to let the cast go on or a RITRESULT_ code to end it early.
 * Handlers share state through the cast record: FX_FROMTERR must come before FX_ALTERAROUND, and
 * an enchantment must be laid before FX_ENCHREQTERR, which edits the one named by lastench.
 * Changes are made to the local tables, and many handlers then pass them on through the net calls.
 * installsquareeffects ties the effect codes to the handlers.
 */
#include "magic/fxsquares.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "classes/players.h"
#include "classes/teams.h"
#include "content/mods.h"
#include "magic/blessings.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/squareactions.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "turn/stars.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/income.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/terrainchange.h"
#include "world/treq.h"

constexpr int32_t RITRESULT_NOLOC = -2;
constexpr int32_t RITRESULT_NOTOWN = -3;
constexpr int32_t CORPSE_HUMANOID = 1;        // the kind of corpse rituals lay
// A guild's enchantment differs from a plain one only in carrying the keep flag.
constexpr int32_t ENCH_PLAIN = 0, ENCH_GUILD = ENCHFLAG_KEEP;
constexpr int32_t BLESS_LIGHT = 0, BLESS_DARK = 1;

// Effect values are 64 bits wide because some are bit masks. Saturating keeps the sign of an
// oversized number: 3000000000 becomes 2147483647, where a bare cast would turn it negative.
static int32_t toint(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

static bool validplayer(int32_t p) { return p >= 0 && p < MAXPLAYERS; }

// Effects that act on the target square need one on the map.
static bool nosquare(const ritualcast &rc) {
  // The sign tests come before onmap, and callers rely on a false answer before they index squares
  // with tx and ty.
  if (rc.tx >= 0 && rc.ty >= 0 && onmap(rc.tx, rc.ty)) return false;
  logdebug1("ritual aborted, no good target loc\n");
  return true;
}

static int32_t fxsquarespec(ritualcast &rc, int64_t v) {
  if (nosquare(rc)) return RITRESULT_NOLOC;
  // The value is a mask of which the low 32 bits count. Bits already set on the square stay set.
  squares[rc.tx][rc.ty].spec |= static_cast<uint32_t>(v);
  sendsquarealteration(rc.player, rc.tx, rc.ty);
  return 0;
}

static int32_t fxclearsquarespec(ritualcast &rc, int64_t v) {
  if (nosquare(rc)) return RITRESULT_NOLOC;
  // Clears just the bits named in the value: a spec of 7 with value 2 leaves 5.
  squares[rc.tx][rc.ty].spec &= ~static_cast<uint32_t>(v);
  sendsquarealteration(rc.player, rc.tx, rc.ty);
  return 0;
}

static int32_t fxalterloc(ritualcast &rc, int64_t v) {
  alterterrainonserver(rc.player, rc.tx, rc.ty, -1, -1, toint(v));
  validateground(viewedplane, rc.player);
  return 0;
}

static int32_t fxtrollifyloc(ritualcast &rc, int64_t) {
  // The two swaps cannot chain: a square turned from 2 to 130 by the first call no longer matches
  // the 4 that the second one looks for.
  alterterrainonserver(rc.player, rc.tx, rc.ty, TROLL_FROM1, -1, TROLL_TO1);
  alterterrainonserver(rc.player, rc.tx, rc.ty, TROLL_FROM2, -1, TROLL_TO2);
  return 0;
}

static int32_t fxfromterr(ritualcast &rc, int64_t v) {
  // Only stored here. A later fxalteraround in the same cast tests squares against it.
  rc.fromterr = toint(v);
  return 0;
}

static int32_t fxalteraround(ritualcast &rc, int64_t v) {
  // Covers the 3 by 3 block with the target in the middle, the target included. A target at 0,0
  // leaves four squares after the onmap test, which must come before checktreq and sqterrain read
  // the square. Each square's present terrain is passed as the one to replace, so whatever meets
  // fromterr is changed.
  for (int32_t y = rc.ty - 1; y <= rc.ty + 1; y++)
    for (int32_t x = rc.tx - 1; x <= rc.tx + 1; x++)
      if (onmap(x, y) && checktreq(rc.fromterr, x, y))
        alterterrainonserver(rc.player, x, y, sqterrain(x, y), -1, toint(v));
  validateground(viewedplane, rc.player);
  return 0;
}

static int32_t fxdestroyterr(ritualcast &rc, int64_t v) {
  // The value is a percentage: rnd(100) gives 0 to 99, so 0 never destroys and 100 always tries
  // to. A failed roll does not end the cast.
  if (rnd(100) < v) destroyterrain(rc.player, rc.tx, rc.ty);
  return 0;
}

static int32_t fxreducetown(ritualcast &rc, int64_t) {
  // The map test shields reducesettlement from a bad square. Any answer but 1 ends the cast, so
  // entries placed after this one take effect only when the town really shrank.
  if (!onmap(rc.tx, rc.ty) || reducesettlement(rc.player, rc.tx, rc.ty, 1) != 1) {
    logdebug1("ritual aborted, failed to reduce town\n");
    return RITRESULT_NOTOWN;
  }
  return 0;
}

static int32_t fxputcorpses(ritualcast &rc, int64_t v) {
  // Without a square the corpses are skipped and the cast goes on, unlike the effects that use
  // nosquare.
  if (rc.tx < 0 || rc.ty < 0 || !onmap(rc.tx, rc.ty)) return 0;
  // From 10000 up, the rest is a percentage of the ritual's power: 10050 at power 200 gives 50 *
  // 200 / 100 = 100 corpses. Multiplying first keeps the fraction until the final division.
  if (v >= PUTCORPSES_SCALED) v = (v - PUTCORPSES_SCALED) * rc.power / 100;
  int16_t &c = squares[rc.tx][rc.ty].corpses[CORPSE_HUMANOID];
  // The sum is made in 64 bits and clamped before it is narrowed, so a large gain stops at 32767
  // and a negative value cannot take the count below 0.
  c = static_cast<int16_t>(std::clamp<int64_t>(c + v, 0, INT16_MAX));
  logdebug1("put %d corpses at %s\n", toint(v), sqname(rc.tx, rc.ty));
  return 0;
}

// A square enchantment laid on the caster's own square takes the square
// from an owner of another side.
static void conquesttest(const ritualcast &rc) {
  // Callers have already passed nosquare, so once the target equals the caster's square the
  // coordinates can index squares.
  if (rc.tx != rc.cx || rc.ty != rc.cy) return;
  if (!sameteam(squares[rc.cx][rc.cy].owner, rc.player)) conqsq(rc.cx, rc.cy, rc.player);
}

// Leaves the new enchantment's index in lastench, which fxincsquareench and fxenchreqterr read
// afterwards.
static void layench(ritualcast &rc, int64_t v, int32_t flags) {
  rc.lastench = newench(rc.unr, toint(v), rc.tx, rc.ty, flags, ENCH_SPARE, rc.rnr, 0);
}

static int32_t fxsquareench(ritualcast &rc, int64_t v) {
  if (nosquare(rc)) return RITRESULT_NOLOC;
  layench(rc, v, ENCH_PLAIN);
  conquesttest(rc);
  return 0;
}

static int32_t fxguildsquareench(ritualcast &rc, int64_t v) {
  logdebug1("ritual: guildsquareench %d at %d,%d\n", toint(v), rc.tx, rc.ty);
  if (nosquare(rc)) return RITRESULT_NOLOC;
  layench(rc, v, ENCH_GUILD);
  conquesttest(rc);
  return 0;
}

static int32_t fxincsquareench(ritualcast &rc, int64_t v) {
  if (nosquare(rc)) return RITRESULT_NOLOC;
  int32_t e = findench(rc.player, toint(v), rc.tx, rc.ty);
  logdebug1("ritual: incsquareench %d,%d  e=%d\n", rc.tx, rc.ty, e);
  // The limit is tested before anything changes: level 39 may still rise to 40, and the next cast
  // ends here with the enchantment untouched.
  if (e >= 0 && enchs[e].level >= ENCHLEVEL_MAX) return RITRESULT_ENCHMAXED;
  // The player has no such enchantment here yet, so one is laid first and then raised by the same
  // step below as an old one.
  if (e < 0) {
    layench(rc, v, ENCH_PLAIN);
    e = rc.lastench;
  }
  // Tested again because laying may have left no valid index. In that case nothing is raised, but
  // the cast still goes on.
  if (e >= 0) {
    enchs[e].level++;
    rc.lastench = e;
    logdebug1("ritual: incsquareench -> %d\n", enchs[e].level);
    modifyserverench(rc.player, toint(v), rc.tx, rc.ty, rc.rnr, enchs[e].level);
  }
  conquesttest(rc);
  return 0;
}

static int32_t fxremsquareench(ritualcast &rc, int64_t v) {
  logdebug1("ritual: remsquareench %d at %d,%d\n", toint(v), rc.tx, rc.ty);
  if (nosquare(rc)) return RITRESULT_NOLOC;
  // Finding nothing to remove is only logged, so the entries after this one still run.
  if (removeench(rc.player, toint(v), rc.tx, rc.ty) < 0)
    logdebug1("remsquareench %d %d failed at %d,%d\n", rc.player, toint(v), rc.tx, rc.ty);
  return 0;
}

static int32_t fxpurgeguilds(ritualcast &rc, int64_t v) {
  logdebug1("ritual: purgeguilds %d at %d,%d\n", toint(v), rc.tx, rc.ty);
  if (nosquare(rc)) return RITRESULT_NOLOC;
  // Player -1 with the guild kind replaces the usual owner and enchantment number. The effect's
  // value is used in the log lines alone.
  if (removeench(-1, ENCHKIND_GUILDS, rc.tx, rc.ty) < 0)
    logdebug1("purgeguild p%d %d failed at %d,%d\n", rc.player, toint(v), rc.tx, rc.ty);
  return 0;
}

static int32_t fxglobalench(ritualcast &rc, int64_t v) {
  // The global marker stands in for both coordinates, so no target square is needed. The index is
  // kept as in layench, which lets FX_ENCHREQTERR follow this entry too.
  rc.lastench = newench(rc.unr, toint(v), ENCHAT_GLOBAL, ENCHAT_GLOBAL, ENCH_PLAIN, ENCH_SPARE, rc.rnr, 0);
  return 0;
}

static int32_t fxenchreqterr(ritualcast &rc, int64_t v) {
  // Works on the enchantment laid or raised last in this cast. The range test makes the entry do
  // nothing when there is none.
  if (rc.lastench >= 0 && rc.lastench < MAXENCHS) enchs[rc.lastench].terr = toint(v);
  return 0;
}

static void gain(const ritualcast &rc, int32_t kind, int64_t v) {
  if (!validplayer(rc.player)) return;
  int32_t &stock = playertab[rc.player].res[kind];
  // Added in 64 bits, then held between 0 and the 32-bit maximum: a stock of 10 with value -25
  // ends at 0, not in debt.
  stock = static_cast<int32_t>(std::clamp<int64_t>(stock + v, 0, INT32_MAX));
}

// The stock each FX_GAIN* effect changes, in code order.
static constexpr struct {
  int32_t code, kind;
} GAINS[] = {{FX_GAINGOLD, RES_GOLD},          {FX_GAINIRON, RES_IRON},           {FX_GAINRUBIES, RES_RUBIES},
             {FX_GAINSAPPHIRES, RES_SAPPHIRES}, {FX_GAINDIAMONDS, RES_DIAMONDS},   {FX_GAINEMERALDS, RES_EMERALDS},
             {FX_GAINRELICS, RES_RELICS},       {FX_GAINSACRIFICES, RES_SACRIFICES}, {FX_GAINHANDS, RES_HANDS}};

// A handler is not told which effect code called it, so each row of GAINS gets its own instance
// with the row number fixed at compile time.
template <size_t K>
static int32_t fxgain(ritualcast &rc, int64_t v) {
  gain(rc, GAINS[K].kind, v);
  return 0;
}

template <size_t... K>
static void installgains(std::index_sequence<K...>) {
  (setritualeffect(GAINS[K].code, fxgain<K>), ...);
}

static void blessplayer(const ritualcast &rc, int32_t type) {
  if (!validplayer(rc.player)) return;
  // The blessing is applied locally first, so that what goes to the server is the new state.
  gainblessfx(rc.player, type, rc.interactive);
  sendblessings2server(rc.player);
}

static int32_t fxgainbless(ritualcast &rc, int64_t v) {
  logdebug1("maybe gainedbless\n");
  // A percentage roll as in fxdestroyterr; a miss is not a failure of the ritual.
  if (rnd(100) < v) {
    logdebug1("gainedbless\n");
    blessplayer(rc, BLESS_LIGHT);
  }
  return 0;
}

static int32_t fxgaindarkbless(ritualcast &rc, int64_t v) {
  logdebug1("maybe gaineddarkbless\n");
  if (rnd(100) < v) {
    logdebug1("gaineddarkbless\n");
    blessplayer(rc, BLESS_DARK);
  }
  return 0;
}

static int32_t fxgainblesstype(ritualcast &rc, int64_t v) {
  logdebug1("gainedblesstype %d\n", toint(v));
  blessplayer(rc, toint(v));
  return 0;
}

static int32_t fxgainautoastrology(ritualcast &rc, int64_t) {
  if (validplayer(rc.player)) playertab[rc.player].pflags |= PFLAG_AUTOASTROLOGY;
  return 0;
}

static int32_t fxshowastrology(ritualcast &, int64_t) {
  if (batshow) astrologyscreen();
  return 0;
}

// The mods' event variables: indexes outside the table change nothing.
static void eventvar(int64_t v, int32_t set, int32_t add) {
  // A set of 0 or more is written as it is, and a negative set means add instead. So set passes 1,
  // clear passes 0, and the counting effects pass -1 with +1 or -1: a variable at 5 becomes 6 or
  // 4.
  if (v < 0 || v >= MODVARS) return;
  int32_t &var = modvars[v];
  var = set >= 0 ? set : var + add;
  sendmodvar(toint(v));
}

static int32_t fxseteventvar(ritualcast &, int64_t v) {
  eventvar(v, 1, 0);
  return 0;
}

static int32_t fxcleareventvar(ritualcast &, int64_t v) {
  eventvar(v, 0, 0);
  return 0;
}

static int32_t fxaddeventvar(ritualcast &, int64_t v) {
  eventvar(v, -1, 1);
  return 0;
}

static int32_t fxsubeventvar(ritualcast &, int64_t v) {
  eventvar(v, -1, -1);
  return 0;
}

static int32_t fxchanceflag(ritualcast &rc, int64_t v) {
  // Each use overwrites the flag, so a later roll in the same cast replaces an earlier one.
  rc.chanceflag = rnd(100) < v ? 1 : 0;
  return 0;
}

static int32_t fxsoundfx(ritualcast &, int64_t v) {
  playfx(toint(v), 0);
  return 0;
}

void installsquareeffects() {
  setritualeffect(FX_SQUARESPEC, fxsquarespec);
  setritualeffect(FX_CLEARSQUARESPEC, fxclearsquarespec);
  setritualeffect(FX_ALTERLOC, fxalterloc);
  setritualeffect(FX_TROLLIFYLOC, fxtrollifyloc);
  setritualeffect(FX_FROMTERR, fxfromterr);
  setritualeffect(FX_ALTERAROUND, fxalteraround);
  setritualeffect(FX_DESTROYTERR, fxdestroyterr);
  setritualeffect(FX_REDUCETOWN, fxreducetown);
  setritualeffect(FX_PUTCORPSES, fxputcorpses);
  setritualeffect(FX_SQUAREENCH, fxsquareench);
  setritualeffect(FX_GUILDSQUAREENCH, fxguildsquareench);
  setritualeffect(FX_INCSQUAREENCH, fxincsquareench);
  setritualeffect(FX_REMSQUAREENCH, fxremsquareench);
  setritualeffect(FX_PURGEGUILDS, fxpurgeguilds);
  setritualeffect(FX_GLOBALENCH, fxglobalench);
  setritualeffect(FX_ENCHREQTERR, fxenchreqterr);
  // The sequence is as long as GAINS, so a row added to the table gets its handler without a new
  // line here.
  installgains(std::make_index_sequence<std::size(GAINS)>());
  setritualeffect(FX_GAINBLESS, fxgainbless);
  setritualeffect(FX_GAINDARKBLESS, fxgaindarkbless);
  setritualeffect(FX_GAINBLESSTYPE, fxgainblesstype);
  setritualeffect(FX_GAINAUTOASTROLOGY, fxgainautoastrology);
  setritualeffect(FX_SHOWASTROLOGY, fxshowastrology);
  setritualeffect(FX_SETEVENTVAR, fxseteventvar);
  setritualeffect(FX_CLEAREVENTVAR, fxcleareventvar);
  setritualeffect(FX_ADDEVENTVAR, fxaddeventvar);
  setritualeffect(FX_SUBEVENTVAR, fxsubeventvar);
  setritualeffect(FX_CHANCEFLAG, fxchanceflag);
  setritualeffect(FX_SOUNDFX, fxsoundfx);
}
