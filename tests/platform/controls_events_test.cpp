// Keys, focus, cancel mode and the wheel as the control libraries rely on them.
#include <QLineEdit>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/visual/qt_access.h"
#include "platform/visual/extctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A custom control that logs the messages of this file's concern.
class Logger : public TCustomControl {
public:
  explicit Logger(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  std::vector<std::string>* log = nullptr;
  std::function<bool(TMessage&)> before;  // true: handled, the base does not run

  void Dispatch(TMessage& m) override {
    if (before && before(m)) return;
    if (log) {
      std::string n = Name();
      switch (m.Msg) {
        case WM_KILLFOCUS: log->push_back(n + ".kill"); break;
        case WM_SETFOCUS: log->push_back(n + ".set"); break;
        case CM_EXIT: log->push_back(n + ".exit"); break;
        case CM_ENTER: log->push_back(n + (Focused() ? ".enter focused" : ".enter unfocused")); break;
        case WM_KEYDOWN: log->push_back(n + ".down " + std::to_string(m.WParam)); break;
        case WM_CHAR: log->push_back(n + ".char " + std::string(1, static_cast<char>(m.WParam))); break;
        case WM_CANCELMODE: log->push_back(n + ".cancelmode"); break;
        case WM_MOUSEWHEEL: log->push_back(n + ".wheel " + std::to_string(static_cast<SHORT>(m.WParamHi()))); break;
        case WM_MOUSEHWHEEL: log->push_back(n + ".hwheel " + std::to_string(static_cast<SHORT>(m.WParamHi()))); break;
        default: break;
      }
    }
    TCustomControl::Dispatch(m);
  }
};

class NativeEdit : public TWinControl {
public:
  explicit NativeEdit(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
  QString Text() { return static_cast<QLineEdit*>(WidgetOf(this))->text(); }

protected:
  TWidgetHostBase* CreateWidget() override { return MakeHost<QLineEdit>(this); }
};

class EventsTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(10, 10, 300, 200);
  }
  void TearDown() override {
    delete form;
    WindowTest::TearDown();
  }
  Logger* MakeLogger(const char* name, int top) {
    auto* c = Place<Logger>(form, form, 10, top, 100, 30);
    c->SetName(name);
    c->log = &log;
    return c;
  }
  // Two controls on the shown form, the focus in the first; the log empty.
  std::pair<Logger*, Logger*> TwoFocusedOnFirst() {
    auto* a = MakeLogger("a", 10);
    auto* b = MakeLogger("b", 50);
    ShowAndWait(form);
    a->SetFocus();
    Pump();
    log.clear();
    return {a, b};
  }
  // Holds Shift as the keyboard does, for the keyboard state code reads.
  void Shift(bool down) {
    QWindow* win = WidgetOf(form)->windowHandle();
    if (down)
      QTest::keyPress(win, Qt::Key_Shift, Qt::ShiftModifier);
    else
      QTest::keyRelease(win, Qt::Key_Shift, Qt::NoModifier);
    Pump();
  }
  TForm* form = nullptr;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(EventsTest, PostedAndSentKeysTakeTheDialogKeyRoadAndYieldTheirCharacters) {
  auto* a = Place<NativeEdit>(form, form, 10, 10, 100, 24);
  auto* b = Place<NativeEdit>(form, form, 10, 40, 100, 24);
  ShowAndWait(form);
  a->SetFocus();
  Pump();

  PostMessage(a->Handle(), WM_KEYDOWN, VK_TAB, 0);  // Tab moves on, as typed
  Pump();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(a->Text(), "");

  Shift(true);
  PostMessage(b->Handle(), WM_KEYDOWN, 'A', 0);
  Pump();
  Shift(false);
  EXPECT_EQ(b->Text(), "A");
  PostMessage(b->Handle(), WM_KEYDOWN, 'A', 0);  // without Shift, as the keyboard types it
  SendMessage(b->Handle(), WM_KEYDOWN, '7', 0);
  Pump();
  EXPECT_EQ(b->Text(), "A7a");  // the sent key ran at once, the posted one after

  // A custom control hears the key-down and then its character.
  auto* c = MakeLogger("c", 80);
  c->SetFocus();
  log.clear();
  PostMessage(c->Handle(), WM_KEYDOWN, 'Q', 0);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"c.down 81", "c.char q"}));

  // A key-down handler that clears the key stops its character.
  c->OnKeyDown = [](TObject*, WORD& key, TShiftState) { key = 0; };
  log.clear();
  SendMessage(c->Handle(), WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(log, (std::vector<std::string>{"c.down 81"}));
}

