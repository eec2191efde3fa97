#pragma once
// Page controls with their tab sheets, up-down buttons and status bars.
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/collections.h"
#include "platform/visual/controls.h"
#include "platform/visual/stdctrls.h"

class TPageControl;

// One page of a page control; its caption is the tab's text.
class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* v);
  int PageIndex() const;
  void SetPageIndex(int v);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  // Index among the visible tabs, -1 when hidden.
  int TabIndex() const;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  void Dispatch(TMessage& Message) override;

  void SetParent(TWinControl* AParent) override;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
// Tabs with a frame round the pages, or buttons (flat or raised) with none.
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

// Tabs across the top, the active page below them. Choosing a tab asks
// OnChanging, then shows the page and raises OnChange; setting ActivePage
// from the program raises neither. With no tab visible there is no tab row:
// the program chooses the pages.
class TPageControl : public TCustomControl {
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int Index) const { return pages_.at(static_cast<size_t>(Index)); }
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* v);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle v);
  int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
  void SetActivePageIndex(int v);
  // The active page's index among the visible tabs.
  int TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }
  // The next (or previous) visible page after CurrentPage.
  TTabSheet* FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) const;
  void SelectNextPage(bool GoForward);
  int TabHeight() const;
  // The tab at a client point, as a visible-tab index, or -1.
  int IndexOfTabAt(int X, int Y) const;
  TRect TabRect(int TabIndex) const;
  // The area the pages fill.
  TRect DisplayRect() const;
  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  void Dispatch(TMessage& Message) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Loaded() override;
  virtual bool CanChange();
  virtual void Change();

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void ChangeActivePage(TTabSheet* page);
  std::vector<TTabSheet*> VisibleTabs() const;
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
  TTabStyle style_ = tsTabs;
};

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
enum TUpDownDirection { updNone, updUp, updDown };
// With the position a step would give and the way it goes (up: toward Max).
using TUDChangingEventEx =
    std::function<void(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction)>;

// Two arrow buttons that step Position between Min and Max by Increment;
// an associated control shows the position as its text. Each step asks
// OnChanging, then raises OnClick with the arrow pressed.
class TUpDown : public TCustomControl {
public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  short Min() const { return min_; }
  void SetMin(short v);
  short Max() const { return max_; }
  void SetMax(short v);
  short Position() const { return position_; }
  void SetPosition(short v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  bool Wrap = false;
  bool ArrowKeys = true;
  bool Thousands() const { return thousands_; }
  void SetThousands(bool v);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation v);
  TUDAlignButton AlignButton() const { return alignButton_; }
  void SetAlignButton(TUDAlignButton v);
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* v);
  // Presses an arrow as the operator does.
  void Step(TUDBtnType Button);
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  TUDChangingEventEx OnChangingEx;
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  virtual bool CanChange();

private:
  // Not while the description is read, unless it has just been (loaded).
  void UpdateAssociate(bool loaded = false);
  void PlaceBesideAssociate(bool loaded = false);
  TWndMethod associateProc_;  // the associate's own, while ours stands before it
  short min_ = 0;
  short max_ = 100;
  short position_ = 0;
  int increment_ = 1;
  bool thousands_ = true;
  TUDOrientation orientation_ = udVertical;
  TUDAlignButton alignButton_ = udRight;
  TWinControl* associate_ = nullptr;
  int pressed_ = -1;  // the arrow held down: btNext, btPrev
};

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
public:
  explicit TStatusPanel(TCollection* Collection);
  String Text() const { return text_; }
  void SetText(const String& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle v);

private:
  String text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
  TStatusPanelStyle style_ = psText;
};

class TStatusBar;
using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// A bar at the bottom of a window: panels side by side (the last one takes
// what is left), or one simple text.
class TStatusBar : public TCustomControl {
public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  TOwnedCollection<TStatusPanel>* Panels() const { return panels_.get(); }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  String SimpleText() const { return simpleText_; }
  void SetSimpleText(const String& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v);
  TRect PanelRect(int Index) const;
  TCanvas* Canvas() { return TCustomControl::Canvas(); }
  TDrawPanelEvent OnDrawPanel;
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;

private:
  std::unique_ptr<TOwnedCollection<TStatusPanel>> panels_;
  bool simplePanel_ = false;
  String simpleText_;
  bool sizeGrip_ = true;
};

void RegisterComCtrlsClasses();
