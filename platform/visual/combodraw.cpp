#include "platform/visual/combodraw.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include "platform/visual/native/combobox.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/graphics_qt.h"

namespace {

// Runs the control's drawing of one item on a picture of R (control or list
// coordinates) and puts the picture at R. The closed box's field gets the
// focus rectangle after the drawing, and only its colour when Index is -1.
void PaintOwnerDrawn(TCustomComboBox* combo, TCanvas& canvas, QPainter* p, const QRect& r, int index,
                     TOwnerDrawState state, const TComboItemDraw& draw) {
  if (r.isEmpty()) return;
  // What the control leaves undrawn shows the box's own colour.
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(ColorToQColor(combo->Color()));
  const TRect R = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  const bool face = state.Contains(odComboBoxEdit);
  Guarded(combo, [&] {
    CanvasAccess::Attach(canvas, &img);
    struct Detach {
      TCanvas& c;
      ~Detach() { CanvasAccess::Attach(c, nullptr); }
    } detach{canvas};
    canvas.SelectClipRegion(nullptr);
    canvas.SetViewportOrg(Point(-R.Left, -R.Top));
    canvas.SetFont(*combo->Font());
    canvas.Brush()->SetStyle(bsSolid);
    const bool selected = state.Contains(odSelected) && index >= 0;
    canvas.Brush()->SetColor(selected ? clHighlight : combo->Color());
    canvas.Font()->SetColor(selected ? clHighlightText : combo->Font()->Color());
    if (index >= 0)
      draw(&canvas, index, R, state);
    else
      canvas.FillRect(R);
    if (face && state.Contains(odFocused)) canvas.DrawFocusRect(R);
  });
  p->drawImage(r.topLeft(), img);
}

class ComboDrawDelegate : public QStyledItemDelegate {
public:
  ComboDrawDelegate(TCustomComboBox* combo, TComboItemDraw draw, TComboItemHeight height, QObject* parent)
      : QStyledItemDelegate(parent), combo_(combo), draw_(std::move(draw)), height_(std::move(height)) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    TOwnerDrawState state;
    if (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state.Include(odSelected);
    if (opt.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(opt.state & QStyle::State_Enabled)) state.Include(odDisabled);
    PaintOwnerDrawn(combo_, canvas_, p, opt.rect, index.row(), state, draw_);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    int h = 16;
    Guarded(combo_, [&] { h = height_(index.row()); });
    return QSize(opt.rect.width(), h);
  }

private:
  TCustomComboBox* combo_;
  TComboItemDraw draw_;
  TComboItemHeight height_;
  mutable TCanvas canvas_;
};

// The combo box's own style with its field's label left to the control: the
// box still draws its frame and button as before.
class ComboFaceStyle : public QProxyStyle {
public:
  explicit ComboFaceStyle(TCustomComboBox* combo)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), combo_(combo) {}

  TComboItemDraw ItemDraw;
  TComboItemDraw FaceDraw;

  void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    if (el == CE_ComboBoxLabel) {
      const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
      const TComboItemDraw& draw = Drawing();
      if (cb && !cb->editable && draw) {
        PaintFace(*cb, p, w, draw);
        return;
      }
    }
    QProxyStyle::drawControl(el, opt, p, w);
  }

private:
  const TComboItemDraw& Drawing() const {
    if (FaceDraw) return FaceDraw;
    static const TComboItemDraw none;
    const TComboBoxStyle s = combo_->Style();
    return s == csOwnerDrawFixed || s == csOwnerDrawVariable ? ItemDraw : none;
  }

  void PaintFace(const QStyleOptionComboBox& cb, QPainter* p, const QWidget* w, const TComboItemDraw& draw) const {
    // A box whose frame the layer draws around it has none of its own, and
    // its field would start at the corner, the text touching the frame: the
    // field keeps the margins it has in a framed box.
    QStyleOptionComboBox framed = cb;
    framed.frame = true;
    const QRect r = subControlRect(CC_ComboBox, &framed, SC_ComboBoxEditField, w);
    TOwnerDrawState state;
    state.Include(odComboBoxEdit);
    // A focused closed box shows its item selected, as the list does.
    if (cb.state & State_HasFocus) {
      state.Include(odSelected);
      state.Include(odFocused);
    }
    if (!(cb.state & State_Enabled)) state.Include(odDisabled);
    p->save();
    p->setClipRect(r);
    PaintOwnerDrawn(combo_, canvas_, p, r, combo_->ItemIndex(), state, draw);
    p->restore();
  }

  TCustomComboBox* combo_;
  mutable TCanvas canvas_;
};

// The box's face style, made on first use; it lives as long as the window.
ComboFaceStyle* FaceStyleOf(TCustomComboBox* combo) {
  combo->HandleNeeded();
  auto* c = ComboBoxOf(combo);
  if (auto* s = dynamic_cast<ComboFaceStyle*>(c->style())) return s;
  auto* s = new ComboFaceStyle(combo);
  s->setParent(c);
  c->setStyle(s);
  return s;
}

}  // namespace

void SetComboItemDrawing(TCustomComboBox* Combo, TComboItemDraw Draw, TComboItemHeight Height) {
  Combo->HandleNeeded();
  auto* c = ComboBoxOf(Combo);
  QAbstractItemView* view = c->view();
  QAbstractItemDelegate* old = view->itemDelegate();
  view->setItemDelegate(new ComboDrawDelegate(Combo, Draw, std::move(Height), view));
  if (old && old->parent() == view && dynamic_cast<ComboDrawDelegate*>(old)) old->deleteLater();
  FaceStyleOf(Combo)->ItemDraw = std::move(Draw);
  Combo->Invalidate();
}

void SetComboFaceDrawing(TCustomComboBox* Combo, TComboItemDraw Draw) {
  FaceStyleOf(Combo)->FaceDraw = std::move(Draw);
  Combo->Invalidate();
}
