#include "gamedata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "battle/hit.h"
#include "battle/weaponattack.h"
#include "tabletext.h"
#include "world/treq.h"

// ---------------------------------------------------------------------------
// Weapons

enum weaponcolumn { W_NAME, W_TRGRANK, W_RANGE, W_INIT, W_DMGTYPE, W_DMG, W_AOE, W_FLAGS, W_NEXT, W_NEXTDMG, W_LOOKS, W_COLUMNS };

int32_t findweapon(const std::vector<weapon> &weapons, const std::string &name) {
  for (size_t i = 0; i < weapons.size(); i++)
    if (name == weapons[i].name) return static_cast<int32_t>(i);
  return -1;
}

// Sets one sound parameter, keeping the list of two pairs ended by a 0 key.
static bool setsndparam(weapon &w, int32_t key, int32_t value) {
  for (int i = 0; i < WEAPONSNDPARAMS - 1; i += 2)
    if (w.sndparams[i] == 0 || w.sndparams[i] == key) {
      w.sndparams[i] = key;
      w.sndparams[i + 1] = value;
      return true;
    }
  return false;
}

// The presentation of a weapon: key=value pairs for its looks and sounds.
static bool weaponlooks(const tablerow &row, weapon &w) {
  w.look = -1;
  w.sound = 1;
  if (row.cols[W_LOOKS] == "-") return true;
  bool ok = true;
  for (const std::string &pair : splitfield(row.cols[W_LOOKS], ' ')) {
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key = pair.substr(0, eq);
    int64_t value = 0;
    if (eq == std::string::npos || !fieldint(row, pair.substr(eq + 1), "looks", -1, 99999, value)) {
      if (eq == std::string::npos) rowerror(row, "looks", "'%s' is not key=value", pair.c_str());
      ok = false;
      continue;
    }
    const int32_t v = static_cast<int32_t>(value);
    if (key == "look") w.look = v;
    else if (key == "sound") w.sound = v;
    else if (key == "flymode") w.flymode = v;
    else if (key == "flylook") w.flylook = v;
    else if (key == "flysound") w.flysound = v;
    else {
      int32_t sndkey = 0;
      if (!fieldkeyword(row, key, "looks", sndparamkeys, static_cast<int32_t>(std::size(sndparamkeys)), sndkey)) {
        ok = false;
      } else if (!setsndparam(w, sndkey, v)) {
        rowerror(row, "looks", "more than two sound parameters");
        ok = false;
      }
    }
  }
  return ok;
}

static void weaponrow(const tablerow &row, weapon &w) {
  int64_t v = 0;
  if (fieldname(row, row.cols[W_NAME], "name", WEAPONNAME_SIZE))
    snprintf(w.name, sizeof w.name, "%s", row.cols[W_NAME].c_str());
  if (fieldint(row, row.cols[W_TRGRANK], "trgrank", -99, 99, v)) w.trgrank = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[W_RANGE], "range", 0, 99, v)) w.range = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[W_INIT], "init", -9, 99, v)) w.init = static_cast<int32_t>(v);
  fieldkeyword(row, row.cols[W_DMGTYPE], "dmgtype", dmgtypekeys, static_cast<int32_t>(std::size(dmgtypekeys)),
               w.dmgtype);
  if (fieldint(row, row.cols[W_DMG], "dmg", INT64_MIN, INT64_MAX, v)) w.dmg = v;
  if (fieldint(row, row.cols[W_AOE], "aoe", -99, 9999, v)) w.aoe = static_cast<int32_t>(v);
  fieldbits(row, row.cols[W_FLAGS], "flags", wspecnames, static_cast<int32_t>(std::size(wspecnames)), w.wspec);
  if (fieldint(row, row.cols[W_NEXTDMG], "nextdmg", INT64_MIN, INT64_MAX, v)) w.nextdmg = v;
  weaponlooks(row, w);
}

// The follow-up weapon: "-", a weapon name, or "always" and a name.
static void weaponnext(const tablerow &row, const std::vector<weapon> &weapons, weapon &w) {
  std::string text = row.cols[W_NEXT];
  w.next = -1;
  if (text == "-") return;
  const bool always = text.rfind("always ", 0) == 0;
  if (always) text = text.substr(7);
  const int32_t n = findweapon(weapons, text);
  if (n < 0) rowerror(row, "next", "unknown weapon '%s'", text.c_str());
  else if (always && n == 0) rowerror(row, "next", "weapon 0 has no \"always\" form");
  else w.next = always ? -n : n;
}

// A follow-up weapon of a call at level L is struck at level L + 1 and the
// levels end at 11, so a chain of follow-ups must end and stay short: at most
// 10 after a unit's own attack and 2 after a death explosion, which starts at
// level 8.
static void checkweaponchain(const tablerow &row, const std::vector<weapon> &weapons, int32_t start) {
  static constexpr int32_t explosions[] = {WPN_POISONEXPL, WPN_FIREEXPL, WPN_SHARDEXPL, WPN_PUTRIDEXPL, WPN_MINDEXPL};
  const bool explosion = std::find(std::begin(explosions), std::end(explosions), start) != std::end(explosions);
  const int32_t limit = explosion ? EXPLOSIONFOLLOWUPS : MAXFOLLOWUPS;
  std::vector<int32_t> chain = {start};
  for (int32_t w = start;;) {
    const int32_t next = weapons[static_cast<size_t>(w)].next;
    if (next == 0 || next == -1) return;
    w = next > 0 ? next : -next;
    if (w >= static_cast<int32_t>(weapons.size())) return;
    if (std::find(chain.begin(), chain.end(), w) != chain.end()) {
      rowerror(row, "next", "the follow-up weapons of '%s' come back to '%s'", weapons[static_cast<size_t>(start)].name,
               weapons[static_cast<size_t>(w)].name);
      return;
    }
    chain.push_back(w);
    if (static_cast<int32_t>(chain.size()) - 1 > limit) {
      rowerror(row, "next", "'%s' has more than %d follow-up weapons%s", weapons[static_cast<size_t>(start)].name,
               limit, explosion ? " as a death explosion" : "");
      return;
    }
  }
}

bool loadweapons(const std::string &dir, std::vector<weapon> &weapons) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "weapons.txt", W_COLUMNS, rows)) return false;
  std::map<std::string, int32_t> firstline;
  for (const tablerow &row : rows) {
    weapon w{};
    weaponrow(row, w);
    auto seen = firstline.find(row.cols[W_NAME]);
    if (seen != firstline.end()) rowerror(row, "name", "'%s' is already the weapon of line %d", w.name, seen->second);
    else firstline[row.cols[W_NAME]] = row.line;
    weapons.push_back(w);
  }
  for (size_t i = 0; i < rows.size(); i++) weaponnext(rows[i], weapons, weapons[i]);
  for (size_t i = 0; i < rows.size(); i++) checkweaponchain(rows[i], weapons, static_cast<int32_t>(i));
  if (static_cast<int32_t>(weapons.size()) >= WEAPONMODSTART)
    fileerror("weapons.txt", "%d weapons; the built-in ones must end before %d", static_cast<int>(weapons.size()),
              WEAPONMODSTART);
  return tableerrors == before;
}

