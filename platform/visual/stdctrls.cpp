/*
 * Implements the plain controls (button, label, edit, check box, radio button, group box) with
 * Windows message behaviour, the windowed ones on top of Qt widgets. A control's own fields hold
 * its state, so properties can be set before a window exists; CreateWindowHandle pushes them into
 * the new widget and later setters push again when a handle is allocated. Dispatch answers the
 * messages a control knows and hands the rest to its base class. Edit text travels both ways
 * between control and widget, with two flags that tell typing from the program's changes. The
 * closing part registers the properties by which forms are read and written.
 */
#include "platform/visual/stdctrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

#include "platform/visual/qt_access.h"
#include "platform/visual/qtstring.h"
#include "platform/visual/richedit.h"
#include "platform/visual/focusarrival.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls_internal.h"
#include "platform/visual/native/buttons.h"
#include "platform/visual/native/lineedit.h"
#include "platform/visual/native/textedit.h"
#include "platform/visual/native/textroads.h"

namespace stdctrls_detail {

// Returns the number of bytes copied without the closing NUL, or 0 when there is no room even for
// that.
LRESULT CopyOut(const String& text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the NUL, then the cut moves back to the start of a UTF-8 character. "aé"
  // is 3 bytes: a buffer of 3 gives n = 2, which falls inside é, so n becomes 1 and only "a" is
  // copied.
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Searches without regard to case, by whole text or by prefix, and gives -1 when nothing matches
// or the list is empty. Null text counts as empty, which as a prefix fits the first item tried.
int FindItem(const TStrings& items, WPARAM start, const char* text, bool exact) {
  QString t = QString::fromUtf8(text ? text : "");
  int n = items.Count();
  // The search begins after the start item and wraps round, so that item is tried last: 5 items
  // and start 3 give 4, 0, 1, 2, 3. A start outside the list, such as -1, begins at item 0.
  int first = static_cast<int>(start) < 0 || static_cast<int>(start) >= n ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    QString item = ToQString(items.Get(i));
    if (exact ? item.compare(t, Qt::CaseInsensitive) == 0 : item.startsWith(t, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

}  // namespace stdctrls_detail

using stdctrls_detail::Loading;

namespace {

// A caption as a Qt button text: Qt reads '&' and "&&" as Windows does.
QString ButtonText(const String& caption) { return ToQString(caption); }

}  // namespace

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

void TButton::CreateWindowHandle() {
  // A new window begins with the Default button active; CM_FOCUSCHANGED moves that state
  // afterwards.
  active_ = default_;
  UpdateCaption();
  PushButtonOf(this)->setDefault(active_);
}

void TButton::UpdateCaption() {
  if (HandleAllocated()) PushButtonOf(this)->setText(ButtonText(Caption()));
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (HandleAllocated()) {
    // The focus has not moved, but the form is told so all the same: CM_FOCUSCHANGED is where
    // buttons work out which of them is active, and without it the old one would keep Enter until
    // the next real move.
    if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
  }
}

void TButton::SetCancel(bool v) {
  cancel_ = v;
  UpdateFocusPolicy();
}

void TButton::SetModalResult(TModalResult v) {
  modalResult_ = v;
  UpdateFocusPolicy();
}

// A button that cancels, by its flag or by its modal result, does not take the focus when pressed.
// The answer depends on both fields, so both setters call UpdateFocusPolicy.
bool TButton::FocusOnPress() const { return !cancel_ && modalResult_ != mrCancel; }

void TButton::Click() {
  // Set before the inherited Click, so that what runs there can still replace the form's result,
  // for instance to keep a dialog open. A button without a modal result writes its zero too.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TWinControl::Click();
}

// Dialog behaviour for any push button, whatever its class: the caller owns the Active flag and
// passes in what a click and a change of that flag do. True means the message is answered and must
// go no further.
bool PushButtonDialogMessage(TWinControl* Button, TMessage& M, bool Default, bool Cancel, bool& Active,
                             const std::function<void()>& Click, const std::function<void()>& ActiveChanged) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      // The two flags also mark the control as a push button for the CM_FOCUSCHANGED case below,
      // which asks the focused control for them.
      M.Result = DLGC_BUTTON | (Active ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return true;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: {
      // Enter belongs to the active button, which need not be the Default one, and Escape to the
      // Cancel button. With Shift, Ctrl or Alt held neither counts.
      bool key = M.Msg == CM_DIALOGKEY
                     ? ((M.WParam == VK_RETURN && Active) || (M.WParam == VK_ESCAPE && Cancel)) &&
                           KeyDataToShiftState(M.LParam).Empty()
                     : IsAccel(static_cast<char32_t>(M.WParam), Button->Caption());
      // A button that cannot take the focus leaves the message unanswered, so that another control
      // may have it.
      if (!key || !Button->CanFocus()) return false;
      M.Result = 1;
      Click();
      return true;
    }
    case CM_FOCUSCHANGED: {
      auto* focused = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(M.LParam));
      bool pushButton = focused && (focused->Perform(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      // A focused push button is the active one; with the focus anywhere else, or nowhere, it is
      // the Default button. If OK is Default, moving to Help makes Help active and OK inactive,
      // and moving on to an edit makes OK active again.
      bool active = pushButton ? focused == Button : Default;
      if (active != Active) {
        Active = active;
        ActiveChanged();
      }
      return false;  // the other controls hear of it too
    }
    default:
      return false;
  }
}

void TButton::Dispatch(TMessage& M) {
  if (PushButtonDialogMessage(this, M, default_, cancel_, active_, [this] { Click(); }, [this] {
        if (HandleAllocated()) PushButtonOf(this)->setDefault(active_);
      }))
    return;
  switch (M.Msg) {
    case CN_COMMAND:
      // The widget's click arrives as a notification; any other notification code is dropped here.
      if (M.WParamHi() == BN_CLICKED) Click();
      return;
    case CM_TEXTCHANGED:
      UpdateCaption();
      break;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
  if (v == layout_) return;
  layout_ = v;
  Invalidate();
}

void TLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  // csOpaque has to agree with Paint, which fills the whole rectangle only when the label is not
  // transparent; otherwise what lies behind must be painted first.
  if (v)
    ControlStyle.Exclude(csOpaque);
  else
    ControlStyle.Include(csOpaque);
  Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
  if (v == showAccelChar_) return;
  showAccelChar_ = v;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetFocusControl(TWinControl* v) {
  // The label holds a plain pointer, so it subscribes to the control's removal, and Notification
  // clears the pointer then. The old subscription goes first, which also works when v is the same
  // control.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// Paint and FitText both take their flags from here, so the text is measured exactly as it is
// drawn. A flag added to only one of them would make the label too small or too large.
unsigned TLabel::TextFormat() const {
  unsigned f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  if (alignment_ == taCenter) f |= DT_CENTER;
  if (alignment_ == taRightJustify) f |= DT_RIGHT;
  return f;
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  // The font is taken anew at each paint, which also undoes the colours the disabled state sets on
  // the canvas below.
  c->SetFont(*Font());
  String text = Caption();
  if (text.empty()) return;
  // DrawText places only single lines vertically, so the height is measured first and the top
  // moved down. In a label 40 high, text 16 high starts at 12 when centred and at 24 at the
  // bottom. The measuring works on a copy because DT_CALCRECT rewrites the rectangle.
  if (layout_ != tlTop) {
    TRect calc = r;
    c->DrawText(text, calc, TextFormat() | DT_CALCRECT);
    int h = calc.Bottom - calc.Top;
    int offset = layout_ == tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
    r.Top += offset;
  }
  // Disabled text looks engraved: a light copy one pixel right and down, then the dark text over
  // it. The order matters, as the second drawing must cover the first.
  if (!Enabled()) {
    TRect shadow = r;
    shadow.Left += 1;
    shadow.Right += 1;
    shadow.Top += 1;
    shadow.Bottom += 1;
    c->Font()->SetColor(clBtnHighlight);
    c->DrawText(text, shadow, TextFormat());
    c->Font()->SetColor(clBtnShadow);
  }
  c->DrawText(text, r, TextFormat());
}

void TLabel::AdjustBounds() {
  // While a form loads, its properties arrive one by one and a fit would use half of them; Loaded
  // does it once at the end.
  if (!Loading(this)) FitText();
}

void TLabel::FitText() {
  if (!autoSize_) return;
  // Measured on a one-pixel bitmap, so a label can be fitted before it has any window to draw on.
  TBitmap scratch(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(*Font());
  // With word wrap the present width is the limit and only the height follows the text; without it
  // both come from the measured text.
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  // An empty caption is measured as a blank, so the label keeps the height of one line and does
  // not shrink to nothing.
  String text = Caption().empty() ? String(" ") : Caption();
  c->DrawText(text, r, TextFormat() | DT_CALCRECT);
  int w = wordWrap_ ? Width() : r.Right;
  int x = Left();
  // The aligned edge or the centre stays in place while the width changes. A label at 10, 100
  // wide, that shrinks to 60 moves to 50 when right-aligned and to 30 when centred.
  if (!wordWrap_ && alignment_ == taRightJustify) x = Left() + Width() - w;
  if (!wordWrap_ && alignment_ == taCenter) x = Left() + (Width() - w) / 2;
  SetBounds(x, Top(), w, r.Bottom);
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  FitText();
}

void TLabel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      // A label cannot hold the focus, so its accelerator gives it to the linked control. If that
      // one cannot take it, the message goes on and another control may answer to the same letter.
      if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<char32_t>(M.WParam), Caption()) &&
          focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::Dispatch(M);
}

// ---------------------------------------------------------------- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, 25);
  SetTabStop(true);
}

void TCustomEdit::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  UpdateWidget();
}

void TCustomEdit::SetMaxLength(int v) {
  if (v == maxLength_) return;
  maxLength_ = std::max(0, v);
  UpdateWidget();
}

void TCustomEdit::SetCharCase(TCharCase v) {
  if (v == charCase_) return;
  charCase_ = v;
  // Existing text is converted at once, and SetText carries it to the widget. Going back to
  // ecNormal leaves the text as it is; the earlier case is not kept.
  SetText(Cased(Text()));
}

String TCustomEdit::Cased(const String& v) const {
  if (charCase_ == ecNormal) return v;
  QString q = ToQString(v);
  return FromQString(charCase_ == ecUpperCase ? q.toUpper() : q.toLower());
}

void TCustomEdit::CreateWindowHandle() {
  // Only settingWidget_ is set, not programChange_, so filling a new window neither marks the text
  // as modified nor runs OnChange.
  settingWidget_ = true;
  SetWidgetText(Text());
  settingWidget_ = false;
  UpdateWidget();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // The border is part of the window style that CreateParams gives at creation, so a change needs
  // a new window.
  RecreateWnd();
}

void TCustomEdit::SetCtl3D(bool v) {
  if (v == ctl3D_) return;
  ctl3D_ = v;
  Perform(CM_CTL3DCHANGED);
  RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (charCase_ == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (charCase_ == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (!HideSelection) Params.Style |= ES_NOHIDESEL;
  // A sunken edge or a thin line, never both; other border styles get neither.
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomEdit::SetWidgetTextByProgram(const String& v) {
  // settingWidget_ keeps the EN_CHANGE handler from taking the text for typing, and programChange_
  // asks it to call Change nevertheless. The notification must arrive while SetWidgetText runs,
  // since both flags fall right after it.
  settingWidget_ = true;
  programChange_ = true;
  SetWidgetText(v);
  programChange_ = false;
  settingWidget_ = false;
}

// The way of typed text from the widget to the control. Text set by the control itself is left out
// by the flag, or it would be marked as modified.
void TCustomEdit::WidgetTextChanged() {
  if (settingWidget_) return;
  String typed = WidgetText();
  String cased = Cased(typed);
  // The corrected text goes back under the flag, so the EN_CHANGE it raises does not come through
  // here a second time.
  if (cased != typed) {
    settingWidget_ = true;
    SetWidgetText(cased);
    settingWidget_ = false;
  }
  modified_ = true;
  // Text is stored before Change, so an OnChange handler already reads the new value. By now
  // widget and control agree, so CM_TEXTCHANGED has nothing to send back.
  SetText(cased);
  Change();
}

void TCustomEdit::Change() {
  if (!Loading(this) && OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
  // Selected before the inherited call, so that what runs on entering can still choose another
  // selection.
  if (AutoSelect && HandleAllocated()) SelectAll();
  TWinControl::DoEnter();
}

// Positions count the UTF-16 units of the widget's text, not the bytes of the UTF-8 String: in
// "éa" the a is at 1, though it is byte 2. Without a selection this is the caret, without a window
// 0.
int TCustomEdit::SelStart() const {
  if (!HandleAllocated()) return 0;
  if (auto* e = LineEditOf(this))
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (MemoWidget m = MemoWidgetOf(this); m) return m.textCursor().selectionStart();
  return 0;
}

int TCustomEdit::SelLength() const {
  if (!HandleAllocated()) return 0;
  if (auto* e = LineEditOf(this)) return static_cast<int>(e->selectedText().size());
  if (MemoWidget m = MemoWidgetOf(this); m) {
    QTextCursor c = m.textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

void TCustomEdit::SetSelStart(int v) {
  // The selection lives in the widget alone, so the window is created if need be. Setting the
  // start drops any selection, so SelStart has to be set before SelLength.
  HandleNeeded();
  if (auto* e = LineEditOf(this)) e->setCursorPosition(v);
  if (MemoWidget m = MemoWidgetOf(this); m) {
    QTextCursor c = m.textCursor();
    c.setPosition(v);
    m.setTextCursor(c);
  }
}

void TCustomEdit::SetSelLength(int v) {
  HandleNeeded();
  int start = SelStart();
  if (auto* e = LineEditOf(this)) e->setSelection(start, v);
  if (MemoWidget m = MemoWidgetOf(this); m) {
    QTextCursor c = m.textCursor();
    c.setPosition(start);
    // KeepAnchor leaves the start where it is and moves only the caret, which ends behind the
    // selected text.
    c.setPosition(start + v, QTextCursor::KeepAnchor);
    m.setTextCursor(c);
  }
}

String TCustomEdit::SelText() const {
  if (!HandleAllocated()) return String();
  if (auto* e = LineEditOf(this)) return FromQString(e->selectedText());
  // Qt separates the paragraphs of a selection with U+2029; callers get line feeds instead.
  if (MemoWidget m = MemoWidgetOf(this); m)
    return FromQString(m.textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
  return String();
}

void TCustomEdit::SelectAll() {
  HandleNeeded();
  if (auto* e = LineEditOf(this)) e->selectAll();
  if (MemoWidget m = MemoWidgetOf(this); m) m.selectAll();
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      // Holds the case rule for text set by the program too. SetText sends this message again; the
      // inner run finds the case right and does the rest, so the outer one stops here.
      if (Cased(Text()) != Text()) {
        SetText(Cased(Text()));
        return;
      }
      // A change by the program is a change too, with or without a window.
      if (!HandleAllocated()) {
        Change();
      } else if (WidgetText() != Text()) {
        // The window tells of the change (EN_CHANGE), which calls Change.
        SetWidgetTextByProgram(Text());
      }
      break;
    case WM_GETDLGCODE:
      // Arrows and characters stay with the edit instead of moving the focus; Tab and Enter are
      // not claimed here.
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CN_COMMAND:
      if (HIWORD(M.WParam) == EN_CHANGE) {
        // Typing goes the full way and marks the text as modified. A change by the program only
        // calls Change. With settingWidget_ alone, as in creation or case correction, nothing is
        // reported.
        if (!settingWidget_)
          WidgetTextChanged();
        else if (programChange_)
          Change();
        return;
      }
      break;
    default:
      // EditMessage reads and changes the widget, so without a window these messages go on to the
      // base class.
      if (HandleAllocated() && EditMessage(M)) return;
      break;
  }
  TWinControl::Dispatch(M);
}

void TCustomEdit::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      M.Result = HandleAllocated() && ClipboardMessage(M.Msg) ? 1 : 0;
      return;
    case WM_CHAR: {
      // The clipboard keys, as the edit control turns them into messages.
      UINT msg = 0;
      // A control character is its letter's place in the alphabet: V is the 22nd letter, 0x16.
      switch (M.WParam) {
        case 0x16: msg = WM_PASTE; break;  // Ctrl+V
        case 0x18: msg = WM_CUT; break;    // Ctrl+X
        case 0x03: msg = WM_COPY; break;   // Ctrl+C
        case 0x1A: msg = WM_UNDO; break;   // Ctrl+Z
        default: break;
      }
      if (msg) {
        // Sent as a message rather than done directly, so that a derived class that handles
        // WM_PASTE or WM_CUT sees the keyboard's too.
        Perform(msg);
        return;
      }
      break;
    }
    case WM_KEYDOWN: {
      // GetKeyState sets the top bit of its result for a key that is down, which makes the value
      // negative.
      bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      // Ctrl+A selects the whole text as every desktop edit does. It is the
      // key-down's doing, not its character's: a field that keeps only
      // some characters (digits for a time) drops the control character,
      // or beeps at it, so the character is not typed at all.
      if (M.WParam == 'A' && ctrl && !shift) {
        SelectAll();
        M.WParam = 0;
        return;
      }
      UINT msg = 0;
      // The older clipboard keys. Just one of Shift and Ctrl may be held: Ctrl+Shift+Insert
      // matches none of them and goes on to the base class.
      if (M.WParam == VK_INSERT && shift && !ctrl) msg = WM_PASTE;
      if (M.WParam == VK_INSERT && ctrl && !shift) msg = WM_COPY;
      if (M.WParam == VK_DELETE && shift && !ctrl) msg = WM_CUT;
      if (msg) {
        Perform(msg);
        return;
      }
      break;
    }
    default:
      break;
  }
  TWinControl::DefaultHandler(M);
}

namespace {

// Positions in the window's text, in characters.
struct EditSel {
  int start = 0, end = 0;
};

// Reads the selection from whichever widget is there. Without a selection start and end are both
// the caret, and with neither widget both are 0.
EditSel GetEditSel(QLineEdit* e, const MemoWidget& m) {
  if (e) {
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    int a = e->selectionStart();
    return {a, a + static_cast<int>(e->selectedText().size())};
  }
  if (m) {
    QTextCursor c = m.textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  return {};
}

// Selects from start to end with the caret at end; start -1 removes the
// selection, end -1 (or past the text) means the end of the text.
void SetEditSel(QLineEdit* e, const MemoWidget& m, int start, int end) {
  if (e) {
    int len = static_cast<int>(e->text().size());
    if (start < 0) {
      e->deselect();
      return;
    }
    // The end is settled first, then the start is held to the text: with 5 characters, 0 and -1
    // select 0 to 5, while 9 and 20 only put the caret at 5. A start behind the end gives a
    // negative length, which Qt selects backwards, with the caret at the front.
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    e->setSelection(start, end - start);
    return;
  }
  if (m) {
    QTextCursor c = m.textCursor();
    // Qt counts the closing paragraph mark of the document as a character, and no position may lie
    // behind it.
    int len = m.document()->characterCount() - 1;
    if (start < 0) {
      c.clearSelection();
    } else {
      if (end < 0 || end > len) end = len;
      c.setPosition(std::min(start, len));
      c.setPosition(end, QTextCursor::KeepAnchor);
    }
    m.setTextCursor(c);
  }
}

}  // namespace

// Answers the edit control messages from the widget's state. Either line or memo is set, depending
// on the kind of edit; false means the message is not one of these and belongs to the base class.
bool TCustomEdit::EditMessage(TMessage& M) {
  QLineEdit* line = LineEditOf(this);
  const MemoWidget memo = MemoWidgetOf(this);
  // Finds the line that holds a character position; a negative index stands for the caret's. A
  // single-line edit yields an invalid block, so callers test isValid.
  auto lineOf = [&](WPARAM index) -> QTextBlock {
    if (!memo) return QTextBlock();
    int pos = static_cast<int>(index) < 0 ? memo.textCursor().position() : static_cast<int>(index);
    return memo.document()->findBlock(pos);
  };
  switch (M.Msg) {
    case EM_GETSEL: {
      EditSel sel = GetEditSel(line, memo);
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(sel.start);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(sel.end);
      // The result has only 16 bits for each end, so larger positions are capped: 3 to 70000 comes
      // back as 3 and 65535. The two pointers, either of which may be null, receive the full
      // values.
      M.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(sel.start, 0xFFFF)),
                                               static_cast<WORD>(std::min(sel.end, 0xFFFF))));
      return true;
    }
    case EM_SETSEL:
      SetEditSel(line, memo, static_cast<int>(M.WParam), static_cast<int>(M.LParam));
      return true;
    case EM_GETMODIFY:
      M.Result = modified_;
      return true;
    case EM_SETMODIFY:
      modified_ = M.WParam != 0;
      return true;
    case EM_LIMITTEXT:
      SetMaxLength(static_cast<int>(M.WParam));
      return true;
    case EM_SETREADONLY:
      SetReadOnly(M.WParam != 0);
      M.Result = 1;
      return true;
    case EM_REPLACESEL: {
      QString t = M.LParam ? QString::fromUtf8(reinterpret_cast<const char*>(M.LParam)) : QString();
      // The text takes the place of the selection; null or empty text just removes it.
      if (line) line->insert(t);
      if (memo) memo.insertPlainText(t);
      return true;
    }
    case EM_CANUNDO:
      M.Result = line ? line->isUndoAvailable() : memo && memo.document()->isUndoAvailable();
      return true;
    case EM_UNDO:
      M.Result = ClipboardMessage(WM_UNDO) ? 1 : 0;
      return true;
    case EM_EMPTYUNDOBUFFER:
      if (memo) memo.document()->clearUndoRedoStacks();
      if (line) {
        // Setting the text anew forgets what could be undone.
        EditSel sel = GetEditSel(line, memo);
        settingWidget_ = true;
        line->setText(line->text());
        settingWidget_ = false;
        // Setting the text also drops the selection and sends the caret to the end, so both were
        // read before and are put back here.
        SetEditSel(line, memo, sel.start, sel.end);
      }
      return true;
    case EM_GETLINECOUNT:
      // Lines are paragraphs here and in the messages below: a long line that word wrap shows in
      // three rows counts once.
      M.Result = memo ? memo.document()->blockCount() : 1;
      return true;
    case EM_LINEINDEX: {
      if (!memo) {
        M.Result = static_cast<int>(M.WParam) <= 0 ? 0 : -1;
        return true;
      }
      QTextBlock b = static_cast<int>(M.WParam) < 0 ? lineOf(M.WParam)
                                                    : memo.document()->findBlockByNumber(static_cast<int>(M.WParam));
      M.Result = b.isValid() ? b.position() : -1;
      return true;
    }
    case EM_LINELENGTH: {
      if (line) {
        M.Result = line->text().size();
        return true;
      }
      QTextBlock b = lineOf(M.WParam);
      // A block's length includes its separator: "abc" has length 4 and is reported as 3.
      M.Result = b.isValid() ? b.length() - 1 : 0;
      return true;
    }
    case EM_LINEFROMCHAR: {
      QTextBlock b = lineOf(M.WParam);
      M.Result = b.isValid() ? b.blockNumber() : 0;
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      // The line under the top left corner of the view is the first one visible.
      M.Result = memo ? memo.cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
      return true;
    case EM_LINESCROLL:
      if (memo) {
        QScrollBar* v = memo.verticalScrollBar();
        v->setValue(v->value() + static_cast<int>(M.LParam));
        QScrollBar* h = memo.horizontalScrollBar();
        // The message counts characters, the scroll bar its own units: 3 characters at an average
        // width of 7 move it by 21. Qt holds the value to the bar's range.
        h->setValue(h->value() + static_cast<int>(M.WParam) * memo.fontMetrics().averageCharWidth());
      }
      M.Result = static_cast<bool>(memo);
      return true;
    case EM_SCROLLCARET:
      if (memo) memo.ensureCursorVisible();
      M.Result = 1;
      return true;
    case EM_SETPASSWORDCHAR:
      // Only TEdit has a password character; other edits ignore the message.
      if (auto* e = dynamic_cast<TEdit*>(this)) e->SetPasswordChar(static_cast<char32_t>(M.WParam));
      return true;
    case EM_GETLINE: {
      // The buffer's first word holds its size; the line is not NUL-terminated.
      auto* buf = reinterpret_cast<char*>(M.LParam);
      if (!buf) return true;
      WORD size;
      // Copied by bytes, because a character buffer need not be aligned for a WORD. It must be
      // read before the text overwrites it.
      std::memcpy(&size, buf, sizeof size);
      String text;
      if (line) text = FromQString(line->text());
      if (memo) {
        QTextBlock b = memo.document()->findBlockByNumber(static_cast<int>(M.WParam));
        if (b.isValid()) text = FromQString(b.text());
      }
      if (size > 0) {
        // Cut at a whole UTF-8 character as in CopyOut, but with no byte kept for a NUL: "aé" into
        // 3 bytes fits whole, into 2 only "a" is copied.
        size_t n = std::min<size_t>(text.size(), size);
        while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(buf, text.data(), n);
        M.Result = static_cast<LRESULT>(n);
      }
      return true;
    }
    case EM_SETMARGINS:
      if (line) {
        QMargins m = line->textMargins();
        // A margin whose bit is not set keeps its value: WParam 1 with LParam 0x00050003 sets the
        // left margin to 3 and ignores the 5.
        if (M.WParam & 1) m.setLeft(LOWORD(static_cast<std::uintptr_t>(M.LParam)));
        if (M.WParam & 2) m.setRight(HIWORD(static_cast<std::uintptr_t>(M.LParam)));
        line->setTextMargins(m);
      }
      return true;
    case EM_GETRECT:
      if (M.LParam) *reinterpret_cast<TRect*>(M.LParam) = ClientRect();
      return true;
    default:
      return false;
  }
}

// Does the clipboard and undo work on the widget and tells whether the message was carried out;
// DefaultHandler and EM_UNDO turn the answer into the message result.
bool TCustomEdit::ClipboardMessage(UINT Msg) {
  QLineEdit* line = LineEditOf(this);
  const MemoWidget memo = MemoWidgetOf(this);
  switch (Msg) {
    case WM_CUT:
      if (line) line->cut();
      if (memo) memo.cut();
      return true;
    case WM_COPY:
      if (line) line->copy();
      if (memo) memo.copy();
      return true;
    case WM_PASTE: {
      // Text arriving by another road (middle click, drop) stands in for the clipboard's.
      QString pending;
      bool other = native_roads::PendingPaste(pending);
      if (line) other ? line->insert(pending) : line->paste();
      if (memo) other ? memo.insertPlainText(pending) : memo.paste();
      return true;
    }
    case WM_CLEAR:
      // The deletions below are the program's in Qt's eyes and do not stop at its read-only state,
      // so the field's own flag is asked first.
      if (readOnly_) return false;
      // Without a selection del() would remove the character after the caret, while WM_CLEAR
      // removes only what is selected.
      if (line && line->hasSelectedText()) line->del();
      if (memo) memo.textCursor().removeSelectedText();
      return true;
    case WM_UNDO:
      if (line && line->isUndoAvailable()) {
        line->undo();
        return true;
      }
      if (memo && memo.document()->isUndoAvailable()) {
        memo.undo();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) { SetColor(clWindow); }

// Needs the window, as the widget is used untested; Dispatch asks HandleAllocated before it calls
// this.
String TEdit::WidgetText() const {
  return FromQString(LineEditOf(this)->text());
}

void TEdit::SetWidgetText(const String& v) { LineEditOf(this)->setText(ToQString(v)); }

void TEdit::UpdateWidget() {
  if (!HandleAllocated()) return;
  auto* e = LineEditOf(this);
  e->setReadOnly(readOnly_);
  // A MaxLength of 0 sets no limit of its own and gets 32767, the default of QLineEdit.
  e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  // Password mode and alignment can also come from the window style, so a class that adds
  // ES_PASSWORD or ES_RIGHT to it is obeyed. The character itself is not passed on here; it only
  // switches the mode. ES_RIGHT wins over ES_CENTER.
  e->setEchoMode(passwordChar_ || (style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
  Qt::Alignment h = style & ES_RIGHT ? Qt::AlignRight : style & ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  e->setAlignment(h | Qt::AlignVCenter);
}

void TEdit::SetPasswordChar(char32_t v) {
  if (v == passwordChar_) return;
  passwordChar_ = v;
  UpdateWidget();
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetParentColor(true);
}

// SetState calls this again on a living window, so it may only push fields into the widget and
// must bear being repeated.
void TCheckBox::CreateWindowHandle() {
  auto* b = CheckBoxOf(this);
  b->setText(ButtonText(Caption()));
  b->setTristate(allowGrayed_);
  b->setCheckState(static_cast<Qt::CheckState>(state_ == cbChecked ? Qt::Checked
                                                : state_ == cbGrayed  ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked));
}

void TCheckBox::Toggle() {
  switch (state_) {
    // With AllowGrayed the round is unchecked, grayed, checked, unchecked; without it, unchecked
    // and checked take turns. A grayed box goes to checked in either case.
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::SetAllowGrayed(bool v) {
  allowGrayed_ = v;
  if (HandleAllocated()) CheckBoxOf(this)->setTristate(v);
}

void TCheckBox::SetState(TCheckBoxState v) {
  bool changed = v != state_;
  state_ = v;
  // Pushed even when the state is the same, which brings a widget that differs back into line.
  if (HandleAllocated()) CreateWindowHandle();
  // Click also runs when the program changes the state, but not while the form loads. A handler
  // that sets the state it already has causes no further click.
  if (changed && !Loading(this)) Click();
}

void TCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) CheckBoxOf(this)->setText(ButtonText(Caption()));
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        Toggle();
        M.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      M.Result = DLGC_BUTTON;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 113, 17);
  SetParentColor(true);
}

void TRadioButton::CreateWindowHandle() {
  auto* b = RadioButtonOf(this);
  b->setText(ButtonText(Caption()));
  b->setChecked(checked_);
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  // Stored before the others are touched and before Click, so whoever asks during those steps sees
  // the new choice.
  checked_ = v;
  SetTabStop(v);
  if (HandleAllocated()) RadioButtonOf(this)->setChecked(v);
  // Unchecking ends here: it neither touches the group nor clicks, which also keeps the loop below
  // from running again for each button it unchecks.
  if (!v) return;
  // The group is all radio buttons with the same parent. When B is checked while A is, B is
  // stored, A is unchecked without a click, and only then B clicks, so its handler finds the group
  // settled.
  if (TWinControl* p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(p->Controls(i)); other && other != this)
        other->SetChecked(false);
  if (!Loading(this)) Click();
}

void TRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) RadioButtonOf(this)->setText(ButtonText(Caption()));
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        M.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      // The arrows are the dialog's: they move the focus to the next button
      // of the group, which checks it (below). Only the checked button is a
      // tab stop, so they are the keyboard's way to the others.
      M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
      return;
    case WM_SETFOCUS: {
      // The inherited handling comes first, so the focus is in place before a choice runs the
      // click handler.
      TWinControl::Dispatch(M);
      // Only the arrows choose by focusing. The focus that comes back after
      // a box, or that the program gives, chooses nothing: a choice the
      // click refused and put back would be made again, and refused again,
      // at every return. The mouse chooses by its click.
      if (!checked_ && FocusArrival() == TFocusArrival::Arrow) SetChecked(true);
      return;
    }
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                               csReplicatable, csParentBackground};
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

void TGroupBox::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  TBitmap scratch(1, 1);
  scratch.Canvas()->SetFont(*Font());
  // The top gives up one line of the caption's font, even when the caption is empty, and the other
  // sides two pixels for the etched frame. A scratch bitmap does the measuring, so no window is
  // needed.
  int h = scratch.Canvas()->TextHeight("0");
  R.Left += 2;
  R.Top += h;
  R.Right -= 2;
  R.Bottom -= 2;
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  int h = c->TextHeight("0");
  // The top of the frame runs through the middle of the caption line: with a text height of 16 it
  // lies at 7.
  TRect frame = Rect(0, h / 2 - 1, Width(), Height());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  c->DrawEdge(frame, EDGE_ETCHED, BF_RECT);
  String text = Caption();
  if (text.empty()) return;
  TRect r = Rect(8, 0, 0, h);
  c->DrawText(text, r, DT_CALCRECT | DT_SINGLELINE);
  // Filling the caption's rectangle breaks the frame behind the text, so it has to come after
  // DrawEdge and before the text.
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->DrawText(text, r, DT_SINGLELINE);
}

void TGroupBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      // The room for the children depends on the font's height (AdjustClientRect), so they are
      // laid out again.
      Realign();
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        // The accelerator is for the contents: the focus goes to a control inside the box that is
        // a tab stop, not to the box.
        SelectNext(nullptr, true, true);
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------- descriptions

#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"

namespace {
const TNames LayoutNames = {"tlTop", "tlCenter", "tlBottom"};
const TNames CharCaseNames = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const TNames ScrollStyleNames = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const TNames CheckStateNames = {"cbUnchecked", "cbChecked", "cbGrayed"};
const TNames ListStyleNames = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"};
const TNames ListBorderNames = {"bsNone", "bsSingle"};
const TNames ComboStyleNames = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};

// The default has to match what the constructor leaves. Button, edit and check box turn TabStop on
// and so list this; a radio button's follows Checked, so it does not.
TPropInfo TabStopOn() { return Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true); }

// A password character is written as a one-character text ('*').
void ReadPasswordChar(TPersistent* o, const TFormValue& v, TReadContext& r) {
  auto& e = dynamic_cast<TEdit&>(*o);
  // A character code given as a number is taken as well as a text.
  if (v.Kind == TFormValue::vaInteger) {
    e.SetPasswordChar(static_cast<char32_t>(v.Int));
    return;
  }
  if (v.Kind != TFormValue::vaString) r.Fail(v.Line, "character expected");
  QString s = ToQString(v.Str);
  // One character can be two UTF-16 units: an emoji has size 2 and starts with a high surrogate,
  // so it is let through, while "ab" is refused. Empty text turns the password mode off.
  if (s.size() > 1 && !s.at(0).isHighSurrogate()) r.Fail(v.Line, "one character expected");
  e.SetPasswordChar(s.isEmpty() ? 0 : s.toUcs4().value(0));
}

std::optional<TFormValue> WritePasswordChar(TPersistent* o, TWriteContext&) {
  char32_t c = dynamic_cast<TEdit&>(*o).PasswordChar();
  // Zero means no password character, and then there is no value to write.
  if (!c) return std::nullopt;
  return TFormValue::Text(QString::fromUcs4(&c, 1).toUtf8().toStdString());
}
}  // namespace

// The statics are built on the first call only, so a second call registers nothing again. Base
// classes stand before the classes that name them as their base.
void RegisterStdCtrlsClasses() {
  static const TRegisterClass<TButton, TWinControl> button("TButton", {
      CaptionProp(),
      Colour("Color", &TControl::Color, &TControl::SetColor, clBtnFace),
      TabStopOn(),
      Bool("Cancel", &TButton::Cancel, &TButton::SetCancel),
      Bool("Default", &TButton::Default, &TButton::SetDefault),
      Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult),
  });
  static const TRegisterClass<TLabel, TGraphicControl> label("TLabel", {
      ParentColorOn(),
      Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true),
      CaptionProp(),
      Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, AlignmentNames()),
      Ref("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl),
      Enum("Layout", &TLabel::Layout, &TLabel::SetLayout, LayoutNames),
      Bool("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true),
      Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent),
      Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap),
  });
  static const TRegisterClass<TCustomEdit, TWinControl> customEdit("TCustomEdit", {
      TabStopOn(),
      Bool("AutoSelect", &TCustomEdit::AutoSelect, true),
      Enum("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, CharCaseNames),
      Bool("HideSelection", &TCustomEdit::HideSelection, true),
      Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength),
      Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly),
      Event("OnChange", &TCustomEdit::OnChange),
  });
  static const TRegisterClass<TEdit, TCustomEdit> edit("TEdit", {
      Bool("AutoSize", &TEdit::AutoSize, true),
      Custom("PasswordChar", ReadPasswordChar, WritePasswordChar),
      Text("Text", &TControl::Text, &TControl::SetText),
  });
  // AutoSelect is listed again to give it another default than TCustomEdit does: a memo does not
  // select its text on entering.
  static const TRegisterClass<TMemo, TCustomEdit> memo("TMemo", {
      Bool("AutoSelect", &TCustomEdit::AutoSelect, false),
      Enum("Alignment", &TMemo::Alignment, AlignmentNames()),
      Object("Lines", &TMemo::Lines),
      Enum("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ScrollStyleNames),
      Bool("WantReturns", &TMemo::WantReturns, true),
      Bool("WantTabs", &TMemo::WantTabs),
      Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true),
  });
  static const TRegisterClass<TRichEdit, TMemo> richEdit("TRichEdit", {
      Bool("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText),
      Event("OnSelectionChange", &TRichEdit::OnSelectionChange),
  });
  // State is stored only when AllowGrayed is set; without a third state Checked already says
  // everything.
  static const TRegisterClass<TCheckBox, TWinControl> checkBox("TCheckBox", {
      ParentColorOn(),
      TabStopOn(),
      CaptionProp(),
      Enum("Alignment", &TCheckBox::Alignment, AlignmentNames(), taRightJustify),
      Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed),
      Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked),
      Enum("State", &TCheckBox::State, &TCheckBox::SetState, CheckStateNames)
          .StoredWhen(&TCheckBox::AllowGrayed),
  });
  static const TRegisterClass<TRadioButton, TWinControl> radio("TRadioButton", {
      ParentColorOn(),
      CaptionProp(),
      Enum("Alignment", &TRadioButton::Alignment, AlignmentNames(), taRightJustify),
      Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked),
  });
  // The list box's properties, for every list box class to inherit.
  using LB = TCustomListBox;
  static const TRegisterClass<LB, TWinControl> customListBox("TCustomListBox", {
      TabStopOn(),
      Int("Columns", &LB::Columns),
      Bool("IntegralHeight", &LB::IntegralHeight),
      Int("ItemHeight", &LB::ItemHeight, &LB::SetItemHeight, 16),
      Object("Items", &LB::Items),
      Bool("MultiSelect", &LB::MultiSelect, &LB::SetMultiSelect),
      Bool("ExtendedSelect", &LB::ExtendedSelect, &LB::SetExtendedSelect, true),
      Int("TabWidth", &LB::TabWidth, &LB::SetTabWidth),
      Event("OnMeasureItem", &LB::OnMeasureItem),
      Bool("Sorted", &LB::Sorted, &LB::SetSorted),
      Enum("Style", &LB::Style, &LB::SetStyle, ListStyleNames),
      Event("OnDrawItem", &LB::OnDrawItem),
      Enum("BorderStyle", &LB::BorderStyle, &LB::SetBorderStyle, ListBorderNames, bsSingle),
      Bool("Ctl3D", &LB::Ctl3D, &LB::SetCtl3D, true),
  });
  static const TRegisterClass<TListBox, LB> listBox("TListBox", {});
  static const TRegisterClass<TCustomComboBox, TWinControl> customComboBox("TCustomComboBox", {
      TabStopOn(),
      Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, ComboStyleNames),
      Int("DropDownCount", &TCustomComboBox::DropDownCount, 8),
      Int("ItemHeight", &TCustomComboBox::ItemHeight, 16),
      Int("MaxLength", &TCustomComboBox::MaxLength),
      Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted),
      Object("Items", &TCustomComboBox::Items),
      Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1),
      Text("Text", &TControl::Text, &TControl::SetText),
      Event("OnChange", &TCustomComboBox::OnChange),
      Event("OnDropDown", &TCustomComboBox::OnDropDown),
  });
  static const TRegisterClass<TComboBox, TCustomComboBox> comboBox("TComboBox", {});
  static const TRegisterClass<TCustomMaskEdit, TEdit> maskEdit("TCustomMaskEdit", {});
  static const TRegisterClass<TGroupBox, TCustomControl> groupBox("TGroupBox", {
      ParentColorOn(),
      CaptionProp(),
  });
}
