/*
 * Reads a date typed as free text, writes it back through the display mask and keeps a drop-down
 * calendar in step with it. SetDateText is the centre: it runs OnPreParseDate, the keyword pass in
 * ParseDate and OnGetDate, then splits the text into tokens and fits them to day, month and year
 * in the order DateOrder gives. A good result goes to SetDate, which stores date_ and rewrites the
 * text. Bad text raises EEcException, which DoExit, KeyPress and PopupOpen report, while GetDate
 * lets it through to its caller. PopupOpen shows the calendar with the mouse captured, and the
 * calendar's events come back through the handlers that end in PopupClose.
 */
#include "controls/ec/ecedcal.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ecutf.h"
#include "platform/runtime/profile.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"
#include "platform/visual/mouseclick.h"

namespace {

using EdCalU32 = std::u32string;

EdCalU32 EdCalWide(const String& s) { return EcWide(s); }
String EdCalNarrow(const EdCalU32& s) { return EcNarrow(s); }

// EdCalUpper case of the western letters (ASCII and Latin-1), so Swedish day
// and month names compare as typed.
EdCalU32 EdCalUpper(EdCalU32 s) {
  // Upper and lower case lie 32 apart in both ranges, so 0xE5 becomes 0xC5. 0xF7 is the division
  // sign and has no case, and 0xFF stays as it is because its capital lies outside Latin-1.
  for (char32_t& c : s)
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 32;
  return s;
}

String UpperText(const String& s) { return EdCalNarrow(EdCalUpper(EdCalWide(s))); }

// The first three characters (not bytes) of a name, upper-cased.
EdCalU32 Prefix(const String& s, std::size_t n) { return EdCalUpper(EdCalWide(s)).substr(0, n); }

// An empty token is not a number, so callers need no separate test before calling Number.
bool IsDigits(const EdCalU32& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
}

// Expects digits, as tested by IsDigits. The value is capped at 1000000 after each digit, so a
// long run cannot overflow and still ends far above the last year, 3999.
int Number(const EdCalU32& t) {
  long long v = 0;
  for (char32_t c : t) v = std::min<long long>(v * 10 + (c - U'0'), 1000000);
  return static_cast<int>(v);
}

// The whole part of a TDateTime is the day, so the time of day is dropped here.
TDateTime EdCalToday() { return std::floor(Now()); }

void RegisterGlyph() {
  static std::once_flag once;
  // Each edit's constructor comes through here, and call_once keeps the resource registered once
  // however many edits are made.
  std::call_once(once, [] {
    // A small calendar sheet: a red top band over a grid of days.
    RegisterResource("ECBTNCAL", rtBitmap, [](TBitmap& b) {
      b.SetSize(13, 12);
      TCanvas* c = b.Canvas();
      c->Brush()->SetColor(clOlive);
      c->FillRect(Rect(0, 0, 13, 12));
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clWhite);
      c->Rectangle(1, 1, 12, 11);
      c->Brush()->SetColor(clMaroon);
      c->FillRect(Rect(2, 2, 11, 4));
      c->Brush()->SetColor(clBlack);
      // Single-pixel dots at x 3, 5, 7, 9 and y 5, 7, 9 make four columns and three rows of days.
      for (int y = 5; y < 10; y += 2)
        for (int x = 3; x < 11; x += 2) c->FillRect(Rect(x, y, x + 1, y + 1));
    });
  });
}

}  // namespace

TEcCustomDateEdit::TEcCustomDateEdit(TComponent* AOwner) : TEcEdPopup(AOwner) {
  ControlStyle.Exclude(csSetCaption);
  // Unless it is changed, the date separator typed alone stands for today, since SetDateText
  // compares the whole text with TodayString.
  AppendUtf8(TodayString, FormatSettings.DateSeparator);
  const String iDate = GetProfileString("intl", "iDate", "0");
  // The profile value uses the same codes as DateOrder. An empty string or another first character
  // falls back to 0, month-day-year.
  DateOrder = !iDate.empty() && iDate[0] >= '0' && iDate[0] <= '2' ? iDate[0] - '0' : 0;
  RegisterGlyph();
  // Has to follow RegisterGlyph, because it loads the bitmap registered there.
  GlyphChanged();
  // The popup properties in the header go straight to this calendar, so it has to exist before a
  // description or a caller sets one of them.
  calendar_ = new TEcCalendar(this, true);
  calendar_->OnChange = [this](TObject* Sender, TDateTime d) { PopupDateChange(Sender, d); };
  calendar_->OnExit = [this](TObject* Sender) { PopupClose(Sender); };
  calendar_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { PopupKeyDown(Key, Shift); };
  calendar_->OnKeyPress = [this](TObject*, char32_t& Key) { PopupKeyPress(Key); };
  calendar_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { PopupMouseDown(X, Y); };
  calendar_->SetVisible(false);
  calendar_->SetBorderStyle(bsSingle);
  calendar_->SetParentFont(false);
  calendar_->SetTabStop(false);  // a window of its own, outside the form's Tab order
}

