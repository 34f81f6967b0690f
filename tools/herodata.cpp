/*
 * Reads the class hero rows, checks each against the classes, templates and terrains already
 * loaded, and prints the accepted ones as a C++ array. A row that fails a check is skipped and
 * reading goes on, so one run can show several problems. Success is judged at the end by whether
 * the shared count tableerrors has grown. Writing depends on the class order that loading
 * enforces.
 */
#include "herodata.h"

#include <cstring>

#include "tabletext.h"

enum herocolumn { H_CLASS, H_ENTRY, H_NAME, H_TERRAINS, H_FLAGS, H_COLUMNS };

static bool knownmonster(const std::vector<monsterrow> &monsters, const std::string &name) {
  for (const monsterrow &m : monsters)
    if (name == m.m.name) return true;
  return false;
}

// Word i fills slot i. An empty word leaves its slot at -1 but still counts towards the limit.
static bool readterrains(const tablerow &row, const std::vector<terrainrow> &terrains, classhero &h) {
  // The caller hands in a zeroed row, and 0 is a valid terrain index, so unused slots need -1
  // before any return.
  for (int32_t &t : h.terrains) t = -1;
  const std::string &text = row.cols[H_TERRAINS];
  if (text == "-") return true;
  const std::vector<std::string> words = splitfield(text, ' ');
  if (words.empty() || words.size() > static_cast<size_t>(HEROTERRAINS)) {
    rowerror(row, "terrains", "'%s' holds %d terrains; give 1 to %d or '-'", text.c_str(),
             static_cast<int>(words.size()), HEROTERRAINS);
    return false;
  }
  for (size_t i = 0; i < words.size(); i++) {
    if (words[i].empty()) continue;
    int64_t t = 0;
    if (!fieldint(row, words[i], "terrains", 0, static_cast<int64_t>(terrains.size()) - 1, t)) return false;
    h.terrains[i] = static_cast<int32_t>(t);
  }
  return true;
}

bool loadheroes(const std::string &dir, const std::vector<classrow> &classes, const std::vector<monsterrow> &monsters,
                const std::vector<terrainrow> &terrains, std::vector<herorow> &heroes) {
  std::vector<tablerow> rows;
  // Errors counted before this call must not make this table fail.
  const int32_t before = tableerrors;
  if (!readtable(dir, "heroes.txt", H_COLUMNS, rows)) return false;
  int64_t lastclass = -1, lastentry = -1;
  for (const tablerow &row : rows) {
    herorow r{};
    int64_t cls = 0, entry = 0, flags = 0;
    if (!fieldint(row, row.cols[H_CLASS], "class", 0, static_cast<int64_t>(classes.size()) - 1, cls) ||
        !fieldint(row, row.cols[H_ENTRY], "entry", 0, HEROENTRIES - 1, entry))
      continue;
    // Entries after a missing one are never used, so none may be missing.
    const int64_t expected = cls == lastclass ? lastentry + 1 : 0;
    // After class 2 entry 1, only class 2 entry 2 or entry 0 of a higher class passes. Whole
    // classes may be left out.
    if (cls < lastclass || entry != expected) {
      rowerror(row, "entry", "class %d entry %d; entries go in class order from 0 without gaps (expected %d)",
               static_cast<int>(cls), static_cast<int>(entry), static_cast<int>(expected));
      continue;
    }
    // Stored before the remaining checks, so a row with a bad name does not make the next entry
    // look out of order.
    lastclass = cls;
    lastentry = entry;
    const std::string &name = row.cols[H_NAME];
    if (!fieldname(row, name, "name", HERONAME_SIZE)) continue;
    if (!knownmonster(monsters, name)) {
      rowerror(row, "name", "'%s' is no template of monsters.txt", name.c_str());
      continue;
    }
    if (!readterrains(row, terrains, r.h)) continue;
    if (!fieldint(row, row.cols[H_FLAGS], "flags", 0, HERO_NOTRAREST | HERO_NOTCOMMONEST, flags)) continue;
    r.cls = static_cast<int32_t>(cls);
    r.entry = static_cast<int32_t>(entry);
    snprintf(r.h.name, sizeof r.h.name, "%s", name.c_str());
    r.h.flags = static_cast<int32_t>(flags);
    heroes.push_back(r);
  }
  return tableerrors == before;
}

void writeheroes(FILE *f, const std::vector<herorow> &heroes) {
  fprintf(f, "#include \"turn/heroes.h\"\n\nconst classhero herotab[MAXCLASSES][HEROENTRIES] = {\n");
  // Classes after the last one with a hero are left empty by the compiler.
  const int32_t last = heroes.empty() ? -1 : heroes.back().cls;
  // One cursor runs through all classes. With heroes for classes 0 and 2 only, class 1 prints as
  // {}, which keeps class 2 at its index.
  size_t next = 0;
  for (int32_t c = 0; c <= last; c++) {
    fprintf(f, "    {");
    for (bool first = true; next < heroes.size() && heroes[next].cls == c; next++, first = false) {
      const classhero &h = heroes[next].h;
      fprintf(f, "%s{\"%s\", {%d, %d, %d, %d}, %d}", first ? "" : ", ", h.name, h.terrains[0], h.terrains[1],
              h.terrains[2], h.terrains[3], h.flags);
    }
    fprintf(f, "},  // %d\n", static_cast<int>(c));
  }
  fprintf(f, "};\n");
}
