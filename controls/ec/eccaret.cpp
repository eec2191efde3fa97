/*
 * Turns a shape description and a cell size into the system caret of a window. A description
 * counts its users and reports changes through OnChange. TEcSingleCaret answers by unlinking,
 * letting Reinit fit size and offset to the cell, and linking again, which creates and places a
 * fresh caret. TEcCaretPair keeps two descriptions alive and hands the one for the current mode to
 * that machinery.
 */
#include "controls/ec/eccaret.h"

#include "platform/runtime/typinfo.h"

// ---------------------------------------------------------------- TEcCaret

TEcCaret::TEcCaret() : bitmap_(std::make_unique<TBitmap>()) {}
TEcCaret::~TEcCaret() = default;

void TEcCaret::Deregister() {
  // The last user's call destroys the object, so a caller must not touch the description
  // afterwards, and it has to come from new.
  if (--users_ <= 0) delete this;
}

void TEcCaret::NotifyChange() {
  if (OnChange) OnChange(this);
}

void TEcCaret::SetBitmap(const TBitmap* Value) {
  if (!Value) return;
  bitmap_->Assign(*Value);
  NotifyChange();
}

void TEcCaret::SetBitmapX(int Value) {
  if (Value == hotX_) return;
  hotX_ = Value;
  // The hot spot counts only for a bitmap caret; with other shapes the value is stored without a
  // rebuild.
  if (shape_ == csBitmap) NotifyChange();
}

void TEcCaret::SetBitmapY(int Value) {
  if (Value == hotY_) return;
  hotY_ = Value;
  if (shape_ == csBitmap) NotifyChange();
}

void TEcCaret::SetShape(TEcCaretShape Value) {
  if (Value == shape_) return;
  shape_ = Value;
  // The fields are set directly, not through their setters, so a change of shape with its
  // alignment and size raises a single notification.
  switch (Value) {
    case csBlock: align_ = caLeft; break;
    case csHalfBlock: align_ = caBottom; break;
    case csVertLine:
      align_ = caLeft;
      width_ = 2;
      break;
    case csHorzLine:
      align_ = caBottom;
      height_ = 2;
      break;
    case csBitmap:
      height_ = bitmap_->Height();
      width_ = bitmap_->Width();
      break;
    case csCustom: break;
  }
  NotifyChange();
}

void TEcCaret::SetAlign(TEcCaretAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  NotifyChange();
}

void TEcCaret::SetBlinkTime(WORD Value) {
  if (Value == blinkTime_) return;
  blinkTime_ = Value;
  NotifyChange();
}

void TEcCaret::SetCaretHeight(int Value) {
  if (Value <= 0 || Value == height_) return;
  height_ = Value;
  NotifyChange();
}

void TEcCaret::SetCaretWidth(int Value) {
  if (Value <= 0 || Value == width_) return;
  width_ = Value;
  NotifyChange();
}

void TEcCaret::SetIsGray(bool Value) {
  if (Value == gray_) return;
  gray_ = Value;
  NotifyChange();
}

// ---------------------------------------------------------------- TEcSingleCaret

TEcSingleCaret::TEcSingleCaret(TWinControl* Owner) : window_(Owner) {}

TEcSingleCaret::~TEcSingleCaret() {
  SetVisible(false);
  SetLinked(false);
  if (caret_) {
    // A shared description may outlive this caret; its handler captures this object and must be
    // gone first.
    caret_->OnChange = nullptr;
    caret_->Deregister();
    caret_ = nullptr;
  }
}

void TEcSingleCaret::SetCaretType(TEcCaret* Value) {
  if (caret_) {
    caret_->OnChange = nullptr;
    caret_->Deregister();
  }
  caret_ = Value;
  if (caret_) {
    caret_->Register();
    // OnChange holds one handler, so the description now reports to this caret alone.
    caret_->OnChange = [this](TObject* Sender) { CaretTypeHasChanged(Sender); };
  }
  CaretTypeHasChanged(caret_);
}

void TEcSingleCaret::SetCellHeight(int Value) {
  if (Value <= 0 || Value == cellHeight_) return;
  cellHeight_ = Value;
  CaretTypeHasChanged(caret_);
}

void TEcSingleCaret::SetCellWidth(int Value) {
  if (Value <= 0 || Value == cellWidth_) return;
  cellWidth_ = Value;
  CaretTypeHasChanged(caret_);
}

void TEcSingleCaret::Reinit() {
  if (!caret_) return;
  const int H = cellHeight_, W = cellWidth_;
  // Sizes fitted to the cell are no change of the description's own.
  caret_->OnChange = nullptr;
  switch (caret_->Shape()) {
    case csBlock:
      caret_->SetCaretHeight(H);
      caret_->SetCaretWidth(W);
      break;
    case csHalfBlock:
      // A cell height of 1 gives 0 here, which SetCaretHeight ignores, leaving the former height.
      caret_->SetCaretHeight(H / 2);
      caret_->SetCaretWidth(W);
      break;
    case csVertLine: caret_->SetCaretHeight(H); break;
    case csHorzLine: caret_->SetCaretWidth(W); break;
    case csCustom:
    case csBitmap: break;
  }
  caret_->OnChange = [this](TObject* Sender) { CaretTypeHasChanged(Sender); };
  const int h = caret_->CaretHeight(), w = caret_->CaretWidth();
  int x = 0, y = 0;
  // The offset runs from the cell's top left corner. In a cell 16 high, a half block of height 8
  // at caBottom gets y = 16 - 8 = 8, and x = 0 since it fills the width.
  switch (caret_->Align()) {
    case caLeft: x = 0, y = (H - h) / 2; break;
    case caTop: x = (W - w) / 2, y = 0; break;
    case caRight: x = W - w, y = (H - h) / 2; break;
    case caBottom: x = (W - w) / 2, y = H - h; break;
    case caCenter: x = (W - w) / 2, y = (H - h) / 2; break;
  }
  if (caret_->Shape() == csBitmap) {
    // Moves the bitmap back so that its hot spot, not its corner, lands on the aligned point.
    x -= caret_->BitmapHotSpotX();
    y -= caret_->BitmapHotSpotY();
  }
  if (x != offsetX_ || y != offsetY_) {
    offsetX_ = x;
    offsetY_ = y;
    if (linked_) ResetPos();
  }
}

