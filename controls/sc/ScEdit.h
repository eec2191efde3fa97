#pragma once
// Framed entry controls: the single-line edit with a frame of its own, a flat
// mode whose frame follows hover and focus, an optional shared frame
// controller and Enter-as-Tab; the numeric edit that holds a number behind
// its text; the mask and expanding edits; the framed memo.
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScFrmCtl.h"
#include "platform/visual/richedit.h"
#include "platform/visual/stdctrls.h"
#include "platform/visual/wheellines.h"

// The frame settings every framed control carries, over the layer class it
// extends. The controller writes them through the published properties of
// these names.
template <class Base>
class TScFramed : public Base {
public:
  explicit TScFramed(TComponent* AOwner);
  ~TScFramed() override;

  TColor GetColor() const { return this->Color(); }
  virtual void SetColor(TColor v);
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  TScFrameController* FrameController() const { return frameController_; }
  virtual void SetFrameController(TScFrameController* v);
  bool FrameFlat() const { return frameFlat_; }
  virtual void SetFrameFlat(bool v);
  TFrameStyle FrameFlatStyle() const { return frameFlatStyle_; }
  virtual void SetFrameFlatStyle(TFrameStyle v);
  TFrameStyle FrameFocusStyle() const { return frameFocusStyle_; }
  virtual void SetFrameFocusStyle(TFrameStyle v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle v);
  bool FrameVisible() const { return frameVisible_; }
  // An edit's drawn frame lies over its sunken edge, so it makes the window
  // again with one; another control just paints again.
  virtual void SetFrameVisible(bool v);
  bool UseFrameController() const { return useFrameController_; }
  void SetUseFrameController(bool v) { useFrameController_ = v; }
  // The frame settings are the control's own (written to descriptions).
  bool NotUsingController() const { return !frameController_ || !useFrameController_; }
  bool StoreColor() const { return NotUsingController() && !this->ParentColor(); }
  bool MouseOver() const { return mouseOver_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

protected:
  // With SetOver the pointer-over flag takes Value first; in flat mode the
  // frame then shows the focus style while focused or hovered.
  virtual void UpdateFrame(bool SetOver, bool Value);
  virtual void RepaintFrame();
  virtual void MouseEnter();
  virtual void MouseLeave();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The frame drawn over the window's edge, on a canvas of the whole window.
  void PaintFrame(TCanvas* Canvas);
  // The frame over the edge, hover, focus, size and parent colour: true
  // when the message was handled.
  bool FrameMessage(TMessage& M);
  template <class T>
  void StoreFrame(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    RepaintFrame();
  }

  TColor frameColor_ = clBtnShadow;
  TScFrameController* frameController_ = nullptr;
  bool frameFlat_ = false;
  TFrameStyle frameFlatStyle_ = fsStatus;
  TFrameStyle frameFocusStyle_ = fsLowered;
  TSides frameSides_ = AllSides;
  TFrameStyle frameStyle_ = fsFlat;
  bool frameVisible_ = false;
  bool useFrameController_ = true;
  bool mouseOver_ = false;
};

extern template class TScFramed<TCustomMaskEdit>;
extern template class TScFramed<TMemo>;
extern template class TScFramed<TCustomComboBox>;

using TLineColChangeEvent = std::function<void(TObject* Sender, int Line, int Column)>;
using TClipboardChangeEvent = std::function<void(TObject* Sender, bool HasSelection, bool HasText)>;

class TScCustomEdit : public TScFramed<TCustomMaskEdit> {
public:
  explicit TScCustomEdit(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  virtual TRect GetEditRect();
  virtual String GetRightJustifiedText();
  TAlignment GetControlsAlignment() const { return alignment_; }

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char32_t& Key) override;

private:
  TAlignment alignment_ = taLeftJustify;
  bool tabOnEnter_ = false;
};

class TScEdit : public TScCustomEdit {
public:
  using TScCustomEdit::TScCustomEdit;
};

// A number behind the text: keys are filtered, the text is read as a number
// whatever its separators and brackets, and the range is applied when the
// focus leaves.
class TScNumericEdit : public TScEdit {
public:
  explicit TScNumericEdit(TComponent* AOwner);

