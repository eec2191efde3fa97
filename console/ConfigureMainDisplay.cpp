/*
 * Runs the modal dialog that edits the colours, fonts, pictures and seat view of the main display,
 * with each change previewed on the display at once. FormShow copies the display's looks into five
 * records and from there into the controls; the handlers write one field each and go through
 * PreviewCurrentPage, which marks the page as edited and applies its record. Save or a "yes" at
 * closing stores the records, while a "no" reads the stored ones back. Save's enabled state
 * doubles as the flag for unsaved edits, and FillingControls keeps control changes made by code
 * from counting as edits. FormHide undoes what FormShow did to the display, so the two must stay
 * paired.
 */
#include "console/ConfigureMainDisplay.h"

#include <algorithm>
#include <filesystem>

#include "console/EditVRSeating.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "controls/ec/eccombo.h"
#include "controls/ec/ectable.h"
#include "controls/sc/ScCmboBx.h"
#include "database/DataModule2.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

// Set only while the dialog opened by PlugDisplayConfiguration exists. The assignment follows
// construction, so code running inside the constructor still finds null here.
TConfigureMainDisplayForm* ConfigureMainDisplayForm = nullptr;

namespace {

// String table ids handed to LoadStr. FormCreate loads nearly all of them once; StrSaveChanges is
// fetched by FormCloseQuery when it has to ask.
constexpr int StrDisplayCfgCaption = 7500, StrDisplayCfgClose = 7501, StrSave = 7502, StrColour = 7503, StrFontColour = 7504;
constexpr int StrBold = 7505, StrSaveChanges = 7506, StrPickBmp = 7507, StrTransparent = 7508;
constexpr int StrSpeakerTab = 7550, StrSpeakerHeader = 7551, StrSpeakerFooter = 7552, StrSpeakerList = 7553;
constexpr int StrSpeakerFixed = 7554, StrAutomaticWidth = 7555;
constexpr int StrVoteHeaderTab = 7600, StrHeaderSubTab = 7610, StrUpper = 7611, StrLower = 7612;
constexpr int StrYesColour = 7613, StrNoColour = 7614, StrAbstainColour = 7615;
constexpr int StrTableSubTab = 7620, StrTableList = 7621, StrTableFixed = 7622;
constexpr int StrBarSubTab = 7630, StrBarBackground = 7631, StrBarYes = 7632, StrBarNo = 7633;
constexpr int StrBarAbstain = 7634, StrBarHint = 7635, StrVoteWeight = 7636;
constexpr int StrSeatingSubTab = 7650, StrSeatView = 7651, StrEdit = 7652, StrEditHint = 7653, StrSeatViewOff = 7654;
constexpr int StrVoteTimeTab = 7700;
constexpr int StrWelcomeTab = 7800, StrWelcomeFile = 7801, StrGoodbyeFile = 7802, StrPicture = 7803;
constexpr int StrShowWelcome = 7804, StrShowGoodbye = 7805, StrRollCall = 7806;
constexpr int StrVoteSummaryTab = 7900;
// The display's table headings give the sample rows their texts.
constexpr int StrName = 3451, StrDisplayCfgOrganisation = 3452, StrDisplayCfgFunction = 3453;

// FormCloseQuery compares the answer of ShowMainMessage with these two; any other value counts as
// staying in the dialog.
constexpr int AnswerYes = 6, AnswerNo = 7;

using F = TConfigureMainDisplayForm;
// Ties the names of controls and handlers to the members of the class. A name here is plain text
// that the C++ compiler cannot check against its member, so renaming a member means looking at its
// string as well.
const TRegisterClass<F, TForm> regDisplayCfg("TConfigureMainDisplayForm", {
    Field("ThePageControl", &F::ThePageControl),
    Field("SpeakerListTabSheet", &F::SpeakerListTabSheet),
    Field("VoteHeaderTabSheet", &F::VoteHeaderTabSheet),
    Field("VoteTimeTabSheet", &F::VoteTimeTabSheet),
    Field("WelcomeTabSheet", &F::WelcomeTabSheet),
    Field("VoteSummaryTabSheet", &F::VoteSummaryTabSheet),
    Field("VoteHeaderPageControl", &F::VoteHeaderPageControl),
    Field("VoteHeaderConfigTabSheet", &F::VoteHeaderConfigTabSheet),
    Field("VoteHeaderTableTabSheet", &F::VoteHeaderTableTabSheet),
    Field("VoteHeaderBarGraphTabSheet", &F::VoteHeaderBarGraphTabSheet),
    Field("VoteHeaderSeatingTabSheet", &F::VoteHeaderSeatingTabSheet),
    Field("SpeakerListHeaderGroupBox", &F::SpeakerListHeaderGroupBox),
    Field("SpeakerListHeaderBackgroundColorButton", &F::SpeakerListHeaderBackgroundColorButton),
    Field("SpeakerListHeaderFontColorButton", &F::SpeakerListHeaderFontColorButton),
    Field("SpeakerListHeaderFontComboBox", &F::SpeakerListHeaderFontComboBox),
    Field("SpeakerListHeaderFontBoldCheckBox", &F::SpeakerListHeaderFontBoldCheckBox),
    Field("SpeakerListFooterGroupBox", &F::SpeakerListFooterGroupBox),
    Field("SpeakerListFooterBackgroundColorButton", &F::SpeakerListFooterBackgroundColorButton),
    Field("SpeakerListFooterFontColorButton", &F::SpeakerListFooterFontColorButton),
    Field("SpeakerListFooterFontComboBox", &F::SpeakerListFooterFontComboBox),
    Field("SpeakerListFooterFontBoldCheckBox", &F::SpeakerListFooterFontBoldCheckBox),
    Field("SpeakerListListGroupBox", &F::SpeakerListListGroupBox),
    Field("SpeakerListBackgroundColorButton", &F::SpeakerListBackgroundColorButton),
    Field("SpeakerListFontColorButton", &F::SpeakerListFontColorButton),
    Field("SpeakerListFontComboBox", &F::SpeakerListFontComboBox),
    Field("SpeakerListFontBoldCheckBox", &F::SpeakerListFontBoldCheckBox),
    Field("SpeakerListFixedGroupBox", &F::SpeakerListFixedGroupBox),
    Field("SpeakerListFixedBackgroundColorButton", &F::SpeakerListFixedBackgroundColorButton),
    Field("SpeakerListFixedFontColorButton", &F::SpeakerListFixedFontColorButton),
    Field("SpeakerListFixedFontComboBox", &F::SpeakerListFixedFontComboBox),
    Field("SpeakerListFixedFontBoldCheckBox", &F::SpeakerListFixedFontBoldCheckBox),
    Field("ColumnWidthAutomaticCheckBox", &F::ColumnWidthAutomaticCheckBox),
    Field("VoteHeaderOverGroupBox", &F::VoteHeaderOverGroupBox),
    Field("VoteHeaderOverBackgroundColorButton", &F::VoteHeaderOverBackgroundColorButton),
    Field("VoteHeaderOverFontColorButton", &F::VoteHeaderOverFontColorButton),
    Field("VoteHeaderOverFontComboBox", &F::VoteHeaderOverFontComboBox),
    Field("VoteHeaderOverFontBoldCheckBox", &F::VoteHeaderOverFontBoldCheckBox),
    Field("VoteHeaderUnderGroupBox", &F::VoteHeaderUnderGroupBox),
    Field("VoteHeaderUnderBackgroundColorButton", &F::VoteHeaderUnderBackgroundColorButton),
    Field("VoteHeaderUnderFontColorButton", &F::VoteHeaderUnderFontColorButton),
    Field("VoteHeaderUnderFontComboBox", &F::VoteHeaderUnderFontComboBox),
    Field("VoteHeaderUnderFontBoldCheckBox", &F::VoteHeaderUnderFontBoldCheckBox),
    Field("VoteHeaderUnderYesColorButton", &F::VoteHeaderUnderYesColorButton),
    Field("VoteHeaderUnderNoColorButton", &F::VoteHeaderUnderNoColorButton),
    Field("VoteHeaderUnderAbstainColorButton", &F::VoteHeaderUnderAbstainColorButton),
    Field("VoteHeaderTableGroupBox", &F::VoteHeaderTableGroupBox),
    Field("VoteHeaderTableBackgroundColorButton", &F::VoteHeaderTableBackgroundColorButton),
    Field("VoteHeaderTableFontColorButton", &F::VoteHeaderTableFontColorButton),
    Field("VoteHeaderTableFontComboBox", &F::VoteHeaderTableFontComboBox),
    Field("VoteHeaderTableBoldCheckBox", &F::VoteHeaderTableBoldCheckBox),
    Field("VoteHeaderTableFixedGroupBox", &F::VoteHeaderTableFixedGroupBox),
    Field("VoteHeaderTableFixedBackgroundColorButton", &F::VoteHeaderTableFixedBackgroundColorButton),
    Field("VoteHeaderTableFixedFontColorButton", &F::VoteHeaderTableFixedFontColorButton),
    Field("VoteHeaderTableFixedFontComboBox", &F::VoteHeaderTableFixedFontComboBox),
    Field("VoteHeaderTableFixedBoldCheckBox", &F::VoteHeaderTableFixedBoldCheckBox),
    Field("VoteHeaderBarGraphGroupBox", &F::VoteHeaderBarGraphGroupBox),
    Field("VoteHeaderBarGraphYesBackgroundColorButton", &F::VoteHeaderBarGraphYesBackgroundColorButton),
    Field("VoteHeaderBarGraphNoBackgroundColorButton", &F::VoteHeaderBarGraphNoBackgroundColorButton),
    Field("VoteHeaderBarGraphAbstainBackgroundColorButton", &F::VoteHeaderBarGraphAbstainBackgroundColorButton),
    Field("VoteHeaderBarGraphColorsAreSetHint", &F::VoteHeaderBarGraphColorsAreSetHint),
    Field("VoteHeaderBarGraphVoteWeightGroupBox", &F::VoteHeaderBarGraphVoteWeightGroupBox),
    Field("VoteHeaderBarGraphVoteWeightBackgroundColorButton", &F::VoteHeaderBarGraphVoteWeightBackgroundColorButton),
    Field("VoteHeaderBarGraphVoteWeightFontColorButton", &F::VoteHeaderBarGraphVoteWeightFontColorButton),
    Field("VoteHeaderBarGraphVoteWeightFontComboBox", &F::VoteHeaderBarGraphVoteWeightFontComboBox),
    Field("VoteHeaderBarGraphVoteWeightBoldCheckBox", &F::VoteHeaderBarGraphVoteWeightBoldCheckBox),
    Field("SelectVoteResultSeatingLabel", &F::SelectVoteResultSeatingLabel),
    Field("SelectVoteResultSeatingEcComboBox", &F::SelectVoteResultSeatingEcComboBox),
    Field("EditVoteResultSeatingButton", &F::EditVoteResultSeatingButton),
    Field("VoteTimeBackgroundColorButton", &F::VoteTimeBackgroundColorButton),
    Field("VoteTimeFontColorButton", &F::VoteTimeFontColorButton),
    Field("VoteTimeFontComboBox", &F::VoteTimeFontComboBox),
    Field("VoteTimeBoldCheckBox", &F::VoteTimeBoldCheckBox),
    Field("WelcomeBMPFileLabel", &F::WelcomeBMPFileLabel),
    Field("WelcomeBMPFileEdit", &F::WelcomeBMPFileEdit),
    Field("SelectWelcomeBMPButton", &F::SelectWelcomeBMPButton),
    Field("NoWelcomeImageBitBtn", &F::NoWelcomeImageBitBtn),
    Field("WelcomeImageTransparentCheckBox", &F::WelcomeImageTransparentCheckBox),
    Field("GoodByeBMPFileLabel", &F::GoodByeBMPFileLabel),
    Field("GoodByeBMPFileEdit", &F::GoodByeBMPFileEdit),
    Field("SelectGoodByeBMPButton", &F::SelectGoodByeBMPButton),
    Field("NoGoodbyeImageBitBtn", &F::NoGoodbyeImageBitBtn),
    Field("GoodByeImageTransparentCheckBox", &F::GoodByeImageTransparentCheckBox),
    Field("WelcomeShowImageRadioGroup", &F::WelcomeShowImageRadioGroup),
    Field("ShowWelcomeImageRadioButton", &F::ShowWelcomeImageRadioButton),
    Field("ShowGoodbyeImageRadioButton", &F::ShowGoodbyeImageRadioButton),
    Field("WelcomeRollCallGroupBox", &F::WelcomeRollCallGroupBox),
    Field("WelcomeRollCallBackgroundColorButton", &F::WelcomeRollCallBackgroundColorButton),
    Field("WelcomeRollCallFontColorButton", &F::WelcomeRollCallFontColorButton),
    Field("WelcomeRollCallFontComboBox", &F::WelcomeRollCallFontComboBox),
    Field("WelcomeRollCallBoldCheckBox", &F::WelcomeRollCallBoldCheckBox),
    Field("VoteSummaryBackgroundColorButton", &F::VoteSummaryBackgroundColorButton),
    Field("VoteSummaryFontColorButton", &F::VoteSummaryFontColorButton),
    Field("VoteSummaryFontComboBox", &F::VoteSummaryFontComboBox),
    Field("VoteSummaryBoldCheckBox", &F::VoteSummaryBoldCheckBox),
    Field("CloseButton", &F::CloseButton),
    Field("SaveButton", &F::SaveButton),
    Field("TheColorDialog", &F::TheColorDialog),
    Field("BMPFileOpenDialog", &F::BMPFileOpenDialog),

    Handler("FormCreate", &F::FormCreate),
    Handler("FormShow", &F::FormShow),
    Handler("FormHide", &F::FormHide),
    Handler("FormClose", &F::FormClose),
    Handler("FormCloseQuery", &F::FormCloseQuery),
    Handler("SaveButtonClick", &F::SaveButtonClick),
    Handler("ThePageControlChange", &F::ThePageControlChange),
    Handler("VoteHeaderPageControlChange", &F::VoteHeaderPageControlChange),
    Handler("SelectVoteResultSeatingEcComboBoxChange", &F::SelectVoteResultSeatingEcComboBoxChange),
    Handler("EditVoteResultSeatingButtonClick", &F::EditVoteResultSeatingButtonClick),
    Handler("SelectWelcomeBMPButtonClick", &F::SelectWelcomeBMPButtonClick),
    Handler("SelectGoodByeBMPButtonClick", &F::SelectGoodByeBMPButtonClick),
    Handler("NoWelcomeImageBitBtnClick", &F::NoWelcomeImageBitBtnClick),
    Handler("NoGoodbyeImageBitBtnClick", &F::NoGoodbyeImageBitBtnClick),
    Handler("ShowWelcomeImageRadioButtonClick", &F::ShowWelcomeImageRadioButtonClick),
    Handler("SpeakerListHeaderBackgroundColorButtonClick", &F::SpeakerListHeaderBackgroundColorButtonClick),
    Handler("SpeakerListHeaderFontColorButtonClick", &F::SpeakerListHeaderFontColorButtonClick),
    Handler("SpeakerListHeaderFontComboBoxChange", &F::SpeakerListHeaderFontComboBoxChange),
    Handler("SpeakerListHeaderFontBoldCheckBoxClick", &F::SpeakerListHeaderFontBoldCheckBoxClick),
    Handler("SpeakerListFooterBackgroundColorButtonClick", &F::SpeakerListFooterBackgroundColorButtonClick),
    Handler("SpeakerListFooterFontColorButtonClick", &F::SpeakerListFooterFontColorButtonClick),
    Handler("SpeakerListFooterFontComboBoxChange", &F::SpeakerListFooterFontComboBoxChange),
    Handler("SpeakerListFooterFontBoldCheckBoxClick", &F::SpeakerListFooterFontBoldCheckBoxClick),
    Handler("SpeakerListBackgroundColorButtonClick", &F::SpeakerListBackgroundColorButtonClick),
    Handler("SpeakerListFontColorButtonClick", &F::SpeakerListFontColorButtonClick),
    Handler("SpeakerListFontComboBoxChange", &F::SpeakerListFontComboBoxChange),
    Handler("SpeakerListFontBoldCheckBoxClick", &F::SpeakerListFontBoldCheckBoxClick),
    Handler("SpeakerListFixedBackgroundColorButtonClick", &F::SpeakerListFixedBackgroundColorButtonClick),
    Handler("SpeakerListFixedFontColorButtonClick", &F::SpeakerListFixedFontColorButtonClick),
    Handler("SpeakerListFixedFontComboBoxChange", &F::SpeakerListFixedFontComboBoxChange),
    Handler("SpeakerListFixedFontBoldCheckBoxClick", &F::SpeakerListFixedFontBoldCheckBoxClick),
    Handler("ColumnWidthAutomaticCheckBoxClick", &F::ColumnWidthAutomaticCheckBoxClick),
    Handler("VoteHeaderOverBackgroundColorButtonClick", &F::VoteHeaderOverBackgroundColorButtonClick),
    Handler("VoteHeaderOverFontColorButtonClick", &F::VoteHeaderOverFontColorButtonClick),
    Handler("VoteHeaderOverFontComboBoxChange", &F::VoteHeaderOverFontComboBoxChange),
    Handler("VoteHeaderOverFontBoldCheckBoxClick", &F::VoteHeaderOverFontBoldCheckBoxClick),
    Handler("VoteHeaderUnderBackgroundColorButtonClick", &F::VoteHeaderUnderBackgroundColorButtonClick),
    Handler("VoteHeaderUnderFontColorButtonClick", &F::VoteHeaderUnderFontColorButtonClick),
    Handler("VoteHeaderUnderFontComboBoxChange", &F::VoteHeaderUnderFontComboBoxChange),
    Handler("VoteHeaderUnderFontBoldCheckBoxClick", &F::VoteHeaderUnderFontBoldCheckBoxClick),
    Handler("VoteHeaderUnderYesColorButtonClick", &F::VoteHeaderUnderYesColorButtonClick),
    Handler("VoteHeaderUnderNoColorButtonClick", &F::VoteHeaderUnderNoColorButtonClick),
    Handler("VoteHeaderUnderAbstainColorButtonClick", &F::VoteHeaderUnderAbstainColorButtonClick),
    Handler("VoteHeaderTableBackgroundColorButtonClick", &F::VoteHeaderTableBackgroundColorButtonClick),
    Handler("VoteHeaderTableFontColorButtonClick", &F::VoteHeaderTableFontColorButtonClick),
    Handler("VoteHeaderTableFontComboBoxChange", &F::VoteHeaderTableFontComboBoxChange),
    Handler("VoteHeaderTableBoldCheckBoxClick", &F::VoteHeaderTableBoldCheckBoxClick),
    Handler("VoteHeaderTableFixedBackgroundColorButtonClick", &F::VoteHeaderTableFixedBackgroundColorButtonClick),
    Handler("VoteHeaderTableFixedFontColorButtonClick", &F::VoteHeaderTableFixedFontColorButtonClick),
    Handler("VoteHeaderTableFixedFontComboBoxChange", &F::VoteHeaderTableFixedFontComboBoxChange),
    Handler("VoteHeaderTableFixedBoldCheckBoxClick", &F::VoteHeaderTableFixedBoldCheckBoxClick),
    Handler("VoteHeaderBarGraphYesBackgroundColorButtonClick", &F::VoteHeaderBarGraphYesBackgroundColorButtonClick),
    Handler("VoteHeaderBarGraphNoBackgroundColorButtonClick", &F::VoteHeaderBarGraphNoBackgroundColorButtonClick),
    Handler("VoteHeaderBarGraphAbstainBackgroundColorButtonClick",
            &F::VoteHeaderBarGraphAbstainBackgroundColorButtonClick),
    Handler("VoteHeaderBarGraphVoteWeightBackgroundColorButtonClick",
            &F::VoteHeaderBarGraphVoteWeightBackgroundColorButtonClick),
    Handler("VoteHeaderBarGraphVoteWeightFontColorButtonClick", &F::VoteHeaderBarGraphVoteWeightFontColorButtonClick),
    Handler("VoteHeaderBarGraphVoteWeightFontComboBoxChange", &F::VoteHeaderBarGraphVoteWeightFontComboBoxChange),
    Handler("VoteHeaderBarGraphVoteWeightBoldCheckBoxClick", &F::VoteHeaderBarGraphVoteWeightBoldCheckBoxClick),
    Handler("VoteTimeBackgroundColorButtonClick", &F::VoteTimeBackgroundColorButtonClick),
    Handler("VoteTimeFontColorButtonClick", &F::VoteTimeFontColorButtonClick),
    Handler("VoteTimeFontComboBoxChange", &F::VoteTimeFontComboBoxChange),
    Handler("VoteTimeBoldCheckBoxClick", &F::VoteTimeBoldCheckBoxClick),
    Handler("WelcomeImageTransparentCheckBoxClick", &F::WelcomeImageTransparentCheckBoxClick),
    Handler("GoodByeImageTransparentCheckBoxClick", &F::GoodByeImageTransparentCheckBoxClick),
    Handler("WelcomeRollCallBackgroundColorButtonClick", &F::WelcomeRollCallBackgroundColorButtonClick),
    Handler("WelcomeRollCallFontColorButtonClick", &F::WelcomeRollCallFontColorButtonClick),
    Handler("WelcomeRollCallFontComboBoxChange", &F::WelcomeRollCallFontComboBoxChange),
    Handler("WelcomeRollCallBoldCheckBoxClick", &F::WelcomeRollCallBoldCheckBoxClick),
    Handler("VoteSummaryBackgroundColorButtonClick", &F::VoteSummaryBackgroundColorButtonClick),
    Handler("VoteSummaryFontColorButtonClick", &F::VoteSummaryFontColorButtonClick),
    Handler("VoteSummaryFontComboBoxChange", &F::VoteSummaryFontComboBoxChange),
    Handler("VoteSummaryBoldCheckBoxClick", &F::VoteSummaryBoldCheckBoxClick),
});

// The custom colour entry i as the colour dialog keeps it when nothing was
// stored: "ColorA=FFFFFFFF" .. "ColorP=FFFFFFFF".
String DefaultCustomColour(int i) { return "Color" + String(1, static_cast<char>('A' + i)) + "=FFFFFFFF"; }

// Gives the edit boxes the last part of a path: "pics/hall.bmp" becomes "hall.bmp", and an empty
// path stays empty. The full path is kept only in WelcomeLook.
String FileNameOf(const String& path) { return path.empty() ? String() : std::filesystem::path(path).filename().string(); }

// A small red cross: "no picture".
void DrawNoPictureGlyph(TBitBtn* button) {
  // Drawn in code, so the two buttons that share the glyph need no bitmap resource.
  TBitmap glyph(12, 12);
  TCanvas* c = glyph.Canvas();
  c->Brush()->SetColor(clOlive);  // the corner colour is the transparent one
  c->FillRect(TRect{0, 0, 12, 12});
  c->Pen()->SetColor(clRed);
  c->Pen()->SetWidth(2);
  // Both diagonals stay between 2 and 10 on the 12 by 12 bitmap. Even with a pen two pixels wide
  // the corners keep the olive fill, on which the transparency depends.
  c->MoveTo(2, 2);
  c->LineTo(10, 10);
  c->MoveTo(10, 2);
  c->LineTo(2, 10);
  button->SetGlyph(glyph);
}

}  // namespace

