/*
 * Turns the text files that describe how a map is populated into flat arrays, and prints those
 * arrays as C++ tables. loadpopulation reads the folder and hands each text to parsepopulation,
 * whose parser works line by line and appends steps, postfix expressions, rows, tables and terrain
 * cases to one popdata shared by the files. Entries point at each other by index, since the arrays
 * keep growing. A table may be named before it is defined, so such names wait in refs until
 * finishpopulation fills in the indices; it must run after the last file and before
 * writepopulation. Mistakes are reported with file and line, and reading goes on so that one run
 * can show several.
 */
#include "popdata.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <list>
#include <map>
#include <sstream>
#include <strings.h>

#include "tabletext.h"
#include "units/fx.h"

namespace {

// A reference to a table by name, settled when every file is read.
struct tableref {
  int32_t step;  // the step whose arg names the table; -1 for a terrain case
  int32_t index; // the case, for a terrain
  std::string name;
  std::string file;
  int32_t line;
};

// Shared by the parsers of the separate files, so that a table in one file can call a table in
// another. finishpopulation empties it.
std::vector<tableref> refs;

// One open 'if'. Its jump targets lie further on in the steps and are unknown when the jumps are
// written, so the step indices are kept here and patched when 'elif', 'else' or 'end' is reached.
struct blockmark {
  std::vector<int32_t> exits;  // jumps to the end of the block
  // It is -1 once 'else' has been read, because then no test is left whose false branch needs a
  // target.
  int32_t pendingif;           // the last test, whose false branch is not placed yet
  bool sawelse;
};

// Reads one file in a single pass and writes straight into out. Only the postfix tokens of the
// current expression are held back, so that a faulty expression leaves nothing behind in
// out.exprs.
struct parser {
  parser(const char *f, const std::vector<monsterrow> &m, popdata &o) : file(f), monsters(m), out(o) {}
  // Kept as a bare pointer, so the caller's string must outlive the parser.
  const char *file;
  const std::vector<monsterrow> &monsters;
  popdata &out;
  int32_t line = 0;
  // Index into out.tables, or -1 before the first table, after a table line without a usable name
  // and after a terrain line.
  int32_t table = -1;       // the table being read
  int32_t tableline = 0;
  bool inrow = false;       // the steps go to a row or the after part
  bool open = false;        // steps are being written and need their end
  // The names given by 'let' with their variable numbers. newtable clears them, so a name is known
  // only inside its own table.
  std::map<std::string, int32_t> vars;
  // The innermost 'if' is last. The list must be empty when the steps are closed.
  std::vector<blockmark> blocks;

  tablerow here() const { return tablerow{file, line, {}}; }

  // --- Expressions -------------------------------------------------------

  const char *p = nullptr;
  // Set by the first error of an expression. The recursive methods may still run on for a while
  // after that, but their tokens are thrown away by expression.
  bool bad = false;
  std::vector<popexpr> tokens;

  void skipblanks() {
    while (*p == ' ' || *p == '\t') p++;
  }
  // Only the first error of an expression is reported, since those that follow from it would just
  // be noise.
  void fail(const char *field, const char *what) {
    if (!bad) rowerror(here(), field, "%s", what);
    bad = true;
  }
  // Operators are emitted after their operands, which gives postfix order without building a tree:
  // "2s+1" becomes 2, s, MUL, 1, ADD.
  void emit(int32_t op, int32_t value = 0) { tokens.push_back({op, value}); }

  std::string identifier() {
    std::string id;
    while (isalnum(static_cast<unsigned char>(*p)) || *p == '_') id += *p++;
    return id;
  }

  // Digits are taken only while v is below 100000000, so the largest result is 999999999, which
  // fits the int32_t that the callers cast to. A digit still waiting after that is the error.
  int64_t literal() {
    int64_t v = 0;
    while (isdigit(static_cast<unsigned char>(*p)) && v < 100000000) v = v * 10 + (*p++ - '0');
    if (isdigit(static_cast<unsigned char>(*p))) fail("count", "number too large");
    return v;
  }

  // Reads exactly n arguments in parentheses. Each is a full comparison and leaves one value on
  // the evaluator's stack, in the order written, before the caller emits the function itself.
  void arguments(int32_t n) {
    skipblanks();
    if (*p != '(') return fail("count", "'(' expected");
    p++;
    for (int32_t i = 0; i < n; i++) {
      if (i > 0) {
        skipblanks();
        if (*p != ',') return fail("count", "',' expected");
        p++;
      }
      comparison();
    }
    skipblanks();
    if (*p != ')') return fail("count", "')' expected");
    p++;
  }

  // A literal argument in parentheses, as society(305) and fchance(18).
  int32_t literalargument() {
    skipblanks();
    if (*p != '(') {
      fail("count", "'(' expected");
      return 0;
    }
    p++;
    skipblanks();
    // After an error the return value doesn't matter: bad is set and expression drops the tokens.
    // The number goes into the token's own value, not onto the stack, so it can't be a computed
    // one.
    if (!isdigit(static_cast<unsigned char>(*p))) fail("count", "a number expected");
    const int64_t v = literal();
    skipblanks();
    if (*p != ')') fail("count", "')' expected");
    else p++;
    return static_cast<int32_t>(v);
  }

