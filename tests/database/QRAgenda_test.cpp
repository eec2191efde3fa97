/*
 * Fills the agenda table through the data module, runs the agenda report on it, and compares what
 * comes out with the table's own rows. The first test reads the prepared pages band by band, the
 * second parses an exported RTF file. Both rely on the table's cursor and filter, which the report
 * works from too.
 */
#include "database/QRAgenda.h"

#include <filesystem>

#include "tests/database/reports_fixture.h"

namespace fs = std::filesystem;

namespace {

struct AgendaReport : ReportsFixture {
  void AddMatter(const String& order, const String& matter) {
    TTable* t = dm->AgendaTable;
    t->Append();
    t->FieldByName("MatterOrderNumber")->SetAsString(order);
    t->FieldByName("Matter")->SetAsString(matter);
    t->Post();
  }
};

TEST_F(AgendaReport, MattersInOrderUnderTheHeadingsOfEveryPage) {
  // Rows go in from 60 down to 1, so insertion order differs from index order, and the two-digit
  // numbers sort alike as text and as numbers.
  for (int i = 60; i >= 1; --i) AddMatter(Format("%02d", i), Format("Ärende nummer %d", i));
  AddMatter("61", String(40, 'x') + " " + String(40, 'y') + " " + String(40, 'z'));  // wraps
  TAgendaQuickReport rep(nullptr);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
  // With a single page the loop below would never meet one without a title band, where the
  // headings move from index 1 to 0.
  ASSERT_GE(pages.size(), 2u);
  // The title band on the first page only; the column headings and the page
  // number on every page.
  EXPECT_EQ(pages[0].Bands[0].BandType, rbTitle);
  EXPECT_EQ(Texts(TextLines(pages[0].Bands[0])[0])[0], "Föredragningslista");
  for (size_t p = 0; p < pages.size(); ++p) {
    const TQRBandOutput& col = pages[p].Bands[p == 0 ? 1 : 0];
    ASSERT_EQ(col.BandType, rbColumnHeader);
    EXPECT_EQ(Texts(TextLines(col)[0]), (std::vector<String>{"Ordning", "Ärende", "Sida:", IntToStr(p + 1)}));
  }
  // The rows as the table walks them in its index order.
  std::vector<std::vector<String>> want;
  TTable* t = dm->AgendaTable;
  for (t->First(); !t->Eof(); t->Next())
    want.push_back({t->FieldByName("MatterOrderNumber")->AsString(), t->FieldByName("Matter")->AsString()});
  ASSERT_EQ(want.size(), 61u);
  EXPECT_EQ(want[0][1], "Ärende nummer 1");
  auto rows = AllLines(pages, rbDetail);
  ASSERT_EQ(rows.size(), 61u);
  // Row 60 is left out because wrapping puts line breaks in its matter that the table's text
  // lacks.
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(rows[i], want[i]);
  EXPECT_NE(rows[60][1].find('\n'), String::npos);  // the long matter in lines
  for (const TQRPageOutput& p : pages)
    for (const TQRBandOutput& b : p.Bands)
      if (b.BandType == rbDetail) {
        EXPECT_EQ(b.Texts[0].Alignment, taCenter);
      }
}

TEST_F(AgendaReport, ExportKeepsFilterAndRowAlsoWhenItFails) {
  for (int i = 1; i <= 12; ++i) AddMatter(Format("%02d", i), Format("Punkt %d", i));
  TTable* t = dm->AgendaTable;
  t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("MatterOrderNumber")->AsInteger() % 2 == 0; };
  t->SetFiltered(true);
  t->First();
  // With odd numbers filtered out the rows run 2, 4, 6, 8, so three steps from the first land on
  // 8.
  t->MoveBy(3);
  String here = t->FieldByName("Matter")->AsString();
  ASSERT_EQ(here, "Punkt 8");
  for (String file : {File("a.rtf"), File("nowhere/a.rtf")}) {
    TAgendaQuickReport rep(nullptr);
    bool ok = rep.ExportToRTF(file);
    EXPECT_EQ(ok, file == File("a.rtf"));
    EXPECT_EQ(ok, fs::exists(file));
    EXPECT_EQ(t->FieldByName("Matter")->AsString(), here);
    EXPECT_TRUE(t->Filtered());
    EXPECT_FALSE(t->ControlsDisabled());
    // The failed export has no file to parse, but its row, filter and controls are checked by now.
    if (!ok) continue;
    reportreaders::Rows rows;
    for (const auto& r : reportreaders::ParseRtf(testsupport::ReadFile(file)))
      if (r.size() == 3 && r[2].rfind("Punkt", 0) == 0) rows.push_back(r);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][2], "Punkt 2");
    EXPECT_EQ(rows[0][0], "");  // the order number sits at a centred tab
  }
}

}  // namespace
