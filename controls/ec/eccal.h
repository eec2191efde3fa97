#pragma once
// The month calendar drawn by hand: title, day names, seven rows of days,
// six small buttons, the month menu; also the date edit's drop-down.
#include <functional>
#include <memory>

#include "controls/ec/ecbase.h"
#include "controls/ec/ecdate.h"
#include "controls/ec/ecintl.h"
#include "platform/visual/buttons.h"

enum TEcCalColorScheme { cscalCustom, cscalClassic, cscalWindows, cscalGold, cscalOcean, cscalRose };

class TEcCalColors : public TPersistent {
public:
  enum { ActiveDay, DayNames, Days, InactiveDays, MonthAndYear, Weekend };
  TEcCalColors();
  TNotifyEvent OnChange;

  // The six colours and the scheme; the change handler stays this object's.
  void Assign(const TEcCalColors& Source);
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  TColor GetColor(int Index) const { return colors_[Index]; }
  void SetColor(int Index, TColor Value);
  TEcCalColorScheme ColorScheme() const { return scheme_; }
  void SetColorScheme(TEcCalColorScheme Value);

protected:
  void DoOnChange();

private:
  bool updating_ = false;
  bool settingScheme_ = false;
  TColor colors_[6];
  TEcCalColorScheme scheme_ = cscalCustom;
};

enum TEcCalDisplayOption { cdoShortNames, cdoShowYear, cdoShowInactive, cdoShowRevert, cdoShowToday,
                           cdoShowNavBtns, cdoHideActive };
using TEcCalDisplayOptions = TSet<TEcCalDisplayOption>;
enum TEcDateFormat { dfShort, dfLong };
enum TEcDayType { dtSunday, dtMonday, dtTuesday, dtWednesday, dtThursday, dtFriday, dtSaturday };

using TDateChangeEvent = std::function<void(TObject* Sender, TDateTime Date)>;
using TCalendarDateEvent = std::function<void(TObject* Sender, TDateTime ADate, const TRect& Rect)>;
using TGetDateEnabledEvent = std::function<void(TObject* Sender, TDateTime ADate, bool& Enabled)>;
using TGetHighlightEvent = std::function<void(TObject* Sender, TDateTime ADate, TColor& Color)>;

class TPopupMenu;

class TEcCustomCalendar : public TEcCustomControl {
public:
  explicit TEcCustomCalendar(TComponent* AOwner) : TEcCustomCalendar(AOwner, false) {}
  // As a drop-down: a window of its own on the screen, no mouse capture of
  // its own (the owner sets it).
  TEcCustomCalendar(TComponent* AOwner, bool AsPopup);
  ~TEcCustomCalendar() override;

  // Reading the date.
  TDateTime Date() const { return date_; }
  TDateTime GetCalendarDate() const { return date_; }
  TDateTime GetAsDateTime() const { return date_; }
  TUtDate GetAsStDate() const { return DateTimeToStDate(date_); }
  int Year() const { return year_; }
  int Month() const { return month_; }
  int Day() const { return day_; }

  // The low-level setter: no search, no event.
  void SetDate(TDateTime Value);
  // The nearest enabled date, searched forward from the value itself.
  void SetAsDateTime(TDateTime Value);
  void SetAsStDate(TUtDate Value);
  void SetToday();
  // Only a valid date a month away from either end of the range.
  void SetCalendarDate(TDateTime Value);
  void IncDay(int N);
  void IncMonth(int N);  // -12..12
  void IncYear(int N);
  String DateString(const String& Mask) const;
  String DayString() const;
  String MonthString() const;

