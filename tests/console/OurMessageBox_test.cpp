// The program's message box, driven as the operator would: synthetic clicks
// and keys inside its modal loop, geometry and pixels checked on the window.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cstring>
#include <set>
#include <cstdlib>
#include <vector>

#include "console/OurMessageBox.h"
#include "platform/runtime/strings.h"
#include "resources/embedded.h"
#include "tests/console/console_harness.h"
#include "tests/support/grab.h"
#include "tests/support/windowmanager.h"

using namespace winharness;
using consoletest::PressKey;
using consoletest::RunModal;

namespace {

class MessageBoxTest : public consoletest::OwnerWindowTest {
protected:
  void SetUp() override {
    OwnerWindowTest::SetUp();
    box = new TMessageBoxForm(owner);
  }
  // Shows the box with these settings and runs `during` inside its loop.
  int Show(const String& text, int icon, int set, int def, const std::function<void()>& during) {
    return RunModal(box, [&] { return box->ShowMessageBox(text, icon, set, def, MessageBoxTitle); }, during);
  }
  TButton* Buttons(int i) { return std::array<TButton*, 3>{box->Button1, box->Button2, box->Button3}[i]; }
  std::vector<TImage*> Images() {
    return {box->WarningImage, box->InformationImage, box->QuestionImage, box->StopImage};
  }
  TImage* ShownImage() {
    TImage* shown = nullptr;
    for (TImage* i : Images())
      if (i->Visible()) {
        EXPECT_EQ(shown, nullptr) << "one image at a time";
        shown = i;
      }
    return shown;
  }
  TMessageBoxForm* box = nullptr;
};

TEST_F(MessageBoxTest, CreationTakesTheTitleTheCaptionsAndTheFirstSettings) {
  EXPECT_EQ(MessageBoxTitle, "Vorlan Control");
  EXPECT_EQ(box->Caption(), "Vorlan Control");
  EXPECT_EQ(ShownImage(), box->WarningImage);
  EXPECT_TRUE(box->Button1->Visible());
  EXPECT_FALSE(box->Button2->Visible());
  EXPECT_FALSE(box->Button3->Visible());
  EXPECT_EQ(box->Button1->Caption(), "OK");
  EXPECT_EQ(box->ActiveControl(), box->Button1);
  for (TImage* i : Images()) {
    EXPECT_EQ(i->Left(), 12);
    EXPECT_EQ(i->Width(), 40);
    EXPECT_EQ(i->Height(), 40);
  }
  EXPECT_EQ(box->BorderStyle(), bsDialog);
  EXPECT_FALSE(box->BorderIcons().Contains(biSystemMenu)) << "no close box";
}

// The layout rules, checked on the shown dialog.
TEST_F(MessageBoxTest, OneLineTextIsCentredOnTheIconWithTheButtonsBelowIt) {
  int labelTop = 0, labelHeight = 0, buttonTop = 0;
  int r = Show("Radera posten?", 4, 2, 1, [&] {
    labelTop = box->MessageLabel->Top();
    labelHeight = box->MessageLabel->Height();
    buttonTop = box->Button1->Top();
    EXPECT_EQ(box->Button2->Top(), buttonTop);
    box->Button2->Click();
  });
  EXPECT_EQ(r, mrNo);
  ASSERT_EQ(labelHeight, 12) << "one line of the designed font";
  EXPECT_EQ(labelTop, 26);
  EXPECT_EQ(buttonTop, 62);
}

TEST_F(MessageBoxTest, TextTallerThanTheIconStartsLevelWithItAndPushesTheButtonsDown) {
  // A one-line text first, so the label stands at 25 when the tall one comes.
  Show("Kort", 2, 0, 0, [&] { box->Button1->Click(); });
  int labelTop = 0, labelHeight = 0, buttonTop = 0, clientHeight = 0;
  Show("Rad ett\nRad två\nRad tre\nRad fyra", 5, 0, 0, [&] {
    labelTop = box->MessageLabel->Top();
    labelHeight = box->MessageLabel->Height();
    buttonTop = box->Button1->Top();
    clientHeight = box->ClientHeight();
    box->Button1->Click();
  });
  ASSERT_GT(labelHeight, 40);
  EXPECT_EQ(labelTop, 12);
  EXPECT_EQ(buttonTop, 12 + labelHeight + 10);
  // The second arrangement of a showing starts from the label at 12.
  EXPECT_EQ(clientHeight, 12 + labelHeight + 25 + 34);
}

TEST_F(MessageBoxTest, ShortTextWithThreeButtonsIsWideEnoughForThem) {
  int clientWidth = 0;
  std::vector<int> lefts;
  Show("Spara?", 1, 3, 0, [&] {
    clientWidth = box->ClientWidth();
    for (int i = 0; i < 3; ++i) lefts.push_back(Buttons(i)->Left());
    box->Button1->Click();
  });
  EXPECT_EQ(clientWidth, 3 * 75 + 2 * 5 + 16);
  EXPECT_EQ(lefts, (std::vector<int>{8, 88, 168}));
}

TEST_F(MessageBoxTest, LongOneLineTextSetsTheWidthAndTheButtonsAreCentred) {
  const String text = "Centralenheten svarar inte, kontrollera kabeln och strömmen innan du försöker igen.";
  int clientWidth = 0, labelWidth = 0, left1 = 0, right2 = 0;
  Show(text, 1, 2, 0, [&] {
    clientWidth = box->ClientWidth();
    labelWidth = box->MessageLabel->Width();
    left1 = box->Button1->Left();
    right2 = box->Button2->Left() + box->Button2->Width();
    box->Button1->Click();
  });
  ASSERT_GT(labelWidth, 300);
  EXPECT_EQ(clientWidth, labelWidth + 72);
  EXPECT_EQ(left1, (clientWidth - 155) / 2);
  EXPECT_LE(std::abs(left1 - (clientWidth - right2)), 1) << "as much room left of the buttons as right";
}

TEST_F(MessageBoxTest, TheBoxIsCentredOnItsOwnerAtEveryShowing) {
  for (const String& text : {String("Kort"), String("En betydligt längre text som gör rutan mycket bredare än förut.")}) {
    TRect bounds;
    Show(text, 2, 0, 0, [&] {
      bounds = box->BoundsRect();
      EXPECT_TRUE(WidgetOf(box)->isModal());
      box->Button1->Click();
    });
    ExpectCentredOnOwner(bounds, text);
  }
}

TEST_F(MessageBoxTest, SmallBoxKeepsTheMinimumSize) {
  Show("A", 0, 0, 0, [&] {
    EXPECT_GE(box->Width(), 150);
    EXPECT_GE(box->Height(), 120);
    box->Button1->Click();
  });
}

// The string table's texts break lines with "\r\n" as well as "\n".
TEST_F(MessageBoxTest, BothLineBreaksMakeLines) {
  box->SetMessageText("Centralenheten måste uppdateras \r\noch delegatenheterna");
  const int crlf = box->MessageLabel->Height(), crlfWidth = box->MessageLabel->Width();
  box->SetMessageText("Centralenheten måste uppdateras \noch delegatenheterna");
  EXPECT_EQ(crlf, box->MessageLabel->Height());
  EXPECT_EQ(crlfWidth, box->MessageLabel->Width()) << "the carriage return takes no room";
  EXPECT_EQ(crlf, 24);
}

// Every button of every set, pressed with a real mouse click.
TEST_F(MessageBoxTest, EachButtonAnswersItsModalResult) {
  struct Row {
    int set, button;
    int result;
    const char* caption;
  };
  const Row rows[] = {
      {0, 0, mrOk, "OK"},    {1, 0, mrOk, "OK"},  {1, 1, mrCancel, "Avbryt"}, {2, 0, mrYes, "&Ja"},
      {2, 1, mrNo, "&Nej"}, {3, 0, mrYes, "&Ja"}, {3, 1, mrNo, "&Nej"},        {3, 2, mrCancel, "Avbryt"},
  };
  for (const Row& row : rows) {
    String caption;
    int r = Show("Fråga", 4, row.set, 0, [&] {
      caption = Buttons(row.button)->Caption();
      Click(Buttons(row.button));
    });
    EXPECT_EQ(r, row.result) << "set " << row.set << " button " << row.button;
    EXPECT_EQ(caption, row.caption) << "set " << row.set << " button " << row.button;
    EXPECT_FALSE(box->Visible());
  }
}

// Escape is the cancel button's press in sets 1 and 3 and nothing in 0 and 2;
// the window system's close request likewise.
TEST_F(MessageBoxTest, EscapeAndCloseRequestCancelOnlyWhereTheSetHasCancel) {
  struct Row {
    int set;
    bool cancels;
  };
  for (const Row row : {Row{0, false}, Row{1, true}, Row{2, false}, Row{3, true}}) {
    bool stayedOpen = false;
    int r = Show("Fråga", 4, row.set, 0, [&] {
      PressKey(box, Qt::Key_Escape);
      Pump();
      stayedOpen = box->ModalResult() == mrNone;
      if (stayedOpen) box->Button1->Click();
    });
    EXPECT_EQ(stayedOpen, !row.cancels) << "set " << row.set;
    EXPECT_EQ(r, row.cancels ? mrCancel : box->Button1->ModalResult()) << "set " << row.set;

    r = Show("Fråga", 4, row.set, 0, [&] {
      WidgetOf(box)->close();
      Pump();
      stayedOpen = box->ModalResult() == mrNone;
      if (stayedOpen) box->Button1->Click();
    });
    EXPECT_EQ(stayedOpen, !row.cancels) << "close request, set " << row.set;
    EXPECT_EQ(r, row.cancels ? mrCancel : box->Button1->ModalResult()) << "close request, set " << row.set;
  }
}

// A question is answered from the keyboard by its letters, with Alt or
// without (the focus is on a button, which takes no typed text), whichever
// button has the focus; a letter no button of the set carries does nothing.
TEST_F(MessageBoxTest, YesAndNoAnswerTheirLetters) {
  struct Row {
    int set, def;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result;  // mrNone: the box stays open
  };
  const Row rows[] = {
      {2, 1, Qt::Key_J, Qt::AltModifier, mrYes}, {2, 0, Qt::Key_N, Qt::AltModifier, mrNo},
      {2, 1, Qt::Key_J, Qt::NoModifier, mrYes},  {2, 0, Qt::Key_N, Qt::NoModifier, mrNo},
      {3, 2, Qt::Key_J, Qt::AltModifier, mrYes}, {3, 0, Qt::Key_N, Qt::NoModifier, mrNo},
      {0, 0, Qt::Key_J, Qt::AltModifier, mrNone}, {1, 1, Qt::Key_N, Qt::NoModifier, mrNone},
  };
  for (const Row& row : rows) {
    int during = mrNone;
    int r = Show("Fråga", 4, row.set, row.def, [&] {
      QTest::keyClick(WidgetOf(box->ActiveControl()), row.key, row.modifiers);
      Pump();
      during = box->ModalResult();
      if (during == mrNone) box->Button1->Click();
    });
    EXPECT_EQ(during, row.result) << "set " << row.set << " key " << static_cast<char>(row.key) << " alt "
                                  << row.modifiers.testFlag(Qt::AltModifier);
    if (row.result != mrNone) {
      EXPECT_EQ(r, row.result) << "set " << row.set;
    }
  }
}

// The default button takes the focus, and Enter presses the focused button.
TEST_F(MessageBoxTest, DefaultButtonHasTheFocusAndEnterPressesIt) {
  struct Row {
    int set, def, focused;  // focused: index of the button with the focus
    int result;
  };
  const Row rows[] = {
      {0, 0, 0, mrOk},  {1, 0, 0, mrOk},  {1, 1, 1, mrCancel}, {2, 0, 0, mrYes},
      {2, 1, 1, mrNo},  {3, 0, 0, mrYes}, {3, 1, 1, mrNo},     {3, 2, 2, mrCancel},
  };
  for (const Row& row : rows) {
    TWinControl* active = nullptr;
    QWidget* focusWidget = nullptr;
    std::vector<bool> drawnAsDefault;
    int r = Show("Fråga", 4, row.set, row.def, [&] {
      active = box->ActiveControl();
      focusWidget = QApplication::focusWidget();
      for (int i = 0; i < 3; ++i) drawnAsDefault.push_back(static_cast<QPushButton*>(WidgetOf(Buttons(i)))->isDefault());
      PressKey(box, Qt::Key_Return);
    });
    // The button that Enter presses is drawn as the default one, and only it.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(drawnAsDefault.at(static_cast<size_t>(i)), i == row.focused)
          << "set " << row.set << " default " << row.def << " button " << i;
    EXPECT_EQ(active, Buttons(row.focused)) << "set " << row.set << " default " << row.def;
    EXPECT_EQ(focusWidget, WidgetOf(Buttons(row.focused))) << "set " << row.set << " default " << row.def;
    EXPECT_EQ(r, row.result) << "set " << row.set << " default " << row.def;
  }
}

// A set chosen after the default button gives the focus by the table: a
// default that the set lacks falls back to the first button.
TEST_F(MessageBoxTest, SetButtonsFocusesTheRememberedDefaultOrTheFirst) {
  box->SetButtons(3);
  box->SetDefaultButton(2);
  EXPECT_EQ(box->ActiveControl(), box->Button3);
  box->SetButtons(1);
  EXPECT_EQ(box->ActiveControl(), box->Button1);
  box->SetDefaultButton(1);
  box->SetButtons(2);
  EXPECT_EQ(box->ActiveControl(), box->Button2);
  box->SetButtons(0);
  EXPECT_EQ(box->ActiveControl(), box->Button1);
  // A default button that is hidden leaves no control with the focus.
  box->SetDefaultButton(2);
  EXPECT_EQ(box->ActiveControl(), nullptr);
}

TEST_F(MessageBoxTest, IconKindsShowTheirImage) {
  const std::vector<TImage*> byKind = {box->WarningImage,     box->WarningImage, box->InformationImage,
                                       box->InformationImage, box->QuestionImage, box->StopImage,
                                       box->StopImage,        box->StopImage};
  for (int kind = 0; kind < 8; ++kind) {
    box->SetIcon(kind);
    EXPECT_EQ(ShownImage(), byKind[kind]) << kind;
  }
}

// Values out of range leave the box as it was; what a caller does not set
// comes from the previous showing.
TEST_F(MessageBoxTest, OutOfRangeValuesChangeNothingAndStateCarriesOver) {
  Show("Fråga", 4, 3, 1, [&] { box->Button3->Click(); });
  for (int icon : {-1, 8, 255, 256}) {
    box->SetIcon(icon);
    EXPECT_EQ(ShownImage(), box->QuestionImage) << icon;
  }
  for (int set : {-1, 4, 259}) {
    box->SetButtons(set);
    EXPECT_TRUE(box->Button3->Visible()) << set;
    EXPECT_EQ(box->Button1->Caption(), "&Ja") << set;
  }
  for (int def : {-1, 3, 256}) {
    box->SetDefaultButton(def);
    EXPECT_EQ(box->ActiveControl(), box->Button2) << def;
  }
  // A showing with nothing valid but the text keeps icon, set and default.
  TImage* shown = nullptr;
  int r = Show("Igen?", 9, 7, 5, [&] {
    shown = ShownImage();
    EXPECT_TRUE(box->Button3->Visible());
    PressKey(box, Qt::Key_Return);
  });
  EXPECT_EQ(shown, box->QuestionImage);
  EXPECT_EQ(r, mrNo) << "Button2 stays the default";
}

// Each icon with each button set, as the operator sees it: the icon drawn
// without its key colour, the buttons with their captions.
TEST_F(MessageBoxTest, GrabbedBoxesShowIconAndButtons) {
  struct Row {
    int icon, set;
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {1, 0, "warning_ok", "Konferensen måste avslutas först!"},
      {2, 1, "information_okcancel", "Röstningen är klar.\nSkriv ut resultatet?"},
      {4, 2, "question_yesno", "Avsluta Vorlan Control?"},
      {5, 3, "stop_yesnocancel", "Kan inte använda vald serieport!\nVälj en annan port i inställningarna."},
  };
  for (const Row& row : rows) {
    QImage img;
    Show(row.text, row.icon, row.set, 0, [&] {
      img = Grab(box);
      box->Button1->Click();
    });
    testsupport::SaveGrab(img, String("console_msgbox_") + row.name);
    ASSERT_FALSE(img.isNull());
    const TColor face = PixelAt(img, 2, 2);
    bool keyShown = false, iconDrawn = false;
    for (int y = 12; y < 52; ++y)
      for (int x = 12; x < 52; ++x) {
        TColor c = PixelAt(img, x, y);
        if (c == RGB(255, 0, 255)) keyShown = true;
        if (c != face) iconDrawn = true;
      }
    EXPECT_FALSE(keyShown) << row.name << ": the icon's key colour is transparent";
    EXPECT_TRUE(iconDrawn) << row.name;
    EXPECT_EQ(PixelAt(img, 12, 51), face) << row.name << ": the key colour corner shows the face";
  }
}

// A path as deep as an operator's may be, 200 characters and more, with no
// space where a line could break.
String MessagePath() {
  return "/home/operator-konferenssalen/.local/share/Vorlan/VNDB/Kommunfullmaktige_2026_varsessionen/"
         "Arkiv/Tidigare_moten/Budgetmote_oktober/Kopior_fran_sekreteraren/DB_Standard/Restore.ready/"
         "Delegater_och_platser/Delegate.db";
}

// A text of the table with every conversion filled: each %s the long path.
String FilledMessage(const String& text, const String& path) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0123456789.", text[j])) ++j;
    if (j == text.size()) {
      out += text.substr(i);
      break;
    }
    switch (text[j]) {
      case '%': out += '%'; break;
      case 's': out += path; break;
      case 'd': case 'i': case 'u': out += "1048575"; break;
      case 'f': out += "2.00"; break;
      case 'p': out += "0x55d0c0ffee00"; break;
      default: out += text.substr(i, j + 1 - i); break;
    }
    i = j;
  }
  return out;
}