  // A number, a bracket, a function, a built-in word or a 'let' name: the tightest level of the
  // grammar. The early return on bad stops the recursion from reporting more about a text already
  // refused.
  void primary() {
    skipblanks();
    if (bad) return;
    if (*p == '(') {
      p++;
      comparison();
      skipblanks();
      if (*p != ')') return fail("count", "')' expected");
      p++;
      return;
    }
    if (isdigit(static_cast<unsigned char>(*p))) {
      emit(PX_NUM, static_cast<int32_t>(literal()));
      // A number written against a name or a bracket multiplies it: 2s, 8W.
      if (isalpha(static_cast<unsigned char>(*p)) || *p == '(') {
        // The product is formed here and not in term, so it binds tighter than a written operator:
        // "6/2s" gives 6, 2, s, MUL, DIV, which is 6/(2s). The name must follow at once; in "2 s"
        // the s is left over and expression reports it.
        primary();
        emit(PX_MUL);
      }
      return;
    }
    if (!isalpha(static_cast<unsigned char>(*p))) return fail("count", "a value expected");
    const std::string id = identifier();
    struct fn {
      const char *name;
      int32_t args, op;
    };
    // args must agree with what the evaluator pops for op, and with the way fitsstack counts that
    // op.
    static const fn functions[] = {{"rnd", 1, PX_RND},
                                   {"rolldie", 1, PX_ROLLDIE},
                                   {"rolldieopen", 1, PX_ROLLDIEOPEN},
                                   {"rolldiceopen", 2, PX_ROLLDICEOPEN},
                                   {"max", 2, PX_MAX},
                                   {"min", 2, PX_MIN},
                                   {"pct", 1, PX_PCT}};
    for (const fn &f : functions)
      if (id == f.name) {
        arguments(f.args);
        emit(f.op);
        return;
      }
    if (id == "raw") return emit(PX_RAW);
    if (id == "landnear") return emit(PX_LANDNEAR);
    if (id == "preset") return emit(PX_PRESET);
    if (id == "last") return emit(PX_LAST);
    if (id == "surroundings") return emit(PX_SURROUNDINGS);
    if (id == "magmanear") return emit(PX_MAGMANEAR);
    if (id == "society") return emit(PX_SOCIETY, literalargument());
    if (id == "fchance") return emit(PX_FCHANCE, literalargument());
    if (id == "s") return emit(PX_VAR, POPVAR_S);
    if (id == "W") return emit(PX_VAR, POPVAR_W);
    if (id == "cold") return emit(PX_VAR, POPVAR_COLD);
    // A 'let' has to come before its first use in the table, as names are resolved while reading.
    auto v = vars.find(id);
    if (v == vars.end()) {
      rowerror(here(), "count", "unknown value '%s'", id.c_str());
      bad = true;
      return;
    }
    emit(PX_VAR, v->second);
  }

  // The minus applies to the next primary before any product is formed: "-2*3" gives 2, NEG, 3,
  // MUL. It calls itself, so several signs in a row are accepted.
  void unary() {
    skipblanks();
    if (*p == '-') {
      p++;
      unary();
      emit(PX_NEG);
      return;
    }
    primary();
  }

  // The operator is emitted right after its right operand, before the loop looks for another, so
  // equal ranks group from the left: "8/4*2" gives 8, 4, DIV, 2, MUL.
  void term() {
    unary();
    for (;;) {
      skipblanks();
      const char c = *p;
      if (c != '*' && c != '/' && c != '%') return;
      p++;
      unary();
      emit(c == '*' ? PX_MUL : c == '/' ? PX_DIV : PX_MOD);
    }
  }

  void sum() {
    term();
    for (;;) {
      skipblanks();
      const char c = *p;
      if (c != '+' && c != '-') return;
      p++;
      term();
      emit(c == '+' ? PX_ADD : PX_SUB);
    }
  }

  // The loosest level, and the one that brackets and arguments start from again. It takes at most
  // one comparison, so "a<b<c" stops at the second '<' and is refused as leftover text, while
  // "(a<b)<c" is accepted.
  void comparison() {
    sum();
    skipblanks();
    int32_t op = -1;
    // The two-character operators must be tried first, or "<=" would be read as '<' with a stray
    // '=' behind it.
    if (p[0] == '<' && p[1] == '=') op = PX_LE, p += 2;
    else if (p[0] == '>' && p[1] == '=') op = PX_GE, p += 2;
    else if (p[0] == '!' && p[1] == '=') op = PX_NE, p += 2;
    else if (p[0] == '<') op = PX_LT, p++;
    else if (p[0] == '>') op = PX_GT, p++;
    else if (p[0] == '=') op = PX_EQ, p++;
    if (op < 0) return;
    sum();
    emit(op);
  }

