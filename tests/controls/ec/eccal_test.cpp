/*
 * Tests the month calendar: how dates map to cells, and how keys, clicks, buttons and the month
 * menu move the date. Cells are counted by a position from 1 that runs through the weeks shown,
 * with the neighbouring months' days filling the places before and after the month. The fixture
 * records every change notice together with the browsing flag at that moment, which separates
 * leafing through months from choosing a day. Setting the date from code adds nothing to that
 * record, so the tests can do it freely between moves.
 */
#include "controls/ec/eccal.h"

#include <gtest/gtest.h>

#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/menus.h"
#include "tests/platform/winharness.h"
#include "tests/support/grab.h"

using namespace winharness;

namespace {

// Midnight of the given day, so results can be compared exactly with no time part in the way.
TDateTime D(int Y, int M, int Day) { return EncodeDateTime(Y, M, Day, 0, 0, 0, 0); }

// Opens the protected key methods, so that keys can be sent without a window or the focus.
class Calendar : public TEcCalendar {
public:
  using TEcCalendar::TEcCalendar;
  // Returns Key as KeyDown left it, so a test can see whether the key was kept.
  WORD Down(WORD Key, TShiftState Shift = {}) {
    KeyDown(Key, Shift);
    return Key;
  }
  void Press(char32_t Key) { KeyPress(Key); }
};

class EcCalendar : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    cal = Place<Calendar>(form, form, 10, 10, 200, 140);
    // Browsing has to be read inside the handler, as it is already false again once the move is
    // over.
    cal->OnChange = [this](TObject*, TDateTime d) { changes.push_back({d, cal->Browsing()}); };
  }
  // Turns a position into a row and column and clicks the middle of that cell. Rows 0 and 1 are
  // the title and the day names, so weeks begin at row 2: position 30 gives row 2 + 29 / 7 = 6 and
  // column 29 % 7 = 1.
  void ClickCell(int Position) {
    const TRect r = cal->CellRect(2 + (Position - 1) / 7, (Position - 1) % 7);
    QTest::mouseClick(WidgetOf(cal), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    Pump();
  }
  Calendar* cal = nullptr;
  std::vector<std::pair<TDateTime, bool>> changes;
};

// The last position is the first plus the month's days less one: February 2026 from Monday gives 7
// + 28 - 1 = 34, and the leap February of 2024 from Saturday 6 + 29 - 1 = 34.
TEST_F(EcCalendar, FirstDayPositionFollowsTheWeeksFirstDay) {
  struct Case {
    TDateTime date;
    TEcDayType starts;
    int first, last;
  } cases[] = {
      {D(2026, 2, 14), dtSunday, 1, 28},  // February 2026 starts on a Sunday
      {D(2026, 2, 14), dtMonday, 7, 34},  // ... which is the last column of a Monday week
      {D(2026, 6, 1), dtMonday, 1, 30},   // June 2026 starts on a Monday
      {D(2026, 6, 1), dtSunday, 2, 31},
      {D(2024, 2, 29), dtSaturday, 6, 34},  // a Thursday, five columns after Saturday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.date) + " " + std::to_string(c.starts));
    cal->SetWeekStarts(c.starts);
    cal->SetDate(c.date);
    EXPECT_EQ(cal->FirstDayPosition(), c.first);
    EXPECT_EQ(cal->LastDayPosition(), c.last);
  }
  // February 2026 from Monday: the last days of January, then 1..28, then March.
  cal->SetWeekStarts(dtMonday);
  cal->SetDate(D(2026, 2, 14));
  // The 1st stands at position 7, so six days of January come before it, the 26th to the 31st.
  EXPECT_EQ(cal->DayNumber(1), 26);
  EXPECT_EQ(cal->DayNumber(6), 31);
  EXPECT_EQ(cal->DayNumber(7), 1);
  EXPECT_EQ(cal->DayNumber(34), 28);
  EXPECT_EQ(cal->DayNumber(35), 1);
  // Never a whole blank week before the first day.
  for (int ws = dtSunday; ws <= dtSaturday; ++ws)
    for (int m = 1; m <= 12; ++m) {
      cal->SetWeekStarts(static_cast<TEcDayType>(ws));
      cal->SetDate(D(2027, m, 1));
      EXPECT_GE(cal->FirstDayPosition(), 1);
      EXPECT_LE(cal->FirstDayPosition(), 7);
    }
}

