#pragma once
// Readers of the report framework's export files, for tests: they parse the
// files as another program would, independent of the writers.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QXmlStreamReader>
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

// The cells of the first sheet of an .xlsx workbook, read with unzip:
// (row, column) from 0 to text. Empty when unzip is missing or fails.
inline std::map<std::pair<int, int>, std::string> ReadXlsx(const std::string& path, bool* ok = nullptr) {
  std::map<std::pair<int, int>, std::string> cells;
  auto unzip = [&](const char* member, QByteArray& out) {
    QProcess p;
    p.start("unzip", {"-p", QString::fromStdString(path), member});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return false;
    out = p.readAllStandardOutput();
    return true;
  };
  QByteArray shared, sheet;
  bool good = !QStandardPaths::findExecutable("unzip").isEmpty() && unzip("xl/worksheets/sheet1.xml", sheet);
  if (good) unzip("xl/sharedStrings.xml", shared);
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
  QXmlStreamReader x(sheet);
  std::pair<int, int> at{0, 0};
  std::string type;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == u"c") {
      QString ref = x.attributes().value("r").toString();
      type = x.attributes().value("t").toString().toStdString();
      int col = 0, i = 0;
      while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].unicode() - 'A' + 1);
      at = {ref.mid(i).toInt() - 1, col - 1};
    } else if (x.isStartElement() && x.name() == u"v") {
      QString v = x.readElementText();
      cells[at] = type == "s" ? strings.at(static_cast<size_t>(v.toInt())) : v.toStdString();
    } else if (x.isStartElement() && x.name() == u"t" && type == "inlineStr") {
      cells[at] += x.readElementText().toStdString();
    }
  }
  return cells;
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
