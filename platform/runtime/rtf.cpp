/*
 * Turns a TRtfDocument into RTF text and back. Writing builds the body first, because fonts and
 * colours get their table numbers as runs use them, and then sets the header with the finished
 * tables before it. Reading is one pass by Reader: Run splits the text into groups, control words
 * and characters, Word applies a control word, and Put adds a character to the paragraph being
 * built, which EndParagraph hands to the document. Character formatting and the destination sit on
 * a stack of groups, so a closing brace brings back what held before; paragraph formatting lies
 * outside it.
 */
#include "platform/runtime/rtf.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/runtime/classes.h"

namespace {

std::vector<char32_t> CodePoints(const String& s) {
  QList<uint> ucs = QString::fromStdString(s).toUcs4();
  return std::vector<char32_t>(ucs.begin(), ucs.end());
}

String Utf8(char32_t cp) { return QString::fromUcs4(&cp, 1).toStdString(); }

// Text as RTF: the three special characters escaped, a tab and a line
// break as their control words, other control characters dropped, and
// everything beyond ASCII as \uN with a '?' for readers that know no Unicode.
String Escaped(const String& s) {
  String out;
  for (char32_t cp : CodePoints(s)) {
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      // The space ends the control word and the reader swallows it; without it, a following "x"
      // would make the unknown word "tabx".
      out += "\\tab ";
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp < 0x20) {
      // Carriage returns go here too, so a CR LF pair becomes a single \line.
      continue;
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      auto unit = [&out](unsigned u) { out += "\\u" + IntToStr(static_cast<int16_t>(u)) + "?"; };
      if (cp > 0xFFFF) {
        char32_t v = cp - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
  return out;
}

// True for a run with nothing but default formatting. WriteRtf writes such a run without a group,
// relying on the \plain at the start of the paragraph.
bool Plain(const TRtfRun& r) {
  return r.FontName.empty() && r.HalfPoints == 0 && r.Color < 0 && !r.Bold && !r.Italic && !r.Underline &&
         !r.StrikeOut;
}

// Left needs no word, since the \pard written just before has already reset the alignment to it.
const char* AlignWord(TRtfAlignment a) {
  switch (a) {
    case raCenter: return "\\qc";
    case raRight: return "\\qr";
    case raJustify: return "\\qj";
    default: return "";
  }
}

}  // namespace

bool IsRtf(const String& Text) {
  size_t i = 0;
  while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i]))) ++i;
  // At this point i is at most the text's size, so compare cannot throw; an empty or blank text
  // simply compares unequal.
  return Text.compare(i, 5, "{\\rtf") == 0;
}

