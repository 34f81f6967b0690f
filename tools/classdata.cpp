/*
 * Loads the tables of classes, recruits and player colours, checks them against each other and
 * writes them out as C++ array definitions. Each load function reads rows, fills records field by
 * field and reports every problem with its line; success means that the shared counter tableerrors
 * did not grow. loadclasses needs the monsters and terrains, and loadrecruits needs the classes in
 * turn, since its rows name them by number. checkclasstexts comes after the classes are loaded and
 * compares the description texts with the class parameters. The write functions trust their input,
 * so they belong after a load that returned true.
 */
#include "classdata.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "tablelists.h"
#include "tabletext.h"
#include "world/treq.h"
#include "worldgen/extraplanes.h"

// ---------------------------------------------------------------------------
// Shared by the tables below

// A template the game finds by this name: it compares names ignoring the case
// of letters.
static bool knowntemplate(const std::vector<monsterrow> &monsters, const std::string &name) {
  // A linear search, the same comparison as findtemplate below, but for callers that need no more
  // than a yes or no.
  for (const monsterrow &m : monsters)
    if (strcasecmp(name.c_str(), m.m.name) == 0) return true;
  return false;
}

// Hexadecimal digits after "0x", or a decimal number, within 0..hi.
static bool fieldhexorint(const tablerow &row, const std::string &text, const char *field, uint32_t hi,
                          uint32_t &out) {
  // Without the "0x" the text goes through fieldint as a decimal number, with the same upper
  // limit.
  if (text.rfind("0x", 0) != 0) {
    int64_t v = 0;
    if (!fieldint(row, text, field, 0, hi, v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  const std::string digits = text.substr(2);
  char *end = nullptr;
  const unsigned long long v = strtoull(digits.c_str(), &end, 16);
  // strtoull would skip leading blanks and accept a sign, so the first character has to be a
  // hexadecimal digit. Eight digits are the most a 32-bit value can hold; *end catches anything
  // left over.
  if (digits.empty() || digits.size() > 8 || *end != 0 || !isxdigit(static_cast<unsigned char>(digits[0]))) {
    rowerror(row, field, "'%s' is not a hexadecimal number", text.c_str());
    return false;
  }
  // The range is tested on the wide value, before the cast could cut it down.
  if (v > hi) {
    rowerror(row, field, "%s is out of range 0x0..0x%x", text.c_str(), hi);
    return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

// ---------------------------------------------------------------------------
// Classes

enum classcolumn { C_NR, C_NAME, C_MAINCOM, C_HOME, C_START, C_ARMY, C_PARAMS, C_TOWN, C_LIBRARY, C_TEMPLE, C_COLUMNS };

// Fills the start terrains in the order of the row and leaves -1 in unused places, so that terrain
// 0 remains a usable entry. A "-" in the column means none at all.
static void classstartterr(const tablerow &row, int64_t terrains, classdef &c) {
  for (int32_t &t : c.startterr) t = -1;
  if (row.cols[C_START] == "-") return;
  const std::vector<std::string> words = splitfield(row.cols[C_START], ' ');
  // Too many words are refused before the loop, which writes by word index into a fixed array.
  if (words.size() > CLASSSTARTTERR) {
    rowerror(row, "start", "%d terrains; at most %d fit", static_cast<int>(words.size()), CLASSSTARTTERR);
    return;
  }
  int64_t v = 0;
  // The loop goes on after a bad number, so every bad word of the field gets its message.
  for (size_t k = 0; k < words.size(); k++)
    if (fieldint(row, words[k], "start", 0, terrains - 1, v)) c.startterr[k] = static_cast<int32_t>(v);
}

// The start-army line that draws one totem template when the game begins; the
// game knows it only with the count 1, in any case.
static const char *const RANDOMTOTEM = "1 random totem";

// Troops are a count, a blank and a name; a commander is a bare name; and
// "1 random totem" is a line of its own kind.
static void classarmy(const tablerow &row, const std::vector<monsterrow> &monsters, classdef &c) {
  // fieldtexts is given both limits, the number of lines and the size of one, because the lines
  // are then copied to places of the same index.
  std::vector<std::string> lines;
  fieldtexts(row, row.cols[C_ARMY], "army", CLASSSTARTUNITS, CLASSSTARTUNIT_SIZE, lines);
  for (size_t k = 0; k < lines.size(); k++) {
    const std::string &line = lines[k];
    // The line is copied as written and checked afterwards. A bad one may stay in the record, but
    // the counted error makes loadclasses return false.
    snprintf(c.startunits[k], CLASSSTARTUNIT_SIZE, "%s", line.c_str());
    if (strcasecmp(line.c_str(), RANDOMTOTEM) == 0) continue;
    std::string name = line;
    // A leading digit tells troops from a commander. "10 Spearman" is split into the count 10 and
    // the name "Spearman"; a line without a digit is looked up whole.
    if (isdigit(static_cast<unsigned char>(line[0]))) {
      const size_t blank = line.find(' ');
      int64_t count = 0;
      if (blank == std::string::npos) {
        rowerror(row, "army", "'%s' is a count without a name", line.c_str());
        continue;
      }
      fieldint(row, line.substr(0, blank), "army", 1, 9999, count);
      // Skips further blanks after the count, so the name begins at its first letter.
      name = line.substr(line.find_first_not_of(' ', blank));
      // RANDOMTOTEM + 2 points past "1 ", at the bare words. "1 random totem" was accepted above,
      // so what arrives here, such as "2 random totem", has a count or spacing that the game would
      // not recognise.
      if (strcasecmp(name.c_str(), RANDOMTOTEM + 2) == 0) {
        rowerror(row, "army", "'%s': only \"%s\" draws a totem", line.c_str(), RANDOMTOTEM);
        continue;
      }
    }
    if (!knowntemplate(monsters, name))
      rowerror(row, "army", "unknown template '%s' in '%s'", name.c_str(), line.c_str());
  }
}

// A parameter key: a keyword, or the number of a key without one.
static int32_t classparamkey(const tablerow &row, const std::string &key) {
  for (const namedvalue &k : classfxnames)
    if (key == k.name) return k.value;
  int64_t v = 0;
  if (key.empty() || !isdigit(static_cast<unsigned char>(key[0]))) {
    rowerror(row, "params", "unknown parameter '%s'", key.c_str());
    return 0;
  }
  return fieldint(row, key, "params", 1, INT32_MAX, v) ? static_cast<int32_t>(v) : 0;
}

// Turns the key=value pairs of the column into the numeric list of the class, each pair at its own
// index.
static void classparams(const tablerow &row, classdef &c) {
  std::vector<keyvalue> pairs;
  fieldkeyvalues(row, row.cols[C_PARAMS], "params", pairs);
  // Checked before any pair is stored, since the index k goes straight into the fixed array c.fx.
  if (pairs.size() > CLASSFX) {
    rowerror(row, "params", "%d parameters; at most %d fit", static_cast<int>(pairs.size()), CLASSFX);
    return;
  }
  for (size_t k = 0; k < pairs.size(); k++) {
    const int32_t key = classparamkey(row, pairs[k].key);
    int64_t value = 0;
    // A bad key or value skips the pair but not the rest, so that one run shows all faulty pairs.
    if (key == 0 || !fieldint(row, pairs[k].value, "params", INT32_MIN, INT32_MAX, value)) continue;
    // A pair of value 0 reads as absent, and the next parameter set takes its place.
    if (value == 0) rowerror(row, "params", "'%s' has the value 0, which means absent", pairs[k].key.c_str());
    c.fx[k][0] = key;
    c.fx[k][1] = static_cast<int32_t>(value);
  }
}

// The shared path for three bonus texts. A "-" leaves the text as it is, which is empty in the
// zeroed record that loadclasses passes in.
static void classtext(const tablerow &row, int32_t column, const char *field, char *out) {
  const std::string &text = row.cols[column];
  if (text != "-" && fieldname(row, text, field, CLASSBONUSDESCR_SIZE)) snprintf(out, CLASSBONUSDESCR_SIZE, "%s", text.c_str());
}

// Fills one record from one row. nr is the row's position, and terrains is the number of terrains,
// so valid terrain numbers end at terrains - 1.
static void classrecord(const tablerow &row, int32_t nr, const std::vector<monsterrow> &monsters, int64_t terrains,
                        classdef &c) {
  int64_t v = 0;
  // The number column is a check and not a choice of place: the game finds a class by its index,
  // so a row moved or left out must be noticed here.
  if (fieldint(row, row.cols[C_NR], "nr", 0, MAXCLASSES - 2, v) && v != nr)
    rowerror(row, "nr", "%d is row %d of the table", static_cast<int>(v), static_cast<int>(nr));
  if (fieldname(row, row.cols[C_NAME], "name", CLASSNAME_SIZE))
    snprintf(c.name, sizeof c.name, "%s", row.cols[C_NAME].c_str());
  // A reader that looks for the end record by name would stop at such a class and miss those after
  // it.
  if (row.cols[C_NAME] == "end") rowerror(row, "name", "\"end\" is the end record's name");
  const std::string &maincom = row.cols[C_MAINCOM];
  // The commander is optional. A name that passes fieldname is kept even when no template has it,
  // so the message and the record agree.
  if (maincom != "-" && fieldname(row, maincom, "maincom", CLASSMAINCOM_SIZE)) {
    if (!knowntemplate(monsters, maincom)) rowerror(row, "maincom", "unknown template '%s'", maincom.c_str());
    snprintf(c.maincom, sizeof c.maincom, "%s", maincom.c_str());
  }
  if (fieldint(row, row.cols[C_HOME], "home", 0, terrains - 1, v)) c.hometerr = static_cast<int32_t>(v);
  classstartterr(row, terrains, c);
  classarmy(row, monsters, c);
  classparams(row, c);
  classtext(row, C_TOWN, "town", c.townbonusdescr);
  classtext(row, C_LIBRARY, "library", c.libbonusdescr);
  classtext(row, C_TEMPLE, "temple", c.templebonusdescr);
}

bool loadclasses(const std::string &dir, const std::vector<monsterrow> &monsters,
                 const std::vector<terrainrow> &terrains, std::vector<classrow> &classes) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  // Without a readable table there is nothing to check, so this is the one early return.
  if (!readtable(dir, "classes.txt", C_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    // Value-initialised, so fields that a row leaves out are zero or empty, which the writers take
    // as the end of a list.
    classrow r{};
    r.line = row.line;
    // The number of classes so far is the index that this row will get, and so the number its
    // first column must show.
    classrecord(row, static_cast<int32_t>(classes.size()), monsters, static_cast<int64_t>(terrains.size()), r.c);
    classes.push_back(r);
  }
  // The end record follows the last row, and mods add theirs after it.
  if (static_cast<int32_t>(classes.size()) >= MAXCLASSES - 1)
    fileerror("classes.txt", "%d classes; at most %d fit before the end record", static_cast<int>(classes.size()),
              MAXCLASSES - 1);
  return tableerrors == before;
}

// Writes one record as an aggregate initialiser. The order of the values has to follow the fields
// of classdef, as the result is compiled C++.
static void writeclass(FILE *f, const classdef &c, const char *comment) {
  fprintf(f, "    {\"%s\", \"%s\", %d, {%d, %d, %d, %d}, {", c.name, c.maincom, c.hometerr, c.startterr[0],
          c.startterr[1], c.startterr[2], c.startterr[3]);
  // Stops at the first empty line; the compiler zeroes the places that are not written.
  for (int k = 0; k < CLASSSTARTUNITS && c.startunits[k][0] != 0; k++)
    fprintf(f, "%s\"%s\"", k ? ", " : "", c.startunits[k]);
  fprintf(f, "}, {");
  // Key 0 ends the parameter list, in the same way as in firstvalue.
  for (int k = 0; k < CLASSFX && c.fx[k][0] != 0; k++)
    fprintf(f, "%s{%d, %d}", k ? ", " : "", c.fx[k][0], c.fx[k][1]);
  fprintf(f, "}, \"%s\", \"%s\", \"%s\", \"\", \"\"},  // %s\n", c.townbonusdescr, c.libbonusdescr,
          c.templebonusdescr, comment);
}

// Writes the whole table, each record followed by its index as a comment, which helps to find a
// class in the output.
void writeclasses(FILE *f, const std::vector<classrow> &classes) {
  fprintf(f, "#include \"classes/classdata.h\"\n\nclassdef classtab[MAXCLASSES] = {\n");
  char number[32];
  for (size_t k = 0; k < classes.size(); k++) {
    snprintf(number, sizeof number, "%d", static_cast<int>(k));
    writeclass(f, classes[k].c, number);
  }
  // Closes the table with a record named "end"; its home terrain CLASSEND_HOMETERR is a special
  // value and not taken from the terrain table.
  classdef end{};
  snprintf(end.name, sizeof end.name, "end");
  end.hometerr = CLASSEND_HOMETERR;
  writeclass(f, end, "end");
  fprintf(f, "};\n");
}

// ---------------------------------------------------------------------------
// The class texts of the description dictionary

// What an abilities text must say of a parameter whose value lies in lo..hi.
// With `only`, the words belong to that parameter alone: a text of a class
// whose value lies outside may not use them either.
struct abilitiesrule {
  // lo and hi are both included. A parameter that is missing or 0 fits no range, because
  // checkabilities leaves value 0 out, so a parameter with two signs has a rule for each side.
  int32_t key;
  int32_t lo, hi;
  // Matched at the start of a word with an open end: "mercenar" covers "mercenary" and
  // "mercenaries".
  const char *words;
  bool only;
};

static const abilitiesrule abilitiesrules[] = {
    {classfxkey("aiclass"), 1, INT32_MAX, "only computer players", true},
    {classfxkey("classwoodencit"), 1, INT32_MAX, "wooden", false},
    {classfxkey("classforestcit"), 1, INT32_MAX, "forest", false},
    {classfxkey("classminecit"), 1, INT32_MAX, "mine", false},
    {classfxkey("stdtroops"), 1, INT32_MAX, "standard troops", true},
    {classfxkey("recwizchance"), 1, INT32_MAX, "wizard", false},
    {classfxkey("recherochance"), 1, INT32_MAX, "hero", false},
    {classfxkey("recasschance"), 1, INT32_MAX, "assassin", false},
    {classfxkey("likesnorth"), INT32_MIN, -1, "cold", false},
    {classfxkey("likesnorth"), 1, INT32_MAX, "cold", false},
    {classfxkey("likessouth"), INT32_MIN, -1, "hot", false},
    {classfxkey("likessouth"), 1, INT32_MAX, "hot", false},
    {classfxkey("likescoast"), 1, INT32_MAX, "coast", false},
    {classfxkey("mercpricemult"), 1, INT32_MAX, "mercenar", false},
    {classfxkey("mercboost"), INT32_MIN, -1, "mercenar", false},
    {classfxkey("mercboost"), 1, INT32_MAX, "mercenar", false},
    {classfxkey("humancost"), 999, INT32_MAX, "no human recruits", true},
    {classfxkey("humancost"), 1, 998, "human recruits", false},
};

// The cast to unsigned char is needed, as tolower is undefined for negative values and char may be
// signed.
static std::string lowercase(std::string text) {
  for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether the text holds the words at the start of a word, ignoring case
// ("hero" is found in "Heroes" but not in "sphero").
static bool mentions(const std::string &text, const std::string &words) {
  const std::string t = lowercase(text), w = lowercase(words);
  // Goes on to the next place when a match lies inside a word, so "a sphero and a hero" is found
  // by its second one. The start of the text counts as the start of a word.
  for (size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1))
    if (at == 0 || !isalnum(static_cast<unsigned char>(t[at - 1]))) return true;
  return false;
}

// The first value of a parameter in a class's list; 0 when it has none.
static int32_t firstvalue(const classdef &c, int32_t key) {
  for (int k = 0; k < CLASSFX && c.fx[k][0] != 0; k++)
    if (c.fx[k][0] == key) return c.fx[k][1];
  return 0;
}

// Name for a message; a key without a keyword is shown as its number.
static std::string paramname(int32_t key) {
  for (const namedvalue &k : classfxnames)
    if (k.value == key) return k.name;
  return std::to_string(key);
}

// The abilities text against the class's row: home citadel, start plane,
// created citadel and the parameters of the rules above.
static void checkabilities(const classrow &cls, const std::vector<terrainrow> &terrains, const descrentry &text) {
  const classdef &c = cls.c;
  // Two places for messages: a fault of the text is reported at its line in descriptions.txt, a
  // bad parameter value at the class's line in classes.txt.
  const tablerow classline{"classes.txt", cls.line, {}};
  const tablerow at{"descriptions.txt", text.line, {}};
  const std::string field = std::string("abilities ") + c.name;
  const int32_t terrainrows = static_cast<int32_t>(terrains.size());
  // The range is tested here because a class with a bad home terrain may still get this far, and
  // the number is used as an index.
  if (c.hometerr >= 0 && c.hometerr < terrainrows && !mentions(text.text, terrains[c.hometerr].t.name))
    rowerror(at, field.c_str(), "names not the home citadel, %s (terrain %d)", terrains[c.hometerr].t.name,
             static_cast<int>(c.hometerr));
  const int32_t plane = firstvalue(c, classfxkey("startplane"));
  // The bounds come first because plane is an index into planenames. Plane 0, which is also the
  // result for a class without the parameter, asks nothing of the text.
  if (plane < 0 || plane >= PLANE_VELTMARK2)
    rowerror(classline, "params", "startplane=%d is no plane to start on", static_cast<int>(plane));
  else if (plane > 0 && !mentions(text.text, planenames[plane]))
    rowerror(at, field.c_str(), "names not the plane the class starts on, %s", planenames[plane]);
  const int32_t made = firstvalue(c, classfxkey("createcit"));
  // The same pattern as for the plane: out of range is an error of the table, 0 means that no
  // citadel is made, and any other number must have its terrain's name in the text.
  if (made < 0 || made >= terrainrows) rowerror(classline, "params", "createcit=%d is no terrain", static_cast<int>(made));
  else if (made > 0 && !mentions(text.text, terrains[made].t.name))
    rowerror(at, field.c_str(), "names not the citadel made at the start, %s (terrain %d)", terrains[made].t.name,
             static_cast<int>(made));
  for (const abilitiesrule &r : abilitiesrules) {
    const int32_t v = firstvalue(c, r.key);
    // Take the two rules for humancost. At 999 the first applies and the text must say "no human
    // recruits". At 50 the second applies and asks for "human recruits", while the first, marked
    // `only`, forbids "no human recruits".
    const bool applies = v != 0 && v >= r.lo && v <= r.hi;
    if (applies && !mentions(text.text, r.words))
      rowerror(at, field.c_str(), "says nothing of '%s', though line %d of classes.txt sets %s=%d", r.words,
               static_cast<int>(cls.line), paramname(r.key).c_str(), static_cast<int>(v));
    else if (!applies && r.only && mentions(text.text, r.words)) {
      // Ends the message according to the cause: the parameter is missing, or it has a value
      // outside the rule's range.
      const std::string row = v == 0 ? "does not set " + paramname(r.key)
                                     : "sets " + paramname(r.key) + "=" + std::to_string(v);
      rowerror(at, field.c_str(), "says '%s', though line %d of classes.txt %s", r.words, static_cast<int>(cls.line),
               row.c_str());
    }
  }
}

// Checks both directions: first that each class key of the dictionary has a class, then that each
// class has its texts.
void checkclasstexts(const std::vector<classrow> &classes, const std::vector<terrainrow> &terrains,
                     const std::vector<descrentry> &dictionary) {
  // Keys of class texts name classes of the table, or a slip of the pen
  // would leave a class without its text.
  for (const descrentry &e : dictionary) {
    // The dictionary holds keys and texts in one list; only keys are looked at here.
    if (!e.key) continue;
    std::string name;
    // The lengths 7 and 11 are those of ":class " and ":abilities ", so substr leaves the bare
    // class name.
    if (strncasecmp(e.text.c_str(), ":class ", 7) == 0) name = e.text.substr(7);
    else if (strncasecmp(e.text.c_str(), ":abilities ", 11) == 0) name = e.text.substr(11);
    else continue;
    bool known = false;
    // Starts at 1, so a text for row 0, "no class", is reported as unknown.
    for (size_t k = 1; k < classes.size() && !known; k++) known = strcasecmp(classes[k].c.name, name.c_str()) == 0;
    if (!known) rowerror(tablerow{"descriptions.txt", e.line, {}}, "key", "no class '%s' in classes.txt", name.c_str());
  }
  // Every class but "no class" has its lore and its abilities text.
  for (size_t k = 1; k < classes.size(); k++) {
    const classdef &c = classes[k].c;
    const tablerow row{"classes.txt", classes[k].line, {}};
    // descrtext returns an index into the dictionary, negative when the key has no text.
    const int32_t lore = descrtext(dictionary, std::string("class ") + c.name);
    const int32_t abilities = descrtext(dictionary, std::string("abilities ") + c.name);
    if (lore < 0) rowerror(row, "name", "descriptions.txt has no text under \":class %s\"", c.name);
    if (abilities < 0) rowerror(row, "name", "descriptions.txt has no text under \":abilities %s\"", c.name);
    // Two keys can share one text, and then both lookups give the same index. The abilities are
    // not checked in that case, since the text would have to be split first.
    if (lore >= 0 && lore == abilities)
      rowerror(row, "name", "the lore and the abilities text are one text (descriptions.txt line %d)",
               static_cast<int>(dictionary[lore].line));
    else if (abilities >= 0) checkabilities(classes[k], terrains, dictionary[abilities]);
  }
}

// ---------------------------------------------------------------------------
// Recruitment lists

// The columns of a record; recruits.txt puts the class before them.
enum recruitcolumn {
  // Positions within a record, counted from a start column: recruits.txt passes 1 because of its
  // class column, locationrecruits.txt passes 0.
  RC_NAME, RC_CHANCE, RC_NBR, RC_GOLD, RC_GOLDRAND, RC_IRON, RC_KIND, RC_XCOST, RC_LIMITERS, RC_RECTERR,
  RC_COLUMNS
};

constexpr int64_t MAXPRICE = RECRUITPRICE_MAX;
// The ability id is looked up by its keyword, so it follows the list of abilities.
constexpr int32_t MASTERYLINE = fxid("mastery");
// Bits that make an offer depend on more than its chance: a record carrying
// one does not always stand in the shop.
constexpr int32_t RK_CONDITIONS = RK_PRIEST2 | RK_PRIEST3 | RK_NOTFORESTCIT | RK_FORGE | RK_GEMS | RK_NOTSKY |
                                  RK_HUMAN | RK_UNIQUELINE;

// The first template of the name wins; null when there is none, which recruitfields hands on to
// recruitkind.
static const monsterrow *findtemplate(const std::vector<monsterrow> &monsters, const std::string &name) {
  for (const monsterrow &m : monsters)
    if (strcasecmp(name.c_str(), m.m.name) == 0) return &m;
  return nullptr;
}

// Id 0 ends the ability list; the bound covers a list that fills all its places.
static bool hasability(const monster &m, int32_t id) {
  for (int k = 0; k < MAXMONFX && m.fx[k].id != 0; k++)
    if (m.fx[k].id == id) return true;
  return false;
}

// The codes the game's terrain requirement test accepts: classes of terrain
// and the groups below 0, terrains by number, and the negation of any of them.
static bool knowntreq(int64_t code) {
  // A negated code is the plain code plus TREQ_NEGATE, so it is valid exactly when the plain code
  // is.
  if (code >= TREQ_NEGFIRST && code <= TREQ_NEGLAST) return knowntreq(code - TREQ_NEGATE);
  return code >= TREQ_LOWEST && code < MAXTERRAINS;
}

// Fills the extra costs, in places that hold 16-bit numbers; INT16_MAX as the limit keeps the
// casts from changing an amount.
static void recruitxcost(const tablerow &row, int32_t first, recruitrec &r) {
  std::vector<costpair> costs;
  fieldcosts(row, row.cols[first + RC_XCOST], "xcost", RECRUITXCOSTS, INT16_MAX, costs);
  for (size_t k = 0; k < costs.size(); k++) {
    // Compared with the first cost, as two entries of one kind do not add up.
    if (k > 0 && costs[k].kind == costs[0].kind)
      rowerror(row, "xcost", "cost kind %d twice; the second amount would replace the first",
               static_cast<int>(costs[k].kind));
    r.xcost[k][0] = static_cast<int16_t>(costs[k].kind);
    r.xcost[k][1] = static_cast<int16_t>(costs[k].amount);
  }
  // The kind after the last cost ends the list.
  if (costs.size() < RECRUITXCOSTS) r.xcost[costs.size()][0] = -1;
  else r.xcostend = -1;
}

// Limiters are a sign followed by a template name. The text is stored with its sign; the lookup
// skips it.
static void recruitlimiters(const tablerow &row, int32_t first, const std::vector<monsterrow> &monsters,
                            recruitrec &r) {
  std::vector<std::string> limiters;
  fieldtexts(row, row.cols[first + RC_LIMITERS], "limiters", RECRUITLIMITERS, RECRUITLIMITER_SIZE, limiters);
  int32_t conversions = 0;
  for (size_t k = 0; k < limiters.size(); k++) {
    const std::string &l = limiters[k];
    if (!strchr("+-$=", l[0])) rowerror(row, "limiters", "'%s' does not begin with +, -, $ or =", l.c_str());
    else if (!findtemplate(monsters, l.substr(1))) rowerror(row, "limiters", "unknown template '%s'", l.c_str() + 1);
    // The converted template's name becomes the offer's text: one fits.
    if (l[0] == '=' && ++conversions == 2)
      rowerror(row, "limiters", "'%s' is a second conversion source; an offer converts one template", l.c_str());
    snprintf(r.limiter[k], RECRUITLIMITER_SIZE, "%s", l.c_str());
  }
}

// The offer bits: none that only offers outside the lists carry, one gem kind
// at most (the first would win), the owned-gems bit only beside a gem kind,
// the mastery bit only for a template with a mastery line.
static void recruitkind(const tablerow &row, int32_t first, const monsterrow *m, recruitrec &r) {
  uint32_t kind = 0;
  if (!fieldhexorint(row, row.cols[first + RC_KIND], "kind", RK_ALLBITS, kind)) return;
  r.kind = static_cast<int32_t>(kind);
  if (r.kind & RK_OFFERMARKS)
    rowerror(row, "kind", "0x%x: bits 0x2 and 0x10 belong to offers made outside the lists",
             static_cast<unsigned>(r.kind & RK_OFFERMARKS));
  const int32_t gems = r.kind & RK_GEMS;
  // Clearing the lowest set bit leaves something only if there were two or more: 6 & 5 gives 4,
  // but 4 & 3 gives 0. No gem bit at all gives 0 too.
  if (gems & (gems - 1)) rowerror(row, "kind", "0x%x names more than one gem kind", static_cast<unsigned>(gems));
  if ((r.kind & RK_GEMSOWNED) && gems == 0) rowerror(row, "kind", "0x20000 widens a gem kind's code, and none is set");
  if ((r.kind & RK_UNIQUELINE) && m && !hasability(m->m, MASTERYLINE))
    rowerror(row, "kind", "0x100000 follows a mastery line, and '%s' has none", m->m.name);
  // A commander is one unit with a personal name, and comes once.
  if (r.nbr == -1 && !(r.kind & RK_ONEOFF)) rowerror(row, "kind", "a commander (nbr -1) needs the one-off bit 0x1");
}

// fieldint checks the outer limits, and knowntreq then refuses the numbers in the gaps between the
// groups of codes.
static void recruitrecterr(const tablerow &row, int32_t first, recruitrec &r) {
  int64_t v = 0;
  if (!fieldint(row, row.cols[first + RC_RECTERR], "recterr", TREQ_LOWEST, TREQ_NEGLAST, v)) return;
  // 0 lies inside the range, so it needs a message of its own.
  if (v == 0) rowerror(row, "recterr", "0 reads as no requirement; write -1 for the location's default");
  else if (!knowntreq(v)) rowerror(row, "recterr", "%d is no terrain requirement code", static_cast<int>(v));
  r.recterr = static_cast<int32_t>(v);
}

// The record's columns, from column `first` of the row on.
static void recruitfields(const tablerow &row, int32_t first, const std::vector<monsterrow> &monsters,
                          recruitrec &r) {
  int64_t v = 0;
  const std::string &name = row.cols[first + RC_NAME];
  // Stays null if the name is malformed or unknown.
  const monsterrow *m = nullptr;
  if (fieldname(row, name, "name", RECRUITNAME_SIZE)) {
    m = findtemplate(monsters, name);
    if (!m) rowerror(row, "name", "unknown template '%s'", name.c_str());
    snprintf(r.name, sizeof r.name, "%s", name.c_str());
  }
  // -1 is allowed as a mark that chains the record to the one before it; checklist checks that
  // there is one.
  if (fieldint(row, row.cols[first + RC_CHANCE], "chance", -1, RECRUITCHANCE_MAX, v)) r.chance = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[first + RC_NBR], "nbr", -1, RECRUITNBR_MAX, v)) {
    // 0 lies between the commander's -1 and the real counts, so the range alone would let it
    // through.
    if (v == 0) rowerror(row, "nbr", "0 units per purchase");
    r.nbr = static_cast<int32_t>(v);
  }
  if (fieldint(row, row.cols[first + RC_GOLD], "gold", 0, MAXPRICE, v)) r.gold = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[first + RC_GOLDRAND], "goldrand", 0, MAXPRICE, v)) r.goldrand = static_cast<int32_t>(v);
  if (fieldint(row, row.cols[first + RC_IRON], "iron", 0, MAXPRICE, v)) r.iron = static_cast<int32_t>(v);
  // Comes after nbr was stored, because the check for commanders reads it.
  recruitkind(row, first, m, r);
  recruitxcost(row, first, r);
  recruitlimiters(row, first, monsters, r);
  recruitrecterr(row, first, r);
}

// A record that is offered every month, whatever the player owns or has.
static bool alwaysoffered(const recruitrec &r) {
  // A chained record has the chance -1 and so fails the first test as well.
  if (r.chance < 100 || (r.kind & RK_CONDITIONS)) return false;
  for (int k = 0; k < RECRUITLIMITERS && r.limiter[k][0] != 0; k++)
    if (r.limiter[k][0] == '+' || r.limiter[k][0] == '-') return false;
  return true;
}

// Checks of one list in its order: a chained record needs a record before it,
// and a record that repeats an always-offered one (same template, units and
// location) is refused as a duplicate every month.
static void checklist(const std::vector<const recruitrow *> &list, const char *what) {
  for (size_t k = 0; k < list.size(); k++) {
    const recruitrow &row = *list[k];
    const recruitrec &r = row.r;
    const tablerow at{row.file, row.line, {}};
    if (k == 0 && r.chance == -1)
      rowerror(at, "chance", "-1 is offered with the record before it, and %s begins here", what);
    // Compares each record with all before it. An earlier one with chance 50 hides nothing, since
    // the later record can appear in months when the first does not; with chance 100 the later one
    // is reported.
    for (size_t e = 0; e < k; e++) {
      const recruitrec &earlier = list[e]->r;
      if (alwaysoffered(earlier) && strcasecmp(earlier.name, r.name) == 0 && earlier.nbr == r.nbr &&
          earlier.recterr == r.recterr) {
        rowerror(at, "name", "repeats line %d, which is offered every month; this record never is",
                 static_cast<int>(list[e]->line));
        // One earlier record is enough to refuse this one, so further matches add no message.
        break;
      }
    }
  }
}

bool loadrecruits(const std::string &dir, const std::vector<classrow> &classes,
                  const std::vector<monsterrow> &monsters, std::vector<recruitrow> &recruits) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "recruits.txt", RC_COLUMNS + 1, rows)) return false;
  // Counts the records of each class, by class number.
  std::vector<int32_t> listed(MAXCLASSES, 0);
  for (const tablerow &row : rows) {
    recruitrow r{};
    r.file = row.file;
    r.line = row.line;
    int64_t v = 0;
    // -1 marks a row whose class number was refused.
    r.cls = -1;
    // Class 0 is "no class" and has no list, so the numbers begin at 1.
    if (fieldint(row, row.cols[0], "class", 1, static_cast<int64_t>(classes.size()) - 1, v))
      r.cls = static_cast<int32_t>(v);
    recruitfields(row, 1, monsters, r.r);
    // The row's other fields were still checked above, for their messages; without a class it
    // belongs to no list and is dropped.
    if (r.cls < 0) continue;
    if (++listed[r.cls] > MAXRECRUITS)
      rowerror(row, "class", "class %d has more than %d records", static_cast<int>(r.cls), MAXRECRUITS);
    recruits.push_back(r);
  }
  for (size_t cls = 1; cls < classes.size() && cls < MAXCLASSES; cls++) {
    // Rows of one class need not stand together in the table; gathering them keeps their order. No
    // row is added any more, so the pointers hold.
    std::vector<const recruitrow *> list;
    for (const recruitrow &r : recruits)
      if (r.cls == static_cast<int32_t>(cls)) list.push_back(&r);
    const std::string what = "the list of class " + std::to_string(cls);
    checklist(list, what.c_str());
  }
  return tableerrors == before;
}

