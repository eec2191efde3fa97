/*
 * Turns the text of a form description into a tree of objects, properties and values, and writes
 * such a tree back as text. Reading is recursive descent over one cursor: Object takes properties
 * and child objects, Property hands over to Value, and Value calls itself for lists and returns to
 * Property for collection items. The cursor, the line counter and the nesting depth are the state
 * these steps share, and a syntax error leaves them as an EParserError. Printing makes the same
 * walk through PrintObject, PrintProps and PrintValue.
 */
#include "platform/runtime/formfile_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

// Like the other factories, sets Kind and the one field that goes with it; Line stays 0, as the
// value comes from no text.
TFormValue TFormValue::Integer(long long v) {
  TFormValue r;
  r.Kind = vaInteger;
  r.Int = v;
  return r;
}

TFormValue TFormValue::Real(double v) {
  TFormValue r;
  r.Kind = vaFloat;
  r.Float = v;
  return r;
}

TFormValue TFormValue::Text(const String& s) {
  TFormValue r;
  r.Kind = vaString;
  r.Str = s;
  return r;
}

TFormValue TFormValue::Ident(const String& s) {
  TFormValue r;
  r.Kind = vaIdent;
  r.Str = s;
  return r;
}

// Order counts: the same properties in another sequence are unequal. Property names are compared
// exactly, unlike identifiers and set elements, which go through SameText.
static bool SameProps(const std::vector<TFormProp>& a, const std::vector<TFormProp>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i].Name || !(a[i].Value == b[i].Value)) return false;
  return true;
}

// Compares only the field that Kind selects, so integer 1 and float 1.0 differ although the
// numbers agree. A new kind needs a case here, or its values never compare equal.
bool TFormValue::operator==(const TFormValue& o) const {
  if (Kind != o.Kind) return false;
  switch (Kind) {
    case vaInteger: return Int == o.Int;
    case vaFloat: return Float == o.Float;
    case vaString: return Str == o.Str;
    case vaIdent: return SameText(Str, o.Str);
    case vaSet: {
      if (Set.size() != o.Set.size()) return false;
      for (size_t i = 0; i < Set.size(); ++i)
        if (!SameText(Set[i], o.Set[i])) return false;
      return true;
    }
    case vaList: return List == o.List;
    case vaBinary: return Binary == o.Binary;
    case vaCollection: {
      if (Items.size() != o.Items.size()) return false;
      for (size_t i = 0; i < Items.size(); ++i)
        if (!SameProps(Items[i].Props, o.Items[i].Props)) return false;
      return true;
    }
  }
  return false;
}

