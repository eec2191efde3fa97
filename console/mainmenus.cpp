// The main window's menus and toolbar, the commands behind them and the
// operator password that guards some of them.
#include <cstdio>
#include <memory>
#include <mutex>

#include "cameras/camerasetng.h"
#include "console/ConferenceDash.h"
#include "console/InputString.h"
#include "console/main.h"
#include "console/mainwindows.h"
#include "console/splash.h"
#include "controls/sc/ScToolbar.h"
#include "database/DataModule1.h"
#include "database/EditAgenda.h"
#include "database/dbworkfolders.h"
#include "engine/confcont.h"
#include "platform/visual/graphics.h"
#include "platform/runtime/strings.h"

// One set of links, built on the first call and shared by all callers. A link may be empty, so the
// commands below test each one before calling it.
OtherWindowLinks& OtherWindows() {
  static OtherWindowLinks links;
  return links;
}

namespace {

constexpr int StrPasswordPrompt = 60;
constexpr int StrWrongPassword = 61;
constexpr int StrMenusOK = 62;
constexpr int StrMenusCancel = 63;
constexpr int StrSettingsDuringMeeting = 135;
constexpr int StrNoVoters = 165;
constexpr int StrNobodyPresent = 166;
constexpr int StrVoterWithoutUnit = 1903;
constexpr int StrNoDatabaseOpen = 15208;
constexpr int StrNoDatabaseName = 15211;
// The windows' texts when no database is open.
constexpr int StrWaitsForRecovery = 15250;
// The texts without a reason are separate ids because NoDatabaseText has only a name and a folder
// or path to put into them.
constexpr int StrWaitsForRecoveryNoReason = 15251;
constexpr int StrTablesNotOpened = 15252;
constexpr int StrTablesNotOpenedNoReason = 15253;
constexpr int StrNoDatabaseUntilOperatorMends = 15254;
// Shut in this run by the operator's own restore in the database manager.
constexpr int StrShutByOwnRestore = 15325;
constexpr int StrShutByOwnRestoreNotKnown = 15326;

// Icons, button sets and answers of the program's message box.

// The vote command waits at most this many 100 ms ticks for free channels.
constexpr int VoteChannelWaitTicks = 50;

// With no link set this returns at once, and the calling command goes on as if the window had been
// shown and closed.
void ShowModalWindow(OtherWindow w) {
  if (OtherWindows().ShowModal) OtherWindows().ShowModal(w);
}

void SetWindowShown(OtherWindow w, bool show) {
  if (OtherWindows().SetShown) OtherWindows().SetShown(w, show);
}

TCustomForm* MenusFormOf(OtherWindow w) { return OtherWindows().Form ? OtherWindows().Form(w) : nullptr; }

// A tool window command: a checked item hides its window, an unchecked one
// shows it.
void Toggle(TMenuItem* item, OtherWindow w) {
  // The wanted state is read from the check mark before the mark is changed; from then on the same
  // value drives both the mark and the window.
  const bool show = !item->Checked();
  item->SetChecked(show);
  SetWindowShown(w, show);
}

// The stored scramble: the bytes in reverse order, each byte c as 254 - c.
// Its own inverse.
String Scramble(const String& text) {
  // For example "AB", bytes 65 and 66, becomes 188 and 189: the B comes first as 254 - 66, then
  // the A as 254 - 65. A second pass gives "AB" again. Byte 255 yields -1, which the cast to BYTE
  // wraps back to 255, so the inverse holds for every byte.
  String out;
  out.reserve(text.size());
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    out += static_cast<char>(static_cast<BYTE>(254 - static_cast<BYTE>(*it)));
  return out;
}

// Lower-case letters give -1 as well, so IsStoredHex accepts nothing but the digits that
// EncodePassword writes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Upper-case hex of an even length, as EncodePassword writes it.
bool IsStoredHex(const String& s) {
  // An odd length cannot be pairs of digits, and the check also lets DecodePassword read two
  // characters at a time without running past the end. An empty string passes and decodes to an
  // empty password.
  if (s.size() % 2 != 0) return false;
  for (char c : s)
    if (HexDigit(c) < 0) return false;
  return true;
}

// ---------------------------------------------------------------- glyphs

// The glyphs' background: the bottom-left pixel, drawn transparent.
constexpr TColor GlyphBackground = clOlive;

// Joins the points in the order given and leaves the figure open; the pen's current colour and
// width apply, so callers set them first.
void DrawLine(TCanvas* c, std::initializer_list<TPoint> pts) { c->Polyline(std::vector<TPoint>(pts)); }

// A post from the given height down to a foot at the bottom.
void Stand(TCanvas* c, int top) {
  // Leaves the pen black for whatever the caller draws next.
  c->Pen()->SetColor(clBlack);
  DrawLine(c, {Point(8, top), Point(8, 13)});
  DrawLine(c, {Point(4, 14), Point(12, 14)});
}

// The right and bottom edges are exclusive, as usual for Rectangle: 0, 0, 16, 16 covers the whole
// picture. Pen and brush keep these colours afterwards, so a caller that needs others must set
// them again.
void Box(TCanvas* c, int l, int t, int r, int b, TColor pen, TColor fill) {
  c->Pen()->SetColor(pen);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fill);
  c->Rectangle(l, t, r, b);
}

