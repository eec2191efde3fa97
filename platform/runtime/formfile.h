#pragma once
// Reading and writing components through form descriptions (the text format
// is in platform/formfile_text.h, the classes' properties in typinfo.h).
//
// Reading a description into its root: every nested object is created through
// the class registry, owned by the root and handed its enclosing object as
// parent; its properties are set through its class's table, or through its
// DefineProperties for data it streams itself; the root's fields are bound to
// the components of their names and events to the root's handlers. Components
// carry csLoading meanwhile; references are resolved once all exist, then
// Loaded runs once on each, the root first. Any unknown class, property,
// handler or component is an EReadError naming the file and line.
#include <functional>

#include "platform/runtime/classes.h"
#include "platform/runtime/formfile_text.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typinfo.h"

class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream& Stream)>;

class TFiler {
public:
  virtual ~TFiler() = default;
  // Data under Name, read or written by the given procedures; written only
  // when HasData.
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData,
                              const TWriterProc& WriteData, bool HasData) = 0;
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
  TComponent* Root() const { return root_; }
  // The object the written values are compared with; none: defaults only.
  TPersistent* Ancestor() const { return nullptr; }

protected:
  TComponent* root_ = nullptr;
};

enum TValueType { vaNull, vaList, vaInt, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet, vaCollection };

class TReader : public TFiler {
public:
  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

  TValueType NextValue() const;  // vaNull at the end of a list
  bool ReadBoolean();
  long long ReadInteger();
  double ReadFloat();
  String ReadString();
  String ReadIdent();
  void ReadListBegin();
  bool EndOfList() const;
  void ReadListEnd();

  // The component whose data is being read and its enclosing object.
  TComponent* Owner() const { return owner_; }
  TComponent* Parent() const { return parent_; }
  const String& FileName() const { return file_; }
  int Line() const;
  [[noreturn]] void Error(const String& message) const;

private:
  friend class FormReader;
  TReader(TComponent* root, const String& file) : file_(file) { root_ = root; }
  const TFormValue& Take(TFormValue::TKind kind, const char* what);
  bool Start(const String& name, const TFormValue* value);
  bool Finished() const;

  String file_;
  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  String wanted_;             // the property being looked for
  const TFormValue* value_ = nullptr;
  bool found_ = false;
  struct Level {
    const std::vector<TFormValue>* list;
    size_t next;
    int line;
  };
  std::vector<Level> stack_;  // open lists; the bottom holds the value itself
  int line_ = 0;
};

class TWriter : public TFiler {
public:
  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                            const TStreamProc& WriteData, bool HasData) override;

  void WriteBoolean(bool Value);
  void WriteInteger(long long Value);
  void WriteFloat(double Value);
  void WriteString(const String& Value);
  void WriteIdent(const String& Value);
  void WriteListBegin();
  void WriteListEnd();

private:
  friend class FormWriter;
  explicit TWriter(TComponent* root) { root_ = root; }
  void Put(TFormValue v);
  std::vector<TFormProp>* out_ = nullptr;
  String prefix_;
  std::vector<TFormValue> stack_;  // open lists
  std::vector<TFormValue> done_;   // finished top-level values of one property
};

// Reads `text` (named `fileName` in errors) into `root`, whose registered
// class must be the description's outermost class.
void ReadComponentText(const String& text, const String& fileName, TComponent* root);
// Reads the compiled-in description whose outermost class is the root's.
void ReadComponentRes(TComponent* root);
// The description of root and everything it writes as children.
TFormObject WriteComponent(TComponent* root);
String WriteComponentText(TComponent* root);

// Finds a component of another root named in a reference "Root.Name" (the
// forms and data modules register a lookup here).
void RegisterFindGlobalComponent(std::function<TComponent*(const String& Name)> find);
