#pragma once
// Edit masks as the class library writes them: "mask;save;blank". In the
// mask, 'L'/'l' are a letter (required/optional), 'A'/'a' a letter or digit,
// 'C'/'c' any character, '0'/'9' a digit, '#' a digit or sign (optional);
// '>' shifts to upper case, '<' to lower case, "<>" ends the shift, '\'
// makes the next character a literal, '!' keeps optional blanks leading,
// ':' and '/' are the locale's time and date separators, '_' a blank
// literal and every other character a literal. The second field "0" saves
// the text without its literals; the third field is the blank character
// ('_' when not given).
#include <string>
#include <vector>
#include "platform/runtime/system.h"

// An entry that does not fill the mask's required positions.
class EDBEditError : public Exception {
public:
  using Exception::Exception;
};

// The message of that error.
String MaskEditErrorText();

class TEditMaskFormat {
public:
  TEditMaskFormat() = default;
  explicit TEditMaskFormat(const String& EditMask);

  bool Empty() const { return positions_.empty(); }
  // Positions of the edit text, each one character.
  int Length() const { return static_cast<int>(positions_.size()); }
  bool IsLiteral(int Pos) const;
  bool SaveLiterals() const { return saveLiterals_; }
  char32_t Blank() const { return blank_; }
  bool Reversed() const { return reversed_; }
  // The edit text with nothing entered: literals and blanks.
  String EmptyEditText() const;
  // Whether a character may stand at Pos; the case shift there is applied.
  bool Accepts(int Pos, char32_t& C) const;
  // The first position at or after Pos that takes a character (Length() if
  // none), and the last one before Pos (-1 if none).
  int NextEditable(int Pos) const;
  int PrevEditable(int Pos) const;
  // The text an edit text stands for: blanks become spaces, literals kept
  // only when the mask saves them.
  String TextOf(const String& EditText) const;
  // The edit text for a text: the text read in the mask's order, with its
  // literals when it has them, characters a position refuses left blank.
  String EditTextOf(const String& Text) const;
  // The first required position left blank or holding a refused character,
  // -1 when the entry is complete.
  int FirstInvalid(const String& EditText) const;

private:
  enum Kind : unsigned char { Letter, AlphaNum, AnyChar, Digit, DigitSign, Literal };
  enum Shift : unsigned char { NoShift, Upper, Lower };
  struct Position {
    Kind kind;
    bool required;
    Shift shift;
    char32_t literal;
  };
  bool Fits(const Position& p, char32_t& c) const;
  std::vector<Position> positions_;
  bool saveLiterals_ = true;
  bool reversed_ = false;
  char32_t blank_ = U'_';
};

// The text formatted through the mask, as the edit would show it.
String FormatMaskText(const String& EditMask, const String& Value);
