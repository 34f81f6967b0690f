/*
 * Collects the fixed texts for the bits set in a spell's spec and passes them, after the spell's
 * weapon, to whichever display hooks are installed.
 */
#include "magic/spellinfo.h"

#include "magic/spelltab.h"

void (*spellweaponlineshook)(int32_t wnr, int64_t extra) = nullptr;
void (*spellinfolinehook)(const char *line) = nullptr;

namespace {

struct bitline {
  uint32_t bit;
  const char *text;
};

// The order here is the order shown, and the entries must not outnumber SPELLINFOLINES, which also
// sizes the callers' arrays.
constexpr bitline BITLINES[SPELLINFOLINES] = {
    {SPELL_TWOROUNDS, "This spell takes 2 combat rounds to cast"},
    {SPELL_NOTATSEA, "This spell cannot be cast at sea"},
    {SPELL_NOTUNDERGROUND, "This spell cannot be cast underground"},
    {SPELL_BURNFOREST, "Knowing this spell grants the Burn Forest ability"},
    {SPELL_HEALARMY, "Knowing this spell grants increased healing rate for all non-lifeless beings in the army."},
    {SPELL_HEALHUMANS, "Knowing this spell grants increased healing rate for all humans & hoburghers in the army."},
};

}  // namespace

// Fills lines from the front without gaps: with SPELL_NOTATSEA and SPELL_HEALARMY set, lines[0]
// and lines[1] are written, the rest stay untouched and 2 is returned.
int32_t spellbitlines(int32_t spell, const char *lines[SPELLINFOLINES]) {
  if (spell < 0 || spell >= MAXSPELLS) return 0;
  int32_t n = 0;
  for (const bitline &b : BITLINES)
    if (spelltab[spell].spec & b.bit) lines[n++] = b.text;
  return n;
}

void drawspellinfo(int32_t spell) {
  if (spell < 0 || spell >= MAXSPELLS) return;
  const spelldef &d = spelltab[spell];
  if (d.wnr > 0 && spellweaponlineshook) spellweaponlineshook(d.wnr, d.aiflags);
  const char *lines[SPELLINFOLINES];
  const int32_t n = spellbitlines(spell, lines);
  for (int32_t i = 0; i < n && spellinfolinehook; i++) spellinfolinehook(lines[i]);
}
