/*
 * Follows edited text into the owner's storage, first through the copy rule alone and then through
 * a memo editor in a shown grid. The copy rule is run for both storage forms, zero-terminated and
 * length-prefixed, and the memo test checks that saving and stopping both write to the owner's
 * data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/controls/ec/ectable_fixture.h"

namespace {

using namespace gridtest;

TEST(CellText, OneCopyRuleForBothEditorsAndBothForms) {
  struct Case {
    const char* text;
    int max;
    bool asciiz;
    const char* stored;
  };
  const Case cases[] = {
      {"Anders Svensson", 0, true, "Anders Svensson"},  // no limit: all of it
      {"Anders", 6, true, "Anders"},                      // exactly the limit: the last one stays
      {"Anderson", 6, true, "Anders"},
      {"åäöü", 3, true, "åäö"},                           // characters, not bytes
      {"", 5, true, ""},
      {"Anders", 0, false, "Anders"},
      {"Anderson", 4, false, "Ande"},
  };
  for (const auto& c : cases) {
    unsigned char buf[300];
    // The filler holds no zero byte, so the zero-terminated result can only match if the copy
    // writes its own terminator.
    std::memset(buf, 'x', sizeof buf);
    StoreCellText(c.text, c.max, c.asciiz, buf);
    const std::string got = c.asciiz ? std::string(reinterpret_cast<char*>(buf))
                                     : std::string(reinterpret_cast<char*>(buf + 1), buf[0]);
    EXPECT_EQ(got, c.stored) << c.text << " " << c.max;
  }
  // A long text in the length-prefixed form keeps whole characters within 255 bytes.
  std::string longText;
  // Each character takes two bytes, 400 in all. 127 of them make 254 bytes; one more would pass
  // 255.
  for (int i = 0; i < 200; ++i) longText += "ö";
  unsigned char buf[300];
  StoreCellText(longText, 0, false, buf);
  EXPECT_EQ(buf[0], 254);
}

class GridMemo : public GridTest {};

TEST_F(GridMemo, MemoEditorSavesLikeTheOneLineEditor) {
  Make(6, 5);
  auto* memo = new TEcTCMemo(form);
  memo->MaxLength = 0;
  grid->Columns()->SetDefaultCell(3, memo);
  Show();
  grid->SetActiveCell(1, 3);
  ASSERT_TRUE(grid->StartEditingState());
  Pump();
  auto* ed = dynamic_cast<TEcTCMemoEdit*>(memo->GetCellEditor());
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->Text(), "r1c3");
  ed->SetText("one two three");
  EXPECT_TRUE(grid->SaveEditedData());
  EXPECT_STREQ(data[1][3].data(), "one two three");
  ed->SetText("four");
  // Stopping with true saves as well, and the cell then has no editor, so ed is not used after
  // this call.
  EXPECT_TRUE(grid->StopEditingState(true));
  EXPECT_STREQ(data[1][3].data(), "four");
  EXPECT_EQ(memo->GetCellEditor(), nullptr);
}

}  // namespace
