// The library's classes read from a window description and written back.
#include <gtest/gtest.h>

#include "controls/sc/ScCmboBx.h"
#include "controls/sc/ScLabel.h"
#include "controls/sc/ScPanel.h"
#include "controls/sc/ScPrgres.h"
#include "platform/runtime/formfile.h"

namespace {

// Reads two small form descriptions into a TForm on the stack, checks the controls it finds there
// by name, then writes the form back as text and searches that text. RegisterScClasses runs first
// in each test, because the reader has to turn class names such as TScLabel into objects. The
// checks on the written text look for single property lines, so they fix neither the order nor the
// whole layout of the output.
const char* kSplash = R"(object Splash: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 200
  object StartProgramScProgressBar: TScProgressBar
    Left = 0
    Top = 194
    Width = 320
    Height = 6
    BorderOuter = fsNone
    ShowPercent = False
    Percent = 33
  end
  object VersionLabel: TScLabel
    Left = 10
    Top = 10
    Width = 120
    Height = 21
    AutoSize = False
    Caption = 'Version'
    TextStyle = tsNormal
    BorderOuter = fsLowered
    BorderSides = [sdLeft, sdBottom]
    Layout = tlCenter
  end
  object HomeURLLabel: TScURLLabel
    Left = 10
    Top = 40
    Width = 120
    Height = 17
    Caption = 'www.vorlan.se'
    URL = 'http://www.vorlan.se'
  end
  object Bar: TScStatusBar
    Left = 0
    Top = 0
    Width = 320
    Height = 19
    SimpleCaption = 'Klar'
    SimpleStatus = True
    object Group: TScGroupBox
      Left = 0
      Top = 0
      Width = 100
      Height = 18
      GroupStyle = gsTopLine
    end
  end
end
)";

TEST(ScRegister, ClassesComeFromADescriptionAndGoBackIntoOne) {
  RegisterScClasses();
  RegisterScClasses();  // once is enough; a second call changes nothing
  TForm root(nullptr);
  ReadComponentText(kSplash, "splash.form", &root);
  auto* bar = dynamic_cast<TScProgressBar*>(root.FindComponent("StartProgramScProgressBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->BorderOuter(), fsNone);
  EXPECT_FALSE(bar->ShowPercent());
  EXPECT_EQ(bar->Percent(), 33);  // shown until the total is first set
  // Setting a total starts the count afresh: the 33 from the description gives way to 0 of 19
  // parts.
  bar->SetTotalParts(19);
  EXPECT_EQ(bar->Percent(), 0);

  auto* label = dynamic_cast<TScLabel*>(root.FindComponent("VersionLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->TextStyle(), tsNormal);
  EXPECT_EQ(label->BorderSides(), (TSides{sdLeft, sdBottom}));
  EXPECT_EQ(label->GetLayout(), tlCenter);
  auto* url = dynamic_cast<TScURLLabel*>(root.FindComponent("HomeURLLabel"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->URL(), "http://www.vorlan.se");
  auto* status = dynamic_cast<TScStatusBar*>(root.FindComponent("Bar"));
  ASSERT_NE(status, nullptr);
  // The description puts Bar at Top = 0 and names no Align, so alBottom comes from the class
  // itself.
  EXPECT_EQ(status->Align(), alBottom);
  EXPECT_TRUE(status->SimpleStatus());
  auto* group = dynamic_cast<TScGroupBox*>(root.FindComponent("Group"));
  ASSERT_NE(group, nullptr);
  // Group stands inside Bar in the text, so Bar is its parent, yet the root form still finds it by
  // name.
  EXPECT_EQ(group->Parent(), status);
  EXPECT_EQ(group->GroupStyle(), gsTopLine);

  const String text = WriteComponentText(&root);
  EXPECT_NE(text.find("BorderSides = [sdLeft, sdBottom]"), String::npos) << text;
  EXPECT_NE(text.find("SimpleCaption = 'Klar'"), String::npos);
  EXPECT_NE(text.find("GroupStyle = gsTopLine"), String::npos);
  EXPECT_EQ(text.find("TextStyle = tsRecessed"), String::npos);
}

TEST(ScRegister, ColourNamesComeFromADescriptionAndGoBackOnlyWhenChanged) {
  RegisterScClasses();
  const char* text = R"(object F: TForm
  object Named: TScColorComboBox
    ColorNames.Black = 'Svart'
    ColorNames.BtnFace = 'Knappyta'
    ColorNames.Custom = 'Egen'
  end
  object Plain: TScColorComboBox
  end
end
)";
  TForm root(nullptr);
  ReadComponentText(text, "colours.form", &root);
  auto* named = dynamic_cast<TScColorComboBox*>(root.FindComponent("Named"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->ColorNames()->Standard(0), "Svart");
  // Standard and system colours are numbered separately: Black is index 0 of one list, BtnFace
  // index 15 of the other.
  EXPECT_EQ(named->ColorNames()->System(15), "Knappyta");
  EXPECT_EQ(named->ColorNames()->Custom(), "Egen");
  // Maroon is not named in the description and keeps its default, so renaming some colours leaves
  // the others alone.
  EXPECT_EQ(named->ColorNames()->Standard(1), "Maroon");
  EXPECT_EQ(named->Items()->Get(1), "Svart");  // after the default item

  const String written = WriteComponentText(&root);
  EXPECT_NE(written.find("ColorNames.Black = 'Svart'"), String::npos) << written;
  EXPECT_NE(written.find("ColorNames.BtnFace = 'Knappyta'"), String::npos) << written;
  EXPECT_EQ(written.find("ColorNames.Maroon"), String::npos) << written;
  // The search starts at the word Plain, so the names written for Named do not count; this relies
  // on Named being written first.
  EXPECT_EQ(written.find("ColorNames", written.find("Plain")), String::npos) << written;
}

}  // namespace