TEST_F(EventsTest, FocusMovesFirstThenExitAndEnterWithTheNewControlFocused) {
  auto [a, b] = TwoFocusedOnFirst();
  b->SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"a.kill", "b.set", "a.exit", "b.enter focused"}));
  EXPECT_EQ(form->ActiveControl(), b);

  log.clear();
  Key(b, Qt::Key_Tab);  // from the keyboard the same
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"b.kill", "a.set", "b.exit", "a.enter focused"}));
}

TEST_F(EventsTest, ARefusedKillFocusKeepsTheFocusAndRaisesNoExit) {
  auto* a = MakeLogger("a", 10);
  auto* b = MakeLogger("b", 50);
  std::vector<std::string> events;
  a->OnExit = [&](TObject*) { events.push_back("a exit"); };
  b->OnEnter = [&](TObject*) { events.push_back("b enter"); };
  bool refuse = true;
  // An entry field's validation: the value is bad, the focus goes back.
  a->before = [&](TMessage& m) {
    if (m.Msg != WM_KILLFOCUS || !refuse) return false;
    a->SetFocus();
    return true;
  };
  ShowAndWait(form);
  a->SetFocus();
  Pump();
  log.clear();
  events.clear();
  b->SetFocus();
  Pump();
  EXPECT_TRUE(a->Focused());
  EXPECT_FALSE(b->Focused());
  EXPECT_EQ(form->ActiveControl(), a);
  EXPECT_TRUE(events.empty());
  for (const std::string& s : log) EXPECT_NE(s.rfind("b.", 0), 0u) << s;  // b heard nothing

  refuse = false;  // a good value lets it go
  b->SetFocus();
  Pump();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(events, (std::vector<std::string>{"a exit", "b enter"}));
}

TEST_F(EventsTest, CaptureIsCancelledWhenTheFocusMovesAway) {
  auto [a, b] = TwoFocusedOnFirst();
  a->SetMouseCapture(true);  // a drag under way
  ASSERT_EQ(GetCaptureControl(), a);
  log.clear();
  b->SetFocus();
  Pump();
  EXPECT_EQ(GetCaptureControl(), nullptr);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "a.cancelmode");
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.cancelmode"), 1);

  // Without a capture nothing is cancelled.
  log.clear();
  a->SetFocus();
  Pump();
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.cancelmode"), 0);
}

TEST_F(EventsTest, WheelGivesOneMessagePerNotchAndAddsUpSmallSteps) {
  auto* a = MakeLogger("a", 10);
  ShowAndWait(form);
  QWidget* w = WidgetOf(a);
  auto wheel = [&](int dx, int dy) {
    QPointF p(20, 10);
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
  };
  struct Step {
    int dx, dy;
    std::vector<std::string> messages;
  } steps[] = {
      {0, 40, {}},
      {0, 40, {}},
      {0, 40, {"a.wheel 120"}},            // a touchpad's three small steps make one notch
      {0, 0, {}},                          // nothing moved: nothing sent
      {0, 240, {"a.wheel 120", "a.wheel 120"}},
      {0, 100, {}},
      {0, -40, {}},                        // the other way starts afresh
      {0, -80, {"a.wheel -120"}},
      {-120, 0, {"a.hwheel -120"}},        // sideways
  };
  for (const Step& s : steps) {
    log.clear();
    wheel(s.dx, s.dy);
    EXPECT_EQ(log, s.messages) << s.dx << "," << s.dy;
  }
}

