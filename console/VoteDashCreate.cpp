// The vote window's making: the fields and handlers of its description, its
// texts and display choices at creation, and the choices and place it keeps
// for the next start.
#include "console/VoteDash.h"

#include <utility>

#include "console/VoteDashParts.h"
#include "console/main.h"
#include "console/splash.h"
#include "controls/sc/ScMenuBtn.h"
#include "engine/regstri.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

using namespace votedash;

namespace {

// Ties the component and handler names of the form's description to members of TVoteDashForm, and
// fills, restores and saves the window. The component pointers start as nullptr and FormCreate
// uses them without a check, so the description must have supplied them by then. FormCreate takes
// the place and the two display modes from the registry, sets the texts, and centres labels after
// that, because the centring depends on their widths. SuppressShowChoice stays up from its first
// step to its last. FormDestroy writes the same four registry values back, so the name and meaning
// of each must stay alike in both methods.
const TRegisterClass<TVoteDashForm, TForm> regVoteDash("TVoteDashForm", {
    Field("MatterOrderLabel", &TVoteDashForm::MatterOrderLabel),
    Field("MatterOrderEdit", &TVoteDashForm::MatterOrderEdit),
    Field("MatterLabel", &TVoteDashForm::MatterLabel),
    Field("MatterEdit", &TVoteDashForm::MatterEdit),
    Field("NextMatterButton", &TVoteDashForm::NextMatterButton),
    Field("EditAgendaButton", &TVoteDashForm::EditAgendaButton),
    Field("VoteTimeEditLabel", &TVoteDashForm::VoteTimeEditLabel),
    Field("VoteTimeEdit", &TVoteDashForm::VoteTimeEdit),
    Field("YesVoteDescriptionLabel", &TVoteDashForm::YesVoteDescriptionLabel),
    Field("YesVoteDescriptionEdit", &TVoteDashForm::YesVoteDescriptionEdit),
    Field("NoVoteDescriptionLabel", &TVoteDashForm::NoVoteDescriptionLabel),
    Field("NoVoteDescriptionEdit", &TVoteDashForm::NoVoteDescriptionEdit),
    Field("VoteType", &TVoteDashForm::VoteType),
    Field("VoteExecuteButton", &TVoteDashForm::VoteExecuteButton),
    Field("ShowVoteDuringSelectRadioGroup", &TVoteDashForm::ShowVoteDuringSelectRadioGroup),
    Field("ShowVoteAfterSelectRadioGroup", &TVoteDashForm::ShowVoteAfterSelectRadioGroup),
    Field("VoteInfoCaption", &TVoteDashForm::VoteInfoCaption),
    Field("VoteInfoEdit", &TVoteDashForm::VoteInfoEdit),
    Field("LineNote", &TVoteDashForm::LineNote),
    Field("NumberOfVotersLabel", &TVoteDashForm::NumberOfVotersLabel),
    Field("NumberOfVotersShow", &TVoteDashForm::NumberOfVotersShow),
    Field("VoteTimeLeftLabel", &TVoteDashForm::VoteTimeLeftLabel),
    Field("VoteTimeLeftShow", &TVoteDashForm::VoteTimeLeftShow),
    Field("NumberOfVotesMadeLabel", &TVoteDashForm::NumberOfVotesMadeLabel),
    Field("NumberOfVotesMadeShow", &TVoteDashForm::NumberOfVotesMadeShow),
    Field("BadVoteReadingsLabel", &TVoteDashForm::BadVoteReadingsLabel),
    Field("BadVoteReadingsShow", &TVoteDashForm::BadVoteReadingsShow),
    Field("HandleBadReadingsButton", &TVoteDashForm::HandleBadReadingsButton),
    Field("YesVotesLabel", &TVoteDashForm::YesVotesLabel),
    Field("YesVotesShow", &TVoteDashForm::YesVotesShow),
    Field("NoVotesLabel", &TVoteDashForm::NoVotesLabel),
    Field("NoVotesShow", &TVoteDashForm::NoVotesShow),
    Field("AbstainVotesLabel", &TVoteDashForm::AbstainVotesLabel),
    Field("AbstainVotesShow", &TVoteDashForm::AbstainVotesShow),
    Field("AbsentVotesLabel", &TVoteDashForm::AbsentVotesLabel),
    Field("AbsentVotesShow", &TVoteDashForm::AbsentVotesShow),
    Field("NumberOfFinalVoteReadingsLeftLabel", &TVoteDashForm::NumberOfFinalVoteReadingsLeftLabel),
    Field("NumberOfFinalVoteReadingsLeftShow", &TVoteDashForm::NumberOfFinalVoteReadingsLeftShow),
    Field("StartVoteButton", &TVoteDashForm::StartVoteButton),
    Field("VoteDoneButton", &TVoteDashForm::VoteDoneButton),
    Field("CancelVoteButton", &TVoteDashForm::CancelVoteButton),
    Field("ClearVoteSystemButton", &TVoteDashForm::ClearVoteSystemButton),
    Field("ExitVoteButton", &TVoteDashForm::ExitVoteButton),
    Field("PrintVoteResultButton", &TVoteDashForm::PrintVoteResultButton),
    Field("ExportVoteResultButton", &TVoteDashForm::ExportVoteResultButton),
    Field("PrintVotePopupMenu", &TVoteDashForm::PrintVotePopupMenu),
    Field("ShortVoteResultPopupMenu", &TVoteDashForm::ShortVoteResultPopupMenu),
    Field("LongVoteResultPopupMenu", &TVoteDashForm::LongVoteResultPopupMenu),
    Field("PrintShortAutomaticPopupMenu", &TVoteDashForm::PrintShortAutomaticPopupMenu),
    Field("PrintLongAutomaticPopupMenu", &TVoteDashForm::PrintLongAutomaticPopupMenu),
    Field("ExportPopupMenu", &TVoteDashForm::ExportPopupMenu),
    Field("ExportShortVoteResultPopupMenu", &TVoteDashForm::ExportShortVoteResultPopupMenu),
    Field("ExportLongVoteResultPopupMenu", &TVoteDashForm::ExportLongVoteResultPopupMenu),
    Field("ExportShortVoteResultAsRTFAutomaticallyPopupMenu",
          &TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenu),
    Field("ExportLongVoteResultAsRTFAutomaticallyPopupMenu",
          &TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenu),
    Field("SaveDialog", &TVoteDashForm::SaveDialog),
    Handler("FormCreate", &TVoteDashForm::FormCreate),
    Handler("FormShow", &TVoteDashForm::FormShow),
    Handler("FormHide", &TVoteDashForm::FormHide),
    Handler("FormDestroy", &TVoteDashForm::FormDestroy),
    Handler("VoteExecuteButtonClick", &TVoteDashForm::VoteExecuteButtonClick),
    Handler("VoteTypeClick", &TVoteDashForm::VoteTypeClick),
    Handler("YesVoteDescriptionEditChange", &TVoteDashForm::YesVoteDescriptionEditChange),
    Handler("NoVoteDescriptionEditChange", &TVoteDashForm::NoVoteDescriptionEditChange),
    Handler("StartVoteButtonClick", &TVoteDashForm::StartVoteButtonClick),
    Handler("VoteDoneButtonClick", &TVoteDashForm::VoteDoneButtonClick),
    Handler("CancelVoteButtonClick", &TVoteDashForm::CancelVoteButtonClick),
    Handler("ClearVoteSystemButtonClick", &TVoteDashForm::ClearVoteSystemButtonClick),
    Handler("ExitVoteButtonClick", &TVoteDashForm::ExitVoteButtonClick),
    Handler("MatterEditKeyDown", &TVoteDashForm::MatterEditKeyDown),
    Handler("MatterEditChange", &TVoteDashForm::MatterEditChange),
    Handler("EditAgendaButtonClick", &TVoteDashForm::EditAgendaButtonClick),
    Handler("NextMatterButtonClick", &TVoteDashForm::NextMatterButtonClick),
    Handler("VoteTimeEditKeyPress", &TVoteDashForm::VoteTimeEditKeyPress),
    Handler("VoteTimeEditExit", &TVoteDashForm::VoteTimeEditExit),
    Handler("ShowVoteDuringSelectRadioGroupClick", &TVoteDashForm::ShowVoteDuringSelectRadioGroupClick),
    Handler("ShowVoteAfterSelectRadioGroupClick", &TVoteDashForm::ShowVoteAfterSelectRadioGroupClick),
    Handler("HandleBadReadingsButtonClick", &TVoteDashForm::HandleBadReadingsButtonClick),
    Handler("ShortVoteResultPopupMenuClick", &TVoteDashForm::ShortVoteResultPopupMenuClick),
    Handler("LongVoteResultPopupMenuClick", &TVoteDashForm::LongVoteResultPopupMenuClick),
    Handler("PrintShortAutomaticPopupMenuClick", &TVoteDashForm::PrintShortAutomaticPopupMenuClick),
    Handler("PrintLongAutomaticPopupMenuClick", &TVoteDashForm::PrintLongAutomaticPopupMenuClick),
    Handler("ExportShortVoteResultPopupMenuClick", &TVoteDashForm::ExportShortVoteResultPopupMenuClick),
    Handler("ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick",
            &TVoteDashForm::ExportShortVoteResultAsRTFAutomaticallyPopupMenuClick),
    Handler("ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick",
            &TVoteDashForm::ExportLongVoteResultAsRTFAutomaticallyPopupMenuClick),
    Handler("SaveDialogTypeChange", &TVoteDashForm::SaveDialogTypeChange),
});

// The label centred over its edit.
void CentreOver(TLabel* label, TControl* edit) {
  // Both halves are whole-number divisions. An edit at 100 with width 81 and a label of width 30
  // give 100 + 40 - 15 = 125. A label wider than its edit sticks out on both sides. The label's
  // width is read once, so a caption changed later needs another call.
  label->SetLeft(edit->Left() + edit->Width() / 2 - label->Width() / 2);
}

}  // namespace

