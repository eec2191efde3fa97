/*
 * Fills the delegate table with 500 rows and checks the delegate list as laid-out pages, as a PDF
 * and as RTF, CSV and workbook exports. The fixture keeps the expected rows in want, and the
 * larger tests compare them by position with what the report gives. Exported files are read back
 * with the reportreaders helpers, so the checks are on the written file and not on the report
 * object. The later tests cover the title, the empty table and the state of the table that report
 * and caller share.
 */
#include "database/QRDelegate.h"

#include <QImage>
#include <QString>
#include <filesystem>

#include "platform/visual/forms.h"
#include "tests/database/reports_fixture.h"

namespace fs = std::filesystem;

namespace {

// want is compared by position, so the order AddDelegates returns must be the order of the
// byLastName index that SetUp selects. A change to the generated names has to keep the two in
// step.
struct DelegateReport : ReportsFixture {
  std::vector<std::vector<std::string>> want;
  void SetUp() override {
    ReportsFixture::SetUp();
    want = AddDelegates(500);
    dm->DelegateTable->SetIndexName("byLastName");
  }
  // The data rows of an export: the rows that start with a delegate's name.
  static reportreaders::Rows Data(const reportreaders::Rows& rows) {
    // rfind with position 0 only tests the beginning of the cell. The title "Delegatlista" begins
    // with the same letters as the names, so it has to be left out by an exact match; the heading
    // row falls away by itself.
    reportreaders::Rows out;
    for (const auto& r : rows)
      if (!r.empty() && r[0].rfind("Delegat", 0) == 0 && r[0] != "Delegatlista") out.push_back(r);
    return out;
  }
};

TEST_F(DelegateReport, FiveHundredDelegatesOnA4PagesWithHeadingsAndNumbers) {
  Application->SetTitle("Vorlan Control");
  TDelegateQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  EXPECT_EQ(rep.ReportTitle, "Vorlan Control - Delegatlista");
  EXPECT_EQ(rep.Page()->PaperWidth(), 210);
  EXPECT_EQ(rep.Page()->PaperLength(), 297);
  // 210 mm of paper less 10 mm on the left and 20 mm on the right, the margins measured in the
  // picture further down.
  EXPECT_NEAR(rep.PrintableWidth(), MMToUnits(180), 0.01);
  ASSERT_GT(pages.size(), 5u);
  // Runs on over the page breaks, so a row lost or repeated between two pages shifts all rows
  // after it and shows up.
  size_t next = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const TQRBandOutput& head = pages[p].Bands.front();
    ASSERT_EQ(head.BandType, rbPageHeader);
    auto lines = TextLines(head);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Texts(lines[0]), (std::vector<String>{"Delegatlista", "Sida:", IntToStr(p + 1)}));
    EXPECT_EQ(Texts(lines[2]),
              (std::vector<String>{"Efternamn", "Förnamn", "Organisation", "Funktion", "Personnummer"}));
    for (const TQRTextItem* h : lines[2]) EXPECT_TRUE(h->Style.Contains(fsBold) && h->Style.Contains(fsUnderline));
    for (const TQRBandOutput& b : pages[p].Bands) {
      EXPECT_LE(b.Top + b.Height, rep.PrintableHeight() + 0.01);
      for (const TQRTextItem& t : b.Texts) EXPECT_LE(t.Left + t.Width, rep.PrintableWidth() + 0.5) << t.Lines[0];
      if (b.BandType != rbDetail) continue;
      // Stops the test before want[next] is read past its end if the report prints too many rows.
      ASSERT_LT(next, want.size());
      auto row = Texts(TextLines(b)[0]);
      EXPECT_EQ(std::vector<std::string>(row.begin(), row.end()), want[next]);
      ++next;
    }
  }
  // The comparison in the loop would also pass for a list that ends early; this count catches
  // that.
  EXPECT_EQ(next, 500u);

  // The PDF: every page in it, headings and numbers on each, every
  // delegate once in order; a look at the pages as pictures.
  String pdf = File("Delegatlista.pdf");
  ASSERT_TRUE(rep.ExportToPDF(pdf)) << rep.LastError();
  bool haveText = false;
  std::string text = reportreaders::PdfText(pdf, &haveText);
  if (haveText) {
    std::vector<std::string> pageTexts;
    size_t start = 0;
    // A form feed ends each page's text. What follows the last one is not counted as a page.
    for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
      pageTexts.push_back(text.substr(start, ff - start));
    ASSERT_EQ(pageTexts.size(), pages.size());
    for (size_t p = 0; p < pageTexts.size(); ++p) {
      EXPECT_NE(pageTexts[p].find("Efternamn"), std::string::npos) << p;
      EXPECT_NE(pageTexts[p].find("Personnummer"), std::string::npos) << p;
      size_t caption = pageTexts[p].find("Sida:");
      ASSERT_NE(caption, std::string::npos) << p;
      // 5 is the length of "Sida:". The number runs from the first character that is not a blank
      // to the next blank or line break, so "Sida:  12" gives "12".
      size_t number = pageTexts[p].find_first_not_of(' ', caption + 5);
      EXPECT_EQ(pageTexts[p].substr(number, pageTexts[p].find_first_of(" \n", number) - number), std::to_string(p + 1));
    }
    size_t at = 0;
    for (const auto& row : want) {
      // The search goes on from the delegate before, so a name out of order is not found. The
      // blank after the name keeps it from matching the beginning of a longer one.
      size_t found = text.find(row[0] + " ", at);
      ASSERT_NE(found, std::string::npos) << row[0] << " missing or out of order";
      EXPECT_EQ(text.find(row[0] + " ", found + 1), std::string::npos) << row[0] << " twice";
      at = found;
    }
  }
  const char* grabDir = getenv("VR_GRAB_DIR");
  testsupport::TempDir pngs;
  String prefix = (grabDir ? String(grabDir) : pngs.str()) + "/delegate_list";
  // Without the tool only the picture checks are skipped; the checks above have already run and
  // their failures still count.
  if (!reportreaders::RenderPdf(pdf, prefix, 96)) GTEST_SKIP() << "pdftoppm is not installed";
  // The page number in the file name is padded to a width that depends on the number of pages, so
  // both forms are tried.
  QImage first(QString::fromStdString(prefix + "-01.png"));
  if (first.isNull()) first.load(QString::fromStdString(prefix + "-1.png"));
  ASSERT_FALSE(first.isNull());
  // At 96 dots an inch a pixel is one report unit: 210 / 25.4 * 96 is about 794 pixels.
  EXPECT_NEAR(first.width(), MMToUnits(210), 2);
  EXPECT_NEAR(first.height(), MMToUnits(297), 2);
  // Counts the pixels darker than 160 on the gray scale, so faint smoothing is no ink. x1 and y1
  // are not part of the area.
  auto inkIn = [&first](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += qGray(first.pixel(x, y)) < 160;
    return n;
  };
  // The cast cuts 37.8 to 37 and 75.6 to 75. The margin strips below are one pixel narrower still,
  // so that rounding at the edge does not count as ink in the margin.
  int left = static_cast<int>(MMToUnits(10)), right = static_cast<int>(MMToUnits(20));
  int top = static_cast<int>(MMToUnits(10)), bottom = static_cast<int>(MMToUnits(10));
  EXPECT_EQ(inkIn(0, 0, left - 1, first.height()), 0);                                 // left margin
  EXPECT_EQ(inkIn(first.width() - right + 1, 0, first.width(), first.height()), 0);    // right margin
  EXPECT_EQ(inkIn(0, 0, first.width(), top - 1), 0);                                   // top margin
  EXPECT_EQ(inkIn(0, first.height() - bottom + 1, first.width(), first.height()), 0);  // bottom margin
  // A blank page would pass all four margin checks; this one needs something printed.
  EXPECT_GT(inkIn(left, top, left + 60, top + 20), 20);                                // the header
}