// ---------------------------------------------------------------------------
// Sprite sections of the unit sprite file

enum sectioncolumn { S_NAME, S_STYLE, S_COLOUR, S_COLUMNS };

inline constexpr namedvalue stylekeys[] = {
    {"figure", STYLE_FIGURE}, {"beast", STYLE_BEAST}, {"flyer", STYLE_FLYER},
    {"blob", STYLE_BLOB},     {"block", STYLE_BLOCK}, {"plant", STYLE_PLANT},
};

bool loadspritesections(const std::string &dir, std::vector<spritesection> &sections) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "monstersprites.txt", S_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    spritesection s{row.cols[S_NAME], STYLE_FIGURE, 0};
    int32_t style = 0;
    if (fieldkeyword(row, row.cols[S_STYLE], "style", stylekeys, static_cast<int32_t>(std::size(stylekeys)), style))
      s.style = static_cast<spritestyle>(style);
    const std::string &c = row.cols[S_COLOUR];
    char *end = nullptr;
    s.colour = static_cast<uint32_t>(strtoul(c.c_str(), &end, 16));
    if (c.size() != 6 || *end != 0) rowerror(row, "colour", "'%s' is not six hex digits", c.c_str());
    for (const spritesection &other : sections)
      if (other.name == s.name) rowerror(row, "name", "section '%s' is listed twice", s.name.c_str());
    sections.push_back(s);
  }
  // Labels are numbered from 1 and a sprite value holds the label times 1,000.
  if (static_cast<int32_t>(sections.size()) >= MONLABELS)
    fileerror("monstersprites.txt", "%d sections; at most %d labels fit", static_cast<int>(sections.size()),
              MONLABELS - 1);
  return tableerrors == before;
}

// ---------------------------------------------------------------------------
// Monster templates

enum monstercolumn {
  M_NAME, M_SPRITE, M_BODY, M_HP, M_STR, M_MOR, M_ARMOR, M_MR, M_RANK, M_ATTACKS, M_MOVE, M_SPEC, M_ABILITIES,
  M_COLUMNS
};

constexpr int32_t MAXPATH = 99;       // magic paths of spell attacks and of "power"
constexpr int32_t PATHPOWERBASE = 500;  // the ability of path n is 500 + n
constexpr int32_t HIGHESTPATHPOWER = 569;

// "section+offset": the picture pair of a template in the unit sprite file.
static void monstersprite(const tablerow &row, const std::vector<spritesection> &sections, monsterrow &r) {
  const std::string &text = row.cols[M_SPRITE];
  size_t plus = text.find('+');
  std::string name = text.substr(0, plus);
  r.section = -1;
  for (size_t i = 0; i < sections.size(); i++)
    if (sections[i].name == name) r.section = static_cast<int32_t>(i);
  if (plus == std::string::npos || r.section < 0) {
    rowerror(row, "sprite", "'%s' is not a sprite section and offset", text.c_str());
    return;
  }
  int64_t offset = 0;
  if (!fieldint(row, text.substr(plus + 1), "sprite", 0, MONLABELSTEP - 2, offset)) return;
  // Every template owns two pictures: its own and the attack pose after it.
  if (offset % 2 != 0) rowerror(row, "sprite", "offset %d is odd; templates own pairs of pictures", static_cast<int>(offset));
  r.offset = static_cast<int32_t>(offset);
  r.m.spr = (r.section + 1) * MONLABELSTEP + r.offset;
}

static void monsterbody(const tablerow &row, monsterrow &r) {
  const std::string &text = row.cols[M_BODY];
  if (text.size() != 3 || text[1] != 'x' || text[0] < '1' || text[0] > '3' || text[2] < '1' || text[2] > '3') {
    rowerror(row, "body", "'%s' is not WxH with sides 1 to 3", text.c_str());
    return;
  }
  r.bodyw = text[0] - '0';
  r.bodyh = text[2] - '0';
}

static void monsterattack(const tablerow &row, const std::string &text, const std::vector<weapon> &weapons,
                          monattack &a) {
  std::vector<std::string> words = splitfield(text, ' ');
  int32_t kind = 0;
  if (words.size() < 3) {
    rowerror(row, "attacks", "'%s' is not kind, number and weapon", text.c_str());
    return;
  }
  if (!fieldkeyword(row, words[0], "attacks", attackkinds, static_cast<int32_t>(std::size(attackkinds)), kind)) return;
  a.kind = kind;
  int64_t v = 0;
  if (isspellkind(kind)) {
    if (words.size() != 3) rowerror(row, "attacks", "'%s' is not a spell kind, path and level", text.c_str());
    else if (fieldint(row, words[1], "attacks", 1, MAXPATH, v)) a.wnr = v;
    if (words.size() == 3 && fieldint(row, words[2], "attacks", 1, 9, v)) a.nbr = v;
    return;
  }
  if (fieldint(row, words[1], "attacks", -99, 99, v)) a.nbr = v;
  std::string name = words[2];
  for (size_t i = 3; i < words.size(); i++) name += " " + words[i];
  const int32_t n = findweapon(weapons, name);
  if (n < 0) rowerror(row, "attacks", "unknown weapon '%s'", name.c_str());
  a.wnr = n;
}

static void monsterattacks(const tablerow &row, const std::vector<weapon> &weapons, monster &m) {
  if (row.cols[M_ATTACKS] == "-") return;
  std::vector<std::string> attacks = splitfield(row.cols[M_ATTACKS], ';');
  // The slot after the last attack keeps kind 0 to end the list.
  if (static_cast<int32_t>(attacks.size()) > MAXMONATTACKS - 1) {
    rowerror(row, "attacks", "%d attacks; at most %d fit", static_cast<int>(attacks.size()), MAXMONATTACKS - 1);
    return;
  }
  for (size_t i = 0; i < attacks.size(); i++) monsterattack(row, attacks[i], weapons, m.weapons[i]);
}