TEcCustomDateEdit::~TEcCustomDateEdit() {
  // The calendar is owned as a component and goes away after this body has run. Without its
  // handlers it can no longer call into an edit that is half destroyed.
  calendar_->OnExit = nullptr;
  calendar_->OnChange = nullptr;
}

// Fills in the calendar picture when the glyph is empty, so a glyph set by the user stays and
// clearing it brings the default back.
void TEcCustomDateEdit::GlyphChanged() {
  TBitmap* g = ButtonGlyph();
  if (g->Width() == 0 || g->Height() == 0) SetButtonGlyph(LoadBaseBitmap("ECBTNCAL").get());
}

int TEcCustomDateEdit::GetEpoch() {
  // An epoch set on the edit wins over the controller's. While a description is being written the
  // raw 0 is returned, so the controller's value is not saved as the edit's own.
  if (epoch_ != 0 || (ComponentState() & csWriting) || !ControllerAssigned()) return epoch_;
  return Controller()->GetEpoch();
}

// A value outside 0 or 1600 to 3999 is ignored and the old epoch stays: 1930 is taken, 30 is not.
void TEcCustomDateEdit::SetEpoch(int Value) {
  if (Value == 0 || (Value >= 1600 && Value <= 3999)) epoch_ = Value;
}

void TEcCustomDateEdit::SetForceCentury(bool Value) {
  if (Value == forceCentury_) return;
  forceCentury_ = Value;
  SetDate(calendar_->Date());
}

// Formatting also has a side effect on reading: when OnGetDateMask supplies the mask, DateOrder is
// set from it, so that a text shown in that mask is read back in the same order.
String TEcCustomDateEdit::FormatDate(TDateTime Value) {
  String pic = EcIntlSup->InternationalDate(forceCentury_);
  if (OnGetDateMask) {
    OnGetDateMask(this, pic);
    const EdCalU32 up = EdCalUpper(EdCalWide(pic));
    auto at = [&up](char32_t c) { return up.find(c); };
    auto before = [&](char32_t a) {
      const std::size_t p = at(a);
      if (p == EdCalU32::npos) return false;
      for (char32_t m : {U'M', U'N'})
        if (at(m) != EdCalU32::npos && p < at(m)) return true;
      return false;
    };
    // The year is tested first. "yyyy-mm-dd" gives 2, "dd/mm/yyyy" has D before M and gives 1, and
    // "mm/dd/yyyy" gives 0. N counts as a month letter beside M.
    DateOrder = before(U'Y') ? 2 : before(U'D') ? 1 : 0;
  }
  return EcIntlSup->DateToDateString(pic, DateTimeToStDate(Value), false);
}

// The common way in for a new date: it drops the time of day, marks the edit modified, rewrites
// the text and then fires OnSetDate. Date 0 means no date and is shown as empty text.
void TEcCustomDateEdit::SetDate(TDateTime Value) {
  date_ = std::floor(Value);
  SetModified(true);
  SetText(date_ == 0 ? String() : FormatDate(date_));
  if (OnSetDate) OnSetDate(this);
}

// Not a passive read: SetDateText rewrites the text and, through SetDate, can fire OnSetDate.
// DateValue is the way to look without that.
TDateTime TEcCustomDateEdit::GetDate() {
  SetDateText(Text());
  return date_;
}

String TEcCustomDateEdit::DateString(const String& Mask) {
  return EcIntlSup->DateToDateString(Mask, DateTimeToStDate(GetDate()), false);
}

