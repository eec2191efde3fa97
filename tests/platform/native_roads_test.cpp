// The native widgets by kind: every road of input through the message
// protocol, redraw switched off and on, frames on the screen. The tests
// named OnScreen run offscreen and again on a virtual X display.
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <functional>

#include "platform/visual/comctrls.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

namespace {

using namespace winharness;

// What the styled edits do: refuse pastes and some characters, and look at
// the shift state in their key-down handler.
template <class Base>
class Refusing : public Base {
public:
  using Base::Base;
  bool refusePaste = true;
  // Zero means no character is refused: Dispatch tests it first, so a WM_CHAR carrying 0 is not
  // swallowed by mistake.
  char32_t refusedChar = 0;
  int pastes = 0;
  // Dispatch only turns insertSeen on and never off, so a test that looks at these clears both
  // before each key.
  bool insertSeen = false, shiftSeen = false;
  // A refused message returns before Base::Dispatch, so the native edit never acts on it; whatever
  // is not refused goes on unchanged.
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_PASTE) {
      // Counted before the refusal, so refused and accepted pastes both show in the total.
      ++pastes;
      if (refusePaste) return;
    }
    if (M.Msg == WM_CHAR && refusedChar && static_cast<char32_t>(M.WParam) == refusedChar) return;
    if (M.Msg == WM_KEYDOWN && M.WParam == VK_INSERT) {
      insertSeen = true;
      // GetKeyState gives a negative value while the key is down, hence the test against zero
      // rather than for a particular value.
      shiftSeen = GetKeyState(VK_SHIFT) < 0;
    }
    Base::Dispatch(M);
  }
};

// Finds the widget that mouse and drop events must be sent to. A scroll area, such as the memo,
// takes them in its viewport and a combo box in its line edit; a plain edit is its own target. A
// combo box that cannot be edited has no line edit, and the result is then null.
QWidget* TextArea(TWinControl* c) {
  QWidget* w = WidgetOf(c);
  if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) return a->viewport();
  if (auto* b = qobject_cast<QComboBox*>(w)) return b->lineEdit();
  return w;
}

class InputRoadsOnScreen : public FormTest {
protected:
  // The controls are placed on the form, so the base SetUp has to run first. The names are there
  // for the failure messages, which print c->Name() inside the loops.
  void SetUp() override {
    FormTest::SetUp();
    edit = Place<Refusing<TEdit>>(form, form, 10, 10, 150, 24);
    memo = Place<Refusing<TMemo>>(form, form, 10, 50, 200, 100);
    combo = Place<Refusing<TComboBox>>(form, form, 220, 10, 150, 24);
    edit->SetName("Edit");
    memo->SetName("Memo");
    combo->SetName("Combo");
    ShowAndWait(form);
  }
  // Puts all three controls in the same state. Leaving out ch also clears a refused character set
  // earlier, so each call describes the whole state.
  void Refuse(bool paste, char32_t ch = 0) {
    edit->refusePaste = memo->refusePaste = combo->refusePaste = paste;
    edit->refusedChar = memo->refusedChar = combo->refusedChar = ch;
  }
  std::vector<TWinControl*> All() { return {edit, memo, combo}; }
  Refusing<TEdit>* edit = nullptr;
  Refusing<TMemo>* memo = nullptr;
  Refusing<TComboBox>* combo = nullptr;
};

// Shift+Insert is a paste key, so one keystroke checks two things: the handler sees Shift down,
// and the paste that follows still passes through WM_PASTE, where it can be refused.
TEST_F(InputRoadsOnScreen, ShiftWithTheKeyIsSeenByGetKeyStateInTheHandler) {
  QGuiApplication::clipboard()->setText("abc");
  edit->SetFocus();
  Pump();
  for (bool refuse : {true, false}) {
    edit->SetText("");
    edit->refusePaste = refuse;
    edit->insertSeen = edit->shiftSeen = false;
    Key(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(edit->insertSeen);
    EXPECT_TRUE(edit->shiftSeen) << "on " << QGuiApplication::platformName().toStdString();
    EXPECT_EQ(edit->Text(), refuse ? "" : "abc");
  }
}

TEST_F(InputRoadsOnScreen, MiddleClickPasteIsAWmPasteTheControlMayRefuse) {
  QClipboard* cb = QGuiApplication::clipboard();
  // The middle button pastes the primary selection, which is not the ordinary clipboard and which
  // some platforms lack.
  if (!cb->supportsSelection()) GTEST_SKIP() << "no selection to paste on this platform";
  cb->setText("sel", QClipboard::Selection);
  Pump();
  for (TWinControl* c : All()) {
    for (bool refuse : {true, false}) {
      Refuse(refuse);
      c->SetText("");
      QWidget* w = TextArea(c);
      QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
      Pump();
      EXPECT_EQ(c->Text(), refuse ? "" : "sel") << c->Name();
    }
  }
  // Each control was clicked twice, once refusing and once accepting, and a click must send
  // exactly one WM_PASTE. A second message for the same click would make this 4, even where the
  // text came out right.
  EXPECT_EQ(edit->pastes, 2);
  EXPECT_EQ(memo->pastes, 2);
  EXPECT_EQ(combo->pastes, 2);
}

TEST_F(InputRoadsOnScreen, DroppedTextIsAWmPasteTheControlMayRefuse) {
  for (TWinControl* c : All()) {
    for (bool refuse : {true, false}) {
      Refuse(refuse);
      c->SetText("");
      QWidget* w = TextArea(c);
      // The events hold only a pointer to the mime data, so it has to outlive both of them.
      QMimeData mime;
      mime.setText("dropped");
      // A real drag enters the widget before it drops, so the enter event is sent first.
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &enter);
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &drop);
      Pump();
      EXPECT_EQ(c->Text(), refuse ? "" : "dropped") << c->Name();
    }
  }
}

