/*
 * Gives typed, cursor-based access to tables kept in SQLite files. A data set holds the list of
 * row ids in the current order and one record buffer; moving the cursor reads the row afresh, and
 * a write to a field is converted, put in the buffer and saved by Post. Changes travel as events
 * from the data set to its data sources and on to their links, and through such a link a table
 * also follows a master table. Calculated and lookup values sit after the stored columns in the
 * same record. A table must be opened before its rows are read, since opening fixes the slot of
 * each field.
 */
#include "platform/data/db.h"
#include "platform/data/dbengine.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/runtime/syserror.h"

namespace fs = std::filesystem;
using dbimpl::Record;

// ---------------------------------------------------------------- helpers

namespace dbimpl {

void DatabaseError(const String& msg) { throw EDatabaseError(msg); }

// Busy is what another connection's lock gives; "locked" is a conflict
// within one connection, a fault of ours.
bool IsLockCode(int rc) { return (rc & 0xFF) == SQLITE_BUSY; }

// The engine's own texts are English: the operator reads the reason of a
// result code in Swedish, with what to do about it. The system's reason
// behind a file error follows for a technician.
String EngineReason(int rc, sqlite3* db) {
  const char* why = nullptr;
  const char* todo = nullptr;
  // Set for the two result codes that come from a failed file operation; for these the system's
  // own error text is added.
  bool system = false;
  // The low byte is the primary result code, so an extended code such as SQLITE_IOERR_READ (266 =
  // 10 + 256) falls in the same case as SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_FULL:
      why = "disken är full";
      todo = "Frigör utrymme på disken och försök igen.";
      break;
    case SQLITE_READONLY:
      why = "filen är skrivskyddad";
      todo = "Se till att filen och dess mapp får skrivas och försök igen.";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      why = "tabellen används av ett annat program";
      todo = "Stäng det andra programmet och försök igen.";
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      why = "filen är skadad eller är ingen tabellfil";
      todo = "Återställ databasen från en säkerhetskopia.";
      break;
    case SQLITE_IOERR:
      why = "läs- eller skrivfel på disken";
      todo = "Kontrollera disken och försök igen.";
      system = true;
      break;
    case SQLITE_CANTOPEN:
      why = "filen kunde inte öppnas";
      todo = "Kontrollera att filen och dess mapp finns och får läsas.";
      system = true;
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      why = "behörighet saknas";
      todo = "Kontrollera filens behörigheter och försök igen.";
      break;
    case SQLITE_CONSTRAINT:
      why = "värdet strider mot tabellens regler (det finns redan, eller ett fält som måste fyllas i är tomt)";
      todo = "Rätta värdet och försök igen.";
      break;
    case SQLITE_NOMEM:
      why = "slut på minne";
      todo = "Stäng andra program och försök igen.";
      break;
    case SQLITE_TOOBIG:
      why = "värdet är för stort";
      todo = "Korta värdet och försök igen.";
      break;
    case SQLITE_MISMATCH:
      why = "värdet har fel typ";
      todo = "Rätta värdet och försök igen.";
      break;
    case SQLITE_NOLFS:
      why = "filen är för stor för systemet";
      todo = "Kontakta en tekniker.";
      break;
    case SQLITE_SCHEMA:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
      why = "tabellen ändrades under tiden";
      todo = "Försök igen.";
      break;
    default: {
      // A column or table the file lacks, or a fault of the engine's use.
      return Format("databasfel %d. Kontrollera databasen i databashanteraren; hjälper det inte, återställ den "
                    "från en säkerhetskopia.",
                    rc);
    }
  }
  String text = why;
  // The connection remembers the system error of its last failed file call, so this must be read
  // before anything else is done on it. Without a connection there is no system text to add.
  const int code = system && db ? sqlite3_system_errno(db) : 0;
  // A file the disk failed to open is no file missing.
  if ((rc & 0xFF) == SQLITE_CANTOPEN && code == EIO) {
    text = "läs- eller skrivfel på disken";
    todo = "Kontrollera disken och försök igen.";
  }
  if (code != 0) text += " (" + SystemErrorText(code) + ")";
  return text + ". " + todo;
}

// "What could not be done: why. What to do." A lock held by another program
// is its own error, so that callers can name it.
[[noreturn]] void EngineError(int rc, const String& what, sqlite3* db) {
  const String msg = what + ": " + EngineReason(rc, db);
  if (IsLockCode(rc)) throw EDatabaseLocked(msg);
  throw EDatabaseError(msg);
}

String FileName(const String& path) { return fs::path(path).filename().string(); }

// Splits at ';', trims the parts and drops blank ones, so "A; B;" gives A and B. FindKey relies on
// this when it ends its list with a ';'. The last part has no ';' after it: its end is set to the
// size of the text, which puts start past the end and stops the loop.
std::vector<String> SplitNames(const String& names) {
  std::vector<String> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == String::npos) end = names.size();
    String n = Trim(names.substr(start, end - start));
    if (!n.empty()) out.push_back(n);
    start = end + 1;
  }
  return out;
}

