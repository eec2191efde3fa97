/*
 * Draws up to four border lines round a held edit and fits the edit between them. A setter that
 * really changes a side calls its OnChange, which the container has bound to BorderChanged, and
 * that runs PaintBorders at once; normal painting takes the same route. PaintBorders therefore
 * both lays out and draws, and the layout half also works before a window handle exists.
 */
#include "controls/ec/ecbordr.h"

#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

void TEcBorder::Changed() {
  if (OnChange) OnChange(this);
}

void TEcBorder::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Changed();
}

void TEcBorder::SetBorderStyle(TEcBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  Changed();
}

void TEcBorder::SetPenColor(TColor Value) {
  if (Value == penColor_) return;
  penColor_ = Value;
  Changed();
}

void TEcBorder::SetPenStyle(TPenStyle Value) {
  if (Value == penStyle_) return;
  penStyle_ = Value;
  Changed();
}

// Zero and negative widths are dropped so that PaintBorders can subtract and halve the width
// without checking it.
void TEcBorder::SetPenWidth(int Value) {
  if (Value <= 0 || Value == penWidth_) return;
  penWidth_ = Value;
  Changed();
}

// Restores the values of the field initialisers but leaves the border style alone. Disabling comes
// first, so the repaints set off by the later setters no longer draw this side.
void TEcBorder::SetDefaults() {
  SetEnabled(false);
  SetPenColor(clBlack);
  SetPenStyle(psSolid);
  SetPenWidth(2);
}

// Each setter that changes something notifies separately, so one call can cause up to four
// repaints. The target keeps its own OnChange.
void TEcBorder::Assign(const TEcBorder& Source) {
  SetEnabled(Source.Enabled());
  SetPenColor(Source.PenColor());
  SetPenStyle(Source.PenStyle());
  SetPenWidth(Source.PenWidth());
}

