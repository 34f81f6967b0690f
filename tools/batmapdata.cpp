/*
 * Turns the text sources of the battle maps into compiled maps and those into the bytes of the
 * game's map files. loadbatmapsources feeds each text to compilebatmap, which reads it line by
 * line: directive notes width, ground keys, pieces and marks in a sourcestate, and finish applies
 * them once the whole text is known. That delay lets a source give its lines in nearly any order.
 * Problems do not stop the work at once; they add to the shared counter tableerrors, and a
 * function tells its success by comparing the counter with its value at the start.
 */
#include "batmapdata.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "content/batmap.h"
#include "tabletext.h"

namespace {

// The maps that need a wider field than the narrowest battlefield.
struct widemap {
  // Compared with the source's file name without ".txt", so renaming a source of this list also
  // changes the width it must have.
  const char *name;
  int32_t width;
};
constexpr widemap widemaps[] = {{"towerbridge", 40}, {"corkscrewtowers", 50}, {"jerusalem", 70}};

// Strips blanks, tabs and carriage returns from both ends; a text of nothing else gives an empty
// string.
std::string trimmed(const std::string &s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// A line's words, and the rest of the line after the first n words.
std::vector<std::string> words(const std::string &s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
// Keeps the blanks inside the rest, which words() would lose: after("piece 4 7 Stone Wall", 3)
// gives "Stone Wall". Empty when the line has no more than n words.
std::string after(const std::string &s, size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n; i++) {
    at = s.find_first_not_of(" \t", at);
    at = s.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  return trimmed(s.substr(at));
}

// "a" or "a-b", both within [lo, hi] and a <= b.
bool span(const tablerow &row, const std::string &text, const char *field, int64_t lo, int64_t hi, int32_t &a,
          int32_t &b) {
  // The search starts at the second character, so a leading minus is read as a sign and not as the
  // dash of a range. "3-9" splits into 3 and 9; "7" has no dash and gives 7 for both ends.
  const size_t dash = text.find('-', 1);
  int64_t x = 0, y = 0;
  if (!fieldint(row, text.substr(0, dash), field, lo, hi, x)) return false;
  y = x;
  if (dash != std::string::npos && !fieldint(row, text.substr(dash + 1), field, lo, hi, y)) return false;
  // Callers loop from a to b, so a reversed range would silently place nothing; it is refused
  // instead.
  if (y < x) {
    rowerror(row, field, "'%s' runs backwards", text.c_str());
    return false;
  }
  a = static_cast<int32_t>(x);
  b = static_cast<int32_t>(y);
  return true;
}

// Appends the lowest byte first, whatever the machine's own byte order: 0x1234 in 2 bytes becomes
// 34 12. Higher bytes beyond the count are dropped.
void put(std::vector<uint8_t> &b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

// What the lines of a source have set so far.
struct sourcestate {
  const char *file;
  // Width 0 means that no width line was accepted yet; widthline is kept for messages about the
  // width.
  int32_t width = 0, widthline = 0;
  // The ground class of each character, indexed by its unsigned value; -1 means none. The struct
  // does not set it, so compilebatmap has to fill it before the first line is read.
  int32_t keys[256];
  int32_t rowsread = -1;  // -1 before "rows", then the rows read
  std::vector<std::string> rows;
  // Runs parallel to rows: the source line of each row, for messages.
  std::vector<int32_t> rowlines;
  // A piece or mark line held back until the width is known. `what` is the template name, or the
  // mark keywords in one string.
  struct pending {
    int32_t line, c1, c2, r1, r2;
    std::string what;
    bool piece;
  };
  std::vector<pending> placed;
};

// Handles one line that is not a row of ground. The line must hold at least one word, which
// compilebatmap ensures by skipping empty ones.
void directive(sourcestate &st, const tablerow &row, const std::string &line,
               const std::vector<monsterrow> &monsters) {
  const std::vector<std::string> w = words(line);
  if (w[0] == "width") {
    int64_t v = 0;
    if (w.size() != 2) rowerror(row, "width", "one number expected");
    else if (fieldint(row, w[1], "width", 1, BATMAPSRCMAXWIDTH, v)) {
      st.width = static_cast<int32_t>(v);
      st.widthline = row.line;
    }
  } else if (w[0] == "ground") {
    int64_t v = 0;
    // The key is a single byte, because each byte of a row stands for one cell.
    if (w.size() < 3 || w[1].size() != 1) rowerror(row, "ground", "a character and a ground class expected");
    else if (fieldint(row, w[2], "ground", 0, BATMAPMAXGROUND, v)) st.keys[static_cast<uint8_t>(w[1][0])] = static_cast<int32_t>(v);
  } else if (w[0] == "rows") {
    // Only one block is allowed. Setting 0 here makes compilebatmap take the following lines as
    // ground until all rows are in.
    if (st.rowsread >= 0) rowerror(row, "rows", "a second block of rows");
    else st.rowsread = 0;
  } else if (w[0] == "piece" || w[0] == "mark") {
    const bool piece = w[0] == "piece";
    const char *field = piece ? "piece" : "mark";
    sourcestate::pending p{row.line, 0, 0, 0, 0, after(line, 3), piece};
    if (w.size() < 4) {
      rowerror(row, field, "column, row and %s expected", piece ? "a template name" : "a mark keyword");
      return;
    }
    // The width may still be unknown here, so columns are checked against the widest field; finish
    // checks them against the real width.
    if (!span(row, w[1], "column", 0, BATMAPSRCMAXWIDTH - 1, p.c1, p.c2) ||
        !span(row, w[2], "row", 0, BATMAPSRCROWS - 1, p.r1, p.r2))
      return;
    if (piece && batmaptemplate(monsters, p.what) < 0) {
      rowerror(row, "piece", "unknown template '%s'", p.what.c_str());
      return;
    }
    // All keywords are checked before the line is stored, so one unknown word drops the whole line
    // and finish meets known marks only.
    if (!piece)
      for (size_t i = 3; i < w.size(); i++)
        if (std::none_of(std::begin(batmapmarks), std::end(batmapmarks),
                         [&](const batmapmark &m) { return w[i] == m.name; })) {
          rowerror(row, "mark", "unknown mark '%s'", w[i].c_str());
          return;
        }
    st.placed.push_back(p);
  } else {
    rowerror(row, "line", "unknown keyword '%s'", w[0].c_str());
  }
}

// The template's footprint on the field, as its picture is drawn.
void footprint(const std::vector<monsterrow> &monsters, int32_t mnr, int32_t &w, int32_t &h) {
  w = std::max(1, monsters[static_cast<size_t>(mnr)].bodyw);
  h = std::max(1, monsters[static_cast<size_t>(mnr)].bodyh);
}

// Ground from the rows, then the pieces and marks onto the compiled map;
// false after any problem.
bool finish(sourcestate &st, const std::vector<monsterrow> &monsters, batmapsrc &out) {
  const int32_t before = tableerrors;
  tablerow whole{st.file, st.widthline, {}};
  // Without a width, or without the full number of rows, no cell can be placed, so both end the
  // work. Other problems are reported and the checks go on, to show as many as possible in one
  // run.
  if (st.width == 0) {
    fileerror(st.file, "width: missing");
    return false;
  }
  const int32_t least = batmapleastwidth(out.name);
  if (st.width < least) rowerror(whole, "width", "%d columns; the map needs at least %d", st.width, least);
  if (static_cast<int32_t>(st.rows.size()) != BATMAPSRCROWS) {
    fileerror(st.file, "rows: %d rows of ground, expected %d", static_cast<int>(st.rows.size()), BATMAPSRCROWS);
    return false;
  }
  out.width = st.width;
  out.ground.assign(static_cast<size_t>(BATMAPSRCROWS * st.width), 0);
  out.marks.assign(out.ground.size(), 0);
  for (int32_t r = 0; r < BATMAPSRCROWS; r++) {
    const tablerow row{st.file, st.rowlines[r], {}};
    const std::string &text = st.rows[r];
    if (static_cast<int32_t>(text.size()) != st.width) {
      rowerror(row, "rows", "%d cells in the row, the width is %d", static_cast<int>(text.size()), st.width);
      continue;
    }
    for (int32_t c = 0; c < st.width; c++) {
      const int32_t g = st.keys[static_cast<uint8_t>(text[c])];
      if (g < 0) {
        rowerror(row, "rows", "column %d: '%c' is given no ground class", c, text[c]);
        // One message per row is enough; the rest of the row keeps ground class 0.
        break;
      }
      out.ground[r * st.width + c] = static_cast<int16_t>(g);
    }
  }
  // Each cell holds at most one piece, counting every cell of its footprint.
  std::vector<int32_t> taken(out.ground.size(), -1);
  for (const sourcestate::pending &p : st.placed) {
    const tablerow row{st.file, p.line, {}};
    const char *field = p.piece ? "piece" : "mark";
    // Testing c2 is enough, since span ensures that c1 is not larger.
    if (p.c2 >= st.width) {
      rowerror(row, field, "column %d is beyond the width %d", p.c2, st.width);
      continue;
    }
    if (!p.piece) {
      // The keywords of a line are joined into one set of bits and added to what the cells already
      // have, so marks of several lines add up.
      uint32_t bits = 0;
      for (const std::string &k : words(p.what))
        for (const batmapmark &m : batmapmarks)
          if (k == m.name) bits |= m.bits;
      for (int32_t r = p.r1; r <= p.r2; r++)
        for (int32_t c = p.c1; c <= p.c2; c++) out.marks[r * st.width + c] |= bits;
      continue;
    }
    const int32_t mnr = batmaptemplate(monsters, p.what);
    int32_t w = 1, h = 1;
    footprint(monsters, mnr, w, h);
    // Steps by the footprint, so a range is tiled with copies side by side. A piece 2 wide on
    // columns "4-8" stands at 4, 6 and 8, and the last copy covers column 9 as well.
    for (int32_t r = p.r1; r <= p.r2; r += h)
      for (int32_t c = p.c1; c <= p.c2; c += w) {
        // This test must come before the cells are looked up, or the index would run into the next
        // row or past the end of taken.
        if (c + w > st.width || r + h > BATMAPSRCROWS) {
          rowerror(row, "piece", "'%s' at %d,%d reaches beyond the map", p.what.c_str(), c, r);
          continue;
        }
        bool free = true;
        for (int32_t dr = 0; dr < h; dr++)
          for (int32_t dc = 0; dc < w; dc++)
            if (taken[(r + dr) * st.width + c + dc] >= 0) free = false;
        if (!free) {
          rowerror(row, "piece", "'%s' at %d,%d overlaps a piece of line %d", p.what.c_str(), c, r,
                   taken[r * st.width + c] >= 0 ? taken[r * st.width + c] : p.line);
          continue;
        }
        // Reserving the cells also makes later copies of the same line count as occupied ground.
        // The piece itself is stored once, by its top left cell.
        for (int32_t dr = 0; dr < h; dr++)
          for (int32_t dc = 0; dc < w; dc++) taken[(r + dr) * st.width + c + dc] = p.line;
        out.pieces.push_back({c, r, mnr});
      }
  }
  return tableerrors == before;
}

}  // namespace

// Names outside the list above get the narrowest battlefield.
int32_t batmapleastwidth(const std::string &name) {
  for (const widemap &m : widemaps)
    if (name == m.name) return m.width;
  return BATMAPSRCLEAST;
}

int32_t batmaptemplate(const std::vector<monsterrow> &monsters, const std::string &name) {
  int32_t index = 0;
  std::string plain = name;
  const size_t colon = name.find(':');
  // One or two digits before the first colon are a prefix; any other colon stays part of the name.
  // The limit also keeps std::stoi from overflowing.
  if (colon != std::string::npos && colon >= 1 && colon <= 2 &&
      name.find_first_not_of("0123456789") == colon) {
    index = std::stoi(name.substr(0, colon));
    plain = name.substr(colon + 1);
  }
  // The index counts down at each template of that name, and only there. For "2:Tree" the first
  // match lowers it to 1, the second to 0, and the third is returned. Capitals must agree.
  for (size_t i = 0; i < monsters.size(); i++)
    if (plain == monsters[i].m.name && index-- == 0) return static_cast<int32_t>(i);
  return -1;
}

bool compilebatmap(const char *file, const std::string &text, const std::vector<monsterrow> &monsters,
                   batmapsrc &out) {
  const int32_t before = tableerrors;
  sourcestate st;
  st.file = file;
  std::fill(std::begin(st.keys), std::end(st.keys), -1);
  std::string name = file;
  // "jerusalem.txt" becomes "jerusalem"; this name selects the least width and later names the
  // written file.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
  out = batmapsrc{};
  out.name = name;
  std::istringstream in(text);
  int32_t line = 0;
  for (std::string raw; std::getline(in, raw);) {
    line++;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const tablerow row{file, line, {}};
    // The rows of ground are taken as they stand, blanks and all.
    if (st.rowsread >= 0 && st.rowsread < BATMAPSRCROWS) {
      if (trimmed(raw).empty() || trimmed(raw)[0] == '#') continue;
      st.rows.push_back(trimmed(raw));
      st.rowlines.push_back(line);
      st.rowsread++;
      continue;
    }
    std::string content = trimmed(raw);
    // Outside the rows a '#' after a blank starts a comment.
    const size_t comment = content.find(" #");
    if (comment != std::string::npos) content = trimmed(content.substr(0, comment));
    if (content.empty() || content[0] == '#') continue;
    directive(st, row, content, monsters);
  }
  // finish counts only its own errors, so those from the lines before it are checked here as well.
  return finish(st, monsters, out) && tableerrors == before;
}

// Five header values of 4 bytes, 6 bytes per piece, a 2-byte end mark, 6 bytes per cell and a last
// 2-byte mark. A map of 40 by 20 cells without pieces takes 20 + 2 + 4800 + 2 = 4824 bytes.
std::vector<uint8_t> batmapfilebytes(const batmapsrc &map, int32_t tree) {
  std::vector<uint8_t> b;
  put(b, BATMAPMAGIC, 4);
  put(b, BATMAPFORMAT, 4);
  put(b, static_cast<uint32_t>(tree), 4);
  put(b, static_cast<uint32_t>(map.width), 4);
  put(b, BATMAPSRCROWS, 4);
  for (const batmappiece &p : map.pieces) {
    put(b, static_cast<uint32_t>(p.col), 2);
    put(b, static_cast<uint32_t>(p.row), 2);
    put(b, static_cast<uint32_t>(p.mnr), 2);
  }
  // The list of pieces has no count in front; this mark stands where the next column would and
  // ends it.
  put(b, BATMAPSTRUCTEND, 2);
  for (size_t i = 0; i < map.ground.size(); i++) {
    put(b, static_cast<uint16_t>(map.ground[i]), 2);
    put(b, map.marks[i], 4);
  }
  put(b, static_cast<uint16_t>(BATMAPEND), 2);
  return b;
}

bool loadbatmapsources(const std::string &dir, const std::vector<monsterrow> &monsters,
                       std::vector<batmapsrc> &out) {
  const std::string folder = dir + "/batmaps";
  DIR *d = opendir(folder.c_str());
  if (!d) {
    fileerror("batmaps", "cannot open the folder '%s'", folder.c_str());
    return false;
  }
  std::vector<std::string> files;
  while (dirent *e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) files.push_back(n);
  }
  closedir(d);
  // readdir returns names in no set order; sorting makes the output and the messages the same on
  // every machine.
  std::sort(files.begin(), files.end());
  const int32_t before = tableerrors;
  for (const std::string &n : files) {
    std::ifstream in(folder + "/" + n, std::ios::binary);
    if (!in) {
      fileerror(n.c_str(), "cannot be read");
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    batmapsrc map;
    // A source with problems is left out of the result, but the others are still compiled, so one
    // run reports the problems of all of them.
    if (compilebatmap(n.c_str(), text.str(), monsters, map)) out.push_back(map);
  }
  return tableerrors == before;
}
