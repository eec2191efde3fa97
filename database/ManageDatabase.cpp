#include "database/ManageDatabase.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "controls/sc/ScCommon.h"
#include "controls/sc/ScToolbar.h"
#include "database/dbfolders.h"
#include "database/dblistops.h"
#include "database/dbbackup.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/graphics.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;

TManageDatabaseForm* ManageDatabaseForm = nullptr;

TManageDatabaseLinks& ManageDatabaseLinks() {
  static TManageDatabaseLinks links;
  return links;
}

namespace {

enum : int {
  StrManageCaption = 14000,
  StrDatabases = 14010,
  StrAdd = 14021,
  StrDelete = 14022,
  StrCopy = 14023,
  StrBackup = 14024,
  StrRename = 14025,
  StrRestore = 14026,
  StrClose = 14030,
  StrDatabaseMenu = 14031,
  StrAddMenu = 14032,
  StrCopyMenu = 14033,
  StrDeleteMenu = 14034,
  StrBackupMenu = 14035,
  StrRestoreMenu = 14036,
  StrRenameMenu = 14037,
  StrNamePrompt = 14040,
  StrNameInUse = 14041,
  StrDeleteQuestion = 14042,
  StrLastDatabase = 14044,
  StrNoBackup = 14046,
  StrBackupTime = 14047,
  StrBackingUp = 14048,
  StrRestoreQuestion = 14049,
  StrRestoring = 14050,
  StrCannotCreate = 14060,
  StrCannotBackUp = 14061,
  StrCannotRestore = 14062,
  StrDamagedBackup = 14064,
  StrFolderLeft = 14070,
  StrCannotDelete = 14071,
  StrNotOpened = 14072,
  StrCannotCopy = 14073,
  StrAddUndecided = 14074,
  StrRenameUndecided = 14075,
  StrDeleteUndecided = 14076,
  StrRestoreUndecided = 14077,
  StrBackupUndecided = 14078,
  StrShutAfterDelete = 14079,
  StrOK = 62,
  StrCancel = 63,
  StrCreating = 15001,
  StrCannotSaveList = 15022,
  StrCannotRecover = 15026,
  StrNotOpenedUntilOperatorMends = 15235,
  StrRestoreNotEnded = 14080,
  StrCannotCopyLeft = 14081,
  StrBackupWorkLeft = 14082,
  // The operator's own restore of this run, which they were told could not
  // finish, spoken of as theirs.
  StrOwnRestoreNotOpened = 15322,
  StrOwnRestoreNotCopied = 15323,
  StrOwnRestoreStillShut = 15324,
};

// The message box's icons, button sets and answers.
enum : int { IconWarning = 1, IconInformation = 2, IconStop = 5 };
enum : int { ButtonsOK = 0, ButtonsYesNo = 2 };

const char* const OpenMark = " (*)";
const char* const BackupFolder = "/Backup";
const char* const BackupMarker = "BT";

// A database shut because its list line leads out of the root, or until
// the next start settles its deletion, had no recovery tried: its own text
// says so whole, in place of `text`, which speaks of a stopped backup or
// restore.
String ShutText(const TDatabaseFolders& folders, int i, const String& text) {
  if (folders.ShutState(i) == TRecoveryState::NotInRoot || folders.IsShutUntilStart(i))
    if (const std::optional<String> whole = folders.ShutReason(i)) return *whole;
  return text;
}

// A database whose folder holds what only the operator can mend (a table
// that is a link, a marker that is a folder, a working folder without its
// proof, a name taken) is told as the start tells it, with no promise that
// a restart helps; `text` speaks of a stopped backup or restore a later try
// may finish.
String ShutText(const TDatabaseFolders& folders, int i, const String& error, const String& text) {
  if (folders.ShutState(i) == TRecoveryState::Left)
    return Format(LoadStr(StrNotOpenedUntilOperatorMends).c_str(), folders.DisplayName(i).c_str(),
                  folders.Folder(i).c_str(), error.c_str());
  return ShutText(folders, i, text);
}

// Whether database i is kept shut by the operator's own restore of this
// run: the texts then speak of theirs, not of an interrupted one.
bool ShutByOwnRestore(const TDatabaseFolders& folders, int i) {
  const TOwnWork own = folders.OwnWork(i);
  return own == TOwnWork::Restore || own == TOwnWork::RestoreNotKnown;
}

// What keeps database i shut, as values: how it is shut and the row its
// folder stopped in. A recovery that stops again where it stopped is the
// same cause, already told.
struct TShutCause {
  TRecoveryState state = TRecoveryState::Clean;
  TFolderRow row = TFolderRow::Clean;
  String at;  // the working folder, marker or table of the row
  bool operator==(const TShutCause&) const = default;
};

TShutCause CauseOf(const TDatabaseFolders& folders, int i) {
  TShutCause cause;
  if (folders.IsUsable(i)) return cause;
  cause.state = folders.ShutState(i);
  // A line out of the root, or a deletion only the next start settles:
  // nothing of its folder is looked at.
  if (cause.state == TRecoveryState::NotInRoot || folders.IsShutUntilStart(i)) return cause;
  const TFolderState found = ClassifyDatabaseFolder(folders.Folder(i));
  cause.row = found.row;
  cause.at = found.at;
  return cause;
}

void ManageRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using F = TManageDatabaseForm;
    static const TRegisterClass<F, TForm> reg("TManageDatabaseForm", {
        Field("AvailableDatabasesCaption", &F::AvailableDatabasesCaption),
        Field("AvailableDatabasesListBox", &F::AvailableDatabasesListBox),
        Field("DatabaseDirectoryEdit", &F::DatabaseDirectoryEdit),
        Field("ScToolbar1", &F::ScToolbar1),
        Field("AddButton", &F::AddButton),
        Field("CopyButton", &F::CopyButton),
        Field("DeleteButton", &F::DeleteButton),
        Field("BackupButton", &F::BackupButton),
        Field("RestoreButton", &F::RestoreButton),
        Field("RenameButton", &F::RenameButton),
        Field("CloseButton", &F::CloseButton),
        Field("MainMenu1", &F::MainMenu1),
        Field("DatabaseMenu", &F::DatabaseMenu),
        Field("AddMenu", &F::AddMenu),
        Field("CopyMenu", &F::CopyMenu),
        Field("DeleteMenu", &F::DeleteMenu),
        Field("BackupMenu", &F::BackupMenu),
        Field("RestoreMenu", &F::RestoreMenu),
        Field("RenameMenu", &F::RenameMenu),
        Handler("FormCreate", &F::FormCreate),
        Handler("FormShow", &F::FormShow),
        Handler("AvailableDatabasesListBoxClick", &F::AvailableDatabasesListBoxClick),
        Handler("AvailableDatabasesListBoxDblClick", &F::AvailableDatabasesListBoxDblClick),
        Handler("AddButtonClick", &F::AddButtonClick),
        Handler("CopyButtonClick", &F::CopyButtonClick),
        Handler("DeleteButtonClick", &F::DeleteButtonClick),
        Handler("RenameButtonClick", &F::RenameButtonClick),
        Handler("BackupButtonClick", &F::BackupButtonClick),
        Handler("RestoreButtonClick", &F::RestoreButtonClick),
        Handler("CloseButtonClick", &F::CloseButtonClick),
        Handler("DatabaseMenuClick", &F::DatabaseMenuClick),
        Handler("RestoreMenuClick", &F::RestoreMenuClick),
        Handler("FormClose", &F::FormClose),
    });
  });
}