// Attribute bits of the table that mods have no keyword for.
inline constexpr namedbits specdatanames[] = {
    {"fireimmune", SPEC_FIREIMMUNE},     {"coldimmune", SPEC_COLDIMMUNE}, {"poisonimmune", SPEC_POISONIMMUNE},
    {"shockimmune", SPEC_SHOCKIMMUNE},   {"smallhumanoid", SPEC_SMALLHUMANOID}, {"walkon", bit(62)},
};
// Abilities of the tables that mods have no keyword for: mostly the
// properties of battlefield pieces.
inline constexpr namedvalue fxdatanames[] = {
    {"cover", 408},      {"treekind", 418},  {"rubblekind", 419},  {"wallpart", 420}, {"cliff", 452},
    {"shippart", 467},   {"collapse", 493},  {"icesheet", 1262},   {"waterplant", 1270},
    {"soullesscorpse", FX_SOULLESSCORPSE},
    {"gatepiece", 117},  {"gate", FX_GATE}, {"bridge", FX_BRIDGE}, {"effigy", FX_EFFIGY}, {"nodeploy", FX_NODEPLOY},
    {"seasonal", 1266},
    {"livesagain", 407}, {"divineform", 178}, {"firebeing", 1252}, {"divineprotection", 472}, {"treeproof", 482},
};

// The id behind one of the table's own ability names.
consteval int32_t datafx(std::string_view name) {
  for (const namedvalue &a : fxdatanames)
    if (name == a.name) return a.value;
  return 0;
}

// An ability key: a keyword, "power" and a magic path, or a bare id.
int32_t abilityid(const tablerow &row, const std::string &key) {
  for (const namedability &a : fxnames)
    if (key == a.name) return a.id;
  for (const namedvalue &a : fxdatanames)
    if (key == a.name) return a.value;
  int64_t v = 0;
  if (key.rfind("power", 0) == 0 && key.size() > 5) {
    if (!fieldint(row, key.substr(5), "abilities", 1, HIGHESTPATHPOWER - PATHPOWERBASE, v)) return 0;
    return PATHPOWERBASE + static_cast<int32_t>(v);
  }
  if (key.find_first_not_of("0123456789") == std::string::npos) {
    if (!fieldint(row, key, "abilities", 1, INT32_MAX, v)) return 0;
    return static_cast<int32_t>(v);
  }
  rowerror(row, "abilities", "unknown ability '%s'", key.c_str());
  return 0;
}

std::vector<abilitypair> abilitypairs(const tablerow &row, const std::string &text) {
  std::vector<abilitypair> pairs;
  if (text == "-") return pairs;
  for (const std::string &pair : splitfield(text, ' ')) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) {
      rowerror(row, "abilities", "'%s' is not ability=value", pair.c_str());
      continue;
    }
    const int32_t id = abilityid(row, pair.substr(0, eq));
    int64_t value = 0;
    if (id <= 0 || !fieldint(row, pair.substr(eq + 1), "abilities", INT32_MIN, INT32_MAX, value)) continue;
    // A listed ability of value 0 would read as absent; the start-up check refuses it.
    if (value == 0) {
      rowerror(row, "abilities", "'%s' has the value 0, which means absent", pair.c_str());
      continue;
    }
    pairs.push_back({id, static_cast<int32_t>(value)});
  }
  return pairs;
}

static void monsterabilities(const tablerow &row, monster &m) {
  int32_t n = 0;
  for (const abilitypair &p : abilitypairs(row, row.cols[M_ABILITIES])) {
    bool twice = false;
    for (int32_t i = 0; i < n; i++) twice = twice || m.fx[i].id == p.id;
    if (twice) {
      rowerror(row, "abilities", "ability %d is given twice", p.id);
      continue;
    }
    // The list must keep a terminating pair.
    if (n == MAXMONFX - 1) {
      rowerror(row, "abilities", "more than %d abilities", MAXMONFX - 1);
      return;
    }
    m.fx[n++] = {p.id, p.value};
  }
}

// A code the terrain requirement test accepts: a class of terrains or a
// group below 0, a terrain by number, or the negation of either.
static bool tastetreq(int64_t code) {
  if (code >= TREQ_NEGFIRST && code <= TREQ_NEGLAST) code -= TREQ_NEGATE;
  return code >= TREQ_LOWEST && code < MAXTERRAINS;
}

// An ability id that the shared name table, the table's own names or a
// magic path's power gives a name.
static bool namedabilityid(int64_t id) {
  for (const namedability &a : fxnames)
    if (a.id == id) return true;
  for (const namedvalue &a : fxdatanames)
    if (a.value == id) return true;
  return id > PATHPOWERBASE && id <= HIGHESTPATHPOWER;
}

// The values the roaming and the computer players' rules read from a
// template: a wanderer kind, the ability a leader must have, a terrain
// requirement, a shop limit, a percent chance.
static void monstertags(const tablerow &row, const monster &m) {
  struct tag {
    int32_t id;
    const char *name;
  };
  static constexpr struct {
    tag t;
    int64_t lo, hi;
  } ranges[] = {{{fxid("wander"), "wander"}, 1, 21},
                {{fxid("indwander"), "indwander"}, 1, 21},
                {{fxid("infwander"), "infwander"}, 1, 21},
                {{fxid("hadeswander"), "hadeswander"}, 1, 21},
                {{fxid("celwander"), "celwander"}, 1, 21},
                {{fxid("aimaxshop"), "aimaxshop"}, -1, INT32_MAX},
                {{fxid("wanderrest"), "wanderrest"}, 0, 100}};
  static constexpr tag leaders[] = {
      {fxid("aipowcom1"), "aipowcom1"}, {fxid("aipowcom2"), "aipowcom2"}, {fxid("aipowcom3"), "aipowcom3"}};
  static constexpr tag tastes[] = {
      {fxid("lovesterr"), "lovesterr"}, {fxid("likesterr"), "likesterr"}, {fxid("hatesterr"), "hatesterr"}};
  for (int32_t i = 0; i < MAXMONFX && m.fx[i].id != 0; i++) {
    const int32_t id = m.fx[i].id, v = m.fx[i].value;
    for (const auto &r : ranges)
      if (id == r.t.id && (v < r.lo || v > r.hi)) {
        if (r.hi == INT32_MAX) rowerror(row, "abilities", "%s=%d is below %d", r.t.name, v, static_cast<int>(r.lo));
        else rowerror(row, "abilities", "%s=%d is outside %d to %d", r.t.name, v, static_cast<int>(r.lo),
                      static_cast<int>(r.hi));
      }
    for (const tag &t : leaders)
      if (id == t.id && !namedabilityid(v)) rowerror(row, "abilities", "%s=%d names no ability", t.name, v);
    for (const tag &t : tastes)
      if (id == t.id && !tastetreq(v)) rowerror(row, "abilities", "%s=%d is no terrain requirement", t.name, v);
  }
}