TEST_F(EcCalendar, MonthsAndYearsKeepTheDayWithinTheMonth) {
  cal->SetDate(D(2024, 2, 29));
  cal->IncYear(1);
  // 29 February does not exist in 2025, so the day is drawn back to the last one of the month.
  EXPECT_EQ(cal->Date(), D(2025, 2, 28));
  cal->SetDate(D(2026, 1, 31));
  cal->IncMonth(1);
  EXPECT_EQ(cal->Date(), D(2026, 2, 28));
  cal->SetDate(D(2026, 1, 15));
  cal->IncMonth(-1);
  EXPECT_EQ(cal->Date(), D(2025, 12, 15));
  cal->SetDate(D(2026, 12, 15));
  // Page Down moves a month on, here over the year's end, and hands the key back unchanged.
  EXPECT_EQ(cal->Down(VK_NEXT), VK_NEXT);
  EXPECT_EQ(cal->Date(), D(2027, 1, 15));
  // With Ctrl the same pair of keys moves by a year, here from 2027 to 2026.
  cal->Down(VK_PRIOR, {ssCtrl});
  EXPECT_EQ(cal->Date(), D(2026, 1, 15));
  cal->Down(VK_END);
  EXPECT_EQ(cal->Date(), D(2026, 1, 31));
  cal->Down(VK_HOME, {ssCtrl});
  EXPECT_EQ(cal->Date(), D(2026, 1, 1));
}

TEST_F(EcCalendar, RefusedSaturdaysAreSteppedOverAndTheMoveIsReportedAsBrowsing) {
  // DayOfWeek counts from Sunday as 1, so 7 is Saturday.
  cal->OnGetDateEnabled = [](TObject*, TDateTime d, bool& enabled) { enabled = DayOfWeek(d) != 7; };
  cal->SetDate(D(2026, 2, 1));  // a Sunday
  cal->Down(VK_LEFT);
  EXPECT_EQ(cal->Date(), D(2026, 2, 2));  // Saturday refused, the Monday after tried next
  cal->SetDate(D(2026, 2, 6));            // a Friday
  cal->Down(VK_RIGHT);
  // The search swaps sides around the day it started from: 6 + 1 is the refused Saturday, so 6 -
  // 1, the Thursday, is taken, although the key pointed right.
  EXPECT_EQ(cal->Date(), D(2026, 2, 5));
  // One notice for each key press; the two SetDate calls gave none.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].second);
  EXPECT_FALSE(cal->Browsing());
  // A refused Saturday set directly: the search around the day before tries
  // the Saturday itself, then the Thursday, and takes that.
  cal->SetAsDateTime(D(2026, 2, 7));
  EXPECT_EQ(cal->Date(), D(2026, 2, 5));
  // Nothing at all enabled: the search gives up with the library's message.
  cal->OnGetDateEnabled = [](TObject*, TDateTime, bool& enabled) { enabled = false; };
  // The date must be left as it was when the search fails.
  EXPECT_THROW(cal->IncDay(1), Exception);
  EXPECT_EQ(cal->Date(), D(2026, 2, 5));
}

TEST_F(EcCalendar, ColumnsShareTheWidthAndTheHeaderCanBeLeftOut) {
  ShowAndWait(form);
  ASSERT_EQ(cal->ClientWidth(), 200);
  // Four pixels are kept free on either side, so 192 are shared out: 7 * 27 is 189, and the three
  // left over go to the first three columns.
  const int widths[7] = {28, 28, 28, 27, 27, 27, 27};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(cal->CellRect(2, c).Right - cal->CellRect(2, c).Left, widths[c]) << c;
  EXPECT_EQ(cal->CellRect(2, 0).Left, 4);
  EXPECT_EQ(cal->CellRect(8, 6).Right, 196);
  EXPECT_EQ(cal->CellRect(8, 0).Bottom, 140 - 4);
  // Without the header the title and day name rows become empty rectangles, but the row numbers
  // stay, so weeks still begin at row 2.
  cal->SetDrawHeader(false);
  EXPECT_TRUE(IsRectEmpty(cal->CellRect(0, 0)));
  EXPECT_TRUE(IsRectEmpty(cal->CellRect(1, 0)));
  EXPECT_FALSE(IsRectEmpty(cal->CellRect(2, 0)));
}

TEST_F(EcCalendar, ANeighbouringMonthsDayIsTakenOnlyWhenShown) {
  ShowAndWait(form);
  cal->SetDate(D(2026, 2, 14));  // Sunday start: the last row holds March
  const TDateTime before = cal->Date();
  TEcCalDisplayOptions o = cal->Options();
  cal->SetOptions(o.Exclude(cdoShowInactive));
  // February fills positions 1 to 28, so position 30 is the second day of March. While hidden it
  // must neither move the date nor raise a notice.
  ClickCell(30);  // 2 March
  EXPECT_EQ(cal->Date(), before);
  EXPECT_TRUE(changes.empty());
  cal->SetOptions(o.Include(cdoShowInactive));
  ClickCell(30);
  EXPECT_EQ(cal->Date(), D(2026, 3, 2));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].second);  // another month: browsing
  // The calendar now shows March, so the first position is asked for again; nine places after the
  // 1st is the 10th.
  ClickCell(cal->FirstDayPosition() + 9);
  EXPECT_EQ(cal->Date(), D(2026, 3, 10));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[1].second);  // the same month: a choice
}

