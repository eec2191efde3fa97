// The export filters: rich text, comma-separated text, Excel workbook.
#include <xlsxwriter.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include <unistd.h>

#include "platform/report/report.h"
#include "platform/runtime/rtf.h"
#include "platform/desktop/shell.h"
#include "platform/runtime/syserror.h"

namespace {

std::vector<char32_t> CodePoints(const String& s) {
  QList<uint> ucs = QString::fromStdString(s).toUcs4();
  return std::vector<char32_t>(ucs.begin(), ucs.end());
}

String Utf8(char32_t cp) { return QString::fromUcs4(&cp, 1).toStdString(); }

// A text as a workbook holds it: well-formed UTF-8 (a byte that is no
// character becomes U+FFFD) without the control characters XML refuses; a
// NUL is dropped instead of ending the text.
String XlsxText(const String& s) {
  String out;
  for (char32_t cp : CodePoints(s)) {
    if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF) continue;
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else
      out += Utf8(cp);
  }
  return out;
}

constexpr double TwipsPerUnit = 1440.0 / 96.0;
long Twips(double units) { return std::lround(units * TwipsPerUnit); }
long TwipsOfMM(double mm) { return std::lround(mm * 1440.0 / 25.4); }

String Joined(const std::vector<String>& lines, const char* sep) {
  String s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += sep;
    s += lines[i];
  }
  return s;
}

// A report text as a spreadsheet cell holds it, so that counts, weights and
// times can be summed and sorted. Which kind of value a text is comes from
// its printable (a numeric field, a computed count, a date); the text itself
// only has to read as that kind, or it stays text.
struct CellValue {
  enum Kind { Text, Number, Clock, ClockSeconds, Date, DateClock, DateClockSeconds } kind = Text;
  double value = 0;
  bool wideHours = false;  // the hours were written with two digits or more
  int decimals = 0;        // of a number, as written
};

bool Digits(const String& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Number(const String& s, size_t from, size_t count) { return std::stoi(s.substr(from, count)); }

// Days from 1899-12-30, the spreadsheet's day 0 for dates from 1900-03-01 on.
long SerialDay(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569 days from 1899-12-30 to 1970-01-01
}

bool ValidDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1901 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap);
}

// "H:MM" or "H:MM:SS" with up to three digits of hours (a duration may pass a
// day): its seconds, or -1.
double ClockSeconds(const String& s, bool* withSeconds, bool* wideHours) {
  const size_t colon = s.find(':');
  if (colon == String::npos || colon == 0 || colon > 3 || !Digits(s, 0, colon)) return -1;
  const size_t rest = s.size() - colon - 1;
  if (!(rest == 2 || (rest == 5 && s[colon + 3] == ':'))) return -1;
  if (!Digits(s, colon + 1, 2) || (rest == 5 && !Digits(s, colon + 4, 2))) return -1;
  const int h = Number(s, 0, colon), m = Number(s, colon + 1, 2), sec = rest == 5 ? Number(s, colon + 4, 2) : 0;
  if (m > 59 || sec > 59) return -1;
  *withSeconds = rest == 5;
  *wideHours = colon > 1;
  return h * 3600.0 + m * 60.0 + sec;
}

// A number as the program prints one: an optional minus, digits, and at most
// one decimal mark (the format settings' separator, or a point) with digits
// on both sides; no more digits than a double keeps exactly.
bool ReadNumber(const String& text, CellValue& v) {
  const char decimal =
      FormatSettings.DecimalSeparator < 0x80 ? static_cast<char>(FormatSettings.DecimalSeparator) : ',';
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = 0, intDigits = 0, mark = String::npos;
  for (size_t j = first; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9') {
      ++digits;
      if (mark == String::npos) ++intDigits;
    } else if ((text[j] == decimal || text[j] == '.') && mark == String::npos && intDigits > 0) {
      mark = j;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15 || (mark != String::npos && mark + 1 == text.size())) return false;
  String c = text;
  if (mark != String::npos) c[mark] = '.';
  v.kind = CellValue::Number;
  v.value = std::strtod(c.c_str(), nullptr);
  v.decimals = mark == String::npos ? 0 : static_cast<int>(text.size() - mark - 1);
  return true;
}