TEST_F(DelegateReport, ExportsHoldTheSameRowsAsTheTable) {
  TDelegateQuickReport rep(nullptr);
  ASSERT_TRUE(rep.ExportToRTF(File("d.rtf"))) << rep.LastError();
  ASSERT_TRUE(rep.ExportToCSV(File("d.csv"))) << rep.LastError();
  ASSERT_TRUE(rep.ExportToXLS(File("d.xlsx"))) << rep.LastError();

  auto rtf = reportreaders::ParseRtf(testsupport::ReadFile(File("d.rtf")));
  EXPECT_EQ(Data(rtf), want);
  auto csv = reportreaders::ParseCsv(testsupport::ReadFile(File("d.csv")));
  ASSERT_GE(csv.size(), 3u);
  EXPECT_EQ(csv[0], (std::vector<std::string>{"Delegatlista", "Sida:", "1"}));
  EXPECT_EQ(csv[2], (std::vector<std::string>{"Efternamn", "Förnamn", "Organisation", "Funktion", "Personnummer"}));
  EXPECT_EQ(Data(csv), want);
  // Three header rows and 500 delegates: an export holds the page header once, not once for each
  // printed page.
  EXPECT_EQ(csv.size(), 503u);

  bool ok = false;
  auto cells = reportreaders::ReadXlsx(File("d.xlsx"), &ok);
  ASSERT_TRUE(ok) << "unzip is needed to read the workbook";
  EXPECT_EQ((cells[{2, 0}]), "Efternamn");
  EXPECT_EQ((cells[{2, 4}]), "Personnummer");
  // Rows and columns count from 0 and the header takes rows 0 to 2, so delegate i is in row i + 3.
  // The last, 499, is in row 502, and row 503 must not exist.
  for (size_t i = 0; i < want.size(); ++i)
    for (size_t c = 0; c < 5; ++c)
      ASSERT_EQ((cells[{static_cast<int>(i) + 3, static_cast<int>(c)}]), want[i][c]) << i << "," << c;
  EXPECT_EQ((cells.count({503, 0})), 0u);
}

