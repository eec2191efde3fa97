/*
 * Lays out a small list report over a temporary table and checks the pages, the exported PDF, RTF,
 * CSV and XLSX files, the print target and the preview window. The fixture builds the report from
 * a text description, joins it to the table, and leaves the table empty until a test calls Fill.
 * Tests then steer the layout through detailHook or through the captions and value types of the
 * labels, and run it with Prepare, an export, Print or the preview. Exports are read back with the
 * separate parsers in reportreaders, so a writer's mistake is not hidden by a matching mistake in
 * its reader.
 */
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "platform/data/db.h"
#include "platform/visual/qt_access.h"
#include "platform/runtime/formfile.h"
#include "platform/desktop/shell.h"
#include "platform/visual/printers.h"
#include "tests/platform/report_readers.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using reportreaders::Rows;

namespace {

// A list report read from a description: a page header with the page
// number, a column header, one detail line per row, a loop band and a
// summary.
class TListReport : public TQuickRep {
public:
  explicit TListReport(TComponent* owner) : TQuickRep(owner) {}
  // These pointers are null until the description is read; regList ties each one to the object of
  // the same name there. Code that uses them, such as the fixture's SetDataSet calls, has to come
  // after ReadComponentText.
  TQRBand* Header = nullptr;
  TQRSysData* PageNo = nullptr;
  TQRBand* Detail = nullptr;
  TQRDBText* NameText = nullptr;
  TQRDBText* OrgText = nullptr;
  TQRLoopBand* Loop = nullptr;
  TQRLabel* LoopLabel = nullptr;
  TQRBand* Summary = nullptr;
  TQRLabel* SummaryLabel = nullptr;
  // Set by a test to act just before a detail band prints. While it is empty, the handler leaves
  // the print flag as it came in.
  std::function<void(TQRCustomBand*, bool&)> detailHook;
  // The description binds this by name in the line BeforePrint = DetailBeforePrint, so renaming it
  // means changing the registration and the description too. A hook that sets print to false drops
  // the band for that row.
  void DetailBeforePrint(TQRCustomBand* b, bool& print) {
    if (detailHook) detailHook(b, print);
  }
};

// The strings must match the object and handler names in kDescription. Title and PageCaption stand
// in the description without an entry here, since no test reaches them through a member.
const TRegisterClass<TListReport, TQuickRep> regList("TListReport", {
    Field("Header", &TListReport::Header),
    Field("PageNo", &TListReport::PageNo),
    Field("Detail", &TListReport::Detail),
    Field("NameText", &TListReport::NameText),
    Field("OrgText", &TListReport::OrgText),
    Field("Loop", &TListReport::Loop),
    Field("LoopLabel", &TListReport::LoopLabel),
    Field("Summary", &TListReport::Summary),
    Field("SummaryLabel", &TListReport::SummaryLabel),
    Handler("DetailBeforePrint", &TListReport::DetailBeforePrint),
});

// The right margin is twice the left one, so a test that reads a margin back can tell the two
// apart. Detail names no band type, yet its rows come out as rbDetail. The two data texts name
// their fields but no data set; SetUp supplies that. Loop prints twice, which the page test
// expects just before the summary.
const char* kDescription = R"(
object ListReport: TListReport
  Page.TopMargin = 10
  Page.BottomMargin = 10
  Page.LeftMargin = 10
  Page.RightMargin = 20
  Font.Name = 'Arial'
  Font.Height = -13
  Options = [FirstPageHeader, LastPageFooter]
  object Header: TQRBand
    BandType = rbPageHeader
    Height = 40
    object Title: TQRLabel
      Caption = 'Names'
      Font.Style = [fsBold, fsUnderline]
    end
    object PageCaption: TQRLabel
      Left = 600
      Caption = 'Sida:'
    end
    object PageNo: TQRSysData
      Left = 640
      Data = qrsPageNumber
    end
  end
  object Detail: TQRBand
    Height = 20
    BeforePrint = DetailBeforePrint
    object NameText: TQRDBText
      Width = 200
      DataField = 'LastName'
    end
    object OrgText: TQRDBText
      Left = 300
      Width = 200
      DataField = 'Org'
    end
  end
  object Loop: TQRLoopBand
    Height = 20
    PrintCount = 2
    object LoopLabel: TQRLabel
      Caption = 'loop'
    end
  end
  object Summary: TQRBand
    BandType = rbSummary
    Height = 20
    object SummaryLabel: TQRLabel
      Caption = 'the end'
    end
  end
end
)";

// The order of the members matters: they are destroyed in reverse, so owner goes before dir, and
// the table and report created under it are done with before the temporary folder that holds the
// table file is removed.
struct Report : ::testing::Test {
  testsupport::TempDir dir;
  TComponent owner;
  TTable* table = nullptr;
  TListReport* rep = nullptr;

