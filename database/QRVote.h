#pragma once
// The vote result reports: short and full, for an open and for a secret
// vote. They read the finished vote at print time: the matter, the
// descriptions and the vote's number from the windows, the weights from the
// engine's tally, and the delegates' vote texts from the delegate table as
// the vote window left it (the voters only, by last name).
#include <functional>

#include "platform/report/report.h"

// The finished vote as the reports print it.
struct TVoteReportValues {
  String Matter;
  String YesDescription, NoDescription;
  int VoteCounter = 0;
  double YesWeight = 0, NoWeight = 0, AbstainWeight = 0;
  int NotVoted = 0;          // present voters without a vote
  bool WholeWeights = true;  // the summed weight has no fraction
  int AbsentVoters = 0;      // voters not present and voting
  bool NonVotingVotersAreAbsent = false;
  String YesText = "Ja", NoText = "Nej";  // the engine's vote texts 3 and 1
};

// The vote window plugs in here; without it the reports print an empty vote.
struct TVoteReportSource {
  std::function<TVoteReportValues()> Values;
};
TVoteReportSource& VoteReportSource();

// A weight as the reports and the displays print it: fixed-point, 0
// decimals when every weight is whole, else 3; the system's separator.
String VoteWeightText(double weight, bool wholeWeights);
// The absent count printed: the absent voters, and the present voters who
// did not vote when they count as absent.
int VoteAbsentCount(const TVoteReportValues& v);

// What the four share: the header values and the exports.
class TVoteQuickReport : public TQuickRep {
public:
  TQRLabel* HeaderQRLabel = nullptr;
  TQRSysData* DateQRSysData = nullptr;
  TQRSysData* TimeQRSysData = nullptr;
  TQRLabel* MatterCaptionQRLabel = nullptr;
  TQRLabel* MatterQRLabel = nullptr;
  TQRLabel* YesVoteDescriptionCaptionQRLabel = nullptr;
  TQRLabel* YesVoteDescriptionQRLabel = nullptr;
  TQRLabel* NoVoteDescriptionCaptionQRLabel = nullptr;
  TQRLabel* NoVoteDescriptionQRLabel = nullptr;
  TQRLabel* VoteSerialCaptionQRLabel = nullptr;
  TQRLabel* VoteSerialQRLabel = nullptr;
  TQRLabel* YesCountCaptionQRLabel = nullptr;
  TQRLabel* YesCountQRLabel = nullptr;
  TQRLabel* NoCountCaptionQRLabel = nullptr;
  TQRLabel* NoCountQRLabel = nullptr;
  TQRLabel* AbstainCountCaptionQRLabel = nullptr;
  TQRLabel* AbstainCountQRLabel = nullptr;
  TQRLabel* AbsentCountCaptionQRLabel = nullptr;
  TQRLabel* AbsentCountQRLabel = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  // False when the file could not be written (nothing is left under its name).
  bool ExportToRTF(const String& FileName);
  bool ExportToCSV(const String& FileName);
  bool ExportToXLS(const String& FileName);

protected:
  explicit TVoteQuickReport(TComponent* Owner);
  // Once the description is read: the captions, and the values placed after
  // them; `countsInRow` places each count after its caption (gap 16).
  void SetCaptions(bool countsInRow);
  // The report's own values before printing.
  virtual void FillValues(const TVoteReportValues&) {}
};

class TShortVoteQuickReport : public TVoteQuickReport {
public:
  explicit TShortVoteQuickReport(TComponent* Owner);
  TQRBand* PageHeaderQRBand = nullptr;
  // The Yes names in a band printed once: in the page header a long list
  // would repeat on every page and could not break to the next.
  TQRLoopBand* YesVotersQRBand = nullptr;
  TQRLabel* VotedYesQRLabel = nullptr;
  TQRLabel* YesVotersQRLabel = nullptr;
  TQRBand* SummaryQRBand = nullptr;
  TQRLabel* VotedNoQRLabel = nullptr;
  TQRLabel* NoVotersQRLabel = nullptr;

protected:
  void FillValues(const TVoteReportValues& v) override;
};

class TFullVoteQuickReport : public TVoteQuickReport {
public:
  explicit TFullVoteQuickReport(TComponent* Owner);
  TQRBand* PageHeaderQRBand = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;
  TQRBand* ColumnHeaderQRBand = nullptr;
  TQRShape* LineQRShape = nullptr;
  TQRLabel* SeatHeaderQRLabel = nullptr;
  TQRLabel* LastNameHeaderQRLabel = nullptr;
  TQRLabel* FirstNameHeaderQRLabel = nullptr;
  TQRLabel* FunctionHeaderQRLabel = nullptr;
  TQRLabel* VotedHeaderQRLabel = nullptr;
  TQRBand* OpenVoteDetailQRBand = nullptr;
  TQRDBText* SeatQRDBText = nullptr;
  TQRDBText* LastNameQRDBText = nullptr;
  TQRDBText* FirstNameQRDBText = nullptr;
  TQRDBText* FunctionQRDBText = nullptr;
  TQRDBText* VoteResultQRDBText = nullptr;
};

class TShortVoteClosedQuickReport : public TVoteQuickReport {
public:
  explicit TShortVoteClosedQuickReport(TComponent* Owner);
  TQRBand* SummaryQRBand = nullptr;
  TQRLabel* ShowClosedVoteQRLabel = nullptr;
};

class TFullVoteClosedQuickReport : public TVoteQuickReport {
public:
  explicit TFullVoteClosedQuickReport(TComponent* Owner);
  TQRBand* SummaryQRBand = nullptr;
  TQRLabel* ShowClosedVoteQRLabel = nullptr;
};