// ---------------------------------------------------------------- creation

void TVoteDashForm::FormCreate(TObject*) {
  // 1.
  SuppressShowChoice = true;
  // The present place is the fallback, so without a stored value the window stays where its
  // description put it.
  SetLeft(ReadRegistryInteger(regstri::VoteDashFormLeft, Left()));
  SetTop(ReadRegistryInteger(regstri::VoteDashFormTop, Top()));
  // The window is made at start but not yet opened. MainForm is tested for null here and further
  // down, so creation also works without a main window.
  if (MainForm) MainForm->VoteWindowOpen = false;

  // 2.
  SetCaption(LoadStr(StrVoteDashCaption));
  VoteInfoCaption->SetCaption(LoadStr(StrStatus));
  // The plain numbers and the Str constants are both keys for LoadStr. Nothing here checks that a
  // number fits its control, so a change in the string table has to be matched in these lines.
  VoteTimeEditLabel->SetCaption(LoadStr(1921));
  VoteTimeEdit->SetHint(LoadStr(1922));
  VoteExecuteButton->SetCaption(LoadStr(1923));
  VoteExecuteButton->SetHint(LoadStr(1924));
  YesVoteDescriptionLabel->SetCaption(LoadStr(1927));
  YesVoteDescriptionEdit->SetHint(LoadStr(1928));
  NoVoteDescriptionLabel->SetCaption(LoadStr(1929));
  NoVoteDescriptionEdit->SetHint(LoadStr(1930));
  VoteType->SetCaption(LoadStr(1931));
  // Cleared first, so that items already in the description do not stay in front of the two added
  // here and shift their indexes.
  VoteType->Items()->Clear();
  VoteType->Items()->Add(LoadStr(1932));
  VoteType->Items()->Add(LoadStr(1933));
  ShowVoteDuringSelectRadioGroup->SetCaption(LoadStr(1940));
  ShowVoteAfterSelectRadioGroup->SetCaption(LoadStr(1950));
  // Both groups get the same five choices, one list for the display during the vote and one for
  // the display after it.
  for (TRadioGroup* g : {ShowVoteDuringSelectRadioGroup, ShowVoteAfterSelectRadioGroup}) {
    g->Items()->Clear();
    // The order of the texts is the order of the display modes, because an item's index is used as
    // the mode without any translation: text 1941 is mode 0 and text 1944 is mode 3. Reordering or
    // inserting a text would change what the stored modes mean.
    for (int i = 1941; i <= 1945; ++i) g->Items()->Add(LoadStr(i));
  }
  // The table copies the pointers of the labels and edits, so it can be built only after the
  // components exist. Each row pairs a count's label with the edit that shows it and the number of
  // its caption.
  const struct {
    TLabel* label;
    TControl* edit;
    int caption;
  } counts[] = {
      {NumberOfVotersLabel, NumberOfVotersShow, 1951}, {VoteTimeLeftLabel, VoteTimeLeftShow, 1953},
      {NumberOfVotesMadeLabel, NumberOfVotesMadeShow, 1955}, {BadVoteReadingsLabel, BadVoteReadingsShow, 1957},
      {YesVotesLabel, YesVotesShow, 1959}, {NoVotesLabel, NoVotesShow, 1961},
      {AbstainVotesLabel, AbstainVotesShow, 1963}, {AbsentVotesLabel, AbsentVotesShow, 1967},
      {NumberOfFinalVoteReadingsLeftLabel, NumberOfFinalVoteReadingsLeftShow, 1965},
  };
  for (const auto& c : counts) {
    c.label->SetCaption(LoadStr(c.caption));
    // The hint is the string right after the caption: 1951 is the caption of the number of voters
    // and 1952 its hint. A new row must keep its two strings next to each other.
    c.edit->SetHint(LoadStr(c.caption + 1));
  }
  HandleBadReadingsButton->SetCaption(LoadStr(1969));
  HandleBadReadingsButton->SetHint(LoadStr(1970));
  StartVoteButton->SetCaption(LoadStr(1978));
  // Several buttons have their hint two numbers after the caption, here 1978 and 1980, others only
  // one, as with 1997 and 1998. The caption-plus-one rule of the table above therefore does not
  // hold for the buttons, and each number is written out.
  StartVoteButton->SetHint(LoadStr(1980));
  VoteDoneButton->SetCaption(LoadStr(1997));
  VoteDoneButton->SetHint(LoadStr(1998));
  PrintVoteResultButton->SetCaption(LoadStr(1982));
  PrintVoteResultButton->SetHint(LoadStr(1984));
  ShortVoteResultPopupMenu->SetCaption(LoadStr(StrPrintShort));
  LongVoteResultPopupMenu->SetCaption(LoadStr(StrPrintLong));
  PrintShortAutomaticPopupMenu->SetCaption(LoadStr(StrPrintShortAuto));
  PrintLongAutomaticPopupMenu->SetCaption(LoadStr(StrPrintLongAuto));
  ExportVoteResultButton->SetCaption(LoadStr(1986));
  ExportVoteResultButton->SetHint(LoadStr(1988));
  ExportShortVoteResultPopupMenu->SetCaption(LoadStr(StrExportShort));
  ExportLongVoteResultPopupMenu->SetCaption(LoadStr(StrExportLong));
  ExportShortVoteResultAsRTFAutomaticallyPopupMenu->SetCaption(LoadStr(StrExportShortAuto));
  ExportLongVoteResultAsRTFAutomaticallyPopupMenu->SetCaption(LoadStr(StrExportLongAuto));
  ClearVoteSystemButton->SetCaption(LoadStr(1990));
  ClearVoteSystemButton->SetHint(LoadStr(1992));
  ExitVoteButton->SetCaption(LoadStr(1993));
  ExitVoteButton->SetHint(LoadStr(1994));
  CancelVoteButton->SetCaption(LoadStr(1995));
  CancelVoteButton->SetHint(LoadStr(1996));
  MatterLabel->SetCaption(LoadStr(StrVoteDashMatter));
  MatterEdit->SetHint(LoadStr(StrVoteDashMatterHint));
  MatterOrderLabel->SetCaption(LoadStr(StrVoteDashOrder));
  MatterOrderEdit->SetHint(LoadStr(StrVoteDashOrderHint));
  NextMatterButton->SetCaption(LoadStr(StrVoteDashNext));
  NextMatterButton->SetHint(LoadStr(StrVoteDashNextHint));
  EditAgendaButton->SetCaption(LoadStr(StrVoteDashEditAgenda));
  EditAgendaButton->SetHint(LoadStr(StrVoteDashEditAgendaHint));

  // 3.
  for (auto [label, edit] : {std::pair<TLabel*, TControl*>{YesVotesLabel, YesVotesShow}, {NoVotesLabel, NoVotesShow},
                             {AbstainVotesLabel, AbstainVotesShow}, {AbsentVotesLabel, AbsentVotesShow},
                             {MatterOrderLabel, MatterOrderEdit}})
    CentreOver(label, edit);

  // 4.
  PrintVoteResultButton->SetEnabled(MainForm && MainForm->Printers() != 0);

  // 5.
  const int selectedView = MainForm ? MainForm->SelectedViewID : 0;
  // Reads one stored mode and brings it into the range of the choices. The seats need a selected
  // seat view as well: a stored ModeSeats is kept when selectedView is not 0 and becomes 0
  // otherwise. Without a main window selectedView is 0, so the seats are then refused too. A
  // stored -1 also ends as 0.
  auto mode = [selectedView](const String& name) {
    int m = ReadRegistryInteger(name, 0);
    // A stored mode outside the choices would check no item: it reads as the table.
    if (m < 0 || m > ModeSeats || (m == ModeSeats && selectedView == 0)) m = 0;
    return m;
  };
  // The two modes are stored under separate names and checked separately, so a bad value in one
  // leaves the other as it was.
  DuringVoteDisplayMode = mode(regstri::DisplaySelectedVoteDisplayDuringVote);
  AfterVoteDisplayMode = mode(regstri::DisplaySelectedVoteDisplayAfterVote);
  // The fields are set before the groups, so anything that runs on the change of item already
  // finds the restored modes. The index can be passed on directly because the lambda has limited
  // it to the items added above.
  ShowVoteDuringSelectRadioGroup->SetItemIndex(DuringVoteDisplayMode);
  ShowVoteAfterSelectRadioGroup->SetItemIndex(AfterVoteDisplayMode);

  // 6.
  YesVoteDescriptionEdit->SetMaxLength(32);
  NoVoteDescriptionEdit->SetMaxLength(32);
  // These edits serve as displays: the program writes them and the operator cannot type into them.
  // The matter, the vote time and the two descriptions are left out of both loops because they
  // take input.
  for (TEdit* e : {VoteInfoEdit, VoteTimeLeftShow, MatterOrderEdit}) e->SetReadOnly(true);
  for (TEdit* e : {NumberOfVotersShow, NumberOfVotesMadeShow, BadVoteReadingsShow, YesVotesShow, NoVotesShow,
                           AbstainVotesShow, AbsentVotesShow, NumberOfFinalVoteReadingsLeftShow})
    e->SetReadOnly(true);
  // Index 1 and the extension RTF belong together, as in the first case of SaveDialogTypeChange.
  // Change one and the other has to follow.
  SaveDialog->FilterIndex = 1;
  SaveDialog->DefaultExt = "RTF";
  // The assignment replaces the whole set of options, so options from the description do not
  // survive unless they are named here. The overwrite prompt makes the dialog ask before an
  // existing file is chosen, which the automatic export avoids by looking for a free name.
  SaveDialog->Options = OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);
  // Connected in code and bound to this form through the captured pointer, so the dialog must not
  // raise the event once the form is gone.
  SaveDialog->OnTypeChange = [this](TObject* Sender) { SaveDialogTypeChange(Sender); };
  SeatViewLoaded = false;
  AdvanceStartupProgress();
  // Lowered as the last step, so that the flag covers both SetItemIndex calls above. Code that
  // tests it can tell the restoring of the choices from a choice made by the operator.
  SuppressShowChoice = false;
}

// Saves from the controls themselves, not from the mode fields, so the components must still exist
// when this runs.
void TVoteDashForm::FormDestroy(TObject*) {
  // Without an open settings registry nothing is kept, and the next start falls back on the values
  // it would use for missing entries.
  if (!SettingsRegistry) return;
  // The item's index is the mode, so the next FormCreate can read it back unchanged. With no item
  // checked the index is -1, which is read back as mode 0.
  SettingsRegistry->WriteInteger(regstri::DisplaySelectedVoteDisplayDuringVote,
                                 ShowVoteDuringSelectRadioGroup->ItemIndex());
  SettingsRegistry->WriteInteger(regstri::DisplaySelectedVoteDisplayAfterVote,
                                 ShowVoteAfterSelectRadioGroup->ItemIndex());
  // Only the left and top edges are stored here; width and height are not, so the size does not
  // carry over to the next start.
  SettingsRegistry->WriteInteger(regstri::VoteDashFormLeft, Left());
  SettingsRegistry->WriteInteger(regstri::VoteDashFormTop, Top());
}
