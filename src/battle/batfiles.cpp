#include "battle/batfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchflags.h"
#include "net/records.h"
#include "net/tmpnp.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/sqowners.h"
#include "world/squares.h"

namespace {

constexpr int32_t MIRRORKINDS = 4;
constexpr const char *MIRRORNAMES[MIRRORKINDS] = {"Mirror", "Large Mirror", "Silver Mirror", "Golden Mirror"};
constexpr int32_t OLDESTVERSION = 193;

// Writes the bytes to path; on failure warns, removes what is there and
// returns -1.
int32_t writeorskip(const char *path, const std::vector<uint8_t> &data, const char *what) {
  FILE *f = openplainfile(path, "wb");
  bool ok = f != nullptr;
  if (ok) ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f != nullptr && fclose(f) != 0) ok = false;
  if (ok) return 1;
  logwarning("***** Warning: %s: could not write '%s', skipped\n", what, path);
  remove(path);
  return -1;
}

bool readwhole(const char *path, std::vector<uint8_t> &out) {
  FILE *f = openplainfile(path, "rb");
  if (f == nullptr) return false;
  out.clear();
  uint8_t buf[1 << 16];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
  fclose(f);
  return true;
}

bool instats(int32_t u) {
  const unit &un = unittab[u];
  if (un.flags & UST_TEMPORARY) return false;
  return (un.x == batx && un.y == baty) || un.x == BURROWED1 || un.x == BURROWED2;
}

// The template a unit is counted under: the named mirror it reverts to, its
// first shape, and the lowest template of that name.
int32_t statstemplate(int32_t mnr) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return -1;
  const int32_t mirror = monability(mnr, fxid("revertmirror"));
  if (mirror >= 1 && mirror <= MIRRORKINDS) mnr = mn2n(MIRRORNAMES[mirror - 1], 0);
  while (mnr >= 0 && monability(mnr, fxid("secondshape")) > 0) mnr--;
  if (mnr < 0) return -1;
  for (int32_t m = 0; m <= monlast && m < mnr; m++)
    if (strcmp(montab[m].name, montab[mnr].name) == 0) return m;
  return mnr;
}

bool attackerside(int32_t owner) {
  return owner == batatt || (owner >= 0 && owner < MAXPLAYERS && batatt >= 0 && sameteam(owner, batatt));
}

// The fields of a replay file's head.
struct replayhead {
  int32_t version, seed;
  int16_t att, def, x, y, season;
};

void readhead(recreader &r, replayhead &h) {
  r.i32();
  h.version = r.i32();
  h.seed = r.i32();
  h.att = r.i16();
  h.def = r.i16();
  h.x = r.i16();
  h.y = r.i16();
  h.season = r.i16();
}

int32_t refuse(const char *path, char *why, int32_t whysize, const char *field) {
  logwarning("***** Warning: replay file '%s' refused: bad %s\n", path, field);
  if (why != nullptr && whysize > 0) snprintf(why, static_cast<size_t>(whysize), "%s", field);
  return -1;
}

// The first field of a replay's unit that the battle cannot take, or null:
// the rules stop the game on a template, commander or item number beyond
// its table, and square or sum the values of the extra abilities.
const char *badunitfield(const unit &u) {
  if (u.owner < 0 || u.owner >= MAXPLAYERS) return "unit owner";
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return "unit template";
  if (u.fol >= MAXCOMS) return "unit commander";
  for (const int16_t it : u.items)
    if (it >= MAXITEMS) return "unit items";
  for (int32_t k = 0; k < MAXUFX && u.ufx[k] != 0; k++)
    if (u.ufx[k] != -1 && (u.ufxval[k] < -REPLAYUFXVALUEMAX || u.ufxval[k] > REPLAYUFXVALUEMAX))
      return "unit extra abilities";
  return nullptr;
}

