// Docking: a dockable panel dragged by the mouse onto a dock site and off
// it again into a floating form of its own, the dock frame shown meanwhile,
// the site's dock manager placing the clients and painting their grabbers.
#include "platform/visual/docktree.h"

#include "platform/runtime/formfile.h"
#include "platform/visual/extctrls.h"
#include "tests/platform/winharness.h"
#include "tests/platform/dragharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

using winharness::DragTo;

// A manager that writes each client's caption in its title band, as a
// styled panel's does.
class CaptionTree : public TDockTree {
public:
  using TDockTree::TDockTree;

protected:
  void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) override {
    TRect band = Rect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + GrabberSize());
    Canvas->Brush()->SetColor(clActiveCaption);
    Canvas->FillRect(band);
    Canvas->Font()->SetColor(clCaptionText);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextOut(band.Left + 2, band.Top, Control->Caption());
    DrawFrameControl(Canvas, CloseButtonRect(ARect), DFC_CAPTION, DFCS_CAPTIONCLOSE);
  }
};

class CaptionPanel : public TPanel {
public:
  using TPanel::TPanel;

protected:
  TDockManager* CreateDockManager() override {
    if (DockManager()) return DockManager();
    auto* m = new CaptionTree(this);
    m->SetGrabberSize(16);
    return m;
  }
};

TRect ScreenRect(TWinControl* site, const TRect& r) {
  TPoint o = site->ClientToScreen(Point(r.Left, r.Top));
  return Rect(o.X, o.Y, o.X + r.Right - r.Left, o.Y + r.Bottom - r.Top);
}

QRect Q(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

class DockTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 420, 300);
    site = Place<CaptionPanel>(form, form, 220, 10, 180, 240);
    site->SetDockSite(true);
    tool = Place<TPanel>(form, form, 10, 10, 90, 60);
    tool->SetCaption("Mikrofoner");
    tool->SetDragKind(dkDock);
    tool->SetDragMode(dmAutomatic);
    site->OnDockOver = [this](TObject*, TDragDockObject* s, int, int, TDragState st, bool& accept) {
      if (st == dsDragEnter) log.push_back("enter");
      if (st == dsDragLeave) log.push_back("leave");
      accept = accept && s->Control == tool && !refuseDock;
    };
    site->OnDockDrop = [this](TObject*, TDragDockObject* s, int, int) {
      log.push_back(s->Control == tool ? "drop" : "drop?");
    };
    site->OnUnDock = [this](TObject*, TControl* c, TWinControl* target, bool& allow) {
      log.push_back(c == tool && !target ? "undock to float" : "undock");
      allow = !keepDocked;
    };
    tool->OnStartDock = [this](TObject*, TDragDockObject*&) { log.push_back("start"); };
    tool->OnEndDock = [this](TObject*, TObject* target, int, int) {
      log.push_back(target == site ? "end on site" : target ? "end floating" : "end");
    };
    ShowAndWait(form);
  }


  // The zone the site's client area gives one client (the panel's bevel off).
  TRect SiteArea() {
    TRect r = site->ClientRect();
    InflateRect(r, -1, -1);
    return r;
  }

  CaptionPanel* site = nullptr;
  TPanel* tool = nullptr;
  std::vector<std::string> log;
  bool refuseDock = false, keepDocked = false;
};

}  // namespace

