/*
 * Runs the attendance report on the fixture's conference and holds every output against one
 * expected table, Attended. The first test goes from prepared bands to PDF text and then to the
 * pixels of the rendered page. The second reads RTF and workbook exports back and checks that the
 * delegate table keeps its row and filter, and the third empties the attendance first. In Attended
 * a line break separates one person's stays, so the nth lines of seat, arrival and departure
 * belong together.
 */
#include "database/QRAttending.h"

#include <QImage>
#include <filesystem>

#include "tests/database/conference_fixture.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<String>>;

struct AttendanceReport : ConferenceFixture {};

// Seat, name, function, arrivals, departures of each attendee, by last name.
const Rows Attended = {
    {"5\n6", "Dan Alm", "", "22:00:00\n22:30:00", "08:00:00\n23:00:00"},
    {"2\n4", "Bo Ask", "", "22:00:00\n23:50:00", "23:00:00\n00:20:00"},
    {"7\n7", "Eva Björk", "", "----\n23:00:00", "22:40:00\n23:45:00"},
    {"1", "Anna Ek", "", "22:00:00", "08:00:00"},
    {"8\n8", "Finn Holm", "", "22:00:00\n23:00:00", "22:00:20\n08:00:00"},
};

TEST_F(AttendanceReport, EachAttendeeWithEveryStayInTheLog) {
  header = "Årsmöte";
  TAttendingQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  // The later checks look at pages[0] and the first rendered picture only, so everything has to
  // fit on one page.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(rep.ReportTitle, ReportTitleText("Närvaro"));

  // The title band: header, date, and start, stop and length with the start
  // and length values in one column 8 units after the wider caption.
  const TQRBandOutput& title = pages[0].Bands.at(0);
  ASSERT_EQ(title.BandType, rbTitle);
  auto lines = TextLines(title);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Texts(lines[0]), std::vector<String>{"Årsmöte - Närvaro"});
  EXPECT_EQ(Texts(lines[2]), (std::vector<String>{"Starttid:", "22:00:00", "Sluttid:", "08:00:00"}));
  // The conference passes midnight: two hours from 22:00:00 to 24:00:00 plus eight until 08:00:00
  // make 10:00, where a plain subtraction would go negative.
  EXPECT_EQ(Texts(lines[3]), (std::vector<String>{"Längd:", "10:00"}));
  EXPECT_EQ(rep.StartTimeQRLabel->Left, rep.ConferenceTimeQRLabel->Left);
  // Either caption may be the wider one, so the shared column starts 8 units past whichever right
  // edge lies further out.
  EXPECT_EQ(rep.StartTimeQRLabel->Left,
            std::max(rep.StartTimeHeaderQRLabel->Left + rep.StartTimeHeaderQRLabel->Width(),
                     rep.ConferenceTimeHeaderQRLabel->Left + rep.ConferenceTimeHeaderQRLabel->Width()) + 8);
  EXPECT_EQ(rep.StopTimeQRLabel->Left, rep.StopTimeHeaderQRLabel->Left + rep.StopTimeHeaderQRLabel->Width() + 8);

  const TQRBandOutput& columns = pages[0].Bands.at(1);
  ASSERT_EQ(columns.BandType, rbColumnHeader);
  auto heads = TextLines(columns);
  EXPECT_EQ(Texts(heads[0]), (std::vector<String>{"Sida:", "1"}));
  EXPECT_EQ(Texts(heads[1]), (std::vector<String>{"Plats", "Namn", "Funktion", "Ankom", "Lämnade"}));
  // The limit on Top leaves out the page number line, so the style is required of the column
  // headings alone.
  for (const TQRTextItem& t : columns.Texts)
    if (t.Top > 10) {
      EXPECT_TRUE(t.Style.Contains(fsBold)) << t.Lines[0];
      EXPECT_TRUE(t.Style.Contains(fsUnderline)) << t.Lines[0];
    }

  EXPECT_EQ(Details(pages), Attended);
  // The walk leaves the log as the report found it: filtered, for nobody.
  EXPECT_EQ(dm->LogFilterDelegateID, -1);

  // The printed page: the stays in the PDF's text, and a picture for a look.
  ASSERT_TRUE(rep.ExportToPDF(File("attendance.pdf"))) << rep.LastError();
  bool haveText = false;
  std::string text = reportreaders::PdfText(File("attendance.pdf"), &haveText);
  if (haveText) {
    size_t at = 0;
    // Each search starts where the last one matched, so a text that is present but printed too
    // early fails as well. For instance, 22:30:00 has to follow the first name.
    for (const char* want : {"Dan Alm", "22:30:00", "Bo Ask", "00:20:00", "Eva Björk", "----", "Anna Ek", "Finn Holm",
                             "22:00:20"}) {
      size_t found = text.find(want, at);
      ASSERT_NE(found, std::string::npos) << want << " missing or out of order";
      at = found;
    }
    EXPECT_EQ(text.find("Cia Lind"), std::string::npos);
    EXPECT_EQ(text.find("Gun Berg"), std::string::npos);
  }
  const char* grab = getenv("VR_GRAB_DIR");
  testsupport::TempDir pngs;
  String prefix = (grab ? String(grab) : pngs.str()) + "/attendance_report";
  // Skipping leaves the test at once, so the checks that need no picture all come before this
  // point.
  if (!reportreaders::RenderPdf(File("attendance.pdf"), prefix, 96)) GTEST_SKIP() << "pdftoppm is not installed";
  QImage page(QString::fromStdString(prefix + "-1.png"));
  ASSERT_FALSE(page.isNull());
  // Dan's two stays stretch his band to two lines: ink on both lines of the
  // arrival column.
  auto inkIn = [&page](double x0, double y0, double x1, double y1) {
    // Counts the pixels darker than grey level 160 in a rectangle whose right and bottom edges are
    // excluded.
    int n = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) n += qGray(page.pixel(x, y)) < 160;
    return n;
  };
  const TQRBandOutput* first = nullptr;
  for (const TQRBandOutput& b : pages[0].Bands)
    if (b.BandType == rbDetail && !first) first = &b;
  ASSERT_NE(first, nullptr);
  // Band and label positions do not include the page margin, so 10 mm is added both ways. The sums
  // serve directly as pixel positions, which ties them to the resolution of 96 passed to
  // RenderPdf.
  double left = MMToUnits(10) + rep.ArrQRLabel->Left, top = MMToUnits(10) + first->Top;
  EXPECT_GT(first->Height, rep.QRBand1->Height);
  EXPECT_GT(inkIn(left, top, left + 60, top + first->Height / 2), 20);
  // The lower half would be blank if only the first arrival were drawn, even with a band of the
  // right height.
  EXPECT_GT(inkIn(left, top + first->Height / 2, left + 60, top + first->Height), 20);
}