  void SetUp() override {
    // The default locale holds for the whole process and is not put back afterwards. It keeps
    // results from depending on the locale of the machine that runs the tests.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The table file has to exist before Open, and the temporary folder serves as the database
    // name. ID is an autoincrement field, so Fill leaves it alone.
    CreateTableFile(dir.str() + "/People.DB",
                    {"People", {{"ID", ftAutoInc}, {"LastName", ftString, 64}, {"Org", ftString, 64}}, {}});
    table = new TTable(&owner);
    table->DatabaseName = dir.str();
    table->TableName = "People.DB";
    table->Open();
    rep = new TListReport(&owner);
    ReadComponentText(kDescription, "ListReport.form", rep);
    // The report needs the data set to step through the rows, and the two texts need it to fetch
    // their fields; setting one does not stand in for the other in this fixture.
    rep->SetDataSet(table);
    rep->NameText->SetDataSet(table);
    rep->OrgText->SetDataSet(table);
  }
  // Appends n rows in one transaction, named "Name 000" and up, so that order, gaps and repeats
  // show in the text. Org alternates between two awkward values: odd i gives a comma and quotes,
  // which CSV must quote, and even i gives braces and a backslash, which RTF must escape, plus a
  // non-ASCII letter.
  void Fill(int n) {
    TDbTransaction tx(table);
    for (int i = 0; i < n; ++i) {
      table->Append();
      table->FieldByName("LastName")->SetAsString(Format("Name %03d", i));
      table->FieldByName("Org")->SetAsString(i % 2 ? "Org, \"A\"" : "Ärende {x}\\");
      table->Post();
    }
    tx.Commit();
  }
  // Gives one string for each text item of the band, in the band's order. The lines of a wrapped
  // or multi-line item are joined with a plain "\n", so an item of three lines reads
  // "one\ntwo\nthree" and can be compared as one value.
  static std::vector<String> Texts(const TQRBandOutput& b) {
    std::vector<String> out;
    for (const TQRTextItem& t : b.Texts) {
      String s;
      for (size_t i = 0; i < t.Lines.size(); ++i) s += (i ? "\n" : "") + t.Lines[i];
      out.push_back(s);
    }
    return out;
  }
  String File(const String& name) { return dir.str() + "/" + name; }
};

TEST_F(Report, PagesRepeatTheHeaderNumberThemAndHoldEveryRowOnceInOrder) {
  Fill(130);
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep->Prepare(pages, true));
  // Three pages give at least one that is neither first nor last, so the repeated header is tested
  // on a middle page too.
  ASSERT_GE(pages.size(), 3u);
  double room = rep->PrintableHeight();
  // Counts across pages and is not reset in the loop. A row lost or printed twice at a page break
  // therefore shifts the later comparisons as well as the final total of 130.
  int next = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    const auto& bands = pages[p].Bands;
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().BandType, rbPageHeader);
    // p counts from 0 and printed pages from 1, so pages[0] must show "1".
    EXPECT_EQ(Texts(bands.front()), (std::vector<String>{"Names", "Sida:", IntToStr(p + 1)}));
    EXPECT_TRUE(bands.front().Texts[0].Style.Contains(fsBold) && bands.front().Texts[0].Style.Contains(fsUnderline));
    for (const TQRBandOutput& b : bands) {
      // Band positions are sums of doubles; the 0.01 allows for rounding, not for a band that
      // overruns the page.
      EXPECT_LE(b.Top + b.Height, room + 0.01);
      // The prefix picks out the table's rows, so a band of this type with another text is not
      // counted as one.
      if (b.BandType == rbDetail && Texts(b)[0].rfind("Name", 0) == 0) {
        EXPECT_EQ(Texts(b)[0], Format("Name %03d", next));
        ++next;
      }
    }
  }
  EXPECT_EQ(next, 130);
  // Loop band twice, then the summary, on the last page.
  const auto& last = pages.back().Bands;
  // Must be an ASSERT: with fewer than three bands, last.size() - 3 would wrap around, being
  // unsigned, and index far outside the vector.
  ASSERT_GE(last.size(), 3u);
  EXPECT_EQ(Texts(last[last.size() - 3])[0], "loop");
  EXPECT_EQ(Texts(last[last.size() - 2])[0], "loop");
  EXPECT_EQ(Texts(last.back())[0], "the end");
  EXPECT_EQ(rep->QRPrinter()->Progress, 100);
}

// Prepare returns true in both halves, so its result means that the layout did not fail, not that
// there is something to print. The second call gets the vector still holding one page and must
// leave it empty.
TEST_F(Report, EmptyTablePrintsHeadersOnlyWhenPrintIfEmpty) {
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep->Prepare(pages, true));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Bands.front().BandType, rbPageHeader);
  rep->PrintIfEmpty = false;
  ASSERT_TRUE(rep->Prepare(pages, true));
  EXPECT_TRUE(pages.empty());
}

