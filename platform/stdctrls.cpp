/*
 * These controls each wrap a Qt widget, apart from the label and the group box, which paint
 * themselves on a canvas. A control's own fields hold its state: setters store the value first and
 * pass it to the widget when a window exists, and CreateWindowHandle passes on what was stored
 * before that. Qt signals come back through Guarded lambdas and end in Click or Change. The flags
 * settingWidget_ and filling_ mark writes made by this code, so that the signals they raise are
 * not taken for the operator's input. Focus, accelerator and text messages go through each
 * Dispatch, and the tables at the end describe the published properties.
 */
#include "platform/stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <algorithm>

#include "platform/controls_host.h"
#include "platform/forms.h"
#include "platform/graphics_qt.h"

namespace {

QString QStr(const String& s) { return QString::fromUtf8(s.c_str()); }
String Str(const QString& s) { return s.toUtf8().toStdString(); }


// True while the component is being read from a description. Properties then arrive one by one, so
// events and size fitting are held back until the state is complete.
bool Loading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

// Check and radio buttons answer a click anywhere on them, not only on
// their box and text.
class WholeCheckBox : public QCheckBox {
protected:
  bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};
class WholeRadioButton : public QRadioButton {
protected:
  bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

// A combo box that tells when its list drops down, whoever opens it.
class DropComboBox : public QComboBox {
public:
  std::function<void()> OnDrop;
  void showPopup() override {
    // The callback runs before the list is shown, so a handler can still fill or change the items
    // the operator is about to see.
    if (OnDrop) OnDrop();
    QComboBox::showPopup();
  }
};

// A caption as a Qt button text: Qt reads '&' and "&&" as Windows does.
QString ButtonText(const String& caption) { return QStr(caption); }

}  // namespace

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  // Assignment replaces the whole inherited style set, unlike the label below, which adds one flag
  // to what it inherits.
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

QWidget* TButton::CreateWidget() {
  QWidget* w = MakeHost<QPushButton>(this);
  auto* b = static_cast<QPushButton*>(w);
  // Qt would otherwise make a focused button of a dialog the default by itself; here active_ alone
  // decides that.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    // The click takes the way of a window message: BN_CLICKED goes into the high word of WParam,
    // where the CN_COMMAND case of Dispatch reads it and calls Click. A subclass can therefore
    // catch it in Dispatch.
    Guarded(this, [this] { Perform(CN_COMMAND, MAKELONG(0, BN_CLICKED), 0); });
  });
  return w;
}

void TButton::CreateWindowHandle() {
  // default_ is the property, active_ the present state: whether Return presses this button now.
  // Without a window nothing has updated active_ from the property, so it starts from default_
  // here; later focus changes correct it.
  active_ = default_;
  UpdateCaption();
  static_cast<QPushButton*>(Widget())->setDefault(active_);
}

void TButton::UpdateCaption() {
  if (HandleAllocated()) static_cast<QPushButton*>(Widget())->setText(ButtonText(Caption()));
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (HandleAllocated()) {
    // The widget is not touched here, because whether this button is the active one also depends
    // on the focus. The form gets the focus message with its present active control, and the
    // CM_FOCUSCHANGED case works out active_ from both.
    if (TCustomForm* f = GetParentForm(this)) f->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(f->ActiveControl()));
  }
}

