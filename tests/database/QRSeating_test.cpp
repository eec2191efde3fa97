/*
 * Checks the printed seating list and its RTF export against a small hall of five seats. The
 * fixture fills the delegate and seating tables; each test then builds a report and either lays it
 * out in memory as pages, bands and text lines or writes it to a file and parses that back. Whole
 * rows are compared, so a missing, extra or reordered seat fails. The reports read the same
 * seating table that the test filters and positions, which is why the export test also checks the
 * table's state afterwards.
 */
#include "database/QRSeating.h"

#include <filesystem>

#include "tests/database/reports_fixture.h"

namespace fs = std::filesystem;

namespace {

struct SeatingReport : ReportsFixture {
  void SetUp() override {
    ReportsFixture::SetUp();
    std::int32_t anna = AddDelegate("Anna", "Ek"), bo = AddDelegate("Bo", "Ask"), cia = AddDelegate("Cia", "Lind"),
                 dan = AddDelegate("Dan", "Alm"), eva = AddDelegate("Eva", "Björk");
    AddSeat(1, anna, anna);        // the ordinary delegate in her seat
    AddSeat(2, bo, cia);           // a substitute in Bo's seat
    AddSeat(3, Variant(), Variant());  // an empty seat
    AddSeat(4, Variant(), dan);    // someone without an ordinary seat
    AddSeat(5, eva, Variant());    // Eva's seat, nobody in it
  }
};

TEST_F(SeatingReport, EachSeatWithItsOrdinaryDelegateAndTheSubstitute) {
  TSeatingQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  ASSERT_EQ(pages.size(), 1u);
  auto head = TextLines(pages[0].Bands[0]);
  EXPECT_EQ(Texts(head[0]), (std::vector<String>{"Platslista", "Sida:", "1"}));
  EXPECT_EQ(Texts(head[2]), (std::vector<String>{"Plats", "Ordinarie", "Ersättare"}));
  // The page number starts 8 units after the caption's own width, so a caption of another length
  // moves it along.
  EXPECT_EQ(rep.PageNumberQRSysData->Left, rep.PageCaptionQRLabel->Left + rep.PageCaptionQRLabel->Width() + 8);

  std::vector<std::vector<String>> rows;
  std::vector<size_t> lines;
  for (const TQRBandOutput& b : pages[0].Bands)
    if (b.BandType == rbDetail) {
      rows.push_back(Texts(TextLines(b)[0]));
      lines.push_back(b.Shapes.size());
      if (!b.Shapes.empty()) {
        const TQRShapeItem& s = b.Shapes[0];
        EXPECT_EQ(s.Shape, qrsHorLine);
        EXPECT_EQ(s.Left, rep.OrdinaryQRDBText->Left);
        // The line strikes through from the ordinary delegate's name to 128 units into the
        // substitute's column.
        EXPECT_EQ(s.Left + s.Width, rep.DelegateQRDBText->Left + 128);
      }
    }
  // Seat 3 has neither delegate and gives no row, and Anna in her own seat is not repeated as a
  // substitute.
  EXPECT_EQ(rows, (std::vector<std::vector<String>>{
                      {"1", "Anna Ek", ""}, {"2", "Bo Ask", "Cia Lind"}, {"4", "", "Dan Alm"}, {"5", "Eva Björk", ""}}));
  // Only Bo's row carries the line, since it takes both an ordinary delegate and someone else in
  // the seat.
  EXPECT_EQ(lines, (std::vector<size_t>{0, 1, 0, 0}));

  // For a look: the list as printed, when pictures are wanted.
  if (const char* grab = getenv("VR_GRAB_DIR")) {
    ASSERT_TRUE(rep.ExportToPDF(File("seating.pdf"))) << rep.LastError();
    reportreaders::RenderPdf(File("seating.pdf"), String(grab) + "/seating_list", 96);
  }
}

TEST_F(SeatingReport, ExportKeepsTheSeatingTablesFilterAndRow) {
  TTable* t = dm->SeatingTable;
  t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("SeatNumber")->AsInteger() != 1; };
  t->SetFiltered(true);
  t->Last();
  ASSERT_EQ(t->FieldByName("SeatNumber")->AsInteger(), 5);
  // The second path lies in a folder that does not exist, so the same table checks also cover a
  // failed export.
  for (String file : {File("s.rtf"), File("gone/s.rtf")}) {
    TSeatingQuickReport rep(nullptr);
    bool ok = rep.ExportToRTF(file);
    EXPECT_EQ(ok, file == File("s.rtf"));
    EXPECT_EQ(ok, fs::exists(file));
    EXPECT_EQ(t->FieldByName("SeatNumber")->AsInteger(), 5);
    EXPECT_TRUE(t->Filtered());
    EXPECT_FALSE(t->ControlsDisabled());
    if (!ok) continue;
    reportreaders::Rows rows;
    // Keeps the rows of three cells that start with a digit, which drops the title and the column
    // headings. The cast matters because isdigit is undefined for the negative char values that
    // UTF-8 bytes can have.
    for (const auto& r : reportreaders::ParseRtf(testsupport::ReadFile(file)))
      if (r.size() == 3 && !r[0].empty() && std::isdigit(static_cast<unsigned char>(r[0][0]))) rows.push_back(r);
    // Seat 1 is gone through the table's filter, seat 3 because it is empty.
    EXPECT_EQ(rows, (reportreaders::Rows{{"2", "Bo Ask", "Cia Lind"}, {"4", "", "Dan Alm"}, {"5", "Eva Björk", ""}}));
  }
}

}  // namespace
