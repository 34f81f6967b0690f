/*
 * Checks the text helpers on small in-memory strings, along with the lookup tables and the root
 * and angle functions that go with them. The string tests walk tables of cases: each row goes into
 * a fresh textbuf, one helper runs on it, and the result is compared with the expected string. The
 * insert and split tests also compare the bytes past the size they pass, so a write over the limit
 * fails even when the string itself looks right. Tests of the tables and of the maths call
 * initlookuptables first.
 */
#include "runtime/textutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// Case texts must stay at 63 characters or fewer, because the textbuf constructor copies the text
// and its terminator into this many bytes without checking the length.
constexpr int BUFSIZE = 64;

// A buffer holding text, with every byte after its terminator set to '#' so
// that writes past a given size show.
struct textbuf {
  char bytes[BUFSIZE];
  explicit textbuf(const std::string &text) {
    // The fill has to come before the copy. For "abc" the buffer then holds the three letters, a
    // zero and sixty '#' bytes.
    memset(bytes, '#', sizeof bytes);
    memcpy(bytes, text.c_str(), text.size() + 1);
  }
  // Builds the string from two pointers and not as a C string, so a stray zero past the limit
  // counts as a difference too. The offset must lie between 0 and BUFSIZE.
  std::string tail(int from) const { return std::string(bytes + from, bytes + BUFSIZE); }
};

}  // namespace

TEST(Textutil, LookupTables) {
  initlookuptables();
  EXPECT_EQ(atantab[0], 0.0f);
  // Entry i belongs to the slope i / 10, so entry 10 is the arctangent of 1, which is pi / 4, and
  // entry 199 that of 19.9.
  EXPECT_EQ(atantab[10], static_cast<float>(std::numbers::pi / 4));
  EXPECT_NEAR(atantab[199], 1.5206, 1e-4);
  for (int i = 0; i < ATANTABSIZE; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(atantab[i], std::atan(i / 10.0), 1e-6);
  }
  EXPECT_EQ(isqrttab[0], 0);
  EXPECT_EQ(isqrttab[1], 1);
  EXPECT_EQ(isqrttab[3], 1);
  EXPECT_EQ(isqrttab[4], 2);
  // Roots are rounded down: 49 * 49 is 2401 and 50 * 50 is 2500, so 2499 still gives 49.
  EXPECT_EQ(isqrttab[2499], 49);
}

TEST(Textutil, Isqrt) {
  initlookuptables();
  struct sqrtcase {
    int32_t n, root;
  };
  // Neighbours of squares show the rounding: 2600 gives 50, while 2601, which is 51 * 51, gives
  // 51. The true root of 2147483647 would be 46340, but results stop at 40000, and negative input
  // gives 0.
  const sqrtcase cases[] = {
      {0, 0},
      {1, 1},
      {2, 1},
      {2499, 49},
      {2500, 50},
      {2501, 50},
      {2600, 50},
      {2601, 51},
      {9999, 99},
      {10000, 100},
      {1599999999, 39999},
      {1600000000, 40000},
      {2147483647, 40000},  // held at the limit
      {-7, 0},
  };
  for (const sqrtcase &c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(isqrt(c.n), c.root);
  }
  // Both search steps at every square boundary.
  for (int64_t k = 1; k <= ISQRTMAX; k++) {
    // The product is formed in 64 bits and then narrowed, so ISQRTMAX squared has to fit in an
    // int32_t. Starting at k = 1 keeps square - 1 from going negative.
    const int32_t square = static_cast<int32_t>(k * k);
    ASSERT_EQ(isqrt(square), k);
    ASSERT_EQ(isqrt(square - 1), k - 1);
  }
}

