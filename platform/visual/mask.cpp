/*
 * Parses an edit mask into a list of positions and makes an edit box obey it. TEditMaskFormat
 * converts between the edit text, which shows literals and blanks, and the value the program
 * reads; TCustomMaskEdit builds a fresh one from editMask_ whenever it needs it. Typing, deleting
 * and pasting change a copy of the edit text place by place, then hand it to PutEditText. The
 * masked setters build one character per position, so an index in the edit text is also an index
 * in the mask.
 */
#include "platform/visual/mask.h"

#include "platform/visual/stdctrls.h"
#include "platform/visual/native/textroads.h"

#include <QList>
#include <QString>
#include <algorithm>

namespace {

// Works in code points, not UTF-8 bytes, so that one character fills one mask position.
std::u32string U32(const String& s) {
  QList<uint> u = QString::fromStdString(s).toUcs4();
  return std::u32string(u.begin(), u.end());
}

String Utf8(const std::u32string& s) {
  String r;
  for (char32_t c : s) AppendUtf8(r, c);
  return r;
}

// The mask's fields: the mask, then whether literals are saved, then the blank.
std::vector<std::u32string> Fields(const std::u32string& m) {
  std::vector<std::u32string> f(1);
  for (std::size_t i = 0; i < m.size(); ++i) {
    // An escaped character keeps its backslash here, so an escaped semicolon does not split the
    // mask; the constructor resolves the pair later. After the second separator further semicolons
    // are plain text, which lets the blank itself be a semicolon.
    if (m[i] == U'\\' && i + 1 < m.size() && f.size() == 1) {
      f.back() += m[i];
      f.back() += m[++i];
    } else if (m[i] == U';' && f.size() < 3) {
      f.emplace_back();
    } else {
      f.back() += m[i];
    }
  }
  return f;
}

}  // namespace

String MaskEditErrorText() { return "Invalid input value.  Use escape key to abandon changes"; }

TEditMaskFormat::TEditMaskFormat(const String& EditMask) {
  std::vector<std::u32string> f = Fields(U32(EditMask));
  // Only a field of exactly 0 drops the literals; anything else, even an empty field, saves them.
  if (f.size() > 1) saveLiterals_ = !(f[1].size() == 1 && f[1][0] == U'0');
  if (f.size() > 2 && !f[2].empty()) blank_ = f[2][0];
  const std::u32string& m = f[0];
  Shift shift = NoShift;
  for (std::size_t i = 0; i < m.size(); ++i) {
    char32_t c = m[i];
    // Captures shift by reference, so each position gets the case rule in force where it stands in
    // the mask.
    auto add = [&](Kind k, bool req) { positions_.push_back({k, req, shift, 0}); };
    auto lit = [&](char32_t l) { positions_.push_back({Literal, false, shift, l}); };
    switch (c) {
      case U'!': reversed_ = true; break;
      case U'>': shift = Upper; break;
      case U'<':
        // The pair <> ends case conversion; the second character is skipped, or it would switch to
        // upper case.
        if (i + 1 < m.size() && m[i + 1] == U'>') {
          shift = NoShift;
          ++i;
        } else {
          shift = Lower;
        }
        break;
      case U'\\':
        // A backslash at the very end adds no position.
        if (i + 1 < m.size()) lit(m[++i]);
        break;
      case U'L': add(Letter, true); break;
      case U'l': add(Letter, false); break;
      case U'A': add(AlphaNum, true); break;
      case U'a': add(AlphaNum, false); break;
      case U'C': add(AnyChar, true); break;
      case U'c': add(AnyChar, false); break;
      case U'0': add(Digit, true); break;
      case U'9': add(Digit, false); break;
      case U'#': add(DigitSign, false); break;
      case U':': lit(FormatSettings.TimeSeparator); break;
      case U'/': lit(FormatSettings.DateSeparator); break;
      case U'_': lit(U' '); break;
      default: lit(c); break;
    }
  }
}

bool TEditMaskFormat::IsLiteral(int Pos) const {
  return Pos >= 0 && Pos < Length() && positions_[static_cast<std::size_t>(Pos)].kind == Literal;
}