// The order must match GlyphRows, because LoadMenuTexts uses the value as an index into that
// table. A new glyph needs its row at the same position and a case in DrawGlyph.
enum class Glyph { Exit, Settings, Seating, Delegates, Conference, RollCall, Vote, Display, CentralUnit,
                   DelegateUnit, Battery };

struct GlyphRow {
  Glyph glyph;
  const char* resource;
};

constexpr GlyphRow GlyphRows[] = {
    {Glyph::Exit, "MAINTBBMP_EXIT"},
    {Glyph::Settings, "MAINTBBMP_SETTINGS"},
    {Glyph::Seating, "MAINTBBMP_SEATING"},
    {Glyph::Delegates, "MAINTBBMP_DELEGATES"},
    {Glyph::Conference, "MAINTBBMP_CONFERENCE"},
    {Glyph::RollCall, "MAINTBBMP_ROLLCALL"},
    {Glyph::Vote, "MAINTBBMP_VOTE"},
    {Glyph::Display, "MAINTBBMP_DISPLAY"},
    {Glyph::CentralUnit, "MAINTBBMP_CENTRALUNIT"},
    {Glyph::DelegateUnit, "MAINTBBMP_DELEGATEUNIT"},
    {Glyph::Battery, "MAINTBBMP_BATTERY"},
};