TEST_F(Report, HandlersDecideWhatPrintsAndStretchTheBand) {
  Fill(6);
  // Runs before the texts of the same band are fetched, so an OnPrint set here already applies to
  // the current row. RecNo counts from 1: records 1, 3 and 5 are "Name 000", "Name 002" and "Name
  // 004". The handler is cleared on the other rows because it would otherwise stay set and stretch
  // those after row 3 as well.
  rep->detailHook = [this](TQRCustomBand*, bool& print) {
    int n = table->RecNo();
    print = n % 2 == 1;  // rows 1, 3, 5
    if (n == 3) rep->OrgText->OnPrint = [](TObject*, String& v) { v = "one\r\ntwo\r\nthree"; };
    else rep->OrgText->OnPrint = nullptr;
  };
  std::vector<TQRPageOutput> pages;
  ASSERT_TRUE(rep->Prepare(pages, true));
  std::vector<std::vector<String>> rows;
  std::vector<double> heights;
  // Two texts mark a row of the table, with its name and organisation; the loop band has a single
  // label.
  for (const TQRBandOutput& b : pages[0].Bands)
    if (b.BandType == rbDetail && b.Texts.size() == 2) {
      rows.push_back(Texts(b));
      heights.push_back(b.Height);
    }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "Name 000");
  // The handler returned "\r\n" between its lines. The layout splits there and keeps no carriage
  // return, and Texts joins the lines with "\n".
  EXPECT_EQ(rows[1], (std::vector<String>{"Name 002", "one\ntwo\nthree"}));
  EXPECT_EQ(rows[2][0], "Name 004");
  // A row of one line keeps the height of 20 given in the description; the band grows just for the
  // row that needs it.
  EXPECT_EQ(heights[0], 20);
  EXPECT_GT(heights[1], 40);  // three lines

  // A report handler that says no prints nothing, and that is no failure.
  rep->BeforePrint = [](TQuickRep*, bool& print) { print = false; };
  ASSERT_TRUE(rep->Prepare(pages, true));
  EXPECT_TRUE(pages.empty());
}

// No layout runs here: the width must change in SetCaption itself. The caption goes from 7 to 36
// characters, about five times as many, so asking for more than three times the width leaves room
// for letters of different widths.
TEST_F(Report, AutoSizeLabelsFollowTheirText) {
  TQRLabel* l = rep->SummaryLabel;
  int w1 = l->Width();
  l->SetCaption("the end, and much more text after it");
  EXPECT_GT(l->Width(), w1 * 3);
  l->SetCaption("");
  EXPECT_EQ(l->Width(), 0);
}

TEST_F(Report, CancelStopsTheLayoutAndWritesNothing) {
  Fill(20);
  // The hook stays set for both exports, so each is cancelled at the fifth of 20 rows, when part
  // of the report is already laid out. A cancelled export returns false and must leave no partial
  // file.
  rep->detailHook = [this](TQRCustomBand*, bool&) {
    if (table->RecNo() == 5) rep->QRPrinter()->Cancel();
  };
  EXPECT_FALSE(rep->ExportToPDF(File("out.pdf")));
  EXPECT_FALSE(fs::exists(File("out.pdf")));
  TQRCommaSeparatedFilter csv(File("out.csv"));
  EXPECT_FALSE(rep->ExportToFilter(&csv));
  EXPECT_FALSE(fs::exists(File("out.csv")));
}

TEST_F(Report, ExportsReadBackToTheSameRows) {
  Fill(40);
  std::vector<std::vector<std::string>> want;
  for (int i = 0; i < 40; ++i) want.push_back({Format("Name %03d", i), i % 2 ? "Org, \"A\"" : "Ärende {x}\\"});
  // The space after "Name" matters: the header's "Names" would pass a test for "Name" alone and be
  // taken for a row. The filter also drops the loop and summary lines.
  auto dataRows = [](const Rows& rows) {
    Rows out;
    for (const auto& r : rows)
      if (!r.empty() && r[0].rfind("Name ", 0) == 0) out.push_back(r);
    return out;
  };

  TQRCommaSeparatedFilter csv(File("list.csv"));
  ASSERT_TRUE(rep->ExportToFilter(&csv)) << rep->LastError();
  Rows rows = reportreaders::ParseCsv(testsupport::ReadFile(File("list.csv")));
  EXPECT_EQ(rows.front(), (std::vector<std::string>{"Names", "Sida:", "1"}));  // headers once
  EXPECT_EQ(dataRows(rows), want);
  EXPECT_EQ(rows.back(), std::vector<std::string>{"the end"});

  TQRRTFExportFilter rtf(File("list.rtf"));
  ASSERT_TRUE(rep->ExportToFilter(&rtf)) << rep->LastError();
  String text = testsupport::ReadFile(File("list.rtf"));
  EXPECT_EQ(text.rfind("{\\rtf1", 0), 0u);
  // RTF measures in twips, 1440 to the inch: 20 / 25.4 * 1440 = 1133.9, rounded to 1134.
  EXPECT_NE(text.find("\\margr1134"), String::npos);  // 20 mm
  EXPECT_EQ(dataRows(reportreaders::ParseRtf(text)), want);

  TQRXLSFilter xls(File("list.xlsx"));
  ASSERT_TRUE(rep->ExportToFilter(&xls)) << rep->LastError();
  bool ok = false;
  auto cells = reportreaders::ReadXlsx(File("list.xlsx"), &ok);
  ASSERT_TRUE(ok) << "unzip is needed to read the workbook";
  // Indexing the map adds an empty cell when there is none, so a missing cell fails the comparison
  // instead of throwing. Texts that share a band share a sheet row, in columns from left to right:
  // the page number is the third text, thus column 2.
  EXPECT_EQ((cells[{0, 0}]), "Names");
  EXPECT_EQ((cells[{0, 2}]), "1");
  for (int i = 0; i < 40; ++i) {
    // Sheet row 0 holds the header, so table row i is found at i + 1.
    EXPECT_EQ((cells[{i + 1, 0}]), want[static_cast<size_t>(i)][0]);
    EXPECT_EQ((cells[{i + 1, 1}]), want[static_cast<size_t>(i)][1]);
  }
}

