/*
 * Turns the description dictionary into a flat list of key and text entries, finds texts in it by
 * key, and prints it as a C++ array. loaddescriptions cuts the input into lines and feeds them in
 * order to a descrreader, which holds a text back until the next key or the end of input closes
 * it. The order of entries carries the meaning: a key belongs to the first text after it, so keys
 * in a row share one text. A refused line is reported and reading goes on, so one run can show
 * several errors.
 */
#include "descrdata.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <strings.h>

#include "tabletext.h"

static const char *const DESCRFILE = "descriptions.txt";

static tablerow atline(int32_t line) { return tablerow{DESCRFILE, line, {}}; }

// Dropping '\r' lets files with CRLF line ends read like others. A line of blanks alone becomes
// empty and so parts paragraphs; tabs stay, for plaintext to refuse.
static std::string trimblanks(const std::string &text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\r')) a++;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\r')) b--;
  return text.substr(a, b - a);
}

// Printable ASCII and whole UTF-8 characters: the fonts draw them and the
// generated code holds them as they are. Tabs and other control bytes are
// refused, since the wrapping of texts does not know them.
static bool plaintext(const std::string &text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      i++;
      continue;
    }
    // Count of continuation bytes the lead byte calls for: 0xc3 gives 1, 0xe2 gives 2. Stray
    // continuation bytes, control bytes, 0x7f and leads that UTF-8 never uses give 0 and are
    // refused.
    const size_t more = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : 0;
    if (more == 0 || i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; k++)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// The lines of one text: lines in a row make a paragraph, joined by blanks;
// empty lines part paragraphs, which the game shows with an empty line
// between them.
static std::string jointext(const std::vector<std::string> &lines) {
  std::string text;
  bool gap = false;
  for (const std::string &line : lines) {
    if (line.empty()) {
      // Empty lines only set a flag, and the break is written with the next line, so none can lead
      // or trail: "a", "b", "", "", "c" gives "a b\n\nc".
      gap = !text.empty();
      continue;
    }
    if (!text.empty()) text += gap ? "\n\n" : " ";
    text += line;
    gap = false;
  }
  return text;
}

struct descrreader {
  std::vector<descrentry> &entries;
  std::map<std::string, int32_t> keylines;  // lower-case key name -> line
  std::vector<std::string> lines;           // the text being read
  int32_t textline = 0;
  int32_t waitingkey = 0;  // line of the last key that still names no text, 0 none
  bool seenkey = false;

  void endtext() {
    // With no text pending, waitingkey must stay set: the key before still waits for its text.
    if (lines.empty()) return;
    entries.push_back({jointext(lines), textline, false});
    lines.clear();
    waitingkey = 0;
  }

  void key(const std::string &key, int32_t line) {
    // Closes the previous text before any check, so that even a refused key ends it.
    endtext();
    seenkey = true;
    const tablerow row = atline(line);
    if (key.size() < 2) {
      rowerror(row, "key", "':' without a name");
      return;
    }
    if (strcasecmp(key.c_str(), ":end") == 0) {
      rowerror(row, "key", "\":end\" closes the dictionary, and the compiler writes it after the last entry");
      return;
    }
    if (static_cast<int32_t>(key.size()) - 1 > DESCRKEY_SIZE - 1) {
      rowerror(row, "key", "'%.40s...' is longer than %d characters after its ':'; no lookup can find it",
               key.c_str(), DESCRKEY_SIZE - 1);
      return;
    }
    if (!plaintext(key)) {
      rowerror(row, "key", "'%s' holds a tab, a control character or broken UTF-8", key.c_str());
      return;
    }
    std::string lower = key.substr(1);
    // Lower case makes ":Orc" and ":orc" clash here, as descrtext compares without case. The cast
    // matters because tolower is undefined for negative char values.
    for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const auto seen = keylines.find(lower);
    if (seen != keylines.end()) {
      rowerror(row, "key", "'%s' repeats the key of line %d; lookups only ever find the first", key.c_str(),
               static_cast<int>(seen->second));
      return;
    }
    keylines[lower] = line;
    entries.push_back({key, line, true});
    waitingkey = line;
  }