// A library's own cursor: a resource by name, put into Screen->Cursors under
// an index of its own, shown while the mouse is over a control using it.
TEST_F(EventsTest, NamedCursorFromTheResourcesShowsOverAControl) {
  RegisterResource("TESTRES_MOVECOL", rtCursor,
                   [](TBitmap& b) {
                     b.SetSize(16, 16);
                     b.Canvas()->Brush()->SetColor(clFuchsia);
                     b.Canvas()->FillRect(Rect(0, 0, 16, 16));
                     b.Canvas()->Brush()->SetColor(clBlack);
                     b.Canvas()->FillRect(Rect(4, 4, 12, 12));
                     b.SetTransparentColor(clFuchsia);
                     b.SetTransparentMode(tmFixed);
                     b.SetTransparent(true);
                   },
                   Point(8, 8));
  HCURSOR h = LoadCursor(HInstance, "testres_movecol");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LoadCursor(HInstance, "testres_movecol"), h);  // loaded once
  EXPECT_EQ(LoadCursor(HInstance, "TESTRES_NOSUCH"), nullptr);
  const TCursor crMoveCol = 3;
  Screen->SetCursors(crMoveCol, h);
  EXPECT_EQ(Screen->Cursors(crMoveCol), h);

  auto* a = MakeLogger("a", 10);
  auto* shape = Place<TShape>(form, form, 150, 10, 40, 40);  // a graphic control shows it on its parent
  a->SetCursor(crMoveCol);
  shape->SetCursor(crMoveCol);
  ShowAndWait(form);
  MoveTo(a, Point(5, 5));
  QCursor shown = WidgetOf(a)->cursor();
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(8, 8));
  QImage img = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(img.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // the key colour is see-through
  EXPECT_EQ(img.pixel(8, 8), qRgb(0, 0, 0));

  MoveTo(shape, Point(5, 5));
  EXPECT_EQ(WidgetOf(form)->cursor().shape(), Qt::BitmapCursor);
  MoveTo(form, Point(250, 150));
  EXPECT_EQ(WidgetOf(form)->cursor().shape(), Qt::ArrowCursor);
  Screen->SetCursors(crMoveCol, nullptr);
}

namespace {

// A drop-down: a control whose window is a popup on the screen.
class DropDown : public Logger {
public:
  // It sets the capture itself; a button release must not take it away.
  explicit DropDown(TComponent* owner) : Logger(owner) { ControlStyle.Exclude(csCaptureMouse); }
  std::vector<TPoint> presses;  // client points of WM_LBUTTONDOWN
  bool closeOnOutsideClick = true;

protected:
  void CreateParams(TCreateParams& Params) override {
    Logger::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
  }
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_LBUTTONDOWN) {
      TPoint p = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      presses.push_back(p);
      // What a drop-down does with a click outside itself.
      if (closeOnOutsideClick && !PtInRect(ClientRect(), p)) {
        ReleaseCapture();
        Hide();
        return;
      }
    }
    Logger::Dispatch(m);
  }
};

class PopupTest : public EventsTest {
protected:
  // A drop-down owned by a panel of the form, placed on the screen below
  // and beyond the form's own rectangle; hidden until the test shows it.
  DropDown* MakeDropDown() {
    auto* panel = Place<TPanel>(form, form, 150, 100, 120, 60);
    auto* d = new DropDown(form);
    d->SetName("pop");
    d->log = &log;
    d->SetVisible(false);
    d->SetParent(panel);
    d->SetColor(clRed);
    d->SetBounds(200, 180, 150, 100);
    return d;
  }
  QWidget* Active() { return QApplication::activeWindow(); }
};

}  // namespace