bool ReadClock(const String& text, CellValue& v) {
  bool seconds = false, wide = false;
  const double clock = ClockSeconds(text, &seconds, &wide);
  if (clock < 0) return false;
  v.kind = seconds ? CellValue::ClockSeconds : CellValue::Clock;
  v.value = clock / 86400.0;
  v.wideHours = wide;
  return true;
}

// "YYYY-MM-DD", followed, when `withClock`, by a blank and a clock time of
// the day, or alone.
bool ReadDate(const String& text, bool withClock, CellValue& v) {
  if (text.size() < 10 || !Digits(text, 0, 4) || text[4] != '-' || !Digits(text, 5, 2) || text[7] != '-' ||
      !Digits(text, 8, 2))
    return false;
  const int y = Number(text, 0, 4), m = Number(text, 5, 2), d = Number(text, 8, 2);
  if (!ValidDate(y, m, d)) return false;
  const double day = static_cast<double>(SerialDay(y, m, d));
  if (text.size() == 10) {
    v.kind = CellValue::Date;
    v.value = day;
    return true;
  }
  if (!withClock || text[10] != ' ') return false;
  bool seconds = false, wide = false;
  const double clock = ClockSeconds(text.substr(11), &seconds, &wide);
  if (clock < 0 || clock >= 86400) return false;
  v.kind = seconds ? CellValue::DateClockSeconds : CellValue::DateClock;
  v.value = day + clock / 86400.0;
  return true;
}

CellValue TypedCell(const String& text, TQRValueType type) {
  CellValue v;
  if (text.empty() || text.size() > 19) return v;
  bool read = false;
  switch (type) {
    case qrvNumber: read = ReadNumber(text, v); break;
    case qrvTime: read = ReadClock(text, v); break;
    case qrvDate: read = ReadDate(text, false, v); break;
    case qrvDateTime: read = ReadDate(text, true, v) || ReadClock(text, v); break;
    case qrvText: break;
  }
  return read ? v : CellValue{};
}

// The cell's number format: a number keeps the decimals it was printed
// with ("1,50" shows as 1.50, not 1.5).
String NumberFormat(const CellValue& v) {
  switch (v.kind) {
    case CellValue::Number: return v.decimals > 0 ? "0." + String(static_cast<size_t>(v.decimals), '0') : "0";
    case CellValue::Clock: return v.wideHours ? "[hh]:mm" : "[h]:mm";
    case CellValue::ClockSeconds: return v.wideHours ? "[hh]:mm:ss" : "[h]:mm:ss";
    case CellValue::Date: return "yyyy-mm-dd";
    case CellValue::DateClock: return "yyyy-mm-dd hh:mm";
    case CellValue::DateClockSeconds: return "yyyy-mm-dd hh:mm:ss";
    default: return String();
  }
}

}  // namespace

std::vector<std::vector<const TQRTextItem*>> TextLines(const TQRBandOutput& band) {
  std::vector<const TQRTextItem*> items;
  for (const TQRTextItem& t : band.Texts) items.push_back(&t);
  std::stable_sort(items.begin(), items.end(), [](const TQRTextItem* a, const TQRTextItem* b) {
    return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left;
  });
  std::vector<std::vector<const TQRTextItem*>> lines;
  for (const TQRTextItem* t : items) {
    if (lines.empty() || lines.back().front()->Top != t->Top) lines.emplace_back();
    lines.back().push_back(t);
  }
  return lines;
}