void TEcSingleCaret::MakeShape() {
  if (!caret_ || !window_ || !window_->HandleAllocated()) return;
  if (caret_->Shape() == csBitmap)
    CreateCaret(window_->Handle(), caret_->Bitmap());
  else
    CreateCaret(window_->Handle(), caret_->CaretWidth(), caret_->CaretHeight(), caret_->IsGray());
  // A newly created system caret is hidden, so visibility has to be applied again after each
  // creation.
  if (visible_) ShowCaret(window_->Handle());
}

void TEcSingleCaret::ResetPos() {
  if (!linked_) return;
  // INT_MAX means no position and is passed on as it is; adding an offset to it could overflow.
  const int x = posX_ == INT_MAX ? INT_MAX : posX_ + offsetX_;
  const int y = posY_ == INT_MAX ? INT_MAX : posY_ + offsetY_;
  SetCaretPos(x, y);
}

void TEcSingleCaret::SetLinked(bool Value) {
  if (Value == linked_) return;
  if (Value) {
    // Without a window handle the caret stays unlinked and no error is raised; Linked() tells
    // whether it worked.
    if (!window_ || !window_->HandleAllocated()) return;
    linked_ = true;
    // The blink rate belongs to the whole system, so the old one is saved before any change and
    // restored on unlinking. A description's blink time of 0 leaves it alone.
    savedBlinkTime_ = GetCaretBlinkTime();
    MakeShape();
    ResetPos();
    if (caret_ && caret_->BlinkTime() != 0 && caret_->BlinkTime() != savedBlinkTime_)
      SetCaretBlinkTime(caret_->BlinkTime());
  } else {
    linked_ = false;
    SetCaretBlinkTime(savedBlinkTime_);
    DestroyCaret();
  }
}

void TEcSingleCaret::SetPos(const TPoint& Value) {
  // A negative coordinate takes the caret out of view: (-1, 5) is kept as (INT_MAX, 5).
  const int x = Value.X < 0 ? INT_MAX : Value.X;
  const int y = Value.Y < 0 ? INT_MAX : Value.Y;
  if (x == posX_ && y == posY_) return;
  posX_ = x;
  posY_ = y;
  ResetPos();
}

void TEcSingleCaret::SetVisible(bool Value) {
  // HideCaret calls add up in the system, so a repeated value must not reach it. While unlinked,
  // only the flag changes, and MakeShape applies it later.
  if (Value == visible_) return;
  visible_ = Value;
  if (!linked_ || !window_ || !window_->HandleAllocated()) return;
  if (Value)
    ShowCaret(window_->Handle());
  else
    HideCaret(window_->Handle());
}

void TEcSingleCaret::CaretTypeHasChanged(TObject*) {
  const bool wasLinked = linked_;
  // The system caret cannot be resized in place, so it is destroyed and made again. Reinit runs
  // unlinked, and linking then places the caret with the new offset.
  SetLinked(false);
  Reinit();
  SetLinked(wasLinked);
}

// ---------------------------------------------------------------- TEcCaretPair

TEcCaretPair::TEcCaretPair(TWinControl* Owner) : TEcSingleCaret(Owner) {
  ins_ = new TEcCaret;
  // The pair holds one registration of its own on each description and SetCaretType adds another
  // for the active one. A mode switch thus drops the old one from 2 users to 1 and does not free
  // it.
  ins_->Register();
  ovr_ = new TEcCaret;
  ovr_->SetShape(csBlock);
  ovr_->Register();
  SetCaretType(ins_);
}

TEcCaretPair::~TEcCaretPair() {
  SetVisible(false);
  SetLinked(false);
  if (caret_) {
    caret_->OnChange = nullptr;
    caret_->Deregister();
    // Left null so that the base destructor does not release the description a second time.
    caret_ = nullptr;
  }
  ins_->Deregister();
  ovr_->Deregister();
}

void TEcCaretPair::SetInsMode(bool Value) {
  // The second test lets the call through when SetCaretType has put some other description in
  // place.
  if (Value == insMode_ && caret_ == (Value ? ins_ : ovr_)) return;
  insMode_ = Value;
  SetCaretType(Value ? ins_ : ovr_);
}

void TEcCaretPair::SetInsCaretType(TEcCaret* Value) {
  if (!Value || Value == ins_) return;
  // The new description is registered first and the old one released last, because SetCaretType
  // still clears the old one's handler.
  Value->Register();
  TEcCaret* old = ins_;
  ins_ = Value;
  if (insMode_) SetCaretType(ins_);
  old->Deregister();
}

void TEcCaretPair::SetOvrCaretType(TEcCaret* Value) {
  if (!Value || Value == ovr_) return;
  Value->Register();
  TEcCaret* old = ovr_;
  ovr_ = Value;
  if (!insMode_) SetCaretType(ovr_);
  old->Deregister();
}
