#pragma once
// The edit that drops down a window of its own (the number edit's
// calculator): a small button inside its right edge and the open and close
// protocol with its two events.
#include <memory>

#include "controls/ec/ecedit.h"
#include "platform/visual/buttons.h"

class TEcEdPopup;

enum TEcPopupAnchor { paLeft, paRight };
using TEcPopupEvent = TNotifyEvent;

// The posted messages that raise the events once opening or closing is over.
enum : UINT { om_EdPopupClose = 0x464, om_EdPopupOpen = 0x465 };
// Posted by a closing drop-down on a Tab: once the closing has settled (the
// form active again, its focus back in the edit) the focus moves on.
enum : UINT { om_EdPopupTab = 0x7F0E };

// The button inside the edit: a click opens the edit's popup and raises
// nothing of its own.
class TEcEdButton : public TBitBtn {
public:
  using TBitBtn::TBitBtn;
  void Click() override;
};

class TEcEdPopup : public TEcCustomEdit {
public:
  explicit TEcEdPopup(TComponent* AOwner);
  ~TEcEdPopup() override;

  TEcEdButton* Button() const { return button_; }
  TBitmap* ButtonGlyph();
  void SetButtonGlyph(const TBitmap* Value);
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool Value);
  TEcPopupAnchor PopupAnchor = paLeft;
  TEcPopupEvent OnPopupClose;
  TEcPopupEvent OnPopupOpen;
  bool PopupActive() const { return popupActive_; }
  int GetButtonWidth();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  // After the drop-down closed on a Tab: the focus goes on from the edit
  // (backwards with Shift), as a Tab typed there would take it.
  void PostTabOn(bool Backwards);

  // Places a drop-down window (made with WS_POPUP) at a point of the screen.
  static void PlacePopup(TWinControl* Popup, TPoint ScreenPos, int Width, int Height);

protected:
  friend class TEcEdButton;
  virtual bool GetButtonEnabled() { return !ReadOnly(); }
  virtual void GlyphChanged() {}
  virtual void PopupClose(TObject* Sender);
  virtual void PopupOpen();
  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void UpdateWidget() override;  // the button follows ReadOnly

private:
  void LayoutButton();
  TEcEdButton* button_;  // owned as a component
  std::unique_ptr<TBitmap> glyph_;
  bool popupActive_ = false;
  bool showButton_ = true;
};
