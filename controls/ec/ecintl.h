#pragma once
// The user's international settings for the data-entry controls, and the
// date, time and currency pictures built from them.
#include <memory>

#include "controls/ec/ecdate.h"
#include "platform/runtime/classes.h"

class TEcIntlSup : public TObject {
public:
  TEcIntlSup();

  void ResetInternationalInfo();

  String GetCountry() const { return Country; }
  String GetCurrencyLtStr() const { return CurrencyLtStr; }
  void SetCurrencyLtStr(const String& S);
  String GetCurrencyRtStr() const { return CurrencyRtStr; }
  void SetCurrencyRtStr(const String& S);

  String InternationalCurrency(char FillCh, int MaxDigits, bool Float, bool AddCommas, bool IsNumeric) const;
  String InternationalDate(bool ForceCentury) const;
  String InternationalLongDate(bool ShortNames, bool ExcludeDOW) const;
  String InternationalTime(bool ShowSeconds) const;

  String DateToDateString(const String& Picture, TUtDate Julian, bool Pack) const;
  String DMYtoDateString(const String& Picture, int Day, int Month, int Year, bool Pack, int Epoch) const;
  String CurrentDateString(const String& Picture, bool Pack) const;
  bool DateStringToDMY(const String& Picture, const String& S, int& Day, int& Month, int& Year, int Epoch) const;
  TUtDate DateStringToDate(const String& Picture, const String& S, int Epoch) const;
  bool DateStringIsBlank(const String& Picture, const String& S) const;

  String TimeToTimeString(const String& Picture, TUtTime T, bool Pack) const;
  String TimeToAmPmString(const String& Picture, TUtTime T, bool Pack) const;
  String CurrentTimeString(const String& Picture, bool Pack) const;
  bool TimeStringToHMS(const String& Picture, const String& S, int& H, int& M, int& Sec) const;
  TUtTime TimeStringToTime(const String& Picture, const String& S) const;

  // Empty outside Sunday..Saturday.
  String DayOfWeekToString(int Day) const;
  String MonthToString(int Month) const;
  int MonthStringToMonth(const String& S, int Width) const;

  // The settings, as the controls read them. Separators are characters
  // (not bytes): a locale's thousands separator may be a no-break space.
  String CurrencyLtStr = "$";
  String CurrencyRtStr;
  char32_t DecimalChar = U'.';
  char32_t CommaChar = U',';
  int CurrencyDigits = 2;
  char32_t ListChar = U',';
  char32_t SlashChar = U'/';
  char32_t TrueChar = U'T', FalseChar = U'F';
  char32_t YesChar = U'Y', NoChar = U'N';
  String AmString = "AM", PmString = "PM";
  char32_t TimeSepChar = U':';
  String Country;
  int CurrencyForm = 0;
  String DateLiterals[3];
  String LongDatePicture;
  int NegCurrencyForm = 0;
  String ShortDatePicture;
  bool LeadingZeroHour = false;
  bool TwelveHour = false;

private:
  String TimeToTimeStringPrim(const String& Picture, TUtTime T, bool Pack, const String& AmText,
                              const String& PmText) const;
};

// The one set of settings every control uses, made on first use (after the
// application has read the user's locale).
class TEcIntlSupRef {
public:
  TEcIntlSup* operator->() const { return &Get(); }
  TEcIntlSup& operator*() const { return Get(); }
  static TEcIntlSup& Get();
};
inline constexpr TEcIntlSupRef EcIntlSup{};
