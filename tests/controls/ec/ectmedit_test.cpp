/*
 * Types texts into a time edit and checks the value read back, the text rewritten from it and the
 * errors for unreadable input. Reading the time is what parses the typed text and normalises it,
 * so the tests read first and compare the text after. One group uses clock times, another
 * durations of any length, and the last ones move the focus or click to see how a bad text holds
 * the user in the field.
 */
#include "controls/ec/ectmedit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecintl.h"
#include "tests/platform/winharness.h"

using namespace winharness;

namespace {

// A Swedish 24-hour clock; the settings are given back after.
class EcTimeEdit : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // The settings are global, so they are saved before the first change. EcIntlSup is reset after
    // the changes and before the edit is created, and again once the saved settings are back.
    saved_ = FormatSettings;
    LoadFormatSettings("sv_SE");
    FormatSettings.TimeAMString.clear();
    FormatSettings.TimePMString.clear();
    EcIntlSup->ResetInternationalInfo();
    edit = Place<TEcTimeEdit>(form, form, 10, 10, 120, 24);
    other = Place<TEcEdit>(form, form, 10, 50, 120, 24);
  }
  void TearDown() override {
    FormTest::TearDown();
    FormatSettings = saved_;
    EcIntlSup->ResetInternationalInfo();
  }
  // A time is a fraction of a day, so 09:30 is 34200 / 86400, which has no exact binary form;
  // rounding avoids losing a second to truncation.
  int Seconds() const { return static_cast<int>(std::lround(edit->GetTime() * 86400)); }
  TFormatSettings saved_;
  TEcTimeEdit* edit = nullptr;
  TEcEdit* other = nullptr;
};

