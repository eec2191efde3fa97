#pragma once
// The primary display: the hall's window on a projector or second screen.
// It shows one of five pages: the speaker queue, the vote result (a table,
// bars or the seat plan), the vote time left, the welcome or goodbye picture
// with the roll call's line, and the vote summary. It works out nothing of
// the meeting itself: the windows that own the data write its labels, counts
// and meters, its tables ask the main window's row buffers for their cells,
// and the vote window loads its seat plan.
#include <cstdint>
#include <memory>
#include <vector>

#include "database/DataModule2.h"
#include "engine/enginehost.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/metafile.h"
#include "platform/visual/notebook.h"
#include "platform/visual/stdctrls.h"

class TEcTable;
class TEcMeter;
class TEcTCColHead;
class TEcTCRowHead;
class TEcTCString;

// ---- The display's looks: one record per group of pages, each field one
// settings value ("Display" + the record's short form + the field's name).

struct speakerlistproperty {
  TColor HeaderBackgroundColor;
  TColor HeaderFontColor;
  String HeaderFontName;
  bool HeaderFontIsBold;
  TColor ListBackgroundColor;
  TColor ListFontColor;
  String ListFontName;
  bool ListFontIsBold;
  TColor FixedRowColumnBackgroundColor;
  TColor FixedRowColumnFontColor;
  String FixedRowColumnFontName;
  bool FixedRowColumnFontIsBold;
  TColor FooterBackgroundColor;
  TColor FooterFontColor;
  String FooterFontName;
  bool FooterFontIsBold;
  bool AutomaticColumnWidth;
};

struct voteheaderproperty {
  TColor OverHeaderBackgroundColor;
  TColor OverHeaderFontColor;
  String OverHeaderFontName;
  bool OverHeaderFontIsBold;
  TColor UnderHeaderBackgroundColor;
  TColor UnderHeaderFontColor;
  String UnderHeaderFontName;
  bool UnderHeaderFontIsBold;
  TColor YesColor;
  TColor NoColor;
  TColor AbstainColor;
  TColor TableBackgroundColor;
  TColor TableFontColor;
  String TableFontName;
  bool TableFontIsBold;
  TColor TableFixedRowColumnBackgroundColor;
  TColor TableFixedRowColumnFontColor;
  String TableFixedRowColumnFontName;
  bool TableFixedRowColumnFontIsBold;
  TColor YesBarGraphBackgroundColor;
  TColor NoBarGraphBackgroundColor;
  TColor AbstainBarGraphBackgroundColor;
  TColor VoteWeightBackgroundColor;
  TColor VoteWeightFontColor;
  String VoteWeightFontName;
  bool VoteWeightFontIsBold;
};

struct votetimeproperty {
  TColor BackgroundColor;
  TColor FontColor;
  String FontName;
  bool FontIsBold;
};

struct welcomeproperty {
  String WelcomeImage;
  bool WelcomeImageTransparent;
  String GoodbyeImage;
  bool GoodbyeImageTransparent;
  TColor BackgroundColor;
  TColor RollCallFontColor;
  String RollCallFontName;
  bool RollCallFontIsBold;
};

struct votesummaryproperty {
  TColor BackgroundColor;
  TColor FontColor;
  String FontName;
  bool FontIsBold;
};

class TDisplayForm : public TForm {
public:
  explicit TDisplayForm(TComponent* AOwner);
  // Runs the destroy handler while the window is whole.
  ~TDisplayForm() override;

  // Pages of DisplayNotebook and of VoteNotebook.
  enum DisplayPage { SpeakerQueuePage = 0, VoteResultPage = 1, VoteResultTimePage = 2, WelcomePage = 3,
                     VoteResultSummaryPage = 4 };
  enum VotePage { VoteResultTablePage = 0, VoteResultBarGraphPage = 1, VoteResultGraphicPage = 2 };
  // Vote display modes: the vote window's display choices.
  enum VoteDisplayMode { ShowTable = 0, ShowBarGraph = 1, ShowTime = 2, ShowSummary = 3, ShowSeats = 4 };

