/*
 * Keeps a set of radio buttons in step with a list of strings and gives the choice as an index. A
 * change of the list goes to ItemsChanged, which corrects the index, then to UpdateButtons, which
 * adds or deletes buttons, sets captions and checks the chosen one, and last to ArrangeButtons,
 * which places them and hands down the group's styles. A click travels the other way, from a
 * button's OnClick to ButtonClick, which stores the index and raises the group's own events. While
 * the group is being read no buttons are built; Loaded does it afterwards.
 */
#include "controls/sc/ScRadGrp.h"

#include <algorithm>

// ------------------------------------------------------------- group button

TScGroupButton::TScGroupButton(TScCustomRadioGroup* Group) : TScRadioButton(Group), group_(Group) {
  // The button enters buttons_ here and leaves it in its destructor, so SetButtonCount need not
  // touch the list. It stays hidden until ArrangeButtons has placed it.
  group_->buttons_.push_back(this);
  SetVisible(false);
  SetEnabled(Group->Enabled());
  SetParentShowHint(false);
  SetParentFont(false);
  OnClick = [this](TObject*) { group_->ButtonClick(this); };
  SetParent(Group);
}

TScGroupButton::~TScGroupButton() {
  auto& list = group_->buttons_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TScGroupButton::KeyDown(WORD& Key, TShiftState Shift) {
  TScRadioButton::KeyDown(Key, Shift);
  group_->KeyDown(Key, Shift);
}

void TScGroupButton::KeyPress(char32_t& Key) {
  TScRadioButton::KeyPress(Key);
  group_->KeyPress(Key);
  if ((Key == U'\b' || Key == U' ') && !group_->CanModify()) Key = 0;
}

void TScGroupButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (inMouseUp_ || !group_->CanModify()) return;
  // A click handler may run a message loop, and a release arriving there must not start another
  // click inside the first. The flag is cleared on the exception path too.
  inMouseUp_ = true;
  try {
    TScRadioButton::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    inMouseUp_ = false;
    Application->HandleException(this);
    return;
  }
  inMouseUp_ = false;
}

// -------------------------------------------------------------- radio group

TScCustomRadioGroup::TScCustomRadioGroup(TComponent* AOwner)
    : TScCustomGroupBox(AOwner),
      items_(std::make_unique<TStringList>()),
      itemFont_(std::make_unique<TFont>()),
      customGlyphs_(std::make_unique<TBitmap>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetHeight(105);
  itemFont_->SetName("MS Sans Serif");
  itemFont_->SetSize(8);
  itemFont_->OnChange = [this](TObject*) { ArrangeButtons(); };
  items_->OnChange = [this](TObject* s) { ItemsChanged(s); };
  customGlyphs_->OnChange = [this](TObject*) {
    SetUseCustomGlyphs(true);
    Invalidate();
  };
}

TScCustomRadioGroup::~TScCustomRadioGroup() {
  itemFont_->OnChange = nullptr;
  customGlyphs_->OnChange = nullptr;
  // Every button erases itself from buttons_ as it goes, so they must be deleted while the group's
  // members still exist.
  SetButtonCount(0);
  items_->OnChange = nullptr;
}

void TScCustomRadioGroup::SetItems(const TStrings& v) { items_->Assign(v); }

void TScCustomRadioGroup::SetItemIndex(int v) {
  if (Reading()) {
    itemIndex_ = v;
    return;
  }
  v = std::clamp(v, -1, ButtonCount() - 1);
  if (v == itemIndex_) return;
  // The old button is unchecked silently. Checking the new one fires its OnClick, and through
  // ButtonClick the group's events; with -1 no click follows.
  if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) GetButtons(itemIndex_)->SetChecked(false);
  itemIndex_ = v;
  if (v >= 0) GetButtons(v)->SetChecked(true);
}

void TScCustomRadioGroup::SetColumns(int v) {
  v = std::clamp(v, 1, 16);
  if (v == columns_) return;
  columns_ = v;
  ArrangeButtons();
  Invalidate();
}