// ---- glyphs: 16 x 16, the bottom-left pixel's colour paints transparent

constexpr TColor GlyphBackground = clOlive;

// A database: a small cylinder.
void Cylinder(TCanvas* c, int x, int y, TColor fill) {
  c->Pen()->SetColor(clNavy);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fill);
  c->Ellipse(x, y + 6, x + 10, y + 10);
  c->FillRect(Rect(x, y + 2, x + 10, y + 8));
  c->Polyline({Point(x, y + 2), Point(x, y + 8)});
  c->Polyline({Point(x + 9, y + 2), Point(x + 9, y + 8)});
  c->Brush()->SetColor(clWhite);
  c->Ellipse(x, y, x + 10, y + 4);
}

void ThickLine(TCanvas* c, TColor colour, std::initializer_list<TPoint> points) {
  c->Pen()->SetColor(colour);
  c->Pen()->SetWidth(2);
  c->Polyline(std::vector<TPoint>(points));
  c->Pen()->SetWidth(1);
}

enum class Glyph { Add, Copy, Rename, Delete, Backup, Restore };

void DrawGlyph(TCanvas* c, Glyph g) {
  switch (g) {
    case Glyph::Add:  // a database and a plus
      Cylinder(c, 1, 4, clTeal);
      ThickLine(c, clGreen, {Point(12, 1), Point(12, 8)});
      ThickLine(c, clGreen, {Point(9, 4), Point(15, 4)});
      break;
    case Glyph::Copy:  // two databases
      Cylinder(c, 1, 1, clSilver);
      Cylinder(c, 5, 5, clTeal);
      break;
    case Glyph::Rename:  // a database and a pencil writing
      Cylinder(c, 1, 1, clTeal);
      ThickLine(c, clMaroon, {Point(6, 14), Point(14, 6)});
      c->Pen()->SetColor(clBlack);
      c->Polyline({Point(4, 15), Point(6, 13)});
      break;
    case Glyph::Delete:  // a database crossed out
      Cylinder(c, 1, 2, clTeal);
      ThickLine(c, clRed, {Point(7, 7), Point(14, 14)});
      ThickLine(c, clRed, {Point(14, 7), Point(7, 14)});
      break;
    case Glyph::Backup:  // a database and an arrow down into a tray
      Cylinder(c, 0, 0, clTeal);
      ThickLine(c, clGreen, {Point(12, 1), Point(12, 9)});
      ThickLine(c, clGreen, {Point(9, 6), Point(12, 9), Point(15, 6)});
      c->Pen()->SetColor(clBlack);
      c->Polyline({Point(8, 11), Point(8, 14), Point(15, 14), Point(15, 11)});
      break;
    case Glyph::Restore:  // an arrow up out of a tray into a database
      Cylinder(c, 0, 0, clTeal);
      ThickLine(c, clBlue, {Point(12, 11), Point(12, 3)});
      ThickLine(c, clBlue, {Point(9, 6), Point(12, 3), Point(15, 6)});
      c->Pen()->SetColor(clBlack);
      c->Polyline({Point(8, 11), Point(8, 14), Point(15, 14), Point(15, 11)});
      break;
  }
}

