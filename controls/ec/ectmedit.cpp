/*
 * Turns loosely typed text into a time and back. SetTimeText is the way in: it lets two events
 * rewrite the text, cuts it into tokens with ParseFields, reads them as a duration or a clock time
 * and passes the sum to SetTime. SetTime keeps it in time_, counted in days, writes FormatTime's
 * text to the edit and raises OnSetTime. GetTime and DoExit send the edit's text down this path;
 * the As... readers only split time_, so they don't see typed text that has not been parsed yet.
 */
#include "controls/ec/ectmedit.h"

#include <cmath>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecintl.h"
#include "controls/ec/ecmisc.h"
#include "platform/visual/forms.h"
#include "platform/visual/mouseclick.h"
#include "platform/runtime/typinfo.h"

namespace {

// Split adds this before truncating, so that a value a rounding error below a whole number, such
// as 2.9999999 hours, counts as 3. Added to hours it is worth about 0.02 seconds.
constexpr double HalfSecond = 5.787037037037037e-6;
constexpr WORD SCHoursName = 30372;

String Utf8(char32_t c) {
  String s;
  AppendUtf8(s, c);
  return s;
}

String TmEditUpper(String s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool TmEditIsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of a digit token, range-checked: -1 when not a number, and
// TooBig when it does not fit (a clock reading then fails its limits).
constexpr long long TooBig = 1000000000LL;
long long TokenNumber(const String& t) {
  if (t.empty()) return -1;
  long long v = 0;
  for (char c : t) {
    if (!TmEditIsDigit(c)) return -1;
    v = v * 10 + (c - '0');
    // Stopping here keeps v from overflowing, however many digits were typed.
    if (v >= TooBig) return TooBig;
  }
  return v;
}

TDateTime TimeOfDayNow() {
  TDateTime now = Now();
  return now - std::floor(now);
}

String UnitName(int i) { return GetEcMessage(SCHoursName + i); }

}  // namespace

TEcCustomTimeEdit::TEcCustomTimeEdit(TComponent* AOwner)
    : TEcCustomEdit(AOwner), NowString(Utf8(FormatSettings.TimeSeparator)), time_(TimeOfDayNow()) {}

// Cuts where the kind of character changes and drops all but digits and A-Z: "9:05PM" gives "9",
// "05", "PM". Lower-case letters would be dropped too, so SetTimeText upper-cases first. No token
// is empty, so its first character can be read unchecked.
std::vector<String> TEcCustomTimeEdit::ParseFields(const String& Value) {
  std::vector<String> tokens;
  String cur;
  int kind = 0;  // 1 digits, 2 letters
  for (char c : Value) {
    int k = TmEditIsDigit(c) ? 1 : (c >= 'A' && c <= 'Z') ? 2 : 0;
    if (k != kind && !cur.empty()) {
      tokens.push_back(cur);
      cur.clear();
    }
    kind = k;
    if (k) cur += c;
  }
  if (!cur.empty()) tokens.push_back(cur);
  return tokens;
}

// Whole days go into the hours, so H can pass 23: 1.5 days gives d = 1 and f = 12, hence H = 36, M
// = 0, S = 0.
void TEcCustomTimeEdit::Split(int& H, int& M, int& S) const {
  double x = time_;
  double d = std::trunc(x);
  double f = (x - d) * 24;
  double h0 = std::trunc(f + HalfSecond);
  f = (f - h0) * 60;
  M = static_cast<int>(std::trunc(f + HalfSecond));
  S = static_cast<int>(std::trunc((f - M + HalfSecond) * 60));
  H = static_cast<int>(std::trunc(h0 + d * 24));
}

TDateTime TEcCustomTimeEdit::GetTime() {
  SetTimeText(Text());
  return time_;
}

// A negative value is kept in time_ but shown as empty text. The event comes last, so that its
// handler finds the new time in place.
void TEcCustomTimeEdit::SetTime(TDateTime Value) {
  time_ = Value;
  SetModified(true);
  SetText(Value >= 0 ? FormatTime(Value) : String());
  if (OnSetTime) OnSetTime(this);
}

int TEcCustomTimeEdit::AsHours() const {
  int h, m, s;
  Split(h, m, s);
  return h;
}
int TEcCustomTimeEdit::AsMinutes() const {
  int h, m, s;
  Split(h, m, s);
  return h * 60 + m;
}
int TEcCustomTimeEdit::AsSeconds() const {
  int h, m, s;
  Split(h, m, s);
  return h * 3600 + m * 60 + s;
}
// Days and the rest are added separately: 30 hours gives 6 / 24.0 + 1 = 1.25 days. N / 24 must
// stay an integer division, or the rest would count twice.
void TEcCustomTimeEdit::SetAsHours(int N) { SetTime((N % 24) / 24.0 + N / 24); }
void TEcCustomTimeEdit::SetAsMinutes(int N) { SetTime((N % 1440) / 1440.0 + N / 1440); }
void TEcCustomTimeEdit::SetAsSeconds(int N) { SetTime((N % 86400) / 86400.0 + N / 86400); }

// Goes through SetTime, so changing a display property also marks the edit modified and raises
// OnSetTime.
void TEcCustomTimeEdit::Reformat() {
  if (!(ComponentState() & csLoading)) SetTime(time_);
}
void TEcCustomTimeEdit::SetDurationDisplay(TEcDurationDisplay Value) {
  if (durationDisplay_ == Value) return;
  durationDisplay_ = Value;
  Reformat();
}
void TEcCustomTimeEdit::SetShowSeconds(bool Value) {
  if (showSeconds_ == Value) return;
  showSeconds_ = Value;
  Reformat();
}
void TEcCustomTimeEdit::SetShowUnits(bool Value) {
  if (showUnits_ == Value) return;
  showUnits_ = Value;
  Reformat();
}
void TEcCustomTimeEdit::SetTimeMode(TEcTimeMode Value) {
  if (timeMode_ == Value) return;
  timeMode_ = Value;
  Reformat();
}
void TEcCustomTimeEdit::SetUnitsLength(int Value) {
  if (unitsLength_ == Value) return;
  unitsLength_ = Value;
  Reformat();
}

String TEcCustomTimeEdit::FormatTime(TDateTime Value) const {
  if (timeMode_ == tmClock) {
    double frac = Value - std::floor(Value);
    // Rounding can reach a full day: 0.999999 is 86399.91 seconds and rounds to 86400, which the
    // remainder turns into 0, midnight.
    auto secs = static_cast<TUtTime>(std::llround(frac * SecondsInDay) % SecondsInDay);
    return EcIntlSup->TimeToTimeString(EcIntlSup->InternationalTime(showSeconds_), secs, false);
  }
  // Split reads time_, so Value takes its place for the call and the old time is put back at once.
  TEcCustomTimeEdit* self = const_cast<TEcCustomTimeEdit*>(this);
  TDateTime saved = time_;
  self->time_ = Value;
  int h, m, s;
  Split(h, m, s);
  self->time_ = saved;
  struct Part {
    long long value;
    int unit;
  };
  std::vector<Part> parts;
  // Larger units left out are folded into the first one shown: 1 h 30 min 15 s gives 90 and 15
  // under ddMS, 5415 under ddSSS. Smaller ones are dropped without rounding.
  switch (durationDisplay_) {
    case ddHMS: parts = {{h, 0}, {m, 1}, {s, 2}}; break;
    case ddHM: parts = {{h, 0}, {m, 1}}; break;
    case ddMS: parts = {{h * 60LL + m, 1}, {s, 2}}; break;
    case ddHHH: parts = {{h, 0}}; break;
    case ddMMM: parts = {{h * 60LL + m, 1}}; break;
    case ddSSS: parts = {{h * 3600LL + m * 60 + s, 2}}; break;
  }
  String out;
  const String sep = showUnits_ ? String(" ") : Utf8(FormatSettings.TimeSeparator);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += std::to_string(parts[i].value);
    if (showUnits_) out += ' ' + UnitName(parts[i].unit).substr(0, static_cast<std::size_t>(std::max(unitsLength_, 0)));
  }
  return out;
}

