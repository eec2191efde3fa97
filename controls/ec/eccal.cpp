/*
 * Shows one month as a grid of 49 day cells, as a placed control or as a popup, and lets keys,
 * wheel, buttons and mouse move the current date. Key-like input runs through KeyDown, which asks
 * calGetValidDate for an allowed day and stores it with SetDate; WithBrowsing then reports the
 * move with browsing_ set, so a listener can tell it from a final choice. SetDate keeps the cached
 * year, month and day and the dayNumbers_ table in step with date_. calRecalcSize fills
 * cellRects_, which painting, invalidation and hit testing share.
 */
#include "controls/ec/eccal.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/typinfo_graphics.h"

namespace {

// A row is the scheme's value minus one, because cscalCustom comes first and has no colours of its
// own. A column is one of the index constants of TEcCalColors.
const TColor kSchemes[5][6] = {
    {clHighlight, clWindow, clWindow, clWindow, clWindow, clWindow},  // classic
    {clRed, clMaroon, clBlack, clGray, clBlue, clRed},                 // windows
    {clBlack, clBlack, clYellow, clGray, clBlack, clTeal},             // gold
    {clBlack, clBlack, clAqua, clGray, clBlack, clNavy},               // ocean
    {clRed, clRed, clFuchsia, clGray, clBlue, clTeal},                 // rose
};

// A date counts as valid when it converts to a TUtDate; this sets the range of the whole calendar.
bool ValidDateTime(TDateTime D) { return DateTimeToStDate(D) != BadDate; }

TDateTime Encode(int Y, int M, int D) { return UtDateToDateTime(DMYtoStDate(D, M, Y, 0)); }

// The time of day is cut off, since date_ holds whole days and is compared for equality.
TDateTime CalToday() { return std::floor(Now()); }

// The first N characters (not bytes) of S.
String FirstChars(const String& S, int N) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with its first byte.
  // A three-letter name whose last letter needs two bytes gives 4 bytes for N = 3. A shorter
  // string comes back whole.
  std::size_t i = 0;
  for (int k = 0; k < N && i < S.size(); ++k) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
  }
  return S.substr(0, i);
}

// In the default rounding mode halves go to the even number: 19.5 becomes 20 and 22.5 becomes 22.
int CalRound(double V) { return static_cast<int>(std::nearbyint(V)); }

// The constructor pairs entry i with buttons_[i], so the order must follow TCalButton: previous
// month, next month, next year, previous year, revert, today.
constexpr const char* kButtonBitmaps[6] = {"ECLEFTARROW", "ECRIGHTARROW", "ECRIGHTARROWS",
                                           "ECLEFTARROWS", "ECREVERT",    "ECTODAY"};

// A small black picture on a transparent (lower-left pixel) olive ground.
void Picture(TBitmap& B, int W, int H, const std::function<void(TCanvas*)>& Draw) {
  // The olive fill comes first and the drawings leave the lower-left pixel untouched, because that
  // pixel decides the transparent colour. Pen and brush are black when Draw starts.
  B.SetSize(W, H);
  TCanvas* c = B.Canvas();
  c->Brush()->SetColor(clOlive);
  c->FillRect(Rect(0, 0, W, H));
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clBlack);
  Draw(c);
}

// At X = 1, Y = 1 the left arrow has its tip at (1, 4) and its base from (4, 1) to (4, 7), which
// leaves a one-pixel margin in a 6 by 9 picture.
void Triangle(TCanvas* C, int X, int Y, bool Left) {
  // Four pixels wide, seven high, pointing left or right.
  if (Left)
    C->Polygon({{X, Y + 3}, {X + 3, Y}, {X + 3, Y + 6}});
  else
    C->Polygon({{X + 3, Y + 3}, {X, Y}, {X, Y + 6}});
}

}  // namespace

void RegisterEcCalendarBitmaps() {
  static std::once_flag once;
  // Each calendar's constructor comes through here, so the flag keeps the pictures from being
  // registered again.
  std::call_once(once, [] {
    RegisterResource("ECLEFTARROW", rtBitmap, [](TBitmap& b) { Picture(b, 6, 9, [](TCanvas* c) { Triangle(c, 1, 1, true); }); });
    RegisterResource("ECRIGHTARROW", rtBitmap,
                     [](TBitmap& b) { Picture(b, 6, 9, [](TCanvas* c) { Triangle(c, 1, 1, false); }); });
    RegisterResource("ECLEFTARROWS", rtBitmap, [](TBitmap& b) {
      Picture(b, 10, 9, [](TCanvas* c) {
        Triangle(c, 1, 1, true);
        Triangle(c, 5, 1, true);
      });
    });
    RegisterResource("ECRIGHTARROWS", rtBitmap, [](TBitmap& b) {
      Picture(b, 10, 9, [](TCanvas* c) {
        Triangle(c, 1, 1, false);
        Triangle(c, 5, 1, false);
      });
    });
    // Back to where the calendar started: a hook turning left.
    RegisterResource("ECREVERT", rtBitmap, [](TBitmap& b) {
      Picture(b, 12, 10, [](TCanvas* c) {
        Triangle(c, 1, 3, true);
        // The three bars overlap at their ends and join into one hook; FillRect leaves out the
        // right and bottom edges, so each bar is two pixels thick.
        c->FillRect(Rect(4, 5, 10, 7));
        c->FillRect(Rect(9, 1, 11, 7));
        c->FillRect(Rect(6, 1, 11, 3));
      });
    });
    // CalToday: a sheet of a wall calendar with its day marked.
    RegisterResource("ECTODAY", rtBitmap, [](TBitmap& b) {
      Picture(b, 12, 11, [](TCanvas* c) {
        // Rectangle fills with the current brush, so white has to be set before the outline is
        // drawn in the black pen.
        c->Brush()->SetColor(clWhite);
        c->Rectangle(1, 1, 11, 10);
        c->Brush()->SetColor(clMaroon);
        c->FillRect(Rect(2, 2, 10, 4));
        c->Brush()->SetColor(clBlack);
        c->FillRect(Rect(5, 5, 8, 8));
      });
    });
  });
}