void TButton::Click() {
  // The form's modal result is set before the inherited Click, so code that runs in the click can
  // still replace it, for example to keep a dialog open.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TWinControl::Click();
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      if (M.WParamHi() == BN_CLICKED) Click();
      return;
    case WM_GETDLGCODE:
      M.Result = DLGC_BUTTON | (active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY:
      // Return is tested against active_, not default_, so a focused button answers it in place of
      // the form's default button. Escape goes by cancel_ whatever the focus. Neither counts with
      // Shift, Ctrl or Alt held, and Result 1 reports the key as used.
      if (((M.WParam == VK_RETURN && active_) || (M.WParam == VK_ESCAPE && cancel_)) &&
          KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TControl*>(M.LParam);
      // A focused button takes the default role from the others; when the focus is on something
      // else, or nowhere, each button falls back to its property. With a default A and a plain B,
      // focusing B makes B active and A not; focusing an edit then makes A active again.
      bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
      if (active != active_) {
        active_ = active;
        if (HandleAllocated()) static_cast<QPushButton*>(Widget())->setDefault(active_);
      }
      break;
    }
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

// Switching it off leaves the present size alone, since FitText returns at once; switching it on
// fits the label immediately.
void TLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  AdjustBounds();
  // The bounds may come out the same although the lines break differently, so a repaint is asked
  // for in either case.
  Invalidate();
}

void TLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  // csOpaque is set to the opposite of the property, as a transparent label does not cover what
  // lies behind it.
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
  // The label holds a plain pointer to a control it does not own. It asks to be told when that
  // control goes, and Notification then clears the pointer; the old control's notice is withdrawn
  // first, so setting the same control again leaves one request standing.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// Measuring and painting both take their flags from here, so the size found by FitText matches
// what Paint draws. Left alignment needs no flag, as DT_LEFT is zero.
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
  // The text must not fill its own background, or a transparent label would show a box behind its
  // letters.
  c->Brush()->SetStyle(bsClear);
  c->SetFont(*Font());
  String text = Caption();
  if (text.empty()) return;
  // DrawText places text at the top, so for the other layouts the height is measured first and the
  // rectangle moved down. In a label 40 high with text 16 high, tlCenter gives an offset of 12 and
  // tlBottom 24. Text taller than the label gives a negative offset and starts above the top edge.
  if (layout_ != tlTop) {
    TRect calc = r;
    c->DrawText(text, calc, TextFormat() | DT_CALCRECT);
    int h = calc.Bottom - calc.Top;
    int offset = layout_ == tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
    r.Top += offset;
  }
  // Disabled text looks engraved: a highlight copy one pixel to the right and below, then the
  // shadow-coloured text over it. The order matters, since the second drawing must lie on top.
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

// During loading the caption, font and alignment are not all known yet, and fitting after each
// would move the label about; Loaded fits it once at the end.
void TLabel::AdjustBounds() {
  if (!Loading(this)) FitText();
}

void TLabel::FitText() {
  if (!autoSize_) return;
  // A one-pixel bitmap supplies a canvas to measure with, so the label can be fitted before it has
  // anything to be painted on.
  TBitmap scratch(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(*Font());
  // With word wrap the present width is the limit and just the height is found; without it the
  // rectangle starts at width 0 and DT_CALCRECT extends it to the text.
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  // An empty caption is measured as a space, so the label keeps the height of one line instead of
  // collapsing to nothing.
  String text = Caption().empty() ? String(" ") : Caption();
  c->DrawText(text, r, TextFormat() | DT_CALCRECT);
  int w = wordWrap_ ? Width() : r.Right;
  int x = Left();
  // The edge or middle the text is aligned to stays in place when the width changes. With Left
  // 100, Width 50 and a new width of 30, right alignment gives x = 120, keeping the right edge at
  // 150, and centring gives x = 110.
  if (!wordWrap_ && alignment_ == taRightJustify) x = Left() + Width() - w;
  if (!wordWrap_ && alignment_ == taCenter) x = Left() + (Width() - w) / 2;
  SetBounds(x, Top(), w, r.Bottom);
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  // FitText is called directly, not through AdjustBounds, so the fit does not depend on whether
  // the loading state has been cleared by now.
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
      // A label cannot take the focus, so its accelerator works for the linked control. With
      // ShowAccelChar off an '&' is plain text and names no key.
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
  // Negative lengths are stored as 0, which TEdit::UpdateWidget takes to mean no limit of the
  // control's own.
  maxLength_ = std::max(0, v);
  UpdateWidget();
}

void TCustomEdit::SetCharCase(TCharCase v) {
  if (v == charCase_) return;
  charCase_ = v;
  // Text already present is converted at once. Going back to ecNormal leaves it as it is, since
  // the former spelling is not kept.
  SetText(Cased(Text()));
}

String TCustomEdit::Cased(const String& v) const {
  if (charCase_ == ecNormal) return v;
  // The conversion goes through QString because the text is UTF-8: changing case byte by byte
  // would miss letters outside ASCII.
  QString q = QStr(v);
  return Str(charCase_ == ecUpperCase ? q.toUpper() : q.toLower());
}

void TCustomEdit::CreateWindowHandle() {
  // The first fill raises textChanged as typing would. The flag makes WidgetTextChanged ignore it,
  // so that opening a window neither marks the text modified nor runs OnChange.
  settingWidget_ = true;
  SetWidgetText(Text());
  settingWidget_ = false;
  UpdateWidget();
}

// Takes over what the operator typed. The order matters: the widget gets the cased text first,
// then SetText stores it. The CM_TEXTCHANGED case then finds widget and Text equal and raises no
// change of its own, so the Change at the end is the one the program sees. With ecUpperCase,
// typing "ab" turns the widget to "AB" before Text becomes "AB".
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
  // The selection is made before the inherited DoEnter, so code that runs there finds it in place
  // and can change it.
  if (AutoSelect && HandleAllocated()) SelectAll();
  TWinControl::DoEnter();
}

// Positions are those of the widget: they count UTF-16 units, not the bytes of the UTF-8 String,
// and a memo's line break is one position. QLineEdit reports -1 as the selection start when
// nothing is selected, so the cursor position stands in. The const_cast is there because Widget()
// is not const.
int TCustomEdit::SelStart() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return 0;
  if (auto* e = qobject_cast<QLineEdit*>(self->Widget()))
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (auto* m = qobject_cast<QPlainTextEdit*>(self->Widget())) return m->textCursor().selectionStart();
  return 0;
}