String WriteRtf(const TRtfDocument& Doc, const String& DefaultFont) {
  std::vector<String> fonts;
  std::vector<int> colours;
  // Gives the number for \f, adding the name at its first use. A name that SameText finds equal
  // shares the entry and keeps the first spelling.
  auto fontIndex = [&fonts](const String& name) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (SameText(fonts[i], name)) return static_cast<int>(i);
    fonts.push_back(name);
    return static_cast<int>(fonts.size() - 1);
  };
  auto colourIndex = [&colours](int c) {
    auto it = std::find(colours.begin(), colours.end(), c);
    if (it == colours.end()) it = colours.insert(colours.end(), c);
    return static_cast<int>(it - colours.begin()) + 1;  // 0 is the automatic colour
  };
  // Registered before the runs so that it gets number 0, the font that \deff0 in the header points
  // to.
  if (!DefaultFont.empty()) fontIndex(DefaultFont);

  String body;
  for (const TRtfParagraph& p : Doc.Paragraphs) {
    // Both resets are needed: \pard clears alignment and tab stops, \plain the character
    // formatting, so no paragraph inherits from the one before.
    body += "\\pard\\plain";
    body += AlignWord(p.Alignment);
    // The kind must come before its position, because \tx completes the stop: a right stop at 4000
    // is \tqr\tx4000.
    for (const TRtfTabStop& t : p.Tabs)
      body += String(t.Kind == raCenter ? "\\tqc" : t.Kind == raRight ? "\\tqr" : "") + "\\tx" + IntToStr(t.Twips);
    // Ends the last control word, so that the first letters of the text do not become part of it.
    body += ' ';
    for (const TRtfRun& r : p.Runs) {
      if (Plain(r)) {
        body += Escaped(r.Text);
        continue;
      }
      // The group confines the formatting to this run; the closing brace ends it, so no words are
      // needed to switch it off.
      body += '{';
      // A run that names no font but has other formatting refers to font 0 when the table already
      // has an entry.
      body += "\\f" + IntToStr(fontIndex(r.FontName.empty() && !fonts.empty() ? fonts[0] : r.FontName));
      if (r.HalfPoints > 0) body += "\\fs" + IntToStr(r.HalfPoints);
      if (r.Color >= 0) body += "\\cf" + IntToStr(colourIndex(r.Color));
      if (r.Bold) body += "\\b";
      if (r.Italic) body += "\\i";
      if (r.Underline) body += "\\ul";
      if (r.StrikeOut) body += "\\strike";
      body += ' ';
      body += Escaped(r.Text);
      body += '}';
    }
    body += "\\par\n";
  }
  // Keeps the font table from being empty, so that \deff0 has an entry to refer to.
  if (fonts.empty()) fonts.push_back("Arial");

  String doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i)
    doc += "{\\f" + IntToStr(static_cast<long long>(i)) + "\\fswiss\\fcharset0 " + Escaped(fonts[i]) + ";}";
  // The lone semicolon is entry 0, the automatic colour, which is why colourIndex counts from 1.
  doc += "}\n{\\colortbl;";
  // The lowest byte is red: 0x00FF8000 gives \red0\green128\blue255.
  for (int c : colours)
    doc += "\\red" + IntToStr(c & 0xFF) + "\\green" + IntToStr((c >> 8) & 0xFF) + "\\blue" + IntToStr((c >> 16) & 0xFF) + ";";
  doc += "}\n";
  if (Doc.HasPage) {
    const TRtfPage& pg = Doc.Page;
    doc += "\\paperw" + IntToStr(pg.Width) + "\\paperh" + IntToStr(pg.Height) + "\\margl" + IntToStr(pg.MarginLeft) +
           "\\margr" + IntToStr(pg.MarginRight) + "\\margt" + IntToStr(pg.MarginTop) + "\\margb" +
           IntToStr(pg.MarginBottom) + (pg.Landscape ? "\\landscape" : "") + "\n";
  }
  return doc + body + "}\n";
}

// ---------------------------------------------------------------- reading

