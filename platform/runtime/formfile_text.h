#pragma once
// The text of a form description as a tree, before any component exists:
//
//   object StatusBox: TStatusBox
//     Caption = 'Systemstatus'
//     Font.Style = [fsBold]
//     Items.Strings = (
//       'one'
//       'two')
//     Panels = <
//       item
//         Width = 50
//       end>
//     CellData = {0A0B}
//     OnShow = FormShow
//     object Label1: TLabel
//     end
//   end
//
// Values: integers (decimal or $hex), floats, texts ('it''s', #13 codes and +
// joining pieces), identifiers (True, False, nil, names of enumerations,
// colours, components and handlers), sets [a, b], lists ( ... ), binary data
// { hex } and collections < item ... end >.
#include <cstdint>
#include <vector>

#include "platform/runtime/classes.h"

class EFilerError : public Exception {
  using Exception::Exception;
};
class EReadError : public EFilerError {
  using EFilerError::EFilerError;
};
class EParserError : public EReadError {
  using EReadError::EReadError;
};

struct TFormProp;

struct TFormItem {
  std::vector<TFormProp> Props;
  int Line = 0;
};

struct TFormValue {
  enum TKind { vaInteger, vaFloat, vaString, vaIdent, vaSet, vaList, vaBinary, vaCollection };
  TKind Kind = vaInteger;
  long long Int = 0;
  double Float = 0;
  String Str;                   // text or identifier
  std::vector<String> Set;      // element names
  std::vector<TFormValue> List;
  std::vector<std::uint8_t> Binary;
  std::vector<TFormItem> Items;
  int Line = 0;

  static TFormValue Integer(long long v);
  static TFormValue Real(double v);
  static TFormValue Text(const String& s);
  static TFormValue Ident(const String& s);
  static TFormValue Boolean(bool b);
  bool operator==(const TFormValue& o) const;  // ignores lines
};

struct TFormProp {
  String Name;  // may be a path: Font.Name
  TFormValue Value;
  int Line = 0;
};

// Defined once TFormProp is complete: returning a value destroys one, and
// with it the items' property lists.
inline TFormValue TFormValue::Boolean(bool b) { return Ident(b ? "True" : "False"); }

struct TFormObject {
  String Name;
  String ClassName;
  int Line = 0;
  std::vector<TFormProp> Props;
  std::vector<TFormObject> Children;
};

// "file:line: message", the form of every error of the descriptions.
String FormErrorText(const String& fileName, int line, const String& message);

// Throws EParserError naming `fileName` and the line.
TFormObject ParseFormText(const String& text, const String& fileName);
String PrintFormText(const TFormObject& root);
// The class of the outermost object, without parsing the rest ("" when none).
String FormTextClassName(const String& text);
