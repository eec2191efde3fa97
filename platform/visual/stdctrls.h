#pragma once
// Standard controls over native Qt widgets: buttons, labels, edits, memos,
// check and radio buttons, list and combo boxes, group boxes.
#include <memory>

#include "platform/visual/controls.h"
#include "platform/visual/forms.h"

// BN_ notification codes of WM_COMMAND / CN_COMMAND.
enum : WORD { BN_CLICKED = 0 };

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A push button. Enter clicks the form's active default button (the focused
// button, else the one marked Default); Esc clicks a Cancel button; a click
// hands ModalResult to the form.
class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);
  // Whether Enter clicks this button now.
  bool Active() const { return active_; }

  void Click() override;
  void Dispatch(TMessage& Message) override;

protected:
  TWidgetHostBase* CreateWidget() override;
  void CreateWindowHandle() override;
  // A cancel button's press leaves the focus where it is: the focused
  // field's check on leaving never stands between the operator and Cancel.
  bool FocusOnPress() const override;
  virtual void UpdateCaption();

private:
  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;
  TModalResult modalResult_ = mrNone;
};

// What a push button does with its form's dialog messages, shared by the
// layer's button and the control libraries' own: Enter clicks the active
// button and Escape the cancel button (without Shift, Ctrl or Alt), Alt and
// the accelerator letter click it; when the form's focus moves, the focused
// push button (a control whose WM_GETDLGCODE has DLGC_DEFPUSHBUTTON or
// DLGC_UNDEFPUSHBUTTON), or else the default one, becomes the active one
// (WM_GETDLGCODE answers so). Click clicks the button; ActiveChanged shows
// the new Active. True when the message is answered: the caller returns.
bool PushButtonDialogMessage(TWinControl* Button, TMessage& M, bool Default, bool Cancel, bool& Active,
                             const std::function<void()>& Click, const std::function<void()>& ActiveChanged);

// A text on its parent, without a window; '&' marks the accelerator that
// moves the focus to FocusControl.
class TLabel : public TGraphicControl {
public:
  explicit TLabel(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Fits the size to the caption when AutoSize (not while being read).
  virtual void AdjustBounds();

private:
  void FitText();
  unsigned TextFormat() const;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

enum TCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// What the edits share: the text, read-only, length limit, selection, OnChange.
// The text typed is the control's Text; OnChange follows every change of it,
// typed or set by the program (not while the description is read).
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* AOwner);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  TCharCase CharCase() const { return charCase_; }
  void SetCharCase(TCharCase v);
  bool AutoSelect = true;
  bool HideSelection = true;
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  String SelText() const;
  void SelectAll();
  void Clear() { SetText(String()); }
  // bsSingle draws a sunken edge (Ctl3D) or a line border; changing either
  // makes the window again.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  // The clipboard operations, as the messages a subclass may refuse.
  void CutToClipboard() { Perform(WM_CUT); }
  void CopyToClipboard() { Perform(WM_COPY); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  void ClearSelection() { Perform(WM_CLEAR); }
  void Undo() { Perform(WM_UNDO); }
  TNotifyEvent OnChange;

  // The edit messages (EM_*), the text and clipboard messages act on the
  // window; the operator's clipboard keys arrive as WM_CUT, WM_COPY,
  // WM_PASTE and WM_UNDO first, and every change of the text as CN_COMMAND
  // with EN_CHANGE, which calls Change.
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  virtual void Change();
  // The widget's own text and the updates of its look.
  virtual String WidgetText() const = 0;
  virtual void SetWidgetText(const String& v) = 0;
  virtual void UpdateWidget() = 0;
  void CreateWindowHandle() override;
  void DoEnter() override;
  // A typed change: the widget's text becomes the control's.
  void WidgetTextChanged();
  String Cased(const String& v) const;

  // The window's text set by the program (its EN_CHANGE is a change, not typing).
  void SetWidgetTextByProgram(const String& v);
  // What the edit messages and the clipboard do to the window.
  bool EditMessage(TMessage& M);
  bool ClipboardMessage(UINT Msg);

  bool readOnly_ = false;
  int maxLength_ = 0;
  TCharCase charCase_ = ecNormal;
  bool modified_ = false;
  bool settingWidget_ = false;
  bool programChange_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  bool ctl3D_ = true;
};

// A one-line edit (a real line edit).
class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner);
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t v);
  bool AutoSize = true;