// ---------------------------------------------------------------- colours

TEcCalColors::TEcCalColors() { std::copy(kSchemes[cscalWindows - 1], kSchemes[cscalWindows - 1] + 6, colors_); }

// Raises no change event, so the caller has to repaint.
void TEcCalColors::Assign(const TEcCalColors& Source) {
  std::copy(Source.colors_, Source.colors_ + 6, colors_);
  scheme_ = Source.scheme_;
}

void TEcCalColors::EndUpdate() {
  updating_ = false;
  DoOnChange();
}

// During an update the event is held back, but the scheme still turns to custom. That happens
// after the handler has run, so the handler still sees the previous scheme.
void TEcCalColors::DoOnChange() {
  if (!updating_ && OnChange) OnChange(this);
  if (!settingScheme_) scheme_ = cscalCustom;
}

// Index is not checked and must lie within 0 to 5. Setting the same colour again returns early and
// so leaves the scheme as it is.
void TEcCalColors::SetColor(int Index, TColor Value) {
  if (colors_[Index] == Value) return;
  colors_[Index] = Value;
  DoOnChange();
}

void TEcCalColors::SetColorScheme(TEcCalColorScheme Value) {
  if (Value == scheme_) return;
  // While this flag is set, DoOnChange does not turn the new scheme back into cscalCustom.
  settingScheme_ = true;
  try {
    scheme_ = Value;
    // Choosing cscalCustom keeps the present colours and raises no event.
    if (Value != cscalCustom) {
      std::copy(kSchemes[Value - 1], kSchemes[Value - 1] + 6, colors_);
      DoOnChange();
    }
  } catch (...) {
    // A flag left on after a failing handler would stop later single colour changes from marking
    // the scheme as custom.
    settingScheme_ = false;
    throw;
  }
  settingScheme_ = false;
}

// ---------------------------------------------------------------- calendar

TEcCustomCalendar::TEcCustomCalendar(TComponent* AOwner, bool AsPopup)
    : TEcCustomControl(AOwner), asPopup_(AsPopup), intl_(&*EcIntlSup) {
  // Has to come before the loop below, which loads these pictures by name.
  RegisterEcCalendarBitmaps();
  ControlStyle.Include(csClickEvents).Include(csFramed).Exclude(csCaptureMouse);
  colors_.OnChange = [this](TObject*) { Invalidate(); };
  SetColor(clWindow);
  SetTabStop(true);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  for (int i = 0; i < 6; ++i) {
    // The calendar owns the buttons, so the destructor does not delete them. All six share one
    // handler, which tells them apart by Sender.
    auto* b = new TSpeedButton(this);
    b->SetParent(this);
    b->SetGlyph(*LoadBaseBitmap(kButtonBitmaps[i]));
    b->OnClick = [this](TObject* Sender) { calBtnClick(Sender); };
    buttons_[i] = b;
  }
  // The override below calls calRecalcSize, which returns at once while there is no window;
  // CreateWnd repeats it.
  SetBounds(Left(), Top(), 200, 140);
}

// Drops the handler that captured this before the members are destroyed.
TEcCustomCalendar::~TEcCustomCalendar() { colors_.OnChange = nullptr; }

void TEcCustomCalendar::SetColors(const TEcCalColors* Value) {
  if (!Value) return;
  colors_.Assign(*Value);
  Invalidate();
}

// Null goes back to the shared default object, so intl_ can be used without a check.
void TEcCustomCalendar::SetIntlSupport(TEcIntlSup* Value) { intl_ = Value ? Value : &*EcIntlSup; }

// Positions count from 1, row by row, below the two heading rows: position 10 is row 3, column 2.
// Before a window exists, or outside 1 to 49, nothing happens. The background is not erased
// because Paint fills it.
void TEcCustomCalendar::InvalidateCell(int Position) {
  if (!HandleAllocated() || Position < 1 || Position > 49) return;
  const TRect r = cellRects_[2 + (Position - 1) / 7][(Position - 1) % 7];
  InvalidateRect(Handle(), &r, false);
}

// Stores the date without asking whether it is enabled and without raising OnChange; callers look
// for an allowed day first and report afterwards.
void TEcCustomCalendar::SetDate(TDateTime Value) {
  Value = std::floor(Value);
  if (Value == date_) return;
  const DateTimeParts p = DecodeDateTime(Value);
  // Within the same month just the old and the new cell need repainting. This must run while the
  // fields still describe the old date, or the old cell would keep its highlight.
  if (p.year == year_ && p.month == month_)
    InvalidateCell(CurrentPosition());
  else
    Invalidate();
  date_ = Value;
  year_ = p.year;
  month_ = p.month;
  day_ = p.day;
  // Works from date_, so it follows the assignments, and it comes before the call below so that
  // the new cell is found in the new grid.
  calRebuildCalArray();
  InvalidateCell(CurrentPosition());
}

