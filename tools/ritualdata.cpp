/*
 * Turns the rows of rituals.txt into ritual records, checks them and prints them as C++ source for
 * the compiled-in table. loadrituals fills one record per row through ritualrecord and keeps the
 * numbers strictly ascending; endnumber, ritualnames and writerituals depend on that order, so the
 * vector must not be reordered in between. checkrituals is a separate, later pass, since it needs
 * the finished table and the names of monsters and items. Cost, effect and string lists sit in
 * fixed arrays closed by a marker value, and the code that fills, prints and searches them has to
 * agree on those markers.
 */
#include "ritualdata.h"

#include <cctype>
#include <cinttypes>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "magic/ritknowledge.h"
#include "tablelists.h"
#include "world/terrain.h"
#include "world/treq.h"

// Column positions within a row, in file order; R_COLUMNS is the count handed to readtable, so a
// new column goes before it.
enum ritualcolumn { R_NR, R_NAME, R_PATH, R_LEVEL, R_COSTS, R_TERR, R_EFFECTS, R_FLAGS, R_STRINGS, R_COLUMNS };

constexpr int64_t MAXCOSTAMOUNT = 999999;

// Ritual effect codes lie in these two ranges of the shared id space.
constexpr int32_t RITFXFIRST = 900, RITFXLAST = 1199, RITFXHIGHFIRST = 1500, RITFXHIGHLAST = 1600;

// Both ranges include their ends: 1199 and 1500 pass, 1200 and 1499 do not.
static bool effectcodeinrange(int32_t code) {
  return (code >= RITFXFIRST && code <= RITFXLAST) || (code >= RITFXHIGHFIRST && code <= RITFXHIGHLAST);
}

// The id of an effect keyword of the shared name table, 0 when the text is none.
static int32_t effectbyname(const std::string &key) {
  // The match is exact, including case. Since 0 means not found, an entry with id 0 could not be
  // told from an unknown word.
  for (const namedability &a : fxnames)
    if (key == a.name) return a.id;
  return 0;
}

// Copies the parsed costs into the fixed array and closes the list with kind -1. With two costs in
// a longer array, cost[2][0] becomes -1; when every slot is taken the marker goes into costend
// instead. A field that yields no costs gives a list closed at slot 0.
static void ritualcosts(const tablerow &row, ritual &r) {
  std::vector<costpair> costs;
  fieldcosts(row, row.cols[R_COSTS], "costs", RITUALCOSTS, MAXCOSTAMOUNT, costs);
  for (size_t k = 0; k < costs.size(); k++) {
    r.cost[k][0] = costs[k].kind;
    r.cost[k][1] = costs[k].amount;
  }
  // The kind after the last cost ends the list.
  if (costs.size() < RITUALCOSTS) r.cost[costs.size()][0] = -1;
  else r.costend = -1;
}

// Parses key=value pairs, where the key is an effect name or a plain number. Too many pairs reject
// the whole field, because the array could not hold them. A pair that fails leaves its slot at
// code 0, which readers of the list take as its end.
static void ritualeffects(const tablerow &row, ritual &r) {
  std::vector<keyvalue> pairs;
  fieldkeyvalues(row, row.cols[R_EFFECTS], "effects", pairs);
  if (pairs.size() > RITUALFX) {
    rowerror(row, "effects", "%d effects; at most %d fit", static_cast<int>(pairs.size()), RITUALFX);
    return;
  }
  for (size_t k = 0; k < pairs.size(); k++) {
    int64_t code = effectbyname(pairs[k].key), value = 0;
    // The name is tried first and the key is parsed as a number only when that finds nothing. The
    // bound INT32_MAX keeps the later casts to int32_t exact.
    if (code == 0 && !fieldint(row, pairs[k].key, "effects", 1, INT32_MAX, code)) continue;
    if (!fieldint(row, pairs[k].value, "effects", INT64_MIN, INT64_MAX, value)) continue;
    if (!effectcodeinrange(static_cast<int32_t>(code))) {
      rowerror(row, "effects", "%s: code %d is no ritual effect (%d to %d or %d to %d)", pairs[k].key.c_str(),
               static_cast<int>(code), RITFXFIRST, RITFXLAST, RITFXHIGHFIRST, RITFXHIGHLAST);
      continue;
    }
    // Indexed by position in the field, not by the count of good pairs, so entries keep the places
    // that the chance branches count on.
    r.fx[k] = {static_cast<int32_t>(code), value};
  }
}