protected:
  TWidgetHostBase* CreateWidget() override;
  String WidgetText() const override;
  void SetWidgetText(const String& v) override;
  void UpdateWidget() override;

private:
  char32_t passwordChar_ = 0;
};

// A one-line edit under an edit mask (see visual/mask.h). EditText is what
// the window shows, literals and blanks included; Text is that text as the
// mask saves it. Typing fills the places in order, skipping literals, and a
// character a place refuses beeps. With an empty mask it is a plain edit.
class TCustomMaskEdit : public TEdit {
public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  String EditMask() const { return editMask_; }
  void SetEditMask(const String& v);
  String EditText() const { return TEdit::Text(); }
  void SetEditText(const String& v);
  String Text() const;
  void SetText(const String& v);
  bool IsMasked() const { return !editMask_.empty(); }
  // Throws EDBEditError, the cursor put on the place, when a required place
  // is blank or a place holds a character it refuses.
  virtual void ValidateEdit();
  // Puts back the text the edit had when it took the focus (Esc does it).
  void Reset();
  // A paste goes through the mask as if typed from the cursor on; Esc
  // restores a changed entry.
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void DoEnter() override;

private:
  void PutEditText(const String& v, int cursor);
  void PasteThroughMask(const String& Text);
  String editMask_;
  String enteredText_;  // the edit text when the focus came
};

// Several lines of text; Lines is the text line by line.
class TMemo : public TCustomEdit {
public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  TStrings* Lines() const;
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TAlignment Alignment = taLeftJustify;
  bool WantReturns = true;
  bool WantTabs = false;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  TWidgetHostBase* CreateWidget() override;
  String WidgetText() const override;
  void SetWidgetText(const String& v) override;
  void UpdateWidget() override;

private:
  class TMemoStrings;
  std::unique_ptr<TMemoStrings> lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box; a change of its state, by the operator or the program, clicks it.
class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* AOwner);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v);
  TAlignment Alignment = taRightJustify;

  void Dispatch(TMessage& Message) override;

protected:
  TWidgetHostBase* CreateWidget() override;
  void CreateWindowHandle() override;
  // The operator's click: unchecked -> checked (-> grayed) -> unchecked.
  virtual void Toggle();

private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

// A radio button: checking it unchecks the radio buttons beside it (same
// parent) and clicks it.
class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  TAlignment Alignment = taRightJustify;

  void Dispatch(TMessage& Message) override;

protected:
  TWidgetHostBase* CreateWidget() override;
  void CreateWindowHandle() override;

private:
  bool checked_ = false;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// What an owner-drawn list hands its control to draw one item (CN_DRAWITEM,
// LParam) and to measure one (CN_MEASUREITEM, LParam).
// The list box's message for its horizontal extent, with its setter's.
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10;
struct TDrawItemStruct {
  UINT CtlType = ODT_LISTBOX;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  TCanvas* Canvas = nullptr;  // the item's picture, in the list's client coordinates
  TRect rcItem;
  TObject* itemData = nullptr;
};
struct TMeasureItemStruct {
  UINT CtlType = ODT_LISTBOX;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  TObject* itemData = nullptr;
};

// Text with tab characters drawn at tab positions in pixels from Origin: a
// positive position starts a left-aligned column, a negative one ends a
// right-aligned column at its absolute value. No positions: a stop every
// eight average character widths; one: a stop every that many pixels.
// Answers the width and height of the text drawn.
TSize TabbedTextOut(TCanvas* Canvas, int X, int Y, const String& Text, const std::vector<int>& Positions,
                    int Origin);
TSize GetTabbedTextExtent(TCanvas* Canvas, const String& Text, const std::vector<int>& Positions);

