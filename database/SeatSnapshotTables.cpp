// The seat snapshot built from the seating table. Kept apart from the
// snapshot itself so that its readers (the engine, the camera control) do
// not link the tables.
#include "database/SeatSnapshot.h"

#include "platform/data/db.h"

namespace {
// The time of day of a time field in whole tenths of a second; 0 when empty.
std::int32_t Tenths(const TField* f) {
  if (!f || f->IsNull()) return 0;
  if (f->DataType() == ftTime) return static_cast<std::int32_t>(f->Value().AsInteger() / 100);
  return static_cast<std::int32_t>(f->AsDateTime() * 864000.0);
}

std::int32_t IntegerOf(const TField* f) { return f && !f->IsNull() ? static_cast<std::int32_t>(f->AsInteger()) : 0; }

}  // namespace

void SeatInfoStore::RebuildSeatInfo(TDataSet& seating) {
  std::vector<seatinfo> seats;
  if (seating.Active()) {
    TCursorGuard guard(seating);
    TField* delegate = seating.FieldByName("DelegateID");
    TField* weight = seating.FieldByName("VoteWeightLookup");
    TField* present = seating.FieldByName("Present");
    TField* voting = seating.FieldByName("Voting");
    TField* name = seating.FieldByName("DelegateNameLookup");
    TField* unit = seating.FieldByName("DelegateUnitID");
    TField* preset = seating.FieldByName("CameraPreset");
    TField* organisation = seating.FieldByName("DelegateOrganisationLookup");
    TField* function = seating.FieldByName("DelegateFunctionLookup");
    TField* number = seating.FieldByName("SeatNumber");
    TField* speaking = seating.FieldByName("SpeakingTimeLookup");
    TField* reply = seating.FieldByName("ReplyTimeLookup");
    seats.reserve(static_cast<std::size_t>(seating.RecordCount()));
    for (seating.First(); !seating.Eof(); seating.Next()) {
      seatinfo s;
      s.DelegateID = IntegerOf(delegate);
      s.VoteWeight = delegate->IsNull() ? 0.0f : static_cast<float>(weight->AsFloat());
      s.PresentAndVoting = present->AsString() == PresentText && voting->AsString() == VotingText;
      CopyFixedText(s.Name, sizeof s.Name, seatinfo::NameChars, name->AsString());
      s.DelegateUnitID = IntegerOf(unit);
      s.CameraPreset = IntegerOf(preset);
      CopyFixedText(s.Organisation, sizeof s.Organisation, seatinfo::OrganisationChars, organisation->AsString());
      CopyFixedText(s.Function, sizeof s.Function, seatinfo::FunctionChars, function->AsString());
      s.SeatNumber = IntegerOf(number);
      s.SpeakingTime = Tenths(speaking);
      s.ReplyTime = Tenths(reply);
      seats.push_back(s);
    }
  }
  Publish(std::move(seats));
}