String TEditMaskFormat::EmptyEditText() const {
  std::u32string r;
  for (const Position& p : positions_) r += p.kind == Literal ? p.literal : blank_;
  return Utf8(r);
}

// Tests a character and, only when it fits, changes it to the position's case; the caller must
// store the changed c.
bool TEditMaskFormat::Fits(const Position& p, char32_t& c) const {
  if (c < 0x20) return false;
  QString q = QString::fromUcs4(&c, 1);
  QChar ch = q.isEmpty() ? QChar() : q[0];
  bool ok = false;
  switch (p.kind) {
    case Letter: ok = ch.isLetter(); break;
    case AlphaNum: ok = ch.isLetterOrNumber(); break;
    case AnyChar: ok = true; break;
    case Digit: ok = c >= U'0' && c <= U'9'; break;
    case DigitSign: ok = (c >= U'0' && c <= U'9') || c == U'+' || c == U'-'; break;
    case Literal: ok = false; break;
  }
  if (!ok) return false;
  // One place holds one character, so only the first of a longer conversion is kept: ß in upper
  // case is SS and gives S.
  if (p.shift == Upper) c = q.toUpper().toUcs4().value(0, c);
  if (p.shift == Lower) c = q.toLower().toUcs4().value(0, c);
  return true;
}

bool TEditMaskFormat::Accepts(int Pos, char32_t& C) const {
  if (Pos < 0 || Pos >= Length()) return false;
  return Fits(positions_[static_cast<std::size_t>(Pos)], C);
}

// Gives Length() when no editable place is left, so callers must check before indexing.
int TEditMaskFormat::NextEditable(int Pos) const {
  if (Pos < 0) Pos = 0;
  while (Pos < Length() && IsLiteral(Pos)) ++Pos;
  return Pos;
}

// Looks strictly before Pos and gives -1 when only literals, or nothing, stand there.
int TEditMaskFormat::PrevEditable(int Pos) const {
  for (int i = std::min(Pos, Length()) - 1; i >= 0; --i)
    if (!IsLiteral(i)) return i;
  return -1;
}

String TEditMaskFormat::TextOf(const String& EditText) const {
  std::u32string e = U32(EditText), r;
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const Position& p = positions_[i];
    char32_t c = i < e.size() ? e[i] : (p.kind == Literal ? p.literal : blank_);
    if (p.kind == Literal) {
      if (saveLiterals_) r += p.literal;
    } else {
      // Blanks turn into spaces instead of vanishing, so the later characters keep their places.
      // With the mask 00-00 and blank _, the edit text 1_-2_ gives "1 -2 " with literals saved and
      // "1 2 " without.
      r += c == blank_ ? U' ' : c;
    }
  }
  return Utf8(r);
}

String TEditMaskFormat::EditTextOf(const String& Text) const {
  std::u32string t = U32(Text), r;
  // Text without literals fills only the places that take characters; with
  // '!' it is right-aligned to them.
  std::size_t editable = 0;
  for (const Position& p : positions_) editable += p.kind != Literal;
  std::size_t skip = 0;
  // Mask !99-99;0;_ and text 123: four places, three characters, so one place is skipped and the
  // result is _1-23.
  if (!saveLiterals_ && reversed_ && t.size() < editable) skip = editable - t.size();
  std::size_t j = 0;
  for (const Position& p : positions_) {
    if (p.kind == Literal) {
      r += p.literal;
      // Text saved with literals has a character for each one; it is passed over unread, since the
      // mask supplies the literal.
      if (saveLiterals_ && j < t.size()) ++j;
      continue;
    }
    if (skip > 0) {
      --skip;
      r += blank_;
      continue;
    }
    char32_t c = j < t.size() ? t[j++] : blank_;
    // A character that does not fit is used up and leaves a blank, so the rest does not slide into
    // its place.
    r += c != U' ' && c != blank_ && Fits(p, c) ? c : blank_;
  }
  return Utf8(r);
}