void SetGlyph(TScToolbarButton* button, Glyph g) {
  TBitmap* b = button->Glyph();
  b->SetSize(16, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(GlyphBackground);
  c->FillRect(Rect(0, 0, 16, 16));
  DrawGlyph(c, g);
  c->SetPixels(0, 15, GlyphBackground);
  b->SetTransparent(true);
  button->Invalidate();
}

// The last-write time of a file as a local date-time; false when it has none.
bool FileTime(const fs::path& file, TDateTime& time) {
  std::error_code ec;
  const auto written = fs::last_write_time(file, ec);
  if (ec) return false;
  const auto sys = std::chrono::file_clock::to_sys(written);
  const std::time_t tt = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  std::tm local{};
  if (!localtime_r(&tt, &local)) return false;
  time = EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, 0);
  return true;
}

// A name goes into one line of the list file: a line break in it would
// split the list's pairs.
String OneLine(String name) {
  for (char& ch : name)
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
  return name;
}

}  // namespace

TManageDatabaseForm::TManageDatabaseForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  ManageRegisterOnce();
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

TManageDatabaseForm::~TManageDatabaseForm() {
  if (ManageDatabaseForm == this) ManageDatabaseForm = nullptr;
}

TDatabaseFolders& TManageDatabaseForm::Folders() const { return *ManageDatabaseLinks().Folders; }

int TManageDatabaseForm::Message(const String& text, int icon, int buttons, int defaultButton) {
  if (ManageDatabaseLinks().MessageBox) return ManageDatabaseLinks().MessageBox(text, icon, buttons, defaultButton);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (buttons == ButtonsYesNo) return defaultButton == 0 ? mrYes : mrNo;
  return mrOk;
}

// ---------------------------------------------------------------- creation

void TManageDatabaseForm::FormCreate(TObject*) {
  SetCaption(LoadStr(StrManageCaption));
  AvailableDatabasesCaption->SetCaption(LoadStr(StrDatabases));
  const struct {
    TScToolbarButton* button;
    int hint;
    Glyph glyph;
  } buttons[] = {
      {AddButton, StrAdd, Glyph::Add},           {DeleteButton, StrDelete, Glyph::Delete},
      {CopyButton, StrCopy, Glyph::Copy},        {BackupButton, StrBackup, Glyph::Backup},
      {RenameButton, StrRename, Glyph::Rename},  {RestoreButton, StrRestore, Glyph::Restore},
  };
  for (const auto& b : buttons) {
    b.button->SetHint(LoadStr(b.hint));
    b.button->SetShowHint(true);
    SetGlyph(b.button, b.glyph);
  }
  CloseButton->SetCaption(LoadStr(StrClose));
  const struct {
    TMenuItem* item;
    int caption;
  } items[] = {{DatabaseMenu, StrDatabaseMenu}, {AddMenu, StrAddMenu},         {CopyMenu, StrCopyMenu},
               {DeleteMenu, StrDeleteMenu},     {BackupMenu, StrBackupMenu},   {RestoreMenu, StrRestoreMenu},
               {RenameMenu, StrRenameMenu}};
  for (const auto& i : items) i.item->SetCaption(LoadStr(i.caption));
  if (ManageDatabaseLinks().SplashStep) ManageDatabaseLinks().SplashStep();
}