// Counts the characters of a UTF-8 text by leaving out continuation bytes (10xxxxxx): "å" is two
// bytes but counts as one. Convert measures a text against the field size with this.
size_t CodePoints(const String& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Names cannot be bound as statement parameters, so they are written into the SQL in double
// quotes, with a quote inside the name doubled: a"b becomes "a""b".
String Quote(const String& id) {
  String r = "\"";
  for (char c : id) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// SQLite passes lengths and no terminating zero, so the texts are built from pointer and size.
// CompareValues uses the same AnsiCompareText when case is ignored, which keeps a search in memory
// in step with the order the SQL gives.
int SwedishCollate(void*, int na, const void* a, int nb, const void* b) {
  return AnsiCompareText(String(static_cast<const char*>(a), static_cast<size_t>(na)),
                         String(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

// Collations belong to one connection: a statement with COLLATE SWEDISH fails to prepare on a
// connection where this has not been run.
void RegisterCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "SWEDISH", SQLITE_UTF8, nullptr, SwedishCollate, nullptr);
}

// ParseColumn reads these names back from the file, so the two must be changed together. "INTEGER"
// is kept for the row number, since SQLite makes a column an alias of the rowid when it is
// declared INTEGER PRIMARY KEY; a common integer is therefore written as LONGINT.
String TypeName(const TFieldDef& d) {
  switch (d.DataType) {
    case ftAutoInc: return "INTEGER";
    // A type name with "CHAR" in it gives the column text affinity, so a text
    // that looks like a number ("007", "1.10") is stored as it was typed.
    case ftString: return Format("VARCHAR(%d)", d.Size);
    case ftSmallint: return "SMALLINT";
    case ftInteger: return "LONGINT";
    case ftFloat: return "FLOAT";
    case ftCurrency: return "CURRENCY";
    case ftTime: return "TIME";
    case ftBoolean: return "LOGICAL";
    default: return "TEXT";
  }
}

// Turns a declared column type into a field definition, whatever its letter case. INTEGER is a row
// number when it is the primary key and else a plain integer. A type not known here, or none at
// all, is read as a text of 255 characters.
TFieldDef ParseColumn(const String& name, const String& declared, bool notNull, bool pk) {
  TFieldDef d;
  d.Name = name;
  d.Required = notNull;
  String t = UpperCase(declared);
  if (t == "INTEGER") d.DataType = pk ? ftAutoInc : ftInteger;
  else if (t == "LONGINT") d.DataType = ftInteger;
  else if (t == "SMALLINT") d.DataType = ftSmallint;
  else if (t == "FLOAT") d.DataType = ftFloat;
  else if (t == "CURRENCY") d.DataType = ftCurrency;
  else if (t == "TIME") d.DataType = ftTime;
  else if (t == "LOGICAL") d.DataType = ftBoolean;
  else if (t.rfind("VARCHAR(", 0) == 0) {
    d.DataType = ftString;
    // Takes what stands between "VARCHAR(" (8 characters) and the closing parenthesis:
    // "VARCHAR(30)" is 11 long, so substr(8, 2) gives "30".
    d.Size = StrToIntDef(t.substr(8, t.size() - 9), 255);
  } else if (t.rfind("ALPHA(", 0) == 0) {  // the older type name, numeric affinity
    d.DataType = ftString;
    d.Size = StrToIntDef(t.substr(6, t.size() - 7), 255);
  } else {
    d.DataType = ftString;
    d.Size = 255;
  }
  return d;
}

bool IsIntegerType(TFieldType t) {
  return t == ftAutoInc || t == ftSmallint || t == ftInteger || t == ftBoolean;
}

// "h", "h:m" or "h:m:s" (a blank or mask-only text is null).
Variant ParseTime(const String& text) {
  // Spaces and underscores go first, so "12:3_" reads as 12:3. A part left empty beside filled
  // ones is still refused: "12:30:__" becomes "12:30:", whose last part is empty.
  String t;
  for (char c : text)
    if (c != ' ' && c != '_') t += c;
  if (t.empty() || t.find_first_not_of(':') == String::npos) return Variant();
  int parts[3] = {0, 0, 0};
  int n = 0;
  String cur;
  // Ends one part of the time. It refuses an empty part, a fourth part and anything but digits, so
  // a sign or a decimal is no time.
  auto flush = [&] {
    if (cur.empty() || n >= 3 || cur.find_first_not_of("0123456789") != String::npos)
      throw EConvertError("'" + text + "' är inte en giltig tid");
    // More digits than any part needs reads as too many hours, refused by the field.
    parts[n++] = cur.size() > 6 ? 999999 : std::stoi(cur);
    cur.clear();
  };
  for (char c : t) {
    if (c == ':') flush();
    else cur += c;
  }
  // The last part has no colon after it and is ended here.
  flush();
  // Hours are not limited here: "25:00" gives 90000000 ms, which TField::Convert then refuses with
  // an error that names the field and its range.
  if (parts[1] > 59 || parts[2] > 59) throw EConvertError("'" + text + "' är inte en giltig tid");
  return Variant((parts[0] * 3600LL + parts[1] * 60LL + parts[2]) * 1000LL);
}

// Writes milliseconds by a pattern of hh, nn, ss, zzz, h, n and s; other characters are copied.
// With "h:nn:ss.zzz", 3723004 gives "1:02:03.004". Hours do not wrap at 24, so Convert can show a
// refused time as 25:00:00.
String FormatTime(long long ms, const String& format) {
  long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
  String fmt = format.empty() ? "hh:nn:ss" : format;
  String out;
  // Longer marks are tried before shorter ones, or "hh" would be read as two single "h" and lose
  // its leading zero.
  for (size_t i = 0; i < fmt.size();) {
    auto at = [&](const char* tok) { return fmt.compare(i, std::strlen(tok), tok) == 0; };
    if (at("hh")) { out += Format("%02lld", h); i += 2; }
    else if (at("nn")) { out += Format("%02lld", m); i += 2; }
    else if (at("ss")) { out += Format("%02lld", s); i += 2; }
    else if (at("zzz")) { out += Format("%03lld", z); i += 3; }
    else if (at("h")) { out += Format("%lld", h); i += 1; }
    else if (at("n")) { out += Format("%lld", m); i += 1; }
    else if (at("s")) { out += Format("%lld", s); i += 1; }
    else out += fmt[i++];
  }
  return out;
}

// An amount is a whole number of ten-thousandths: 125000 is written "12.5" and 120000 is written
// "12". The sign is a '.', which ParseCurrency reads back.
String FormatCurrency(Currency c) {
  bool neg = c < 0;
  // Negated as an unsigned number, since the lowest long long has no positive counterpart and
  // negating it directly would overflow.
  unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
  String r = Format("%s%llu", neg ? "-" : "", a / CurrencyScale);
  unsigned long long frac = a % CurrencyScale;
  if (frac) {
    // Padded to four digits before the zeros at the end are cut: a fraction of 500 is "0500" and
    // then "05", so the amount reads .05 and not .5.
    String f = Format("%04llu", frac);
    while (!f.empty() && f.back() == '0') f.pop_back();
    r += "." + f;
  }
  return r;
}

// The digits an amount holds before and after its decimal sign.
constexpr size_t CurrencyWholeDigits = 14, CurrencyDecimals = 4;

// An amount; `huge` when it is written rightly but has more digits than an
// amount holds (nothing is returned then).
Currency ParseCurrency(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  // Both comma and point are taken as the decimal sign.
  for (char& c : t)
    if (c == ',') c = '.';
  bool neg = !t.empty() && t[0] == '-';
  if (neg || (!t.empty() && t[0] == '+')) t = t.substr(1);
  size_t dot = t.find('.');
  String whole = t.substr(0, dot), frac = dot == String::npos ? "" : t.substr(dot + 1);
  // A second decimal sign ends up in the fraction ("1.2.3" splits into "1" and "2.3") and is
  // refused there as no digit. One side may be empty, so ",5" and "5," are amounts, but a lone
  // sign or point is not.
  if ((whole.empty() && frac.empty()) || whole.find_first_not_of("0123456789") != String::npos ||
      frac.find_first_not_of("0123456789") != String::npos)
    throw EConvertError("'" + text + "' är inte ett giltigt belopp");
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // Counted after needless zeros are cut, so "1,50000" fits. "1,23456" is reported as huge too: a
  // fifth decimal is refused, not rounded away.
  if (frac.size() > CurrencyDecimals || whole.size() > CurrencyWholeDigits) {
    huge = true;
    return 0;
  }
  while (frac.size() < 4) frac += '0';
  // With the fraction filled out to four digits, "-12,5" is 12 * 10000 + 5000 = 125000, then
  // negated. At most 14 + 4 digits have come this far, so the sum fits in a long long.
  Currency v = (whole.empty() ? 0 : std::stoll(whole)) * CurrencyScale + std::stoll(frac);
  return neg ? -v : v;
}

// A number as stored text: 15 significant digits and a '.', whatever the
// settings (Format writes their separator).
String StoredNumber(double v) {
  // The longest result, such as "-1.23456789012345e-308", has 22 characters, so the buffer is
  // large enough. to_chars writes no terminating zero; the length comes from the pointer it
  // returns.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return String(buf, r.ptr);
}

// A decimal number; `huge` when it is written rightly but lies beyond what
// a float holds (nothing is returned then). "inf" and "nan" are no numbers.
double ReadFloat(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  for (char& c : t)
    if (c == ',') c = '.';
  // Checked before strtod, which would also accept hexadecimal numbers and words for infinity.
  if (!t.empty() && t.find_first_not_of("0123456789+-.eE") == String::npos) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must have been read: "1-2" passes the character test but strtod stops after
    // "1", so it is refused.
    if (end == t.c_str() + t.size() && end != t.c_str()) {
      // ERANGE is also set for a number too close to zero, so overflow is told apart by its
      // infinite result. "1e400" is huge, while "1e-400" is accepted as zero or nearly zero.
      if (errno == ERANGE && std::fabs(v) == HUGE_VAL) {
        huge = true;
        return 0;
      }
      if (std::isfinite(v)) return v;
    }
  }
  throw EConvertError("'" + text + "' är inte ett giltigt decimaltal");
}

// For callers that have no field to name in an error: a number out of range is reported like any
// other invalid number.
double ParseFloat(const String& text) {
  bool huge = false;
  double v = ReadFloat(text, huge);
  if (huge) throw EConvertError("'" + text + "' är inte ett giltigt decimaltal");
  return v;
}

// A whole number; `huge` when it is written rightly but has more digits than
// any integer holds (nothing is returned then).
long long ReadInteger(const String& text, bool& huge) {
  huge = false;
  String t = Trim(text);
  // The sign is skipped in the digit test only. A lone "-" leaves nothing after it and is refused.
  size_t from = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (from < t.size() && t.find_first_not_of("0123456789", from) == String::npos) {
    long long v = 0;
    // from_chars takes a minus sign but no plus.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto r = std::from_chars(first, t.data() + t.size(), v);
    // Digits were checked above, so this means size alone: "99999999999999999999" is rightly
    // written but beyond a long long. The caller turns it into an error with the field's range.
    if (r.ec == std::errc::result_out_of_range) {
      huge = true;
      return 0;
    }
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  }
  throw EConvertError("'" + text + "' är inte ett giltigt heltal");
}

// Unlike ReadInteger, this does not tell a number that is too large from one that is wrongly
// written. The exceptions of stoll end in the same error as text left over after the number, such
// as "12a".
long long ParseInteger(const String& text) {
  String t = Trim(text);
  try {
    size_t used = 0;
    long long v = std::stoll(t, &used);
    if (used == t.size()) return v;
  } catch (const std::exception&) {
  }
  throw EConvertError("'" + text + "' är inte ett giltigt heltal");
}

// Order of two stored values as an index orders them.
int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive) {
  // Null sorts before every value and equals another null, which is also where SQLite puts nulls
  // in an ascending order.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  // One text is enough to make it a comparison of texts: 10 against "9" gives -1, since "1" comes
  // before "9". Callers convert a value to the field's type first when they want numbers compared.
  if (a.IsString() || b.IsString()) {
    String sa = a.AsString(), sb = b.AsString();
    if (caseInsensitive) return AnsiCompareText(sa, sb);
    return sa < sb ? -1 : (sa == sb ? 0 : 1);
  }
  double x = a.AsFloat(), y = b.AsFloat();
  // Two integers are compared as integers, because a double is exact only up to 2^53 and could
  // make neighbouring large values equal.
  if (a.IsInteger() && b.IsInteger()) return a.AsInteger() < b.AsInteger() ? -1 : (a == b ? 0 : 1);
  return x < y ? -1 : (x == y ? 0 : 1);
}

}  // namespace dbimpl

using namespace dbimpl;

// ---------------------------------------------------------------- Variant

long long Variant::AsInteger() const {
  // A null reads as 0 and a fraction is rounded away from zero at the half (2.5 gives 3). Text
  // that is no integer throws EConvertError.
  if (auto p = std::get_if<long long>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) return std::llround(*p);
  if (auto p = std::get_if<String>(&v_)) return ParseInteger(*p);
  return 0;
}

double Variant::AsFloat() const {
  if (auto p = std::get_if<long long>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<String>(&v_)) return ParseFloat(*p);
  return 0;
}

// Null gives an empty text, so a caller that must tell the two apart has to ask IsNull first.
String Variant::AsString() const {
  if (auto p = std::get_if<long long>(&v_)) return IntToStr(*p);
  if (auto p = std::get_if<double>(&v_)) return StoredNumber(*p);
  if (auto p = std::get_if<String>(&v_)) return *p;
  return "";
}

using dbimpl::Connection;

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* dataSet, const String& fieldName, TFieldType type, int size, TFieldKind kind)
    : TComponent(dataSet), dataSet_(dataSet), fieldName_(fieldName), type_(type), size_(size), kind_(kind) {
  // Records are laid out when the table opens, so a new field is refused after that. The exception
  // is defaulting_: AddField remakes the default fields while the table is open and binds the
  // slots again afterwards.
  if (dataSet->Active() && !dataSet->defaulting_) DatabaseError("Fältet '" + fieldName + "' kan inte läggas till i en öppen tabell");
  if (dataSet->FindField(fieldName)) DatabaseError("Fältnamnet '" + fieldName + "' finns redan");
  dataSet->fields_.push_back(this);
  // One field made outside CreateFieldsFromColumns makes the whole set persistent: opening then
  // matches the fields to the columns instead of creating them, and closing keeps them.
  if (!dataSet->defaulting_) dataSet->persistentFields_ = true;
  // The number is given by the table when the row is inserted, see InsertRow.
  if (type == ftAutoInc) ReadOnly = true;
  if (type == ftFloat || type == ftCurrency || IsIntegerType(type)) Alignment = taRightJustify;
}

// The field takes itself out of the data set's list, so the data set must still exist, and a loop
// that deletes fields has to go over a copy of that list.
TField::~TField() {
  auto& f = dataSet_->fields_;
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

int TField::Index() const {
  auto& f = dataSet_->fields_;
  return static_cast<int>(std::find(f.begin(), f.end(), this) - f.begin());
}

int TField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  switch (type_) {
    case ftString: return size_;
    case ftTime: return 10;
    case ftSmallint: return 6;
    default: return 10;
  }
}

Variant TField::Value() const { return dataSet_->GetField(this); }
// Convert runs first and throws for a value the field cannot hold, so the record buffer is
// untouched by a refused value.
void TField::SetValue(const Variant& v) { dataSet_->SetField(this, Convert(v)); }

namespace {

constexpr long long DayMilliseconds = 86400000;

// Refuses a value the field cannot hold, naming the field and what it holds.
[[noreturn]] void NotHeld(const TField* f, const String& value, const String& holds, const String& todo) {
  throw EFieldRangeError(value + " ryms inte i fältet ", f->DisplayLabel(),
                         ": fältet rymmer " + holds + ". " + todo + " och försök igen.");
}

[[noreturn]] void IntegerNotHeld(const TField* f, const String& value) {
  const bool small = f->DataType() == ftSmallint;
  NotHeld(f, "Värdet " + value, small ? "heltal från -32768 till 32767" : "heltal från -2147483648 till 2147483647",
          "Rätta värdet");
}

[[noreturn]] void FloatNotHeld(const TField* f, const String& value) {
  NotHeld(f, "Värdet " + value, "decimaltal från -1,7E308 till 1,7E308", "Rätta värdet");
}

[[noreturn]] void CurrencyNotHeld(const TField* f, const String& value) {
  NotHeld(f, "Beloppet " + value,
          Format("belopp med högst %d siffror före decimaltecknet och %d efter", static_cast<int>(CurrencyWholeDigits),
                 static_cast<int>(CurrencyDecimals)),
          "Rätta beloppet");
}

}  // namespace

