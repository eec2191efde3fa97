/*
 * Builds the four vote result reports on one shared base, which sets the captions, fills in the
 * header values and runs the exports. Each concrete constructor reads its form description, then
 * has SetCaptions write the texts and place the values after them. When printing starts,
 * QuickRepBeforePrint fetches the vote once from VoteReportSource, fills the shared labels and
 * passes the same values to FillValues. Only the short open report overrides that, walking the
 * delegate table to list the Yes and No voters by name.
 */
#include "database/QRVote.h"

#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/data/db.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"

namespace {

// String table ids, passed to LoadStr for the captions and the report title.
constexpr int StrMatter = 181, StrYesDescription = 182, StrNoDescription = 183, StrClosedVote = 187;
constexpr int StrVotedYes = 188, StrVotedNo = 189, StrAbsent = 193, StrVoteReportYes = 194, StrVoteReportNo = 195;
constexpr int StrAbstain = 196, StrSerial = 199;
constexpr int StrLastName = 12200, StrSeat = 12201, StrFunction = 12202, StrVoted = 12203, StrVoteReportPage = 12204;
constexpr int StrVoteReportTitle = 12205, StrFirstName = 12206;
// Horizontal gaps between a caption and its value, in the report's units: the wider one is for
// counts placed in a row.
constexpr int ValueGap = 8, CountGap = 16;

void VoteReportRegisterOnce() {
  static std::once_flag once;
  // One call registers the base first and then the four reports that name it as parent. All of it
  // has to be done before a constructor reads its description, where these quoted names are looked
  // up.
  std::call_once(once, [] {
    using B = TVoteQuickReport;
    static const TRegisterClass<B, TQuickRep> base("TVoteQuickReport", {
        Field("HeaderQRLabel", &B::HeaderQRLabel),
        Field("DateQRSysData", &B::DateQRSysData),
        Field("TimeQRSysData", &B::TimeQRSysData),
        Field("MatterCaptionQRLabel", &B::MatterCaptionQRLabel),
        Field("MatterQRLabel", &B::MatterQRLabel),
        Field("YesVoteDescriptionCaptionQRLabel", &B::YesVoteDescriptionCaptionQRLabel),
        Field("YesVoteDescriptionQRLabel", &B::YesVoteDescriptionQRLabel),
        Field("NoVoteDescriptionCaptionQRLabel", &B::NoVoteDescriptionCaptionQRLabel),
        Field("NoVoteDescriptionQRLabel", &B::NoVoteDescriptionQRLabel),
        Field("VoteSerialCaptionQRLabel", &B::VoteSerialCaptionQRLabel),
        Field("VoteSerialQRLabel", &B::VoteSerialQRLabel),
        Field("YesCountCaptionQRLabel", &B::YesCountCaptionQRLabel),
        Field("YesCountQRLabel", &B::YesCountQRLabel),
        Field("NoCountCaptionQRLabel", &B::NoCountCaptionQRLabel),
        Field("NoCountQRLabel", &B::NoCountQRLabel),
        Field("AbstainCountCaptionQRLabel", &B::AbstainCountCaptionQRLabel),
        Field("AbstainCountQRLabel", &B::AbstainCountQRLabel),
        Field("AbsentCountCaptionQRLabel", &B::AbsentCountCaptionQRLabel),
        Field("AbsentCountQRLabel", &B::AbsentCountQRLabel),
        Handler("QuickRepBeforePrint", &B::QuickRepBeforePrint),
    });
    using S = TShortVoteQuickReport;
    static const TRegisterClass<S, TVoteQuickReport> shortReport("TShortVoteQuickReport", {
        Field("PageHeaderQRBand", &S::PageHeaderQRBand),
        Field("YesVotersQRBand", &S::YesVotersQRBand),
        Field("VotedYesQRLabel", &S::VotedYesQRLabel),
        Field("YesVotersQRLabel", &S::YesVotersQRLabel),
        Field("SummaryQRBand", &S::SummaryQRBand),
        Field("VotedNoQRLabel", &S::VotedNoQRLabel),
        Field("NoVotersQRLabel", &S::NoVotersQRLabel),
    });
    using F = TFullVoteQuickReport;
    static const TRegisterClass<F, TVoteQuickReport> fullReport("TFullVoteQuickReport", {
        Field("PageHeaderQRBand", &F::PageHeaderQRBand),
        Field("PageCaptionQRLabel", &F::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &F::PageNumberQRSysData),
        Field("ColumnHeaderQRBand", &F::ColumnHeaderQRBand),
        Field("LineQRShape", &F::LineQRShape),
        Field("SeatHeaderQRLabel", &F::SeatHeaderQRLabel),
        Field("LastNameHeaderQRLabel", &F::LastNameHeaderQRLabel),
        Field("FirstNameHeaderQRLabel", &F::FirstNameHeaderQRLabel),
        Field("FunctionHeaderQRLabel", &F::FunctionHeaderQRLabel),
        Field("VotedHeaderQRLabel", &F::VotedHeaderQRLabel),
        Field("OpenVoteDetailQRBand", &F::OpenVoteDetailQRBand),
        Field("SeatQRDBText", &F::SeatQRDBText),
        Field("LastNameQRDBText", &F::LastNameQRDBText),
        Field("FirstNameQRDBText", &F::FirstNameQRDBText),
        Field("FunctionQRDBText", &F::FunctionQRDBText),
        Field("VoteResultQRDBText", &F::VoteResultQRDBText),
    });
    using SC = TShortVoteClosedQuickReport;
    static const TRegisterClass<SC, TVoteQuickReport> shortClosed("TShortVoteClosedQuickReport", {
        Field("SummaryQRBand", &SC::SummaryQRBand),
        Field("ShowClosedVoteQRLabel", &SC::ShowClosedVoteQRLabel),
    });
    using FC = TFullVoteClosedQuickReport;
    static const TRegisterClass<FC, TVoteQuickReport> fullClosed("TFullVoteClosedQuickReport", {
        Field("SummaryQRBand", &FC::SummaryQRBand),
        Field("ShowClosedVoteQRLabel", &FC::ShowClosedVoteQRLabel),
    });
  });
}

// The delegates whose vote text is the key, case aside (a vote set by hand
// may be stored in upper case; the keys are ASCII), by their full names.
String VotersOf(const String& key) {
  String names;
  // Without a data module or an open table the list is empty, and the report still prints.
  if (!DM1 || !DM1->DelegateTable->Active()) return names;
  TTable& t = *DM1->DelegateTable;
  const String upper = UpperCase(key);
  // The walk moves the table's current row, so linked controls are held still meanwhile. The row
  // is not restored: the table is left at its end.
  t.DisableControls();
  try {
    TField* vote = t.FieldByName("VoteResult");
    TField* name = t.FieldByName("FirstLastNameCalculated");
    for (t.First(); !t.Eof(); t.Next()) {
      // Delegates without a stored vote are skipped. Both sides are compared in upper case, so a
      // stored "JA" matches the key "Ja".
      if (vote->IsNull() || UpperCase(vote->AsString()) != upper) continue;
      // The separator goes in before every name but the first, so none trails at the end.
      if (!names.empty()) names += ", ";
      names += name->AsString();
    }
  } catch (...) {
    // The controls must come back on this path too, or they would stay frozen after a failed read.
    // The error still goes on to the caller.
    t.EnableControls();
    throw;
  }
  t.EnableControls();
  return names;
}

}  // namespace