// Like loadrecruits, but the whole table is a single list and the records carry no class, so cls
// stays -1.
bool loadspeclocrecruits(const std::string &dir, const std::vector<monsterrow> &monsters,
                         std::vector<recruitrow> &recruits) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "locationrecruits.txt", RC_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    recruitrow r{};
    r.file = row.file;
    r.line = row.line;
    r.cls = -1;
    recruitfields(row, 0, monsters, r.r);
    recruits.push_back(r);
  }
  // The end record takes the last place.
  if (recruits.size() > MAXSPECLOCRECS - 1)
    fileerror("locationrecruits.txt", "%d records; at most %d fit before the end record",
              static_cast<int>(recruits.size()), MAXSPECLOCRECS - 1);
  // Built after the last push_back, which could have moved the records.
  std::vector<const recruitrow *> list;
  for (const recruitrow &r : recruits) list.push_back(&r);
  checklist(list, "the list");
  return tableerrors == before;
}

// Writes one record in the order of the fields of recruitrec. The format has room for exactly two
// extra costs, so it has to change together with RECRUITXCOSTS.
static void writerecruit(FILE *f, const recruitrec &r) {
  fprintf(f, "        {\"%s\", %d, %d, %d, %d, %d, 0x%x, {{%d, %d}, {%d, %d}}, %d, {", r.name, r.chance, r.nbr, r.gold,
          r.goldrand, r.iron, static_cast<unsigned>(r.kind), r.xcost[0][0], r.xcost[0][1], r.xcost[1][0],
          r.xcost[1][1], r.xcostend);
  // As in the class table, an empty limiter ends the list, and the places left out become zero.
  for (int k = 0; k < RECRUITLIMITERS && r.limiter[k][0] != 0; k++) fprintf(f, "%s\"%s\"", k ? ", " : "", r.limiter[k]);
  fprintf(f, "}, %d},\n", r.recterr);
}