  // The depth a postfix expression reaches, so that the game's evaluator
  // never needs more than its fixed stack.
  bool fitsstack() const {
    int32_t depth = 0, most = 0;
    // Follows the stack height token by token. For "max(1, rnd(6)+2)" the tokens 1, 6, RND, 2,
    // ADD, MAX give the heights 1, 2, 2, 3, 2, 1, so the expression needs 3.
    for (const popexpr &t : tokens) {
      switch (t.op) {
        case PX_NUM:
        case PX_VAR:
        case PX_RAW:
        case PX_LANDNEAR:
        case PX_SOCIETY:
        case PX_PRESET:
        case PX_LAST:
        case PX_SURROUNDINGS:
        case PX_MAGMANEAR:
        case PX_FCHANCE: depth++; break;
        case PX_NEG:
        case PX_RND:
        case PX_ROLLDIE:
        case PX_ROLLDIEOPEN:
        case PX_PCT: break;
        // Everything not listed counts as taking two values and leaving one. A new operation that
        // pushes a value or works on a single one must be added to the cases above, or the height
        // comes out too low.
        default: depth--; break;
      }
      most = std::max(most, depth);
    }
    return most <= POPSTACK;
  }

  // An expression filling the whole text: its first token, -1 after an error.
  int32_t expression(const std::string &text) {
    // p points into the caller's text and is valid only during this call.
    p = text.c_str();
    bad = false;
    tokens.clear();
    // "N%" alone is the chance test rnd(100) < N.
    size_t digitsend = 0;
    while (digitsend < text.size() && isdigit(static_cast<unsigned char>(text[digitsend]))) digitsend++;
    // This needs its own path because term reads '%' as a remainder and would ask for a right
    // operand. "35%" becomes 35, PCT; p is then moved to the end so that the check for leftover
    // text passes.
    if (digitsend > 0 && digitsend + 1 == text.size() && text.back() == '%') {
      emit(PX_NUM, atoi(text.c_str()));
      emit(PX_PCT);
      p += text.size();
    } else {
      comparison();
    }
    // An empty text doesn't get this far unharmed, as primary has already asked for a value. A
    // statement that passes its text here therefore can't leave the expression out.
    skipblanks();
    if (!bad && *p != 0) fail("count", "unexpected text after the expression");
    if (!bad && !fitsstack()) fail("count", "expression too deep");
    if (bad) return -1;
    const int32_t first = static_cast<int32_t>(out.exprs.size());
    // Only a faultless expression is copied. PX_END closes it, so a step needs to keep nothing but
    // the index of the first token.
    out.exprs.insert(out.exprs.end(), tokens.begin(), tokens.end());
    out.exprs.push_back({PX_END, 0});
    return first;
  }

  // --- Names ---------------------------------------------------------------

  bool skippedbymn2n(size_t m, bool skipgrowing) const {
    auto ability = [&](size_t row, int32_t id) {
      for (const fxpair &fx : monsters[row].m.fx) {
        // An id of 0 ends the list of abilities early.
        if (fx.id == 0) break;
        if (fx.id == id) return fx.value;
      }
      return 0;
    };
    if (skipgrowing && ability(m, FX_GROWHP) != 0) return true;
    if (m >= 1 && ability(m - 1, FX_LOOKSLIKE) == 1) return true;
    return m >= 2 && ability(m - 2, FX_LOOKSLIKE) == 2;
  }

  // The templates the game's lookup finds for a name, as it counts them.
  int32_t matches(const std::string &name) const {
    // Templates with FX_GROWHP count only if the first pass, which leaves them out, finds nothing.
    // The two kinds are never added together, which matters for the ranks allowed by checkname.
    for (bool skipgrowing : {true, false}) {
      int32_t count = 0;
      for (size_t m = 0; m < monsters.size(); m++)
        if (strcasecmp(monsters[m].m.name, name.c_str()) == 0 && !skippedbymn2n(m, skipgrowing)) count++;
      if (count > 0) return count;
    }
    return 0;
  }

  // A template name, with an optional rank "N:" or "NN:".
  bool checkname(const std::string &full, const char *field) {
    // writepopulation prints names between quotes without escaping, so a quote or a backslash
    // would change or break the generated source.
    if (full.empty() || full.find('"') != std::string::npos || full.find('\\') != std::string::npos) {
      rowerror(here(), field, "bad template name '%s'", full.c_str());
      return false;
    }
    std::string name = full;
    int32_t rank = -1;
    const size_t colon = full.find(':');
    // A colon counts as a rank mark only after one or two digits; otherwise it stays part of the
    // name.
    if (colon == 1 || colon == 2) {
      bool number = true;
      for (size_t i = 0; i < colon; i++) number = number && isdigit(static_cast<unsigned char>(full[i]));
      if (number) {
        rank = atoi(full.substr(0, colon).c_str());
        name = full.substr(colon + 1);
      }
    }
    int32_t count = matches(name);
    // These two names are accepted under a second spelling, and only when no template bears the
    // name as written. The step still stores the name from the text.
    if (count == 0 && strcmp(name.c_str(), "Golden Wizard") == 0) count = matches("Wizard of the Golden Dawn");
    if (count == 0 && strcmp(name.c_str(), "Master Arch Wizard") == 0)
      count = matches("Arch Wizard of the Golden Dawn");
    if (count == 0) {
      rowerror(here(), field, "no monster called '%s'", name.c_str());
      return false;
    }
    // Ranks start at 0. With two matching templates "0:" and "1:" pass and "2:" is refused;
    // without a rank the value is -1, which always passes.
    if (rank >= count) {
      rowerror(here(), field, "'%s' has no rank %d (%d templates)", name.c_str(), rank, count);
      return false;
    }
    return true;
  }

