/*
 * Runs the print and export jobs of the reports and holds the services they share. Dialogs,
 * progress window, error messages and settings are reached through the replaceable functions in
 * ReportServices, whose defaults work without any window. A job asks the user first, then creates
 * the report, runs it inside a progress scope, frees it and only then reports an error. The export
 * folder is remembered in the settings between jobs.
 */
#include "database/QRFrame.h"

#include <cstdio>
#include <filesystem>

#include "database/DataModule1.h"
#include "engine/regstri.h"
#include "platform/data/db.h"
#include "platform/visual/dialogs.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/visual/printers.h"
#include "platform/os/registry.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/strings.h"

namespace {

// The settings key, opened for one read or write: the store behind it is the
// process's one, shared with the settings registry of the program.
String ReadSettingString(const String& name, const String& def) {
  // A value that is missing or not a string is replaced by the default, so the setting exists from
  // the first read on. A failed write is ignored, as the caller gets the default either way.
  TRegistry reg;
  if (!reg.OpenKey(regstri::SettingsKey, true)) return def;
  if (reg.GetDataType(name) == rdString) return reg.ReadString(name);
  try {
    reg.WriteString(name, def);
  } catch (const ERegistryException&) {
  }
  return def;
}

void WriteSettingString(const String& name, const String& value) {
  TRegistry reg;
  if (!reg.OpenKey(regstri::SettingsKey, true)) return;
  try {
    reg.WriteString(name, value);
  } catch (const ERegistryException&) {
  }
}

String DocumentsFolder() {
  // The second folder is asked for only when the first gives nothing. The result ends in a slash,
  // unless both are empty: then it stays empty and does not turn into the root folder.
  String docs = SpecialFolderPath(0x05);
  if (docs.empty()) docs = SpecialFolderPath(0x10);
  if (!docs.empty() && docs.back() != '/') docs += '/';
  return docs;
}

// Sets every service the code below calls, so callers need no test for an empty function; a
// replacement must be callable too. The progress services do nothing by default.
TReportServices ReportFrameMakeDefaults() {
  TReportServices s;
  s.ReportHeader = [] { return ReadSettingString(regstri::ReportHeader, ""); };
  s.ShowError = [](const String& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  s.RunPrintDialog = [] {
    TPrintDialog dialog;
    return ExecuteReportPrintDialog(dialog);
  };
  s.RunSaveDialog = [](TSaveDialog& dialog) { return dialog.Execute(); };
  s.ShowPrintProgress = [](TComponent*, TQuickRep*) {};
  s.FreePrintProgress = [] {};
  s.RefreshPrintProgress = [] {};
  s.Wait = [](DWORD ms) { Sleep(ms); };
  s.ReadExportDir = [] { return ReadSettingString(regstri::ReportExportDir, DocumentsFolder()); };
  s.WriteExportDir = [](const String& folder) { WriteSettingString(regstri::ReportExportDir, folder); };
  return s;
}

// The reports' descriptions name the data module's tables as "DM1.<table>".
void EnsureDataModuleLookup() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Tests DM1 at each lookup, so registering before the data module exists does no harm.
    RegisterFindGlobalComponent([](const String& name) -> TComponent* {
      return DM1 && SameText(name, DM1->Name()) ? DM1 : nullptr;
    });
  });
}

// The name of the report whose print dialog runs, for the file it proposes.
String g_printFileName;

// Frees the progress window however the job ends.
struct ProgressScope {
  explicit ProgressScope(TComponent* window, TQuickRep* report) {
    ReportServices().ShowPrintProgress(window, report);
  }
  ~ProgressScope() { ReportServices().FreePrintProgress(); }
};

}  // namespace

TReportServices& ReportServices() {
  // The defaults are made on the first call and later replacements stay in place. Report
  // constructors also call this function just to have the DM1 lookup registered before they read
  // their description.
  static TReportServices services = ReportFrameMakeDefaults();
  EnsureDataModuleLookup();
  return services;
}

String ReportTitleText(const String& titleText) {
  String app = Application ? Application->Title() : String();
  return app + " - " + titleText;
}

void SetReportTitleAndHeader(TQuickRep* report, TQRLabel* header, const String& titleText) {
  report->ReportTitle = ReportTitleText(titleText);
  String head = ReportServices().ReportHeader();
  // With the header "Spring meeting" and the title "Delegates" the label reads "Spring meeting -
  // Delegates"; with no header it reads "Delegates".
  header->SetCaption(head.empty() ? titleText : head + " - " + titleText);
}

// A caption at 10 with width 50 and gap 8 puts the value at 68. This is computed once and does not
// follow later changes of the caption.
void PlaceAfter(TQRPrintable* value, const TQRPrintable* caption, int gap) {
  value->Left = caption->Left + caption->Width() + gap;
}

bool ExportReportToFilter(TQuickRep* report, TQRExportFilter* filter, TDataSet* kept) {
  if (!kept) return report->ExportToFilter(filter);
  // The guard lives until the export has returned, so the table gets its place back on success and
  // failure alike.
  TCursorGuard guard(*kept);
  return report->ExportToFilter(filter);
}

