#include "console/OurMessageBox.h"

#include <algorithm>

#include "console/splash.h"
#include "platform/visual/captionwidth.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TMessageBoxForm* MessageBoxForm = nullptr;
String MessageBoxTitle;

namespace {

enum { kOK, kCancel, kYes, kNo };

constexpr int kMinWidth = 150;  // the least outer width, whatever the caption
// The widest a line of text gets before it wraps, where the screen has room.
constexpr int kMaxTextWidth = 600;

const TRegisterClass<TMessageBoxForm, TForm> regMessageBox("TMessageBoxForm", {
    Field("MessageLabel", &TMessageBoxForm::MessageLabel),
    Field("WarningImage", &TMessageBoxForm::WarningImage),
    Field("InformationImage", &TMessageBoxForm::InformationImage),
    Field("QuestionImage", &TMessageBoxForm::QuestionImage),
    Field("StopImage", &TMessageBoxForm::StopImage),
    Field("Button1", &TMessageBoxForm::Button1),
    Field("Button2", &TMessageBoxForm::Button2),
    Field("Button3", &TMessageBoxForm::Button3),
    Handler("FormCreate", &TMessageBoxForm::FormCreate),
});

}  // namespace

TMessageBoxForm::TMessageBoxForm(TComponent* AOwner) : TForm(AOwner) {
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

void TMessageBoxForm::FormCreate(TObject*) {
  frameWidth_ = Width() - ClientWidth();
  frameHeight_ = Height() - ClientHeight();
  for (int i = 0; i < 4; ++i) CopyFixedText(captions_[i].data(), captions_[i].size(), 32, LoadStr(17500 + i));
  for (TImage* image : {WarningImage, InformationImage, QuestionImage, StopImage}) image->SetLeft(12);
  SetIcon(0);
  SetButtons(0);
  SetDefaultButton(0);
  SetCaption(Application->Title());
  MessageBoxTitle = Application->Title();
  AdvanceStartupProgress();
}

int TMessageBoxForm::ShowMessageBox(const String& Text, int Icon, int ButtonSet, int DefaultButton,
                                    const String& Title) {
  SetTitle(Title);
  SetMessageText(Text);
  SetIcon(Icon);
  SetButtons(ButtonSet);
  SetDefaultButton(DefaultButton);
  return ShowModal();
}

void TMessageBoxForm::SetTitle(const String& Text) { SetCaption(Text); }

void TMessageBoxForm::SetMessageText(const String& Text) {
  MessageLabel->SetCaption(Text);
  ArrangeControls();
}

void TMessageBoxForm::SetIcon(int Kind) {
  TImage* shown;
  switch (Kind) {
    case 0: case 1: shown = WarningImage; break;
    case 2: case 3: shown = InformationImage; break;
    case 4: shown = QuestionImage; break;
    case 5: case 6: case 7: shown = StopImage; break;
    default: return;
  }
  for (TImage* image : {WarningImage, InformationImage, QuestionImage, StopImage}) image->SetVisible(image == shown);
  iconKind_ = static_cast<std::uint8_t>(Kind);
}

void TMessageBoxForm::SetButtons(int Set) {
  if (Set < 0 || Set > 3) return;
  struct Face {
    int caption;
    TModalResult result;
    bool cancel;
  };
  struct Row {
    int count;
    Face faces[3];
  };
  static const Row rows[4] = {
      {1, {{kOK, mrOk, false}}},
      {2, {{kOK, mrOk, false}, {kCancel, mrCancel, true}}},
      {2, {{kYes, mrYes, false}, {kNo, mrNo, false}}},
      {3, {{kYes, mrYes, false}, {kNo, mrNo, false}, {kCancel, mrCancel, true}}},
  };
  const Row& row = rows[Set];
  TButton* buttons[3] = {Button1, Button2, Button3};
  for (int i = 0; i < 3; ++i) {
    TButton* b = buttons[i];
    if (i < row.count) {
      b->SetCaption(captions_[row.faces[i].caption].data());
      b->SetModalResult(row.faces[i].result);
      b->SetCancel(row.faces[i].cancel);
      b->SetVisible(true);
    } else {
      b->SetCancel(false);
      b->SetVisible(false);
    }
  }
  // A default button that this set lacks falls back to the first.
  TButton* focus = defaultButton_ < row.count ? buttons[defaultButton_] : Button1;
  SetActiveControl(focus);
  ArrangeControls();
}

void TMessageBoxForm::SetDefaultButton(int N) {
  if (N < 0 || N > 2) return;
  TButton* buttons[3] = {Button1, Button2, Button3};
  SetActiveControl(buttons[N]->Visible() ? buttons[N] : nullptr);
  defaultButton_ = static_cast<std::uint8_t>(N);
}

int TMessageBoxForm::MaxTextWidth() const {
  // The box, frame and all, takes at most three quarters of the screen's
  // width, so that a text with a long path in it stays on a screen 1024
  // wide, as the system's message box does.
  const int screen = Screen ? Screen->WorkAreaRect().Width() : 0;
  const int room = screen * 3 / 4 - frameWidth_ - MessageLabel->Left() - 8;
  return screen > 0 ? std::clamp(room, 100, kMaxTextWidth) : kMaxTextWidth;
}

void TMessageBoxForm::FitText() {
  // The label's own size first; a text wider than the room wraps at its
  // spaces, and a long path at its separators.
  MessageLabel->SetWordWrap(false);
  const int room = MaxTextWidth();
  if (MessageLabel->Width() <= room) return;
  MessageLabel->SetWidth(room);
  MessageLabel->SetWordWrap(true);
}

void TMessageBoxForm::ArrangeControls() {
  FitText();
  // The height comes from where the label stood before this arrangement.
  int clientHeight = MessageLabel->Top() + MessageLabel->Height() + Button1->Height() + 34;
  SetClientHeight(clientHeight);

  // A text lower than the icon is centred on it; a taller one starts level
  // with it and the buttons go under the text.
  int d = (WarningImage->Height() - MessageLabel->Height()) / 2;
  int buttonTop;
  if (d >= 0) {
    MessageLabel->SetTop(WarningImage->Top() + d);
    buttonTop = WarningImage->Top() + WarningImage->Height() + 10;
  } else {
    MessageLabel->SetTop(WarningImage->Top());
    buttonTop = MessageLabel->Top() + MessageLabel->Height() + 10;
  }
  for (TButton* b : {Button1, Button2, Button3}) b->SetTop(buttonTop);

  int w = Button1->Width();
  if (Button2->Visible()) w += Button2->Width() + 5;
  if (Button3->Visible()) w += Button3->Width() + 5;

  // The box is also as wide as its title bar needs for the caption: a window
  // manager shortens a caption wider than its bar. The buttons then stand in
  // the middle of the wider box (at 8 in a box just wide enough for them).
  Constraints()->SetMinWidth(std::max(kMinWidth, CaptionWidth(*this)));
  int labelRight = MessageLabel->Left() + MessageLabel->Width();
  if (w < labelRight - 8)
    SetClientWidth(labelRight + 8);
  else
    SetClientWidth(w + 16);
  Button1->SetLeft((ClientWidth() - w) / 2);
  if (Button2->Visible()) Button2->SetLeft(Button1->Left() + Button1->Width() + 5);
  if (Button3->Visible()) Button3->SetLeft(Button2->Left() + Button2->Width() + 5);
  // The form's size constraints keep the outer size at least 150 x 120.
}

void TMessageBoxForm::Dispatch(TMessage& Message) {
  // No close box: the window system's close request is the cancel button's
  // press where the set has one, and nothing where it has none.
  if (Message.Msg == WM_CLOSE) {
    for (TButton* b : {Button1, Button2, Button3})
      if (b && b->Visible() && b->Cancel()) {
        b->Click();
        return;
      }
    return;
  }
  TForm::Dispatch(Message);
}
