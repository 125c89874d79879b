// The dialog's face among those installed: the template's own, then the
// other Traditional Chinese faces by preference, then whatever the system
// has for Traditional Chinese, in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace {

TEST(DialogFaceTest, PrefersTheTemplatesFaceThenKnownFacesThenTheSystemsFirst) {
  const struct {
    std::vector<std::string> installed;
    std::string chosen;
  } kCases[] = {
      {{"AR PL UMing TW", "新細明體"}, "新細明體"},  // the template's face, wherever listed
      {{"MingLiU", "pmingliu"}, "pmingliu"},           // its Latin name, spelt as installed
      {{"MingLiU", "Microsoft JhengHei UI"}, "Microsoft JhengHei UI"},
      {{"AR PL UMing CN", "AR PL UMing TW"}, "AR PL UMing TW"},
      {{"Some Big5 Face", "Another"}, "Some Big5 Face"},  // none known: the system's first
      {{}, "新細明體"},  // none at all: the template's, for the system to substitute
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ChooseDialogFace(c.installed), c.chosen) << c.installed.size();
  }
}

}  // namespace
