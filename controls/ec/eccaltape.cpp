/*
 * Runs a paper tape in a list box that is built on first use and then kept. Settings such as
 * colour, height and visibility live in fields, so they can be applied when the box is made. The
 * formatting methods pad a line to LineWidth, pass it to Add and then call DeleteFirst, which
 * keeps lineCount_ in step and scrolls to the newest line. Painting and double clicks come back
 * through the box's events, and a chosen line goes on to the owning calculator.
 */
#include "controls/ec/eccaltape.h"

#include <algorithm>

#include "controls/ec/eccalctl.h"
#include "controls/ec/ecutf.h"

namespace {
int CalTapeChars(const String& s) {  // UTF-8 characters
  // UTF-8 continuation bytes have the top bits 10, so only the first byte of a character counts: a
  // two-byte letter gives 1, not 2.
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

TEcCalcTape::TEcCalcTape(TWinControl* AOwner) : owner_(AOwner) {
  font_.SetName("Courier New");
  font_.SetSize(10);
  // Set after the name and size, so those first settings raise no event. The box may not exist
  // yet; EnsureListBox copies the font when it makes one.
  font_.OnChange = [this](TObject*) {
    if (listBox_) listBox_->Font()->Assign(font_);
    if (OnFontChange) OnFontChange(&font_);
  };
}

// The list box belongs to the calculator, which frees it with its children.
TEcCalcTape::~TEcCalcTape() = default;

TListBox* TEcCalcTape::EnsureListBox() {
  if (listBox_) return listBox_;
  listBox_ = new TListBox(owner_);
  listBox_->SetParent(owner_);
  listBox_->SetStyle(lbOwnerDrawFixed);
  listBox_->SetParentFont(false);
  listBox_->Font()->Assign(font_);
  listBox_->SetTabStop(false);
  listBox_->SetColor(color_);
  listBox_->SetVisible(visible_);
  if (height_ > 0) listBox_->SetHeight(height_);
  listBox_->OnClick = [this](TObject*) {
    if (owner_->CanFocus()) owner_->SetFocus();
  };
  listBox_->OnDblClick = [this](TObject*) { LineDblClick(); };
  listBox_->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState s) { DrawLine(c, i, r, s); };
  // Needs listBox_ already set: ClearTape calls EnsureListBox again, which must return at once
  // rather than build a second box.
  InitializeTape();
  return listBox_;
}

int TEcCalcTape::Add(const String& S) { return EnsureListBox()->Items()->Add(S); }
TStrings* TEcCalcTape::Tape() { return EnsureListBox()->Items(); }
int TEcCalcTape::TopIndex() { return EnsureListBox()->TopIndex(); }
void TEcCalcTape::SetTopIndex(int Value) { EnsureListBox()->SetTopIndex(Value); }
int TEcCalcTape::Top() { return EnsureListBox()->Top(); }
void TEcCalcTape::SetTop(int Value) { EnsureListBox()->SetTop(Value); }
int TEcCalcTape::Width() { return EnsureListBox()->Width(); }
void TEcCalcTape::SetWidth(int Value) { EnsureListBox()->SetWidth(Value); }

void TEcCalcTape::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  height_ = AHeight;
  EnsureListBox()->SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TEcCalcTape::SetHeight(int Value) {
  height_ = Value;
  EnsureListBox()->SetHeight(Value);
}

void TEcCalcTape::SetVisible(bool Value) {
  // Stored before EnsureListBox, so a box made by this very call starts in the wanted state.
  visible_ = Value;
  TListBox* l = EnsureListBox();
  if (Value) {
    l->SetVisible(true);
    if (height_ > 0) l->SetHeight(height_);
  } else if (l->Visible()) {
    l->SetVisible(false);
  }
}

void TEcCalcTape::SetTapeColor(TColor Value) {
  color_ = Value;
  EnsureListBox()->SetColor(Value);
}

void TEcCalcTape::AddToTape(const String& Value, const String& Label) {
  // With LineWidth 20, OperatorWidth 2 and "12.50", 20 - 5 - 2 gives 13 blanks; the value ends in
  // column 18, and the blank and a one-character label fill the last two. A value too long gets no
  // blanks and the line runs over.
  int blanks = std::max(0, LineWidth - CalTapeChars(Value) - OperatorWidth);
  Add(String(blanks, ' ') + Value + ' ' + Label);
  DeleteFirst();
}

void TEcCalcTape::AddToTapeLeft(const String& S) {
  Add(S + String(std::max(0, LineWidth - CalTapeChars(S)), ' '));
  DeleteFirst();
}

void TEcCalcTape::SpaceTape(char32_t C) {
  String line;
  for (int i = 0; i < LineWidth; ++i) AppendUtf8(line, C);
  Add(line);
  DeleteFirst();
}

void TEcCalcTape::ClearTape() {
  TStrings* items = EnsureListBox()->Items();
  // Thirty empty lines make the starting paper. New lines use them up from the top, so the count
  // stays at 30 until the first line is a written one.
  lineCount_ = 30;
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < lineCount_; ++i) items->Add(String());
  items->EndUpdate();
  ScrollToNewest();
}