  // A population string as the placement of strings reads it: items joined
  // by " & ", each an optional count and '*' before a template name.
  bool checkpopstr(const std::string &text) {
    if (text.empty()) {
      rowerror(here(), "string", "empty population string");
      return false;
    }
    bool ok = true;
    size_t at = 0;
    // Goes on after a bad item so that the others in the string are checked too. "3*A & 2d6*B" is
    // cut into "3*A" and "2d6*B", and each is then split at its first '*'.
    for (;;) {
      const size_t end = text.find(" & ", at);
      const std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const size_t star = item.find('*');
      std::string name = item;
      if (star != std::string::npos) {
        const std::string count = item.substr(0, star);
        name = item.substr(star + 1);
        if (!countform(count)) {
          rowerror(here(), "string", "unknown count '%s' in '%s'", count.c_str(), text.c_str());
          ok = false;
        }
      }
      if (!checkname(name, "string")) ok = false;
      if (end == std::string::npos) break;
      at = end + 3;
    }
    return ok;
  }

  // The accepted counts are "c", one or two digits, and dice with a single digit before the 'd'.
  // After it come one or two digits, or one digit with a bonus. "2d12", "2d6-1" and "2d6+10" pass;
  // "10d6", "2d10+1" and "2d6-10" don't.
  static bool countform(const std::string &t) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (t == "c") return true;
    if (t.size() == 1 || t.size() == 2) return digit(t[0]) && (t.size() == 1 || digit(t[1]));
    const size_t len = t.size();
    if (len < 3 || len > 6 || (t[1] != 'd' && t[1] != 'D') || !digit(t[0]) || !digit(t[2])) return false;
    if (len == 3) return true;
    if (len == 4) return digit(t[3]);
    return (t[3] == '+' || (t[3] == '-' && len == 5)) && digit(t[4]) && (len == 5 || digit(t[5]));
  }

  // --- Statements ----------------------------------------------------------

  int32_t addstep(int32_t op, int32_t arg = 0, int32_t expr = -1, const std::string &text = "") {
    out.steps.push_back({op, arg, expr, -1, nullptr});
    out.texts.push_back(text);
    return static_cast<int32_t>(out.steps.size()) - 1;
  }
  // The index the next step will get. As a jump target it means "whatever is written next", so
  // patch the jump before adding that step.
  int32_t here_step() const { return static_cast<int32_t>(out.steps.size()); }

  // Ends the current body, row or after part with PS_END, without which its steps would run on
  // into the next one. When nothing is open it does nothing, so it can be called at every
  // boundary.
  void closesteps() {
    if (!open) return;
    if (!blocks.empty()) {
      rowerror(here(), "statement", "'if' without 'end'");
      // Forgotten, so that a missing 'end' doesn't spill into the next row or table.
      blocks.clear();
    }
    addstep(PS_END);
    open = false;
  }

  // A quoted text at the start of rest; the text after it in rest.
  bool quoted(std::string &rest, std::string &text, const char *field) {
    if (rest.empty() || rest[0] != '"') {
      rowerror(here(), field, "a quoted name expected");
      return false;
    }
    const size_t close = rest.find('"', 1);
    if (close == std::string::npos) {
      rowerror(here(), field, "the quote is not closed");
      return false;
    }
    text = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return true;
  }

  // The owner written after a keyword as "@N"; PL_INDEPENDENTS without one.
  bool owner(const std::string &suffix, int32_t &slot) {
    slot = 24;
    if (suffix.empty()) return true;
    int64_t v = 0;
    if (suffix[0] != '@' || !fieldint(here(), suffix.substr(1), "owner", 0, 31, v)) {
      if (suffix[0] != '@') rowerror(here(), "owner", "'@' and a slot expected");
      return false;
    }
    slot = static_cast<int32_t>(v);
    return true;
  }

  // Keeps steps from being written where no table or row would lead to them. After a sized table's
  // heading nothing is open until 'row' or 'after'.
  bool needsteps(const char *what) {
    if (table < 0) {
      rowerror(here(), "statement", "'%s' outside a table", what);
      return false;
    }
    if (!open) {
      rowerror(here(), "statement", "'%s' belongs to no row", what);
      return false;
    }
    return true;
  }

  // The step's arg stays -1 until finishpopulation finds the table.
  void addref(int32_t step, const std::string &name) { refs.push_back({step, -1, name, file, line}); }