String ReportExportFolder() { return ReportServices().ReadExportDir(); }

// Keeps the trailing slash: "/tmp/list.rtf" gives "/tmp/".
String ExportFolderOf(const String& fileName) {
  std::filesystem::path p(fileName);
  String folder = p.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool ExecuteReportPrintDialog(TPrintDialog& dialog) {
  dialog.FileFolder = ReportExportFolder();
  dialog.ProposedFileName = g_printFileName;
  if (!dialog.Execute()) return false;
  // Only a confirmed print to file changes the remembered folder; a cancelled dialog or a paper
  // print leaves it.
  if (dialog.PrintToFile) ReportServices().WriteExportDir(dialog.FileFolder);
  return true;
}

bool PrintReportJob(const TReportJob& job) {
  TReportServices& s = ReportServices();
  // RunPrintDialog takes no arguments, so the proposed name travels through the global. The scope
  // clears it on both ways out, before anything is printed.
  struct NameScope {
    explicit NameScope(const String& name) { g_printFileName = name; }
    ~NameScope() { g_printFileName.clear(); }
  };
  {
    NameScope name(job.FileName);
    if (!s.RunPrintDialog()) return false;
  }
  // Taken before the report is created and released after it is destroyed, so the cursor moves
  // back only when the report no longer uses the table.
  std::unique_ptr<TCursorGuard> guard;
  if (job.Walked) guard = std::make_unique<TCursorGuard>(*job.Walked);
  std::unique_ptr<TQuickRep> report(job.Create(job.Owner));
  TPrinter* printer = Printer();
  // Read after the dialog, which leaves the user's choices in the shared printer object; the new
  // report has its own settings and needs them copied.
  report->PrinterSettings()->PrinterIndex = printer->PrinterIndex();
  report->PrinterSettings()->Copies = printer->Copies();
  report->PrinterSettings()->OutputFileName = printer->FileName();
  report->Page()->Orientation = printer->Orientation();
  bool ok;
  String error;
  {
    // The inner block closes the progress window before an error is shown. The wait comes inside
    // it, so the window stays up for one more second.
    ProgressScope progress(job.Window, report.get());
    ok = report->Print();
    if (!ok) error = report->LastError();
    if (job.WaitAfter) s.Wait(1000);
  }
  // Has to be read before the report is freed, like LastError above.
  bool cancelled = report->QRPrinter()->Cancelled();
  report.reset();
  guard.reset();
  // The operator's cancel in the progress window is no failure to report.
  if (!ok && !cancelled) s.ShowError(Format(LoadStr(12900).c_str(), error.c_str()));
  return ok;
}

// RTF, and any value outside the three kinds, ends at the last return.
String ExportFilter(TReportFileKind kind) {
  switch (kind) {
    case rfCSV: return LoadStr(12911);
    case rfXLS: return LoadStr(12912);
    case rfRTF: break;
  }
  return LoadStr(12910);
}

// Returns true only when the file was written. `stopped` tells a cancel during the export from a
// failure; closing the save dialog gives false with `stopped` false. job.Walked is not used here,
// so exportTo has to keep the table's cursor itself, for instance through ExportReportToFilter.
bool ExportReportJob(const TReportJob& job, TSaveDialog& dialog, const String& title, TReportFileKind kind,
                     const std::function<bool(TQuickRep*, const String&)>& exportTo, bool keepDialogFilter,
                     bool* stopped) {
  TReportServices& s = ReportServices();
  if (stopped) *stopped = false;
  // With keepDialogFilter the caller's title, filter and default extension stand, and title and
  // kind are ignored.
  if (!keepDialogFilter) {
    dialog.Title = title;
    switch (kind) {
      case rfRTF:
        dialog.Filter = ExportFilter(kind);
        dialog.DefaultExt = "RTF";
        break;
      case rfCSV:
        dialog.Filter = ExportFilter(kind);
        dialog.DefaultExt = "CSV";
        break;
      case rfXLS:
        dialog.Filter = ExportFilter(kind);
        dialog.DefaultExt = "XLSX";
        break;
    }
  }
  // The dialog may have served an earlier export, whose file name must not be proposed again.
  dialog.FileName.clear();
  dialog.InitialDir = ReportExportFolder();
  if (!s.RunSaveDialog(dialog)) return false;
  String file = dialog.FileName;
  std::unique_ptr<TQuickRep> report(job.Create(job.Owner));
  bool ok;
  String error;
  {
    ProgressScope progress(job.Window, report.get());
    ok = exportTo(report.get(), file);
    if (!ok) error = report->LastError();
    if (job.WaitAfter) s.Wait(1000);
  }
  bool cancelled = report->QRPrinter()->Cancelled();
  report.reset();
  if (!ok) {
    if (!cancelled) s.ShowError(Format(LoadStr(12901).c_str(), file.c_str(), error.c_str()));
    if (stopped) *stopped = cancelled;
    return false;
  }
  // Reached only after success, so a failed or cancelled export leaves the remembered folder
  // alone.
  s.WriteExportDir(ExportFolderOf(file));
  return true;
}
