// The international settings read from a locale.
#include <QLocale>
#include <QString>

#include "platform/runtime/system.h"

namespace {

String Utf8(const QString& s) { return s.toUtf8().toStdString(); }

char32_t FirstCodePoint(const QString& s, char32_t fallback) {
  auto ucs = s.toUcs4();
  return ucs.isEmpty() ? fallback : static_cast<char32_t>(ucs.front());
}

// A date or time picture of the locale in the letters the program's
// pictures use: months "m", minutes "n", hours "h", and no time zone.
String PictureOf(const QString& qt) {
  String out;
  for (qsizetype i = 0; i < qt.size(); ++i) {
    QChar ch = qt[i];
    if (ch == u'\'') {
      qsizetype end = qt.indexOf(u'\'', i + 1);
      if (end < 0) end = qt.size();
      out += '\'' + Utf8(qt.mid(i + 1, end - i - 1)) + '\'';
      i = end;
      continue;
    }
    switch (ch.unicode()) {
      case u'M': out += 'm'; break;
      case u'm': out += 'n'; break;
      case u'H': out += 'h'; break;
      case u'A':
      case u'a':
        out += "ampm";
        while (i + 1 < qt.size() && (qt[i + 1] == u'P' || qt[i + 1] == u'p')) ++i;
        break;
      case u't':
        // The zone name: dropped with the blank before it.
        while (!out.empty() && out.back() == ' ') out.pop_back();
        while (i + 1 < qt.size() && qt[i + 1] == u't') ++i;
        break;
      default: out += Utf8(QString(ch)); break;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The first character of the picture that is not a field letter.
char32_t SeparatorOf(const QString& qt, char32_t fallback) {
  bool quoted = false;
  for (QChar ch : qt) {
    if (ch == u'\'') quoted = !quoted;
    if (quoted || ch == u'\'' || ch.isLetter() || ch.isSpace()) continue;
    return ch.unicode();
  }
  return fallback;
}

// Which of the class library's money layouts the locale writes: the 4
// positive and 16 negative ones, matched against the locale's own text.
void CurrencyLayoutsOf(const QLocale& loc, TFormatSettings& fs) {
  QString sym = loc.currencySymbol();
  if (sym.isEmpty()) return;
  auto normal = [](QString s) {
    s.replace(QChar(0x00A0), u' ');
    s.replace(QChar(0x202F), u' ');
    s.replace(QChar(0x2212), u'-');
    return s;
  };
  QString one = normal(loc.toCurrencyString(1.0, sym, 0));
  QString minus = normal(loc.toCurrencyString(-1.0, sym, 0));
  const QString n = "1";
  const QString pos[4] = {sym + n, n + sym, sym + " " + n, n + " " + sym};
  for (int i = 0; i < 4; ++i)
    if (one == pos[i]) fs.CurrencyFormat = i;
  const QString neg[16] = {"(" + sym + n + ")", "-" + sym + n,     sym + "-" + n,        sym + n + "-",
                           "(" + n + sym + ")", "-" + n + sym,     n + "-" + sym,        n + sym + "-",
                           "-" + n + " " + sym, "-" + sym + " " + n, n + " " + sym + "-", sym + " " + n + "-",
                           sym + " -" + n,      n + "- " + sym,    "(" + sym + " " + n + ")", "(" + n + " " + sym + ")"};
  for (int i = 0; i < 16; ++i)
    if (minus == neg[i]) fs.NegCurrFormat = i;
}

}  // namespace

TFormatSettings LocaleFormatSettings(const String& LocaleName) {
  TFormatSettings fs;  // the Swedish defaults
  QLocale loc = LocaleName.empty() ? QLocale::system() : QLocale(QString::fromUtf8(LocaleName.c_str()));
  if (loc.language() == QLocale::C) return fs;

  fs.DecimalSeparator = FirstCodePoint(loc.decimalPoint(), fs.DecimalSeparator);
  fs.ThousandSeparator = FirstCodePoint(loc.groupSeparator(), fs.ThousandSeparator);
  QString sym = loc.currencySymbol();
  if (!sym.isEmpty()) fs.CurrencyString = Utf8(sym);
  CurrencyLayoutsOf(loc, fs);

  QString shortDate = loc.dateFormat(QLocale::ShortFormat);
  QString longDate = loc.dateFormat(QLocale::LongFormat);
  QString shortTime = loc.timeFormat(QLocale::ShortFormat);
  QString longTime = loc.timeFormat(QLocale::LongFormat);
  if (!shortDate.isEmpty()) {
    fs.ShortDateFormat = PictureOf(shortDate);
    fs.DateSeparator = SeparatorOf(shortDate, fs.DateSeparator);
  }
  if (!longDate.isEmpty()) fs.LongDateFormat = PictureOf(longDate);
  if (!shortTime.isEmpty()) {
    fs.ShortTimeFormat = PictureOf(shortTime);
    fs.TimeSeparator = SeparatorOf(shortTime, fs.TimeSeparator);
  }
  if (!longTime.isEmpty()) fs.LongTimeFormat = PictureOf(longTime);
  fs.TimeAMString = Utf8(loc.amText());
  fs.TimePMString = Utf8(loc.pmText());

  for (int m = 1; m <= 12; ++m) {
    QString s = loc.monthName(m, QLocale::ShortFormat), l = loc.monthName(m, QLocale::LongFormat);
    if (!s.isEmpty()) fs.ShortMonthNames[m - 1] = Utf8(s);
    if (!l.isEmpty()) fs.LongMonthNames[m - 1] = Utf8(l);
  }
  // Qt counts Monday as 1 and Sunday as 7; the settings start with Sunday.
  for (int d = 0; d < 7; ++d) {
    int qtDay = d == 0 ? 7 : d;
    QString s = loc.dayName(qtDay, QLocale::ShortFormat), l = loc.dayName(qtDay, QLocale::LongFormat);
    if (!s.isEmpty()) fs.ShortDayNames[d] = Utf8(s);
    if (!l.isEmpty()) fs.LongDayNames[d] = Utf8(l);
  }
  return fs;
}

void LoadFormatSettings(const String& LocaleName) { FormatSettings = LocaleFormatSettings(LocaleName); }