// Looks for keywords from the message table in the upper-cased text. J is the day to start from,
// step the direction and count the number of matching weekdays to walk to. F tells what happens
// when no weekday is named: above 0 it is the answer itself, 0 means walk with today's weekday,
// and the starting -1 means no keyword was found.
String TEcCustomDateEdit::ParseDate(const String& Value) {
  const String S = UpperText(Value);
  auto has = [&S](int msg) { return S.find(GetEcMessage(msg)) != String::npos; };
  const int epoch = GetEpoch();
  const TUtDate today = CurrentDate();
  int d, m, y;
  UtDateToDMY(today, d, m, y);
  const TUtDate first = DMYtoStDate(1, m, y, epoch);
  const TUtDate last = DMYtoStDate(DaysInMonth(m, y, epoch), m, y, epoch);
  auto result = [this](TUtDate J) { return FormatDate(UtDateToDateTime(J)); };
  TUtDate J = today, F = -1;
  int step = 1, count = 1;
  if (has(30317)) return result(today - 1);
  if (has(30318)) return result(today);
  if (has(30319)) return result(today + 1);
  // Without a weekday this is one week ahead. With one, J is still today and the walk below stops
  // at the next such day, a full week on if today is that weekday.
  if (has(30303)) F = today + 7;
  else if (has(30304) || has(30334)) {
    step = -1;
    F = today - 7;
  } else if (has(30305) || has(30306) || has(30307) || has(30308) || has(30309) || has(30310) || has(30311) ||
             has(30312)) {
    // Starts one day before the first, because the walk steps before it tests and the first of the
    // month must be able to match.
    J = first - 1;
    F = 0;
    // Message pairs choose the first, second or third matching weekday of the month, and the
    // remaining one, 30312, the fourth.
    count = has(30305) || has(30306) ? 1 : has(30307) || has(30308) ? 2 : has(30309) || has(30310) ? 3 : 4;
  } else if (has(30313)) {
    // The mirror case: it starts a day past the month's end and walks back, so the last day itself
    // can match.
    J = last + 1;
    step = -1;
    F = 0;
  } else if (has(30335) || has(30314)) {
    J = F = first;
    // With step and count at 0 the walk is skipped, so the first of the month comes out even if a
    // weekday is named as well.
    step = count = 0;
  } else if (has(30315) || has(30316)) {
    J = F = last;
    step = count = 0;
  }
  const EdCalU32 upper = EdCalWide(S);
  // The index found here is compared with DayOfWeek, where 0 is Sunday, so LongDayNames has to
  // start with Sunday too. Three letters are enough for a match.
  int W = -1;
  for (int i = 0; i < 7 && W < 0; ++i) {
    const EdCalU32 name = Prefix(FormatSettings.LongDayNames[i], 3);
    if (!name.empty() && upper.find(name) != EdCalU32::npos) W = i;
  }
  if (W < 0) {
    W = DayOfWeek(today);
    if (F > 0) {
      J = F;
      count = 0;
    } else if (F < 0) {
      // No keyword and no weekday: the upper-cased text goes back for SetDateText to split into
      // fields.
      return S;
    }
  }
  // Steps first and tests afterwards. For the second Monday of a month that starts on a Wednesday,
  // J begins on the day before the 1st, meets Monday the 6th (n = 1) and stops on the 13th (n =
  // 2).
  for (int n = 0; n < count && step != 0;) {
    J += step;
    if (DayOfWeek(J) == W) ++n;
  }
  return result(J);
}