// One 16 x 16 picture.
void DrawGlyph(TCanvas* c, Glyph g) {
  // Cases that draw thicker lines rely on starting from width 1, and Box never sets a width
  // itself.
  c->Pen()->SetWidth(1);
  switch (g) {
    case Glyph::Exit:  // an open door and an arrow out of it
      Box(c, 2, 1, 9, 15, clMaroon, clOlive);
      c->Brush()->SetColor(clYellow);
      c->FillRect(Rect(3, 2, 8, 14));
      c->Pen()->SetColor(clMaroon);
      DrawLine(c, {Point(3, 2), Point(7, 4), Point(7, 14), Point(3, 14)});
      c->Pen()->SetWidth(2);
      c->Pen()->SetColor(clRed);
      DrawLine(c, {Point(9, 8), Point(15, 8)});
      DrawLine(c, {Point(12, 5), Point(15, 8), Point(12, 11)});
      break;
    case Glyph::Settings:  // three sliders
      for (int i = 0; i < 3; ++i) {
        const int y = 3 + 5 * i;
        c->Pen()->SetColor(clBlack);
        DrawLine(c, {Point(1, y), Point(15, y)});
        // The knobs sit at x 4, 10 and 7 on the lines at y 3, 8 and 13. Each is five pixels square
        // around its point: the middle one is Box(8, 6, 13, 11), centred on (10, 8).
        const int x = i == 1 ? 10 : (i == 0 ? 4 : 7);
        Box(c, x - 2, y - 2, x + 3, y + 3, clBlack, clSilver);
      }
      break;
    case Glyph::Seating:  // rows of seats before a table
      Box(c, 1, 1, 15, 4, clMaroon, clMaroon);
      // Each seat is four pixels wide and two high, in steps of five and three, which leaves a gap
      // of one pixel both ways. The last one ends at (15, 14), still inside the picture.
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          Box(c, 1 + 5 * col, 6 + 3 * row, 5 + 5 * col, 8 + 3 * row, clNavy, clBlue);
      break;
    case Glyph::Delegates:  // a person beside the lines of a list
      Box(c, 0, 0, 16, 16, clGray, clWhite);
      c->Pen()->SetColor(clNavy);
      c->Brush()->SetColor(clNavy);
      c->Ellipse(2, 2, 7, 7);
      // A pie runs counter-clockwise from its first point to its second, here from the right side
      // to the left, so only the upper half is drawn, as shoulders under the head.
      c->Pie(1, 7, 8, 15, 8, 11, 1, 11);
      c->Pen()->SetColor(clBlack);
      for (int y = 4; y <= 12; y += 4) DrawLine(c, {Point(9, y), Point(14, y)});
      break;
    case Glyph::Conference:  // a microphone on its stand
      Box(c, 5, 1, 11, 9, clBlack, clGray);
      Stand(c, 9);
      c->Brush()->SetStyle(bsClear);
      // Counter-clockwise from the left point to the right one goes through the bottom, so the arc
      // is a cradle under the microphone, not a hood over it.
      c->Arc(3, 3, 14, 12, 3, 8, 14, 8);
      c->Brush()->SetStyle(bsSolid);
      break;
    case Glyph::RollCall:  // a list of ticked boxes
      for (int i = 0; i < 3; ++i) {
        const int y = 1 + 5 * i;
        Box(c, 1, y, 6, y + 5, clBlack, clWhite);
        c->Pen()->SetColor(clGreen);
        // The tick sticks out above its box; for the first box, with y = 1, it is aimed at row 0,
        // the top of the picture.
        DrawLine(c, {Point(2, y + 2), Point(3, y + 3), Point(6, y - 1)});
        c->Pen()->SetColor(clBlack);
        DrawLine(c, {Point(8, y + 2), Point(15, y + 2)});
      }
      break;
    case Glyph::Vote:  // a ballot into a box
      Box(c, 5, 0, 11, 8, clBlack, clWhite);
      c->Pen()->SetColor(clGreen);
      DrawLine(c, {Point(6, 4), Point(8, 6), Point(10, 1)});
      // Drawn after the ballot on purpose: the ballot reaches row 7, where the box begins, so the
      // box covers its lower edge and the paper seems to go in.
      Box(c, 1, 7, 15, 15, clNavy, clTeal);
      c->Pen()->SetColor(clBlack);
      DrawLine(c, {Point(4, 8), Point(12, 8)});
      break;
    case Glyph::Display:  // a screen on its foot
      Box(c, 1, 1, 15, 11, clBlack, clNavy);
      c->Pen()->SetColor(clWhite);
      DrawLine(c, {Point(3, 4), Point(12, 4)});
      DrawLine(c, {Point(3, 7), Point(9, 7)});
      Stand(c, 11);
      break;
    case Glyph::CentralUnit:  // a rack unit with its knobs and lamp
      Box(c, 0, 4, 16, 12, clBlack, clSilver);
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clGray);
      c->Ellipse(2, 6, 6, 10);
      c->Ellipse(7, 6, 11, 10);
      Box(c, 12, 7, 15, 9, clGreen, clLime);
      break;
    case Glyph::DelegateUnit:  // a desk unit with its microphone
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clSilver);
      c->Polygon({Point(1, 14), Point(3, 9), Point(13, 9), Point(15, 14)});
      c->Pen()->SetWidth(2);
      DrawLine(c, {Point(10, 9), Point(12, 2)});
      // Back to one pixel before the small boxes, whose frames would otherwise be drawn thick.
      c->Pen()->SetWidth(1);
      Box(c, 11, 0, 14, 3, clRed, clRed);
      Box(c, 4, 11, 7, 13, clGreen, clLime);
      break;
    case Glyph::Battery:  // a battery, mostly charged
      Box(c, 1, 4, 14, 12, clBlack, clWhite);
      Box(c, 14, 6, 16, 10, clBlack, clBlack);
      c->Brush()->SetColor(clGreen);
      // Fills seven of the eleven columns inside the frame, 3 to 9 out of 2 to 12.
      c->FillRect(Rect(3, 6, 10, 10));
      break;
  }
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsSolid);
}

void RegisterToolbarGlyphs() {
  // LoadMenuTexts calls this each time it runs; the flag keeps the registration to a single pass.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const GlyphRow& row : GlyphRows) {
      // The glyph is copied into the drawing callback, which therefore does not depend on the
      // loop's variable when it is called.
      const Glyph g = row.glyph;
      RegisterResource(row.resource, rtBitmap, [g](TBitmap& b) {
        b.SetSize(16, 16);
        TCanvas* c = b.Canvas();
        // The whole square gets the background colour first, so pixels the glyph does not touch
        // become transparent.
        c->Brush()->SetColor(GlyphBackground);
        c->FillRect(Rect(0, 0, 16, 16));
        // A glyph may paint over the marking pixel: the Delegates frame covers the full square and
        // leaves gray at (0, 15). Unless the pixel were set again after the drawing, gray would be
        // taken for the transparent colour.
        DrawGlyph(c, g);
        // The background's mark: the bottom-left pixel stays clear.
        c->SetPixels(0, 15, GlyphBackground);
      });
    }
  });
}

}  // namespace

