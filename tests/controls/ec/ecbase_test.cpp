/*
 * Exercises the controller, the attached label and the base control of the edit library on forms
 * built in code, with the application's own message loop. Label moves, controller notices and the
 * enter and exit handlers are posted, so a test acts, checks that nothing has happened yet, and
 * then calls Pump to let the queue run. Exceptions thrown by handlers that run from the loop are
 * collected in the fixture's list. The streaming tests write forms as text or read them back,
 * which needs the library's classes registered beforehand.
 */
#include "controls/ec/ecbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/ec/ecedit.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecnedit.h"
#include "controls/ec/ectable.h"
#include "controls/ec/ectmedit.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"

namespace {

// Makes several passes so that work a handler posts during one pass still gets its turn before the
// test checks the result.
void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

// A form with one control of the library on it, named as a form would name it.
struct FormWithControl {
  // The controller, when asked for, is made before the edit, so the edit finds it already on the
  // form. The edit gets no window here; tests that need one call HandleNeeded. Its position, 40
  // and 60, is what the label tests count from.
  explicit FormWithControl(bool withController = false) {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    if (withController) controller = new TEcController(form.get());
    edit = new TEcCustomControlEx(form.get());
    edit->SetName("Edit1");
    edit->SetParent(form.get());
    edit->SetBounds(40, 60, 120, 24);
  }
  // Owns the controller and the edit, so the plain pointers below are good only while the form
  // lives.
  std::unique_ptr<TForm> form;
  // Null unless the constructor was asked for a controller.
  TEcController* controller = nullptr;
  TEcCustomControlEx* edit = nullptr;
};

class EcBase : public ::testing::Test {
protected:
  void SetUp() override {
    // Runs once for each test, so it has to allow repeated calls in one process.
    RegisterEcLibrary();
    Application->OnException = [this](TObject*, const Exception& e) { exceptions.push_back(e.Message()); };
  }
  void TearDown() override {
    // Messages still queued run while the handler below is in place. The handler must then go,
    // because it holds a pointer to this fixture, which ends with the test.
    Pump();
    Application->OnException = nullptr;
  }
  std::vector<String> exceptions;
};

TEST_F(EcBase, AControlOnAFormWithoutControllerUsesTheDefaultOne) {
  FormWithControl f;
  EXPECT_FALSE(f.edit->ControllerAssigned());
  EXPECT_EQ(f.edit->GetController(), DefaultController());
  // Before this, GetController already answers with the default controller, but the control has
  // not stored it. Making the window is what binds it, which ControllerAssigned then shows.
  f.edit->HandleNeeded();
  EXPECT_TRUE(f.edit->ControllerAssigned());
  EXPECT_EQ(f.edit->GetController(), DefaultController());
  // Two calls must give the same object: the default controller is shared, not made anew for each
  // caller.
  EXPECT_EQ(DefaultController(), DefaultController());
}

TEST_F(EcBase, ControlsThatNameNoneTakeTheFirstControllerOfTheForm) {
  TForm form(nullptr);
  auto* first = new TEcController(&form);
  // A second controller, so that the checks can tell the first one from just the latest.
  new TEcController(&form);
  auto* c = new TEcCustomControlEx(&form);
  c->SetParent(&form);
  c->HandleNeeded();
  EXPECT_EQ(c->GetController(), first);
  EXPECT_EQ(FindController(&form), first);

  // A control made before any controller takes the first one inserted.
  TForm form2(nullptr);
  auto* early = new TEcCustomControlEx(&form2);
  early->SetParent(&form2);
  auto* c1 = new TEcController(&form2);
  new TEcController(&form2);
  Pump();  // the notices go out once the new controllers are whole
  EXPECT_EQ(early->GetController(), c1);
  // Its removal leaves the control without one.
  delete c1;
  // The form's second controller is still there, but the control does not move over to it by
  // itself.
  EXPECT_FALSE(early->ControllerAssigned());

  c->SetController(&form);  // not a controller: cleared
  EXPECT_FALSE(c->ControllerAssigned());
}

// Every control of the library that takes a controller finds the form's own,
// whether it was made before the controller (also with its window made and
// bound to the process-wide one) or after it.
// Made by code on a form whose edits and grid already have their windows,
// the controller is theirs at once: no turn of the event loop in between.
TEST_F(EcBase, AControllerMadeDirectlyIsFoundBeforeTheEventLoopTurns) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  // Puts a control on the form and makes its window while no controller exists yet. The parent is
  // set first because a child window needs one.
  auto place = [&](TWinControl* c, int top) {
    c->SetParent(&form);
    c->SetBounds(10, top, 120, 24);
    c->HandleNeeded();
    return c;
  };
  auto* edit = static_cast<TEcEdit*>(place(new TEcEdit(&form), 10));
  auto* number = static_cast<TEcNumberEdit*>(place(new TEcNumberEdit(&form), 40));
  auto* table = static_cast<TEcTable*>(place(new TEcTable(&form), 70));
  auto* custom = static_cast<TEcCustomControlEx*>(place(new TEcCustomControlEx(&form), 100));
  Pump();
  // Makes sure the starting point is right: the control is already bound to the default
  // controller, so what follows is a change of binding and not a first one.
  ASSERT_EQ(custom->GetController(), DefaultController());
  auto* controller = new TEcController(&form);
  EXPECT_EQ(edit->Controller(), controller);
  EXPECT_EQ(number->Controller(), controller);
  EXPECT_EQ(table->Controller(), controller);
  EXPECT_EQ(custom->GetController(), controller);
  // Notices that were still queued must not undo the binding made at once.
  Pump();
  EXPECT_EQ(edit->Controller(), controller);
}

