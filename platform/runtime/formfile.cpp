/*
 * Builds live components from parsed form descriptions and turns components back into
 * descriptions. Reading walks the object tree depth first, creating components and setting
 * properties, while references to other components are queued until the tree is complete; a
 * failure on the way deletes what was created. Writing walks the same property tables and collects
 * a tree that is then printed as text. In both directions data outside the tables goes through
 * DefineProperties, where the reader answers only to the one name it was started for and the
 * writer takes whatever is offered with data.
 */
#include "platform/runtime/formfile.h"

#include <map>
#include <mutex>

#include "resources/embedded.h"

// ---- TReader: the values of one defined property

bool TReader::Start(const String& name, const TFormValue* value) {
  // Arms the reader for one name, so that definitions under other names pass without effect. A
  // null value disarms it.
  wanted_ = name;
  value_ = value;
  found_ = false;
  stack_.clear();
  line_ = value ? value->Line : 0;
  return true;
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&,
                             bool) {
  if (found_ || !value_ || !ReadData || !SameText(Name, wanted_)) return;
  found_ = true;
  // The value is wrapped in a list of one element so that Take can treat it like any list element.
  // The level points at this local copy, hence the clear at the end.
  std::vector<TFormValue> top{*value_};
  stack_.push_back(Level{&top, 0, value_->Line});
  ReadData(this);
  if (!Finished()) Error("more data than " + Name + " reads");
  stack_.clear();
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                   const TStreamProc&, bool) {
  if (found_ || !value_ || !ReadData || !SameText(Name, wanted_)) return;
  found_ = true;
  if (value_->Kind != TFormValue::vaBinary) Error("binary data expected for " + Name);
  TMemoryStream s(value_->Binary);
  ReadData(s);
}

// True only when the wrapper's single element is consumed and every opened list is closed, so a
// procedure that reads nothing fails the check too.
bool TReader::Finished() const { return stack_.size() == 1 && stack_[0].next == 1; }

int TReader::Line() const { return line_; }

void TReader::Error(const String& message) const {
  throw EReadError(FormErrorText(file_, line_, message));
}

TValueType TReader::NextValue() const {
  // vaNull has three sources: nothing being read, the end of the list, and the identifier nil.
  // EndOfList is false only for nil, which is how a caller can tell it from the other two.
  if (stack_.empty()) return vaNull;
  const Level& l = stack_.back();
  if (l.next >= l.list->size()) return vaNull;
  const TFormValue& v = (*l.list)[l.next];
  switch (v.Kind) {
    case TFormValue::vaInteger: return vaInt;
    case TFormValue::vaFloat: return vaExtended;
    case TFormValue::vaString: return vaString;
    case TFormValue::vaIdent:
      if (SameText(v.Str, "True")) return vaTrue;
      if (SameText(v.Str, "False")) return vaFalse;
      if (SameText(v.Str, "nil")) return vaNull;
      return vaIdent;
    case TFormValue::vaSet: return vaSet;
    case TFormValue::vaList: return vaList;
    case TFormValue::vaBinary: return vaBinary;
    case TFormValue::vaCollection: return vaCollection;
  }
  return vaNull;
}

const TFormValue& TReader::Take(TFormValue::TKind kind, const char* what) {
  if (stack_.empty()) Error("no value to read");
  Level& l = stack_.back();
  if (l.next >= l.list->size()) Error(String(what) + " expected before the end of the list");
  const TFormValue& v = (*l.list)[l.next];
  // The line moves before the kind is checked, so an error names the offending value's line. The
  // position moves only after the check, so a mismatch consumes nothing.
  line_ = v.Line;
  if (v.Kind != kind) Error(String(what) + " expected");
  ++l.next;
  return v;
}

bool TReader::ReadBoolean() {
  String id = Take(TFormValue::vaIdent, "True or False").Str;
  if (SameText(id, "True")) return true;
  if (SameText(id, "False")) return false;
  Error("True or False expected");
}

long long TReader::ReadInteger() { return Take(TFormValue::vaInteger, "integer").Int; }

double TReader::ReadFloat() {
  // Whole numbers are accepted where a float is wanted: 3 reads as 3.0.
  if (NextValue() == vaInt) return static_cast<double>(ReadInteger());
  return Take(TFormValue::vaFloat, "number").Float;
}

