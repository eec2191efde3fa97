/*
 * Reads window descriptions from text into live components and writes them back, and checks
 * values, references, handlers, load order and error messages on the way. The probe classes
 * register their properties by name; the reader creates the components, sets those properties,
 * resolves references between components and then calls Loaded. One text that uses each kind of
 * property serves several tests and must come back from the writer unchanged. The error tests
 * compare whole messages with file and line, and check that a failed read leaves the window empty.
 */
#include "platform/runtime/formfile.h"

#include <gtest/gtest.h>

#include "platform/runtime/collections.h"
#include "platform/visual/typinfo_graphics.h"
#include "resources/embedded.h"

// A small class family that exercises every kind of property a description
// carries, and a window class that binds fields and handlers by name.
namespace {

// A name list is indexed by the enum's value, so the order here and in the lists below must agree.
// In a set each value is a bit: [edLeft, edBottom] is 1 | 8 = 9.
enum TShade { shLight, shMedium, shDark };
enum TEdge { edLeft, edTop, edRight, edBottom };
const TNames ShadeNames = {"shLight", "shMedium", "shDark"};
const TNames EdgeNames = {"edLeft", "edTop", "edRight", "edBottom"};

// A part of a probe that is no component: the description reaches it by dotted names such as
// Look.Size. Its initial values equal the defaults registered below. The writer leaves out a
// property at its default, so a mismatch would lose a value on a round trip.
class TLook : public TPersistent {
public:
  String Face = "Sans";
  int Size = 8;
  unsigned Edges = 0;
  // Streams its own list of marks, as a check list streams its item states.
  std::vector<bool> Marks;
  void DefineProperties(TFiler* Filer) override {
    // One definition serves both directions. The last argument tells whether there is anything to
    // write, so an empty list leaves no Marks entry in the text.
    Filer->DefineProperty(
        "Marks",
        [this](TReader* r) {
          // Cleared first, so that reading replaces the marks instead of adding to them.
          Marks.clear();
          r->ReadListBegin();
          while (!r->EndOfList()) Marks.push_back(r->ReadBoolean());
          r->ReadListEnd();
        },
        [this](TWriter* w) {
          w->WriteListBegin();
          for (bool m : Marks) w->WriteBoolean(m);
          w->WriteListEnd();
        },
        !Marks.empty());
  }
};

// An item with nothing set is written as a bare "item" and "end", and reads back with Width 50 and
// no text.
class TBand : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  int Width = 50;
  String Text;
};

// A probe is owned by the window but may sit inside another probe. Owner and parent are separate:
// the owner frees it, while the parent link decides where it is written. The public counters and
// flags record what the reader did, for the tests to look at.
class TProbe : public TComponent {
public:
  using TComponent::TComponent;
  // Both links are raw pointers and the owner may free parent and child in either order. A dying
  // parent clears its kids' pointers and a dying child leaves its parent's list, so neither
  // reaches into freed memory.
  ~TProbe() override {
    for (TProbe* k : kids_) k->parent_ = nullptr;
    if (parent_) std::erase(parent_->kids_, this);
  }

  int Count() const { return count_; }
  void SetCount(int v) {
    count_ = v;
    // Notes whether the setter ran while the component was still loading, which the reader must
    // make true.
    loadingWhenSet = (ComponentState() & csLoading) != 0;
  }
  bool Active = true;
  String Caption;
  double Ratio = 0;
  TShade Shade = shLight;
  unsigned Edges = 0;
  std::int32_t Color = static_cast<std::int32_t>(0xFF00000F);  // clBtnFace
  TLook* Look() const { return look_.get(); }
  TStringList* Lines() const { return lines_.get(); }
  TOwnedCollection<TBand>* Bands() const { return bands_.get(); }
  // A plain pointer that owns nothing. It may name a component further down in the text, so it can
  // be set only once that one exists.
  TProbe* Buddy = nullptr;
  TNotifyEvent OnClick;
  // The signature differs from TNotifyEvent on purpose of the checks: a handler made for this
  // event must be refused by OnClick.
  std::function<void(TObject*, int&)> OnMeasure;