TEST_F(EcTimeEdit, ClockTextsParseAndNormalise) {
  struct Case {
    const char* typed;
    const char* text;  // nullptr: the conversion error
    int seconds;
  } cases[] = {
      {"9 30", "09:30", 9 * 3600 + 30 * 60},
      {"9:30", "09:30", 9 * 3600 + 30 * 60},
      {"9.30pm", "21:30", 21 * 3600 + 30 * 60},
      {"23", "23:00", 23 * 3600},
      {"930", nullptr, 0},
      {"25:00", nullptr, 0},
      {"9:60", nullptr, 0},
      {"99999999999999999999", nullptr, 0},  // too long for any number: the same error
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Noon goes in first, so a value left from the case before cannot pass for the parsed one;
    // this matters most for the empty text, which must give 0.
    edit->SetTime(0.5);
    edit->SetText(c.typed);
    if (!c.text) {
      try {
        edit->GetTime();
        ADD_FAILURE() << "no error";
      } catch (const EEcException& e) {
        EXPECT_EQ(e.Message(), GetEcMessage(30331) + " \"" + c.typed + "\"");
      }
      EXPECT_EQ(edit->Text(), c.typed);  // text kept
      continue;
    }
    EXPECT_EQ(Seconds(), c.seconds);
    EXPECT_EQ(edit->Text(), c.text);
  }
  edit->SetText(":");
  // A lone colon stands for the present time. The clock is read just before the edit reads it,
  // hence the tolerance of two seconds; the text has five characters, hours and minutes.
  double before = Now();
  double t = edit->GetTime();
  double nowOfDay = before - std::floor(before);
  EXPECT_NEAR(t, nowOfDay, 2.0 / 86400);
  EXPECT_EQ(edit->Text().size(), 5u);
  // A negative value means no time and shows as an empty text.
  edit->SetTime(-1);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(EcTimeEdit, TwelveHourClock) {
  FormatSettings.ShortTimeFormat = "h:nn AM/PM";
  struct Case {
    const char* typed;
    bool pm;
    int hour;
  } cases[] = {{"12 am", false, 0}, {"12 pm", false, 12}, {"7", false, 7}, {"7", true, 19}, {"7 a", true, 7}};
  for (const Case& c : cases) {
    // The default decides for a text without a marker: "7" becomes 19, while "7 a" stays 7.
    edit->DefaultToPM = c.pm;
    edit->SetText(c.typed);
    EXPECT_EQ(Seconds(), c.hour * 3600) << c.typed;
  }
}

TEST_F(EcTimeEdit, Durations) {
  edit->SetTimeMode(tmDuration);
  // A bare number counts in the primary field, so "90" is 5400 seconds. After a number marked as
  // hours the next one is minutes: "2 hours 15" is 7200 + 900 = 8100. "1:30" reads as hours and
  // minutes.
  edit->PrimaryField = tfMinutes;
  struct Case {
    const char* typed;
    int seconds;
  } cases[] = {{"90", 90 * 60},           {"1h 5", 3600 + 5 * 60}, {"2 m 3 s", 123},
               {"2 hours 15", 8100},      {"1:30", 5400}};
  for (const Case& c : cases) {
    edit->SetText(c.typed);
    EXPECT_EQ(Seconds(), c.seconds) << c.typed;
  }
  // A number too long for a field reads as no time.
  edit->SetText("99999999999");
  // Unlike a clock time, which raises the conversion error for such a text, a duration turns
  // negative and the text is emptied.
  EXPECT_LT(Seconds(), 0);
  EXPECT_EQ(edit->Text(), "");
  edit->SetAsMinutes(135);
  EXPECT_EQ(edit->Text(), "2:15:0");
  struct Format {
    TEcDurationDisplay display;
    const char* text;
  } formats[] = {{ddHM, "2:15"}, {ddMS, "135:0"}, {ddHHH, "2"}, {ddMMM, "135"}, {ddSSS, "8100"}};
  // The first field shown takes in the larger ones: 135 minutes are 2:15 or 135:0. ddHHH shows
  // just "2", yet the next format still gives 135, so changing the display does not cut the value
  // down to what was shown.
  for (const Format& f : formats) {
    edit->SetDurationDisplay(f.display);
    EXPECT_EQ(edit->Text(), f.text);
  }
  edit->SetDurationDisplay(ddHMS);
  edit->SetShowUnits(true);
  EXPECT_EQ(edit->Text(), "2 H 15 M 0 S");
  EXPECT_EQ(edit->AsHours(), 2);
  EXPECT_EQ(edit->AsSeconds(), 8100);
  // 49 hours is more than two days and must not wrap at 24.
  edit->SetAsHours(49);
  EXPECT_EQ(edit->AsHours(), 49);
}

TEST_F(EcTimeEdit, LeavingWithBadTextKeepsTheFocusAndReportsTheError) {
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  edit->SetText("25:00");
  // Leaving the field triggers the check; once the messages are pumped the edit has the focus
  // again and the error has been reported once.
  other->SetFocus();
  Pump();
  EXPECT_TRUE(edit->Focused());
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], GetEcMessage(30331) + " \"25:00\"");
  edit->SetText("7 15");
  other->SetFocus();
  Pump();
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(edit->Text(), "07:15");
  EXPECT_EQ(exceptions.size(), 1u);
}

}  // namespace

namespace {

// The time-prompt dialog's case: the operator types a bad time and clicks
// the dialog's button.
TEST_F(EcTimeEdit, AClickThatLeavesABadTimeIsSwallowed) {
  auto* ok = Place<TButton>(form, form, 200, 10, 80, 26);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  ShowAndWait(form);
  edit->SetFocus();
  Pump();
  edit->SetText("25:00");
  Click(ok);
  Pump();
  EXPECT_TRUE(edit->Focused());
  // The click takes the focus from the edit, the bad time sends it back, and the button's handler
  // must not run.
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], GetEcMessage(30331) + " \"25:00\"");

  // The next click, with a good time, goes through; so does one on a form
  // where nothing was refused.
  edit->SetText("8");
  Click(ok);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(edit->Text(), "08:00");
  Click(ok);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