String TReader::ReadString() { return Take(TFormValue::vaString, "text").Str; }

String TReader::ReadIdent() { return Take(TFormValue::vaIdent, "name").Str; }

void TReader::ReadListBegin() {
  const TFormValue& v = Take(TFormValue::vaList, "list");
  // Take has already stepped past the list in the enclosing level, so popping this level in
  // ReadListEnd resumes right behind it. In (1 (2 3) 4) the next value after the inner end is 4.
  stack_.push_back(Level{&v.List, 0, v.Line});
}

bool TReader::EndOfList() const {
  return stack_.empty() || stack_.back().next >= stack_.back().list->size();
}

void TReader::ReadListEnd() {
  // The bottom level is the wrapper made by DefineProperty, not a list the caller opened, so two
  // levels are the minimum here.
  if (stack_.size() < 2) Error("no list to end");
  if (!EndOfList()) {
    const Level& l = stack_.back();
    // Points the error at the first unread element instead of the last one read.
    line_ = (*l.list)[l.next].Line;
    Error("end of list expected");
  }
  stack_.pop_back();
}

// ---- TWriter

void TWriter::Put(TFormValue v) {
  // A value outside any list is finished; otherwise it belongs to the innermost open list.
  if (stack_.empty())
    done_.push_back(std::move(v));
  else
    stack_.back().List.push_back(std::move(v));
}

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  if (!HasData || !WriteData) return;
  done_.clear();
  stack_.clear();
  WriteData(this);
  // Two WriteInteger calls in a row leave two finished values, and a list begun but not ended
  // leaves the stack filled; both are refused, since a property holds one value.
  if (!stack_.empty() || done_.size() != 1)
    throw EFilerError(Name + " must write exactly one value or one whole list");
  out_->push_back(TFormProp{prefix_ + Name, std::move(done_[0]), 0});
  done_.clear();
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream s;
  WriteData(s);
  TFormValue v;
  v.Kind = TFormValue::vaBinary;
  v.Binary = s.Bytes();
  out_->push_back(TFormProp{prefix_ + Name, std::move(v), 0});
}

void TWriter::WriteBoolean(bool Value) { Put(TFormValue::Boolean(Value)); }
void TWriter::WriteInteger(long long Value) { Put(TFormValue::Integer(Value)); }
void TWriter::WriteFloat(double Value) { Put(TFormValue::Real(Value)); }
void TWriter::WriteString(const String& Value) { Put(TFormValue::Text(Value)); }
void TWriter::WriteIdent(const String& Value) { Put(TFormValue::Ident(Value)); }

void TWriter::WriteListBegin() {
  TFormValue v;
  v.Kind = TFormValue::vaList;
  stack_.push_back(std::move(v));
}

void TWriter::WriteListEnd() {
  if (stack_.empty()) throw EFilerError("list end without a list");
  // The list is popped before it is put, so it lands in the enclosing list, or among the finished
  // values if it was the outermost.
  TFormValue v = std::move(stack_.back());
  stack_.pop_back();
  Put(std::move(v));
}

// ---- global component lookups

namespace {
std::vector<std::function<TComponent*(const String&)>>& GlobalFinds() {
  // Created on first use, so a lookup can be registered during static initialisation of another
  // source file.
  static std::vector<std::function<TComponent*(const String&)>> finds;
  return finds;
}
}  // namespace

void RegisterFindGlobalComponent(std::function<TComponent*(const String& Name)> find) {
  GlobalFinds().push_back(std::move(find));
}

// ---- reading

class FormReader : public TReadContext {
public:
  FormReader(TComponent* root, const String& file) : file_(file), root_(root), filer_(root, file) {}

