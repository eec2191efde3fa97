#pragma once
// The database manager: the operator chooses the current delegate database
// and creates, copies, renames, deletes, backs up and restores databases.
// The main window closes the tables before it shows this window modally and
// opens the tables of the database chosen once it has closed, so the window
// may copy and replace table files freely.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/stdctrls.h"

class TDatabaseFolders;
class TScToolbar;
class TScToolbarButton;
class TUtFileOperation;

// One question for a database name: the program's text-input dialog.
class TNamePrompt {
public:
  virtual ~TNamePrompt() = default;
  virtual void SetText(const String& text) = 0;
  // mrOk or mrCancel.
  virtual int ShowModal() = 0;
  virtual String GetText() const = 0;
};

// What the window works on and with; the main window's unit fills it in.
struct TManageDatabaseLinks {
  // The list of databases, the root, the program's folder and the selection.
  TDatabaseFolders* Folders = nullptr;
  // The main window's file operation, which copies and deletes.
  TUtFileOperation* FileOperation = nullptr;
  // The main window's selected database and the folder its tables are
  // opened from, kept in step with Folders.
  std::function<void(int index)> SetSelectedDatabaseIndex;
  std::function<void(const String& path)> SetDatabasePath;
  // The program's message box (text, icon, button set, default button) ->
  // modal result; without it the text goes to stderr and the default
  // button answers.
  std::function<int(const String& text, int icon, int buttons, int defaultButton)> MessageBox;
  // A new name prompt with its prompt and button captions.
  std::function<std::unique_ptr<TNamePrompt>(const String& prompt, const String& ok,
                                             const String& cancel)>
      NewNamePrompt;
  // The start-up splash's progress step.
  std::function<void()> SplashStep;
};
TManageDatabaseLinks& ManageDatabaseLinks();

class TManageDatabaseForm : public TForm {
public:
  explicit TManageDatabaseForm(TComponent* AOwner);
  ~TManageDatabaseForm() override;

  // ---- Components of the description.
  TLabel* AvailableDatabasesCaption = nullptr;
  TListBox* AvailableDatabasesListBox = nullptr;
  TEdit* DatabaseDirectoryEdit = nullptr;
  TScToolbar* ScToolbar1 = nullptr;
  TScToolbarButton* AddButton = nullptr;
  TScToolbarButton* CopyButton = nullptr;
  TScToolbarButton* DeleteButton = nullptr;
  TScToolbarButton* BackupButton = nullptr;
  TScToolbarButton* RestoreButton = nullptr;
  TScToolbarButton* RenameButton = nullptr;
  TButton* CloseButton = nullptr;
  // The toolbar's commands on a menu bar, for the keyboard (Alt+D).
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* DatabaseMenu = nullptr;
  TMenuItem* AddMenu = nullptr;
  TMenuItem* CopyMenu = nullptr;
  TMenuItem* DeleteMenu = nullptr;
  TMenuItem* BackupMenu = nullptr;
  TMenuItem* RestoreMenu = nullptr;
  TMenuItem* RenameMenu = nullptr;

  // The database whose tables were open when the window was shown (marked
  // in the list); -1 once it has been deleted.
  std::int32_t OpenDatabaseIndex = -1;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void AvailableDatabasesListBoxClick(TObject* Sender);
  void AvailableDatabasesListBoxDblClick(TObject* Sender);
  void AddButtonClick(TObject* Sender);
  void CopyButtonClick(TObject* Sender);
  void DeleteButtonClick(TObject* Sender);
  void RenameButtonClick(TObject* Sender);
  void BackupButtonClick(TObject* Sender);
  void RestoreButtonClick(TObject* Sender);
  void CloseButtonClick(TObject* Sender);
  // The menu offers restoring only where the toolbar does.
  void DatabaseMenuClick(TObject* Sender);
  void RestoreMenuClick(TObject* Sender);
  // The window's end, however it comes (its button, Escape, a double click,
  // the title bar's close box, the window manager): the main window opens
  // the selected database's tables, or none when it is kept shut.
  void FormClose(TObject* Sender, TCloseAction& Action);

  void RefillList();
  // True when no database of the list has exactly this name (letter case counts).
  bool IsNameFree(const String& name) const;
  // "\DB_" and the smallest number n >= 1 whose folder does not exist.
  String NextFreeFolderName() const;

private:
  TDatabaseFolders& Folders() const;
  int Message(const String& text, int icon, int buttons, int defaultButton);
  // Runs database i's recovery again, saying which a restore it finished or
  // took back is in force.
  bool Recover(int i, String& error);
  // Asks for a name not in use; false when the operator cancelled.
  bool AskName(String& name);
  // A new database from the files of `sourceFolder`; nothing remains of
  // one that could not be made whole.
  void MakeDatabase(const String& sourceFolder);
  // The main window's file operation showing this progress text; null with
  // the reason in `error` when there is none.
  TUtFileOperation* FileOperation(int progressText, String& error);
};

// The manager's changes of the list, each all or nothing on disk, also when
// the program is killed at any step (the next start's recovery finishes or
// clears what is left). On failure `message` holds the operator's text.
// A list that could not be put on disk (it may be either after a power cut)
// is a failure whose outcome the next start settles: the folders are left
// for both, the manager's list holds what the file holds now, and the
// message says so.

// "\DB_" and the smallest number n >= 1 free for a new database folder.
String NextFreeDatabaseFolder(const TDatabaseFolders& folders);
// A new database `name` in the folder `relative`, from the files of
// `sourceFolder` (its subfolders are not taken), appended to the list.
bool AddDatabase(TDatabaseFolders& folders, TUtFileOperation& op, const String& name, const String& relative,
                 const String& sourceFolder, String& message);
enum class TDeleteResult {
  Deleted,
  Unchanged,  // the database stays listed and whole
  FilesLeft,  // out of the list; its folder goes at the next start
  // The list could not be put on disk: whether it names the database is
  // settled by the next start (the manager's list holds what the file holds
  // now), and its folder is kept marked for that start.
  Undecided,
};
TDeleteResult DeleteDatabase(TDatabaseFolders& folders, int index, String& message);
bool RenameDatabase(TDatabaseFolders& folders, int index, const String& name, String& message);

// Made at start; null before that and after the program's end.
extern TManageDatabaseForm* ManageDatabaseForm;