TEST_F(PopupTest, ADropDownIsAWindowOfItsOwnOnTheScreenAndLeavesTheFormActive) {
  auto [a, b] = TwoFocusedOnFirst();
  DropDown* d = MakeDropDown();
  QWidget* w = WidgetOf(d);
  EXPECT_FALSE(w->isVisible());  // hidden with its control

  d->Show();
  Pump();
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_TRUE(d->Showing());
  // Where the program put it on the screen, its frame inside, not cut by
  // the form (which ends at 310, 210).
  EXPECT_EQ(w->geometry(), QRect(200, 180, 150, 100));
  EXPECT_EQ(d->ClientOrigin(), Point(201, 181));
  EXPECT_EQ(d->ClientWidth(), 148);
  TRect r;
  ASSERT_TRUE(GetWindowRect(d->Handle(), r));
  EXPECT_EQ(r, Rect(200, 180, 350, 280));
  EXPECT_EQ(QApplication::topLevelAt(QPoint(340, 270)), w);
  EXPECT_EQ(QApplication::topLevelAt(QPoint(100, 100)), WidgetOf(form));
  QImage img = Grab(d);
  if (const char* out = std::getenv("VR_GRAB_DIR")) img.save(QString(out) + "/popup_dropdown.png");
  EXPECT_EQ(img.size(), QSize(150, 100));
  EXPECT_EQ(PixelAt(img, 140, 90), clRed);

  // Shown without taking the activation or the focus.
  EXPECT_EQ(Active(), WidgetOf(form));
  EXPECT_TRUE(a->Focused());
  EXPECT_TRUE(log.empty()) << log.front();

  // Moved, it goes where it is told on the screen.
  d->SetBounds(20, 400, 150, 100);
  EXPECT_EQ(w->geometry().topLeft(), QPoint(20, 400));
  d->Hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(d->Showing());
}

TEST_F(PopupTest, WithTheCaptureAClickOutsideReachesTheDropDownWhichCloses) {
  auto [a, b] = TwoFocusedOnFirst();
  DropDown* d = MakeDropDown();
  std::vector<std::string> clicks;
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { clicks.push_back("b"); };
  d->Show();
  SetCapture(d->Handle());
  EXPECT_EQ(GetCapture(), d->Handle());

  // A press inside goes to it as usual and keeps it open.
  Click(d);
  ASSERT_EQ(d->presses.size(), 1u);
  EXPECT_EQ(d->presses[0], Point(75, 50));
  EXPECT_TRUE(d->Showing());

  // A press on the form goes to the drop-down, in its own client
  // coordinates (outside it); the control there hears nothing.
  Click(b);
  ASSERT_EQ(d->presses.size(), 2u);
  TPoint expected = d->ScreenToClient(b->ClientToScreen(Point(50, 15)));
  EXPECT_EQ(d->presses[1], expected);
  EXPECT_LT(d->presses[1].X, 0);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(d->Showing());
  EXPECT_EQ(GetCapture(), nullptr);

  // Without the capture the form's controls get their clicks again.
  Click(b);
  EXPECT_EQ(clicks, std::vector<std::string>{"b"});
  EXPECT_EQ(d->presses.size(), 2u);
}

TEST_F(PopupTest, TheFocusMovesIntoADropDownAndBackWithTheActivation) {
  auto [a, b] = TwoFocusedOnFirst();
  DropDown* d = MakeDropDown();
  d->Show();
  Pump();
  d->SetFocus();
  // The focus moves first, then the form's exit and enter, as between
  // controls of one window; the drop-down's window is now the active one.
  EXPECT_EQ(log, (std::vector<std::string>{"a.kill", "pop.set", "a.exit", "pop.enter focused"}));
  EXPECT_TRUE(d->Focused());
  EXPECT_EQ(Active(), WidgetOf(d));
  EXPECT_EQ(form->ActiveControl(), d);
  EXPECT_EQ(GetFocus(), d->Handle());

  // Typed keys reach it.
  log.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"pop.down 53", "pop.char 5"}));

  // Back to the form's control (a drop-down closing): the form is active again.
  log.clear();
  a->SetFocus();
  d->Hide();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"pop.kill", "a.set", "pop.exit", "a.enter focused"}));
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(Active(), WidgetOf(form));

  // Hidden while it has the focus, it hands the activation back to the form,
  // whose control takes the focus again.
  d->Show();
  d->SetFocus();
  log.clear();
  d->Hide();
  Pump();
  EXPECT_EQ(Active(), WidgetOf(form));
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(form->ActiveControl(), a);
}
