#include "platform/visual/stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/visual/qt_access.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/richedit.h"
#include "platform/visual/native/buttons.h"
#include "platform/visual/native/combobox.h"
#include "platform/visual/native/lineedit.h"
#include "platform/visual/native/listwidget.h"
#include "platform/visual/native/textedit.h"
#include "platform/visual/native/textroads.h"

namespace {

QString QStr(const String& s) { return QString::fromUtf8(s.c_str()); }
String Str(const QString& s) { return s.toUtf8().toStdString(); }

bool Loading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

// A caption as a Qt button text: Qt reads '&' and "&&" as Windows does.
QString ButtonText(const String& caption) { return QStr(caption); }

}  // namespace

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

void TButton::CreateWindowHandle() {
  active_ = default_;
  UpdateCaption();
  static_cast<QPushButton*>(WidgetOf(this))->setDefault(active_);
}

void TButton::UpdateCaption() {
  if (HandleAllocated()) static_cast<QPushButton*>(WidgetOf(this))->setText(ButtonText(Caption()));
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (HandleAllocated()) {
    if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
  }
}

void TButton::Click() {
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TWinControl::Click();
}

bool PushButtonDialogMessage(TWinControl* Button, TMessage& M, bool Default, bool Cancel, bool& Active,
                             const std::function<void()>& Click, const std::function<void()>& ActiveChanged) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      M.Result = DLGC_BUTTON | (Active ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return true;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: {
      bool key = M.Msg == CM_DIALOGKEY
                     ? ((M.WParam == VK_RETURN && Active) || (M.WParam == VK_ESCAPE && Cancel)) &&
                           KeyDataToShiftState(M.LParam).Empty()
                     : IsAccel(static_cast<char32_t>(M.WParam), Button->Caption());
      if (!key || !Button->CanFocus()) return false;
      M.Result = 1;
      Click();
      return true;
    }
    case CM_FOCUSCHANGED: {
      auto* focused = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(M.LParam));
      bool pushButton = focused && (focused->Perform(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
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
        if (HandleAllocated()) static_cast<QPushButton*>(WidgetOf(this))->setDefault(active_);
      }))
    return;
  switch (M.Msg) {
    case CN_COMMAND:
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
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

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
  c->SetFont(*Font());
  String text = Caption();
  if (text.empty()) return;
  if (layout_ != tlTop) {
    TRect calc = r;
    c->DrawText(text, calc, TextFormat() | DT_CALCRECT);
    int h = calc.Bottom - calc.Top;
    int offset = layout_ == tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
    r.Top += offset;
  }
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
  if (!Loading(this)) FitText();
}

void TLabel::FitText() {
  if (!autoSize_) return;
  TBitmap scratch(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(*Font());
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  String text = Caption().empty() ? String(" ") : Caption();
  c->DrawText(text, r, TextFormat() | DT_CALCRECT);
  int w = wordWrap_ ? Width() : r.Right;
  int x = Left();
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
  SetText(Cased(Text()));
}

String TCustomEdit::Cased(const String& v) const {
  if (charCase_ == ecNormal) return v;
  QString q = QStr(v);
  return Str(charCase_ == ecUpperCase ? q.toUpper() : q.toLower());
}

void TCustomEdit::CreateWindowHandle() {
  settingWidget_ = true;
  SetWidgetText(Text());
  settingWidget_ = false;
  UpdateWidget();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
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
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomEdit::SetWidgetTextByProgram(const String& v) {
  settingWidget_ = true;
  programChange_ = true;
  SetWidgetText(v);
  programChange_ = false;
  settingWidget_ = false;
}

void TCustomEdit::WidgetTextChanged() {
  if (settingWidget_) return;
  String typed = WidgetText();
  String cased = Cased(typed);
  if (cased != typed) {
    settingWidget_ = true;
    SetWidgetText(cased);
    settingWidget_ = false;
  }
  modified_ = true;
  SetText(cased);
  Change();
}

void TCustomEdit::Change() {
  if (!Loading(this) && OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
  if (AutoSelect && HandleAllocated()) SelectAll();
  TWinControl::DoEnter();
}

int TCustomEdit::SelStart() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return 0;
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(self)))
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (MemoWidget m(WidgetOf(self)); m) return m.textCursor().selectionStart();
  return 0;
}

int TCustomEdit::SelLength() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return 0;
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(self))) return static_cast<int>(e->selectedText().size());
  if (MemoWidget m(WidgetOf(self)); m) {
    QTextCursor c = m.textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

void TCustomEdit::SetSelStart(int v) {
  HandleNeeded();
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(this))) e->setCursorPosition(v);
  if (MemoWidget m(WidgetOf(this)); m) {
    QTextCursor c = m.textCursor();
    c.setPosition(v);
    m.setTextCursor(c);
  }
}

void TCustomEdit::SetSelLength(int v) {
  HandleNeeded();
  int start = SelStart();
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(this))) e->setSelection(start, v);
  if (MemoWidget m(WidgetOf(this)); m) {
    QTextCursor c = m.textCursor();
    c.setPosition(start);
    c.setPosition(start + v, QTextCursor::KeepAnchor);
    m.setTextCursor(c);
  }
}

String TCustomEdit::SelText() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return String();
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(self))) return Str(e->selectedText());
  if (MemoWidget m(WidgetOf(self)); m)
    return Str(m.textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
  return String();
}

