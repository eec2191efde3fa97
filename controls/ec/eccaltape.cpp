#include "controls/ec/eccaltape.h"

#include <algorithm>

namespace {
int Chars(const String& s) {  // UTF-8 characters
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

TEcCalcTape::TEcCalcTape(TWinControl* AOwner) : owner_(AOwner) {
  font_.SetName("Courier New");
  font_.SetSize(10);
}

// The list box belongs to the calculator, which frees it with its children.
TEcCalcTape::~TEcCalcTape() = default;

TListBox* TEcCalcTape::EnsureListBox() {
  if (listBox_) return listBox_;
  listBox_ = new TListBox(owner_);
  listBox_->SetParent(owner_);
  listBox_->SetParentFont(false);
  listBox_->Font()->Assign(font_);
  listBox_->SetTabStop(false);
  listBox_->SetColor(color_);
  listBox_->SetVisible(visible_);
  if (height_ > 0) listBox_->SetHeight(height_);
  InitializeTape();
  return listBox_;
}

int TEcCalcTape::Add(const String& S) { return EnsureListBox()->Items()->Add(S); }
TStrings* TEcCalcTape::Tape() { return EnsureListBox()->Items(); }
int TEcCalcTape::TopIndex() { return EnsureListBox()->TopIndex(); }
void TEcCalcTape::SetTopIndex(int Value) { EnsureListBox()->SetTopIndex(Value); }

void TEcCalcTape::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  height_ = AHeight;
  EnsureListBox()->SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TEcCalcTape::SetVisible(bool Value) {
  visible_ = Value;
  EnsureListBox()->SetVisible(Value);
}

void TEcCalcTape::SetTapeColor(TColor Value) {
  color_ = Value;
  EnsureListBox()->SetColor(Value);
}

void TEcCalcTape::AddToTape(const String& Value, const String& Label) {
  int blanks = std::max(0, LineWidth - Chars(Value) - OperatorWidth);
  Add(String(blanks, ' ') + Value + ' ' + Label);
  Written();
}

void TEcCalcTape::AddToTapeLeft(const String& S) {
  Add(S + String(std::max(0, LineWidth - Chars(S)), ' '));
  Written();
}

void TEcCalcTape::SpaceTape(char32_t C) {
  String line;
  for (int i = 0; i < LineWidth; ++i) AppendUtf8(line, C);
  Add(line);
  Written();
}

void TEcCalcTape::ClearTape() {
  TStrings* items = EnsureListBox()->Items();
  lineCount_ = 30;
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < lineCount_; ++i) items->Add(String());
  items->EndUpdate();
  listBox_->SetTopIndex(std::max(0, lineCount_ - GetDisplayedItemCount() + 2));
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
  int h = std::max(1, c->TextHeight(" 0123456789"));
  return std::max(3, listBox_->ClientHeight() / h);
}

void TEcCalcTape::Written() {
  TStrings* items = listBox_->Items();
  if (!items->Strings(0).empty())
    ++lineCount_;
  else
    items->Delete(0);
  listBox_->SetTopIndex(std::max(0, lineCount_ - GetDisplayedItemCount() + 2));
}