TEST_F(EcBase, ControlsAndTheControllerFindEachOtherInEitherOrder) {
  // One row for each kind of control: how to make it, and how to ask it for its controller, since
  // the accessor is not the same on all of them.
  struct Kind {
    const char* name;
    std::function<TWinControl*(TForm*)> make;
    std::function<TEcController*(TWinControl*)> controller;
  };
  // Shared by the three edit kinds; the cast relies on their deriving from TEcCustomEdit.
  auto edit = [](TWinControl* c) { return static_cast<TEcCustomEdit*>(c)->Controller(); };
  const Kind kinds[] = {
      {"custom control", [](TForm* f) -> TWinControl* { return new TEcCustomControlEx(f); },
       [](TWinControl* c) { return static_cast<TEcCustomControlEx*>(c)->GetController(); }},
      {"edit", [](TForm* f) -> TWinControl* { return new TEcEdit(f); }, edit},
      {"number edit", [](TForm* f) -> TWinControl* { return new TEcNumberEdit(f); }, edit},
      {"time edit", [](TForm* f) -> TWinControl* { return new TEcTimeEdit(f); }, edit},
      {"table", [](TForm* f) -> TWinControl* { return new TEcTable(f); },
       [](TWinControl* c) { return static_cast<TEcTable*>(c)->Controller(); }},
  };
  for (const Kind& k : kinds) {
    // Order 0 makes the controller before the control, order 1 after it, and order 2 after the
    // control already has its window. Each round uses a fresh form, so no controller is left over
    // from the round before.
    for (int order = 0; order < 3; ++order) {
      SCOPED_TRACE(String(k.name) + " order " + std::to_string(order));
      TForm form(nullptr);
      form.SetBounds(0, 0, 300, 200);
      TEcController* controller = order == 0 ? new TEcController(&form) : nullptr;
      TWinControl* c = k.make(&form);
      c->SetParent(&form);
      c->SetBounds(10, 10, 120, 24);
      if (order == 2) c->HandleNeeded();  // bound to the process-wide one meanwhile
      if (!controller) controller = new TEcController(&form);
      // Does the work in orders 0 and 1; in order 2 the window exists already.
      c->HandleNeeded();
      Pump();
      EXPECT_EQ(k.controller(c), controller);
    }
  }
}

