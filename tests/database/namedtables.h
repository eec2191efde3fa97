#pragma once
// A database folder's first delegate and first region given a name, so that
// a mix of two states of its tables shows as a pair that never existed.
#include <filesystem>
#include <tuple>

#include "platform/data/db.h"

namespace testsupport {

inline void NameFirstRows(const std::filesystem::path& folder, const String& delegate, const String& region) {
  TComponent owner;
  for (auto [table, field, value] : {std::tuple<const char*, const char*, String>{"Delegate.DB", "FirstName", delegate},
                                     {"Region.db", "RegionName", region}}) {
    auto* t = new TTable(&owner);
    t->DatabaseName = folder.string();
    t->TableName = table;
    t->Open();
    if (t->IsEmpty())
      t->Append();
    else
      t->Edit();
    t->FieldByName(field)->SetAsString(value);
    if (String(table) == "Delegate.DB") t->FieldByName("LastName")->SetAsString("Ek");
    t->Post();
  }
}

}  // namespace testsupport