// The search leaves out its starting point, so it starts one day early and tries Value itself
// first. If that day is disabled, the nearest allowed one is taken.
void TEcCustomCalendar::SetAsDateTime(TDateTime Value) { SetDate(calGetValidDate(+1, std::floor(Value) - 1)); }
void TEcCustomCalendar::SetAsStDate(TUtDate Value) { SetAsDateTime(UtDateToDateTime(Value)); }
void TEcCustomCalendar::SetToday() { SetAsDateTime(CalToday()); }

void TEcCustomCalendar::SetCalendarDate(TDateTime Value) {
  const TUtDate d = DateTimeToStDate(Value);
  if (d == BadDate || std::floor(Value) == date_) return;
  // Dates so close to an end of the range that a step of one either way gives BadDate are ignored,
  // and the current date stays.
  if (IncDateTrunc(d, 1, 0) == BadDate || IncDateTrunc(d, -1, 0) == BadDate) return;
  SetAsDateTime(Value);
}

void TEcCustomCalendar::IncDay(int N) {
  // For N = 3 the search starts at date_ + 2 and first tries date_ + 3; for N = -3 it starts at
  // date_ - 2 and first tries date_ - 3. N = 0 takes the second branch and first tries date_
  // itself.
  SetDate(N > 0 ? calGetValidDate(+1, date_ + N - 1) : calGetValidDate(-1, date_ + N + 1));
}

// The year is carried once, so N must stay within -12 to 12.
void TEcCustomCalendar::IncMonth(int N) {
  int m = month_ + N, y = year_;
  if (m > 12) {
    m -= 12;
    ++y;
  } else if (m < 1) {
    m += 12;
    --y;
  }
  // The day is cut to the length of the new month: one month after 31 January is 28 or 29
  // February.
  const int d = std::min(day_, DaysInMonth(m, y, 0));
  SetDate(calGetValidDate(+1, Encode(y, m, d) - 1));
}

void TEcCustomCalendar::IncYear(int N) {
  const int y = year_ + N;
  const int d = std::min(day_, DaysInMonth(month_, y, 0));
  SetDate(calGetValidDate(+1, Encode(y, month_, d) - 1));
}

String TEcCustomCalendar::DateString(const String& Mask) const {
  // The default mask is built in CreateParams from the international settings.
  return intl_->DateToDateString(Mask.empty() ? dateMask_ : Mask, GetAsStDate(), true);
}
String TEcCustomCalendar::DayString() const { return intl_->DayOfWeekToString(DayOfWeek(GetAsStDate())); }
String TEcCustomCalendar::MonthString() const { return intl_->MonthToString(month_); }

void TEcCustomCalendar::SetOptions(TEcCalDisplayOptions Value) {
  if (Value.Bits() == options_.Bits()) return;
  options_ = Value;
  calRecalcSize();
  Invalidate();
}

void TEcCustomCalendar::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // The border is a window style, so a window that exists has to be made anew. Without one,
  // CreateParams picks the value up later.
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomCalendar::SetCtl3D(bool Value) {
  if (Value == ctl3D_) return;
  ctl3D_ = Value;
  if ((ComponentState() & csLoading) || !HandleAllocated()) return;
  if (borderStyle_ == bsSingle) RecreateWnd();
  calRecalcSize();
  Invalidate();
}

void TEcCustomCalendar::SetDateFormat(TEcDateFormat Value) {
  if (Value == dateFormat_) return;
  dateFormat_ = Value;
  Invalidate();
}

void TEcCustomCalendar::SetDayNameWidth(int Value) {
  // Clamping before the comparison makes 5 equal to a stored 3, which saves a repaint.
  Value = std::clamp(Value, 1, 3);
  if (Value == dayNameWidth_) return;
  dayNameWidth_ = Value;
  Invalidate();
}

