/*
 * Drives the date edit with typed text, keys and the drop-down calendar, mostly through two
 * helpers: Read sets the text and returns the parsed date, and Error returns the message of the
 * exception that a refused text raises. The fixture puts English names and a day-first format into
 * the global FormatSettings before it creates the edit, and brings back the old settings
 * afterwards. Tests that lean on the current date work out their expectations from the clock,
 * while one table of cases runs on set days.
 */
#include "controls/ec/ecedcal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/systemclock.h"
#include "platform/runtime/formfile.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

TDateTime D(int Y, int M, int Day) { return EncodeDateTime(Y, M, Day, 0, 0, 0, 0); }
TDateTime Today() { return std::floor(Now()); }
int ThisYear() { return DecodeDateTime(Now()).year; }
int ThisMonth() { return DecodeDateTime(Now()).month; }

class DateEdit : public TEcDateEdit {
public:
  using TEcDateEdit::TEcDateEdit;
  // KeyPress may change the key it is handed, so the returned value tells whether the edit used
  // it: 0 means it was taken and no character is left to type.
  char32_t Press(char32_t Key) {
    KeyPress(Key);
    return Key;
  }
};

// English names and a day-first short date, as the parser's examples have them.
class EcDateEdit : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Kept before the first change, since FormatSettings is global and would carry over into later
    // tests.
    saved_ = FormatSettings;
    const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    const char* days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
      FormatSettings.ShortMonthNames[i] = months[i];
      FormatSettings.LongMonthNames[i] = longMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
      FormatSettings.LongDayNames[i] = days[i];
      FormatSettings.ShortDayNames[i] = String(days[i]).substr(0, 3);
    }
    FormatSettings.ShortDateFormat = "d/m/yyyy";
    FormatSettings.DateSeparator = U'/';
    // Comes after the settings are in place, and again after they are restored, so that the
    // library follows the change both times.
    EcIntlSup->ResetInternationalInfo();
    edit = Place<DateEdit>(form, form, 10, 10, 120, 24);
  }
  // The base teardown runs while the English settings are still in force; only then are the old
  // ones put back.
  void TearDown() override {
    FormTest::TearDown();
    FormatSettings = saved_;
    EcIntlSup->ResetInternationalInfo();
  }
  TDateTime Read(const char* Text) {
    edit->SetText(Text);
    return edit->GetDate();
  }
  // Only the library's own exceptions are turned into text; others escape and fail the test. A
  // text that parses gives "no error", which none of the expected messages equals.
  String Error(const char* Text) {
    try {
      Read(Text);
    } catch (const EEcException& e) {
      return e.Message();
    }
    return "no error";
  }
  TFormatSettings saved_;
  DateEdit* edit = nullptr;
};

TEST_F(EcDateEdit, FieldsAreReadInTheOrderOfTheDateSetting) {
  ASSERT_EQ(edit->DateOrder, 1);  // from the day-first short date
  // A missing year is filled in from the clock, but a missing month is an error here, as "5"
  // shows.
  EXPECT_EQ(Read("5.3"), D(ThisYear(), 3, 5));
  EXPECT_EQ(Read("5 MAR 07"), D(2007, 3, 5));
  EXPECT_EQ(Read("5 march 2007"), D(2007, 3, 5));
  EXPECT_EQ(Read("29-2-2024"), D(2024, 2, 29));
  EXPECT_EQ(Error("5"), "Månad måste anges");
  EXPECT_EQ(Error("5 XYZW"), "Ogiltigt månadsnamn \"XYZ\"");
  EXPECT_EQ(Error("32.3"), "Dag måste anges");  // above 31 counts as missing
  EXPECT_EQ(Error("31.4.2026"), "Datumet är inte giltigt \"31.4.2026\"");
  EXPECT_EQ(Error("5.3.20X6"), "Ogiltigt år \"20X6\"");
  // The text keeps what was typed after an error.
  EXPECT_EQ(edit->Text(), "5.3.20X6");
  // A good date is shown again in the short form.
  Read("5 MAR 07");
  EXPECT_EQ(edit->GetDate(), D(2007, 3, 5));
  edit->DateOrder = 2;
  EXPECT_EQ(Read("2026 12 13"), D(2026, 12, 13));
}

TEST_F(EcDateEdit, AMonthAbove12IsOfferedToTheNextField) {
  // 13 cannot be a month, so it becomes the day and 2020 the year. The month left empty takes the
  // current one, until rfMonth makes that an error.
  edit->DateOrder = 0;  // month, day, year
  edit->RequiredFields = {rfDay};
  EXPECT_EQ(Read("13 2020"), D(2020, ThisMonth(), 13));
  edit->RequiredFields = {rfMonth, rfDay};
  EXPECT_EQ(Error("13 2020"), "Månad måste anges");
}