TEST_F(EcBase, EpochLimitsAndTheEpochEvent) {
  TEcController c(nullptr);
  // The default is the first year of the current century: the integer division turns 2024 into 20,
  // and so into 2000.
  EXPECT_EQ(c.Epoch(), DecodeDateTime(Now()).year / 100 * 100);
  // The rows build on each other, because a refused year leaves the one before it in place: 4000
  // leaves 1600, and -1 leaves the 1900 of the row above. The accepted years run from 1600 to
  // 3999.
  const struct {
    int set;
    int after;
  } cases[] = {{1599, 1600}, {1600, 1600}, {4000, 1600}, {3999, 3999}, {1900, 1900}, {-1, 1900}};
  // Gives the first row a known year to fall back on, whatever the current date is.
  c.SetEpoch(1600);
  for (const auto& k : cases) {
    c.SetEpoch(k.set);
    EXPECT_EQ(c.Epoch(), k.after) << k.set;
  }
  // The handler gets the year by reference and may change the answer: the 1900 left by the last
  // row becomes 2000.
  c.OnGetEpoch = [](TObject*, int& e) { e += 100; };
  EXPECT_EQ(c.GetEpoch(), 2000);
  EXPECT_TRUE(c.InsertMode);
  EXPECT_FALSE(c.ErrorPending);
  EXPECT_EQ(c.EntryOptions, (TEcBaseEFOptions{efoAutoSelect, efoBeepOnError, efoInsertPushes}));
  ASSERT_EQ(c.EntryCommands()->Count(), 3);
  EXPECT_TRUE(c.EntryCommands()->Table(0)->IsActive);
  EXPECT_EQ(c.About(), "v4.05");
}

TEST_F(EcBase, LabelNotAttached) {
  FormWithControl f;
  try {
    f.edit->GetAttachedLabel();
    // FAIL returns from the test instead of throwing an Exception, so the catch below cannot hide
    // a call that did not throw.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Etiketten är inte kopplad");
  }
}

// The label's name is the control's name, the word Label and a number. The form owns it, not the
// control, which is why it can be looked up on the form.
TEST_F(EcBase, AttachingMakesANamedLabelAboveTheControl) {
  FormWithControl f;
  f.edit->LabelInfo()->SetVisible(true);
  TEcAttachedLabel* l = f.edit->GetAttachedLabel();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Name(), "Edit1Label1");
  EXPECT_EQ(l->Caption(), "Edit1Label1");
  EXPECT_EQ(l->Owner(), f.form.get());
  EXPECT_EQ(l->Parent(), f.form.get());
  EXPECT_EQ(l->Control, f.edit);
  EXPECT_EQ(l->FocusControl(), f.edit);
  EXPECT_EQ(l->Left(), 40);
  EXPECT_EQ(l->Top() + l->Height(), 60);  // its bottom edge on the control's top
  // New offsets move the label at once, without the message loop: 40 + 5 = 45, and the bottom edge
  // goes to 60 - 3 = 57.
  f.edit->LabelInfo()->SetOffsets(5, -3);
  EXPECT_EQ(l->Left(), 45);
  EXPECT_EQ(l->Top() + l->Height(), 57);

  // Detaching frees it.
  f.edit->LabelInfo()->SetVisible(false);
  EXPECT_EQ(f.form->FindComponent("Edit1Label1"), nullptr);
  EXPECT_THROW(f.edit->GetAttachedLabel(), Exception);
}

// With the label switched on but no form to put it on, the answer is null. That differs from a
// label that is switched off, where GetAttachedLabel throws, so callers have to handle both.
TEST_F(EcBase, NoFormNoLabel) {
  TEcCustomControlEx loose(nullptr);
  loose.LabelInfo()->SetVisible(true);
  EXPECT_EQ(loose.GetAttachedLabel(), nullptr);
}

TEST_F(EcBase, TheLabelFollowsOnlyOnceItsPostedMessageRuns) {
  FormWithControl f;
  f.edit->LabelInfo()->SetVisible(true);
  TEcAttachedLabel* l = f.edit->GetAttachedLabel();
  // With zero offsets the label's bottom edge lies on the control's top, so its own top is the
  // control's top less this height.
  const int h = l->Height();

  // Without a window the move posts nothing: the label stays.
  ASSERT_FALSE(f.edit->HandleAllocated());
  f.edit->SetBounds(100, 100, 120, 24);
  Pump();
  EXPECT_EQ(l->Left(), 40);
  EXPECT_EQ(l->Top(), 60 - h);

  f.edit->HandleNeeded();
  f.edit->SetBounds(200, 150, 120, 24);
  EXPECT_EQ(l->Left(), 40);  // not yet: the message is still queued
  Pump();
  // The place is worked out from where the control is now, not from how far it moved. Adding the
  // last move of 100 to the stale 40 would give 140.
  EXPECT_EQ(l->Left(), 200);
  EXPECT_EQ(l->Top(), 150 - h);
}