String CsvField(const String& text, char separator) {
  // A spreadsheet takes a cell beginning with one of these as a formula; a
  // quote mark in front makes it the text it is.
  // A plain signed number is no formula and stays a number.
  auto plainNumber = [&text] {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0, digits = 0, marks = 0;
    for (; i < text.size(); ++i) {
      if (text[i] >= '0' && text[i] <= '9')
        ++digits;
      else if ((text[i] == '.' || text[i] == ',') && digits > 0 && ++marks == 1)
        continue;
      else
        return false;
    }
    return digits > 0 && text.back() != '.' && text.back() != ',';
  };
  const bool formulaLike = !text.empty() && String("=+-@").find(text[0]) != String::npos && !plainNumber();
  if (!formulaLike && text.find_first_of(String("\"\r\n") + separator) == String::npos) return text;
  String q = formulaLike ? "\"'" : "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// ---------------------------------------------------------------- RTF

TQRRTFExportFilter::TQRRTFExportFilter(const String& FileName) : TQRExportFilter(FileName) {}

void TQRRTFExportFilter::Start(const TQuickRep& report) {
  const TQRPage& p = *report.Page();
  doc_.HasPage = true;
  doc_.Page.Width = TwipsOfMM(p.PaperWidth());
  doc_.Page.Height = TwipsOfMM(p.PaperLength());
  doc_.Page.MarginLeft = TwipsOfMM(p.LeftMargin);
  doc_.Page.MarginRight = TwipsOfMM(p.RightMargin);
  doc_.Page.MarginTop = TwipsOfMM(p.TopMargin);
  doc_.Page.MarginBottom = TwipsOfMM(p.BottomMargin);
  doc_.Page.Landscape = p.Orientation == poLandscape;
  defaultFont_ = report.Font()->Name();
}

void TQRRTFExportFilter::Band(const TQRBandOutput& band) {
  for (const auto& texts : TextLines(band)) {
    // A tab stop for every text not at the left edge: left, centre or right
    // aligned as the text is.
    std::vector<TRtfTabStop> stops;
    std::vector<bool> tabbed;
    size_t lines = 0;
    for (const TQRTextItem* t : texts) {
      lines = std::max(lines, t->Lines.size());
      if (t->Alignment == taCenter)
        stops.push_back({Twips(t->Left + t->Width / 2), raCenter});
      else if (t->Alignment == taRightJustify)
        stops.push_back({Twips(t->Left + t->Width), raRight});
      else if (t->Left > 0.5)
        stops.push_back({Twips(t->Left), raLeft});
      else {
        tabbed.push_back(false);
        continue;
      }
      tabbed.push_back(true);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TRtfTabStop& a, const TRtfTabStop& b) { return a.Twips < b.Twips; });
    for (size_t line = 0; line < std::max<size_t>(1, lines); ++line) {
      TRtfParagraph para;
      para.Tabs = stops;
      for (size_t i = 0; i < texts.size(); ++i) {
        const TQRTextItem& t = *texts[i];
        if (tabbed[i]) {
          TRtfRun tab;
          tab.Text = "\t";
          para.Runs.push_back(tab);
        }
        if (line >= t.Lines.size()) continue;
        TRtfRun run;
        run.Text = t.Lines[line];
        run.FontName = t.FontName;
        run.HalfPoints = static_cast<int>(std::lround(std::abs(t.FontHeight) * 72.0 / 96.0 * 2));
        run.Bold = t.Style.Contains(fsBold);
        run.Italic = t.Style.Contains(fsItalic);
        run.Underline = t.Style.Contains(fsUnderline);
        para.Runs.push_back(run);
      }
      doc_.Paragraphs.push_back(std::move(para));
    }
  }
}

bool TQRRTFExportFilter::Finish(String& error) {
  return WriteFileAtomically(FileName(), WriteRtf(doc_, defaultFont_), &error);
}

// ---------------------------------------------------------------- comma-separated

TQRCommaSeparatedFilter::TQRCommaSeparatedFilter(const String& FileName) : TQRExportFilter(FileName) {
  // The byte-order mark tells spreadsheet programs that the text is UTF-8.
  text_ = "\xEF\xBB\xBF";
}

void TQRCommaSeparatedFilter::Band(const TQRBandOutput& band) {
  for (const auto& texts : TextLines(band)) {
    String record;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (i) record += Separator;
      record += CsvField(Joined(texts[i]->Lines, "\r\n"), Separator);
    }
    text_ += record + "\r\n";
  }
}

bool TQRCommaSeparatedFilter::Finish(String& error) { return WriteFileAtomically(FileName(), text_, &error); }

// ---------------------------------------------------------------- Excel

TQRXLSFilter::TQRXLSFilter(const String& FileName) : TQRExportFilter(FileName) {}

void TQRXLSFilter::Start(const TQuickRep& report) {
  // A sheet name holds at most 31 characters and none of []:*?/\ . A longer
  // title is cut at the last word that fits whole, so no word is halved.
  std::vector<char32_t> kept;
  for (char32_t cp : CodePoints(report.ReportTitle))
    if (cp >= 0x80 || String("[]:*?/\\").find(static_cast<char>(cp)) == String::npos) kept.push_back(cp);
  if (kept.size() > 31) {
    size_t cut = 31;
    while (cut > 0 && kept[cut] != ' ') --cut;
    // Blanks and dashes left at the cut would end the name.
    while (cut > 0 && (kept[cut - 1] == ' ' || kept[cut - 1] == '-')) --cut;
    kept.resize(cut > 0 ? cut : 31);  // one word longer than a name: its first 31 characters
  }
  String name;
  for (char32_t cp : kept) name += Utf8(cp);
  sheet_ = Trim(name);
}