// Reads the block after the enchantments, if the file has one: the
// blessings into the players' tables when install is set, the snow of the
// square and the cave walls around it (both -1 when the file has no block).
// The field that is damaged, or null.
const char *readgamestate(recreader &r, bool install, int32_t &snow, int32_t &walls) {
  snow = walls = -1;
  if (r.atend()) return nullptr;
  if (r.i32() != REPLAYBLESSMARK || r.cut) return "blessings";
  for (int32_t last = -1;;) {
    const int32_t p = r.i32();
    if (r.cut) return "blessings";
    if (p == REPLAYBLESSEND) break;
    if (p <= last || p >= MAXPLAYERS) return "blessings";
    last = p;
    int32_t fx[MAXBLESSFX][2];
    for (auto &pair : fx) {
      pair[0] = r.i32();
      pair[1] = r.i32();
      if (r.cut || pair[0] < 0 || pair[1] < -REPLAYBLESSVALUEMAX || pair[1] > REPLAYBLESSVALUEMAX)
        return "blessings";
    }
    if (install) memcpy(playertab[p].blessfx, fx, sizeof fx);
  }
  snow = r.i32();
  if (r.cut || (snow != 0 && snow != 1)) return "snow";
  walls = r.i32();
  if (r.cut || walls < 0 || walls > REPLAYCAVEWALLSMAX) return "cave walls";
  return nullptr;
}

int32_t checkbytes(const char *path, const std::vector<uint8_t> &data, char *why, int32_t whysize) {
  recreader r{data.data(), data.size()};
  if (data.size() < 4 || r.i32() != REPLAYMAGIC) return refuse(path, why, whysize, "magic");
  r.pos = 0;
  replayhead h{};
  readhead(r, h);
  if (r.cut) return refuse(path, why, whysize, "header");
  if (h.version < OLDESTVERSION) return refuse(path, why, whysize, "version");
  if (h.seed < 0 || h.seed >= BATSEEDS) return refuse(path, why, whysize, "seed");
  // The owner of the battlefield's pieces fights on no side: its walls and
  // trees would stand on the field twice. Sides that are allies in the game
  // as it stands cannot fight each other: the fight would end the program.
  if (h.att < 0 || h.att >= MAXPLAYERS || h.def < 0 || h.def >= MAXPLAYERS || h.att == h.def ||
      h.att == PL_TERRAIN || h.def == PL_TERRAIN || sameteam(h.att, h.def))
    return refuse(path, why, whysize, "sides");
  if (h.x < 0 || h.y < 0 || h.x >= worldw || h.y >= worldh || h.x >= MAPW || h.y >= MAPH)
    return refuse(path, why, whysize, "square");
  if (h.season < 0 || h.season > MAXSEASON) return refuse(path, why, whysize, "season");
  for (;;) {
    const int32_t u = r.listnumber();
    if (r.cut) return refuse(path, why, whysize, "unit list end");
    if (u < 0) {
      if (u != REPLAYUNITSEND) return refuse(path, why, whysize, "unit list end");
      break;
    }
    if (u >= MAXUNITS) return refuse(path, why, whysize, "unit number");
    unit loose;
    if (peekunit(r, loose) < 0) return refuse(path, why, whysize, "unit record");
    if (const char *field = badunitfield(loose)) return refuse(path, why, whysize, field);
    const int32_t c = r.i32();
    if (r.cut) return refuse(path, why, whysize, "commander number");
    if (c < -1 || c >= MAXCOMS) return refuse(path, why, whysize, "commander number");
    if (c >= 0) {
      int32_t unr = -1;
      if (skipcom(r, unr) < 0) return refuse(path, why, whysize, "commander record");
      if (unr < -1 || unr >= MAXUNITS) return refuse(path, why, whysize, "commander unit");
    }
  }
  // The square is read in the layout of the file's version, as the replay
  // reads it.
  if (skipsq(r, std::min(h.version, RECORDVERSION)) < 0) return refuse(path, why, whysize, "square record");
  const int code = skipactiveench(r);
  if (code == REC_BADCASTER) return refuse(path, why, whysize, "enchantment caster");
  if (code == REC_BADOWNER) return refuse(path, why, whysize, "enchantment owner");
  if (code == REC_BADSQUARE) return refuse(path, why, whysize, "enchantment square");
  if (code < 0) return refuse(path, why, whysize, "enchantments");
  int32_t snow, walls;
  if (const char *field = readgamestate(r, false, snow, walls)) return refuse(path, why, whysize, field);
  return 0;
}

}  // namespace