void TEcCustomCalendar::SetWantDblClicks(bool Value) {
  if (Value == wantDblClicks_) return;
  wantDblClicks_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TEcCustomCalendar::SetWeekStarts(TEcDayType Value) {
  if (Value == weekStarts_) return;
  weekStarts_ = Value;
  // Loaded rebuilds the grid once all properties have been read.
  if (ComponentState() & csLoading) return;
  calRebuildCalArray();
  Invalidate();
}

void TEcCustomCalendar::SetDrawHeader(bool Value) {
  if (Value == drawHeader_) return;
  drawHeader_ = Value;
  calRecalcSize();
  Refresh();
}

void TEcCustomCalendar::DoOnChange(TDateTime Value) {
  if (OnChange) OnChange(this, Value);
}

bool TEcCustomCalendar::DoOnGetDateEnabled(TDateTime ADate) {
  bool enabled = true;
  if (OnGetDateEnabled) OnGetDateEnabled(this, ADate, enabled);
  return enabled;
}

// Searches outward from X without trying X itself, at each distance in the direction of Delta
// first and then the opposite way. From day 9 with Delta +1 it tries 10, 8, 11, 7 and so on; Delta
// 7 keeps the weekday.
TDateTime TEcCustomCalendar::calGetValidDate(int Delta, TDateTime X) {
  for (int i = 1; i <= 999; ++i) {
    for (TDateTime d : {X + Delta * i, X - Delta * i})
      if (ValidDateTime(d) && DoOnGetDateEnabled(d)) return d;
  }
  // Callers evaluate this before SetDate runs, so when no day is allowed the exception leaves the
  // current date unchanged.
  throw Exception(GetEcMessage(30182));
}

// Lays the month of date_ into positions 1 to 49. If the first is a Wednesday, d is 4: with weeks
// from Sunday it goes to position 4, with weeks from Monday to 3.
void TEcCustomCalendar::calRebuildCalArray() {
  const DateTimeParts p = DecodeDateTime(date_);
  const int d = DayOfWeekDMY(1, p.month, p.year, 0) + 1;  // 1 Sunday .. 7 Saturday
  firstDayPos_ = d - weekStarts_;
  // Keeps firstDayPos_ within 1 to 7. A month starting on Sunday with weeks from Monday gives 0 at
  // first and then 7, the last column.
  if (d - 1 < weekStarts_) firstDayPos_ += 7;
  lastDayPos_ = firstDayPos_ + DaysInMonth(p.month, p.year, 0) - 1;
  const int prevMonth = p.month == 1 ? 12 : p.month - 1;
  const int prevLength = DaysInMonth(prevMonth, p.month == 1 ? p.year - 1 : p.year, 0);
  // Fills the lead-in with the end of the previous month: with 31 days and firstDayPos_ = 4,
  // positions 1 to 3 get 29, 30 and 31.
  for (int pos = 1; pos < firstDayPos_; ++pos) dayNumbers_[pos] = prevLength - (firstDayPos_ - 1 - pos);
  int n = 0;
  for (int pos = firstDayPos_; pos <= 49; ++pos) {
    // Numbering starts again at 1 for the days of the next month.
    if (pos == lastDayPos_ + 1) n = 0;
    dayNumbers_[pos] = ++n;
  }
}

void TEcCustomCalendar::calRecalcSize() {
  if (!HandleAllocated()) return;
  // Rows left out further down keep these empty rectangles, so no old area can be hit or painted.
  for (auto& row : cellRects_)
    for (auto& r : row) r = TRect{};
  const bool flat = !ctl3D_ && !asPopup_;
  for (auto* b : buttons_) b->SetFlat(flat);
  buttons_[cbRevert]->SetVisible(options_.Contains(cdoShowRevert));
  buttons_[cbToday]->SetVisible(options_.Contains(cdoShowToday));
  for (TCalButton b : {cbPrevMonth, cbNextMonth, cbNextYear, cbPrevYear})
    buttons_[b]->SetVisible(options_.Contains(cdoShowNavBtns));

  const TRect client = ClientRect();
  const int W = client.Right, H = client.Bottom;
  const int C = W - 8;
  int colW[7], rowH[9];
  // Pixels that do not divide evenly go to the first columns: 192 pixels give three columns of 28
  // and four of 27.
  for (int i = 0; i < 7; ++i) colW[i] = C / 7 + (i < C % 7 ? 1 : 0);
  Canvas()->Font()->Assign(*Font());
  const int T = Canvas()->TextHeight("Yy");
  rowH[0] = CalRound(T * (drawHeader_ ? 1.4 : 1.3));
  rowH[1] = drawHeader_ ? CalRound(T * 1.5) : 0;
  // Seven equal day rows share what the headings leave. With a client height of 140, a text height
  // of 13 and the header on, the headings take 18 and 20 and each day row gets 13.
  const int each = (H - 8 - rowH[0] - rowH[1]) / 7;
  int sum = rowH[0] + rowH[1];
  for (int r = 2; r < 9; ++r) {
    rowH[r] = each;
    sum += each;
  }
  const int L = H - 8 - sum;
  // The rounding rest goes to the headings. In that example L is 3, so the title row grows by 2 to
  // 20 and the day-name row by 1 to 21.
  rowH[0] += L - L / 2;
  if (drawHeader_) rowH[1] += L / 2;
  int top = 4;
  for (int r = 0; r < 9; ++r) {
    int left = 4;
    for (int c = 0; c < 7; ++c) {
      if (r >= FirstRow()) cellRects_[r][c] = Rect(left, top, left + colW[c], top + rowH[r]);
      left += colW[c];
    }
    top += rowH[r];
  }
  // An arrow button is never narrower than its picture plus 3 pixels, even when the columns are
  // small.
  auto arrowWidth = [this](TCalButton b, int w) { return std::max(w, buttons_[b]->Glyph()->Width() + 3); };
  const int bh = rowH[0] - 4;
  const int pyW = arrowWidth(cbPrevYear, colW[5] - 4);
  buttons_[cbPrevYear]->SetBounds(4, 4, pyW, bh);
  const int pmW = arrowWidth(cbPrevMonth, colW[0] - 4);
  buttons_[cbPrevMonth]->SetBounds(4 + pyW, 4, pmW, bh);
  const int nyW = arrowWidth(cbNextYear, colW[1] - 4);
  const int nyL = W - 4 - nyW;
  buttons_[cbNextYear]->SetBounds(nyL, 4, nyW, bh);
  const int nmW = arrowWidth(cbNextMonth, colW[6] - 4);
  buttons_[cbNextMonth]->SetBounds(nyL - nmW, 4, nmW, bh);
  // Each bottom button spans two columns, today over the last two and revert over the two before
  // it. Paint leaves out the day cells under them by the same columns.
  const int th = rowH[8], tw = colW[5] + colW[6] - 4;
  const int tl = W - 4 - tw;
  buttons_[cbToday]->SetBounds(tl, H - th - 3, tw, th);
  buttons_[cbRevert]->SetBounds(tl - tw - 4, H - th - 3, tw, th);
}

void TEcCustomCalendar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TEcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // While loading, sizes may still change; Loaded does the work once at the end.
  if (!(ComponentState() & csLoading)) calRecalcSize();
}

