/*
 * Pairs two parallel sequences, the texts kept by the list box and a vector of packets, so that
 * index i means the same item in both. TCheckListStrings is the way in: its overrides for adding,
 * inserting, deleting and clearing are where the two must be changed together. The check list
 * reads states straight from a packet, while writes go through virtual setters that descendants
 * can replace. TPacketStringList has the same pairing without needing a list box, and the list
 * holds one such copy beside its saved top and selected index.
 */
#pragma once
// A tabbed list whose items each carry a three-state check box and an
// enabled flag, drawn from a strip of six glyphs; the states stay with their
// items when the list sorts, moves or makes its window again.
#include <memory>
#include <vector>

#include "controls/sc/ScLstBox.h"

class TPacket : public TObject {
public:
  // A new packet starts unchecked and enabled, so an item added by text alone needs no further
  // set-up.
  TCheckBoxState State = cbUnchecked;
  bool Enabled = true;
};

class TScCheckList;

// The items of a check list: texts in the list, a packet beside each.
class TCheckListStrings : public TStrings {
public:
  explicit TCheckListStrings(TScCheckList* List);
  ~TCheckListStrings() override;

  int Count() const override;
  String Get(int i) const override;
  void Put(int i, const String& s) override;
  TObject* GetObject(int i) const override;
  void PutObject(int i, TObject* o) override;
  int Add(const String& s) override;
  void Insert(int i, const String& s) override;
  void Delete(int i) override;
  void Clear() override;
  void Move(int CurIndex, int NewIndex);
  void AddStrings(const TStrings& Strings);

  // Hands out a changeable reference even from a const list. It points into a packet owned by
  // packets_, so it must not be kept after that item is deleted or the list cleared.
  TPacket& Packet(int i) const;
  void DefineProperties(TFiler* Filer) override;

private:
  friend class TScCheckList;
  TStrings& Texts() const;
  void CheckIndex(int i) const;
  // Points back to the check list, which owns this object through items_; it is not owned here.
  TScCheckList* list_;
  // Each packet has its own allocation, so a reference to one stays good when the vector grows or
  // shifts its entries.
  std::vector<std::unique_ptr<TPacket>> packets_;
};

// A string list with a packet beside each string, to carry a check list's
// items over a re-creation of its window.
class TPacketStringList : public TStringList {
public:
  int Add(const String& s) override;
  void Insert(int i, const String& s) override;
  void Delete(int i) override;
  void Clear() override;
  void AddStrings(const TStrings& Strings);
  // The index is checked by at(): a negative one turns into a huge size_t and throws
  // std::out_of_range, as does one past the end.
  TPacket& Packet(int i) const { return *packets_.at(static_cast<size_t>(i)); }

private:
  std::vector<std::unique_ptr<TPacket>> packets_;
};

using TStateChangingEvent = std::function<void(TObject* Sender, int Index, TCheckBoxState NewState, bool& AllowChange)>;
using TStateChangeEvent = std::function<void(TObject* Sender, int Index, TCheckBoxState NewState)>;

class TScCheckList : public TScTabbedListBox {
public:
  explicit TScCheckList(TComponent* AOwner);
  ~TScCheckList() override;

  TCheckListStrings* Items() const { return items_.get(); }
  virtual void SetItems(const TStrings* v);
  TStrings* GetItems() override { return items_.get(); }
  // Sorting keeps each item's state and enabled flag.
  void SetSorted(bool v);

  // A grayed item counts as not checked here, because the state must equal cbChecked. Use
  // GetItemState to tell grayed from unchecked.
  virtual bool GetItemChecked(int Index) const { return GetItemState(Index) == cbChecked; }
  // Can set two of the three states; grayed has to be set through SetItemState, to which this
  // passes.
  virtual void SetItemChecked(int Index, bool Checked) { SetItemState(Index, Checked ? cbChecked : cbUnchecked); }
  virtual bool GetItemEnabled(int Index) const { return items_->Packet(Index).Enabled; }
  virtual void SetItemEnabled(int Index, bool Enabled);
  virtual TCheckBoxState GetItemState(int Index) const { return items_->Packet(Index).State; }
  virtual void SetItemState(int Index, TCheckBoxState State);
  int AddEx(const String& S, bool Checked, bool Enabled);
  void CheckAll();
  void UncheckAll();
  int ItemsChecked() const;
  virtual void ToggleCheckState();

  bool AllowGrayed() const { return allowGrayed_; }
  virtual void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TBitmap* CustomGlyphs() const { return customGlyphs_.get(); }
  virtual void SetCustomGlyphs(const TBitmap* v);
  bool UseCustomGlyphs() const { return useCustomGlyphs_; }
  virtual void SetUseCustomGlyphs(bool v);
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  bool ToggleOnItemClick() const { return toggleOnItemClick_; }
  void SetToggleOnItemClick(bool v) { toggleOnItemClick_ = v; }
  int GlyphWidth() const { return glyphWidth_; }
  int GlyphHeight() const { return glyphHeight_; }
  // The part of an item that a click toggles without ToggleOnItemClick.
  TRect GlyphRect(int Index) const;
  bool Adding() const { return adding_; }

  TStateChangingEvent OnChanging;
  TStateChangeEvent OnChange;

  void Dispatch(TMessage& Message) override;

protected:
  friend class TCheckListStrings;
  void Loaded() override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  virtual bool CanChange(int Index, TCheckBoxState NewState);
  virtual void Change(int Index, TCheckBoxState NewState);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

private:
  void GlyphsChanged();
  void UpdateItemHeight();
  // The caller gets a plain pointer and must not free it; both strips belong to the list.
  TBitmap* Strip() const { return useCustomGlyphs_ ? customGlyphs_.get() : defaultGlyphs_.get(); }

  std::unique_ptr<TCheckListStrings> items_;
  bool adding_ = false;
  bool allowGrayed_ = false;
  int glyphWidth_ = 11, glyphHeight_ = 11;
  int glyphCount_ = 6;
  std::unique_ptr<TBitmap> defaultGlyphs_;
  std::unique_ptr<TBitmap> customGlyphs_;
  bool useCustomGlyphs_ = false;
  TColor transparentColor_ = clOlive;
  std::unique_ptr<TPacketStringList> saved_;
  // An index of -1 stands for no selected item.
  int savedTop_ = 0, savedIndex_ = -1;
  int toggleIndex_ = -1;
  bool toggleOnItemClick_ = false;
  bool togglePending_ = false;
};