// The controls have to be read in before AfterConstruction, since FormCreate uses them without
// testing for null.
TConfigureMainDisplayForm::TConfigureMainDisplayForm(TComponent* AOwner) : TForm(AOwner) {
  ReadComponentRes(this);
  AfterConstruction();
}

TConfigureMainDisplayForm::~TConfigureMainDisplayForm() {
  // Clears the global only when it names this very object, so destroying another instance leaves
  // the pointer alone.
  if (ConfigureMainDisplayForm == this) ConfigureMainDisplayForm = nullptr;
  // The display must not keep pointing at rows that go with the dialog.
  if (DisplayForm && DisplayForm->SampleRows == &SampleRows) {
    // Both pointers go together, because FormShow sets them together; the test on SampleRows
    // therefore stands for the pair. If the display shows the rows of some other dialog, neither
    // is touched.
    DisplayForm->SampleRows = nullptr;
    DisplayForm->SampleVoteRows = nullptr;
  }
}

// ---------------------------------------------------------------- creation

void TConfigureMainDisplayForm::FormCreate(TObject*) {
  // 1.
  SetCaption(LoadStr(StrDisplayCfgCaption));
  CloseButton->SetCaption(LoadStr(StrDisplayCfgClose));
  SaveButton->SetCaption(LoadStr(StrSave));
  // All background buttons carry the same text, as do the font colour buttons and the bold boxes
  // below. A new look group has to be added to each of the three lists to get its captions.
  for (TButton* b : {SpeakerListHeaderBackgroundColorButton, SpeakerListFooterBackgroundColorButton,
                     SpeakerListBackgroundColorButton, SpeakerListFixedBackgroundColorButton,
                     VoteHeaderOverBackgroundColorButton, VoteHeaderUnderBackgroundColorButton,
                     VoteHeaderTableBackgroundColorButton, VoteHeaderTableFixedBackgroundColorButton,
                     VoteHeaderBarGraphVoteWeightBackgroundColorButton, VoteTimeBackgroundColorButton,
                     WelcomeRollCallBackgroundColorButton, VoteSummaryBackgroundColorButton})
    b->SetCaption(LoadStr(StrColour));
  for (TButton* b : {SpeakerListHeaderFontColorButton, SpeakerListFooterFontColorButton, SpeakerListFontColorButton,
                     SpeakerListFixedFontColorButton, VoteHeaderOverFontColorButton, VoteHeaderUnderFontColorButton,
                     VoteHeaderTableFontColorButton, VoteHeaderTableFixedFontColorButton,
                     VoteHeaderBarGraphVoteWeightFontColorButton, VoteTimeFontColorButton,
                     WelcomeRollCallFontColorButton, VoteSummaryFontColorButton})
    b->SetCaption(LoadStr(StrFontColour));
  for (TCheckBox* b : {SpeakerListHeaderFontBoldCheckBox, SpeakerListFooterFontBoldCheckBox,
                       SpeakerListFontBoldCheckBox, SpeakerListFixedFontBoldCheckBox, VoteHeaderOverFontBoldCheckBox,
                       VoteHeaderUnderFontBoldCheckBox, VoteHeaderTableBoldCheckBox, VoteHeaderTableFixedBoldCheckBox,
                       VoteHeaderBarGraphVoteWeightBoldCheckBox, VoteTimeBoldCheckBox, WelcomeRollCallBoldCheckBox,
                       VoteSummaryBoldCheckBox})
    b->SetCaption(LoadStr(StrBold));
  WelcomeImageTransparentCheckBox->SetCaption(LoadStr(StrTransparent));
  GoodByeImageTransparentCheckBox->SetCaption(LoadStr(StrTransparent));
  SpeakerListTabSheet->SetCaption(LoadStr(StrSpeakerTab));
  SpeakerListHeaderGroupBox->SetCaption(LoadStr(StrSpeakerHeader));
  SpeakerListFooterGroupBox->SetCaption(LoadStr(StrSpeakerFooter));
  SpeakerListListGroupBox->SetCaption(LoadStr(StrSpeakerList));
  SpeakerListFixedGroupBox->SetCaption(LoadStr(StrSpeakerFixed));
  ColumnWidthAutomaticCheckBox->SetCaption(LoadStr(StrAutomaticWidth));
  VoteHeaderTabSheet->SetCaption(LoadStr(StrVoteHeaderTab));
  VoteHeaderConfigTabSheet->SetCaption(LoadStr(StrHeaderSubTab));
  VoteHeaderOverGroupBox->SetCaption(LoadStr(StrUpper));
  VoteHeaderUnderGroupBox->SetCaption(LoadStr(StrLower));
  VoteHeaderUnderYesColorButton->SetCaption(LoadStr(StrYesColour));
  VoteHeaderUnderNoColorButton->SetCaption(LoadStr(StrNoColour));
  VoteHeaderUnderAbstainColorButton->SetCaption(LoadStr(StrAbstainColour));
  VoteHeaderTableTabSheet->SetCaption(LoadStr(StrTableSubTab));
  VoteHeaderTableGroupBox->SetCaption(LoadStr(StrTableList));
  VoteHeaderTableFixedGroupBox->SetCaption(LoadStr(StrTableFixed));
  VoteHeaderBarGraphTabSheet->SetCaption(LoadStr(StrBarSubTab));
  VoteHeaderBarGraphGroupBox->SetCaption(LoadStr(StrBarBackground));
  VoteHeaderBarGraphYesBackgroundColorButton->SetCaption(LoadStr(StrBarYes));
  VoteHeaderBarGraphNoBackgroundColorButton->SetCaption(LoadStr(StrBarNo));
  VoteHeaderBarGraphAbstainBackgroundColorButton->SetCaption(LoadStr(StrBarAbstain));
  VoteHeaderBarGraphColorsAreSetHint->SetCaption(LoadStr(StrBarHint));
  VoteHeaderBarGraphVoteWeightGroupBox->SetCaption(LoadStr(StrVoteWeight));
  VoteHeaderSeatingTabSheet->SetCaption(LoadStr(StrSeatingSubTab));
  SelectVoteResultSeatingLabel->SetCaption(LoadStr(StrSeatView));
  EditVoteResultSeatingButton->SetCaption(LoadStr(StrEdit));
  EditVoteResultSeatingButton->SetHint(LoadStr(StrEditHint));
  VoteTimeTabSheet->SetCaption(LoadStr(StrVoteTimeTab));
  WelcomeTabSheet->SetCaption(LoadStr(StrWelcomeTab));
  WelcomeBMPFileLabel->SetCaption(LoadStr(StrWelcomeFile));
  GoodByeBMPFileLabel->SetCaption(LoadStr(StrGoodbyeFile));
  WelcomeShowImageRadioGroup->SetCaption(LoadStr(StrPicture));
  ShowWelcomeImageRadioButton->SetCaption(LoadStr(StrShowWelcome));
  ShowGoodbyeImageRadioButton->SetCaption(LoadStr(StrShowGoodbye));
  WelcomeRollCallGroupBox->SetCaption(LoadStr(StrRollCall));
  VoteSummaryTabSheet->SetCaption(LoadStr(StrVoteSummaryTab));
  BMPFileOpenDialog->Title = LoadStr(StrPickBmp);
  // Kept as a member because FillSeatViewBox empties the box and adds this entry again at every
  // refill.
  SeatViewOffText = LoadStr(StrSeatViewOff);
  DrawNoPictureGlyph(NoWelcomeImageBitBtn);
  DrawNoPictureGlyph(NoGoodbyeImageBitBtn);
  // A disabled Save button means that nothing is unsaved; FormCloseQuery then lets the dialog
  // close without a question.
  SaveButton->SetEnabled(false);
  // The page index matters beyond this control: the same number selects the display's notebook
  // page and the entry in lookEdited_.
  ThePageControl->SetActivePageIndex(0);
  VoteHeaderPageControl->SetActivePageIndex(0);

  // 2.
  TStrings* custom = TheColorDialog->CustomColors();
  // The list is emptied first so that positions 0 to 15 match the numbers in the registry names.
  custom->Clear();
  // Entry i is read from the value named UserDefinedColor followed by i. With nothing stored, i =
  // 0 yields "ColorA=FFFFFFFF" and i = 15 yields "ColorP=FFFFFFFF". FormHide writes the entries
  // back under the same names.
  for (int i = 0; i < 16; ++i)
    custom->Add(ReadRegistryString(regstri::UserDefinedColor + IntToStr(i), DefaultCustomColour(i)));

  // 3.
  SampleRows.clear();
  SampleVoteRows.clear();
  const String name = LoadStr(StrName), organisation = LoadStr(StrDisplayCfgOrganisation), function = LoadStr(StrDisplayCfgFunction);
  // Ten rows, numbered from "_0" to "_9" behind the translated heading, so the preview shows
  // distinguishable texts in the language of the user. SetPreviewTables sets its row limit with
  // this number in mind: changing one calls for a look at the other.
  for (int n = 0; n < 10; ++n) {
    const String suffix = Format("_%d", n);
    // The braces zero the whole record, so fields that get no text here do not carry leftovers
    // from the stack.
    showdelegateintable row{};
    CopyFixedText(row.Name, sizeof row.Name, showdelegateintable::NameChars, name + suffix);
    CopyFixedText(row.Organisation, sizeof row.Organisation, showdelegateintable::TextChars, organisation + suffix);
    CopyFixedText(row.Function, sizeof row.Function, showdelegateintable::TextChars, function + suffix);
    // Pushed before VoteText is filled in. The speaker rows thus keep an empty vote column, while
    // the copy pushed to SampleVoteRows two steps later has the same name, organisation and
    // function plus "----".
    SampleRows.push_back(row);
    CopyFixedText(row.VoteText, sizeof row.VoteText, showdelegateintable::TextChars, "----");
    SampleVoteRows.push_back(row);
  }
}