  // "table NAME" has one body that starts at once; "table NAME SIZE" draws a value from 0 to
  // SIZE-1 and keeps its steps in rows. A size of 0 in the output marks the first kind.
  void newtable(const std::string &rest) {
    closesteps();
    std::istringstream in(rest);
    std::string name, size;
    in >> name >> size;
    if (name.empty() || !isalpha(static_cast<unsigned char>(name[0]))) {
      rowerror(here(), "table", "a table name expected");
      table = -1;
      return;
    }
    for (const std::string &n : out.names)
      if (n == name) rowerror(here(), "table", "table '%s' given twice", name.c_str());
    int64_t k = 0;
    if (!size.empty() && !fieldint(here(), size, "size", 2, 100000, k)) k = 0;
    vars.clear();
    table = static_cast<int32_t>(out.tables.size());
    tableline = line;
    // Rows are appended only to the table being read, so firstrow and a count are enough to
    // describe them.
    out.tables.push_back({nullptr, static_cast<int32_t>(k), -1, static_cast<int32_t>(out.rows.size()), 0, -1});
    out.names.push_back(name);
    inrow = false;
    if (k == 0) {
      out.tables.back().body = here_step();
      open = true;
    }
  }

  void newrow(const std::string &rest) {
    if (table < 0) return rowerror(here(), "row", "'row' outside a table");
    // The reference stays valid through closesteps, which adds steps but no tables.
    poptable &t = out.tables[table];
    if (t.size == 0) return rowerror(here(), "row", "table '%s' draws no row", out.names[table].c_str());
    if (t.after >= 0) return rowerror(here(), "row", "a row after 'after'");
    // Must come before here_step below, since it may append the PS_END of the previous row; the
    // new row would otherwise start on that step.
    closesteps();
    int64_t lo = 0, hi = 0;
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) {
      if (!fieldint(here(), rest, "row", 0, t.size - 1, lo)) return;
      // The lower bound is passed as the minimum for the upper one, so "5-3" is refused. Both
      // bounds stay below the table's size, which checkcoverage relies on when it uses them as
      // indices.
      hi = lo;
    } else if (!fieldint(here(), rest.substr(0, dash), "row", 0, t.size - 1, lo) ||
               !fieldint(here(), rest.substr(dash + 1), "row", lo, t.size - 1, hi)) {
      return;
    }
    out.rows.push_back({static_cast<int32_t>(lo), static_cast<int32_t>(hi), here_step()});
    t.rows++;
    inrow = true;
    open = true;
  }

  // These steps are kept apart from the rows. newrow refuses rows once this part has begun.
  void after() {
    if (table < 0 || out.tables[table].size == 0) return rowerror(here(), "statement", "'after' outside a table of rows");
    closesteps();
    out.tables[table].after = here_step();
    open = true;
  }

  // The rows of the table just ended must name each value of its draw once.
  void checkcoverage() {
    if (table < 0 || out.tables[table].size == 0) return;
    const poptable &t = out.tables[table];
    std::vector<int32_t> hits(t.size, 0);
    for (int32_t r = t.firstrow; r < t.firstrow + t.rows; r++)
      for (int32_t v = out.rows[r].lo; v <= out.rows[r].hi; v++) hits[v]++;
    // Uses the line of the table's heading, because by now the parser stands on a later line or at
    // the end of the text.
    const tablerow at{file, tableline, {}};
    for (int32_t v = 0; v < t.size; v++) {
      if (hits[v] == 0) rowerror(at, "rows", "table '%s': value %d has no row", out.names[table].c_str(), v);
      if (hits[v] > 1) rowerror(at, "rows", "table '%s': value %d has %d rows", out.names[table].c_str(), v, hits[v]);
    }
  }

  // The first word picks the statement, with an "@N" suffix cut off it. The words that open or
  // close a part come first, as they are valid with no steps open; the rest must pass needsteps.
  void statement(const std::string &lineText) {
    std::string word = lineText.substr(0, lineText.find(' '));
    std::string rest = word.size() < lineText.size() ? lineText.substr(word.size() + 1) : "";
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::string suffix;
    const size_t at = word.find('@');
    if (at != std::string::npos) {
      suffix = word.substr(at);
      word = word.substr(0, at);
    }
    if (word == "table") {
      // Has to run before newtable, which moves table on to the new one.
      checkcoverage();
      return newtable(rest);
    }
    if (word == "row") return newrow(rest);
    if (word == "after") return after();
    if (word == "terrain") return terrains(rest);
    if (!needsteps(word.c_str())) return;
    int32_t slot = 24;
    const bool owned = word == "place" || word == "commander" || word == "str" || word == "lord";
    if (owned && !owner(suffix, slot)) return;
    if (!owned && !suffix.empty())
      return rowerror(here(), "owner", "'%s' takes no owner", word.c_str());
    if (word == "place") {
      std::string name;
      if (!quoted(rest, name, "name")) return;
      // The name and the count are both checked before deciding, so a line wrong in both reports
      // both.
      const bool named = checkname(name, "name");
      const int32_t e = expression(rest);
      if (named && e >= 0) addstep(PS_PLACE, slot, e, name);
    } else if (word == "commander") {
      std::string name;
      if (!quoted(rest, name, "name")) return;
      if (!rest.empty()) return rowerror(here(), "count", "a commander takes no count");
      if (checkname(name, "name")) addstep(PS_PLACE, slot, -1, name);
    } else if (word == "lord" || word == "follow") {
      std::string name;
      if (!quoted(rest, name, "name")) return;
      if (word == "lord" && !rest.empty()) return rowerror(here(), "count", "a lord takes no count");
      const bool named = checkname(name, "name");
      const int32_t e = word == "lord" ? -1 : expression(rest);
      if (named && (word == "lord" || e >= 0)) addstep(word == "lord" ? PS_LORD : PS_FOLLOW, slot, e, name);
    } else if (word == "ench") {
      // "ench TYPE "Ritual" CASTER": the ritual is looked up by name when the
      // enchantment is made, so a rules set without it still gets one.
      const std::string type = rest.substr(0, rest.find(' '));
      rest = type.size() < rest.size() ? rest.substr(type.size() + 1) : "";
      int64_t t = 0;
      if (!fieldint(here(), type, "enchantment", 1, 1000, t)) return;
      std::string ritual;
      if (!quoted(rest, ritual, "ritual")) return;
      const int32_t e = expression(rest);
      if (e >= 0) addstep(PS_ENCH, static_cast<int32_t>(t), e, ritual);
    } else if (word == "treasure") {
      const std::string rarity = rest.substr(0, rest.find(' '));
      const std::string count = rarity.size() < rest.size() ? rest.substr(rarity.size() + 1) : "";
      int64_t r = 0;
      if (!fieldint(here(), rarity, "treasure", 0, 100, r)) return;
      const int32_t e = expression(count);
      if (e >= 0) addstep(PS_TREASURE, static_cast<int32_t>(r), e);
    } else if (word == "str") {
      std::string text;
      if (!quoted(rest, text, "string")) return;
      const bool ok = checkpopstr(text);
      const int32_t e = expression(rest);
      if (ok && e >= 0) addstep(PS_STR, slot, e, text);
    } else if (word == "if") {
      // For if, elif, else, end with one step in each part, the steps are 0 IF, 1, 2 JUMP, 3 IF,
      // 4, 5 JUMP, 6. The test at 0 goes to 3 when false, the test at 3 goes to 6, and the jumps
      // at 2 and 5 go to 7, the step after the block. The PS_IF is added even when its expression
      // failed, so that the matching 'end' still finds its block.
      const int32_t e = expression(rest);
      blocks.push_back({{}, addstep(PS_IF, 0, e), false});
    } else if (word == "elif" || word == "else") {
      if (blocks.empty() || blocks.back().sawelse) return rowerror(here(), "statement", "'%s' without 'if'", word.c_str());
      blockmark &b = blocks.back();
      // The jump ends the branch before this one. It must be added before the false branch is
      // placed, or a failed test would land on the jump and leave the block.
      b.exits.push_back(addstep(PS_JUMP));
      out.steps[b.pendingif].jump = here_step();
      b.pendingif = -1;
      if (word == "elif") b.pendingif = addstep(PS_IF, 0, expression(rest));
      else b.sawelse = true;
    } else if (word == "end") {
      if (blocks.empty()) return rowerror(here(), "statement", "'end' without 'if'");
      blockmark b = blocks.back();
      blocks.pop_back();
      if (b.pendingif >= 0) out.steps[b.pendingif].jump = here_step();
      // A target may lie just past the last step so far; closesteps then puts PS_END there.
      for (int32_t j : b.exits) out.steps[j].jump = here_step();
    } else if (word == "let") {
      const std::string name = rest.substr(0, rest.find(' '));
      const std::string value = name.size() < rest.size() ? rest.substr(name.size() + 1) : "";
      // A name starts with a small letter and holds only letters and digits.
      bool plain = !name.empty() && islower(static_cast<unsigned char>(name[0]));
      for (char c : name) plain = plain && isalnum(static_cast<unsigned char>(c));
      if (!plain || name == "cold" || name == "raw")
        return rowerror(here(), "statement", "bad value name '%s'", name.c_str());
      // Read before the name is entered, so the first 'let' of a name can't use its own value,
      // while a later one can.
      const int32_t e = expression(value);
      if (name == "s") {
        addstep(PS_LET, POPVAR_S, e);
        return;
      }
      // A name given again in the same table keeps its variable. New ones are numbered upwards
      // from POPVAR_FIRSTLET, and the limit is POPVARS.
      if (!vars.count(name)) {
        const int32_t next = POPVAR_FIRSTLET + static_cast<int32_t>(vars.size());
        if (next >= POPVARS) return rowerror(here(), "statement", "more than %d values", POPVARS - POPVAR_FIRSTLET);
        vars[name] = next;
      }
      addstep(PS_LET, vars[name], e);
    } else if (word == "item") {
      std::istringstream in(rest);
      std::string chance, rarity;
      in >> chance >> rarity;
      int64_t c = 0;
      if (chance.size() < 2 || chance.back() != '%' ||
          !fieldint(here(), chance.substr(0, chance.size() - 1), "item", 0, 100, c))
        return rowerror(here(), "item", "'N%%' and a rarity percentage expected");
      addstep(PS_ITEM, static_cast<int32_t>(c), expression(rarity));
    } else if (word == "call" || word == "pick") {
      const std::string name = rest.substr(0, rest.find(' '));
      const std::string value = name.size() < rest.size() ? rest.substr(name.size() + 1) : "";
      addref(addstep(word == "call" ? PS_CALL : PS_PICK, -1, expression(value), name), name);
    } else if (word == "floor") {
      addstep(PS_FLOOR, 0, expression(rest));
    } else if (word == "chop") {
      // A radius in squares with at most one decimal, kept in tenths.
      int32_t tenths = 0, digits = 0;
      size_t i = 0;
      // "1.5" gives 1, then 10, then 15; "12" gives 120. At most three digits may stand before the
      // point, and one must. "1.25" is refused because a character is left over.
      for (; i < rest.size() && isdigit(static_cast<unsigned char>(rest[i])) && digits < 3; i++, digits++)
        tenths = tenths * 10 + (rest[i] - '0');
      tenths *= 10;
      if (i + 1 < rest.size() && rest[i] == '.' && isdigit(static_cast<unsigned char>(rest[i + 1]))) {
        tenths += rest[i + 1] - '0';
        i += 2;
      }
      if (digits == 0 || i != rest.size()) return rowerror(here(), "chop", "a radius such as 1.5 expected");
      addstep(PS_CHOP, tenths);
    } else if (word == "fungus") {
      addstep(PS_FUNGUS, 0, expression(rest));
    } else if (word == "proc") {
      int32_t id = -1;
      // The position in POPPROCNAMES becomes the step's arg, so that list and the PP_ numbers must
      // keep the same order.
      for (int32_t i = 0; i < PP_COUNT; i++)
        if (rest == POPPROCNAMES[i]) id = i;
      if (id < 0) return rowerror(here(), "statement", "no procedure called '%s'", rest.c_str());
      addstep(PS_PROC, id);
    } else if (word == "hold" || word == "release") {
      if (!rest.empty()) return rowerror(here(), "statement", "'%s' takes nothing", word.c_str());
      addstep(word == "hold" ? PS_HOLD : PS_RELEASE);
    } else if (word == "give") {
      std::string name;
      if (!quoted(rest, name, "item")) return;
      if (!rest.empty()) return rowerror(here(), "item", "nothing may follow the item's name");
      bool known = false;
      // The caller must have filled out.itemnames before parsing, or every 'give' is refused. Case
      // doesn't matter.
      for (const std::string &n : out.itemnames) known = known || strcasecmp(n.c_str(), name.c_str()) == 0;
      if (!known) return rowerror(here(), "item", "no item called '%s'", name.c_str());
      addstep(PS_GIVE, 0, -1, name);
    } else if (word == "news") {
      std::string text;
      if (!quoted(rest, text, "news")) return;
      if (!rest.empty()) return rowerror(here(), "news", "nothing may follow the text");
      // A backslash would start an escape in the generated source, where the text is printed as it
      // stands. A quote can't occur here, since it would have ended the text.
      if (text.empty() || text.find('\\') != std::string::npos)
        return rowerror(here(), "news", "an empty text or a backslash");
      addstep(PS_NEWS, 0, -1, text);
    } else {
      rowerror(here(), "statement", "unknown statement '%s'", word.c_str());
    }
  }

  // "terrain N [N ...] TABLE": the walk hands those terrains to the table.
  void terrains(const std::string &rest) {
    // Both calls still need the table being read, so table is reset only after them. From here on
    // steps are refused until the next table line.
    closesteps();
    checkcoverage();
    table = -1;
    std::istringstream in(rest);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 2) return rowerror(here(), "terrain", "terrain numbers and a table expected");
    for (size_t i = 0; i + 1 < words.size(); i++) {
      int64_t t = 0;
      // A bad number is reported and left out, while the others on the line still get their case.
      if (!fieldint(here(), words[i], "terrain", 0, POPMAXTERRAIN, t)) continue;
      for (const popcase &c : out.cases)
        if (c.terrain == t) rowerror(here(), "terrain", "terrain %d has a case already", static_cast<int>(t));
      refs.push_back({-1, static_cast<int32_t>(out.cases.size()), words.back(), file, line});
      out.cases.push_back({static_cast<int32_t>(t), -1});
    }
  }

  // Each line is one statement; nothing continues on the next line, and the quote state starts
  // afresh with each.
  void run(const std::string &text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      line++;
      // Comments run from a '#' outside quotes.
      bool inquote = false;
      size_t cut = raw.size();
      for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '"') inquote = !inquote;
        if (raw[i] == '#' && !inquote) {
          cut = i;
          break;
        }
      }
      std::string s = raw.substr(0, cut);
      // The files are opened in binary mode, so the '\r' of a Windows line end is still there and
      // is turned into a blank here. The statements then need to know only one kind of blank.
      for (char &c : s)
        if (c == '\t' || c == '\r') c = ' ';
      while (!s.empty() && s.back() == ' ') s.pop_back();
      size_t lead = 0;
      while (lead < s.size() && s[lead] == ' ') lead++;
      s = s.substr(lead);
      if (!s.empty()) statement(s);
    }
    // The last table has no following line to close it and check its rows.
    closesteps();
    checkcoverage();
  }
};

}  // namespace

