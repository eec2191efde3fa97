/*
 * Checks how caret descriptions are fitted to a character cell, how a pair switches between its
 * insert and overwrite carets, and how a description is shared. A description holds shape and
 * alignment; the caret it is given to knows the cell, works out size and offset and needs a
 * control with a window before it can link.
 */
#include "controls/ec/eccaret.h"

#include <gtest/gtest.h>

#include "platform/visual/forms.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

class EcCaret : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    owner = Place<TCustomControl>(form, form, 10, 10, 100, 30);
  }
  TCustomControl* owner = nullptr;
};

TEST_F(EcCaret, ShapesAreFittedToTheCell) {
  struct Case {
    TEcCaretShape shape;
    TEcCaretAlign align;
    int cellW, cellH, w, h, x, y;
  } cases[] = {
      {csBlock, caLeft, 8, 16, 8, 16, 0, 0},
      {csHalfBlock, caBottom, 8, 16, 8, 8, 0, 8},
      {csVertLine, caCenter, 9, 16, 2, 16, 3, 0},
      {csHorzLine, caBottom, 8, 16, 8, 2, 0, 14},
  };
  for (const Case& c : cases) {
    TEcSingleCaret caret(owner);
    auto* type = new TEcCaret;
    type->SetShape(c.shape);
    type->SetAlign(c.align);
    caret.SetCaretType(type);
    caret.SetCellWidth(c.cellW);
    caret.SetCellHeight(c.cellH);
    EXPECT_EQ(type->CaretWidth(), c.w) << c.shape;
    EXPECT_EQ(type->CaretHeight(), c.h) << c.shape;
    EXPECT_EQ(caret.OffsetX(), c.x) << c.shape;
    EXPECT_EQ(caret.OffsetY(), c.y) << c.shape;
  }
}

TEST_F(EcCaret, ThePairSwitchesToTheOverwriteBlock) {
  TEcCaretPair pair(owner);
  pair.SetCellWidth(8);
  pair.SetCellHeight(16);
  EXPECT_EQ(pair.CaretType()->Shape(), csVertLine);
  pair.SetInsMode(false);
  EXPECT_EQ(pair.CaretType(), pair.OvrCaretType());
  EXPECT_EQ(pair.CaretType()->CaretWidth(), 8);
  EXPECT_EQ(pair.CaretType()->CaretHeight(), 16);
  EXPECT_EQ(pair.OffsetX(), 0);
  EXPECT_EQ(pair.OffsetY(), 0);
}

TEST_F(EcCaret, SizesOfZeroAreIgnoredAndASharedDescriptionOutlivesItsFirstUser) {
  auto* shared = new TEcCaret;
  shared->SetCaretWidth(0);
  // The zero was refused and the starting width of 2 kept.
  EXPECT_EQ(shared->CaretWidth(), 2);
  auto first = std::make_unique<TEcCaretPair>(owner);
  TEcCaretPair second(owner);
  first->SetInsCaretType(shared);
  second.SetInsCaretType(shared);
  // Destroying one user must not free the description while the other still holds it.
  first.reset();
  EXPECT_EQ(second.InsCaretType(), shared);
  shared->SetAlign(caRight);  // still alive: no fault under the sanitizers
  EXPECT_EQ(second.CaretType()->Align(), caRight);
}

TEST_F(EcCaret, LinkingWithoutAWindowLeavesTheCaretUnlinked) {
  // It has an owner but no parent, so there is no window to attach a caret to. The link is refused
  // quietly, and making the caret visible afterwards shows nothing.
  auto* unplaced = new TCustomControl(form);
  TEcSingleCaret caret(unplaced);
  caret.SetCaretType(new TEcCaret);
  caret.SetLinked(true);
  EXPECT_FALSE(caret.Linked());
  caret.SetVisible(true);
  EXPECT_FALSE(CaretVisible());
}

}  // namespace
