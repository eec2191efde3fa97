/*
 * The program's tables are described here as data, in three lists of file names with their fields
 * and indexes. TDM2 walks the shared list to copy in tables that are missing, TDM3 walks the work
 * list to overwrite its table, and WriteTemplateFolder turns a given list into table files. The
 * names must match the strings the data modules pass to FieldByName and SetIndexName: the compiler
 * does not check them, so a rename on one side fails only at run time.
 */
#include "database/DatabaseSchema.h"

#include <filesystem>

// An entry gives the file name, then the table name, the fields and the indexes. A semicolon joins
// the fields of a compound index: byRegOrgOrd sorts by Region, then Organisation, then
// OrderNumber.
const std::vector<TemplateTable>& DelegateDatabaseTables() {
  static const std::vector<TemplateTable> tables = {
      {"Delegate.DB",
       {"Delegate",
        {{"DelegateID", ftAutoInc},
         {"LastName", ftString, 32, true},
         {"FirstName", ftString, 32, true},
         {"Organisation", ftString, 64},
         {"Function", ftString, 40},
         {"OrderNumber", ftSmallint},
         {"Region", ftString, 32},
         {"SocSecNumber", ftString, 32},
         {"VoteWeight", ftFloat},
         {"FeeID", ftInteger},
         {"SpeakingTime", ftTime},
         {"ReplyTime", ftTime},
         {"VoteResult", ftString, 16},
         {"VoteResultSeatNumber", ftInteger}},
        {{"byLastName", "LastName"},
         {"byFirstName", "FirstName"},
         {"byLastNameOrganisation", "LastName;Organisation"},
         {"byOrganisation", "Organisation"},
         {"byRegOrgOrd", "Region;Organisation;OrderNumber"},
         {"byFunction", "Function"},
         {"byRegion", "Region"}}}},
      {"Organisation.db",
       {"Organisation",
        {{"OrganisationID", ftAutoInc}, {"OrganisationName", ftString, 64, true}},
        {{"byOrganisationName", "OrganisationName"}}}},
      {"Function.db",
       {"Function",
        {{"FunctionID", ftAutoInc}, {"FunctionName", ftString, 40, true}},
        {{"byFunctionName", "FunctionName"}}}},
      {"SpeakingTime.db",
       {"SpeakingTime",
        {{"SpeakingTimeID", ftAutoInc}, {"SpeakingTimeData", ftTime}},
        {{"bySpeakingTimeData", "SpeakingTimeData"}}}},
      {"FeeType.db",
       {"FeeType",
        {{"FeeTypeID", ftAutoInc}, {"FeeName", ftString, 16, true}, {"FeeMethod", ftString, 16}},
        {{"byFeeName", "FeeName"}}}},
      {"Fee.DB",
       {"Fee",
        {{"FeeID", ftAutoInc},
         {"FeeTypeID", ftInteger},
         {"FeeAmount", ftCurrency, 0, true},
         {"FeeTime", ftTime}},
        {{"FeeTypeID", "FeeTypeID"}}}},
      {"Seating.DB",
       {"Seating",
        {{"SeatNumberID", ftAutoInc},
         {"SeatNumber", ftInteger},
         {"OrdinaryDelegateID", ftInteger},
         {"DelegateID", ftInteger},
         {"Present", ftString, 16},
         {"Voting", ftString, 16},
         {"DelegateUnitID", ftInteger},
         {"CameraPreset", ftInteger}},
        {{"bySeatNumber", "SeatNumber"}}}},
      {"Agenda.db",
       {"Agenda",
        {{"MatterID", ftAutoInc}, {"MatterOrderNumber", ftString, 8}, {"Matter", ftString, 128}},
        {{"byMatterNumber", "MatterOrderNumber"}}}},
      {"Region.db", {"Region", {{"RegionID", ftAutoInc}, {"RegionName", ftString, 32, true}}, {}}},
      // No key: every appended row is kept, and rows come back in the order appended.
      {"DelegateLog.DB",
       {"DelegateLog",
        {{"DelegateID", ftInteger, 0, true},
         {"SeatNumber", ftInteger, 0, true},
         {"EventType", ftString, 16, true},
         {"EventTime", ftString, 16, true}},
        {}}},
  };
  // The list is built on the first call and lives until the program ends, so references into it
  // stay valid.
  return tables;
}