void TCustomEdit::SelectAll() {
  HandleNeeded();
  if (auto* e = qobject_cast<QLineEdit*>(WidgetOf(this))) e->selectAll();
  if (MemoWidget m(WidgetOf(this)); m) m.selectAll();
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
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
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CN_COMMAND:
      if (HIWORD(M.WParam) == EN_CHANGE) {
        if (!settingWidget_)
          WidgetTextChanged();
        else if (programChange_)
          Change();
        return;
      }
      break;
    default:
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
      switch (M.WParam) {
        case 0x16: msg = WM_PASTE; break;  // Ctrl+V
        case 0x18: msg = WM_CUT; break;    // Ctrl+X
        case 0x03: msg = WM_COPY; break;   // Ctrl+C
        case 0x1A: msg = WM_UNDO; break;   // Ctrl+Z
        default: break;
      }
      if (msg) {
        Perform(msg);
        return;
      }
      break;
    }
    case WM_KEYDOWN: {
      bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      UINT msg = 0;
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

EditSel GetEditSel(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    int a = e->selectionStart();
    return {a, a + static_cast<int>(e->selectedText().size())};
  }
  if (MemoWidget m(w); m) {
    QTextCursor c = m.textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  return {};
}

// Selects from start to end with the caret at end; start -1 removes the
// selection, end -1 (or past the text) means the end of the text.
void SetEditSel(QWidget* w, int start, int end) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    int len = static_cast<int>(e->text().size());
    if (start < 0) {
      e->deselect();
      return;
    }
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    e->setSelection(start, end - start);
    return;
  }
  if (MemoWidget m(w); m) {
    QTextCursor c = m.textCursor();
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

// Copies text into a caller's buffer of size bytes (the NUL included), cut
// at a character boundary; answers the bytes copied.
LRESULT CopyOut(const String& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

bool TCustomEdit::EditMessage(TMessage& M) {
  QWidget* w = WidgetOf(this);
  auto* line = qobject_cast<QLineEdit*>(w);
  MemoWidget memo(w);
  auto lineOf = [&](WPARAM index) -> QTextBlock {
    if (!memo) return QTextBlock();
    int pos = static_cast<int>(index) < 0 ? memo.textCursor().position() : static_cast<int>(index);
    return memo.document()->findBlock(pos);
  };
  switch (M.Msg) {
    case EM_GETSEL: {
      EditSel sel = GetEditSel(w);
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(sel.start);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(sel.end);
      M.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(sel.start, 0xFFFF)),
                                               static_cast<WORD>(std::min(sel.end, 0xFFFF))));
      return true;
    }
    case EM_SETSEL:
      SetEditSel(w, static_cast<int>(M.WParam), static_cast<int>(M.LParam));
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
        EditSel sel = GetEditSel(w);
        settingWidget_ = true;
        line->setText(line->text());
        settingWidget_ = false;
        SetEditSel(w, sel.start, sel.end);
      }
      return true;
    case EM_GETLINECOUNT:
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
      M.Result = b.isValid() ? b.length() - 1 : 0;
      return true;
    }
    case EM_LINEFROMCHAR: {
      QTextBlock b = lineOf(M.WParam);
      M.Result = b.isValid() ? b.blockNumber() : 0;
      return true;
    }
    case EM_GETFIRSTVISIBLELINE:
      M.Result = memo ? memo.cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
      return true;
    case EM_LINESCROLL:
      if (memo) {
        QScrollBar* v = memo.verticalScrollBar();
        v->setValue(v->value() + static_cast<int>(M.LParam));
        QScrollBar* h = memo.horizontalScrollBar();
        h->setValue(h->value() + static_cast<int>(M.WParam) * memo.fontMetrics().averageCharWidth());
      }
      M.Result = static_cast<bool>(memo);
      return true;
    case EM_SCROLLCARET:
      if (memo) memo.ensureCursorVisible();
      M.Result = 1;
      return true;
    case EM_SETPASSWORDCHAR:
      if (auto* e = dynamic_cast<TEdit*>(this)) e->SetPasswordChar(static_cast<char32_t>(M.WParam));
      return true;
    case EM_GETLINE: {
      // The buffer's first word holds its size; the line is not NUL-terminated.
      auto* buf = reinterpret_cast<char*>(M.LParam);
      if (!buf) return true;
      WORD size;
      std::memcpy(&size, buf, sizeof size);
      String text;
      if (line) text = Str(line->text());
      if (memo) {
        QTextBlock b = memo.document()->findBlockByNumber(static_cast<int>(M.WParam));
        if (b.isValid()) text = Str(b.text());
      }
      if (size > 0) {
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

bool TCustomEdit::ClipboardMessage(UINT Msg) {
  QWidget* w = WidgetOf(this);
  auto* line = qobject_cast<QLineEdit*>(w);
  MemoWidget memo(w);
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
      if (readOnly_) return false;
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

String TEdit::WidgetText() const {
  return Str(static_cast<QLineEdit*>(WidgetOf(const_cast<TEdit*>(this)))->text());
}

void TEdit::SetWidgetText(const String& v) { static_cast<QLineEdit*>(WidgetOf(this))->setText(QStr(v)); }

void TEdit::UpdateWidget() {
  if (!HandleAllocated()) return;
  auto* e = static_cast<QLineEdit*>(WidgetOf(this));
  e->setReadOnly(readOnly_);
  e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  e->setEchoMode(passwordChar_ || (style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
  Qt::Alignment h = style & ES_RIGHT ? Qt::AlignRight : style & ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  e->setAlignment(h | Qt::AlignVCenter);
}

void TEdit::SetPasswordChar(char32_t v) {
  if (v == passwordChar_) return;
  passwordChar_ = v;
  UpdateWidget();
}

// ---------------------------------------------------------------- TMemo

// The memo's text line by line; each change rewrites the whole text.
class TMemo::TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(Lines().size()); }
  String Get(int i) const override { return Lines().at(Check(i)); }
  void Put(int i, const String& s) override {
    auto l = Lines();
    l.at(Check(i)) = s;
    Store(l);
  }
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int i, const String& s) override {
    auto l = Lines();
    if (i < 0 || i > static_cast<int>(l.size())) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
    l.insert(l.begin() + i, s);
    Store(l);
  }
  void Delete(int i) override {
    auto l = Lines();
    l.erase(l.begin() + Check(i));
    Store(l);
  }
  void Clear() override { memo_->SetText(String()); }

private:
  size_t Check(int i) const {
    if (i < 0 || i >= Count()) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
    return static_cast<size_t>(i);
  }
  // A last line without its line break still counts; an empty text has none.
  std::vector<String> Lines() const {
    std::vector<String> out;
    const String t = memo_->Text();
    size_t start = 0;
    while (start < t.size()) {
      size_t nl = t.find_first_of("\r\n", start);
      if (nl == String::npos) {
        out.push_back(t.substr(start));
        break;
      }
      out.push_back(t.substr(start, nl - start));
      start = nl + ((t[nl] == '\r' && nl + 1 < t.size() && t[nl + 1] == '\n') ? 2 : 1);
    }
    return out;
  }
  void Store(const std::vector<String>& l) {
    String t;
    for (size_t i = 0; i < l.size(); ++i) {
      if (i) t += "\r\n";
      t += l[i];
    }
    memo_->SetText(t);
    Changed();
  }
  TMemo* memo_;
};

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  AutoSelect = false;
}

TMemo::~TMemo() = default;

TStrings* TMemo::Lines() const { return lines_.get(); }

String TMemo::WidgetText() const {
  String t = Str(MemoWidget(WidgetOf(const_cast<TMemo*>(this))).toPlainText());
  String out;
  for (char ch : t) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

void TMemo::SetWidgetText(const String& v) {
  String plain;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\r') {
      plain += '\n';
      if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
    } else {
      plain += v[i];
    }
  }
  MemoWidget(WidgetOf(this)).setPlainText(QStr(plain));
}

