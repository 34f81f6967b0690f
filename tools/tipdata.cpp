/*
 * Reads the tip table into two lists and writes those lists out again as C++ string arrays.
 * loadtips checks the list name of a row, passes its text through tiptext and appends the result
 * to one of the two vectors; a bad row is reported and the loop goes on, so one run can show
 * several errors. writetips relies on what tiptext refused: with quotes and backslashes gone, the
 * line break is the one character left to escape.
 */
#include "tipdata.h"

#include "classes/tips.h"
#include "tabletext.h"

enum tipcolumn { T_LIST, T_TIP, T_COLUMNS };

// The text of a tip field: "\n" becomes a line break; any other backslash,
// a '"' or a control character is refused, and so is a text that would not
// fit the tip buffer or that reads as a list's end.
static bool tiptext(const tablerow &row, const std::string &field, std::string &out) {
  out.clear();
  for (size_t i = 0; i < field.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '\\' && i + 1 < field.size() && field[i + 1] == 'n') {
      out += '\n';
      i++;
      continue;
    }
    if (c == '\\' || c == '"' || c < ' ' || c == 0x7f) {
      rowerror(row, "tip", "holds a character tips may not use at column %d", static_cast<int>(i) + 1);
      return false;
    }
    out += static_cast<char>(c);
  }
  if (out.empty() || out == "end") {
    rowerror(row, "tip", "'%s' is no tip", out.c_str());
    return false;
  }
  // A line break counts as one character here, and the test with >= keeps a place for the ending
  // null.
  if (out.size() >= static_cast<size_t>(TIP_SIZE)) {
    rowerror(row, "tip", "longer than %d characters", TIP_SIZE - 1);
    return false;
  }
  return true;
}

bool loadtips(const std::string &dir, tiplists &tips) {
  std::vector<tablerow> rows;
  // The result compares tableerrors with this value, so errors counted before the call do not make
  // it fail.
  const int32_t before = tableerrors;
  tips = {};
  if (!readtable(dir, "tips.txt", T_COLUMNS, rows)) return false;
  bool rulesbegun = false;
  for (const tablerow &row : rows) {
    const std::string &list = row.cols[T_LIST];
    const bool rules = list == "rules";
    if (!rules && list != "control") {
      rowerror(row, "list", "'%s' is neither control nor rules", list.c_str());
      continue;
    }
    // The row is reported but not skipped, so its text is still checked.
    if (!rules && rulesbegun) rowerror(row, "list", "a control tip after the rules tips; keep each list together");
    rulesbegun = rulesbegun || rules;
    std::string text;
    if (tiptext(row, row.cols[T_TIP], text)) (rules ? tips.rules : tips.control).push_back(text);
  }
  if (tips.control.empty() || tips.rules.empty()) fileerror("tips.txt", "each list needs at least one tip");
  return tableerrors == before;
}

static void writelist(FILE *f, const char *name, const std::vector<std::string> &list) {
  fprintf(f, "const char *const %s[] = {\n", name);
  for (const std::string &tip : list) {
    fprintf(f, "    \"");
    for (char c : tip) {
      if (c == '\n') fprintf(f, "\\n");
      else fputc(c, f);
    }
    fprintf(f, "\",\n");
  }
  fprintf(f, "    \"end\"};\n");
}

void writetips(FILE *f, const tiplists &tips) {
  fprintf(f, "#include \"classes/tips.h\"\n\n");
  writelist(f, "controltips", tips.control);
  writelist(f, "rulestips", tips.rules);
}
