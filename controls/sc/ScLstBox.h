#pragma once
// List boxes with a frame of their own and a typed-ahead search that starts
// anew after a pause; the tabbed list box whose items are columns at tab
// stops; the list box whose items can be edited in place.
#include <memory>

#include "controls/sc/ScEdit.h"
#include "controls/sc/ScIntLst.h"
#include "platform/runtime/listerrors.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/regions.h"

extern template class TScFramed<TCustomListBox>;

class TScCustomListBox : public TScFramed<TCustomListBox> {
public:
  explicit TScCustomListBox(TComponent* AOwner);
  ~TScCustomListBox() override;

  bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
  void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
  WORD HorzExtent() const { return horzExtent_; }
  virtual void SetHorzExtent(WORD v);
  bool HorzScrollBar() const { return horzScrollBar_; }
  virtual void SetHorzScrollBar(bool v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  // The frame lies over the list's own edge: the window is made again.
  void SetFrameVisible(bool v) override;

  // The items, through the control's own strings object when it has one.
  virtual TStrings* GetItems() { return Items(); }
  int Add(const String& S) { return GetItems()->Add(S); }
  int AddObject(const String& S, TObject* O) { return GetItems()->AddObject(S, O); }
  void Delete(int Index) { GetItems()->Delete(Index); }
  int IndexOf(const String& S) { return GetItems()->IndexOf(S); }
  void Insert(int Index, const String& S) { GetItems()->Insert(Index, S); }
  void InsertObject(int Index, const String& S, TObject* O) {
    GetItems()->Insert(Index, S);
    GetItems()->PutObject(Index, O);
  }
  int Count() { return GetItems()->Count(); }
  // Empty when nothing is selected.
  String SelectedItem();
  bool FindItem(const String& S);
  void SelectAll();
  void UnselectAll();
  void DeleteSelectedItems();
  // The first item, from the top, that begins with S whatever its case; -1.
  virtual int FindClosest(const String& S);
  void ClearSearchString() { search_.clear(); }
  const String& SearchString() const { return search_; }
  TTimer* SearchTimer() const { return timer_.get(); }
  // The widest item text (with one more character) becomes the extent.
  virtual void AdjustHorzExtent();

  TNotifyEvent OnMatch;
  TNotifyEvent OnDeleteItems;
  TMouseWheelEvent OnMouseWheelUp;
  TMouseWheelEvent OnMouseWheelDown;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  virtual void DrawTextItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void Match();
  virtual void DoDeleteItems();
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  // The typed character: the incremental search; true when it was taken.
  void SearchChar(TMessage& M);

private:
  void Search(const String& Text, char32_t Key);
  void TimerTick(TObject* Sender);

  bool beepOnInvalidKey_ = true;
  String search_;
  std::unique_ptr<TTimer> timer_;
  WORD horzExtent_ = 0;
  bool horzScrollBar_ = false;
  bool tabOnEnter_ = false;
  bool busy_ = false;
};

class TScListBox : public TScCustomListBox {
public:
  using TScCustomListBox::TScCustomListBox;
};

class TScTabbedListBox;

// The tab stops, in average character widths; a negative stop ends a
// right-aligned column. Changing one refreshes the owner's window.
class TScTabStopList : public TIntegerList {
public:
  explicit TScTabStopList(TScTabbedListBox* Owner);
  void SetItem(int Index, int32_t Value) override;
  void Delete(int Index) override;
  void Insert(int Index, int32_t Value) override;

private:
  TScTabbedListBox* owner_;
};

class TScTabbedListBox : public TScCustomListBox {
public:
  explicit TScTabbedListBox(TComponent* AOwner);
  ~TScTabbedListBox() override;

  TScTabStopList* TabStops() const { return tabStops_.get(); }
  virtual void SetTabStops(const TIntegerList* Value);
  bool StoreTabStops() const { return tabStops_->Count() > 0; }
  int AvgCharWidth() const { return avgCharWidth_; }

  // At most 1000 stops, each in dialog units (four to a character).
  virtual std::vector<int> GetTabArray() const;
  // The stops in pixels as the items are drawn.
  std::vector<int> TabPixels() const;
  void UpdateTabStops();
  virtual String GetCellText(int Col, int Row);
  virtual void SetCellText(int Col, int Row, const String& Value);
  // The stops from a header control's section widths.
  virtual void UpdateFromHeader(TControl* Header);
  void AdjustHorzExtent() override;

  void Dispatch(TMessage& Message) override;

protected:
  void Loaded() override;
  void CreateWnd() override;
  void CreateParams(TCreateParams& Params) override;
  void DrawTextItem(int Index, TRect Rect, TOwnerDrawState State) override;

private:
  std::unique_ptr<TScTabStopList> tabStops_;
  int avgCharWidth_ = 6;
};

class TScEditListBox;

// The in-place editor: Enter keeps the text, Escape drops it, leaving it keeps it.
class TScPopupEdit : public TEdit {
public:
  explicit TScPopupEdit(TScEditListBox* ListBox);
  void Dispatch(TMessage& Message) override;

protected:
  void KeyPress(char32_t& Key) override;

private:
  TScEditListBox* listBox_;
};

using TScSizeEditRectEvent = std::function<void(TObject* Sender, int Index, TRect& EditRect)>;
using TScShowingEditorEvent = std::function<void(TObject* Sender, int Index, bool& AllowShow)>;

class TScEditListBox : public TScListBox {
public:
  explicit TScEditListBox(TComponent* AOwner);
  ~TScEditListBox() override;

  bool AllowEdit() const { return allowEdit_; }
  void SetAllowEdit(bool v) { allowEdit_ = v; }
  bool AllowDeleteByKbd() const { return allowDeleteByKbd_; }
  void SetAllowDeleteByKbd(bool v) { allowDeleteByKbd_ = v; }
  bool PopupVisible() const { return popupVisible_; }
  TScPopupEdit* Editor() const { return editor_; }
  TTimer* EditTimer() const { return editTimer_.get(); }

  virtual void TimerExpired();
  virtual void HideEditor(bool Accept);
  virtual void ShowEditor();

  TScSizeEditRectEvent OnSizeEditRect;
  TScShowingEditorEvent OnShowingEditor;
  TNotifyEvent OnHidingEditor;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void SizeEditRect(int Index, TRect& EditRect);
  virtual bool DoShowingEditor(int Index);
  virtual void DoHidingEditor();
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

private:
  bool allowEdit_ = true;
  bool allowDeleteByKbd_ = false;
  bool popupVisible_ = false;
  TScPopupEdit* editor_ = nullptr;
  int editedIndex_ = -1;
  int previousIndex_ = -1;
  bool armed_ = false;
  bool justFocused_ = false;
  bool doubleClicked_ = false;
  std::unique_ptr<TTimer> editTimer_;
};