void TScCustomRadioGroup::SetItemFont(const TFont& v) {
  if (&v != itemFont_.get()) itemFont_->Assign(v);
  ArrangeButtons();
}

void TScCustomRadioGroup::SetItemHeight(int v) { StoreAndArrange(itemHeight_, v); }
void TScCustomRadioGroup::SetVerticalSpacing(int v) { StoreAndArrange(verticalSpacing_, v); }
void TScCustomRadioGroup::SetTextStyle(TTextStyle v) { StoreAndArrange(textStyle_, v); }
void TScCustomRadioGroup::SetLightTextStyle(bool v) { StoreAndArrange(lightTextStyle_, v); }
void TScCustomRadioGroup::SetHighlightColor(TColor v) { StoreAndArrange(highlightColor_, v); }
void TScCustomRadioGroup::SetShadowColor(TColor v) { StoreAndArrange(shadowColor_, v); }
void TScCustomRadioGroup::SetShadowDepth(int v) { StoreAndArrange(shadowDepth_, v); }
void TScCustomRadioGroup::SetTransparentColor(TColor v) { StoreAndArrange(transparentColor_, v); }
void TScCustomRadioGroup::SetWinMaskColor(TColor v) { StoreAndArrange(winMaskColor_, v); }

void TScCustomRadioGroup::SetStartPos(int Index, int v) {
  if (Index == 1) StoreAndArrange(startXPos_, v);
  else if (Index == 2) StoreAndArrange(startYPos_, v);
}

void TScCustomRadioGroup::SetCustomGlyphs(const TBitmap& v) {
  customGlyphs_->Assign(v);
  ArrangeButtons();
}

void TScCustomRadioGroup::SetUseCustomGlyphs(bool v) {
  if (v == useCustomGlyphs_) return;
  useCustomGlyphs_ = v;
  if (v) {
    cellWidth_ = customGlyphs_->Width() / RadioButtonCells;
    cellHeight_ = customGlyphs_->Height();
  } else {
    cellWidth_ = cellHeight_ = 13;
  }
  ArrangeButtons();
}

void TScCustomRadioGroup::SetGroupStyle(TGroupStyle v) {
  TScCustomGroupBox::SetGroupStyle(v);
  ArrangeButtons();
  Invalidate();
}

// The constructor adds the new button to buttons_, and the group owns it as its component.
// Deleting the last one shortens the list, which ends the second loop. Count must not be negative.
void TScCustomRadioGroup::SetButtonCount(int Count) {
  while (ButtonCount() < Count) new TScGroupButton(this);
  while (ButtonCount() > Count) delete buttons_.back();
}

void TScCustomRadioGroup::ItemsChanged(TObject*) {
  if (Reading()) return;
  // Keeps the index inside the shorter list: with 4 chosen and 3 items left it becomes 2, with no
  // items left -1.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  UpdateButtons();
}

void TScCustomRadioGroup::UpdateButtons() {
  SetButtonCount(items_->Count());
  for (int i = 0; i < ButtonCount(); ++i) GetButtons(i)->SetCaption(items_->Get(i));
  if (itemIndex_ >= 0) {
    // ButtonClick ignores clicks while this is set, so rebuilding raises no events. It is cleared
    // even when an exception passes through.
    updating_ = true;
    try {
      GetButtons(itemIndex_)->SetChecked(true);
    } catch (...) {
      updating_ = false;
      throw;
    }
    updating_ = false;
  }
  ArrangeButtons();
  Invalidate();
}

void TScCustomRadioGroup::ButtonClick(TScGroupButton* Button) {
  if (updating_) return;
  const auto at = std::find(buttons_.begin(), buttons_.end(), Button);
  if (at == buttons_.end()) return;
  itemIndex_ = static_cast<int>(at - buttons_.begin());
  Changed();
  Click();
}

void TScCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty() || Reading()) return;
  const int n = ButtonCount();
  // Rounded up, like the number of columns below. Five buttons with Columns at 4 make (5 + 3) / 4
  // = 2 rows, so only (5 + 1) / 2 = 3 columns are filled, from top to bottom.
  const int rows = (n + columns_ - 1) / columns_;
  const int f = GetMinFontHeight(Font());
  const bool captioned = !Caption().empty();
  int top;
  if (GroupStyle() == gsStandard) {
    top = captioned ? f + startYPos_ : f / 2 + startYPos_ + 2;
  } else {
    auto raised = [](TFrameStyle s) { return s >= fsGroove && s <= fsButtonUp; };
    // With BorderWidth 0 and one frame in the raised range b is 3. A font height of 13 and
    // StartYPos 2 then put the first row of a captioned group at 13 + 3 + 2 = 18.
    int b = BorderWidth() + 1;
    if (raised(BorderOuter())) b += 2;
    if (raised(BorderInner())) b += 2;
    top = captioned ? f + b + startYPos_ : b + startYPos_;
  }
  TCanvas measure;
  measure.SetFont(*itemFont_);
  std::vector<int> widths((n + rows - 1) / rows, 0);
  for (int i = 0; i < n; ++i) {
    int& w = widths[static_cast<size_t>(i / rows)];
    // The longest caption sets the column width: 50 pixels of text, 13 of glyph and 12 of room
    // make 75, of which the button gets 71.
    w = std::max(w, measure.TextWidth(GetButtons(i)->Caption()) + cellWidth_ + 12);
  }
  int columnLeft = startXPos_;
  for (int i = 0; i < n; ++i) {
    const int column = i / rows, row = i % rows;
    if (i > 0 && row == 0) columnLeft += widths[static_cast<size_t>(column - 1)];
    TScGroupButton* b = GetButtons(i);
    const int w = widths[static_cast<size_t>(column)];
    b->SetBounds(columnLeft, row * (itemHeight_ + verticalSpacing_) + top, w - 4, itemHeight_);
    b->SetVisible(true);
    b->SetFont(itemFont_.get());
    b->SetHighlightColor(highlightColor_);
    b->SetShadowColor(shadowColor_);
    b->SetShadowDepth(shadowDepth_);
    b->SetLightTextStyle(lightTextStyle_);
    b->SetTextStyle(textStyle_);
    b->SetWinMaskColor(winMaskColor_);
    b->SetTransparentColor(transparentColor_);
    b->SetCustomGlyphs(*customGlyphs_);
    // Comes after the strip, because assigning a non-empty strip switches the button to it. The
    // group's own setting has the last word.
    b->SetUseCustomGlyphs(useCustomGlyphs_);
  }
}

void TScCustomRadioGroup::Loaded() {
  TScCustomGroupBox::Loaded();
  // SetItemIndex stored the number unchecked during reading, so its upper limit is applied here,
  // before UpdateButtons uses it as an index.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  UpdateButtons();
}

void TScCustomRadioGroup::KeyPress(char32_t& Key) {
  if (tabOnEnter_ && Key == U'\r') {
    Key = 0;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TScCustomGroupBox::KeyPress(Key);
}

void TScCustomRadioGroup::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus() && !buttons_.empty()) {
        if (buttons_.front()->CanFocus()) buttons_.front()->SetFocus();
        M.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
      TScCustomGroupBox::Dispatch(M);
      Repaint();
      // Replaces whatever SetItemEnabled had set for single buttons.
      for (TScGroupButton* b : buttons_) b->SetEnabled(Enabled());
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case WM_SIZE:
      TScCustomGroupBox::Dispatch(M);
      ArrangeButtons();
      return;
    default:
      break;
  }
  TScCustomGroupBox::Dispatch(M);
}

void TScCustomRadioGroup::ChangeScale(int M, int D) {
  TScCustomGroupBox::ChangeScale(M, D);
  if (M == D || D == 0) return;
  // MulDiv rounds to the nearest: from 96 to 120 an item height of 17 becomes 21 and a spacing of
  // 3 becomes 4. The closing ArrangeButtons sees all the new values together.
  itemFont_->SetSize(MulDiv(itemFont_->Size(), M, D));
  verticalSpacing_ = MulDiv(verticalSpacing_, M, D);
  itemHeight_ = MulDiv(itemHeight_, M, D);
  startYPos_ = MulDiv(startYPos_, M, D);
  ArrangeButtons();
}
