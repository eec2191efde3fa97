#pragma once
// A combo box's native widget and its edit part's roads of text (platform
// use only).
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "platform/visual/native/textroads.h"
#include "platform/visual/qt_access.h"
#include "platform/visual/stdctrls.h"

// A combo box that tells when its list drops down, whoever opens it, and
// when it closes. The toolkit closes the list before it makes the choice
// that closed it; the close is told once the choice is the box's, so a
// control reads the chosen item then, and a close without a choice is a
// cancel first.
class DropComboBox : public QComboBox {
public:
  std::function<void()> OnDrop;
  std::function<void(bool Chosen)> OnCloseUp;
  bool Chosen = false;  // an item was chosen since the list closed
  void showPopup() override {
    if (OnDrop) OnDrop();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    bool was = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (!was || !OnCloseUp) return;
    Chosen = false;
    QTimer::singleShot(0, this, [this] {
      if (OnCloseUp) OnCloseUp(Chosen);
      Chosen = false;
    });
  }
};

// The combo box's own widget, made on first use.
DropComboBox* ComboBoxOf(const TCustomComboBox* c);

// The edit part's own mouse presses become messages for ComboWndProc. (Its
// keys come through the combo's window, which has the focus for it.)
class ComboEditFilter : public QObject {
public:
  ComboEditFilter(TCustomComboBox* combo, QObject* parent) : QObject(parent), combo_(combo) {}

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit || !combo_->HandleAllocated()) return false;
    if (OtherRoad(edit, e)) return true;
    if (e->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton) return false;
    TMessage m;
    m.Msg = WM_LBUTTONDOWN;
    m.WParam = MK_LBUTTON;
    m.LParam = MakeLParam(static_cast<int>(me->position().x()), static_cast<int>(me->position().y()));
    TNativeEvent native{e};
    combo_->editEvent_ = &native;
    Guarded(combo_, [&] { combo_->ComboWndProc(m, reinterpret_cast<HWND>(edit)); });
    combo_->editEvent_ = nullptr;
    return true;
  }

private:
  // The edit part's roads for text besides typed keys go through the combo
  // box's messages, as the edit's and the memo's do.
  bool OtherRoad(QLineEdit* edit, QEvent* e) {
    auto place = [](QLineEdit* w, QPoint p) { w->setCursorPosition(w->cursorPositionAt(p)); };
    using Roads = native_roads::Roads<QLineEdit, decltype(place)>;
    QWidget* host = WidgetOf(combo_);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
      case QEvent::MouseButtonRelease:
        return Roads::MiddleRelease(edit, static_cast<QMouseEvent*>(e), place, host);
      case QEvent::Drop:
        return Roads::Drop(edit, static_cast<QDropEvent*>(e), place, host);
      case QEvent::InputMethod:
        Roads::InputMethod(edit, static_cast<QInputMethodEvent*>(e),
                           [edit](QInputMethodEvent* r) { static_cast<QObject*>(edit)->event(r); }, host);
        return true;
      case QEvent::ContextMenu: {
        QMenu* menu = edit->createStandardContextMenu();
        native_roads::RouteEditMenu(menu, host);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
      }
      default:
        return false;
    }
  }
  TCustomComboBox* combo_;
};
