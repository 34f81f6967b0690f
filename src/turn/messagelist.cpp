/*
 * Turns the message table into the list a player reads and carries out what he picks from it. An
 * entry's id is the base of its kind plus the record number, so messagechoice can split it back
 * into an action and a record without a table of its own. messagescreen rebuilds the list after a
 * choice that returns 0 and ends at the first that returns 1. Replays and statistics pass through
 * files in the temporary folder, because their readers take a path, so checktempdir runs before an
 * attachment is written.
 */
#include "turn/messagelist.h"

#include <cstdio>

#include "battle/batfiles.h"
#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameover.h"
#include "turn/messages.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "worldgen/planes.h"

int32_t selcnr = -1, selcomid = 0;
int32_t (*msglisthook)(int32_t player, const msglist &list) = nullptr;
int32_t (*msgstatshook)(const battlestats &stats) = nullptr;
void (*msgspoilshook)(int32_t n) = nullptr;

static const char *const GOTOHOVER = "Centers the map on the relevant location";

// Spoils messages stay out of the list; the statistics page counts and shows them instead.
static bool listed(const message &m, int32_t player) { return m.to == player && m.type != MSG_SPOILS; }

static bool inaplane(int32_t x, int32_t y) { return x >= 0 && getplane(x, y) >= 0; }

static bool hasatt(const message &m, int32_t k) { return m.att[k] != nullptr && m.attlen[k] > 0; }

// The entries of one message by its type.
static void entriesof(int32_t player, int32_t n, msgrow &row, msglist &list) {
  const message &m = messages[n];
  switch (m.type) {
    case MSG_COMMANDER:
      row.entries.push_back({MSGID_GOTOCOM + n, "<goto>",
                             "Selects commander if possible and centers the map on the relevant location", 0});
      break;
    case MSG_BATTLE:
    case MSG_OBSERVED:
      // The first battle in record order takes the key and later ones find it set: with battles in
      // records 4 and 9, viewkey is 2004.
      if (list.viewkey < 0) list.viewkey = MSGID_VIEW + n;
      // Without a square there is nothing to center on; this branch offers the replay alone and
      // leaves out the statistics too.
      if (m.x < 0 || m.y < 0) {
        row.entries.push_back({MSGID_VIEW + n, "<view>", "", 0});
        break;
      }
      // The places 120, 185 and 250 are fixed, so "<goto>" keeps its column when "<stats>" is left
      // out.
      row.entries.push_back({MSGID_VIEW + n, "<view>", "View a replay of the battle", 120});
      // The page shows differences between the two snapshots, so one alone is not enough.
      if (hasatt(m, ATT_STATSBEFORE) && hasatt(m, ATT_STATSAFTER))
        row.entries.push_back({MSGID_STATS + n, "<stats>", "Battle statistics", 185});
      row.entries.push_back({MSGID_GOTO + n, "<goto>", GOTOHOVER, 250});
      break;
    case MSG_GAMEEND:
      if (clientmode && m.extra >= 0) row.entries.push_back({MSGID_MAPGRAPHS + n, "<view map & graphs>", "", 0});
      break;
    default:
      if (!inaplane(m.x, m.y)) break;
      // onmap comes first because it guards the index into squares.
      if (m.type == MSG_KNOWNEVENT && (!onmap(m.x, m.y) || squares[m.x][m.y].known[player] < 1)) break;
      row.entries.push_back({MSGID_GOTO + n, "<goto>", GOTOHOVER, 0});
      break;
  }
}

msglist buildmessagelist(int32_t player) {
  msglist list{{}, -1};
  for (int32_t n = 0; n <= msglast; n++) {
    if (!listed(messages[n], player)) continue;
    msgrow row{n, messages[n].type == MSG_OBSERVED, {}};
    entriesof(player, n, row, list);
    // The row is added even when entriesof found nothing to offer.
    list.rows.push_back(row);
  }
  return list;
}

bool hasmessages(int32_t player) {
  // Uses the same test as buildmessagelist, so the answer is true exactly when that list would
  // have a row.
  for (int32_t n = 0; n <= msglast; n++)
    if (listed(messages[n], player)) return true;
  return false;
}

static void highlight(int32_t x, int32_t y) {
  if (onmap(x, y)) squares[x][y].flash = 1;
  centerview(x, y);
}