void TManageDatabaseForm::FormShow(TObject*) {
  // A backup or restore stopped half-way (the program was killed) is put
  // right before the operator works on the databases.
  // One that still cannot be finished stays shut: it is neither opened nor
  // copied until a recovery finishes it. What keeps it shut is told once
  // per cause: not again at every showing while the recovery stops where
  // the start, or an earlier showing or refusal, told it stopped.
  for (int i = 0; i < Folders().Count(); ++i) {
    String error;
    if (Recover(i, error) || Folders().IsShutTold(i)) continue;
    const int text = ShutByOwnRestore(Folders(), i) ? StrOwnRestoreStillShut : StrCannotRecover;
    Message(ShutText(Folders(), i, error, Format(LoadStr(text).c_str(), Folders().Folder(i).c_str(), error.c_str())),
            IconStop, ButtonsOK, 0);
    Folders().MarkShutTold(i);
  }
  OpenDatabaseIndex = Folders().DatabasePath.empty() ? -1 : Folders().SelectedDatabaseIndex;
  RefillList();
}

// A restore finished or taken back changes every table: the operator is
// told which, as the start tells it. A recovery that stops again where it
// stopped when the operator was told is the same cause, still told.
bool TManageDatabaseForm::Recover(int i, String& error) {
  const bool told = Folders().IsShutTold(i);
  const TShutCause before = CauseOf(Folders(), i);
  const TRecoveryResult recovered = Folders().RecoverDatabase(i);
  if (!recovered.told.empty()) Message(recovered.told, IconInformation, ButtonsOK, 0);
  error = recovered.Done() ? String() : recovered.error;
  if (!recovered.Done() && told && CauseOf(Folders(), i) == before) Folders().MarkShutTold(i);
  return recovered.Done();
}

// ---------------------------------------------------------------- the list

void TManageDatabaseForm::RefillList() {
  TStrings* items = AvailableDatabasesListBox->Items();
  items->Clear();
  const int count = Folders().Count();
  for (int i = 0; i < count; ++i) {
    String name = Folders().DisplayName(i);
    if (i == OpenDatabaseIndex) name += OpenMark;
    items->Add(name);
  }
  int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= count) selected = 0;
  AvailableDatabasesListBox->SetItemIndex(count > 0 ? selected : -1);
  AvailableDatabasesListBoxClick(AvailableDatabasesListBox);
}

void TManageDatabaseForm::AvailableDatabasesListBoxClick(TObject*) {
  const int index = AvailableDatabasesListBox->ItemIndex();
  if (index < 0 || index >= Folders().Count()) {
    RestoreButton->SetEnabled(false);
    DatabaseDirectoryEdit->SetText(LoadStr(StrNoBackup));
    return;
  }
  Folders().SelectedDatabaseIndex = index;
  if (ManageDatabaseLinks().SetSelectedDatabaseIndex) ManageDatabaseLinks().SetSelectedDatabaseIndex(index);
  // Only a backup with its marker is whole: the marker is written last. A
  // line out of the root has none of the program's, wherever it leads.
  const fs::path backup = Folders().Folder(index) + BackupFolder;
  TDateTime written = 0;
  std::error_code ec;
  if (!Folders().LeadsOutOfRoot(index) && fs::is_directory(backup, ec) && FileTime(backup / BackupMarker, written)) {
    RestoreButton->SetEnabled(true);
    DatabaseDirectoryEdit->SetText(LoadStr(StrBackupTime) + DateTimeToStr(written));
  } else {
    RestoreButton->SetEnabled(false);
    DatabaseDirectoryEdit->SetText(LoadStr(StrNoBackup));
  }
}

void TManageDatabaseForm::DatabaseMenuClick(TObject*) { RestoreMenu->SetEnabled(RestoreButton->Enabled()); }

void TManageDatabaseForm::RestoreMenuClick(TObject* Sender) {
  if (RestoreButton->Enabled()) RestoreButtonClick(Sender);
}

void TManageDatabaseForm::AvailableDatabasesListBoxDblClick(TObject* Sender) {
  AvailableDatabasesListBoxClick(Sender);
  CloseButtonClick(Sender);
}

void TManageDatabaseForm::CloseButtonClick(TObject*) { Close(); }

