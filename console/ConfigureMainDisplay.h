#pragma once
// The primary display's configuration: the operator sets the colours, faces
// and bold of every display page, picks the welcome and goodbye pictures and
// the seat view of the vote-result plan, and sees each change on the display
// at once, filled with sample rows and texts. Only saving stores the looks.
// The main window makes the dialog for one showing and frees it afterwards.
#include <cstdint>
#include <vector>

#include "console/display.h"
#include "engine/enginehost.h"
#include "platform/visual/buttons.h"
#include "platform/visual/comctrls.h"
#include "platform/visual/dialogs.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

class TScFontComboBox;
class TEcComboBox;

class TConfigureMainDisplayForm : public TForm {
public:
  explicit TConfigureMainDisplayForm(TComponent* AOwner);
  ~TConfigureMainDisplayForm() override;

  // The tabs, in the display's page order.
  enum Tab { SpeakerListTab = 0, VoteHeaderTab = 1, VoteTimeTab = 2, WelcomeTab = 3, VoteSummaryTab = 4 };
  // The vote header's sub-tabs.
  enum VoteHeaderSubTab { HeaderSubTab = 0, TableSubTab = 1, BarGraphSubTab = 2, SeatingSubTab = 3 };

  // ---- Components of the description.
  TPageControl* ThePageControl = nullptr;
  TTabSheet* SpeakerListTabSheet = nullptr;
  TTabSheet* VoteHeaderTabSheet = nullptr;
  TTabSheet* VoteTimeTabSheet = nullptr;
  TTabSheet* WelcomeTabSheet = nullptr;
  TTabSheet* VoteSummaryTabSheet = nullptr;
  TPageControl* VoteHeaderPageControl = nullptr;
  TTabSheet* VoteHeaderConfigTabSheet = nullptr;
  TTabSheet* VoteHeaderTableTabSheet = nullptr;
  TTabSheet* VoteHeaderBarGraphTabSheet = nullptr;
  TTabSheet* VoteHeaderSeatingTabSheet = nullptr;

  // Speaker lists.
  TGroupBox* SpeakerListHeaderGroupBox = nullptr;
  TButton* SpeakerListHeaderBackgroundColorButton = nullptr;
  TButton* SpeakerListHeaderFontColorButton = nullptr;
  TScFontComboBox* SpeakerListHeaderFontComboBox = nullptr;
  TCheckBox* SpeakerListHeaderFontBoldCheckBox = nullptr;
  TGroupBox* SpeakerListFooterGroupBox = nullptr;
  TButton* SpeakerListFooterBackgroundColorButton = nullptr;
  TButton* SpeakerListFooterFontColorButton = nullptr;
  TScFontComboBox* SpeakerListFooterFontComboBox = nullptr;
  TCheckBox* SpeakerListFooterFontBoldCheckBox = nullptr;
  TGroupBox* SpeakerListListGroupBox = nullptr;
  TButton* SpeakerListBackgroundColorButton = nullptr;
  TButton* SpeakerListFontColorButton = nullptr;
  TScFontComboBox* SpeakerListFontComboBox = nullptr;
  TCheckBox* SpeakerListFontBoldCheckBox = nullptr;
  TGroupBox* SpeakerListFixedGroupBox = nullptr;
  TButton* SpeakerListFixedBackgroundColorButton = nullptr;
  TButton* SpeakerListFixedFontColorButton = nullptr;
  TScFontComboBox* SpeakerListFixedFontComboBox = nullptr;
  TCheckBox* SpeakerListFixedFontBoldCheckBox = nullptr;
  TCheckBox* ColumnWidthAutomaticCheckBox = nullptr;

