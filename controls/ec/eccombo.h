#pragma once
// The library's combo box: the most recently used items above the list,
// completion of typed text after a pause, border lines and an attached label.
#include <cstdint>
#include <memory>

#include "controls/ec/ecbase.h"
#include "controls/ec/ecbordr.h"
#include "controls/ec/ecmrulst.h"
#include "platform/visual/stdctrls.h"

// The colours of the hot-track frame.
class TEcHTColors : public TPersistent {
public:
  TColor Highlight = clBtnHighlight;
  TColor Shadow = clBtnShadow;
  void Assign(const TEcHTColors& Source) {
    Highlight = Source.Highlight;
    Shadow = Source.Shadow;
  }
};

enum TEcComboStyle { ocsDropDown, ocsDropDownList };

class TEcBaseComboBox : public TEcAbout<TCustomComboBox> {
public:
  // The key the completion timer hands to KeyDown.
  static constexpr WORD CompletionKey = 9999;

  explicit TEcBaseComboBox(TComponent* AOwner);
  ~TEcBaseComboBox() override;

  bool AutoSearch = true;
  TEcBorders* Borders() { return &borders_; }
  int DroppedWidth() const { return droppedWidth_; }
  void SetDroppedWidth(int Value);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value);
  bool HotTrackBorder() const { return hotTrackBorder_; }
  void SetHotTrackBorder(bool Value);
  TEcHTColors* HotTrackColors() { return &htColors_; }
  void SetHotTrackColors(const TEcHTColors* Value) { htColors_.Assign(*Value); }
  int KeyDelay() const { return keyDelay_; }
  void SetKeyDelay(int Value);
  int GetItemHeight() const { return TCustomComboBox::ItemHeight; }
  void SetItemHeight(int Value);
  // The height an item is drawn with: the last most-recently-used item is
  // taller, leaving room for the line under it.
  int ItemHeightOf(int Index) const;
  TEcLabelInfo* LabelInfo() { return &link_.Info(); }
  TEcAttachedLabel* GetAttachedLabel() const { return link_.GetAttachedLabel(); }
  TColor MRUListColor = clWindow;
  int MRUListCount() const { return mruListCount_; }
  void SetMRUListCount(int Value);
  TEcComboStyle Style() const { return style_; }
  void SetStyle(TEcComboStyle Value);
  bool StandardHomeEnd = true;
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  TNotifyEvent AfterEnter;
  TNotifyEvent AfterExit;
  TNotifyEvent OnSelectionChange;
  TMouseWheelEvent16 OnMouseWheel;

  // ItemIndex counted from the first regular item.
  int GetListIndex() const { return ItemIndex() - MRUCount(); }
  void SetListIndex(int Value);
  // The regular items (without the most-recently-used ones).
  TStringList* List();
  TStringList* MRUList() { return &mru_.Items(); }
  int MRUCount() const { return mru_.Items().Count(); }

  int AddItem(const String& S, TObject* Obj);  // -1 when S is already there
  void InsertItem(int Index, const String& S, TObject* Obj);
  void RemoveItem(const String& S);
  void AssignItems(const TStrings* Source);
  void ClearItems();
  void ClearMRUList();
  void AddItemToMRUList(int Index);
  void UpdateMRUList() { MRUListUpdate(MRUCount()); }
  void UpdateMRUListModified() { MRUListUpdate(MRUCount() + 1); }
  void ForceItemsToMRUList(int N);
  virtual void SelectionChanged();

  bool CompletionPending() const { return timer_ != -1; }
  // The mouse is over it (hot tracking).
  bool Hot() const { return hot_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  // Paints one item of the dropped-down list: the recent items on their own
  // colour, a line under the last of them.
  virtual void DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State);
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DoExit() override;
  virtual void DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The flat closed face of a hot-tracking box, and the border lines over
  // whatever face it has.
  void PaintFlat(TCanvas* Canvas);
  void PaintBorders(TCanvas* Canvas);

private:
  void MRUListUpdate(int K);
  // Selects the first item equal to Text from Start on (after the
  // most-recently-used section); a text that is no item is kept.
  void SelectText(const String& Text, int Start);
  void RecalcHeight();
  void BorderChanged();
  void CompletionTimer(TObject* Sender, int Handle, DWORD Interval, std::int32_t ElapsedTime);
  void RemoveCompletionTimer();

  TEcBorders borders_;
  int droppedWidth_ = -1;
  bool hotTrack_ = false;
  bool hotTrackBorder_ = true;
  TEcHTColors htColors_;
  int keyDelay_ = 500;
  int mruListCount_ = 3;
  TEcComboStyle style_ = ocsDropDown;
  bool ctl3D_ = true;
  bool hot_ = false;
  bool focused_ = false;
  bool backspace_ = false;
  TEcMRUList mru_;
  std::unique_ptr<TStringList> list_ = std::make_unique<TStringList>();
  int savedIndex_ = -1;  // kept while the window is made again
  int timer_ = -1;       // the pending completion
  int dropIndex_ = -1;   // ItemIndex when the list dropped down
  TEcLabelLink link_{this};
  std::unique_ptr<TControlCanvas> faceCanvas_;
};

class TEcComboBox : public TEcBaseComboBox {
public:
  using TEcBaseComboBox::TEcBaseComboBox;
};