// The battle abilities with the range of values their rules use: a reach in
// squares, a cloud radius plus one (1 makes no cloud), a percent chance, the
// damage of an aura, a blood or a blast, the hit points digested in a turn.
struct battleability {
  int32_t id;
  const char *name;
  int32_t lo, hi;
};
static constexpr battleability battleabilities[] = {
    {fxid("fear"), "fear", 1, 5},
    {fxid("awe"), "awe", 1, 6},
    {fxid("fireaura"), "fireaura", 1, 30},
    {fxid("coldaura"), "coldaura", 1, 30},
    {fxid("shockaura"), "shockaura", 1, 30},
    {fxid("poisonaura"), "poisonaura", 1, 30},
    {fxid("acidblood"), "acidblood", 1, 30},
    {fxid("seduceaura"), "seduceaura", 1, 3},
    {fxid("petriaura"), "petriaura", 1, 3},
    {fxid("combustionaura"), "combustionaura", 1, 4},
    {fxid("confusionaura"), "confusionaura", 1, 4},
    {fxid("poisoncloud"), "poisoncloud", 2, 6},
    {fxid("diseasecloud"), "diseasecloud", 2, 6},
    {fxid("desolcloud"), "desolcloud", 2, 6},
    {fxid("trample"), "trample", 1, 3},
    {fxid("tramplexsize"), "tramplexsize", 1, 3},
    {fxid("tunnelmove"), "tunnelmove", 1, 1},
    {fxid("siegetunnel"), "siegetunnel", 1, 100},
    {fxid("sleeper"), "sleeper", 1, 100},
    {fxid("snowsleeper"), "snowsleeper", 1, 100},
    {fxid("deepsleeper"), "deepsleeper", 1, 50},
    {fxid("digest"), "digest", 1, 30},
    {fxid("incorporate"), "incorporate", 1, 30},
    {fxid("mirrorimages"), "mirrorimages", 1, 9},
    {fxid("twistfate"), "twistfate", 1, 1},
    {fxid("poisonexpl"), "poisonexpl", 1, 40},
    {fxid("fireexpl"), "fireexpl", 1, 40},
    {fxid("shardexpl"), "shardexpl", 1, 40},
    {fxid("putridexpl"), "putridexpl", 1, 40},
    {fxid("mindexpl"), "mindexpl", 1, 40},
    {fxid("split"), "split", 1, 99},
    {fxid("evasion"), "evasion", 1, 100},
    {fxid("goldcarrier"), "goldcarrier", 1, 500},
    {fxid("ironcarrier"), "ironcarrier", 1, 500},
    {fxid("defiler"), "defiler", 1, 9},
    {fxid("scourgedefiler"), "scourgedefiler", 1, 9},
    {fxid("meleeambush"), "meleeambush", 1, 3},
    {fxid("deployoutside"), "deployoutside", 1, 1},
    {fxid("fireres"), "fireres", -100, 100},
    {fxid("coldres"), "coldres", -100, 100},
    {fxid("shockres"), "shockres", -100, 100},
    {fxid("poisonres"), "poisonres", -100, 100},
    {fxid("acidres"), "acidres", -100, 100},
    {fxid("airshield"), "airshield", 1, 100},       // percent of missiles stopped
    {fxid("slimeshield"), "slimeshield", 1, 10},    // any value slimes; it weighs the army strength
    {fxid("diseaseshield"), "diseaseshield", 1, 10}, // any value infects
    {fxid("vengeance"), "vengeance", 1, 10},        // added to 2d4 - 1 against the striker's magic resistance
    {fxid("holyvengeance"), "holyvengeance", 1, 10},
    {fxid("varregen"), "varregen", 1, 25},          // percent of the hit points each round
    {fxid("affres"), "affres", 1, 100},             // percent of affliction rolls shrugged off
    {fxid("tangleres"), "tangleres", 1, 1},
    {fxid("firstshape"), "firstshape", 1, 1},        // a mark: the next row is its second shape
    {fxid("secondshape"), "secondshape", 1, 1},
    {datafx("livesagain"), "livesagain", 1, 1},
    {datafx("divineform"), "divineform", 1, 1},      // the start-up check takes it only as a mark
    {fxid("phantasm"), "phantasm", 1, 3},            // the level of mirror that releases it
    {fxid("releasephant"), "releasephant", 1, 3},
    {fxid("ape"), "ape", 1, 3},                      // corpse kind: Markata, Vanara, Bandar
    {datafx("collapse"), "collapse", 1, 100},        // percent
    {datafx("firebeing"), "firebeing", 1, 1},
    {datafx("divineprotection"), "divineprotection", 1, 10}, // a draw of 0 to it comes off each blow
    {datafx("treeproof"), "treeproof", 1, 1},
};

// The attribute bits the battle rules read that some template must carry.
static constexpr struct {
  uint64_t bit;
  const char *name;
} battleattributes[] = {{SPEC_REGENERATION, "regeneration"}, {SPEC_BERSERKER, "berserker"},
                        {SPEC_SHIELD, "shield"},             {SPEC_LARGESHIELD, "largeshield"},
                        {SPEC_MAGICSHIELD, "magicshield"},
                        {SPEC_LUCKY, "lucky"},
                        {SPEC_TINY, "tiny"},
                        {SPEC_FIREIMMUNE, "fireimmune"},
                        {SPEC_COLDIMMUNE, "coldimmune"},
                        {SPEC_SHOCKIMMUNE, "shockimmune"},
                        {SPEC_POISONIMMUNE, "poisonimmune"},
                        {SPEC_BLUNTRES, "bluntres"},
                        {SPEC_SLASHRES, "slashres"},
                        {SPEC_PIERCERES, "pierceres"},
                        {SPEC_DISEASERES, "diseaseres"},
                        {SPEC_SLEEPRES, "sleepres"},
                        {SPEC_CHARMRES, "charmres"},
                        {SPEC_SWALLOWRES, "swallowres"},
                        {SPEC_NONMAGINVUL, "nonmaginvul"},
                        {SPEC_INVUL, "invul"},
                        {SPEC_ETHEREAL, "ethereal"}};

static void monsterbattlevalues(const tablerow &row, const monster &m) {
  for (int32_t i = 0; i < MAXMONFX && m.fx[i].id != 0; i++)
    for (const battleability &b : battleabilities)
      if (m.fx[i].id == b.id && (m.fx[i].value < b.lo || m.fx[i].value > b.hi))
        rowerror(row, "abilities", "%s=%d is outside %d to %d", b.name, m.fx[i].value, b.lo, b.hi);
}

static void monsterrecord(const tablerow &row, const std::vector<weapon> &weapons,
                          const std::vector<spritesection> &sections, monsterrow &r) {
  monster &m = r.m;
  int64_t v = 0;
  if (fieldname(row, row.cols[M_NAME], "name", MONNAME_SIZE))
    snprintf(m.name, sizeof m.name, "%s", row.cols[M_NAME].c_str());
  if (row.cols[M_NAME] == "end") rowerror(row, "name", "\"end\" is the end marker's name");
  monstersprite(row, sections, r);
  monsterbody(row, r);
  if (fieldint(row, row.cols[M_HP], "hp", 1, 9999, v)) m.hp = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[M_STR], "str", 0, 999, v)) m.str = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[M_MOR], "mor", 1, 99, v)) m.mor = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[M_ARMOR], "armor", 0, 99, v)) m.armor = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[M_MR], "mr", 1, 99, v)) m.mr = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[M_RANK], "rank", -1, 1, v)) m.rank = static_cast<int16_t>(v);
  monsterattacks(row, weapons, m);
  fieldbits(row, row.cols[M_MOVE], "move", movenames, static_cast<int32_t>(std::size(movenames)), m.move);
  std::vector<namedbits> specs(std::begin(specnames), std::end(specnames));
  specs.insert(specs.end(), std::begin(specdatanames), std::end(specdatanames));
  fieldbits(row, row.cols[M_SPEC], "spec", specs.data(), static_cast<int32_t>(specs.size()), m.spec);
  monsterabilities(row, m);
  monstertags(row, m);
  monsterbattlevalues(row, m);
}