void TManageDatabaseForm::FormClose(TObject*, TCloseAction&) {
  int selected = Folders().SelectedDatabaseIndex;
  String error;
  if (selected >= 0 && selected < Folders().Count() && !Folders().IsUsable(selected) &&
      !Recover(selected, error)) {
    // Not switched to: the database that was open stays, or none is.
    const int text = ShutByOwnRestore(Folders(), selected) ? StrOwnRestoreNotOpened : StrNotOpened;
    Message(ShutText(Folders(), selected, error,
                     Format(LoadStr(text).c_str(), Folders().DisplayName(selected).c_str(),
                            Folders().Folder(selected).c_str(), error.c_str())),
            IconStop, ButtonsOK, 0);
    Folders().MarkShutTold(selected);
    selected = OpenDatabaseIndex;
    // The open database may be the one shut: then none is open.
    if (selected >= 0 && selected < Folders().Count() && Folders().IsUsable(selected)) {
      Folders().SelectedDatabaseIndex = selected;
      if (ManageDatabaseLinks().SetSelectedDatabaseIndex) ManageDatabaseLinks().SetSelectedDatabaseIndex(selected);
    } else {
      Folders().DatabasePath.clear();
      if (ManageDatabaseLinks().SetDatabasePath) ManageDatabaseLinks().SetDatabasePath(Folders().DatabasePath);
    }
  }
  if (selected >= 0 && selected < Folders().Count() && Folders().IsUsable(selected)) {
    Folders().DatabasePath = Folders().Folder(selected);
    if (ManageDatabaseLinks().SetDatabasePath) ManageDatabaseLinks().SetDatabasePath(Folders().DatabasePath);
  }
}

bool TManageDatabaseForm::IsNameFree(const String& name) const {
  for (int i = 0; i < Folders().Count(); ++i)
    if (Folders().DisplayName(i) == name) return false;
  return true;
}

String TManageDatabaseForm::NextFreeFolderName() const { return NextFreeDatabaseFolder(Folders()); }

// ---------------------------------------------------------------- helpers

bool TManageDatabaseForm::AskName(String& name) {
  if (!ManageDatabaseLinks().NewNamePrompt) return false;
  std::unique_ptr<TNamePrompt> prompt =
      ManageDatabaseLinks().NewNamePrompt(LoadStr(StrNamePrompt), LoadStr(StrOK), LoadStr(StrCancel));
  for (;;) {
    prompt->SetText(String());
    if (prompt->ShowModal() != mrOk) return false;
    name = OneLine(prompt->GetText());
    if (IsNameFree(name)) return true;
    Message(LoadStr(StrNameInUse), IconStop, ButtonsOK, 0);
  }
}

TUtFileOperation* TManageDatabaseForm::FileOperation(int progressText, String& error) {
  TUtFileOperation* op = ManageDatabaseLinks().FileOperation;
  if (op)
    op->SimpleText = LoadStr(progressText);
  else
    error = SysErrorMessage(SystemErrorCode(ENOSYS));
  return op;
}


// ---------------------------------------------------------------- commands

void TManageDatabaseForm::MakeDatabase(const String& sourceFolder) {
  String name;
  if (!AskName(name)) return;
  String message;
  TUtFileOperation* op = FileOperation(StrCreating, message);
  const String relative = NextFreeFolderName();
  if (!op) message = Format(LoadStr(StrCannotCreate).c_str(), relative.c_str(), message.c_str());
  if (!op || !AddDatabase(Folders(), *op, name, relative, sourceFolder, message))
    Message(message, IconStop, ButtonsOK, 0);
  RefillList();
}

void TManageDatabaseForm::AddButtonClick(TObject*) { MakeDatabase(Folders().AppDir + "DBTemplates"); }

void TManageDatabaseForm::CopyButtonClick(TObject*) {
  const int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= Folders().Count()) return;
  // Tables of two moments would pass the copy's check.
  String error;
  if (!Folders().IsUsable(selected) && !Recover(selected, error)) {
    const int text = Folders().ShutState(selected) == TRecoveryState::Left ? StrCannotCopyLeft
                     : ShutByOwnRestore(Folders(), selected)                ? StrOwnRestoreNotCopied
                                                                            : StrCannotCopy;
    Message(ShutText(Folders(), selected,
                     Format(LoadStr(text).c_str(), Folders().DisplayName(selected).c_str(),
                            Folders().Folder(selected).c_str(), error.c_str())),
            IconStop, ButtonsOK, 0);
    Folders().MarkShutTold(selected);
    return;
  }
  MakeDatabase(Folders().Folder(selected));
}