// Brings a value to the form the field stores, or throws. Times become milliseconds and amounts
// ten-thousandths, both as integers. SetValue sends every value through here, and the searches use
// it to turn what is looked for into the stored form.
Variant TField::Convert(const Variant& v) const {
  if (v.IsNull()) return v;
  switch (type_) {
    case ftString: {
      String s = v.AsString();
      // An emptied text is stored as null, which is what Post looks for in a field that must be
      // filled in.
      if (s.empty()) return Variant();
      // A size of 0 or less sets no limit. The limit counts characters, not bytes.
      if (size_ > 0 && CodePoints(s) > static_cast<size_t>(size_))
        throw EFieldRangeError("Texten i fältet ", DisplayLabel(),
                               Format(" är för lång: fältet rymmer högst %d tecken. Korta texten och försök igen.", size_));
      return Variant(s);
    }
    case ftAutoInc:
    case ftBoolean:
      return Variant(v.AsInteger());
    case ftSmallint:
    case ftInteger: {
      const long long lo = type_ == ftSmallint ? -32768 : -2147483648LL;
      const long long hi = type_ == ftSmallint ? 32767 : 2147483647LL;
      long long i = 0;
      if (v.IsString()) {
        bool huge = false;
        i = ReadInteger(v.AsString(), huge);
        if (huge) IntegerNotHeld(this, Trim(v.AsString()));
      } else if (v.IsFloat()) {
        const double d = v.AsFloat();
        // Tested before rounding, since llround has no defined result for a value beyond a long
        // long. In a smallint 32767.4 passes and becomes 32767, while 32767.5 is refused. Written
        // as a negated test so that NaN, for which every comparison is false, is refused too.
        if (!(d > lo - 0.5 && d < hi + 0.5)) IntegerNotHeld(this, StoredNumber(d));
        i = std::llround(d);
      } else {
        i = v.AsInteger();
      }
      if (i < lo || i > hi) IntegerNotHeld(this, IntToStr(i));
      return Variant(i);
    }
    case ftFloat: {
      double d = 0;
      if (v.IsString()) {
        bool huge = false;
        d = ReadFloat(v.AsString(), huge);
        if (huge) FloatNotHeld(this, Trim(v.AsString()));
      } else {
        d = v.AsFloat();
        if (!std::isfinite(d)) FloatNotHeld(this, StoredNumber(d));
      }
      return Variant(d);
    }
    case ftCurrency: {
      // That is 999999999999999999, or 99999999999999.9999 as an amount: the same limit as the
      // digit counts in ParseCurrency, and within a long long.
      static constexpr long long most = 100000000000000LL * CurrencyScale - 1;  // 14 digits, 4 decimals
      // A text is an amount, but a number is already in ten-thousandths: "5" is stored as 50000
      // and the integer 5 as 5. Code that has an amount as a number must go through SetAsFloat or
      // SetAsInteger, which scale it.
      if (v.IsString()) {
        bool huge = false;
        Currency c = ParseCurrency(v.AsString(), huge);
        if (huge) CurrencyNotHeld(this, Trim(v.AsString()));
        return Variant(static_cast<long long>(c));
      }
      // A float is tested before AsInteger rounds it, for the same reason as with integers; NaN is
      // refused here as well.
      if (v.IsFloat() && !(std::fabs(v.AsFloat()) <= static_cast<double>(most)))
        CurrencyNotHeld(this, StoredNumber(v.AsFloat() / CurrencyScale));
      long long c = v.AsInteger();
      if (c < -most || c > most) CurrencyNotHeld(this, FormatCurrency(c));
      return Variant(c);
    }
    case ftTime: {
      const Variant t = v.IsString() ? ParseTime(v.AsString()) : v;
      if (t.IsNull()) return t;
      const long long ms = t.AsInteger();
      // The end of the day is not included, so 24:00:00 is refused. A negative value is shown as
      // plain milliseconds, since FormatTime would put a sign on its parts separately.
      if (ms < 0 || ms >= DayMilliseconds)
        NotHeld(this, "Tiden " + (ms < 0 ? IntToStr(ms) + " ms" : FormatTime(ms, "hh:nn:ss")),
                "tider från 00:00:00 till 23:59:59", "Rätta tiden");
      return Variant(ms);
    }
    default: return v;
  }
}

// The text that SetAsString reads back: times as hh:nn:ss, amounts with a '.', booleans as True or
// False. Milliseconds of a time are lost on the way.
String TField::AsString() const {
  Variant v = Value();
  if (v.IsNull()) return "";
  switch (type_) {
    case ftTime: return FormatTime(v.AsInteger(), "hh:nn:ss");
    case ftCurrency: return FormatCurrency(v.AsInteger());
    case ftBoolean: return v.AsInteger() ? "True" : "False";
    default: return v.AsString();
  }
}

// A blank text means null for numbers. Texts and times go on untrimmed: Convert makes an empty one
// null, and ParseTime does the same for a blank time. For a boolean, anything but "True" or "1" is
// false, an empty text included.
void TField::SetAsString(const String& s) {
  switch (type_) {
    case ftString:
    case ftTime: SetValue(Variant(s)); return;
    case ftCurrency:
    case ftFloat:
    case ftSmallint:
    case ftInteger: SetValue(Trim(s).empty() ? Variant() : Variant(s)); return;
    case ftBoolean: SetValue(Variant(SameText(s, "True") || s == "1" ? 1 : 0)); return;
    default: SetValue(Trim(s).empty() ? Variant() : Variant(ParseInteger(s))); return;
  }
}

// For an amount this gives whole units, rounded: 25000 (2.5) gives 3. Value gives the stored
// ten-thousandths.
long long TField::AsInteger() const {
  Variant v = Value();
  if (type_ == ftCurrency) return std::llround(static_cast<double>(v.AsInteger()) / CurrencyScale);
  return v.AsInteger();
}
namespace {
// Ten-thousandths of an amount, as a float where they pass what an integer
// holds: the field refuses such an amount.
Variant CurrencyUnits(double amount) {
  // 9e18 lies just below the limit of a long long (about 9.22e18), so llround is defined for what
  // passes. NaN and infinity fail the test and go on as floats, which Convert refuses.
  const double units = amount * CurrencyScale;
  if (std::fabs(units) < 9e18) return Variant(static_cast<long long>(std::llround(units)));
  return Variant(units);
}
}  // namespace

void TField::SetAsInteger(long long v) {
  // 900000000000000 * 10000 is 9e18, the most that can be scaled without overflow. A larger amount
  // goes on as a float, and Convert refuses it with the field's own error.
  if (type_ == ftCurrency)
    SetValue(v > -900000000000000LL && v < 900000000000000LL ? Variant(v * CurrencyScale)
                                                               : CurrencyUnits(static_cast<double>(v)));
  else if (type_ == ftString) SetValue(Variant(IntToStr(v)));
  else SetValue(Variant(v));
}

// An amount is given in whole units and a time as a part of a day, so 12:00 is 0.5. Other types
// give the stored value.
double TField::AsFloat() const {
  Variant v = Value();
  if (type_ == ftCurrency) return static_cast<double>(v.AsInteger()) / CurrencyScale;
  if (type_ == ftTime) return static_cast<double>(v.AsInteger()) / 86400000.0;
  return v.AsFloat();
}
void TField::SetAsFloat(double v) {
  if (type_ == ftCurrency) SetValue(CurrencyUnits(v));
  else if (type_ == ftTime) SetAsDateTime(v);
  else if (type_ == ftString) SetValue(Variant(StoredNumber(v)));
  else SetValue(Variant(v));
}

TDateTime TField::AsDateTime() const {
  Variant v = Value();
  if (type_ == ftTime) return static_cast<double>(v.AsInteger()) / 86400000.0;
  return v.AsFloat();
}
void TField::SetAsDateTime(TDateTime t) {
  if (type_ != ftTime) {
    SetValue(Variant(t));
    return;
  }
  // Drops the date and keeps the time of day. floor and not truncation, so that a value below zero
  // also gives a part from 0 up to 1: -0.25 gives 0.75, which is 18:00.
  double frac = t - std::floor(t);
  // A time within half a millisecond of midnight rounds to 86400000, which the field would refuse;
  // the remainder makes it 00:00:00.
  SetValue(Variant(static_cast<long long>(std::llround(frac * 86400000.0)) % 86400000LL));
}

Currency TField::AsCurrency() const {
  Variant v = Value();
  if (type_ == ftCurrency) return v.AsInteger();
  return std::llround(v.AsFloat() * CurrencyScale);
}
// The argument is in ten-thousandths. A currency field takes it as it is, while other types get
// the amount it stands for: 125000 becomes 12.5.
void TField::SetAsCurrency(Currency c) {
  if (type_ == ftCurrency) SetValue(Variant(static_cast<long long>(c)));
  else SetAsFloat(static_cast<double>(c) / CurrencyScale);
}

String TField::DisplayText() const {
  Variant v = Value();
  if (v.IsNull()) return "";
  if (!DisplayFormat.empty()) {
    if (type_ == ftTime) return FormatTime(v.AsInteger(), DisplayFormat);
    // The pattern is given one double, so it must hold one conversion for a floating number, such
    // as "%.2f". On other types a DisplayFormat has no effect, apart from times, which have
    // patterns of their own.
    if (DisplayFormat.find('%') != String::npos && (type_ == ftFloat || type_ == ftCurrency))
      return Format(DisplayFormat.c_str(), AsFloat());
  }
  return AsString();
}

// ---------------------------------------------------------------- data links

TDataLink::~TDataLink() { SetDataSource(nullptr); }

// Keeps both sides in step: the link's pointer and the source's list of links. ActiveChanged is
// called for a null source too, so a link learns that it has lost its data. When the destructor
// calls this, a subclass's ActiveChanged no longer runs; a subclass that needs the call must be
// detached earlier.
void TDataLink::SetDataSource(TDataSource* s) {
  if (s == source_) return;
  if (source_) {
    auto& l = source_->links_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
  source_ = s;
  if (source_) source_->links_.push_back(this);
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }
bool TDataLink::Active() const { return DataSet() && DataSet()->Active(); }

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaching takes the link out of links_, so the loop goes over a copy.
TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
}

// The source registers twice with the data set: in its list of sources, to get its events, and for
// free notification, to learn that it is destroyed. Both are undone before another data set is
// taken, and the links are told last, when everything points to the new one.
void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) {
    auto& s = dataSet_->sources_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = ds;
  if (dataSet_) {
    dataSet_->sources_.push_back(this);
    FreeNotification(dataSet_);
  }
  DataEvent(deActiveChange, nullptr);
}