int TEditMaskFormat::FirstInvalid(const String& EditText) const {
  std::u32string e = U32(EditText);
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const Position& p = positions_[i];
    if (p.kind == Literal) continue;
    char32_t c = i < e.size() ? e[i] : blank_;
    bool blank = c == blank_ || c == U' ';
    // A blank or a space fails only in a required position. Fits may change the case of c, but
    // that is a local copy and the edit text stays as it is.
    if (blank ? p.required : !Fits(p, c)) return static_cast<int>(i);
  }
  return -1;
}

String FormatMaskText(const String& EditMask, const String& Value) {
  TEditMaskFormat f(EditMask);
  return f.Empty() ? Value : f.EditTextOf(Value);
}

// ---------------------------------------------------------------- TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const String& v) {
  if (v == editMask_) return;
  // Read before editMask_ changes, because Text() takes the literals out by the mask in force. The
  // value is then laid out anew under the new mask.
  String text = Text();
  editMask_ = v;
  TEdit::SetText(IsMasked() ? TEditMaskFormat(v).EditTextOf(text) : text);
}

// Unlike SetText, this takes text already laid out as shown, so characters match positions one to
// one. Literals come from the mask whatever v holds, and missing or refused characters become
// blanks.
void TCustomMaskEdit::SetEditText(const String& v) {
  TEditMaskFormat f(editMask_);
  if (f.Empty()) {
    TEdit::SetText(v);
    return;
  }
  std::u32string e = U32(v), r;
  String blankless = f.EmptyEditText();
  std::u32string empty = U32(blankless);
  for (int i = 0; i < f.Length(); ++i) {
    std::size_t k = static_cast<std::size_t>(i);
    if (f.IsLiteral(i) || k >= e.size()) {
      r += empty[k];
      continue;
    }
    char32_t c = e[k];
    r += c != f.Blank() && f.Accepts(i, c) ? c : f.Blank();
  }
  TEdit::SetText(Utf8(r));
}

String TCustomMaskEdit::Text() const {
  return IsMasked() ? TEditMaskFormat(editMask_).TextOf(EditText()) : EditText();
}

void TCustomMaskEdit::SetText(const String& v) {
  TEdit::SetText(IsMasked() ? TEditMaskFormat(editMask_).EditTextOf(v) : v);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  int bad = TEditMaskFormat(editMask_).FirstInvalid(EditText());
  if (bad < 0) return;
  // The cursor goes to the first bad place before the throw, so the operator sees where to
  // correct.
  if (HandleAllocated()) SetSelStart(bad);
  throw EDBEditError(MaskEditErrorText());
}

void TCustomMaskEdit::PutEditText(const String& v, int cursor) {
  // An edit that leaves the text as it was moves the cursor but does not mark the entry modified.
  if (v != EditText()) {
    TEdit::SetText(v);
    modified_ = true;
  }
  SetSelStart(cursor);
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  // The base class runs first and may set Key to 0, which ends the handling here.
  if (!IsMasked() || Key == 0) return;
  TEditMaskFormat f(editMask_);
  int pos = SelStart(), len = SelLength();
  bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  if (Key == VK_ESCAPE && plain && EditText() != enteredText_) {
    Reset();
    Key = 0;
  } else if (Key == VK_DELETE && plain && !ReadOnly()) {
    std::u32string e = U32(EditText());
    // Without a selection one place is cleared. Places are blanked, not removed, so the text
    // behind does not move.
    int end = std::max(pos + len, pos + 1);
    for (int i = pos; i < end && i < f.Length(); ++i)
      if (!f.IsLiteral(i) && static_cast<std::size_t>(i) < e.size()) e[static_cast<std::size_t>(i)] = f.Blank();
    PutEditText(Utf8(e), pos);
    Key = 0;
  } else if (Key == VK_RIGHT && plain) {
    // The cursor stands before a place that takes a character.
    int next = f.NextEditable(len > 0 ? pos + len : pos + 1);
    SetSelStart(std::min(next, f.Length()));
    Key = 0;
  } else if (Key == VK_LEFT && plain) {
    int prev = f.PrevEditable(pos);
    // With nothing editable to the left, the cursor goes to the first editable place, past any
    // leading literals.
    SetSelStart(prev < 0 ? f.NextEditable(0) : prev);
    Key = 0;
  }
}