  void text(const std::string &content, int32_t line) {
    // Empty lines before a text are dropped, so a non-empty `lines` always starts with real
    // content, which endtext relies on.
    if (lines.empty() && content.empty()) return;
    const tablerow row = atline(line);
    if (!seenkey) {
      rowerror(row, "text", "text before the first key names nothing");
      return;
    }
    // Reached only by an indented ':', since loaddescriptions sends a ':' in the first column to
    // key().
    if (!content.empty() && content[0] == ':') {
      rowerror(row, "text", "a text line begins with ':', which would make it a key; keys start at the line's start");
      return;
    }
    if (!plaintext(content)) {
      rowerror(row, "text", "the line holds a tab, a control character or broken UTF-8");
      return;
    }
    if (lines.empty()) textline = line;
    lines.push_back(content);
  }
};

static bool readwhole(const std::string &path, std::string &out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool loaddescriptions(const std::string &dir, std::vector<descrentry> &entries) {
  const int32_t before = tableerrors;
  const std::string path = dir + "/" + DESCRFILE;
  std::string whole;
  if (!readwhole(path, whole)) {
    fileerror(DESCRFILE, "cannot read '%s': %s", path.c_str(), strerror(errno));
    return false;
  }
  descrreader reader{entries, {}, {}, 0, 0, false};
  int32_t line = 0;
  size_t start = 0;
  while (start < whole.size()) {
    size_t end = whole.find('\n', start);
    // A last line without '\n' runs to the end of the data; start then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = whole.size();
    const std::string raw = whole.substr(start, end - start);
    start = end + 1;
    line++;
    // Only a '#' in the first column makes a comment. It is counted but not passed on, so it does
    // not part a paragraph.
    if (!raw.empty() && raw[0] == '#') continue;
    if (!raw.empty() && raw[0] == ':') reader.key(trimblanks(raw), line);
    else reader.text(trimblanks(raw), line);
  }
  reader.endtext();
  if (reader.waitingkey) rowerror(atline(reader.waitingkey), "key", "no text follows the key");
  // Entry 0 and ":end" take two places.
  if (static_cast<int32_t>(entries.size()) > MAXDESCR - 2)
    fileerror(DESCRFILE, "%d entries; at most %d fit beside \"No description\" and \":end\"",
              static_cast<int>(entries.size()), MAXDESCR - 2);
  return tableerrors == before;
}

// Takes the key without its ':' and gives the index of its text, or -1 if key or text is missing.
// With entries ":a", ":b", "text", both keys give 2. The written table has one more entry in
// front, so there the text stands at 3.
int32_t descrtext(const std::vector<descrentry> &entries, const std::string &key) {
  const int32_t count = static_cast<int32_t>(entries.size());
  for (int32_t i = 0; i < count; i++) {
    if (!entries[i].key || strcasecmp(entries[i].text.c_str() + 1, key.c_str()) != 0) continue;
    for (int32_t t = i + 1; t < count; t++)
      if (!entries[t].key) return t;
    return -1;
  }
  return -1;
}

// A C++ string literal of the text, cut after each paragraph break so that
// the generated file stays readable.
static void writeliteral(FILE *f, const std::string &text) {
  fprintf(f, "    \"");
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (c == '"' || c == '\\') fprintf(f, "\\%c", c);
    else if (c != '\n') fputc(c, f);
    else if (i + 1 < text.size() && text[i + 1] == '\n') {
      // Closes the literal and opens another on the next line; the compiler joins adjacent
      // literals, so the string is unchanged.
      fprintf(f, "\\n\\n\"\n    \"");
      i++;
    } else {
      fprintf(f, "\\n");
    }
  }
  fprintf(f, "\",\n");
}

void writedescriptions(FILE *f, const std::vector<descrentry> &entries) {
  fprintf(f, "#include \"content/descriptions.h\"\n\nconst char *descrtab[MAXDESCR] = {\n");
  writeliteral(f, "No description");
  for (const descrentry &e : entries) writeliteral(f, e.text);
  writeliteral(f, ":end");
  fprintf(f, "};\n");
}
