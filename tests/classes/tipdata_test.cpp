// The table compiler's reading of the tips: line breaks, the two lists kept
// apart and in order, and every mistake named by file, line and field.
#include "tipdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/tips.h"
#include "support/testdirs.h"
#include "tabletext.h"

namespace {

// Runs the table compiler's tip loader on small tables and checks the two lists and the messages
// it gives back. Each case passes its text to compile(), which writes it to a temporary folder,
// loads it with stderr captured and returns what that one load produced. The global error count
// tableerrors is read before and after and then put back, so the errors a case provokes do not add
// up from one case to the next.
struct compiled {
  int32_t errors;
  std::string messages;
  tiplists tips;
};

compiled compile(const std::string &text) {
  const std::string dir = maketempfolder();
  writetestfile(dir + "/tips.txt", text);
  compiled c{0, "", {}};
  const int32_t before = tableerrors;
  testing::internal::CaptureStderr();
  loadtips(dir, c.tips);
  c.messages = testing::internal::GetCapturedStderr();
  c.errors = tableerrors - before;
  tableerrors = before;
  removefolder(dir);
  return c;
}

TEST(Tipdata, TipsGoToTheirListsWithTheirLineBreaks) {
  const compiled c = compile("# list | tip\ncontrol | Press 'q'.\nrules | One | more\nrules | Fine\n");
  EXPECT_EQ(c.errors, 1) << c.messages;  // the '|' makes a third column
  EXPECT_NE(c.messages.find("tips.txt:3: row:"), std::string::npos) << c.messages;
  // The doubled backslash puts a backslash and an n into the file, which the loader turns into one
  // line break inside the tip; the single ones end the rows.
  const compiled d = compile("control | Press 'q'.\\nThen 'y'.\nrules | A & B, 50% of it.\nrules | Two\n");
  ASSERT_EQ(d.errors, 0) << d.messages;
  EXPECT_EQ(d.tips.control, std::vector<std::string>{"Press 'q'.\nThen 'y'."});
  EXPECT_EQ(d.tips.rules, (std::vector<std::string>{"A & B, 50% of it.", "Two"}));
}

TEST(Tipdata, MistakesNameTheLineAndField) {
  struct errorcase {
    const char *what, *text, *message;
  };
  // TIP_SIZE letters leave no room for the terminator in a TIP_SIZE buffer, so this tip cannot
  // fit.
  const std::string toolong = "control | " + std::string(TIP_SIZE, 'a') + "\nrules | b\n";
  const errorcase cases[] = {
      {"unknown list", "control | a\nrules | b\nhints | c\n", "tips.txt:3: list:"},
      {"a control tip after the rules", "control | a\nrules | b\ncontrol | c\n", "tips.txt:3: list:"},
      {"a quote", "control | say \"hi\"\nrules | b\n", "tips.txt:1: tip:"},
      {"another backslash", "control | a\\tb\nrules | b\n", "tips.txt:1: tip:"},
      {"the end marker", "control | a\nrules | end\n", "tips.txt:2: tip:"},
      {"an empty list", "rules | b\n", "tips.txt"},
      {"too long", toolong.c_str(), "tips.txt:1: tip:"},
  };
  for (const errorcase &c : cases) {
    SCOPED_TRACE(c.what);
    const compiled r = compile(c.text);
    EXPECT_GE(r.errors, 1);
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

}  // namespace