// Fills one record column by column. A bad field is reported and keeps its zero default while the
// other columns are still read, so one run shows all the problems of a row. The number is the
// exception: out.nr stays -1 unless it is valid and greater than after.
static void ritualrecord(const tablerow &row, int32_t after, ritualrow &out) {
  ritual &r = out.r;
  int64_t v = 0;
  out.nr = -1;
  // Row numbers stay below RITMODSTART, so the end record, one past the last row, lands on
  // RITMODSTART at the latest.
  if (fieldint(row, row.cols[R_NR], "nr", 1, RITMODSTART - 1, v)) {
    if (v <= after) rowerror(row, "nr", "%d does not follow ritual %d", static_cast<int>(v), static_cast<int>(after));
    else out.nr = static_cast<int32_t>(v);
  }
  if (fieldname(row, row.cols[R_NAME], "name", RITUALNAME_SIZE))
    snprintf(r.name, sizeof r.name, "%s", row.cols[R_NAME].c_str());
  if (row.cols[R_NAME] == "end") rowerror(row, "name", "\"end\" is the end record's name");
  if (fieldint(row, row.cols[R_PATH], "path", FIRSTPATHPOWER, BUILTINPATHLAST, v)) r.pow = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[R_LEVEL], "level", 1, 3, v)) r.level = static_cast<int32_t>(v);
  ritualcosts(row, r);
  // Only the outer limits are tested here; goodtreq later rejects codes that fall in the gaps
  // between them.
  if (fieldint(row, row.cols[R_TERR], "terr", TREQ_LOWEST, TREQ_NEGLAST, v)) r.terr = static_cast<int32_t>(v);
  ritualeffects(row, r);
  fieldbits(row, row.cols[R_FLAGS], "flags", rspecnames, static_cast<int32_t>(std::size(rspecnames)), r.spec);
  std::vector<std::string> strings;
  fieldtexts(row, row.cols[R_STRINGS], "strings", RITUALSTRINGS, RITUALSTRING_SIZE, strings);
  // Strings fill the slots from 0 without gaps, and the first empty slot marks their end.
  for (size_t k = 0; k < strings.size(); k++) snprintf(r.strings[k], RITUALSTRING_SIZE, "%s", strings[k].c_str());
}

bool loadrituals(const std::string &dir, std::vector<ritualrow> &rituals) {
  std::vector<tablerow> rows;
  // Remembering the count makes the result depend on problems found during this load, not on those
  // of tables read earlier.
  const int32_t before = tableerrors;
  if (!readtable(dir, "rituals.txt", R_COLUMNS, rows, true)) return false;
  int32_t last = 0;
  for (const tablerow &row : rows) {
    ritualrow r{};
    r.line = row.line;
    ritualrecord(row, last, r);
    // A row without a usable number is dropped and last stays put. With rows 5, 3, 6 the 3 is
    // rejected and 6 is still compared with 5. Rows with other faults are kept, and the return
    // value tells of them.
    if (r.nr < 0) continue;
    last = r.nr;
    rituals.push_back(r);
  }
  return tableerrors == before;
}

// The records the compiler writes itself.
static ritual placeholder() {
  // Record 0, ahead of the first row. Its cost list is closed at once and its path is -1, which
  // sets it apart from the all-zero blank records.
  ritual r{};
  snprintf(r.name, sizeof r.name, "None");
  r.pow = -1;
  r.cost[0][0] = -1;
  r.terr = -1;
  return r;
}

static ritual endrecord() {
  ritual r{};
  snprintf(r.name, sizeof r.name, "end");
  // The end record carries RITEND_POW in both path and level, besides its reserved name.
  r.pow = r.level = RITEND_POW;
  r.cost[0][0] = -1;
  r.terr = -1;
  return r;
}

// One past the last row, so it is correct only while the rows ascend. An empty table gives 1,
// because record 0 is still written.
static int32_t endnumber(const std::vector<ritualrow> &rituals) { return rituals.empty() ? 1 : rituals.back().nr + 1; }