// ---------------------------------------------------------------- opening

namespace {
// The display's labels that show sample texts while the dialog is open.
std::vector<TLabel*> SampleLabels(TDisplayForm* d) {
  // The order is significant. FormShow chooses the sample text by position: 0 to 5 are texts, 6 to
  // 15 numbers, 16 and 17 times. FormHide gives the saved captions back by the same positions. A
  // label inserted here shifts those limits, so adjust them in FormShow too.
  return {d->MatterLabel, d->CurrentSpeakersLabel, d->VoteHeaderVoteMatterLabel, d->VoteHeaderYesVoteDescription,
          d->VoteHeaderNoVoteDescription, d->WelcomeLabel, d->NumberOfSpeakersInQueueLabel,
          d->NumberOfReplicatesLabel, d->VoteHeaderYesVoteWeightLabel, d->VoteHeaderAbstainVoteWeightLabel,
          d->VoteHeaderNoVoteWeightLabel, d->TotalVoteWeightLabel, d->SummaryYesVoteResult, d->SummaryNoVoteResult,
          d->SummaryAbstainVoteResult, d->SummaryAbsentVoteResult, d->VoteTimeLeftLabel, d->VoteShowTimeTimeLabel};
}
}  // namespace

// Takes the display over for previewing: remembers its pages, copies its looks, then replaces its
// rows and label texts with samples. Each of these steps has its counterpart in FormHide. With no
// display the controls are still filled, from whatever the look records hold.
void TConfigureMainDisplayForm::FormShow(TObject*) {
  TDisplayForm* d = DisplayForm;
  // 1.
  FillingControls = true;
  // One mark for each page of ThePageControl. They start cleared so that Save stores only the
  // looks touched since this opening.
  for (bool& edited : lookEdited_) edited = false;
  if (d) {
    // Has to be read before step 3, which turns both notebooks to the pages that match the
    // dialog's tabs. FormHide returns to these numbers.
    SavedDisplayPage = d->DisplayNotebook->PageIndex();
    SavedVotePage = d->VoteNotebook->PageIndex();
    d->Show();
  }

  // 2.
  if (d) {
    // From here on the five records are the dialog's working copies. The handlers change only
    // these, and the Apply calls carry them to the display.
    d->GetSpeakerListProperty(SpeakerListLook);
    d->GetVoteHeaderProperty(VoteHeaderLook);
    d->GetVoteTimeProperty(VoteTimeLook);
    d->GetWelcomeProperty(WelcomeLook);
    d->GetVoteSummaryProperty(VoteSummaryLook);
  }
  const speakerlistproperty& s = SpeakerListLook;
  // Setting a control may fire the same event as a click by the user. FillingControls is still
  // raised here, so TakeFace and TakeCheck return at once; otherwise merely opening the dialog
  // could mark looks as edited and enable Save.
  SpeakerListHeaderFontComboBox->SetFontName(s.HeaderFontName);
  SpeakerListHeaderFontBoldCheckBox->SetChecked(s.HeaderFontIsBold);
  SpeakerListFooterFontComboBox->SetFontName(s.FooterFontName);
  SpeakerListFooterFontBoldCheckBox->SetChecked(s.FooterFontIsBold);
  SpeakerListFontComboBox->SetFontName(s.ListFontName);
  SpeakerListFontBoldCheckBox->SetChecked(s.ListFontIsBold);
  SpeakerListFixedFontComboBox->SetFontName(s.FixedRowColumnFontName);
  SpeakerListFixedFontBoldCheckBox->SetChecked(s.FixedRowColumnFontIsBold);
  ColumnWidthAutomaticCheckBox->SetChecked(s.AutomaticColumnWidth);
  const voteheaderproperty& v = VoteHeaderLook;
  VoteHeaderOverFontComboBox->SetFontName(v.OverHeaderFontName);
  VoteHeaderOverFontBoldCheckBox->SetChecked(v.OverHeaderFontIsBold);
  VoteHeaderUnderFontComboBox->SetFontName(v.UnderHeaderFontName);
  VoteHeaderUnderFontBoldCheckBox->SetChecked(v.UnderHeaderFontIsBold);
  VoteHeaderTableFontComboBox->SetFontName(v.TableFontName);
  VoteHeaderTableBoldCheckBox->SetChecked(v.TableFontIsBold);
  VoteHeaderTableFixedFontComboBox->SetFontName(v.TableFixedRowColumnFontName);
  VoteHeaderTableFixedBoldCheckBox->SetChecked(v.TableFixedRowColumnFontIsBold);
  VoteHeaderBarGraphVoteWeightFontComboBox->SetFontName(v.VoteWeightFontName);
  VoteHeaderBarGraphVoteWeightBoldCheckBox->SetChecked(v.VoteWeightFontIsBold);
  VoteTimeFontComboBox->SetFontName(VoteTimeLook.FontName);
  VoteTimeBoldCheckBox->SetChecked(VoteTimeLook.FontIsBold);
  const welcomeproperty& w = WelcomeLook;
  WelcomeRollCallFontComboBox->SetFontName(w.RollCallFontName);
  WelcomeRollCallBoldCheckBox->SetChecked(w.RollCallFontIsBold);
  WelcomeImageTransparentCheckBox->SetChecked(w.WelcomeImageTransparent);
  GoodByeImageTransparentCheckBox->SetChecked(w.GoodbyeImageTransparent);
  VoteSummaryFontComboBox->SetFontName(VoteSummaryLook.FontName);
  VoteSummaryBoldCheckBox->SetChecked(VoteSummaryLook.FontIsBold);
  // Only the file name is shown. The box is never read back into WelcomeLook, which keeps the
  // whole path.
  WelcomeBMPFileEdit->SetText(FileNameOf(w.WelcomeImage));
  WelcomeBMPFileEdit->SetModified(false);
  GoodByeBMPFileEdit->SetText(FileNameOf(w.GoodbyeImage));
  GoodByeBMPFileEdit->SetModified(false);
  // Called after WelcomeLook has been fetched, because it works out from the two picture paths
  // which controls are enabled and which radio button is chosen.
  UpdateImageChoice();

  if (d) {
    // 3.
    ThePageControlChange(this);
    VoteHeaderPageControlChange(this);
    // 4.
    d->SampleRows = &SampleRows;
    // The display receives the addresses of this dialog's own lists, not copies. The lists must
    // therefore outlive their use there, and the destructor detaches them.
    d->SampleVoteRows = &SampleVoteRows;
    // Preview mode goes on only after both row pointers are in place, so tables redrawn because of
    // it find their sample rows.
    SetPreviewTables(true);
    // 5. What the labels showed comes back when the dialog closes.
    savedLabelTexts_.clear();
    int i = 0;
    for (TLabel* l : SampleLabels(d)) {
      // The real caption has to be taken before the next statement overwrites it. Position i in
      // savedLabelTexts_ belongs to position i in SampleLabels.
      savedLabelTexts_.push_back(l->Caption());
      // By position in SampleLabels: the welcome label at 5 still gets the letters, the queue
      // count at 6 gets "10", and the remaining vote time at 16 is the first to get "00:00".
      l->SetCaption(i < 6 ? "Abcdefgh..." : i < 16 ? "10" : "00:00");
      ++i;
    }
    // The captions have just changed, and with them the room they take up, so the panels are laid
    // out again after the whole loop rather than for each label.
    d->RelayoutPanels();
  }

  // 6.
  FillSeatViewBox();
  // 7.
  SeatViewChanged = false;
  // Lowered last of all. FillSeatViewBox puts back the value it found, which was still true, so
  // the flag has to be cleared here for the handlers to start taking edits.
  FillingControls = false;
}