TEST_F(Report, AFailedWriteLeavesNoFileAndKeepsAnOldOne) {
  Fill(3);
  // None of the folders on this path exist. An export must fail with a reason in LastError and
  // must not create the folders to make the write succeed.
  String missing = File("no/such/folder/x");
  struct Case {
    const char* what;
    std::function<bool(const String&)> run;
  } cases[] = {
      {"pdf", [this](const String& f) { return rep->ExportToPDF(f + ".pdf"); }},
      {"rtf", [this](const String& f) { TQRRTFExportFilter x(f + ".rtf"); return rep->ExportToFilter(&x); }},
      {"csv", [this](const String& f) { TQRCommaSeparatedFilter x(f + ".csv"); return rep->ExportToFilter(&x); }},
      {"xlsx", [this](const String& f) { TQRXLSFilter x(f + ".xlsx"); return rep->ExportToFilter(&x); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.run(missing));
    EXPECT_FALSE(rep->LastError().empty());
    EXPECT_FALSE(fs::exists(File("no")));
  }
  // A disk that fills up while writing: the earlier file stays whole.
  testsupport::WriteFile(File("old.rtf"), "earlier report");
  // From here every write that consults this hook fails with ENOSPC. The hook outlives the test,
  // so it is cleared right after the export; the check between is an EXPECT, which lets the run
  // reach that line even when it fails.
  shell::testing::SetWriteFault([](const String&, std::uint64_t) { return ENOSPC; });
  TQRRTFExportFilter rtf(File("old.rtf"));
  EXPECT_FALSE(rep->ExportToFilter(&rtf));
  shell::testing::SetWriteFault(nullptr);
  EXPECT_NE(rep->LastError().find("Inget utrymme"), String::npos) << rep->LastError();
  EXPECT_EQ(testsupport::ReadFile(File("old.rtf")), "earlier report");
  // Neither the failed exports nor the interrupted one may leave a temporary file beside the
  // target.
  for (auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename().string().find(".part"), String::npos);
}

TEST_F(Report, RtfAndCsvKeepSpecialCharacters) {
  struct Case {
    String text;
    String csv;
    const char* rtfFragment;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a,b", "\"a,b\"", "a,b"},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
      {"two\r\nlines", "\"two\r\nlines\"", "two"},
      {"{brace}\\", "{brace}\\", "\\{brace\\}\\\\"},
      {"Åsa Ärlig Öst", "Åsa Ärlig Öst", "\\u197?sa \\u196?rlig \\u214?st"},
      // A spreadsheet reads these as text, not as formulas.
      {"=SUMMA(A1:A9)", "\"'=SUMMA(A1:A9)\"", "=SUMMA(A1:A9)"},
      {"+46 8 123", "\"'+46 8 123\"", "+46 8 123"},
      {"-1+2", "\"'-1+2\"", "-1+2"},
      {"@cmd", "\"'@cmd\"", "@cmd"},
      {"=a,\"b\"", "\"'=a,\"\"b\"\"\"", "=a,"},
      {"-", "\"'-\"", "-"},
      {"-12", "-12", "-12"},
      {"+3.5", "+3.5", "+3.5"},
      {"+3,5", "\"+3,5\"", "+3,5"},  // quoted for its comma only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text, ','), c.csv);
    // The table is empty in this test, but PrintIfEmpty is on by default, so the summary with the
    // caption still prints.
    rep->SummaryLabel->SetCaption(c.text);
    TQRRTFExportFilter rtf(File("c.rtf"));
    ASSERT_TRUE(rep->ExportToFilter(&rtf));
    String doc = testsupport::ReadFile(File("c.rtf"));
    EXPECT_NE(doc.find(c.rtfFragment), String::npos);
    bool found = false;
    // Asks for a paragraph that is exactly the caption, in one cell. That catches stray escape
    // characters, which the search for a fragment above would let through.
    for (const auto& r : reportreaders::ParseRtf(doc)) found = found || (r.size() == 1 && r[0] == c.text);
    // The caption with a line break is left out: it holds "\r\n" while ParseRtf gives "\n" for a
    // line break, so the two could not be equal.
    if (c.text.find('\n') == String::npos) {
      EXPECT_TRUE(found);
    }
  }
}

