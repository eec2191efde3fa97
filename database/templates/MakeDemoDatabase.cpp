// Makes a demo delegate database for a first run against the simulated
// central unit: 20 delegates seated at the units 1001 to 1020, their
// speaking times from the speaking-time list, fee types with their steps, an
// agenda of a few matters, and a seat view of the hall's 20 seats chosen for
// the vote's seat plan, written through the program's own tables. It does
// nothing when any database exists already. Seat views found beside the
// databases are never drawn over: the hall then gets a view of its own.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/GEVrsSeat.h"
#include "engine/regstri.h"
#include "platform/os/registry.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "platform/runtime/strings.h"
#include "platform/visual/forms.h"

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

// Times are kept as fractions of a day.
constexpr double Minute = 1.0 / (24 * 60);
// The speaking-time list; the delegates' speaking and reply times are on it.
const int SpeakingMinutes[] = {1, 2, 3, 5, 10};
constexpr int SpeakingTime = 3, ReplyTime = 1;

// Fee types with their steps (amount up to a stay of hh:mm; 23:59 is the
// whole conference). Members get the period fee, substitutes the hourly one.
struct FeeStep {
  double amount;
  int hours, minutes;
};
struct FeeType {
  const char* name;
  bool hourly;
  std::vector<FeeStep> steps;
};
const FeeType FeeTypes[] = {
    {"Sammanträde", false, {{300, 1, 0}, {600, 4, 0}, {900, 23, 59}}},
    {"Timarvode", true, {{250, 1, 0}}},
};
bool Substitute(const Person& p) { return std::string(p.function) == "Ersättare"; }

// The hall's seats in two rows of ten as the seat-plan editor draws them: a
// square that shows presence, with the vote drawn as a disc inside it. The
// No and Abstain objects are marked "as Yes": on the hall display they light
// the Yes disc in their own colours, so one disc shows every vote; drawn as
// discs of their own at the same place, the last one's off look would cover
// the lit vote.
constexpr int SeatsPerRow = 10, SeatPitch = 56, SeatSize = 44, VoteSize = 28, Margin = 20;
constexpr int ViewWidth = 2 * Margin + SeatsPerRow * SeatPitch - (SeatPitch - SeatSize);
constexpr int ViewHeight = 2 * Margin + 2 * SeatPitch - (SeatPitch - SeatSize);

// Colours as 0x00BBGGRR.
constexpr TColor White = static_cast<TColor>(0xFFFFFF), Grey = static_cast<TColor>(0xC0C0C0),
                 Blue = static_cast<TColor>(0xC08000), Green = static_cast<TColor>(0x00C000),
                 Red = static_cast<TColor>(0x0000E0), Yellow = static_cast<TColor>(0x00E0E0),
                 Black = static_cast<TColor>(0);

void MakeSeat(GEVrsSeat& seat, int index) {
  const int x = Margin + (index % SeatsPerRow) * SeatPitch, y = Margin + (index / SeatsPerRow) * SeatPitch;
  const struct {
    int object;
    std::int8_t shape;
    int size;
    TColor on;
  } objects[] = {{GEVrsSeat::PresentObject, 1, SeatSize, Blue},
                 {GEVrsSeat::YesObject, 3, VoteSize, Green},
                 {GEVrsSeat::NoObject, ~std::int8_t{3}, VoteSize, Red},
                 {GEVrsSeat::AbstainObject, ~std::int8_t{3}, VoteSize, Yellow}};
  for (const auto& o : objects) {
    const int inset = (SeatSize - o.size) / 2;
    seat.SetShape(o.object, o.shape);
    seat.SetXSize(o.object, static_cast<std::uint32_t>(o.size));
    seat.SetYSize(o.object, static_cast<std::uint32_t>(o.size));
    seat.SetXPos(o.object, x + inset);
    seat.SetYPos(o.object, y + inset);
    vrsobject& v = seat.Objects[o.object];
    v.OnColor = o.on;
    v.OffColor = o.object == GEVrsSeat::PresentObject ? Grey : White;
    v.OnOutlineColor = Black;
    v.OffOutlineColor = Grey;
    seat.SetOnOutlineWidth(o.object, 1);
    seat.SetOffOutlineWidth(o.object, 1);
  }
}

// A view name the shared tables do not hold yet.
String FreeViewName(const std::vector<vrsviews>& views) {
  const String base = "Demosal";
  for (int n = 1;; ++n) {
    const String name = n == 1 ? base : base + " " + std::to_string(n);
    if (std::none_of(views.begin(), views.end(), [&](const vrsviews& v) { return v.ViewName == name; }))
      return name;
  }
}