  // The two class checks come before the try block, so a mismatch leaves the root's state and
  // fields untouched.
  void Read(const TFormObject& o) {
    rootInfo_ = ClassInfoOf(root_);
    if (!rootInfo_) Fail(o.Line, "the class of the window is not registered");
    if (!SameText(o.ClassName, rootInfo_->ClassName))
      Fail(o.Line, "the description is of " + o.ClassName + ", not of " + rootInfo_->ClassName);
    root_->SetComponentState(csLoading, true);
    root_->SetComponentState(csReading, true);
    try {
      // A name the root already has wins over the one in the description.
      if (!o.Name.empty() && root_->Name().empty()) root_->SetName(o.Name);
      ReadProps(root_, o.Props);
      for (const TFormObject& c : o.Children) ReadChild(c, root_);
      // Each registered field must have found its component, so code of the root can use its
      // fields without testing for missing ones. The names are compared in upper case, as bound_
      // stores them.
      for (const TFieldInfo* f : rootInfo_->AllFields())
        if (!bound_.count(UpperCase(f->Name)))
          Fail(o.Line, "component " + f->Name + " of " + rootInfo_->ClassName +
                           " is missing from the description");
      // Runs after all children exist, so a property may refer to a component described further
      // down.
      for (const Fixup& f : fixups_) Resolve(f);
    } catch (...) {
      Undo();
      throw;
    }
    // csReading goes from all components before the first Loaded runs, while csLoading stays on
    // each until its own Loaded has returned. A Loaded can thus tell that components later in the
    // order are still waiting for theirs.
    for (TComponent* c : created_) c->SetComponentState(csReading, false);
    root_->SetComponentState(csReading, false);
    // The root first, then its components in the order they were read.
    std::vector<TComponent*> loaded{root_};
    loaded.insert(loaded.end(), created_.begin(), created_.end());
    for (TComponent* c : loaded) {
      c->Loaded();
      c->SetComponentState(csLoading, false);
    }
  }

  String FileName() const override { return file_; }

  void AddFixup(int line, const String& name, const String& wantedClass,
                std::function<bool(TComponent*)> assign) override {
    fixups_.push_back(Fixup{line, name, wantedClass, std::move(assign)});
  }

  std::any BindHandler(int line, const String& name) override {
    // Handlers need no fixup: they belong to the root, which exists before reading starts.
    const THandlerInfo* h = rootInfo_->FindHandler(name);
    if (!h) Fail(line, "unknown handler " + name + " of " + rootInfo_->ClassName);
    return h->Bind(root_);
  }

  void ReadProps(TPersistent* instance, const std::vector<TFormProp>& props) override {
    for (const TFormProp& p : props) ReadProp(instance, p);
  }

private:
  struct Fixup {
    int line;
    String name;
    String wanted;
    std::function<bool(TComponent*)> assign;
  };

  void ReadChild(const TFormObject& o, TComponent* parent) {
    const TClassInfo* ci = FindClassInfo(o.ClassName);
    if (!ci) Fail(o.Line, "unknown class " + o.ClassName);
    if (!ci->Create) Fail(o.Line, "class " + o.ClassName + " cannot be created from a description");
    // The root owns the components at every depth, so a name must be unique in the whole
    // description, not just within one parent.
    if (!o.Name.empty() && root_->FindComponent(o.Name))
      Fail(o.Line, "a component named " + o.Name + " exists already");
    const size_t mark = TComponent::InsertNoticeMark();
    TComponent* c = ci->Create(root_);
    // Recorded before any later step can throw, so that Undo finds it.
    created_.push_back(c);
    // Whole now: the others hear of it (and of what it made) as what it is.
    TComponent::DeliverInsertNotices(mark);
    c->SetComponentState(csLoading, true);
    c->SetComponentState(csReading, true);
    // Name and parent are given before the properties, so setters run on a component that has been
    // handed its parent.
    Guard(o.Line, [&] {
      c->SetName(o.Name);
      c->SetParentComponent(parent);
    });
    if (!o.Name.empty())
      for (const TFieldInfo* f : rootInfo_->AllFields())
        if (SameText(f->Name, o.Name)) {
          // Assign refuses a component whose class does not suit the field, and that ends the
          // reading.
          if (!f->Assign(root_, c))
            Fail(o.Line, "component " + o.Name + " of " + o.ClassName + " does not fit the field of " +
                             rootInfo_->ClassName);
          bound_.insert(UpperCase(o.Name));
        }
    // Own properties come before the nested objects, and each component is recorded before its
    // children. created_ therefore lists parents first, which the Loaded order and Undo build on.
    ReadProps(c, o.Props);
    for (const TFormObject& child : o.Children) ReadChild(child, c);
  }