// Texts that are no valid UTF-8, or hold a NUL, still make a well-formed
// workbook with the whole text; its temporary is gone afterwards.
TEST_F(Report, XlsxWritesEveryTextAsWellFormedUtf8) {
  Fill(1);
  // The NUL is added as a char because a literal holding one would end there when converted to a
  // String. It is dropped in the workbook. \xFF is no UTF-8 byte and becomes one U+FFFD; \xC3
  // begins a two-byte letter that "(" cannot finish, so it becomes a second U+FFFD and the "(" is
  // kept.
  rep->SummaryLabel->SetCaption(String("Åsa") + '\0' + "Ärlig \xFF\xC3( slut");
  TQRXLSFilter xls(File("odd.xlsx"));
  ASSERT_TRUE(rep->ExportToFilter(&xls)) << rep->LastError();
  bool ok = false;
  auto cells = reportreaders::ReadXlsx(File("odd.xlsx"), &ok);
  ASSERT_TRUE(ok) << "unzip is needed to read the workbook";
  bool found = false;
  for (const auto& [at, text] : cells) found = found || text == "ÅsaÄrlig \uFFFD\uFFFD( slut";
  EXPECT_TRUE(found);
  // Looks for leftovers by the name that the export's temporary copy bears.
  for (auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename().string().find(".vrcopy"), String::npos);
}

// Counts, weights, clock times and durations reach a spreadsheet as numbers
// it can sum and sort, numbers with the decimals they were printed with.
// What a cell is comes from what the text stands for (the label's value
// type); a text that does not read as that stays text.
TEST_F(Report, XlsxWritesNumbersAndTimesAsTypedCells) {
  // Values are in days, as a spreadsheet counts them: 08:05 is 485 minutes, 485 / 1440 = 0.3368.
  // Dates count from 1899-12-30, which makes 2026-12-13 day 46369, and 09:30 adds 9.5 / 24. The
  // format keeps the printed form: "1,50" is 1.5 shown as 0.00, and a single-digit hour as in
  // "1:02:03" gives [h] where two or more digits give [hh].
  struct Case {
    const char* text;
    TQRValueType as;
    const char* type;  // "n" a number, "s" a text
    // Value and format are compared for number rows alone; text rows carry 0 and nullptr as
    // fillers, and nullptr must not reach the format comparison.
    double value;
    const char* format;
  } cases[] = {
      {"42", qrvNumber, "n", 42, "0"},
      {"-3", qrvNumber, "n", -3, "0"},
      {"1,5", qrvNumber, "n", 1.5, "0.0"},
      {"1,50", qrvNumber, "n", 1.5, "0.00"},
      {"12,500", qrvNumber, "n", 12.5, "0.000"},
      {"0,25", qrvNumber, "n", 0.25, "0.00"},
      {"2.75", qrvNumber, "n", 2.75, "0.00"},
      {"0", qrvNumber, "n", 0, "0"},
      {"08:05", qrvTime, "n", (8 * 60 + 5) / 1440.0, "[hh]:mm"},
      {"1:02:03", qrvTime, "n", (3600 + 2 * 60 + 3) / 86400.0, "[h]:mm:ss"},
      {"125:30", qrvTime, "n", (125 * 60 + 30) / 1440.0, "[hh]:mm"},
      {"2026-12-13", qrvDate, "n", 46369, "yyyy-mm-dd"},
      {"2026-12-13", qrvDateTime, "n", 46369, "yyyy-mm-dd"},
      {"2026-12-13 09:30", qrvDateTime, "n", 46369 + 9.5 / 24, "yyyy-mm-dd hh:mm"},
      {"22:00:00", qrvDateTime, "n", 22 / 24.0, "[hh]:mm:ss"},
      // Not what the printable stands for: the text as it is.
      {"----", qrvNumber, "s", 0, nullptr},
      {"1,", qrvNumber, "s", 0, nullptr},
      {"1,2,3", qrvNumber, "s", 0, nullptr},
      {"+5", qrvNumber, "s", 0, nullptr},
      {"1234567890123456", qrvNumber, "s", 0, nullptr},  // more digits than a double keeps
      {"12:60", qrvTime, "s", 0, nullptr},               // no such minute
      {"2026-02-30", qrvDate, "s", 0, nullptr},          // no such day
      {"2026-12-13 09:30", qrvDate, "s", 0, nullptr},
      // Texts stay texts, whatever they look like.
      {"198001011234", qrvText, "s", 0, nullptr},
      {"0701234567", qrvText, "s", 0, nullptr},
      {"42", qrvText, "s", 0, nullptr},
      {"1,50", qrvText, "s", 0, nullptr},
      {"08:05", qrvText, "s", 0, nullptr},
      {"2026-12-13", qrvText, "s", 0, nullptr},
  };
  Fill(1);
  for (const Case& c : cases) {
    // The value type is part of the trace because the same text occurs under several types, as
    // "42" does, with different results.
    SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(static_cast<int>(c.as)));
    rep->SummaryLabel->SetCaption(c.text);
    rep->SummaryLabel->ValueType = c.as;
    TQRXLSFilter xls(File("typed.xlsx"));
    ASSERT_TRUE(rep->ExportToFilter(&xls)) << rep->LastError();
    bool ok = false;
    auto cells = reportreaders::ReadXlsxCells(File("typed.xlsx"), &ok);
    ASSERT_TRUE(ok) << "unzip is needed to read the workbook";
    // The map is ordered by row and then column, so its last entry is the rightmost cell of the
    // lowest row, and the summary has a single label.
    const reportreaders::XlsxCell& cell = cells.rbegin()->second;  // the summary is the last row
    if (String(c.type) == "s") {
      // A text cell may be stored as a shared or an inline string. Either will do, so the check
      // rules out a number instead of naming one text type.
      EXPECT_NE(cell.type, "n");
      EXPECT_EQ(cell.value, c.text);
    } else {
      EXPECT_EQ(cell.type, "n");
      EXPECT_NEAR(std::stod(cell.value), c.value, 1e-9);
      EXPECT_EQ(cell.format, c.format);
    }
  }
}