TVoteReportSource& VoteReportSource() {
  // Built on first use and shared from then on, so a caller replaces Values through the returned
  // reference. The default returns an empty vote, because calling an unset std::function would
  // throw.
  static TVoteReportSource source = [] {
    TVoteReportSource s;
    s.Values = [] { return TVoteReportValues(); };
    return s;
  }();
  return source;
}

String VoteWeightText(double weight, bool wholeWeights) {
  // With wholeWeights false, 1.5 prints with three decimals, as 1.500 or 1,500 by the system's
  // separator. With it true a fraction would be rounded away, so the flag must be true only when
  // the weights have none.
  return FloatToStrF(weight, ffFixed, 7, wholeWeights ? 0 : 3);
}

int VoteAbsentCount(const TVoteReportValues& v) {
  // With 4 absent voters and 3 present who did not vote, this gives 7 when non-voters count as
  // absent, else 4.
  return v.AbsentVoters + (v.NonVotingVotersAreAbsent ? v.NotVoted : 0);
}

// ---------------------------------------------------------------- the shared part

TVoteQuickReport::TVoteQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  // Registration happens here, but the description is read by the derived constructors: their
  // members' null initialisers run after this constructor and would undo an earlier read.
  VoteReportRegisterOnce();
  ReportServices();  // the data module's tables become known to the descriptions
}