TDataSetState TDataSource::State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

void TDataSource::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  // The data set is already on its way out, so the pointer is just dropped, without reaching into
  // its list of sources as SetDataSet does.
  if (op == opRemove && c == dataSet_) {
    dataSet_ = nullptr;
    DataEvent(deActiveChange, nullptr);
  }
}

void TDataSource::DataEvent(TDataEvent e, TField* f) {
  // A disabled source still passes on opening and closing, so its links do not go on using a
  // closed table.
  if (!Enabled && e != deActiveChange) return;
  for (TDataLink* l : std::vector<TDataLink*>(links_)) {
    // A link called earlier in the loop may have removed or destroyed this one. The loop runs over
    // a copy, so the live list tells whether the pointer can still be used.
    if (std::find(links_.begin(), links_.end(), l) == links_.end()) continue;
    switch (e) {
      case deActiveChange: l->ActiveChanged(); break;
      case deDataSetChange: l->DataSetChanged(); break;
      case deDataSetScroll: l->DataSetScrolled(); break;
      case deFieldChange:
      case deRecordChange: l->RecordChanged(f); break;
      case deUpdateState: l->EditingChanged(); break;
      case deUpdateRecord: l->UpdateData(); break;
    }
  }
  if (e == deUpdateState || e == deActiveChange) {
    if (OnStateChange) OnStateChange(this);
  }
  // Opening and closing run both handlers, OnStateChange first. The field is handed on for a
  // change of one field; for other events it is null.
  if (e != deUpdateState && e != deUpdateRecord && OnDataChange) OnDataChange(this, e == deFieldChange ? f : nullptr);
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// The sources are detached first, while the fields still exist, and each one removes itself from
// sources_, hence the copy.
TDataSet::~TDataSet() {
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
  // The fields are owned components, but they reach into this object as they go.
  for (TField* f : std::vector<TField*>(fields_)) delete f;
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError("Åtgärden kan inte utföras på en stängd tabell");
}

TField* TDataSet::FindField(const String& name) const {
  for (TField* f : fields_)
    if (SameText(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
  if (TField* f = FindField(name)) return f;
  DatabaseError("Fältet '" + name + "' finns inte");
}

// Keeps the order of the names, which callers rely on to pair fields with values by position. An
// unknown name throws.
std::vector<TField*> TDataSet::FieldList(const String& names) const {
  std::vector<TField*> out;
  for (const String& n : SplitNames(names)) out.push_back(FieldByName(n));
  return out;
}

// Fields made from the file's columns live as long as the table is open; persistent fields are
// left alone. Each destructor edits fields_, so the loop needs a copy.
void TDataSet::DestroyDefaultFields() {
  if (persistentFields_) return;
  for (TField* f : std::vector<TField*>(fields_)) delete f;
  fields_.clear();
}

// Lays out a record: the stored columns take slots 0 to dataSlots_ - 1 and the calculated and
// lookup fields follow. With 5 columns and 2 such fields these get slots 5 and 6, and a record has
// 7 values. The data fields must have their slots already, from CreateFieldsFromColumns. The
// buffers are emptied, so the current row has to be loaded afterwards.
void TDataSet::BindSlots() {
  int next = dataSlots_;
  for (TField* f : fields_)
    if (f->kind_ != fkData) f->slot_ = next++;
  buf_.assign(static_cast<size_t>(next), Variant());
  old_ = buf_;
  changed_.assign(static_cast<size_t>(next), false);
}

// The order matters: InternalOpen supplies columns and fields, BindSlots needs them to size the
// buffers, and Resync needs the buffers and an active state, since filters and calculations read
// fields while the rows are listed.
void TDataSet::Open() {
  if (Active()) return;
  InternalOpen();
  state_ = dsBrowse;
  BindSlots();
  cur_ = 0;
  Resync(0, false);
  // Set after Resync, which clears both flags when there are rows.
  bof_ = true;
  eof_ = rows_.empty();
  DataEvent(deActiveChange);
  if (AfterOpen) AfterOpen(this);
  DoScroll();
}

void TDataSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(this);
  // The state changes before the storage is let go, so a field read from here on gives null
  // instead of reaching for a table that is closing. An edit in progress is not posted by Close.
  state_ = dsInactive;
  rows_.clear();
  InternalClose();
  DestroyDefaultFields();
  bof_ = eof_ = true;
  DataEvent(deActiveChange);
}

// While controls are disabled, changes of rows or position are noted in pendingChange_ and sent as
// one event by EnableControls; changes of state or of a single field are dropped. Two events pass
// anyway: opening and closing, and deUpdateRecord, without which Post would miss what is typed in
// the controls.
void TDataSet::DataEvent(TDataEvent e, TField* f) {
  if (disableCount_ > 0 && e != deUpdateRecord) {
    if (e != deUpdateState && e != deFieldChange) pendingChange_ = true;
    if (e != deActiveChange) return;
  }
  for (TDataSource* s : std::vector<TDataSource*>(sources_))
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->DataEvent(e, f);
}

std::vector<String> TDataSet::RowTexts(int index, const std::vector<TField*>& fields) {
  std::vector<String> out;
  if (state_ == dsInactive || index < 0 || index >= RecordCount()) return out;
  // The current row is shown from the buffer, so unsaved changes are seen. During an insert the
  // buffer holds a new row that is not in rows_ yet, so the listed row is read from storage
  // instead.
  if (index == cur_ && state_ != dsInsert) {
    for (TField* f : fields) out.push_back(f->DisplayText());
    return out;
  }
  Record r(changed_.size());
  if (!FetchRow(GetRowId(index), r)) return out;
  r.resize(changed_.size());
  CalculateFields(r);
  // Puts active_ back even if a field's text throws. It is declared after r and so runs before r
  // is destroyed, which keeps active_ from pointing at a dead record.
  struct Restore {
    TDataSet* ds;
    Record* active;
    ~Restore() { ds->active_ = active; }
  } restore{this, active_};
  // Fields read through active_, so pointing it at r for a moment makes them show that row without
  // moving the cursor or sending events.
  active_ = &r;
  for (TField* f : fields) out.push_back(f->DisplayText());
  return out;
}

void TDataSet::DisableControls() { ++disableCount_; }

// Calls nest: the last of as many calls as DisableControls had brings the controls back, and one
// too many is ignored.
void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  // Postponed calculations are done before the event goes out, so the controls read finished
  // values.
  if (--disableCount_ == 0 && calcPending_ && state_ != dsInactive) {
    calcPending_ = false;
    CalculateFields(buf_);
  }
  if (disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(deDataSetChange);
  }
}

namespace {
// The record a filter is looking at whose calculated and lookup fields are
// not worked out yet: a filter that reads data fields alone does no lookups.
thread_local const Record* uncalculatedFilterRecord = nullptr;
}  // namespace

const Variant& TDataSet::GetField(const TField* f) const {
  static const Variant null;
  // A closed table, a field without a slot and a record that is too short all read as null and not
  // as an error.
  if (state_ == dsInactive || f->slot_ < 0 || static_cast<size_t>(f->slot_) >= active_->size()) return null;
  // Calculation put off by CalculateOrDefer is done at the first read of a field that needs it.
  // The flag is cleared first, because the calculation itself may read such fields and would
  // otherwise start over.
  if (calcPending_ && f->kind_ != fkData && active_ == &buf_) {
    calcPending_ = false;
    auto* self = const_cast<TDataSet*>(this);
    self->CalculateFields(self->buf_);
  }
  // The same for the record a filter is looking at: the mark is taken away first, then the record
  // is worked out once.
  if (f->kind_ != fkData && active_ == uncalculatedFilterRecord) {
    uncalculatedFilterRecord = nullptr;
    const_cast<TDataSet*>(this)->CalculateFields(*active_);
  }
  return (*active_)[static_cast<size_t>(f->slot_)];
}

void TDataSet::SetField(TField* f, const Variant& v) {
  CheckActive();
  auto slot = static_cast<size_t>(f->slot_);
  if (f->kind_ != fkData) {
    // During OnCalcFields the value goes straight into the record being calculated, which need not
    // be the current one. Nothing is marked as changed and no event is sent.
    if (state_ == dsCalcFields) {
      (*active_)[slot] = v;
      return;
    }
    if (f->kind_ == fkCalculated || f->ReadOnly || (state_ != dsEdit && state_ != dsInsert))
      DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
    // A lookup field given a result value sets its key fields.
    TDataSet* src = f->LookupDataSet;
    if (!src || !src->Active()) DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
    auto keys = FieldList(f->KeyFields);
    auto srcKeys = src->FieldList(f->LookupKeyFields);
    TField* result = src->FieldByName(f->LookupResultField);
    Record r;
    bool found = false;
    // Goes through the rows the source's query gives, not its filtered list, so a filter on the
    // source does not hide a row. The first row whose result equals the value is used.
    for (long long id : src->QueryRows()) {
      if (!src->FetchRow(id, r)) continue;
      r.resize(src->buf_.size());
      src->CalculateFields(r);
      if (CompareValues(r[static_cast<size_t>(result->slot_)], v, false) == 0 && !v.IsNull()) {
        found = true;
        break;
      }
    }
    // Setting the keys as ordinary fields marks them as changed and recalculates, and that is how
    // the lookup field gets its new value. With no match, or for a null value, the keys become
    // null.
    for (size_t i = 0; i < keys.size(); ++i)
      keys[i]->SetValue(found ? r[static_cast<size_t>(srcKeys[i]->slot_)] : Variant());
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Tabellen är inte i läge för ändring eller ny rad");
  if (f->ReadOnly) DatabaseError("Fältet '" + f->FieldName() + "' kan inte ändras");
  buf_[slot] = v;
  // UpdateRow writes the marked columns, and CheckBrowseMode uses modified_ to choose between Post
  // and Cancel. Writing the value a field already has counts as a change.
  changed_[slot] = true;
  modified_ = true;
  // Calculated fields are brought up to date before OnChange runs, so the handler can read them.
  // The event comes last, when the handler's own changes are in place.
  CalculateOrDefer();
  if (f->OnChange) f->OnChange(f);
  DataEvent(deFieldChange, f);
}

// Works out the lookup and calculated slots of any record, current or not. They are set to null
// first, so a lookup that finds nothing leaves no value from an earlier row.
void TDataSet::CalculateFields(Record& r) {
  bool any = false;
  for (TField* f : fields_)
    if (f->kind_ != fkData) {
      r[static_cast<size_t>(f->slot_)] = Variant();
      any = true;
    }
  // Tables whose lookups lead back to each other would recurse without end. After five nested runs
  // on the same data set, a further one leaves the fields null.
  if (!any || calcDepth_ > 4) return;
  ++calcDepth_;
  // Puts state, active record and depth back however the method ends, also when OnCalcFields
  // throws.
  struct Restore {
    TDataSet* ds;
    TDataSetState state;
    Record* active;
    ~Restore() {
      ds->state_ = state;
      ds->active_ = active;
      --ds->calcDepth_;
    }
  } restore{this, state_, active_};
  // Rows already read for this record, by source and key.
  std::map<std::pair<TDataSet*, String>, Record> seen;
  for (TField* f : fields_) {
    if (f->kind_ != fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active()) continue;
    TDataSet* src = f->LookupDataSet;
    std::vector<Variant> values;
    // The cache key is the key field names followed by the values, with \x1f before each value so
    // that "1","23" and "12","3" differ. The names are part of it because two lookup fields can
    // search the same source by different keys.
    String key = f->LookupKeyFields;
    bool nullKey = false;
    for (TField* k : FieldList(f->KeyFields)) {
      values.push_back(r[static_cast<size_t>(k->slot_)]);
      nullKey |= values.back().IsNull();
      key += "\x1f" + values.back().AsString();
    }
    if (nullKey) continue;
    auto it = seen.find({src, key});
    if (it == seen.end()) {
      Record row;
      // A miss is stored as an empty record, so several lookup fields with the same key do not
      // repeat a search that found nothing.
      if (!src->FindRowByKey(src->FieldList(f->LookupKeyFields), values, row)) row.clear();
      else {
        // Gives the source's own calculated fields room and works them out, so the result of a
        // lookup may itself be a lookup or calculated field there.
        row.resize(src->buf_.size());
        src->CalculateFields(row);
      }
      it = seen.emplace(std::make_pair(src, key), std::move(row)).first;
    }
    TField* result = src->FindField(f->LookupResultField);
    if (result && !it->second.empty()) r[static_cast<size_t>(f->slot_)] = it->second[static_cast<size_t>(result->slot_)];
  }
  // Runs after the lookups, so the handler can use their results. With active_ on r, what it reads
  // and writes belongs to this record.
  if (OnCalcFields) {
    state_ = dsCalcFields;
    active_ = &r;
    OnCalcFields(this);
  }
}

// Finds a row without moving the cursor, unlike Lookup. The result is null both when no row
// matches and when the field found is null.
Variant TDataSet::LookupRow(const String& keyFields, const std::vector<Variant>& values, const String& resultField) {
  CheckActive();
  TField* result = FieldByName(resultField);
  Record row;
  if (!FindRowByKey(FieldList(keyFields), values, row)) return Variant();
  row.resize(buf_.size());
  if (result->kind_ != fkData) CalculateFields(row);
  return row[static_cast<size_t>(result->slot_)];
}

// Called whenever the current record is loaded or changed. With controls disabled, a loop through
// many rows costs no lookups unless such a field is read.
void TDataSet::CalculateOrDefer() {
  if (disableCount_ > 0) {
    // Worked out when read (GetField) or when the controls come back.
    for (TField* f : fields_)
      if (f->kind_ != fkData) buf_[static_cast<size_t>(f->slot_)] = Variant();
    calcPending_ = true;
    return;
  }
  calcPending_ = false;
  CalculateFields(buf_);
}

// Reads the row into a record of its own and lets the handler see it through active_, in state
// dsFilter. A row that is gone does not pass; a handler that leaves accept alone lets the row
// through.
bool TDataSet::PassesFilter(long long rowId) {
  if (!filtered_ || !OnFilterRecord) return true;
  Record r;
  if (!FetchRow(rowId, r)) return false;
  r.resize(buf_.size());
  TDataSetState saved = state_;
  Record* savedActive = active_;
  // Saved like the other two because a filter may be tested while another is at work, for instance
  // when a handler makes another table list its rows. All three are put back on an exception as
  // well.
  const Record* savedUncalculated = uncalculatedFilterRecord;
  state_ = dsFilter;
  active_ = &r;
  uncalculatedFilterRecord = &r;
  bool accept = true;
  try {
    OnFilterRecord(this, accept);
  } catch (...) {
    state_ = saved;
    active_ = savedActive;
    uncalculatedFilterRecord = savedUncalculated;
    throw;
  }
  state_ = saved;
  active_ = savedActive;
  uncalculatedFilterRecord = savedUncalculated;
  return accept;
}

// Fills the buffer from storage for the row at cur_, dropping whatever was in it. With no rows
// curRow_ is 0 and all values are null.
void TDataSet::LoadCurrent() {
  std::fill(buf_.begin(), buf_.end(), Variant());
  calcPending_ = false;
  curRow_ = 0;
  if (rows_.empty()) return;
  curRow_ = rows_[static_cast<size_t>(cur_)];
  if (FetchRow(curRow_, buf_)) {
    buf_.resize(changed_.size());
    CalculateOrDefer();
  } else {
    // The row was deleted after it was listed: it stays in rows_ until the next Resync but shows
    // as blank.
    buf_.assign(changed_.size(), Variant());
  }
}

// Lists the rows anew, through the filter, and puts the cursor on keepRowId if that row is still
// there. For 0, or a row that is gone, the cursor keeps its position number. Callers that want to
// be at the beginning set bof_ afterwards, since it is reset here.
void TDataSet::Resync(long long keepRowId, bool notify) {
  std::vector<long long> all = QueryRows();
  rows_.clear();
  rows_.reserve(all.size());
  for (long long id : all)
    if (PassesFilter(id)) rows_.push_back(id);
  if (keepRowId) {
    auto it = std::find(rows_.begin(), rows_.end(), keepRowId);
    if (it != rows_.end()) cur_ = static_cast<int>(it - rows_.begin());
  }
  // If 10 rows became 9 while the cursor was at index 9, it moves to 8. With no rows it stays at
  // 0.
  cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
  bof_ = eof_ = rows_.empty();
  LoadCurrent();
  if (notify) DataEvent(deDataSetChange);
}

// An open edit is posted or cancelled first; the cursor then stays on the same row even if its
// position changes.
void TDataSet::Refresh() {
  CheckBrowseMode();
  Resync(curRow_, true);
}

void TDataSet::SetFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  if (Active()) {
    CheckBrowseMode();
    cur_ = 0;
    Resync(0, true);
    bof_ = true;
    DoScroll();
  }
}

void TDataSet::DoScroll() {
  if (AfterScroll) AfterScroll(this);
}

// Does not check the index and leaves bof_ and eof_ to the caller. On an empty list index 0 is
// allowed, since LoadCurrent then gives a blank record.
void TDataSet::MoveTo(int index, bool scroll) {
  cur_ = index;
  LoadCurrent();
  DataEvent(deDataSetScroll);
  if (scroll) DoScroll();
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(0, true);
  bof_ = true;
  eof_ = rows_.empty();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(std::max(0, RecordCount() - 1), true);
  eof_ = true;
  bof_ = rows_.empty();
}

// eof_ is set by the attempt to go past the last row, not by reaching it. With 3 rows the third
// call sets it while the cursor stays on row 3, so a loop that runs until Eof also handles the
// last row. That call does not run AfterScroll.
void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (cur_ + 1 < RecordCount()) {
    bof_ = eof_ = false;
    MoveTo(cur_ + 1, true);
  } else {
    eof_ = true;
  }
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (cur_ > 0 && !rows_.empty()) {
    bof_ = eof_ = false;
    MoveTo(cur_ - 1, true);
  } else {
    bof_ = true;
  }
}

