#pragma once
// The user-definable picture-mask characters: eight character sets with
// their case rules ("1".."8") and eight substitution characters (#241..#248).
#include <array>
#include <bitset>

#include "platform/runtime/classes.h"

using TEcCharSet = std::bitset<256>;
enum TCaseChange { mcNoChange, mcUpperCase, mcLowerCase, mcMixedCase };

class TEcUserData : public TObject {
public:
  TEcUserData();
  void GetUserCharSet(char C, TEcCharSet& Set) const;
  void SetUserCharSet(char C, const TEcCharSet& Set);  // #0 is never in a set
  TCaseChange GetForceCase(char C) const;
  void SetForceCase(char C, TCaseChange Case);
  char GetSubstChar(char C) const;  // #0 for characters outside #241..#248
  void SetSubstChar(char C, char Value);

private:
  std::array<TEcCharSet, 8> sets_;
  std::array<TCaseChange, 8> cases_;
  std::array<char, 8> subst_;
};

// The default user data of every entry field.
TEcUserData& EcDefaultUserData();
// The characters the letter masks accept: blank, ",", "-", ".", A-Z, a-z and
// the bytes #128..#255 (the parts of every non-ASCII character in UTF-8).
const TEcCharSet& EcAlphaCharSet();