// A data text's cell follows its field's type: a text field stays text
// whatever it holds; numeric and time fields give numbers, shown with the
// decimals printed. The page number is a number too.
TEST_F(Report, XlsxTypesADataTextByItsField) {
  // One column for each kind of field under test. Code holds texts that look like a number, a
  // decimal and a time, which must not be converted.
  CreateTableFile(dir.str() + "/Typed.DB", {"Typed",
                                            {{"ID", ftAutoInc},
                                             {"Code", ftString, 32},
                                             {"Amount", ftFloat},
                                             {"Count", ftInteger},
                                             {"Span", ftTime}},
                                            {}});
  TTable* typed = new TTable(&owner);
  typed->DatabaseName = dir.str();
  typed->TableName = "Typed.DB";
  typed->Open();
  // The sheet's number format follows the decimals printed: with "%.2f", 20 prints with two
  // decimals and its cell must have the format "0.00", while the value stays 20.
  typed->FieldByName("Amount")->DisplayFormat = "%.2f";
  struct Row {
    const char* code;
    double amount;
    int count;
    // Stored as a fraction of a day: 3723 seconds is 01:02:03, or about 0.0431. The row with 0
    // checks that a zero duration is still a number and not an empty cell.
    int seconds;
  } rows[] = {{"198001011234", 1.5, 7, 3600 + 120 + 3}, {"1,50", 20, 0, 59}, {"08:05", -3.25, 12, 0}};
  for (const Row& r : rows) {
    typed->Append();
    typed->FieldByName("Code")->SetAsString(r.code);
    typed->FieldByName("Amount")->SetAsFloat(r.amount);
    typed->FieldByName("Count")->SetAsInteger(r.count);
    typed->FieldByName("Span")->SetAsDateTime(r.seconds / 86400.0);
    typed->Post();
  }
  // The fixture joined the report and both texts to the empty People table. All three must move,
  // or the report would step through one table while its texts read another.
  rep->SetDataSet(typed);
  rep->NameText->SetDataSet(typed);
  rep->NameText->DataField = "Code";
  rep->OrgText->SetDataSet(typed);
  rep->OrgText->DataField = "Amount";
  // Adds a data text to the detail band at run time, with the report as its owner. The parent is
  // what puts it in the band. The positions 520 and 620 lie to the right of OrgText, which ends at
  // 300 + 200 = 500, so the new texts become columns 2 and 3 in the sheet.
  auto addText = [this, typed](const char* field, int left) {
    auto* t = new TQRDBText(rep);
    t->SetParentComponent(rep->Detail);
    t->Left = left;
    t->SetWidth(80);
    t->SetDataSet(typed);
    t->DataField = field;
  };
  addText("Count", 520);
  addText("Span", 620);
  TQRXLSFilter xls(File("fields.xlsx"));
  ASSERT_TRUE(rep->ExportToFilter(&xls)) << rep->LastError();
  bool ok = false;
  auto cells = reportreaders::ReadXlsxCells(File("fields.xlsx"), &ok);
  ASSERT_TRUE(ok) << "unzip is needed to read the workbook";
  EXPECT_EQ((cells[{0, 2}].type), "n");  // the page number
  EXPECT_EQ((cells[{0, 2}].value), "1");
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].code);
    const int row = static_cast<int>(i) + 1;
    EXPECT_NE((cells[{row, 0}].type), "n");
    EXPECT_EQ((cells[{row, 0}].value), rows[i].code);
    EXPECT_EQ((cells[{row, 1}].type), "n");
    EXPECT_NEAR(std::stod(cells[{row, 1}].value), rows[i].amount, 1e-9);
    EXPECT_EQ((cells[{row, 1}].format), "0.00");
    EXPECT_EQ((cells[{row, 2}].type), "n");
    EXPECT_EQ((cells[{row, 2}].value), std::to_string(rows[i].count));
    EXPECT_EQ((cells[{row, 3}].type), "n");
    EXPECT_NEAR(std::stod(cells[{row, 3}].value), rows[i].seconds / 86400.0, 1e-9);
    EXPECT_EQ((cells[{row, 3}].format), "[hh]:mm:ss");
  }
}