TEST_F(InputRoadsOnScreen, InputMethodCommitTypesThroughWmChar) {
  for (TWinControl* c : All()) {
    // Pastes are refused as well, so text that reaches the control cannot have come in as a
    // WM_PASTE.
    Refuse(true, U'x');
    c->SetText("");
    c->SetFocus();
    Pump();
    QInputMethodEvent commit;
    // The refused x stands in the middle: "åxä" must become "åä". That works only if the commit is
    // split into one WM_CHAR for each character; taken as a whole it would leave all three letters
    // or none.
    commit.setCommitString(QString::fromUtf8("åxä"));
    // The combo box's text is edited by its inner line edit, so the commit goes there; the edit
    // and the memo take it on the widget itself, not on a viewport.
    QApplication::sendEvent(c == combo ? TextArea(c) : WidgetOf(c), &commit);
    Pump();
    EXPECT_EQ(c->Text(), "åä") << c->Name();
  }
}

// The message is sent directly, and its result tells the sender what happened: 0 when the control
// refused, nonzero when the text went in.
TEST_F(InputRoadsOnScreen, ContextMenuPasteIsAWmPaste) {
  QGuiApplication::clipboard()->setText("menu");
  edit->SetText("");
  edit->refusePaste = true;
  EXPECT_EQ(edit->Perform(WM_PASTE), 0);
  EXPECT_EQ(edit->Text(), "");
  edit->refusePaste = false;
  EXPECT_NE(edit->Perform(WM_PASTE), 0);
  EXPECT_EQ(edit->Text(), "menu");
}

// Counts the paints of one widget.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false lets the event go on to the widget, so counting does not change what is
  // painted.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(FormTest, RedrawOffOnScreenMemoTakesAThousandLinesUnpaintedThenPaintsOnce) {
  auto* memo = Place<TMemo>(form, form, 10, 10, 200, 150);
  ShowAndWait(form);
  PaintCounter counter;
  // Installed after the form is shown, so the first paints are not counted; the filter sits on the
  // viewport because that is where the text is painted.
  TextArea(memo)->installEventFilter(&counter);
  SendMessage(memo->Handle(), WM_SETREDRAW, 0, 0);
  memo->Lines()->BeginUpdate();
  for (int i = 0; i < 1000; ++i) memo->Lines()->Add("line " + IntToStr(i));
  // The update block ends while redraw is still off, so ending it must not cause a paint either.
  memo->Lines()->EndUpdate();
  // Paints may be queued rather than immediate; pumping gives any that slipped through time to
  // arrive before the count is checked.
  Pump(5);
  EXPECT_EQ(counter.paints, 0);
  SendMessage(memo->Handle(), WM_SETREDRAW, 1, 0);
  Pump(5);
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(memo->Lines()->Count(), 1000);
  TextArea(memo)->removeEventFilter(&counter);
}

TEST_F(FormTest, RedrawOffHoldsACustomControlsPaints) {
  auto* panel = Place<TPanel>(form, form, 10, 10, 100, 50);
  ShowAndWait(form);
  PaintCounter counter;
  WidgetOf(panel)->installEventFilter(&counter);
  panel->Perform(WM_SETREDRAW, 0, 0);
  for (int i = 0; i < 5; ++i) {
    panel->SetCaption("x" + IntToStr(i));
    // Repaint asks for painting at once, which is a stronger demand than the invalidation a new
    // caption brings; both must be held.
    panel->Repaint();
  }
  Pump(5);
  EXPECT_EQ(counter.paints, 0);
  panel->Perform(WM_SETREDRAW, 1, 0);
  Pump(5);
  EXPECT_EQ(counter.paints, 1);
  WidgetOf(panel)->removeEventFilter(&counter);
}