// Reads a text and stores the date, or throws EEcException with the old date_ kept if a field
// cannot be read. The two events let a program change the text before and after the keyword pass.
void TEcCustomDateEdit::SetDateText(const String& Value) {
  String v = Value;
  if (OnPreParseDate) OnPreParseDate(this, v);
  v = ParseDate(v);
  if (OnGetDate) OnGetDate(this, v);
  // Empty text clears the date when at least one field is required. With no required fields it
  // goes on, and the missing parts are filled in from today. This way out does not pass SetDate,
  // so OnSetDate stays silent.
  if (v.empty() && RequiredFields.Bits() != 0) {
    date_ = 0;
    SetText(String());
    return;
  }
  if (UpperText(v) == UpperText(TodayString)) {
    SetDate(EdCalToday());
    return;
  }
  const EdCalU32 up = EdCalUpper(EdCalWide(v));
  std::vector<EdCalU32> tokens;
  EdCalU32 run;
  for (char32_t c : up) {
    // Anything but a plain letter or digit ends a token. There is no break between a digit and a
    // letter, so "5 MAY" gives two tokens and "5MAY" one.
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z'))
      run += c;
    else if (!run.empty()) {
      tokens.push_back(run);
      run.clear();
    }
  }
  // The last run has no separator behind it and would otherwise be lost.
  if (!run.empty()) tokens.push_back(run);

  const int epoch = GetEpoch();
  int td, tm, ty;
  UtDateToDMY(CurrentDate(), td, tm, ty);
  enum Field { fDay, fMonth, fYear };
  // The rows follow the DateOrder codes 0, 1 and 2.
  static const Field orders[3][3] = {{fMonth, fDay, fYear}, {fDay, fMonth, fYear}, {fYear, fMonth, fDay}};
  const int order = DateOrder >= 0 && DateOrder <= 2 ? DateOrder : 0;
  int values[3] = {0, 0, 0};
  std::size_t next = 0;
  int error = 0;
  EdCalU32 errorToken;
  // A token is used up only by a field it fits. In month-day-year order with no month required,
  // "25" cannot be a month, so the present month is taken and 25 is offered to the day next.
  for (Field f : orders[order]) {
    const EdCalU32 T = next < tokens.size() ? tokens[next] : EdCalU32();
    int value = 0;
    bool missing = T.empty();
    if (!T.empty()) {
      if (f == fMonth && !(T[0] >= U'0' && T[0] <= U'9')) {
        // Up to three letters are compared and the first month that matches wins, so with English
        // names "MA" reads as March and May needs its third letter.
        const EdCalU32 key = T.substr(0, 3);
        for (int i = 0; i < 12 && value == 0; ++i)
          if (Prefix(FormatSettings.ShortMonthNames[i], key.size()) == key) value = i + 1;
        if (value == 0) {
          error = 30249;
          errorToken = key;
        }
      } else if (!IsDigits(T)) {
        error = f == fDay ? 30247 : f == fMonth ? 30248 : 30250;
        errorToken = T;
      } else {
        value = Number(T);
        // A day or month out of range counts as missing rather than wrong, which leaves the token
        // for the next field.
        if (f == fDay && (value == 0 || value > 31)) missing = true;
        if (f == fMonth && (value == 0 || value > 12)) missing = true;
        // Without an epoch, a year below 100 falls in the present century. With epoch 1930 the
        // century base is 1900: 25 is below 30 and becomes 2025, while 45 becomes 1945.
        if (f == fYear && value < 100) {
          if (epoch == 0) {
            value += ty / 100 * 100;
          } else {
            const int C = epoch / 100 * 100;
            value += value < epoch % 100 ? C + 100 : C;
          }
        }
      }
    }
    if (error) break;
    const TEcRequiredDateField flag = f == fDay ? rfDay : f == fMonth ? rfMonth : rfYear;
    if (missing) {
      // A missing field is an error only when it is required. Otherwise today's day, month or year
      // stands in for it.
      if (RequiredFields.Contains(flag)) {
        error = f == fDay ? 30251 : f == fMonth ? 30252 : 30253;
        break;
      }
      value = f == fDay ? td : f == fMonth ? tm : ty;
    } else {
      ++next;
    }
    values[f] = value;
  }
  // Codes from 30251 up are the missing-field messages and are shown as they are. The lower ones,
  // 30247 to 30250, are moved up by 7 and followed by the offending token.
  if (error >= 30251) throw EEcException(GetEcMessage(static_cast<WORD>(error)));
  if (error) {
    const String token = errorToken.empty() ? EdCalNarrow(up) : EdCalNarrow(errorToken);
    throw EEcException(GetEcMessage(static_cast<WORD>(error + 7)) + " \"" + token + "\"");
  }
  try {
    // Thrown just to reach the handler below, which turns whatever fails in this block, an
    // OnSetDate handler included, into one message with the typed text.
    if (!ValidDate(values[fDay], values[fMonth], values[fYear], epoch)) throw Exception("");
    SetDate(UtDateToDateTime(DMYtoStDate(values[fDay], values[fMonth], values[fYear], epoch)));
    // SetDate leaves the text empty for date value 0. A date that was really typed is written out
    // here even then.
    SetText(FormatDate(date_));
  } catch (...) {
    throw EEcException(GetEcMessage(30182) + " \"" + EdCalNarrow(up) + "\"");
  }
}

void TEcCustomDateEdit::DoExit() {
  try {
    SetDateText(Text());
  } catch (const EEcException&) {
    // Reported here, once: the focus comes back to the text as typed, and
    // the click that moved it away does nothing.
    SetFocus();
    SwallowMouseClick(this);
    Application->HandleException(this);
    return;
  }
  // Focus that moves into the open calendar has not left the edit as a whole, so the inherited
  // exit handling waits until the calendar is closed.
  if (!calendar_->Visible()) TEcEdPopup::DoExit();
}