TEST_F(EcCalendar, TheButtonsBrowseAndTheTodayButtonComesBack) {
  ShowAndWait(form);
  cal->SetDate(D(2026, 5, 20));
  Click(cal->Button(TEcCustomCalendar::cbNextMonth));
  EXPECT_EQ(cal->Date(), D(2026, 6, 20));
  Click(cal->Button(TEcCustomCalendar::cbPrevYear));
  EXPECT_EQ(cal->Date(), D(2025, 6, 20));
  Click(cal->Button(TEcCustomCalendar::cbRevert));  // back to where the focus came in
  EXPECT_EQ(cal->Date(), cal->RevertDate());
  Click(cal->Button(TEcCustomCalendar::cbToday));
  // Now() carries the time of day; rounding down leaves today's midnight.
  EXPECT_EQ(cal->Date(), std::floor(Now()));
}

TEST_F(EcCalendar, TheMonthMenuOffersThreeMonthsEitherSide) {
  ShowAndWait(form);
  cal->SetDate(D(2026, 1, 31));
  std::vector<String> captions;
  // Stands in for showing the menu: it notes the captions and returns the item to be taken as
  // chosen, so the test does not wait for a user.
  TPopupMenu::ExecHook = [&](TPopupMenu* m, int, int) -> TMenuItem* {
    for (int i = 0; i < m->Items()->Count(); ++i) captions.push_back(m->Items()->Items(i)->Caption());
    return m->Items()->Items(0);  // October, three months back: last year
  };
  const TRect title = cal->CellRect(0, 3);
  QTest::mouseClick(WidgetOf(cal), Qt::RightButton, Qt::NoModifier, QPoint(title.Left + 5, title.Top + 5));
  Pump();
  // The hook is static and would otherwise stay set for later tests, with references to this
  // test's locals.
  TPopupMenu::ExecHook = nullptr;
  ASSERT_EQ(captions.size(), 7u);
  // The month names are indexed from 0, so 9 is October; January, the month shown, sits in the
  // middle at item 3.
  EXPECT_EQ(captions[0], FormatSettings.LongMonthNames[9]);
  EXPECT_EQ(captions[3], FormatSettings.LongMonthNames[0]);
  EXPECT_EQ(cal->Date(), D(2025, 10, 31));
  EXPECT_FALSE(cal->InMonthMenu());
}

TEST_F(EcCalendar, ReadFromItsDescriptionAndDrawn) {
  RegisterEcLibrary();
  // The fixture's calendar makes way for the described one; cal must not be used after this.
  delete cal;
  ReadComponentText("object F: TForm\n"
                    "  object Cal: TEcCalendar\n"
                    "    Left = 10\n    Top = 10\n    Width = 220\n    Height = 160\n"
                    "    BorderStyle = bsSingle\n    WeekStarts = dtMonday\n    DayNameWidth = 2\n"
                    "    Colors.ColorScheme = cscalRose\n"
                    "    Options = [cdoShowYear, cdoShowInactive, cdoShowToday, cdoShowNavBtns]\n"
                    "  end\n"
                    "end\n",
                    "cal.form", form);
  auto* c = dynamic_cast<TEcCalendar*>(form->FindComponent("Cal"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->WeekStarts(), dtMonday);
  EXPECT_EQ(c->DayNameWidth(), 2);
  EXPECT_EQ(c->Colors()->ColorScheme(), cscalRose);
  EXPECT_EQ(c->Colors()->GetColor(TEcCalColors::Days), clFuchsia);
  // The set in the text replaces the default options, so what it leaves out is off; the revert
  // button is hidden for the same reason below.
  EXPECT_FALSE(c->Options().Contains(cdoShowRevert));
  ShowAndWait(form);
  c->SetDate(D(2026, 12, 13));
  Pump();
  QImage img = Grab(c);
  testsupport::SaveGrab(img, "eccal_calendar");
  EXPECT_FALSE(c->Button(TEcCustomCalendar::cbRevert)->Visible());
  // The current day stands on a button face; the title is in its colour.
  const int cur = c->FirstDayPosition() + 12;
  // The grab covers the whole control while CellRect counts from the client area, so each pixel
  // has to be shifted by the edge.
  const int e = (img.width() - c->ClientWidth()) / 2;  // the sunken edge round the client
  const TRect r = c->CellRect(2 + (cur - 1) / 7, (cur - 1) % 7);
  // Three pixels in from the corner, to meet the cell's background rather than its number.
  EXPECT_EQ(PixelAt(img, e + r.Left + 3, e + r.Top + 3), ColorToRGB(clBtnFace));
  int titlePixels = 0;
  const TRect t = c->CellRect(0, 3);
  for (int y = t.Top; y < t.Bottom; ++y)
    for (int x = c->CellRect(0, 1).Left; x < c->CellRect(0, 6).Left; ++x)
      titlePixels += PixelAt(img, e + x, e + y) == ColorToRGB(clBlue);
  EXPECT_GT(titlePixels, 20);
}

}  // namespace