bool loadmonsters(const std::string &dir, const std::vector<weapon> &weapons,
                  const std::vector<spritesection> &sections, std::vector<monsterrow> &monsters) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "monsters.txt", M_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    monsterrow r{};
    r.line = row.line;
    monsterrecord(row, weapons, sections, r);
    monsters.push_back(r);
  }
  // Mods add templates from MONMODSTART on, after the end marker.
  if (static_cast<int32_t>(monsters.size()) >= MONMODSTART)
    fileerror("monsters.txt", "%d templates; the built-in ones must end before %d", static_cast<int>(monsters.size()),
              MONMODSTART);
  return tableerrors == before;
}

tellingtable weapontelling(const std::string &dir) {
  tellingtable t{"weapons", "weapons.txt", WEAPONMODSTART, {}};
  std::vector<tablerow> rows;
  if (readtable(dir, "weapons.txt", W_COLUMNS, rows))
    for (const tablerow &row : rows) t.rows.push_back({row.cols[W_NAME], row.line});
  return t;
}

static int32_t findmonster(const std::vector<monsterrow> &monsters, const std::string &name) {
  for (size_t i = 0; i < monsters.size(); i++)
    if (name == monsters[i].m.name) return static_cast<int32_t>(i);
  return -1;
}

static int32_t firstability(const monster &m, int32_t id) {
  for (int32_t i = 0; i < MAXMONFX && m.fx[i].id != 0; i++)
    if (m.fx[i].id == id) return m.fx[i].value;
  return 0;
}

// A body that never heals regenerates nothing, whatever its template says,
// unless false life moves it; and an arm holds one shield, since the battle
// rules let every shield a unit carries parry the same blow in turn.
static void checkdefences(const std::vector<monsterrow> &monsters) {
  static constexpr struct {
    uint64_t bit;
    const char *name;
  } shields[] = {{SPEC_SHIELD, "shield"}, {SPEC_LARGESHIELD, "largeshield"}, {SPEC_MAGICSHIELD, "magicshield"}};
  for (const monsterrow &r : monsters) {
    const monster &m = r.m;
    const tablerow row{"monsters.txt", r.line, {}};
    const bool regenerates = (m.spec & SPEC_REGENERATION) || firstability(m, fxid("varregen")) > 0;
    if (regenerates && (m.spec & SPEC_NOHEAL) && firstability(m, fxid("falselife")) <= 0)
      rowerror(row, "spec", "regenerates, but noheal without falselife stops it");
    const char *first = nullptr;
    for (const auto &s : shields) {
      if (!(m.spec & s.bit)) continue;
      if (first) rowerror(row, "spec", "both %s and %s; a body holds one shield", first, s.name);
      else first = s.name;
    }
  }
}

// Every battle ability and attribute has a carrier, an extra trample size
// widens only a body of several squares, and whoever swallows wears down what
// it holds.
void checkbattleabilities(const std::vector<weapon> &weapons, const std::vector<monsterrow> &monsters) {
  for (const battleability &b : battleabilities) {
    bool carried = false;
    for (const monsterrow &r : monsters) carried = carried || firstability(r.m, b.id) != 0;
    if (!carried) fileerror("monsters.txt", "no template has the battle ability %s", b.name);
  }
  for (const auto &a : battleattributes) {
    bool carried = false;
    for (const monsterrow &r : monsters) carried = carried || (r.m.spec & a.bit) != 0;
    if (!carried) fileerror("monsters.txt", "no template has the attribute %s", a.name);
  }
  checkdefences(monsters);
  for (const monsterrow &r : monsters) {
    const monster &m = r.m;
    const tablerow row{"monsters.txt", r.line, {}};
    if (firstability(m, fxid("tramplexsize")) > 0 && r.bodyw * r.bodyh < 2)
      rowerror(row, "abilities", "tramplexsize on a body of one square");
    bool swallows = false;
    for (int32_t k = 0; k < MAXMONATTACKS && m.weapons[k].kind != 0; k++) {
      const int64_t w = m.weapons[k].wnr;
      if (!isspellkind(m.weapons[k].kind) && w >= 0 && w < static_cast<int64_t>(weapons.size()) &&
          weapons[w].dmgtype == DT_SWALLOW)
        swallows = true;
    }
    if (swallows && firstability(m, fxid("digest")) <= 0 && firstability(m, fxid("incorporate")) <= 0)
      rowerror(row, "abilities", "a swallower without digest or incorporate");
  }
}

// Effects that act by a template's name must carry the prefix the battle rules
// cut off, and the rest must name a template.
static void checkweaponnames(const std::string &dir, const std::vector<weapon> &weapons,
                             const std::vector<monsterrow> &monsters) {
  static const struct {
    int32_t dmgtype;
    const char *prefix;
    bool template_named;
  } prefixed[] = {{DT_SUMMON, "Summon ", true}, {DT_POLYMORPH, "Polymorph into ", true}, {DT_RELEASE, "Release ", false}};
  std::vector<tablerow> rows;
  if (!readtable(dir, "weapons.txt", W_COLUMNS, rows) || rows.size() != weapons.size()) return;
  for (size_t i = 0; i < rows.size(); i++) {
    const weapon &w = weapons[i];
    const std::string name = w.name;
    for (const auto &p : prefixed) {
      const bool hasprefix = name.rfind(p.prefix, 0) == 0;
      if (w.dmgtype == p.dmgtype && !hasprefix)
        rowerror(rows[i], "name", "a %s weapon's name must begin \"%s\"", rows[i].cols[W_DMGTYPE].c_str(), p.prefix);
      else if (hasprefix && w.dmgtype != p.dmgtype)
        rowerror(rows[i], "dmgtype", "\"%s\" names an effect of another damage type", p.prefix);
      else if (hasprefix && p.template_named && findmonster(monsters, name.substr(strlen(p.prefix))) < 0)
        rowerror(rows[i], "name", "no template is called '%s'", name.substr(strlen(p.prefix)).c_str());
    }
    // A beast summoned in a sea battle comes as its kin of the sea.
    static const struct {
      const char *land, *sea;
    } seakin[] = {{"Snake", "Water Snake"}, {"Wolf", "Sea Dog"}, {"Scorpion", "Lobster"}};
    if (w.dmgtype == DT_SUMMON)
      for (const auto &k : seakin)
        if (name == std::string("Summon ") + k.land && findmonster(monsters, k.sea) < 0)
          rowerror(rows[i], "name", "no template is called '%s', which a sea battle summons for '%s'", k.sea,
                   k.land);
    // The battle rules stop on a weapon that follows itself.
    const int32_t follow = w.next >= 0 ? w.next : w.next == -1 ? -1 : -w.next;
    if (follow == static_cast<int32_t>(i))
      rowerror(rows[i], "next", "the weapon follows itself");
  }
}