void parsepopulation(const char *file, const std::string &text, const std::vector<monsterrow> &monsters,
                     popdata &out) {
  parser ps(file, monsters, out);
  ps.run(text);
}

// Names are compared exactly, with case. A name that isn't found is reported and its index stays
// at -1.
void finishpopulation(popdata &out) {
  for (const tableref &r : refs) {
    int32_t found = -1;
    for (size_t t = 0; t < out.names.size(); t++)
      if (out.names[t] == r.name) found = static_cast<int32_t>(t);
    const tablerow at{r.file.c_str(), r.line, {}};
    if (found < 0) {
      rowerror(at, "table", "no table called '%s'", r.name.c_str());
      continue;
    }
    // A step of -1 marks a reference from a terrain line, where index says which case to fill.
    if (r.step < 0) {
      out.cases[r.index].table = found;
    } else {
      popstep &st = out.steps[r.step];
      // 'pick' needs a table with rows, while 'call' accepts either kind.
      if (st.op == PS_PICK && out.tables[found].size == 0)
        rowerror(at, "table", "table '%s' has no rows to pick", r.name.c_str());
      st.arg = found;
    }
  }
  refs.clear();
}

// False means only that the folder could not be opened. Mistakes inside the files, and files that
// can't be read, are reported but still give true.
bool loadpopulation(const std::string &dir, const std::vector<monsterrow> &monsters, popdata &out) {
  const std::string folder = dir + "/population";
  DIR *d = opendir(folder.c_str());
  if (!d) {
    fileerror("population", "cannot open the folder '%s'", folder.c_str());
    return false;
  }
  std::vector<std::string> files;
  while (dirent *e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) files.push_back(n);
  }
  closedir(d);
  // readdir returns names in no fixed order. Sorting keeps the indices, and with them the
  // generated tables, the same from run to run.
  std::sort(files.begin(), files.end());
  // The names stay alive for the messages of finishpopulation.
  static std::list<std::string> shown;
  for (const std::string &n : files) {
    std::ifstream in(folder + "/" + n, std::ios::binary);
    if (!in) {
      fileerror(n.c_str(), "cannot be read");
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    shown.push_back("population/" + n);
    parsepopulation(shown.back().c_str(), text.str(), monsters, out);
  }
  finishpopulation(out);
  return true;
}