String FormErrorText(const String& fileName, int line, const String& message) {
  return fileName + ":" + std::to_string(line) + ": " + message;
}

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Parser {
public:
  Parser(const String& text, const String& file) : s_(text), file_(file) {}

  // Skips white space before the end test, so blank lines after the last 'end' are accepted and
  // anything else is an error.
  TFormObject Root() {
    Skip();
    TFormObject o = Object();
    Skip();
    if (p_ < s_.size()) Fail("text after the end of the outermost object");
    return o;
  }

  // Reads the header only: both "object A: TB" and "object TB" give TB. Text that does not start
  // with 'object' gives an empty string, while a malformed name still throws.
  String RootClassOnly() {
    Skip();
    if (!AtWord("object")) return String();
    Word();
    Skip();
    String first = Ident();
    Skip();
    if (Peek() != ':') return first;
    ++p_;
    Skip();
    return Ident();
  }

private:
  [[noreturn]] void Fail(const String& msg) { throw EParserError(FormErrorText(file_, line_, msg)); }

  // Objects, lists and item collections nest by recursion; a bound keeps a
  // damaged or hostile description from exhausting the stack.
  static constexpr int MaxNesting = 64;
  // Counts one level for as long as an Object or Value call runs. The root object is level 1, a
  // collection in it 2 and a value inside one of its items 3; level 65 fails.
  class Nesting {
  public:
    explicit Nesting(Parser& p) : p_(p) {
      if (++p_.depth_ > MaxNesting) p_.Fail("nested deeper than " + std::to_string(MaxNesting) + " levels");
    }
    ~Nesting() { --p_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    Parser& p_;
  };

  // Gives '\0' at the end of the text, which lets the digit loops stop without a bounds test of
  // their own. A NUL within the text looks the same, so the end itself is tested through p_.
  char Peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }

  // Moves over white space and counts the line breaks; code that steps over a newline elsewhere
  // would put the error lines out.
  void Skip() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++p_;
      } else {
        break;
      }
    }
  }

  // Tests for a keyword without consuming it; the caller follows with Word. The character after it
  // must not continue a name, so "ending" is not taken for "end".
  bool AtWord(const char* w) const {
    size_t n = std::char_traits<char>::length(w);
    if (s_.compare(p_, n, w) != 0 && !SameText(s_.substr(p_, n), w)) return false;
    return p_ + n >= s_.size() || !IsIdentChar(s_[p_ + n]);
  }

  String Word() {
    size_t b = p_;
    while (p_ < s_.size() && IsIdentChar(s_[p_])) ++p_;
    return s_.substr(b, p_ - b);
  }

  // A name, possibly dotted (Font.Name, Form2.Button1).
  String Ident() {
    if (!IsIdentStart(Peek())) Fail("name expected");
    String r = Word();
    // A dot is consumed only when a name can start after it; otherwise it stays for the caller,
    // who reports it as unexpected.
    while (Peek() == '.' && p_ + 1 < s_.size() && IsIdentStart(s_[p_ + 1])) {
      ++p_;
      r += '.';
      r += Word();
    }
    return r;
  }

  void Expect(char c, const char* what) {
    Skip();
    if (Peek() != c) Fail(String(what) + " expected");
    ++p_;
  }

  TFormObject Object() {
    Nesting nesting(*this);
    if (!AtWord("object")) Fail("'object' expected");
    TFormObject o;
    // Taken before the header is read, so the object carries the line of its 'object' word.
    o.Line = line_;
    Word();
    Skip();
    String first = Ident();
    Skip();
    // The colon decides what the first name was: with one it is the object's name, without one it
    // is the class and Name stays empty.
    if (Peek() == ':') {
      ++p_;
      Skip();
      o.Name = first;
      o.ClassName = Ident();
    } else {
      o.ClassName = first;
    }
    for (;;) {
      Skip();
      // Tested before the property branch, which would otherwise report a missing name instead of
      // the missing 'end'.
      if (p_ >= s_.size()) Fail("'end' expected before the end of the text");
      if (AtWord("end")) {
        Word();
        return o;
      }
      // Both keywords are tried before a property, so neither can serve as a property name.
      // Children and properties go to separate lists: each keeps its own order, but how they were
      // interleaved is lost.
      if (AtWord("object")) {
        o.Children.push_back(Object());
        continue;
      }
      o.Props.push_back(Property());
    }
  }

  TFormProp Property() {
    TFormProp pr;
    pr.Line = line_;
    pr.Name = Ident();
    Expect('=', "'='");
    Skip();
    pr.Value = Value();
    return pr;
  }

  // The first character picks the kind. The caller must have skipped white space, and on return
  // the cursor stands right after the value.
  TFormValue Value() {
    Nesting nesting(*this);
    TFormValue v;
    v.Line = line_;
    char c = Peek();
    if (c == '\'' || c == '#') {
      v.Kind = TFormValue::vaString;
      v.Str = Text();
    } else if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      Number(v);
    } else if (c == '[') {
      v.Kind = TFormValue::vaSet;
      ++p_;
      Skip();
      // An empty set is accepted, but a comma must be followed by a name: "[a,]" fails in Ident.
      if (Peek() != ']') {
        for (;;) {
          Skip();
          v.Set.push_back(Ident());
          Skip();
          if (Peek() == ',') {
            ++p_;
            continue;
          }
          break;
        }
      }
      Expect(']', "']'");
    } else if (c == '(') {
      v.Kind = TFormValue::vaList;
      ++p_;
      // Elements are separated by white space alone, so ('a' 'b') holds two texts while ('a' +
      // 'b') holds one.
      for (;;) {
        Skip();
        if (Peek() == ')') break;
        if (p_ >= s_.size()) Fail("')' expected");
        v.List.push_back(Value());
      }
      ++p_;
    } else if (c == '{') {
      v.Kind = TFormValue::vaBinary;
      ++p_;
      // The first digit of a byte waits here; -1 means none, since 0 is a valid digit. For "0A" it
      // holds 0, then 0 * 16 + 10 stores 10. White space may fall even between the two digits.
      int half = -1;
      for (;;) {
        Skip();
        char h = Peek();
        if (h == '}') break;
        if (!std::isxdigit(static_cast<unsigned char>(h))) Fail("hexadecimal digit or '}' expected");
        int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10);
        ++p_;
        if (half < 0) {
          half = d;
        } else {
          v.Binary.push_back(static_cast<std::uint8_t>(half * 16 + d));
          half = -1;
        }
      }
      if (half >= 0) Fail("odd number of hexadecimal digits");
      ++p_;
    } else if (c == '<') {
      v.Kind = TFormValue::vaCollection;
      ++p_;
      for (;;) {
        Skip();
        if (Peek() == '>') break;
        // Each item has its own 'end', which closes the item and not the surrounding object.
        if (!AtWord("item")) Fail("'item' or '>' expected");
        TFormItem item;
        item.Line = line_;
        Word();
        for (;;) {
          Skip();
          if (p_ >= s_.size()) Fail("'end' expected");
          if (AtWord("end")) {
            Word();
            break;
          }
          item.Props.push_back(Property());
        }
        v.Items.push_back(std::move(item));
      }
      ++p_;
    } else if (IsIdentStart(c)) {
      v.Kind = TFormValue::vaIdent;
      v.Str = Ident();
    } else {
      Fail("value expected");
    }
    return v;
  }

  // Reads a signed number as hexadecimal after '$', as a float when a fraction or exponent
  // follows, otherwise as an integer: -$10 gives -16, 2.5 a float.
  void Number(TFormValue& v) {
    size_t b = p_;
    bool neg = false;
    if (Peek() == '-' || Peek() == '+') {
      neg = Peek() == '-';
      ++p_;
    }
    if (Peek() == '$') {
      ++p_;
      size_t h = p_;
      while (std::isxdigit(static_cast<unsigned char>(Peek()))) ++p_;
      unsigned long long u = 0;
      auto r = std::from_chars(s_.data() + h, s_.data() + p_, u, 16);
      // Catches a '$' without digits as well as more digits than 64 bits can hold.
      if (h == p_ || r.ec != std::errc()) Fail("bad hexadecimal number");
      // Beyond the largest integer a number has no value a property could
      // hold: it is not taken as a negative one.
      if (u > 0x7FFFFFFFFFFFFFFFull) Fail("hexadecimal number out of range");
      v.Kind = TFormValue::vaInteger;
      v.Int = neg ? -static_cast<long long>(u) : static_cast<long long>(u);
      return;
    }
    size_t d = p_;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++p_;
    if (d == p_) Fail("number expected");
    bool real = false;
    // A dot belongs to the number only when a digit follows it.
    if (Peek() == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))) {
      real = true;
      ++p_;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) ++p_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      real = true;
      ++p_;
      if (Peek() == '-' || Peek() == '+') ++p_;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) ++p_;
    }
    String num = s_.substr(b, p_ - b);
    // std::from_chars takes a minus sign but no plus. The minus stays in the string, so the
    // smallest long long can be read too.
    if (!num.empty() && num[0] == '+') num.erase(0, 1);
    if (real) {
      v.Kind = TFormValue::vaFloat;
      try {
        v.Float = std::stod(num);
      } catch (const std::exception&) {
        Fail("bad number '" + num + "'");
      }
    } else {
      v.Kind = TFormValue::vaInteger;
      auto r = std::from_chars(num.data(), num.data() + num.size(), v.Int);
      // A decimal integer that does not fit long long is an error, not a wrapped value.
      if (r.ec != std::errc() || r.ptr != num.data() + num.size()) Fail("bad number '" + num + "'");
    }
  }

  // Quoted pieces and #codes, possibly joined across lines by '+'.
  String Text() {
    String r;
    for (;;) {
      char c = Peek();
      if (c == '\'') {
        ++p_;
        for (;;) {
          // A quoted piece must close on its own line; longer texts are joined with '+'.
          if (p_ >= s_.size() || s_[p_] == '\n') Fail("unterminated text");
          if (s_[p_] == '\'') {
            if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
              r += '\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          r += s_[p_++];
        }
      } else if (c == '#') {
        ++p_;
        size_t b = p_;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++p_;
        unsigned code = 0;
        auto res = std::from_chars(s_.data() + b, s_.data() + p_, code);
        // A surrogate half is no character.
        if (b == p_ || res.ec != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
          Fail("bad character code");
        AppendUtf8(r, code);
      } else {
        // Looks past white space for a '+'. If there is none, cursor and line go back together, so
        // the caller's own Skip counts the same newlines once.
        size_t save = p_;
        int saveLine = line_;
        Skip();
        if (Peek() == '+') {
          ++p_;
          Skip();
          if (Peek() != '\'' && Peek() != '#') Fail("text expected after '+'");
          continue;
        }
        p_ = save;
        line_ = saveLine;
        return r;
      }
    }
  }

  // Encodes a code point the caller has already limited to 0x10FFFF. For #233 (0xE9) the two-byte
  // branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  static void AppendUtf8(String& r, unsigned cp) {
    if (cp < 0x80) {
      r += static_cast<char>(cp);
    } else if (cp < 0x800) {
      r += static_cast<char>(0xC0 | (cp >> 6));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      r += static_cast<char>(0xE0 | (cp >> 12));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (cp >> 18));
      r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Held by reference: the text must outlive the parser.
  const String& s_;
  String file_;
  // Never goes beyond s_.size(); AtWord relies on this, as compare and substr throw for a larger
  // start.
  size_t p_ = 0;
  int line_ = 1;
  int depth_ = 0;
};

// ---- printing

String QuoteText(const String& s) {
  // The loop would write nothing for an empty text, leaving the property without a value.
  if (s.empty()) return "''";
  String r;
  bool open = false;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      if (open) r += '\'';
      open = false;
      r += '#' + std::to_string(u);
    } else {
      if (!open) r += '\'';
      open = true;
      if (c == '\'') r += '\'';
      r += c;
    }
  }
  if (open) r += '\'';
  return r;
}

