// Makes a demo delegate database for a first run against the simulated
// central unit: 20 delegates seated at the units 1001 to 1020 and an agenda
// of a few matters, written through the program's own tables. It does
// nothing when any database exists already.
#include <cstdio>
#include <algorithm>
#include <filesystem>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace {

struct Person {
  const char* first;
  const char* last;
  const char* organisation;
  const char* function;
};

const Person People[] = {
    {"Anna", "Ek", "Norra distriktet", "Ordförande"},  {"Bo", "Ask", "Södra distriktet", "Vice ordförande"},
    {"Cecilia", "Lind", "Östra distriktet", "Sekreterare"}, {"Dan", "Alm", "Västra distriktet", "Kassör"},
    {"Eva", "Björk", "Norra distriktet", "Ledamot"},    {"Fredrik", "Holm", "Södra distriktet", "Ledamot"},
    {"Gunilla", "Åberg", "Östra distriktet", "Ledamot"}, {"Hans", "Öberg", "Västra distriktet", "Ledamot"},
    {"Ingrid", "Strand", "Norra distriktet", "Ledamot"}, {"Johan", "Ström", "Södra distriktet", "Ledamot"},
    {"Karin", "Berg", "Östra distriktet", "Ledamot"},   {"Lars", "Dahl", "Västra distriktet", "Ledamot"},
    {"Maria", "Sjö", "Norra distriktet", "Ersättare"},   {"Nils", "Ängström", "Södra distriktet", "Ersättare"},
    {"Olivia", "Falk", "Östra distriktet", "Ersättare"}, {"Per", "Lund", "Västra distriktet", "Ersättare"},
    {"Rut", "Hägg", "Norra distriktet", "Revisor"},      {"Sven", "Nord", "Södra distriktet", "Revisor"},
    {"Tove", "Ekström", "Östra distriktet", "Valberedning"}, {"Ulf", "Granath", "Västra distriktet", "Valberedning"},
};

const char* const Matters[] = {"Mötets öppnande", "Val av justerare", "Verksamhetsberättelse",
                               "Budget för nästa år", "Övriga frågor", "Mötets avslutande"};

constexpr long long FirstUnit = 1001;

void Fill(TDM1& dm) {
  std::vector<String> organisations, functions;
  for (const Person& p : People) {
    if (std::find(organisations.begin(), organisations.end(), p.organisation) == organisations.end())
      organisations.push_back(p.organisation);
    if (std::find(functions.begin(), functions.end(), p.function) == functions.end()) functions.push_back(p.function);
  }
  for (const String& o : organisations) {
    dm.OrganisationTable->Append();
    dm.OrganisationTable->FieldByName("OrganisationName")->SetAsString(o);
    dm.OrganisationTable->Post();
  }
  for (const String& f : functions) {
    dm.FunctionTable->Append();
    dm.FunctionTable->FieldByName("FunctionName")->SetAsString(f);
    dm.FunctionTable->Post();
  }
  std::vector<long long> ids;
  for (const Person& p : People) {
    TTable* t = dm.DelegateTable;
    t->Append();
    t->FieldByName("FirstName")->SetAsString(p.first);
    t->FieldByName("LastName")->SetAsString(p.last);
    t->FieldByName("Organisation")->SetAsString(p.organisation);
    t->FieldByName("Function")->SetAsString(p.function);
    t->FieldByName("VoteWeight")->SetAsFloat(1);
    t->FieldByName("SpeakingTime")->SetAsDateTime(3.0 / (24 * 60));  // 3 minutes
    t->FieldByName("ReplyTime")->SetAsDateTime(1.0 / (24 * 60));
    t->Post();
    ids.push_back(t->FieldByName("DelegateID")->AsInteger());
  }
  // Seated as the rules would leave them: every delegate in his own seat at
  // the unit of the same number, absent until a roll call or the seating
  // editor marks him present.
  dm.SeatingChecksEnabled = false;
  for (size_t i = 0; i < ids.size(); ++i) {
    TTable* t = dm.SeatingTable;
    t->Append();
    t->FieldByName("SeatNumber")->SetAsInteger(static_cast<long long>(i) + 1);
    t->FieldByName("OrdinaryDelegateID")->SetAsInteger(ids[i]);
    t->FieldByName("DelegateID")->SetAsInteger(ids[i]);
    t->FieldByName("DelegateUnitID")->SetAsInteger(FirstUnit + static_cast<long long>(i));
    t->FieldByName("Present")->SetAsString(dm.DefaultPresentText);
    t->FieldByName("Voting")->SetAsString(dm.DefaultVotingText);
    t->FieldByName("CameraPreset")->SetAsInteger(1);
    t->Post();
  }
  dm.SeatingChecksEnabled = true;
  int order = 0;
  for (const char* m : Matters) {
    TTable* t = dm.AgendaTable;
    t->Append();
    t->FieldByName("MatterOrderNumber")->SetAsString(std::to_string(++order));
    t->FieldByName("Matter")->SetAsString(m);
    t->Post();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  TDatabaseFolders folders;
  folders.AppDir = String(argv[1]) + "/";
  folders.DatabaseRoot = DatabasesRootFolder();
  std::error_code ec;
  if (fs::exists(folders.ListFileName(), ec) || fs::exists(folders.DatabaseRoot + "/vndbconf", ec)) {
    std::printf("databases found in %s: left as they are\n", folders.DatabaseRoot.c_str());
    return 0;
  }
  try {
    const String folder = folders.DatabaseRoot + "/DB_Standard";
    if (fs::exists(folder, ec)) {
      std::printf("%s exists: left as it is\n", folder.c_str());
      return 0;
    }
    fs::create_directories(folder);
    WriteTemplateFolder(folder, DelegateDatabaseTables());
    // The shared tables beside it, as the program's own first start makes
    // them; none that is there is replaced.
    const String shared = folders.DatabaseRoot + "/~shared";
    WriteTemplateFolder(shared, SharedTables());
    for (const auto& f : fs::directory_iterator(shared)) {
      const fs::path to = fs::path(folders.DatabaseRoot) / f.path().filename();
      if (!fs::exists(to, ec)) fs::copy_file(f.path(), to);
    }
    fs::remove_all(shared, ec);
    folders.DatabaseList.Add(LoadStr(15000));
    folders.DatabaseList.Add("\\DB_Standard");
    folders.DatabasePath = folder;
    TDM1 dm;
    dm.Folders = &folders;
    dm.ShowError = [](const String& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    dm.DataModuleCreate();
    if (!dm.DelegateTable->Active()) return 1;
    Fill(dm);
    dm.CloseTables();
    // The list last: a database without it would be taken for none.
    String error;
    if (!folders.SaveList(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("demo database written to %s\n", folder.c_str());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