  // Data the component streams itself: a list of mixed values and raw bytes.
  std::vector<std::pair<int, String>> Columns;
  std::vector<std::uint8_t> Range;
  void DefineProperties(TFiler* Filer) override {
    Filer->DefineProperty(
        "ColData",
        [this](TReader* r) {
          Columns.clear();
          r->ReadListBegin();
          // Numbers and texts alternate, and the writer below must keep the same order. For a list
          // of 1 and 2 the first is taken as a width, and the second fails with "text expected".
          while (!r->EndOfList()) {
            int w = static_cast<int>(r->ReadInteger());
            Columns.emplace_back(w, r->ReadString());
          }
          r->ReadListEnd();
        },
        [this](TWriter* w) {
          w->WriteListBegin();
          for (auto& [width, cell] : Columns) {
            w->WriteInteger(width);
            w->WriteString(cell);
          }
          w->WriteListEnd();
        },
        !Columns.empty());
    Filer->DefineBinaryProperty(
        "RangeHigh",
        [this](TStream& s) {
          // The block is fixed at ten bytes. A shorter one, such as {0102}, makes ReadBuffer throw
          // "Stream read error", and the reader adds file and line to it.
          Range.assign(10, 0);
          s.ReadBuffer(Range.data(), 10);
        },
        [this](TStream& s) { s.WriteBuffer(Range.data(), static_cast<long long>(Range.size())); },
        !Range.empty());
  }

  // Nesting: a probe inside another's block is its child.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* p) override {
    // A parent that is no probe, such as the window, gives null here. The window's GetChildren
    // relies on that to recognise the probes at its root.
    parent_ = dynamic_cast<TProbe*>(p);
    if (parent_) parent_->kids_.push_back(this);
  }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Passed on in the order they were added, which keeps the order of the text on a round trip.
    for (TProbe* k : kids_) Proc(k);
  }

  void Loaded() override {
    TComponent::Loaded();
    ++loadedCount;
    // Keeps the reference as it stood when Loaded ran, so that a test can tell whether it had been
    // resolved by then.
    buddyAtLoaded = Buddy;
  }

  bool loadingWhenSet = false;
  int loadedCount = 0;
  TProbe* buddyAtLoaded = nullptr;

private:
  int count_ = 0;
  std::unique_ptr<TLook> look_ = std::make_unique<TLook>();
  std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
  std::unique_ptr<TOwnedCollection<TBand>> bands_ = std::make_unique<TOwnedCollection<TBand>>();
  TProbe* parent_ = nullptr;
  std::vector<TProbe*> kids_;
};

// First and Second are filled by the reader from components of the same names. The window owns the
// nested probes too, which is why FindComponent finds Inner.
class TTestWindow : public TComponent {
public:
  using TComponent::TComponent;
  TProbe* First = nullptr;
  TProbe* Second = nullptr;
  std::vector<String> log;
  int rootLoaded = 0;
  void FirstClick(TObject* Sender) { log.push_back("click " + dynamic_cast<TComponent*>(Sender)->Name()); }
  void Measure(TObject*, int& h) { h = 42; }
  void Loaded() override {
    TComponent::Loaded();
    ++rootLoaded;
  }
  // Root-level probes are written at the root; their kids inside them.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Inner is among the components here but has a parent, so it is skipped; otherwise it would be
    // written at the root as well as inside First.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->GetParentComponent()) Proc(Components(i));
  }
};