// The inherited handler runs first and may change Key. Setting Key to 0 afterwards marks Alt+Down
// as used.
void TEcCustomDateEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TEcEdPopup::KeyDown(Key, Shift);
  if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && ShowButton()) {
    PopupOpen();
    Key = 0;
  }
}

// Plus and minus step the date by one day. The text is read first, so the step starts from what
// was just typed, or from today if there is no date. Key is cleared on failure as well, so the
// sign does not land in the text.
void TEcCustomDateEdit::KeyPress(char32_t& Key) {
  TEcEdPopup::KeyPress(Key);
  if (ReadOnly() || !AllowIncDec || (Key != U'+' && Key != U'-')) return;
  try {
    SetDateText(Text());
  } catch (const EEcException&) {
    Key = 0;
    Application->HandleException(this);
    return;
  }
  const TDateTime from = date_ == 0 ? EdCalToday() : date_;
  SetDate(from + (Key == U'+' ? 1 : -1));
  Key = 0;
}

void TEcCustomDateEdit::PopupOpen() {
  if (calendar_->Visible()) return;
  TWinControl* form = GetImmediateParentForm(this);
  if (!form) return;
  // The present text first: one that cannot be read is reported and the
  // calendar stays closed.
  try {
    SetDateText(Text());
  } catch (const EEcException&) {
    Application->HandleException(this);
    return;
  }
  TEcEdPopup::PopupOpen();
  calendar_->SetParent(form);
  calendar_->SetCtl3D(false);
  TRect work;
  // The system work area is the fallback if no monitor contains the centre of the form.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The work area of the monitor the form stands on.
  const TPoint centre = form->ClientToScreen(Point(form->Width() / 2, form->Height() / 2));
  for (int i = 0; i < Screen->MonitorCount(); ++i)
    if (PtInRect(Screen->Monitors(i).BoundsRect, centre)) work = Screen->Monitors(i).WorkareaRect;
  const int w = calendar_->Width(), h = calendar_->Height();
  TPoint p = PopupAnchor == paRight ? Point(Width() - w - 1, Height() - 2) : Point(-3, Height() - 4);
  p = ClientToScreen(p);
  // With no room below, the calendar moves above the edit: up by its own height and by the height
  // of the edit. The left edge is checked last and so wins when the calendar is wider than the
  // work area.
  if (p.Y + h >= work.Bottom) p.Y = p.Y - h - Height();
  if (p.X + w >= work.Right) p.X = work.Right - w - 1;
  if (p.X <= work.Left) p.X = work.Left + 1;
  PlacePopup(calendar_, p, w, h);
  calendar_->SetDate(Text().empty() || date_ == 0 ? EdCalToday() : date_);
  // Kept for PopupClose, which puts it back, so it has to be read before the arrow is set.
  savedCursor_ = Cursor();
  TEcEdPopup::SetCursor(crArrow);
  calendar_->SetVisible(true);
  calendar_->SetFocus();
  // With the capture, clicks outside the calendar reach it too, and PopupMouseDown uses them to
  // close it.
  SetCapture(calendar_->Handle());
}

// Moving the focus back makes the calendar fire OnExit, which leads here again, and closing_ stops
// that second round. Focus returns before the calendar is hidden, while there is still a visible
// control to take it from.
void TEcCustomDateEdit::PopupClose(TObject* Sender) {
  if (!calendar_->Visible() || closing_) return;
  closing_ = true;
  try {
    TEcEdPopup::PopupClose(Sender);
    if (calendar_->HandleAllocated() && GetCapture() == calendar_->Handle()) ReleaseCapture();
    SetFocus();
    calendar_->SetVisible(false);
    TEcEdPopup::SetCursor(savedCursor_);
  } catch (...) {
    closing_ = false;
    throw;
  }
  closing_ = false;
}

// Sets the start first and then drops the selection, so a selection made when the edit regained
// the focus does not remain.
void TEcCustomDateEdit::KeepCaret(int Start) {
  SetSelStart(Start);
  SetSelLength(0);
}

void TEcCustomDateEdit::PopupDateChange(TObject*, TDateTime Date) {
  SetDate(Date);
  SetModified(true);
  // While the user is still browsing the date follows along but the calendar stays open. A final
  // choice closes it and puts the caret behind the text.
  if (calendar_->Browsing()) return;
  PopupClose(calendar_);
  SetFocus();
  KeepCaret(static_cast<int>(EdCalWide(Text()).size()));
}

