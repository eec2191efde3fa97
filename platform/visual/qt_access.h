#pragma once
// How the layer's own files and the tests reach the Qt objects behind the
// public classes. The public headers name no Qt type; what needs the widget,
// the event or the image behind a control includes this header (platform/,
// sim/, bench/ and tests/ only).
#include <QEvent>
#include <QImage>
#include <QMargins>
#include <QWidget>

#include "platform/visual/controls.h"
#include "platform/visual/controls_host.h"

class TFindDialog;
class TMainMenu;
class TMenuItem;
class TQRPreview;

// A Qt event on its way through a control's event translation.
struct TNativeEvent {
  QEvent* Event = nullptr;
};

// The control's window, made on first use.
QWidget* WidgetOf(TWinControl* c);
// The backing image that custom-painted windows draw into (null before the
// first paint or for a wrapped native widget).
QImage* BackingImage(const TWinControl* c);
// Paints the window now and returns a copy of what it shows, children included.
QImage PaintToImage(TWinControl* c);
// The dock frame shown on the screen while a control is dragged to dock;
// empty when none shows.
QRect DockFrameGeometry();
// The frame a window manager draws round a top-level window (left, top,
// right, bottom): read from a window it frames, and asked of it for one not
// shown yet (wmframe.cpp). False where none tells: another platform, no
// window manager, or one that does not answer.
bool WindowManagerFrame(QWidget* w, QMargins& frame);

// ---- menus

class QAction;
class QMenu;

// The action that shows the item in its menu.
QAction* MenuAction(const TMenuItem* item);
// The submenu that shows the item's children (made on first use).
QMenu* SubMenuOf(TMenuItem* item);
// The bar that shows a main menu (the window places it above its client area).
QWidget* MenuBarOf(TMainMenu* menu);

// ---- dialogs and reports

class QPrinter;

// The find dialog's box, once shown (null before).
QWidget* FindDialogBox(const TFindDialog* d);
// The printer that the print dialogs set up and the printing code prints on.
QPrinter* DialogPrinter();
// The preview's window.
QWidget* WidgetOf(const TQRPreview* p);
