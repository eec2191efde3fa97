/*
 * Connects the delegate editor and the main window through shared sets of callbacks, one used by
 * the editor and one by the main window. The callbacks look the windows up when they run, so the
 * links can be filled before either window exists. Plugging comes first, then creation; freeing
 * clears the pointer that the callbacks test.
 */
#include "console/maindelegates.h"

#include "console/main.h"
#include "console/mainwindows.h"
#include "database/DataModule1.h"
#include "database/EditDatabase.h"
#include "platform/visual/menus.h"

void PlugDelegateEditor() {
  TEditDelegateLinks& l = EditDelegateLinks();
  l.SetMenuChecked = [](bool checked) {
    if (MainForm) MainForm->EditDelegateListMenu->SetChecked(checked);
  };
  // Names, weights and speaking times feed the snapshot.
  l.RebuildSeatInfo = [] {
    if (OtherWindows().RebuildSeatInfo) OtherWindows().RebuildSeatInfo();
    else if (DM1 && DM1->SeatingTable->Active()) SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);
  };
  // The main window reaches the editor; other windows stay with the links
  // that were there.
  OtherWindowLinks& o = OtherWindows();
  // The capture copies the old handler before the assignment replaces it, so requests for other
  // windows still travel down the chain.
  o.SetShown = [previous = o.SetShown](OtherWindow w, bool show) {
    if (w != OtherWindow::DelegateEditor) {
      if (previous) previous(w, show);
      return;
    }
    if (EditDelegateForm) show ? EditDelegateForm->Show() : EditDelegateForm->Hide();
  };
  o.Form = [previous = o.Form](OtherWindow w) -> TCustomForm* {
    if (w == OtherWindow::DelegateEditor) return EditDelegateForm;
    return previous ? previous(w) : nullptr;
  };
  o.ReloadEditorColumns = [previous = o.ReloadEditorColumns] {
    if (EditDelegateForm) EditDelegateForm->ReloadEditorColumns();
    if (previous) previous();
  };
}

void CreateDelegateEditor() { Application->CreateForm(EditDelegateForm); }

void FreeDelegateEditor() {
  delete EditDelegateForm;
  EditDelegateForm = nullptr;
}
