#include "platform/visual/combodraw.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/visual/qt_access.h"
#include "platform/visual/graphics_qt.h"

namespace {
class ComboDrawDelegate : public QStyledItemDelegate {
public:
  ComboDrawDelegate(TCustomComboBox* combo, TComboItemDraw draw, TComboItemHeight height, QObject* parent)
      : QStyledItemDelegate(parent), combo_(combo), draw_(std::move(draw)), height_(std::move(height)) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    TOwnerDrawState state;
    if (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state.Include(odSelected);
    if (opt.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(opt.state & QStyle::State_Enabled)) state.Include(odDisabled);
    const QRect r = opt.rect;
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    const TRect R = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    Guarded(combo_, [&] {
      CanvasAccess::Attach(canvas_, &img);
      struct Detach {
        TCanvas& c;
        ~Detach() { CanvasAccess::Attach(c, nullptr); }
      } detach{canvas_};
      canvas_.SelectClipRegion(nullptr);
      canvas_.SetViewportOrg(Point(-R.Left, -R.Top));
      canvas_.SetFont(*combo_->Font());
      canvas_.Brush()->SetStyle(bsSolid);
      canvas_.Brush()->SetColor(state.Contains(odSelected) ? clHighlight : combo_->Color());
      canvas_.Font()->SetColor(state.Contains(odSelected) ? clHighlightText : combo_->Font()->Color());
      draw_(&canvas_, index.row(), R, state);
    });
    p->drawImage(r.topLeft(), img);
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
}  // namespace

void SetComboItemDrawing(TCustomComboBox* Combo, TComboItemDraw Draw, TComboItemHeight Height) {
  Combo->HandleNeeded();
  auto* c = static_cast<QComboBox*>(WidgetOf(Combo));
  QAbstractItemView* view = c->view();
  QAbstractItemDelegate* old = view->itemDelegate();
  view->setItemDelegate(new ComboDrawDelegate(Combo, std::move(Draw), std::move(Height), view));
  if (old && old->parent() == view && dynamic_cast<ComboDrawDelegate*>(old)) old->deleteLater();
}