// Rebuilds the box from MainForm->ViewList: entry 0 is "off" and entry i + 1 is view i. With views
// whose ids are 4 and 9 and a SelectedViewID of 9, the box has three entries and index 2 is
// chosen. The code that turns an index back into a view relies on this shift by one.
void TConfigureMainDisplayForm::FillSeatViewBox() {
  TStrings* items = SelectVoteResultSeatingEcComboBox->Items();
  // FormShow calls with the flag already raised, the seating editor's handler normally with it
  // lowered. Saving and restoring the value serves both; setting it to false at the end would let
  // the rest of FormShow's work count as edits.
  const bool filling = FillingControls;
  FillingControls = true;
  // The box's entries stand one to one for "off" and the views, counted
  // after any recently-used entries the box may show above them.
  SelectVoteResultSeatingEcComboBox->ClearItems();
  items->Add(SeatViewOffText);
  // "Off" is chosen beforehand, so it remains when no view has the selected id, for instance after
  // that view was deleted.
  SelectVoteResultSeatingEcComboBox->SetListIndex(0);
  // Without a main window there is no list of views, and "off" stays the only entry.
  if (MainForm) {
    const std::vector<vrsviews>& views = MainForm->ViewList;
    for (std::size_t i = 0; i < views.size(); ++i) {
      items->Add(views[i].ViewName);
      if (views[i].ViewID == MainForm->SelectedViewID)
        SelectVoteResultSeatingEcComboBox->SetListIndex(static_cast<int>(i) + 1);
    }
  }
  FillingControls = filling;
}