// These objects register the classes while the program starts. Objects in one source file are
// initialised from top to bottom, so the name lists they use must stay above them.
const TRegisterClass<TLook, void> regLook("TLook", {
    Text("Face", &TLook::Face, "Sans"),
    Int("Size", &TLook::Size, 8),
    Set("Edges", &TLook::Edges, EdgeNames),
});
// The band is registered for its properties only. It is a collection item and no component, so an
// "object" of this class is refused.
const TRegisterClass<TBand, void> regBand("TBand", {
    Int("Width", &TBand::Width, 50),
    Text("Text", &TBand::Text),
});
// The writer follows the order of this list, then adds the data from DefineProperties and last the
// child objects. Moving an entry changes the text written, and kFull would no longer match. Tag is
// not listed, yet the window takes it from the text: it comes with TComponent.
const TRegisterClass<TProbe, TComponent> regProbe("TProbe", {
    Int("Count", &TProbe::Count, &TProbe::SetCount),
    Bool("Active", &TProbe::Active, true),
    Text("Caption", &TProbe::Caption),
    Float("Ratio", &TProbe::Ratio),
    Enum("Shade", &TProbe::Shade, ShadeNames),
    Set("Edges", &TProbe::Edges, EdgeNames),
    Colour("Color", &TProbe::Color, static_cast<std::int32_t>(0xFF00000F)),
    Object("Look", &TProbe::Look),
    Object("Lines", &TProbe::Lines),
    Collection("Bands", &TProbe::Bands),
    Ref("Buddy", &TProbe::Buddy),
    Event("OnClick", &TProbe::OnClick),
    Event("OnMeasure", &TProbe::OnMeasure),
});
// Field binds a member to the component of that name, and Handler makes a method available to the
// event properties. A field without a component in the description is an error.
const TRegisterClass<TTestWindow, TComponent> regWindow("TTestWindow", {
    Field("First", &TTestWindow::First),
    Field("Second", &TTestWindow::Second),
    Handler("FirstClick", &TTestWindow::FirstClick),
    Handler("Measure", &TTestWindow::Measure),
});

// Every kind of value, in the form the writer gives it back.
const char* const kFull =
    "object Win: TTestWindow\n"
    "  Tag = 7\n"
    "  object First: TProbe\n"
    "    Count = -3\n"
    "    Active = False\n"
    "    Caption = 'Kanal ett: ''Ledig'''#13#10'två'\n"
    "    Ratio = 2.5\n"
    "    Shade = shDark\n"
    "    Edges = [edLeft, edBottom]\n"
    "    Color = clWindow\n"
    "    Look.Face = 'Serif'\n"
    "    Look.Size = 12\n"
    "    Look.Edges = [edTop]\n"
    "    Look.Marks = (\n"
    "      True\n"
    "      False)\n"
    "    Lines.Strings = (\n"
    "      'a'\n"
    "      '')\n"
    "    Bands = <\n"
    "      item\n"
    "        Width = 80\n"
    "        Text = 'Namn'\n"
    "      end\n"
    "      item\n"
    "      end>\n"
    "    Buddy = Inner\n"
    "    OnClick = FirstClick\n"
    "    OnMeasure = Measure\n"
    "    ColData = (\n"
    "      30\n"
    "      'Cells.Heading'\n"
    "      150\n"
    "      '')\n"
    "    RangeHigh = {\n"
    "      00010203040506070809}\n"
    "    object Inner: TProbe\n"
    "      Color = 8421631\n"
    "      Buddy = Second\n"
    "    end\n"
    "  end\n"
    "  object Second: TProbe\n"
    "    Buddy = First\n"
    "  end\n"
    "end\n";

}  // namespace