void writerecruits(FILE *f, const std::vector<recruitrow> &recruits) {
  fprintf(f, "#include \"classes/classdata.h\"\n\nrecruitrec recruittab[MAXCLASSES][MAXRECRUITS] = {\n");
  // Lists are written up to the highest class that has a record; the compiler zeroes the rest of
  // the table.
  int32_t highest = -1;
  for (const recruitrow &r : recruits) highest = r.cls > highest ? r.cls : highest;
  // A class without records still gets its empty braces, class 0 among them. Leaving one out would
  // move every later list to a wrong class number.
  for (int32_t cls = 0; cls <= highest; cls++) {
    fprintf(f, "    {  // class %d\n", cls);
    for (const recruitrow &r : recruits)
      if (r.cls == cls) writerecruit(f, r.r);
    fprintf(f, "    },\n");
  }
  fprintf(f, "};\n");
}

void writespeclocrecruits(FILE *f, const std::vector<recruitrow> &recruits) {
  fprintf(f, "#include \"classes/classdata.h\"\n\nrecruitrec speclocrecs[MAXSPECLOCRECS] = {\n");
  for (const recruitrow &r : recruits) writerecruit(f, r.r);
  recruitrec end{};
  snprintf(end.name, sizeof end.name, "end");
  // The end record carries SPECLOCEND in two fields besides its name; its cost list is closed at
  // once by -1.
  end.chance = end.recterr = SPECLOCEND;
  end.xcost[0][0] = -1;
  writerecruit(f, end);
  fprintf(f, "};\n");
}

