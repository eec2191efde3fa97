#pragma once
// String routines of the entry controls. Positions are 0-based; every
// routine works on a String it owns or is given, so none can write past the
// end of a buffer.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/runtime/system.h"

// The characters of a UTF-8 text: what an edit counts its caret and
// selection in.
int CharCount(const String& S);

bool StrChPos(const String& P, char C, int& Pos);
// False for an empty S or P, or an S longer than P.
bool StrStPos(const String& P, const String& S, int& Pos);
void StrChInsertPrim(String& P, char C, int Pos);     // a Pos beyond the end appends
void StrChDeletePrim(String& P, int Pos);
void StrStInsertPrim(String& P, const String& S, int Pos);
void StrStDeletePrim(String& P, int Pos, int Count);  // past the end: P is cut at Pos
void StrInsertChars(String& P, char C, int Pos, int Count);
void StrStCopy(String& Dest, const String& S, int Pos, int Count);
void StrStInsert(String& Dest, const String& S1, const String& S2, int Pos);
void CharStrPChar(String& Dest, char C, int Len);
void DetabPChar(String& Dest, const String& Src, int TabSize);

void HexBPChar(String& Dest, BYTE Value);
void HexWPChar(String& Dest, WORD Value);
void HexLPChar(String& Dest, std::uint32_t Value);
void HexPtrPChar(String& Dest, const void* P);
void BinaryBPChar(String& Dest, BYTE Value);
void BinaryWPChar(String& Dest, WORD Value);
void BinaryLPChar(String& Dest, std::uint32_t Value);
void OctalLPChar(String& Dest, std::uint32_t Value);

char LoCaseChar(char C);
char UpCaseChar(char C);

void TrimAllSpacesPChar(String& P);  // trailing, then leading blanks
void TrimTrailPrimPChar(String& P);  // trailing blanks and control characters
void TrimTrailPChar(String& Dest, const String& Src);
void TrimTrailingZerosPChar(String& P);
String TrimTrailingZeros(const String& S);
void TrimEmbeddedZerosPChar(String& P);
String TrimEmbeddedZeros(const String& S);

// Decimal, or hexadecimal after "$" or "0x". On failure Value is the index
// of the offending character (-1 for a text longer than 255 characters).
bool StrToLongPChar(const String& S, std::int32_t& Value);

// Turns a numeric field's text into one the number conversion reads.
void FixRealPrim(String& P, char DecimalChar);

using TBTable = std::array<BYTE, 256>;
void BMMakeTable(const String& Pattern, TBTable& Table);
bool BMSearch(std::string_view Buffer, const TBTable& Table, const String& Pattern, int& Pos);
// The pattern is given in upper case; the buffer is compared upper-cased.
bool BMSearchUC(std::string_view Buffer, const TBTable& Table, const String& Pattern, int& Pos);