TEST_F(EcDateEdit, EmptyTextAndTheTodayString) {
  edit->RequiredFields = {};
  // With nothing required, empty text means today; once a field is required, it means no date, 0.
  EXPECT_EQ(Read(""), Today());
  edit->RequiredFields = {rfDay};
  edit->SetDate(D(2026, 1, 2));
  EXPECT_EQ(Read(""), 0);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(edit->TodayString, "/");
  EXPECT_EQ(Read("/"), Today());
}

TEST_F(EcDateEdit, TwoDigitYearsFollowTheEpoch) {
  // Epoch 1950 covers 1950 to 2049, so 49 falls in 2049 and 50 in 1950.
  edit->SetEpoch(1950);
  EXPECT_EQ(Read("1.1.49"), D(2049, 1, 1));
  EXPECT_EQ(Read("1.1.50"), D(1950, 1, 1));
  edit->SetEpoch(1234);  // refused: the epoch stays
  EXPECT_EQ(edit->Epoch(), 1950);
  edit->SetEpoch(0);
  // Epoch 0 uses the current century: 2026 / 100 * 100 is 2000, plus 49 gives 2049.
  EXPECT_EQ(Read("1.1.49"), D(ThisYear() / 100 * 100 + 49, 1, 1));
}

TEST_F(EcDateEdit, KeywordsGiveDatesAroundToday) {
  const TUtDate today = CurrentDate();
  int d, m, y;
  UtDateToDMY(today, d, m, y);
  const TDateTime first = D(y, m, 1), last = D(y, m, DaysInMonth(m, y, 0));
  // DayOfWeek on a TDateTime counts Sunday as 1; one less makes it an index into LongDayNames.
  auto weekday = [](TDateTime t) { return DayOfWeek(t) - 1; };  // 0 Sunday
  EXPECT_EQ(Read("tomorrow"), Today() + 1);
  EXPECT_EQ(Read("Yesterday"), Today() - 1);
  EXPECT_EQ(Read("EOM"), last);
  EXPECT_EQ(Read("begin"), first);
  EXPECT_EQ(Read("next"), Today() + 7);
  // A day name alone: the next such day, a week on for today's own.
  const TDateTime friday = Read("friday");
  EXPECT_EQ(weekday(friday), 5);
  EXPECT_GT(friday, Today());
  EXPECT_LE(friday, Today() + 7);
  EXPECT_EQ(Read(FormatSettings.LongDayNames[weekday(Today())].c_str()), Today() + 7);
  const TDateTime lastMon = Read("last mon");
  EXPECT_EQ(weekday(lastMon), 1);
  EXPECT_LT(lastMon, Today());
  EXPECT_GE(lastMon, Today() - 7);
  const TDateTime secondTuesday = Read("second tuesday");
  EXPECT_EQ(weekday(secondTuesday), 2);
  // The first Tuesday falls on day 1 to 7, so the second is on 8 to 14, whatever weekday the month
  // starts on.
  EXPECT_GE(secondTuesday, first + 7);
  EXPECT_LT(secondTuesday, first + 14);
  const TDateTime finalFriday = Read("final fri");
  EXPECT_EQ(weekday(finalFriday), 5);
  // The last seven days hold each weekday once, so the match must lie after last - 7.
  EXPECT_GT(finalFriday, last - 7);
  EXPECT_LE(finalFriday, last);
}

// On set days, so that month, leap and year ends are met whatever the day
// the tests run (and the test holds over midnight).
TEST_F(EcDateEdit, KeywordsAndTheTodayStringOnSetDays) {
  struct Case {
    TDateTime today;
    const char* text;
    TDateTime date;
  };
  // One minute before midnight, and the next one second after it, so a time of day left in a
  // result would break the comparison with a whole date.
  const TDateTime leapDay = EncodeDateTime(2024, 2, 29, 23, 59, 0, 0);  // a Thursday
  const TDateTime newYearsEve = EncodeDateTime(2026, 12, 31, 0, 0, 1, 0);  // a Thursday
  const Case cases[] = {
      {leapDay, "tomorrow", D(2024, 3, 1)},        {leapDay, "yesterday", D(2024, 2, 28)},
      {leapDay, "EOM", D(2024, 2, 29)},            {leapDay, "begin", D(2024, 2, 1)},
      {leapDay, "next", D(2024, 3, 7)},            {leapDay, "friday", D(2024, 3, 1)},
      {leapDay, "thursday", D(2024, 3, 7)},        {leapDay, "last mon", D(2024, 2, 26)},
      {leapDay, "second tuesday", D(2024, 2, 13)}, {leapDay, "final fri", D(2024, 2, 23)},
      {leapDay, "/", D(2024, 2, 29)},              {leapDay, "5.3", D(2024, 3, 5)},
      {newYearsEve, "tomorrow", D(2027, 1, 1)},    {newYearsEve, "next", D(2027, 1, 7)},
      {newYearsEve, "EOM", D(2026, 12, 31)},       {newYearsEve, "/", D(2026, 12, 31)},
  };
  for (const Case& c : cases) {
    // Lives for one pass, so each case sets its own day.
    TSystemTestClock clock(c.today);
    EXPECT_EQ(Read(c.text), c.date) << c.text << " on " << FormatDateTime("yyyy-mm-dd", c.today);
  }
}

