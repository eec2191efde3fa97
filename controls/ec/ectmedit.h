#pragma once
// A free-text edit for a time of day or a duration: typed loosely, parsed
// and written back in a normal form on leaving or on reading.
#include "controls/ec/ecedit.h"

enum TEcDurationDisplay { ddHMS, ddHM, ddMS, ddHHH, ddMMM, ddSSS };
enum TEcTimeField { tfHours, tfMinutes, tfSeconds };
enum TEcTimeMode { tmClock, tmDuration };

using TEcGetTimeEvent = std::function<void(TObject* Sender, String& Value)>;
using TEcPreParseTimeEvent = std::function<void(TObject* Sender, String& Value)>;

class TEcCustomTimeEdit : public TEcCustomEdit {
public:
  explicit TEcCustomTimeEdit(TComponent* AOwner);

  // Parses the text; raises the conversion error on bad clock text.
  TDateTime GetTime();
  void SetTime(TDateTime Value);
  int AsHours() const;
  void SetAsHours(int Value);
  int AsMinutes() const;
  void SetAsMinutes(int Value);
  int AsSeconds() const;
  void SetAsSeconds(int Value);

  TEcDurationDisplay DurationDisplay() const { return durationDisplay_; }
  void SetDurationDisplay(TEcDurationDisplay Value);
  bool ShowSeconds() const { return showSeconds_; }
  void SetShowSeconds(bool Value);
  bool ShowUnits() const { return showUnits_; }
  void SetShowUnits(bool Value);
  TEcTimeMode TimeMode() const { return timeMode_; }
  void SetTimeMode(TEcTimeMode Value);
  int UnitsLength() const { return unitsLength_; }
  void SetUnitsLength(int Value);

  String NowString;
  bool DefaultToPM = false;
  TEcTimeField PrimaryField = tfHours;
  TEcGetTimeEvent OnGetTime;
  TEcPreParseTimeEvent OnPreParseTime;
  TNotifyEvent OnSetTime;

  virtual void SetTimeText(String Value);
  virtual String FormatTime(TDateTime Value) const;

  // The loose text split into digit and letter pieces (upper-cased text).
  static std::vector<String> ParseFields(const String& Value);

protected:
  // A bad text is reported and the focus stays in the edit.
  void DoExit() override;

private:
  void Reformat();
  void Split(int& H, int& M, int& S) const;
  TEcDurationDisplay durationDisplay_ = ddHMS;
  bool showSeconds_ = false;
  bool showUnits_ = false;
  TDateTime time_;
  TEcTimeMode timeMode_ = tmClock;
  int unitsLength_ = 1;
};

class TEcTimeEdit : public TEcCustomTimeEdit {
public:
  using TEcCustomTimeEdit::TEcCustomTimeEdit;
};