int32_t savefight(const char *path) {
  recwriter w;
  w.i32(REPLAYMAGIC);
  w.i32(RECORDVERSION);
  w.i32(batseed);
  for (const int32_t v : {batatt, batdef, batx, baty}) w.i16(static_cast<int16_t>(v));
  w.i16(season);
  bool fights[MAXPLAYERS] = {};
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp < 1 || un.x != batx || un.y != baty) continue;
    if (un.owner >= 0 && un.owner < MAXPLAYERS) fights[un.owner] = true;
    w.i32(u);
    putunit(u, w);
    const int32_t c = unitcom(u);
    w.i32(c);
    if (c >= 0) putcom(c, w);
  }
  w.i32(REPLAYUNITSEND);
  putsq(batx, baty, w);
  putactiveench(w);
  // The blessings the fighting units' owners hold, the snow of the square
  // and the cave walls around it, which may change before the battle is
  // watched.
  w.i32(REPLAYBLESSMARK);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (!fights[p]) continue;
    w.i32(p);
    for (const auto &pair : playertab[p].blessfx) {
      w.i32(pair[0]);
      w.i32(pair[1]);
    }
  }
  w.i32(REPLAYBLESSEND);
  w.i32(issnowy(batx, baty) > 0 ? 1 : 0);
  w.i32(batcavewalls(batx, baty));
  return writeorskip(path, w.data, "savefight");
}

int32_t savepartstats(const char *path) {
  static int32_t living[2][MAXMONSTERS], kills[2][MAXMONSTERS], commanders[2][MAXMONSTERS];
  memset(living, 0, sizeof living);
  memset(kills, 0, sizeof kills);
  memset(commanders, 0, sizeof commanders);
  logdebug1("savepartstats '%s'\n", path);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!instats(u)) continue;
    const int32_t m = statstemplate(unittab[u].mnr);
    if (m < 0) continue;
    const int32_t side = attackerside(unittab[u].owner) ? 1 : 0;
    if (unittab[u].hp >= 1) living[side][m]++;
    kills[side][m] += unittab[u].bat[BATKILLS];
    if (unitcom(u) >= 0) commanders[side][m] = 1;
  }
  recwriter w;
  w.i32(STATSMAGIC);
  w.i32(STATSVERSION);
  for (int16_t side = 0; side < 2; side++)
    for (int32_t m = 0; m < MAXMONSTERS; m++) {
      if (living[side][m] == 0 && kills[side][m] == 0) continue;
      w.i16(side);
      w.i16(static_cast<int16_t>(m));
      w.i32(living[side][m]);
      w.i32(kills[side][m]);
      w.i32(commanders[side][m]);
      logdebug1("  partstats: %s  %d %d\n", montab[m].name, living[side][m], kills[side][m]);
    }
  w.i16(-1);
  return writeorskip(path, w.data, "savepartstats");
}