TEST(Textutil, Fastatan2) {
  initlookuptables();
  const float pi = std::numbers::pi_v<float>;
  struct atancase {
    float x1, y1, x2, y2, angle, tolerance;
  };
  // The angle is that of the line from the first point to the second. When y rises, the slope
  // picks the table entry, and a falling x mirrors it to pi minus that entry. Slopes from 19.9 up
  // share the last entry, so a vertical line gives about 1.5206 and not 1.5708. A slope of 0.25
  // lies halfway between entries 2 and 3, hence their mean.
  const atancase cases[] = {
      {0, 0, 1, 1, atantab[10], 0},
      {2, 3, 3, 4, atantab[10], 0},
      {0, 0, -1, 1, pi - atantab[10], 0},
      {0, 0, 0, 5, atantab[199], 0},  // vertical: not pi/2
      {0, 0, 1, 19.9f, atantab[199], 0},
      {0, 0, 1, 1000, atantab[199], 0},
      {0, 0, -1, 1000, pi - atantab[199], 0},
      {0, 0, 1, -1, -pi / 4, 1e-6f},  // downward: the standard arctangent
      {0, 0, -1, 0, pi, 1e-6f},
      {0, 0, 1, 0, 0, 0},
      {0, 0, 0, -3, -pi / 2, 1e-6f},
      // Between entries the table is interpolated linearly.
      {0, 0, 1, 0.25f, (atantab[2] + atantab[3]) / 2, 1e-6f},
      {0, 0, -4, 1, pi - (atantab[2] + atantab[3]) / 2, 1e-6f},
      {0, 0, 1, 19.85f, (atantab[198] + atantab[199]) / 2, 1e-4f},
  };
  for (const atancase &c : cases) {
    SCOPED_TRACE(std::to_string(c.x2 - c.x1) + "," + std::to_string(c.y2 - c.y1));
    // A tolerance of zero asks for exact equality; those rows expect a table entry, pi minus an
    // entry, or plain zero.
    if (c.tolerance == 0) {
      EXPECT_EQ(fastatan2(c.x1, c.y1, c.x2, c.y2), c.angle);
    } else {
      EXPECT_NEAR(fastatan2(c.x1, c.y1, c.x2, c.y2), c.angle, c.tolerance);
    }
  }
}

TEST(Textutil, DeletecharInStrings) {
  struct deletecase {
    const char *text;
    int position;
    const char *result;
  };
  // Position 5 in "hello" is the terminator, so that row, like those with 9 and -1, must leave the
  // text alone.
  const deletecase cases[] = {
      {"hello", 0, "ello"},  {"hello", 4, "hell"},   {"hello", 5, "hello"},
      {"hello", 9, "hello"}, {"hello", -1, "hello"}, {"", 0, ""},
  };
  for (const deletecase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
    textbuf buf(c.text);
    // A field length of -1 selects the string form, in which the terminator and not a byte count
    // marks the end.
    deletechar(buf.bytes, -1, c.position);
    EXPECT_STREQ(buf.bytes, c.result);
  }
}

TEST(Textutil, DeletecharInFields) {
  struct fieldcase {
    const char *bytes;  // the eight bytes of the buffer, '.' standing for NUL
    int fieldlength, position;
    const char *after;
  };
  // In the first row the field is "abcdef": deleting 'b' moves "cdef" one to the left, the freed
  // sixth byte becomes zero, and "gh" behind the field stays put. A field length of -2 changes
  // nothing, unlike the -1 of the string form.
  const fieldcase cases[] = {
      {"abcdefgh", 6, 1, "acdef.gh"},  // no terminator in the field
      {"abcdefgh", 4, 1, "acd.efgh"},  {"abcdefgh", 8, 7, "abcdefg."},
      {"abc.xxgh", 6, 0, "bc.xx.gh"},  // the whole field moves, not just the text
      {"abcdefgh", 4, 4, "abcdefgh"},  // at the field end
      {"abcdefgh", 4, 7, "abcdefgh"},  {"abc.xxgh", 6, 3, "abc.xxgh"},  // past the text
      {"abcdefgh", -2, 0, "abcdefgh"}, {"abcdefgh", 6, -1, "abcdefgh"},
  };
  const auto shown = [](std::string bytes) {
    for (char &ch : bytes) ch = ch == 0 ? '.' : ch;
    return bytes;
  };
  for (const fieldcase &c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " field " + std::to_string(c.fieldlength) + " at " +
                 std::to_string(c.position));
    char buf[9] = {};
    for (int i = 0; i < 8; i++) buf[i] = c.bytes[i] == '.' ? 0 : c.bytes[i];
    deletechar(buf, c.fieldlength, c.position);
    // The explicit length of 8 keeps zeros inside the buffer from ending the string early.
    EXPECT_EQ(shown(std::string(buf, 8)), c.after);
  }
}

TEST(Textutil, Insertstring) {
  struct insertcase {
    const char *buffer;
    int size;
    const char *text;
    int position;
    const char *result;
  };
  // The size counts the terminator. With size 8, "abcdef" plus "XYZ" at 2 would be "abXYZcdef" and
  // is cut to the seven characters "abXYZcd"; with size 5 the inserted text itself is cut, giving
  // "abcX". A position past the end appends, and a negative one does nothing.
  const insertcase cases[] = {
      {"world", 32, "hello ", 0, "hello world"},
      {"helloworld", 32, " ", 5, "hello world"},
      {"abc", 32, "def", 3, "abcdef"},
      {"abc", 32, "def", 10, "abcdef"},
      {"", 8, "hi", 0, "hi"},
      {"abc", 32, "def", -1, "abc"},
      {"abc", 32, "", 1, "abc"},
      {"abcdef", 8, "XYZ", 2, "abXYZcd"},
      {"abc", 5, "XYZ", 3, "abcX"},
      {"abc", 5, "XYZ", 0, "XYZa"},
      {"abc", 4, "XYZ", 0, "XYZ"},
      {"abc", 4, "XYZ", 3, "abc"},
  };
  for (const insertcase &c : cases) {
    SCOPED_TRACE(std::string(c.buffer) + " + " + c.text + " at " + std::to_string(c.position) +
                 " in " + std::to_string(c.size));
    textbuf buf(c.buffer);
    const std::string untouched = buf.tail(c.size);
    insertstring(buf.bytes, c.size, c.text, c.position);
    EXPECT_STREQ(buf.bytes, c.result);
    EXPECT_EQ(buf.tail(c.size), untouched);
  }
}

