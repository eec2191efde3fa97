/*
 * Reads a whole form from its text description and checks that the property values reach the live
 * controls. Registration comes first, then ReadComponentText fills a form made in code, and the
 * controls are fetched from it by name. The checks then cover plain values, dotted names that lead
 * into a sub-object, a reference from one component to another, and a value the text leaves out.
 */
#include "controls/ec/ecregister.h"

#include <gtest/gtest.h>

#include "controls/ec/ecedit.h"
#include "controls/ec/ecmeter.h"
#include "controls/ec/ecnedit.h"
#include "controls/ec/ectmedit.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"

namespace {

// The library's controls as the program's windows carry them: a labelled
// name field, a clock-time field naming the form's controller, a count with
// its calculator's settings and a vote meter.
TEST(EcRegister, TheWindowsEditsAreReadFromTheirDescriptions) {
  // The description names its classes only as words such as TEcEdit, so the library has to be
  // registered before the text is read.
  RegisterEcLibrary();
  TForm f(nullptr);
  ReadComponentText("object F: TForm\n"
                    "  object Controller: TEcController\n"
                    "    Epoch = 2000\n"
                    "  end\n"
                    "  object YesEdit: TEcEdit\n"
                    "    Left = 8\n    Top = 30\n    Width = 120\n    Height = 21\n"
                    "    LabelInfo.OffsetX = 0\n    LabelInfo.OffsetY = -2\n    LabelInfo.Visible = True\n"
                    "    MaxLength = 40\n    Text = 'Ja'\n"
                    "  end\n"
                    "  object TimeEdit: TEcTimeEdit\n"
                    "    Left = 8\n    Top = 60\n    Width = 60\n    Height = 21\n"
                    "    Controller = Controller\n    DurationDisplay = ddHMS\n    NowString = ':'\n"
                    "    PrimaryField = tfHours\n    ShowSeconds = False\n    ShowUnits = False\n"
                    "    TimeMode = tmClock\n    UnitsLength = 1\n    DefaultToPM = False\n"
                    "  end\n"
                    "  object CountEdit: TEcNumberEdit\n"
                    "    Left = 8\n    Top = 90\n    Width = 60\n    Height = 21\n"
                    "    ReadOnly = True\n    ShowButton = False\n    AllowIncDec = False\n"
                    "    PopupAnchor = paLeft\n    PopupColors.DisabledMemoryButtons = clGray\n"
                    "    PopupColors.Display = clWindow\n    PopupColors.DisplayTextColor = clWindowText\n"
                    "    PopupColors.EditButtons = clMaroon\n    PopupColors.FunctionButtons = clNavy\n"
                    "    PopupColors.MemoryButtons = clRed\n    PopupColors.NumberButtons = clBlue\n"
                    "    PopupColors.OperatorButtons = clRed\n    PopupColors.ColorScheme = cscalcCustom\n"
                    "    PopupDecimals = 2\n    PopupFont.Color = clWindowText\n    PopupFont.Height = -11\n"
                    "    PopupFont.Name = 'MS Sans Serif'\n    PopupFont.Style = []\n"
                    "    PopupHeight = 140\n    PopupWidth = 200\n"
                    "  end\n"
                    "  object YesMeter: TEcMeter\n"
                    "    Left = 200\n    Top = 10\n    Width = 54\n    Height = 159\n"
                    "    Orientation = moVertical\n    Percent = 0\n    UnusedColor = clAqua\n"
                    "  end\n"
                    "end\n",
                    "vote.form", &f);
  // A dynamic_cast gives null both for a name that is not found and for a component of another
  // class, so the single ASSERT_TRUE below covers both and stops the test before a null pointer is
  // used.
  auto* yes = dynamic_cast<TEcEdit*>(f.FindComponent("YesEdit"));
  auto* time = dynamic_cast<TEcTimeEdit*>(f.FindComponent("TimeEdit"));
  auto* count = dynamic_cast<TEcNumberEdit*>(f.FindComponent("CountEdit"));
  auto* controller = dynamic_cast<TEcController*>(f.FindComponent("Controller"));
  ASSERT_TRUE(yes && time && count && controller);
  EXPECT_EQ(yes->Text(), "Ja");
  EXPECT_TRUE(yes->LabelInfo()->Visible());
  EXPECT_EQ(yes->LabelInfo()->OffsetY(), -2);
  // In the text the right-hand Controller is a component's name. Reading has to turn it into a
  // pointer to that very object, hence the comparison of addresses.
  EXPECT_EQ(time->Controller(), controller);
  EXPECT_EQ(time->NowString, ":");
  EXPECT_EQ(time->TimeMode(), tmClock);
  EXPECT_FALSE(count->ShowButton());
  EXPECT_TRUE(count->ReadOnly());
  EXPECT_EQ(count->PopupFont()->Height(), -11);
  EXPECT_EQ(count->PopupColors()->GetColorScheme(), cscalcCustom);
  EXPECT_EQ(count->PopupColors()->GetColor(TEcCalcColors::EditButtons), clMaroon);
  auto* meter = dynamic_cast<TEcMeter*>(f.FindComponent("YesMeter"));
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->Orientation(), moVertical);
  EXPECT_EQ(meter->Percent(), 0);
  EXPECT_EQ(meter->UnusedColor(), clAqua);
  // UsedColor is not in the description, so clLime is the colour the meter has of its own accord.
  EXPECT_EQ(meter->UsedColor(), clLime);
  // ReadOnly was read as True above, yet a value set from code is still stored: the 12 comes back.
  count->SetAsInteger(12);
  EXPECT_EQ(count->GetAsInteger(), 12);
}

}  // namespace