int TCustomEdit::SelLength() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return 0;
  if (auto* e = qobject_cast<QLineEdit*>(self->Widget())) return static_cast<int>(e->selectedText().size());
  if (auto* m = qobject_cast<QPlainTextEdit*>(self->Widget())) {
    QTextCursor c = m->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

void TCustomEdit::SetSelStart(int v) {
  // The selection lives in the widget alone, so a window is made if there is none yet. Setting the
  // start also drops any selection, so the length has to be set after it.
  HandleNeeded();
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setCursorPosition(v);
  if (auto* m = qobject_cast<QPlainTextEdit*>(Widget())) {
    QTextCursor c = m->textCursor();
    c.setPosition(v);
    m->setTextCursor(c);
  }
}

void TCustomEdit::SetSelLength(int v) {
  HandleNeeded();
  // The start is read before the widget changes, as it anchors the new selection: start 2 and
  // length 3 select positions 2 to 5. In a memo the cursor is put at the start and then moved with
  // the anchor kept.
  int start = SelStart();
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setSelection(start, v);
  if (auto* m = qobject_cast<QPlainTextEdit*>(Widget())) {
    QTextCursor c = m->textCursor();
    c.setPosition(start);
    c.setPosition(start + v, QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}

String TCustomEdit::SelText() const {
  auto* self = const_cast<TCustomEdit*>(this);
  if (!HandleAllocated()) return String();
  if (auto* e = qobject_cast<QLineEdit*>(self->Widget())) return Str(e->selectedText());
  // QTextCursor separates paragraphs with U+2029 in its selected text; callers get '\n' instead.
  if (auto* m = qobject_cast<QPlainTextEdit*>(self->Widget()))
    return Str(m->textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
  return String();
}

void TCustomEdit::SelectAll() {
  HandleNeeded();
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->selectAll();
  if (auto* m = qobject_cast<QPlainTextEdit*>(Widget())) m->selectAll();
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      // Storing the cased text sends this message again, and that inner round does the rest, so
      // the outer one stops here. It ends after one repeat because text already in its case no
      // longer differs.
      if (Cased(Text()) != Text()) {
        SetText(Cased(Text()));
        return;
      }
      // A change by the program is a change too, with or without a window.
      if (!HandleAllocated()) {
        // With no widget there is nothing to compare, so each text change is reported here.
        Change();
      } else if (WidgetText() != Text()) {
        // A difference means that the program changed the text, since typed text is already in the
        // widget. The flag keeps the rewrite from coming back through WidgetTextChanged, which
        // would mark it as modified and report it twice.
        settingWidget_ = true;
        SetWidgetText(Text());
        settingWidget_ = false;
        Change();
      }
      break;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) { SetColor(clWindow); }

QWidget* TEdit::CreateWidget() {
  QWidget* w = MakeHost<QLineEdit>(this);
  auto* e = static_cast<QLineEdit*>(w);
  // The widget is also the context object of the connection, so the lambda is dropped with the
  // widget when the window is recreated.
  QObject::connect(e, &QLineEdit::textChanged, e, [this] { Guarded(this, [this] { WidgetTextChanged(); }); });
  return w;
}

String TEdit::WidgetText() const {
  return Str(static_cast<QLineEdit*>(const_cast<TEdit*>(this)->Widget())->text());
}

void TEdit::SetWidgetText(const String& v) { static_cast<QLineEdit*>(Widget())->setText(QStr(v)); }

void TEdit::UpdateWidget() {
  if (!HandleAllocated()) return;
  auto* e = static_cast<QLineEdit*>(Widget());
  e->setReadOnly(readOnly_);
  // 32767 is QLineEdit's own default limit, so 0 restores the widget's normal behaviour.
  e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  // What counts is whether a character is set at all; the widget's style chooses the sign it shows
  // for each letter.
  e->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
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
  // No list of lines is kept: each access splits the memo's Text again. It can therefore never
  // disagree with what was typed, but a loop over a long memo splits the whole text at every step,
  // so build the text outside and set it once where speed matters.
  int Count() const override { return static_cast<int>(Lines().size()); }
  String Get(int i) const override { return Lines().at(Check(i)); }
  void Put(int i, const String& s) override {
    auto l = Lines();
    l.at(Check(i)) = s;
    Store(l);
  }
  // A memo line has no object attached: reading gives null and storing is ignored.
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int i, const String& s) override {
    auto l = Lines();
    // Unlike Check, this allows i equal to the number of lines, which appends.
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
    // CR LF, a lone CR and a lone LF each end one line. "a\r\n\r\nb" gives "a", then an empty line
    // from start 3, then "b" from start 5.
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
  // Puts CR LF between the lines and none after the last, so any edit through the list also turns
  // lone CR or LF breaks into pairs. SetText carries the result to the widget, and listeners of
  // the list are told afterwards.
  void Store(const std::vector<String>& l) {
    String t;
    for (size_t i = 0; i < l.size(); ++i) {
      if (i) t += "\r\n";
      t += l[i];
    }
    memo_->SetText(t);
    Changed();
  }
  // Not owned: the memo owns this list through lines_, so the pointer holds as long as the list
  // does.
  TMemo* memo_;
};

// The list receives the memo while it is still being constructed; it just stores the pointer and
// must not call into the memo before the constructor is done.
TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  AutoSelect = false;
}

// Defined here and not in the header because destroying lines_ needs the full TMemoStrings class,
// which is known in this file.
TMemo::~TMemo() = default;

TStrings* TMemo::Lines() const { return lines_.get(); }

QWidget* TMemo::CreateWidget() {
  QWidget* w = MakeHost<QPlainTextEdit>(this);
  auto* m = static_cast<QPlainTextEdit*>(w);
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this] { Guarded(this, [this] { WidgetTextChanged(); }); });
  return w;
}

// Qt breaks lines with '\n' while Text uses CR LF, so "a\nb" comes back as "a\r\nb". Without this
// the comparison of WidgetText with Text in Dispatch would find a change where there is none.
String TMemo::WidgetText() const {
  String t = Str(static_cast<QPlainTextEdit*>(const_cast<TMemo*>(this)->Widget())->toPlainText());
  String out;
  for (char ch : t) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// The reverse of WidgetText: a CR LF pair or a lone CR becomes one '\n'. The LF of a pair is
// skipped, or each break would show an extra blank line.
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
  static_cast<QPlainTextEdit*>(Widget())->setPlainText(QStr(plain));
}

void TMemo::UpdateWidget() {
  if (!HandleAllocated()) return;
  auto* m = static_cast<QPlainTextEdit*>(Widget());
  m->setReadOnly(readOnly_);
  // Wrapping to the window width and a horizontal scroll bar exclude each other, so the bar wins
  // over WordWrap. That is why SetScrollBars and SetWordWrap both come through here.
  m->setLineWrapMode(wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth
                         ? QPlainTextEdit::WidgetWidth
                         : QPlainTextEdit::NoWrap);
  bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  // The policies are fixed on or off, never as needed, so the bars shown are those the property
  // names, even when there is nothing to scroll.
  m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m->setTabChangesFocus(!WantTabs);
}

void TMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  UpdateWidget();
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  UpdateWidget();
}

