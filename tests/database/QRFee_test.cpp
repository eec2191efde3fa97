#include "database/QRFee.h"

#include <filesystem>

#include "tests/database/conference_fixture.h"

namespace {

using Rows = std::vector<std::vector<String>>;

struct FeeReport : ConferenceFixture {
  // Seat, name, function, time, fee, and the personal number line.
  Rows Laid(TFeeQuickReport& rep) {
    std::vector<TQRPageOutput> pages;
    EXPECT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
    return Details(pages);
  }
};

// One line per stay: a stay inside one minute gives none, an unreadable
// time gives "----" for that stay, a fee type missing gives "----" as fee.
const Rows PerStay = {
    {"5\n6", "Dan Alm", "", "10:00\n00:30", "2000\n50", "Personnummer:", "19730101-4444"},
    {"2\n4", "Bo Ask", "", "01:00\n00:30", "50\n50", "Personnummer:", "19710101-2222"},
    {"7\n7", "Eva Björk", "", "----\n00:45", "----\n50", "Personnummer:", "19740101-5555"},
    {"1", "Anna Ek", "", "10:00", "7", "Personnummer:", "19700101-1111"},
    {"8", "Finn Holm", "", "09:00", "----", "Personnummer:", "19750101-6666"},
};
// One line per delegate: the seat of the last log row, the total and its fee.
const Rows PerDelegate = {
    {"5", "Dan Alm", "", "10:30", "2100", "Personnummer:", "19730101-4444"},
    {"4", "Bo Ask", "", "01:30", "50", "Personnummer:", "19710101-2222"},
    {"7", "Eva Björk", "", "----", "----", "Personnummer:", "19740101-5555"},
    {"1", "Anna Ek", "", "10:00", "7", "Personnummer:", "19700101-1111"},
    {"8", "Finn Holm", "", "09:00", "----", "Personnummer:", "19750101-6666"},
};

TEST_F(FeeReport, FeesPerStayAndPerDelegate) {
  header = "";
  feeMethod = 0;
  TFeeQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  EXPECT_EQ(rep.ReportTitle, ReportTitleText("Arvodering"));
  auto title = TextLines(pages.at(0).Bands.at(0));
  EXPECT_EQ(Texts(title.at(0)), std::vector<String>{"Arvodering"});
  EXPECT_EQ(Texts(title.at(2)), (std::vector<String>{"Starttid:", "22:00:00", "Sluttid:", "08:00:00"}));
  EXPECT_EQ(Texts(title.at(3)), (std::vector<String>{"Längd:", "10:00"}));
  auto heads = TextLines(pages.at(0).Bands.at(1));
  EXPECT_EQ(Texts(heads.at(1)), (std::vector<String>{"Plats", "Namn", "Funktion", "Tid", "Arvode"}));
  EXPECT_EQ(rep.SocSecNumberQRDBText->Left, rep.SocSequrityQRLabel->Left + rep.SocSequrityQRLabel->Width() + 8);
  EXPECT_EQ(Details(pages), PerStay);

  feeMethod = 1;
  TFeeQuickReport total(nullptr);
  EXPECT_EQ(Laid(total), PerDelegate);

  // A setting edited by hand to anything else prints the headings alone.
  feeMethod = 2;
  TFeeQuickReport none(nullptr);
  pages.clear();
  ASSERT_TRUE(none.Prepare(pages, true)) << none.LastError();
  EXPECT_TRUE(Details(pages).empty());
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Bands.size(), 2u);

  if (const char* grab = getenv("VR_GRAB_DIR")) {
    feeMethod = 0;
    TFeeQuickReport look(nullptr);
    ASSERT_TRUE(look.ExportToPDF(File("fee.pdf"))) << look.LastError();
    reportreaders::RenderPdf(File("fee.pdf"), String(grab) + "/fee_report", 96);
  }
}

