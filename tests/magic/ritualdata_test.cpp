// The table compiler's reading and content check of the ritual table: what
// it accepts, and that every bad row is refused with the file, the line and
// the field.
#include "ritualdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testdirs.h"
#include "tabletext.h"

namespace {

// Refused rows rely on "Devil", "Dragon", "Archlich", "Ghost" and "Master Smith" being absent
// here; adding one would make its row pass. "Smith" and "Smith's Boy" share a beginning, so a name
// has to be matched as a whole.
const std::vector<std::string> testmonsters = {"Imp", "Greater Demon", "Sinner", "Smith's Boy", "Smith", "Lich"};
// An accepted row writes "ring of power" in lower case, so it passes only while the item lookup
// ignores case. "Iron Crown" has to stay out.
const std::vector<std::string> testitems = {"Flaming Sword", "Ring of Power"};

// The outcome of one run of the compiler over the four-row file, kept apart from the global error
// count so that cases can be judged one by one.
struct compiled {
  // The errors this run added, not the running total.
  int32_t errors;
  std::string messages;
  // Indexed from 0, so the row under test is rows[3] once all four have loaded.
  std::vector<ritualrow> rows;
};

// Rows 1 to 3 are plain rituals, so that effects may name their neighbours;
// the row under test is number 4, on line 4 of the file.
compiled compile(const std::string &row) {
  const std::string dir = maketempfolder();
  // The number of rows here is part of the expected results: from row 4, gainrit=-3 reaches ritual
  // 1 and is accepted, -4 gives ritual 0 and +1 gives ritual 5, both outside the table. Another
  // row would also shift the "rituals.txt:4:" in the messages.
  writetestfile(dir + "/rituals.txt", "1 | One | 501 | 1 | gold=10 | -1 | - | - | -\n"
                                      "2 | Two | 501 | 1 | - | -1 | - | - | -\n"
                                      "3 | Three | 501 | 2 | - | -1 | - | - | -\n" +
                                          row + "\n");
  compiled c{0, "", {}};
  // The counter is global and may already be above zero, so only the difference across the run
  // counts.
  const int32_t before = tableerrors;
  // Capturing starts before the load because reading and checking both report to stderr. Only one
  // capture may be open at a time, so no return may come between here and the matching
  // GetCapturedStderr.
  testing::internal::CaptureStderr();
  // The content check runs only on a table that could be read; a row refused while reading yields
  // the loader's messages alone.
  if (loadrituals(dir, c.rows)) checkrituals(c.rows, testmonsters, testitems);
  c.messages = testing::internal::GetCapturedStderr();
  c.errors = tableerrors - before;
  // Puts the count back, so that refusals provoked on purpose do not show up as errors to whatever
  // reads the counter next.
  tableerrors = before;
  removefolder(dir);
  return c;
}

struct rowcase {
  const char *what;
  // The whole line with its nine fields, "-" standing for an empty one. Bars inside the last field
  // belong to the strings.
  const char *row;
  const char *message;  // the start of a line the compiler must write; nullptr: accepted
};

}  // namespace

