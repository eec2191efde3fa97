/*
 * Joins the database manager to the main window through the shared ManageDatabaseLinks, filled
 * with pointers and callbacks into the given TMainForm, which must therefore outlive their use.
 * Name prompts reach the manager as a TNamePrompt that forwards to a text-input form it owns. The
 * modal window link is chained, so a request for the manager is answered here and other windows go
 * to the earlier handler.
 */
#include "console/mainmanage.h"

#include "console/InputString.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "database/ManageDatabase.h"

namespace {

class InputStringPrompt : public TNamePrompt {
public:
  InputStringPrompt(const String& prompt, const String& ok, const String& cancel)
      : form_(std::make_unique<TInputStringForm>(nullptr)) {
    form_->SetPrompt(prompt);
    form_->SetOKCaption(ok);
    form_->SetCancelCaption(cancel);
  }
  void SetText(const String& text) override { form_->SetText(text); }
  int ShowModal() override { return form_->ShowModal(); }
  String GetText() const override { return form_->GetText(); }

private:
  std::unique_ptr<TInputStringForm> form_;
};

}  // namespace

std::unique_ptr<TNamePrompt> NewInputStringPrompt(const String& prompt, const String& ok,
                                                  const String& cancel) {
  return std::make_unique<InputStringPrompt>(prompt, ok, cancel);
}

void PlugDatabaseManager(TMainForm& main) {
  TManageDatabaseLinks& l = ManageDatabaseLinks();
  TMainForm* form = &main;
  l.Folders = &main.Folders();
  l.FileOperation = main.UtFileOperation.get();
  l.SetSelectedDatabaseIndex = [form](int index) { form->SelectedDatabaseIndex = index; };
  l.SetDatabasePath = [form](const String& path) { form->DatabasePath = path; };
  l.MessageBox = [](const String& text, int icon, int buttons, int defaultButton) {
    return ShowMainMessage(text, icon, buttons, defaultButton);
  };
  l.NewNamePrompt = NewInputStringPrompt;
  l.SplashStep = [] { AdvanceStartupProgress(); };
  // The other modal windows stay with whoever showed them before.
  OtherWindowLinks& links = OtherWindows();
  // The earlier handler is copied into the closure before the assignment replaces it; a handler
  // assigned later without such chaining would cut the manager off.
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w == OtherWindow::DatabaseManager) {
      if (ManageDatabaseForm) ManageDatabaseForm->ShowModal();
      return;
    }
    if (previous) previous(w);
  };
}
