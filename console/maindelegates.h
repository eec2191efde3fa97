#pragma once
// The delegate editor joined to the main window: its menu item's check
// mark, the seat snapshot it rebuilds, and the main window's commands that
// show, hide and reload it.

// Fills the editor's links and the main window's links to the editor; run
// before the editor is made.
void PlugDelegateEditor();
// The editor made, in its place in the start order.
void CreateDelegateEditor();
void FreeDelegateEditor();