// Switches the display's three tables between sample and normal mode. FormShow calls it with true
// and FormHide with false; without a display it does nothing.
void TConfigureMainDisplayForm::SetPreviewTables(bool on) {
  TDisplayForm* d = DisplayForm;
  if (!d) return;
  d->Preview = on;
  for (TEcTable* t : {d->SpeakerListTable, d->ReplyListTable, d->VoteListTable}) {
    // Eleven is one more than the ten rows made in FormCreate. Outside the preview the limit falls
    // back to 2, and row 1 is hidden by the next statement.
    t->SetRowLimit(on ? 11 : 2);
    t->Rows()->SetRowHidden(1, !on);
    t->InvalidateTable();
  }
}

// ---------------------------------------------------------------- editing

void TConfigureMainDisplayForm::PickColour(TColor& field) {
  // The dialog opens on the present colour. The field is a reference into one of the look records,
  // so writing it below changes the working copy directly.
  TheColorDialog->Color = field;
  // Cancelling returns before anything is written: the look stays as it was, no page is marked and
  // Save is not enabled.
  if (!TheColorDialog->Execute()) return;
  field = TheColorDialog->Color;
  PreviewCurrentPage();
}

// Copies the font name from the box into a look record and previews it. While the controls are
// being filled it does nothing, since the value then comes from that same record.
void TConfigureMainDisplayForm::TakeFace(TScFontComboBox* box, String& field) {
  if (FillingControls) return;
  field = box->GetFontName();
  PreviewCurrentPage();
}

// The counterpart of TakeFace for check boxes, with the same guard. It serves bold, automatic
// column width and picture transparency alike.
void TConfigureMainDisplayForm::TakeCheck(TCheckBox* box, bool& field) {
  if (FillingControls) return;
  field = box->Checked();
  PreviewCurrentPage();
}

// Every edit of a look ends here. The record to mark and apply is found from the active page, not
// passed in, so a control has to sit on the page whose record its handler changes. Otherwise the
// wrong look would be marked and previewed.
void TConfigureMainDisplayForm::PreviewCurrentPage() {
  TDisplayForm* d = DisplayForm;
  const int tab = ThePageControl->ActivePageIndex();
  // The page index is -1 when no page is active; the test keeps that, and any page beyond the five
  // looks, from writing outside the array.
  if (tab >= 0 && tab < 5) lookEdited_[tab] = true;
  // Enabled before the picture loads: a picture that fails still leaves an
  // unsaved edit, and the close question must come.
  SaveButton->SetEnabled(true);
  // Without a display only the preview is left out. The edit is already marked and Save is already
  // enabled by now.
  if (!d) return;
  // The first argument of the Apply calls separates the two uses: 1 here for showing a look, 0 in
  // StoreEditedLooks and StoreAllLooks for storing it.
  switch (tab) {
    case SpeakerListTab: d->ApplySpeakerListProperty(1, SpeakerListLook); break;
    case VoteHeaderTab: d->ApplyVoteHeaderProperty(1, VoteHeaderLook); break;
    case VoteTimeTab: d->ApplyVoteTimeProperty(1, VoteTimeLook); break;
    case WelcomeTab:
      d->ApplyWelcomeProperty(1, WelcomeLook);
      // The picture follows the radio buttons: goodbye only when its button is checked, and
      // welcome otherwise, including when neither is. It is loaded after the look has been
      // applied, so a changed path or transparency is already known to the display.
      d->LoadGreetingImage(!ShowGoodbyeImageRadioButton->Checked());
      break;
    case VoteSummaryTab: d->ApplyVoteSummaryProperty(1, VoteSummaryLook); break;
    default: break;
  }
}