TEST(RitualData, EveryBadRowIsRefusedWithFileLineAndField) {
  // Ranges are tried from both sides: squareench 0 and 31 are refused while 30 passes among "the
  // bounds themselves". Likewise ornext3 with two entries after it is refused, and ornext2 with
  // the same two is accepted. Rows may use effect names, but messages give the number, as
  // squareench=0 is reported as 1013=0.
  const rowcase cases[] = {
      {"a summoning ritual", "4 | Call | 503 | 2 | gold=100 sacrifices=5 | -1 | summoning=1 airare=40 | start | "
                             "c*Greater Demon & 1d2*Sinner; 2d4+2*Imp; u*Imp; 10*Imp; 12d10*Imp; 2:Imp", nullptr},
      {"effects by number", "4 | Call | 503 | 2 | - | -1 | 900=1 1500=3 1600=1 | - | Imp", nullptr},
      {"an item string", "4 | Forge | 511 | 1 | - | -1 | - | - | |Flaming Sword; |ring of power", nullptr},
      {"a marked monster string", "4 | Guard | 511 | 1 | - | -1 | summoning=1 | - | (|)Smith & Imp", nullptr},
      {"a code below the effects", "4 | X | 501 | 1 | - | -1 | 899=1 | - | -", "rituals.txt:4: effects: 899:"},
      {"a code between the ranges", "4 | X | 501 | 1 | - | -1 | 1200=1 | - | -", "rituals.txt:4: effects: 1200:"},
      {"a code above the effects", "4 | X | 501 | 1 | - | -1 | 1601=1 | - | -", "rituals.txt:4: effects: 1601:"},
      {"an ability keyword", "4 | X | 501 | 1 | - | -1 | leadership=10 | - | -", "rituals.txt:4: effects: leadership:"},
      {"fifteen effects",
       "4 | X | 501 | 1 | - | -1 | 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 900=1 "
       "900=1 900=1 | - | -",
       "rituals.txt:4: effects: 15 effects"},
      {"a chance branch at the end", "4 | X | 501 | 1 | - | -1 | airare=5 ornext=50 | - | -",
       "rituals.txt:4: effects: 1065: 0 entries follow, 1 needed"},
      {"a chance branch short of entries", "4 | X | 501 | 1 | - | -1 | ornext3=50 airare=5 squareench=2 | - | -",
       "rituals.txt:4: effects: 1067: 2 entries follow, 3 needed"},
      {"a chance branch with its entries", "4 | X | 501 | 1 | - | -1 | ornext2=50 airare=5 squareench=2 | - | -",
       nullptr},
      {"an unknown summoned monster", "4 | X | 503 | 1 | - | -1 | summoning=1 | - | Imp & 2*Devil",
       "rituals.txt:4: strings: 'Imp & 2*Devil': no monster 'Devil'"},
      {"an unknown count form", "4 | X | 503 | 1 | - | -1 | summoning=1 | - | 1d4-1*Imp",
       "rituals.txt:4: strings: '1d4-1*Imp': '1d4-1' is no count form"},
      {"a long number", "4 | X | 503 | 1 | - | -1 | summoning=1 | - | 1000*Imp",
       "rituals.txt:4: strings: '1000*Imp': '1000' is no count form"},
      {"an unknown shape", "4 | X | 501 | 2 | - | -1 | transformtarg=1 | - | Dragon",
       "rituals.txt:4: strings: 'Dragon': no monster 'Dragon'"},
      {"an unknown monster to become", "4 | X | 501 | 2 | - | -1 | levelupmon=2 | - | Archlich",
       "rituals.txt:4: strings: 'Archlich': no monster 'Archlich'"},
      {"an unknown target monster", "4 | X | 501 | 2 | - | -1 | montarg=1 | - | Imp; Ghost",
       "rituals.txt:4: strings: 'Ghost': no monster 'Ghost'"},
      {"a promotion pair", "4 | X | 511 | 1 | - | -1 | promotion=1 | - | (-)Imp; (-5)Smith's Boy; Smith", nullptr},
      {"an unknown promotion", "4 | X | 511 | 1 | - | -1 | promotion=1 | - | Smith's Boy; Master Smith",
       "rituals.txt:4: strings: 'Master Smith': no monster 'Master Smith'"},
      {"a promotion without its end", "4 | X | 511 | 1 | - | -1 | promotion=1 | - | Smith's Boy",
       "rituals.txt:4: strings: 'Smith's Boy': a promotion without the monster it becomes"},
      {"an unknown item", "4 | X | 511 | 1 | - | -1 | - | - | |Iron Crown",
       "rituals.txt:4: strings: '|Iron Crown': no item 'Iron Crown'"},
      {"square enchantment 0", "4 | X | 501 | 1 | - | -1 | squareench=0 | - | -",
       "rituals.txt:4: effects: 1013=0: the square enchantment kind lies outside 1 to 30"},
      {"square enchantment 31", "4 | X | 501 | 1 | - | -1 | squareench=31 | - | -",
       "rituals.txt:4: effects: 1013=31: the square enchantment kind lies outside 1 to 30"},
      {"guild 30", "4 | X | 568 | 1 | - | -1 | 1091=30 | - | -",
       "rituals.txt:4: effects: 1091=30: the guild kind lies outside 31 to 51"},
      {"guild 52", "4 | X | 568 | 1 | - | -1 | 1091=52 | - | -",
       "rituals.txt:4: effects: 1091=52: the guild kind lies outside 31 to 51"},
      {"the bounds themselves", "4 | X | 568 | 1 | - | -1 | squareench=30 1091=31 setplayer=-1 setplane=-2 "
                                "planeswap=10 gainrit=-3 | - | -", nullptr},
      {"player 32", "4 | X | 501 | 1 | - | -1 | setplayer=32 | - | -",
       "rituals.txt:4: effects: 961=32: the player lies outside -1 to 31"},
      {"player -2", "4 | X | 501 | 1 | - | -1 | setplayer=-2 | - | -",
       "rituals.txt:4: effects: 961=-2: the player lies outside -1 to 31"},
      {"plane swap 11", "4 | X | 546 | 3 | - | -1 | planeswap=11 | - | -",
       "rituals.txt:4: effects: 984=11: the plane lies outside 0 to 10"},
      {"plane swap -1", "4 | X | 546 | 3 | - | -1 | planeswap=-1 | - | -",
       "rituals.txt:4: effects: 984=-1: the plane lies outside 0 to 10"},
      {"plane -3", "4 | X | 501 | 1 | - | -1 | setplane=-3 | - | -",
       "rituals.txt:4: effects: 938=-3: the plane lies outside -2 to 10"},
      {"plane 11", "4 | X | 501 | 1 | - | -1 | setplane=11 | - | -",
       "rituals.txt:4: effects: 938=11: the plane lies outside -2 to 10"},
      {"a ritual past the end", "4 | X | 501 | 1 | - | -1 | gainrit=1 | - | -",
       "rituals.txt:4: effects: 916=1: ritual 5 is outside the table"},
      {"ritual 0", "4 | X | 501 | 1 | - | -1 | gainrit=-4 | - | -",
       "rituals.txt:4: effects: 916=-4: ritual 0 is outside the table"},
      {"a terrain past the table", "4 | X | 501 | 1 | - | 1000 | - | - | -",
       "rituals.txt:4: terr: 1000 is no terrain requirement"},
      {"a negated terrain past the table", "4 | X | 501 | 1 | - | 11500 | - | - | -",
       "rituals.txt:4: terr: 11500 is no terrain requirement"},
      {"a code below the requirements", "4 | X | 501 | 1 | - | -1201 | - | - | -", "rituals.txt:4: terr:"},
      {"a negated terrain", "4 | X | 501 | 1 | - | 10004 | - | - | -", nullptr},
      {"a bad rebate terrain", "4 | X | 501 | 1 | - | -1 | rebateterr20=5000 | - | -",
       "rituals.txt:4: effects: 994=5000: no terrain requirement"},
      {"a bad enchantment terrain", "4 | X | 501 | 1 | - | -1 | enchreqterr=-5000 | - | -",
       "rituals.txt:4: effects: 1056=-5000: no terrain requirement"},
  };
  for (const rowcase &c : cases) {
    // All cases share the same assertions, so the trace is what tells which row failed.
    SCOPED_TRACE(c.what);
    const compiled r = compile(c.row);
    // Leaving here also keeps the null pointer away from the find below, which needs a real
    // string.
    if (!c.message) {
      EXPECT_EQ(r.errors, 0) << r.messages;
      continue;
    }
    // The exact count is left open, since one bad row may be reported more than once.
    EXPECT_GE(r.errors, 1);
    // Searches the whole capture, so further messages do no harm. A short expectation such as
    // "rituals.txt:4: terr:" fixes file, line and field but not the wording.
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

TEST(RitualData, EffectsByNameAndNumberAndStringsWithBars) {
  // Mixes effect names with a bare number, and puts bars and an "&" into the strings, to show what
  // is converted and what is kept as written.
  const compiled r = compile("4 | Call | 503 | 2 | gold=100 | -1 | summoning=1 904=2 airare=40 | free | "
                             "(|)Imp; |Flaming Sword; c*Greater Demon & 2*Imp");
  ASSERT_EQ(r.errors, 0) << r.messages;
  // Has to stop the test on failure, because rows[3] is read next.
  ASSERT_EQ(r.rows.size(), 4u);
  const ritual &rit = r.rows[3].r;
  // The name "summoning" has become its number, and the effects keep the order of the row.
  EXPECT_EQ(rit.fx[0].code, 900);
  EXPECT_EQ(rit.fx[0].value, 1);
  EXPECT_EQ(rit.fx[1].code, 904);
  EXPECT_EQ(rit.fx[1].value, 2);
  EXPECT_EQ(rit.fx[2].code, 1102);
  EXPECT_EQ(rit.fx[2].value, 40);
  // Three effects were written, so the fourth slot holds the 0 that ends the list.
  EXPECT_EQ(rit.fx[3].code, 0);
  // Only ";" separates strings: the blank after it is dropped, while bars stay and "&" leaves its
  // string in one piece.
  EXPECT_STREQ(rit.strings[0], "(|)Imp");
  EXPECT_STREQ(rit.strings[1], "|Flaming Sword");
  EXPECT_STREQ(rit.strings[2], "c*Greater Demon & 2*Imp");
  // An empty string marks the end of the strings, as code 0 does for the effects.
  EXPECT_EQ(rit.strings[3][0], 0);
}
