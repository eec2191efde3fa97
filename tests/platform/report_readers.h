#pragma once
// Readers of the report framework's export files, for tests: they parse the
// files as another program would, independent of the writers.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace reportreaders {

using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 records; a leading UTF-8 byte-order mark is skipped.
inline Rows ParseCsv(std::string text, char sep = ',') {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  Rows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == sep) {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// The paragraphs of an RTF document as rows, cut into cells at tabs; the
// font and colour tables are skipped, \uN and \'hh become UTF-8.
inline Rows ParseRtf(const std::string& rtf) {
  Rows rows;
  std::vector<std::string> row(1);
  std::vector<bool> skipStack{false};
  int ucSkip = 0;
  auto put = [&](char32_t cp) {
    if (skipStack.back()) return;
    QString s = QString::fromUcs4(&cp, 1);
    row.back() += s.toStdString();
  };
  size_t i = 0;
  while (i < rtf.size()) {
    char c = rtf[i];
    if (c == '{') {
      skipStack.push_back(skipStack.back());
      ++i;
      if (rtf.compare(i, 9, "\\fonttbl") == 0 || rtf.compare(i, 10, "\\colortbl") == 0 ||
          rtf.compare(i, 2, "\\*") == 0)
        skipStack.back() = true;
      continue;
    }
    if (c == '}') {
      if (skipStack.size() > 1) skipStack.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (ucSkip > 0) {
        --ucSkip;
      } else if (!skipStack.back()) {
        row.back() += c;
      }
      ++i;
      continue;
    }
    ++i;
    if (i >= rtf.size()) break;
    char n = rtf[i];
    if (n == '\\' || n == '{' || n == '}') {
      if (!skipStack.back()) row.back() += n;
      ++i;
      continue;
    }
    if (n == '\'') {
      int v = std::stoi(rtf.substr(i + 1, 2), nullptr, 16);
      put(static_cast<char32_t>(v));
      i += 3;
      continue;
    }
    std::string word;
    while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
    std::string num;
    if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
      num += rtf[i++];
      while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) num += rtf[i++];
    }
    if (i < rtf.size() && rtf[i] == ' ') ++i;
    if (skipStack.back()) continue;
    if (word == "par") {
      rows.push_back(row);
      row.assign(1, "");
    } else if (word == "tab") {
      row.emplace_back();
    } else if (word == "line") {
      row.back() += "\n";
    } else if (word == "u") {
      int v = std::stoi(num);
      if (v < 0) v += 65536;
      put(static_cast<char32_t>(v));
      ucSkip = 1;
    }
  }
  return rows;
}

// A cell of a workbook as a spreadsheet holds it: its value as written, its
// type ("n" a number, "s" or "inlineStr" a text) and its number format.
struct XlsxCell {
  std::string value;
  std::string type;
  std::string format;
};