// Speaker lists.
void F::SpeakerListHeaderBackgroundColorButtonClick(TObject*) { PickColour(SpeakerListLook.HeaderBackgroundColor); }
void F::SpeakerListHeaderFontColorButtonClick(TObject*) { PickColour(SpeakerListLook.HeaderFontColor); }
// The handlers from here to the vote summary follow one scheme: colour buttons go through
// PickColour, font boxes through TakeFace and check boxes through TakeCheck. Each handler only
// names its control and its field, and the control and field have to belong to the same group.
void F::SpeakerListHeaderFontComboBoxChange(TObject*) {
  TakeFace(SpeakerListHeaderFontComboBox, SpeakerListLook.HeaderFontName);
}
void F::SpeakerListHeaderFontBoldCheckBoxClick(TObject*) {
  TakeCheck(SpeakerListHeaderFontBoldCheckBox, SpeakerListLook.HeaderFontIsBold);
}
void F::SpeakerListFooterBackgroundColorButtonClick(TObject*) { PickColour(SpeakerListLook.FooterBackgroundColor); }
void F::SpeakerListFooterFontColorButtonClick(TObject*) { PickColour(SpeakerListLook.FooterFontColor); }
void F::SpeakerListFooterFontComboBoxChange(TObject*) {
  TakeFace(SpeakerListFooterFontComboBox, SpeakerListLook.FooterFontName);
}
void F::SpeakerListFooterFontBoldCheckBoxClick(TObject*) {
  TakeCheck(SpeakerListFooterFontBoldCheckBox, SpeakerListLook.FooterFontIsBold);
}
void F::SpeakerListBackgroundColorButtonClick(TObject*) { PickColour(SpeakerListLook.ListBackgroundColor); }
void F::SpeakerListFontColorButtonClick(TObject*) { PickColour(SpeakerListLook.ListFontColor); }
void F::SpeakerListFontComboBoxChange(TObject*) { TakeFace(SpeakerListFontComboBox, SpeakerListLook.ListFontName); }
void F::SpeakerListFontBoldCheckBoxClick(TObject*) {
  TakeCheck(SpeakerListFontBoldCheckBox, SpeakerListLook.ListFontIsBold);
}
// The fixed row and column have their own colours, font and bold flag, separate from the List
// fields used just above.
void F::SpeakerListFixedBackgroundColorButtonClick(TObject*) {
  PickColour(SpeakerListLook.FixedRowColumnBackgroundColor);
}
void F::SpeakerListFixedFontColorButtonClick(TObject*) { PickColour(SpeakerListLook.FixedRowColumnFontColor); }
void F::SpeakerListFixedFontComboBoxChange(TObject*) {
  TakeFace(SpeakerListFixedFontComboBox, SpeakerListLook.FixedRowColumnFontName);
}
void F::SpeakerListFixedFontBoldCheckBoxClick(TObject*) {
  TakeCheck(SpeakerListFixedFontBoldCheckBox, SpeakerListLook.FixedRowColumnFontIsBold);
}
// Not a font setting, yet it is part of the same record and so is previewed and stored along with
// the speaker list look.
void F::ColumnWidthAutomaticCheckBoxClick(TObject*) {
  TakeCheck(ColumnWidthAutomaticCheckBox, SpeakerListLook.AutomaticColumnWidth);
}

// Vote header.
void F::VoteHeaderOverBackgroundColorButtonClick(TObject*) { PickColour(VoteHeaderLook.OverHeaderBackgroundColor); }
void F::VoteHeaderOverFontColorButtonClick(TObject*) { PickColour(VoteHeaderLook.OverHeaderFontColor); }
void F::VoteHeaderOverFontComboBoxChange(TObject*) {
  TakeFace(VoteHeaderOverFontComboBox, VoteHeaderLook.OverHeaderFontName);
}
void F::VoteHeaderOverFontBoldCheckBoxClick(TObject*) {
  TakeCheck(VoteHeaderOverFontBoldCheckBox, VoteHeaderLook.OverHeaderFontIsBold);
}
void F::VoteHeaderUnderBackgroundColorButtonClick(TObject*) { PickColour(VoteHeaderLook.UnderHeaderBackgroundColor); }
void F::VoteHeaderUnderFontColorButtonClick(TObject*) { PickColour(VoteHeaderLook.UnderHeaderFontColor); }
void F::VoteHeaderUnderFontComboBoxChange(TObject*) {
  TakeFace(VoteHeaderUnderFontComboBox, VoteHeaderLook.UnderHeaderFontName);
}
void F::VoteHeaderUnderFontBoldCheckBoxClick(TObject*) {
  TakeCheck(VoteHeaderUnderFontBoldCheckBox, VoteHeaderLook.UnderHeaderFontIsBold);
}
// These three write YesColor, NoColor and AbstainColor. The bar graph buttons further down write
// separate background fields, so changing one set leaves the other as it is.
void F::VoteHeaderUnderYesColorButtonClick(TObject*) { PickColour(VoteHeaderLook.YesColor); }
void F::VoteHeaderUnderNoColorButtonClick(TObject*) { PickColour(VoteHeaderLook.NoColor); }
void F::VoteHeaderUnderAbstainColorButtonClick(TObject*) { PickColour(VoteHeaderLook.AbstainColor); }
void F::VoteHeaderTableBackgroundColorButtonClick(TObject*) { PickColour(VoteHeaderLook.TableBackgroundColor); }
void F::VoteHeaderTableFontColorButtonClick(TObject*) { PickColour(VoteHeaderLook.TableFontColor); }
void F::VoteHeaderTableFontComboBoxChange(TObject*) {
  TakeFace(VoteHeaderTableFontComboBox, VoteHeaderLook.TableFontName);
}
void F::VoteHeaderTableBoldCheckBoxClick(TObject*) {
  TakeCheck(VoteHeaderTableBoldCheckBox, VoteHeaderLook.TableFontIsBold);
}
void F::VoteHeaderTableFixedBackgroundColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.TableFixedRowColumnBackgroundColor);
}
void F::VoteHeaderTableFixedFontColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.TableFixedRowColumnFontColor);
}
void F::VoteHeaderTableFixedFontComboBoxChange(TObject*) {
  TakeFace(VoteHeaderTableFixedFontComboBox, VoteHeaderLook.TableFixedRowColumnFontName);
}
void F::VoteHeaderTableFixedBoldCheckBoxClick(TObject*) {
  TakeCheck(VoteHeaderTableFixedBoldCheckBox, VoteHeaderLook.TableFixedRowColumnFontIsBold);
}
// Bar backgrounds belong to VoteHeaderLook even though they have a sub page of their own. All sub
// pages of the vote header share this one record and a single edited mark.
void F::VoteHeaderBarGraphYesBackgroundColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.YesBarGraphBackgroundColor);
}
void F::VoteHeaderBarGraphNoBackgroundColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.NoBarGraphBackgroundColor);
}
void F::VoteHeaderBarGraphAbstainBackgroundColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.AbstainBarGraphBackgroundColor);
}
void F::VoteHeaderBarGraphVoteWeightBackgroundColorButtonClick(TObject*) {
  PickColour(VoteHeaderLook.VoteWeightBackgroundColor);
}
void F::VoteHeaderBarGraphVoteWeightFontColorButtonClick(TObject*) { PickColour(VoteHeaderLook.VoteWeightFontColor); }
// Vote weights have their own font fields in VoteHeaderLook, independent of the two header parts
// and the table.
void F::VoteHeaderBarGraphVoteWeightFontComboBoxChange(TObject*) {
  TakeFace(VoteHeaderBarGraphVoteWeightFontComboBox, VoteHeaderLook.VoteWeightFontName);
}
void F::VoteHeaderBarGraphVoteWeightBoldCheckBoxClick(TObject*) {
  TakeCheck(VoteHeaderBarGraphVoteWeightBoldCheckBox, VoteHeaderLook.VoteWeightFontIsBold);
}

// Vote time.
void F::VoteTimeBackgroundColorButtonClick(TObject*) { PickColour(VoteTimeLook.BackgroundColor); }
void F::VoteTimeFontColorButtonClick(TObject*) { PickColour(VoteTimeLook.FontColor); }
void F::VoteTimeFontComboBoxChange(TObject*) { TakeFace(VoteTimeFontComboBox, VoteTimeLook.FontName); }
void F::VoteTimeBoldCheckBoxClick(TObject*) { TakeCheck(VoteTimeBoldCheckBox, VoteTimeLook.FontIsBold); }

// Welcome.
void F::WelcomeImageTransparentCheckBoxClick(TObject*) {
  TakeCheck(WelcomeImageTransparentCheckBox, WelcomeLook.WelcomeImageTransparent);
}
// TakeCheck leads to PreviewCurrentPage, which reloads the picture chosen by the radio buttons.
// With the welcome picture chosen, a change to the goodbye transparency is recorded and applied,
// but the picture loaded is still the welcome one.
void F::GoodByeImageTransparentCheckBoxClick(TObject*) {
  TakeCheck(GoodByeImageTransparentCheckBox, WelcomeLook.GoodbyeImageTransparent);
}
// Writes the BackgroundColor of the welcome look, whereas the font controls of this group write
// the RollCall fields.
void F::WelcomeRollCallBackgroundColorButtonClick(TObject*) { PickColour(WelcomeLook.BackgroundColor); }
void F::WelcomeRollCallFontColorButtonClick(TObject*) { PickColour(WelcomeLook.RollCallFontColor); }
void F::WelcomeRollCallFontComboBoxChange(TObject*) {
  TakeFace(WelcomeRollCallFontComboBox, WelcomeLook.RollCallFontName);
}
void F::WelcomeRollCallBoldCheckBoxClick(TObject*) {
  TakeCheck(WelcomeRollCallBoldCheckBox, WelcomeLook.RollCallFontIsBold);
}

// Vote summary.
void F::VoteSummaryBackgroundColorButtonClick(TObject*) { PickColour(VoteSummaryLook.BackgroundColor); }
void F::VoteSummaryFontColorButtonClick(TObject*) { PickColour(VoteSummaryLook.FontColor); }
void F::VoteSummaryFontComboBoxChange(TObject*) { TakeFace(VoteSummaryFontComboBox, VoteSummaryLook.FontName); }
void F::VoteSummaryBoldCheckBoxClick(TObject*) { TakeCheck(VoteSummaryBoldCheckBox, VoteSummaryLook.FontIsBold); }