  void ReadProp(TPersistent* obj, const TFormProp& p) {
    std::type_index known = typeid(void);
    TPersistent* cur = obj;
    String path = p.Name;
    String last = path;
    // Walks a dotted path one object at a time. For "Font.Size", the segment "Font" must be an
    // object property; cur moves to its sub-object and last becomes "Size", which is then looked
    // up there.
    for (size_t dot; (dot = last.find('.')) != String::npos;) {
      String seg = last.substr(0, dot);
      const TClassInfo* ci = ClassInfoOf(cur, known);
      const TPropInfo* pi = ci ? ci->FindProp(seg) : nullptr;
      if (!pi || pi->Kind != TPropKind::Object || !pi->Sub)
        Fail(p.Line, "unknown property " + path + " of " + ClassNameOf(obj));
      cur = pi->Sub(cur);
      known = pi->SubType;
      if (!cur) Fail(p.Line, seg + " has no object");
      last = last.substr(dot + 1);
    }
    const TClassInfo* ci = ClassInfoOf(cur, known);
    const TPropInfo* pi = ci ? ci->FindProp(last) : nullptr;
    // The class table goes first; DefineProperties is asked only about names the table does not
    // have.
    if (pi && pi->Read) {
      Guard(p.Line, [&] { pi->Read(cur, p.Value, *this); });
      return;
    }
    // The name is in the table but has no reader of its own, as when an object property is given a
    // value directly instead of through a dotted path.
    if (pi) Fail(p.Line, "property " + path + " is set through its own properties");
    filer_.Start(last, &p.Value);
    filer_.owner_ = OwnerOf(obj);
    Guard(p.Line, [&] { cur->DefineProperties(&filer_); });
    // Copied before the reader is disarmed, because Start resets found_.
    bool found = filer_.found_;
    filer_.Start(String(), nullptr);
    if (!found) Fail(p.Line, "unknown property " + path + " of " + ClassNameOf(obj));
  }

  // Also sets the reader's parent as a side effect, with none for the root. An object that is not
  // a component, such as a collection item, leaves the owner and parent as they were last set.
  TComponent* OwnerOf(TPersistent* obj) {
    if (auto* c = dynamic_cast<TComponent*>(obj)) {
      filer_.parent_ = c == root_ ? nullptr : c->GetParentComponent();
      return c;
    }
    return filer_.owner_;
  }

  String ClassNameOf(TPersistent* obj) {
    const TClassInfo* ci = ClassInfoOf(obj);
    return ci ? ci->ClassName : String("an unregistered class");
  }

  // Errors raised by setters and the components' own readers carry the line.
  template <class F>
  void Guard(int line, F&& f) {
    // An EReadError passes unchanged, so nested guards do not add a second file and line to the
    // message; other exceptions are turned into one here.
    try {
      f();
    } catch (const EReadError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(line, e.what());
    }
  }

  void Resolve(const Fixup& f) {
    TComponent* c = Find(f.name);
    if (!c) Fail(f.line, "unknown component " + f.name);
    if (!f.assign(c)) Fail(f.line, f.name + " is not a " + f.wanted);
  }

  // A plain name means the root itself or a component it owns. "Main.Edit1" is split at the first
  // dot: the root is tried for "Main", then the registered lookups in order until one answers, and
  // "Edit1" is sought in what was found.
  TComponent* Find(const String& name) {
    size_t dot = name.find('.');
    if (dot == String::npos) {
      if (SameText(name, root_->Name())) return root_;
      return root_->FindComponent(name);
    }
    String head = name.substr(0, dot), rest = name.substr(dot + 1);
    TComponent* other = SameText(head, root_->Name()) ? root_ : nullptr;
    for (auto& find : GlobalFinds()) {
      if (other) break;
      other = find(head);
    }
    return other ? other->FindComponent(rest) : nullptr;
  }

  void Undo() {
    // The fields are cleared first so that the root keeps no pointers to deleted components.
    // Deleting from the back then removes children before their parents.
    for (const TFieldInfo* f : rootInfo_->AllFields()) f->Clear(root_);
    while (!created_.empty()) {
      delete created_.back();
      created_.pop_back();
    }
    root_->SetComponentState(csReading, false);
    root_->SetComponentState(csLoading, false);
  }

  String file_;
  TComponent* root_;
  const TClassInfo* rootInfo_ = nullptr;
  // One reader serves all properties in turn; ReadProp starts and disarms it around each use.
  TReader filer_;
  std::vector<TComponent*> created_;
  std::set<String> bound_;
  std::vector<Fixup> fixups_;
};