void TManageDatabaseForm::RenameButtonClick(TObject*) {
  const int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= Folders().Count()) return;
  String name;
  if (!AskName(name)) return;
  String message;
  if (!RenameDatabase(Folders(), selected, name, message)) Message(message, IconStop, ButtonsOK, 0);
  RefillList();
}

void TManageDatabaseForm::DeleteButtonClick(TObject*) {
  if (Folders().Count() <= 1) {
    Message(LoadStr(StrLastDatabase), IconInformation, ButtonsOK, 0);
    return;
  }
  if (Message(LoadStr(StrDeleteQuestion), IconWarning, ButtonsYesNo, 0) != mrYes) return;
  const int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= Folders().Count()) return;
  String message;
  const int listed = Folders().Count();
  const TDeleteResult result = DeleteDatabase(Folders(), selected, message);
  // An undecided deletion leaves the entry where the list file still holds it.
  if (Folders().Count() < listed) {
    if (selected == OpenDatabaseIndex)
      OpenDatabaseIndex = -1;
    else if (selected < OpenDatabaseIndex)
      --OpenDatabaseIndex;
  }
  if (result != TDeleteResult::Deleted) Message(message, IconStop, ButtonsOK, 0);
  // Kept shut until the next start, and told so just now.
  if (selected < Folders().Count() && Folders().IsShutUntilStart(selected)) Folders().MarkShutTold(selected);
  RefillList();
}

void TManageDatabaseForm::BackupButtonClick(TObject*) {
  const int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= Folders().Count()) return;
  const String folder = Folders().Folder(selected);
  String error;
  // A database left shut is recovered first, as for opening it; one that
  // stays shut (a list line leading out of the root, a state only the
  // operator can mend) is not touched.
  const bool recovered = Folders().IsUsable(selected) || Recover(selected, error);
  TUtFileOperation* op = recovered ? FileOperation(StrBackingUp, error) : nullptr;
  // A copy this backup could neither put in place nor take away stays for
  // the recovery: then something has changed, and the operator is told what.
  const char* const workFolders[] = {"Backup.new", "Backup.old"};
  auto isThere = [&](const char* work) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(fs::path(folder) / work, ec));
  };
  const bool thereBefore[2] = {isThere(workFolders[0]), isThere(workFolders[1])};
  bool notKnown = false;
  const bool done = op && BackupDatabaseFolder(*op, folder, error, &notKnown);
  String left;
  for (int k = 0; k < 2; ++k)
    if (op && !done && !notKnown && !thereBefore[k] && isThere(workFolders[k]))
      left += String(left.empty() ? "" : ", ") + (fs::path(folder) / workFolders[k]).string();
  // A copy left or not known on disk is settled by a later recovery, which
  // then speaks of this backup as the operator's own.
  if (done)
    Folders().NoteOwnWork(selected, TOwnWork::None);
  else if (notKnown || !left.empty())
    Folders().NoteOwnWork(selected, TOwnWork::Backup);
  if (notKnown)
    Message(Format(LoadStr(StrBackupUndecided).c_str(), (folder + BackupFolder).c_str(), error.c_str()), IconStop,
            ButtonsOK, 0);
  else if (!left.empty())
    Message(Format(LoadStr(StrBackupWorkLeft).c_str(), (folder + BackupFolder).c_str(), error.c_str(), left.c_str()),
            IconStop, ButtonsOK, 0);
  else if (!done)
    Message(ShutText(Folders(), selected,
                     Format(LoadStr(StrCannotBackUp).c_str(), (folder + BackupFolder).c_str(), error.c_str())),
            IconStop, ButtonsOK, 0);
  if (!recovered) Folders().MarkShutTold(selected);
  RefillList();
}