const std::vector<TemplateTable>& SharedTables() {
  // Built by a function called once, because two of the schemas are put together in loops.
  static const std::vector<TemplateTable> tables = [] {
    // VISCA positions: pan, tilt, zoom and whether it is programmed, per camera.
    TTableSchema visca{"VISCAPresets", {{"VISCAPosition", ftInteger}}, {{"byPosition", "VISCAPosition"}}};
    // Seven cameras with four fields each add 28 fields to VISCAPosition. The names have to equal
    // what TDM2::VISCAField builds, such as VISCACamTwoTiltPosition, so these words and
    // CameraWords change together.
    for (const char* n : {"One", "Two", "Three", "Four", "Five", "Six", "Seven"})
      for (const char* f : {"PanPosition", "TiltPosition", "ZoomPosition", "Programmed"})
        visca.Fields.push_back({String("VISCACam") + n + f, ftInteger});
    // Seat-plan objects: four rows per seat, read back in the order written.
    TTableSchema objects{"VRSObjects", {}, {}};
    // Fifteen integer fields and no index. An index that reordered the rows would break up the
    // groups of four that LoadSeatView reads as one seat.
    for (const char* f : {"ViewID", "Seat", "Object", "XSize", "YSize", "XPos", "YPos", "Angle", "Shape", "ONColor",
                          "OFFColor", "ONOutlineThickness", "OFFOutlineThickness", "ONOutlineColor", "OFFOutlineColor"})
      objects.Fields.push_back({f, ftInteger});
    return std::vector<TemplateTable>{
        {"VRSViews.DB",
         {"VRSViews",
          {{"ViewID", ftAutoInc},
           {"ViewName", ftString, 32, true},
           {"Width", ftInteger},
           {"Height", ftInteger},
           {"BackgroundImage", ftString, 255},
           {"BackgroundColor", ftInteger}},
          {{"byViewName", "ViewName"}}}},
        {"VRSObjects.DB", objects},
        {"VISCAPresets.DB", visca},
        {"CameraNumberPreset.DB",
         {"CameraNumberPreset",
          {{"CameraPositionID", ftAutoInc},
           {"CameraPosition", ftInteger},
           {"CameraNumber", ftInteger},
           {"CameraPreset", ftInteger}},
          {{"byPosition", "CameraPosition"}}}},
    };
  }();
  return tables;
}

const std::vector<TemplateTable>& WorkTables() {
  // No key: the rows come back in the order the test wrote them.
  static const std::vector<TemplateTable> tables = {
      {"DelegateUnitTest.DB",
       {"DelegateUnitTest",
        {{"SeatNumber", ftInteger},
         {"DelegateUnitID", ftInteger},
         {"Status", ftString, 32},
         {"RunningTimeCounter", ftInteger},
         {"RunningTime", ftString, 16},
         {"BatteryLevelData", ftInteger},
         {"BatteryLevel", ftString, 16},
         {"GoodContactCount", ftInteger},
         {"FailedContactCount", ftInteger},
         {"FailedContactCounter", ftInteger},
         {"EstimatedBatteryCapacity", ftString, 16}},
        {}}},
  };
  // TDM3::AppendResult fills seven of these eleven fields; the other four are the ones
  // TDM3::OpenTable hides.
  return tables;
}

// Searches the delegate database's list alone, so a shared table such as VRSViews.DB is not found.
// Case does not matter: "fee.db" finds "Fee.DB". The reference points into the static list and
// must not be freed.
const TTableSchema& DelegateDatabaseSchema(const String& fileName) {
  for (const TemplateTable& t : DelegateDatabaseTables())
    if (SameText(t.FileName, fileName)) return t.Schema;
  // A reference cannot stand for "nothing", so an unknown name is an exception and callers need no
  // test.
  throw EDatabaseError("No table file " + fileName);
}

void WriteTemplateFolder(const String& folder, const std::vector<TemplateTable>& tables) {
  // A folder that already exists is accepted. One that cannot be made throws, so no table is
  // attempted without it.
  std::filesystem::create_directories(folder);
  // The files are written one by one with no undo: if one throws, those before it remain in the
  // folder.
  for (const TemplateTable& t : tables) CreateTableFile(folder + "/" + t.FileName, t.Schema);
}