// ---------------------------------------------------------------------------
// Player colours

enum colourcolumn { PC_SLOT, PC_COLOUR, PC_COLUMNS };

// Reads one colour per player slot, in the order of the slots; the index in the vector is the
// slot.
bool loadplayercolours(const std::string &dir, std::vector<uint32_t> &colours) {
  std::vector<tablerow> rows;
  const int32_t before = tableerrors;
  if (!readtable(dir, "playercolours.txt", PC_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    int64_t slot = 0;
    if (fieldint(row, row.cols[PC_SLOT], "slot", 0, MAXPLAYERS - 1, slot) &&
        slot != static_cast<int64_t>(colours.size()))
      rowerror(row, "slot", "%d is row %d of the table", static_cast<int>(slot), static_cast<int>(colours.size()));
    const std::string &c = row.cols[PC_COLOUR];
    // Checked before strtoul, which would stop quietly at a wrong character and return what it had
    // read so far.
    if (c.size() != 6 || c.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      rowerror(row, "colour", "'%s' is not six hex digits", c.c_str());
    // Added even after an error, so that the following rows keep their numbers and do not all
    // report a wrong slot.
    colours.push_back(static_cast<uint32_t>(strtoul(c.c_str(), nullptr, 16)));
  }
  if (colours.size() != MAXPLAYERS)
    fileerror("playercolours.txt", "%d colours; every one of the %d player slots needs one",
              static_cast<int>(colours.size()), MAXPLAYERS);
  return tableerrors == before;
}

// Splits each colour into red, green and blue as fractions of 255: ff8000 is written as 255 /
// 255.0f, 128 / 255.0f, 0 / 255.0f. Leaving the division to the compiler avoids rounded decimals
// in the output.
void writeplayercolours(FILE *f, const std::vector<uint32_t> &colours) {
  fprintf(f, "#include \"classes/classdata.h\"\n\nfloat pcolortab[MAXPLAYERS][3] = {\n");
  for (size_t k = 0; k < colours.size(); k++)
    fprintf(f, "    {%u / 255.0f, %u / 255.0f, %u / 255.0f},  // %d\n", colours[k] >> 16, (colours[k] >> 8) & 0xff,
            colours[k] & 0xff, static_cast<int>(k));
  fprintf(f, "};\n");
}