// Returns how far the cursor really went, negative when moving back. At index 7 of 10 rows,
// MoveBy(5) moves to 8 and 9, the third call to Next sets eof_ and ends the loop, and the result
// is 2.
int TDataSet::MoveBy(int distance) {
  int moved = 0;
  for (; distance > 0 && !Eof(); --distance) {
    int before = cur_;
    Next();
    if (cur_ != before) ++moved;
  }
  for (; distance < 0 && !Bof(); ++distance) {
    int before = cur_;
    Prior();
    if (cur_ != before) --moved;
  }
  return moved;
}

// Asks the linked controls to write what is typed in them to their fields. Outside an edit or
// insert there is nothing to collect.
void TDataSet::UpdateRecord() {
  if (state_ == dsEdit || state_ == dsInsert) DataEvent(deUpdateRecord);
}

// Called before anything that moves the cursor or relists the rows. The controls are asked first,
// because what they write may set modified_. If Post fails its exception goes on to the caller, so
// the move does not happen and the edit stays open.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    UpdateRecord();
    if (modified_) Post();
    else Cancel();
  }
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  // With no row to edit, a new one is begun instead.
  if (rows_.empty()) {
    Insert();
    return;
  }
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeEdit) BeforeEdit(this);
  LoadCurrent();  // another cursor may have changed the row
  // Taken after the reload, so old_ holds the values as stored when the edit began.
  old_ = buf_;
  std::fill(changed_.begin(), changed_.end(), false);
  modified_ = false;
  state_ = dsEdit;
  DataEvent(deUpdateState);
  if (AfterEdit) AfterEdit(this);
}

// The new row exists in the buffer alone and joins rows_ in FinishPost; until then cur_ and
// curRow_ belong to a listed row.
void TDataSet::ApplyInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeInsert) BeforeInsert(this);
  if (append && !rows_.empty()) {
    cur_ = RecordCount() - 1;
    eof_ = true;
  }
  old_ = buf_;
  std::fill(buf_.begin(), buf_.end(), Variant());
  std::fill(changed_.begin(), changed_.end(), false);
  // Set before the start values are filled in, because fields refuse to be written outside edit
  // and insert.
  state_ = dsInsert;
  InitNewRecord();
  CalculateFields(buf_);
  if (OnNewRecord) OnNewRecord(this);
  // Cleared after the start values, so a new row that nobody has touched is cancelled by
  // CheckBrowseMode and not saved. What AfterInsert sets counts as a change.
  modified_ = false;
  DataEvent(deUpdateState);
  if (AfterInsert) AfterInsert(this);
}

void TDataSet::Insert() { ApplyInsert(false); }
void TDataSet::Append() { ApplyInsert(true); }

// Saves the buffer. The controls write their text first, then BeforePost may correct it, and after
// that the required fields are checked.
void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  UpdateRecord();
  if (BeforePost) BeforePost(this);
  if (state_ != dsEdit && state_ != dsInsert) return;  // the handler posted or cancelled
  // The row number is left out of the check: it is empty until InsertRow has got it from the
  // table.
  for (TField* f : fields_)
    if (f->kind_ == fkData && f->Required && f->DataType() != ftAutoInc &&
        buf_[static_cast<size_t>(f->slot_)].IsNull())
      DatabaseError("Fältet '" + f->FieldName() + "' måste ha ett värde. Fyll i det och försök igen.");
  bool inserted = state_ == dsInsert;
  long long id = curRow_;
  // InsertRow also puts the new row number into the buffer. If the write throws, the state is
  // still edit or insert and the buffer is whole, so the values can be corrected and posted again.
  // An edit with no marked field writes nothing but is finished the same way.
  if (inserted) id = InsertRow(buf_);
  else if (std::find(changed_.begin(), changed_.end(), true) != changed_.end()) UpdateRow(curRow_, buf_, changed_);
  FinishPost(id, inserted, changed_);
}

