/*
 * Gives a player's units lasting bonuses, kept in playertab as a short list of effect ids with
 * strengths. gainblessfx picks an effect with drawbless, and addblessfx stores or strengthens it
 * unless it has reached its cap. A refused effect leads to another draw, up to a fixed number of
 * attempts. On success some types add a second effect, the player's count goes up, and
 * blessingtext words the message.
 */
#include "magic/blessings.h"

#include <algorithm>
#include <cstdio>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"

// Returns 1 only if the list changed. An id of 0 ends the list, so the scan stops at the first
// free slot or at the matching id, and each id appears once. A full list without the id gives 0.
int32_t addblessfx(int32_t p, int32_t id, int32_t step, int32_t cap) {
  if (id <= 0 || step <= 0 || p < 0 || p >= MAXPLAYERS) return 0;
  int32_t(&fx)[MAXBLESSFX][2] = playertab[p].blessfx;
  for (int32_t n = 0; n < MAXBLESSFX; n++) {
    if (fx[n][0] == 0) {
      fx[n][0] = id;
      fx[n][1] = step;
      // Whatever lies behind the old end may be left over, so the end mark is moved along with the
      // new entry. The last slot needs none, as the loop stops there anyway.
      if (n + 1 < MAXBLESSFX) fx[n + 1][0] = 0;
      logdebug1("new blessfx %d set to %d\n", n * 2, step);
      return 1;
    }
    if (fx[n][0] != id) continue;
    // The cap belongs to the request, not to the stored effect. A strength already above a smaller
    // cap is refused, never lowered.
    if (fx[n][1] >= cap) return 0;
    // The last step may be a partial one: id 49 with step 2 and cap 3 goes from 2 to 3, and is
    // refused after that.
    fx[n][1] = std::min(fx[n][1] + step, cap);
    logdebug1("old blessfx %d incr to %d\n", n * 2, fx[n][1]);
    return 1;
  }
  return 0;
}

namespace {
struct blessdraw {
  int32_t id, step, cap;
};
}  // namespace

// One attempt's effect of the random types; the fixed types draw nothing.
static blessdraw drawbless(int32_t type) {
  if (type == 0) {
    const int32_t a = rnd(100), b = rnd(35);  // 35: both b mod 7 and b mod 5 even
    // Both numbers are drawn whichever table is used, so each call takes the same amount from the
    // random generator. With a = 9 and b = 34 the result is rare[6], id 1253; with a = 10 it is
    // common[4], id 42 with cap 1.
    if (a % 100 <= 9) {
      static const blessdraw rare[7] = {{42, 1, 2}, {27, 1, 2}, {21, 1, 3},      {49, 2, 3},
                                        {114, 1, 1}, {472, 3, 6}, {1253, 1, 3}};
      return rare[b % 7];
    }
    // Repeated rows act as weights: id 112 fills two of five places here and three of thirteen in
    // the table for type 1.
    static const blessdraw common[5] = {{40, 1, 3}, {112, 1, 50}, {112, 1, 50}, {18, 1, 3}, {42, 1, 1}};
    return common[b % 5];
  }
  if (type == 1) {
    static const blessdraw tab[13] = {{42, 1, 4},    {27, 1, 3},    {106, 1, 1}, {49, 2, 6},  {126, 50, 100},
                                      {127, 50, 100}, {128, 50, 50}, {129, 50, 50}, {421, 5, 10}, {451, 1, 1},
                                      {112, 2, 80},  {112, 2, 80},  {112, 2, 80}};
    return tab[rnd(13)];
  }
  // Rows 0 and 1 are only placeholders, since those types have returned above. The type must
  // already be in range; gainblessfx checks it.
  static const blessdraw fixed[BLESSTYPES] = {{0, 0, 0},   {0, 0, 0},    {1229, 1, 1}, {1230, 1, 1},  {42, 1, 4},
                                              {126, 50, 100}, {129, 50, 50}, {421, 5, 10}, {20, 2, 10}, {114, 1, 1}};
  return fixed[type];
}