// Prints the arrays in the order of their fields, so the braces must match the structs in
// poptables.h. Each array is closed by an extra entry, which also keeps it from being empty; the
// two counts leave that entry out. Indices are printed unchanged, so the entries must keep their
// order.
void writepopulation(FILE *f, const popdata &d) {
  fprintf(f, "#include \"population/poptables.h\"\n\nconst popexpr popexprs[] = {\n");
  for (const popexpr &e : d.exprs) fprintf(f, "    {%d, %d},\n", e.op, e.value);
  fprintf(f, "    {%d, 0}};\n\nconst popstep popsteps[] = {\n", PX_END);
  for (size_t i = 0; i < d.steps.size(); i++) {
    const popstep &s = d.steps[i];
    // A step without text gets nullptr, not an empty string.
    if (d.texts[i].empty()) fprintf(f, "    {%d, %d, %d, %d, nullptr},\n", s.op, s.arg, s.expr, s.jump);
    else fprintf(f, "    {%d, %d, %d, %d, \"%s\"},\n", s.op, s.arg, s.expr, s.jump, d.texts[i].c_str());
  }
  fprintf(f, "    {%d, 0, -1, -1, nullptr}};\n\nconst poprow poprows[] = {\n", PS_END);
  for (const poprow &r : d.rows) fprintf(f, "    {%d, %d, %d},\n", r.lo, r.hi, r.first);
  fprintf(f, "    {-1, -1, -1}};\n\nconst poptable poptabs[] = {\n");
  for (size_t i = 0; i < d.tables.size(); i++) {
    const poptable &t = d.tables[i];
    fprintf(f, "    {\"%s\", %d, %d, %d, %d, %d},\n", d.names[i].c_str(), t.size, t.body, t.firstrow, t.rows, t.after);
  }
  fprintf(f, "    {\"end\", 0, -1, 0, 0, -1}};\nconst int32_t poptabcount = %d;\n\nconst popcase popcases[] = {\n",
          static_cast<int>(d.tables.size()));
  for (const popcase &c : d.cases) fprintf(f, "    {%d, %d},\n", c.terrain, c.table);
  fprintf(f, "    {-1, -1}};\nconst int32_t popcasecount = %d;\n", static_cast<int>(d.cases.size()));
}