void TCustomMaskEdit::KeyPress(char32_t& Key) {
  TEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0 || ReadOnly()) return;
  TEditMaskFormat f(editMask_);
  std::u32string e = U32(EditText());
  int pos = SelStart(), len = SelLength();
  if (Key == 8) {
    if (len > 0) {
      for (int i = pos; i < pos + len && i < f.Length(); ++i)
        if (!f.IsLiteral(i)) e[static_cast<std::size_t>(i)] = f.Blank();
      PutEditText(Utf8(e), pos);
    } else {
      int prev = f.PrevEditable(pos);
      if (prev >= 0) {
        e[static_cast<std::size_t>(prev)] = f.Blank();
        PutEditText(Utf8(e), prev);
      }
    }
    Key = 0;
    return;
  }
  if (Key < 0x20) return;
  char32_t c = Key;
  // The key is taken from here on, accepted or not, so the text changes only through the mask.
  Key = 0;
  // A selection is emptied first; the character goes to the first place of it.
  for (int i = pos; i < pos + len && i < f.Length(); ++i)
    if (!f.IsLiteral(i)) e[static_cast<std::size_t>(i)] = f.Blank();
  int at = f.NextEditable(pos);
  if (at >= f.Length() || !f.Accepts(at, c)) {
    // A refused character still empties the selection it was typed over.
    if (len > 0) PutEditText(Utf8(e), pos);
    MessageBeep(0);
    return;
  }
  e[static_cast<std::size_t>(at)] = c;
  PutEditText(Utf8(e), f.NextEditable(at + 1));
}

void TCustomMaskEdit::DoEnter() {
  // Remembers the text that Esc brings back through Reset.
  enteredText_ = EditText();
  TEdit::DoEnter();
}

void TCustomMaskEdit::Reset() {
  if (!IsMasked() || EditText() == enteredText_) return;
  TEdit::SetText(enteredText_);
  modified_ = false;
  SetSelStart(TEditMaskFormat(editMask_).NextEditable(0));
}

void TCustomMaskEdit::PasteThroughMask(const String& Text) {
  TEditMaskFormat f(editMask_);
  std::u32string e = U32(EditText());
  int pos = SelStart(), len = SelLength();
  for (int i = pos; i < pos + len && i < f.Length(); ++i)
    if (!f.IsLiteral(i)) e[static_cast<std::size_t>(i)] = f.Blank();
  // Each character fills the next place; a literal of the mask typed along
  // with the text is stepped over. A character a place refuses ends the paste.
  for (char32_t c : U32(Text)) {
    if (c == '\r' || c == '\n') break;
    // Under the mask 00-00 both 12-34 and 1234 paste as 12-34: the typed dash matches the literal
    // and is passed, otherwise NextEditable jumps over it.
    if (pos < f.Length() && f.IsLiteral(pos) && e[static_cast<std::size_t>(pos)] == c) {
      ++pos;
      continue;
    }
    int at = f.NextEditable(pos);
    if (at >= f.Length()) break;
    // What was placed before the refused character stays.
    if (!f.Accepts(at, c)) {
      MessageBeep(0);
      break;
    }
    e[static_cast<std::size_t>(at)] = c;
    pos = at + 1;
  }
  PutEditText(Utf8(e), std::min(f.NextEditable(pos), f.Length()));
}

void TCustomMaskEdit::Dispatch(TMessage& M) {
  if (IsMasked()) {
    switch (M.Msg) {
      case WM_PASTE: {
        if (ReadOnly()) return;
        QString pending;
        // Text handed over by a pending native paste comes before the clipboard's.
        String text = native_roads::PendingPaste(pending) ? pending.toStdString() : Clipboard()->AsText();
        PasteThroughMask(text);
        M.Result = 1;
        return;
      }
      case CM_WANTSPECIALKEY:
        // Esc abandons a changed entry instead of closing the dialog.
        if (M.WParam == VK_ESCAPE && EditText() != enteredText_) {
          // Claims the key for this control, so that KeyDown receives it and calls Reset.
          M.Result = 1;
          return;
        }
        break;
      default:
        break;
    }
  }
  TEdit::Dispatch(M);
}
