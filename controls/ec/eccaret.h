/*
 * Separates what a caret looks like from where it stands. A description's setters end in OnChange,
 * and the caret using it then rebuilds itself. Positions are those of a cell, to which the caret
 * adds its computed offset. A link needs a window with a handle, while cell size, position and
 * visibility may be set earlier and take effect on linking.
 */
#pragma once
// Carets of the entry fields: a shape description, one system caret driven
// from such a description, and a pair of descriptions for insert and
// overwrite mode.
#include <climits>
#include <memory>

#include "controls/ec/ecdata.h"
#include "platform/runtime/classes.h"
#include "platform/visual/controls.h"
#include "platform/visual/graphics.h"

// csBitmap takes its size from the bitmap when the shape is chosen; csCustom keeps the size
// already set. The others have one or both dimensions fitted to the cell.
enum TEcCaretShape { csBlock, csHalfBlock, csVertLine, csHorzLine, csCustom, csBitmap };
enum TEcCaretAlign { caLeft, caTop, caRight, caBottom, caCenter };

class TEcCaret : public TPersistent {
public:
  TEcCaret();
  ~TEcCaret() override;

  TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(const TBitmap* Value);
  int BitmapHotSpotX() const { return hotX_; }
  void SetBitmapX(int Value);
  int BitmapHotSpotY() const { return hotY_; }
  void SetBitmapY(int Value);
  TEcCaretShape Shape() const { return shape_; }
  void SetShape(TEcCaretShape Value);
  TEcCaretAlign Align() const { return align_; }
  void SetAlign(TEcCaretAlign Value);
  WORD BlinkTime() const { return blinkTime_; }
  void SetBlinkTime(WORD Value);
  int CaretHeight() const { return height_; }
  void SetCaretHeight(int Value);
  int CaretWidth() const { return width_; }
  void SetCaretWidth(int Value);
  bool IsGray() const { return gray_; }
  void SetIsGray(bool Value);

  // A description shared by several carets lives until its last user goes.
  void Register() { ++users_; }
  void Deregister();
  void NotifyChange();
  // A single handler, set by the caret that last took the description, even when several share it.
  TNotifyEvent OnChange;

private:
  std::unique_ptr<TBitmap> bitmap_;
  int hotX_ = 0, hotY_ = 0;
  TEcCaretShape shape_ = csVertLine;
  TEcCaretAlign align_ = caLeft;
  // 0 keeps the system's blink rate.
  WORD blinkTime_ = 0;
  int height_ = 10, width_ = 2;
  bool gray_ = false;
  // Starts at 0: a new description has no user until someone calls Register.
  int users_ = 0;
};

class TEcSingleCaret : public TPersistent {
public:
  explicit TEcSingleCaret(TWinControl* Owner);
  ~TEcSingleCaret() override;

  TEcCaret* CaretType() const { return caret_; }
  void SetCaretType(TEcCaret* Value);
  int CellHeight() const { return cellHeight_; }
  void SetCellHeight(int Value);
  int CellWidth() const { return cellWidth_; }
  void SetCellWidth(int Value);
  bool Linked() const { return linked_; }
  void SetLinked(bool Value);
  TPoint Pos() const { return {posX_, posY_}; }
  void SetPos(const TPoint& Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }

  // Fits the description to the cell and works out the offset; it writes the fitted size into the
  // description itself.
  void Reinit();
  void MakeShape();
  void ResetPos();
  void CaretTypeHasChanged(TObject* Sender);

protected:
  // Counted as one user of the description, and null when there is none. A descendant that
  // releases it must set it to null.
  TEcCaret* caret_ = nullptr;

private:
  int cellHeight_ = 10;
  bool linked_ = false;
  // INT_MAX stands for no position on that axis.
  int posX_ = INT_MAX, posY_ = INT_MAX;
  bool visible_ = false;
  int cellWidth_ = 10;
  // Meaningful only while linked; it is read back on unlinking.
  UINT savedBlinkTime_ = 0;
  TWinControl* window_;
  int offsetX_ = 0, offsetY_ = 0;
};

class TEcCaretPair : public TEcSingleCaret {
public:
  explicit TEcCaretPair(TWinControl* Owner);
  ~TEcCaretPair() override;

  bool InsMode() const { return insMode_; }
  void SetInsMode(bool Value);
  TEcCaret* InsCaretType() const { return ins_; }
  void SetInsCaretType(TEcCaret* Value);
  TEcCaret* OvrCaretType() const { return ovr_; }
  void SetOvrCaretType(TEcCaret* Value);

private:
  bool insMode_ = true;
  // Both are set in the constructor and the setters refuse null, so a mode switch has a
  // description to show.
  TEcCaret* ins_ = nullptr;
  TEcCaret* ovr_ = nullptr;
};