TEST(FormFile, EveryPropertyKindSurvivesARoundTrip) {
  TTestWindow w(nullptr);
  ReadComponentText(kFull, "full.form", &w);

  ASSERT_NE(w.First, nullptr);
  ASSERT_NE(w.Second, nullptr);
  TProbe& p = *w.First;
  EXPECT_EQ(w.Name(), "Win");
  EXPECT_EQ(w.Tag, 7);
  EXPECT_EQ(p.Count(), -3);
  EXPECT_FALSE(p.Active);
  // A doubled quote inside the text is one quote, and #13#10 between two quoted pieces becomes a
  // carriage return and a line feed.
  EXPECT_EQ(p.Caption, "Kanal ett: 'Ledig'\r\ntvå");
  EXPECT_EQ(p.Ratio, 2.5);
  EXPECT_EQ(p.Shade, shDark);
  EXPECT_EQ(p.Edges, (1u << edLeft) | (1u << edBottom));
  EXPECT_EQ(p.Color, static_cast<std::int32_t>(0xFF000005));
  EXPECT_EQ(p.Look()->Face, "Serif");
  EXPECT_EQ(p.Look()->Marks, (std::vector<bool>{true, false}));
  // Each line ends in a line feed, so the empty second string still shows as one.
  EXPECT_EQ(p.Lines()->Text(), "a\n\n");
  ASSERT_EQ(p.Bands()->Count(), 2);
  EXPECT_EQ(p.Bands()->Items(0)->Text, "Namn");
  EXPECT_EQ(p.Bands()->Items(1)->Width, 50);
  auto* inner = dynamic_cast<TProbe*>(w.FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetParentComponent(), &p);
  EXPECT_EQ(p.Buddy, inner);
  EXPECT_EQ(inner->Buddy, w.Second);
  EXPECT_EQ(w.Second->Buddy, &p);
  EXPECT_EQ(p.Columns, (std::vector<std::pair<int, String>>{{30, "Cells.Heading"}, {150, ""}}));
  EXPECT_EQ(p.Range, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Holds because kFull is already in the writer's own form: defaults left out, properties in
  // registered order, colours by name.
  EXPECT_EQ(WriteComponentText(&w), kFull);
}

TEST(FormFile, ReaderAcceptsTheOtherSpellingsOfValues) {
  TTestWindow w(nullptr);
  ReadComponentText(
      "object Win: TTestWindow\n"
      "  object First: TProbe\n"
      "    Count = $1F\n"
      "    Caption = 'a' +\n"
      "      'b'#65\n"
      "    Ratio = 3\n"
      "    Color = $000000FF\n"
      "    Shade = SHMEDIUM\n"
      "    Buddy = Win.Second\n"
      "    Edges = []\n"
      "    RangeHigh = {00 01 02 03 04\n"
      "                 05 06 07 08 09}\n"
      "  end\n"
      "  object Second: TProbe\n"
      "    Buddy = nil\n"
      "  end\n"
      "end\n",
      "alt.form", &w);
  // $1F is hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(w.First->Count(), 31);
  // The plus sign joins the pieces across the line break, and #65 is the character A.
  EXPECT_EQ(w.First->Caption, "abA");
  EXPECT_EQ(w.First->Ratio, 3.0);
  EXPECT_EQ(w.First->Color, 0xFF);  // clRed
  // Value names are matched without regard to case.
  EXPECT_EQ(w.First->Shade, shMedium);
  EXPECT_EQ(w.First->Range.size(), 10u);
  // A reference may be qualified with the name of the window itself.
  EXPECT_EQ(w.First->Buddy, w.Second);
  // The number 255 was read, but the writer prefers the colour's name.
  EXPECT_NE(WriteComponentText(&w).find("Color = clRed\n"), String::npos);
}

TEST(FormFile, HandlersBoundByNameFireWithTheirSender) {
  TTestWindow w(nullptr);
  ReadComponentText(kFull, "full.form", &w);
  // The event is called directly, so this shows the binding made by the reader without any user
  // input.
  w.First->OnClick(w.First);
  int h = 0;
  w.First->OnMeasure(w.First, h);
  EXPECT_EQ(w.log, (std::vector<String>{"click First"}));
  EXPECT_EQ(h, 42);
  EXPECT_FALSE(w.Second->OnClick);
}

TEST(FormFile, LoadedRunsOnceOnEachComponentAfterReferencesResolve) {
  TTestWindow w(nullptr);
  ReadComponentText(kFull, "full.form", &w);
  auto* inner = dynamic_cast<TProbe*>(w.FindComponent("Inner"));
  EXPECT_EQ(w.rootLoaded, 1);
  for (TProbe* p : {w.First, w.Second, inner}) {
    EXPECT_EQ(p->loadedCount, 1) << p->Name();
    // First refers to Inner and Inner to Second, both of which come later in the text. Loaded
    // therefore has to wait until the whole description is read.
    EXPECT_EQ(p->buddyAtLoaded, p->Buddy) << p->Name();  // references a later component too
    EXPECT_EQ(p->ComponentState() & (csLoading | csReading), 0u);
  }
  EXPECT_TRUE(w.First->loadingWhenSet);
  EXPECT_EQ(w.ComponentState() & (csLoading | csReading), 0u);
}

TEST(FormFile, ErrorsNameTheFileAndLineAndLeaveNoComponentsBehind) {
  struct Case {
    const char* body;  // placed inside "object First: TProbe" on line 3
    const char* message;
  };
  const Case cases[] = {
      {"    Colour = clRed\n", "bad.form:3: unknown property Colour of TProbe"},
      {"    Look.Shape = 1\n", "bad.form:3: unknown property Look.Shape of TProbe"},
      {"    object X: TNoSuchClass\n    end\n", "bad.form:3: unknown class TNoSuchClass"},
      {"    OnClick = NoSuchClick\n", "bad.form:3: unknown handler NoSuchClick of TTestWindow"},
      {"    OnClick = Measure\n", "bad.form:3: handler Measure does not fit the event OnClick"},
      {"    Buddy = Nobody\n", "bad.form:3: unknown component Nobody"},
      {"    Buddy = Win\n", "bad.form:3: Win is not a TProbe"},
      {"    Buddy = 'Second'\n", "bad.form:3: component name expected for Buddy"},
      {"    OnClick = 'FirstClick'\n", "bad.form:3: handler name expected for OnClick"},
      {"    Caption = 5\n", "bad.form:3: text expected for Caption"},
      {"    Ratio = 'half'\n", "bad.form:3: number expected for Ratio"},
      {"    Active = 1\n", "bad.form:3: True or False expected"},
      {"    Bands = 3\n", "bad.form:3: item list expected for Bands"},
      {"    Shade = shPale\n", "bad.form:3: unknown value shPale"},
      {"    Edges = [edLeft, edMiddle]\n", "bad.form:3: unknown set element edMiddle"},
      {"    Color = clPlaid\n", "bad.form:3: unknown colour clPlaid"},
      {"    Count = 'many'\n", "bad.form:3: integer expected"},
      {"    Caption = 'open\n", "bad.form:3: unterminated text"},
      {"    ColData = (\n      1\n      2)\n", "bad.form:5: text expected"},
      {"    ColData = 5\n", "bad.form:3: list expected"},
      {"    RangeHigh = {0102}\n", "bad.form:3: Stream read error"},
      {"    Look = 3\n", "bad.form:3: property Look is set through its own properties"},
      {"    Count = 4294967396\n", "bad.form:3: 4294967396 is out of the range of Count"},
      {"    Bands = <\n      item\n        Width = -2147483649\n      end>\n",
       "bad.form:5: -2147483649 is out of the range of Width"},
      {"    Count = -$8000000000000000\n", "bad.form:3: hexadecimal number out of range"},
      // Beyond the largest integer a number is refused, not taken as negative.
      {"    Count = $8000000000000000\n", "bad.form:3: hexadecimal number out of range"},
      {"    Count = $FFFFFFFFFFFFFFFF\n", "bad.form:3: hexadecimal number out of range"},
      {"    Count = $FFFFFFFF\n", "bad.form:3: 4294967295 is out of the range of Count"},
      // A surrogate half is no character.
      {"    Caption = #55296\n", "bad.form:3: bad character code"},
      {"    Caption = 'a'#57343'b'\n", "bad.form:3: bad character code"},
  };
  for (const Case& c : cases) {
    TTestWindow w(nullptr);
    // Second is present in each text, because a missing field would be an error of its own.
    String text = String("object Win: TTestWindow\n  object First: TProbe\n") + c.body +
                  "  end\n  object Second: TProbe\n  end\nend\n";
    try {
      ReadComponentText(text, "bad.form", &w);
      ADD_FAILURE() << "no error for: " << c.body;
    } catch (const EReadError& e) {
      EXPECT_EQ(String(e.what()), c.message);
    }
    // By the time of the error First had been created and perhaps partly filled. It must be gone
    // again and its field null, or the window would hold a dangling pointer.
    EXPECT_EQ(w.ComponentCount(), 0) << c.body;
    EXPECT_EQ(w.First, nullptr) << c.body;
    EXPECT_EQ(w.ComponentState() & csLoading, 0u);
  }
}

TEST(FormFile, DeepNestingIsRefusedWithTheFileAndLine) {
  auto repeat = [](const String& piece, int times) {
    String r;
    for (int i = 0; i < times; ++i) r += piece;
    return r;
  };
  struct Case {
    const char* what;
    String text;
    const char* message;
  };
  const Case cases[] = {
      {"30 KB of '(' in a list", "object Win: TTestWindow\n  ColData = " + repeat("(", 30000) + "\nend\n",
       "deep.form:2: nested deeper than 64 levels"},
      {"objects in objects, one a line", "object Win: TTestWindow\n" + repeat("object X: TProbe\n", 100),
       "deep.form:65: nested deeper than 64 levels"},
      {"collections in collection items",
       "object Win: TTestWindow\n  Bands = " + repeat("<item Bands = ", 70) + "\nend\n",
       "deep.form:2: nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestWindow w(nullptr);
    try {
      ReadComponentText(c.text, "deep.form", &w);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(String(e.what()), c.message);
    }
    EXPECT_EQ(w.ComponentCount(), 0);
  }
  // Right at the limit (the object, 62 lists, the value in them) a description still reads.
  String lists = repeat("(", 62) + "1" + repeat(")", 62);
  // Parsed without a window, since reading it into one would fail on the unknown property.
  EXPECT_NO_THROW(ParseFormText("object Win: TTestWindow\n  ColData = " + lists + "\nend\n", "edge.form"));
}

TEST(FormFile, EveryCompiledInDescriptionSurvivesARoundTrip) {
  // Without this an empty set of descriptions would let the loop pass with nothing checked.
  ASSERT_FALSE(resources::FormFiles().empty());
  for (const auto& [name, text] : resources::FormFiles()) {
    SCOPED_TRACE(String(name));
    TFormObject first = ParseFormText(String(text), String(name));
    String printed = PrintFormText(first);
    TFormObject second = ParseFormText(printed, String(name));
    // The second printing is compared with the first and not with the source, which may spell
    // values in another way than the writer does.
    EXPECT_EQ(PrintFormText(second), printed);
  }
}

TEST(FormFile, WindowMustMatchItsDescription) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object Win: TProbe\nend\n", "w.form:1: the description is of TProbe, not of TTestWindow"},
      {"object Win: TTestWindow\n  object First: TProbe\n  end\nend\n",
       "w.form:1: component Second of TTestWindow is missing from the description"},
      {"object Win: TTestWindow\n  object First: TProbe\n  end\n  object Second: TBand\n  end\nend\n",
       "w.form:4: class TBand cannot be created from a description"},
      {"object Win: TTestWindow\n  object First: TProbe\n  end\n  object first: TProbe\n  end\nend\n",
       "w.form:4: a component named first exists already"},
      {"object Win: TTestWindow\n  object First: TProbe\n  end\n", "w.form:4: 'end' expected before the end of the text"},
  };
  for (const Case& c : cases) {
    TTestWindow w(nullptr);
    try {
      ReadComponentText(c.text, "w.form", &w);
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(String(e.what()), c.message);
    }
    // A refusal must free the components made before the fault, such as First when the class of
    // Second is wrong.
    EXPECT_EQ(w.ComponentCount(), 0);
  }
}