void TMemo::Dispatch(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Asking for all keys lets Return start a new line here rather than press the form's active
    // button; Tab is asked for separately.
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

QWidget* TCheckBox::CreateWidget() {
  QWidget* w = MakeHost<WholeCheckBox>(this);
  auto* b = static_cast<QCheckBox*>(w);
  // The operator's click goes through Toggle so that the grayed state comes
  // only where allowed and the click follows the new state.
  QObject::connect(b, &QCheckBox::clicked, b, [this] { Guarded(this, [this] { Toggle(); }); });
  return w;
}

// Also called by SetState to bring an existing widget in line with state_. Setting the check state
// in code does not raise clicked, so this does not lead back into Toggle.
void TCheckBox::CreateWindowHandle() {
  auto* b = static_cast<QCheckBox*>(Widget());
  b->setText(ButtonText(Caption()));
  b->setTristate(allowGrayed_);
  b->setCheckState(static_cast<Qt::CheckState>(state_ == cbChecked ? Qt::Checked
                                                : state_ == cbGrayed  ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked));
}

// With AllowGrayed the order is unchecked, grayed, checked, unchecked; without it the box goes
// between unchecked and checked. A box that is grayed although that is not allowed moves on to
// checked.
void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::SetAllowGrayed(bool v) {
  allowGrayed_ = v;
  if (HandleAllocated()) static_cast<QCheckBox*>(Widget())->setTristate(v);
}

void TCheckBox::SetState(TCheckBoxState v) {
  bool changed = v != state_;
  state_ = v;
  // The widget is written even when the state is unchanged, because Qt has already moved its own
  // mark by the time a click is reported. Click then follows a real change, whether the operator
  // or the program made it.
  if (HandleAllocated()) CreateWindowHandle();
  if (changed && !Loading(this)) Click();
}

void TCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) static_cast<QCheckBox*>(Widget())->setText(ButtonText(Caption()));
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        // The focus moves first, so the box is the focused control by the time Toggle runs the
        // click.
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

