// Published properties read back through the property table, defaults included.
#include <gtest/gtest.h>

#include "platform/visual/graphics.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {

enum TShade { shLight, shDark };
enum TEdge { edLeft, edTop };
using TEdges = TSet<TEdge>;

// The starting values match the defaults given in the registration below, so a fresh object has
// every property at its default. Change one and the other must follow.
class TGetProbe : public TComponent {
public:
  using TComponent::TComponent;
  int Count = 0;
  bool On = true;
  TShade Shade = shLight;
  TEdges Edges{edTop};
  TColor Colour = clBtnFace;
  String Caption = "Kanal";
  double Gain = 1.5;
};

// Registered while the program starts, before any test runs. The names stand in the order of the
// enum's values, since a value is turned into its name by position: shDark is 1 and so the second
// name.
const TRegisterClass<TGetProbe, TComponent> reg("TGetProbe", {
    Int("Count", &TGetProbe::Count),
    Bool("On", &TGetProbe::On, true),
    Enum("Shade", &TGetProbe::Shade, TNames{"shLight", "shDark"}),
    Set("Edges", &TGetProbe::Edges, TNames{"edLeft", "edTop"}, TEdges{edTop}),
    Colour("Colour", &TGetProbe::Colour, clBtnFace),
    Text("Caption", &TGetProbe::Caption, "Kanal"),
    Float("Gain", &TGetProbe::Gain, 1.5),
});

TEST(PropertyGet, GivesTheCurrentValueWhetherDefaultOrNot) {
  TGetProbe p;
  const TClassInfo* info = FindClassInfo("TGetProbe");
  ASSERT_NE(info, nullptr);
  // Goes through the table by name, so a name used here must be one of those registered above.
  auto get = [&](const char* name) { return info->FindProp(name)->Get(&p); };
  // Defaults, which a description leaves out, still read back.
  EXPECT_EQ(get("On"), TFormValue::Boolean(true));
  EXPECT_EQ(get("Shade"), TFormValue::Ident("shLight"));
  // Only the list of names is compared, and it comes in the order of the enum.
  EXPECT_EQ(get("Edges").Set, (std::vector<String>{"edTop"}));
  EXPECT_EQ(get("Colour"), TFormValue::Ident("clBtnFace"));
  EXPECT_EQ(get("Caption"), TFormValue::Text("Kanal"));
  EXPECT_EQ(get("Count"), TFormValue::Integer(0));
  p.Count = 7;
  p.On = false;
  p.Shade = shDark;
  p.Edges = TEdges{edLeft, edTop};
  p.Colour = clRed;
  p.Gain = 2.25;
  EXPECT_EQ(get("Count"), TFormValue::Integer(7));
  EXPECT_EQ(get("On"), TFormValue::Boolean(false));
  EXPECT_EQ(get("Shade"), TFormValue::Ident("shDark"));
  EXPECT_EQ(get("Edges").Set, (std::vector<String>{"edLeft", "edTop"}));
  EXPECT_EQ(get("Colour"), TFormValue::Ident("clRed"));
  // 2.25 is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(get("Gain"), TFormValue::Real(2.25));
}

// Reached on an object of another class, a property is refused by name
// instead of reading some other object's memory.
TEST(PropertyGet, AnObjectOfAnotherClassIsRefused) {
  // A bare TComponent, which has none of the probe's fields.
  TComponent other;
  const TClassInfo* info = FindClassInfo("TGetProbe");
  ASSERT_NE(info, nullptr);
  for (const char* name : {"Count", "On", "Shade", "Edges", "Colour", "Caption", "Gain"}) {
    try {
      info->FindProp(name)->Get(&other);
      // Reached only when Get did not throw. It records the failure without leaving the loop, so
      // the remaining names are tried as well.
      ADD_FAILURE() << "no error for " << name;
    } catch (const EFilerError& e) {
      EXPECT_EQ(String(e.what()), String("property ") + name + " set on an object of another class");
    }
  }
}

}  // namespace
