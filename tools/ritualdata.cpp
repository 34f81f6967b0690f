#include "ritualdata.h"

#include <cinttypes>
#include <iterator>

#include "magic/ritknowledge.h"
#include "tablelists.h"
#include "world/treq.h"

enum ritualcolumn { R_NR, R_NAME, R_PATH, R_LEVEL, R_COSTS, R_TERR, R_EFFECTS, R_FLAGS, R_STRINGS, R_COLUMNS };

constexpr int64_t MAXCOSTAMOUNT = 999999;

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

static void ritualeffects(const tablerow &row, ritual &r) {
  std::vector<keyvalue> pairs;
  fieldkeyvalues(row, row.cols[R_EFFECTS], "effects", pairs);
  if (pairs.size() > RITUALFX) {
    rowerror(row, "effects", "%d effects; at most %d fit", static_cast<int>(pairs.size()), RITUALFX);
    return;
  }
  for (size_t k = 0; k < pairs.size(); k++) {
    int64_t code = 0, value = 0;
    if (fieldint(row, pairs[k].key, "effects", 1, INT32_MAX, code) &&
        fieldint(row, pairs[k].value, "effects", INT64_MIN, INT64_MAX, value))
      r.fx[k] = {static_cast<int32_t>(code), value};
  }
}

static void ritualrecord(const tablerow &row, int32_t after, ritualrow &out) {
  ritual &r = out.r;
  int64_t v = 0;
  out.nr = -1;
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
  if (fieldint(row, row.cols[R_TERR], "terr", TREQ_LOWEST, TREQ_NEGLAST, v)) r.terr = static_cast<int32_t>(v);
  ritualeffects(row, r);
  fieldbits(row, row.cols[R_FLAGS], "flags", rspecnames, static_cast<int32_t>(std::size(rspecnames)), r.spec);
  std::vector<std::string> strings;
  fieldtexts(row, row.cols[R_STRINGS], "strings", RITUALSTRINGS, RITUALSTRING_SIZE, strings);
  for (size_t k = 0; k < strings.size(); k++) snprintf(r.strings[k], RITUALSTRING_SIZE, "%s", strings[k].c_str());
}

bool loadrituals(const std::string &dir, std::vector<ritualrow> &rituals) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "rituals.txt", R_COLUMNS, rows)) return false;
  int32_t last = 0;
  for (const tablerow &row : rows) {
    ritualrow r{};
    r.line = row.line;
    ritualrecord(row, last, r);
    if (r.nr < 0) continue;
    last = r.nr;
    rituals.push_back(r);
  }
  return tableerrors == before;
}

// The records the compiler writes itself.
static ritual placeholder() {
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
  r.pow = r.level = RITEND_POW;
  r.cost[0][0] = -1;
  r.terr = -1;
  return r;
}

static int32_t endnumber(const std::vector<ritualrow> &rituals) { return rituals.empty() ? 1 : rituals.back().nr + 1; }

std::vector<std::pair<std::string, int32_t>> ritualnames(const std::vector<ritualrow> &rituals) {
  std::vector<std::pair<std::string, int32_t>> names(endnumber(rituals), {"", 0});
  names[0].first = placeholder().name;
  for (const ritualrow &r : rituals) names[r.nr] = {r.r.name, r.line};
  return names;
}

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
    for (; next < r.nr; next++) fprintf(f, "    {},  // %d\n", next);
    writeritual(f, r.r, next++);
  }
  writeritual(f, endrecord(), endnumber(rituals));
  fprintf(f, "};\n");
}