TEST_F(EcBase, MovingTheLabelRecordsNewOffsets) {
  FormWithControl f;
  f.edit->HandleNeeded();
  f.edit->LabelInfo()->SetVisible(true);
  TEcAttachedLabel* l = f.edit->GetAttachedLabel();
  // Lets earlier placement messages run first, so that the label's own move below is the only
  // thing that changes the offsets.
  Pump();
  l->SetBounds(30, 20, l->Width(), l->Height());
  Pump();
  // Offsets are measured from the control's corner at 40, 60: 30 - 40 = -10 across, and the
  // label's bottom edge less 60 down.
  EXPECT_EQ(f.edit->LabelInfo()->OffsetX(), -10);
  EXPECT_EQ(f.edit->LabelInfo()->OffsetY(), 20 + l->Height() - 60);
  EXPECT_TRUE(f.edit->LabelInfo()->Visible());
  // The control's next move keeps those offsets.
  f.edit->SetBounds(100, 100, 120, 24);
  Pump();
  // The recorded -10 still applies: 100 - 10 = 90.
  EXPECT_EQ(l->Left(), 90);
  EXPECT_EQ(l->Top() + l->Height(), 100 + f.edit->LabelInfo()->OffsetY());
}

TEST_F(EcBase, LabelFollowsVisibilityAndItsRemovalDetaches) {
  FormWithControl f;
  f.edit->LabelInfo()->SetVisible(true);
  TEcAttachedLabel* l = f.edit->GetAttachedLabel();
  f.edit->SetVisible(false);
  EXPECT_FALSE(l->Visible());
  f.edit->SetVisible(true);
  EXPECT_TRUE(l->Visible());
  // Freed from outside, not through LabelInfo: the control has to notice and drop its pointer, and
  // its Visible setting goes back to false.
  delete l;
  EXPECT_FALSE(f.edit->LabelInfo()->Visible());
  EXPECT_THROW(f.edit->GetAttachedLabel(), Exception);
}

TEST_F(EcBase, DestroyingTheControlFreesItsLabel) {
  FormWithControl f;
  f.edit->LabelInfo()->SetVisible(true);
  // The form outlives the control, so a label left behind would still be found on it. f.edit
  // points to freed memory from here on.
  delete f.edit;
  EXPECT_EQ(f.form->FindComponent("Edit1Label1"), nullptr);
}