// The calendar is outside the form's Tab order, so Tab closes it and is passed on from the edit,
// backwards with Shift. Alt+Up closes it and keeps the caret where it was.
void TEcCustomDateEdit::PopupKeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_TAB && (Shift == TShiftState{} || Shift == TShiftState{ssShift})) {
    PopupClose(calendar_);
    PostTabOn(Shift.Contains(ssShift));
    Key = 0;
  } else if (Key == VK_UP && Shift == TShiftState{ssAlt}) {
    const int start = SelStart();
    PopupClose(calendar_);
    KeepCaret(start);
  }
}

// Enter, Escape and space close the calendar here without touching the date. The caret position is
// read before the close, since regaining the focus can move it.
void TEcCustomDateEdit::PopupKeyPress(char32_t& Key) {
  if (Key != 13 && Key != 27 && Key != U' ') return;
  const int start = SelStart();
  PopupClose(calendar_);
  KeepCaret(start);
}

// Clicks inside the calendar are its own business. For one outside, the screen point is worked out
// before closing, and if it lies on the edit the caret stays where it was.
void TEcCustomDateEdit::PopupMouseDown(int X, int Y) {
  if (PtInRect(calendar_->ClientRect(), Point(X, Y))) return;
  const TPoint screen = calendar_->ClientToScreen(Point(X, Y));
  const int start = SelStart();
  PopupClose(calendar_);
  if (PtInRect(ClientRect(), ScreenToClient(screen))) {
    SetFocus();
    KeepCaret(start);
  }
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcEdCal() {
  const TRegisterClass<TEcCustomDateEdit, TEcEdPopup> regCustom("TEcCustomDateEdit", {});
  const TRegisterClass<TEcDateEdit, TEcCustomDateEdit> regEdit("TEcDateEdit", {
      Bool("AllowIncDec", &TEcDateEdit::AllowIncDec, true),
      Int("Epoch", &TEcDateEdit::Epoch, &TEcDateEdit::SetEpoch, 0),
      Bool("ForceCentury", &TEcDateEdit::ForceCentury, &TEcDateEdit::SetForceCentury, false),
      Object("PopupColors", &TEcDateEdit::PopupColors),
      Enum("PopupDateFormat", &TEcDateEdit::PopupDateFormat, &TEcDateEdit::SetPopupDateFormat,
           TNames{"dfShort", "dfLong"}, dfLong),
      Int("PopupDayNameWidth", &TEcDateEdit::PopupDayNameWidth, &TEcDateEdit::SetPopupDayNameWidth, 3),
      Object("PopupFont", &TEcDateEdit::PopupFont),
      Int("PopupHeight", &TEcDateEdit::PopupHeight, &TEcDateEdit::SetPopupHeight, 140),
      Set("PopupOptions", &TEcDateEdit::PopupOptions, &TEcDateEdit::SetPopupOptions,
          TNames{"cdoShortNames", "cdoShowYear", "cdoShowInactive", "cdoShowRevert", "cdoShowToday",
                 "cdoShowNavBtns", "cdoHideActive"},
          TEcCalDisplayOptions{cdoShortNames, cdoShowYear, cdoShowInactive, cdoShowRevert, cdoShowToday,
                               cdoShowNavBtns}),
      Enum("PopupWeekStarts", &TEcDateEdit::PopupWeekStarts, &TEcDateEdit::SetPopupWeekStarts,
           TNames{"dtSunday", "dtMonday", "dtTuesday", "dtWednesday", "dtThursday", "dtFriday", "dtSaturday"},
           dtSunday),
      Int("PopupWidth", &TEcDateEdit::PopupWidth, &TEcDateEdit::SetPopupWidth, 200),
      Set("RequiredFields", &TEcDateEdit::RequiredFields, TNames{"rfYear", "rfMonth", "rfDay"},
          TEcRequiredDateFields{rfMonth, rfDay}),
      Text("TodayString", &TEcDateEdit::TodayString, String("/")),
      Event("OnGetDate", &TEcDateEdit::OnGetDate),
      Event("OnGetDateMask", &TEcDateEdit::OnGetDateMask),
      Event("OnPreParseDate", &TEcDateEdit::OnPreParseDate),
      Event("OnSetDate", &TEcDateEdit::OnSetDate),
  });
}
