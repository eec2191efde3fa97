/*
 * Draws check boxes and radio buttons from strips of square glyph cells and turns keys, mouse and
 * focus into changes of their state. The built-in strips are painted in code once, registered as
 * bitmap resources and copied into every control. Checking a control, or moving a check box to
 * another state, repaints it and, unless it is loading, calls Click. Painting asks GlyphIndex for
 * a cell, cuts it out of the strip and replaces its two key colours. The strip painters and
 * GlyphIndex must therefore agree on the order of the cells.
 */
#include "controls/sc/ScRadChk.h"

#include <cmath>
#include <mutex>

#include "controls/sc/Scgrafx.h"
#include "platform/visual/actnlist.h"
#include "platform/visual/focusarrival.h"

namespace {

// Side of a built-in cell in pixels. The centre at 6 and the check's columns 3 to 9 below are
// worked out for 13 and do not follow a change here.
constexpr int Cell = 13;
const char* const CheckBoxStrip = "SCRADCHK_CHECKBOXES";
const char* const RadioButtonStrip = "SCRADCHK_RADIOBUTTONS";

// Variant of a cell: 0 normal, 1 pressed, 2 disabled.
TColor Inside(int variant) { return variant == 0 ? clTeal : clBtnFace; }
TColor Ink(int variant) { return variant == 2 ? clBtnShadow : clBlack; }

// A sunken square box with, for mark 1, a check and, for mark 2, a gray one.
void DrawCheckCell(TCanvas* c, int ox, int mark, int variant) {
  for (int y = 0; y < Cell; ++y)
    for (int x = 0; x < Cell; ++x) {
      // The two frames are tested from the outside in, which leaves a 9 x 9 interior at 2 to 10. A
      // normal interior is teal, the default WinMaskColor, which DrawGlyph later turns into the
      // window colour.
      TColor p;
      if (x == 0 || y == 0) p = x == Cell - 1 || y == Cell - 1 ? clBtnHighlight : clBtnShadow;
      else if (x == Cell - 1 || y == Cell - 1) p = clBtnHighlight;
      else if (x == 1 || y == 1) p = x == Cell - 2 || y == Cell - 2 ? clBtnFace : cl3DDkShadow;
      else if (x == Cell - 2 || y == Cell - 2) p = clBtnFace;
      else p = mark == 2 ? clBtnFace : Inside(variant);
      c->SetPixels(ox + x, y, ColorToRGB(p));
    }
  if (mark == 0) return;
  // Seven columns, three pixels tall, down then up.
  static const int tops[7] = {5, 6, 7, 6, 5, 4, 3};
  // The check's first column covers rows 5 to 7, its third 7 to 9 and its last 3 to 5. The gray
  // mark ignores the variant, so its three cells come out identical.
  const TColor ink = ColorToRGB(mark == 2 ? clBtnShadow : Ink(variant));
  for (int i = 0; i < 7; ++i)
    for (int d = 0; d < 3; ++d) c->SetPixels(ox + 3 + i, tops[i] + d, ink);
}

// A sunken round box, the outside in the transparent key, a dot when checked.
void DrawRadioCell(TCanvas* c, int ox, bool checked, int variant) {
  for (int y = 0; y < Cell; ++y)
    for (int x = 0; x < Cell; ++x) {
      // The distance from the centre pixel (6, 6) picks the ring. Pixel (0, 6) is 6.0 away and
      // lies on the outer ring, while (1, 2) is about 6.4 away and gets the olive key. The dot is
      // a 3 x 3 block: its corners are 1.41 away, the next pixels out exactly 2.0.
      const double d = std::hypot(x - 6.0, y - 6.0);
      const bool upperLeft = x + y < 12;
      TColor p;
      if (d > 6.3) p = clOlive;
      else if (d > 5.2) p = upperLeft ? clBtnShadow : clBtnHighlight;
      else if (d > 4.2) p = upperLeft ? cl3DDkShadow : clBtnFace;
      else if (checked && d < 2.0) p = Ink(variant);
      else p = Inside(variant);
      c->SetPixels(ox + x, y, ColorToRGB(p));
    }
}

void RegisterStrips() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterResource(CheckBoxStrip, rtBitmap, [](TBitmap& b) {
      b.SetSize(CheckBoxCells * Cell, Cell);
      // i % 3 is the mark and i / 3 the variant, to match the cbc constants: cell 7 gets mark 1
      // and variant 2, and cbcDisabled + cbcChecked is 7.
      for (int i = 0; i < CheckBoxCells; ++i) DrawCheckCell(b.Canvas(), i * Cell, i % 3, i / 3);
    });
    RegisterResource(RadioButtonStrip, rtBitmap, [](TBitmap& b) {
      b.SetSize(RadioButtonCells * Cell, Cell);
      for (int i = 0; i < RadioButtonCells; ++i) DrawRadioCell(b.Canvas(), i * Cell, i % 2 == 1, i / 2);
    });
  });
}