  bool CheckRange() const { return checkRange_; }
  void SetCheckRange(bool v) { checkRange_ = v; }
  bool IntegersOnly() const { return integersOnly_; }
  virtual void SetIntegersOnly(bool v);
  double Min() const { return min_; }
  virtual void SetMin(double v);
  double Max() const { return max_; }
  virtual void SetMax(double v);
  String DisplayFormat() const { return displayFormat_; }
  virtual void SetDisplayFormat(const String& v);

  virtual bool IsValidChar(char32_t Key);
  virtual String FormatText(double Value);
  // Never raises: a text that is no number beeps and gives 0.
  virtual double EvaluateText();
  // Rounded half to even; a value beyond the range in force, or beyond int,
  // gives the nearest end.
  virtual int GetIntValue();
  virtual void SetIntValue(int v);
  virtual double GetValue();
  virtual double CheckValue(double v);
  virtual void SetValue(double v);
  double LastValue() const { return lastValue_; }

  void Dispatch(TMessage& Message) override;

protected:
  void KeyPress(char32_t& Key) override;

private:
  bool RangeActive() const { return min_ != max_ || checkRange_; }
  bool checkRange_ = false;
  bool integersOnly_ = true;
  double min_ = 0, max_ = 0;
  String displayFormat_ = ",0;(,0)";
  double lastValue_ = 0;
};

// A framed edit with an edit mask; right alignment shows the masked text.
class TScMaskEdit : public TScCustomEdit {
public:
  using TScCustomEdit::TScCustomEdit;
  String GetRightJustifiedText() override { return EditText(); }
};

// An edit that widens while focused or after a right click, so a long text
// can be read in a narrow layout.
class TScExpandEdit : public TScEdit {
public:
  explicit TScExpandEdit(TComponent* AOwner);

  int ExpandedWidth() const { return expandedWidth_; }
  virtual void SetExpandedWidth(int v);
  TExpandOnType ExpandOn() const { return expandOn_; }
  virtual void SetExpandOn(TExpandOnType v);
  bool Expanded() const { return expanded_; }

  void Dispatch(TMessage& Message) override;

private:
  void Expand();
  int expandedWidth_ = 0;
  TExpandOnType expandOn_ = etNone;
  bool expanded_ = false;
  int savedWidth_ = 0;
};

// A framed memo that reports where the caret is and whether there is
// something to copy, scrolls by lines with the wheel, and can take Enter as
// Tab: over the layer's plain memo (TScMemo) or its rich edit (TScRichEdit).
template <class Base>
class TScMemoBody : public TScFramed<Base> {
public:
  using TScFramed<Base>::TScFramed;

  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  // 1-based; setting a line brings it to the top.
  virtual int GetLine();
  virtual void SetLine(int v);
  virtual int GetColumn();
  virtual void SetColumn(int v);
  void JumpTo(int Line, int Column);

  TLineColChangeEvent OnLineColChange;
  TClipboardChangeEvent OnClipboardChange;
  TMouseWheelEvent OnMouseWheelUp;
  TMouseWheelEvent OnMouseWheelDown;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void LineColChange();
  virtual void ClipboardChange();
  void Change() override;
  void Click() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void CreateWindowHandle() override;

private:
  bool tabOnEnter_ = false;
};

extern template class TScFramed<TRichEdit>;
extern template class TScMemoBody<TMemo>;
extern template class TScMemoBody<TRichEdit>;

class TScMemo : public TScMemoBody<TMemo> {
public:
  using TScMemoBody<TMemo>::TScMemoBody;
};

// The memo's twin for formatted text.
class TScRichEdit : public TScMemoBody<TRichEdit> {
public:
  using TScMemoBody<TRichEdit>::TScMemoBody;

protected:
  // A selection made any way (keys, mouse, code) may change what can be copied.
  void SelectionChange() override;
};
