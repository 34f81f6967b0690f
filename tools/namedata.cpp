/*
 * Reads names into numbered lists and prints them as C++ arrays plus a table that points to them.
 * loadnames checks each row through nameentry and appends good entries to the list the row names,
 * keeping file order. As with the other tables, a bad row is reported and the pass goes on, and
 * the return value tells whether tableerrors stayed the same. writenames prints entries as they
 * stand between quotes, so it depends on the character check made while loading.
 */
#include "namedata.h"

#include <set>

#include "tabletext.h"

enum namecolumn { N_LIST, N_ENTRY, N_COLUMNS };

// An entry: a name, an optional ";" and second form, an optional "(x)"
// condition in front. The name part fits a personal-name buffer; nothing in
// it may need escaping in the generated code.
static bool nameentry(const tablerow &row, const std::string &entry) {
  // "end" is the marker writenames puts after each list, so an entry of that text would cut its
  // list short.
  if (entry.empty() || entry == "end") {
    rowerror(row, "entry", "'%s' is no name", entry.c_str());
    return false;
  }
  for (char c : entry)
    if (c < ' ' || c > '~' || c == '"' || c == '\\') {
      rowerror(row, "entry", "'%s' holds a character names may not use", entry.c_str());
      return false;
    }
  // Only the part before the first ';' is held to the personal-name limit: "Abc;Abcdef" counts 3
  // characters here and 10 in the next check. Both limits leave room for the terminating zero.
  const size_t name = entry.find(';');
  if ((name == std::string::npos ? entry.size() : name) >= static_cast<size_t>(PERSONALNAME_SIZE)) {
    rowerror(row, "entry", "'%s' is longer than %d characters before its ';'", entry.c_str(), PERSONALNAME_SIZE - 1);
    return false;
  }
  if (entry.size() >= static_cast<size_t>(NAMEBUFFER_SIZE)) {
    rowerror(row, "entry", "'%s' is longer than %d characters", entry.c_str(), NAMEBUFFER_SIZE - 1);
    return false;
  }
  return true;
}

bool loadnames(const std::string &dir, namelists &lists) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  lists.assign(NAMELISTS, {});
  if (!readtable(dir, "names.txt", N_COLUMNS, rows)) return false;
  std::vector<std::set<std::string>> seen(NAMELISTS);
  int64_t previous = 0;
  for (const tablerow &row : rows) {
    int64_t list = 0;
    if (!fieldint(row, row.cols[N_LIST], "list", 0, NAMELISTS - 1, list)) continue;
    // Numbers may repeat or skip but not fall: 0, 0, 2 passes, and a 1 after that is reported.
    if (list < previous) rowerror(row, "list", "list %d after list %d; keep each list together", static_cast<int>(list), static_cast<int>(previous));
    previous = list;
    const std::string &entry = row.cols[N_ENTRY];
    if (!nameentry(row, entry)) continue;
    // Duplicates are sought within one list only; the same entry may stand in two lists.
    if (!seen[list].insert(entry).second) rowerror(row, "entry", "'%s' is already in list %d", entry.c_str(), static_cast<int>(list));
    // One entry stays for the end marker.
    if (static_cast<int32_t>(lists[list].size()) == MAXNAMELIST - 1)
      rowerror(row, "entry", "list %d holds more than %d names", static_cast<int>(list), MAXNAMELIST - 1);
    else
      lists[list].push_back(entry);
  }
  return tableerrors == before;
}

void writenames(FILE *f, const namelists &lists) {
  fprintf(f, "#include \"units/names.h\"\n\n");
  for (size_t l = 0; l < lists.size(); l++) {
    fprintf(f, "static const char *const namelist%d[] = {\n", static_cast<int>(l));
    for (const std::string &entry : lists[l]) fprintf(f, "    \"%s\",\n", entry.c_str());
    fprintf(f, "    \"end\"};\n");
  }
  fprintf(f, "\nconst std::array<const char *const *, NAMELISTS> nametab = {\n");
  // The index in nametab is the list number, so this order must match the numbering of the arrays
  // above.
  for (size_t l = 0; l < lists.size(); l++) fprintf(f, "    namelist%d,\n", static_cast<int>(l));
  fprintf(f, "};\n");
}
