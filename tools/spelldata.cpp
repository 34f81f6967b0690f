/*
 * Reads the spell and path tables, checks them and prints them as C++ source. loadspells passes
 * each row to spellrecord, which fills a spellrow and reports faults by way of the shared counter
 * tableerrors; the loaders compare that counter before and after to decide their result. The
 * weapon table must be loaded first, since spells name their weapons and checkextra depends on the
 * weapon's damage type. Rows are kept in file order, and a row's position is its number in
 * spelltelling and writespells.
 */
#include "spelldata.h"

#include <cinttypes>
#include <iterator>

#include "tabletext.h"

// The values are column positions in a row, and the last one is the column count given to
// readtable, so the order must follow the file.
enum spellcolumn { S_NR, S_NAME, S_PATH, S_LEVEL, S_WEAPON, S_EXTRA, S_BITS, S_COLUMNS };
enum pathcolumn { P_NR, P_NAME, P_COLUMNS };

// The one path number among 1..69 that holds no battle spell.
constexpr int32_t PATHWITHOUTSPELLS = 30;

// Subtracting 1 clears the lowest set bit and fills those below it: 8 & 7 is 0, but 12 & 11 is 8.
// The test for v > 0 comes first and rejects 0 and negative values.
static bool singlebit(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }
// The highest state or bonus bit a spell may add to an effect weapon: the
// bits above it are markers of the unit's own, which no spell grants.
constexpr int HIGHESTEXTRABIT = 35;

// The extra value must make sense for what the weapon's damage means.
static void checkextra(const tablerow &row, const weapon &w, int64_t extra) {
  if (w.dmgtype == DT_SUMMON && extra < 1)
    rowerror(row, "extra", "%" PRId64 " creatures; the summoning weapon '%s' needs at least 1", extra, w.name);
  if ((w.dmgtype == DT_AFFLICT || w.dmgtype == DT_BLESS) && extra != 0 &&
      (!singlebit(extra) || extra > (int64_t{1} << HIGHESTEXTRABIT)))
    rowerror(row, "extra", "%" PRId64 " is neither 0 nor a single bit up to bit %d, as the effect weapon '%s' needs",
             extra, HIGHESTEXTRABIT, w.name);
}

// One row; prev is the row before it (null for the first), whose path and
// level the run rule compares with.
static bool spellrecord(const tablerow &row, const std::vector<weapon> &weapons, const spellrow *prev,
                        int32_t expectnr, spellrow &out) {
  spelldef &s = out.s;
  const int32_t before = tableerrors;
  int64_t v = 0;
  // The highest number is MAXSPELLS - 2 because the last of the MAXSPELLS slots is kept for the
  // end marker.
  if (fieldint(row, row.cols[S_NR], "nr", 0, MAXSPELLS - 2, v) && v != expectnr)
    rowerror(row, "nr", "%" PRId64 " is out of order; this row must be spell %d", v, static_cast<int>(expectnr));
  if (fieldname(row, row.cols[S_NAME], "name", SPELLNAME_SIZE)) out.name = row.cols[S_NAME];
  if (row.cols[S_NAME] == "end") rowerror(row, "name", "\"end\" is the end marker's name");
  if (fieldint(row, row.cols[S_PATH], "path", 1, SPELLPATHNAMES - 1, v)) {
    if (v == PATHWITHOUTSPELLS) rowerror(row, "path", "path %d holds no battle spells", PATHWITHOUTSPELLS);
    s.path = static_cast<int32_t>(v);
  }
  if (fieldint(row, row.cols[S_LEVEL], "level", 1, 3, v)) {
    s.level = static_cast<int32_t>(v);
    // Levels may repeat or rise within a run of one path: 1, 1, 3 passes, while 1, 2, 1 is
    // reported at the third row. A row of another path starts a new run.
    if (prev && prev->s.path == s.path && s.level < prev->s.level)
      rowerror(row, "level", "level %d falls inside the run of path %d after a spell of level %d",
               static_cast<int>(s.level), static_cast<int>(s.path), static_cast<int>(prev->s.level));
  }
  s.wnr = findweapon(weapons, row.cols[S_WEAPON]);
  if (s.wnr < 0) rowerror(row, "weapon", "unknown weapon '%s'", row.cols[S_WEAPON].c_str());
  if (s.wnr == 0) rowerror(row, "weapon", "weapon 0 carries no spell");
  // The lower bound leaves out INT64_MIN, whose digits would not form a valid literal in the code
  // that writespell prints.
  if (fieldint(row, row.cols[S_EXTRA], "extra", INT64_MIN + 1, INT64_MAX, v)) {
    s.aiflags = v;
    // The guard matters because an unknown weapon leaves wnr negative, which must not index the
    // table.
    if (s.wnr > 0) checkextra(row, weapons[s.wnr], v);
  }
  uint64_t bits = 0;
  if (fieldbits(row, row.cols[S_BITS], "bits", spellbitnames, static_cast<int32_t>(std::size(spellbitnames)), bits))
    s.spec = static_cast<uint32_t>(bits);
  return tableerrors == before;
}