void ReadComponentText(const String& text, const String& fileName, TComponent* root) {
  TFormObject o = ParseFormText(text, fileName);
  FormReader(root, fileName).Read(o);
}

void ReadComponentRes(TComponent* root) {
  const TClassInfo* ci = ClassInfoOf(root);
  if (!ci) throw EReadError("the class of the window is not registered");
  static std::mutex m;
  static std::map<String, std::pair<String, String>> byClass;  // class -> file, text
  {
    // The index is filled by the first call and not changed afterwards, so only the filling needs
    // the lock and the lookup can run outside it. Should two descriptions have the same outermost
    // class, the later one replaces the earlier.
    std::lock_guard<std::mutex> lock(m);
    if (byClass.empty())
      for (const auto& [name, text] : resources::FormFiles())
        byClass[UpperCase(FormTextClassName(String(text)))] = {String(name), String(text)};
  }
  auto it = byClass.find(UpperCase(ci->ClassName));
  if (it == byClass.end()) throw EReadError("no description of " + ci->ClassName);
  ReadComponentText(it->second.second, it->second.first, root);
}

// ---- writing

class FormWriter : public TWriteContext {
public:
  explicit FormWriter(TComponent* root) : root_(root), filer_(root) {}

  TFormObject Write() { return WriteObject(root_); }

  // Gives the form of name that Find can resolve: bare for the root and what it owns, "Owner.Name"
  // for a component of another named owner. The result is empty when a missing name or owner
  // leaves no such path.
  String ComponentRef(TComponent* c) override {
    if (c == root_) return root_->Name();
    if (c->Name().empty()) return String();
    if (c->Owner() == root_) return c->Name();
    if (c->Owner() && !c->Owner()->Name().empty()) return c->Owner()->Name() + "." + c->Name();
    return String();
  }

  std::vector<TFormProp> WriteProps(TPersistent* instance) override {
    std::vector<TFormProp> out;
    WritePropsInto(instance, typeid(void), String(), out);
    return out;
  }

private:
  TFormObject WriteObject(TComponent* c) {
    const TClassInfo* ci = ClassInfoOf(c);
    if (!ci) throw EFilerError("the class of " + c->Name() + " is not registered");
    TFormObject o;
    o.Name = c->Name();
    o.ClassName = ci->ClassName;
    WritePropsInto(c, typeid(void), String(), o.Props);
    // The children are whatever GetChildren hands out, each written with its own subtree. root_ is
    // passed at every depth, so a nested component still knows which root is being written.
    c->GetChildren([&](TComponent* child) { o.Children.push_back(WriteObject(child)); }, root_);
    return o;
  }

  void WritePropsInto(TPersistent* obj, std::type_index known, const String& prefix,
                      std::vector<TFormProp>& out) {
    const TClassInfo* ci = ClassInfoOf(obj, known);
    if (ci)
      for (const TPropInfo* p : ci->AllProps()) {
        // A property without a Stored test counts as stored.
        if (p->Stored && !p->Stored(obj)) continue;
        if (p->Kind == TPropKind::Object && p->Sub) {
          // Sub-objects are flattened into dotted names, the prefix "Font." plus "Size" giving
          // "Font.Size", which ReadProp walks back. A null sub-object writes nothing.
          if (TPersistent* sub = p->Sub(obj)) WritePropsInto(sub, p->SubType, prefix + p->Name + ".", out);
          continue;
        }
        if (!p->Write) continue;
        // An empty result from Write leaves the property out of the description.
        if (auto v = p->Write(obj, *this)) out.push_back(TFormProp{prefix + p->Name, std::move(*v), 0});
      }
    // The one writer is shared by all objects, so its target and prefix are put back after the
    // call. This step also runs for an object whose class has no registered table.
    auto* saveOut = filer_.out_;
    String savePrefix = filer_.prefix_;
    filer_.out_ = &out;
    filer_.prefix_ = prefix;
    obj->DefineProperties(&filer_);
    filer_.out_ = saveOut;
    filer_.prefix_ = savePrefix;
  }

  TComponent* root_;
  TWriter filer_;
};

TFormObject WriteComponent(TComponent* root) { return FormWriter(root).Write(); }

String WriteComponentText(TComponent* root) { return PrintFormText(WriteComponent(root)); }