  // Vote header: upper and lower header.
  TGroupBox* VoteHeaderOverGroupBox = nullptr;
  TButton* VoteHeaderOverBackgroundColorButton = nullptr;
  TButton* VoteHeaderOverFontColorButton = nullptr;
  TScFontComboBox* VoteHeaderOverFontComboBox = nullptr;
  TCheckBox* VoteHeaderOverFontBoldCheckBox = nullptr;
  TGroupBox* VoteHeaderUnderGroupBox = nullptr;
  TButton* VoteHeaderUnderBackgroundColorButton = nullptr;
  TButton* VoteHeaderUnderFontColorButton = nullptr;
  TScFontComboBox* VoteHeaderUnderFontComboBox = nullptr;
  TCheckBox* VoteHeaderUnderFontBoldCheckBox = nullptr;
  TButton* VoteHeaderUnderYesColorButton = nullptr;
  TButton* VoteHeaderUnderNoColorButton = nullptr;
  TButton* VoteHeaderUnderAbstainColorButton = nullptr;
  // Vote table.
  TGroupBox* VoteHeaderTableGroupBox = nullptr;
  TButton* VoteHeaderTableBackgroundColorButton = nullptr;
  TButton* VoteHeaderTableFontColorButton = nullptr;
  TScFontComboBox* VoteHeaderTableFontComboBox = nullptr;
  TCheckBox* VoteHeaderTableBoldCheckBox = nullptr;
  TGroupBox* VoteHeaderTableFixedGroupBox = nullptr;
  TButton* VoteHeaderTableFixedBackgroundColorButton = nullptr;
  TButton* VoteHeaderTableFixedFontColorButton = nullptr;
  TScFontComboBox* VoteHeaderTableFixedFontComboBox = nullptr;
  TCheckBox* VoteHeaderTableFixedBoldCheckBox = nullptr;
  // Bar graph.
  TGroupBox* VoteHeaderBarGraphGroupBox = nullptr;
  TButton* VoteHeaderBarGraphYesBackgroundColorButton = nullptr;
  TButton* VoteHeaderBarGraphNoBackgroundColorButton = nullptr;
  TButton* VoteHeaderBarGraphAbstainBackgroundColorButton = nullptr;
  TLabel* VoteHeaderBarGraphColorsAreSetHint = nullptr;
  TGroupBox* VoteHeaderBarGraphVoteWeightGroupBox = nullptr;
  TButton* VoteHeaderBarGraphVoteWeightBackgroundColorButton = nullptr;
  TButton* VoteHeaderBarGraphVoteWeightFontColorButton = nullptr;
  TScFontComboBox* VoteHeaderBarGraphVoteWeightFontComboBox = nullptr;
  TCheckBox* VoteHeaderBarGraphVoteWeightBoldCheckBox = nullptr;
  // Seating.
  TLabel* SelectVoteResultSeatingLabel = nullptr;
  TEcComboBox* SelectVoteResultSeatingEcComboBox = nullptr;
  TButton* EditVoteResultSeatingButton = nullptr;

  // Vote time.
  TButton* VoteTimeBackgroundColorButton = nullptr;
  TButton* VoteTimeFontColorButton = nullptr;
  TScFontComboBox* VoteTimeFontComboBox = nullptr;
  TCheckBox* VoteTimeBoldCheckBox = nullptr;

  // Welcome.
  TLabel* WelcomeBMPFileLabel = nullptr;
  TEdit* WelcomeBMPFileEdit = nullptr;
  TButton* SelectWelcomeBMPButton = nullptr;
  TBitBtn* NoWelcomeImageBitBtn = nullptr;
  TCheckBox* WelcomeImageTransparentCheckBox = nullptr;
  TLabel* GoodByeBMPFileLabel = nullptr;
  TEdit* GoodByeBMPFileEdit = nullptr;
  TButton* SelectGoodByeBMPButton = nullptr;
  TBitBtn* NoGoodbyeImageBitBtn = nullptr;
  TCheckBox* GoodByeImageTransparentCheckBox = nullptr;
  TGroupBox* WelcomeShowImageRadioGroup = nullptr;
  TRadioButton* ShowWelcomeImageRadioButton = nullptr;
  TRadioButton* ShowGoodbyeImageRadioButton = nullptr;
  TGroupBox* WelcomeRollCallGroupBox = nullptr;
  TButton* WelcomeRollCallBackgroundColorButton = nullptr;
  TButton* WelcomeRollCallFontColorButton = nullptr;
  TScFontComboBox* WelcomeRollCallFontComboBox = nullptr;
  TCheckBox* WelcomeRollCallBoldCheckBox = nullptr;