void TManageDatabaseForm::RestoreButtonClick(TObject*) {
  const int selected = Folders().SelectedDatabaseIndex;
  if (selected < 0 || selected >= Folders().Count()) return;
  if (Message(Format(LoadStr(StrRestoreQuestion).c_str(), Folders().DisplayName(selected).c_str()), IconWarning,
              ButtonsYesNo, 0) != mrYes)
    return;
  const String folder = Folders().Folder(selected);
  const String backup = folder + BackupFolder;
  String error;
  // As for a backup: a database left shut is recovered first or not touched.
  const bool recovered = Folders().IsUsable(selected) || Recover(selected, error);
  TUtFileOperation* op = recovered ? FileOperation(StrRestoring, error) : nullptr;
  // A damaged backup is refused before it replaces anything, and the
  // replaced tables are kept until the next backup: a restore can be undone.
  const TRestoreResult result = op ? RestoreDatabaseFolder(*op, folder, error) : TRestoreResult::Failed;
  switch (result) {
    case TRestoreResult::Restored:
      Folders().NoteOwnWork(selected, TOwnWork::None);
      break;
    case TRestoreResult::Damaged:
      Message(Format(LoadStr(StrDamagedBackup).c_str(), backup.c_str(), error.c_str()), IconStop, ButtonsOK, 0);
      break;
    case TRestoreResult::Failed:
      Message(ShutText(Folders(), selected, Format(LoadStr(StrCannotRestore).c_str(), backup.c_str(), error.c_str())),
              IconStop, ButtonsOK, 0);
      if (!recovered) Folders().MarkShutTold(selected);
      break;
    case TRestoreResult::Unfinished:
      // Its working folder is left: opened, the database would take work
      // that the recovery finishing it then writes over.
      Folders().KeepShut(selected, error);
      Folders().NoteOwnWork(selected, TOwnWork::Restore);
      Message(Format(LoadStr(StrRestoreNotEnded).c_str(), Folders().DisplayName(selected).c_str(), folder.c_str(),
                     error.c_str()),
              IconStop, ButtonsOK, 0);
      Folders().MarkShutTold(selected);
      break;
    case TRestoreResult::NotKnown:
      // Shut as an unfinished restore: the recovery settles which tables
      // are in force before any work is done in them.
      Folders().KeepShut(selected);
      Folders().NoteOwnWork(selected, TOwnWork::RestoreNotKnown);
      Message(Format(LoadStr(StrRestoreUndecided).c_str(), Folders().DisplayName(selected).c_str(), folder.c_str(),
                     error.c_str()),
              IconStop, ButtonsOK, 0);
      Folders().MarkShutTold(selected);
      break;
  }
  RefillList();
}

// ---------------------------------------------------------------- the list's changes

String NextFreeDatabaseFolder(const TDatabaseFolders& folders) {
  const fs::path root(folders.DatabaseRoot);
  for (int n = 1;; ++n) {
    const String name = "DB_" + IntToStr(n);
    std::error_code ec;
    // A link left behind counts as taken: nothing may be made in its place.
    // So does a number whose creation or deletion a recovery still has to
    // finish: it would act on the new database.
    bool taken = false;
    for (const char* suffix : {"", ".new", ".deleted"})
      taken = taken || fs::exists(fs::symlink_status(root / (name + suffix), ec));
    if (taken) continue;
    // So does a listed database whose folder is missing: two entries on one
    // folder would delete each other's tables.
    bool listed = false;
    for (int i = 0; i < folders.Count() && !listed; ++i) listed = folders.RelativeFolder(i) == "\\" + name;
    if (!listed) return "\\" + name;
  }
}

bool AddDatabase(TDatabaseFolders& folders, TUtFileOperation& op, const String& name, const String& relative,
                 const String& sourceFolder, String& message) {
  const String folder = (fs::path(folders.DatabaseRoot) / relative.substr(1)).string();
  String error;
  std::vector<String> files;
  // The list names the database only once its folder is whole and in place.
  // A listed database is settled as it is copied; the templates are only read.
  bool made = DatabaseFiles(sourceFolder, files, error) &&
              BuildDatabaseFolder(op, files, folder, error, folders.IsListedFolder(sourceFolder) ? sourceFolder : String());
  TStringList& list = folders.DatabaseList;
  TDiskOutcome outcome = TDiskOutcome::Unchanged;
  if (made) {
    list.Add(name);
    list.Add(relative);
    made = folders.SaveList(&error, &outcome);
    if (!made && NotKnownOnDisk(outcome)) {
      // The list on disk may name the folder: it stays. Listed now, it is
      // committed, so that work done in it is never taken for an unfinished
      // creation; not listed now, its marker leaves it to the next start,
      // which keeps it only where a power cut brought the list naming it.
      // Either way the next start tells which list it found.
      NoteUndecidedAdd(folder, name);
      if (outcome == TDiskOutcome::NewNotOnDisk) {
        CommitDatabaseFolder(folder);
      } else {
        list.Delete(list.Count() - 1);
        list.Delete(list.Count() - 1);
      }
      message = Format(LoadStr(StrAddUndecided).c_str(), name.c_str(), folder.c_str(), error.c_str());
      return false;
    }
    if (!made) {
      list.Delete(list.Count() - 1);
      list.Delete(list.Count() - 1);
      DropNewDatabaseFolder(folder);
    }
  }
  if (!made) {
    message = Format(LoadStr(StrCannotCreate).c_str(), folder.c_str(), error.c_str());
    return false;
  }
  CommitDatabaseFolder(folder);
  return true;
}