  // ---- Components of the description, by page.
  TNotebook* DisplayNotebook = nullptr;
  // Page 0, the speaker queue.
  TPanel* SpeakerQueueHeaderPanel = nullptr;
  TLabel* MatterLabelCaption = nullptr;
  TLabel* MatterLabel = nullptr;
  TLabel* QueueHeaderLabel1 = nullptr;
  TLabel* NumberOfSpeakersInQueueLabel = nullptr;
  TLabel* QueueHeaderLabel2 = nullptr;
  TLabel* NumberOfReplicatesLabel = nullptr;
  TEcTable* SpeakerListTable = nullptr;
  TEcTable* ReplyListTable = nullptr;
  TPanel* SpeakerQueueFooterPanel = nullptr;
  TLabel* NowSpeaksLabel = nullptr;
  TLabel* CurrentSpeakersLabel = nullptr;
  // Page 1, the vote result.
  TPanel* VoteResultHeaderPanel1 = nullptr;
  TLabel* VoteHeaderLabel5 = nullptr;
  TLabel* VoteHeaderVoteMatterLabel = nullptr;
  TLabel* VoteHeaderLabel6 = nullptr;
  TLabel* VoteTimeLeftLabel = nullptr;
  TPanel* VoteResultHeaderPanel2 = nullptr;
  TLabel* VoteHeaderYesVoteDescription = nullptr;
  TLabel* VoteHeaderNoVoteDescription = nullptr;
  TLabel* YesVoteHeaderLabel = nullptr;
  TLabel* VoteHeaderYesVoteWeightLabel = nullptr;
  TLabel* AbstainVoteHeaderLabel = nullptr;
  TLabel* VoteHeaderAbstainVoteWeightLabel = nullptr;
  TLabel* NoVoteHeaderLabel = nullptr;
  TLabel* VoteHeaderNoVoteWeightLabel = nullptr;
  TNotebook* VoteNotebook = nullptr;
  TEcTable* VoteListTable = nullptr;
  TPanel* BarGraphVotePanel = nullptr;
  TEcMeter* YesVoteEcMeter = nullptr;
  TEcMeter* AbstainVoteEcMeter = nullptr;
  TEcMeter* NoVoteEcMeter = nullptr;
  TLabel* TotalVoteWeightLabelHeader = nullptr;
  TLabel* TotalVoteWeightLabel = nullptr;
  TPanel* Panel5 = nullptr;
  TPaintBox* VoteResultSeatingPaintBox = nullptr;
  // Page 2, the vote time.
  TPanel* ShowVoteTimePanel = nullptr;
  TLabel* VoteShowTimeCaptionLabel = nullptr;
  TLabel* VoteShowTimeTimeLabel = nullptr;
  // Page 3, the welcome and goodbye pictures.
  TPanel* WelcomePanel = nullptr;
  TImage* GreetingsImage = nullptr;
  TLabel* WelcomeLabel = nullptr;
  // Page 4, the vote summary.
  TPanel* SummaryVoteResultPanel = nullptr;
  TLabel* SummaryYesVoteCaption = nullptr;
  TLabel* SummaryYesVoteResult = nullptr;
  TLabel* SummaryNoVoteCaption = nullptr;
  TLabel* SummaryNoVoteResult = nullptr;
  TLabel* SummaryAbstainVoteCaption = nullptr;
  TLabel* SummaryAbstainVoteResult = nullptr;
  TLabel* SummaryAbsentVoteCaption = nullptr;
  TLabel* SummaryAbsentVoteResult = nullptr;
  // The tables' heading, row-heading and text cells (made at creation).
  TEcTCColHead* SpeakerListTableColHead = nullptr;
  TEcTCRowHead* SpeakerListTableRowHead = nullptr;
  TEcTCString* SpeakerListTableString = nullptr;
  TEcTCColHead* ReplyListTableColHead = nullptr;
  TEcTCRowHead* ReplyListTableRowHead = nullptr;
  TEcTCString* ReplyListTableString = nullptr;
  TEcTCColHead* VoteListTableColHead = nullptr;
  TEcTCRowHead* VoteListTableRowHead = nullptr;
  TEcTCString* VoteListTableString = nullptr;