// The program's strips, loaded once and copied by every control.
const TBitmap& SharedStrip(const char* name) {
  static TBitmap checkBoxes, radioButtons;
  static std::once_flag once;
  std::call_once(once, [] {
    // The strips must be registered before the two loads, which look them up by name.
    RegisterStrips();
    checkBoxes.LoadFromResourceName(HInstance, CheckBoxStrip);
    radioButtons.LoadFromResourceName(HInstance, RadioButtonStrip);
  });
  return String(name) == CheckBoxStrip ? checkBoxes : radioButtons;
}

}  // namespace

// -------------------------------------------------------------- glyph button

TScCustomGlyphButton::TScCustomGlyphButton(TComponent* AOwner, int Cells, const char* Strip)
    : TScCustomButton(AOwner),
      glyphs_(std::make_unique<TBitmap>()),
      customGlyphs_(std::make_unique<TBitmap>()),
      cells_(Cells) {
  ControlStyle.Include(csSetCaption).Include(csReplicatable);
  glyphs_->Assign(SharedStrip(Strip));
  customGlyphs_->OnChange = [this](TObject* s) { CustomGlyphsChanged(s); };
  MeasureCells();
}

// The callback captures this, and the bitmap outlives the destructor body, so the link is cut
// first.
TScCustomGlyphButton::~TScCustomGlyphButton() { customGlyphs_->OnChange = nullptr; }

void TScCustomGlyphButton::SetAlignment(TAlignment v) { Store(alignment_, v); }
void TScCustomGlyphButton::SetTransparent(bool v) { Store(transparent_, v); }
void TScCustomGlyphButton::SetTransparentColor(TColor v) { Store(transparentColor_, v); }
void TScCustomGlyphButton::SetWinMaskColor(TColor v) { Store(winMaskColor_, v); }

void TScCustomGlyphButton::SetCustomGlyphs(const TBitmap& v) { customGlyphs_->Assign(v); }

void TScCustomGlyphButton::CustomGlyphsChanged(TObject*) {
  SetUseCustomGlyphs(!customGlyphs_->Empty());
  Invalidate();
}

void TScCustomGlyphButton::SetUseCustomGlyphs(bool v) {
  if (v == useCustomGlyphs_) return;
  useCustomGlyphs_ = v;
  MeasureCells();
  Invalidate();
}

void TScCustomGlyphButton::MeasureCells() {
  const TBitmap& strip = useCustomGlyphs_ ? *customGlyphs_ : *glyphs_;
  // The cells are equal shares of the strip: 117 / 9 gives 13, and a remainder is dropped.
  cellWidth_ = strip.Width() / cells_;
  cellHeight_ = strip.Height();
}

void TScCustomGlyphButton::ExtractGlyph(int Index, TBitmap& Bitmap, int Height, int Width, TBitmap* Strip) {
  Bitmap.SetSize(Width, Height);
  // Cell 4 of a strip with 13-pixel cells is the source range 52 to 65, right edge excluded.
  Bitmap.Canvas()->CopyRect(Rect(0, 0, Width, Height), Strip->Canvas(),
                            Rect(Index * Width, 0, (Index + 1) * Width, Height));
}