void TEcCalcTape::InitializeTape() {
  if (initialized_ || !listBox_) return;
  initialized_ = true;
  ClearTape();
}

int TEcCalcTape::GetDisplayedItemCount() {
  if (!listBox_) return 0;
  TCanvas* c = listBox_->Canvas();
  c->SetFont(*listBox_->Font());
  // Measured in the list's own font; at least 1, so the division below cannot fail. A client
  // height of 160 with text 16 high gives 10 lines, and the result never drops below 3.
  int h = std::max(1, c->TextHeight(" 0123456789"));
  return std::max(3, listBox_->ClientHeight() / h);
}

void TEcCalcTape::ScrollToNewest() {
  // With 30 lines and 10 in view this asks for index 22, two rows beyond the 20 that would just
  // fill the box. The box must exist here.
  listBox_->SetTopIndex(std::max(0, lineCount_ - GetDisplayedItemCount() + 2));
}

void TEcCalcTape::DeleteFirst() {
  TStrings* items = EnsureListBox()->Items();
  if (items->Count() == 0) return;
  // Only an empty string counts as blank; a line of spaces is a written one. After an addition to
  // 30 lines there are 31: deleting a blank returns to 30, while a written first line stays and
  // lineCount_ becomes 31.
  if (!items->Strings(0).empty())
    ++lineCount_;
  else
    items->Delete(0);
  ScrollToNewest();
}

void TEcCalcTape::RefreshDisplays() {
  if (!listBox_ || !listBox_->HandleAllocated() || !ShowTape) return;
  TStrings* items = listBox_->Items();
  const std::size_t width = static_cast<std::size_t>(std::max(0, LineWidth));
  items->BeginUpdate();
  for (int i = 0; i < items->Count(); ++i) {
    const String text = items->Strings(i);
    if (text.empty()) continue;
    std::u32string p = EcWide(text);
    const bool repeated = std::all_of(p.begin(), p.end(), [&](char32_t c) { return c == p[0]; });
    // Digits are excluded so that a figure such as "777" is not stretched like a row of dashes.
    if (repeated && !(p[0] >= U'0' && p[0] <= U'9')) {
      p.assign(width, p[0]);  // a separator line
    } else if (p[0] == U' ') {
      // A leading blank marks a right-aligned line. At 25 characters for a width of 20 it loses
      // five from the front, but only if all five are blanks, so no figure is cut. A shorter line
      // is padded in front.
      if (p.size() > width) {
        const std::size_t cut = p.size() - width;
        if (std::all_of(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(cut), [](char32_t c) { return c == U' '; }))
          p.erase(0, cut);
      } else {
        p.insert(0, width - p.size(), U' ');
      }
    } else if (p.size() < width && p.size() >= 2 && p[0] == U'0' && p[1] == U'.') {
      p.insert(0, width - p.size(), U' ');
    } else {
      // Other lines, such as left-aligned text, stay as they are.
      continue;
    }
    items->Put(i, EcNarrow(p));
  }
  items->EndUpdate();
  ScrollToNewest();
}

// Written lines show the last character on red once the paper count is
// used up; negative figures are red.
void TEcCalcTape::DrawLine(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
  TStrings* items = listBox_->Items();
  TCanvas* c = listBox_->Canvas();
  int first = 0;
  if (MaxPaperCount < Index)
    for (int i = 0; i < items->Count(); ++i)
      if (!items->Strings(i).empty()) {
        first = i;
        break;
      }
  // The canvas colours are saved here and put back at the end, so that red does not spill into the
  // next row drawn.
  const TColor brush = c->Brush()->Color(), text = c->Font()->Color();
  c->FillRect(Rect);
  const String line = items->Strings(Index);
  if (line.empty()) return;
  const String trimmed = Trim(line);
  if (!trimmed.empty() && trimmed[0] == '-') c->Font()->SetColor(clRed);
  std::u32string p = EcWide(line);
  if (p.size() < static_cast<std::size_t>(LineWidth)) p.append(static_cast<std::size_t>(LineWidth) - p.size(), U' ');
  // Split off as a whole character, not a byte, so a multi-byte label survives. The padding above
  // puts it in column LineWidth when the line is short.
  const String last = EcNarrow(p.substr(p.size() - 1));
  p.pop_back();
  c->TextOut(Rect.Left, Rect.Top, EcNarrow(p));
  if (Index - first >= MaxPaperCount) c->Brush()->SetColor(clRed);
  // The pen stands where the first part ended, which is where the last character has to start.
  const TPoint at = c->PenPos();
  c->TextOut(at.X, at.Y, last);
  c->Brush()->SetColor(brush);
  c->Font()->SetColor(text);
}

void TEcCalcTape::LineDblClick() {
  auto* calc = dynamic_cast<TEcCustomCalculator*>(owner_);
  TStrings* items = listBox_->Items();
  const int i = listBox_->ItemIndex();
  // An owner of another class, or no selected line, makes the double click do nothing.
  if (!calc || items->Count() == 0 || i < 0 || i >= items->Count()) return;
  calc->TapeLineChosen(items->Strings(i));
}
