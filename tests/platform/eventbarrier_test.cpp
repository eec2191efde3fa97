// An exception raised by a grid's post inside a modal window, by the keys
// and by a call the toolkit runs on its own: the program's message box shows
// it once, above the modal window, and the program goes on.
#include "platform/visual/eventbarrier.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "platform/dataaware/dbgrids.h"
#include "tests/platform/dbfixture.h"

using namespace winharness;

namespace {

const char* const Refusal = "Giltigt positionsnummer är 1 och högre";

class EventBarrier : public dbfixture::GridFormTest {
protected:
  void SetUp() override {
    GridFormTest::SetUp();
    table->BeforePost = [](TDataSet* t) {
      if (t->FieldByName("MatterOrderNumber")->AsInteger() < 1) throw Exception(Refusal);
    };
    // As a list editor does: a window left posts what is pending, so the
    // message box coming up for a refused post raises the refusal again.
    form->OnDeactivate = [this](TObject*) {
      if (table->State() == dsInsert || table->State() == dsEdit) table->Post();
    };
    // The program's message box: one window, shown modally.
    box = new TForm(nullptr);
    box->SetBounds(60, 60, 200, 80);
    box->OnShow = [this](TObject*) {
      QWindow* own = WidgetOf(box)->windowHandle();
      QWindow* above = own ? own->transientParent() : nullptr;
      aboveModal.push_back(above && above == WidgetOf(form)->windowHandle());
      // Read for a moment, as an operator does: the window it covers is left meanwhile.
      QTimer::singleShot(300, [this] { box->SetModalResult(mrOk); });
    };
    Application->OnException = [this](TObject*, const Exception& e) {
      shown.push_back(e.Message());
      box->ShowModal();
    };
  }
  void TearDown() override {
    delete box;
    GridFormTest::TearDown();
  }

  TForm* box = nullptr;
  std::vector<std::string> shown;
  std::vector<bool> aboveModal;
};

TEST_F(EventBarrier, ARefusedPostInsideAModalWindowIsShownOnceAboveItAndTheWindowGoesOn) {
  const struct {
    const char* road;
    std::function<void(TDBGrid*)> post;
  } roads[] = {
      {"Enter in the grid",
       [](TDBGrid* g) {
         g->SetFocus();
         auto focused = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : WidgetOf(g); };
         QTest::keyClicks(focused(), "0");
         QTest::keyClick(focused(), Qt::Key_Return);
       }},
      {"a call the toolkit runs", [](TDBGrid* g) {
         bool ran = false;
         QTimer::singleShot(0, [g, &ran] {
           ran = true;
           g->DataSource()->DataSet()->Post();
         });
         while (!ran) Application->ProcessMessages();
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    shown.clear();
    aboveModal.clear();
    bool wentOn = false;
    QTimer::singleShot(0, [&] {
      WidgetOf(form)->activateWindow();
      (void)QTest::qWaitForWindowActive(WidgetOf(form), 2000);
      table->Append();
      table->FieldByName("Matter")->SetAsString("Budget");
      r.post(grid);
      Pump();
      // The window still takes its keys: the row is given back and it closes.
      wentOn = form->Visible() && table->State() == dsInsert;
      table->Cancel();
      form->SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(shown, (std::vector<std::string>{Refusal}));
    EXPECT_EQ(aboveModal, (std::vector<bool>{true}));
  }
  EXPECT_EQ(Stored().size(), 4u);
}

}  // namespace