TEST_F(EcDateEdit, PlusAndMinusStepOverMonthAndYearEnds) {
  edit->SetDate(D(2026, 12, 31));
  EXPECT_EQ(edit->Press(U'+'), 0u);
  EXPECT_EQ(edit->GetDate(), D(2027, 1, 1));
  edit->SetDate(D(2024, 3, 1));
  edit->Press(U'-');
  EXPECT_EQ(edit->GetDate(), D(2024, 2, 29));
  edit->AllowIncDec = false;
  EXPECT_EQ(edit->Press(U'-'), U'-');
}

TEST_F(EcDateEdit, TheCalendarDropsDownChoosesAndTabMovesOn) {
  auto* next = Place<TEdit>(form, form, 10, 60, 120, 24);
  // Fixes where Tab has to land: on the second edit, right after this one.
  edit->SetTabOrder(0);
  next->SetTabOrder(1);
  ShowAndWait(form);
  edit->SetFocus();
  edit->SetDate(D(2026, 12, 13));
  Click(edit->Button());
  Pump();
  TEcCalendar* cal = edit->Calendar();
  ASSERT_TRUE(cal->Visible());
  EXPECT_EQ(cal->Date(), D(2026, 12, 13));
  EXPECT_TRUE(edit->PopupActive());
  // Below the edit, its left edge three pixels further left.
  const TPoint under = edit->ClientToScreen(Point(-3, edit->Height() - 4));
  EXPECT_EQ(cal->BoundsRect().Left, under.X);
  EXPECT_EQ(cal->BoundsRect().Top, under.Y);
  testsupport::SaveGrab(Grab(cal), "ecedcal_dropdown");
  // Browsing keeps it open and the edit follows; Enter chooses and closes.
  Key(cal, Qt::Key_Right);
  EXPECT_TRUE(cal->Visible());
  EXPECT_EQ(edit->DateValue(), D(2026, 12, 14));
  Key(cal, Qt::Key_Return);
  Pump();
  EXPECT_FALSE(cal->Visible());
  EXPECT_EQ(edit->GetDate(), D(2026, 12, 14));
  EXPECT_TRUE(edit->Focused());
  // Tab closes it and the focus goes on past the edit.
  QTest::keyClick(WidgetOf(edit), Qt::Key_Down, Qt::AltModifier);
  Pump();
  // Alt+Down has opened it again; the Tab check below means nothing with the calendar closed.
  ASSERT_TRUE(cal->Visible());
  Key(cal, Qt::Key_Tab);
  Pump(6);
  EXPECT_FALSE(cal->Visible());
  EXPECT_TRUE(next->Focused());
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(EcDateEdit, ReadFromItsDescription) {
  // The reader finds TEcDateEdit by its class name, so the library has to be registered first.
  RegisterEcLibrary();
  ReadComponentText("object F: TForm\n"
                    "  object Born: TEcDateEdit\n"
                    "    Left = 10\n    Top = 40\n    Width = 120\n    Height = 21\n"
                    "    Epoch = 1950\n    ForceCentury = True\n    RequiredFields = [rfYear, rfMonth, rfDay]\n"
                    "    TodayString = '*'\n    PopupWeekStarts = dtMonday\n    PopupWidth = 230\n"
                    "    PopupColors.ColorScheme = cscalOcean\n"
                    "  end\n"
                    "end\n",
                    "born.form", form);
  auto* born = dynamic_cast<TEcDateEdit*>(form->FindComponent("Born"));
  ASSERT_NE(born, nullptr);
  EXPECT_EQ(born->Epoch(), 1950);
  EXPECT_TRUE(born->ForceCentury());
  EXPECT_TRUE(born->RequiredFields.Contains(rfYear));
  EXPECT_EQ(born->TodayString, "*");
  EXPECT_EQ(born->PopupWeekStarts(), dtMonday);
  EXPECT_EQ(born->PopupWidth(), 230);
  EXPECT_EQ(born->PopupColors()->GetColor(TEcCalColors::Days), clAqua);
  // The epoch from the description puts 49 in 2049, the day-first order makes 1.2 the first of
  // February, and the text is shown with the full year.
  born->SetText("1.2.49");
  EXPECT_EQ(born->GetDate(), D(2049, 2, 1));
  EXPECT_NE(born->Text().find("2049"), String::npos);
}

}  // namespace
