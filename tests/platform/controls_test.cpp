/*
 * Drives the Windows-style control layer through Qt and checks what comes out: messages, event
 * handlers, bounds, pixels, focus and cursors. Small probe classes override Dispatch, Paint or
 * CreateWidget to record or draw something, and usually pass the rest to their base class. A
 * typical test places controls on the shared form, shows it, feeds in mouse, key or posted input,
 * and compares the recorded list with the exact expected order. Tests that need a window or pixels
 * show the form first, and those with queued work pump the event loop before they look.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "platform/visual/qt_access.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/menus.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A custom control that logs what it is told.
class ProbeControl : public TCustomControl {
public:
  // Being a tab stop puts the control in the Tab round; the tab order test switches this off for
  // one control to have it passed over.
  explicit ProbeControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  std::vector<std::string>* log = nullptr;
  TColor fill = clRed;
  std::function<void(TMessage&)> onUser;

  // Messages from WM_USER to WM_USER + 99 end here, even with no onUser set, so the base class
  // does not see them. Enter and leave are noted first and then still handled by the base, so
  // logging does not change how the control behaves.
  void Dispatch(TMessage& m) override {
    if (m.Msg >= WM_USER && m.Msg < WM_USER + 100) {
      if (onUser) onUser(m);
      return;
    }
    if (log) {
      switch (m.Msg) {
        case CM_MOUSEENTER: log->push_back(Name() + ".enter"); break;
        case CM_MOUSELEAVE: log->push_back(Name() + ".leave"); break;
        default: break;
      }
    }
    TCustomControl::Dispatch(m);
  }

protected:
  // The brush is set before each fill, so a colour put on the canvas elsewhere, such as the clLime
  // of the canvas test, does not show up in a repaint.
  void Paint() override {
    Canvas()->Brush()->SetColor(fill);
    Canvas()->FillRect(ClientRect());
  }
};

// Writes the same kind of entries as ProbeControl, so both can share one log and the order between
// a windowed and a graphic control can be compared.
class LoggingShape : public TShape {
public:
  using TShape::TShape;
  std::vector<std::string>* log = nullptr;
  void Dispatch(TMessage& m) override {
    if (log && m.Msg == CM_MOUSEENTER) log->push_back(Name() + ".enter");
    if (log && m.Msg == CM_MOUSELEAVE) log->push_back(Name() + ".leave");
    TShape::Dispatch(m);
  }
};

// A control over a native line edit: its own behaviour runs as the default
// handling of the messages.
class NativeEditProbe : public TWinControl {
public:
  explicit NativeEditProbe(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
  // The cast is unchecked. It holds because CreateWidget below builds the host from QLineEdit;
  // change one and the other must follow.
  QLineEdit* Edit() { return static_cast<QLineEdit*>(WidgetOf(this)); }

protected:
  TWidgetHostBase* CreateWidget() override { return MakeHost<QLineEdit>(this); }
};

class ControlsTest : public FormTest {};

// Runs the same two handlers on a painted control and on a native edit, to show that a key zeroed
// in OnKeyDown yields no OnKeyPress on either.
TEST_F(ControlsTest, KeyClearedInKeyDownNeverReachesTheCharHandler) {
  auto* probe = Place<ProbeControl>(form, form, 10, 10, 100, 30);
  auto* edit = Place<NativeEditProbe>(form, form, 10, 50, 200, 24);
  std::u32string chars;
  std::vector<WORD> downs;
  // The casts give both pointers one type, which the braced list needs in order to be deduced.
  for (TWinControl* c : {static_cast<TWinControl*>(probe), static_cast<TWinControl*>(edit)}) {
    c->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
      // Recorded before the key may be cleared, so a swallowed X is still in downs while its
      // character is missing from chars.
      downs.push_back(key);
      if (key == 'X') key = 0;
    };
    c->OnKeyPress = [&](TObject*, char32_t& ch) {
      // Keeps the character as it arrived. The change to Q comes after, so chars shows q where the
      // edit's text shows Q.
      chars.push_back(ch);
      if (ch == U'q') ch = U'Q';  // a changed character is what the native edit gets
    };
  }
  ShowAndWait(form);

  probe->SetFocus();
  Pump();
  Key(probe, Qt::Key_A);
  Key(probe, Qt::Key_X);
  Key(probe, Qt::Key_B);
  // Three presses give three key codes but two characters: X was set to 0, so no x follows. Codes
  // are the capital letters, characters are lower case as no Shift was held.
  EXPECT_EQ(chars, U"ab");
  EXPECT_EQ(downs, (std::vector<WORD>{'A', 'X', 'B'}));

  // A form that previews keys may swallow one before the control sees it.
  form->SetKeyPreview(true);
  // The form's handler runs ahead of the probe's. Z is zeroed there and leaves no trace in downs
  // or chars, while C passes through both handlers.
  form->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
    if (key == 'Z') key = 0;
  };
  downs.clear();
  chars.clear();
  Key(probe, Qt::Key_Z);
  Key(probe, Qt::Key_C);
  EXPECT_EQ(downs, std::vector<WORD>{'C'});
  EXPECT_EQ(chars, U"c");
  form->SetKeyPreview(false);

  chars.clear();
  edit->SetFocus();
  Pump();
  for (Qt::Key k : {Qt::Key_A, Qt::Key_X, Qt::Key_Q, Qt::Key_C}) Key(edit, k);
  // Of A, X, Q and C the x is dropped by OnKeyDown, and the native edit inserts the rest with q
  // replaced, giving aQc.
  EXPECT_EQ(chars, U"aqc");
  EXPECT_EQ(edit->Edit()->text().toStdString(), "aQc");
}

// Perform calls the handler at once, while PostMessage only queues. The difference is made visible
// by the order of the numbers in seen.
TEST_F(ControlsTest, PostedMessagesArriveInOrderAfterTheCurrentHandler) {
  auto* probe = new ProbeControl(form);
  probe->SetParent(form);
  std::vector<int> seen;
  probe->onUser = [&](TMessage& m) {
    if (m.Msg == WM_USER) {
      // The five posts come before the 0 is noted. If posting ran the handler directly, seen would
      // begin with 1 instead of 0.
      for (int i = 1; i <= 5; ++i) PostMessage(probe->Handle(), WM_USER + 1, i, 0);
      seen.push_back(0);
      return;
    }
    seen.push_back(static_cast<int>(m.WParam));
  };
  probe->Perform(WM_USER);
  // Checked before the pump: Perform has returned, yet the queued five have not been handled.
  EXPECT_EQ(seen, std::vector<int>{0});
  Pump();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // A window that is gone takes no more messages, and a pending one is dropped.
  HWND h = probe->Handle();
  // The handle is read before the delete, as the probe cannot be asked for it afterwards. The 9 is
  // queued while the window lives, the 10 is refused after it is gone, and seen staying at six
  // entries shows that neither was delivered.
  PostMessage(h, WM_USER + 1, 9, 0);
  delete probe;
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_USER + 1, 10, 0));
  Pump();
  EXPECT_EQ(seen.size(), 6u);
}

// The shape has no window of its own, so its enter and leave have to be worked out from moves over
// the form; the probe's come from its own window.
TEST_F(ControlsTest, MouseEnterAndLeaveReachWindowedAndGraphicControls) {
  std::vector<std::string> log;
  auto* probe = new ProbeControl(form);
  probe->SetName("probe");
  probe->SetParent(form);
  probe->SetBounds(10, 10, 100, 50);
  probe->log = &log;
  auto* shape = new LoggingShape(form);
  shape->SetName("shape");
  shape->SetParent(form);
  shape->SetBounds(200, 10, 60, 60);
  shape->log = &log;
  ShowAndWait(form);

  // Starting on the bare form makes the first move onto the probe a real entry. The second move
  // inside the probe must add nothing, and ending on the form makes the shape report its leave.
  MoveTo(form, Point(300, 200));
  MoveTo(probe, Point(5, 5));
  MoveTo(probe, Point(20, 20));
  MoveTo(shape, Point(10, 10));
  MoveTo(form, Point(300, 250));
  EXPECT_EQ(log, (std::vector<std::string>{"probe.enter", "probe.leave", "shape.enter", "shape.leave"}));
  EXPECT_EQ(MouseControl(), form);
}

// Checks the order in which alignment hands out room: tops and bottom take the full width, left
// and right share the height that remains, and the client control gets the rest.
TEST_F(ControlsTest, AlignPlacesTopBottomLeftRightThenClient) {
  auto* panel = Place<ProbeControl>(form, form, 0, 0, 200, 100);
  auto make = [&](TAlign a, int l, int t, int w, int h) {
    auto* c = new TShape(form);
    c->SetBounds(l, t, w, h);
    // Alignment is set before the parent, so the shape joins the panel already aligned and its
    // start bounds are the ones given to make.
    c->SetAlign(a);
    c->SetParent(panel);
    return c;
  };
  // Made in a mixed order on purpose; two tops keep their vertical order.
  TControl* client = make(alClient, 0, 0, 5, 5);
  TControl* right = make(alRight, 0, 0, 40, 5);
  TControl* bottom = make(alBottom, 0, 0, 5, 20);
  TControl* left = make(alLeft, 0, 0, 30, 5);
  // Made before top1 but starting lower, at 50 against 0, so it has to end up underneath it.
  TControl* top2 = make(alTop, 0, 50, 5, 7);
  TControl* top1 = make(alTop, 0, 0, 5, 10);

  // In the 200 by 100 panel the tops use 10 and 7 rows, so the middle starts at 17. The bottom
  // takes 20 and ends the middle at 80. Left takes 30 columns and right 40, which leaves 30 to 160
  // for the client.
  struct Case {
    TControl* c;
    TRect r;
  } cases[] = {
      {top1, Rect(0, 0, 200, 10)},      {top2, Rect(0, 10, 200, 17)},    {bottom, Rect(0, 80, 200, 100)},
      {left, Rect(0, 17, 30, 80)},      {right, Rect(160, 17, 200, 80)}, {client, Rect(30, 17, 160, 80)},
  };
  for (auto& k : cases) EXPECT_EQ(k.c->BoundsRect(), k.r) << k.c->Align();

  // Resizing the parent realigns; hiding one gives its room to the others.
  panel->SetBounds(0, 0, 300, 150);
  // At 300 by 150 the fixed sizes stay, so the client's right edge is 300 - 40 = 260 and its lower
  // edge 150 - 20 = 130. Hiding top2 then moves the upper edge from 17 to 10.
  EXPECT_EQ(client->BoundsRect(), Rect(30, 17, 260, 130));
  top2->Hide();
  EXPECT_EQ(client->BoundsRect(), Rect(30, 10, 260, 130));
}

// An anchored edge keeps its distance to the same edge of the parent. One anchor of a pair moves
// the control, both together stretch it.
TEST_F(ControlsTest, AnchorsKeepDistancesWhenTheParentResizes) {
  auto* panel = Place<ProbeControl>(form, form, 0, 0, 200, 100);
  auto make = [&](TAnchors a) {
    // The three shapes are placed while the panel is still 200 by 100; the distances they must
    // keep are those of this moment.
    auto* c = Place<TShape>(form, panel, 150, 60, 30, 20);  // 20 from the right, 20 from the bottom
    c->SetAnchors(a);
    return c;
  };
  TControl* fixed = make({akLeft, akTop});
  TControl* moving = make({akRight, akBottom});
  TControl* stretching = make({akLeft, akTop, akRight, akBottom});
  // Grows the panel by 50 and 30. Right and bottom anchors shift the shape from 150,60 to 200,90.
  // With all four anchors the left and top stay and only the far corner moves, from 180,80 to
  // 230,110.
  panel->SetBounds(0, 0, 250, 130);
  EXPECT_EQ(fixed->BoundsRect(), Rect(150, 60, 180, 80));
  EXPECT_EQ(moving->BoundsRect(), Rect(200, 90, 230, 110));
  EXPECT_EQ(stretching->BoundsRect(), Rect(150, 60, 230, 110));
}

// A shape takes colour and font from its panel until one is set on the shape itself. The two flags
// are dropped separately, each by its own setter.
TEST_F(ControlsTest, ParentColorAndFontFollowTheParentUntilSetOwn) {
  auto* panel = new ProbeControl(form);
  panel->SetParent(form);
  auto* shape = new TShape(form);
  shape->SetParentColor(true);
  shape->SetParent(panel);
  panel->SetColor(clYellow);
  panel->Font()->SetName("Arial");
  EXPECT_EQ(shape->Color(), clYellow);
  EXPECT_EQ(shape->Font()->Name(), "Arial");
  EXPECT_TRUE(shape->ParentFont());

  // Changing just the size detaches the whole font: the later Courier New on the panel no longer
  // arrives, and the name stays Arial.
  shape->Font()->SetSize(14);
  EXPECT_FALSE(shape->ParentFont());
  shape->SetColor(clBlue);
  EXPECT_FALSE(shape->ParentColor());
  panel->SetColor(clGreen);
  panel->Font()->SetName("Courier New");
  EXPECT_EQ(shape->Color(), clBlue);
  EXPECT_EQ(shape->Font()->Name(), "Arial");
}

// Collects the components it is told are going away. The pointers are for comparing by address;
// what they point to is being destroyed, so they must not be followed later.
class Watcher : public TComponent {
public:
  using TComponent::TComponent;
  std::vector<TComponent*> removed;

protected:
  void Notification(TComponent* c, TOperation op) override {
    if (op == opRemove) removed.push_back(c);
  }
};

// Uses a form of its own instead of the shared one, because the test deletes it. The watcher has
// no owner and sits on the stack, so it outlives the components it watches.
TEST_F(ControlsTest, DestroyingAnOwnerFreesWhatItOwnsAndTellsOthers) {
  auto* owner = new TForm(nullptr);
  auto* panel = new ProbeControl(owner);
  panel->SetParent(owner);
  auto* shape = new TShape(owner);
  shape->SetParent(panel);
  auto* timer = new TTimer(owner);
  Watcher watcher(nullptr);
  watcher.FreeNotification(shape);
  watcher.FreeNotification(timer);
  ShowAndWait(owner);
  delete owner;
  // Two entries for two registrations means that each was reported once. The searches below leave
  // the order open, as it is not part of what is checked.
  EXPECT_EQ(watcher.removed.size(), 2u);
  EXPECT_NE(std::find(watcher.removed.begin(), watcher.removed.end(), shape), watcher.removed.end());
  EXPECT_NE(std::find(watcher.removed.begin(), watcher.removed.end(), timer), watcher.removed.end());
}

// Owner and parent differ here: the panel is deleted first, and the form must be left without
// stale entries for anything that stood on it.
TEST_F(ControlsTest, DestroyingAParentBeforeItsChildrenIsSafe) {
  // The children are owned by the form but stand on the panel; a windowed
  // child has a child of its own.
  auto* panel = Place<ProbeControl>(form, form, 0, 0, 200, 200);
  auto* inner = new ProbeControl(form);
  inner->SetParent(panel);
  auto* deep = new TShape(form);
  deep->SetParent(inner);
  auto* edit = new NativeEditProbe(form);
  edit->SetParent(panel);
  Watcher watcher(nullptr);
  watcher.FreeNotification(deep);
  ShowAndWait(form);
  // The edit holds the focus when its parent goes, so the form has an active control to forget;
  // without this the later nullptr check would prove little.
  edit->SetFocus();
  Pump();
  int before = form->ComponentCount();
  delete panel;
  // The four are the panel, inner, deep and edit: deleting the panel also takes the nested shape
  // off the form's list of owned components.
  EXPECT_EQ(form->ComponentCount(), before - 4);
  EXPECT_EQ(watcher.removed, std::vector<TComponent*>{deep});
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->ControlCount(), 0);
  // Gives events still queued for the deleted controls a chance to run, so a leftover reference
  // would show up here.
  Pump();

  // Another owner's control on a parent that goes first.
  auto* other = new TComponent(nullptr);
  auto* host = new ProbeControl(form);
  host->SetParent(form);
  auto* child = new ProbeControl(other);
  child->SetParent(host);
  delete host;
  // The child goes with its parent and leaves its owner's list, so deleting that owner next does
  // not meet it a second time.
  EXPECT_EQ(other->ComponentCount(), 0);
  delete other;
  Pump();
}

// The probe stands at 20,30 on the form, so form pixel 25,35 is its own 5,5, and 5,5 on the form
// is bare background.
TEST_F(ControlsTest, CustomPaintingAndCanvasUseOutsidePaint) {
  auto* probe = Place<ProbeControl>(form, form, 20, 30, 100, 60);
  probe->fill = clRed;
  ShowAndWait(form);
  QImage img = Grab(form);
  EXPECT_EQ(PixelAt(img, 25, 35), clRed);
  EXPECT_EQ(PixelAt(img, 5, 5), ColorToRGB(clBtnFace));

  // Drawing outside a paint stays on the image until the control is invalidated.
  probe->Canvas()->Brush()->SetColor(clLime);
  probe->Canvas()->FillRect(Rect(0, 0, 10, 10));
  img = Grab(form);
  // Form pixel 22,32 is 2,2 in the probe and lies inside the lime 10 by 10 square; 40,50 is 20,20
  // and lies outside it. After Invalidate, Paint fills the whole client area again and the square
  // is gone.
  EXPECT_EQ(PixelAt(img, 22, 32), clLime);
  EXPECT_EQ(PixelAt(img, 40, 50), clRed);
  probe->Invalidate();
  img = Grab(form);
  EXPECT_EQ(PixelAt(img, 22, 32), clRed);
}

// A control with a two-pixel frame outside its client area.
class Framed : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_NCCALCSIZE) {
      // LParam points to the rectangle to adjust. Taking 2 from each side turns 50 by 40 into a
      // client area of 46 by 36.
      InflateRect(*reinterpret_cast<TRect*>(m.LParam), -2, -2);
      return;
    }
    if (m.Msg == WM_NCPAINT) {
      // In this layer WM_NCPAINT carries a canvas in WParam. Its coordinates start at the outer
      // corner, unlike those in Paint, which start inside the frame.
      auto* c = reinterpret_cast<TCanvas*>(m.WParam);
      c->Brush()->SetColor(clBlue);
      c->FillRect(Rect(0, 0, Width(), Height()));
      return;
    }
    TCustomControl::Dispatch(m);
  }
  std::vector<TPoint> downs;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clYellow);
    Canvas()->FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  }
  void MouseDown(TMouseButton, TShiftState, int X, int Y) override { downs.push_back(Point(X, Y)); }
};

// Checks that the frame shifts all three: the client size, the painting origin and the mouse
// coordinates.
TEST_F(ControlsTest, NonClientFrameIsAClientInset) {
  auto* f = Place<Framed>(form, form, 10, 10, 50, 40);
  EXPECT_EQ(f->ClientRect(), Rect(0, 0, 50, 40));  // no window yet: no frame asked
  ShowAndWait(form);
  EXPECT_EQ(f->ClientRect(), Rect(0, 0, 46, 36));
  QImage img = Grab(form);
  // The control spans 10 to 60 across. The frame covers 10 and 11, the client area 12 to 57, and
  // the frame again 58 and 59, so the pixels tested lie on both sides of each border.
  EXPECT_EQ(PixelAt(img, 11, 11), clBlue);
  EXPECT_EQ(PixelAt(img, 12, 12), clYellow);
  EXPECT_EQ(PixelAt(img, 57, 47), clYellow);
  EXPECT_EQ(PixelAt(img, 58, 48), clBlue);
  // The click is given in widget coordinates, which include the frame: 7,9 less the 2 pixels on
  // each axis reaches MouseDown as 5,7.
  QTest::mouseClick(WidgetOf(f), Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  ASSERT_EQ(f->downs.size(), 1u);
  EXPECT_EQ(f->downs[0], Point(5, 7));
}

// All input goes to the form's widget, which has to find the shape under the point and convert to
// its coordinates. Point 45,45 lies in both shapes and must go to b, the later one, as 5,5.
TEST_F(ControlsTest, GraphicControlsGetTheMouseOverTheirBounds) {
  auto* a = Place<TShape>(form, form, 10, 10, 50, 50);
  auto* b = new TShape(form);  // on top of a where they overlap
  b->SetParent(form);
  b->SetBounds(40, 40, 50, 50);
  std::vector<std::string> log;
  auto track = [&](TShape* s, const char* name) {
    // The name is captured by value because it is a parameter of track and the handler runs long
    // after track has returned; log outlives the handlers' use and is taken by reference.
    s->OnMouseDown = [&log, name](TObject*, TMouseButton, TShiftState sh, int x, int y) {
      log.push_back(std::string(name) + " down " + std::to_string(x) + "," + std::to_string(y) +
                    (sh.Contains(ssDouble) ? " dbl" : ""));
    };
    s->OnClick = [&log, name](TObject*) { log.push_back(std::string(name) + " click"); };
    s->OnDblClick = [&log, name](TObject*) { log.push_back(std::string(name) + " dblclick"); };
  };
  track(a, "a");
  track(b, "b");
  ShowAndWait(form);
  QWidget* w = WidgetOf(form);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(45, 45));
  // Pressed on a, released outside it: no click.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  // Windows's order: down, up, double click, up.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
  // The press at 15,15 gives a down without a click. For the double click, OnDblClick comes before
  // the OnMouseDown that carries ssDouble, and the final release adds one more click.
  EXPECT_EQ(log, (std::vector<std::string>{"a down 10,10", "a click", "b down 5,5", "b click", "a down 5,5",
                                           "b down 40,40", "b click", "b dblclick", "b down 40,40 dbl",
                                           "b click"}));
}

// The scroll bar and timer only send messages; the control itself moves the position and stops the
// timer.
TEST_F(ControlsTest, WindowTimersAndScrollBarsSendTheirMessages) {
  struct Scroller : ProbeControl {
    using ProbeControl::ProbeControl;
    std::vector<std::pair<UINT, WORD>> scrolls;
    int timerTicks = 0;
    void CreateParams(TCreateParams& p) override {
      ProbeControl::CreateParams(p);
      // Added after the base class has filled the parameters, so its style bits are kept.
      p.Style |= WS_VSCROLL;
    }
    void Dispatch(TMessage& m) override {
      if (m.Msg == WM_VSCROLL) {
        scrolls.push_back({m.Msg, m.WParamLo()});
        // The handler is what moves the position, by one line; other scroll codes are recorded but
        // leave it alone.
        if (m.WParamLo() == SB_LINEDOWN) SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 1, true);
        return;
      }
      if (m.Msg == WM_TIMER && m.WParam == 7) {
        // Stops the timer from inside its own message on the second tick, so any further tick
        // would be an error the count reveals.
        if (++timerTicks == 2) KillTimer(7);
        return;
      }
      ProbeControl::Dispatch(m);
    }
  };
  auto* s = Place<Scroller>(form, form, 0, 0, 100, 100);
  ShowAndWait(form);
  // The vertical bar takes 16 of the 100 pixels from the client area.
  EXPECT_EQ(s->ClientWidth(), 84);

  TScrollInfo si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 200;  // clamped to the last page
  s->SetScrollInfo(SB_VERT, si, true);
  TScrollInfo back;
  back.fMask = SIF_ALL;
  s->GetScrollInfo(SB_VERT, back);
  EXPECT_EQ(back.nMax, 99);
  EXPECT_EQ(back.nPage, 10u);
  // The highest position that still shows a full page is 99 - 10 + 1 = 90, so the requested 200 is
  // cut to that.
  EXPECT_EQ(back.nPos, 90);
  s->SetScrollPos(SB_VERT, 3, true);
  auto* bar = WidgetOf(s)->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  // Acts like a press on the bar's arrow. From 3 the position must reach 4 exactly, in the
  // window's value and in the Qt bar alike.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(s->scrolls.size(), 1u);
  EXPECT_EQ(s->scrolls[0].second, SB_LINEDOWN);
  EXPECT_EQ(s->GetScrollPos(SB_VERT), 4);
  EXPECT_EQ(bar->value(), 4);

  s->SetTimer(7, 5);
  // Waits in short steps and leaves early once both ticks are in. The further 30 ms cover several
  // 5 ms periods, enough for a timer that was not stopped to be noticed.
  for (int i = 0; i < 100 && s->timerTicks < 2; ++i) QTest::qWait(5);
  QTest::qWait(30);
  EXPECT_EQ(s->timerTicks, 2);
}

// A caret has a position from creation until it is destroyed, but it starts hidden and needs
// ShowCaret. Hiding it does not destroy it.
TEST_F(ControlsTest, CaretClipboardAndBeep) {
  auto* probe = Place<ProbeControl>(form, form, 10, 10, 100, 40);
  ShowAndWait(form);
  TPoint p;
  EXPECT_FALSE(GetCaretPos(p));
  ASSERT_TRUE(CreateCaret(probe->Handle(), 2, 16));
  EXPECT_FALSE(CaretVisible());
  SetCaretPos(30, 5);
  ShowCaret(probe->Handle());
  EXPECT_TRUE(CaretVisible());
  ASSERT_TRUE(GetCaretPos(p));
  EXPECT_EQ(p, Point(30, 5));
  HideCaret(probe->Handle());
  EXPECT_FALSE(CaretVisible());
  DestroyCaret();
  EXPECT_FALSE(GetCaretPos(p));

  Clipboard()->SetAsText("Röstning");
  EXPECT_EQ(Clipboard()->AsText(), "Röstning");

  std::vector<UINT> beeps;
  // The hook is global and refers to the local beeps, so it is cleared before this test returns.
  MessageBeepHook = [&](UINT t) { beeps.push_back(t); };
  MessageBeep(MB_OK);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeepHook = nullptr;
  EXPECT_EQ(beeps, (std::vector<UINT>{MB_OK, MB_ICONEXCLAMATION}));
}

}  // namespace

namespace {

// Fills a grid of 50 by 40 cells, each 20 pixels wide with an 18 pixel shape, and checks painting
// and hit testing for every shape at once.
TEST_F(ControlsTest, TwoThousandShapesPaintAndHitTest) {
  form->SetBounds(0, 0, 1000, 820);
  // The client size is set explicitly, so that the grid of 1000 by 800 fits whatever room a frame
  // would take.
  form->SetClientWidth(1000);
  form->SetClientHeight(820);
  const int cols = 50, rows = 40;
  std::vector<TShape*> shapes;
  std::vector<int> downs(cols * rows, 0);
  for (int i = 0; i < cols * rows; ++i) {
    auto* s = new TShape(form);
    s->SetParent(form);
    s->SetBounds((i % cols) * 20, (i / cols) * 20, 18, 18);
    s->SetShape(i % 2 ? stEllipse : stRectangle);
    // Red counts i modulo 256 and green steps by 16 for each 256, so no two shapes share a colour
    // and one drawn in the wrong cell is caught.
    s->Brush()->SetColor(RGB(i % 256, (i / 256) * 16, 200));
    s->OnMouseDown = [&downs, i](TObject*, TMouseButton, TShiftState, int x, int y) {
      // Counts a press only when it arrives as the centre in the shape's own coordinates, so a
      // wrong conversion also fails the test.
      if (x == 9 && y == 9) ++downs[i];
    };
    shapes.push_back(s);
  }
  ShowAndWait(form);
  QImage img = Grab(form);
  int wrongFill = 0, wrongGap = 0, wrongHit = 0;
  for (int i = 0; i < cols * rows; ++i) {
    TShape* s = shapes[i];
    int cx = s->Left() + 9, cy = s->Top() + 9;
    if (PixelAt(img, cx, cy) != s->Brush()->Color()) ++wrongFill;
    // A shape covers columns 0 to 17, so column 18 is the first of the gap. At the top left corner
    // a rectangle has its black outline, while an ellipse leaves the form's colour visible.
    if (PixelAt(img, s->Left() + 18, cy) != ColorToRGB(clBtnFace)) ++wrongGap;
    if (PixelAt(img, s->Left(), s->Top()) != (i % 2 ? ColorToRGB(clBtnFace) : clBlack)) ++wrongGap;
    if (form->ControlAtPos(Point(cx, cy), false) != s) ++wrongHit;
  }
  EXPECT_EQ(wrongFill, 0);
  EXPECT_EQ(wrongGap, 0);
  EXPECT_EQ(wrongHit, 0);
  EXPECT_EQ(form->ControlAtPos(Point(18, 5), false), nullptr);  // the gap between two shapes

  // Takes the first shape, the end of the first row, one from the middle and the last. Shape 1234
  // is in row 24, column 34, so it stands at 680,480.
  for (int i : {0, 49, 1234, 1999}) QTest::mouseClick(WidgetOf(form), Qt::LeftButton, Qt::NoModifier,
                                                      QPoint(shapes[i]->Left() + 9, shapes[i]->Top() + 9));
  int clicked = 0;
  for (int i = 0; i < cols * rows; ++i) clicked += downs[i];
  EXPECT_EQ(clicked, 4);
  EXPECT_EQ(downs[1234], 1);

  // A changed brush repaints that shape only where it stands.
  shapes[1234]->Brush()->SetColor(clLime);
  img = Grab(form);
  EXPECT_EQ(PixelAt(img, shapes[1234]->Left() + 9, shapes[1234]->Top() + 9), clLime);
  // The right-hand neighbour must keep its own colour after the repaint.
  EXPECT_EQ(PixelAt(img, shapes[1235]->Left() + 9, shapes[1235]->Top() + 9), shapes[1235]->Brush()->Color());
}

}  // namespace

namespace {

// A right click on a graphic control must open that control's menu, and deleting the menu must
// clear the control's reference to it.
TEST_F(ControlsTest, RightClickShowsThePopupMenuUntilTheMenuGoes) {
  auto* shape = Place<TShape>(form, form, 30, 40, 20, 20);
  auto* menu = new TPopupMenu(nullptr);
  shape->SetPopupMenu(menu);
  std::vector<QPoint> shown;
  // Takes the place of showing a menu, and returns nullptr as if nothing was chosen. It refers to
  // the local shown, so it is cleared once the last click is done.
  TPopupMenu::ExecHook = [&](TPopupMenu*, int x, int y) -> TMenuItem* {
    shown.push_back(QPoint(x, y));
    return nullptr;
  };
  ShowAndWait(form);
  QTest::mouseClick(WidgetOf(form), Qt::RightButton, Qt::NoModifier, QPoint(35, 45));
  ASSERT_EQ(shown.size(), 1u);
  // The click is in form coordinates but the hook receives screen coordinates, hence the mapping.
  QPoint expected = WidgetOf(form)->mapToGlobal(QPoint(35, 45));
  EXPECT_EQ(shown[0], expected);
  EXPECT_EQ(menu->PopupComponent, shape);
  delete menu;
  EXPECT_EQ(shape->PopupMenu(), nullptr);
  QTest::mouseClick(WidgetOf(form), Qt::RightButton, Qt::NoModifier, QPoint(35, 45));
  TPopupMenu::ExecHook = nullptr;
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace

namespace {

// Wraps a group box, a widget that paints itself, to test graphic children on a parent that has no
// Paint of its own here.
class NativeBox : public TWinControl {
public:
  using TWinControl::TWinControl;

protected:
  TWidgetHostBase* CreateWidget() override { return MakeHost<QGroupBox>(this, QString("Box")); }
};

TEST_F(ControlsTest, GraphicControlsShowOnAWrappedNativeWidget) {
  auto* box = Place<NativeBox>(form, form, 10, 10, 200, 120);
  auto* shape = Place<TShape>(form, box, 20, 30, 40, 40);
  shape->Brush()->SetColor(clRed);
  ShowAndWait(form);
  QImage img = Grab(form);
  // The shape's centre is 20 + 20, 30 + 20 in the box, and the box stands at 10,10 on the form.
  // Setting the brush again must repaint it with no call to Invalidate.
  EXPECT_EQ(PixelAt(img, 10 + 40, 10 + 50), clRed);
  shape->Brush()->SetColor(clBlue);
  img = Grab(form);
  EXPECT_EQ(PixelAt(img, 10 + 40, 10 + 50), clBlue);
  // The box's own frame and title are still drawn around it.
  int drawn = 0;
  // Goes over the box's bounds and counts pixels that are neither background, sampled at 5,5
  // outside the box, nor the shape's fill or outline. What remains is the box's own drawing.
  for (int y = 10; y < 130; ++y)
    for (int x = 10; x < 210; ++x)
      if (PixelAt(img, x, y) != PixelAt(img, 5, 5) && PixelAt(img, x, y) != clBlue && PixelAt(img, x, y) != clBlack)
        ++drawn;
  EXPECT_GT(drawn, 50);
}

}  // namespace

namespace {

// The shape has no widget to carry a cursor, so while it is hovered its cursor is set on the
// form's widget and taken back afterwards.
TEST_F(ControlsTest, CursorsShowOnTheWindowAndAGraphicControlsOnItsParentWhileHovered) {
  auto* probe = Place<ProbeControl>(form, form, 10, 10, 100, 50);
  auto* link = Place<TShape>(form, form, 200, 10, 60, 20);
  probe->SetCursor(crIBeam);
  link->SetCursor(crHandPoint);
  ShowAndWait(form);
  QWidget* w = WidgetOf(form);
  EXPECT_EQ(WidgetOf(probe)->cursor().shape(), Qt::IBeamCursor);
  MoveTo(form, Point(300, 200));
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  MoveTo(link, Point(5, 5));
  EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
  // Changed while the mouse rests on the shape, so it must take effect without another move.
  link->SetCursor(crCross);
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  MoveTo(form, Point(300, 200));
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  // The form's own cursor comes back when it has one.
  form->SetCursor(crHourGlass);
  MoveTo(link, Point(5, 5));
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  // Deleting the hovered shape counts as leaving it: the form's hourglass returns with no mouse
  // move.
  delete link;
  EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);

  // A native edit keeps its own I-beam unless the program sets another.
  auto* edit = Place<NativeEditProbe>(form, form, 10, 200, 100, 24);
  QWidget* e = WidgetOf(edit);
  EXPECT_EQ(e->cursor().shape(), Qt::IBeamCursor);
  MoveTo(edit, Point(5, 5));
  EXPECT_EQ(e->cursor().shape(), Qt::IBeamCursor);
  edit->SetCursor(crHandPoint);
  EXPECT_EQ(e->cursor().shape(), Qt::PointingHandCursor);
  // crDefault means no choice by the program, so the native I-beam comes back rather than an
  // arrow.
  edit->SetCursor(crDefault);
  EXPECT_EQ(e->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ControlsTest, TabOrderDecidesWhereTabAndShiftTabGo) {
  auto* a = Place<ProbeControl>(form, form, 10, 10, 50, 20);
  auto* b = Place<ProbeControl>(form, form, 10, 40, 50, 20);
  auto* c = Place<ProbeControl>(form, form, 10, 70, 50, 20);
  auto* skipped = Place<ProbeControl>(form, form, 10, 100, 50, 20);
  skipped->SetTabStop(false);
  // Moving c to the front pushes the others back one place: a becomes 1, b 2 and skipped 3. A
  // control that is no tab stop still has a number.
  c->SetTabOrder(0);  // c, a, b, skipped
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(skipped->TabOrder(), 3);
  ShowAndWait(form);
  c->SetFocus();
  Pump();
  std::vector<TWinControl*> seen;
  for (int i = 0; i < 4; ++i) {
    // Each Tab is sent to the control that is active at that moment. From c the focus goes to a
    // and b, passes over skipped, wraps to c and reaches a again.
    Key(static_cast<TWinControl*>(form->ActiveControl()), Qt::Key_Tab);
    Pump();
    seen.push_back(form->ActiveControl());
  }
  EXPECT_EQ(seen, (std::vector<TWinControl*>{a, b, c, a}));
  Key(a, Qt::Key_Backtab, Qt::ShiftModifier);
  Pump();
  EXPECT_EQ(form->ActiveControl(), c);
}

}  // namespace

namespace {

// Keeps every message of the kinds a test looks at.
class MessageLog : public ProbeControl {
public:
  using ProbeControl::ProbeControl;
  struct Entry {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  std::vector<Entry> seen;
  std::vector<UINT> watched;
  void Dispatch(TMessage& m) override {
    // Copies the values before the base class handles the message, so an entry shows what arrived.
    // With watched empty nothing is kept.
    if (std::find(watched.begin(), watched.end(), m.Msg) != watched.end()) seen.push_back({m.Msg, m.WParam, m.LParam});
    ProbeControl::Dispatch(m);
  }
  // The entries of one message.
  std::vector<Entry> Of(UINT msg) const {
    std::vector<Entry> out;
    for (const Entry& e : seen)
      if (e.msg == msg) out.push_back(e);
    return out;
  }
};

// Sends Qt events and compares the raw message parameters in seen, and the handler calls in
// events, with what Windows code would expect.
TEST_F(ControlsTest, QtEventsBecomeTheirWindowsMessages) {
  auto* a = Place<MessageLog>(form, form, 10, 10, 100, 50);
  auto* b = Place<MessageLog>(form, form, 10, 100, 100, 50);
  a->watched = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_KEYDOWN, WM_KEYUP,
                WM_SETFOCUS,    WM_KILLFOCUS, WM_SIZE,          CM_ENABLEDCHANGED, CM_FONTCHANGED, CM_COLORCHANGED};
  b->watched = a->watched;
  std::vector<std::string> events;
  a->OnMouseDown = [&](TObject*, TMouseButton btn, TShiftState s, int x, int y) {
    events.push_back("down " + std::to_string(btn) + " " + std::to_string(x) + "," + std::to_string(y) +
                     (s.Contains(ssShift) ? " shift" : "") + (s.Contains(ssCtrl) ? " ctrl" : "") +
                     (s.Contains(ssLeft) ? " left" : ""));
  };
  a->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
    events.push_back("wheel " + std::to_string(delta));
    handled = true;
  };
  a->OnKeyDown = [&](TObject*, WORD& key, TShiftState s) {
    events.push_back("key " + std::to_string(key) + (s.Contains(ssShift) ? " shift" : ""));
  };
  ShowAndWait(form);
  // The focus starts on b so that the later move to a has a known window on the other side. The
  // clearing then drops what showing and focusing produced.
  b->SetFocus();
  Pump();
  a->seen.clear();
  b->seen.clear();

  // Buttons with their MK_ flags and client coordinates; the press captures
  // the mouse, so a move outside still comes here, and the release frees it.
  QWidget* w = WidgetOf(a);
  QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 6));
  EXPECT_EQ(a->Of(WM_LBUTTONDOWN).at(0).wp, WPARAM(MK_LBUTTON | MK_SHIFT | MK_CONTROL));
  EXPECT_EQ(a->Of(WM_LBUTTONDOWN).at(0).lp, MakeLParam(5, 6));
  EXPECT_EQ(GetCaptureControl(), a);
  EXPECT_EQ(GetCapture(), a->Handle());
  // Built by hand to have the left button held during a move to 150,80, which is outside the 100
  // by 50 control.
  QMouseEvent outside(QEvent::MouseMove, QPointF(150, 80), w->mapToGlobal(QPointF(150, 80)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &outside);
  ASSERT_FALSE(a->Of(WM_MOUSEMOVE).empty());
  EXPECT_EQ(a->Of(WM_MOUSEMOVE).back().lp, MakeLParam(150, 80));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  EXPECT_EQ(a->Of(WM_LBUTTONUP).size(), 1u);
  QTest::mouseDClick(w, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
  EXPECT_EQ(a->Of(WM_RBUTTONDBLCLK).size(), 1u);
  // The test library sends the double click alone; the window system follows
  // it with the release, which frees the capture the double click took.
  QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
  EXPECT_EQ(GetCaptureControl(), nullptr);

  // The wheel: the delta in the high word, the position on the screen.
  QPoint at = w->mapToGlobal(QPoint(20, 20));
  QWheelEvent wheel(QPointF(20, 20), QPointF(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
  ASSERT_EQ(a->Of(WM_MOUSEWHEEL).size(), 1u);
  // The delta is signed, so the high word is cast to SHORT before comparing.
  EXPECT_EQ(static_cast<SHORT>(HIWORD(a->Of(WM_MOUSEWHEEL)[0].wp)), 120);
  EXPECT_EQ(a->Of(WM_MOUSEWHEEL)[0].lp, MakeLParam(at.x(), at.y()));

  // Focus moves: each side names the other window.
  a->SetFocus();
  Pump();
  ASSERT_EQ(a->Of(WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(a->Of(WM_SETFOCUS)[0].wp), b->Handle());
  ASSERT_EQ(b->Of(WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(b->Of(WM_KILLFOCUS)[0].wp), a->Handle());

  // Keys: virtual-key codes down and up, with the shift state.
  Key(a, Qt::Key_F5);
  Key(a, Qt::Key_A, Qt::ShiftModifier);
  ASSERT_GE(a->Of(WM_KEYDOWN).size(), 2u);
  EXPECT_EQ(a->Of(WM_KEYDOWN)[0].wp, WPARAM(VK_F5));
  EXPECT_EQ(a->Of(WM_KEYUP).at(0).wp, WPARAM(VK_F5));
  EXPECT_NE(std::find(events.begin(), events.end(), "key 65 shift"), events.end());
  auto isKey = [](const std::string& e) { return e.rfind("key", 0) == 0; };
  // Key entries are removed here, so that the final comparison is limited to the two presses and
  // the wheel.
  events.erase(std::remove_if(events.begin(), events.end(), isKey), events.end());

  // Size, enabled state, font and colour.
  a->SetBounds(10, 10, 120, 40);
  ASSERT_FALSE(a->Of(WM_SIZE).empty());
  EXPECT_EQ(a->Of(WM_SIZE).back().lp, MakeLParam(120, 40));
  a->SetEnabled(false);
  EXPECT_FALSE(w->isEnabled());
  a->Font()->SetSize(12);
  a->SetColor(clAqua);
  EXPECT_EQ(a->Of(CM_ENABLEDCHANGED).size(), 1u);
  EXPECT_EQ(a->Of(CM_FONTCHANGED).size(), 1u);
  EXPECT_EQ(a->Of(CM_COLORCHANGED).size(), 1u);

  EXPECT_EQ(events, (std::vector<std::string>{"down 0 5,6 shift ctrl left", "down 1 7,8", "wheel 120"}));
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace

namespace {

// Shows the split cursor over its left half, as a grid does over its lines.
class Splitter : public ProbeControl {
public:
  using ProbeControl::ProbeControl;
  std::vector<WORD> hitTests;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_SETCURSOR) {
      hitTests.push_back(LOWORD(m.LParam));
      TPoint p;
      GetCursorPos(p);
      // The message holds the hit test but no position, so the mouse is looked up. In the left
      // half the cursor is set through the global function, as the control has a SetCursor of its
      // own, and Result 1 with the early return keeps the base from replacing it.
      if (ScreenToClient(p).X < Width() / 2) {
        ::SetCursor(Screen->Cursors(crHSplit));
        m.Result = 1;
        return;
      }
    }
    ProbeControl::Dispatch(m);
  }
};

// With a width of 100 the halves meet at 50: x of 20 and 30 show the split cursor, 80 shows the
// control's own cross.
TEST_F(ControlsTest, SetCursorMessagesLetAControlChooseItsCursorByPlace) {
  auto* s = Place<Splitter>(form, form, 10, 10, 100, 50);
  s->SetCursor(crCross);
  ShowAndWait(form);
  QWidget* w = WidgetOf(s);
  MoveTo(s, Point(20, 20));
  TPoint p;
  ASSERT_TRUE(GetCursorPos(p));
  EXPECT_EQ(s->ScreenToClient(p), Point(20, 20));
  EXPECT_EQ(w->cursor().shape(), Qt::SplitHCursor);
  MoveTo(s, Point(80, 20));
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  MoveTo(s, Point(30, 20));
  EXPECT_EQ(w->cursor().shape(), Qt::SplitHCursor);
  ASSERT_FALSE(s->hitTests.empty());
  EXPECT_EQ(s->hitTests.back(), HTCLIENT);

  // While the mouse is captured the cursor stays as it is.
  size_t asked = s->hitTests.size();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  QMouseEvent drag(QEvent::MouseMove, QPointF(80, 20), w->mapToGlobal(QPointF(80, 20)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &drag);
  // The drag ends at 80, where an uncaptured move would show the cross. No new hit test and an
  // unchanged cursor show that the control was not asked.
  EXPECT_EQ(s->hitTests.size(), asked);
  EXPECT_EQ(w->cursor().shape(), Qt::SplitHCursor);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
}

}  // namespace

namespace {

// A container that logs each alignment pass and keeps a 5-pixel margin.
class AligningBox : public TCustomControl {
public:
  explicit AligningBox(TComponent* owner) : TCustomControl(owner) {}
  std::vector<std::string> passes;

protected:
  void AdjustClientRect(TRect& R) override { InflateRect(R, -5, -5); }
  void AlignControls(TControl* AControl, TRect& R) override {
    // Logged before the base class aligns. The pass is named after the child that caused it, or
    // "-" when there is none, so children need their name before they get their parent.
    passes.push_back(AControl ? AControl->Name() : "-");
    TCustomControl::AlignControls(AControl, R);
  }
};

// Notes the bounds it had when told of a move.
class PosWatcher : public TCustomControl {
public:
  explicit PosWatcher(TComponent* owner) : TCustomControl(owner) {}
  std::vector<std::string> seen;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_WINDOWPOSCHANGED) {
      auto* wp = reinterpret_cast<TWindowPos*>(m.LParam);
      // Width() is read before the base class handles the message and is compared with cx, the new
      // width in the structure.
      seen.push_back(std::to_string(Width()) + "->" + std::to_string(wp->cx) +
                     ((wp->flags & SWP_NOMOVE) ? " nomove" : ""));
    }
    TCustomControl::Dispatch(m);
  }
};

}  // namespace

// Even a child with no alignment must trigger a pass, since a container may arrange its children
// by rules of its own.
TEST_F(ControlsTest, AlignControlsRunsForEveryChildChangeAlignedOrNot) {
  auto* box = Place<AligningBox>(form, form, 10, 10, 200, 150);
  ShowAndWait(form);
  box->passes.clear();
  auto* plain = new TShape(form);
  plain->SetName("plain");
  plain->SetParent(box);  // inserted
  EXPECT_EQ(box->passes, (std::vector<std::string>{"plain"}));
  plain->SetBounds(20, 20, 30, 30);  // moved and sized
  plain->SetVisible(false);          // hidden
  // One entry each for the insertion, the SetBounds and the hiding; moving and sizing in one call
  // count once.
  EXPECT_EQ(box->passes, (std::vector<std::string>{"plain", "plain", "plain"}));

  // The client rectangle as the container adjusts it is where aligned children go.
  auto* filler = new TShape(form);
  filler->SetName("filler");
  filler->SetAlign(alClient);
  filler->SetParent(box);
  // The 200 by 150 box less the 5 pixel margin on each side gives 5,5 to 195,145.
  EXPECT_EQ(filler->BoundsRect(), Rect(5, 5, 195, 145));

  box->passes.clear();
  plain->SetParent(nullptr);  // removed
  // A removed child is no longer there to be named, so the pass runs without one.
  EXPECT_EQ(box->passes, (std::vector<std::string>{"-"}));
  delete plain;

  // A WM_SIZE posted to the container has it align again, as a toolbar that
  // changed its own size asks of its parent.
  box->passes.clear();
  PostMessage(box->Handle(), WM_SIZE, SIZE_RESTORED, MakeLParam(box->Width(), box->Height()));
  Pump();
  EXPECT_EQ(box->passes, (std::vector<std::string>{"-"}));
}

TEST_F(ControlsTest, WindowPosChangedComesWhileTheOldBoundsStand) {
  auto* c = Place<PosWatcher>(form, form, 10, 10, 100, 50);
  ShowAndWait(form);
  c->seen.clear();
  c->SetBounds(10, 10, 140, 50);
  c->SetBounds(20, 10, 140, 50);
  // The first call changes just the width, hence nomove. The second moves the control from 10 to
  // 20 at the same width, so both numbers are 140 and the mark is missing.
  EXPECT_EQ(c->seen, (std::vector<std::string>{"100->140 nomove", "140->140"}));
  EXPECT_EQ(c->Width(), 140);
}
