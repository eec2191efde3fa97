// Keys, focus, cancel mode and the wheel as the control libraries rely on them.
#include <QLineEdit>
#include <QWheelEvent>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/controls_host.h"
#include "platform/extctrls.h"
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
  QString Text() { return static_cast<QLineEdit*>(Widget())->text(); }

protected:
  QWidget* CreateWidget() override { return MakeHost<QLineEdit>(this); }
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
    QWindow* win = form->Widget()->windowHandle();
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
  QWidget* w = a->Widget();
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
  QCursor shown = a->Widget()->cursor();
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(8, 8));
  QImage img = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(img.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // the key colour is see-through
  EXPECT_EQ(img.pixel(8, 8), qRgb(0, 0, 0));

  MoveTo(shape, Point(5, 5));
  EXPECT_EQ(form->Widget()->cursor().shape(), Qt::BitmapCursor);
  MoveTo(form, Point(250, 150));
  EXPECT_EQ(form->Widget()->cursor().shape(), Qt::ArrowCursor);
  Screen->SetCursors(crMoveCol, nullptr);
}
