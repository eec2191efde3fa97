/*
 * Runs exports and prints through ExportReportJob and PrintReportJob and checks what the operator
 * meets on the way. Callbacks in ReportServices() stand in for the dialogs and the progress
 * window, and most of them log to steps, so the order can be compared: dialog, report made,
 * progress shown, progress freed. Failures are collected in the fixture's errors, while a cancel
 * must leave that list empty. The export folder is a setting that lasts from one job to the next
 * and moves only when a job succeeds.
 */
#include "database/QRFrame.h"

#include <filesystem>

#include "database/QRDelegate.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/printers.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/strings.h"
#include "tests/database/reports_fixture.h"
#include "tests/support/printanswer.h"

namespace fs = std::filesystem;

namespace {

struct ReportJobs : ReportsFixture {
  std::vector<String> steps;
  String chosen;  // what the operator picks in the save dialog; "" cancels
  TSaveDialog dialog;
  TReportJob job;

  void SetUp() override {
    ReportsFixture::SetUp();
    AddDelegates(30);
    // The default reader and writer of ReportExportDir stay in place: they
    // are under test here.
    ReportServices().ReadExportDir = saved.ReadExportDir;
    ReportServices().WriteExportDir = saved.WriteExportDir;
    // Logs the folder the dialog would open in before it answers, since that folder is what the
    // tests compare. An empty chosen returns false, as a cancelled dialog does.
    ReportServices().RunSaveDialog = [this](TSaveDialog& d) {
      steps.push_back("dialog in " + d.InitialDir);
      d.FileName = chosen;
      return !chosen.empty();
    };
    ReportServices().ShowPrintProgress = [this](TComponent*, TQuickRep* r) {
      steps.push_back(r ? "progress shown" : "progress without report");
    };
    ReportServices().FreePrintProgress = [this] { steps.push_back("progress freed"); };
    job.Walked = dm->DelegateTable;
    // The job makes its report through this callback alone, so "report made" missing from steps
    // means that no report was built.
    job.Create = [this](TComponent* owner) {
      steps.push_back("report made");
      return new TDelegateQuickReport(owner);
    };
  }
  // The cast holds because job.Create makes a TDelegateQuickReport. A test that sets another
  // Create needs its own export callback.
  bool ExportRtf() {
    return ExportReportJob(job, dialog, "Delegatlista som RTF...", rfRTF,
                           [](TQuickRep* r, const String& f) { return static_cast<TDelegateQuickReport*>(r)->ExportToRTF(f); });
  }
};

TEST_F(ReportJobs, ExportStartsInTheDocumentsFolderThenInTheLastExportsFolder) {
  String docs = SpecialFolderPath(0x05) + "/";
  fs::create_directories(File("out"));
  chosen = File("out/list.rtf");
  ASSERT_TRUE(ExportRtf());
  EXPECT_EQ(dialog.Title, "Delegatlista som RTF...");
  EXPECT_EQ(dialog.Filter, "RTF-dokument (*.RTF)|*.RTF");
  EXPECT_EQ(dialog.DefaultExt, "RTF");
  EXPECT_EQ(steps, (std::vector<String>{"dialog in " + docs, "report made", "progress shown", "progress freed"}));
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReportExportFolder(), File("out/"));

  // The next dialog starts there; a cancel changes nothing.
  steps.clear();
  chosen.clear();
  EXPECT_FALSE(ExportRtf());
  // The dialog is the only step: on a cancel neither report nor progress window is made.
  EXPECT_EQ(steps, std::vector<String>{"dialog in " + File("out/")});
  EXPECT_EQ(ReportExportFolder(), File("out/"));