QWidget* TRadioButton::CreateWidget() {
  QWidget* w = MakeHost<WholeRadioButton>(this);
  auto* b = static_cast<QRadioButton*>(w);
  b->setAutoExclusive(false);  // the siblings are unchecked here, where the clicks follow
  QObject::connect(b, &QRadioButton::clicked, b, [this] {
    Guarded(this, [this] {
      // With Qt's exclusive mode off, clicking the checked button would clear its mark. The mark
      // is put back and no click follows, since nothing changed.
      if (checked_)
        static_cast<QRadioButton*>(Widget())->setChecked(true);
      else
        SetChecked(true);
    });
  });
  return w;
}

void TRadioButton::CreateWindowHandle() {
  auto* b = static_cast<QRadioButton*>(Widget());
  b->setText(ButtonText(Caption()));
  b->setChecked(checked_);
}

// Checks this button and clears its siblings, which are the radio buttons directly in the same
// parent; buttons in another group box form their own set. checked_ is stored before the loop, and
// a sibling called with false leaves before its own loop, so the calls do not go round. Of the
// whole switch, just the newly checked button clicks.
void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // The tab stop moves with the mark, so Tab enters a group at its checked button.
  SetTabStop(v);
  if (HandleAllocated()) static_cast<QRadioButton*>(Widget())->setChecked(v);
  if (!v) return;
  if (TWinControl* p = Parent())
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(p->Controls(i)); other && other != this)
        other->SetChecked(false);
  // Click comes after the siblings are cleared, so a handler sees the new choice alone as checked.
  if (!Loading(this)) Click();
}

void TRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (HandleAllocated()) static_cast<QRadioButton*>(Widget())->setText(ButtonText(Caption()));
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
// Hands each item of an owner-drawn list to the control.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
  OwnerDrawDelegate(TListBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    TOwnerDrawState state;
    if (opt.state & QStyle::State_Selected) state.Include(odSelected);
    if (opt.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(opt.state & QStyle::State_Enabled)) state.Include(odDisabled);
    QRect r = opt.rect;
    // The row is painted into an image of its own and then copied to its place, which lets the
    // control's canvas, made for images, serve Qt's painter.
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    // QRect's right and bottom name the last pixel inside, while TRect's lie one beyond: a row 100
    // wide at 0 has right() 99 and becomes Right 100.
    Guarded(box_, [&] { box_->PaintItem(img, Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), index.row(), state); });
    p->drawImage(r.topLeft(), img);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex&) const override {
    return QSize(opt.rect.width(), box_->ItemHeight());
  }

private:
  TListBox* box_;
};
}  // namespace

void TListBox::SetStyle(TListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  // The drawing delegate is installed in CreateWindowHandle, so an existing window must be made
  // anew for a different style.
  if (HandleAllocated()) RecreateWnd();
}

void TListBox::PaintItem(QImage& Image, const TRect& R, int Index, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  CanvasAccess::Attach(*c, &Image);
  c->SelectClipRegion(nullptr);
  c->SetViewportOrg(Point(-R.Left, -R.Top));
  // The font is set before its colour, as assigning the font replaces the colour too.
  c->SetFont(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
  try {
    DrawItem(Index, R, State);
  } catch (...) {
    // The image belongs to the caller and is gone after this call, so the canvas must let go of it
    // on the failing path as well as the normal one.
    CanvasAccess::Attach(*c, nullptr);
    throw;
  }
  // Drawn after the item, so that the item's own background does not cover it.
  if (State.Contains(odFocused)) c->DrawFocusRect(R);
  CanvasAccess::Attach(*c, nullptr);
}

// A handler replaces the standard drawing entirely, background included; brush and font colours
// are already set for the row's state. Without one, an index outside the items paints the
// background and no text.
void TListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  Canvas()->FillRect(R);
  if (Index >= 0 && Index < items_->Count()) Canvas()->TextOut(R.Left + 2, R.Top, items_->Get(Index));
}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  items_->OnChange = [this](TObject*) {
    // selected_ holds one flag per item by position, and SetSelected relies on that size. When the
    // count changes the positions no longer match, so all flags are cleared; a text replaced in
    // place keeps them.
    if (static_cast<int>(selected_.size()) != items_->Count()) selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TListBox::~TListBox() = default;

QWidget* TListBox::CreateWidget() {
  QWidget* w = MakeHost<QListWidget>(this);
  auto* l = static_cast<QListWidget*>(w);
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
    // Selections made by FillWidget and the setters are already in the fields. Letting them
    // through would copy half-filled state back and run Click for a change by the program.
    if (filling_) return;
    Guarded(this, [this] {
      auto* l = static_cast<QListWidget*>(Widget());
      for (int i = 0; i < l->count() && i < static_cast<int>(selected_.size()); ++i)
        selected_[static_cast<size_t>(i)] = l->item(i)->isSelected();
      itemIndex_ = l->currentRow();
      Click();
    });
  });
  return w;
}