void TMemo::UpdateWidget() {
  if (!HandleAllocated()) return;
  MemoWidget m(WidgetOf(this));
  m.setReadOnly(readOnly_);
  m.setWrap(wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth);
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  m.Area()->setHorizontalScrollBarPolicy(style & WS_HSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m.Area()->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m.setTabChangesFocus(!WantTabs);
  QTextOption opt = m.document()->defaultTextOption();
  opt.setAlignment(style & ES_RIGHT ? Qt::AlignRight : style & ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
  m.document()->setDefaultTextOption(opt);
}

void TMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth) Params.Style &= ~DWORD(ES_AUTOHSCROLL);
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (Alignment == taRightJustify) Params.Style |= ES_RIGHT;
  if (Alignment == taCenter) Params.Style |= ES_CENTER;
}

void TMemo::SetScrollBars(TScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  RecreateWnd();
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  UpdateWidget();
}

void TMemo::Dispatch(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (WantReturns) M.Result |= DLGC_WANTALLKEYS;
    if (WantTabs) M.Result |= DLGC_WANTTAB;
    return;
  }
  TCustomEdit::Dispatch(M);
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetParentColor(true);
}

void TCheckBox::CreateWindowHandle() {
  auto* b = static_cast<QCheckBox*>(WidgetOf(this));
  b->setText(ButtonText(Caption()));
  b->setTristate(allowGrayed_);
  b->setCheckState(static_cast<Qt::CheckState>(state_ == cbChecked ? Qt::Checked
                                                : state_ == cbGrayed  ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked));
}

void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::SetAllowGrayed(bool v) {
  allowGrayed_ = v;
  if (HandleAllocated()) static_cast<QCheckBox*>(WidgetOf(this))->setTristate(v);
}

void TCheckBox::SetState(TCheckBoxState v) {
  bool changed = v != state_;
  state_ = v;
  if (HandleAllocated()) CreateWindowHandle();
  if (changed && !Loading(this)) Click();
}

void TCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) static_cast<QCheckBox*>(WidgetOf(this))->setText(ButtonText(Caption()));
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
  auto* b = static_cast<QRadioButton*>(WidgetOf(this));
  b->setText(ButtonText(Caption()));
  b->setChecked(checked_);
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SetTabStop(v);
  if (HandleAllocated()) static_cast<QRadioButton*>(WidgetOf(this))->setChecked(v);
  if (!v) return;
  if (TWinControl* p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(p->Controls(i)); other && other != this)
        other->SetChecked(false);
  if (!Loading(this)) Click();
}

void TRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) static_cast<QRadioButton*>(WidgetOf(this))->setText(ButtonText(Caption()));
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
      M.Result = DLGC_BUTTON | DLGC_WANTARROWS;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TListBox

namespace {
// The first item from after `start` on (wrapping round) that begins with, or
// is, the text, ignoring case; -1 when none.
int FindItem(const TStrings& items, WPARAM start, const char* text, bool exact) {
  QString t = QString::fromUtf8(text ? text : "");
  int n = items.Count();
  int first = static_cast<int>(start) < 0 || static_cast<int>(start) >= n ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    QString item = QStr(items.Get(i));
    if (exact ? item.compare(t, Qt::CaseInsensitive) == 0 : item.startsWith(t, Qt::CaseInsensitive)) return i;
  }
  return -1;
}
}  // namespace

