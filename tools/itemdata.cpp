/*
 * Reads the item table into itemrow records and prints them as C++ source for a compiled-in array.
 * loaditems goes through the rows, and itemrecord fills one zeroed itemdef from each, column by
 * column, checking as it goes. Errors do not stop the pass: they are reported, the remaining rows
 * are still examined, and success is judged at the end by whether the shared counter tableerrors
 * has moved. writeitems then prints the records in the order they were loaded, so a row's place in
 * the text file becomes its item number.
 */
#include "itemdata.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "gamedata.h"
#include "tabletext.h"
#include "units/unitstore.h"

// These are indexes into a row's cols, so they must keep the order of the columns in items.txt.
// I_COLUMNS comes last and is the column count that readtable is given.
enum itemcolumn {
  I_NAME, I_SPRITE, I_RARITY, I_TYPE, I_WEAPON, I_SPEC, I_STATUS, I_BONUS, I_MOVE, I_ABILITIES, I_SUMMON, I_SPELL,
  I_FORGE, I_BOUND, I_COLUMNS
};

inline constexpr namedvalue itemtypekeys[] = {
    {"weapon", IT_WEAPON}, {"helmet", IT_HELMET}, {"armor", IT_ARMOR},
    {"gloves", IT_GLOVES}, {"boots", IT_BOOTS},   {"misc", IT_MISC},
};

// Status bits of unit.flags that an item may force on its wearer.
inline constexpr namedbits statuskeys[] = {
    {"diseased", UST_DISEASED},       {"cursed", UST_CURSED},         {"decaying", UST_DECAYING},
    {"burning", UST_BURNING},         {"weakened", UST_WEAKENED},     {"tree", UST_TREE},
    {"horrormark", UST_HORRORMARK},   {"confused", UST_CONFUSED},     {"gold", UST_GOLD},
    {"losteye", UST_LOSTEYE},         {"losteye2", UST_LOSTEYE2},     {"chestwound", UST_CHESTWOUND},
    {"neverheal", UST_NEVERHEAL},     {"battlefright", UST_BATTLEFRIGHT}, {"feebleminded", UST_FEEBLEMINDED},
    {"blind", UST_BLIND},             {"tempinsanity", UST_TEMPINSANITY}, {"deathwish", UST_DEATHWISH},
    {"debilitated", UST_DEBILITATED}, {"festering", UST_FESTERING},   {"afraid", UST_AFRAID},
    {"rooted", UST_ROOTED},           {"exhausted", UST_EXHAUSTED},   {"petrified", UST_PETRIFIED},
    {"fatigued", UST_FATIGUED},       {"numbness", UST_NUMBNESS},
};

// Bits of the second status word that an item adds.
inline constexpr namedbits bonuskeys[] = {
    {"invulnerable", BONUS_INVULNERABLE}, {"armor1", BONUS_ARMOR1},       {"fireimmune", BONUS_FIREIMMUNE},
    {"coldimmune", BONUS_COLDIMMUNE},     {"poisonimmune", BONUS_POISONIMMUNE}, {"shockimmune", BONUS_SHOCKIMMUNE},
    {"mr2", BONUS_MR2},                   {"ethereal", BONUS_ETHEREAL},   {"strength2", BONUS_STRENGTH2},
    {"regenerates", BONUS_REGENERATES},   {"champion", BONUS_CHAMPION},   {"blessable", BONUS_BLESSABLE},
    {"armor2", BONUS_ARMOR2},             {"nonmaginvul", BONUS_NONMAGINVUL}, {"hardskin", BONUS_HARDSKIN},
    {"primal", BONUS_PRIMAL},             {"windguide", BONUS_WINDGUIDE},
};

constexpr int32_t ITEMFORGEMASK = 31;  // the forging rituals read bits 1, 2, 4, 8 and 16

// Item abilities: ability=value pairs. An id may come again (the item window
// and the path boosters read later occurrences); a list of twenty pairs has
// no end marker.
static void itemabilities(const tablerow &row, itemdef &item) {
  int32_t n = 0;
  for (const abilitypair &p : abilitypairs(row, row.cols[I_ABILITIES])) {
    // Checked before the write, so a pair too many never lands outside fx; it is reported once and
    // the rest are dropped.
    if (n == MAXITEMFX) {
      rowerror(row, "abilities", "more than %d abilities", MAXITEMFX);
      return;
    }
    item.fx[n++] = {p.id, p.value};
  }
}