// ---------------------------------------------------------------- tabs

void TConfigureMainDisplayForm::ThePageControlChange(TObject* Sender) {
  if (!DisplayForm) return;
  // Page n of the dialog corresponds to page n of the display's notebook, so the display always
  // turns to what is being edited. Reordering tabs on one side alone would break the match.
  DisplayForm->DisplayNotebook->SetPageIndex(ThePageControl->ActivePageIndex());
  // The vote notebook is brought in line as well, since its page depends on the sub tab that is
  // active inside the vote header tab.
  VoteHeaderPageControlChange(Sender);
}

void TConfigureMainDisplayForm::VoteHeaderPageControlChange(TObject*) {
  if (!DisplayForm) return;
  // The first two sub tabs share the first vote page: indices 0 and 1 both give 0, 2 gives 1 and 3
  // gives 2. An index of -1, with no sub tab active, also ends at 0.
  DisplayForm->VoteNotebook->SetPageIndex(std::max(VoteHeaderPageControl->ActivePageIndex() - 1, 0));
}

// ---------------------------------------------------------------- pictures

void TConfigureMainDisplayForm::PickPicture(bool welcome) {
  // A cancelled file dialog leaves the path, the edit box and the edited mark untouched.
  if (!BMPFileOpenDialog->Execute()) return;
  const String path = BMPFileOpenDialog->FileName;
  (welcome ? WelcomeLook.WelcomeImage : WelcomeLook.GoodbyeImage) = path;
  (welcome ? WelcomeBMPFileEdit : GoodByeBMPFileEdit)->SetText(FileNameOf(path));
  // Has to come before the preview. Picking a goodbye picture while there is no welcome picture
  // checks the goodbye button here, and PreviewCurrentPage then reads that button to decide which
  // picture to load.
  UpdateImageChoice();
  PreviewCurrentPage();
}

// The reverse of PickPicture: an empty path stands for "no picture". The choice of radio button is
// again settled before the preview, so removing the welcome picture while a goodbye picture exists
// moves the preview over to goodbye.
void TConfigureMainDisplayForm::ClearPicture(bool welcome) {
  (welcome ? WelcomeLook.WelcomeImage : WelcomeLook.GoodbyeImage).clear();
  (welcome ? WelcomeBMPFileEdit : GoodByeBMPFileEdit)->SetText(String());
  UpdateImageChoice();
  PreviewCurrentPage();
}

void F::SelectWelcomeBMPButtonClick(TObject*) { PickPicture(true); }
void F::SelectGoodByeBMPButtonClick(TObject*) { PickPicture(false); }
void F::NoWelcomeImageBitBtnClick(TObject*) { ClearPicture(true); }
void F::NoGoodbyeImageBitBtnClick(TObject*) { ClearPicture(false); }

void TConfigureMainDisplayForm::ShowWelcomeImageRadioButtonClick(TObject* Sender) {
  // Compares the sender, so the handler can serve both radio buttons: the welcome button asks for
  // the welcome picture and any other sender for the goodbye one. Choosing a picture is a matter
  // of preview only; it marks no look and does not enable Save.
  if (DisplayForm) DisplayForm->LoadGreetingImage(Sender == ShowWelcomeImageRadioButton);
  UpdateImageChoice();
}

// Brings the picture controls in line with the two paths in WelcomeLook. Each picture's radio
// button, removal button and transparency box are enabled only while that picture has a path, and
// the checked button never stays on a picture that has none.
void TConfigureMainDisplayForm::UpdateImageChoice() {
  TGroupBox* group = WelcomeShowImageRadioGroup;
  // The group's Tag serves as a re-entry lock. Checking a radio button below can fire its click
  // handler, which calls this method again; the inner call then returns here instead of changing
  // the buttons halfway through the outer one.
  if (group->Tag != 0) return;
  ++group->Tag;
  // Lowers the lock on every way out, also when loading a picture throws. A Tag left at 1 would
  // make all later calls return without doing anything.
  struct Lower {
    TGroupBox* g;
    ~Lower() { --g->Tag; }
  } lower{group};
  // 1.
  const bool welcome = !WelcomeLook.WelcomeImage.empty(), goodbye = !WelcomeLook.GoodbyeImage.empty();
  for (TControl* c : std::initializer_list<TControl*>{ShowWelcomeImageRadioButton, NoWelcomeImageBitBtn,
                                                      WelcomeImageTransparentCheckBox})
    c->SetEnabled(welcome);
  for (TControl* c : std::initializer_list<TControl*>{ShowGoodbyeImageRadioButton, NoGoodbyeImageBitBtn,
                                                      GoodByeImageTransparentCheckBox})
    c->SetEnabled(goodbye);
  // With both pictures present the user's choice is kept, and welcome is only the default when
  // neither button is checked. With a single picture its button is forced, so a path for goodbye
  // alone always ends with the goodbye button checked.
  if (welcome && goodbye) {
    // 2.
    if (!ShowWelcomeImageRadioButton->Checked() && !ShowGoodbyeImageRadioButton->Checked())
      ShowWelcomeImageRadioButton->SetChecked(true);
  } else if (welcome) {
    // 3.
    if (!ShowWelcomeImageRadioButton->Checked()) ShowWelcomeImageRadioButton->SetChecked(true);
  } else if (goodbye) {
    // 4.
    if (!ShowGoodbyeImageRadioButton->Checked()) ShowGoodbyeImageRadioButton->SetChecked(true);
  } else {
    // 5.
    ShowWelcomeImageRadioButton->SetChecked(false);
    ShowGoodbyeImageRadioButton->SetChecked(false);
    // With neither path set the welcome picture is asked for, the same choice PreviewCurrentPage
    // makes when no button is checked.
    if (DisplayForm) DisplayForm->LoadGreetingImage(true);
  }
}

// ---------------------------------------------------------------- seat view

void TConfigureMainDisplayForm::SelectVoteResultSeatingEcComboBoxChange(TObject*) {
  // FillSeatViewBox and the editor's handler set the index themselves under this flag; only a
  // choice by the user gets past it.
  if (FillingControls) return;
  // The choice is merely noted. MainForm->SelectedViewID and the registry change when
  // StoreSeatView runs, so answering "no" at closing can still drop it.
  SeatViewChanged = true;
  SaveButton->SetEnabled(true);
}

// Runs the display's resize handler directly, so that it lays itself out again for the current
// seat view without any change of its bounds.
void TConfigureMainDisplayForm::NudgeDisplay() {
  TDisplayForm* d = DisplayForm;
  if (!d) return;
  // Laid out where it stands: narrowed by a pixel to the same end, the
  // display lost a pixel of width each time a view was chosen or edited.
  d->FormResize(d);
}

// Opens the seating editor, then reloads the views, because any of them may have been added,
// changed or removed. Two choices have to survive this: the stored one, which is checked and
// written back at once, and an unsaved one in the box, which is selected again afterwards.
void TConfigureMainDisplayForm::EditVoteResultSeatingButtonClick(TObject*) {
  {
    auto* editor = new TEditVRSeatingForm(this);
    // Deletes the editor at the end of the inner block, even if ShowModal throws, and clears its
    // global pointer. The form is thus gone before the list of views is loaded again.
    struct Free {
      TEditVRSeatingForm* f;
      ~Free() {
        delete f;
        EditVRSeatingForm = nullptr;
      }
    } free{editor};
    editor->ShowModal();
  }
  if (!MainForm) return;
  // The choice not yet saved stays chosen when its view is still there.
  const int pending = SelectVoteResultSeatingEcComboBox->GetListIndex();
  // A reference to the list that is reloaded below, so the pending id has to be taken from it
  // before LoadViewList runs.
  const std::vector<vrsviews>& views = MainForm->ViewList;
  // An id is remembered rather than a position, because positions move. With ids 4 and 9 and entry
  // 2 chosen, pendingId is 9; if view 4 is then deleted, view 9 is found again at entry 1. "Off"
  // or an index outside the list gives 0.
  const std::int32_t pendingId =
      pending > 0 && static_cast<std::size_t>(pending) <= views.size() ? views[pending - 1].ViewID : 0;
  if (DM2) DM2->LoadViewList(MainForm->ViewList, MainForm->SelectedViewID);
  // Selects by MainForm->SelectedViewID, so the box now shows the stored choice and not the
  // pending one. The next lines depend on that.
  FillSeatViewBox();
  // The stored choice is checked against the views the editor left.
  const int stored = SelectVoteResultSeatingEcComboBox->GetListIndex();
  // Entry 0 means that no view in the new list has the selected id, and the selection falls back
  // to 0. Otherwise the entry's position less one leads back to the view.
  MainForm->SelectedViewID = stored > 0 ? MainForm->ViewList[stored - 1].ViewID : 0;
  // The view in use may have been edited under the same id, so the display is laid out again even
  // though the selection has not changed.
  if (MainForm->SelectedViewID != 0) NudgeDisplay();
  // Written without waiting for Save, since it is the already stored choice, corrected for views
  // that no longer exist. The pending choice is not part of it.
  SettingsRegistry->WriteInteger(regstri::SelectedViewID, MainForm->SelectedViewID);
  // Puts the unsaved choice back into the box, with the flag raised so that this does not pass for
  // a new selection. SeatViewChanged stays set, and Save still has something to store.
  if (SeatViewChanged) {
    const bool filling = FillingControls;
    FillingControls = true;
    for (std::size_t i = 0; i < MainForm->ViewList.size(); ++i)
      if (pendingId != 0 && MainForm->ViewList[i].ViewID == pendingId)
        SelectVoteResultSeatingEcComboBox->SetListIndex(static_cast<int>(i) + 1);
    // A pending "off" has no id to look for, so it is recognised by its index. A pending view that
    // was deleted matches neither case, and the box stays on the stored choice.
    if (pendingId == 0 && pending == 0) SelectVoteResultSeatingEcComboBox->SetListIndex(0);
    FillingControls = filling;
  }
}