void TDataSet::FinishPost(long long rowId, bool inserted, const std::vector<bool>& changed) {
  state_ = dsBrowse;
  modified_ = false;
  // A new row that belongs last is added to the list without listing all rows again. If it fails
  // the filter it is saved but not listed, and the cursor shows the row it was on before.
  if (inserted && AppendsInOrder()) {
    if (PassesFilter(rowId)) {
      rows_.push_back(rowId);
      cur_ = RecordCount() - 1;
      bof_ = eof_ = false;
    }
    LoadCurrent();
  } else if (inserted || OrderChanged(changed)) {
    // The row can have landed anywhere in the order, so the list is built again and the cursor
    // follows the row by its id.
    Resync(rowId, false);
  } else if (!PassesFilter(rowId)) {
    // The row left the filter: the cursor is on the next one.
    rows_.erase(rows_.begin() + cur_);
    cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
    if (rows_.empty()) bof_ = eof_ = true;
    LoadCurrent();
  } else {
    LoadCurrent();
  }
  // Post passes changed_ itself as the argument, so it must not be cleared before OrderChanged has
  // looked at it.
  std::fill(changed_.begin(), changed_.end(), false);
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (BeforeCancel) BeforeCancel(this);
  state_ = dsBrowse;
  modified_ = false;
  std::fill(changed_.begin(), changed_.end(), false);
  // Reading the row from storage is what undoes the edit.
  LoadCurrent();
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  if (AfterCancel) AfterCancel(this);
}

void TDataSet::Delete() {
  CheckActive();
  // A row being inserted is not stored yet, so deleting it means dropping the buffer.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (rows_.empty()) DatabaseError("Åtgärden kan inte utföras på en tom tabell");
  if (ReadOnlyTable()) DatabaseError("Tabellen är skrivskyddad och kan inte ändras");
  if (BeforeDelete) BeforeDelete(this);
  // Storage goes first: if this throws, the list and cursor are as they were. An edit in progress
  // on the row is dropped with it.
  DeleteRow(curRow_);
  state_ = dsBrowse;
  modified_ = false;
  // The cursor keeps its index and so comes to the row after the deleted one, or to the new last
  // row.
  rows_.erase(rows_.begin() + cur_);
  cur_ = std::clamp(cur_, 0, std::max(0, RecordCount() - 1));
  bof_ = eof_ = rows_.empty();
  LoadCurrent();
  DataEvent(deDataSetChange);
  if (AfterDelete) AfterDelete(this);
  DoScroll();
}

// Holds the row id and not the position, so it stays right when the rows are sorted or listed
// again.
TBookmark TDataSet::GetBookmark() const { return TBookmark{curRow_, Active() && !rows_.empty()}; }

bool TDataSet::BookmarkValid(const TBookmark& b) const {
  return b.Valid && std::find(rows_.begin(), rows_.end(), b.RowId) != rows_.end();
}

void TDataSet::GotoBookmark(const TBookmark& b) {
  CheckActive();
  CheckBrowseMode();
  // Looked up after CheckBrowseMode, since posting can rebuild or shorten rows_. A row that no
  // longer passes the filter is missing here and gives the error.
  auto it = std::find(rows_.begin(), rows_.end(), b.RowId);
  if (!b.Valid || it == rows_.end()) DatabaseError("Raden finns inte");
  bof_ = eof_ = false;
  MoveTo(static_cast<int>(it - rows_.begin()), true);
}

// Moves to the first row in the current order that matches all values. If none does, the cursor
// stays, though an open edit has been posted or cancelled by then.
bool TDataSet::Locate(const String& keyFields, const std::vector<Variant>& values, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  auto keys = FieldList(keyFields);
  if (keys.size() != values.size()) DatabaseError("Sökningen behöver ett värde för varje fält");
  std::vector<Variant> wanted;
  // Text for a field that is no text is brought to its stored form, so "12,5" finds an amount
  // stored as 125000. Numbers are taken as stored values already.
  for (size_t i = 0; i < keys.size(); ++i) wanted.push_back(values[i].IsString() && keys[i]->DataType() != ftString
                                                               ? keys[i]->Convert(values[i])
                                                               : values[i]);
  // Data fields compared exactly: the storage finds the rows, the first of
  // them in the current order is the one.
  const bool exact = std::all_of(keys.begin(), keys.end(), [options](const TField* k) {
    return k->kind_ == fkData && (k->DataType() != ftString || (options & (loCaseInsensitive | loPartialKey)) == 0);
  });
  std::vector<long long> ids;
  std::vector<Variant> stored = wanted;
  // A text column stores text, so a number looked for there is turned into text before it is
  // bound.
  for (size_t k = 0; k < keys.size(); ++k)
    if (keys[k]->DataType() == ftString && !stored[k].IsNull()) stored[k] = Variant(stored[k].AsString());
  if (exact && FindRowIds(keys, stored, ids)) {
    if (ids.empty()) return false;
    // Sorted for the binary search below. Going through rows_ gives the first match in the current
    // order and passes over ids that a filter or master table keeps out of the list.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < RecordCount(); ++i)
      if (std::binary_search(ids.begin(), ids.end(), rows_[static_cast<size_t>(i)])) {
        bof_ = eof_ = false;
        MoveTo(i, true);
        return true;
      }
    return false;
  }
  // The slow way, for calculated fields, partial or case-insensitive texts, and storage that
  // cannot search: every listed row is read and worked out until one matches.
  Record r;
  for (int i = 0; i < RecordCount(); ++i) {
    if (!FetchRow(rows_[static_cast<size_t>(i)], r)) continue;
    r.resize(buf_.size());
    CalculateFields(r);
    bool match = true;
    for (size_t k = 0; k < keys.size() && match; ++k) {
      const Variant& have = r[static_cast<size_t>(keys[k]->slot_)];
      const Variant& want = wanted[k];
      if (keys[k]->DataType() == ftString && !want.IsNull() && !have.IsNull()) {
        String h = have.AsString(), w = want.AsString();
        // For a partial match the stored text is cut to the length of the one looked for, so "And"
        // finds "Andersson".
        if (options & loPartialKey) h = h.substr(0, std::min(h.size(), w.size()));
        match = (options & loCaseInsensitive) ? AnsiCompareText(h, w) == 0 : h == w;
      } else {
        match = CompareValues(have, want, false) == 0;
      }
    }
    if (match) {
      bof_ = eof_ = false;
      MoveTo(i, true);
      return true;
    }
  }
  return false;
}

// Gives the stored form of some data fields for all listed rows, in their order and without moving
// the cursor. The entry of a row that has been deleted since it was listed is left empty, so its
// length must be checked.
std::vector<std::vector<Variant>> TDataSet::StoredValues(const std::vector<TField*>& fields) {
  CheckActive();
  std::vector<int> slots;
  for (TField* f : fields) {
    if (f->DataSet() != this || f->kind_ != fkData) DatabaseError("Fältet '" + f->FieldName() + "' är inget lagrat fält i tabellen");
    slots.push_back(f->slot_);
  }
  std::vector<std::vector<Variant>> out(rows_.size());
  std::vector<std::pair<long long, Record>> all;
  if (FetchColumns(slots, all)) {
    std::unordered_map<long long, size_t> at;
    at.reserve(rows_.size());
    // The storage reads the whole table in one query and in its own order; this map puts the
    // values at their place in rows_. Rows outside the list have no entry and are dropped.
    for (size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i], i);
    for (auto& [id, values] : all) {
      auto it = at.find(id);
      if (it != at.end()) out[it->second] = std::move(values);
    }
    return out;
  }
  Record r;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!FetchRow(rows_[i], r)) continue;
    for (int slot : slots) out[i].push_back(r[static_cast<size_t>(slot)]);
  }
  return out;
}

// Counts from 1, while cur_ counts from 0.
void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (recNo < 1 || recNo > RecordCount()) DatabaseError("Raden finns inte");
  bof_ = eof_ = false;
  MoveTo(recNo - 1, true);
}

// Moves the cursor with Locate, reads the field and moves back. Events are held back and
// AfterScroll is taken away meanwhile, so nothing reacts to the detour. The bookmark is preferred
// for the way back, since Locate may post an edit and thereby reorder the rows.
Variant TDataSet::Lookup(const String& keyFields, const std::vector<Variant>& values, const String& resultField) {
  CheckActive();
  TBookmark b = GetBookmark();
  int saved = cur_;
  DisableControls();
  Variant result;
  auto onScroll = AfterScroll;
  AfterScroll = nullptr;
  try {
    if (Locate(keyFields, values)) result = FieldByName(resultField)->Value();
  } catch (...) {
    AfterScroll = onScroll;
    EnableControls();
    throw;
  }
  AfterScroll = onScroll;
  if (BookmarkValid(b)) cur_ = static_cast<int>(std::find(rows_.begin(), rows_.end(), b.RowId) - rows_.begin());
  else cur_ = saved;
  LoadCurrent();
  pendingChange_ = false;
  EnableControls();
  return result;
}

// Notes the row and then holds back the controls, for code that walks through a data set within
// one scope.
TCursorGuard::TCursorGuard(TDataSet& ds) : ds_(ds), mark_(ds.GetBookmark()) { ds_.DisableControls(); }

// Goes back to the row while the controls are still off, so they are told once, at the end. Going
// back can post an open edit and fail; the exception is caught because none may leave a
// destructor, and the cursor then stays where it is.
TCursorGuard::~TCursorGuard() {
  try {
    if (ds_.Active() && ds_.BookmarkValid(mark_)) ds_.GotoBookmark(mark_);
  } catch (...) {
  }
  ds_.FreeBookmark(mark_);
  ds_.EnableControls();
}

// ---------------------------------------------------------------- TTable

class TTable::MasterLink : public TDataLink {
public:
  explicit MasterLink(TTable* t) : table_(t) {}

protected:
  void ActiveChanged() override { table_->MasterChanged(); }
  void DataSetChanged() override { table_->MasterChanged(); }
  // A null field means the record as a whole. A change to a single field is passed over: the
  // detail rows follow when the master row is posted, which sends a change of the data set.
  void RecordChanged(TField* f) override {
    if (!f) table_->MasterChanged();
  }

private:
  TTable* table_;
};

TTable::TTable(TComponent* owner) : TDataSet(owner), masterLink_(std::make_unique<MasterLink>(this)) {}