void TEcCustomTimeEdit::SetTimeText(String Value) {
  if (OnPreParseTime) OnPreParseTime(this, Value);
  if (OnGetTime) OnGetTime(this, Value);
  // Empty text means a zero time but stays empty; SetTime is skipped, so no OnSetTime is raised.
  if (Value.empty()) {
    time_ = 0;
    SetText(String());
    return;
  }
  if (TmEditUpper(Value) == TmEditUpper(NowString)) {
    SetTime(TimeOfDayNow());
    SetText(FormatTime(time_));
    return;
  }
  Value = TmEditUpper(Value);
  std::vector<String> tokens = ParseFields(Value);

  if (timeMode_ == tmDuration) {
    long long f[3] = {-1, -1, -1};  // hours, minutes, seconds
    auto number = [](const String& t) {
      long long v = TokenNumber(t);
      return v >= TooBig ? -1 : v;
    };
    // A lone number belongs to PrimaryField: "90" is 90 minutes with tfMinutes but 90 hours with
    // tfHours.
    if (tokens.size() == 1) {
      f[PrimaryField] = number(tokens[0]);
    } else {
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!TmEditIsDigit(tokens[i][0])) continue;
        long long v = number(tokens[i]);
        int field = -1;
        // A unit name after the number picks its field and is then skipped. Without a known unit
        // the number takes the first field still at -1, so "1:30" is 1 hour and 30 minutes.
        if (i + 1 < tokens.size() && !TmEditIsDigit(tokens[i + 1][0])) {
          for (int u = 0; u < 3 && field < 0; ++u)
            if (PartialCompare(tokens[i + 1], UnitName(u))) field = u;
          if (field >= 0) ++i;
        }
        if (field < 0)
          for (int u = 0; u < 3 && field < 0; ++u)
            if (f[u] == -1) field = u;
        if (field >= 0) f[field] = v;
      }
    }
    if (f[0] >= 0 || f[1] >= 0 || f[2] >= 0) {
      for (long long& v : f)
        if (v == -1) v = 0;
      SetTime(f[0] / 24.0 + f[1] / 1440.0 + f[2] / 86400.0);
      return;
    }
  }

  long long h = 0, m = 0, s = 0;
  bool error = false;
  String amText = TmEditUpper(FormatSettings.TimeAMString), pmText = TmEditUpper(FormatSettings.TimePMString);
  char am = 'A', pm = 'P';
  if (!amText.empty() && !pmText.empty()) {
    am = amText[0];
    pm = pmText[0];
  }
  enum { Am, Pm, None } meridian = DefaultToPM ? Pm : Am;
  // With neither marker letter in the short time format, no half of the day is assumed, though a
  // typed marker still counts.
  String shortTime = TmEditUpper(FormatSettings.ShortTimeFormat);
  if (shortTime.find(am) == String::npos && shortTime.find(pm) == String::npos) meridian = None;
  // Runs backwards so that erasing a token does not shift those still to be visited. The markers
  // must go because the next loop gives tokens their meaning by position.
  for (std::size_t i = tokens.size(); i-- > 0;) {
    if (tokens[i].find(am) != String::npos) {
      meridian = Am;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (tokens[i].find(pm) != String::npos) {
      meridian = Pm;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  long long* fields[3] = {&h, &m, &s};
  for (std::size_t pos = 0; pos < 3 && pos < tokens.size() && !error; ++pos) {
    if (!TmEditIsDigit(tokens[pos][0])) continue;
    long long v = TokenNumber(tokens[pos]);
    // A duration gets here only if no field above took a number. Text without digits ends as 0; a
    // number too large is stored as -1, and a negative sum makes SetTime empty the text.
    if (timeMode_ == tmDuration) {
      if (v >= TooBig) v = -1;
      int target = -1;
      if (pos == 0) target = PrimaryField;
      if (pos == 1) target = PrimaryField == tfHours ? 1 : PrimaryField == tfMinutes ? 2 : -1;
      if (pos == 2 && PrimaryField == tfHours) target = 2;
      if (target >= 0) *fields[target] = v;
      continue;
    }
    if (pos == 0) {
      h = v;
      // "9PM" gives 21, "12PM" stays 12, and a typed 13 or more is left alone. "12AM" becomes 0
      // after the loop.
      if (h < 12 && meridian == Pm) h += 12;
      error = h > 23;
    } else if (pos == 1) {
      m = v;
      error = m > 59;
    } else {
      s = v;
      error = s > 59;
    }
  }
  if (meridian == Am && h == 12) h = 0;
  if (error) throw EEcException(GetEcMessage(SCTimeConvertError) + " \"" + Value + "\"");
  SetTime(h / 24.0 + m / 1440.0 + s / 86400.0);
}

// The inherited exit work runs only after a good parse. Exceptions other than EEcException pass on
// to the caller.
void TEcCustomTimeEdit::DoExit() {
  try {
    SetTimeText(Text());
  } catch (const EEcException&) {
    // Reported here: an error leaving a focus change would end the program.
    // The focus comes back, and the click that moved it away does nothing
    // (an OK button pressed with a bad time must not accept it).
    SetFocus();
    SwallowMouseClick(this);
    Application->HandleException(this);
    return;
  }
  TEcCustomEdit::DoExit();
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcTmEdit() {
  const TRegisterClass<TEcTimeEdit, TEcCustomEdit> regTimeEdit("TEcTimeEdit", {
      Enum("DurationDisplay", &TEcTimeEdit::DurationDisplay, &TEcTimeEdit::SetDurationDisplay,
           TNames{"ddHMS", "ddHM", "ddMS", "ddHHH", "ddMMM", "ddSSS"}, ddHMS),
      Text("NowString", &TEcTimeEdit::NowString, String(":")),
      Bool("DefaultToPM", &TEcTimeEdit::DefaultToPM, false),
      Enum("PrimaryField", &TEcTimeEdit::PrimaryField, TNames{"tfHours", "tfMinutes", "tfSeconds"}, tfHours),
      Bool("ShowSeconds", &TEcTimeEdit::ShowSeconds, &TEcTimeEdit::SetShowSeconds, false),
      Bool("ShowUnits", &TEcTimeEdit::ShowUnits, &TEcTimeEdit::SetShowUnits, false),
      Enum("TimeMode", &TEcTimeEdit::TimeMode, &TEcTimeEdit::SetTimeMode, TNames{"tmClock", "tmDuration"}, tmClock),
      Int("UnitsLength", &TEcTimeEdit::UnitsLength, &TEcTimeEdit::SetUnitsLength, 1),
      Event("OnGetTime", &TEcTimeEdit::OnGetTime),
      Event("OnPreParseTime", &TEcTimeEdit::OnPreParseTime),
      Event("OnSetTime", &TEcTimeEdit::OnSetTime),
  });
}