TEST_F(EcBase, ControllerNoticesRunAfterTheCurrentMessage) {
  FormWithControl f(true);
  TEcController* c = f.controller;
  std::vector<String> seen;
  c->OnDelayNotify = [&](TObject* s, WORD code) { seen.push_back("delay " + IntToStr(code) + (s == f.edit ? " edit" : "")); };
  c->OnPreEdit = [&](TObject*, TWinControl* losing) { seen.push_back(losing == f.edit ? "pre edit" : "pre none"); };
  // Records the call before throwing, so the test sees both that the handler ran and that its
  // exception was reported.
  c->OnPostEdit = [&](TObject*, TWinControl* gaining) {
    seen.push_back(gaining ? "post control" : "post none");
    throw Exception("handler failed");
  };
  // Three notices of different kinds are queued in a row; the check after Pump expects them in
  // this same order.
  c->DelayNotify(f.edit, 7);
  c->DoOnPreEdit(f.edit, f.edit);
  c->DoOnPostEdit(f.edit, nullptr);
  EXPECT_TRUE(seen.empty());
  Pump();
  EXPECT_EQ(seen, (std::vector<String>{"delay 7 edit", "pre edit", "post none"}));
  EXPECT_EQ(exceptions, std::vector<String>{"handler failed"});  // reported, the window goes on
  c->DelayNotify(f.edit, 8);
  Pump();
  EXPECT_EQ(seen.back(), "delay 8 edit");

  // Without a handler a delayed notice posts nothing.
  c->OnDelayNotify = nullptr;
  c->DelayNotify(f.edit, 9);
  Pump();
  // Three from the first round and "delay 8" make 4; code 9 added nothing.
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(EcBase, ErrorsGoToOnErrorAndSpecialControlsAreAsked) {
  TEcController c(nullptr);
  WORD code = 0;
  String text;
  c.OnError = [&](TObject*, WORD e, const String& m) {
    code = e;
    text = m;
  };
  c.DoOnError(&c, 30181, GetEcMessage(30181));
  EXPECT_EQ(code, 30181);
  EXPECT_EQ(text, "Fältet måste fyllas i");

  FormWithControl f;
  // With no handler the answer is no. Asking for Handle makes the window if need be, and the
  // controller finds the control behind that handle, since the handler below is given the control
  // itself.
  EXPECT_FALSE(c.IsSpecialButton(f.edit->Handle()));
  c.OnIsSpecialControl = [&](TObject*, TWinControl* ctl, bool& special) { special = ctl == f.edit; };
  EXPECT_TRUE(c.IsSpecialButton(f.edit->Handle()));
}

TEST_F(EcBase, TimerTriggersReachTheController) {
  TEcController c(nullptr);
  int fired = 0;
  // Counts only triggers whose sender is the controller's own pool.
  c.OnTimerTrigger = [&](TObject* s, int, DWORD, std::int32_t) { fired += s == c.TimerPool(); };
  ASSERT_NE(c.TimerPool(), nullptr);
  EXPECT_EQ(c.TimerPool()->Owner(), &c);
  // Calls the pool's event directly, as a trigger would, so the test need not wait for real time
  // to pass.
  c.TimerPool()->OnAllTriggers(c.TimerPool(), 0, 100, 100);
  EXPECT_EQ(fired, 1);
}

}  // namespace

namespace {

TEST_F(EcBase, ControllerAndLabelAreReadFromADescription) {
  const String text =
      "object F: TForm\n"
      "  object EcController1: TEcController\n"
      "    EntryCommands.TableList = ('Default' True () 'WordStar' False () 'Grid' False ())\n"
      "    Epoch = 1900\n"
      "  end\n"
      "  object Box: TEcAttachedLabel\n"
      "    Control = F\n"
      "    Caption = 'Antal'\n"
      "  end\n"
      "end\n";
  TForm form(nullptr);
  // The name F in the label's Control line refers to the form being read, so a reference to the
  // root itself must resolve.
  ReadComponentText(text, "controller.form", &form);
  auto* c = dynamic_cast<TEcController*>(form.FindComponent("EcController1"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Epoch(), 1900);
  ASSERT_EQ(c->EntryCommands()->Count(), 3);
  // The list in the text is empty for this table, yet 64 commands remain: empty brackets keep the
  // built-in commands instead of clearing them. The same goes for the 38 of Grid.
  EXPECT_EQ(c->EntryCommands()->GetCommandCount("Default"), 64);
  EXPECT_TRUE(c->EntryCommands()->Table(0)->IsActive);
  EXPECT_EQ(c->EntryCommands()->GetCommandCount("Grid"), 38);
  auto* l = dynamic_cast<TEcAttachedLabel*>(form.FindComponent("Box"));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Control, &form);

  // Written back, the controller keeps its year and the unchanged tables.
  const String out = WriteComponentText(&form);
  EXPECT_NE(out.find("Epoch = 1900"), String::npos) << out;
  EXPECT_NE(out.find("EntryCommands.TableList"), String::npos) << out;
}

}  // namespace