// The cells of the first sheet of an .xlsx workbook, read with unzip: (row,
// column) from 0 to cell. Empty, with *ok false, when unzip is missing or
// fails.
inline std::map<std::pair<int, int>, XlsxCell> ReadXlsxCells(const std::string& path, bool* ok = nullptr) {
  std::map<std::pair<int, int>, XlsxCell> cells;
  auto unzip = [&](const char* member, QByteArray& out) {
    QProcess p;
    p.start("unzip", {"-p", QString::fromStdString(path), member});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return false;
    out = p.readAllStandardOutput();
    return true;
  };
  QByteArray shared, sheet, styles;
  bool good = !QStandardPaths::findExecutable("unzip").isEmpty() && unzip("xl/worksheets/sheet1.xml", sheet);
  if (good) {
    unzip("xl/sharedStrings.xml", shared);
    unzip("xl/styles.xml", styles);
  }
  if (ok) *ok = good;
  if (!good) return cells;
  std::vector<std::string> strings;
  {
    QXmlStreamReader x(shared);
    std::string cur;
    bool in = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"si") {
        in = true;
        cur.clear();
      } else if (x.isStartElement() && x.name() == u"t" && in) {
        cur += x.readElementText().toStdString();
      } else if (x.isEndElement() && x.name() == u"si") {
        strings.push_back(cur);
        in = false;
      }
    }
  }
  std::map<int, std::string> codes;
  std::vector<int> xfFormats;
  {
    QXmlStreamReader x(styles);
    bool inXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"numFmt")
        codes[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString().toStdString();
      else if (x.isStartElement() && x.name() == u"cellXfs")
        inXfs = true;
      else if (x.isEndElement() && x.name() == u"cellXfs")
        inXfs = false;
      else if (inXfs && x.isStartElement() && x.name() == u"xf")
        xfFormats.push_back(x.attributes().value("numFmtId").toInt());
    }
  }
  QXmlStreamReader x(sheet);
  XlsxCell* cell = nullptr;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"c") {
      QString ref = x.attributes().value("r").toString();
      int col = 0, i = 0;
      while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].unicode() - 'A' + 1);
      cell = &cells[{ref.mid(i).toInt() - 1, col - 1}];
      cell->type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString().toStdString() : "n";
      const int xf = x.attributes().value("s").toInt();
      const int fmt = xf >= 0 && xf < static_cast<int>(xfFormats.size()) ? xfFormats[static_cast<size_t>(xf)] : 0;
      cell->format = codes.count(fmt) ? codes[fmt] : (fmt ? std::to_string(fmt) : "General");
    } else if (cell && x.isStartElement() && x.name() == u"v") {
      QString v = x.readElementText();
      cell->value = cell->type == "s" ? strings.at(static_cast<size_t>(v.toInt())) : v.toStdString();
    } else if (cell && x.isStartElement() && x.name() == u"t" && cell->type == "inlineStr") {
      cell->value += x.readElementText().toStdString();
    }
  }
  return cells;
}

// A cell as a spreadsheet in a Swedish locale shows it: a text as it is, a
// number in a plain number format ("0", "0.00") with that many decimals
// after a decimal comma, a time or date in its number format, any other
// number as written.
inline std::string ShownXlsxCell(const XlsxCell& c) {
  if (c.type != "n" || c.format == "General") return c.value;
  const double v = std::stod(c.value);
  if (c.format == "0" || c.format.rfind("0.", 0) == 0) {
    const int decimals = c.format == "0" ? 0 : static_cast<int>(c.format.size()) - 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string shown = text;
    if (const size_t point = shown.find('.'); point != std::string::npos) shown[point] = ',';
    return shown;
  }
  const long long total = std::llround(v * 86400.0);
  const long long day = total / 86400, secs = total % 86400;
  auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  const bool elapsed = c.format.rfind("[h", 0) == 0;
  std::string clock;
  if (elapsed || c.format.find("hh:mm") != std::string::npos) {
    const long long hours = elapsed ? total / 3600 : secs / 3600;
    clock = (c.format.rfind("[hh]", 0) == 0 || !elapsed ? two(hours) : std::to_string(hours)) + ":" +
            two(secs / 60 % 60);
    if (c.format.find("mm:ss") != std::string::npos) clock += ":" + two(secs % 60);
  }
  if (elapsed) return clock;
  // Days from 1899-12-30 to a civil date.
  long long z = day - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  std::string date = std::to_string(y) + "-" + two(m) + "-" + two(d);
  return clock.empty() ? date : date + " " + clock;
}

// The cells of the first sheet as a spreadsheet shows them: (row, column)
// from 0 to text. Empty when unzip is missing or fails.
inline std::map<std::pair<int, int>, std::string> ReadXlsx(const std::string& path, bool* ok = nullptr) {
  std::map<std::pair<int, int>, std::string> shown;
  for (const auto& [at, cell] : ReadXlsxCells(path, ok)) shown[at] = ShownXlsxCell(cell);
  return shown;
}

// The text of a PDF through pdftotext (pages separated by form feeds);
// empty with *ok false when the tool is missing.
inline std::string PdfText(const std::string& path, bool* ok) {
  *ok = false;
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return {};
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  *ok = true;
  return p.readAllStandardOutput().toStdString();
}

// Renders the PDF's pages to PNG files prefix-1.png, ... (at `dpi`); false
// when pdftoppm is missing or fails.
inline bool RenderPdf(const std::string& path, const std::string& prefix, int dpi = 60) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) return false;
  QProcess p;
  p.start("pdftoppm", {"-png", "-r", QString::number(dpi), QString::fromStdString(path), QString::fromStdString(prefix)});
  return p.waitForFinished(60000) && p.exitCode() == 0;
}

}  // namespace reportreaders