TEST_F(AttendanceReport, ExportsHoldTheStaysAndKeepTheDelegateTable) {
  TTable* t = dm->DelegateTable;
  // Starting on the last row makes a cursor left at the first row, or at any other, show up after
  // the export.
  t->Last();
  ASSERT_EQ(t->FieldByName("LastName")->AsString(), "Holm");
  for (String file : {File("n.rtf"), File("n.xlsx"), File("gone/n.rtf")}) {
    TAttendingQuickReport rep(nullptr);
    bool ok = file.ends_with(".xlsx") ? rep.ExportToXLS(file) : rep.ExportToRTF(file);
    EXPECT_EQ(ok, !file.starts_with(File("gone"))) << rep.LastError();
    EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Holm");
    EXPECT_TRUE(t->Filtered());
    EXPECT_FALSE(t->ControlsDisabled());
    if (!ok) continue;
    if (file.ends_with(".rtf")) {
      // The RTF rows are compared through ByLine, while the workbook below has to hold all stays
      // of a person in one cell, line breaks included.
      reportreaders::Rows rows = RtfRowsAfter(testsupport::ReadFile(file), "Plats");
      EXPECT_EQ(rows, ByLine(Attended));
      continue;
    }
    bool read = false;
    auto cells = reportreaders::ReadXlsx(file, &read);
    ASSERT_TRUE(read) << "unzip is needed to read the workbook";
    // The heading row is found by its first cell, so the number of title rows above it does not
    // matter. Were it row 4, the second attendee (i = 1) would be expected in row 6.
    int headings = -1;
    for (const auto& [at, text] : cells)
      if (at.second == 0 && text == "Plats") headings = at.first;
    ASSERT_GE(headings, 0);
    for (size_t i = 0; i < Attended.size(); ++i)
      for (size_t c = 0; c < Attended[i].size(); ++c)
        EXPECT_EQ((cells[{headings + 1 + static_cast<int>(i), static_cast<int>(c)}]), Attended[i][c]) << i << "," << c;
  }
}

TEST_F(AttendanceReport, NoAttendeesStillPrintsTheHeadings) {
  // The same -1 that the first test expects after printing is set before the log is cleared; the
  // refresh comes last, once nobody is marked as attending.
  dm->LogFilterDelegateID = -1;
  dm->ClearDelegateLog();
  dm->MarkAttendingDelegates({});
  dm->DelegateTable->Refresh();
  TAttendingQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  EXPECT_TRUE(Details(pages).empty());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Bands.size(), 2u);
}

}  // namespace
