#pragma once
// The desk calculator control: display panel, paper tape and the button
// logic (the number edit's drop-down).
#include <functional>
#include <memory>

#include "controls/ec/ecbase.h"
#include "controls/ec/eccalc.h"
#include "controls/ec/eccaltape.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"

enum TEcCalculatorButton {
  cbNone, cbTape, cbBack, cbClearEntry, cbClear, cbAdd, cbSub, cbMul, cbDiv,
  cb0, cb1, cb2, cb3, cb4, cb5, cb6, cb7, cb8, cb9,
  cbDecimal, cbEqual, cbInvert, cbChangeSign, cbPercent, cbSqrt,
  cbMemClear, cbMemRecall, cbMemStore, cbMemAdd, cbMemSub, cbSubTotal
};
enum TEcCalculatorOption { coShowItemCount, coShowMemoryButtons, coShowClearTapeButton, coShowTape,
                           coShowSeparatePercent };
using TEcCalculatorOptions = TSet<TEcCalculatorOption>;
using TEcCalcButtonPressedEvent = std::function<void(TObject* Sender, TEcCalculatorButton Button)>;

// The calculator's display: a click on it gives the calculator the focus.
class TEcCalcPanel : public TPanel {
public:
  using TPanel::TPanel;
  void Click() override;
};

class TEcCustomCalculator : public TEcCustomControl {
public:
  explicit TEcCustomCalculator(TComponent* AOwner) : TEcCustomCalculator(AOwner, false) {}
  TEcCustomCalculator(TComponent* AOwner, bool AsPopup);
  ~TEcCustomCalculator() override;

  void PressButton(TEcCalculatorButton Button);
  void PushOperand(long double Value);
  bool IsPopup() const { return popup_; }
  long double Memory() const { return engine_.Memory; }
  void SetMemory(long double Value);
  long double Operand() const { return engine_.TopOperand(); }
  void SetOperand(long double Value);
  long double DisplayValue() const { return display_; }
  void SetDisplay(long double Value);
  // The entry text (the number being typed), without leading blanks.
  void SetDisplayStr(const String& Value);
  String EntryText() const { return entry_; }
  // The panel's text, blanks included.
  String DisplayText() const { return panel_->Caption(); }
  TEcCalcPanel* DisplayPanel() const { return panel_; }
  int Decimals() const { return engine_.Decimals; }
  void SetDecimals(int Value);
  TEcCalculatorOptions Options() const { return options_; }
  void SetOptions(TEcCalculatorOptions Value);
  int MaxPaperCount() const { return tape_->MaxPaperCount; }
  void SetMaxPaperCount(int Value);
  int TapeHeight() const { return tapeHeight_; }
  void SetTapeHeight(int Value);
  TFont* TapeFont() { return tape_->Font(); }
  void SetTapeFont(const TFont* Value) { tape_->Font()->Assign(*Value); }
  // The tape's lines.
  TStrings* Tape() { return tape_->Tape(); }
  TEcCalcTape& CalcTape() { return *tape_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool Value) { parentCtl3D_ = Value; }
  char32_t TapeSeparatorChar = U'_';
  String TapeSeparatorText() const;
  void SetTapeSeparatorText(const String& Value);
  // Its change recolours the display, the tape and the font.
  TEcCalcColors Colors;
  TEcCalcColors* GetColors() { return &Colors; }
  // Copies the colours and the scheme, keeping the change wiring.
  void SetColors(const TEcCalcColors* Value);
  TEcCalcButtonPressedEvent OnButtonPressed;
  // The button shown pressed (by the mouse or the running PressButton).
  TEcCalculatorButton PressedButton() const { return pressed_; }

  // The display's text, blanks included, to the clipboard; a text from the
  // clipboard typed in afresh (only the characters of numbers and operators).
  void CopyToClipboard();
  void PasteFromClipboard();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // WM_SETTEXT types the text in afresh; WM_GETTEXT and WM_GETTEXTLENGTH
  // answer the display's text.
  void Dispatch(TMessage& Message) override;
  void KeyPress(char32_t& Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

  // The button's rectangle and caption; empty for a hidden one.
  TRect ButtonRect(TEcCalculatorButton Button) const { return buttons_[Button].Rect; }
  String ButtonCaption(TEcCalculatorButton Button) const { return buttons_[Button].Caption; }

protected:
  friend class TEcCalcTape;
  // A drop-down calculator is a window of its own on the screen.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  struct TEcButtonInfo {
    TRect Rect;
    String Caption;
    bool Visible = false;
  };
  TEcCalculatorButton ButtonAt(int X, int Y) const;
  TColor ButtonColor(TEcCalculatorButton Button) const;
  void LayoutButtons(int L, int M, int G, int W, int S, int top);
  TEcButtonInfo buttons_[cbSubTotal + 1];
  TEcCalculatorButton pressed_ = cbNone;
  bool mousePressed_ = false;  // pressed_ was set by the mouse
  void Layout();
  void ColorsChanged();
  void RepaintButton(TEcCalculatorButton Button);
  // A double-clicked tape line: its number becomes the operand.
  void TapeLineChosen(const String& Line);
  void ClearAll();
  void TypeText(const String& Text, bool Filtered);
  void Evaluate(TEcCalculatorButton Button);
  void EntryStep(TEcCalculatorButton Button);
  void ShowText(const String& S);
  void ShowError();
  String FormatValue(long double Value) const;
  long double ReadEntry() const;

  bool popup_;
  TEcCalcPanel* panel_ = nullptr;
  TBorderStyle borderStyle_ = bsNone;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int tapeHeight_ = 0;
  std::unique_ptr<TEcCalcTape> tape_;
  TEcBasicCalculatorEngine engine_;
  TEcCalculatorOptions options_{coShowItemCount, coShowMemoryButtons};
  TEcCalculatorButton lastButton_ = cbNone;
  long double operand_ = 0;
  long double display_ = 0;
  String entry_ = "0";
  bool decimalTyped_ = false;
  bool pendingMinus_ = false;
};

class TEcCalculator : public TEcCustomCalculator {
public:
  using TEcCustomCalculator::TEcCustomCalculator;
};
