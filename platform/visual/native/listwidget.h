#pragma once
// A list box's native widget: owner-drawn and tabbed items through the
// control (platform use only).
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/visual/controls_host.h"
#include "platform/visual/graphics_qt.h"
#include "platform/visual/stdctrls.h"

// Hands each item of an owner-drawn or tabbed list to the control: its
// height asked with CN_MEASUREITEM, its picture drawn with CN_DRAWITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
  OwnerDrawDelegate(TCustomListBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    TDrawItemStruct dis;
    dis.itemID = static_cast<UINT>(index.row());
    if (opt.state & QStyle::State_Selected) dis.itemState |= ODS_SELECTED;
    if (opt.state & QStyle::State_HasFocus) dis.itemState |= ODS_FOCUS;
    if (!(opt.state & QStyle::State_Enabled)) dis.itemState |= ODS_DISABLED;
    QRect r = opt.rect;
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    // The canvas draws on the item's picture only while the item paints.
    TCanvas* canvas = box_->Canvas();
    CanvasAccess::Attach(*canvas, &img);
    dis.Canvas = canvas;
    dis.rcItem = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    if (index.row() < box_->Items()->Count()) dis.itemData = box_->Items()->GetObject(index.row());
    Guarded(box_, [&] { box_->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)); });
    CanvasAccess::Attach(*canvas, nullptr);
    p->drawImage(r.topLeft(), img);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    TMeasureItemStruct mis;
    mis.itemID = static_cast<UINT>(index.row());
    mis.itemHeight = static_cast<UINT>(box_->ItemHeight());
    mis.itemWidth = static_cast<UINT>(std::max(opt.rect.width(), 0));
    if (box_->Style() == lbOwnerDrawVariable) {
      if (index.row() < box_->Items()->Count()) mis.itemData = box_->Items()->GetObject(index.row());
      Guarded(box_, [&] { box_->Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)); });
    }
    // The horizontal extent is the width the list scrolls over.
    return QSize(std::max(static_cast<int>(mis.itemWidth), box_->HorizontalExtent()),
                 static_cast<int>(std::max<UINT>(1, mis.itemHeight)));
  }

private:
  TCustomListBox* box_;
};

// The list box's own list widget, made on first use.
QListWidget* ListWidgetOf(const TCustomListBox* c);