// Abilities whose value is an offset to another template row.
static const struct {
  int32_t id;
  const char *name;
} offsetabilities[] = {{FX_LOOKSLIKE, "lookslike"},   {fxid("landshape"), "landshape"},
                       {fxid("watershape"), "watershape"}, {fxid("veltmarkshape"), "veltmarkshape"},
                       {fxid("celestialshape"), "celestialshape"}, {fxid("skyshape"), "skyshape"},
                       {fxid("agarthashape"), "agarthashape"}, {fxid("infernoshape"), "infernoshape"},
                       {fxid("hadesshape"), "hadesshape"}, {fxid("aztlanshape"), "aztlanshape"},
                       {fxid("primalshape"), "primalshape"}, {fxid("elementalshape"), "elementalshape"},
                       {fxid("voidshape"), "voidshape"}};

// A row that another row points at by its number.
static void checkneighbour(const std::vector<monsterrow> &monsters, size_t m, int64_t target, const char *what,
                           int32_t needid, const char *needname) {
  const monsterrow &r = monsters[m];
  const tablerow row{"monsters.txt", r.line, {}};
  if (target < 0 || target >= static_cast<int64_t>(monsters.size())) {
    rowerror(row, "abilities", "%s points at row %d, which is not in the table", what, static_cast<int>(target));
  } else if (needid != 0 && firstability(monsters[target].m, needid) <= 0) {
    rowerror(row, "abilities", "%s points at row %d (%s, line %d), which lacks %s", what, static_cast<int>(target),
             monsters[target].m.name, monsters[target].line, needname);
  }
}

void checkmonsterreferences(const std::string &dir, const std::vector<weapon> &weapons,
                            const std::vector<monsterrow> &monsters) {
  checkweaponnames(dir, weapons, monsters);
  const int32_t felled = findmonster(monsters, "Destroyed Tree");
  const int32_t palisade = findmonster(monsters, "Palisade Rubble");
  for (size_t i = 0; i < monsters.size(); i++) {
    const monster &m = monsters[i].m;
    const int64_t n = static_cast<int64_t>(i);
    // A first shape turns into the row after it when it falls, and that row turns back.
    if (firstability(m, fxid("firstshape")) > 0) checkneighbour(monsters, i, n + 1, "firstshape", fxid("secondshape"), "secondshape");
    if (firstability(m, fxid("secondshape")) > 0) checkneighbour(monsters, i, n - 1, "secondshape", fxid("firstshape"), "firstshape");
    // A shrinking form steps to the next row, a growing one back to the row before.
    if (firstability(m, FX_SHRINKHP) > 0) checkneighbour(monsters, i, n + 1, "shrinkhp", FX_GROWHP, "growhp");
    if (firstability(m, FX_GROWHP) > 0) checkneighbour(monsters, i, n - 1, "growhp", FX_SHRINKHP, "shrinkhp");
    for (const auto &a : offsetabilities) {
      const int32_t v = firstability(m, a.id);
      if (v != 0) checkneighbour(monsters, i, n + v, a.name, 0, "");
    }
    // What a felled tree or a fallen wall leaves behind.
    const int32_t tree = firstability(m, 418);
    if (tree > 0) checkneighbour(monsters, i, felled < 0 ? -1 : felled + tree - 1, "treekind", 0, "");
    const int32_t rubble = firstability(m, 419);
    if (rubble >= 10) checkneighbour(monsters, i, palisade < 0 ? -1 : palisade + rubble - 10, "rubblekind", 0, "");
    // Released phantasms are drawn among the templates of the releaser's level.
    const int32_t level = firstability(m, fxid("releasephant"));
    if (level != 0) {
      bool found = false;
      for (const monsterrow &p : monsters) found = found || firstability(p.m, fxid("phantasm")) == level;
      if (!found)
        rowerror(tablerow{"monsters.txt", monsters[i].line, {}}, "abilities",
                 "releasephant=%d, but no template has phantasm=%d", level, level);
    }
  }
}

// ---------------------------------------------------------------------------
// Shapes, lives and the templates that effects name

// A piece of the battlefield rather than a creature: it carries a piece's
// property, or it can neither move nor strike.
static bool battlefieldpiece(const monster &m) {
  static constexpr int32_t pieceprops[] = {
      datafx("cover"),    datafx("treekind"), datafx("rubblekind"), datafx("wallpart"), datafx("cliff"),
      datafx("shippart"), datafx("icesheet"), datafx("waterplant"), datafx("gatepiece"), FX_GATE,
      FX_BRIDGE,          FX_EFFIGY,          FX_NODEPLOY,          datafx("seasonal")};
  for (int32_t id : pieceprops)
    if (firstability(m, id) > 0) return true;
  return (m.move & MV_IMMOBILE) && m.weapons[0].kind == 0;
}

// Where the fallen form stood, the second must fit, and it is a creature that
// turns back after the battle, not a first shape itself.
static void checksecondshapes(const std::vector<monsterrow> &monsters) {
  for (size_t i = 0; i + 1 < monsters.size(); i++) {
    const monsterrow &first = monsters[i], &second = monsters[i + 1];
    const tablerow row{"monsters.txt", first.line, {}};
    if (firstability(first.m, fxid("firstshape")) > 0 && firstability(first.m, fxid("secondshape")) > 0)
      rowerror(row, "abilities", "firstshape and secondshape on one row");
    if (firstability(first.m, fxid("firstshape")) <= 0 || firstability(second.m, fxid("secondshape")) <= 0) continue;
    if (second.bodyw > first.bodyw || second.bodyh > first.bodyh)
      rowerror(row, "abilities", "firstshape: the second shape %s (line %d) is %dx%d, wider than this %dx%d body",
               second.m.name, second.line, second.bodyw, second.bodyh, first.bodyw, first.bodyh);
    if (battlefieldpiece(second.m))
      rowerror(row, "abilities", "firstshape: the second shape %s (line %d) is a piece of the battlefield",
               second.m.name, second.line);
  }
}