// to_chars gives the shortest digits that read back to the same double; 2.0 comes out as "2" and
// gets its ".0" here. The 'n' in the search leaves nan and inf alone.
String FloatText(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  String t(buf, res.ptr);
  if (t.find_first_of(".eEn") == String::npos) t += ".0";  // keeps it a float when read back
  return t;
}

// Declared ahead because PrintProps and PrintValue call each other for collections.
void PrintValue(String& out, const TFormValue& v, int indent);

void PrintProps(String& out, const std::vector<TFormProp>& props, int indent) {
  for (const TFormProp& p : props) {
    out.append(static_cast<size_t>(indent), ' ');
    out += p.Name + " = ";
    PrintValue(out, p.Value, indent);
    out += '\n';
  }
}

// The first line continues after "Name = "; further lines are set two columns deeper than indent,
// and the closing bracket follows the last element directly.
void PrintValue(String& out, const TFormValue& v, int indent) {
  String pad(static_cast<size_t>(indent) + 2, ' ');
  switch (v.Kind) {
    case TFormValue::vaInteger: out += std::to_string(v.Int); break;
    case TFormValue::vaFloat: out += FloatText(v.Float); break;
    case TFormValue::vaString: out += QuoteText(v.Str); break;
    case TFormValue::vaIdent: out += v.Str; break;
    case TFormValue::vaSet:
      out += '[';
      for (size_t i = 0; i < v.Set.size(); ++i) out += (i ? ", " : "") + v.Set[i];
      out += ']';
      break;
    case TFormValue::vaList:
      out += '(';
      for (const TFormValue& e : v.List) {
        out += '\n' + pad;
        PrintValue(out, e, indent + 2);
      }
      out += ')';
      break;
    case TFormValue::vaBinary: {
      static const char* hex = "0123456789ABCDEF";
      out += '{';
      for (size_t i = 0; i < v.Binary.size(); ++i) {
        // Breaks the line every 32 bytes, which is 64 digits; empty data prints as {}.
        if (i % 32 == 0) out += '\n' + pad;
        out += hex[v.Binary[i] >> 4];
        out += hex[v.Binary[i] & 15];
      }
      out += '}';
      break;
    }
    case TFormValue::vaCollection:
      out += '<';
      for (const TFormItem& item : v.Items) {
        out += '\n' + pad + "item\n";
        PrintProps(out, item.Props, indent + 4);
        out += pad + "end";
      }
      out += '>';
      break;
  }
}

// Writes all properties before the children, whatever their order was in the text that was read.
void PrintObject(String& out, const TFormObject& o, int indent) {
  String pad(static_cast<size_t>(indent), ' ');
  out += pad + "object ";
  out += o.Name.empty() ? o.ClassName : o.Name + ": " + o.ClassName;
  out += '\n';
  PrintProps(out, o.Props, indent + 2);
  for (const TFormObject& c : o.Children) PrintObject(out, c, indent + 2);
  out += pad + "end\n";
}

}  // namespace

TFormObject ParseFormText(const String& text, const String& fileName) {
  return Parser(text, fileName).Root();
}

// A malformed header gives the same empty result as a missing object; no exception for bad syntax
// reaches the caller.
String FormTextClassName(const String& text) {
  try {
    return Parser(text, String()).RootClassOnly();
  } catch (const EParserError&) {
    return String();
  }
}

String PrintFormText(const TFormObject& root) {
  String out;
  PrintObject(out, root, 0);
  return out;
}
