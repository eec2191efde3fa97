/*
 * Declares a group and the buttons it makes, two classes that work closely on each other. A button
 * reports its clicks, its keys and its own creation and end to the group, and the group pushes
 * captions, fonts and styles down to the buttons. The index, the list of buttons and their checked
 * states describe one choice and have to change together.
 */
#pragma once
// The radio group: a group box that makes one radio button per line of its
// Items, arranges them in columns and gives the choice as ItemIndex.
#include <memory>
#include <vector>

#include "controls/sc/ScPanel.h"
#include "controls/sc/ScRadChk.h"

class TScCustomRadioGroup;

// A radio button made and placed by its group; its clicks go to the group.
class TScGroupButton : public TScRadioButton {
public:
  // Group becomes both owner and parent and must not be null, since the constructor uses it at
  // once.
  explicit TScGroupButton(TScCustomRadioGroup* Group);
  ~TScGroupButton() override;

protected:
  // Keys are handled by the button first and then passed to the group, so the group's key handling
  // works whichever button has the focus.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  // Not owned. The button's destructor still uses it, so the group has to outlive its buttons.
  TScCustomRadioGroup* group_;
  bool inMouseUp_ = false;
};

class TScCustomRadioGroup : public TScCustomGroupBox {
public:
  explicit TScCustomRadioGroup(TComponent* AOwner);
  ~TScCustomRadioGroup() override;

  TStrings* Items() const { return items_.get(); }
  virtual void SetItems(const TStrings& v);
  // Limited to -1 .. the last button; -1 is no choice.
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int v);
  // Limited to 1 .. 16.
  int Columns() const { return columns_; }
  virtual void SetColumns(int v);
  TFont* ItemFont() const { return itemFont_.get(); }
  virtual void SetItemFont(const TFont& v);
  int ItemHeight() const { return itemHeight_; }
  virtual void SetItemHeight(int v);
  int VerticalSpacing() const { return verticalSpacing_; }
  virtual void SetVerticalSpacing(int v);
  int StartXPos() const { return startXPos_; }
  int StartYPos() const { return startYPos_; }
  // Index 1 is StartXPos, 2 StartYPos.
  virtual void SetStartPos(int Index, int v);
  void SetStartXPos(int v) { SetStartPos(1, v); }
  void SetStartYPos(int v) { SetStartPos(2, v); }

  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  virtual void SetShadowColor(TColor v);
  int ShadowDepth() const { return shadowDepth_; }
  virtual void SetShadowDepth(int v);
  TBitmap* CustomGlyphs() const { return customGlyphs_.get(); }
  virtual void SetCustomGlyphs(const TBitmap& v);
  bool UseCustomGlyphs() const { return useCustomGlyphs_; }
  virtual void SetUseCustomGlyphs(bool v);
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  TColor WinMaskColor() const { return winMaskColor_; }
  virtual void SetWinMaskColor(TColor v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // at() checks the range: an index outside the list, -1 included, throws std::out_of_range.
  virtual TScGroupButton* GetButtons(int Index) const { return buttons_.at(static_cast<size_t>(Index)); }
  bool GetItemEnabled(int Index) const { return GetButtons(Index)->Enabled(); }
  void SetItemEnabled(int Index, bool v) { GetButtons(Index)->SetEnabled(v); }

  void SetGroupStyle(TGroupStyle v) override;
  void Loaded() override;
  void Dispatch(TMessage& Message) override;

  // The item font, spacing, item height and first row scale too (not StartXPos).
  void ChangeScale(int M, int D) override;

protected:
  // The button edits buttons_ and calls ButtonClick and the protected key handlers.
  friend class TScGroupButton;
  virtual void SetButtonCount(int Count);
  virtual void ArrangeButtons();
  // Makes the buttons follow Items and ItemIndex, quietly.
  virtual void UpdateButtons();
  // A descendant may refuse changes.
  virtual bool CanModify() { return true; }
  void KeyPress(char32_t& Key) override;

private:
  void ItemsChanged(TObject*);
  void ButtonClick(TScGroupButton* Button);
  bool Reading() const { return (ComponentState() & csLoading) != 0; }
  // An unchanged value costs no new layout. field refers to the member itself, so ArrangeButtons
  // already reads the new value.
  template <class T>
  void StoreAndArrange(T& field, const T& v) {
    if (field == v) return;
    field = v;
    ArrangeButtons();
  }
  // In the order of the items, so a position here is an ItemIndex. The group owns the buttons as
  // their component owner.
  std::vector<TScGroupButton*> buttons_;
  std::unique_ptr<TStringList> items_;
  std::unique_ptr<TFont> itemFont_;
  std::unique_ptr<TBitmap> customGlyphs_;
  // May lie beyond the last button while the group is being read; Loaded limits it.
  int itemIndex_ = -1;
  int columns_ = 1;
  int itemHeight_ = 17;
  int verticalSpacing_ = 3;
  int startXPos_ = 8;
  int startYPos_ = 2;
  TTextStyle textStyle_ = tsNormal;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  bool useCustomGlyphs_ = false;
  TColor transparentColor_ = clOlive;
  TColor winMaskColor_ = clTeal;
  // Acts in the group's KeyPress, which a button's keys reach through TScGroupButton::KeyPress.
  bool tabOnEnter_ = false;
  // Cell size used for the column widths: 13 for the built-in strip, a sixth of the width for the
  // user's.
  int cellWidth_ = 13;
  int cellHeight_ = 13;
  // True while UpdateButtons checks the chosen button, which must not count as a click.
  bool updating_ = false;
};

class TScRadioGroup : public TScCustomRadioGroup {
public:
  using TScCustomRadioGroup::TScCustomRadioGroup;
};