  // ---- State.
  // The seats of the seat view on the seat-plan page, by seat number; filled
  // and emptied, its seats freed, by the vote window.
  TSeatMap SeatMap;
  // The shown view's background; the vote window loads and frees the pictures.
  TColor BackgroundColor = clWhite;
  std::unique_ptr<TBitmap> BackgroundBitmap;
  std::unique_ptr<TMetafile> BackgroundMetafile;
  // One entry per present voter, in the present voters' order: the voter's
  // seat in SeatMap, null for a voter the view has no seat for.
  std::vector<GEVrsSeat*> VoterSeats;
  // While set, the three tables show the configuration dialog's sample rows.
  bool Preview = false;
  // The rows shown in preview (the configuration dialog's); none: empty tables.
  const std::vector<showdelegateintable>* SampleRows = nullptr;
  const std::vector<showdelegateintable>* SampleVoteRows = nullptr;
  // The picture choice of the welcome look.
  String WelcomeImagePath;
  bool WelcomeImageTransparent = true;
  String GoodbyeImagePath;
  bool GoodbyeImageTransparent = true;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void SpeakerListTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);
  void ReplyListTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);
  void VoteListTableGetCellData(TObject* Sender, int RowNum, int ColNum, void*& Data);
  void DisplayNotebookPageChanged(TObject* Sender);
  void VoteResultSeatingPaintBoxPaint(TObject* Sender);
  // The page layouts (each also called with no sender).
  void BarGraphVotePanelResize(TObject* Sender);
  void ShowVoteTimePanelResize(TObject* Sender);
  void VoteResultHeaderPanel1Resize(TObject* Sender);
  void VoteResultHeaderPanel2Resize(TObject* Sender);
  void SpeakerQueueHeaderPanelResize(TObject* Sender);
  void WelcomePanelResize(TObject* Sender);
  void SummaryVoteResultPanelResize(TObject* Sender);
  void SpeakerListTableResizeColumn(TObject* Sender, int ColNum, int NewWidth);
  void ReplyListTableResizeColumn(TObject* Sender, int ColNum, int NewWidth);

  // ---- Operations for the other windows.
  // Shows a vote display mode (0 table, 1 bars, 2 time, 3 summary, 4 seat
  // plan); other values change nothing.
  void SetVoteDisplay(BYTE mode);
  // The welcome (true) or goodbye (false) picture, or the default picture
  // beside the program when none is chosen. A picture that cannot be read
  // leaves the one shown and throws EInvalidGraphic or EFOpenError.
  void LoadGreetingImage(bool welcome);
  // The seat plan's positions centred in the paint box; repaints it.
  void CenterSeatingPlan();
  // Every page laid out again (after a look changed).
  void RelayoutPanels();
  // Frees the seat plan: its seats, the voters' seats and the pictures.
  void ClearSeatPlan();

  // The looks: read from the settings, applied (flag 0: each value stored
  // as it is shown; 1: shown only), and got back from the controls.
  void ReadSpeakerListProperty(speakerlistproperty& p);
  void ReadVoteHeaderProperty(voteheaderproperty& p);
  void ReadVoteTimeProperty(votetimeproperty& p);
  void ReadWelcomeProperty(welcomeproperty& p);
  void ReadVoteSummaryProperty(votesummaryproperty& p);
  void ApplySpeakerListProperty(BYTE preview, speakerlistproperty p);
  void ApplyVoteHeaderProperty(BYTE preview, voteheaderproperty p);
  void ApplyVoteTimeProperty(BYTE preview, votetimeproperty p);
  void ApplyWelcomeProperty(BYTE preview, welcomeproperty p);
  void ApplyVoteSummaryProperty(BYTE preview, votesummaryproperty p);
  void GetSpeakerListProperty(speakerlistproperty& p);
  void GetVoteHeaderProperty(voteheaderproperty& p);
  void GetVoteTimeProperty(votetimeproperty& p);
  void GetWelcomeProperty(welcomeproperty& p);
  void GetVoteSummaryProperty(votesummaryproperty& p);

private:
  // What the main window's tally reaches the voters' seats through.
  class SeatPlanLink;
  std::unique_ptr<SeatPlanLink> seatPlan_;
  void MakeTableCells();
  void SetTexts();
  void StoreGeometry();
  void PlaceOnScreen();
  String greetingShown_;  // the picture file shown, empty for none
};

extern TDisplayForm* DisplayForm;

// The folder of the default greeting picture "DefWelc.bmp" (the program's
// folder, with its slash); empty: the executable's folder.
extern String DisplayPictureFolder;
