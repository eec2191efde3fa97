// The library's errors as the operator meets them: typed into the field,
// reported as the field is left, in the box that comes up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <vector>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecedcal.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecintl.h"
#include "controls/ec/ecnf.h"
#include "controls/ec/ectable.h"
#include "controls/ec/ectmedit.h"
#include "platform/visual/stdctrls.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

struct Box {
  QString title, text;
  int width = 0;  // of the text on one line, in the box's font
};

// Reads every message box that comes up and closes it, as the operator's OK.
class BoxReader {
public:
  BoxReader() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  std::vector<Box> boxes;

private:
  void Tick() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last_ || !box->isVisible()) return;
    last_ = box;
    boxes.push_back({box->windowTitle(), box->text(), QFontMetrics(box->font()).horizontalAdvance(box->text())});
    QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
  }
  QTimer timer_;
  QPointer<QWidget> last_;
};

// English words of the library's own texts; none may reach the operator.
bool HasEnglish(const QString& text) {
  static const QRegularExpression words(
      "\\b(value|invalid|error|converting|required|range|valid|table|row|out|of|is|not|the|field|date|time|"
      "enter|between|and|unknown)\\b",
      QRegularExpression::CaseInsensitiveOption);
  return words.match(text).hasMatch();
}

// A Swedish desktop, with the message box of the layer: what an unhandled
// error shows, and the controller's own box for field validation.
class EcMessages : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    Application->OnException = nullptr;
    saved_ = FormatSettings;
    LoadFormatSettings("sv_SE");
    FormatSettings.TimeAMString.clear();
    FormatSettings.TimePMString.clear();
    EcIntlSup->ResetInternationalInfo();
    controller = new TEcController(form);
    other = Place<TButton>(form, form, 10, 200, 80, 25);
  }
  void TearDown() override {
    FormTest::TearDown();
    FormatSettings = saved_;
    EcIntlSup->ResetInternationalInfo();
  }
  void TypeAndLeave(TWinControl* field, const char* typed) {
    ShowAndWait(form);
    field->SetFocus();
    Pump();
    QTest::keyClicks(WidgetOf(field), QString::fromUtf8(typed));
    Pump();
    other->SetFocus();
    Pump(5);
  }
  TFormatSettings saved_;
  TEcController* controller = nullptr;
  TButton* other = nullptr;
};

TEST_F(EcMessages, ErrorsTheOperatorCanMeetAreSwedishAndFitTheScreen) {
  auto numeric = [&](const std::function<void(TEcNumericField*)>& set) {
    auto* f = Place<TEcNumericField>(form, form, 10, 10, 150, 25);
    f->SetController(controller);
    set(f);
    return f;
  };
  auto dateEdit = [&] {
    auto* d = Place<TEcDateEdit>(form, form, 10, 10, 120, 24);
    d->DateOrder = 2;  // year first, as the Swedish short date
    return d;
  };
  struct Row {
    const char* how;
    WORD message;
    const char* title;  // nullptr: the application's own
    std::function<TWinControl*()> make;
    const char* typed;
  } rows[] = {
      {"time edit, hour 25", 30331, nullptr, [&] { return Place<TEcTimeEdit>(form, form, 10, 10, 120, 24); },
       "25:00"},
      {"date edit, 31 April", 30182, nullptr, dateEdit, "2026 4 31"},
      {"date edit, year not a number", 30257, nullptr, dateEdit, "20X6 4 1"},
      {"numeric field above its range", 30179, "Fel",
       [&] {
         return numeric([](TEcNumericField* f) {
           f->SetRangeLoStr("0");
           f->SetRangeHiStr("10");
         });
       },
       "50"},
      {"numeric field left empty", 30181, "Fel",
       [&] {
         return numeric([](TEcNumericField* f) {
           f->SetOptions({efoInputRequired});
           f->SetUninitialized(true);
         });
       },
       ""},
      // A grid error that no window catches goes to the application's handler.
      {"grid row beyond its rows", 30258, nullptr,
       [&]() -> TWinControl* {
         auto* grid = Place<TEcTable>(form, form, 200, 10, 200, 150);
         grid->SetRowLimit(3);
         try {
           grid->Rows()->Delete(3);
         } catch (...) {
           Application->HandleException(grid);
         }
         return grid;
       },
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    BoxReader reader;
    TWinControl* control = row.make();
    if (row.typed) TypeAndLeave(control, row.typed);
    Pump(5);
    delete control;
    controller->ErrorPending = false;  // the operator has answered the report
    Pump();
    ASSERT_GE(reader.boxes.size(), 1u);
    const Box& box = reader.boxes[0];
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(GetEcMessage(row.message).c_str()))) << box.text.toStdString();
    EXPECT_FALSE(HasEnglish(box.text)) << box.text.toStdString();
    if (row.title) {
      EXPECT_EQ(box.title.toStdString(), row.title);
    }
    EXPECT_FALSE(HasEnglish(box.title)) << box.title.toStdString();
    EXPECT_LT(box.width, 1000) << box.text.toStdString();
  }
}

}  // namespace