// A body that splits steps to the row after it, and its split-off half is
// made of that row: the row must be a lesser form of the same creature, no
// stronger and no larger, rather than whatever template happens to follow.
static void checksplitforms(const std::vector<monsterrow> &monsters) {
  for (size_t i = 0; i < monsters.size(); i++) {
    const monsterrow &whole = monsters[i];
    if (firstability(whole.m, fxid("split")) <= 0) continue;
    const tablerow row{"monsters.txt", whole.line, {}};
    if (i + 1 == monsters.size()) {
      rowerror(row, "abilities", "split: no row follows for the split-off half");
      continue;
    }
    const monsterrow &half = monsters[i + 1];
    if (half.m.hp > whole.m.hp || half.bodyw > whole.bodyw || half.bodyh > whole.bodyh ||
        half.section != whole.section || battlefieldpiece(half.m))
      rowerror(row, "abilities",
               "split: the row after it, %s (line %d), is not a lesser form of this creature (no more hit points, "
               "no larger body, pictures of the same section)",
               half.m.name, half.line);
  }
}

// A template that lives again rises from every death, so two of them on
// opposite sides would fight for ever: one unique template at most may carry
// it. A divine form falls into the Legion of Gods, which must exist and must
// itself die for good.
static void checklivesanddivineforms(const std::vector<monsterrow> &monsters) {
  const int32_t lives = datafx("livesagain"), divine = datafx("divineform");
  int32_t firstliving = -1;
  bool divineforms = false;
  for (size_t i = 0; i < monsters.size(); i++) {
    const monster &m = monsters[i].m;
    const tablerow row{"monsters.txt", monsters[i].line, {}};
    divineforms = divineforms || firstability(m, divine) > 0;
    if (firstability(m, lives) <= 0) continue;
    if (firstability(m, FX_UNIQUE) <= 0) rowerror(row, "abilities", "livesagain on a template that is not unique");
    if (firstliving >= 0)
      rowerror(row, "abilities", "livesagain on a second template after %s (line %d); the two would never fall",
               monsters[firstliving].m.name, monsters[firstliving].line);
    else firstliving = static_cast<int32_t>(i);
  }
  const int32_t legion = findmonster(monsters, "Legion of Gods");
  if (divineforms && legion < 0) fileerror("monsters.txt", "divineform, but no template is called 'Legion of Gods'");
  if (legion >= 0 && (firstability(monsters[legion].m, divine) > 0 || firstability(monsters[legion].m, lives) > 0))
    rowerror(tablerow{"monsters.txt", monsters[legion].line, {}}, "abilities",
             "the Legion of Gods carries divineform or livesagain, so it could never fall");
}

// A released phantasm is a creature for the battle only: it releases nothing
// itself and is no piece of the battlefield.
static void checkphantasms(const std::vector<monsterrow> &monsters) {
  for (const monsterrow &r : monsters) {
    if (firstability(r.m, fxid("phantasm")) <= 0) continue;
    const tablerow row{"monsters.txt", r.line, {}};
    if (firstability(r.m, fxid("releasephant")) > 0) rowerror(row, "abilities", "a phantasm that releases phantasms");
    if (battlefieldpiece(r.m)) rowerror(row, "abilities", "a phantasm that is a piece of the battlefield");
  }
}

// What a summoning weapon calls stands beside its summoner on the ground of
// the battle; what a polymorph makes is a creature that may exist twice and
// dies like others.
static void checknamedtemplates(const std::string &dir, const std::vector<weapon> &weapons,
                                const std::vector<monsterrow> &monsters) {
  std::vector<tablerow> rows;
  if (!readtable(dir, "weapons.txt", W_COLUMNS, rows) || rows.size() != weapons.size()) return;
  for (size_t i = 0; i < rows.size(); i++) {
    const weapon &w = weapons[i];
    const char *prefix = w.dmgtype == DT_SUMMON ? "Summon " : w.dmgtype == DT_POLYMORPH ? "Polymorph into " : nullptr;
    const std::string name = w.name;
    if (!prefix || name.rfind(prefix, 0) != 0) continue;
    const int32_t m = findmonster(monsters, name.substr(strlen(prefix)));
    if (m < 0) continue;  // the name check reports it
    const monster &t = monsters[m].m;
    if (battlefieldpiece(t))
      rowerror(rows[i], "name", "'%s' (monsters.txt line %d) is a piece of the battlefield", t.name, monsters[m].line);
    if (w.dmgtype == DT_SUMMON && (t.move & MV_NOLAND) && !(t.move & (MV_FLYING | MV_FLOAT)))
      rowerror(rows[i], "name", "'%s' (monsters.txt line %d) cannot stand on land", t.name, monsters[m].line);
    if (w.dmgtype == DT_POLYMORPH && firstability(t, FX_UNIQUE) > 0)
      rowerror(rows[i], "name", "'%s' (monsters.txt line %d) is unique, and a polymorph would make a second one",
               t.name, monsters[m].line);
    if (w.dmgtype == DT_POLYMORPH &&
        (firstability(t, datafx("livesagain")) > 0 || firstability(t, datafx("divineform")) > 0))
      rowerror(rows[i], "name", "'%s' (monsters.txt line %d) escapes death, so its victims would too", t.name,
               monsters[m].line);
  }
}

void checkshapesandsummons(const std::string &dir, const std::vector<weapon> &weapons,
                           const std::vector<monsterrow> &monsters) {
  checksecondshapes(monsters);
  checksplitforms(monsters);
  checklivesanddivineforms(monsters);
  checkphantasms(monsters);
  checknamedtemplates(dir, weapons, monsters);
}

// ---------------------------------------------------------------------------
// Terrain types

enum terraincolumn {
  TR_NR, TR_NAME, TR_GOLD, TR_IRON, TR_TRADE, TR_HERBS, TR_FUNGUS, TR_WEED, TR_SACR, TR_DEAD, TR_HANDS, TR_POP,
  TR_LIFE, TR_AP, TR_MAP, TR_FORT, TR_GEMS, TR_FLAGS, TR_PROPS, TR_COLUMNS
};

// Flag bits of the table that mods have no keyword for.
inline constexpr namedbits tspecdatanames[] = {{"jungle", TSPEC_JUNGLE}, {"ramparts", TSPEC_RAMPARTS}};
// Property keys of the table that mods have no keyword for.
inline constexpr namedvalue tpropdatanames[] = {
    {"gate", TPROP_GATE}, {"inactivegate", TPROP_INACTIVEGATE}, {"scary", TPROP_SCARY}, {"mistradius", TPROP_MISTRADIUS}};

// The gem income words: an amount per kind, the two drawn kinds, and the modes.
inline constexpr namedvalue gemshifts[] = {
    {"ruby", 0}, {"sapphire", GEMS_AMOUNTBITS}, {"diamond", 2 * GEMS_AMOUNTBITS}, {"emerald", 3 * GEMS_AMOUNTBITS},
    {"random", GEMS_RANDOMSHIFT}, {"random2", GEMS_RANDOM2SHIFT}};

