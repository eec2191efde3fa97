#pragma once
// The conference window: starts and stops the conference, steps through the
// agenda, keeps the attendance log and prints or exports its reports.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/visual/dialogs.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"

class TDialogPromptTimeForm;
class TEcTimeEdit;
class TScMenuButton;

// The windows the conference window drives that other units build: the
// primary display, the battery window, the seating editor and the agenda
// editor. Each call does nothing while its window does not exist; a window
// that comes plugs itself in here.
struct TConferencePeers {
  // The display's welcome (true) or goodbye (false) picture. May throw: the
  // conference window reports the failure and goes on.
  std::function<void(bool welcome)> LoadGreetingImage;
  // The display's page: 0 the speaker queue, 3 the welcome page.
  std::function<void(int page)> ShowDisplayPage;
  // The display's vote-matter and matter labels.
  std::function<void(const String& matter)> ShowMatter;
  // The battery window's table emptied.
  std::function<void()> ResetBatteryTable;
  // The seating editor's menu items that seat nobody or every ordinary
  // delegate (enabled while no conference runs).
  std::function<void(bool enabled)> EnableSeatingMenus;
  // The agenda editor shown modally; its modal result (6: a new current
  // matter accepted).
  std::function<int()> ShowAgendaEditor;
};
TConferencePeers& ConferencePeers();

class TDM1;
// Lets the data module and the attendance reports reach the conference
// window: the clock text of log rows, its progress windows, the start and
// stop times and the conference's length.
void PlugConferenceWindow(TDM1& dm);

class TConferenceDashForm : public TForm {
public:
  explicit TConferenceDashForm(TComponent* AOwner);

  // ---- Components of the description.
  TButton* StartConferenceButton = nullptr;
  TButton* StopConferenceButton = nullptr;
  TButton* PauseConferenceButton = nullptr;
  TLabel* StartTimeCaptionLabel = nullptr;
  TLabel* StopTimeCaptionLabel = nullptr;
  TEcTimeEdit* StartTimeEdit = nullptr;
  TEcTimeEdit* StopTimeEdit = nullptr;
  TLabel* MatterOrderLabel = nullptr;
  TEdit* MatterOrderEdit = nullptr;
  TLabel* MatterLabel = nullptr;
  TEdit* MatterEdit = nullptr;
  TButton* NextMatterButton = nullptr;
  TButton* EditAgendaButton = nullptr;
  TScMenuButton* PrintScMenuButton = nullptr;
  TScMenuButton* ExportScMenuButton = nullptr;
  TPopupMenu* PrintPopupMenu = nullptr;
  TMenuItem* PrintPresencePopupMenu = nullptr;
  TMenuItem* PrintFeePopupMenu = nullptr;
  TPopupMenu* ExportPopupMenu = nullptr;
  TMenuItem* ExportPresenceAsRTFPopupMenu = nullptr;
  TMenuItem* ExportPresenceAsExcelPopupMenu = nullptr;
  TMenuItem* ExportFeeAsRTFPopupMenu = nullptr;
  TMenuItem* ExportFeeAsExcelPopupMenu = nullptr;
  TButton* CloseButton = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  // ---- State.
  TDateTime StartTime = 0;
  TDateTime StopTime = 0;
  std::uint32_t ConferenceMinutes = 0;
  std::vector<std::int32_t> LoggedDelegates;
  bool SavedDelegateFilter = false;
  String SavedDelegateIndex;
  bool AttendanceExported = false;
  bool FeeExported = false;
  bool MatterTyped = false;
  bool Creating = false;
  bool ChannelWaitOver = false;

  // The current local clock time (the time of day); tests set their own.
  std::function<TDateTime()> Clock;
  // Shows the time prompt modally and answers its modal result; tests
  // answer in the operator's place.
  std::function<int(TDialogPromptTimeForm& prompt)> RunTimePrompt;

  void BeginConference();
  void EndConference();
  void ResetConference();
  void ShowPaused();
  String CurrentTimeText();
  static std::uint32_t MinutesOfDay(TDateTime time);
  static void FormatMinutes(std::uint32_t minutes, String& text);

  // ---- Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormHide(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void StartConferenceButtonClick(TObject* Sender);
  void StopConferenceButtonClick(TObject* Sender);
  void PauseConferenceButtonClick(TObject* Sender);
  void MatterEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void MatterEditChange(TObject* Sender);
  void EditAgendaButtonClick(TObject* Sender);
  void NextMatterButtonClick(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  void PrintPresencePopupMenuClick(TObject* Sender);
  void PrintFeePopupMenuClick(TObject* Sender);
  void ExportPresenceAsRTFPopupMenuClick(TObject* Sender);
  void ExportPresenceAsExcelPopupMenuClick(TObject* Sender);
  void ExportFeeAsRTFPopupMenuClick(TObject* Sender);
  void ExportFeeAsExcelPopupMenuClick(TObject* Sender);

private:
  // The prompt of the start and the stop: the chosen clock time, or false
  // when the operator cancelled.
  bool PromptTime(int messageId, TDateTime& chosen);
  TDateTime ClockTime() const;
  // The main window's and the seating editor's commands that a running
  // conference switches off (the vote command: on).
  void SwitchCommands(bool running);
  void ShowCurrentMatter();
  void ShowMatterOnDisplay(const String& text);
  void LoadGreeting(bool welcome);
  void SetConferenceStatus(int stringId);
  void WaitForFreeChannels();
  void PrintReport(bool fee);
  bool ExportReport(bool fee, bool excel);
};

// Made at start; null before that and after the program's end.
extern TConferenceDashForm* ConferenceDashForm;