// ---------------------------------------------------------------- texts

void TMainForm::LoadMenuTexts() {
  // Pairs each menu item with the id of its caption; a new item needs a row here to get its text.
  const struct {
    TMenuItem* item;
    int text;
  } menus[] = {
      {FileMenu, 200},
      {ConfigureMenu, 204},
      {ConfigureMainDisplayMenu, 205},
      {TestDelegateUnitsMenu, 208},
      {CameraSettingsMenu, 209},
      {ManageDatabaseMenu, 207},
      {EditDelegateListMenu, 215},
      {EditSeatingListMenu, 230},
      {PrinterSettingsMenu, 206},
      {ExitMenu, 220},
      {ViewMenu, 300},
      {UserInformationMenu, 305},
      {SoftwareStatusMenu, 310},
      {CentralUnitSettingsMenu, 315},
      {DelegateUnitSettingsMenu, 320},
      {DelegateBattStatusMenu, 325},
      {ControlMenu, 350},
      {ControlConferenceMenu, 351},
      {ControlRollCallMenu, 352},
      {ControlVoteMenu, 353},
      {HelpMenu, 500},
      {AboutMenu, 510},
      {ComeToViewPopupMenu, 400},
  };
  for (const auto& m : menus) m.item->SetCaption(LoadStr(m.text));

  // Must come before the buttons are filled, since LoadFromResourceName finds the pictures by the
  // names registered here.
  RegisterToolbarGlyphs();
  const struct {
    TScToolbarButton* button;
    int hint;
    Glyph glyph;
  } buttons[] = {
      {ScToolbarButton1, 800, Glyph::Exit},
      {ScToolbarButton5, 802, Glyph::Settings},
      {EditSeatingListButton, 804, Glyph::Seating},
      {EditDelegateListButton, 806, Glyph::Delegates},
      {ShowConferenceControllerButton, 820, Glyph::Conference},
      {ShowRollCallButton, 822, Glyph::RollCall},
      {ShowVoteControllerButton, 824, Glyph::Vote},
      {ShowUserInformationToolbarButton, 808, Glyph::Display},
      {ShowCentralUnitSettingsToolbarButton, 812, Glyph::CentralUnit},
      {ShowDelUnitSettToolbarButton, 814, Glyph::DelegateUnit},
      {ShowDelegateBattStatus, 818, Glyph::Battery},
  };
  for (const auto& b : buttons) {
    b.button->SetHint(LoadStr(b.hint));
    b.button->SetShowHint(true);
    // The enum value picks the row: Glyph::Vote is 6, and GlyphRows[6] names MAINTBBMP_VOTE.
    b.button->Glyph()->LoadFromResourceName(HInstance, GlyphRows[static_cast<int>(b.glyph)].resource);
    b.button->Glyph()->SetTransparent(true);
  }
}

// ---------------------------------------------------------------- password

