#pragma once
// The free-text date edit: a date typed in almost any form is read on
// leaving the field and shown again in the short date form; a calendar drops
// down from its button.
#include <functional>

#include "controls/ec/eccal.h"
#include "controls/ec/ecpopup.h"

enum TEcRequiredDateField { rfYear, rfMonth, rfDay };
using TEcRequiredDateFields = TSet<TEcRequiredDateField>;
using TEcGetDateEvent = std::function<void(TObject* Sender, String& Value)>;
using TEcGetDateMaskEvent = std::function<void(TObject* Sender, String& Mask)>;
using TEcPreParseDateEvent = std::function<void(TObject* Sender, String& Value)>;

class TEcCustomDateEdit : public TEcEdPopup {
public:
  explicit TEcCustomDateEdit(TComponent* AOwner);
  ~TEcCustomDateEdit() override;

  bool AllowIncDec = true;
  TEcCalendar* Calendar() const { return calendar_; }
  // Reads the present text first (so it can raise the reading errors).
  TDateTime GetDate();
  void SetDate(TDateTime Value);
  // The stored date, without reading the text.
  TDateTime DateValue() const { return date_; }
  int Epoch() const { return epoch_; }
  void SetEpoch(int Value);  // 0 or 1600..3999
  int GetEpoch();
  bool ForceCentury() const { return forceCentury_; }
  void SetForceCentury(bool Value);
  TEcRequiredDateFields RequiredFields{rfMonth, rfDay};
  String TodayString;
  // 0 month-day-year, 1 day-month-year, 2 year-month-day.
  int DateOrder = 0;
  String DateString(const String& Mask);
  // The keyword pass: a date text for the keywords it knows, else the
  // upper-cased text.
  String ParseDate(const String& Value);

  // The drop-down calendar's settings.
  TEcCalColors* PopupColors() { return calendar_->Colors(); }
  void SetPopupColors(const TEcCalColors* Value) { calendar_->SetColors(Value); }
  TEcDateFormat PopupDateFormat() const { return calendar_->DateFormat(); }
  void SetPopupDateFormat(TEcDateFormat Value) { calendar_->SetDateFormat(Value); }
  int PopupDayNameWidth() const { return calendar_->DayNameWidth(); }
  void SetPopupDayNameWidth(int Value) { calendar_->SetDayNameWidth(Value); }
  TEcCalDisplayOptions PopupOptions() const { return calendar_->Options(); }
  void SetPopupOptions(TEcCalDisplayOptions Value) { calendar_->SetOptions(Value); }
  TEcDayType PopupWeekStarts() const { return calendar_->WeekStarts(); }
  void SetPopupWeekStarts(TEcDayType Value) { calendar_->SetWeekStarts(Value); }
  TFont* PopupFont() const { return calendar_->Font(); }
  void SetPopupFont(const TFont* Value) {
    if (Value) calendar_->Font()->Assign(*Value);
  }
  int PopupHeight() const { return calendar_->Height(); }
  void SetPopupHeight(int Value) { calendar_->SetBounds(calendar_->Left(), calendar_->Top(), calendar_->Width(), Value); }
  int PopupWidth() const { return calendar_->Width(); }
  void SetPopupWidth(int Value) { calendar_->SetBounds(calendar_->Left(), calendar_->Top(), Value, calendar_->Height()); }

  TEcGetDateEvent OnGetDate;
  TEcGetDateMaskEvent OnGetDateMask;
  TEcPreParseDateEvent OnPreParseDate;
  TNotifyEvent OnSetDate;

  virtual String FormatDate(TDateTime Value);
  virtual void SetDateText(const String& Value);
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

protected:
  void DoExit() override;
  void GlyphChanged() override;
  void PopupClose(TObject* Sender) override;
  void PopupOpen() override;

private:
  void PopupDateChange(TObject* Sender, TDateTime Date);
  void PopupKeyDown(WORD& Key, TShiftState Shift);
  void PopupKeyPress(char32_t& Key);
  void PopupMouseDown(int X, int Y);
  void KeepCaret(int Start);

  TEcCalendar* calendar_;  // owned as a component
  TDateTime date_ = 0;
  int epoch_ = 0;
  bool forceCentury_ = false;
  TCursor savedCursor_ = crDefault;
  bool closing_ = false;
};

class TEcDateEdit : public TEcCustomDateEdit {
public:
  using TEcCustomDateEdit::TEcCustomDateEdit;
};