  // Vote summary.
  TButton* VoteSummaryBackgroundColorButton = nullptr;
  TButton* VoteSummaryFontColorButton = nullptr;
  TScFontComboBox* VoteSummaryFontComboBox = nullptr;
  TCheckBox* VoteSummaryBoldCheckBox = nullptr;

  TButton* CloseButton = nullptr;
  TButton* SaveButton = nullptr;
  TColorDialog* TheColorDialog = nullptr;
  TOpenDialog* BMPFileOpenDialog = nullptr;

  // ---- State.
  // Set while the opening fills the controls: their handlers do nothing.
  bool FillingControls = false;
  // The display's page and vote sub-page when the dialog opened.
  std::int32_t SavedDisplayPage = 0;
  std::int32_t SavedVotePage = 0;
  // The edited copies of the five looks.
  speakerlistproperty SpeakerListLook{};
  voteheaderproperty VoteHeaderLook{};
  votetimeproperty VoteTimeLook{};
  welcomeproperty WelcomeLook{};
  votesummaryproperty VoteSummaryLook{};
  // The seat-view box was changed since the last save.
  bool SeatViewChanged = false;
  // The seat-view box's first entry: no seat view.
  String SeatViewOffText;
  // The rows the display's tables show while the dialog is open.
  std::vector<showdelegateintable> SampleRows;
  std::vector<showdelegateintable> SampleVoteRows;

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void SaveButtonClick(TObject* Sender);
  void ThePageControlChange(TObject* Sender);
  void VoteHeaderPageControlChange(TObject* Sender);
  void SelectVoteResultSeatingEcComboBoxChange(TObject* Sender);
  void EditVoteResultSeatingButtonClick(TObject* Sender);
  void SelectWelcomeBMPButtonClick(TObject* Sender);
  void SelectGoodByeBMPButtonClick(TObject* Sender);
  void NoWelcomeImageBitBtnClick(TObject* Sender);
  void NoGoodbyeImageBitBtnClick(TObject* Sender);
  void ShowWelcomeImageRadioButtonClick(TObject* Sender);

  void SpeakerListHeaderBackgroundColorButtonClick(TObject* Sender);
  void SpeakerListHeaderFontColorButtonClick(TObject* Sender);
  void SpeakerListHeaderFontComboBoxChange(TObject* Sender);
  void SpeakerListHeaderFontBoldCheckBoxClick(TObject* Sender);
  void SpeakerListFooterBackgroundColorButtonClick(TObject* Sender);
  void SpeakerListFooterFontColorButtonClick(TObject* Sender);
  void SpeakerListFooterFontComboBoxChange(TObject* Sender);
  void SpeakerListFooterFontBoldCheckBoxClick(TObject* Sender);
  void SpeakerListBackgroundColorButtonClick(TObject* Sender);
  void SpeakerListFontColorButtonClick(TObject* Sender);
  void SpeakerListFontComboBoxChange(TObject* Sender);
  void SpeakerListFontBoldCheckBoxClick(TObject* Sender);
  void SpeakerListFixedBackgroundColorButtonClick(TObject* Sender);
  void SpeakerListFixedFontColorButtonClick(TObject* Sender);
  void SpeakerListFixedFontComboBoxChange(TObject* Sender);
  void SpeakerListFixedFontBoldCheckBoxClick(TObject* Sender);
  void ColumnWidthAutomaticCheckBoxClick(TObject* Sender);

