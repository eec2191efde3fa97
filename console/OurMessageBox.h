#pragma once
// The program's own message box: a text, one of four icons and one of four
// button sets, sized to its text. One instance lives for the whole run and
// keeps its icon, buttons and default button from one showing to the next.
#include <array>
#include <cstdint>

#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TMessageBoxForm : public TForm {
public:
  explicit TMessageBoxForm(TComponent* AOwner);

  TLabel* MessageLabel = nullptr;
  TImage* WarningImage = nullptr;
  TImage* InformationImage = nullptr;
  TImage* QuestionImage = nullptr;
  TImage* StopImage = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;

  // Sets title, text, icon, buttons and default button in that order, shows
  // the box modally and answers the pressed button's result (1 OK, 2 Cancel,
  // 6 Yes, 7 No).
  int ShowMessageBox(const String& Text, int Icon, int ButtonSet, int DefaultButton, const String& Title);
  void SetTitle(const String& Text);
  void SetMessageText(const String& Text);
  // 0 and 1 warning, 2 and 3 information, 4 question, 5 to 7 stop.
  void SetIcon(int Kind);
  // 0 OK; 1 OK, Cancel; 2 Yes, No; 3 Yes, No, Cancel.
  void SetButtons(int Set);
  // 0, 1 or 2: Button1, Button2 or Button3 takes the focus.
  void SetDefaultButton(int N);
  void ArrangeControls();
  // The widest the text may be: it wraps beyond.
  int MaxTextWidth() const;

  void FormCreate(TObject* Sender);

  // The window frame's share of the outer size, measured at creation.
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }

  void Dispatch(TMessage& Message) override;

private:
  void FitText();
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::uint8_t iconKind_ = 0;
  std::uint8_t defaultButton_ = 0;
  // OK, Cancel, Yes, No; at most 32 characters each.
  std::array<std::array<char, FixedTextSize(32)>, 4> captions_{};
};

extern TMessageBoxForm* MessageBoxForm;
// The application title once the message box exists; callers pass it as the
// title.
extern String MessageBoxTitle;
