// The print-progress window as the reports use it: shown for a report, the
// percentage refreshed while it prints, Cancel stopping it, freed after.
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "console/PrintProgress.h"
#include "database/QRFrame.h"
#include "tests/console/console_harness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

class PrintProgressTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    saved = ReportServices();
    ServePrintProgress();
    owner = new TForm(nullptr);
    owner->SetBounds(100, 80, 700, 500);
    ShowAndWait(owner);
    report = std::make_unique<TQuickRep>(nullptr);
  }
  void TearDown() override {
    ReportServices().FreePrintProgress();
    report.reset();
    delete owner;
    ReportServices() = saved;
    WindowTest::TearDown();
  }
  void ShowFor(TQuickRep* r) {
    ReportServices().ShowPrintProgress(owner, r);
    Pump();
  }
  TReportServices saved;
  TForm* owner = nullptr;
  std::unique_ptr<TQuickRep> report;
};

TEST_F(PrintProgressTest, ShownForAReportAtNoughtPercentWithCancelFocused) {
  ShowFor(report.get());
  TQRPrintProgressForm* w = QRPrintProgressForm;
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Owner(), owner);
  EXPECT_EQ(w->Report, report.get());
  EXPECT_EQ(w->Caption(), "Skriver ut...");
  EXPECT_EQ(w->CancelButton->Caption(), "Avbryt");
  EXPECT_STREQ(w->DoneText, "klart");
  EXPECT_EQ(w->ProgressLabel->Caption(), "0% klart");
  EXPECT_EQ(w->Gague->Percent(), 0);
  EXPECT_EQ(w->ActiveControl(), w->CancelButton);
  EXPECT_EQ(w->FormStyle(), fsStayOnTop);
  EXPECT_TRUE(w->BorderIcons().Empty());
  EXPECT_TRUE(consoletest::CentredOn(w->BoundsRect(), owner->BoundsRect()));
}

// A report that raised its progress asks for a refresh: the bar and the label
// follow; the last refresh after a whole print shows 100.
TEST_F(PrintProgressTest, RefreshShowsTheReportsProgress) {
  ShowFor(report.get());
  TQRPrintProgressForm* w = QRPrintProgressForm;
  const struct {
    int progress;
    const char* label;
  } rows[] = {{1, "1% klart"}, {40, "40% klart"}, {100, "100% klart"}};
  for (const auto& row : rows) {
    report->QRPrinter()->Progress = row.progress;
    ReportServices().RefreshPrintProgress();
    EXPECT_EQ(w->ProgressLabel->Caption(), row.label);
    EXPECT_EQ(w->Gague->Percent(), row.progress);
    if (row.progress == 40) {
      Pump();
      testsupport::SaveGrab(Grab(w), "console_printprogress");
    }
  }

  std::vector<TQRPageOutput> pages;
  report->QRPrinter()->Progress = 0;
  ASSERT_TRUE(report->Prepare(pages, false)) << report->LastError();
  ReportServices().RefreshPrintProgress();
  EXPECT_EQ(w->ProgressLabel->Caption(), "100% klart") << "at the end of a print";

  ReportServices().FreePrintProgress();
  EXPECT_EQ(QRPrintProgressForm, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 0) << "freed";
  ReportServices().RefreshPrintProgress();  // no print runs: nothing happens
}

// Cancel pressed while the report prints stops it, by the mouse or by
// Escape, the window's cancel key.
TEST_F(PrintProgressTest, CancelStopsTheReport) {
  const struct {
    const char* way;
    std::function<void(TQRPrintProgressForm*)> press;
  } ways[] = {{"click", [](TQRPrintProgressForm* w) { Click(w->CancelButton); }},
              {"Escape", [](TQRPrintProgressForm* w) {
                 w->SetFocus();
                 Pump();
                 QTest::keyClick(WidgetOf(w->ActiveControl()), Qt::Key_Escape);
               }}};
  for (const auto& way : ways) {
    report = std::make_unique<TQuickRep>(nullptr);
    ShowFor(report.get());
    bool labelled = false;
    report->BeforePrint = [&](TQuickRep* r, bool& print) {
      r->QRPrinter()->Progress = 30;
      ReportServices().RefreshPrintProgress();
      labelled = QRPrintProgressForm->ProgressLabel->Caption() == "30% klart";
      way.press(QRPrintProgressForm);
      print = true;
    };
    std::vector<TQRPageOutput> pages;
    EXPECT_FALSE(report->Prepare(pages, false)) << way.way;
    EXPECT_TRUE(labelled) << way.way;
    EXPECT_TRUE(report->QRPrinter()->Cancelled()) << way.way;
    EXPECT_EQ(report->LastError(), "cancelled") << way.way;
    ReportServices().FreePrintProgress();
  }
}

// The two may be freed in either order: a window whose report is gone keeps
// its last figure, and Cancel then does nothing.
TEST_F(PrintProgressTest, AReportFreedFirstIsForgotten) {
  ShowFor(report.get());
  report->QRPrinter()->Progress = 55;
  RefreshPrintProgress();
  report.reset();
  EXPECT_EQ(QRPrintProgressForm->Report, nullptr);
  RefreshPrintProgress();
  Click(QRPrintProgressForm->CancelButton);
  EXPECT_EQ(QRPrintProgressForm->ProgressLabel->Caption(), "55% klart");

  delete owner;  // the window goes with its owner
  owner = nullptr;
  EXPECT_EQ(QRPrintProgressForm, nullptr);
}

}  // namespace