bool TMainForm::CheckPassword() {
  // With no password in force every guarded command passes without a prompt. Otherwise the loop
  // below ends in just two ways, cancel or the right password, and there is no limit on the number
  // of tries.
  if (!PasswordSet) return true;
  std::unique_ptr<TInputStringForm> dialog(new TInputStringForm(nullptr));
  dialog->SetPrompt(LoadStr(StrPasswordPrompt));
  dialog->SetOKCaption(LoadStr(StrMenusOK));
  dialog->SetCancelCaption(LoadStr(StrMenusCancel));
  dialog->TextInput->SetPasswordChar(U'*');
  for (;;) {
    // The same dialog serves every try, so the last wrong entry is wiped before it is shown again.
    dialog->SetText(String());
    const int result = OtherWindows().RunPasswordPrompt ? OtherWindows().RunPasswordPrompt(*dialog)
                                                          : dialog->ShowModal();
    // Only mrCancel gives up; any other result has its text compared.
    if (result == mrCancel) return false;
    if (dialog->GetText() == OperatorPassword) break;
    ShowMainMessage(LoadStr(StrWrongPassword), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  }
  // Clearing PasswordSet makes the later checks return at the first test, so one right answer
  // opens all guarded commands until the flag is set again.
  if (OnePasswordIsEnough) PasswordSet = false;
  return true;
}

// Scrambles first and then writes each byte as two digits, high half first: "AB" scrambles to 188
// and 189 and is stored as "BCBD". The result has an even length and upper-case digits, which is
// how DecodePassword knows the form.
String TMainForm::EncodePassword(const String& plain) {
  static const char digits[] = "0123456789ABCDEF";
  String stored;
  for (char c : Scramble(plain)) {
    const auto b = static_cast<BYTE>(c);
    stored += digits[b >> 4];
    stored += digits[b & 0x0F];
  }
  return stored;
}

String TMainForm::DecodePassword(const String& stored) {
  // What is not our hex is the older form, the scrambled bytes themselves.
  if (!IsStoredHex(stored)) return Scramble(stored);
  // Undoes EncodePassword in reverse order: "BCBD" gives 11 * 16 + 12 = 188 and 11 * 16 + 13 =
  // 189, which Scramble turns back into "AB". HexDigit cannot return -1 here, as IsStoredHex has
  // looked at every character.
  String bytes;
  for (std::size_t i = 0; i < stored.size(); i += 2)
    bytes += static_cast<char>(HexDigit(stored[i]) * 16 + HexDigit(stored[i + 1]));
  return Scramble(bytes);
}

// ---------------------------------------------------------------- commands

void TMainForm::ConfigureMenuClick(TObject*) {
  if (!CheckPassword()) return;
  if (ConferenceState != 0 && !SettingsWarningGiven) {
    const int answer = ShowMainMessage(LoadStr(StrSettingsDuringMeeting), mainmessage::IconWarning, mainmessage::ButtonsYesNo, 1);
    // Set before the answer is looked at, so the warning counts as given even after a No. That
    // answer ends this click only; a later one goes on without the question while the flag stays
    // set.
    SettingsWarningGiven = true;
    if (answer != mainmessage::AnswerYes) return;
  }
  // The dialog has the serial link to itself: the engine stops first.
  DisableCentralUnitControls();
  // Status 0 means a running session, the same value that enables the controls further down. It is
  // set to 1 once the session has ended, so nothing takes the link for live while the dialog is
  // open.
  if (CentralUnitStatus == 0) {
    EndCentralUnitSession();
    CentralUnitStatus = 1;
  }
  ShowModalWindow(OtherWindow::Settings);
  // A port that still cannot be used has just been reported; a session on it
  // would only fail at once with a second "no contact".
  if (CentralUnitPortFailed) return;
  // A session is tried even if none ran before the dialog, since the new settings may have made
  // contact possible. The result decides whether the controls come back.
  CentralUnitStatus = StartCentralUnitSession();
  if (CentralUnitStatus == 0) EnableCentralUnitControls();
  else DisableCentralUnitControls();
}

void TMainForm::ConfigureMainDisplayMenuClick(TObject*) { ShowModalWindow(OtherWindow::DisplayConfiguration); }

void TMainForm::TestDelegateUnitsMenuClick(TObject*) {
  // DatabaseOpen tells the operator itself why there is no database, so the commands that call it
  // just stop on false.
  if (DatabaseOpen()) ShowModalWindow(OtherWindow::DelegateUnitTest);
}

void TMainForm::CameraSettingsMenuClick(TObject*) {
  if (ProtectDelegateSettings && !CheckPassword()) return;
  // Reached only after the password check, which hangs on the same flag as the delegate unit
  // settings; a refused password leaves mark and window as they were.
  Toggle(CameraSettingsMenu, OtherWindow::CameraSettings);
}

bool TMainForm::DatabaseOpen() {
  // Without the data module there is nothing to guard (windows tested alone).
  if (!DM1 || DM1->DelegateTable->Active()) return true;
  ShowMainMessage(NoDatabaseText(), mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
  return false;
}

namespace {

// All three arguments are passed to Format every time; for the texts without a reason the third is
// empty.
String NoDatabaseSaid(int id, const String& a, const String& b, const String& c = {}) {
  return Format(LoadStr(id).c_str(), a.c_str(), b.c_str(), c.c_str());
}

}  // namespace

void TMainForm::ShowDatabaseProblems() {
  for (const String& problem : folders_.Problems)
    ShowMainMessage(problem, mainmessage::IconStop, mainmessage::ButtonsOK, 0);
  // Emptied once shown, so a later call does not repeat old problems; the news below is handled
  // the same way.
  folders_.Problems.clear();
  // A restore the start finished or took back is news, not an error.
  for (const String& news : folders_.News) ShowMainMessage(news, mainmessage::IconInformation, mainmessage::ButtonsOK, 0);
  folders_.News.clear();
}

void TMainForm::OpenDatabaseTables(const std::function<void()>& open) {
  // Cleared first, or NoDatabaseText could give the reason of a database tried earlier.
  tablesWhy_.clear();
  if (!DM1) {
    open();
    return;
  }
  // The data module tells why a table does not open; the last thing it
  // told while opening is kept for the commands that need the tables.
  const std::function<void(const String&)> shown = DM1->ShowError;
  String told;
  // Wraps the existing handler for the duration of the opening: each message is noted and still
  // passed on. A later message overwrites an earlier one.
  DM1->ShowError = [&](const String& text) {
    told = text;
    if (shown) shown(text);
  };
  open();
  // The temporary handler refers to local variables, so the former one must be back before this
  // method returns.
  DM1->ShowError = shown;
  // The delegate table stands for the whole database, as in DatabaseOpen. If it did open, a
  // message about some other table is not kept as the reason.
  if (!DM1->DelegateTable->Active()) tablesWhy_ = told;
  UpdateTestDelegateUnitsMenu();
}

String TMainForm::NoDatabaseText() {
  // Works from the general to the particular: no valid selection, then a folder that may not be
  // used, then no path, and last a usable folder whose tables did not open. Each stage relies on
  // the earlier ones having been ruled out.
  const int i = folders_.SelectedDatabaseIndex;
  if (i < 0 || i >= folders_.Count()) return LoadStr(StrNoDatabaseOpen);
  const String name = folders_.DisplayName(i), folder = folders_.Folder(i);
  if (!folders_.IsUsable(i)) {
    bool operatorsHand = false;
    const std::optional<String> why = folders_.ShutReason(i, &operatorsHand);
    // Its own text says why, whole: no recovery was tried there.
    if ((folders_.ShutState(i) == TRecoveryState::NotInRoot || folders_.IsShutUntilStart(i)) && why) return *why;
    // Shut by the manager in this run, not at the start: said so.
    const TOwnWork own = folders_.OwnWork(i);
    // A state that needs the operator's hand outranks the manager's own restore: with
    // operatorsHand set this branch is skipped and the choice falls to the texts below.
    if (!operatorsHand && (own == TOwnWork::Restore || own == TOwnWork::RestoreNotKnown))
      return why ? NoDatabaseSaid(StrShutByOwnRestore, name, folder, *why)
                 : NoDatabaseSaid(StrShutByOwnRestoreNotKnown, name, folder);
    if (!why) return NoDatabaseSaid(StrWaitsForRecoveryNoReason, name, folder);
    return NoDatabaseSaid(operatorsHand ? StrNoDatabaseUntilOperatorMends : StrWaitsForRecovery, name, folder, *why);
  }
  if (folders_.DatabasePath.empty()) return LoadStr(StrNoDatabaseOpen);
  String why = tablesWhy_;
  // The reason noted by OpenDatabaseTables is preferred; the folder is examined only if none was
  // kept. Whether a reason was found is judged by the text, not by the call's result.
  if (why.empty()) CheckDatabaseTables(folders_.DatabasePath, why);
  return why.empty() ? NoDatabaseSaid(StrTablesNotOpenedNoReason, name, folders_.DatabasePath)
                     : NoDatabaseSaid(StrTablesNotOpened, name, folders_.DatabasePath, why);
}

String TMainForm::OpenDatabaseName() {
  return folders_.DatabasePath.empty() ? LoadStr(StrNoDatabaseName) : folders_.DisplayName(SelectedDatabaseIndex);
}

void TMainForm::ManageDatabaseMenuClick(TObject*) {
  if (ProtectDatabaseManager && !CheckPassword()) return;
  // Both marks are read before the editors are hidden, because the marks follow the windows'
  // visibility and would be off afterwards.
  const bool delegateEditorShown = EditDelegateListMenu->Checked();
  const bool seatingEditorShown = EditSeatingListMenu->Checked();
  SetWindowShown(OtherWindow::DelegateEditor, false);
  SetWindowShown(OtherWindow::SeatingEditor, false);
  // The tables are closed before the manager appears and opened again only after its modal window
  // returns, so the manager does not work on a database whose tables are in use here.
  if (DM1) DM1->CloseTables();
  ShowModalWindow(OtherWindow::DatabaseManager);
  OpenDatabaseTables([] {
    if (DM1) DM1->OpenTables();
  });
  // Without tables the editors would stand empty: they come back with a
  // database.
  const bool open = !DM1 || DM1->DelegateTable->Active();
  if (delegateEditorShown && open) SetWindowShown(OtherWindow::DelegateEditor, true);
  if (seatingEditorShown && open) SetWindowShown(OtherWindow::SeatingEditor, true);
  if (OtherWindows().ReloadEditorColumns) OtherWindows().ReloadEditorColumns();
  if (EditAgendaForm) EditAgendaForm->LoadColumnWidths();
  SetStatusPanel(3, OpenDatabaseName());
  // A link, if set, takes over the rebuilding entirely. Otherwise the seats are rebuilt from the
  // seating table, and only if that table did open.
  if (OtherWindows().RebuildSeatInfo) OtherWindows().RebuildSeatInfo();
  else if (DM1 && DM1->SeatingTable->Active()) SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);
}

void TMainForm::EditDelegateListMenuClick(TObject*) {
  // An open database is required only for showing the editor; hiding it works without one. The
  // password, where demanded, is asked in both directions.
  if (!EditDelegateListMenu->Checked() && !DatabaseOpen()) return;
  if (ProtectDelegateDatabase && !CheckPassword()) return;
  // The editor keeps the check mark in step with its visibility.
  SetWindowShown(OtherWindow::DelegateEditor, !EditDelegateListMenu->Checked());
}

void TMainForm::EditSeatingListMenuClick(TObject*) {
  if (!EditSeatingListMenu->Checked() && !DatabaseOpen()) return;
  if (ProtectSeatingTable && !CheckPassword()) return;
  SetWindowShown(OtherWindow::SeatingEditor, !EditSeatingListMenu->Checked());
}

DWORD TMainForm::Printers() {
  // The system is asked only while no count is noted. The leading :: is needed because the member
  // PrinterCount hides the function of the same name.
  if (!printersCounted_) SetPrinterCount(static_cast<DWORD>(::PrinterCount()));
  return PrinterCount;
}

// Runs as the File menu opens, so the printer command is already enabled or grayed when the
// operator sees it.
void TMainForm::FileMenuClick(TObject*) { PrinterSettingsMenu->SetEnabled(Printers() != 0); }

void TMainForm::PrinterSettingsMenuClick(TObject*) {
  if (OtherWindows().RunPrinterSetup) OtherWindows().RunPrinterSetup(*PrinterSetupDialog);
  else PrinterSetupDialog->Execute();
}

void TMainForm::UserInformationMenuClick(TObject*) {
  if (UserInformationMenu->Checked()) {
    UserInformationMenu->SetChecked(false);
    SetWindowShown(OtherWindow::PrimaryDisplay, false);
    return;
  }
  // Not done with Toggle, because mark and window may differ: with OnlyShowMainDisplayDuringVote
  // the item is checked while the display stays hidden until a vote.
  UserInformationMenu->SetChecked(true);
  // Else the vote window shows it with the next vote.
  if (!OnlyShowMainDisplayDuringVote) SetWindowShown(OtherWindow::PrimaryDisplay, true);
}

void TMainForm::SoftwareStatusMenuClick(TObject*) { Toggle(SoftwareStatusMenu, OtherWindow::StatusBox); }

void TMainForm::CentralUnitSettingsMenuClick(TObject*) {
  if (ProtectCentralSettings && !CheckPassword()) return;
  Toggle(CentralUnitSettingsMenu, OtherWindow::CentralUnitSettings);
}

void TMainForm::DelegateUnitSettingsMenuClick(TObject*) {
  if (ProtectDelegateSettings && !CheckPassword()) return;
  Toggle(DelegateUnitSettingsMenu, OtherWindow::DelegateUnitSettings);
}

void TMainForm::DelegateBattStatusMenuClick(TObject*) { Toggle(DelegateBattStatusMenu, OtherWindow::BatteryStatus); }

void TMainForm::ControlConferenceMenuClick(TObject*) {
  // The form is tested first, so without it the click does nothing and gives no database message
  // either.
  if (ConferenceDashForm && DatabaseOpen()) ConferenceDashForm->ShowModal();
}

void TMainForm::ControlRollCallMenuClick(TObject*) {
  if (DatabaseOpen()) ShowModalWindow(OtherWindow::RollCall);
}

void TMainForm::ControlVoteMenuClick(TObject*) {
  // A vote belongs to a running conference.
  if (ConferenceState != 1) return;
  // One snapshot is held for all three tests, so they judge the same state of the seats.
  const SeatSnapshotPtr seats = SeatInfo().SeatInfo();
  int refusal = 0;
  // The first match wins and just one message is shown: with no voters at all the text is
  // StrNoVoters, although nobody can be present either. A refusal of 0 means the vote may go on.
  if (seats->PresentVoterWithoutUnit) refusal = StrVoterWithoutUnit;
  else if (seats->VoterCount == 0) refusal = StrNoVoters;
  else if (!seats->AnyPresentVoter) refusal = StrNobodyPresent;
  if (refusal != 0) {
    ShowMainMessage(LoadStr(refusal), mainmessage::IconStop, mainmessage::ButtonsOK, 0);
    return;
  }
  // Following is switched off before the cameras are sent to their vote positions, so that a
  // speaker does not draw them away again.
  if (ConfController) ConfController->CameraFollowing = false;
  if (CameraSettingForm) {
    CameraSettingForm->SuspendSpeakerFollowing();
    CameraSettingForm->AllCamerasToVotePosition();
  }
  if (ConfController) {
    ConfController->ResetConference();
    ConfController->FreePlatform();
  }
  // The channels' closing arrives as posted calls; the wait handles them.
  WaitTicks = VoteChannelWaitTicks;
  MainFormTimer->SetEnabled(true);
  while (WaitTicks != 0 && !ChannelsFree()) {
    if (OtherWindows().VoteWaitStep) {
      OtherWindows().VoteWaitStep();
    } else {
      Sleep(10);
      // Lets the timer's ticks and the posted calls through; without it neither condition of the
      // loop could change while this method holds the thread.
      Application->ProcessMessages();
    }
  }
  // The wait may have ended early with ticks left, so the count is cleared by hand. The vote
  // window opens in either case, even if the channels did not come free in time.
  WaitTicks = 0;
  MainFormTimer->SetEnabled(false);
  ShowModalWindow(OtherWindow::VoteWindow);
}

void TMainForm::AboutMenuClick(TObject*) {
  if (SplashForm) SplashForm->ShowAsAboutBox();
}

// ---------------------------------------------------------------- "Kom i vy"

void TMainForm::WindowButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  // Remembers the button as well as its window, because the popup handlers look the window up anew
  // from the button.
  PopupWindowButton = Sender;
  PopupWindow = WindowOfButton(Sender);
}