namespace {

// The upper half of code page 1252, for \'hh.
char32_t FromCp1252(unsigned b) {
  static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only 0x80 to 0x9F differ from Unicode: 0x80 gives U+20AC, while 0xE5 is returned unchanged as
  // U+00E5.
  return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

// The character formatting of one group, copied when a group opens inside it and dropped when it
// closes.
struct CharState {
  // -1 means that no font was chosen, and Put then uses the document's default font.
  int font = -1;
  int halfPoints = 24;  // the format's default size: 12 points
  int colour = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  int uc = 1;
};

// What becomes of a group's characters: Put adds them to the text or to a font name, Run uses the
// semicolons of a colour table, and the rest are dropped.
enum class Dest { Text, FontTable, ColourTable, Skip };

// The state of one pass over one text. It holds references to the text and the document, so both
// must outlive it, and a new reading needs a new Reader.
struct Reader {
  const String& in;
  TRtfDocument& doc;
  size_t i = 0;
  std::map<int, String> fonts;
  std::vector<int> colours;  // [0]: the automatic colour
  // Looked up only when a character is put, so \deff may come before the font table it refers to.
  int deff = 0;
  // Paragraph properties last until \pard, as the format has it.
  TRtfParagraph para;
  bool paraOpen = false;
  // Collects a tab stop's kind until \tx brings the position.
  TRtfTabStop pendingTab;
  struct Group {
    CharState chars;
    Dest dest;
  };
  // One entry for each open brace. chars and dest need at least one, which Run makes sure of
  // before it handles text or control words.
  std::vector<Group> stack;
  // The font entry being read and the colour being read.
  int fontNumber = 0;
  String fontName;
  int red = 0, green = 0, blue = 0;
  bool colourTouched = false;
  int skipChars = 0;
  // The first half of a surrogate pair waiting for its second; 0 when none waits.
  char16_t highSurrogate = 0;

  Reader(const String& t, TRtfDocument& d) : in(t), doc(d) {}

  CharState& chars() { return stack.back().chars; }
  Dest dest() const { return stack.back().dest; }

  void Put(char32_t cp) {
    if (dest() == Dest::FontTable) {
      // The semicolon ends a font entry: the name gathered so far is stored under the number from
      // the latest \f.
      if (cp == ';') {
        fonts[fontNumber] = Trim(fontName);
        fontName.clear();
      } else {
        fontName += Utf8(cp);
      }
      return;
    }
    if (dest() != Dest::Text) return;
    const CharState& c = chars();
    TRtfRun r;
    auto f = fonts.find(c.font >= 0 ? c.font : deff);
    r.FontName = f != fonts.end() ? f->second : String();
    r.HalfPoints = c.halfPoints;
    // Number 0 and numbers outside the colour table both give the automatic colour.
    r.Color = c.colour > 0 && c.colour < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(c.colour)] : -1;
    r.Bold = c.bold;
    r.Italic = c.italic;
    r.Underline = c.underline;
    r.StrikeOut = c.strike;
    paraOpen = true;
    String text = Utf8(cp);
    if (!para.Runs.empty()) {
      TRtfRun& last = para.Runs.back();
      // The probe borrows the last run's text so that the comparison sees formatting alone. Equal
      // formatting extends that run, so {\b a}{\b b} becomes one bold run "ab".
      TRtfRun probe = r;
      probe.Text = last.Text;
      if (probe == last) {
        last.Text += text;
        return;
      }
    }
    r.Text = text;
    para.Runs.push_back(r);
  }

  void PutUnit(char16_t u) {
    if (u >= 0xD800 && u < 0xDC00) {
      highSurrogate = u;
      return;
    }
    if (u >= 0xDC00 && u < 0xE000 && highSurrogate) {
      Put(0x10000 + ((static_cast<char32_t>(highSurrogate) - 0xD800) << 10) + (u - 0xDC00));
      highSurrogate = 0;
      return;
    }
    highSurrogate = 0;
    Put(u);
  }

  void EndParagraph() {
    // Copied, not moved: alignment and tab stops must still be there for the next paragraph, and
    // only the runs are cleared.
    doc.Paragraphs.push_back(para);
    para.Runs.clear();
    paraOpen = false;
  }

  // Applies one control word to the current group, the paragraph or the document. Words below the
  // test of text produce output and count only in a text group; an unknown word falls through
  // without effect.
  void Word(const String& w, bool hasNum, long num) {
    const bool text = dest() == Dest::Text;
    CharState& c = chars();
    // A bare \b or \b1 switches on, \b0 switches off.
    auto on = [&] { return !hasNum || num != 0; };
    if (w == "fonttbl") stack.back().dest = Dest::FontTable;
    else if (w == "colortbl") stack.back().dest = Dest::ColourTable;
    else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer" ||
             w == "headerl" || w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" ||
             w == "footerf" || w == "object" || w == "listtable" || w == "listoverridetable" ||
             w == "revtbl" || w == "rsidtbl" || w == "generator" || w == "footnote")
      stack.back().dest = Dest::Skip;
    else if (w == "deff") deff = static_cast<int>(num);
    else if (w == "f") {
      // Inside the font table \f numbers the entry being defined; elsewhere it selects a font.
      if (dest() == Dest::FontTable) fontNumber = static_cast<int>(num);
      else c.font = static_cast<int>(num);
    } else if (w == "red") { red = static_cast<int>(num); colourTouched = true; }
    else if (w == "green") { green = static_cast<int>(num); colourTouched = true; }
    else if (w == "blue") { blue = static_cast<int>(num); colourTouched = true; }
    else if (w == "fs") c.halfPoints = static_cast<int>(num);
    else if (w == "cf") c.colour = static_cast<int>(num);
    else if (w == "b") c.bold = on();
    else if (w == "i") c.italic = on();
    else if (w == "ul") c.underline = on();
    else if (w == "ulnone") c.underline = false;
    else if (w == "strike") c.strike = on();
    else if (w == "plain") {
      int uc = c.uc;
      c = CharState{};
      c.uc = uc;
    } else if (w == "uc") c.uc = static_cast<int>(num);
    else if (w == "pard") {
      para.Alignment = raLeft;
      para.Tabs.clear();
      pendingTab = TRtfTabStop{};
    } else if (w == "ql") para.Alignment = raLeft;
    else if (w == "qc") para.Alignment = raCenter;
    else if (w == "qr") para.Alignment = raRight;
    else if (w == "qj") para.Alignment = raJustify;
    else if (w == "tqc") pendingTab.Kind = raCenter;
    else if (w == "tqr") pendingTab.Kind = raRight;
    else if (w == "tx") {
      pendingTab.Twips = num;
      para.Tabs.push_back(pendingTab);
      // A fresh stop makes the next \tx a left one unless it gets a kind of its own.
      pendingTab = TRtfTabStop{};
    } else if (w == "paperw") { doc.HasPage = true; doc.Page.Width = num; }
    else if (w == "paperh") { doc.HasPage = true; doc.Page.Height = num; }
    else if (w == "margl") { doc.HasPage = true; doc.Page.MarginLeft = num; }
    else if (w == "margr") { doc.HasPage = true; doc.Page.MarginRight = num; }
    else if (w == "margt") { doc.HasPage = true; doc.Page.MarginTop = num; }
    else if (w == "margb") { doc.HasPage = true; doc.Page.MarginBottom = num; }
    else if (w == "landscape") doc.Page.Landscape = true;
    else if (!text) return;
    else if (w == "par" || w == "sect" || w == "page") EndParagraph();
    else if (w == "tab") Put('\t');
    else if (w == "line") Put('\n');
    else if (w == "u") {
      // Undoes the signed form: -3 becomes 65533, which is U+FFFD.
      PutUnit(static_cast<char16_t>(num < 0 ? num + 65536 : num));
      skipChars = c.uc;
    } else if (w == "emdash") Put(0x2014);
    else if (w == "endash") Put(0x2013);
    else if (w == "bullet") Put(0x2022);
    else if (w == "lquote") Put(0x2018);
    else if (w == "rquote") Put(0x2019);
    else if (w == "ldblquote") Put(0x201C);
    else if (w == "rdblquote") Put(0x201D);
  }

