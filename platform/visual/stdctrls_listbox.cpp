// The list box over the toolkit's list widget, and the tabbed text it draws
// its items with.
#include "platform/visual/stdctrls.h"

#include <QListWidget>
#include <algorithm>

#include "platform/visual/qt_access.h"
#include "platform/visual/qtstring.h"
#include "platform/visual/stdctrls_internal.h"
#include "platform/visual/native/listwidget.h"

using stdctrls_detail::CopyOut;
using stdctrls_detail::FindItem;

namespace {

// One piece of a tabbed text and where it goes.
struct TabPiece {
  String text;
  // Canvas position with the origin already added, ready for TextOut.
  int x;
};

// Lays the text out from left to right and answers its pieces; the canvas font must be set
// beforehand, since every width is measured with it. No positions means a stop every 8 average
// characters, one position repeats at that distance, and several are used as listed, a negative
// one being right-aligned. width, if given, receives the extent from X.
std::vector<TabPiece> TabPieces(TCanvas* c, int X, const String& Text, const std::vector<int>& Positions,
                                int Origin, int* width) {
  std::vector<TabPiece> out;
  int avg = std::max(1, c->TextMetrics().tmAveCharWidth);
  auto nextStop = [&](int x) {
    // x is the pen relative to the origin; the first stop beyond it.
    if (Positions.size() <= 1) {
      int step = Positions.empty() ? 8 * avg : std::max(1, std::abs(Positions[0]));
      // A pen exactly on a stop moves on to the next: with step 40, both 40 and 79 give 80.
      return std::pair{(x / step + 1) * step, false};
    }
    // Takes the first listed stop beyond the pen, so the list must ascend by absolute value.
    for (int p : Positions)
      if (std::abs(p) > x) return std::pair{std::abs(p), p < 0};
    // Past the last stop a tab still advances by one pixel.
    return std::pair{x + 1, false};
  };
  int pen = X - Origin;
  size_t start = 0;
  bool rightAligned = false;
  int stop = 0;
  // With stops 50 and -120, X equal to Origin and pieces "a", "b", "c" each 10 wide: a sits at 0,
  // b at 50, and c at 110 so that it ends at 120. The width is then 120.
  for (;;) {
    size_t tab = Text.find('\t', start);
    String piece = Text.substr(start, tab == String::npos ? String::npos : tab - start);
    int w = c->TextWidth(piece);
    // A right-aligned piece too wide for its gap starts at the pen instead of running over the one
    // before: pen 60, stop 120 and width 80 give 60, not 40.
    int x = rightAligned ? std::max(pen, stop - w) : pen;
    out.push_back({piece, Origin + x});
    pen = x + w;
    if (tab == String::npos) break;
    auto [s, right] = nextStop(pen);
    stop = s;
    rightAligned = right;
    // At a right-aligned stop the pen stays put, because the next piece needs it as its left
    // limit.
    if (!right) pen = s;
    start = tab + 1;
  }
  if (width) *width = pen - (X - Origin);
  return out;
}
}  // namespace

TSize TabbedTextOut(TCanvas* Canvas, int X, int Y, const String& Text, const std::vector<int>& Positions,
                    int Origin) {
  int w = 0;
  for (const TabPiece& p : TabPieces(Canvas, X, Text, Positions, Origin, &w))
    if (!p.text.empty()) Canvas->TextOut(p.x, Y, p.text);
  // The height comes from a fixed sample with a tall letter and a descender, so it is the same for
  // every text, even an empty one.
  return TSize{w, Canvas->TextHeight("Wg")};
}

// Runs the same layout as TabbedTextOut without drawing, so the two agree when the text is drawn
// with X equal to Origin and the same font.
TSize GetTabbedTextExtent(TCanvas* Canvas, const String& Text, const std::vector<int>& Positions) {
  int w = 0;
  TabPieces(Canvas, 0, Text, Positions, 0, &w);
  return TSize{w, Canvas->TextHeight("Wg")};
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  // An unchanged style leaves early, which spares an existing window from being recreated.
  if (v == style_) return;
  style_ = v;
  if (HandleAllocated()) RecreateWnd();
}