// Counts the paints a control is sent.
template <class Base>
class Counting : public Base {
public:
  using Base::Base;
  // Counts WM_PAINT messages, where PaintCounter counts the toolkit's paint events; the two can
  // differ for one widget.
  int paints = 0;
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_PAINT) ++paints;
    Base::Dispatch(M);
  }
};

TEST_F(FormTest, RedrawOffOnScreenHoldsEveryWayOfPaintingNow) {
  auto* panel = Place<Counting<TPanel>>(form, form, 10, 10, 100, 50);
  auto* list = Place<Counting<TListBox>>(form, form, 10, 70, 150, 100);
  panel->SetName("Panel");
  list->SetName("List");
  ShowAndWait(form);
  // Update and UpdateWindow paint only what is already invalid, so those two roads invalidate
  // first; without that they would pass with nothing to hold back.
  const std::pair<const char*, std::function<void(TWinControl*)>> roads[] = {
      {"Update", [](TWinControl* c) { c->Invalidate(); c->Update(); }},
      {"UpdateWindow", [](TWinControl* c) { c->Invalidate(); UpdateWindow(c->Handle()); }},
      {"Repaint", [](TWinControl* c) { c->Repaint(); }},
      {"RedrawWindow", [](TWinControl* c) { RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
  };
  for (TWinControl* c : {static_cast<TWinControl*>(panel), static_cast<TWinControl*>(list)}) {
    // TWinControl has no paints member, so the counter is picked from the concrete control and
    // bound by reference for the zeroing and the checks below.
    int& paints = c == panel ? panel->paints : list->paints;
    SendMessage(c->Handle(), WM_SETREDRAW, 0, 0);
    // Lets paints that were already due go by before the count is set to zero.
    Pump();
    paints = 0;
    for (const auto& [name, road] : roads) {
      road(c);
      EXPECT_EQ(paints, 0) << name << " " << c->Name();
    }
    Pump(5);
    EXPECT_EQ(paints, 0) << c->Name();
    SendMessage(c->Handle(), WM_SETREDRAW, 1, 0);
    Pump(5);
    // It is enough here that painting resumes; the exact number is checked for the list box in the
    // next test.
    EXPECT_GT(paints, 0) << c->Name();
  }
}

TEST_F(FormTest, RedrawOnOnScreenPaintsAListBoxOnce) {
  auto* list = Place<Counting<TListBox>>(form, form, 10, 10, 150, 100);
  ShowAndWait(form);
  PaintCounter counter;
  auto* view = qobject_cast<QAbstractScrollArea*>(WidgetOf(list))->viewport();
  view->installEventFilter(&counter);
  SendMessage(list->Handle(), WM_SETREDRAW, 0, 0);
  for (int i = 0; i < 100; ++i) list->Items()->Add("Rad " + IntToStr(i));
  Pump(5);
  // Only this count is reset. The viewport's counter runs on from its installation, so it must
  // read 0 before redraw comes back and 1 after.
  list->paints = 0;
  EXPECT_EQ(counter.paints, 0);
  SendMessage(list->Handle(), WM_SETREDRAW, 1, 0);
  Pump(5);
  EXPECT_EQ(counter.paints, 1);
  // The frame band round the rows is the frame's: one WM_PAINT, the rows'.
  EXPECT_EQ(list->paints, 1);
  view->removeEventFilter(&counter);
}

// ---- frames on the screen, one native widget of each kind

template <class Base>
class ClientEdged : public Base {
public:
  using Base::Base;
  void CreateParams(TCreateParams& Params) override {
    // The base fills in the styles first; the edge is then added to them with an or, keeping the
    // others.
    Base::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
};

// What the window system shows of the form: the screen's own pixels under
// X, the backing store offscreen.
QImage ScreenImage(TForm* f) {
  QWidget* w = WidgetOf(f);
  QScreen* s = w->screen();
  // A fixed format without transparency lets pixels from either platform be compared with plain
  // colours.
  return s->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(FormTest, FramesOnScreenShowOnEveryKindOfNativeWidget) {
  form->SetBounds(10, 10, 420, 260);
  auto* edit = Place<TEdit>(form, form, 10, 10, 150, 24);
  auto* memo = Place<TMemo>(form, form, 10, 50, 150, 80);
  auto* list = Place<ClientEdged<TListBox>>(form, form, 200, 50, 150, 80);
  auto* combo = Place<TComboBox>(form, form, 200, 10, 150, 24);
  auto* button = Place<TButton>(form, form, 10, 150, 90, 25);
  edit->SetName("Edit");
  memo->SetName("Memo");
  list->SetName("List");
  list->Items()->Add("Åsa");
  list->Items()->Add("Örjan");
  memo->Lines()->Add("Första raden");
  ShowAndWait(form);
  // On a busy X server the window's first frames may reach the screen late:
  // grab until the first frame has been painted (or the wait runs out).
  auto framed = [&](const QImage& i) {
    // Turns the edit's client origin into form coordinates and looks two pixels to its left,
    // halfway down, where the outer frame line belongs. A null image is ruled out before a pixel
    // is read.
    TPoint o = edit->ClientToScreen(Point(0, 0));
    QPoint top = WidgetOf(form)->mapFromGlobal(QPoint(o.X, o.Y));
    return !i.isNull() && PixelAt(i, top.x() - 2, top.y() + edit->ClientHeight() / 2) == ColorToRGB(clBtnShadow);
  };
  QImage img;
  // Sixty tries of 50 ms wait at least three seconds in all. Running out is not a failure in
  // itself: the last image goes on to the checks below, which then say what is missing.
  for (int tries = 0; tries < 60; ++tries) {
    QTest::qWait(50);
    Pump();
    img = ScreenImage(form);
    if (framed(img)) break;
  }
  // Saved before the checks, so the picture is there to look at when one of them fails.
  testsupport::SaveGrab(img, "native_frames_" + QGuiApplication::platformName().toStdString());
  ASSERT_FALSE(img.isNull());
  // The sunken client edge: its outer line is the button shadow on the left
  // and top, and the inner line dark, both drawn by the layer over the widget.
  for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo),
                         static_cast<TWinControl*>(list)}) {
    TPoint o = c->ClientToScreen(Point(0, 0));
    QPoint top = WidgetOf(form)->mapFromGlobal(QPoint(o.X, o.Y));
    // ClientToScreen is inside the frame; the frame is 2 pixels.
    int left = top.x() - 2, y = top.y() + c->ClientHeight() / 2;
    // With the client area starting at x = 12, the outer line is at 10 and the inner one at 11.
    EXPECT_EQ(PixelAt(img, left, y), ColorToRGB(clBtnShadow)) << c->Name();
    EXPECT_EQ(PixelAt(img, left + 1, y), ColorToRGB(cl3DDkShadow)) << c->Name();
    EXPECT_EQ(PixelAt(img, top.x() + c->ClientWidth() / 2, top.y() - 2), ColorToRGB(clBtnShadow)) << c->Name();
  }
  (void)combo;
  (void)button;
}

// ---- constraints, can-resize, up-down direction

TEST_F(FormTest, EveryControlKeepsItsConstraintsAndAsksOnCanResize) {
  auto* panel = Place<TPanel>(form, form, 0, 0, 100, 50);
  auto* button = Place<TButton>(form, form, 0, 60, 75, 25);
  panel->Constraints()->SetMinWidth(40);
  panel->Constraints()->SetMaxHeight(80);
  button->Constraints()->SetMaxWidth(90);
  struct Case {
    TControl* c;
    int w, h, wantW, wantH;
  } cases[] = {{panel, 20, 30, 40, 30}, {panel, 200, 200, 200, 80}, {button, 120, 30, 90, 30}, {button, 60, 20, 60, 20}};
  // A size is pulled to the nearest limit and a side without one passes as asked: the panel asked
  // for 20 x 30 becomes 40 x 30, and 200 x 200 becomes 200 x 80, as only its height has a maximum.
  for (const auto& k : cases) {
    k.c->SetBounds(k.c->Left(), k.c->Top(), k.w, k.h);
    EXPECT_EQ(k.c->Width(), k.wantW) << k.c->Name() << " " << k.w;
    EXPECT_EQ(k.c->Height(), k.wantH) << k.c->Name() << " " << k.h;
  }
  // A tighter limit takes effect at once.
  panel->Constraints()->SetMaxWidth(150);
  // The last case left the panel 200 wide, so the new limit has to shrink it with no SetBounds
  // call.
  EXPECT_EQ(panel->Width(), 150);

  int asked = 0;
  // The handler can change the size through its references or veto it. Asking for 500 x 100 gives
  // 500 x 200; asking for 700 x 300 is refused as a whole, so the height stays 200 although 300
  // was allowed.
  form->OnCanResize = [&](TObject*, int& w, int& h, bool& resize) {
    ++asked;
    if (w > 600) resize = false;
    h = std::max(h, 200);
  };
  form->SetBounds(form->Left(), form->Top(), 500, 100);
  EXPECT_EQ(form->Width(), 500);
  EXPECT_EQ(form->Height(), 200);
  form->SetBounds(form->Left(), form->Top(), 700, 300);
  EXPECT_EQ(form->Width(), 500);
  EXPECT_EQ(form->Height(), 200);
  form->SetLeft(form->Left() + 5);  // a move alone asks nothing
  EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, UpDownTellsTheDirectionAndNewPositionBeforeAStep) {
  auto* ud = Place<TUpDown>(form, form, 0, 0, 17, 25);
  ud->SetMin(0);
  ud->SetMax(10);
  ud->SetPosition(5);
  std::vector<std::pair<short, TUpDownDirection>> seen;
  bool allow = true;
  ud->OnChangingEx = [&](TObject*, bool& a, short v, TUpDownDirection d) {
    // Recorded before the answer is given, so a refused step is logged too: the third one proposes
    // 4, is turned down, and the position stays 5.
    seen.push_back({v, d});
    a = allow;
  };
  ud->Step(btNext);
  ud->Step(btPrev);
  allow = false;
  ud->Step(btPrev);
  EXPECT_EQ(ud->Position(), 5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<short, TUpDownDirection>{6, updUp}));
  EXPECT_EQ(seen[1], (std::pair<short, TUpDownDirection>{5, updDown}));
  EXPECT_EQ(seen[2], (std::pair<short, TUpDownDirection>{4, updDown}));
}