// Needs the labels that ReadComponentRes creates, so each constructor calls it after that read.
// All captions are set before anything is placed, as each position depends on the width of its
// caption's text.
void TVoteQuickReport::SetCaptions(bool countsInRow) {
  MatterCaptionQRLabel->SetCaption(LoadStr(StrMatter));
  YesVoteDescriptionCaptionQRLabel->SetCaption(LoadStr(StrYesDescription));
  NoVoteDescriptionCaptionQRLabel->SetCaption(LoadStr(StrNoDescription));
  VoteSerialCaptionQRLabel->SetCaption(LoadStr(StrSerial));
  YesCountCaptionQRLabel->SetCaption(LoadStr(StrVoteReportYes));
  NoCountCaptionQRLabel->SetCaption(LoadStr(StrVoteReportNo));
  AbstainCountCaptionQRLabel->SetCaption(LoadStr(StrAbstain));
  AbsentCountCaptionQRLabel->SetCaption(LoadStr(StrAbsent));
  PlaceAfter(MatterQRLabel, MatterCaptionQRLabel, ValueGap);
  PlaceAfter(YesVoteDescriptionQRLabel, YesVoteDescriptionCaptionQRLabel, ValueGap);
  PlaceAfter(NoVoteDescriptionQRLabel, NoVoteDescriptionCaptionQRLabel, ValueGap);
  PlaceAfter(VoteSerialQRLabel, VoteSerialCaptionQRLabel, ValueGap);
  // The matter wraps within what is left of the line.
  MatterQRLabel->SetWidth(static_cast<int>(PrintableWidth()) - MatterQRLabel->Left);
  // When false, the counts keep the positions the description gave them.
  if (countsInRow) {
    PlaceAfter(YesCountQRLabel, YesCountCaptionQRLabel, CountGap);
    PlaceAfter(NoCountQRLabel, NoCountCaptionQRLabel, CountGap);
    PlaceAfter(AbstainCountQRLabel, AbstainCountCaptionQRLabel, CountGap);
    PlaceAfter(AbsentCountQRLabel, AbsentCountCaptionQRLabel, CountGap);
  }
}

void TVoteQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  SetReportTitleAndHeader(this, HeaderQRLabel, LoadStr(StrVoteReportTitle));
  // Fetched once into a local copy, so the header, the counts and FillValues all show the same
  // state of the vote.
  const TVoteReportValues v = VoteReportSource().Values();
  MatterQRLabel->SetCaption(v.Matter);
  YesVoteDescriptionQRLabel->SetCaption(v.YesDescription);
  NoVoteDescriptionQRLabel->SetCaption(v.NoDescription);
  // A vote without a description has its caption switched off as well, so no caption stands there
  // without a value.
  YesVoteDescriptionCaptionQRLabel->Enabled = !v.YesDescription.empty();
  NoVoteDescriptionCaptionQRLabel->Enabled = !v.NoDescription.empty();
  VoteSerialQRLabel->SetCaption(IntToStr(v.VoteCounter));
  // Yes, No and Abstain are summed weights and may have decimals; the absent figure is a count of
  // voters and is printed as an integer.
  YesCountQRLabel->SetCaption(VoteWeightText(v.YesWeight, v.WholeWeights));
  NoCountQRLabel->SetCaption(VoteWeightText(v.NoWeight, v.WholeWeights));
  AbstainCountQRLabel->SetCaption(VoteWeightText(v.AbstainWeight, v.WholeWeights));
  AbsentCountQRLabel->SetCaption(IntToStr(VoteAbsentCount(v)));
  // Virtual call: a report without an override gets the empty base version.
  FillValues(v);
  PrintReport = true;
}

