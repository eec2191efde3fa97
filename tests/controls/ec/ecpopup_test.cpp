#include "controls/ec/ecpopup.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A drop-down field: an edit in a window of its own on the screen.
class TDropField : public TEdit {
public:
  using TEdit::TEdit;

protected:
  void CreateParams(TCreateParams& Params) override {
    TEdit::CreateParams(Params);
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
  }
};

// A popup edit whose drop-down is such a field.
class TTestPopupEdit : public TEcEdPopup {
public:
  using TEcEdPopup::TEcEdPopup;
  std::vector<String> log;
  TWinControl* popup = nullptr;
  void PopupOpen() override {
    log.push_back("open");
    TEcEdPopup::PopupOpen();
    if (!popup) {
      popup = new TDropField(Owner());
      popup->SetVisible(false);
      popup->SetParent(GetImmediateParentForm(this));
    }
    PlacePopup(popup, ClientToScreen(Point(-3, Height() - 4)), 100, 40);
    popup->SetVisible(true);
    popup->SetFocus();
  }
  void PopupClose(TObject* Sender) override {
    log.push_back("close");
    TEcEdPopup::PopupClose(Sender);
    SetFocus();
    if (popup) popup->SetVisible(false);
  }
};

class EcEdPopup : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    edit = Place<TTestPopupEdit>(form, form, 20, 20, 150, 24);
    edit->OnPopupOpen = [this](TObject*) { edit->log.push_back("OnPopupOpen"); };
    edit->OnPopupClose = [this](TObject*) { edit->log.push_back("OnPopupClose"); };
  }
  TTestPopupEdit* edit = nullptr;
};

TEST_F(EcEdPopup, ButtonSitsInsideTheRightEdgeAndFollowsTheGlyph) {
  ShowAndWait(form);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  TEcEdButton* b = edit->Button();
  EXPECT_EQ(b->Parent(), edit);
  EXPECT_FALSE(b->TabStop());
  EXPECT_EQ(b->Width(), arrow);
  EXPECT_EQ(b->Left(), edit->Width() - arrow - 4);
  EXPECT_EQ(b->Top(), 0);
  EXPECT_EQ(b->Height(), edit->ClientHeight());

  // A 20-pixel glyph makes the button 24 wide when the arrow is narrower.
  TBitmap glyph(20, 10);
  edit->SetButtonGlyph(&glyph);
  EXPECT_EQ(b->Width(), std::max(arrow, 24));
  EXPECT_EQ(b->Left(), edit->Width() - b->Width() - 4);
  edit->SetButtonGlyph(nullptr);
  EXPECT_TRUE(edit->ButtonGlyph()->Empty());
  EXPECT_EQ(b->Width(), arrow);

  // Without the 3-D look the button moves in by the line border.
  edit->SetCtl3D(false);
  edit->SetBounds(20, 20, 150, 24);
  EXPECT_EQ(b->Left(), edit->Width() + 3 - arrow - 4);
  EXPECT_EQ(b->Top(), 1);
  EXPECT_EQ(b->Height(), edit->ClientHeight() - 2);
  edit->SetBorderStyle(bsNone);
  edit->SetBounds(20, 20, 150, 24);
  EXPECT_EQ(b->Left(), edit->Width() - arrow);
  EXPECT_EQ(b->Height(), edit->ClientHeight());

  edit->SetShowButton(false);
  EXPECT_EQ(edit->GetButtonWidth(), 0);
  EXPECT_EQ(b->Width(), 0);
  EXPECT_EQ(b->Height(), 0);
}

TEST_F(EcEdPopup, ButtonOpensAndTheEventsFollowAfterwards) {
  ShowAndWait(form);
  QImage img = Grab(form);
  if (const char* out = getenv("VR_GRAB_DIR")) img.save(QString(out) + "/popup_edit.png");
  int clicks = 0;
  edit->Button()->OnClick = [&](TObject*) { ++clicks; };
  Click(edit->Button());
  EXPECT_EQ(clicks, 0);  // the button's own event is not raised
  EXPECT_TRUE(edit->PopupActive());
  EXPECT_EQ(edit->log, (std::vector<String>{"open"}));  // the event waits for the message
  Pump();
  EXPECT_EQ(edit->log, (std::vector<String>{"open", "OnPopupOpen"}));
  ASSERT_NE(edit->popup, nullptr);
  // Placed under the edit, 3 pixels to the left.
  EXPECT_EQ(Point(edit->popup->Left(), edit->popup->Top()), edit->ClientToScreen(Point(-3, edit->Height() - 4)));

  // A read-only edit's button is disabled.
  edit->SetReadOnly(true);
  EXPECT_FALSE(edit->Button()->Enabled());
  edit->SetReadOnly(false);
  EXPECT_TRUE(edit->Button()->Enabled());
}

TEST_F(EcEdPopup, EnterAndEscapeCloseTheOpenPopupInsteadOfTheDialogButtons) {
  auto* ok = Place<TButton>(form, form, 20, 200, 80, 26);
  ok->SetDefault(true);
  auto* cancel = Place<TButton>(form, form, 120, 200, 80, 26);
  cancel->SetCancel(true);
  int pressed = 0;
  ok->OnClick = [&](TObject*) { ++pressed; };
  cancel->OnClick = [&](TObject*) { ++pressed; };
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
    edit->log.clear();
    Key(edit, Qt::Key_Down, Qt::AltModifier);  // nothing opens by key in the base
    Click(edit->Button());
    Pump();
    ASSERT_TRUE(edit->PopupActive());
    Key(edit->popup, k);
    Pump();
    EXPECT_FALSE(edit->PopupActive());
    EXPECT_EQ(edit->log, (std::vector<String>{"open", "OnPopupOpen", "close", "OnPopupClose"}));
    EXPECT_EQ(pressed, 0);
  }
  // With the popup closed Enter reaches the default button again.
  edit->SetFocus();
  Pump();
  Key(edit, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