TEST_F(DelegateReport, HeaderTextStandsBeforeTheTitle) {
  for (auto [head, shown] : std::vector<std::pair<String, String>>{
           {"", "Delegatlista"}, {"Riksmötet 2026", "Riksmötet 2026 - Delegatlista"}}) {
    header = head;
    TDelegateQuickReport rep(nullptr);
    ASSERT_TRUE(rep.ExportToCSV(File("h.csv")));
    auto csv = reportreaders::ParseCsv(testsupport::ReadFile(File("h.csv")));
    EXPECT_EQ(csv[0][0], shown);
  }
}

TEST_F(DelegateReport, TheTableKeepsItsFilterAndRowAfterAnExportThatWorkedOrFailed) {
  TTable* t = dm->DelegateTable;
  // Mark every tenth delegate and show only them, as the vote and seating
  // owners do.
  int n = 0;
  for (t->First(); !t->Eof(); t->Next())
    if (n++ % 10 == 0) {
      t->Edit();
      // n has already been raised here, so the marks are 1, 11, up to 491 and never 0.
      t->FieldByName("VoteResultSeatNumber")->SetAsInteger(n);
      t->Post();
    }
  dm->FilterMarkedDelegates = true;
  t->SetFiltered(true);
  ASSERT_EQ(t->RecordCount(), 50);
  t->First();
  // A row in the middle of the 50, so that a table left on its first or last row is noticed.
  t->MoveBy(17);
  String here = t->FieldByName("LastName")->AsString();
  // The folder of the second file does not exist, which makes that export fail.
  for (String file : {File("f.rtf"), File("missing/f.rtf")}) {
    SCOPED_TRACE(file);
    TDelegateQuickReport rep(nullptr);
    bool ok = rep.ExportToRTF(file);
    EXPECT_EQ(ok, fs::exists(file));
    EXPECT_EQ(ok, file == File("f.rtf"));
    EXPECT_EQ(t->FieldByName("LastName")->AsString(), here);
    EXPECT_TRUE(t->Filtered());
    // Must hold on the failing path too, or the controls tied to the table would stay frozen.
    EXPECT_FALSE(t->ControlsDisabled());
    if (ok) {
      EXPECT_EQ(Data(reportreaders::ParseRtf(testsupport::ReadFile(file))).size(), 50u);
    }
  }
}

TEST_F(DelegateReport, AnEmptyTableStillPrintsTheHeadings) {
  dm->DelegateTable->EmptyTable();
  TDelegateQuickReport rep(nullptr);
  ASSERT_TRUE(rep.ExportToCSV(File("e.csv")));
  auto csv = reportreaders::ParseCsv(testsupport::ReadFile(File("e.csv")));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[2][0], "Efternamn");
}

}  // namespace