namespace {

// One piece of a tabbed text and where it goes.
struct TabPiece {
  String text;
  int x;
};

std::vector<TabPiece> TabPieces(TCanvas* c, int X, const String& Text, const std::vector<int>& Positions,
                                int Origin, int* width) {
  std::vector<TabPiece> out;
  int avg = std::max(1, c->TextMetrics().tmAveCharWidth);
  auto nextStop = [&](int x) {
    // x is the pen relative to the origin; the first stop beyond it.
    if (Positions.size() <= 1) {
      int step = Positions.empty() ? 8 * avg : std::max(1, std::abs(Positions[0]));
      return std::pair{(x / step + 1) * step, false};
    }
    for (int p : Positions)
      if (std::abs(p) > x) return std::pair{std::abs(p), p < 0};
    return std::pair{x + 1, false};
  };
  int pen = X - Origin;
  size_t start = 0;
  bool rightAligned = false;
  int stop = 0;
  for (;;) {
    size_t tab = Text.find('\t', start);
    String piece = Text.substr(start, tab == String::npos ? String::npos : tab - start);
    int w = c->TextWidth(piece);
    int x = rightAligned ? std::max(pen, stop - w) : pen;
    out.push_back({piece, Origin + x});
    pen = x + w;
    if (tab == String::npos) break;
    auto [s, right] = nextStop(pen);
    stop = s;
    rightAligned = right;
    if (!right) pen = s;
    start = tab + 1;
  }
  if (width) *width = pen - (X - Origin);
  return out;
}
}  // namespace

TSize TabbedTextOut(TCanvas* Canvas, int X, int Y, const String& Text, const std::vector<int>& Positions,
                    int Origin) {
  int w = 0;
  for (const TabPiece& p : TabPieces(Canvas, X, Text, Positions, Origin, &w))
    if (!p.text.empty()) Canvas->TextOut(p.x, Y, p.text);
  return TSize{w, Canvas->TextHeight("Wg")};
}