// Close must run here, because in the base destructor a virtual call no longer reaches this
// class's InternalClose. The master link is detached first, so that it cannot call into a table
// that is half gone.
TTable::~TTable() {
  masterLink_->SetDataSource(nullptr);
  try {
    Close();
  } catch (...) {
  }
}

// Each file is attached to the connection under an alias, so a table name has to be written
// together with it.
String TTable::Quoted() const { return Quote(alias_) + "." + Quote(table_); }

// Reads name, declared type, not-null mark and primary key mark (columns 1, 2, 3 and 5 of
// table_info). columns_ and textColumns_ are indexed by slot, like the record, and the other
// statements of this class are built from them.
void TTable::ReadColumns(std::vector<TFieldDef>& cols) {
  cols.clear();
  sqlite3_stmt* st = conn_->Prepare("PRAGMA " + Quote(alias_) + ".table_info(" + Quote(table_) + ")");
  while (sqlite3_step(st) == SQLITE_ROW) {
    String name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const unsigned char* type = sqlite3_column_text(st, 2);
    cols.push_back(ParseColumn(name, type ? reinterpret_cast<const char*>(type) : "", sqlite3_column_int(st, 3) != 0,
                               sqlite3_column_int(st, 5) != 0));
  }
  // Ends the read, so the statement does not go on holding a lock on the file. The same goes for
  // the resets in the other methods.
  sqlite3_reset(st);
  columns_.clear();
  textColumns_.clear();
  for (auto& c : cols) {
    columns_.push_back(c.Name);
    textColumns_.push_back(c.DataType == ftString);
  }
  dataSlots_ = static_cast<int>(cols.size());
}

void TTable::CreateFieldsFromColumns(const std::vector<TFieldDef>& cols) {
  // Persistent fields are matched to columns by name, whatever order they were created in. A
  // column without a field still has its slot in the record. The size comes from the file, while a
  // field marked as required stays so even if the column allows null.
  if (persistentFields_) {
    for (TField* f : fields_) {
      if (f->kind_ != fkData) continue;
      auto it = std::find_if(cols.begin(), cols.end(), [&](const TFieldDef& c) { return SameText(c.Name, f->FieldName()); });
      if (it == cols.end()) DatabaseError("Fältet '" + f->FieldName() + "' finns inte i " + TableName);
      f->slot_ = static_cast<int>(it - cols.begin());
      f->size_ = it->Size;
      f->Required = f->Required || it->Required;
    }
    return;
  }
  DestroyDefaultFields();
  // Lets the constructor of TField add fields to an open table and keeps it from marking them as
  // persistent.
  defaulting_ = true;
  for (size_t i = 0; i < cols.size(); ++i) {
    auto* f = new TField(this, cols[i].Name, cols[i].DataType, cols[i].Size);
    f->slot_ = static_cast<int>(i);
    f->Required = cols[i].Required;
  }
  defaulting_ = false;
}

void TTable::InternalOpen() {
  if (DatabaseName.empty() || TableName.empty()) DatabaseError("Inget tabellnamn är angivet");
  path_ = FindTableFile(DatabaseName, TableName);
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) DatabaseError("Tabellen " + path_ + " finns inte. Kontrollera databasen i databashanteraren.");
  conn_ = dbimpl::ConnectionFor(Owner());
  try {
    try {
      alias_ = conn_->Attach(path_, Exclusive);
    } catch (const EDatabaseLocked&) {
      throw EDatabaseLocked("Tabellen " + path_ + " används av ett annat program. Stäng det andra programmet och försök igen.");
    }
    table_.clear();
    // The table is found by looking in the file and not by the file's name: the first one created
    // that is not SQLite's own.
    sqlite3_stmt* st = conn_->Prepare("SELECT name FROM " + Quote(alias_) +
                                      ".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    if (sqlite3_step(st) == SQLITE_ROW) table_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
    if (table_.empty()) DatabaseError(path_ + " är ingen tabellfil: den innehåller ingen tabell. Återställ databasen från en säkerhetskopia.");
    std::vector<TFieldDef> cols;
    ReadColumns(cols);
    CreateFieldsFromColumns(cols);
    // A missing index is reported when the table opens, with the index and table named, not later
    // as a failing query.
    if (!indexName_.empty()) {
      auto names = IndexNames();
      if (std::none_of(names.begin(), names.end(), [&](const String& n) { return SameText(n, indexName_); }))
        DatabaseError("Indexet '" + indexName_ + "' finns inte i " + TableName);
    }
    conn_->tables.push_back(this);
    // MasterChanged compares with these values and lists the rows again when they differ.
    masterValues_ = MasterValues();
  } catch (...) {
    // alias_ is filled when Attach succeeds, so it tells whether there is an attachment to
    // release. The connection is let go after that, since Release needs it.
    if (!alias_.empty()) conn_->Release(path_);
    alias_.clear();
    conn_.reset();
    throw;
  }
}

// Without a connection there is nothing to undo. The file is released before the connection is
// dropped.
void TTable::InternalClose() {
  if (!conn_) return;
  auto& t = conn_->tables;
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
  conn_->Release(path_);
  alias_.clear();
  conn_.reset();
}

// Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text and are left
// out. A closed table gives an empty list.
std::vector<String> TTable::IndexNames() {
  std::vector<String> out;
  if (!conn_) return out;
  sqlite3_stmt* st = conn_->Prepare("SELECT name FROM " + Quote(alias_) + ".sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
  sqlite3_bind_text(st, 1, table_.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_reset(st);
  return out;
}

// The fields that decide the order, by the first of these that applies: the named index, the
// listed field names, the row number field. They also say which columns are tied to the master
// table, by position.
std::vector<TField*> TTable::IndexFields() {
  std::vector<TField*> out;
  if (!indexName_.empty() && conn_) {
    String real = indexName_;
    for (const String& n : IndexNames())
      if (SameText(n, indexName_)) real = n;
    sqlite3_stmt* st = conn_->Prepare("PRAGMA " + Quote(alias_) + ".index_info(" + Quote(real) + ")");
    std::vector<std::pair<int, String>> cols;
    while (sqlite3_step(st) == SQLITE_ROW)
      cols.emplace_back(sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_reset(st);
    // Sorted by the position in the index. A column that has no field in this table is skipped.
    std::sort(cols.begin(), cols.end());
    for (auto& c : cols)
      if (TField* f = FindField(c.second)) out.push_back(f);
    return out;
  }
  if (!indexFields_.empty()) return FieldList(indexFields_);
  for (TField* f : fields_)
    if (f->DataType() == ftAutoInc) return {f};
  return out;
}

// The row id comes last, so rows with equal keys keep a fixed order between queries. Sorting by a
// text column Namn gives: ORDER BY "Namn" COLLATE SWEDISH, rowid.
String TTable::OrderBy() {
  String sql;
  for (TField* f : IndexFields()) {
    if (f->kind_ != fkData) continue;
    sql += Quote(columns_[static_cast<size_t>(f->slot_)]);
    if (f->DataType() == ftString) sql += " COLLATE SWEDISH";
    sql += ", ";
  }
  return " ORDER BY " + sql + "rowid";
}

// The name is checked before anything is changed, so an unknown index leaves the old order in
// place; for a closed table the check comes when it opens. A named index and a list of field names
// exclude each other, and the cursor stays on its row in the new order.
void TTable::SetIndexName(const String& name) {
  if (SameText(name, indexName_) && indexFields_.empty()) return;
  if (Active() && !name.empty()) {
    auto names = IndexNames();
    if (std::none_of(names.begin(), names.end(), [&](const String& n) { return SameText(n, name); }))
      DatabaseError("Indexet '" + name + "' finns inte i " + TableName);
  }
  indexName_ = name;
  indexFields_.clear();
  if (Active()) {
    CheckBrowseMode();
    Resync(GetBookmark().RowId, true);
  }
}

void TTable::SetIndexFieldNames(const String& names) {
  // Called for its check alone: an unknown field throws before the order is touched.
  if (Active() && !names.empty()) FieldList(names);
  indexFields_ = names;
  indexName_.clear();
  if (Active()) {
    CheckBrowseMode();
    Resync(GetBookmark().RowId, true);
  }
}

// Values of the master's current row in the order of MasterFields. An empty result means that
// there is no active master.
std::vector<Variant> TTable::MasterValues() const {
  std::vector<Variant> out;
  TDataSet* master = masterLink_->DataSet();
  if (!master || !master->Active() || MasterFields.empty()) return out;
  for (TField* f : master->FieldList(MasterFields)) out.push_back(f->Value());
  return out;
}

TDataSource* TTable::MasterSource() const { return masterLink_->DataSource(); }

void TTable::SetMasterSource(TDataSource* s) {
  masterLink_->SetDataSource(s);
  // Asks to be told when the source is destroyed; Notification then detaches the link.
  if (s) FreeNotification(s);
}

void TTable::Notification(TComponent* c, TOperation op) {
  TDataSet::Notification(c, op);
  if (op == opRemove && masterLink_ && c == masterLink_->DataSource()) masterLink_->SetDataSource(nullptr);
}

void TTable::MasterChanged() {
  // A row being edited here is left in peace, since listing the rows again would overwrite the
  // buffer.
  if (!Active() || State() == dsEdit || State() == dsInsert) return;
  auto values = MasterValues();
  // The master sends many events that do not touch the linking fields. Comparing the values avoids
  // a new query and a jump to the first row for those.
  if (values == masterValues_) return;
  masterValues_ = values;
  cur_ = 0;
  Resync(0, true);
  bof_ = true;
  DoScroll();
}

// Lists the row ids in the current order. With a master table the rows are limited to those whose
// leading index fields equal the master's values; the filter is applied later, in Resync.
std::vector<long long> TTable::QueryRows() {
  std::vector<long long> out;
  String sql = "SELECT rowid FROM " + Quoted();
  std::vector<Variant> binds;
  if (masterLink_->DataSource() && !MasterFields.empty()) {
    TDataSet* master = masterLink_->DataSet();
    // A master that is closed or has no rows gives no detail rows, rather than all of them.
    if (!master || !master->Active() || master->IsEmpty()) return out;
    auto values = MasterValues();
    auto own = IndexFields();
    // Master fields are paired with the index fields by position, so there must be at least as
    // many index fields.
    if (own.size() < values.size()) DatabaseError("Indexet i " + TableName + " passar inte huvudtabellen");
    for (size_t i = 0; i < values.size(); ++i) {
      // A null in the master belongs to no detail row, and "=" never matches null in SQL either.
      if (values[i].IsNull()) return out;
      sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(own[i]->slot_)]) + Format("=?%zu", i + 1);
      binds.push_back(values[i]);
    }
  }
  sql += OrderBy();
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < binds.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), binds[i]);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  // The loop ends in the same way after the last row and after an error, so the code that ended it
  // is checked; otherwise a read that broke off would pass for a shorter table.
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return out;
}