TEST(Textutil, InsertstringFromItsOwnBuffer) {
  textbuf buf("abc");
  // The inserted text is the very buffer whose tail has to move, so the result must come from its
  // content before the call: "a", then "abc", then "bc".
  insertstring(buf.bytes, BUFSIZE, buf.bytes, 1);
  EXPECT_STREQ(buf.bytes, "aabcbc");
  // Offset 4 of "aabcbc" is the text "bc", and position 6 is its end, so this appends the buffer's
  // own tail.
  insertstring(buf.bytes, BUFSIZE, buf.bytes + 4, 6);
  EXPECT_STREQ(buf.bytes, "aabcbcbc");
}

TEST(Textutil, Replaceword) {
  struct replacecase {
    const char *buffer;
    int size;
    const char *from, *to, *result;
  };
  // Letters and digits next to a match make it part of a longer word; an underscore, punctuation
  // or a UTF-8 byte does not. The size counts the terminator, so "a elephant b" in 10 bytes ends
  // as "a elephan". The UTF-8 literals are split because the hex escape would otherwise swallow
  // the letters that follow it.
  const replacecase cases[] = {
      {"a cat, catalogue", BUFSIZE, "cat", "dog", "a dog, catalogue"},
      {"cat", BUFSIZE, "cat", "dog", "dog"},
      {"concat cat", BUFSIZE, "cat", "dog", "concat dog"},
      {"cat cat", BUFSIZE, "cat", "dog", "dog dog"},
      {"cat1 cat 1cat", BUFSIZE, "cat", "dog", "cat1 dog 1cat"},
      {"cat_x (cat)", BUFSIZE, "cat", "dog", "dog_x (dog)"},
      {"\xc3\xa9"
       "cat",
       BUFSIZE, "cat", "dog",
       "\xc3\xa9"
       "dog"},  // UTF-8 is no letter
      {"Cat", BUFSIZE, "cat", "dog", "Cat"},
      {"cat cat", BUFSIZE, "cat", "cat cat", "cat cat cat cat"},  // never replaced twice
      {"a cat", BUFSIZE, "cat", "", "a "},
      {"a cat b", 10, "cat", "elephant", "a elephan"},
      {"a cat", BUFSIZE, "", "dog", "a cat"},
      {"a cat", 1, "cat", "dog", "a cat"},
      {"ca", BUFSIZE, "cat", "dog", "ca"},
  };
  for (const replacecase &c : cases) {
    SCOPED_TRACE(std::string(c.buffer) + ": " + c.from + " -> " + c.to);
    textbuf buf(c.buffer);
    replaceword(buf.bytes, c.size, c.from, c.to);
    EXPECT_STREQ(buf.bytes, c.result);
  }
}

TEST(Textutil, Splitstring) {
  struct splitcase {
    const char *text, *separator;
    int firstsize, secondsize;
    const char *first, *second;
    int found;
  };
  // The first separator splits, and later ones stay in the second part. Without a match, or with
  // an empty separator, the whole text goes to the first part and the second is emptied. Sizes
  // count the terminator: 3 and 4 leave "na" and "val", and 1 leaves empty strings while the
  // result is still 1.
  const splitcase cases[] = {
      {"name=value", "=", 32, 32, "name", "value", 1},
      {"novalue", "=", 32, 32, "novalue", "", 0},
      {"a=b", "", 32, 32, "a=b", "", 0},
      {"=x", "=", 32, 32, "", "x", 1},
      {"x=", "=", 32, 32, "x", "", 1},
      {"a=b=c", "=", 32, 32, "a", "b=c", 1},
      {"a::b::c", "::", 32, 32, "a", "b::c", 1},
      {"name=value", "=", 3, 4, "na", "val", 1},
      {"name=value", "=", 5, 6, "name", "value", 1},
      {"novalue", "=", 4, 4, "nov", "", 0},
      {"name=value", "=", 1, 1, "", "", 1},
  };
  for (const splitcase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
    textbuf first(""), second("");
    EXPECT_EQ(
        splitstring(c.text, c.separator, first.bytes, c.firstsize, second.bytes, c.secondsize),
        c.found);
    EXPECT_STREQ(first.bytes, c.first);
    EXPECT_STREQ(second.bytes, c.second);
    // Both buffers start with just a terminator at byte 0, so everything from the given size on
    // must still be filler.
    EXPECT_EQ(first.tail(c.firstsize), std::string(BUFSIZE - c.firstsize, '#'));
    EXPECT_EQ(second.tail(c.secondsize), std::string(BUFSIZE - c.secondsize, '#'));
  }
}

