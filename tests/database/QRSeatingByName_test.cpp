/*
 * Checks the seating list by name, where each ordinary delegate is printed with the seat number
 * and, if someone else sits there, the substitute's name. The report relies on its caller: seats
 * are marked in the delegate table, PrintCount and ReplacementList are filled, and the index and
 * filter are set before it is prepared. PrepareAsTheSeatingEditor plays that caller. The tests
 * then look at the laid-out lines, at a report nobody prepared and at the seating table's row
 * after an export.
 */
#include "database/QRSeatingByName.h"

#include <filesystem>

#include "platform/report/report_impl.h"
#include "tests/database/reports_fixture.h"

namespace fs = std::filesystem;

namespace {

struct ByNameReport : ReportsFixture {
  std::unique_ptr<TSeatingByNameQuickReport> rep;
  // Must stay equal to the first and last name given to AddDelegate in SetUp, joined by a blank.
  String longName = "Maximiliana Konstantina Habsburg-Lothringen-Wettiner";

  void SetUp() override {
    ReportsFixture::SetUp();
    std::int32_t anna = AddDelegate("Anna", "Ek"), bo = AddDelegate("Bo", "Ask"), cia = AddDelegate("Cia", "Lind"),
                 dan = AddDelegate("Dan", "Alm"), max = AddDelegate("Maximiliana Konstantina", "Habsburg-Lothringen-Wettiner"),
                 ulf = AddDelegate("Ulf", "Berg");
    AddDelegate("Åke", "Utan");  // no seat: not listed
    // The second argument is the ordinary delegate, the third the one who sits there. Anna keeps
    // her own seat, while Bo is replaced by Cia and Maximiliana by Ulf.
    AddSeat(1, anna, anna);
    AddSeat(2, bo, cia);
    AddSeat(3, Variant(), dan);  // no ordinary delegate: not listed
    AddSeat(4, max, ulf);
    rep = std::make_unique<TSeatingByNameQuickReport>(nullptr);
  }