// Every text of the string table, each %s a long path, as the message box
// lays it out: the box stays within a screen 1024 wide (and within this
// one), and every line of the text lies inside the label, above the
// buttons. The start's messages about the databases are shown as the
// operator meets them, the rest laid out as a showing lays them out.
TEST_F(MessageBoxTest, EveryTextWithALongPathFitsAScreen1024Wide) {
  const String path = MessagePath();
  ASSERT_GE(path.size(), 200u);
  const TRect screen = Screen->WorkAreaRect();
  const int widthLimit = std::min(1024, screen.Width());
  const std::set<int> shown = {15207, 15208, 15209, 15108, 15250, 15252};
  TBitmap scratch(1, 1);
  std::vector<std::string> faults;
  int texts = 0;
  for (const auto& [file, content] : resources::StringTableFiles())
    for (const auto& [id, table] : strings::ParseTable(String(content), String(file))) {
      const String text = FilledMessage(table, path);
      int outerWidth = 0, outerHeight = 0, clientWidth = 0, buttonTop = 0;
      TRect label;
      const auto measure = [&] {
        outerWidth = box->Width();
        outerHeight = box->Height();
        clientWidth = box->ClientWidth();
        buttonTop = box->Button1->Top();
        label = box->MessageLabel->BoundsRect();
      };
      if (shown.count(id)) {
        Show(text, 5, 0, 0, [&] {
          measure();
          box->Button1->Click();
        });
      } else {
        box->SetMessageText(text);
        measure();
      }
      ++texts;
      TCanvas* c = scratch.Canvas();
      c->SetFont(*box->MessageLabel->Font());
      TRect lines = Rect(0, 0, label.Width(), 0);
      c->DrawText(text, lines, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
      std::string fault;
      if (outerWidth > widthLimit) fault += " box " + std::to_string(outerWidth) + " px wide";
      if (outerHeight > screen.Height()) fault += " box " + std::to_string(outerHeight) + " px high";
      if (lines.Width() > label.Width()) fault += " a line of " + std::to_string(lines.Width()) + " px";
      if (lines.Height() > label.Height()) fault += " text cut at the bottom";
      if (label.Right > clientWidth) fault += " label past the right edge";
      if (label.Bottom > buttonTop) fault += " label over the buttons";
      if (!fault.empty()) faults.push_back(std::to_string(id) + ":" + fault);
    }
  EXPECT_GT(texts, 1000);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << all;
}

// Under a window manager's title bar: a notice of one short word, the
// narrowest box, still shows the program's title whole.
TEST_F(MessageBoxTest, TheTitleShowsWholeOnScreen) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QImage title = windowmanager::WholeTitleText("Vorlan Control");
  ASSERT_FALSE(title.isNull()) << "no title text to compare with";
  QImage bar;
  int left1 = 0, clientWidth = 0;
  Show("Klart", 2, 0, 0, [&] {
    bar = windowmanager::TitleBarShowing(WidgetOf(box), title);
    left1 = box->Button1->Left();
    clientWidth = box->ClientWidth();
    box->Button1->Click();
  });
  testsupport::SaveGrab(bar, "console_messagebox_title");
  EXPECT_TRUE(windowmanager::ShowsText(bar, title));
  EXPECT_EQ(left1, (clientWidth - 75) / 2) << "the button centred in the wider box";
}

// Under a window manager, frame and all: the start's long messages about a
// database folder stand whole on the screen, no wider than 1024 pixels.
TEST_F(MessageBoxTest, TheStartsLongMessagesFitTheScreenOnScreen) {
  if (const std::string why = windowmanager::Missing(); !why.empty()) GTEST_SKIP() << why;
  windowmanager::Scoped wm;
  ASSERT_TRUE(wm.Ok()) << "no window manager on the display";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (int id : {15209, 15207}) {
    QRect frame;
    QImage seen;
    Show(FilledMessage(LoadStr(id), MessagePath()), 5, 0, 0, [&] {
      frame = windowmanager::SettledFrame(WidgetOf(box));
      seen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      box->Button1->Click();
    });
    testsupport::SaveGrab(seen, "console_messagebox_" + std::to_string(id));
    ASSERT_TRUE(frame.isValid()) << id;
    EXPECT_LE(frame.width(), std::min(1024, screen.width())) << id;
    EXPECT_TRUE(screen.contains(frame)) << id << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
  }
}

}  // namespace