bool RenameDatabase(TDatabaseFolders& folders, int index, const String& name, String& message) {
  TStringList& list = folders.DatabaseList;
  const String old = list[2 * index];
  list.Put(2 * index, name);
  String error;
  TDiskOutcome outcome = TDiskOutcome::Unchanged;
  if (folders.SaveList(&error, &outcome)) {
    ClearUndecidedRename(folders.Folder(index));
    return true;
  }
  // The manager shows the name the file holds now; the next start tells
  // which name the list it finds holds.
  if (outcome != TDiskOutcome::NewNotOnDisk) list.Put(2 * index, old);
  if (NotKnownOnDisk(outcome)) NoteUndecidedRename(folders.DatabaseRoot, folders.Folder(index), name);
  message = Format(LoadStr(NotKnownOnDisk(outcome) ? StrRenameUndecided : StrCannotSaveList).c_str(),
                   folders.ListFileName().c_str(), error.c_str());
  return false;
}

namespace {
// Takes entry `index` out of the list and saves it. On failure the manager's
// list holds what the file holds now, and, for a list not known on disk,
// `message` says the deletion is left for the next start.
TDeleteResult SaveListWithout(TDatabaseFolders& folders, int index, const String& folder, String& message,
                              TDiskOutcome& outcome) {
  TStringList& list = folders.DatabaseList;
  const String name = list[2 * index];
  const String relative = list[2 * index + 1];
  list.Delete(2 * index);
  list.Delete(2 * index);
  String error;
  if (folders.SaveList(&error, &outcome)) return TDeleteResult::Deleted;
  if (outcome != TDiskOutcome::NewNotOnDisk) {
    list.Insert(2 * index, relative);
    list.Insert(2 * index, name);
  }
  if (NotKnownOnDisk(outcome)) {
    message = Format(LoadStr(StrDeleteUndecided).c_str(), name.c_str(), folder.c_str(), error.c_str());
    return TDeleteResult::Undecided;
  }
  message = Format(LoadStr(StrCannotSaveList).c_str(), folders.ListFileName().c_str(), error.c_str());
  return TDeleteResult::Unchanged;
}
}  // namespace

TDeleteResult DeleteDatabase(TDatabaseFolders& folders, int index, String& message) {
  const String folder = folders.Folder(index);
  String error;
  // A folder another entry names holds that entry's tables, and one that
  // is not a folder of its own in the root (a hand-made list may name the
  // root itself) is no database's alone: only the entry goes.
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(folder, ec);
  bool keepFolder = folders.LeadsOutOfRoot(index) ||
                    canonical.parent_path() != fs::weakly_canonical(folders.DatabaseRoot, ec);
  for (int i = 0; i < folders.Count() && !keepFolder; ++i)
    keepFolder = i != index && fs::weakly_canonical(folders.Folder(i), ec) == canonical;
  TDiskOutcome outcome = TDiskOutcome::Unchanged;
  if (keepFolder) return SaveListWithout(folders, index, folder, message, outcome);
  // Marked first: a crash after the list is saved leaves a folder the next
  // start knows to finish deleting.
  if (!MarkDatabaseForDeletion(folder, folders.DisplayName(index), error)) {
    message = Format(LoadStr(StrCannotDelete).c_str(), folder.c_str(), error.c_str());
    return TDeleteResult::Unchanged;
  }
  switch (SaveListWithout(folders, index, folder, message, outcome)) {
    case TDeleteResult::Deleted:
      break;
    case TDeleteResult::Undecided:
      // The list on disk may have lost the database: its marker stays, so
      // that the next start finishes the deletion where it did, and takes
      // the marker away where the database is still listed. Listed still,
      // it stays shut until then: work done in it would be deleted by a
      // start that finds the new list.
      if (outcome == TDiskOutcome::OldNotOnDisk) {
        const String shut = Format(LoadStr(StrShutAfterDelete).c_str(), folders.DisplayName(index).c_str(),
                                   folder.c_str());
        folders.KeepShutUntilStart(index, shut);
        message += "\r\n" + shut;
      }
      return TDeleteResult::Undecided;
    default:
      UnmarkDatabaseForDeletion(folder);
      return TDeleteResult::Unchanged;
  }
  if (DiscardDatabaseFolder(folder, error)) return TDeleteResult::Deleted;
  message = Format(LoadStr(StrFolderLeft).c_str(), folder.c_str(), error.c_str());
  return TDeleteResult::FilesLeft;
}