void TScCustomGlyphButton::SelectGlyph(TBitmap& Bitmap) {
  ExtractGlyph(GlyphIndex(), Bitmap, cellHeight_, cellWidth_, useCustomGlyphs_ ? customGlyphs_.get() : glyphs_.get());
}

void TScCustomGlyphButton::DrawGlyph(TCanvas* C) {
  if (!C) C = Canvas();
  TBitmap glyph;
  SelectGlyph(glyph);
  const int w = cellWidth_, h = cellHeight_;
  // The alignment speaks of the caption, so taRightJustify puts the glyph at the left edge.
  const int x = alignment_ == taRightJustify ? 0 : Width() - w;
  const int y = AlignmentVertical() == avTop      ? 2
                : AlignmentVertical() == avCenter ? (Height() - h) / 2
                                                  : Height() - h - 2;
  const TRect cell = Rect(0, 0, w, h);
  TBitmap work(w, h);
  if (transparent_) {
    // The background already on C is fetched first, so that it shows through where the glyph has
    // the transparent colour.
    work.Canvas()->CopyRect(cell, C, Rect(x, y, x + w, y + h));
    Scgrafx::DrawTransparentBitmap(work.Canvas(), &glyph, cell, cell, transparentColor_);
  } else {
    work.Canvas()->Brush()->SetColor(Color());
    work.Canvas()->BrushCopy(cell, &glyph, cell, transparentColor_);
  }
  // BrushCopy replaces one key colour at a time, so the inside key needs a second pass into
  // another bitmap.
  TBitmap shown(w, h);
  shown.Canvas()->Brush()->SetColor(clWindow);
  shown.Canvas()->BrushCopy(cell, &work, cell, winMaskColor_);
  C->Draw(x, y, &shown);
}

void TScCustomGlyphButton::Paint() {
  // Everything is drawn off screen and copied over in one step, which avoids flicker.
  TBitmap image(Width(), Height());
  TCanvas* c = image.Canvas();
  c->SetFont(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  const TRect all = ClientRect();
  if (transparent_) Scgrafx::DrawParentImage(this, c);
  else c->FillRect(all);
  DrawGlyph(c);
  TRect r = all;
  InflateRect(r, -1, -1);
  // In a control 100 wide with 13-pixel cells the text range 1 to 99 becomes 18 to 99.
  if (alignment_ == taRightJustify) r.Left += cellWidth_ + 4;
  else r.Right -= cellWidth_ + 4;
  Draw3DText(c, r, DT_WORDBREAK | DT_EXPANDTABS);
  if (Focused() && !Caption().empty()) {
    InflateRect(r, 1, 1);
    c->Font()->SetColor(clBlack);
    c->DrawFocusRect(r);
  }
  Canvas()->CopyRect(all, c, all);
}

void TScCustomGlyphButton::KeyPress(char32_t& Key) {
  if (tabOnEnter_ && Key == U'\r') {
    // Enter is used up here, and the posted Tab key takes its place.
    Key = 0;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  TScCustomButton::KeyPress(Key);
}

// -------------------------------------------------------------- radio button

TScRadioButton::TScRadioButton(TComponent* AOwner) : TScCustomGlyphButton(AOwner, RadioButtonCells, RadioButtonStrip) {
  SetTabStop(false);
}

// checked_ is stored and the other buttons are cleared before Click runs, so an OnClick handler
// sees the finished choice. The nested SetChecked(false) calls return before the loop and before
// Click, so they stay silent and go no deeper.
void TScRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SetTabStop(v);
  Repaint();
  if (!v) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TScRadioButton*>(p->Controls(i)); other && other != this) other->SetChecked(false);
  }
  if (!Loading()) Click();
}