// A commander message selects its commander, or the leader it now follows.
static void selectcommander(int32_t player, int32_t c) {
  if (c < 0) return;
  // If the commander's unit follows commander 3, c becomes 3. Only one step is taken, and a fol
  // outside 0 to comlast leaves c as it was.
  if (c <= comlast && comtab[c].unr >= 0 && comtab[c].unr <= unitlast) {
    const int32_t leader = unittab[comtab[c].unr].fol;
    if (leader >= 0 && leader <= comlast) c = leader;
  }
  // A number above comlast skips the leader step and is turned away here, before it indexes
  // comtab.
  if (c > comlast) return;
  const int32_t u = comtab[c].unr;
  // The record may have changed since the message was stored, so the unit must still exist, be the
  // player's and be alive; otherwise the old selection stays.
  if (u < 0 || u > unitlast || unittab[u].owner != player || unittab[u].hp <= 0) return;
  if (unittab[u].mnr < 0) fatalexit("iss");
  const uint64_t m = gmt(u);
  // The numbers are bit positions in a 64-bit word, so the shifted one must be 64 bits wide to
  // reach bit 62.
  for (const int32_t b : NOSELECTBITS)
    if (m & (uint64_t{1} << b)) return;
  selcnr = c;
  selcomid = comtab[c].comid;
}

// The temporary folder, made again when something removed it.
static void checktempdir() {
  if (direxistsf("%s", filepath_temp)) return;
  logwarning("***** Warning: temp file directory had been deleted, recreating (%s)\n", filepath_temp);
  if (mymkdir(filepath_temp) < 0) fatalexitf("Failed to create temp dir '%s'", filepath_temp);
}

// Writes attachment k of message n to a file; its length, 0 when there is
// none or it cannot be written (a full disc costs the player the report,
// not the game).
static int32_t attachment2file(int32_t n, int32_t k, const char *path) {
  const message &m = messages[n];
  logdebug1("attachment2file %d %d '%s' (len %d, data %p)\n", n, k, path, m.attlen[k], m.att[k]);
  if (!hasatt(m, k)) return 0;
  if (savebytes(path, m.att[k], m.attlen[k]) != 0) {
    // A failed write can leave part of a file behind, so it is removed, and the caller gets the
    // same 0 as for no attachment.
    logwarning("***** Warning: the report's file '%s' could not be written\n", path);
    remove(path);
    return 0;
  }
  return m.attlen[k];
}

int32_t replaymessage(int32_t n) {
  checktempdir();
  if (n < 0 || n > msglast || !hasatt(messages[n], ATT_REPLAY)) return 0;
  char path[FILEPATH_SIZE + 16];
  snprintf(path, sizeof path, "%s/tmp_shom.vcr", filepath_temp);
  if (attachment2file(n, ATT_REPLAY, path) < 1) return 0;
  // A damaged file is refused before anything of the world is set aside.
  char why[128] = "";
  if (checkreplay(path, why, sizeof why) < 0) {
    logwarning("The battle replay of message %d cannot be shown: %s\n", n, why);
    remove(path);
    return -1;
  }
  logdebug1("loadandshow %s\n", path);
  // The replay reseeds the game generator with the battle's seed, and the
  // game draws on from where the fight left it.
  const int32_t r = replayfight(path);
  selcnr = -1;
  selcomid = 0;
  return r == REPLAYREFUSED ? -1 : 1;
}

// Writes attachment k to the named temporary file and reads its statistics.
static bool loadstats(int32_t n, int32_t k, const char *name, int32_t *l0, int32_t *k0, int32_t *l1, int32_t *k1,
                      int32_t *c0, int32_t *c1) {
  checktempdir();
  if (n < 0 || n > msglast || !hasatt(messages[n], k)) return false;
  // The slash and a 15-character name such as tmp_befbat.vcrs take all 16 extra bytes; a longer
  // name needs a larger margin.
  char path[FILEPATH_SIZE + 16];
  snprintf(path, sizeof path, "%s/%s", filepath_temp, name);
  if (attachment2file(n, k, path) < 1) return false;
  loadpartstats(path, l0, k0, l1, k1, c0, c1);
  // The file only hands the bytes to loadpartstats, so it goes once the arrays are filled.
  remove(path);
  return true;
}

