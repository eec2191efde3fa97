// The upgrades of old table layouts. FeeType.db gained FeeMethod and
// Seating.DB gained CameraPreset after databases had been made. The new
// column is added in place, so every id and every link to it stays as it
// was; a verified copy of the files is kept first, and the change is one
// transaction, so a failure leaves the table as it was. Text columns of
// older files gain text affinity the same way, one transaction per file.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"

namespace fs = std::filesystem;

namespace {

String ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw EDatabaseError("Filen " + p.string() + " kunde inte läsas. Tabellerna är oförändrade; kontrollera filen och starta om programmet.");
  return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies a table file into the keeping folder and reads the copy back. A
// different older copy there is kept; the new one takes the next free name.
void KeepVerifiedCopy(const String& file, const String& keepFolder) {
  std::error_code ec;
  fs::create_directories(keepFolder, ec);
  if (ec) throw EDatabaseError("Mappen " + keepFolder + " kunde inte skapas: " + SystemErrorText(ec.value()) +
                         ". Tabellerna är oförändrade; frigör utrymme eller rätta behörigheten och starta om programmet.");
  String original = ReadAll(file);
  fs::path name = fs::path(file).filename();
  fs::path target = fs::path(keepFolder) / name;
  for (int n = 1; fs::exists(target); ++n) {
    if (ReadAll(target) == original) return;
    target = fs::path(keepFolder) / (name.string() + "." + IntToStr(n));
  }
  fs::copy_file(file, target, ec);
  if (ec || ReadAll(target) != original) {
    fs::remove(target, ec);
    throw EDatabaseError("En kopia av " + file + " kunde inte sparas i " + keepFolder +
                         ". Tabellerna är oförändrade; frigör utrymme på disken och starta om programmet.");
  }
}

bool TableFileExists(const String& folder, const String& name) {
  std::error_code ec;
  return fs::is_regular_file(FindTableFile(folder, name), ec);
}

// Adds the column to an old table in one transaction and fills every row.
// False when the table has the column already.
bool AddColumn(const String& folder, const String& file, const TFieldDef& column, const String& keepFolder,
               const std::vector<String>& alsoKeep, const std::function<void(TTable&)>& fill) {
  if (!TableFileExists(folder, file)) return false;  // opening the tables reports it
  TComponent owner;  // its own connection, closed before the data module opens
  auto* table = new TTable(&owner);
  table->DatabaseName = folder;
  table->TableName = file;
  table->Exclusive = true;
  table->Open();
  if (table->FindField(column.Name)) return false;
  KeepVerifiedCopy(FindTableFile(folder, file), keepFolder);
  for (const String& other : alsoKeep)
    if (TableFileExists(folder, other)) KeepVerifiedCopy(FindTableFile(folder, other), keepFolder);
  TDbTransaction transaction(table);
  table->AddField(column);
  for (table->First(); !table->Eof(); table->Next()) {
    table->Edit();
    fill(*table);
    table->Post();
  }
  transaction.Commit();
  return true;
}

}  // namespace

bool TDM1::UpgradeFeeTables(const String& folder) {
  return AddColumn(folder, "FeeType.db", {"FeeMethod", ftString, 16}, folder + "/DBUD1", {"Fee.DB"},
                   [this](TTable& t) { t.FieldByName("FeeMethod")->SetAsString(HourlyFeeText); });
}

bool TDM1::UpgradeSeatingTable(const String& folder) {
  return AddColumn(folder, "Seating.db", {"CameraPreset", ftInteger}, folder + "/DBUD2", {},
                   [](TTable& t) { t.FieldByName("CameraPreset")->SetValue(t.FieldByName("SeatNumber")->Value()); });
}

namespace {

void AddLine(String* text, const String& line) {
  if (text) *text += (text->empty() ? "" : "\r\n") + line;
}

}  // namespace

// Tables written before text columns had text affinity turned number-like
// texts into numbers. Each file is converted in one transaction of its own.
void TDM1::UpgradeTextTables(const String& folder, String* locked) {
  for (const TemplateTable& t : DelegateDatabaseTables()) {
    if (!TableFileExists(folder, t.FileName)) continue;  // opening the tables reports it
    String path = FindTableFile(folder, t.FileName);
    try {
      if (!HasOldTextColumns(path)) continue;
    } catch (const EDatabaseLocked& e) {
      AddLine(locked, e.what());
      continue;
    } catch (const EDatabaseError&) {
      continue;  // no table file: opening the tables reports it
    }
    try {
      UpgradeTextColumns(path);
    } catch (const EDatabaseLocked& e) {
      AddLine(locked, e.what());
    }
  }
}

bool TDM1::UpgradeDatabase(const String& folder, bool withBackup, String* error, String* locked) {
  bool ok = true;
  auto attempt = [&](const std::function<bool(const String&)>& upgrade, const String& backupTable) {
    try {
      // The backup is looked at only when the database itself had the old layout.
      if (upgrade(folder) && withBackup && TableFileExists(folder + "/Backup", backupTable))
        upgrade(folder + "/Backup");
    } catch (const EDatabaseEngineUnavailable&) {
      // No table was looked at, so no upgrade failed: the opening of the
      // tables names the folder that cannot be used.
    } catch (const EDatabaseLocked& e) {
      AddLine(locked, e.what());
    } catch (const Exception& e) {
      AddLine(error, e.what());
      ok = false;
    }
  };
  attempt([this](const String& f) { return UpgradeFeeTables(f); }, "FeeType.db");
  attempt([this](const String& f) { return UpgradeSeatingTable(f); }, "Seating.db");
  attempt(
      [&](const String& f) {
        UpgradeTextTables(f, locked);
        // Unlike the new columns, the backup may be old while the database is not.
        if (withBackup && fs::is_directory(f + "/Backup")) UpgradeTextTables(f + "/Backup", locked);
        return false;
      },
      "");
  return ok;
}

void TDM1::UpgradeTables() {
  if (Folders) {
    // A database that fails is reported and left; the others go on.
    for (int i = 0; i < Folders->Count(); ++i) {
      if (!Folders->IsUsable(i)) continue;  // its recovery did not finish: not touched
      String error, locked;
      String folder = Folders->Folder(i);
      if (!UpgradeDatabase(folder, true, &error, &locked))
        Report(Format(LoadStr(13901).c_str(), Folders->DisplayName(i).c_str(), error.c_str()));
      // The current database's lock is named once, when its tables are opened.
      std::error_code ec;
      bool current = fs::equivalent(folder, Folders->DatabasePath, ec);
      if (!locked.empty() && !current)
        Report(Format(LoadStr(13902).c_str(), Folders->DisplayName(i).c_str(), locked.c_str()));
    }
  }
  CloseTables();
}