int32_t loadpartstats(const char *path, int32_t *living0, int32_t *kills0, int32_t *living1, int32_t *kills1,
                      int32_t *commanders0, int32_t *commanders1) {
  logdebug1("loadpartstats '%s'\n", path);
  const size_t bytes = sizeof(int32_t) * STATSTEMPLATES;
  const auto clear = [&]() {
    for (int32_t *a : {living0, kills0, living1, kills1, commanders0, commanders1})
      if (a != nullptr) memset(a, 0, bytes);
  };
  clear();
  std::vector<uint8_t> data;
  if (!readwhole(path, data)) {
    logdebug1("*** loadpartstats: failed to open file '%s'\n", path);
    return -1;
  }
  recreader r{data.data(), data.size()};
  if (data.size() < 4 || r.i32() != STATSMAGIC) {
    logdebug1("*** loadpartstats: bad magic\n");
    return -1;
  }
  if (r.i32() > STATSVERSION) {
    logdebug1("loadpartstats: too new\n");
    return -1;
  }
  while (!r.atend()) {
    const int16_t side = r.i16();
    if (side == -1) break;
    const uint16_t m = static_cast<uint16_t>(r.i16());
    if (m >= STATSTEMPLATES) {
      logwarning("***** Warning: loadpartstats: bad m %d in '%s'\n", m, path);
      clear();
      return -1;
    }
    const int32_t alive = r.i32(), killed = r.i32(), cmd = r.i32();
    int32_t *const side0[3] = {living0, kills0, commanders0};
    int32_t *const side1[3] = {living1, kills1, commanders1};
    int32_t *const *dest = side == 0 ? side0 : side1;
    if (dest[0] != nullptr) dest[0][m] = alive;
    if (dest[1] != nullptr) dest[1][m] = killed;
    if (dest[2] != nullptr) dest[2][m] = cmd;
  }
  return 0;
}

int32_t checkreplay(const char *path, char *why, int32_t whysize) {
  std::vector<uint8_t> data;
  if (!readwhole(path, data)) return refuse(path, why, whysize, "file");
  return checkbytes(path, data, why, whysize);
}

int32_t replayfight(const char *path) {
  std::vector<uint8_t> data;
  if (!readwhole(path, data)) {
    refuse(path, nullptr, 0, "file");
    return REPLAYREFUSED;
  }
  if (checkbytes(path, data, nullptr, 0) < 0) return REPLAYREFUSED;

  // Park the whole world: the replay's units take their old numbers.
  savetmpnp(nullptr);
  emptyparked(nullptr);

  recreader r{data.data(), data.size()};
  replayhead h{};
  readhead(r, h);
  filever = h.version > RECORDVERSION ? RECORDVERSION : h.version;
  for (int32_t u = r.listnumber(); u >= 0; u = r.listnumber()) {
    getunit(u, r);
    const int32_t c = r.i32();
    if (c >= 0) getcom(c, r);
  }
  const square saved = squares[h.x][h.y];
  const int16_t savedcount = squnits[h.x][h.y];
  getsq(h.x, h.y, r);
  getactiveench(r);
  updateenchflags();
  // The fight writes to the players' records (a main commander who falls
  // is struck from it), and the battle's blessings replace the players'
  // own for the fight: a replay must change nothing of the game.
  const std::vector<player> savedplayers(playertab, playertab + MAXPLAYERS);
  int32_t snow, walls;
  readgamestate(r, true, snow, walls);
  if (snow >= 0) holdsnow(h.x, h.y, snow);
  holdcavewalls(walls);
  filever = RECORDVERSION;
  squnits[h.x][h.y] = -1;

  const int16_t savedseason = season;
  const uint8_t savedshow = batshow;
  season = h.season;
  batx = h.x;
  baty = h.y;
  batatt = h.att;
  batdef = h.def;
  batseed = h.seed;
  seedbattle(h.seed);
  createbattleground(h.x, h.y, BATTLE_FIELD);
  setupsides(-1, h.x, h.y);
  // A replay is always drawn, at the pace a live battle takes from the
  // setting; a client may never have drawn a battle of its own.
  const int32_t savedpace = batpace;
  batreplay = 1;
  batshow = 1;
  batpace = pacefor(defbatspeed);
  const int32_t winner = fightthefight(h.x, h.y);
  batreplay = 0;
  holdsnow(-1, -1, 0);
  holdcavewalls(-1);
  batshow = savedshow;
  batpace = savedpace;
  std::copy(savedplayers.begin(), savedplayers.end(), playertab);

  squares[h.x][h.y] = saved;
  syncsqowner(h.x, h.y);
  squnits[h.x][h.y] = savedcount;
  season = savedseason;
  batx = -1;
  // The whole table was emptied before the replay's units came in, and the
  // fight wrote no slot above unitlast.
  emptyparkedto(unitlast);
  loadtmpnp();
  remove(path);
  return winner;
}
