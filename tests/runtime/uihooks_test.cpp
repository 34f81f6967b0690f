#include <gtest/gtest.h>

#include "runtime/translate.h"
#include "runtime/uihooks.h"

namespace {

TEST(Uihooks, TextFormOfBoxmsgPrintsTheTranslatedText) {
  cleartranslations();
  ASSERT_EQ(addtranslation("Failed to load '%s'", "Laden von '%s' fehlgeschlagen"), 0);
  testing::internal::CaptureStdout();
  boxmsg("Failed to load '%s'", "alt");
  boxmsg("Nothing to translate %d", 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Laden von 'alt' fehlgeschlagen\nNothing to translate 3\n");
  cleartranslations();
}

TEST(Uihooks, DrawnFormReceivesTheFormattedText) {
  static std::string shown;
  boxmsghook = [](const char *, const char *text) { shown = text; };
  boxmsg("%d of %s", 2, "three");
  boxmsghook = nullptr;
  EXPECT_EQ(shown, "2 of three");
}

}  // namespace