// Prepares the control's canvas for one item, lets DrawItem paint it, and puts the focus rectangle
// on top of whatever was drawn. The clip region is dropped first because the same canvas serves
// every item.
void TCustomListBox::PaintItem(const TRect& R, int Index, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  c->SelectClipRegion(nullptr);
  // Shifts the origin so that the item's top left corner lands on 0,0 while drawing code goes on
  // using R: for a row at top 40, y 40 is drawn at 0.
  c->SetViewportOrg(Point(-R.Left, -R.Top));
  // The font goes in before the colour below, since assigning a font brings its own colour and
  // would undo the highlight colour.
  c->SetFont(*Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
  DrawItem(Index, R, State);
  if (State.Contains(odFocused)) c->DrawFocusRect(R);
}

void TCustomListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  // A handler replaces the default drawing entirely, the background fill included.
  if (OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  Canvas()->FillRect(R);
  if (Index >= 0 && Index < items_->Count()) {
    // The text at its tab stops, counted from the item's left edge.
    std::vector<int> stops = TabPositions();
    // Centres the line: a 20 pixel row with 13 pixel text starts 3 down. Text taller than the row
    // starts at the top.
    int y = R.Top + std::max(0, (R.Height() - Canvas()->TextHeight("Wg")) / 2);
    // The 2 pixel inset is passed as the origin too, so the stops move with the text.
    TabbedTextOut(Canvas(), R.Left + 2, y, items_->Get(Index), stops, R.Left + 2);
  }
}

// Height arrives holding the default and keeps it when there is no handler.
void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// Converts the stored stops to pixels in the control's font, which is set first because the
// average width depends on it. With an average width of 6, 32 units become (192 + 2) / 4 = 48
// pixels. Negative stops are rounded on their absolute value, so -32 gives -48 and stays
// right-aligned.
std::vector<int> TCustomListBox::TabPositions() {
  TCanvas* c = Canvas();
  c->SetFont(*Font());
  int avg = std::max(1, c->TextMetrics().tmAveCharWidth);
  std::vector<int> out;
  // Dialog units: four to an average character.
  for (int s : tabStops_) out.push_back(s < 0 ? -((-s * avg + 2) / 4) : (s * avg + 2) / 4);
  return out;
}

// Replaces all stops with a single one, which TabPieces repeats across the line. Zero or less
// leaves no stops and clears tabsSet_.
void TCustomListBox::SetTabWidth(int v) {
  tabWidth_ = std::max(0, v);
  tabStops_.clear();
  if (tabWidth_ > 0) tabStops_.push_back(tabWidth_);
  tabsSet_ = tabWidth_ > 0;
  UpdateDelegate();
}

void TCustomListBox::SetExtendedSelect(bool v) {
  // Has an effect only together with multiSelect_; FillWidget picks the selection mode from the
  // two.
  extendedSelect_ = v;
  FillWidget();
}

// Brings the widget's drawing and scroll bars in line with the control's settings and the live
// window style. It may be called repeatedly, and does nothing before the window exists.
void TCustomListBox::UpdateDelegate() {
  if (!HandleAllocated()) return;
  auto* l = ListWidgetOf(this);
  DWORD style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  // Owner-drawn and tabbed lists draw through the control; plain ones natively.
  bool own = style_ != lbStandard || tabsSet_ || (style & LBS_USETABSTOPS);
  // Looks at the delegate already installed, so repeated calls do not create another one.
  bool has = dynamic_cast<OwnerDrawDelegate*>(l->itemDelegate()) != nullptr;
  if (own && !has) l->setItemDelegate(new OwnerDrawDelegate(this, l));
  l->setHorizontalScrollBarPolicy(style & WS_HSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setVerticalScrollBarPolicy(style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Equal sizes let the view measure one row for all; variable owner drawing needs each row
  // measured.
  l->setUniformItemSizes(style_ != lbOwnerDrawVariable);
  l->doItemsLayout();
  l->viewport()->update();
}

// Sets up the state the other methods share: items_ holds the texts, selected_ one flag per item,
// and itemIndex_ the current row or -1. The members are the record and the widget is refilled from
// them.
TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  ControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  items_->OnChange = [this](TObject*) {
    // A changed count resets every flag, while a change that keeps the count keeps them. This has
    // to happen before FillWidget, which reads the flags, and it keeps selected_ as long as the
    // list for the methods that index it.
    if (static_cast<int>(selected_.size()) != items_->Count()) selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    FillWidget();
  };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  // ctl3D_ matters only with a single border: it chooses a sunken edge over a plain line.
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetCtl3D(bool v) {
  if (v == ctl3D_) return;
  ctl3D_ = v;
  // Sent after the member has its new value, so whoever handles it reads the new setting. The
  // border bits come from CreateParams, hence the recreation below.
  Perform(CM_CTL3DCHANGED);
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::CreateWindowHandle() {
  // Made once the window is ours, so that the widget's child events reach it.
  UpdateDelegate();
  FillWidget();
}

// Rebuilds every row from items_, selected_ and itemIndex_, with filling_ true while the control
// itself is changing the widget.
void TCustomListBox::FillWidget() {
  if (!HandleAllocated()) return;
  auto* l = ListWidgetOf(this);
  filling_ = true;
  l->setSelectionMode(!multiSelect_     ? QAbstractItemView::SingleSelection
                      : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::MultiSelection);
  l->clear();
  for (int i = 0; i < items_->Count(); ++i) {
    auto* it = new QListWidgetItem(ToQString(items_->Get(i)), l);
    // The size hint carries the horizontal extent and the row height, which is why a change to
    // either calls for a refill.
    it->setSizeHint(QSize(horzExtent_, itemHeight_));
    if (multiSelect_ && i < static_cast<int>(selected_.size()) && selected_[static_cast<size_t>(i)]) it->setSelected(true);
  }
  if (itemIndex_ >= 0) l->setCurrentRow(itemIndex_);
  filling_ = false;
}

int TCustomListBox::ItemIndex() const { return itemIndex_; }

// Turns an index outside the list into -1. With single selection the flags follow the index; with
// multiple selection only the current row moves and the flags stay.
void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  if (!multiSelect_) {
    selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (v >= 0) selected_[static_cast<size_t>(v)] = true;
  }
  // The members are already up to date here, so the call also counts without a window; FillWidget
  // applies it later.
  if (!HandleAllocated()) return;
  filling_ = true;
  auto* l = ListWidgetOf(this);
  if (v < 0) {
    l->clearSelection();
    l->setCurrentRow(-1);
  } else {
    // NoUpdate moves the current row without touching a multiple selection, whereas a
    // single-selection list replaces its selected row.
    l->setCurrentRow(v, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  }
  filling_ = false;
}

void TCustomListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  FillWidget();
}

// Throws for an index outside the list, unlike LB_GETSEL, which answers LB_ERR.
bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  return selected_.at(static_cast<size_t>(Index));
}

void TCustomListBox::SetSelected(int Index, bool v) {
  if (Index < 0 || Index >= items_->Count()) throw Exception("List index out of bounds (" + IntToStr(Index) + ")");
  if (!multiSelect_) {
    // Clearing a row matters only if it is the current one: with row 2 current, clearing row 1
    // keeps 2 and clearing row 2 gives -1.
    SetItemIndex(v ? Index : (itemIndex_ == Index ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(Index)] = v;
  if (HandleAllocated()) {
    filling_ = true;
    // Relies on the widget having a row for each item, which the refill on every list change
    // provides.
    ListWidgetOf(this)->item(Index)->setSelected(v);
    filling_ = false;
  }
}

int TCustomListBox::SelCount() const {
  // A count exists only for multiple selection; -1 marks a single-selection list.
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetItemHeight(int v) {
  itemHeight_ = std::max(1, v);
  FillWidget();
}

int TCustomListBox::TopIndex() const {
  if (!HandleAllocated()) return 0;
  auto* l = ListWidgetOf(this);
  // Finds the row just inside the viewport's corner; an empty list has none there and answers 0.
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}

void TCustomListBox::SetTopIndex(int v) {
  HandleNeeded();
  auto* l = ListWidgetOf(this);
  // An index without a row gives a null item, and nothing scrolls.
  if (QListWidgetItem* it = l->item(v)) l->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

namespace {
// Where the rows' view lies from the client origin: inside the frame band,
// which the client already excludes.
QPoint ViewOffset(const TCustomListBox* c, QListWidget* l) {
  // Both corners are compared in screen coordinates: a viewport at 102,52 and a client at 100,50
  // give an offset of 2,2.
  const TPoint client = c->ClientToScreen(Point(0, 0));
  return l->viewport()->mapToGlobal(QPoint(0, 0)) - QPoint(client.X, client.Y);
}
}  // namespace

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  if (!HandleAllocated()) return Existing ? -1 : items_->Count();
  auto* l = ListWidgetOf(this);
  // Pos is in client coordinates, so the offset is subtracted to reach the view's own; ItemRect
  // adds it back for the opposite way.
  QListWidgetItem* it = l->itemAt(QPoint(Pos.X, Pos.Y) - ViewOffset(this, l));
  if (it) return l->row(it);
  // Below the last row the answer is -1, or the item count when Existing is false, which can serve
  // as an insertion index.
  return Existing ? -1 : items_->Count();
}

TRect TCustomListBox::ItemRect(int Index) const {
  if (!HandleAllocated()) return Rect(0, 0, 0, 0);
  auto* l = ListWidgetOf(this);
  QListWidgetItem* it = l->item(Index);
  if (!it) return Rect(0, 0, 0, 0);
  QRect r = l->visualItemRect(it);
  r.translate(ViewOffset(this, l));
  // QRect's right and bottom name the last pixel inside, while TRect's edges lie just outside: a
  // row 100 wide from 0 has right 99 and gives 100.
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TCanvas* TCustomListBox::Canvas() {
  // Made on first use and owned by the control, so callers must not delete it.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

void TCustomListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_GETDLGCODE:
      M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CN_DRAWITEM: {
      auto* dis = reinterpret_cast<TDrawItemStruct*>(M.LParam);
      TOwnerDrawState state;
      if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
      if (dis->itemState & ODS_FOCUS) state.Include(odFocused);
      if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
      PaintItem(dis->rcItem, static_cast<int>(dis->itemID), state);
      M.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<TMeasureItemStruct*>(M.LParam);
      // The height goes in as the default, and the handler's answer is raised to at least 1 before
      // it is written back.
      int h = static_cast<int>(mis->itemHeight);
      MeasureItem(static_cast<int>(mis->itemID), h);
      mis->itemHeight = static_cast<UINT>(std::max(1, h));
      M.Result = 1;
      return;
    }
    // Only raises the events; neither the index nor the flags are changed here.
    case CN_COMMAND:
      switch (HIWORD(M.WParam)) {
        case LBN_SELCHANGE:
          Click();
          return;
        case LBN_DBLCLK:
          DblClick();
          return;
        default:
          return;
      }
    default:
      // Messages in this range that ListMessage does not know still go on to the base class.
      if (M.Msg >= LB_ADDSTRING && M.Msg <= LB_FINDSTRINGEXACT && ListMessage(M)) return;
      break;
  }
  TWinControl::Dispatch(M);
}

bool TCustomListBox::ListMessage(TMessage& M) {
  auto* text = reinterpret_cast<const char*>(M.LParam);
  int index = static_cast<int>(M.WParam);
  auto valid = [&](int i) { return i >= 0 && i < items_->Count(); };
  // Stores the result and yields true, so one return both answers the message and marks it as
  // handled.
  auto answer = [&](LRESULT r) {
    M.Result = r;
    return true;
  };
  switch (M.Msg) {
    case LB_ADDSTRING:
      return answer(items_->Add(text ? text : ""));
    case LB_INSERTSTRING:
      // A negative index appends. In a sorted list the position only has to pass the range check;
      // the answer is then where Add put the text.
      if (index < 0) index = items_->Count();
      if (index > items_->Count()) return answer(LB_ERR);
      if (items_->Sorted()) return answer(items_->Add(text ? text : ""));  // a sorted list keeps its order
      items_->Insert(index, text ? text : "");
      return answer(index);
    case LB_DELETESTRING:
      if (!valid(index)) return answer(LB_ERR);
      items_->Delete(index);
      return answer(items_->Count());
    case LB_RESETCONTENT:
      Clear();
      return answer(0);
    case LB_GETCOUNT:
      return answer(items_->Count());
    case LB_GETTEXT:
      if (!valid(index)) return answer(LB_ERR);
      // No size comes with the message, so the buffer must hold the LB_GETTEXTLEN answer plus the
      // NUL.
      return answer(CopyOut(items_->Get(index), reinterpret_cast<char*>(M.LParam), items_->Get(index).size() + 1));
    case LB_GETTEXTLEN:
      return answer(valid(index) ? static_cast<LRESULT>(items_->Get(index).size()) : LB_ERR);
    case LB_SETCURSEL:
      // Only a single-selection list has one; -1 clears it but still answers LB_ERR.
      if (multiSelect_) return answer(LB_ERR);
      SetItemIndex(valid(index) ? index : -1);
      return answer(valid(index) ? index : LB_ERR);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
      // With no current row the selection query answers LB_ERR but the caret query answers 0.
      return answer(itemIndex_ >= 0 ? itemIndex_ : (M.Msg == LB_GETCURSEL ? LB_ERR : 0));
    case LB_SETCARETINDEX:
      if (!valid(index)) return answer(LB_ERR);
      // With multiple selection the caret moves alone and the selected rows stay; otherwise caret
      // and selection are the same thing.
      if (multiSelect_) {
        itemIndex_ = index;
        if (HandleAllocated()) {
          filling_ = true;
          ListWidgetOf(this)->setCurrentRow(index, QItemSelectionModel::NoUpdate);
          filling_ = false;
        }
      } else {
        SetItemIndex(index);
      }
      return answer(0);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return answer(FindItem(*items_, M.WParam, text, M.Msg == LB_FINDSTRINGEXACT));
    case LB_SELECTSTRING: {
      if (multiSelect_) return answer(LB_ERR);
      int found = FindItem(*items_, M.WParam, text, false);
      if (found >= 0) SetItemIndex(found);
      return answer(found);
    }
    case LB_SETSEL:
      // Several selections only: WParam selects or clears, LParam -1 is every item.
      if (!multiSelect_) return answer(LB_ERR);
      if (static_cast<int>(M.LParam) == -1) {
        for (int i = 0; i < items_->Count(); ++i) SetSelected(i, M.WParam != 0);
        return answer(0);
      }
      // Here the item index is in LParam, unlike most cases, where WParam holds it.
      if (!valid(static_cast<int>(M.LParam))) return answer(LB_ERR);
      SetSelected(static_cast<int>(M.LParam), M.WParam != 0);
      return answer(0);
    case LB_GETSEL:
      return answer(valid(index) ? (selected_.at(static_cast<size_t>(index)) ? 1 : 0) : LB_ERR);
    case LB_GETSELCOUNT:
      return answer(multiSelect_ ? SelCount() : LB_ERR);
    case LB_GETSELITEMS: {
      if (!multiSelect_) return answer(LB_ERR);
      auto* out = reinterpret_cast<int*>(M.LParam);
      int n = 0;
      // WParam is the capacity of the caller's array, and filling stops there: rows 1, 3 and 4
      // selected with room for 2 write 1 and 3 and answer 2. A null array only counts.
      for (int i = 0; i < items_->Count() && n < index; ++i)
        if (selected_.at(static_cast<size_t>(i))) {
          if (out) out[n] = i;
          ++n;
        }
      return answer(n);
    }
    case LB_GETTOPINDEX:
      return answer(TopIndex());
    case LB_SETTOPINDEX:
      if (!valid(index)) return answer(LB_ERR);
      SetTopIndex(index);
      return answer(0);
    case LB_GETITEMHEIGHT:
      return answer(itemHeight_);
    case LB_SETITEMHEIGHT: {
      int h = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(M.LParam)));
      // Heights from 1 to 255 are accepted, and the one given applies to all rows.
      if (h <= 0 || h > 255) return answer(LB_ERR);
      SetItemHeight(h);
      return answer(0);
    }
    case LB_GETITEMDATA:
      return answer(valid(index) ? reinterpret_cast<LRESULT>(items_->GetObject(index)) : LB_ERR);
    case LB_SETITEMDATA:
      if (!valid(index)) return answer(LB_ERR);
      items_->PutObject(index, reinterpret_cast<TObject*>(M.LParam));
      return answer(0);
    case LB_SETTABSTOPS: {
      // No stops: every 32 dialog units; else the stops given.
      auto* stops = reinterpret_cast<const int*>(M.LParam);
      tabStops_.clear();
      if (index <= 0 || !stops)
        tabStops_.push_back(32);
      else
        tabStops_.assign(stops, stops + index);
      // Set before UpdateDelegate, which reads it to decide whether the control draws the rows
      // itself.
      tabsSet_ = true;
      UpdateDelegate();
      Invalidate();
      return answer(1);
    }
    case LB_SETHORIZONTALEXTENT:
      horzExtent_ = std::max(0, index);
      // The refill puts the new width into each row's size hint; UpdateDelegate then lays the rows
      // out again.
      FillWidget();
      UpdateDelegate();
      return answer(0);
    case LB_GETHORIZONTALEXTENT:
      return answer(horzExtent_);
    case LB_GETITEMRECT:
      if (!valid(index) || !M.LParam) return answer(LB_ERR);
      *reinterpret_cast<TRect*>(M.LParam) = ItemRect(index);
      return answer(0);
    default:
      return false;
  }
}