// The sheet is named after the report's title, cut at a word within the 31
// characters a sheet name may have.
TEST_F(Report, XlsxSheetNameIsTheTitleCutAtAWord) {
  // The second title has 34 characters, so it is cut at a word and the dangling " -" goes too; the
  // third has 24 and stays whole. The fourth loses its colon in the same way. The last is one long
  // word with no place to cut, so it ends after exactly 31 characters, counted as letters and not
  // bytes: Ö and ä take two bytes each in UTF-8.
  struct Case {
    const char* title;
    const char* sheet;
  } cases[] = {
      {"Närvaro", "Närvaro"},
      {"Vorlan Control - Voteringsresultat", "Vorlan Control"},
      {"Vorlan Control - Närvaro", "Vorlan Control - Närvaro"},
      {"Ett mycket långt ord: Överläggningsprotokollsavskrift", "Ett mycket långt ord"},
      {"Överläggningsprotokollsavskrifterna", "Överläggningsprotokollsavskrift"},
  };
  Fill(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    rep->ReportTitle = c.title;
    TQRXLSFilter xls(File("named.xlsx"));
    ASSERT_TRUE(rep->ExportToFilter(&xls)) << rep->LastError();
    QProcess p;
    // With -p, unzip writes the member to standard output, so nothing is unpacked into the test's
    // folder.
    p.start("unzip", {"-p", QString::fromStdString(File("named.xlsx")), "xl/workbook.xml"});
    ASSERT_TRUE(p.waitForFinished(20000));
    String xml = p.readAllStandardOutput().toStdString();
    EXPECT_NE(xml.find(String("<sheet name=\"") + c.sheet + "\""), String::npos) << xml;
  }
}

// A machine without a print queue still prints: the printers end with the
// PDF file target, which the report prints into at the chosen file.
TEST_F(Report, PrintingNeedsNoPrintQueueThroughThePdfTarget) {
  TStrings* list = Printer()->Printers();
  ASSERT_GE(list->Count(), 1);
  // The PDF target comes last in the list, after any real queues, so its index depends on the
  // machine and is computed here.
  const int pdf = list->Count() - 1;
  EXPECT_EQ(list->Get(pdf), TPrinter::PdfTargetName());
  EXPECT_EQ(PrinterCount(), list->Count());
  EXPECT_EQ(Printer()->PrinterName(pdf), "");  // no queue
  Printer()->SetPrinterIndex(pdf);
  EXPECT_TRUE(Printer()->PrintsToFile());
  EXPECT_EQ(Printer()->PrinterIndex(), pdf);
  Printer()->SetFileName(File("utskrift.pdf"));
  Fill(3);
  EXPECT_TRUE(rep->Print()) << rep->LastError();
  // The file name stays on the shared printer object until it is changed, so it is cleared for the
  // prints that follow.
  Printer()->SetFileName("");
  EXPECT_EQ(testsupport::ReadFile(File("utskrift.pdf")).rfind("%PDF", 0), 0u);
  for (auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename().string().find(".vrcopy"), String::npos);

  // The PDF target with no file named prints nowhere, and says so in the
  // operator's language (the reason follows the program's own sentence).
  if (list->Count() > 1) return;  // a machine with a print queue would print on it
  // A target can come from the printer's file name or from the report's own OutputFileName. Both
  // are emptied, since either one would give Print somewhere to write.
  Printer()->SetPrinterIndex(pdf);
  Printer()->SetFileName("");
  rep->PrinterSettings()->PrinterIndex = pdf;
  rep->PrinterSettings()->OutputFileName.clear();
  EXPECT_FALSE(rep->Print());
  EXPECT_EQ(rep->LastError(), "Ingen skrivare är vald. Välj en skrivare och försök igen.");
  // A null filter is refused with a reason of its own, and that reason replaces the one left by
  // Print.
  EXPECT_FALSE(rep->ExportToFilter(nullptr));
  EXPECT_EQ(rep->LastError(), "inget exportfilter");
}

// Dates on a report are written with the program's format settings and their
// month names, not the toolkit locale's.
TEST_F(Report, SystemDatesFollowTheFormatSettings) {
  // The settings are global. They are restored right after the text is made and before the
  // comparison, so a failed check cannot leave the changed format to other tests.
  const TFormatSettings saved = FormatSettings;
  FormatSettings.ShortDateFormat = "d mmm yyyy";
  TQRSysData date(nullptr);
  date.Data = qrsDate;
  const String text = date.PrintText();
  FormatSettings = saved;
  const DateTimeParts p = DecodeDateTime(Now());
  // The month counts from 1 and the array of names from 0, hence the - 1. In the format, "d" gives
  // the day without a leading zero and "mmm" the short month name.
  EXPECT_EQ(text, IntToStr(p.day) + " " + saved.ShortMonthNames[p.month - 1] + " " + IntToStr(p.year));
}

