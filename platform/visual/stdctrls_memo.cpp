// The memo: several lines of text over the toolkit's plain-text edit; the
// edit messages it shares with the one-line edit are TCustomEdit's.
#include "platform/visual/stdctrls.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "platform/visual/qtstring.h"
#include "platform/visual/native/textedit.h"

// The memo's text line by line; each change rewrites the whole text.
class TMemo::TMemoStrings : public TStrings {
public:
  // The list keeps no copy of the lines: it reads the memo's text on each call, so it cannot go
  // out of step with what the user types.
  explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(Lines().size()); }
  String Get(int i) const override { return Lines().at(Check(i)); }
  void Put(int i, const String& s) override {
    auto l = Lines();
    l.at(Check(i)) = s;
    Store(l);
  }
  // The lines hold text only: an object put on a line is dropped, and reading one gives null.
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int i, const String& s) override {
    auto l = Lines();
    // Here i may equal the count, which appends a line; Check would refuse that, so the range is
    // tested separately.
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
    // Count splits the whole text anew, so each indexed access costs at least one pass over it; a
    // loop by index over a long memo grows quadratically.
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
      // CR LF counts as one break, a lone CR or LF as one too. "a\r\nb\n\nc" moves start from 0 to
      // 3, 5 and 6 and gives "a", "b", "" and "c".
      start = nl + ((t[nl] == '\r' && nl + 1 < t.size() && t[nl + 1] == '\n') ? 2 : 1);
    }
    return out;
  }
  void Store(const std::vector<String>& l) {
    String t;
    for (size_t i = 0; i < l.size(); ++i) {
      // The break goes between lines, not after the last: "a" and "b" give "a\r\nb".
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

// The memo owns the list, so the pointer is good for as long as the memo lives.
TStrings* TMemo::Lines() const { return lines_.get(); }

String TMemo::WidgetText() const {
  String t = FromQString(MemoWidgetOf(this).toPlainText());
  String out;
  for (char ch : t) {
    // The widget separates lines with LF, while callers get CR LF: "a\nb" becomes "a\r\nb".
    // SetWidgetText undoes this.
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
      // Skips the LF of a CR LF pair, which would otherwise show as an extra empty line:
      // "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
    } else {
      plain += v[i];
    }
  }
  MemoWidgetOf(this).setPlainText(ToQString(plain));
}

void TMemo::UpdateWidget() {
  if (!HandleAllocated()) return;
  MemoWidget m = MemoWidgetOf(this);
  m.setReadOnly(readOnly_);
  // Wrapped text never needs a horizontal bar, so asking for that bar turns wrapping off.
  // CreateParams applies the same test.
  m.setWrap(wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth);
  // Bars and alignment are taken from the window style that CreateParams built, not from the
  // fields, so new field values need a new window first.
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  m.Area()->setHorizontalScrollBarPolicy(style & WS_HSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m.Area()->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  m.setTabChangesFocus(!WantTabs);
  // The option is a copy: it is changed and set back whole, so its other settings are kept.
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
  // The scroll bars are style bits set in CreateParams, so the window has to be made again.
  RecreateWnd();
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  UpdateWidget();
}

void TMemo::Dispatch(TMessage& M) {
  if (M.Msg == WM_GETDLGCODE) {
    // Tells the dialog's key handling which keys the memo keeps for itself; the base class's
    // answer is not used.
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (WantReturns) M.Result |= DLGC_WANTALLKEYS;
    if (WantTabs) M.Result |= DLGC_WANTTAB;
    return;
  }
  TCustomEdit::Dispatch(M);
}