// The rows of one side: commanders first, then the others, each in template
// order, and the "Total" row last.
static void siderows(std::vector<statrow> &rows, const std::vector<int32_t> &bl, const std::vector<int32_t> &bk,
                     const std::vector<int32_t> &al, const std::vector<int32_t> &ak,
                     const std::vector<int32_t> &coms) {
  statrow total{-1, false, 0, 0, 0};
  // The first pass takes the templates with bit 0 of coms set, the second the rest.
  for (const bool commanders : {true, false})
    for (int32_t m = 0; m < STATSTEMPLATES; m++) {
      const size_t i = static_cast<size_t>(m);
      if (((coms[i] & 1) != 0) != commanders) continue;
      if (bl[i] == 0 && al[i] == 0 && bk[i] == 0 && ak[i] == 0) continue;
      // Kills are running counts, so the battle's share is the difference: bl 12, al 9, bk 3 and
      // ak 8 give 12 before, 5 kills and 3 losses. A template that gained units has a negative
      // loss and is summed as such.
      const statrow r{m, commanders, bl[i], ak[i] - bk[i], bl[i] - al[i]};
      rows.push_back(r);
      total.before += r.before;
      total.kills += r.kills;
      total.losses += r.losses;
    }
  rows.push_back(total);
}

bool messagestats(int32_t player, int32_t n, battlestats &out) {
  using arr = std::vector<int32_t>;
  arr bl0(STATSTEMPLATES), bk0(STATSTEMPLATES), bl1(STATSTEMPLATES), bk1(STATSTEMPLATES);
  arr c0(STATSTEMPLATES), c1(STATSTEMPLATES);
  arr al0(STATSTEMPLATES), ak0(STATSTEMPLATES), al1(STATSTEMPLATES), ak1(STATSTEMPLATES);
  if (!loadstats(n, ATT_STATSBEFORE, "tmp_befbat.vcrs", bl0.data(), bk0.data(), bl1.data(), bk1.data(), c0.data(),
                 c1.data()))
    return false;
  // The commander marks come from the first snapshot, so this call passes null for them.
  if (!loadstats(n, ATT_STATSAFTER, "tmp_aftbat.vcrs", al0.data(), ak0.data(), al1.data(), ak1.data(), nullptr,
                 nullptr))
    return false;
  // out is first touched after both loads succeeded, so a false return leaves it as the caller had
  // it.
  out.side[0].clear();
  out.side[1].clear();
  siderows(out.side[0], bl1, bk1, al1, ak1, c1);
  siderows(out.side[1], bl0, bk0, al0, ak0, c0);
  out.spoils = 0;
  const int32_t id = messages[n].extra;
  for (int32_t k = 0; k <= msglast; k++) {
    const message &m = messages[k];
    // Reports and spoils of one battle share its id in extra; player -1 counts every recipient's
    // copies.
    if (m.type == MSG_SPOILS && m.extra == id && (player == -1 || m.to == player)) out.spoils++;
  }
  return true;
}

void statsscreen(int32_t player, int32_t n) {
  battlestats stats;
  if (!messagestats(player, n, stats)) return;
  if (msgstatshook == nullptr) return;
  const int32_t id = messages[n].extra;
  while (msgstatshook(stats) == MSGID_SPOILS)
    for (int32_t k = 0; k <= msglast; k++) {
      const message &m = messages[k];
      if (m.type == MSG_SPOILS && m.extra == id && (player == -1 || m.to == player) && msgspoilshook) msgspoilshook(k);
    }
}

int32_t messagechoice(int32_t player, int32_t id) {
  // Ok must be tested before the split, which would read id 1 as kind 0, record 1.
  if (id == MSGID_OK) return 1;
  // Id 3042 gives kind 3000 and record 42. This holds while MAXMSGS is not above MSGIDS_PER_KIND,
  // or a record number would run into the next kind.
  const int32_t kind = id / MSGIDS_PER_KIND * MSGIDS_PER_KIND, n = id % MSGIDS_PER_KIND;
  if (n < 0 || n > msglast) return 0;
  const message &m = messages[n];
  switch (kind) {
    case MSGID_GOTO:
      highlight(m.x, m.y);
      return 1;
    case MSGID_GOTOCOM:
      highlight(m.x, m.y);
      selectcommander(player, m.extra);
      return 1;
    // Views, statistics and graphs return 0 to bring the list back; only the jumps and Ok close
    // it.
    case MSGID_VIEW:
      replaymessage(n);
      return 0;
    case MSGID_STATS:
      statsscreen(player, n);
      return 0;
    case MSGID_MAPGRAPHS:
      gameoverscreen(m.extra);
      return 0;
    default:
      return 0;
  }
}

void messagescreen(int32_t player) {
  if (benchmarkmode || msglisthook == nullptr) return;
  while (!messagechoice(player, msglisthook(player, buildmessagelist(player)))) {
  }
}
