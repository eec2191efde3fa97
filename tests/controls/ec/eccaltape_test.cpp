/*
 * Checks the calculator's paper tape by itself: how lines are padded to a fixed width, and how
 * blank filler lines give way to written ones. Each test starts with a new tape on the form, ten
 * characters wide, and looks mostly at the last line, where new text lands.
 */
#include "controls/ec/eccaltape.h"

#include <gtest/gtest.h>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class EcCalcTape : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    tape = std::make_unique<TEcCalcTape>(form);
    tape->LineWidth = 10;
  }
  void TearDown() override {
    // The tape is destroyed while the form it was made on still exists.
    tape.reset();
    FormTest::TearDown();
  }
  String Last() { return tape->Tape()->Strings(tape->Tape()->Count() - 1); }
  std::unique_ptr<TEcCalcTape> tape;
};

TEST_F(EcCalcTape, LinesAreJustifiedToTheLineWidth) {
  tape->AddToTape("2", "+");
  // "2 +" has three characters, so seven blanks go before it to make ten; the left-aligned "002"
  // gets its seven after.
  EXPECT_EQ(Last(), "       2 +");
  tape->AddToTape("12.50", "=");
  EXPECT_EQ(Last(), "   12.50 =");
  tape->AddToTapeLeft("002");
  EXPECT_EQ(Last(), "002       ");
  tape->SpaceTape(U'_');
  EXPECT_EQ(Last(), "__________");
}

TEST_F(EcCalcTape, StartsWithThirtyBlankLinesAndKeepsEveryWrittenOne) {
  EXPECT_EQ(tape->Tape()->Count(), 30);
  // Each of these lines pushes out one blank line, so the count stays at 30. The 31st finds no
  // blank left and makes the tape longer, so the first written line is kept.
  for (int i = 1; i <= 30; ++i) tape->AddToTape(std::to_string(i), "+");
  EXPECT_EQ(tape->Tape()->Count(), 30);
  EXPECT_EQ(tape->LineCount(), 30);
  EXPECT_EQ(tape->Tape()->Strings(0), "       1 +");  // the blank lines have scrolled away
  tape->AddToTape("31", "+");
  EXPECT_EQ(tape->Tape()->Count(), 31);
  EXPECT_EQ(tape->LineCount(), 31);
  EXPECT_EQ(tape->Tape()->Strings(0), "       1 +");
  tape->ClearTape();
  EXPECT_EQ(tape->Tape()->Count(), 30);
  EXPECT_EQ(Last(), "");
}

}  // namespace
