// The frame controller passes its settings to linked controls by their
// published property names; the dialog component's placement.
#include <gtest/gtest.h>

#include "controls/sc/ScFrmCtl.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

namespace {

// A framed control as the edits publish it, without FlatButtons, counting
// how often its frame is set.
class TTestFramed : public TCustomControl {
public:
  explicit TTestFramed(TComponent* AOwner) : TCustomControl(AOwner) {}
  bool UseFrameController() const { return use_; }
  void SetUseFrameController(bool v) { use_ = v; }
  TColor FrameColor() const { return frameColor_; }
  // Counted in this setter alone: a pass over the control sets the colour once, so one write
  // stands for one pass.
  void SetFrameColor(TColor v) { frameColor_ = v; ++writes; }
  bool FrameFlat() const { return frameFlat_; }
  void SetFrameFlat(bool v) { frameFlat_ = v; }
  TFrameStyle FrameStyle() const { return frameStyle_; }
  void SetFrameStyle(TFrameStyle v) { frameStyle_ = v; }
  TSides FrameSides() const { return frameSides_; }
  void SetFrameSides(TSides v) { frameSides_ = v; }
  bool FrameVisible() const { return frameVisible_; }
  void SetFrameVisible(bool v) { frameVisible_ = v; }
  int writes = 0;

private:
  // On by default, so linking is enough for a control to follow the controller.
  bool use_ = true;
  // Unlike the controller's default colour, so a control that was left alone can be told from one
  // that was updated.
  TColor frameColor_ = clRed;
  bool frameFlat_ = false;
  TFrameStyle frameStyle_ = fsNone;
  TSides frameSides_;
  bool frameVisible_ = false;
};

// Publishes the properties under the names the controller looks up; without this registration it
// could not find the setters.
const TRegisterClass<TTestFramed, TCustomControl> reg("TScTestFramed", {
    Bool("UseFrameController", &TTestFramed::UseFrameController, &TTestFramed::SetUseFrameController, true),
    Colour("FrameColor", &TTestFramed::FrameColor, &TTestFramed::SetFrameColor, clRed),
    Bool("FrameFlat", &TTestFramed::FrameFlat, &TTestFramed::SetFrameFlat),
    Enum("FrameStyle", &TTestFramed::FrameStyle, &TTestFramed::SetFrameStyle, FrameStyleNames()),
    Set("FrameSides", &TTestFramed::FrameSides, &TTestFramed::SetFrameSides, SideNames()),
    Bool("FrameVisible", &TTestFramed::FrameVisible, &TTestFramed::SetFrameVisible),
});

TEST(ScFrameController, LinkedControlsTakeEverySettingByName) {
  TComponent owner;
  auto* ctl = new TScFrameController(&owner);
  auto* a = new TTestFramed(&owner);
  auto* off = new TTestFramed(&owner);
  // Set before linking, because AddControl passes the settings on at once.
  off->SetUseFrameController(false);
  ctl->AddControl(a);
  ctl->AddControl(a);  // once
  ctl->AddControl(off);
  // Two, not three: the repeated add is dropped, while the control that opted out still counts as
  // linked.
  EXPECT_EQ(ctl->ControlCount(), 2);
  // No FlatButtons on this control: the rest still arrives.
  EXPECT_EQ(a->FrameColor(), clBtnShadow);
  EXPECT_EQ(a->FrameStyle(), fsFlat);
  EXPECT_EQ(a->FrameSides(), AllSides);
  EXPECT_FALSE(a->FrameVisible());
  EXPECT_EQ(off->FrameColor(), clRed);  // keeps its own frame

  ctl->SetFrameColor(clBlue);
  EXPECT_EQ(a->FrameColor(), clBlue);
  EXPECT_EQ(off->FrameColor(), clRed);

  // Narrowed to the top first, so flat mode has to bring the other sides back.
  ctl->SetFrameSides(TSides{sdTop});
  ctl->SetFrameFlat(true);  // visible, on all sides, in the flat style
  EXPECT_TRUE(a->FrameFlat());
  EXPECT_TRUE(a->FrameVisible());
  EXPECT_EQ(a->FrameSides(), AllSides);
  EXPECT_EQ(a->FrameStyle(), fsStatus);

  delete a;  // a control that goes is forgotten
  EXPECT_EQ(ctl->ControlCount(), 1);
  // Must not reach the deleted control; a stale pointer in the list would be used here.
  ctl->SetFrameColor(clLime);
}

TEST(ScFrameController, NestedUpdatesPassOnOnceAtTheLastEnd) {
  TComponent owner;
  auto* ctl = new TScFrameController(&owner);
  auto* a = new TTestFramed(&owner);
  ctl->AddControl(a);
  // Linking has already written once, so the count starts again from here.
  a->writes = 0;
  ctl->BeginUpdate();
  ctl->BeginUpdate();
  ctl->SetFrameColor(clBlue);
  ctl->SetFrameStyle(fsBump);
  ctl->SetFrameVisible(true);
  // Closes the inner of two updates. One is still open, so the control keeps its old frame.
  ctl->EndUpdate();
  EXPECT_EQ(a->writes, 0);
  EXPECT_EQ(a->FrameStyle(), fsFlat);
  ctl->EndUpdate();
  EXPECT_EQ(a->writes, 1);  // one complete update
  EXPECT_EQ(a->FrameColor(), clBlue);
  EXPECT_EQ(a->FrameStyle(), fsBump);
  EXPECT_TRUE(a->FrameVisible());
  // The extra end must not take the nesting count below zero, or a later BeginUpdate would fail to
  // hold changes back.
  ctl->EndUpdate();  // an extra end does nothing
  EXPECT_EQ(a->writes, 1);
}

TEST(ScDialogComponent, PlacementFollowsCenterToParent) {
  TForm owner(nullptr);
  // Set before the component is created, because it takes its owner's font when constructed.
  owner.Font()->SetName("DejaVu Sans");
  TScDialogComponent d(&owner);
  EXPECT_EQ(d.Font()->Name(), "DejaVu Sans");
  EXPECT_EQ(d.Position(), poScreenCenter);
  d.SetCenterToParent(true);
  EXPECT_EQ(d.Position(), poOwnerFormCenter);
  TForm dialog(nullptr);
  // Hands the component's current placement on to another form, which has no link to it.
  d.CenterForm(&dialog);
  EXPECT_EQ(dialog.Position(), poOwnerFormCenter);
  d.SetCenterToParent(false);
  EXPECT_EQ(d.Position(), poScreenCenter);
  // Without an owner there is no font to take over, so the default name remains.
  TScDialogComponent plain(nullptr);
  EXPECT_EQ(plain.Font()->Name(), "MS Sans Serif");
}

}  // namespace
