// The four vote result reports over a finished vote: the voters marked in the
// delegate table with their seats and vote texts, filtered and by last name,
// as the vote window leaves the table.
#include "database/QRVote.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/visual/forms.h"
#include "tests/database/reports_fixture.h"

namespace {

// Holds the totals the reports print and the program-wide settings it replaces. The voters' rows
// live in the delegate table, while the totals come from the values below; the two are filled
// separately, so a test that changes one does not change the other.
struct VoteReport : ReportsFixture {
  TVoteReportSource savedSource;
  // Handed out by the lambda set in SetUp each time it is called, so a test can change these up to
  // the moment it prepares a report.
  TVoteReportValues values;
  TFormatSettings savedFormat;

  void SetUp() override {
    ReportsFixture::SetUp();
    // The report source and the format settings are shared by the whole program; the copies let
    // TearDown put them back for the next test.
    savedSource = VoteReportSource();
    savedFormat = FormatSettings;
    // Fixed here so that a weight reads "1,500" whatever the machine's locale says.
    FormatSettings.DecimalSeparator = U',';
    VoteReportSource().Values = [this] { return values; };
    Application->SetTitle("Vorlan Control");
    // Åsa votes by hand (emphasised), Bo no, Cia abstains, Dan did not vote;
    // Eva is no voter and stays out of the vote.
    Voter("Åsa", "Berg", 1, "JA");
    Voter("Bo", "Ask", 2, "Nej");
    Voter("Cia", "Ceder", 3, "Avstår");
    Voter("Dan", "Alm", 4, "Har ej röstat");
    Voter("Fia", "Dahl", 5, "Ja");
    AddDelegate("Eva", "Ek");
    // Gives the order Alm, Ask, Berg, Ceder, Dahl that the tests expect of both the name lists and
    // the detail rows.
    dm->DelegateTable->SetIndexName("byLastName");
    // Leaves out Eva, who got neither a seat number nor a vote text.
    dm->FilterMarkedDelegates = true;
    dm->DelegateTable->SetFiltered(true);
    values.Matter = "Budget för år 2027";
    values.YesDescription = "Bifall";
    values.NoDescription = "Avslag";
    values.VoteCounter = 3;
    // In step with the voters above: Åsa and Fia for yes, Bo for no, Cia abstaining.
    values.YesWeight = 2;
    values.NoWeight = 1;
    values.AbstainWeight = 1;
  }
  void TearDown() override {
    // The installed lambda points at this fixture, so it must be gone before the fixture is.
    VoteReportSource() = savedSource;
    FormatSettings = savedFormat;
    ReportsFixture::TearDown();
  }
  void Voter(const String& first, const String& last, int seat, const String& vote) {
    AddDelegate(first, last);
    TTable* t = dm->DelegateTable;
    // Edit works on the current row, so this relies on AddDelegate leaving the new delegate
    // current.
    t->Edit();
    t->FieldByName("VoteResultSeatNumber")->SetAsInteger(seat);
    t->FieldByName("VoteResult")->SetAsString(vote);
    t->Post();
  }
  // Every text of the laid-out report, band by band, line by line.
  static std::vector<String> AllTexts(const std::vector<TQRPageOutput>& pages) {
    std::vector<String> out;
    for (const TQRPageOutput& p : pages)
      for (const TQRBandOutput& b : p.Bands)
        for (const auto& line : TextLines(b))
          for (const String& t : Texts(line)) out.push_back(t);
    return out;
  }
  // Compares whole texts, not parts of them, but without the blanks around them, since captions
  // such as "Ärende: " end in one.
  static bool Has(const std::vector<String>& texts, const String& t) {
    for (const String& x : texts)
      if (Trim(x) == Trim(t)) return true;
    return false;
  }
  // The text following a caption on its line.
  static String After(const std::vector<TQRPageOutput>& pages, const String& caption) {
    for (const TQRPageOutput& p : pages)
      for (const TQRBandOutput& b : p.Bands)
        for (const auto& line : TextLines(b)) {
          auto texts = Texts(line);
          // Writing the bound as i + 1 keeps an empty line from wrapping below zero. A caption
          // that ends its line is passed over and the search goes on.
          for (size_t i = 0; i + 1 < texts.size(); ++i)
            if (Trim(texts[i]) == Trim(caption)) return texts[i + 1];
        }
    // A marker no report prints, so that a caption not found differs from one followed by an empty
    // text.
    return "<none>";
  }
  template <class R>
  std::vector<TQRPageOutput> Prepare() {
    R rep(nullptr);
    std::vector<TQRPageOutput> pages;
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot stand in a
    // function that returns one. On failure the pages come back as they are and the caller's own
    // checks fail too.
    EXPECT_TRUE(rep.Prepare(pages, true)) << rep.LastError();
    EXPECT_EQ(rep.ReportTitle, "Vorlan Control - Voteringsresultat");
    return pages;
  }
};

TEST_F(VoteReport, ShortOpenReportListsTheYesAndNoVotersAManualJaAmongThem) {
  auto pages = Prepare<TShortVoteQuickReport>();
  auto texts = AllTexts(pages);
  EXPECT_TRUE(Has(texts, "Voteringsresultat"));
  EXPECT_EQ(After(pages, "Ärende: "), "Budget för år 2027");
  EXPECT_EQ(After(pages, "Ja-röst: "), "Bifall");
  EXPECT_EQ(After(pages, "Nej-röst: "), "Avslag");
  EXPECT_EQ(After(pages, "Löpnummer:"), "3");
  EXPECT_EQ(After(pages, "Ja:"), "2");
  EXPECT_EQ(After(pages, "Nej:"), "1");
  EXPECT_EQ(After(pages, "Avstår:"), "1");
  // SetUp gives no absent count, so this is the default; Dan, who did not vote, does not raise it.
  EXPECT_EQ(After(pages, "Frånvarande:"), "0");
  // By last name; the manual "JA" counts as Yes; abstainers and non-voters are not listed.
  EXPECT_TRUE(Has(texts, "Åsa Berg, Fia Dahl")) << "Yes voters";
  EXPECT_TRUE(Has(texts, "Bo Ask"));
  EXPECT_TRUE(Has(texts, "Röstat Ja:"));
  EXPECT_TRUE(Has(texts, "Röstat Nej:"));
  EXPECT_FALSE(Has(texts, "Cia Ceder"));
}

TEST_F(VoteReport, NoYesVoterPrintsTheCaptionWithAnEmptyList) {
  dm->DelegateTable->First();
  // The walk sees only the filtered rows, so Eva stays without a vote text.
  while (!dm->DelegateTable->Eof()) {
    dm->DelegateTable->Edit();
    dm->DelegateTable->FieldByName("VoteResult")->SetAsString("Nej");
    dm->DelegateTable->Post();
    dm->DelegateTable->Next();
  }
  auto pages = Prepare<TShortVoteQuickReport>();
  auto texts = AllTexts(pages);
  EXPECT_TRUE(Has(texts, "Röstat Ja:"));
  // The names are one text, joined by commas in last name order. Dan, Cia and the former yes
  // voters are in it because the list goes by the vote text in the table.
  EXPECT_TRUE(Has(texts, "Dan Alm, Bo Ask, Åsa Berg, Cia Ceder, Fia Dahl"));
}

// Weights: no decimals while every weight is whole, else three with the
// system's separator; the absent count with and without the setting.
TEST_F(VoteReport, WeightsAndAbsentCountInAllFourReports) {
  // With 3 absent and 2 not voted the report shows 3, or 3 + 2 = 5 when non-voters count as
  // absent. The last case adds nothing, 1 + 0 = 1.
  struct Case {
    double yes;
    bool whole;
    int absent, notVoted;
    bool nonVotingAbsent;
    String yesText, absentText;
  } cases[] = {
      {3, true, 3, 2, false, "3", "3"},
      {3, true, 3, 2, true, "3", "5"},
      {1.5, false, 0, 1, false, "1,500", "0"},
      {2.25, false, 1, 0, true, "2,250", "1"},
  };
  for (const Case& c : cases) {
    values.YesWeight = c.yes;
    values.WholeWeights = c.whole;
    values.AbsentVoters = c.absent;
    values.NotVoted = c.notVoted;
    values.NonVotingVotersAreAbsent = c.nonVotingAbsent;
    SCOPED_TRACE(c.yesText + " / " + c.absentText);
    for (auto pages : {Prepare<TShortVoteQuickReport>(), Prepare<TFullVoteQuickReport>(),
                       Prepare<TShortVoteClosedQuickReport>(), Prepare<TFullVoteClosedQuickReport>()}) {
      EXPECT_EQ(After(pages, "Ja:"), c.yesText);
      // The no weight stays 1 throughout, so "1,000" shows that the decimals follow the flag for
      // all weights and not the single value.
      EXPECT_EQ(After(pages, "Nej:"), c.whole ? "1" : "1,000");
      EXPECT_EQ(After(pages, "Frånvarande:"), c.absentText);
    }
  }
}

TEST_F(VoteReport, EmptyDescriptionsPrintNeitherTextNorCaption) {
  values.YesDescription.clear();
  values.NoDescription.clear();
  for (auto pages : {Prepare<TShortVoteQuickReport>(), Prepare<TFullVoteClosedQuickReport>()}) {
    auto texts = AllTexts(pages);
    EXPECT_FALSE(Has(texts, "Ja-röst: "));
    EXPECT_FALSE(Has(texts, "Nej-röst: "));
    EXPECT_TRUE(Has(texts, "Ärende: "));
  }
}

TEST_F(VoteReport, FullOpenReportHasOneLinePerVoterWithSeatAndVote) {
  auto pages = Prepare<TFullVoteQuickReport>();
  std::vector<std::vector<String>> rows;
  for (const TQRPageOutput& p : pages)
    for (const TQRBandOutput& b : p.Bands)
      if (b.BandType == rbDetail) rows.push_back(Texts(TextLines(b)[0]));
  // The vote text is printed as stored, so the manual "JA" keeps its capitals. The fourth cell is
  // the function, which no voter here has.
  const std::vector<std::vector<String>> want = {
      {"4", "Alm", "Dan", "", "Har ej röstat"}, {"2", "Ask", "Bo", "", "Nej"}, {"1", "Berg", "Åsa", "", "JA"},
      {"3", "Ceder", "Cia", "", "Avstår"},      {"5", "Dahl", "Fia", "", "Ja"}};
  // Stops here on a wrong count, as the loop below indexes both lists by the same number.
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], want[i]) << i;
  auto texts = AllTexts(pages);
  for (const char* h : {"Plats", "Efternamn", "Förnamn", "Funktion", "Röstat", "Sida:"}) EXPECT_TRUE(Has(texts, h)) << h;
}