  TEcCalColors* Colors() { return &colors_; }
  void SetColors(const TEcCalColors* Value);
  TEcCalDisplayOptions Options() const { return options_; }
  void SetOptions(TEcCalDisplayOptions Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TEcDateFormat DateFormat() const { return dateFormat_; }
  void SetDateFormat(TEcDateFormat Value);
  int DayNameWidth() const { return dayNameWidth_; }
  void SetDayNameWidth(int Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool WantDblClicks() const { return wantDblClicks_; }
  void SetWantDblClicks(bool Value);
  TEcDayType WeekStarts() const { return weekStarts_; }
  void SetWeekStarts(TEcDayType Value);
  // Sunken look of the current day and the separator; flat buttons without it.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool DrawHeader() const { return drawHeader_; }
  void SetDrawHeader(bool Value);
  int FirstRow() const { return drawHeader_ ? 0 : 2; }
  TEcIntlSup* IntlSupport() const { return intl_; }
  void SetIntlSupport(TEcIntlSup* Value);

  bool Browsing() const { return browsing_; }
  TDateTime RevertDate() const { return revertDate_; }
  bool InMonthMenu() const { return inMonthMenu_; }
  bool AsPopup() const { return asPopup_; }
  const String& DateMask() const { return dateMask_; }
  int FirstDayPosition() const { return firstDayPos_; }
  int LastDayPosition() const { return lastDayPos_; }
  int DayNumber(int Position) const { return dayNumbers_[Position]; }  // 1..49
  // Row 0 title, 1 day names, 2..8 the date cells.
  TRect CellRect(int Row, int Col) const { return cellRects_[Row][Col]; }
  // The buttons: previous month, next month, next year, previous year,
  // revert, today.
  enum TCalButton { cbPrevMonth, cbNextMonth, cbNextYear, cbPrevYear, cbRevert, cbToday };
  TSpeedButton* Button(TCalButton B) const { return buttons_[B]; }

  TDateChangeEvent OnChange;
  TCalendarDateEvent OnDrawDate;
  TCalendarDateEvent OnDrawItem;
  TGetDateEnabledEvent OnGetDateEnabled;
  TGetHighlightEvent OnGetHighlight;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

protected:
  virtual void DoOnChange(TDateTime Value);
  virtual bool DoOnGetDateEnabled(TDateTime ADate);
  virtual bool IsReadOnly() { return readOnly_; }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) override;
  void Loaded() override;
  void DoEnter() override;
  void DoExit() override;

private:
  TDateTime calGetValidDate(int Delta, TDateTime X);
  void calRebuildCalArray();
  void calRecalcSize();
  void calBtnClick(TObject* Sender);
  void calChangeMonth(TObject* Sender);
  void InvalidateCell(int Position);
  int CurrentPosition() const { return firstDayPos_ + day_ - 1; }
  void FeedKey(WORD Key, TShiftState Shift);
  TDateTime WithBrowsing(const std::function<void()>& Move);

  bool asPopup_;
  TEcCalColors colors_;
  TEcCalDisplayOptions options_{cdoShortNames, cdoShowYear, cdoShowInactive, cdoShowRevert, cdoShowToday,
                                cdoShowNavBtns};
  TBorderStyle borderStyle_ = bsNone;
  TDateTime date_ = 0;
  int year_ = 0, month_ = 0, day_ = 0;
  TEcIntlSup* intl_;
  TEcDateFormat dateFormat_ = dfLong;
  int dayNameWidth_ = 3;
  bool readOnly_ = false;
  bool wantDblClicks_ = true;
  TEcDayType weekStarts_ = dtSunday;
  bool drawHeader_ = true;
  bool ctl3D_ = true;
  bool browsing_ = false;
  TDateTime revertDate_ = 0;
  bool inMonthMenu_ = false;
  // Held as a string: a locale's long-date picture may be longer than any
  // fixed buffer.
  String dateMask_;
  int firstDayPos_ = 1;
  int lastDayPos_ = 1;
  int dayNumbers_[50] = {};
  TRect cellRects_[9][7] = {};
  TSpeedButton* buttons_[6] = {};
};

class TEcCalendar : public TEcCustomCalendar {
public:
  using TEcCustomCalendar::TEcCustomCalendar;
};

// The calendar's code-drawn button pictures as the library's resources.
void RegisterEcCalendarBitmaps();