TEST_F(FeeReport, PdfAndExportsHoldTheFees) {
  feeMethod = 0;
  TFeeQuickReport rep(nullptr);
  ASSERT_TRUE(rep.ExportToPDF(File("fee.pdf"))) << rep.LastError();
  bool haveText = false;
  std::string text = reportreaders::PdfText(File("fee.pdf"), &haveText);
  if (haveText) {
    size_t at = 0;
    for (const char* want : {"Dan Alm", "10:00", "2000", "Bo Ask", "Anna Ek", "19700101-1111", "Finn Holm", "09:00"}) {
      size_t found = text.find(want, at);
      ASSERT_NE(found, std::string::npos) << want << " missing or out of order";
      at = found;
    }
  }

  TTable* t = dm->DelegateTable;
  t->First();
  t->Next();
  ASSERT_TRUE(rep.ExportToRTF(File("a.rtf"))) << rep.LastError();
  EXPECT_EQ(t->FieldByName("LastName")->AsString(), "Ask");
  EXPECT_FALSE(t->ControlsDisabled());
  // Each delegate is two paragraphs: the fee line and the personal number.
  reportreaders::Rows rows = RtfRowsAfter(testsupport::ReadFile(File("a.rtf")), "Plats"), want;
  for (const auto& r : PerStay) {
    for (auto& line : ByLine({{r[0], r[1], r[2], r[3], r[4]}})) want.push_back(line);
    want.push_back({"", r[5], r[6]});  // the personal number starts under the name
  }
  EXPECT_EQ(rows, want);

  feeMethod = 1;
  TFeeQuickReport total(nullptr);
  ASSERT_TRUE(total.ExportToXLS(File("a.xlsx"))) << total.LastError();
  bool read = false;
  auto cells = reportreaders::ReadXlsx(File("a.xlsx"), &read);
  ASSERT_TRUE(read) << "unzip is needed to read the workbook";
  int headings = -1;
  for (const auto& [at, cell] : cells)
    if (at.second == 0 && cell == "Plats") headings = at.first;
  ASSERT_GE(headings, 0);
  for (size_t i = 0; i < PerDelegate.size(); ++i) {
    int row = headings + 1 + 2 * static_cast<int>(i);
    for (int c = 0; c < 5; ++c) EXPECT_EQ((cells[{row, c}]), PerDelegate[i][static_cast<size_t>(c)]) << i << "," << c;
    EXPECT_EQ((cells[{row + 1, 1}]), PerDelegate[i][6]) << i;
  }
}

// In a workbook the time spent and the fee are numbers a spreadsheet sums;
// the personal number is the text it was typed as, also when it is all
// digits (no hyphen) and would pass for a number.
TEST_F(FeeReport, AWorkbookTypesCellsByTheirFieldNotByTheirLook) {
  SetDelegate(anna, 0, "198001011234");
  SetDelegate(bo, 0, "0701234567");
  feeMethod = 1;
  TFeeQuickReport rep(nullptr);
  ASSERT_TRUE(rep.ExportToXLS(File("typed.xlsx"))) << rep.LastError();
  bool read = false;
  auto cells = reportreaders::ReadXlsxCells(File("typed.xlsx"), &read);
  ASSERT_TRUE(read) << "unzip is needed to read the workbook";
  auto find = [&cells](const std::string& value) -> const reportreaders::XlsxCell* {
    for (const auto& [at, cell] : cells)
      if (cell.value == value) return &cell;
    return nullptr;
  };
  for (const char* number : {"198001011234", "0701234567"}) {
    const reportreaders::XlsxCell* cell = find(number);
    ASSERT_NE(cell, nullptr) << number;
    EXPECT_NE(cell->type, "n") << number;
  }
  // Anna Ek's line: seat 1, 10:00 spent, fee 7.
  int anna = -1;
  for (const auto& [at, cell] : cells)
    if (cell.value == "Anna Ek") anna = at.first;
  ASSERT_GE(anna, 0);
  const reportreaders::XlsxCell& seat = cells[{anna, 0}];
  const reportreaders::XlsxCell& time = cells[{anna, 3}];
  const reportreaders::XlsxCell& fee = cells[{anna, 4}];
  EXPECT_EQ(seat.type, "n");
  EXPECT_EQ(seat.value, "1");
  EXPECT_EQ(time.type, "n");
  EXPECT_EQ(reportreaders::ShownXlsxCell(time), "10:00");
  EXPECT_EQ(fee.type, "n");
  EXPECT_EQ(fee.value, "7");
  EXPECT_EQ(fee.format, "0");
  // A fee that cannot be known is the text it prints.
  const reportreaders::XlsxCell* unknown = find("----");
  ASSERT_NE(unknown, nullptr);
  EXPECT_NE(unknown->type, "n");
  // The conference's length in the title is a duration.
  const reportreaders::XlsxCell* length = nullptr;
  for (const auto& [at, cell] : cells)
    if (cell.value == "Längd:") length = &cells[{at.first, at.second + 1}];
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->type, "n");
  EXPECT_EQ(reportreaders::ShownXlsxCell(*length), "10:00");
}