  void VoteHeaderOverBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderOverFontColorButtonClick(TObject* Sender);
  void VoteHeaderOverFontComboBoxChange(TObject* Sender);
  void VoteHeaderOverFontBoldCheckBoxClick(TObject* Sender);
  void VoteHeaderUnderBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderUnderFontColorButtonClick(TObject* Sender);
  void VoteHeaderUnderFontComboBoxChange(TObject* Sender);
  void VoteHeaderUnderFontBoldCheckBoxClick(TObject* Sender);
  void VoteHeaderUnderYesColorButtonClick(TObject* Sender);
  void VoteHeaderUnderNoColorButtonClick(TObject* Sender);
  void VoteHeaderUnderAbstainColorButtonClick(TObject* Sender);
  void VoteHeaderTableBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderTableFontColorButtonClick(TObject* Sender);
  void VoteHeaderTableFontComboBoxChange(TObject* Sender);
  void VoteHeaderTableBoldCheckBoxClick(TObject* Sender);
  void VoteHeaderTableFixedBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderTableFixedFontColorButtonClick(TObject* Sender);
  void VoteHeaderTableFixedFontComboBoxChange(TObject* Sender);
  void VoteHeaderTableFixedBoldCheckBoxClick(TObject* Sender);
  void VoteHeaderBarGraphYesBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderBarGraphNoBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderBarGraphAbstainBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderBarGraphVoteWeightBackgroundColorButtonClick(TObject* Sender);
  void VoteHeaderBarGraphVoteWeightFontColorButtonClick(TObject* Sender);
  void VoteHeaderBarGraphVoteWeightFontComboBoxChange(TObject* Sender);
  void VoteHeaderBarGraphVoteWeightBoldCheckBoxClick(TObject* Sender);

  void VoteTimeBackgroundColorButtonClick(TObject* Sender);
  void VoteTimeFontColorButtonClick(TObject* Sender);
  void VoteTimeFontComboBoxChange(TObject* Sender);
  void VoteTimeBoldCheckBoxClick(TObject* Sender);

  void WelcomeImageTransparentCheckBoxClick(TObject* Sender);
  void GoodByeImageTransparentCheckBoxClick(TObject* Sender);
  void WelcomeRollCallBackgroundColorButtonClick(TObject* Sender);
  void WelcomeRollCallFontColorButtonClick(TObject* Sender);
  void WelcomeRollCallFontComboBoxChange(TObject* Sender);
  void WelcomeRollCallBoldCheckBoxClick(TObject* Sender);

  void VoteSummaryBackgroundColorButtonClick(TObject* Sender);
  void VoteSummaryFontColorButtonClick(TObject* Sender);
  void VoteSummaryFontComboBoxChange(TObject* Sender);
  void VoteSummaryBoldCheckBoxClick(TObject* Sender);

  // ---- Own operations.
  // The current tab's look shown on the display (not stored); Save enabled.
  void PreviewCurrentPage();
  // Which picture controls can be used, and which picture the display shows.
  void UpdateImageChoice();

private:
  void PickColour(TColor& field);
  void TakeFace(TScFontComboBox* box, String& field);
  void TakeCheck(TCheckBox* box, bool& field);
  void PickPicture(bool welcome);
  void ClearPicture(bool welcome);
  void FillSeatViewBox();
  // The changed seat view as the one for vote results.
  void StoreSeatView();
  // The looks edited since the last save, stored and shown.
  void StoreEditedLooks();
  void StoreAllLooks();
  void RestoreStoredLooks();
  void SetPreviewTables(bool on);
  // The display laid out and its seat plan centred again.
  void NudgeDisplay();
  // Which looks were previewed since the last save, by tab.
  bool lookEdited_[5] = {};
  // What the display's sample labels showed before the dialog opened.
  std::vector<String> savedLabelTexts_;
};

// Null while the dialog is not open.
extern TConfigureMainDisplayForm* ConfigureMainDisplayForm;

// The main window's display-configuration command opens the dialog.
void PlugDisplayConfiguration();