// A list of texts to choose from, answering the whole list-box protocol.
// OnClick follows the operator's choice; ItemIndex set by the program does
// not click. The LB_ messages act on it: items, selection (one, several,
// extended), the top item, item heights and data, tab stops
// (LB_SETTABSTOPS, in dialog units, four to an average character; drawn
// when the window has LBS_USETABSTOPS or stops were set) and the horizontal
// extent (LB_SETHORIZONTALEXTENT; a bar when the window has WS_HSCROLL). An
// owner-drawn list asks each item's height with CN_MEASUREITEM (variable
// heights: MeasureItem, OnMeasureItem) and has each item drawn with
// CN_DRAWITEM, which paints on Canvas in DrawItem (OnDrawItem when
// assigned, else the text at its tab stops). The operator's choices arrive as
// CN_COMMAND with LBN_SELCHANGE (then OnClick) and LBN_DBLCLK (then OnDblClick).
class TCustomListBox : public TWinControl {
public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  TStrings* Items() const { return items_.get(); }
  void SetItems(const TStrings* v) { items_->Assign(*v); }
  int ItemIndex() const;
  void SetItemIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  // With MultiSelect: Shift and Ctrl extend the selection (else each click toggles).
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v);
  bool Selected(int Index) const;
  void SetSelected(int Index, bool v);
  int SelCount() const;
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int TopIndex() const;
  void SetTopIndex(int v);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  // Tab stops every TabWidth dialog units (0: the default every eight characters).
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int v);
  int Columns = 0;
  bool IntegralHeight = false;
  int ItemAtPos(const TPoint& Pos, bool Existing) const;
  TRect ItemRect(int Index) const;
  void Clear() { items_->Clear(); }
  TCanvas* Canvas();
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void Dispatch(TMessage& Message) override;

  // Paints one owner-drawn item on Canvas, which the list's widget has
  // pointed at the item's picture.
  void PaintItem(const TRect& R, int Index, TOwnerDrawState State);
  // The tab positions in pixels, from the stops and the font.
  std::vector<int> TabPositions();
  int HorizontalExtent() const { return horzExtent_; }
  // bsSingle draws a sunken edge (Ctl3D) or a line border; changing either
  // makes the window again.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);

protected:
  TWidgetHostBase* CreateWidget() override;
  void CreateWindowHandle() override;
  void CreateParams(TCreateParams& Params) override;
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);

private:
  void FillWidget();
  void UpdateDelegate();
  // The LB_ messages; false for the others.
  bool ListMessage(TMessage& M);
  std::unique_ptr<TStringList> items_;
  std::unique_ptr<TCanvas> canvas_;
  TListBoxStyle style_ = lbStandard;
  std::vector<bool> selected_;
  int itemIndex_ = -1;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  int itemHeight_ = 16;
  int tabWidth_ = 0;
  std::vector<int> tabStops_;  // dialog units; set by LB_SETTABSTOPS
  bool tabsSet_ = false;
  int horzExtent_ = 0;
  bool filling_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  bool ctl3D_ = true;
};

// The list box the descriptions place.
class TListBox : public TCustomListBox {
public:
  using TCustomListBox::TCustomListBox;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box: csDropDown edits the text, csDropDownList only chooses. The
// operator's choice raises OnClick then OnChange; typing raises OnChange;
// ItemIndex and Text set by the program raise nothing. The CB_ messages act
// on it; its notifications arrive as CN_COMMAND with CBN_ codes (the
// operator's choice as CBN_SELCHANGE, typing as CBN_EDITCHANGE, the list
// as CBN_DROPDOWN and CBN_CLOSEUP). Keys and clicks in the edit part go
// through ComboWndProc before the edit part handles them.
class TCustomComboBox : public TWinControl {
public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  TStrings* Items() const { return items_.get(); }
  void SetItems(const TStrings* v) { items_->Assign(*v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  int DropDownCount = 8;
  int MaxLength = 0;
  int ItemHeight = 16;
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  // The edit part's selection (csDropDown and csSimple).
  int SelStart();
  void SetSelStart(int v);
  int SelLength();
  void SetSelLength(int v);
  // The edit part's window: an opaque handle, null without an edit part.
  HWND EditHandle();
  void Clear();
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  TWidgetHostBase* CreateWidget() override;
  void CreateWindowHandle() override;
  void Loaded() override;
  virtual void Change();
  virtual void DropDown();
  // Messages of the edit part, after the control's own handling (its key
  // events have run): keys, characters and left-button presses. The base
  // lets the edit part handle them; a subclass may drop one.
  virtual void ComboWndProc(TMessage& Message, HWND ComboWnd);

private:
  friend class ComboEditFilter;
  void FillWidget();
  bool ComboMessage(TMessage& M);
  std::unique_ptr<TStringList> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  bool filling_ = false;
  int droppedWidth_ = 0;
  TNativeEvent* editEvent_ = nullptr;  // the edit part's event that ComboWndProc's default replays
  bool inComboWndProc_ = false;
};

class TComboBox : public TCustomComboBox {
public:
  using TCustomComboBox::TCustomComboBox;
};

// A frame with a caption around other controls.
class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
};

// Registers the classes of this unit for the descriptions.
void RegisterStdCtrlsClasses();