TEST_F(Report, PdfHasEveryPageAndPrintingToAFileWorks) {
  Fill(130);
  ASSERT_TRUE(rep->ExportToPDF(File("list.pdf"))) << rep->LastError();
  String pdf = testsupport::ReadFile(File("list.pdf"));
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  std::vector<TQRPageOutput> pages;
  // A second layout of the same rows supplies the page count that the PDF is compared with.
  rep->Prepare(pages, true);
  bool ok = false;
  std::string text = reportreaders::PdfText(File("list.pdf"), &ok);
  if (ok) {
    // pdftotext ends every page with a form feed, so their number is the number of pages. Where
    // the tool is missing, this part is skipped and the check of the %PDF header remains.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\f')), pages.size());
    EXPECT_NE(text.find("Name 129"), std::string::npos);
  }
  // With an output file set, Print writes a PDF there and needs no print queue. The later path in
  // a folder that does not exist must fail without creating the folder.
  rep->PrinterSettings()->OutputFileName = File("printed.pdf");
  EXPECT_TRUE(rep->Print()) << rep->LastError();
  EXPECT_EQ(testsupport::ReadFile(File("printed.pdf")).rfind("%PDF", 0), 0u);
  rep->PrinterSettings()->OutputFileName = File("missing/printed.pdf");
  EXPECT_FALSE(rep->Print());
  EXPECT_FALSE(fs::exists(File("missing")));
}

TEST_F(Report, PreviewPagesThroughTheReport) {
  Fill(130);
  // The caller owns the preview that CreatePreview returns; the unique_ptr frees it at the end of
  // the test, after Close.
  std::unique_ptr<TQRPreview> preview(rep->CreatePreview());
  ASSERT_TRUE(preview);
  preview->Show();
  QWidget* w = WidgetOf(preview.get());
  auto* label = w->findChild<QLabel*>("PageLabel");
  auto* next = w->findChild<QPushButton*>("NextPageButton");
  auto* last = w->findChild<QPushButton*>("LastPageButton");
  auto* first = w->findChild<QPushButton*>("FirstPageButton");
  ASSERT_TRUE(label && next && last && first);
  int count = preview->PageCount();
  // Three pages or more keep the second page apart from the last, so the Next and Last buttons can
  // be told from each other.
  ASSERT_GE(count, 3);
  EXPECT_EQ(label->text(), QString("1 / %1").arg(count));
  EXPECT_FALSE(first->isEnabled());
  next->click();
  EXPECT_EQ(preview->PageNumber(), 2);
  last->click();
  EXPECT_EQ(label->text(), QString("%1 / %1").arg(count));
  EXPECT_FALSE(next->isEnabled());
  first->click();
  QApplication::processEvents();

  // The page as shown: dark text in the left margin's column of the first
  // line, white paper in the right margin.
  auto* image = w->findChild<QLabel*>("PageImage");
  QImage page = image->pixmap().toImage();
  ASSERT_FALSE(page.isNull());
  // The page is 210 mm wide and its image has one pixel per layout unit, give or take one for
  // rounding. The pixel positions below rest on that when they use MMToUnits directly.
  EXPECT_NEAR(page.width(), MMToUnits(210), 1);
  // Counts the pixels in the rectangle, edges included, whose grey value is below 128 of 255. Text
  // gives many, while blank paper must give none.
  auto darkIn = [&page](QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 128;
    return n;
  };
  int left = static_cast<int>(MMToUnits(10)), top = static_cast<int>(MMToUnits(10));
  EXPECT_GT(darkIn(QRect(left, top, 40, 16)), 10);                      // "Names"
  EXPECT_EQ(darkIn(QRect(page.width() - 60, 0, 55, page.height())), 0);  // right margin
  EXPECT_EQ(darkIn(QRect(0, 0, left - 2, page.height())), 0);           // left margin
  QImage grab = w->grab().toImage();
  // Saves a picture of the preview for a person to look at when VR_GRAB_DIR is set; no check
  // depends on it.
  if (const char* out = getenv("VR_GRAB_DIR")) grab.save(QString(out) + "/report_preview.png");

  // Printing from the preview prints the pages shown, all of them.
  rep->PrinterSettings()->OutputFileName = File("from_preview.pdf");
  w->findChild<QPushButton*>("PrintButton")->click();
  EXPECT_TRUE(preview->LastPrintOk()) << rep->LastError();
  bool ok = false;
  std::string text = reportreaders::PdfText(File("from_preview.pdf"), &ok);
  if (ok) {
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), count);
  }
  EXPECT_EQ(testsupport::ReadFile(File("from_preview.pdf")).rfind("%PDF", 0), 0u);
  preview->Close();
}

}  // namespace