// Reads one row by id and returns false if it no longer exists. The record is made longer when
// needed but not shorter, so slots for calculated fields after the columns remain.
bool TTable::FetchRow(long long rowId, Record& r) {
  String sql = "SELECT ";
  for (size_t i = 0; i < columns_.size(); ++i) sql += (i ? ", " : "") + Quote(columns_[i]);
  sql += " FROM " + Quoted() + " WHERE rowid=?1";
  sqlite3_stmt* st = conn_->Prepare(sql);
  sqlite3_bind_int64(st, 1, rowId);
  int rc = sqlite3_step(st);
  bool found = rc == SQLITE_ROW;
  if (found) {
    if (r.size() < columns_.size()) r.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) r[i] = dbimpl::Column(st, static_cast<int>(i), textColumns_[i]);
  }
  const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  sqlite3_reset(st);
  // A row that cannot be read is never handed out as a blank one.
  if (failed)
    EngineError(rc, Format("Rad %lld i %s kunde inte läsas", rowId, TableName.c_str()), conn_->db);
  return found;
}

// Searches the whole table, regardless of filter and master. Of several matches the one with the
// lowest row id is given. A null among the values finds nothing, because "=" is not true for null.
bool TTable::FindRowByKey(const std::vector<TField*>& keys, const std::vector<Variant>& values, Record& r) {
  String sql = "SELECT rowid";
  for (const String& c : columns_) sql += ", " + Quote(c);
  sql += " FROM " + Quoted();
  for (size_t i = 0; i < keys.size(); ++i)
    sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(keys[i]->slot_)]) + Format("=?%zu", i + 1);
  sql += " ORDER BY rowid LIMIT 1";
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < values.size() && i < keys.size(); ++i)
    dbimpl::Bind(st, static_cast<int>(i + 1), keys[i]->DataType() == ftString ? values[i] : keys[i]->Convert(values[i]));
  int rc = sqlite3_step(st);
  bool found = rc == SQLITE_ROW;
  if (found) {
    r.assign(columns_.size(), Variant());
    // Column 0 of the answer is the row id, so the stored columns begin at 1.
    for (size_t i = 0; i < columns_.size(); ++i) r[i] = dbimpl::Column(st, static_cast<int>(i + 1), textColumns_[i]);
  }
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return found;
}

// Null is searched with IS NULL, since "=" does not match it. Parameter numbers follow the
// position of the key, so with a null second key of three the statement has ?1 and ?3, and the
// binding below skips the same number. The ids come in no given order.
bool TTable::FindRowIds(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                        std::vector<long long>& ids) {
  String sql = "SELECT rowid FROM " + Quoted();
  for (size_t i = 0; i < keys.size(); ++i)
    sql += (i ? " AND " : " WHERE ") + Quote(columns_[static_cast<size_t>(keys[i]->slot_)]) +
           (values[i].IsNull() ? String(" IS NULL") : Format("=?%zu", i + 1));
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < keys.size(); ++i)
    if (!values[i].IsNull()) dbimpl::Bind(st, static_cast<int>(i + 1), values[i]);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return true;
}

// Reads a few columns of all rows in one pass. Value i of a record belongs to slots[i], not to
// slot i.
bool TTable::FetchColumns(const std::vector<int>& slots, std::vector<std::pair<long long, Record>>& rows) {
  String sql = "SELECT rowid";
  for (int slot : slots) sql += ", " + Quote(columns_[static_cast<size_t>(slot)]);
  sql += " FROM " + Quoted();
  sqlite3_stmt* st = conn_->Prepare(sql);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Record r;
    r.reserve(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
      r.push_back(dbimpl::Column(st, static_cast<int>(i + 1), textColumns_[static_cast<size_t>(slots[i])]));
    rows.emplace_back(sqlite3_column_int64(st, 0), std::move(r));
  }
  sqlite3_reset(st);
  conn_->Check(rc, "Tabellen " + TableName + " kunde inte läsas");
  return true;
}

// Null values are left out of the statement, so the columns get their defaults and the row number
// is given by SQLite.
long long TTable::InsertRow(Record& r) {
  String cols, marks;
  std::vector<size_t> slots;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (r[i].IsNull()) continue;
    cols += (slots.empty() ? "" : ", ") + Quote(columns_[i]);
    marks += Format(slots.empty() ? "?%zu" : ", ?%zu", slots.size() + 1);
    slots.push_back(i);
  }
  // An empty column list is not valid SQL, so a row without values needs a form of its own.
  String sql = slots.empty() ? "INSERT INTO " + Quoted() + " DEFAULT VALUES"
                             : "INSERT INTO " + Quoted() + " (" + cols + ") VALUES (" + marks + ")";
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < slots.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), r[slots[i]]);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte sparas i " + TableName);
  // The connection keeps the id of its latest insert only, so it is read before anything else can
  // be inserted.
  long long id = sqlite3_last_insert_rowid(conn_->db);
  for (TField* f : fields_)
    if (f->DataType() == ftAutoInc && f->FieldKind() == fkData) r[static_cast<size_t>(f->slot_)] = Variant(id);
  return id;
}

// Writes the marked columns alone, so what another program has saved in the other columns of the
// row stays. The row id takes the parameter after the last value: with two changed columns it is
// ?3.
void TTable::UpdateRow(long long rowId, const Record& r, const std::vector<bool>& changed) {
  String sql = "UPDATE " + Quoted() + " SET ";
  std::vector<size_t> slots;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!changed[i]) continue;
    sql += (slots.empty() ? "" : ", ") + Quote(columns_[i]) + Format("=?%zu", slots.size() + 1);
    slots.push_back(i);
  }
  if (slots.empty()) return;
  sql += Format(" WHERE rowid=?%zu", slots.size() + 1);
  sqlite3_stmt* st = conn_->Prepare(sql);
  for (size_t i = 0; i < slots.size(); ++i) dbimpl::Bind(st, static_cast<int>(i + 1), r[slots[i]]);
  sqlite3_bind_int64(st, static_cast<int>(slots.size() + 1), rowId);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte sparas i " + TableName);
  // SQLite counts the rows that matched, even if the values were the same, so 0 means that the row
  // is gone. Without this test the edit would be lost without a word.
  if (sqlite3_changes(conn_->db) == 0) DatabaseError("Raden kunde inte sparas i " + TableName + ": den har tagits bort under tiden");
}

// Deleting a row that is already gone counts as done, unlike an update.
void TTable::DeleteRow(long long rowId) {
  sqlite3_stmt* st = conn_->Prepare("DELETE FROM " + Quoted() + " WHERE rowid=?1");
  sqlite3_bind_int64(st, 1, rowId);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn_->Check(rc, "Raden kunde inte tas bort ur " + TableName);
}

// A new detail row starts with the master's values in the linking fields and so belongs to the
// current master row. They are written straight to the buffer and not marked as changed, but
// InsertRow saves them, since it goes by what is not null.
void TTable::InitNewRecord() {
  if (!masterLink_->DataSource() || MasterFields.empty()) return;
  auto values = MasterValues();
  auto own = IndexFields();
  for (size_t i = 0; i < values.size() && i < own.size(); ++i) {
    Buffer()[static_cast<size_t>(own[i]->slot_)] = values[i];
  }
}

// The fields that link to a master table are among the index fields, so an edit that moves a row
// out of the master's range is caught here too.
bool TTable::OrderChanged(const std::vector<bool>& changed) const {
  auto* self = const_cast<TTable*>(this);
  for (TField* f : self->IndexFields())
    if (f->FieldKind() == fkData && changed[static_cast<size_t>(f->slot_)]) return true;
  return false;
}

bool TTable::AppendsInOrder() const {
  // Row ids only grow, so without an index or a range a new row is the last.
  return indexName_.empty() && indexFields_.empty() && !masterLink_->DataSource();
}

// Fewer values than index fields may be given; they are matched against the first ones. Since case
// is ignored, a text key goes through the row by row search in Locate.
bool TTable::FindKey(const std::vector<Variant>& values) {
  CheckBrowseMode();
  auto keys = IndexFields();
  if (values.size() > keys.size()) DatabaseError("För många nyckelvärden");
  keys.resize(values.size());
  String names;
  for (TField* k : keys) names += k->FieldName() + ";";
  return Locate(names, values, loCaseInsensitive);
}

// Moves to the first row whose key is not below the values, which relies on the rows being in
// index order. With keys 10, 20 and 30, asking for 15 gives 20, and asking for 40 gives the last
// row.
void TTable::FindNearest(const std::vector<Variant>& values) {
  CheckBrowseMode();
  auto keys = IndexFields();
  if (values.size() > keys.size()) DatabaseError("För många nyckelvärden");
  Record r;
  for (int i = 0; i < RecordCount(); ++i) {
    if (!FetchRow(GetRowId(i), r)) continue;
    int cmp = 0;
    for (size_t k = 0; k < values.size() && cmp == 0; ++k) {
      Variant want = keys[k]->DataType() == ftString ? values[k] : keys[k]->Convert(values[k]);
      // Later keys are compared when the earlier ones are equal. Case is ignored, as in the order
      // the rows were listed by.
      cmp = CompareValues(r[static_cast<size_t>(keys[k]->slot_)], want, true);
    }
    if (cmp >= 0) {
      MoveToRow(i);
      return;
    }
  }
  Last();
}

// Deletes all rows of the table, also those that a filter or master table hides. A closed table is
// opened for the purpose and closed again, on failure as well.
void TTable::EmptyTable() {
  bool wasActive = Active();
  if (!wasActive) Open();
  CheckBrowseMode();
  try {
    conn_->Exec("DELETE FROM " + Quoted(), "Tabellen " + TableName + " kunde inte tömmas");
  } catch (const EDatabaseError&) {
    if (!wasActive) Close();
    throw;
  }
  if (!wasActive) {
    Close();
    return;
  }
  Resync(0, true);
}

// Inside a transaction nothing is done here, and the writing is left to the transaction.
void TTable::FlushBuffers() {
  CheckActive();
  if (!conn_->inTransaction) sqlite3_db_cacheflush(conn_->db);
}

void TTable::AddField(const TFieldDef& def) {
  CheckActive();
  CheckBrowseMode();
  TFieldDef d = def;
  d.Required = false;  // rows that exist have no value
  conn_->Exec("ALTER TABLE " + Quoted() + " ADD COLUMN " + Quote(d.Name) + " " + TypeName(d),
              "Fältet " + d.Name + " kunde inte läggas till i " + TableName);
  // A new column changes the layout of the record, so columns, fields and slots are renewed in
  // this order before the rows are read again. Default fields are deleted and made anew, so
  // pointers to them from before the call are no longer valid.
  std::vector<TFieldDef> cols;
  ReadColumns(cols);
  CreateFieldsFromColumns(cols);
  BindSlots();
  Resync(GetBookmark().RowId, true);
}