TSize GetTabbedTextExtent(TCanvas* Canvas, const String& Text, const std::vector<int>& Positions) {
  int w = 0;
  TabPieces(Canvas, 0, Text, Positions, 0, &w);
  return TSize{w, Canvas->TextHeight("Wg")};
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::PaintItem(const TRect& R, int Index, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  c->SelectClipRegion(nullptr);
  c->SetViewportOrg(Point(-R.Left, -R.Top));
  c->SetFont(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
  DrawItem(Index, R, State);
  if (State.Contains(odFocused)) c->DrawFocusRect(R);
}

void TCustomListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  Canvas()->FillRect(R);
  if (Index >= 0 && Index < items_->Count()) {
    // The text at its tab stops, counted from the item's left edge.
    std::vector<int> stops = TabPositions();
    int y = R.Top + std::max(0, (R.Height() - Canvas()->TextHeight("Wg")) / 2);
    TabbedTextOut(Canvas(), R.Left + 2, y, items_->Get(Index), stops, R.Left + 2);
  }
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

std::vector<int> TCustomListBox::TabPositions() {
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  int avg = std::max(1, c->TextMetrics().tmAveCharWidth);
  std::vector<int> out;
  // Dialog units: four to an average character.
  for (int s : tabStops_) out.push_back(s < 0 ? -((-s * avg + 2) / 4) : (s * avg + 2) / 4);
  return out;
}

void TCustomListBox::SetTabWidth(int v) {
  tabWidth_ = std::max(0, v);
  tabStops_.clear();
  if (tabWidth_ > 0) tabStops_.push_back(tabWidth_);
  tabsSet_ = tabWidth_ > 0;
  UpdateDelegate();
}

void TCustomListBox::SetExtendedSelect(bool v) {
  extendedSelect_ = v;
  FillWidget();
}

void TCustomListBox::UpdateDelegate() {
  if (!HandleAllocated()) return;
  auto* l = static_cast<QListWidget*>(WidgetOf(this));
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  // Owner-drawn and tabbed lists draw through the control; plain ones natively.
  bool own = style_ != lbStandard || tabsSet_ || (style & LBS_USETABSTOPS);
  bool has = dynamic_cast<OwnerDrawDelegate*>(l->itemDelegate()) != nullptr;
  if (own && !has) l->setItemDelegate(new OwnerDrawDelegate(this, l));
  l->setHorizontalScrollBarPolicy(style & WS_HSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setUniformItemSizes(style_ != lbOwnerDrawVariable);
  l->doItemsLayout();
  l->viewport()->update();
}

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  items_->OnChange = [this](TObject*) {
    if (static_cast<int>(selected_.size()) != items_->Count()) selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetCtl3D(bool v) {
  if (v == ctl3D_) return;
  ctl3D_ = v;
  Perform(CM_CTL3DCHANGED);
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::CreateWindowHandle() {
  // Made once the window is ours, so that the widget's child events reach it.
  UpdateDelegate();
  FillWidget();
}

void TCustomListBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* l = static_cast<QListWidget*>(WidgetOf(this));
  filling_ = true;
  l->setSelectionMode(!multiSelect_     ? QAbstractItemView::SingleSelection
                      : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::MultiSelection);
  l->clear();
  for (int i = 0; i < items_->Count(); ++i) {
    auto* it = new QListWidgetItem(QStr(items_->Get(i)), l);
    it->setSizeHint(QSize(horzExtent_, itemHeight_));
    if (multiSelect_ && i < static_cast<int>(selected_.size()) && selected_[static_cast<size_t>(i)]) it->setSelected(true);
  }
  if (itemIndex_ >= 0) l->setCurrentRow(itemIndex_);
  filling_ = false;
}

int TCustomListBox::ItemIndex() const { return itemIndex_; }

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  if (!multiSelect_) {
    selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (v >= 0) selected_[static_cast<size_t>(v)] = true;
  }
  if (!HandleAllocated()) return;
  filling_ = true;
  auto* l = static_cast<QListWidget*>(WidgetOf(this));
  if (v < 0) {
    l->clearSelection();
    l->setCurrentRow(-1);
  } else {
    l->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  filling_ = false;
}

void TCustomListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  FillWidget();
}

bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  return selected_.at(static_cast<size_t>(Index));
}

void TCustomListBox::SetSelected(int Index, bool v) {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  if (!multiSelect_) {
    SetItemIndex(v ? Index : (itemIndex_ == Index ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(Index)] = v;
  if (HandleAllocated()) {
    filling_ = true;
    static_cast<QListWidget*>(WidgetOf(this))->item(Index)->setSelected(v);
    filling_ = false;
  }
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetItemHeight(int v) {
  itemHeight_ = std::max(1, v);
  FillWidget();
}

int TCustomListBox::TopIndex() const {
  if (!HandleAllocated()) return 0;
  auto* l = static_cast<QListWidget*>(WidgetOf(const_cast<TCustomListBox*>(this)));
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}

void TCustomListBox::SetTopIndex(int v) {
  HandleNeeded();
  auto* l = static_cast<QListWidget*>(WidgetOf(this));
  if (QListWidgetItem* it = l->item(v)) l->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

namespace {
// Where the rows' view lies from the client origin: inside the frame band,
// which the client already excludes.
QPoint ViewOffset(const TCustomListBox* c, QListWidget* l) {
  const TPoint client = c->ClientToScreen(Point(0, 0));
  return l->viewport()->mapToGlobal(QPoint(0, 0)) - QPoint(client.X, client.Y);
}
}  // namespace

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  if (!HandleAllocated()) return Existing ? -1 : items_->Count();
  auto* l = static_cast<QListWidget*>(WidgetOf(const_cast<TCustomListBox*>(this)));
  QListWidgetItem* it = l->itemAt(QPoint(Pos.X, Pos.Y) - ViewOffset(this, l));
  if (it) return l->row(it);
  return Existing ? -1 : items_->Count();
}

TRect TCustomListBox::ItemRect(int Index) const {
  if (!HandleAllocated()) return Rect(0, 0, 0, 0);
  auto* l = static_cast<QListWidget*>(WidgetOf(const_cast<TCustomListBox*>(this)));
  QListWidgetItem* it = l->item(Index);
  if (!it) return Rect(0, 0, 0, 0);
  QRect r = l->visualItemRect(it);
  r.translate(ViewOffset(this, l));
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TCanvas* TCustomListBox::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

void TCustomListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CN_DRAWITEM: {
      auto* dis = reinterpret_cast<TDrawItemStruct*>(M.LParam);
      TOwnerDrawState state;
      if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
      if (dis->itemState & ODS_FOCUS) state.Include(odFocused);
      if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
      PaintItem(dis->rcItem, static_cast<int>(dis->itemID), state);
      M.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<TMeasureItemStruct*>(M.LParam);
      int h = static_cast<int>(mis->itemHeight);
      MeasureItem(static_cast<int>(mis->itemID), h);
      mis->itemHeight = static_cast<UINT>(std::max(1, h));
      M.Result = 1;
      return;
    }
    case CN_COMMAND:
      switch (HIWORD(M.WParam)) {
        case LBN_SELCHANGE:
          Click();
          return;
        case LBN_DBLCLK:
          DblClick();
          return;
        default:
          return;
      }
    default:
      if (M.Msg >= LB_ADDSTRING && M.Msg <= LB_FINDSTRINGEXACT && ListMessage(M)) return;
      break;
  }
  TWinControl::Dispatch(M);
}

bool TCustomListBox::ListMessage(TMessage& M) {
  auto* text = reinterpret_cast<const char*>(M.LParam);
  int index = static_cast<int>(M.WParam);
  auto valid = [&](int i) { return i >= 0 && i < items_->Count(); };
  auto answer = [&](LRESULT r) {
    M.Result = r;
    return true;
  };
  switch (M.Msg) {
    case LB_ADDSTRING:
      return answer(items_->Add(text ? text : ""));
    case LB_INSERTSTRING:
      if (index < 0) index = items_->Count();
      if (index > items_->Count()) return answer(LB_ERR);
      if (items_->Sorted()) return answer(items_->Add(text ? text : ""));  // a sorted list keeps its order
      items_->Insert(index, text ? text : "");
      return answer(index);
    case LB_DELETESTRING:
      if (!valid(index)) return answer(LB_ERR);
      items_->Delete(index);
      return answer(items_->Count());
    case LB_RESETCONTENT:
      Clear();
      return answer(0);
    case LB_GETCOUNT:
      return answer(items_->Count());
    case LB_GETTEXT:
      if (!valid(index)) return answer(LB_ERR);
      return answer(CopyOut(items_->Get(index), reinterpret_cast<char*>(M.LParam), items_->Get(index).size() + 1));
    case LB_GETTEXTLEN:
      return answer(valid(index) ? static_cast<LRESULT>(items_->Get(index).size()) : LB_ERR);
    case LB_SETCURSEL:
      // Only a single-selection list has one; -1 clears it but still answers LB_ERR.
      if (multiSelect_) return answer(LB_ERR);
      SetItemIndex(valid(index) ? index : -1);
      return answer(valid(index) ? index : LB_ERR);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
      return answer(itemIndex_ >= 0 ? itemIndex_ : (M.Msg == LB_GETCURSEL ? LB_ERR : 0));
    case LB_SETCARETINDEX:
      if (!valid(index)) return answer(LB_ERR);
      if (multiSelect_) {
        itemIndex_ = index;
        if (HandleAllocated()) {
          filling_ = true;
          static_cast<QListWidget*>(WidgetOf(this))->setCurrentRow(index, QItemSelectionModel::NoUpdate);
          filling_ = false;
        }
      } else {
        SetItemIndex(index);
      }
      return answer(0);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return answer(FindItem(*items_, M.WParam, text, M.Msg == LB_FINDSTRINGEXACT));
    case LB_SELECTSTRING: {
      if (multiSelect_) return answer(LB_ERR);
      int found = FindItem(*items_, M.WParam, text, false);
      if (found >= 0) SetItemIndex(found);
      return answer(found);
    }
    case LB_SETSEL:
      // Several selections only: WParam selects or clears, LParam -1 is every item.
      if (!multiSelect_) return answer(LB_ERR);
      if (static_cast<int>(M.LParam) == -1) {
        for (int i = 0; i < items_->Count(); ++i) SetSelected(i, M.WParam != 0);
        return answer(0);
      }
      if (!valid(static_cast<int>(M.LParam))) return answer(LB_ERR);
      SetSelected(static_cast<int>(M.LParam), M.WParam != 0);
      return answer(0);
    case LB_GETSEL:
      return answer(valid(index) ? (selected_.at(static_cast<size_t>(index)) ? 1 : 0) : LB_ERR);
    case LB_GETSELCOUNT:
      return answer(multiSelect_ ? SelCount() : LB_ERR);
    case LB_GETSELITEMS: {
      if (!multiSelect_) return answer(LB_ERR);
      auto* out = reinterpret_cast<int*>(M.LParam);
      int n = 0;
      for (int i = 0; i < items_->Count() && n < index; ++i)
        if (selected_.at(static_cast<size_t>(i))) {
          if (out) out[n] = i;
          ++n;
        }
      return answer(n);
    }
    case LB_GETTOPINDEX:
      return answer(TopIndex());
    case LB_SETTOPINDEX:
      if (!valid(index)) return answer(LB_ERR);
      SetTopIndex(index);
      return answer(0);
    case LB_GETITEMHEIGHT:
      return answer(itemHeight_);
    case LB_SETITEMHEIGHT: {
      int h = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(M.LParam)));
      if (h <= 0 || h > 255) return answer(LB_ERR);
      SetItemHeight(h);
      return answer(0);
    }
    case LB_GETITEMDATA:
      return answer(valid(index) ? reinterpret_cast<LRESULT>(items_->GetObject(index)) : LB_ERR);
    case LB_SETITEMDATA:
      if (!valid(index)) return answer(LB_ERR);
      items_->PutObject(index, reinterpret_cast<TObject*>(M.LParam));
      return answer(0);
    case LB_SETTABSTOPS: {
      // No stops: every 32 dialog units; else the stops given.
      auto* stops = reinterpret_cast<const int*>(M.LParam);
      tabStops_.clear();
      if (index <= 0 || !stops)
        tabStops_.push_back(32);
      else
        tabStops_.assign(stops, stops + index);
      tabsSet_ = true;
      UpdateDelegate();
      Invalidate();
      return answer(1);
    }
    case LB_SETHORIZONTALEXTENT:
      horzExtent_ = std::max(0, index);
      FillWidget();
      UpdateDelegate();
      return answer(0);
    case LB_GETHORIZONTALEXTENT:
      return answer(horzExtent_);
    case LB_GETITEMRECT:
      if (!valid(index) || !M.LParam) return answer(LB_ERR);
      *reinterpret_cast<TRect*>(M.LParam) = ItemRect(index);
      return answer(0);
    default:
      return false;
  }
}

// ---------------------------------------------------------------- TComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 145, 25);
  SetTabStop(true);
  items_->OnChange = [this](TObject*) {
    if (Loading(this)) return;
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::CreateWindowHandle() { FillWidget(); }

void TCustomComboBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* c = static_cast<QComboBox*>(WidgetOf(this));
  filling_ = true;
  c->setEditable(style_ == csDropDown || style_ == csSimple);
  // The edit part completes nothing by itself: the controls that want
  // completion do it their own way.
  if (c->isEditable() && c->completer()) c->setCompleter(nullptr);
  if (QLineEdit* edit = c->lineEdit(); edit && !edit->property("vrComboFilter").toBool()) {
    edit->installEventFilter(new ComboEditFilter(this, edit));
    edit->setProperty("vrComboFilter", true);
  }
  c->clear();
  for (int i = 0; i < items_->Count(); ++i) c->addItem(QStr(items_->Get(i)));
  c->setMaxVisibleItems(std::max(1, DropDownCount));
  c->setCurrentIndex(itemIndex_);
  if (c->isEditable()) c->setEditText(QStr(Text()));
  filling_ = false;
}

void TCustomComboBox::SetItemIndex(int v) {
  if (Loading(this)) {
    // The items may follow in the description: Loaded checks the index.
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  filling_ = true;
  SetText(v >= 0 ? items_->Get(v) : String());
  filling_ = false;
  FillWidget();
}

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  String text = Text();
  if (itemIndex_ < -1 || itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) text = items_->Get(itemIndex_);
  filling_ = true;
  SetText(text);
  filling_ = false;
  FillWidget();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  FillWidget();
}

void TCustomComboBox::Clear() {
  items_->Clear();
  SetItemIndex(-1);
}

bool TCustomComboBox::DroppedDown() const {
  if (!HandleAllocated()) return false;
  auto* c = static_cast<QComboBox*>(WidgetOf(const_cast<TCustomComboBox*>(this)));
  return c->view() && c->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  HandleNeeded();
  auto* c = static_cast<QComboBox*>(WidgetOf(this));
  if (v) {
    c->showPopup();
  } else {
    c->hidePopup();
  }
}

void TCustomComboBox::Change() {
  if (!Loading(this) && OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  switch (style_) {
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
}

void TCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (!filling_) {
        // Text set by the program: a list-only box shows it only when it is an item.
        int found = items_->IndexOf(Text());
        itemIndex_ = found;
        FillWidget();
      }
      break;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      TWinControl::Dispatch(M);
      Perform(CN_COMMAND, MAKELONG(0, M.Msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS),
              reinterpret_cast<LPARAM>(Handle()));
      return;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      // The combo window hands them to its edit part.
      if (QLineEdit* edit = HandleAllocated() ? static_cast<QComboBox*>(WidgetOf(this))->lineEdit() : nullptr) {
        if (M.Msg == WM_CUT) edit->cut();
        if (M.Msg == WM_COPY) edit->copy();
        QString pending;
        if (M.Msg == WM_PASTE) native_roads::PendingPaste(pending) ? edit->insert(pending) : edit->paste();
        if (M.Msg == WM_CLEAR && edit->hasSelectedText()) edit->del();
        if (M.Msg == WM_UNDO) edit->undo();
        M.Result = 1;
      }
      return;
    case CN_COMMAND: {
      if (!HandleAllocated()) return;
      auto* c = static_cast<QComboBox*>(WidgetOf(this));
      switch (HIWORD(M.WParam)) {
        case CBN_SELCHANGE: {
          int index = c->currentIndex();
          itemIndex_ = index;
          String t = index >= 0 && index < items_->Count() ? items_->Get(index) : String();
          filling_ = true;
          SetText(t);
          filling_ = false;
          Click();
          Change();
          return;
        }
        case CBN_EDITCHANGE: {
          String t = Str(c->currentText());
          if (t == Text()) return;
          filling_ = true;
          SetText(t);
          filling_ = false;
          itemIndex_ = items_->IndexOf(t);
          Change();
          return;
        }
        case CBN_DROPDOWN:
          DropDown();
          return;
        default:
          return;
      }
    }
    default:
      if (M.Msg >= CB_GETEDITSEL && M.Msg <= CB_SETDROPPEDWIDTH && ComboMessage(M)) return;
      break;
  }
  TWinControl::Dispatch(M);
}

bool TCustomComboBox::ComboMessage(TMessage& M) {
  auto* c = HandleAllocated() ? static_cast<QComboBox*>(WidgetOf(this)) : nullptr;
  QLineEdit* edit = c ? c->lineEdit() : nullptr;
  auto* text = reinterpret_cast<const char*>(M.LParam);
  int index = static_cast<int>(M.WParam);
  auto valid = [&](int i) { return i >= 0 && i < items_->Count(); };
  switch (M.Msg) {
    case CB_GETEDITSEL: {
      int a = 0, b = 0;
      if (edit) {
        a = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        b = a + (edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0);
      }
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(a);
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(b);
      M.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
      return true;
    }
    case CB_SETEDITSEL: {
      if (!edit) {
        M.Result = CB_ERR;
        return true;
      }
      int a = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(M.LParam)));
      int b = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(M.LParam)));
      int len = static_cast<int>(edit->text().size());
      if (a < 0) {
        edit->deselect();
      } else {
        if (b < 0 || b > len) b = len;
        a = std::min(a, len);
        edit->setSelection(a, b - a);
      }
      M.Result = 1;
      return true;
    }
    case CB_LIMITTEXT:
      MaxLength = index;
      if (edit) edit->setMaxLength(index > 0 ? index : 32767);
      M.Result = 1;
      return true;
    case CB_ADDSTRING:
      M.Result = items_->Add(text ? text : "");
      return true;
    case CB_INSERTSTRING:
      if (index < 0) index = items_->Count();
      if (index > items_->Count()) {
        M.Result = CB_ERR;
        return true;
      }
      items_->Insert(index, text ? text : "");
      M.Result = index;
      return true;
    case CB_DELETESTRING:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      items_->Delete(index);
      M.Result = items_->Count();
      return true;
    case CB_GETCOUNT:
      M.Result = items_->Count();
      return true;
    case CB_GETCURSEL:
      M.Result = itemIndex_;
      return true;
    case CB_SETCURSEL:
      SetItemIndex(valid(index) ? index : -1);
      M.Result = valid(index) ? index : CB_ERR;
      return true;
    case CB_RESETCONTENT:
      Clear();
      return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      int found = FindItem(*items_, M.WParam, text, M.Msg == CB_FINDSTRINGEXACT);
      if (M.Msg == CB_SELECTSTRING && found >= 0) SetItemIndex(found);
      M.Result = found;
      return true;
    }
    case CB_GETLBTEXT:
      M.Result = valid(index) ? CopyOut(items_->Get(index), reinterpret_cast<char*>(M.LParam),
                                        items_->Get(index).size() + 1)
                              : CB_ERR;
      return true;
    case CB_GETLBTEXTLEN:
      M.Result = valid(index) ? static_cast<LRESULT>(items_->Get(index).size()) : CB_ERR;
      return true;
    case CB_GETITEMDATA:
      M.Result = valid(index) ? reinterpret_cast<LRESULT>(items_->GetObject(index)) : CB_ERR;
      return true;
    case CB_SETITEMDATA:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      items_->PutObject(index, reinterpret_cast<TObject*>(M.LParam));
      return true;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(M.WParam != 0);
      M.Result = 1;
      return true;
    case CB_GETDROPPEDSTATE:
      M.Result = DroppedDown();
      return true;
    case CB_SETDROPPEDWIDTH:
      droppedWidth_ = index;
      if (c) c->view()->setMinimumWidth(std::max(0, index));
      M.Result = std::max(index, Width());
      return true;
    case CB_GETDROPPEDWIDTH:
      M.Result = std::max(droppedWidth_, Width());
      return true;
    case CB_SETITEMHEIGHT:
      if (index >= 0 && static_cast<int>(M.LParam) > 0) ItemHeight = static_cast<int>(M.LParam);
      return true;
    case CB_GETITEMHEIGHT:
      M.Result = ItemHeight;
      return true;
    case CB_GETTOPINDEX:
      M.Result = c ? std::max(0, c->view()->indexAt(QPoint(0, 0)).row()) : 0;
      return true;
    case CB_SETTOPINDEX:
      if (!valid(index)) {
        M.Result = CB_ERR;
        return true;
      }
      if (c) c->view()->scrollTo(c->model()->index(index, 0), QAbstractItemView::PositionAtTop);
      return true;
    default:
      return false;
  }
}