// The pen settings stay on the canvas afterwards, so whoever draws next must set its own.
void TEcBorder::DrawLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) const {
  if (!enabled_) return;
  Canvas->Pen()->SetColor(penColor_);
  Canvas->Pen()->SetWidth(penWidth_);
  Canvas->Pen()->SetStyle(penStyle_);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

void TEcBorders::Assign(const TEcBorders& Source) {
  left_.Assign(Source.left_);
  right_.Assign(Source.right_);
  top_.Assign(Source.top_);
  bottom_.Assign(Source.bottom_);
}

// Passing nullptr detaches all four sides at once, as the container's destructor does.
void TEcBorders::SetOnChange(const TNotifyEvent& Handler) {
  left_.OnChange = right_.OnChange = top_.OnChange = bottom_.OnChange = Handler;
}

// Under any other kind of parent the cast gives null and the click does nothing.
void TEcBorderEdButton::Click() {
  if (auto* parent = dynamic_cast<TEcBorderParent*>(Parent())) parent->PopupOpen();
}

// ---- TEcBorderParent

TEcBorderParent::TEcBorderParent(TComponent* AOwner) : TEcCustomControl(AOwner) {
  // An owner that is a windowed control also becomes the parent; otherwise the caller has to set
  // one.
  if (auto* parent = dynamic_cast<TWinControl*>(AOwner)) SetParent(parent);
  SetBounds(Left(), Top(), 121, FixedHeight);
  ControlStyle.Exclude(csSetCaption);
  SetParentColor(true);
  borders_.SetOnChange([this](TObject*) { BorderChanged(); });
}

// The handler captures this, so it is dropped before the borders and the base class are torn down.
TEcBorderParent::~TEcBorderParent() { borders_.SetOnChange(nullptr); }

void TEcBorderParent::Notification(TComponent* AComponent, TOperation Operation) {
  TEcCustomControl::Notification(AComponent, Operation);
  // Without this the layout and the focus code would go on using a destroyed edit; both test for
  // null.
  if (Operation == opRemove && AComponent == edit_) edit_ = nullptr;
}

void TEcBorderParent::PaintBorders() {
  // Undoes any other height the control was given, before the sizes below are read.
  if (Height() != FixedHeight) SetBounds(Left(), Top(), Width(), FixedHeight);
  const TEcBorder& l = borders_.Left();
  const TEcBorder& r = borders_.Right();
  const TEcBorder& t = borders_.Top();
  const TEcBorder& b = borders_.Bottom();
  const int w = Width(), h = Height();
  if (edit_) {
    int width = w;
    // With a left pen of 2, a right pen of 3 and a width of 121, k is 5 and the edit gets 116
    // pixels starting at x = 2. When just the right side is on, the button allowance takes the
    // place of the left pen.
    if (l.Enabled() || r.Enabled()) {
      int k = l.Enabled() ? l.PenWidth() : (showButton_ ? buttonAllowance_ : 0);
      if (r.Enabled()) k += r.PenWidth();
      width = w - k;
    }
    const int height = h - (t.Enabled() ? t.PenWidth() : 0) - (b.Enabled() ? b.PenWidth() : 0);
    edit_->SetBounds(l.Enabled() ? l.PenWidth() : 0, t.Enabled() ? t.PenWidth() : 0, width, height);
  }
  if (!HandleAllocated()) return;
  TCanvas* c = Canvas();
  auto line = [c](const TEcBorder& side, int x1, int y1, int x2, int y2) { side.DrawLine(c, x1, y1, x2, y2); };
  // A wide pen is centred on its coordinates, so the line moves in by half its width to stay
  // inside the control.
  if (l.Enabled()) {
    const int half = l.PenWidth() / 2;
    line(l, half, 0, half, h);
  }
  if (t.Enabled()) {
    const int half = t.PenWidth() / 2;
    line(t, 0, half, w, half);
  }
  if (r.Enabled()) {
    const int half = r.PenWidth() / 2;
    // For w = 121 a pen of 3 gives x = 119 and covers 118 to 120, while a pen of 2 gives x = 120
    // and covers 119 and 120.
    const int x = r.PenWidth() % 2 ? w - half - 1 : w - half;
    line(r, x, 0, x, h);
  }
  if (b.Enabled()) {
    const int half = b.PenWidth() / 2;
    if (b.PenWidth() % 2)
      line(b, 0, h - half - 1, w, h - half - 1);
    else
      line(b, 0, h - half, w - half, h - half);
  }
  // The edit is redrawn because its bounds may have changed and the lines were painted outside its
  // own paint cycle.
  if (edit_) edit_->Invalidate();
}

void TEcBorderParent::Dispatch(TMessage& M) {
  if (M.Msg == WM_SETFOCUS) {
    TEcCustomControl::Dispatch(M);
    // The container hands the focus on once the base class has dealt with the message, so tabbing
    // to it lands in the edit.
    if (edit_ && edit_->CanFocus()) edit_->SetFocus();
    return;
  }
  TEcCustomControl::Dispatch(M);
}

namespace {
const TNames& PenStyleNames() {
  static const TNames names{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
  return names;
}
}  // namespace

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcBordr() {
  // The pen settings are stored just while the side is enabled. The defaults given here equal the
  // field initialisers of TEcBorder and should be changed together with them.
  const TRegisterClass<TEcBorder, void> regBorder("TEcBorder", {
      Bool("Enabled", &TEcBorder::Enabled, &TEcBorder::SetEnabled, false),
      Enum("BorderStyle", &TEcBorder::BorderStyle, &TEcBorder::SetBorderStyle, TNames{"bpsSolid"})
          .StoredWhen(&TEcBorder::Enabled),
      Colour("PenColor", &TEcBorder::PenColor, &TEcBorder::SetPenColor, clBlack).StoredWhen(&TEcBorder::Enabled),
      Enum("PenStyle", &TEcBorder::PenStyle, &TEcBorder::SetPenStyle, PenStyleNames())
          .StoredWhen(&TEcBorder::Enabled),
      Int("PenWidth", &TEcBorder::PenWidth, &TEcBorder::SetPenWidth, 2).StoredWhen(&TEcBorder::Enabled),
  });

  const TRegisterClass<TEcBorders, void> regBorders("TEcBorders", {
      Object("LeftBorder", &TEcBorders::LeftBorder),
      Object("RightBorder", &TEcBorders::RightBorder),
      Object("TopBorder", &TEcBorders::TopBorder),
      Object("BottomBorder", &TEcBorders::BottomBorder),
  });
}