int TScRadioButton::GlyphIndex() const {
  if (!Enabled()) return rbcDisabled + (checked_ ? 1 : 0);
  return (pressed_ ? rbcPressed : 0) + (checked_ ? rbcChecked : rbcUnchecked);
}

void TScRadioButton::ChangeState() {
  if (!checked_) SetChecked(true);
}

void TScRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Set before the inherited handler, during which the focus may arrive: WM_SETFOCUS reads the
  // flag and leaves the checking to the release.
  mouseDown_ = true;
  TScCustomGlyphButton::MouseDown(Button, Shift, X, Y);
}

void TScRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TScCustomGlyphButton::MouseUp(Button, Shift, X, Y);
  mouseDown_ = false;
}

void TScRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      TScCustomGlyphButton::Dispatch(M);
      // By the mouse, the click checks it on release. The focus that only
      // comes back to it (its window active again after a box) is no new
      // focus: a choice the click refused and put back stays refused.
      if (!mouseDown_ && FocusArrival() != TFocusArrival::Returned) SetChecked(true);
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        M.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY:
      if (M.WParam == VK_DOWN && KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TScCustomGlyphButton::Dispatch(M);
}

// ----------------------------------------------------------------- check box

TScCustomCheckBox::TScCustomCheckBox(TComponent* AOwner) : TScCustomGlyphButton(AOwner, CheckBoxCells, CheckBoxStrip) {
  SetTabStop(true);
}

void TScCustomCheckBox::SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }

// The state is stored and painted before Click, so a handler reads the new value. Setting the same
// state again neither repaints nor clicks.
void TScCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Repaint();
  if (!Loading()) Click();
}

void TScCustomCheckBox::InitState(TCheckBoxState v) {
  state_ = v;
  Repaint();
}

void TScCustomCheckBox::ChangeState() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

int TScCustomCheckBox::GlyphIndex() const {
  // The variant's offset is added to the mark: pressed and grayed is 3 + 2 = 5. Disabled wins over
  // pressed.
  const int mark = state_ == cbChecked ? cbcChecked : state_ == cbGrayed ? cbcGrayed : cbcUnchecked;
  if (!Enabled()) return cbcDisabled + mark;
  return (pressed_ ? cbcPressed : 0) + mark;
}

// Escape lets a held Space go without a click. The box keeps its keys (and
// its exit) to itself: no OnKeyDown, OnKeyUp or OnExit.
void TScCustomCheckBox::KeyDown(WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) {
    spaceHeld_ = false;
    pressed_ = false;
    Repaint();
  } else if (Key == VK_SPACE) {
    spaceHeld_ = true;
    pressed_ = true;
    Repaint();
  }
}

void TScCustomCheckBox::KeyUp(WORD& Key, TShiftState) {
  if (Key != VK_SPACE) return;
  pressed_ = false;
  // After Escape spaceHeld_ is false, and letting Space go toggles nothing.
  if (spaceHeld_) {
    spaceHeld_ = false;
    ChangeState();
  }
  Repaint();
}

void TScCustomCheckBox::DoExit() {
  pressed_ = false;
  Repaint();
}

void TScCustomCheckBox::Dispatch(TMessage& M) {
  if (M.Msg == CM_DIALOGCHAR && IsAccel(static_cast<char32_t>(M.WParam), Caption()) && CanFocus()) {
    SetFocus();
    // SetFocus may not succeed, so the state changes only when the focus has really arrived.
    if (Focused()) ChangeState();
    Repaint();
    M.Result = 1;
    return;
  }
  TScCustomGlyphButton::Dispatch(M);
}

void TScCustomGlyphButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TScCustomButton::ActionChange(Sender, CheckDefaults);
  // With CheckDefaults set, a control that is already checked keeps its state. Otherwise it takes
  // the action's.
  if (auto* a = dynamic_cast<TAction*>(Sender))
    if (!CheckDefaults || !GetChecked()) SetChecked(a->Checked());
}