TEST_F(DockTest, DraggedOntoTheSiteAndOffToFloatAndBack) {
  ASSERT_NE(site->DockManager(), nullptr);
  // Onto the site: the frame shows the zone it will take.
  DragTo(tool, tool, Point(20, 30), site->ClientToScreen(Point(90, 120)), false);
  EXPECT_TRUE(tool->Dragging());
  EXPECT_EQ(DockFrameGeometry(), Q(ScreenRect(site, SiteArea())));
  QTest::mouseRelease(WidgetOf(tool), Qt::LeftButton, Qt::NoModifier,
                      WidgetOf(tool)->mapFromGlobal(QPoint(site->ClientToScreen(Point(90, 120)).X,
                                                           site->ClientToScreen(Point(90, 120)).Y)));
  Pump();
  EXPECT_TRUE(DockFrameGeometry().isEmpty());
  EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "drop", "end on site"}));
  EXPECT_EQ(tool->Parent(), site);
  EXPECT_EQ(tool->HostDockSite(), site);
  ASSERT_EQ(site->DockClientCount(), 1);
  EXPECT_FALSE(tool->Floating());
  TRect area = SiteArea();
  EXPECT_EQ(tool->BoundsRect(), Rect(area.Left, area.Top + 16, area.Right, area.Bottom));

  // The manager's title band with the caption and the close button.
  QImage img = Grab(site);
  testsupport::SaveGrab(img, "docking_docked");
  EXPECT_EQ(PixelAt(img, area.Right - 30, area.Top + 1), ColorToRGB(clActiveCaption));
  int captionPixels = 0;
  for (int x = area.Left + 2; x < area.Left + 70; ++x)
    for (int y = area.Top; y < area.Top + 16; ++y) captionPixels += PixelAt(img, x, y) == ColorToRGB(clCaptionText);
  EXPECT_GT(captionPixels, 20);

  // Off again by its title band: it floats at its own size where it is dropped.
  log.clear();
  TPoint away = form->ClientToScreen(Point(form->ClientWidth() + 60, 40));
  DragTo(site, site, Point(area.Left + 40, area.Top + 6), away, false);
  EXPECT_EQ(DockFrameGeometry().size(), QSize(90, 60));
  QTest::mouseRelease(WidgetOf(site), Qt::LeftButton, Qt::NoModifier,
                      WidgetOf(site)->mapFromGlobal(QPoint(away.X, away.Y)));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "leave", "undock to float", "end floating"}));
  EXPECT_TRUE(tool->Floating());
  auto* floating = dynamic_cast<TCustomDockForm*>(tool->Parent());
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(floating->Visible());
  EXPECT_EQ(floating->Caption(), "Mikrofoner");
  EXPECT_EQ(site->DockClientCount(), 0);
  EXPECT_EQ(tool->Width(), 90);
  EXPECT_EQ(tool->Height(), 60);
  TPoint at = tool->ClientToScreen(Point(0, 0));
  EXPECT_LE(std::abs(at.X + 40 * 90 / 178 - away.X), 2);

  // And back from its floating form: the floating form goes.
  log.clear();
  Application->ProcessMessages();
  DragTo(tool, tool, Point(30, 30), site->ClientToScreen(Point(60, 60)));
  EXPECT_EQ(tool->Parent(), site);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "drop", "end on site"}));
  Pump();
  const auto& forms = Application->Forms();
  EXPECT_EQ(std::find(forms.begin(), forms.end(), floating), forms.end());
}

TEST_F(DockTest, RefusedDocksAndUndocksAndCancelledDrags) {
  // The site refuses: the tool floats instead.
  refuseDock = true;
  DragTo(tool, tool, Point(20, 20), site->ClientToScreen(Point(50, 50)));
  EXPECT_TRUE(tool->Floating());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "end floating");

  // Esc in the middle of a drag: nothing moves, the frame goes.
  refuseDock = false;
  log.clear();
  TRect before = tool->BoundsRect();
  DragTo(tool, tool, Point(20, 20), site->ClientToScreen(Point(50, 50)), false);
  EXPECT_FALSE(DockFrameGeometry().isEmpty());
  tool->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(DockFrameGeometry().isEmpty());
  EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "leave", "end"}));
  QTest::mouseRelease(WidgetOf(tool), Qt::LeftButton);
  EXPECT_EQ(tool->BoundsRect(), before);
  EXPECT_TRUE(tool->Floating());

  // Docked, the site keeps it when its OnUnDock says no.
  ASSERT_TRUE(tool->ManualDock(site));
  EXPECT_EQ(tool->Parent(), site);
  keepDocked = true;
  log.clear();
  TRect area = SiteArea();
  DragTo(site, site, Point(area.Left + 40, area.Top + 6), form->ClientToScreen(Point(-80, 40)));
  EXPECT_EQ(tool->Parent(), site);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "end");
}