// ---- drag and drop

TEST_F(FormTest, DragFromControlToControl) {
  auto* src = Place<TPanel>(form, form, 10, 10, 80, 40);
  auto* dst = Place<TPanel>(form, form, 200, 10, 80, 40);
  auto* shape = Place<TShape>(form, form, 200, 100, 40, 40);
  // With dmAutomatic the press and the movement start the drag themselves; the test never begins
  // one in code.
  src->SetDragMode(dmAutomatic);
  std::vector<std::string> log;
  src->OnStartDrag = [&](TObject*, TDragObject*&) { log.push_back("start"); };
  dst->OnDragOver = [&](TObject*, TObject* s, int, int, TDragState st, bool& accept) {
    accept = s == src;
    // Only the entry is logged, so the second move inside the target adds nothing and the order
    // can be compared exactly.
    if (st == dsDragEnter) log.push_back("enter");
  };
  dst->OnDragDrop = [&](TObject*, TObject* s, int x, int y) {
    log.push_back(s == src ? "drop" : "drop?");
    // The position arrives in the target's own coordinates, although the release was sent to the
    // source widget.
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 20);
  };
  src->OnEndDrag = [&](TObject*, TObject* target, int, int) { log.push_back(target == dst ? "end on dst" : "end"); };
  ShowAndWait(form);

  QWidget* sw = WidgetOf(src);
  // The pressed widget keeps receiving the mouse until release, so every event goes to the source;
  // this turns a point in another control into the source's coordinates.
  auto at = [&](TControl* c, int x, int y) {
    TPoint s = c->ClientToScreen(Point(x, y));
    return sw->mapFromGlobal(QPoint(s.X, s.Y));
  };
  QTest::mousePress(sw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(sw, QPoint(12, 11));  // under the threshold: no drag yet
  EXPECT_FALSE(src->Dragging());
  QTest::mouseMove(sw, at(dst, 30, 20));
  EXPECT_TRUE(src->Dragging());
  EXPECT_EQ(Screen->Cursor(), crDrag);
  QTest::mouseMove(sw, at(dst, 40, 20));
  QTest::mouseRelease(sw, Qt::LeftButton, Qt::NoModifier, at(dst, 40, 20));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "drop", "end on dst"}));
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // Over a control that takes nothing the cursor says no, and Esc cancels.
  log.clear();
  QTest::mousePress(sw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseMove(sw, at(shape, 20, 20));
  EXPECT_EQ(Screen->Cursor(), crNoDrop);
  src->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  // The drag still ends with its end event, but the target is not dst, and no drop is logged.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
  EXPECT_FALSE(src->Dragging());
  // Cancelling did not release the button; this ends the press so that the click below starts from
  // a fresh one.
  QTest::mouseRelease(sw, Qt::LeftButton, Qt::NoModifier, at(shape, 20, 20));

  // A press and release without moving stays a click.
  log.clear();
  int clicks = 0;
  // Attached only now, so the count covers this one click and not the earlier presses.
  src->OnClick = [&](TObject*) { ++clicks; };
  QTest::mouseClick(sw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
