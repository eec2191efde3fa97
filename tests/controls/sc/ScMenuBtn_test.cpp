// The menu button and the menu toolbar button: where the menu drops, the
// closing click that must not open it again (on a test clock), keys, and the
// arrow.
#include <QTest>

#include "controls/sc/ScMenuBtn.h"
#include "platform/runtime/formfile.h"
#include "tests/controls/sc/schost.h"

namespace {

using winharness::Place;

class ScMenuBtnTest : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    ScMenuTickCountHook = [this] { return now; };
    menu = new TPopupMenu(form);
    // The menu stays open 30 ms and closes without a choice.
    TPopupMenu::ExecHook = [this](TPopupMenu*, int x, int y) {
      opened.push_back(Point(x, y));
      now += 30;
      return static_cast<TMenuItem*>(nullptr);
    };
  }
  void TearDown() override {
    TPopupMenu::ExecHook = nullptr;
    ScMenuTickCountHook = nullptr;
    HostTest::TearDown();
  }
  static QPoint Pos(TControl* c, int x, int y) { return winharness::Target(c, Point(x, y)).second; }
  static void Press(TControl* c, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    auto [w, p] = winharness::Target(c, Point(x, y));
    QTest::mousePress(w, Qt::LeftButton, m, p);
    QTest::mouseRelease(w, Qt::LeftButton, m, p);
  }
  TScMenuButton* MenuButton(int& clicks) {
    auto* b = Place<TScMenuButton>(form, form, 20, 30, 110, 25);
    b->SetCaption("Skriv");
    b->SetDropDownMenu(menu);
    b->OnClick = [&clicks](TObject*) { ++clicks; };
    return b;
  }
  DWORD now = 5000;
  TPopupMenu* menu = nullptr;
  std::vector<TPoint> opened;
};

TEST_F(ScMenuBtnTest, PressOpensTheMenuBelowTheButtonButNotAgainWithinATenthOfASecond) {
  int clicks = 0, dropDowns = 0;
  auto* b = MenuButton(clicks);
  b->OnDropDown = [&](TObject* sender) {
    EXPECT_EQ(sender, menu);
    ++dropDowns;
  };
  winharness::ShowAndWait(form);
  Press(b, 30, 10);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], b->ClientToScreen(Point(0, 25)));  // its bottom-left corner
  EXPECT_EQ(dropDowns, 1);
  EXPECT_FALSE(b->Pressed());

  // The press that closed the menu reaches the button 60 ms after: no reopening.
  now += 60;
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 1u);
  // A later one opens it again.
  now += 150;
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 2u);
  now += 99;  // 99 ms after that close is still the closing click
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 2u);
  now += 1000;
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 3u);
  now += 100;  // a full tenth of a second after the close is a new press
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 4u);
  EXPECT_EQ(clicks, 0);  // with a menu, no click is reported
}