std::vector<std::pair<std::string, int32_t>> ritualnames(const std::vector<ritualrow> &rituals) {
  std::vector<std::pair<std::string, int32_t>> names(endnumber(rituals), {"", 0});
  names[0].first = placeholder().name;
  for (const ritualrow &r : rituals) names[r.nr] = {r.r.name, r.line};
  return names;
}

// Prints one positional initializer, so the order of the values must match the member order of
// ritual. The cost slots are printed in full, as their end marker lies among them; effects and
// strings stop at the first unused slot, and the language zeroes the rest.
static void writeritual(FILE *f, const ritual &r, int32_t nr) {
  fprintf(f, "    {\"%s\", %d, %d, {", r.name, r.pow, r.level);
  for (int k = 0; k < RITUALCOSTS; k++) fprintf(f, "%s{%d, %d}", k ? ", " : "", r.cost[k][0], r.cost[k][1]);
  fprintf(f, "}, %d, %d, {", r.costend, r.terr);
  for (int k = 0; k < RITUALFX && r.fx[k].code > 0; k++)
    fprintf(f, "%s{%d, %" PRId64 "}", k ? ", " : "", r.fx[k].code, r.fx[k].value);
  fprintf(f, "}, %d, 0x%" PRIx64 "u, {", r.fxend, r.spec);
  for (int k = 0; k < RITUALSTRINGS && r.strings[k][0] != 0; k++) fprintf(f, "%s\"%s\"", k ? ", " : "", r.strings[k]);
  fprintf(f, "}},  // %d\n", nr);
}

void writerituals(FILE *f, const std::vector<ritualrow> &rituals) {
  fprintf(f, "#include \"magic/rituals.h\"\n\nritual rittab[MAXRITUALS] = {\n");
  writeritual(f, placeholder(), 0);
  int32_t next = 1;
  for (const ritualrow &r : rituals) {
    // Blank records fill the gaps so that the array index equals the ritual number. Rows 1 and 4
    // come out as 0, 1, blank, blank, 4 and the end record at 5.
    for (; next < r.nr; next++) fprintf(f, "    {},  // %d\n", next);
    writeritual(f, r.r, next++);
  }
  writeritual(f, endrecord(), endnumber(rituals));
  fprintf(f, "};\n");
}