void TQRXLSFilter::Band(const TQRBandOutput& band) {
  for (const auto& texts : TextLines(band)) {
    Row row;
    row.BandType = band.BandType;
    for (const TQRTextItem* t : texts) row.Texts.push_back(*t);
    rows_.push_back(std::move(row));
  }
}

bool TQRXLSFilter::Finish(String& error) {
  namespace fs = std::filesystem;
  // The workbook is written under a temporary name of its own beside its
  // place and renamed into it once complete and on disk.
  String tmp;
  int fd = CreateTemporaryBeside(FileName(), tmp);
  if (fd < 0) {
    error = SystemErrorText(errno) + " [" + FileName() + "]";
    return false;
  }
  ::close(fd);
  std::error_code ec;
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (!wb) {
    fs::remove(tmp, ec);
    error = "Arbetsboken kunde inte skapas [" + FileName() + "]";
    return false;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet_.empty() ? nullptr : sheet_.c_str());
  // A title the workbook refuses as a sheet name: the sheet keeps its own.
  if (!ws && !sheet_.empty()) ws = workbook_add_worksheet(wb, nullptr);
  if (!ws) {
    workbook_close(wb);
    fs::remove(tmp, ec);
    error = "Arbetsboken kunde inte skapas [" + FileName() + "]";
    return false;
  }
  std::map<std::pair<unsigned, String>, lxw_format*> formats;
  auto format = [&](const TQRTextItem& t, bool wrap, const CellValue& value) {
    const String numberFormat = NumberFormat(value);
    const auto key = std::make_pair(
        (t.Style.Bits() & 0xF) | (wrap ? 0x10 : 0) | (static_cast<unsigned>(t.Alignment) << 5), numberFormat);
    auto it = formats.find(key);
    if (it != formats.end()) return it->second;
    lxw_format* f = workbook_add_format(wb);
    if (t.Style.Contains(fsBold)) format_set_bold(f);
    if (t.Style.Contains(fsItalic)) format_set_italic(f);
    if (t.Style.Contains(fsUnderline)) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (wrap) format_set_text_wrap(f);
    if (t.Alignment == taCenter) format_set_align(f, LXW_ALIGN_CENTER);
    if (t.Alignment == taRightJustify) format_set_align(f, LXW_ALIGN_RIGHT);
    if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
    formats[key] = f;
    return f;
  };
  std::vector<double> widths;
  lxw_error err = LXW_NO_ERROR;
  for (size_t r = 0; r < rows_.size() && err == LXW_NO_ERROR; ++r) {
    const Row& band = rows_[r];
    for (size_t c = 0; c < band.Texts.size() && err == LXW_NO_ERROR; ++c) {
      const TQRTextItem& t = band.Texts[c];
      String text = XlsxText(Joined(t.Lines, "\n"));
      if (widths.size() <= c) widths.resize(c + 1, 0);
      if (band.BandType == rbDetail || band.BandType == rbColumnHeader) widths[c] = std::max(widths[c], t.Width);
      if (text.empty()) continue;
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const CellValue value = t.Lines.size() == 1 ? TypedCell(text, t.ValueType) : CellValue{};
      if (value.kind == CellValue::Text)
        err = worksheet_write_string(ws, row, col, text.c_str(), format(t, t.Lines.size() > 1, value));
      else
        err = worksheet_write_number(ws, row, col, value.value, format(t, false, value));
    }
  }
  // Columns about as wide as the report's, at seven units a character.
  for (size_t c = 0; c < widths.size() && err == LXW_NO_ERROR; ++c)
    if (widths[c] > 0)
      err = worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c] / 7.0, nullptr);
  lxw_error closed = workbook_close(wb);
  if (err == LXW_NO_ERROR) err = closed;
  if (err != LXW_NO_ERROR) {
    fs::remove(tmp, ec);
    // The library's own text is English; its number is for a technician.
    error = Format("Arbetsboken kunde inte skrivas (fel %d) [", static_cast<int>(err)) + FileName() + "]";
    return false;
  }
  return CommitTemporary(tmp, FileName(), &error);
}