TEST_F(ScMenuBtnTest, ThePressThatClosesTheMenuWhileItRunsDoesNotOpenItAgain) {
  int clicks = 0;
  auto* b = MenuButton(clicks);
  winharness::ShowAndWait(form);
  // The window system hands the closing press on to the button before the
  // menu has returned.
  TPopupMenu::ExecHook = [&](TPopupMenu*, int x, int y) {
    opened.push_back(Point(x, y));
    if (opened.size() == 1) Press(b, 30, 10);
    now += 500;
    return static_cast<TMenuItem*>(nullptr);
  };
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(b->Pressed());
  now += 1000;
  Press(b, 30, 10);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ScMenuBtnTest, FourAndSpaceOpenTheMenuFromTheKeyboard) {
  int clicks = 0;
  auto* b = MenuButton(clicks);
  winharness::ShowAndWait(form);
  b->SetFocus();
  winharness::Pump();
  winharness::Key(b, Qt::Key_F4);
  EXPECT_EQ(opened.size(), 1u);
  now += 500;
  winharness::Key(b, Qt::Key_Space);
  EXPECT_EQ(opened.size(), 2u);
  now += 500;
  winharness::Key(b, Qt::Key_Space);
  EXPECT_EQ(opened.size(), 3u);
  winharness::Key(b, Qt::Key_Space, Qt::AltModifier);
  EXPECT_EQ(opened.size(), 3u);
  // Enter clicks a focused button, which opens the menu.
  now += 500;
  winharness::Key(b, Qt::Key_Return);
  EXPECT_EQ(opened.size(), 4u);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ScMenuBtnTest, WithoutAMenuItClicksAndAControlPressOpensOnlyOnRelease) {
  int clicks = 0;
  auto* b = MenuButton(clicks);
  b->SetModalResult(mrOk);
  winharness::ShowAndWait(form);

  auto [w, p] = winharness::Target(b, Point(30, 10));
  QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier, p);
  EXPECT_TRUE(opened.empty());
  QTest::mouseRelease(w, Qt::LeftButton, Qt::ControlModifier, p);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(clicks, 0);

  // The menu goes away: the button forgets it and clicks as a bit button.
  delete menu;
  menu = nullptr;
  EXPECT_EQ(b->DropDownMenu(), nullptr);
  Press(b, 30, 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(ScMenuBtnTest, ArrowSitsAtTheRightEdgeAndTheCaptionKeepsClearOfIt) {
  int clicks = 0;
  auto* b = MenuButton(clicks);
  b->SetAlignment(taRightJustify);
  b->SetCaption("Exportera");
  auto* plain = Place<TScMenuButton>(form, form, 20, 70, 110, 25);
  plain->SetShowArrow(false);
  QImage img = Shot("sc_menubutton");
  // Tip at (98, 14): the row above it is seven pixels wide.
  EXPECT_EQ(At(img, b, 98, 14), clBlack);
  for (int x = 95; x <= 101; ++x) EXPECT_EQ(At(img, b, x, 11), clBlack) << x;
  EXPECT_NE(At(img, b, 94, 11), clBlack);
  EXPECT_NE(At(img, b, 102, 11), clBlack);
  // Right-aligned caption ink ends left of the arrow's room.
  int inkRight = 0;
  for (int y = 6; y < 19; ++y)
    for (int x = 6; x < 94; ++x)
      if (At(img, b, x, y) == clBlack) inkRight = std::max(inkRight, x);
  EXPECT_GT(inkRight, 0);
  EXPECT_LT(inkRight, 110 - 5 - 14);
  EXPECT_NE(At(img, plain, 98, 11), clBlack);
}

// ------------------------------------------------------- menu toolbar button

class ScMenuToolbarButtonTest : public ScMenuBtnTest {
protected:
  TScMenuToolbarButton* ToolButton(int& clicks) {
    auto* b = new TScMenuToolbarButton(form);
    b->SetParent(form);
    b->SetBounds(20, 30, 40, 25);
    b->SetDropDownMenu(menu);
    b->OnClick = [&clicks](TObject*) { ++clicks; };
    return b;
  }
};

TEST_F(ScMenuToolbarButtonTest, LeftPartClicksAndTheArrowAreaDropsTheMenuOnce) {
  int clicks = 0;
  auto* b = ToolButton(clicks);
  EXPECT_EQ(b->Width(), 40);
  EXPECT_EQ(b->Margin(), 2);
  winharness::ShowAndWait(form);
  Press(b, 24, 12);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(opened.empty());
  Press(b, 25, 12);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], b->ClientToScreen(Point(0, 25)));
  now += 40;  // the click that closed it
  Press(b, 30, 12);
  EXPECT_EQ(opened.size(), 1u);
  now += 400;
  Press(b, 39, 12);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(clicks, 1);
  // Without the arrow the whole button drops the menu.
  b->SetShowArrow(false);
  now += 400;
  Press(b, 3, 12);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScMenuToolbarButtonTest, GroupedButtonThatIsUpClicksOnceAfterItsMenuCloses) {
  int clicks = 0;
  auto* b = ToolButton(clicks);
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  winharness::ShowAndWait(form);
  Press(b, 30, 12);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(b->State(), bsExclusive);
  // Down now: the next drop reports no click.
  now += 400;
  Press(b, 30, 12);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScMenuToolbarButtonTest, ArrowAndDividerShowUnderThePointer) {
  int clicks = 0;
  auto* b = ToolButton(clicks);
  auto* off = ToolButton(clicks);
  off->SetLeft(80);
  off->SetEnabled(false);
  winharness::ShowAndWait(form);
  winharness::MoveTo(b, Point(10, 10));
  winharness::Pump();
  ASSERT_TRUE(b->MouseOver());
  QImage img = Shot("sc_menutoolbarbutton_hot");
  // Arrow tip at (32, 14), its top row 29..35 at y 11.
  EXPECT_EQ(At(img, b, 32, 14), clBlack);
  for (int x = 29; x <= 35; ++x) EXPECT_EQ(At(img, b, x, 11), clBlack) << x;
  // The divider: shadow at x 24, light at x 25.
  EXPECT_EQ(At(img, b, 24, 4), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(img, b, 25, 4), ColorToRGB(clBtnHighlight));
  // A disabled button's arrow is in the shadow colour, with no divider.
  EXPECT_EQ(At(img, off, 32, 11), ColorToRGB(clBtnShadow));
  EXPECT_NE(At(img, off, 24, 4), ColorToRGB(clBtnShadow));

  // Down: arrow and shadow line one pixel on.
  b->SetGroupIndex(1);
  b->SetDown(true);
  img = Shot("sc_menutoolbarbutton_down");
  for (int x = 30; x <= 36; ++x) EXPECT_EQ(At(img, b, x, 12), clBlack) << x;
  EXPECT_NE(At(img, b, 29, 12), clBlack);
  EXPECT_EQ(At(img, b, 25, 4), ColorToRGB(clBtnShadow));
}

TEST_F(ScMenuToolbarButtonTest, DescriptionLinksTheMenuByName) {
  const char* text = R"(object ConfForm: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object PrintMenu: TPopupMenu
  end
  object PrintButton: TScMenuButton
    Left = 10
    Top = 10
    Height = 25
    Caption = 'Skriv ut'
    DropDownMenu = PrintMenu
  end
  object ExportButton: TScMenuToolbarButton
    Left = 130
    Top = 10
    Height = 25
    DropDownMenu = PrintMenu
    ShowArrow = False
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "conf.form", &root);
  auto* menuOf = dynamic_cast<TPopupMenu*>(root.FindComponent("PrintMenu"));
  auto* print = dynamic_cast<TScMenuButton*>(root.FindComponent("PrintButton"));
  auto* exporting = dynamic_cast<TScMenuToolbarButton*>(root.FindComponent("ExportButton"));
  ASSERT_TRUE(menuOf && print && exporting);
  EXPECT_EQ(print->DropDownMenu(), menuOf);
  EXPECT_EQ(print->Width(), 110);
  EXPECT_TRUE(print->ShowArrow());
  EXPECT_EQ(exporting->DropDownMenu(), menuOf);
  EXPECT_EQ(exporting->Width(), 40);
  EXPECT_FALSE(exporting->ShowArrow());
  const String back = WriteComponentText(&root);
  EXPECT_NE(back.find("DropDownMenu = PrintMenu"), String::npos) << back;
  EXPECT_EQ(back.find("Width = 110"), String::npos);
}

}  // namespace