namespace {

TEST_F(EcBase, AfterEnterAndExitRunLaterAndTheirFailuresReachTheBarrier) {
  FormWithControl f;
  std::vector<String> seen;
  f.edit->AfterEnter = [&](TObject* s) {
    seen.push_back(s == f.edit ? "enter" : "?");
    throw Exception("enter failed");
  };
  f.edit->AfterExit = [&](TObject*) { seen.push_back("exit"); };
  f.edit->HandleNeeded();
  // Perform hands the message straight to the control, so the test does not depend on the desktop
  // giving it the focus.
  f.edit->Perform(WM_SETFOCUS, 0, 0);
  f.edit->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(seen.empty());  // both wait for the message loop
  Pump();
  EXPECT_EQ(seen, (std::vector<String>{"enter", "exit"}));
  // The enter handler's failure is reported here and did not stop the exit handler queued behind
  // it.
  EXPECT_EQ(exceptions, std::vector<String>{"enter failed"});
}

TEST_F(EcBase, WheelMessageCarriesItsWords) {
  FormWithControl f;
  TShiftState shift;
  WORD delta = 0, x = 0, y = 0;
  f.edit->OnMouseWheel = [&](TObject*, TShiftState s, WORD d, WORD xx, WORD yy) {
    shift = s;
    delta = d;
    x = xx;
    y = yy;
  };
  // The high word of the first parameter is the wheel delta and its low word the key flags. The
  // second parameter holds y in the high word and x in the low one, hence 40 and 30 swapped in the
  // checks.
  f.edit->Perform(WM_MOUSEWHEEL, (WPARAM(120) << 16) | MK_CONTROL, (LPARAM(40) << 16) | 30);
  EXPECT_EQ(delta, 120);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_TRUE(shift.Contains(ssCtrl));
}

}  // namespace

namespace {

// A control that publishes its label settings, as the library's edits do.
class TLabelledTestControl : public TEcCustomControlEx {
public:
  using TEcCustomControlEx::TEcCustomControlEx;
};
// Runs before the tests, as a constant at namespace scope. It names LabelInfo as a property to
// stream, which lets the test below see it in the text.
const TRegisterClass<TLabelledTestControl, TWinControl> regLabelled("TEcTestLabelledControl", {
    Object("LabelInfo", &TEcxCustomControl::LabelInfo),
});

TEST_F(EcBase, LabelSettingsAreStreamedOnlyWhileTheLabelShows) {
  TForm form(nullptr);
  auto* c = new TLabelledTestControl(&form);
  c->SetName("Count");
  c->SetParent(&form);
  EXPECT_EQ(WriteComponentText(&form).find("LabelInfo"), String::npos);

  c->LabelInfo()->SetVisible(true);
  c->LabelInfo()->SetOffsets(0, -3);
  const String text = WriteComponentText(&form);
  EXPECT_NE(text.find("LabelInfo.OffsetY = -3"), String::npos) << text;
  EXPECT_NE(text.find("LabelInfo.Visible = True"), String::npos) << text;
  // The form owns the label, so it is written as an object of its own beside the control's
  // settings.
  EXPECT_NE(text.find("object CountLabel1: TEcAttachedLabel"), String::npos) << text;

  // Read back, the control takes the label that was read, and makes no other.
  TForm back(nullptr);
  // The text holds both Visible = True and the label itself. If the setting alone made a label
  // while reading, the form would end up with a second one, CountLabel2.
  ReadComponentText(text, "labelled.form", &back);
  auto* c2 = dynamic_cast<TLabelledTestControl*>(back.FindComponent("Count"));
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->GetAttachedLabel(), back.FindComponent("CountLabel1"));
  EXPECT_EQ(back.FindComponent("CountLabel2"), nullptr);
  EXPECT_EQ(c2->LabelInfo()->OffsetY(), -3);
}

}  // namespace

namespace {

TEST_F(EcBase, AttachingReplacesALabelTheControlAlreadyHad) {
  FormWithControl f;
  // A label made by code for the control, which takes it as its own.
  auto* own = new TEcAttachedLabel(f.form.get(), f.edit);
  own->SetName("Mine");
  own->SetParent(f.form.get());
  own->SetBounds(0, 0, 30, 13);
  f.edit->LabelInfo()->SetVisible(true);
  // Looked up by name, because the pointer own is no longer valid after SetVisible.
  EXPECT_EQ(f.form->FindComponent("Mine"), nullptr);  // freed
  TEcAttachedLabel* l = f.edit->GetAttachedLabel();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Name(), "Edit1Label1");
  // Removing a label normally turns this setting off, as the removal test shows; during a
  // replacement it has to stay on.
  EXPECT_TRUE(f.edit->LabelInfo()->Visible());
  // Placed by the control's position, not at the 0 where the old label was.
  EXPECT_EQ(l->Left(), 40);
}

}  // namespace
