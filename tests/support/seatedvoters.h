#pragma once
// A hall of voters seated in the running program's own tables: delegate n
// ("Delegat", "Nummer n", weight 1) on seat n at unit n, present and
// voting, and the seat snapshot the engine reads built from them.
#include <cstdint>

#include "database/DataModule1.h"
#include "database/SeatSnapshot.h"

namespace seatedvoters {

inline void Seat(int voters) {
  TTable* delegates = DM1->DelegateTable;
  TTable* seating = DM1->SeatingTable;
  DM1->SeatingChecksEnabled = false;
  for (int n = 1; n <= voters; ++n) {
    delegates->Append();
    delegates->FieldByName("FirstName")->SetAsString("Delegat");
    delegates->FieldByName("LastName")->SetAsString("Nummer " + IntToStr(n));
    delegates->FieldByName("VoteWeight")->SetAsFloat(1);
    delegates->Post();
    const auto id = static_cast<std::int32_t>(delegates->FieldByName("DelegateID")->AsInteger());
    seating->Append();
    seating->FieldByName("SeatNumber")->SetAsInteger(n);
    seating->FieldByName("OrdinaryDelegateID")->SetAsInteger(id);
    seating->FieldByName("DelegateID")->SetAsInteger(id);
    seating->FieldByName("Present")->SetAsString("Ja");
    seating->FieldByName("Voting")->SetAsString("Ja");
    seating->FieldByName("DelegateUnitID")->SetAsInteger(n);
    seating->Post();
  }
  DM1->SeatingChecksEnabled = true;
  SeatInfo().RebuildSeatInfo(*DM1->SeatingTable);
}

}  // namespace seatedvoters