// An item marked usable (22) or used up on use (175) must carry something
// that using it does: spells, a map, a journey, a bean, a pit, a change, a
// cure or a broken seal.
static void itemuse(const tablerow &row, const itemdef &item) {
  bool usable = false, use = false;
  // This runs over the whole fixed array. Slots that itemabilities left alone hold id 0, which
  // matches none of the ids below.
  for (const fxpair &p : item.fx) {
    if ((p.id == 22 || p.id == 175) && p.value > 0) usable = true;
    const bool positive = p.id == 23 || p.id == 24 || p.id == 25 || p.id == 499;
    const bool nonzero = p.id == 26 || p.id == 414 || p.id == 415 || p.id == 483 || p.id == 485 || p.id == 487 ||
                         p.id == 488 || p.id == 1232;
    // Some uses count only with a value above 0, others with a negative value too. Thus 22=1 with
    // 26=-3 passes, while 22=1 with 23=0 is reported.
    if ((positive && p.value > 0) || (nonzero && p.value != 0)) use = true;
  }
  if (usable && !use) rowerror(row, "abilities", "usable item without any use");
}

// "-" or a mode and a text: the battle summons and the battle spell.
static void modeandtext(const tablerow &row, const std::string &text, const char *field, int64_t lo, int64_t hi,
                        int32_t &mode, char *out) {
  // The outputs keep the zero mode and empty text of the fresh record, which stand for no summon
  // or no spell.
  if (text == "-") return;
  const size_t blank = text.find(' ');
  int64_t v = 0;
  if (blank == std::string::npos) {
    rowerror(row, field, "'%s' is not a mode and a text", text.c_str());
    return;
  }
  // Only the first blank separates, so the text may hold blanks itself: "1 two words" gives mode 1
  // and the text "two words".
  const std::string rest = text.substr(blank + 1);
  // Both parts must pass before anything is stored; a bad mode ends the test before the text is
  // looked at.
  if (!fieldint(row, text.substr(0, blank), field, lo, hi, v) || !fieldname(row, rest, field, ITEMTEXT_SIZE)) return;
  if (v == 0) rowerror(row, field, "mode 0 is no %s; write \"-\"", field);
  mode = static_cast<int32_t>(v);
  snprintf(out, ITEMTEXT_SIZE, "%s", rest.c_str());
}

// Fills one item from one row. It expects a zeroed item, because a field that fails its check is
// mostly left as it was. The abilities must be read before itemuse, which judges the pairs stored
// in the item and not the text.
static void itemrecord(const tablerow &row, const std::vector<weapon> &weapons, itemdef &item) {
  int64_t v = 0;
  if (fieldname(row, row.cols[I_NAME], "name", ITEMNAME_SIZE))
    snprintf(item.name, sizeof item.name, "%s", row.cols[I_NAME].c_str());
  // writeitems closes the table with a row of this name, so a real item may not bear it.
  if (row.cols[I_NAME] == "end") rowerror(row, "name", "\"end\" is the end row's name");
  if (fieldint(row, row.cols[I_SPRITE], "sprite", 0, INT16_MAX, v)) item.spr = static_cast<int16_t>(v);
  if (fieldint(row, row.cols[I_RARITY], "rarity", 0, MAXRARITY, v)) item.rarity = static_cast<int16_t>(v);
  // Kept outside the item because the weapon check below needs it; it starts at 0 so that it has a
  // value even if the keyword is refused.
  int32_t type = 0;
  if (fieldkeyword(row, row.cols[I_TYPE], "type", itemtypekeys, static_cast<int32_t>(std::size(itemtypekeys)), type))
    item.type = static_cast<int16_t>(type);
  // Zero could be taken for the first weapon, so having none is written as -1. A failed lookup
  // also gives a negative number, but is reported.
  item.wep = -1;
  if (row.cols[I_WEAPON] != "-") {
    item.wep = findweapon(weapons, row.cols[I_WEAPON]);
    if (item.wep < 0) rowerror(row, "weapon", "unknown weapon '%s'", row.cols[I_WEAPON].c_str());
    else if (type != IT_WEAPON) rowerror(row, "weapon", "only a weapon item gives a weapon");
  }
  fieldbits(row, row.cols[I_SPEC], "spec", specnames, static_cast<int32_t>(std::size(specnames)), item.spec);
  fieldbits(row, row.cols[I_STATUS], "status", statuskeys, static_cast<int32_t>(std::size(statuskeys)), item.aff);
  fieldbits(row, row.cols[I_BONUS], "bonus", bonuskeys, static_cast<int32_t>(std::size(bonuskeys)), item.bonus);
  fieldbits(row, row.cols[I_MOVE], "move", movenames, static_cast<int32_t>(std::size(movenames)), item.move);
  itemabilities(row, item);
  itemuse(row, item);
  modeandtext(row, row.cols[I_SUMMON], "summon", -1, 1, item.combatsum, item.sumname);
  modeandtext(row, row.cols[I_SPELL], "spell", -1, 2, item.combatspell, item.spellname);
  if (fieldint(row, row.cols[I_FORGE], "forge", 0, ITEMFORGEMASK, v)) item.pathmask = static_cast<int32_t>(v);
  if (row.cols[I_BOUND] != "-" && fieldname(row, row.cols[I_BOUND], "bound", ITEMTEXT_SIZE))
    snprintf(item.boundmon, sizeof item.boundmon, "%s", row.cols[I_BOUND].c_str());
}