// The second effect of the paired types, id 0 for the others.
static blessdraw secondbless(int32_t type) {
  // A pair listed here needs its own sentence in blessingtext, keyed by both ids; without one, the
  // message names the first effect alone.
  switch (type) {
    case 4: return {40, 1, 9};
    case 5: return {42, 1, 4};
    case 6: return {18, 1, 4};
    case 9: return {1228, 1, 1};
    default: return {0, 0, 0};
  }
}

void blessingtext(char *out, int size, int32_t type, int32_t id, int32_t second) {
  const char *who = type <= 1 ? "blessed" : "tattooed";
  const char *fmt = "%s units have received an unknown effect";
  // Pairs are tested before single ids, because their first id also has a sentence of its own
  // below.
  if (id == 42 && second == 20) fmt = "%s units will now receive more Strength & Hit Points";
  else if (id == 126 && second == 42) fmt = "%s units will now receive Fire Resistance & increased Strength";
  else if (id == 42 && second == 40) fmt = "%s units will now receive more Strength & Morale";
  else if (id == 129 && second == 18) fmt = "%s units will now receive Poison Resistance & increased Magic Resistance";
  else if (id == 114 && second == 1228) fmt = "%s units will now receive Pierce and Slash Resistance";
  else {
    switch (id) {
      case 18: fmt = "%s units will now receive increased Magic Resistance"; break;
      case 19: fmt = "%s units will now receive Armor"; break;
      case 20:
      case 112: fmt = "%s units will now receive more Hit Points"; break;
      case 21: fmt = "%s units will now cause Awe"; break;
      case 27: fmt = "%s units will now receive an Armor Bonus"; break;
      case 40: fmt = "%s units will now receive increased Morale"; break;
      case 42: fmt = "%s units will now receive increased Strength"; break;
      case 49: fmt = "%s units will now receive a Fire Shield"; break;
      case 106: fmt = "%s units will now cause Fear"; break;
      case 114: fmt = "%s units will now receive Pierce Resistance"; break;
      case 126: fmt = "%s units will now receive Fire Resistance"; break;
      case 127: fmt = "%s units will now receive Cold Resistance"; break;
      case 128: fmt = "%s units will now receive Shock Resistance"; break;
      case 129: fmt = "%s units will now receive Poison Resistance"; break;
      case 421: fmt = "%s units will now receive Regeneration"; break;
      case 451: fmt = "%s units will now receive Acute Senses"; break;
      case 472: fmt = "%s units will now receive Divine Protection"; break;
      case 1228: fmt = "%s units will now receive Slash Resistance"; break;
      case 1229: fmt = "%s units will now receive Wind Guide"; break;
      case 1230: fmt = "%s units will now be fast"; break;
      case 1253: fmt = "%s units will now receive Holy Vengeance"; break;
      default: break;
    }
  }
  // The sentence and the word put into it are shown, so each passes through
  // the translation table; a translation keeps the sentence's one "%s".
  char sentence[TRANSBUF_SIZE], kind[64];
  translate(fmt, sentence, sizeof sentence);
  translate(who, kind, sizeof kind);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(out, size, sentence, kind);
#pragma GCC diagnostic pop
}

void gainblessfx(int32_t p, int32_t type, int32_t announce) {
  if (type < 0 || type >= BLESSTYPES) {
    logdebug1("*** no blessfx gained\n");
    return;
  }
  // Repeating helps only the random types. A fixed type draws the same effect every time, so once
  // that is at its cap all attempts fail, and its second effect is not added either.
  for (int32_t attempt = 0; attempt < BLESSATTEMPTS; attempt++) {
    const blessdraw d = drawbless(type);
    if (!addblessfx(p, d.id, d.step, d.cap)) continue;
    // A pair's second effect comes along whether or not it still has room.
    const blessdraw s = secondbless(type);
    if (s.id) addblessfx(p, s.id, s.step, s.cap);
    // Counts the blessing once, even when it brought two effects. The index is known to be valid
    // here, because addblessfx returns 1 only for a player in range.
    playertab[p].nbless++;
    if (announce) {
      char text[160];
      blessingtext(text, sizeof text, type, d.id, s.id);
      // The finished text is passed as an argument, so a percent sign in it is not read as a
      // format.
      showmsg(BLESSPOPUP_MS, "%s", text);
    }
    return;
  }
  logdebug1("no legal blessfx found\n");
}