static void terraingems(const tablerow &row, terrain &t) {
  if (row.cols[TR_GEMS] == "-") return;
  for (const std::string &word : splitfield(row.cols[TR_GEMS], ' ')) {
    if (word.empty()) continue;
    if (word == "roll") {
      t.gems |= GEMS_ROLL;
      continue;
    }
    if (word == "keep") {
      t.gems |= GEMS_KEEP;
      continue;
    }
    const size_t eq = word.find('=');
    int32_t shift = 0;
    int64_t amount = 0;
    if (eq == std::string::npos) {
      rowerror(row, "gems", "'%s' is not kind=amount, roll or keep", word.c_str());
    } else if (fieldkeyword(row, word.substr(0, eq), "gems", gemshifts, static_cast<int32_t>(std::size(gemshifts)),
                            shift) &&
               fieldint(row, word.substr(eq + 1), "gems", 0, GEMS_AMOUNTMASK, amount)) {
      t.gems |= static_cast<int32_t>(amount) << shift;
    }
  }
}

static void terrainflags(const tablerow &row, terrain &t) {
  std::vector<namedbits> names(std::begin(tspecnames), std::end(tspecnames));
  names.insert(names.end(), std::begin(tspecdatanames), std::end(tspecdatanames));
  fieldbits(row, row.cols[TR_FLAGS], "flags", names.data(), static_cast<int32_t>(names.size()), t.spec);
}

static void terrainprops(const tablerow &row, terrain &t) {
  if (row.cols[TR_PROPS] == "-") return;
  std::vector<namedvalue> keys(std::begin(tpropnames), std::end(tpropnames));
  keys.insert(keys.end(), std::begin(tpropdatanames), std::end(tpropdatanames));
  int32_t n = 0;
  for (const std::string &pair : splitfield(row.cols[TR_PROPS], ' ')) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    int32_t key = 0;
    int64_t value = 0;
    if (eq == std::string::npos) {
      rowerror(row, "props", "'%s' is not key=value", pair.c_str());
      continue;
    }
    if (!fieldkeyword(row, pair.substr(0, eq), "props", keys.data(), static_cast<int32_t>(keys.size()), key) ||
        !fieldint(row, pair.substr(eq + 1), "props", INT32_MIN, INT32_MAX, value))
      continue;
    bool twice = false;
    for (int32_t i = 0; i < n; i++) twice = twice || t.props[i].key == key;
    if (twice) {
      rowerror(row, "props", "'%s' is given twice", pair.substr(0, eq).c_str());
    } else if (n == TERRAINPROPS) {
      rowerror(row, "props", "more than %d properties", TERRAINPROPS);
      return;
    } else {
      t.props[n++] = {key, value};
    }
  }
}

static void terrainrecord(const tablerow &row, int32_t nr, terrain &t) {
  int64_t v = 0;
  if (fieldint(row, row.cols[TR_NR], "nr", 0, MAXTERRAINS - 2, v) && v != nr)
    rowerror(row, "nr", "%d is row %d of the table", static_cast<int>(v), static_cast<int>(nr));
  if (fieldname(row, row.cols[TR_NAME], "name", TERRAINNAME_SIZE))
    snprintf(t.name, sizeof t.name, "%s", row.cols[TR_NAME].c_str());
  if (row.cols[TR_NAME] == "end") rowerror(row, "name", "\"end\" is the end marker's name");
  static const char *const yields[] = {"gold", "iron", "trade", "herbs", "fungus", "weed",
                                       "sacr", "dead", "hands", "pop", "life"};
  int16_t *fields[] = {&t.gold, &t.iron, &t.trade, &t.herbs, &t.fungus, &t.weed,
                       &t.sacr, &t.dead, &t.hands, &t.pop, &t.lifeforce};
  for (int32_t i = 0; i < 11; i++)
    if (fieldint(row, row.cols[TR_GOLD + i], yields[i], -99, 999, v)) *fields[i] = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[TR_AP], "ap", 0, 99, v)) t.apcost = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[TR_MAP], "map", 0, FORT_MAPMASK, v)) t.fort = static_cast<int32_t>(v);
  uint64_t walls = 0;
  if (fieldbits(row, row.cols[TR_FORT], "fort", fortnames, static_cast<int32_t>(std::size(fortnames)), walls))
    t.fort |= static_cast<int32_t>(walls);
  terraingems(row, t);
  terrainflags(row, t);
  terrainprops(row, t);
}

bool loadterrains(const std::string &dir, std::vector<terrainrow> &terrains) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "terrains.txt", TR_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    terrainrow r{};
    r.line = row.line;
    terrainrecord(row, static_cast<int32_t>(terrains.size()), r.t);
    terrains.push_back(r);
  }
  // The end record follows the last row, and mods add theirs after it.
  if (static_cast<int32_t>(terrains.size()) >= MAXTERRAINS - 1)
    fileerror("terrains.txt", "%d terrains; at most %d fit before the end record", static_cast<int>(terrains.size()),
              MAXTERRAINS - 1);
  return tableerrors == before;
}

// ---------------------------------------------------------------------------
// Telling rows

enum tellingcolumn { T_TABLE, T_ROW, T_NAME, T_COLUMNS };

void checktellingrows(const std::string &dir, const std::vector<tellingtable> &tables) {
  std::vector<tablerow> rows;
  if (!readtable(dir, "telling.txt", T_COLUMNS, rows)) return;
  for (const tablerow &row : rows) {
    const tellingtable *tab = nullptr;
    for (const tellingtable &t : tables)
      if (row.cols[T_TABLE] == t.table) tab = &t;
    if (!tab) {
      rowerror(row, "table", "unknown table '%s'", row.cols[T_TABLE].c_str());
      continue;
    }
    const std::string &want = row.cols[T_NAME];
    if (row.cols[T_ROW] == "any") {
      bool held = false;
      for (const auto &r : tab->rows) held = held || r.first == want;
      if (!held) rowerror(row, "name", "no row of %s holds '%s'", tab->file, want.c_str());
      continue;
    }
    int64_t n = 0;
    if (!fieldint(row, row.cols[T_ROW], "row", 0, tab->maxrows - 1, n)) continue;
    const int64_t count = static_cast<int64_t>(tab->rows.size());
    // The end marker follows the last row, so its place fixes the row count.
    if (want == "end") {
      if (n != count) rowerror(row, "row", "the end marker must be row %d, but %s has %d rows", static_cast<int>(n), tab->file, static_cast<int>(count));
    } else if (n >= count) {
      rowerror(row, "row", "%s has no row %d for '%s'", tab->file, static_cast<int>(n), want.c_str());
    } else if (want != tab->rows[n].first) {
      rowerror(row, "name", "row %d (%s line %d) is '%s', expected '%s'", static_cast<int>(n), tab->file,
               tab->rows[n].second, tab->rows[n].first.c_str(), want.c_str());
    }
  }
}