TEST(Textutil, Fixfilename) {
  struct filecase {
    const char *text;
    int length;
    const char *result;
  };
  // The length counts the terminator, so "a b c" in 3 keeps two characters. A length of 0 leaves
  // even the '.' of "a.b" in place.
  const filecase cases[] = {
      {"My Save: 1/2", BUFSIZE, "My_Save__1_2"},
      {" %&*./:;?\\|~", BUFSIZE, "____________"},
      {"a-b_c(d)'e\"", BUFSIZE, "a-b_c(d)'e\""},
      {"a b c", 3, "a_"},  // no terminator within the length: cut
      {"a b", 4, "a_b"},
      {"abc", 1, ""},
      {"a.b", 0, "a.b"},
  };
  for (const filecase &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.length));
    textbuf buf(c.text);
    fixfilename(buf.bytes, c.length);
    EXPECT_STREQ(buf.bytes, c.result);
  }
}

TEST(Textutil, Fixgrammar) {
  struct grammarcase {
    const char *text, *result;
  };
  // The singular needs a 1 standing alone, with a minus sign allowed: "11 swords" and "x1 swords"
  // stay. Names such as Cyclops or Orders keep their s. Of two articles in a row the first stays,
  // in its own case. A "the" before "He" goes, but before "he" it stays. The row "1 lively" shows
  // that the change from "lives" to "life" does not touch longer words.
  const grammarcase cases[] = {
      // ends and separators
      {"  you find 1 swords ", "you find 1 sword"},
      {"you find 1 swords,", "you find 1 swords"},
      {"\t\r\nhello\r\n", "hello"},
      {"   ", ""},
      {"", ""},
      {", and more", "and more"},
      {",and more", "and more"},
      {",  two", " two"},
      {"gold , ", "gold "},
      // the walk
      {"He gains +-3", "He gains -3"},
      {"He gains +3", "He gains +3"},
      {"you see a the dragon", "you see a dragon"},
      {"you see A THE dragon", "you see A dragon"},
      {"kill the the beast", "kill the beast"},
      {"kill The THE beast", "kill The beast"},
      {"to the He goes", "to He goes"},
      {"to the he goes", "to the he goes"},
      {"to the She goes", "to She goes"},
      {"find a boots here", "find boots here"},
      {"find A Boots here", "find Boots here"},
      // singular after a lone one
      {"1 swords and 1 axes", "1 sword and 1 axe"},
      {"-1 swords", "-1 sword"},
      {"1 Swords", "1 Sword"},
      {"11 swords", "11 swords"},
      {"21 swords", "21 swords"},
      {"x1 swords", "x1 swords"},
      {"1 glass", "1 glass"},
      {"1 status", "1 status"},
      {"1 SWORDS", "1 SWORDS"},
      {"1 s", "1 s"},
      {"1 Cyclops", "1 Cyclops"},
      {"1 Orders", "1 Orders"},
      {"1 Maladies", "1 Maladies"},
      {"1 Serpentis", "1 Serpentis"},
      {"1 Solaris", "1 Solaris"},
      {"1 Cyclopses", "1 Cyclopse"},
      // whole-word fixes, in their order
      {"1 fire gems and 1 water gems", "1 fire gem and 1 water gem"},
      {"1 astral gems", "1 astral gem"},
      {"1 blood slaves", "1 blood slave"},
      {"1 exotic troops", "1 exotic troop"},
      {"1 Shedus", "1 Shedu"},
      {"1 Apkallus", "1 Apkallu"},
      {"1 Gurus", "1 Guru"},
      {"the commander have", "the commander has"},
      {"1 Celestial Lions have", "1 Celestial Lion has"},
      {"1 lives", "1 life"},
      {"1 lively", "1 lively"},
  };
  for (const grammarcase &c : cases) {
    SCOPED_TRACE(c.text);
    textbuf buf(c.text);
    fixgrammar(buf.bytes, BUFSIZE);
    EXPECT_STREQ(buf.bytes, c.result);
  }
}