void TEcCustomCalendar::CreateParams(TCreateParams& Params) {
  TEcCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  // Replaces the whole style, including the bits of a child window, since a popup stands on its
  // own.
  if (asPopup_) Params.Style = WS_POPUP | WS_BORDER;
  // With a 3D look the sunken client edge takes the place of the thin border; a popup keeps both.
  if ((ctl3D_ || asPopup_) && borderStyle_ == bsSingle) {
    if (!asPopup_) Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  if (wantDblClicks_)
    ControlStyle.Include(csDoubleClicks);
  else
    ControlStyle.Exclude(csDoubleClicks);
  dateMask_ = intl_->InternationalLongDate(options_.Contains(cdoShortNames), false);
}

void TEcCustomCalendar::CreateWnd() {
  TEcCustomControl::CreateWnd();
  calRecalcSize();
  // A date_ of 0 means no date has been set, so the calendar opens on today or the nearest allowed
  // day.
  if (date_ == 0) SetDate(calGetValidDate(+1, CalToday() - 1));
}

void TEcCustomCalendar::Loaded() {
  TEcCustomControl::Loaded();
  // Makes up for the rebuild and the layout that the setters skip during loading.
  calRebuildCalArray();
  calRecalcSize();
}

void TEcCustomCalendar::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  const TRect client = ClientRect();
  // The whole client area is filled here because WM_ERASEBKGND is answered without erasing.
  c->FillRect(client);
  c->Brush()->SetStyle(bsClear);

  if (drawHeader_) {
    String pic = dateFormat_ == dfLong ? (options_.Contains(cdoShowYear) ? "mmmm yyyy" : "mmmm")
                                       : (options_.Contains(cdoShowYear) ? "mmm yyyy" : "mmm");
    // The title spans columns 1 to 5, which leaves the corners to the arrow buttons.
    TRect r = Rect(cellRects_[0][1].Left, cellRects_[0][0].Top, cellRects_[0][6].Left, cellRects_[0][0].Bottom);
    String title = FormatDateTime(pic, date_);
    // A long title that would not fit between the buttons falls back to the short month name.
    if (dateFormat_ == dfLong && c->TextWidth(title) > r.Right - r.Left) title = FormatDateTime("mmm yyyy", date_);
    c->Font()->SetColor(colors_.GetColor(TEcCalColors::MonthAndYear));
    if (OnDrawDate)
      OnDrawDate(this, date_, r);
    else
      c->DrawText(title, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  int saturday = -1, sunday = -1;
  for (int col = 0; col < 7; ++col) {
    // With weeks starting on Monday, column 5 gives 6 for Saturday and column 6 gives 0 for
    // Sunday.
    const int day = (weekStarts_ + col) % 7;
    if (day == 6) saturday = col;
    if (day == 0) sunday = col;
  }
  if (drawHeader_) {
    c->Font()->SetColor(colors_.GetColor(TEcCalColors::DayNames));
    for (int col = 0; col < 7; ++col) {
      TRect r = cellRects_[1][col];
      c->DrawText(FirstChars(FormatSettings.ShortDayNames[(weekStarts_ + col) % 7], dayNameWidth_), r,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    const int B = cellRects_[1][0].Bottom;
    // The 3D rule is a light line with a dark one below it; a flat calendar gets a single line,
    // and just when it has a border.
    if (ctl3D_) {
      c->Pen()->SetColor(clBtnHighlight);
      c->MoveTo(0, B - 3);
      c->LineTo(client.Right, B - 3);
      c->Pen()->SetColor(clBtnShadow);
      c->MoveTo(0, B - 2);
      c->LineTo(client.Right, B - 2);
    } else if (borderStyle_ == bsSingle) {
      c->Pen()->SetColor(Font()->Color());
      c->MoveTo(0, B - 3);
      c->LineTo(client.Right, B - 3);
    }
  }
  const int current = CurrentPosition();
  for (int p = 1; p <= 49; ++p) {
    const int row = 2 + (p - 1) / 7, col = (p - 1) % 7;
    // The revert button hides columns 3 to 6 of the last row, because today's place lies to its
    // right; the today button alone hides columns 5 and 6.
    if (row == 8 && ((options_.Contains(cdoShowRevert) && col >= 3) || (options_.Contains(cdoShowToday) && col >= 5)))
      continue;
    const bool inactive = p < firstDayPos_ || p > lastDayPos_;
    if (inactive && !options_.Contains(cdoShowInactive)) continue;
    TColor colour = colors_.GetColor(col == saturday || col == sunday ? TEcCalColors::Weekend : TEcCalColors::Days);
    // Being outside the month outweighs being a weekend, and the OnGetHighlight handler has the
    // last word on the colour.
    if (inactive) colour = colors_.GetColor(TEcCalColors::InactiveDays);
    // The date comes from the distance to the current cell, so cells of the neighbouring months
    // get their real dates too.
    const TDateTime cellDate = date_ + (p - current);
    if (OnGetHighlight) OnGetHighlight(this, cellDate, colour);
    c->Font()->SetColor(colour);
    TRect r = cellRects_[row][col];
    if (OnDrawItem)
      OnDrawItem(this, cellDate, r);
    else
      c->DrawText(IntToStr(dayNumbers_[p]), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  // The active day is painted last, over its plain number. A handler that draws the cells itself
  // has to mark the active day as well.
  if (!OnDrawItem && !options_.Contains(cdoHideActive) && current >= 1 && current <= 49) {
    const TRect r = cellRects_[2 + (current - 1) / 7][(current - 1) % 7];
    c->Brush()->SetStyle(bsSolid);
    TRect inner = EcDrawButtonFace(c, r, true, Focused(), ctl3D_ ? bsNew : bsWin31);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(colors_.GetColor(TEcCalColors::ActiveDay));
    c->DrawText(IntToStr(day_), inner, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

// ---------------------------------------------------------------- keys and mouse

TDateTime TEcCustomCalendar::WithBrowsing(const std::function<void()>& Move) {
  // Compares the date before and after Move and reports just a real change, so a key that leads
  // nowhere raises no event.
  const TDateTime old = date_;
  Move();
  if (date_ != old) {
    browsing_ = true;
    try {
      DoOnChange(date_);
    } catch (...) {
      // Reset on failure too, or a later choice could be taken for browsing.
      browsing_ = false;
      throw;
    }
    browsing_ = false;
  }
  return date_;
}

void TEcCustomCalendar::KeyDown(WORD& Key, TShiftState Shift) {
  TEcCustomControl::KeyDown(Key, Shift);
  if (IsReadOnly()) return;
  const bool none = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  const bool ctrl = Shift.Contains(ssCtrl);
  // Copied after the base class call, so a key changed there is the one that counts.
  const WORD key = Key;
  WithBrowsing([&] {
    switch (key) {
      case VK_LEFT:
        if (none) SetDate(calGetValidDate(-1, date_));
        break;
      case VK_RIGHT:
        if (none) SetDate(calGetValidDate(+1, date_));
        break;
      case VK_UP:
        // Steps of 7 keep the weekday even when the nearest week is disabled.
        if (none) SetDate(calGetValidDate(-7, date_));
        break;
      case VK_DOWN:
        if (none) SetDate(calGetValidDate(+7, date_));
        break;
      case VK_PRIOR:
        if (ctrl) IncYear(-1);
        else if (none) IncMonth(-1);
        break;
      case VK_NEXT:
        if (ctrl) IncYear(1);
        else if (none) IncMonth(1);
        break;
      case VK_HOME:
        // Starting a day before the first lets the first itself be tried; the End key does the
        // same from the day after the last.
        if (ctrl) SetDate(calGetValidDate(+1, Encode(year_, 1, 1) - 1));
        else if (none) SetDate(calGetValidDate(+1, Encode(year_, month_, 1) - 1));
        break;
      case VK_END:
        if (ctrl) SetDate(calGetValidDate(-1, Encode(year_, 12, 31) + 1));
        else if (none) SetDate(calGetValidDate(-1, Encode(year_, month_, DaysInMonth(month_, year_, 0)) + 1));
        break;
      case VK_BACK:
        if (Shift.Contains(ssAlt)) SetDate(calGetValidDate(+1, CalToday() - 1));
        break;
      case VK_ESCAPE:
        // Returns to the date the calendar had when it last received the focus, as kept by
        // DoEnter.
        if (none) SetDate(calGetValidDate(+1, revertDate_ - 1));
        break;
      default: break;
    }
  });
}

void TEcCustomCalendar::KeyPress(char32_t& Key) {
  TEcCustomControl::KeyPress(Key);
  if (IsReadOnly()) return;
  switch (Key) {
    case 13:
    case U' ':
      // Enter and space are a choice, not browsing, and are reported even when the date has not
      // changed.
      browsing_ = false;
      DoOnChange(date_);
      break;
    // Reported as browsing, as the arrow keys are: whoever follows the
    // calendar (the date edit's popup) sees the new date and stays open.
    case 26: WithBrowsing([this] { SetDate(calGetValidDate(+1, CalToday() - 1)); }); break;
    case U'+': WithBrowsing([this] { SetDate(calGetValidDate(+1, date_)); }); break;
    case U'-': WithBrowsing([this] { SetDate(calGetValidDate(-1, date_)); }); break;
    default: break;
  }
}

void TEcCustomCalendar::FeedKey(WORD Key, TShiftState Shift) { KeyDown(Key, Shift); }

void TEcCustomCalendar::calBtnClick(TObject* Sender) {
  // Taking the focus runs DoEnter first, so the date before the click is the one that revert goes
  // back to.
  if (CanFocus() && !Focused()) SetFocus();
  // The buttons act as their keys do, so the read-only check and the browsing report apply to them
  // as well.
  if (Sender == buttons_[cbPrevMonth]) FeedKey(VK_PRIOR, {});
  else if (Sender == buttons_[cbNextMonth]) FeedKey(VK_NEXT, {});
  else if (Sender == buttons_[cbPrevYear]) FeedKey(VK_PRIOR, {ssCtrl});
  else if (Sender == buttons_[cbNextYear]) FeedKey(VK_NEXT, {ssCtrl});
  else if (Sender == buttons_[cbRevert]) FeedKey(VK_ESCAPE, {});
  else if (Sender == buttons_[cbToday]) FeedKey(VK_BACK, {ssAlt});
}

void TEcCustomCalendar::DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) {
  TEcCustomControl::DoOnMouseWheel(Shift, Delta, XPos, YPos);
  // The wheel distance arrives unsigned: 65416 becomes -120. One notch of 120 moves a month, a
  // larger turn a year and a smaller one a week.
  const int d = static_cast<short>(Delta);
  const int size = std::abs(d);
  if (size == 120)
    FeedKey(d > 0 ? VK_PRIOR : VK_NEXT, {});
  else if (size > 120)
    FeedKey(d > 0 ? VK_PRIOR : VK_NEXT, {ssCtrl});
  else if (size > 0)
    FeedKey(d > 0 ? VK_UP : VK_DOWN, {});
}

void TEcCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Ignores clicks that arrive while the month menu is open.
  if (inMonthMenu_) return;
  if (CanFocus() && !Focused()) SetFocus();
  TEcCustomControl::MouseDown(Button, Shift, X, Y);
  if (IsReadOnly()) return;
  // When the calendar holds the mouse capture, clicks on its buttons arrive here, so the buttons
  // have to be found and clicked by hand.
  if (HandleAllocated() && GetCapture() == Handle()) {
    const TPoint pt = Point(X, Y);
    for (TCalButton b : {cbPrevMonth, cbNextMonth, cbNextYear, cbPrevYear, cbRevert, cbToday}) {
      TSpeedButton* btn = buttons_[b];
      if (btn->Visible() && PtInRect(btn->BoundsRect(), pt)) {
        btn->Click();
        return;
      }
    }
  }
  int hit = 0;
  for (int p = 1; p <= 49 && !hit; ++p) {
    const TRect& r = cellRects_[2 + (p - 1) / 7][(p - 1) % 7];
    if (PtInRect(r, Point(X, Y))) hit = p;
  }
  // Clicks outside the day cells, such as on the title, change nothing.
  if (!hit) return;
  const int oldMonth = month_;
  if (hit != CurrentPosition()) {
    const TDateTime d = date_ + (hit - CurrentPosition());
    const bool inactive = hit < firstDayPos_ || hit > lastDayPos_;
    // A cell whose date lies outside the calendar's range is not taken either.
    if (!ValidDateTime(d) || !DoOnGetDateEnabled(d) || (!options_.Contains(cdoShowInactive) && inactive)) return;
    SetDate(d);
  }
  // The other mouse buttons may move the date but raise no event.
  if (Button != mbLeft) return;
  // A click on a day of a neighbouring month turns the page and counts as browsing; one within the
  // month is a choice.
  browsing_ = month_ != oldMonth;
  try {
    DoOnChange(date_);
  } catch (...) {
    browsing_ = false;
    throw;
  }
  browsing_ = false;
}

void TEcCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEcCustomControl::MouseUp(Button, Shift, X, Y);
  // A menu assigned to the control takes precedence over the built-in list of months.
  if (PopupMenu() || Button != mbRight) return;
  const int dayNamesTop = drawHeader_ ? cellRects_[1][0].Top : cellRects_[2][0].Top;
  // The list opens just from the title area, above the day names and between the two year buttons.
  if (Y >= dayNamesTop || X <= buttons_[cbPrevYear]->BoundsRect().Right ||
      X >= buttons_[cbNextYear]->Left())
    return;
  if (CanFocus() && !Focused()) SetFocus();
  // Noted before the menu opens, because the menu takes the capture away; a popup calendar gets it
  // back at the end.
  const bool hadCapture = HandleAllocated() && GetCapture() == Handle();
  auto menu = std::make_unique<TPopupMenu>(nullptr);
  for (int k = 0; k < 7; ++k) {
    // Lists seven months with the current one in the middle. For January, k = 0 gives 10, k = 3
    // gives 1 and k = 6 gives 4.
    const int m = (month_ - 1 + k - 3 + 12) % 12 + 1;
    auto* item = new TMenuItem(menu.get());
    item->SetCaption(FormatSettings.LongMonthNames[m - 1]);
    item->SetEnabled(Enabled());
    item->Tag = m;
    // Keeps the place in the list, from which calChangeMonth works out the year.
    item->HelpContext = k;
    item->OnClick = [this](TObject* Sender) { calChangeMonth(Sender); };
    menu->Items()->Add(item);
  }
  Canvas()->Font()->Assign(*Font());
  const int itemHeight = Canvas()->TextHeight("Yy") + 8;
  // Moves the menu up by half its estimated height, so the current month opens near the pointer.
  const TPoint at = ClientToScreen(Point(X - 20, Y - (7 * itemHeight) / 2));
  inMonthMenu_ = true;
  try {
    menu->Popup(at.X, at.Y);
  } catch (...) {
    inMonthMenu_ = false;
    throw;
  }
  inMonthMenu_ = false;
  // Lets a menu click that is still queued reach calChangeMonth while the items exist; the menu is
  // freed right after.
  Application->ProcessMessages();
  menu.reset();
  if (asPopup_ && hadCapture && HandleAllocated()) SetCapture(Handle());
}

void TEcCustomCalendar::calChangeMonth(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  const int m = static_cast<int>(item->Tag), k = item->HelpContext;
  int y = year_;
  // A higher month number above the middle belongs to the previous year, a lower one below it to
  // the next. From January, October at k = 0 goes back a year; from December, March at k = 6 goes
  // forward one.
  if (m > month_ && k < 3) --y;
  if (m < month_ && k > 3) ++y;
  const int d = std::min(day_, DaysInMonth(m, y, 0));
  SetDate(calGetValidDate(+1, Encode(y, m, d) - 1));
  // Picking a month from the menu is reported as a choice, even if the date ends up the same.
  browsing_ = false;
  if (OnChange) OnChange(this, date_);
}

void TEcCustomCalendar::DoEnter() {
  // Sets the date that Escape and the revert button return to.
  revertDate_ = date_;
  InvalidateCell(CurrentPosition());
  TEcCustomControl::DoEnter();
}

void TEcCustomCalendar::DoExit() {
  InvalidateCell(CurrentPosition());
  TEcCustomControl::DoExit();
}

void TEcCustomCalendar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Claiming the background as erased avoids flicker, as Paint covers it all.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_GETDLGCODE:
      // As a drop-down also Tab, which its owner closes it on.
      Message.Result = asPopup_ ? DLGC_WANTARROWS | DLGC_WANTTAB : DLGC_WANTARROWS;
      return;
    case WM_KILLFOCUS:
      TEcCustomControl::Dispatch(Message);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TEcCustomControl::Dispatch(Message);
      // Row heights follow the text height, so a new font needs a new layout.
      if (!(ComponentState() & csLoading)) calRecalcSize();
      return;
    default: TEcCustomControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------- registration

namespace {
// Binds one colour index to a property name. Reading goes through SetColor, so a colour that
// differs from the present one also turns the scheme to custom.
TPropInfo CalColour(const char* Name, int Index) {
  return Custom(
      Name,
      [Index](TPersistent* o, const TFormValue& v, TReadContext& r) {
        static_cast<TEcCalColors*>(o)->SetColor(Index, static_cast<TColor>(typinfo_detail::ReadColour(v, r)));
      },
      [Index](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
        return typinfo_detail::ColourValue(static_cast<TEcCalColors*>(o)->GetColor(Index));
      });
}
}  // namespace

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcCal() {
  const TRegisterClass<TEcCalColors, void> regColors("TEcCalColors", {
      CalColour("ActiveDay", TEcCalColors::ActiveDay),
      CalColour("DayNames", TEcCalColors::DayNames),
      CalColour("Days", TEcCalColors::Days),
      CalColour("InactiveDays", TEcCalColors::InactiveDays),
      CalColour("MonthAndYear", TEcCalColors::MonthAndYear),
      CalColour("Weekend", TEcCalColors::Weekend),
      Enum("ColorScheme", &TEcCalColors::ColorScheme, &TEcCalColors::SetColorScheme,
           TNames{"cscalCustom", "cscalClassic", "cscalWindows", "cscalGold", "cscalOcean", "cscalRose"},
           cscalCustom),
  });
  // Has no properties of its own but gives TEcCalendar a registered base class to refer to.
  const TRegisterClass<TEcCustomCalendar, TCustomControl> regCustom("TEcCustomCalendar", {});
  const TRegisterClass<TEcCalendar, TEcCustomCalendar> regCalendar("TEcCalendar", {
      Text("About", &TEcCalendar::About, &TEcCalendar::SetAbout, EcVersionStr),
      Enum("BorderStyle", &TEcCalendar::BorderStyle, &TEcCalendar::SetBorderStyle, TNames{"bsNone", "bsSingle"},
           bsNone),
      Object("Colors", &TEcCalendar::Colors),
      Bool("Ctl3D", &TEcCalendar::Ctl3D, &TEcCalendar::SetCtl3D, true),
      Enum("DateFormat", &TEcCalendar::DateFormat, &TEcCalendar::SetDateFormat, TNames{"dfShort", "dfLong"}, dfLong),
      Int("DayNameWidth", &TEcCalendar::DayNameWidth, &TEcCalendar::SetDayNameWidth, 3),
      Object("LabelInfo", &TEcCalendar::LabelInfo),
      Set("Options", &TEcCalendar::Options, &TEcCalendar::SetOptions,
          TNames{"cdoShortNames", "cdoShowYear", "cdoShowInactive", "cdoShowRevert", "cdoShowToday",
                 "cdoShowNavBtns", "cdoHideActive"},
          TEcCalDisplayOptions{cdoShortNames, cdoShowYear, cdoShowInactive, cdoShowRevert, cdoShowToday,
                               cdoShowNavBtns}),
      Bool("ReadOnly", &TEcCalendar::ReadOnly, &TEcCalendar::SetReadOnly, false),
      Bool("WantDblClicks", &TEcCalendar::WantDblClicks, &TEcCalendar::SetWantDblClicks, true),
      Enum("WeekStarts", &TEcCalendar::WeekStarts, &TEcCalendar::SetWeekStarts,
           TNames{"dtSunday", "dtMonday", "dtTuesday", "dtWednesday", "dtThursday", "dtFriday", "dtSaturday"},
           dtSunday),
      Event("AfterEnter", &TEcCalendar::AfterEnter),
      Event("AfterExit", &TEcCalendar::AfterExit),
      Event("OnChange", &TEcCalendar::OnChange),
      Event("OnDrawDate", &TEcCalendar::OnDrawDate),
      Event("OnDrawItem", &TEcCalendar::OnDrawItem),
      Event("OnGetDateEnabled", &TEcCalendar::OnGetDateEnabled),
      Event("OnGetHighlight", &TEcCalendar::OnGetHighlight),
  });
}