TEST_F(VoteReport, ClosedReportsShowTotalsOnlyAndNoNames) {
  for (auto pages : {Prepare<TShortVoteClosedQuickReport>(), Prepare<TFullVoteClosedQuickReport>()}) {
    auto texts = AllTexts(pages);
    EXPECT_TRUE(Has(texts, "Sluten omröstning"));
    for (const String& t : texts) {
      // Searches inside each text, so a name within a comma-joined list is caught as well. Berg
      // voted yes and Ask no, which covers both lists.
      EXPECT_EQ(t.find("Berg"), String::npos) << t;
      EXPECT_EQ(t.find("Ask"), String::npos) << t;
    }
  }
}

// Each report into each file kind: the file is there, whole, and holds the vote.
TEST_F(VoteReport, ExportsEveryReportAsRtfCsvAndExcel) {
  int n = 0;
  // A failed ASSERT returns from this lambda only, so the remaining reports are still checked.
  auto check = [&](TVoteQuickReport& rep, const char* tag) {
    for (int kind = 0; kind < 3; ++kind) {
      // The counter runs on across the reports, so each file has its own name: short_0.rtf,
      // short_1.csv, short_2.xlsx, then full_3.rtf.
      const String file = File(Format("%s_%d.%s", tag, n++, kind == 0 ? "rtf" : kind == 1 ? "csv" : "xlsx"));
      const bool ok = kind == 0 ? rep.ExportToRTF(file) : kind == 1 ? rep.ExportToCSV(file) : rep.ExportToXLS(file);
      ASSERT_TRUE(ok) << tag << " " << kind << ": " << rep.LastError();
      ASSERT_TRUE(std::filesystem::exists(file));
      if (kind == 2) {
        bool read = false;
        auto cells = reportreaders::ReadXlsx(file, &read);
        ASSERT_TRUE(read);
        bool found = false;
        for (const auto& c : cells) found |= c.second == "Budget för år 2027";
        EXPECT_TRUE(found) << tag;
      } else {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        if (kind == 1) EXPECT_NE(text.find("Budget för år 2027"), std::string::npos) << tag;
        else {
          bool found = false;
          // RTF may write the Swedish letters as escapes, so the cells are parsed before
          // comparing; the CSV is searched as raw bytes.
          for (const auto& row : reportreaders::ParseRtf(text))
            for (const auto& cell : row) found |= cell == "Budget för år 2027";
          EXPECT_TRUE(found) << tag;
        }
      }
    }
  };
  {
    TShortVoteQuickReport r(nullptr);
    check(r, "short");
  }
  {
    TFullVoteQuickReport r(nullptr);
    check(r, "full");
  }
  {
    TShortVoteClosedQuickReport r(nullptr);
    check(r, "shortclosed");
  }
  {
    TFullVoteClosedQuickReport r(nullptr);
    check(r, "fullclosed");
  }
  // A folder that cannot be written: a failure, and no file.
  TFullVoteQuickReport r(nullptr);
  EXPECT_FALSE(r.ExportToRTF(File("missing/folder/full.rtf")));
  EXPECT_FALSE(std::filesystem::exists(File("missing/folder/full.rtf").c_str()));
}

}  // namespace