TEST_F(DockTest, ClientsShareTheSiteInTheOrderDroppedAndTheCloseButtonHidesOne) {
  auto* second = Place<TPanel>(form, form, 10, 100, 90, 60);
  second->SetDragKind(dkDock);
  second->SetDragMode(dmAutomatic);
  site->OnDockOver = nullptr;
  ASSERT_TRUE(tool->ManualDock(site));
  // Dropped on the upper half of the docked tool: it goes above it.
  TRect area = SiteArea();
  DragTo(second, second, Point(10, 10), site->ClientToScreen(Point(60, area.Top + 40)));
  ASSERT_EQ(second->Parent(), site);
  int half = (area.Bottom - area.Top) / 2;
  EXPECT_EQ(second->BoundsRect(), Rect(area.Left, area.Top + 16, area.Right, area.Top + half));
  EXPECT_EQ(tool->BoundsRect(), Rect(area.Left, area.Top + half + 16, area.Right, area.Bottom));

  // The close button of the upper one hides it; the other takes the site.
  TRect close = Rect(area.Right - 15, area.Top + 1, area.Right - 1, area.Top + 15);
  auto [w, p] = Target(site, Point((close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
  Pump();
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(tool->BoundsRect(), Rect(area.Left, area.Top + 16, area.Right, area.Bottom));
  // Freed, a client leaves the site.
  delete second;
  EXPECT_EQ(site->DockClientCount(), 1);
}

TEST_F(DockTest, DockedClientsComeFromTheDescription) {
  static const TRegisterClass<CaptionPanel, TPanel> reg("TCaptionPanel", {});
  auto* f = new TForm(nullptr);
  ReadComponentText(
      "object DockForm: TForm\n"
      "  Left = 10\n  Top = 10\n  Width = 300\n  Height = 200\n"
      "  object Site: TCaptionPanel\n"
      "    Left = 0\n    Top = 0\n    Width = 200\n    Height = 41\n"
      "    Align = alTop\n    DockSite = True\n"
      "    object First: TPanel\n"
      "      Left = 0\n      Top = 0\n      Width = 50\n      Height = 30\n      DragKind = dkDock\n"
      "    end\n"
      "    object Second: TPanel\n"
      "      Left = 60\n      Top = 0\n      Width = 50\n      Height = 30\n      DragKind = dkDock\n"
      "    end\n"
      "  end\n"
      "end\n",
      "dock.form", f);
  auto* s = dynamic_cast<TWinControl*>(f->FindComponent("Site"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->DockSite());
  ASSERT_EQ(s->DockClientCount(), 2);
  // On a top band the clients lie side by side, their title bands at their left.
  TControl* first = s->DockClients(0);
  TControl* second = s->DockClients(1);
  TRect area = s->ClientRect();
  InflateRect(area, -1, -1);
  int half = (area.Right - area.Left) / 2;
  EXPECT_EQ(first->BoundsRect(), Rect(area.Left + 16, area.Top, area.Left + half, area.Bottom));
  EXPECT_EQ(second->BoundsRect(), Rect(area.Left + half + 16, area.Top, area.Right, area.Bottom));
  EXPECT_EQ(first->UndockWidth(), 50);
  delete f;
}

TEST_F(DockTest, TheStandardManagerDrawsGrabberBarsAndACloseButton) {
  auto* plain = Place<TPanel>(form, form, 10, 90, 150, 100);
  plain->SetDockSite(true);
  ASSERT_TRUE(tool->ManualDock(plain));
  Pump();
  EXPECT_EQ(tool->BoundsRect(), Rect(1, 13, 149, 99));
  QImage img = Grab(plain);
  testsupport::SaveGrab(img, "docking_standard_grabber");
  EXPECT_EQ(PixelAt(img, 50, 4), ColorToRGB(clBtnHighlight));  // a bar's light edge
  EXPECT_EQ(PixelAt(img, 50, 6), ColorToRGB(clBtnShadow));     // and its dark one
  EXPECT_EQ(PixelAt(img, 142, 6), ColorToRGB(clBtnText));      // the close button's cross
}