TEST_F(FeeReport, TheFeeCacheIsReadFromTheFeeTablesExactly) {
  std::vector<feecache> cache = BuildFeeCache();
  auto find = [&cache](std::int32_t id) -> const feecache* {
    for (const feecache& e : cache)
      if (e.FeeTypeID == id) return &e;
    return nullptr;
  };
  ASSERT_EQ(cache.size(), 3u);
  ASSERT_NE(find(period), nullptr);
  EXPECT_EQ(find(period)->FeeMethod, "Period");
  std::vector<std::pair<Currency, std::int32_t>> steps;
  for (const feedata& s : find(period)->Steps) steps.emplace_back(s.Amount, s.Threshold);
  // The steps lie 40 seconds into their minute: the seconds are dropped.
  EXPECT_EQ(steps, (std::vector<std::pair<Currency, std::int32_t>>{{500000, 0}, {1500000, 240}, {3000000, 1439}}));
  ASSERT_NE(find(hourly), nullptr);
  EXPECT_EQ(find(hourly)->Steps.at(0).Amount, 7000);  // 0,70 exactly
}

TEST_F(FeeReport, FeeOfMinutesByStepsMethodAndTheWholeDay) {
  const String hour = DM1->HourlyFeeText, period = DM1->PeriodFeeText;
  ASSERT_EQ(hour, "Timme");
  const std::vector<feecache> cache = {
      {1, hour, {{1000000, 0}, {2000000, 60}}},
      {2, period, {{500000, 0}, {1500000, 240}, {3000000, 1439}}},
      {3, hour, {{7000, 0}}},
      {4, hour, {{1000000, 30}}},
      {5, period, {}},
      {6, hour, {{1000000, 0}, {3000000, 1439}}},
  };
  struct Case {
    std::int32_t type;
    std::uint32_t minutes, conference;
    const char* fee;
  } cases[] = {
      {1, 90, 480, "300"},   // the 01:00 step: 200 an hour
      {1, 59, 480, "98"},    // the first step: 100 an hour, 98,33 truncated
      {1, 60, 480, "200"},   // a step starts at its threshold
      {2, 480, 480, "300"},  // the whole conference: the 23:59 step
      {2, 479, 480, "150"},
      {2, 10, 480, "50"},
      {3, 600, 600, "7"},    // 0,70 an hour for ten hours, not 6,99...
      {3, 1, 600, "0"},
      {4, 29, 480, "0"},     // shorter than the first threshold
      {4, 30, 480, "50"},
      {5, 100, 480, "0"},    // a type without steps
      {6, 480, 480, "2400"}, // the whole-day amount an hour for the whole conference
      {6, 479, 480, "798"},
      {9, 100, 480, "----"}, // no such fee type
      {0, 100, 480, "----"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FeeText(cache, c.type, c.minutes, c.conference), c.fee) << "type " << c.type << ", " << c.minutes;
}

}  // namespace
