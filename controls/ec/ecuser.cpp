/*
 * Looks up mask settings by character: each accessor turns its character into an index from 0 to 7
 * and reads or writes one array slot. Characters outside the two groups are ignored by the
 * setters.
 */
#include "controls/ec/ecuser.h"

namespace {
int UserIndex(char C) { return C >= '1' && C <= '8' ? C - '1' : -1; }
int SubstIndex(char C) {
  // Plain char may be signed, where 241 would read as -15 and fail the range test.
  const int u = static_cast<unsigned char>(C);
  return u >= 241 && u <= 248 ? u - 241 : -1;
}
}  // namespace

// At first each set accepts everything but #0, no case is forced, and each substitution character
// stands for itself.
TEcUserData::TEcUserData() {
  TEcCharSet all;
  all.set();
  all.reset(0);
  sets_.fill(all);
  cases_.fill(mcNoChange);
  for (int i = 0; i < 8; ++i) subst_[static_cast<size_t>(i)] = static_cast<char>(241 + i);
}

// For any other character Set is left as the caller passed it.
void TEcUserData::GetUserCharSet(char C, TEcCharSet& Set) const {
  if (const int i = UserIndex(C); i >= 0) Set = sets_[static_cast<size_t>(i)];
}

void TEcUserData::SetUserCharSet(char C, const TEcCharSet& Set) {
  if (const int i = UserIndex(C); i >= 0) {
    sets_[static_cast<size_t>(i)] = Set;
    sets_[static_cast<size_t>(i)].reset(0);
  }
}

TCaseChange TEcUserData::GetForceCase(char C) const {
  const int i = UserIndex(C);
  return i >= 0 ? cases_[static_cast<size_t>(i)] : mcNoChange;
}

void TEcUserData::SetForceCase(char C, TCaseChange Case) {
  if (const int i = UserIndex(C); i >= 0) cases_[static_cast<size_t>(i)] = Case;
}

char TEcUserData::GetSubstChar(char C) const {
  const int i = SubstIndex(C);
  return i >= 0 ? subst_[static_cast<size_t>(i)] : '\0';
}

void TEcUserData::SetSubstChar(char C, char Value) {
  if (const int i = SubstIndex(C); i >= 0) subst_[static_cast<size_t>(i)] = Value;
}

// One shared object, made on the first call; a change through the reference is seen by everyone
// using it.
TEcUserData& EcDefaultUserData() {
  static TEcUserData data;
  return data;
}

const TEcCharSet& EcAlphaCharSet() {
  static const TEcCharSet set = [] {
    TEcCharSet s;
    for (char c : {' ', ',', '-', '.'}) s.set(static_cast<unsigned char>(c));
    for (int c = 'A'; c <= 'Z'; ++c) s.set(static_cast<size_t>(c));
    for (int c = 'a'; c <= 'z'; ++c) s.set(static_cast<size_t>(c));
    for (int c = 128; c <= 255; ++c) s.set(static_cast<size_t>(c));
    return s;
  }();
  return set;
}