// The hall's seat view in the shared tables beside the databases; its
// ViewID, 0 when none was written. In tables this run made, the view the
// program's first start makes is drawn; in tables that were there, whose
// views are an operator's, a view of its own is added.
std::int32_t WriteSeatView(const String& root, const String& appDir, bool tablesMadeNow) {
  std::vector<vrsviews> views;
  const std::int32_t none = 0;
  TDM2 dm;
  dm.DatabaseRoot = root;
  dm.AppDir = appDir;
  dm.ViewList = &views;
  dm.SelectedViewID = &none;
  dm.DataModuleCreate();
  if (!dm.VRSViewTable->Active()) return 0;
  std::vector<std::unique_ptr<GEVrsSeat>> owned;
  TSeatMap seats;
  for (int i = 0; i < static_cast<int>(std::size(People)); ++i) {
    owned.push_back(std::make_unique<GEVrsSeat>(nullptr, true));
    MakeSeat(*owned.back(), i);
    seats[static_cast<std::uint32_t>(i + 1)] = owned.back().get();
  }
  const TSeatViewLook look{ViewWidth, ViewHeight, String(), White};
  std::int32_t id = 0;
  if (tablesMadeNow && views.size() == 1) {
    id = dm.SelectView(views.front().ViewID);
    if (id > 0) dm.SaveView(look, seats);
  } else {
    id = dm.AddView(FreeViewName(views), look, seats);
  }
  dm.CloseTables();
  return id;
}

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
  for (int minutes : SpeakingMinutes) {
    dm.SpeakingTimeTable->Append();
    dm.SpeakingTimeTable->FieldByName("SpeakingTimeData")->SetAsDateTime(minutes * Minute);
    dm.SpeakingTimeTable->Post();
  }
  std::vector<long long> feeTypes;
  for (const FeeType& f : FeeTypes) {
    TTable* t = dm.FeeTypeTable;
    t->Append();
    t->FieldByName("FeeName")->SetAsString(f.name);
    t->FieldByName("FeeMethod")->SetAsString(f.hourly ? dm.HourlyFeeText : dm.PeriodFeeText);
    t->Post();
    const long long id = t->FieldByName("FeeTypeID")->AsInteger();
    feeTypes.push_back(id);
    for (const FeeStep& step : f.steps) {
      TTable* fees = dm.FeeTable;
      fees->Append();
      fees->FieldByName("FeeTypeID")->SetAsInteger(id);
      fees->FieldByName("FeeAmount")->SetAsFloat(step.amount);
      fees->FieldByName("FeeTime")->SetAsDateTime((step.hours * 60 + step.minutes) * Minute);
      fees->Post();
    }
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
    t->FieldByName("SpeakingTime")->SetAsDateTime(SpeakingTime * Minute);
    t->FieldByName("ReplyTime")->SetAsDateTime(ReplyTime * Minute);
    t->FieldByName("FeeID")->SetAsInteger(feeTypes[Substitute(p) ? 1 : 0]);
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
  // The seat view's drawing objects need the toolkit; no window is shown.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application->Initialize(&argc, argv);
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
    const auto tableThere = [&](const char* name) {
      return std::ifstream(FindTableFile(folders.DatabaseRoot, name)).good();
    };
    const bool viewTablesThere = tableThere("VRSViews.DB") || tableThere("VRSObjects.DB");
    for (const auto& f : fs::directory_iterator(shared)) {
      const fs::path to = fs::path(folders.DatabaseRoot) / f.path().filename();
      if (!tableThere(f.path().filename().c_str())) fs::copy_file(f.path(), to);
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
    // The seat plan shows the demo hall unless the settings chose a view already.
    const std::int32_t view = WriteSeatView(folders.DatabaseRoot, folders.AppDir, !viewTablesThere);
    // A settings file that cannot be read is the program's to name at its
    // start: opening it here would move it aside without a word.
    if (view > 0 && TRegistry::FileCanBeOpened(regstri::SettingsKey) && OpenSettingsRegistry()) {
      if (SettingsRegistry->GetDataType(regstri::SelectedViewID) != rdInteger ||
          SettingsRegistry->ReadInteger(regstri::SelectedViewID) == 0)
        SettingsRegistry->WriteInteger(regstri::SelectedViewID, view);
      CloseSettingsRegistry();
    }
    std::printf("demo database written to %s\n", folder.c_str());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
