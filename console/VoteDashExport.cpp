// The vote window's exports: the result saved where the operator chooses in
// the type chosen, or as RTF automatically after a finished vote under a name
// made of the matter and the vote's number; and what the vote reports read
// of the finished vote.
#include "console/VoteDash.h"

#include <filesystem>
#include <memory>

#include "console/ConferenceDash.h"
#include "console/VoteDashParts.h"
#include "console/main.h"
#include "database/QRFrame.h"
#include "database/QRVote.h"
#include "engine/confcont.h"
#include "platform/runtime/strings.h"

using namespace votedash;

// Writes a vote's report to a file, either through the save dialog or automatically as RTF, and
// supplies the values the reports show. The two automatic menu items keep their setting in their
// check marks. For an automatic export ResultFileName gives the stem, AutomaticExportFile adds the
// folder and finds a free name, and ExportAutomatically builds the report and writes it. The
// callback set by PlugVoteReports collects its values at each call, so a report sees the state of
// that moment.
void TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick(TObject*) {
  TMenuItem* m = ExportShortVoteResultAsRTFAutomaticallyPopupMenu;
  m->SetChecked(!m->Checked());
}
void TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick(TObject*) {
  TMenuItem* m = ExportLongVoteResultAsRTFAutomaticallyPopupMenu;
  m->SetChecked(!m->Checked());
}

// Keeps the default extension in step with the chosen filter, whose index counts from 1. The order
// must match the Filter string and the switch in the export handler below.
void TVoteDashForm::SaveDialogTypeChange(TObject*) {
  switch (SaveDialog->FilterIndex) {
    case 1: SaveDialog->DefaultExt = "RTF"; break;
    case 2: SaveDialog->DefaultExt = "CSV"; break;
    case 3: SaveDialog->DefaultExt = "XLSX"; break;
    default: break;
  }
}

void TVoteDashForm::ExportShortVoteResultPopupMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TComponent*>(Sender);
  // One handler serves both menu items: Tag 2 means the full report, and any other sender, null
  // included, the short one.
  const bool full = item && item->Tag == 2;
  SaveDialog->Title = LoadStr(StrExportTitle);
  SaveDialog->Filter = ExportFilter(rfRTF) + "|" + ExportFilter(rfCSV) + "|" + ExportFilter(rfXLS);
  SaveDialog->DefaultExt = "RTF";
  SaveDialog->FilterIndex = 1;
  auto exportTo = [this](TQuickRep* report, const String& file) {
    auto* r = static_cast<TVoteQuickReport*>(report);
    switch (SaveDialog->FilterIndex) {
      case 2: return r->ExportToCSV(file);
      case 3: return r->ExportToXLS(file);
      default: return r->ExportToRTF(file);
    }
  };
  if (ExportReportJob(ReportJob(full), *SaveDialog, LoadStr(StrExportTitle), rfRTF, exportTo, true))
    ResultExported = true;
}

String TVoteDashForm::ResultFileName(bool full) const {
  String base = ConferenceDashForm ? ConferenceDashForm->MatterEdit->Text() : String();
  if (base.empty()) base = "Vorlan Control";
  // Matter "Budget" and counter 7 give "Budget - Full_7" for the full result.
  return base + (full ? " - Full_" : " - Short_") + IntToStr(MainForm ? MainForm->VoteCounter : 0);
}

String TVoteDashForm::AutomaticExportFile(bool full) const {
  String folder = ReportExportFolder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const String stem = ResultFileName(full);
  // A result of an earlier conference with the same matter and number stays:
  // the next free name is taken.
  for (int n = 1;; ++n) {
    String name = stem + (n == 1 ? String() : "(" + IntToStr(n) + ")") + ".rtf";
    // Cleaned before the folder is joined, so the folder's separators stay and the name tested is
    // the name written.
    SanitizeFileName(name);
    const String path = folder + name;
    std::error_code ec;
    // If the test itself fails, exists returns false and the loop ends; the export then meets the
    // error.
    if (!std::filesystem::exists(std::filesystem::path(path), ec)) return path;
  }
}

bool TVoteDashForm::ExportAutomatically(bool full) {
  const String file = AutomaticExportFile(full);
  std::unique_ptr<TQuickRep> report(CreateReport(full, Owner()));
  TReportServices& s = ReportServices();
  s.ShowPrintProgress(this, report.get());
  const bool ok = static_cast<TVoteQuickReport*>(report.get())->ExportToRTF(file);
  // Copied now, because the report is destroyed before the message is shown.
  const String error = ok ? String() : report->LastError();
  s.FreePrintProgress();
  report.reset();
  if (!ok) ShowMainMessage(Format(LoadStr(StrAutoExportFailed).c_str(), file.c_str(), error.c_str()), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  return ok;
}

// ---------------------------------------------------------------- the reports' source

void PlugVoteReports() {
  // A missing window or controller leaves its values at their defaults.
  VoteReportSource().Values = [] {
    TVoteReportValues v;
    if (ConferenceDashForm) v.Matter = ConferenceDashForm->MatterEdit->Text();
    if (VoteDashForm) {
      v.YesDescription = VoteDashForm->YesVoteDescriptionEdit->Text();
      v.NoDescription = VoteDashForm->NoVoteDescriptionEdit->Text();
    }
    if (MainForm) {
      v.VoteCounter = MainForm->VoteCounter;
      v.NonVotingVotersAreAbsent = MainForm->NonVotingVotersAreAbsent;
    }
    if (ConfController) {
      vote_tally t;
      ConfController->GetVoteTally(t);
      v.YesWeight = t.YesWeight;
      v.NoWeight = t.NoWeight;
      v.AbstainWeight = t.AbstainWeight;
      v.NotVoted = t.NotVoted;
      v.YesText = ConfController->VoteText[3];
      v.NoText = ConfController->VoteText[1];
    }
    v.WholeWeights = SeatInfo().WholeVoteWeights.load();
    v.AbsentVoters = SeatInfo().SeatInfo()->AbsentVoterCount;
    return v;
  };
}
