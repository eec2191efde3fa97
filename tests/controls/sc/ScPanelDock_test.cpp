// The styled panel as a dock site: a panel dragged onto it by the mouse docks
// under a title band that carries its caption and a close button, leaves it
// again by that band, and on a panel along the top the band runs down the
// client's left side with the caption reading upward.
#include <QTest>

#include "controls/sc/ScPanel.h"
#include "tests/controls/sc/schost.h"
#include "tests/platform/dragharness.h"

namespace {

using winharness::DragTo;

using winharness::Place;
using winharness::Pump;

class ScPanelDockTest : public schost::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    tool = Place<TPanel>(form, form, 10, 10, 90, 60);
    tool->SetCaption("Mikrofoner");
    tool->SetDragKind(dkDock);
    tool->SetDragMode(dmAutomatic);
  }


  // The pixels of colour c within r of a control's client area.
  int Count(const QImage& img, TControl* ctl, const TRect& r, TColor c) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(img, ctl, x, y) == ColorToRGB(c);
    return n;
  }

  TPanel* tool = nullptr;
};

TEST_F(ScPanelDockTest, APanelDraggedOnDocksUnderItsTitleBandAndLeavesByIt) {
  auto* site = Place<TScPanel>(form, form, 220, 10, 180, 240);
  site->SetDockSite(true);
  ASSERT_NE(dynamic_cast<TScPanelDockManager*>(site->DockManager()), nullptr);
  winharness::ShowAndWait(form);

  DragTo(tool, tool, Point(20, 30), site->ClientToScreen(Point(90, 120)));
  ASSERT_EQ(tool->Parent(), site);
  EXPECT_EQ(tool->HostDockSite(), site);
  // Inside the raised border, under the 13-pixel band.
  const TRect area = Rect(2, 2, 178, 238);
  EXPECT_EQ(tool->BoundsRect(), Rect(area.Left, area.Top + 13, area.Right, area.Bottom));

  QImage img = Shot("ScPanel_dock_caption");
  // The band in the caption colours with the client's caption written in it.
  EXPECT_EQ(At(img, site, area.Left + 100, area.Top + 6), ColorToRGB(clActiveCaption));
  EXPECT_GT(Count(img, site, Rect(area.Left + 2, area.Top, area.Left + 70, area.Top + 13), clCaptionText), 20);
  // The close button at the band's right end, its cross in the middle.
  const TRect close = Rect(area.Right - 14, area.Top + 1, area.Right - 1, area.Top + 12);
  EXPECT_EQ(At(img, site, close.Left - 1, close.Top + 5), ColorToRGB(clActiveCaption));
  EXPECT_GT(Count(img, site, close, clBlack), 10);
  EXPECT_GT(Count(img, site, close, clBtnFace), 20);

  // Off again by the band: it floats at its own size.
  TPoint away = form->ClientToScreen(Point(form->ClientWidth() + 60, 40));
  DragTo(site, site, Point(area.Left + 40, area.Top + 6), away);
  EXPECT_TRUE(tool->Floating());
  EXPECT_EQ(site->DockClientCount(), 0);
  EXPECT_EQ(tool->Width(), 90);
  EXPECT_EQ(tool->Height(), 60);

  // Docked again, the close button hides it.
  ASSERT_TRUE(tool->ManualDock(site));
  Pump();
  auto [w, p] = winharness::Target(site, Point((close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  Pump();
  EXPECT_FALSE(tool->Visible());
}

TEST_F(ScPanelDockTest, OnAPanelAlongTheTopTheBandRunsDownTheLeftAndCaptionsCanBeSwitchedOff) {
  auto* site = Place<TScPanel>(form, form, 0, 0, 300, 70);
  site->SetAlign(alTop);
  site->SetBorderOuter(fsNone);
  site->SetDockSite(true);
  winharness::ShowAndWait(form);
  ASSERT_TRUE(tool->ManualDock(site));
  Pump();
  const int w = site->Width();
  EXPECT_EQ(tool->BoundsRect(), Rect(13, 0, w, 70));

  QImage img = Shot("ScPanel_dock_vertical");
  const TRect band = Rect(0, 0, 13, 70);
  EXPECT_EQ(At(img, site, 6, 50), ColorToRGB(clActiveCaption)) << "the band below the caption";
  // The caption reads upward from the bottom: its pixels lie low in the band.
  EXPECT_GT(Count(img, site, Rect(band.Left, 14, band.Right, band.Bottom), clCaptionText), 20);
  // The close button at the band's top.
  EXPECT_GT(Count(img, site, Rect(1, 1, 12, 13), clBlack), 10);

  // Without captions the standard grabber shows on the panel's face.
  site->SetShowDockClientCaptions(false);
  img = Shot("ScPanel_dock_grabber");
  EXPECT_EQ(Count(img, site, band, clActiveCaption), 0);
  EXPECT_EQ(At(img, site, 11, 60), ColorToRGB(clBtnFace));
  EXPECT_GT(Count(img, site, Rect(3, 14, 9, 70), clBtnHighlight), 20) << "the grabber's bars";
}

TEST_F(ScPanelDockTest, ADockSiteLaysItsClientsInsideItsFrame) {
  auto* site = Place<TScPanel>(form, form, 220, 10, 180, 200);
  site->SetBorderOuter(fsStatus);
  site->SetBevelWidth(3);
  site->SetBorderSides(TSides{sdBottom});
  site->SetFrameSides(TSides{sdLeft});
  site->SetDockSite(true);
  ASSERT_TRUE(tool->ManualDock(site));
  EXPECT_EQ(tool->BoundsRect(), Rect(1, 13, 180, 197));
  // A child aligned the ordinary way loses the frame once, not twice.
  auto* bottom = Place<TPanel>(form, site, 0, 0, 50, 20);
  bottom->SetAlign(alBottom);
  EXPECT_EQ(bottom->BoundsRect(), Rect(1, 177, 180, 197));
}

}  // namespace