bool loadspells(const std::string &dir, const std::vector<weapon> &weapons, std::vector<spellrow> &spells) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "spells.txt", S_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    // Stops one short of MAXSPELLS to leave room for the end marker; one report stands for the
    // surplus rows.
    if (static_cast<int32_t>(spells.size()) >= MAXSPELLS - 1) {
      rowerror(row, "nr", "the table holds at most %d spells", MAXSPELLS - 1);
      break;
    }
    spellrow r{};
    r.line = row.line;
    // A bad row keeps its place, so that the numbers after it are checked
    // against their own rows.
    spellrecord(row, weapons, spells.empty() ? nullptr : &spells.back(), static_cast<int32_t>(spells.size()), r);
    // Rows are added even after errors, so on a false result the vector may hold bad rows and
    // should not be written out. Numbering goes by the vector's size, so the caller has to pass it
    // in empty.
    spells.push_back(r);
  }
  return tableerrors == before;
}

bool loadspellpaths(const std::string &dir, std::vector<std::string> &paths) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "spellpaths.txt", P_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    int64_t v = 0;
    if (static_cast<int32_t>(paths.size()) >= SPELLPATHNAMES) {
      rowerror(row, "nr", "only the paths 0 to %d have names", SPELLPATHNAMES - 1);
      break;
    }
    if (fieldint(row, row.cols[P_NR], "nr", 0, SPELLPATHNAMES - 1, v) && v != static_cast<int64_t>(paths.size()))
      rowerror(row, "nr", "%" PRId64 " is out of order; this row must be path %d", v, static_cast<int>(paths.size()));
    fieldname(row, row.cols[P_NAME], "name", SPELLPATHNAME_SIZE);
    // The name goes in even when a check above failed, so later rows are still compared with their
    // own numbers.
    paths.push_back(row.cols[P_NAME]);
  }
  // A short table is reported just when nothing else was wrong.
  if (tableerrors == before && static_cast<int32_t>(paths.size()) != SPELLPATHNAMES)
    fileerror("spellpaths.txt", "%d paths; every path 0 to %d needs a name", static_cast<int>(paths.size()),
              SPELLPATHNAMES - 1);
  return tableerrors == before;
}

tellingtable spelltelling(const std::vector<spellrow> &spells) {
  tellingtable t{"spells", "spells.txt", MAXSPELLS, {}};
  for (const spellrow &s : spells) t.rows.push_back({s.name, s.line});
  return t;
}

static void writespell(FILE *f, const char *name, const spelldef &s, const char *comment) {
  fprintf(f, "    {\"%s\", %d, %d, %d, %" PRId64 ", 0x%xu},  // %s\n", name, s.path, s.level, s.wnr, s.aiflags, s.spec,
          comment);
}

void writespells(FILE *f, const std::vector<spellrow> &spells, const std::vector<std::string> &paths) {
  fprintf(f, "#include \"magic/spelltab.h\"\n\nconst spelldef spelltab[MAXSPELLS] = {\n");
  char number[32];
  for (size_t i = 0; i < spells.size(); i++) {
    snprintf(number, sizeof number, "%d", static_cast<int>(i));
    writespell(f, spells[i].name.c_str(), spells[i].s, number);
  }
  // The null name here is not printed, as writespell takes the name as its own argument. The
  // marker tells readers where the spells stop; slots after it are zero-filled by the language.
  const spelldef end{nullptr, SPELLEND, SPELLEND, SPELLEND, SPELLEND, 0};
  writespell(f, "end", end, "end");
  fprintf(f, "};\n\nconst char *const pathnames[SPELLPATHNAMES] = {\n");
  for (size_t i = 0; i < paths.size(); i++) fprintf(f, "    \"%s\",  // %d\n", paths[i].c_str(), static_cast<int>(i));
  fprintf(f, "};\n");
}