  // The Excel dialog says what it writes.
  chosen = File("out/list.xlsx");
  // The same dialog object is used again, so filter and extension left from the RTF export must be
  // replaced.
  ASSERT_TRUE(ExportReportJob(job, dialog, "Delegatlista som Excel...", rfXLS,
                              [](TQuickRep* r, const String& f) { return static_cast<TDelegateQuickReport*>(r)->ExportToXLS(f); }));
  EXPECT_EQ(dialog.Filter, "Excel-arbetsbok (*.XLSX)|*.XLSX");
  EXPECT_EQ(dialog.DefaultExt, "XLSX");
  EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(ReportJobs, AnExportStoppedInTheProgressWindowIsToldApartFromAFailure) {
  fs::create_directories(File("out"));
  const String before = ReportExportFolder();
  struct Case {
    const char* what;
    String file;
    bool cancel;
    bool stopped;
    std::size_t shown;
  } cases[] = {
      {"stopped by the operator", File("out/stopped.rtf"), true, true, 0},
      {"failed", File("gone/failed.rtf"), false, false, 1},
      {"save dialog cancelled", "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    chosen = c.file;
    // Starts as the opposite of the expected value, so the check below passes only if
    // ExportReportJob sets it, also when the answer is false.
    bool stopped = !c.stopped;
    EXPECT_FALSE(ExportReportJob(
        job, dialog, "Delegatlista som RTF...", rfRTF,
        [&c](TQuickRep* r, const String& f) {
          if (!c.cancel) return static_cast<TDelegateQuickReport*>(r)->ExportToRTF(f);
          // The callback returns false just as a failed export does; only the cancelled printer
          // tells the two apart.
          r->QRPrinter()->Cancel();
          return false;
        },
        false, &stopped));
    EXPECT_EQ(stopped, c.stopped);
    EXPECT_EQ(errors.size(), c.shown);
    EXPECT_EQ(ReportExportFolder(), before);
  }
}

TEST_F(ReportJobs, AFailedExportIsShownAndLeavesNoFileAndTheFolderSettingAlone) {
  fs::create_directories(File("out"));
  chosen = File("out/first.rtf");
  // One export that works gives the folder setting a known value, which the failures below must
  // not move.
  ASSERT_TRUE(ExportRtf());
  struct Case {
    const char* what;
    String file;
    // Run right before the export. The full disk is played by a write fault, since its folder does
    // exist.
    std::function<void()> fault;
  } cases[] = {
      {"missing folder", File("gone/list.rtf"), [] {}},
      {"full disk", File("out/full.rtf"), [] { shell::testing::SetWriteFault([](const String&, std::uint64_t) { return ENOSPC; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    steps.clear();
    chosen = c.file;
    c.fault();
    EXPECT_FALSE(ExportRtf());
    // Removed before the checks, because a failing ASSERT leaves the test and the fault would stay
    // on for later writes.
    shell::testing::SetWriteFault(nullptr);
    EXPECT_FALSE(fs::exists(c.file));
    ASSERT_EQ(errors.size(), 1u);
    // Only the beginning of the message is fixed; what follows the file name may vary.
    EXPECT_EQ(errors[0].rfind("Rapporten kunde inte sparas i " + c.file, 0), 0u) << errors[0];
    EXPECT_EQ(steps.back(), "progress freed");
    EXPECT_EQ(ReportExportFolder(), File("out/"));
    EXPECT_FALSE(dm->DelegateTable->ControlsDisabled());
  }
}

TEST_F(ReportJobs, PrintUsesThePrintersSettingsAndKeepsTheTablesRow) {
  TTable* t = dm->DelegateTable;
  t->First();
  t->MoveBy(11);
  String here = t->FieldByName("LastName")->AsString();
  // Captured by reference, so the last part of the test can turn the same callback into a cancel.
  bool dialogOk = true;
  ReportServices().RunPrintDialog = [&dialogOk] { return dialogOk; };
  // With a file name set the printer writes a PDF there, which lets the test read the result.
  Printer()->SetFileName(File("printed.pdf"));
  Printer()->SetCopies(1);
  ASSERT_TRUE(PrintReportJob(job)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(testsupport::ReadFile(File("printed.pdf")).rfind("%PDF", 0), 0u);
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), here);
  EXPECT_FALSE(t->ControlsDisabled());

  Printer()->SetFileName(File("nowhere/printed.pdf"));
  EXPECT_FALSE(PrintReportJob(job));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Rapporten kunde inte skrivas ut", 0), 0u);
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), here);
  EXPECT_FALSE(t->ControlsDisabled());

  // A cancel in the progress window stops the print and is no failure.
  errors.clear();
  Printer()->SetFileName(File("cancelled.pdf"));
  // Cancels as soon as the progress window would show. The callback stays in place for the export
  // below, which is therefore stopped too.
  ReportServices().ShowPrintProgress = [](TComponent*, TQuickRep* r) { r->QRPrinter()->Cancel(); };
  EXPECT_FALSE(PrintReportJob(job));
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(fs::exists(File("cancelled.pdf")));
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), here);
  // The folder exists, so nothing but the cancel can keep the export from writing its file.
  fs::create_directories(File("out"));
  chosen = File("out/cancelled.rtf");
  String folder = ReportExportFolder();
  EXPECT_FALSE(ExportRtf());
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_EQ(ReportExportFolder(), folder);

  steps.clear();
  dialogOk = false;
  EXPECT_FALSE(PrintReportJob(job));
  // The progress callback above no longer logs, but "report made" and "progress freed" still
  // would.
  EXPECT_TRUE(steps.empty());  // nothing made when the dialog is cancelled
  // The printer is shared by the whole program, so the name is cleared for the tests that follow.
  Printer()->SetFileName("");
}

// A print into a file proposes the report's own name in the folder last
// used, never the file printed last: one report does not replace another's
// file unasked. Characters a file name cannot hold become "_".
TEST_F(ReportJobs, APrintIntoAFileProposesTheReportsNameInTheLastFolder) {
  TPrintDialog print;
  ReportServices().RunPrintDialog = [&print] { return ExecuteReportPrintDialog(print); };
  Printer()->SetFileName("");
  fs::create_directories(File("start"));
  fs::create_directories(File("printed"));
  ReportServices().WriteExportDir(File("start/"));
  // The cases build on each other: the first starts in start/ and prints into printed/, which is
  // then the folder proposed to the second. Their order matters.
  struct Case {
    const char* name;     // the job's
    const char* folder;   // proposed in
    const char* proposed;
    const char* printed;  // the operator's choice
  };
  const Case cases[] = {
      {"Närvaro", "start/", "Närvaro.pdf", "printed/first.pdf"},
      {"Arvode", "printed/", "Arvode.pdf", "printed/second.pdf"},
      {"Budget 2/3: ja?", "printed/", "Budget 2_3_ ja_.pdf", "printed/third.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.FileName = c.name;
    // Has to live while the job runs, as it answers the dialog. A new one for each case means
    // Proposed() holds that case's proposal alone.
    printanswer::PrintIntoPdf operatorAnswers(File(c.printed));
    ASSERT_TRUE(PrintReportJob(job)) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(operatorAnswers.Proposed().size(), 1);
    EXPECT_EQ(operatorAnswers.Proposed()[0].toStdString(), File(c.folder) + c.proposed);
    EXPECT_EQ(testsupport::ReadFile(File(c.printed)).rfind("%PDF", 0), 0u);
  }
  // Prints into a file and exports share one folder setting.
  EXPECT_EQ(ReportExportFolder(), File("printed/"));
  Printer()->SetFileName("");
}

}  // namespace