int TCustomComboBox::SelStart() {
  DWORD a = 0;
  Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), 0);
  return static_cast<int>(a);
}

int TCustomComboBox::SelLength() {
  DWORD a = 0, b = 0;
  Perform(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return static_cast<int>(b - a);
}

void TCustomComboBox::SetSelStart(int v) {
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(v), static_cast<WORD>(v)));
}

void TCustomComboBox::SetSelLength(int v) {
  int a = SelStart();
  Perform(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(a), static_cast<WORD>(a + v)));
}

HWND TCustomComboBox::EditHandle() {
  if (!HandleAllocated()) return nullptr;
  return reinterpret_cast<HWND>(static_cast<QComboBox*>(WidgetOf(this))->lineEdit());
}

void TCustomComboBox::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      // Keys of an editable combo are the edit part's.
      if (!inComboWndProc_ && EditHandle()) {
        inComboWndProc_ = true;
        ComboWndProc(M, EditHandle());
        inComboWndProc_ = false;
        return;
      }
      break;
    default:
      break;
  }
  TWinControl::DefaultHandler(M);
}

void TCustomComboBox::ComboWndProc(TMessage& M, HWND ComboWnd) {
  // A mouse press the edit part received itself is handed back to it.
  if (TNativeEvent* native = editEvent_) {
    QEvent* e = native->Event;
    editEvent_ = nullptr;
    if (HandleAllocated() && reinterpret_cast<HWND>(static_cast<QComboBox*>(WidgetOf(this))->lineEdit()) == ComboWnd)
      static_cast<QObject*>(static_cast<QComboBox*>(WidgetOf(this))->lineEdit())->event(e);
    return;
  }
  // Keys: the control's key events have run; the edit part handles the key
  // (through the combo widget, which hands it on).
  TWinControl::DefaultHandler(M);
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
  TRect frame = Rect(0, h / 2 - 1, Width(), Height());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  c->DrawEdge(frame, EDGE_ETCHED, BF_RECT);
  String text = Caption();
  if (text.empty()) return;
  TRect r = Rect(8, 0, 0, h);
  c->DrawText(text, r, DT_CALCRECT | DT_SINGLELINE);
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
      Realign();
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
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

TPropInfo TabStopOn() { return Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true); }

// A password character is written as a one-character text ('*').
void ReadPasswordChar(TPersistent* o, const TFormValue& v, TReadContext& r) {
  auto& e = dynamic_cast<TEdit&>(*o);
  if (v.Kind == TFormValue::vaInteger) {
    e.SetPasswordChar(static_cast<char32_t>(v.Int));
    return;
  }
  if (v.Kind != TFormValue::vaString) r.Fail(v.Line, "character expected");
  QString s = QString::fromUtf8(v.Str.c_str());
  if (s.size() > 1 && !s.at(0).isHighSurrogate()) r.Fail(v.Line, "one character expected");
  e.SetPasswordChar(s.isEmpty() ? 0 : s.toUcs4().value(0));
}

std::optional<TFormValue> WritePasswordChar(TPersistent* o, TWriteContext&) {
  char32_t c = dynamic_cast<TEdit&>(*o).PasswordChar();
  if (!c) return std::nullopt;
  return TFormValue::Text(QString::fromUcs4(&c, 1).toUtf8().toStdString());
}
}  // namespace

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