// Gives null for no button, for one without a window of its own such as ScToolbarButton1, and for
// a window that does not exist at the moment. Callers take null as nothing to move.
TCustomForm* TMainForm::WindowOfButton(TObject* button) const {
  if (!button) return nullptr;
  if (button == ShowConferenceControllerButton) return ConferenceDashForm;
  const struct {
    TObject* button;
    OtherWindow window;
  } windows[] = {
      {ShowRollCallButton, OtherWindow::RollCall},
      {ShowVoteControllerButton, OtherWindow::VoteWindow},
      {ShowUserInformationToolbarButton, OtherWindow::PrimaryDisplay},
      {ShowCentralUnitSettingsToolbarButton, OtherWindow::CentralUnitSettings},
      {ShowDelUnitSettToolbarButton, OtherWindow::DelegateUnitSettings},
      {EditSeatingListButton, OtherWindow::SeatingEditor},
      {EditDelegateListButton, OtherWindow::DelegateEditor},
      {ShowDelegateBattStatus, OtherWindow::BatteryStatus},
  };
  for (const auto& w : windows)
    if (w.button == button) return MenusFormOf(w.window);
  return nullptr;
}

void TMainForm::ShowWindowPopupMenuPopup(TObject*) {
  // A window freed since the press is not moved.
  PopupWindow = WindowOfButton(PopupWindowButton);
  ComeToViewPopupMenu->SetEnabled(PopupWindow != nullptr);
}

void TMainForm::ComeToViewPopupMenuClick(TObject*) {
  // Looked up once more, since the window may have gone while the menu was open.
  PopupWindow = WindowOfButton(PopupWindowButton);
  // Moves the window to the top left corner and keeps its size, which brings back one that lies
  // out of view.
  if (PopupWindow) PopupWindow->SetBounds(0, 0, PopupWindow->Width(), PopupWindow->Height());
}
