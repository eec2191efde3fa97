#pragma once
// A tool window that belongs to another window: it stays above it, and it
// stays usable while that window runs modally (as a window made during a
// modal loop for the modal window's own use does in the class library).
// Free the tool window before the window it belongs to.
class TCustomForm;

// Null: the tool window stands on its own again.
void SetPopupParent(TCustomForm* form, TCustomForm* parent);