  // Reads from the first brace to its partner and checks the balance on the way. On false the
  // document may be partly filled; ReadRtf empties it.
  bool Run(String* error) {
    auto fail = [error](const char* why) {
      if (error) *error = why;
      return false;
    };
    if (!IsRtf(in)) return fail("The text is no rich-text document");
    bool done = false;
    while (i < in.size()) {
      char ch = in[i];
      if (done) {
        // After the document only white space (or a terminating zero) may follow.
        if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '\0')
          return fail("The rich-text groups are not balanced");
        ++i;
        continue;
      }
      if (ch == '{') {
        ++i;
        if (stack.empty())
          stack.push_back({CharState{}, Dest::Text});
        else
          stack.push_back(stack.back());
        // Bounds the stack: 256 open groups pass, the 257th fails.
        if (stack.size() > 256) return fail("The rich-text groups nest too deep");
        if (in.compare(i, 2, "\\*") == 0) {
          stack.back().dest = Dest::Skip;
          i += 2;
        }
        continue;
      }
      if (ch == '}') {
        ++i;
        if (stack.empty()) return fail("The rich-text groups are not balanced");
        if (stack.back().dest == Dest::ColourTable && colourTouched) colourTouched = false;
        stack.pop_back();
        done = stack.empty();
        continue;
      }
      if (stack.empty()) return fail("The rich-text groups are not balanced");
      // Line breaks in the source carry no text; paragraphs end by \par alone or by a backslash
      // before the break.
      if (ch == '\r' || ch == '\n') {
        ++i;
        continue;
      }
      if (ch != '\\') {
        ++i;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        if (dest() == Dest::ColourTable && ch == ';') {
          // An entry without components is the automatic colour, as the leading semicolon gives
          // for entry 0. \red255\green0\blue0; gives 0x0000FF.
          colours.push_back(colourTouched ? (red | (green << 8) | (blue << 16)) : -1);
          red = green = blue = 0;
          colourTouched = false;
          continue;
        }
        // Bytes beyond ASCII stand for themselves in UTF-8 files; take
        // the whole character.
        unsigned char u = static_cast<unsigned char>(ch);
        if (u < 0x80) {
          Put(u);
        } else {
          // i has already passed the first byte, so the character starts one back. For the bytes
          // C3 A5, n becomes 2 and reading goes on after both.
          size_t start = i - 1, n = 1;
          while (start + n < in.size() && (static_cast<unsigned char>(in[start + n]) & 0xC0) == 0x80) ++n;
          QString q = QString::fromUtf8(in.data() + start, static_cast<qsizetype>(n));
          for (char32_t cp : q.toUcs4()) Put(cp);
          i = start + n;
        }
        continue;
      }
      ++i;
      // A backslash as the last character leaves its group open, so the check after the loop
      // reports it.
      if (i >= in.size()) break;
      char n = in[i];
      if (n == '\\' || n == '{' || n == '}') {
        ++i;
        // An escaped character counts as one substitute, just as an ordinary one does.
        if (skipChars > 0) --skipChars;
        else Put(static_cast<unsigned char>(n));
        continue;
      }
      if (n == '\'') {
        unsigned v = 0;
        if (i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 2])))
          v = static_cast<unsigned>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
        // Passes the apostrophe and two digits; \'e5 puts U+00E5.
        i += 3;
        if (skipChars > 0) --skipChars;
        else Put(FromCp1252(v));
        continue;
      }
      // A backslash before a non-letter is a symbol of one character; those not handled here are
      // ignored.
      if (!std::isalpha(static_cast<unsigned char>(n))) {
        ++i;
        if (n == '~') Put(0xA0);
        else if (n == '_') Put(0x2011);
        else if (n == '\r' || n == '\n') Word("par", false, 0);
        continue;
      }
      String word;
      while (i < in.size() && std::isalpha(static_cast<unsigned char>(in[i]))) word += in[i++];
      bool hasNum = false;
      long num = 0;
      if (i < in.size() && (in[i] == '-' || std::isdigit(static_cast<unsigned char>(in[i])))) {
        size_t start = i++;
        while (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i]))) ++i;
        // A minus sign counts among the ten characters: -123456789 passes, 12345678901 fails.
        if (i - start > 10) return fail("A rich-text number is out of range");
        num = std::stol(in.substr(start, i - start));
        hasNum = true;
      }
      // One space belongs to the control word; a second one is text.
      if (i < in.size() && in[i] == ' ') ++i;
      skipChars = 0;
      Word(word, hasNum, num);
    }
    if (!stack.empty()) return fail("The rich-text groups are not closed");
    // Keeps a last paragraph that has no \par, while a text that ends in \par gains no empty one.
    if (paraOpen || !para.Runs.empty()) EndParagraph();
    return true;
  }
};

}  // namespace

bool ReadRtf(const String& Text, TRtfDocument& Doc, String* Error) {
  // Emptied before reading and again on failure, so the caller gets a whole document or an empty
  // one.
  Doc = TRtfDocument{};
  Reader r(Text, Doc);
  if (r.Run(Error)) return true;
  Doc = TRtfDocument{};
  return false;
}