void TListBox::CreateWindowHandle() {
  // Made once the window is ours, so that the widget's child events reach it.
  auto* l = static_cast<QListWidget*>(Widget());
  // The list widget is the delegate's parent and destroys it, so a recreated window starts without
  // one.
  if (style_ != lbStandard) l->setItemDelegate(new OwnerDrawDelegate(this, l));
  FillWidget();
}

// Rebuilds the widget's rows from the fields; the widget is never the source here. Called after
// any change of items, height or selection mode.
void TListBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* l = static_cast<QListWidget*>(Widget());
  filling_ = true;
  l->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  l->clear();
  for (int i = 0; i < items_->Count(); ++i) {
    // Constructing the item with the list as parent adds it to the list, which then owns it.
    auto* it = new QListWidgetItem(QStr(items_->Get(i)), l);
    it->setSizeHint(QSize(0, itemHeight_));
    if (multiSelect_ && i < static_cast<int>(selected_.size()) && selected_[static_cast<size_t>(i)]) it->setSelected(true);
  }
  // With single selection this also selects the row, so the flags need applying for multiple
  // selection only.
  if (itemIndex_ >= 0) l->setCurrentRow(itemIndex_);
  filling_ = false;
}

int TListBox::ItemIndex() const { return itemIndex_; }

void TListBox::SetItemIndex(int v) {
  // An index out of range means no item, without an exception; Selected and SetSelected throw
  // instead.
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  if (!multiSelect_) {
    selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (v >= 0) selected_[static_cast<size_t>(v)] = true;
  }
  if (!HandleAllocated()) return;
  filling_ = true;
  auto* l = static_cast<QListWidget*>(Widget());
  if (v < 0) {
    l->clearSelection();
    l->setCurrentRow(-1);
  } else {
    // With multiple selection just the current row moves and the operator's selection stays;
    // otherwise the row becomes the one selected.
    l->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  filling_ = false;
}

void TListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  FillWidget();
}

bool TListBox::Selected(int Index) const {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  return selected_.at(static_cast<size_t>(Index));
}