bool loaditems(const std::string &dir, const std::vector<weapon> &weapons, std::vector<itemrow> &items) {
  std::vector<tablerow> rows;
  // The counter is shared with the other loaders, so only its change during this call tells
  // whether this table is good.
  const int32_t before = tableerrors;
  if (!readtable(dir, "items.txt", I_COLUMNS, rows)) return false;
  for (const tablerow &row : rows) {
    // Starting from zeros matters: unused ability slots, absent texts and fields left out with "-"
    // rely on it.
    itemrow r{};
    r.line = row.line;
    itemrecord(row, weapons, r.item);
    items.push_back(r);
  }
  // Mods add items up to number 998, after the end row.
  if (static_cast<int32_t>(items.size()) >= MAXITEMS - 1)
    fileerror("items.txt", "%d items; at most %d fit before the end row", static_cast<int>(items.size()),
              MAXITEMS - 1);
  return tableerrors == before;
}

static void writeitem(FILE *f, const itemdef &i, const char *comment) {
  fprintf(f, "    {\"%s\", %d, %d, %d, %d, 0x%" PRIx64 "u, 0x%" PRIx64 "u, 0x%" PRIx64 "u, 0x%" PRIx64 "u, {", i.name,
          i.spr, i.rarity, i.type, i.wep, i.spec, i.aff, i.bonus, i.move);
  // Stops at the first id 0, or after MAXITEMFX pairs when the list is full. The slots not printed
  // become zero when the generated array is initialised. The pairs 22=1 and 23=5 print as {22, 1},
  // {23, 5}.
  for (int k = 0; k < MAXITEMFX && i.fx[k].id != 0; k++)
    fprintf(f, "%s{%d, %d}", k ? ", " : "", i.fx[k].id, i.fx[k].value);
  fprintf(f, "}, %d, \"%s\", %d, \"%s\", %d, \"%s\"},  // %s\n", i.combatsum, i.sumname, i.combatspell, i.spellname,
          i.pathmask, i.boundmon, comment);
}

// Prints the whole array definition. Each line carries the item's number as a comment, which makes
// the generated table searchable by number.
void writeitems(FILE *f, const std::vector<itemrow> &items) {
  fprintf(f, "#include \"units/items.h\"\n\nitemdef itemtab[MAXITEMS] = {\n");
  char number[32];
  for (size_t k = 0; k < items.size(); k++) {
    snprintf(number, sizeof number, "%d", static_cast<int>(k));
    writeitem(f, items[k].item, number);
  }
  // The end row is zero apart from its name, its special sprite number and the -1 for no weapon.
  itemdef end{};
  snprintf(end.name, sizeof end.name, "end");
  end.spr = ITEMEND_SPR;
  end.wep = -1;
  writeitem(f, end, "end");
  fprintf(f, "};\n");
}
