#pragma once
// A window about to be shown (a modal form, a message box) goes above the
// window that is modal now, so that the operator sees it (platform use only).
#include <QWidget>

// Does nothing for a visible window, the modal one itself, or one that is
// no top-level window.
void PlaceAboveModalWindow(QWidget* w);