// The content check keeps its effect names to itself, so that a rule header
// naming the same effects later cannot clash with them.
namespace contentcheck {

// Effect codes whose values the content check bounds.
constexpr int32_t FX_SUMMONING = fxid("summoning");
constexpr int32_t FX_TRANSFORMTARG = fxid("transformtarg");
constexpr int32_t FX_MONTARG = fxid("montarg");
constexpr int32_t FX_PROMOTION = fxid("promotion");
constexpr int32_t FX_SQUAREENCH = fxid("squareench");
constexpr int32_t FX_GUILDSQUAREENCH = 1091;
constexpr int32_t FX_SETPLAYER = fxid("setplayer");
constexpr int32_t FX_PLANESWAP = fxid("planeswap");
constexpr int32_t FX_SETPLANE = fxid("setplane");
constexpr int32_t FX_GAINRIT = fxid("gainrit");
// checkrows treats the codes from here to FX_ORNEXT5 as a run in which each step up needs one more
// following entry.
constexpr int32_t FX_ORNEXT = fxid("ornext");
constexpr int32_t FX_ORNEXT5 = fxid("ornext5");
constexpr int32_t FX_ENCHREQTERR = fxid("enchreqterr");
constexpr int32_t FX_NOTTERRREQ = 1030;     // a terrain requirement the square must not meet
constexpr int32_t FX_VELTMARKTERR = 1049;   // the terrain requirement on the main world

// The bounds of the values that name a kind, a player or a plane.
struct effectbound {
  // lo and hi are both allowed values; what is the noun used in the error message.
  int32_t code;
  int64_t lo, hi;
  const char *what;
};
constexpr effectbound effectbounds[] = {
    {FX_SQUAREENCH, 1, 30, "square enchantment kind"},
    {FX_GUILDSQUAREENCH, 31, 51, "guild kind"},
    {FX_SETPLAYER, -1, 31, "player"},
    {FX_PLANESWAP, 0, 10, "plane"},
    {FX_SETPLANE, -2, 10, "plane"},
};

// Effects whose value is a terrain requirement code; 0 there means none.
constexpr int32_t treqeffects[] = {FX_REBATETERR20, FX_REBATETERR50, FX_NOTTERRREQ, FX_VELTMARKTERR, FX_ENCHREQTERR};

// Folds a negated requirement back to its plain code, so both forms pass the same range test.
// MAXTERRAINS itself is already outside.
static bool goodtreq(int64_t code) {
  if (code >= TREQ_NEGFIRST && code <= TREQ_NEGLAST) code -= TREQ_NEGATE;
  return code >= TREQ_LOWEST && code < MAXTERRAINS;
}

static bool namedin(const std::vector<std::string> &names, const std::string &name) {
  for (const std::string &n : names)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
  return false;
}

// A monster name as the summoning rules look it up: "n:" picks the n-th
// template of the name.
static bool monsterknown(const std::vector<std::string> &monsters, std::string name) {
  // "3:Wolf" and "12:Wolf" both become "Wolf". The size tests keep the indexing in bounds and
  // leave a bare "3:" as it is. The number is dropped without being compared with how many
  // templates share the name.
  if (name.size() > 2 && name[1] == ':' && isdigit(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  else if (name.size() > 3 && name[2] == ':' && isdigit(static_cast<unsigned char>(name[0])) &&
           isdigit(static_cast<unsigned char>(name[1])))
    name.erase(0, 3);
  return namedin(monsters, name);
}

// Tests the half-open range from..to; an empty range fails, so a missing number is not taken for a
// valid one.
static bool alldigits(const std::string &s, size_t from, size_t to) {
  for (size_t k = from; k < to; k++)
    if (!isdigit(static_cast<unsigned char>(s[k]))) return false;
  return to > from;
}

// The count forms before '*' that the summoning rules read.
static bool countformknown(const std::string &f) {
  // Accepts the single letters, one to three digits, and dice such as "1d6", "2d12", "10d6" and
  // "10d20". A bonus is allowed only with single digits throughout: "1d6+2" passes, "2d10+1" does
  // not. Without a 'd', find gives npos and no dice form matches.
  const size_t n = f.size();
  if (f == "c" || f == "u" || f == "U" || f == "y" || f == "Y") return true;
  if (n >= 1 && n <= 3 && alldigits(f, 0, n)) return true;
  const size_t d = f.find('d');
  if (d == 1 && (n == 3 || n == 4)) return alldigits(f, 0, 1) && alldigits(f, 2, n);
  if (d == 2 && (n == 4 || n == 5)) return alldigits(f, 0, 2) && alldigits(f, 3, n);
  if (d == 1 && n == 5 && f[3] == '+') return alldigits(f, 0, 1) && alldigits(f, 2, 3) && alldigits(f, 4, 5);
  return false;
}

// Drops a leading marker or requirement in parentheses.
static std::string withoutmarker(const std::string &s) {
  // Only the first parenthesis pair goes, and a text without a closing one comes back whole.
  // Nothing is trimmed, so a space after the ')' stays in the result.
  if (s.empty() || s[0] != '(') return s;
  const size_t close = s.find(')');
  return close == std::string::npos ? s : s.substr(close + 1);
}

// Every item of a summoning string: a known count form and a known monster.
static void checksummonstring(const tablerow &row, const std::string &text, const std::vector<std::string> &monsters) {
  // "2d6*Wolf & Bear" splits into "2d6*Wolf", checked as count and name, and "Bear", which has no
  // '*' and is a name alone.
  const std::string s = withoutmarker(text);
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(" & ", start);
    const std::string item = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t star = item.find('*');
    const std::string name = star == std::string::npos ? item : item.substr(star + 1);
    if (star != std::string::npos && !countformknown(item.substr(0, star)))
      rowerror(row, "strings", "'%s': '%s' is no count form", text.c_str(), item.substr(0, star).c_str());
    if (!monsterknown(monsters, name)) rowerror(row, "strings", "'%s': no monster '%s'", text.c_str(), name.c_str());
    if (end == std::string::npos) break;
    // Skips the three characters of the " & " separator.
    start = end + 3;
  }
}

static void checkritualstrings(const tablerow &row, const ritual &r, const std::vector<std::string> &monsters,
                               const std::vector<std::string> &items) {
  // Item strings are checked for every ritual, monster strings only when an effect uses them. Both
  // passes stop at the first empty slot.
  int32_t count = 0;
  while (count < RITUALSTRINGS && r.strings[count][0] != 0) count++;
  for (int32_t k = 0; k < count; k++)
    if (r.strings[k][0] == '|' && !namedin(items, r.strings[k] + 1))
      rowerror(row, "strings", "'%s': no item '%s'", r.strings[k], r.strings[k] + 1);
  // A single flag, so a ritual with several of these effects has its strings checked and reported
  // once.
  bool summons = false;
  for (int32_t code : {FX_SUMMONING, FX_TRANSFORMTARG, FX_LEVELUPMON, FX_MONTARG})
    if (ritualhasfx(r, code)) summons = true;
  if (summons)
    for (int32_t k = 0; k < count; k++)
      if (r.strings[k][0] != '|') checksummonstring(row, r.strings[k], monsters);
  // Promotions read the strings in pairs, from and to; a "(-)" string stands alone.
  if (!ritualhasfx(r, FX_PROMOTION)) return;
  // The step varies: "(-)x", "A", "B" skips the first string, then checks A and B together as one
  // pair.
  for (int32_t k = 0; k < count && k < RITUALSTRINGS - 1;) {
    if (strncmp(r.strings[k], "(-)", 3) == 0) {
      k++;
      continue;
    }
    if (k + 1 >= count) {
      rowerror(row, "strings", "'%s': a promotion without the monster it becomes", r.strings[k]);
      break;
    }
    for (int32_t j : {k, k + 1})
      if (!monsterknown(monsters, withoutmarker(r.strings[j])))
        rowerror(row, "strings", "'%s': no monster '%s'", r.strings[j], withoutmarker(r.strings[j]).c_str());
    k += 2;
  }
}

static void checkrows(const std::vector<ritualrow> &rituals, int32_t end, const std::vector<std::string> &monsters,
                      const std::vector<std::string> &items) {
  for (const ritualrow &rr : rituals) {
    // A row without cells, made only to give rowerror the file and line to name.
    const tablerow row{"rituals.txt", rr.line, {}};
    const ritual &r = rr.r;
    if (!goodtreq(r.terr)) rowerror(row, "terr", "%d is no terrain requirement", r.terr);
    int32_t count = 0;
    while (count < RITUALFX && r.fx[count].code > 0) count++;
    for (int32_t k = 0; k < count; k++) {
      const ritualeffect &e = r.fx[k];
      for (const effectbound &b : effectbounds)
        if (e.code == b.code && (e.value < b.lo || e.value > b.hi))
          rowerror(row, "effects", "%d=%" PRId64 ": the %s lies outside %" PRId64 " to %" PRId64, e.code, e.value,
                   b.what, b.lo, b.hi);
      for (int32_t code : treqeffects)
        if (e.code == code && e.value != 0 && !goodtreq(e.value))
          rowerror(row, "effects", "%d=%" PRId64 ": no terrain requirement", e.code, e.value);
      // The value is an offset from the ritual's own number: ritual 40 with value 2 names 42.
      // Record 0 and the end record are not valid targets.
      if (e.code == FX_GAINRIT && (rr.nr + e.value < 1 || rr.nr + e.value >= end))
        rowerror(row, "effects", "%d=%" PRId64 ": ritual %" PRId64 " is outside the table", e.code, e.value,
                 rr.nr + e.value);
      // FX_ORNEXT needs one entry after it and each higher code one more. FX_ORNEXT + 2 needs
      // three, so as the second of four entries it is reported, with only two following.
      if (e.code >= FX_ORNEXT && e.code <= FX_ORNEXT5 && count - k - 1 < e.code - FX_ORNEXT + 1)
        rowerror(row, "effects", "%d: %d entries follow, %d needed", e.code, count - k - 1, e.code - FX_ORNEXT + 1);
    }
    checkritualstrings(row, r, monsters, items);
  }
}

}  // namespace contentcheck

// Stops at the first code that is not positive, the same end that writeritual uses.
bool ritualhasfx(const ritual &r, int32_t code) {
  for (const ritualeffect &e : r.fx) {
    if (e.code <= 0) break;
    if (e.code == code) return true;
  }
  return false;
}

void checkrituals(const std::vector<ritualrow> &rituals, const std::vector<std::string> &monsters,
                  const std::vector<std::string> &items) {
  contentcheck::checkrows(rituals, endnumber(rituals), monsters, items);
}