void TListBox::SetSelected(int Index, bool v) {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  if (!multiSelect_) {
    // With single selection the flag is another view of ItemIndex. If row 2 is current, clearing
    // row 2 gives -1, while clearing row 1 passes 2 again and changes nothing.
    SetItemIndex(v ? Index : (itemIndex_ == Index ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(Index)] = v;
  if (HandleAllocated()) {
    filling_ = true;
    static_cast<QListWidget*>(Widget())->item(Index)->setSelected(v);
    filling_ = false;
  }
}

int TListBox::SelCount() const {
  // With single selection there is no count to give, and -1 says so.
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TListBox::SetItemHeight(int v) {
  // Each row carries its height as a size hint, so the rows are rebuilt; less than 1 is raised to
  // 1.
  itemHeight_ = std::max(1, v);
  FillWidget();
}

int TListBox::TopIndex() const {
  if (!HandleAllocated()) return 0;
  auto* l = static_cast<QListWidget*>(const_cast<TListBox*>(this)->Widget());
  // Finds the top row by asking what lies just inside the upper left corner; an empty list gives
  // 0.
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}

void TListBox::SetTopIndex(int v) {
  HandleNeeded();
  auto* l = static_cast<QListWidget*>(Widget());
  // The list returns null for a row it does not have, so an index out of range leaves the scroll
  // position alone.
  if (QListWidgetItem* it = l->item(v)) l->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

int TListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  if (!HandleAllocated()) return Existing ? -1 : items_->Count();
  auto* l = static_cast<QListWidget*>(const_cast<TListBox*>(this)->Widget());
  // Pos counts from the control's corner, while itemAt wants viewport coordinates, which begin
  // inside the frame. Where there is no item, Existing chooses between -1 and the item count, the
  // place where a new item would go.
  QListWidgetItem* it = l->itemAt(l->viewport()->mapFrom(l, QPoint(Pos.X, Pos.Y)));
  if (it) return l->row(it);
  return Existing ? -1 : items_->Count();
}

TRect TListBox::ItemRect(int Index) const {
  if (!HandleAllocated()) return Rect(0, 0, 0, 0);
  auto* l = static_cast<QListWidget*>(const_cast<TListBox*>(this)->Widget());
  QListWidgetItem* it = l->item(Index);
  if (!it) return Rect(0, 0, 0, 0);
  QRect r = l->visualItemRect(it);
  // The reverse of ItemAtPos: from viewport to control coordinates, then to exclusive edges. With
  // the viewport at (1, 1), a row from (0, 0) to (99, 15) becomes Rect(1, 1, 101, 17).
  r.translate(l->viewport()->pos());
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TCanvas* TListBox::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

void TListBox::Dispatch(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(M);
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 145, 25);
  SetTabStop(true);
  items_->OnChange = [this](TObject*) {
    // The index may arrive before the items it refers to, so it must not be checked against a
    // half-read list; Loaded does that.
    if (Loading(this)) return;
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TComboBox::~TComboBox() = default;

QWidget* TComboBox::CreateWidget() {
  QWidget* w = MakeHost<DropComboBox>(this);
  auto* c = static_cast<DropComboBox*>(w);
  // Otherwise Qt would add typed text to the widget's list on Return, and its rows would no longer
  // match items_.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->OnDrop = [this] {
    Guarded(this, [this] {
      if (OnDropDown) OnDropDown(this);
    });
  };
  QObject::connect(c, &QComboBox::activated, c, [this](int index) {
    if (filling_) return;
    Guarded(this, [this, index] {
      itemIndex_ = index;
      String t = index >= 0 && index < items_->Count() ? items_->Get(index) : String();
      // The flag keeps the CM_TEXTCHANGED case from looking the index up by text. With items "a",
      // "b", "a", choosing row 2 would otherwise end on row 0, the first match.
      filling_ = true;
      SetText(t);
      filling_ = false;
      Click();
      Change();
    });
  });
  QObject::connect(c, &QComboBox::editTextChanged, c, [this](const QString& text) {
    if (filling_) return;
    Guarded(this, [this, text] {
      String t = Str(text);
      if (t == Text()) return;
      filling_ = true;
      SetText(t);
      filling_ = false;
      // Typed text that equals an item selects it; other text gives -1 and stays as free text.
      itemIndex_ = items_->IndexOf(t);
      Change();
    });
  });
  return w;
}

void TComboBox::CreateWindowHandle() { FillWidget(); }

void TComboBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* c = static_cast<QComboBox*>(Widget());
  filling_ = true;
  // Editability comes first, as it decides whether the box has an edit line for the text restored
  // at the end.
  c->setEditable(style_ == csDropDown || style_ == csSimple);
  c->clear();
  for (int i = 0; i < items_->Count(); ++i) c->addItem(QStr(items_->Get(i)));
  c->setMaxVisibleItems(std::max(1, DropDownCount));
  c->setCurrentIndex(itemIndex_);
  // Clearing the rows and setting the index both overwrite the edit line, so the text goes in
  // last; this keeps typed text that is no item.
  if (c->isEditable()) c->setEditText(QStr(Text()));
  filling_ = false;
}

void TComboBox::SetItemIndex(int v) {
  if (Loading(this)) {
    // The items may follow in the description: Loaded checks the index.
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  filling_ = true;
  // Index -1 clears the text as well. The flag stops Dispatch from searching for the index just
  // set, and OnChange is not run for a choice made by the program.
  SetText(v >= 0 ? items_->Get(v) : String());
  filling_ = false;
  FillWidget();
}

void TComboBox::Loaded() {
  TWinControl::Loaded();
  String text = Text();
  // Settles what the description gave in any order: an index out of range is dropped, a valid
  // index decides the text, and without one the described Text stands.
  if (itemIndex_ < -1 || itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) text = items_->Get(itemIndex_);
  filling_ = true;
  SetText(text);
  filling_ = false;
  FillWidget();
}

void TComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  FillWidget();
}

void TComboBox::Clear() {
  items_->Clear();
  // Emptying the items already resets the index; this also clears the text, typed text included.
  SetItemIndex(-1);
}

bool TComboBox::DroppedDown() const {
  if (!HandleAllocated()) return false;
  auto* c = static_cast<QComboBox*>(const_cast<TComboBox*>(this)->Widget());
  return c->view() && c->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool v) {
  HandleNeeded();
  auto* c = static_cast<QComboBox*>(Widget());
  if (v) {
    // showPopup is virtual, so opening the list from the program runs OnDropDown just as a click
    // does.
    c->showPopup();
  } else {
    c->hidePopup();
  }
}

void TComboBox::Change() {
  if (!Loading(this) && OnChange) OnChange(this);
}

void TComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      if (!filling_) {
        // Text set by the program: a list-only box shows it only when it is an item.
        int found = items_->IndexOf(Text());
        // Text that matches no item gives -1; an editable box still shows it, as FillWidget puts
        // Text back in the edit line.
        itemIndex_ = found;
        FillWidget();
      }
      break;
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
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
  // The height of "0" stands for one caption line, as in Paint. With 16 pixels, controls inside
  // start 16 below the top and 2 from the other edges.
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
  // The frame's top edge runs through the middle of the caption: at a text height of 16 it lies at
  // 7.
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
  // Paints over the frame line where the caption goes, so the order of frame, patch and text must
  // stay.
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
      // A new font changes the caption height and with it the area for the controls inside, so
      // they are laid out again.
      Realign();
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        // The box does not take the focus itself but hands it on through SelectNext.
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

#include "platform/typinfo_controls.h"

namespace {
// The tables hold names without values, so position is the one link to the enumerations: a value
// inserted there needs its name at the same place here.
const TNames LayoutNames = {"tlTop", "tlCenter", "tlBottom"};
const TNames CharCaseNames = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const TNames ScrollStyleNames = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const TNames CheckStateNames = {"cbUnchecked", "cbChecked", "cbGrayed"};
const TNames ListStyleNames = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"};
const TNames ComboStyleNames = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};

// The final true is the default and must agree with the SetTabStop(true) in the constructors. The
// radio button leaves this entry out, as its tab stop follows the checked state.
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
  // A character beyond the basic plane takes two QChars, so a text of length 2 is accepted when it
  // begins with a high surrogate; toUcs4 joins the pair. An empty text gives 0, which turns the
  // masking off.
  if (s.size() > 1 && !s.at(0).isHighSurrogate()) r.Fail(v.Line, "one character expected");
  e.SetPasswordChar(s.isEmpty() ? 0 : s.toUcs4().value(0));
}

std::optional<TFormValue> WritePasswordChar(TPersistent* o, TWriteContext&) {
  char32_t c = dynamic_cast<TEdit&>(*o).PasswordChar();
  // No password character is the default, so nothing is written for it.
  if (!c) return std::nullopt;
  return TFormValue::Text(QString::fromUcs4(&c, 1).toUtf8().toStdString());
}
}  // namespace

// The registrations are function statics: the first call makes them, a later call does nothing
// more, and they live to the end of the program. Defaults given in the tables have to match what
// the constructors set, or a control would differ from its description.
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
  // AutoSelect is listed again with the default false because the memo's constructor switches it
  // off, against the true of TCustomEdit.
  static const TRegisterClass<TMemo, TCustomEdit> memo("TMemo", {
      Bool("AutoSelect", &TCustomEdit::AutoSelect, false),
      Enum("Alignment", &TMemo::Alignment, AlignmentNames()),
      Object("Lines", &TMemo::Lines),
      Enum("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ScrollStyleNames),
      Bool("WantReturns", &TMemo::WantReturns, true),
      Bool("WantTabs", &TMemo::WantTabs),
      Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true),
  });
  // State is stored just when AllowGrayed is set; otherwise Checked alone can express it.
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
  static const TRegisterClass<TListBox, TWinControl> listBox("TListBox", {
      TabStopOn(),
      Int("Columns", &TListBox::Columns),
      Bool("IntegralHeight", &TListBox::IntegralHeight),
      Int("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16),
      Object("Items", &TListBox::Items),
      Bool("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect),
      Bool("Sorted", &TListBox::Sorted, &TListBox::SetSorted),
      Enum("Style", &TListBox::Style, &TListBox::SetStyle, ListStyleNames),
      Event("OnDrawItem", &TListBox::OnDrawItem),
  });
  // ItemIndex and Text may both be given; TComboBox::Loaded lets a valid index win.
  static const TRegisterClass<TComboBox, TWinControl> comboBox("TComboBox", {
      TabStopOn(),
      Enum("Style", &TComboBox::Style, &TComboBox::SetStyle, ComboStyleNames),
      Int("DropDownCount", &TComboBox::DropDownCount, 8),
      Int("ItemHeight", &TComboBox::ItemHeight, 16),
      Int("MaxLength", &TComboBox::MaxLength),
      Bool("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted),
      Object("Items", &TComboBox::Items),
      Int("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1),
      Text("Text", &TControl::Text, &TControl::SetText),
      Event("OnChange", &TComboBox::OnChange),
      Event("OnDropDown", &TComboBox::OnDropDown),
  });
  static const TRegisterClass<TGroupBox, TCustomControl> groupBox("TGroupBox", {
      ParentColorOn(),
      CaptionProp(),
  });
}