// Makes the choice in the box the selected view and writes its id to the registry. It does nothing
// unless the user has changed the box since opening or the last store.
void TConfigureMainDisplayForm::StoreSeatView() {
  if (!SeatViewChanged || !MainForm) return;
  SeatViewChanged = false;
  const int index = SelectVoteResultSeatingEcComboBox->GetListIndex();
  const std::vector<vrsviews>& views = MainForm->ViewList;
  // Entry 0 is "off", and -1 or an index past the end of the list is treated the same way. Valid
  // entries run from 1 to views.size(), hence the subtraction in the other branch.
  if (index <= 0 || static_cast<std::size_t>(index) > views.size()) {
    MainForm->SelectedViewID = 0;
  } else {
    const std::int32_t id = views[index - 1].ViewID;
    // The id that SelectView returns is the one kept, not necessarily the one asked for. Without a
    // data module the chosen id is taken as it is.
    MainForm->SelectedViewID = DM2 ? DM2->SelectView(id) : id;
    NudgeDisplay();
  }
  SettingsRegistry->WriteInteger(regstri::SelectedViewID, MainForm->SelectedViewID);
}

// ---------------------------------------------------------------- saving and closing

void TConfigureMainDisplayForm::StoreEditedLooks() {
  // Save uses this method, which stores just the marked pages. Should one store throw, its mark
  // and those after it remain set, so another press of Save takes up where this one stopped.
  TDisplayForm* d = DisplayForm;
  if (!d) return;
  // In record order, each mark cleared once its look is stored.
  if (lookEdited_[SpeakerListTab]) d->ApplySpeakerListProperty(0, SpeakerListLook);
  lookEdited_[SpeakerListTab] = false;
  if (lookEdited_[VoteHeaderTab]) d->ApplyVoteHeaderProperty(0, VoteHeaderLook);
  lookEdited_[VoteHeaderTab] = false;
  if (lookEdited_[VoteTimeTab]) d->ApplyVoteTimeProperty(0, VoteTimeLook);
  lookEdited_[VoteTimeTab] = false;
  if (lookEdited_[WelcomeTab]) d->ApplyWelcomeProperty(0, WelcomeLook);
  lookEdited_[WelcomeTab] = false;
  if (lookEdited_[VoteSummaryTab]) d->ApplyVoteSummaryProperty(0, VoteSummaryLook);
  lookEdited_[VoteSummaryTab] = false;
}

// Used for "yes" at closing. Unlike StoreEditedLooks it stores all five records whatever the marks
// say, and clears the marks together at the end, once every store has returned.
void TConfigureMainDisplayForm::StoreAllLooks() {
  TDisplayForm* d = DisplayForm;
  if (!d) return;
  d->ApplySpeakerListProperty(0, SpeakerListLook);
  d->ApplyVoteHeaderProperty(0, VoteHeaderLook);
  d->ApplyVoteTimeProperty(0, VoteTimeLook);
  d->ApplyWelcomeProperty(0, WelcomeLook);
  d->ApplyVoteSummaryProperty(0, VoteSummaryLook);
  for (bool& edited : lookEdited_) edited = false;
}

// Discards the edits: each look is read from storage over the working copy and then applied with
// 1, so that the display drops the preview. The dialog's controls are not refreshed, as the dialog
// is about to close and FormShow fills them anew.
void TConfigureMainDisplayForm::RestoreStoredLooks() {
  TDisplayForm* d = DisplayForm;
  if (!d) return;
  d->ReadSpeakerListProperty(SpeakerListLook);
  d->ApplySpeakerListProperty(1, SpeakerListLook);
  d->ReadVoteHeaderProperty(VoteHeaderLook);
  d->ApplyVoteHeaderProperty(1, VoteHeaderLook);
  d->ReadVoteTimeProperty(VoteTimeLook);
  d->ApplyVoteTimeProperty(1, VoteTimeLook);
  d->ReadWelcomeProperty(WelcomeLook);
  d->ApplyWelcomeProperty(1, WelcomeLook);
  d->ReadVoteSummaryProperty(VoteSummaryLook);
  d->ApplyVoteSummaryProperty(1, VoteSummaryLook);
  for (bool& edited : lookEdited_) edited = false;
}

void TConfigureMainDisplayForm::SaveButtonClick(TObject*) {
  // The seat view is kept outside the look records and their marks, so it has a store of its own.
  StoreSeatView();
  StoreEditedLooks();
  // Only once all is stored: a store that failed leaves the edits unsaved.
  SaveButton->SetEnabled(false);
}

// Lets the dialog close silently when Save is disabled. Otherwise "yes" stores and closes, "no"
// restores and closes, and any other answer, for example 2, keeps the dialog open with its edits
// intact.
void TConfigureMainDisplayForm::FormCloseQuery(TObject*, bool& CanClose) {
  // 1.
  if (!SaveButton->Enabled()) return;
  // 2.
  const int answer = ShowMainMessage(LoadStr(StrSaveChanges), 4, 3, 0);
  if (answer == AnswerNo) {
    // 4.
    RestoreStoredLooks();
    // Forgets the seat view picked in the box. It was never written to the main window, so there
    // is nothing to read back for it.
    SeatViewChanged = false;
    SaveButton->SetEnabled(false);
  } else if (answer == AnswerYes) {
    // 5. The dialog stays open should storing fail.
    CanClose = false;
    // CanClose is false during the stores and becomes true only after the last one, and Save stays
    // enabled until then. An exception in between therefore leaves both the dialog and the unsaved
    // state as they were.
    StoreSeatView();
    StoreAllLooks();
    SaveButton->SetEnabled(false);
    CanClose = true;
  } else {
    // 3.
    CanClose = false;
  }
}

void TConfigureMainDisplayForm::FormClose(TObject*, TCloseAction&) {
  // The preview may have left the goodbye picture loaded; closing returns the display to the
  // welcome one.
  if (DisplayForm) DisplayForm->LoadGreetingImage(true);
}

// Gives the display back as FormShow found it: pages, tables and label texts. It also hides the
// display if the user information menu is unchecked or the display is meant to show only during
// votes. Without a main window that question cannot be settled, and the display stays visible.
void TConfigureMainDisplayForm::FormHide(TObject*) {
  TDisplayForm* d = DisplayForm;
  if (d) {
    // 1.
    d->DisplayNotebook->SetPageIndex(SavedDisplayPage);
    d->VoteNotebook->SetPageIndex(SavedVotePage);
    // 2.
    if (MainForm && (!MainForm->UserInformationMenu->Checked() || MainForm->OnlyShowMainDisplayDuringVote))
      d->Hide();
  }
  // 3.
  TStrings* custom = TheColorDialog->CustomColors();
  // The user's own colours are kept however the dialog was closed, even after "no". This comes
  // before the return for a missing display, because the colours do not depend on one.
  for (int i = 0; i < custom->Count(); ++i)
    SettingsRegistry->WriteString(regstri::UserDefinedColor + IntToStr(i), custom->Strings(i));
  if (!d) return;
  // 4.
  SetPreviewTables(false);
  // 5.
  const std::vector<TLabel*> labels = SampleLabels(d);
  // Pairs captions and labels by position, as FormShow saved them. A label without a saved text
  // gets an empty caption, so no sample text stays on the display.
  for (std::size_t i = 0; i < labels.size(); ++i)
    labels[i]->SetCaption(i < savedLabelTexts_.size() ? savedLabelTexts_[i] : String());
  // Sizes worked out for the sample texts no longer fit the restored captions, so the panels are
  // laid out once more.
  d->RelayoutPanels();
}

// ---------------------------------------------------------------- the main window's command

void PlugDisplayConfiguration() {
  // Puts this dialog in front of the handler already installed for opening other windows. The call
  // has to run once during start-up, before the main window asks for the display configuration;
  // each further call would only add another layer to the chain.
  OtherWindowLinks& links = OtherWindows();
  // The capture takes the earlier handler before the assignment replaces it. Without that, the new
  // handler would have nothing to pass requests for other windows to.
  links.ShowModal = [previous = links.ShowModal](OtherWindow w) {
    if (w != OtherWindow::DisplayConfiguration) {
      // The earlier handler may be empty, as it is for the first one installed, and calling an
      // empty std::function would throw.
      if (previous) previous(w);
      return;
    }
    // Owned by the main window if there is one and by the application otherwise. The guard below
    // deletes the dialog long before either owner would.
    ConfigureMainDisplayForm = new TConfigureMainDisplayForm(MainForm ? static_cast<TComponent*>(MainForm)
                                                                        : static_cast<TComponent*>(Application));
    // Deletes the dialog when ShowModal returns or throws. The dialog's destructor then also takes
    // its sample rows away from the display.
    struct Free {
      ~Free() {
        delete ConfigureMainDisplayForm;
        ConfigureMainDisplayForm = nullptr;
      }
    } free;
    ConfigureMainDisplayForm->ShowModal();
  };
}