// The table is the vote window's: it keeps its filter and order, and its
// place is left to the window.
bool TVoteQuickReport::ExportToRTF(const String& FileName) {
  // The filter is a local object that lives until the export has returned. The null table means
  // that no controls are switched off and no row is remembered for this export.
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, nullptr);
}

// Differs from the RTF export only in the filter class, which decides the file format.
bool TVoteQuickReport::ExportToCSV(const String& FileName) {
  TQRCommaSeparatedFilter filter(FileName);
  return ExportReportToFilter(this, &filter, nullptr);
}

bool TVoteQuickReport::ExportToXLS(const String& FileName) {
  TQRXLSFilter filter(FileName);
  return ExportReportToFilter(this, &filter, nullptr);
}

// ---------------------------------------------------------------- the four

TShortVoteQuickReport::TShortVoteQuickReport(TComponent* Owner) : TVoteQuickReport(Owner) {
  ReadComponentRes(this);
  // The short reports place each count right after its caption.
  SetCaptions(true);
  VotedYesQRLabel->SetCaption(LoadStr(StrVotedYes));
  VotedNoQRLabel->SetCaption(LoadStr(StrVotedNo));
}

void TShortVoteQuickReport::FillValues(const TVoteReportValues& v) {
  // Each list takes its own pass over the delegate table, matching the engine's text for that
  // vote. The number of names need not equal the printed Yes or No figure, which is a weight.
  YesVotersQRLabel->SetCaption(VotersOf(v.YesText));
  NoVotersQRLabel->SetCaption(VotersOf(v.NoText));
}

TFullVoteQuickReport::TFullVoteQuickReport(TComponent* Owner) : TVoteQuickReport(Owner) {
  ReadComponentRes(this);
  // The counts stay where the description puts them. The voter rows come from the data-bound
  // fields of the detail band, so this report needs no FillValues.
  SetCaptions(false);
  SeatHeaderQRLabel->SetCaption(LoadStr(StrSeat));
  LastNameHeaderQRLabel->SetCaption(LoadStr(StrLastName));
  FirstNameHeaderQRLabel->SetCaption(LoadStr(StrFirstName));
  FunctionHeaderQRLabel->SetCaption(LoadStr(StrFunction));
  VotedHeaderQRLabel->SetCaption(LoadStr(StrVoted));
  PageCaptionQRLabel->SetCaption(LoadStr(StrVoteReportPage));
  // "Sida:" ends 8 units left of the page number.
  PageCaptionQRLabel->Left = PageNumberQRSysData->Left - ValueGap - PageCaptionQRLabel->Width();
}

TShortVoteClosedQuickReport::TShortVoteClosedQuickReport(TComponent* Owner) : TVoteQuickReport(Owner) {
  ReadComponentRes(this);
  SetCaptions(true);
  // Stands in place of the voter names: this report has neither name labels nor a FillValues
  // override, so it shows the totals alone.
  ShowClosedVoteQRLabel->SetCaption(LoadStr(StrClosedVote));
}

TFullVoteClosedQuickReport::TFullVoteClosedQuickReport(TComponent* Owner) : TVoteQuickReport(Owner) {
  ReadComponentRes(this);
  // Laid out like the full open report, with the counts left in place, but without its delegate
  // rows.
  SetCaptions(false);
  ShowClosedVoteQRLabel->SetCaption(LoadStr(StrClosedVote));
}