  // What the seating editor does before it prints the list by name.
  void PrepareAsTheSeatingEditor() {
    TTable* seats = dm->SeatingTable;
    TTable* del = dm->DelegateTable;
    for (seats->First(); !seats->Eof(); seats->Next()) {
      TField* ord = seats->FieldByName("OrdinaryDelegateID");
      // Locate also moves the delegate table to the row that is edited next, so it has to come
      // before Edit.
      if (ord->IsNull() || !del->Locate("DelegateID", {ord->AsInteger()})) continue;
      del->Edit();
      del->FieldByName("VoteResultSeatNumber")->SetAsInteger(seats->FieldByName("SeatNumber")->AsInteger());
      del->Post();
      // Counts the lines to expect: seats 1, 2 and 4 give 3.
      ++rep->QRLoopBand->PrintCount;
      // Only replaced delegates get an entry, here Bo with "Cia Lind" and Maximiliana with "Ulf
      // Berg".
      if (seats->FieldByName("DelegateID")->AsInteger() != ord->AsInteger())
        rep->ReplacementList.push_back({static_cast<std::int32_t>(ord->AsInteger()),
                                        seats->FieldByName("DelegateNameLookup")->AsString()});
    }
    // Index and filter are set last, once the loop has marked every delegate to be listed.
    del->SetIndexName("byLastName");
    dm->FilterMarkedDelegates = true;
    del->SetFiltered(true);
  }
};

TEST_F(ByNameReport, OrdinaryDelegatesByNameWithTheirSubstitutesUnderlined) {
  PrepareAsTheSeatingEditor();
  ASSERT_EQ(rep->QRLoopBand->PrintCount, 3);
  ASSERT_GE(rep->NameQRLabel->Left + reportimpl::TextWidth(*rep->NameQRLabel->Font(), longName), rep->CalledQRLabel->Left)
      << "the long name must reach the substitute column by itself";
  int refreshes = 0;
  ReportServices().RefreshPrintProgress = [&refreshes] { ++refreshes; };
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep->Prepare(pages, true)) << rep->LastError();
  std::vector<const TQRBandOutput*> lines;
  for (const TQRBandOutput& b : pages[0].Bands)
    if (&b != &pages[0].Bands[0]) lines.push_back(&b);
  ASSERT_EQ(lines.size(), 3u);
  double called = rep->CalledQRLabel->Left;
  // In order of last name, Ask, Ek, Habsburg, and so not in order of seat.
  struct Want {
    const char* seat;
    String ordinary;
    String substitute;
  } want[] = {{"2", "Bo Ask", "Cia Lind"}, {"1", "Anna Ek", ""}, {"4", longName, "Ulf Berg"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TQRBandOutput& b = *lines[i];
    // Seat and name only: the substitute is part of the name's text, moved to its column with
    // blanks.
    ASSERT_EQ(b.Texts.size(), 2u);
    EXPECT_EQ(b.Texts[0].Lines[0], want[i].seat);
    const TQRTextItem& name = b.Texts[1];
    String text = name.Lines[0];
    ASSERT_EQ(text.rfind(want[i].ordinary, 0), 0u);
    EXPECT_EQ(name.Style.Contains(fsUnderline), !want[i].substitute.empty());
    if (want[i].substitute.empty()) {
      EXPECT_EQ(text, want[i].ordinary);
      continue;
    }
    ASSERT_GE(text.size(), want[i].substitute.size());
    EXPECT_EQ(text.substr(text.size() - want[i].substitute.size()), want[i].substitute);
    // The ordinary name and the blanks after it; its width tells where the substitute begins.
    String before = text.substr(0, text.size() - want[i].substitute.size());
    // Has to match the font the report measures with, or the blanks counted below come out wrong.
    TFont f;
    f.SetName("Arial");
    f.SetHeight(-13);
    f.SetStyle({fsUnderline});
    double reach = name.Left + reportimpl::TextWidth(f, before);
    if (want[i].ordinary == longName) {
      EXPECT_EQ(before, longName);  // already past the column: no blank
      EXPECT_GE(reach, called);
    } else {
      EXPECT_GE(std::ceil(reach), called);  // blanks up to the column, no further than one
      // With one blank less the text would end before the column, so no more blanks than needed
      // were added.
      EXPECT_LT(name.Left + reportimpl::TextWidth(f, before.substr(0, before.size() - 1)), called);
    }
  }
  // The entries are used up by the run, so a report needs them filled in again before it can show
  // substitutes once more.
  EXPECT_TRUE(rep->ReplacementList.empty());
  EXPECT_GE(rep->QRPrinter()->Progress, 99);
  EXPECT_GE(refreshes, 3);
}

TEST_F(ByNameReport, NoOrdinaryDelegatePrintsTheHeadersOnly) {
  std::vector<TQRPageOutput> pages;
  // The delegate table is unfiltered and holds seven delegates, yet with PrintCount at 0 no line
  // may appear.
  ASSERT_TRUE(rep->Prepare(pages, true));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].Bands.size(), 1u);
  EXPECT_EQ(pages[0].Bands[0].BandType, rbPageHeader);
}

TEST_F(ByNameReport, ExportKeepsTheSeatingTablesRowAlsoWhenItFails) {
  PrepareAsTheSeatingEditor();
  TTable* seats = dm->SeatingTable;
  seats->First();
  seats->Next();
  ASSERT_FALSE(rep->ExportToRTF(File("none/n.rtf")));
  EXPECT_FALSE(fs::exists(File("none")));
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 2);
  EXPECT_FALSE(seats->ControlsDisabled());
  // A fresh report, because preparing the old one again would raise its PrintCount from 3 to 6.
  auto again = std::make_unique<TSeatingByNameQuickReport>(nullptr);
  rep.swap(again);
  PrepareAsTheSeatingEditor();
  // The preparation has walked the seating table to its end, so the row to be kept is chosen anew.
  seats->First();
  seats->Next();
  ASSERT_TRUE(rep->ExportToRTF(File("n.rtf"))) << rep->LastError();
  EXPECT_EQ(seats->FieldByName("SeatNumber")->AsInteger(), 2);
  reportreaders::Rows rows;
  // Delegate lines have two cells and begin with a seat number, which leaves out the headings. The
  // cast is needed because isdigit must not be given a negative char, as the bytes of "Å" can be.
  for (const auto& r : reportreaders::ParseRtf(testsupport::ReadFile(File("n.rtf"))))
    if (r.size() == 2 && !r[0].empty() && std::isdigit(static_cast<unsigned char>(r[0][0]))) rows.push_back(r);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "Anna Ek"}));
}

}  // namespace
