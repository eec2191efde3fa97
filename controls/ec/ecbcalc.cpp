/*
 * Places a number edit with a popup inside a bordered container so that the two act as one
 * control. The container keeps the border, button and glyph state, while the inner edit takes the
 * typing and opens the popup. Lambdas on the inner edit's events raise the container's events, and
 * the destructor must unhook them before the edit goes. The property helpers near the end let a
 * form description read and write the inner edit's settings as if they belonged to the container.
 */
#include "controls/ec/ecbcalc.h"

#include <algorithm>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecmisc.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// ---------------------------------------------------------------- popup container

TEcBorderEdPopup::TEcBorderEdPopup(TComponent* AOwner)
    : TEcBorderParent(AOwner), glyph_(std::make_unique<TBitmap>()) {
  // Without csSetCaption the caption does not follow the control's name.
  ControlStyle.Exclude(csSetCaption);
}

TEcBorderEdPopup::~TEcBorderEdPopup() = default;

TBitmap* TEcBorderEdPopup::ButtonGlyph() { return glyph_.get(); }

// Null leaves an empty bitmap, which GlyphChanged may replace, so the button gets the glyph only
// after that call. The bounds are applied again because the glyph's width counts in the button's
// width. The bitmap object itself can be replaced here, so a pointer taken earlier from
// ButtonGlyph should not be kept.
void TEcBorderEdPopup::SetButtonGlyph(const TBitmap* Value) {
  if (Value)
    glyph_->Assign(*Value);
  else
    glyph_ = std::make_unique<TBitmap>();
  GlyphChanged();
  if (button_) button_->SetGlyph(*glyph_);
  SetBounds(Left(), Top(), Width(), Height());
}

int TEcBorderEdPopup::GetButtonWidth() {
  if (!showButton_) return 0;
  // The button is at least as wide as a scroll bar. With a 17-pixel scroll bar, a glyph 15 wide
  // gives 19, while one 10 wide gives 17.
  return std::max(GetSystemMetrics(SM_CXHSCROLL), glyph_->Width() + 4);
}

// A read-only edit disables the button. With no edit held, the button counts as enabled.
bool TEcBorderEdPopup::GetButtonEnabled() { return !heldEdit_ || !heldEdit_->ReadOnly(); }

void TEcBorderEdPopup::SetEditControl(TEcCustomEdit* Edit) {
  TEcBorderParent::SetEditControl(Edit);
  // GetButtonEnabled reads this pointer, so it must be set to null before the edit is deleted.
  heldEdit_ = Edit;
}

void TEcBorderEdPopup::PopupOpen() {
  // The flag changes at once, but OnPopupOpen waits for the posted message. Without a window the
  // flag still changes and no event follows. PopupClose works the same way.
  popupActive_ = true;
  if (HandleAllocated()) PostMessage(Handle(), om_BorderPopupOpen, 0, 0);
}

void TEcBorderEdPopup::PopupClose() {
  popupActive_ = false;
  if (HandleAllocated()) PostMessage(Handle(), om_BorderPopupClose, 0, 0);
}

void TEcBorderEdPopup::CreateParams(TCreateParams& Params) {
  TEcBorderParent::CreateParams(Params);
  // Keeps the container's own painting from drawing over the edit inside it.
  Params.Style |= WS_CLIPCHILDREN;
}

void TEcBorderEdPopup::CreateWnd() {
  TEcBorderParent::CreateWnd();
  SetBounds(Left(), Top(), Width(), Height());
  if (button_) button_->SetEnabled(GetButtonEnabled());
}

void TEcBorderEdPopup::Loaded() {
  TEcBorderParent::Loaded();
  // A description fills the bitmap through the ButtonGlyph object and does not pass through
  // SetButtonGlyph, so the button is given the finished glyph here.
  if (button_) button_->SetGlyph(*glyph_);
}

void TEcBorderEdPopup::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case om_BorderPopupClose:
      if (OnPopupClose) OnPopupClose(this);
      return;
    case om_BorderPopupOpen:
      if (OnPopupOpen) OnPopupOpen(this);
      return;
    // Dialog keys stop here: the base class does not see them, and the message result stays as it
    // came.
    case CM_DIALOGKEY: return;
    default: TEcBorderParent::Dispatch(Message);
  }
}

// ---------------------------------------------------------------- bordered number edit

TEcBorderedNumberEdit::TEcBorderedNumberEdit(TComponent* AOwner) : TEcBorderEdPopup(AOwner) {
  // The edit is owned and parented by the container, but the destructor still deletes it by hand
  // so that the order of the teardown is fixed.
  edit_ = new TEcNumberEditEx(this);
  SetEditControl(edit_);
  edit_->SetBorderStyle(bsNone);
  edit_->SetParentColor(true);
  edit_->SetParent(this);
  edit_->SetBounds(0, 0, edit_->Width(), edit_->Height());
  edit_->SetTabStop(TabStop());
  // The BiDiMode and ParentBiDiMode setters reach the container through this pointer, so it must
  // be set before a description is read.
  edit_->Wrapper = this;
  showButton_ = edit_->ShowButton();
  // The same 4 pixels are added to the glyph's width in GetButtonWidth.
  buttonAllowance_ = edit_->ButtonGlyph()->Width() + 4;
  SetBounds(Left(), Top(), edit_->Width(), FixedHeight);
  Borders()->BottomBorder()->SetEnabled(true);
  // The edit's button and glyph serve the container (shared, not copied).
  button_ = edit_->Button();
  glyph_->Assign(*edit_->ButtonGlyph());
  // A handler put directly on the inner edit would displace this relay, so callers attach to the
  // container. The container's OnChange is looked up at each call and can therefore be set or
  // cleared at any time.
  edit_->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
  edit_->OnPopupOpen = [this](TObject*) {
    // The flag is set before the handler runs, so the handler already sees the popup as active.
    // The edit has opened the popup itself, so the container posts no message.
    popupActive_ = true;
    if (OnPopupOpen) OnPopupOpen(this);
  };
  edit_->OnPopupClose = [this](TObject*) {
    popupActive_ = false;
    if (OnPopupClose) OnPopupClose(this);
  };
  RelayEditEvents();
}

// The key, mouse and drag events happen in the inner edit; the wrapper's own
// handlers hear them, with the wrapper as the sender. Enter and exit need no
// relay: the wrapper is entered and left with the edit it holds.
void TEcBorderedNumberEdit::RelayEditEvents() {
  edit_->OnClick = [this](TObject*) {
    if (OnClick) OnClick(this);
  };
  edit_->OnDblClick = [this](TObject*) {
    if (OnDblClick) OnDblClick(this);
  };
  // Key is passed by reference, so a container handler that sets it to 0 also stops the key in the
  // edit. OnKeyPress below works alike.
  edit_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
  };
  edit_->OnKeyUp = [this](TObject*, WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
  };
  edit_->OnKeyPress = [this](TObject*, char32_t& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
  };
  edit_->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState Shift, int X, int Y) {
    // The edit reports positions relative to itself, and adding its left and top makes them
    // relative to the container. With the edit at 3, 2, a press at 10, 5 is reported as 13, 7.
    if (OnMouseDown) OnMouseDown(this, B, Shift, X + edit_->Left(), Y + edit_->Top());
  };
  edit_->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, B, Shift, X + edit_->Left(), Y + edit_->Top());
  };
  edit_->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X + edit_->Left(), Y + edit_->Top());
  };
  edit_->OnStartDrag = [this](TObject*, TDragObject*& DragObject) {
    // DragObject is a reference, so an object made by the container's handler gets back to the
    // edit. Accept in OnDragOver returns its answer in the same way.
    if (OnStartDrag) OnStartDrag(this, DragObject);
  };
  edit_->OnDragOver = [this](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    if (OnDragOver) OnDragOver(this, Source, X + edit_->Left(), Y + edit_->Top(), State, Accept);
  };
  edit_->OnDragDrop = [this](TObject*, TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X + edit_->Left(), Y + edit_->Top());
  };
  edit_->OnEndDrag = [this](TObject*, TObject* Target, int X, int Y) {
    // Here X and Y are passed on unshifted, unlike those of OnDragOver and OnDragDrop.
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
  };
}

TEcBorderedNumberEdit::~TEcBorderedNumberEdit() {
  // Each relay holds the address of this container, so all of them are cleared before the edit is
  // taken down and could raise one. A relay added to the constructor or to RelayEditEvents needs a
  // matching line here.
  for (TNotifyEvent* e : {&edit_->OnChange, &edit_->OnClick, &edit_->OnDblClick}) *e = nullptr;
  edit_->OnKeyDown = edit_->OnKeyUp = nullptr;
  edit_->OnKeyPress = nullptr;
  edit_->OnMouseDown = edit_->OnMouseUp = nullptr;
  edit_->OnMouseMove = nullptr;
  edit_->OnStartDrag = nullptr;
  edit_->OnDragOver = nullptr;
  edit_->OnDragDrop = nullptr;
  edit_->OnEndDrag = nullptr;
  edit_->OnPopupOpen = nullptr;
  edit_->OnPopupClose = nullptr;
  // The base class and heldEdit_ let go of the edit before it is deleted, so neither is left
  // pointing at freed memory.
  SetEditControl(nullptr);
  delete edit_;
}

void TEcBorderedNumberEdit::SetShowButton(bool Value) {
  edit_->SetShowButton(Value);
  // The container keeps its own copy of the setting because GetButtonWidth reads it, returning 0
  // when the button is off. It has to be stored before the bounds are applied again.
  showButton_ = Value;
  SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void TEcBorderedNumberEdit::GlyphChanged() {
  // A bitmap with no width or no height means that no glyph was chosen, so the stock one is
  // loaded. Setting a null glyph therefore brings the stock picture back.
  if (glyph_->Width() == 0 || glyph_->Height() == 0) glyph_ = LoadBaseBitmap("ECBTNCLC");
}

// The base version is bypassed on purpose: the edit opens the popup, and its OnPopupOpen relay
// sets popupActive_ and raises the event.
void TEcBorderedNumberEdit::PopupOpen() { edit_->PopupOpen(); }

namespace {

using TWrapper = TEcBorderedNumberEdit;
using TInner = TEcNumberEditEx;

// A published property of the wrapper that stands for the inner edit's.
template <class T>
typinfo_detail::Access<TWrapper, T> Inner(std::function<T(TInner&)> Get, std::function<void(TInner&, T)> Set) {
  // Get and Set are captured by value because the accessors outlive this call. The edit is looked
  // up at each access, so one property entry serves whichever container is being read or written.
  return {[Get](TWrapper& w) { return Get(*w.Edit()); }, [Set](TWrapper& w, const T& v) { Set(*w.Edit(), v); }};
}

TPropInfo InnerBool(const char* Name, std::function<bool(TInner&)> Get, std::function<void(TInner&, bool)> Set,
                    bool Default) {
  using namespace typinfo_detail;
  return Scalar(Name, TPropKind::Boolean, Inner<bool>(Get, Set), Default, ReadBoolean,
                [](long long b) { return TFormValue::Boolean(b != 0); });
}

template <class T>
TPropInfo InnerEnum(const char* Name, std::function<T(TInner&)> Get, std::function<void(TInner&, T)> Set,
                    const TNames& Names, T Default) {
  using namespace typinfo_detail;
  // The value is used as an index into Names, so the names must stand in the order of the
  // enumerators. For BiDiMode, value 1 is written as bdRightToLeft.
  return Scalar(
      Name, TPropKind::Enumeration, Inner<T>(Get, Set), Default,
      [Names](const TFormValue& v, TReadContext& r) { return ReadEnum(v, r, Names); },
      [Names](long long i) { return TFormValue::Ident(Names.at(static_cast<size_t>(i))); });
}

TPropInfo InnerInt(const char* Name, std::function<int(TInner&)> Get, std::function<void(TInner&, int)> Set,
                   int Default) {
  using namespace typinfo_detail;
  return Scalar(Name, TPropKind::Integer, Inner<int>(Get, Set), Default, ReadInteger,
                [](long long i) { return TFormValue::Integer(i); });
}

// Set on both the wrapper and the inner edit.
TPropInfo BothBiDiMode() {
  return InnerEnum<TBiDiMode>(
      "BiDiMode", [](TInner& e) { return e.BiDiMode(); },
      [](TInner& e, TBiDiMode v) {
        // The getter reads only the inner edit, so the container has to be set along with it or
        // the two would disagree without it showing in the description.
        e.Wrapper->SetBiDiMode(v);
        e.SetBiDiMode(v);
      },
      TNames{"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}, bdLeftToRight);
}

}  // namespace

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcBCalc() {
  using namespace typinfo_detail;
  // Entries built with the Inner helpers act on the edit directly, while those naming container
  // members run the container's setters, as ShowButton must to refresh the layout. The defaults
  // given here have to match a newly made control, because a value equal to its default is left
  // out of a description and is then not set on reading.
  const TRegisterClass<TEcBorderedNumberEdit, TCustomControl> regEdit("TEcBorderedNumberEdit", {
      InnerBool("AutoSelect", [](TInner& e) { return e.AutoSelect; }, [](TInner& e, bool v) { e.AutoSelect = v; }, true),
      InnerBool("AutoSize", [](TInner& e) { return e.AutoSize; }, [](TInner& e, bool v) { e.AutoSize = v; }, true),
      BothBiDiMode(),
      InnerBool(
          "ParentBiDiMode", [](TInner& e) { return e.ParentBiDiMode(); },
          [](TInner& e, bool v) {
            e.Wrapper->SetParentBiDiMode(v);
            e.SetParentBiDiMode(v);
          },
          true),
      InnerEnum<TCharCase>("CharCase", [](TInner& e) { return e.CharCase(); },
                           [](TInner& e, TCharCase v) { e.SetCharCase(v); },
                           TNames{"ecNormal", "ecUpperCase", "ecLowerCase"}, ecNormal),
      RefProp("Controller", Inner<TEcController*>([](TInner& e) { return e.Controller(); },
                                                  [](TInner& e, TEcController* v) { e.SetController(v); })),
      InnerInt("Cursor", [](TInner& e) { return static_cast<int>(e.Cursor()); },
               [](TInner& e, int v) { e.SetCursor(static_cast<TCursor>(v)); }, crDefault),
      InnerInt("DragCursor", [](TInner& e) { return static_cast<int>(e.DragCursor); },
               [](TInner& e, int v) { e.DragCursor = static_cast<TCursor>(v); }, crDrag),
      InnerEnum<TDragKind>("DragKind", [](TInner& e) { return e.DragKind(); },
                           [](TInner& e, TDragKind v) { e.SetDragKind(v); }, TNames{"dkDrag", "dkDock"}, dkDrag),
      InnerEnum<TDragMode>("DragMode", [](TInner& e) { return e.DragMode(); },
                           [](TInner& e, TDragMode v) { e.SetDragMode(v); }, TNames{"dmManual", "dmAutomatic"},
                           dmManual),
      SubProp<TWrapper, TFont>("Font", TPropKind::Object, [](TWrapper& w) { return w.Edit()->Font(); }),
      InnerBool("HideSelection", [](TInner& e) { return e.HideSelection; },
                [](TInner& e, bool v) { e.HideSelection = v; }, true),
      InnerBool("ParentFont", [](TInner& e) { return e.ParentFont(); }, [](TInner& e, bool v) { e.SetParentFont(v); },
                true),
      InnerBool("ParentShowHint", [](TInner& e) { return e.ParentShowHint(); },
                [](TInner& e, bool v) { e.SetParentShowHint(v); }, true),
      EcCharProp("PasswordChar", &TWrapper::PasswordChar, &TWrapper::SetPasswordChar, 0),
      EcPopupMenuProp("PopupMenu", [](TPersistent* o) { return dynamic_cast<TWrapper&>(*o).Edit(); }),
      InnerBool("ShowHint", [](TInner& e) { return e.ShowHint(); }, [](TInner& e, bool v) { e.SetShowHint(v); }, false),
      InnerBool("TabStop", [](TInner& e) { return e.TabStop(); }, [](TInner& e, bool v) { e.SetTabStop(v); }, true),
      Object("ButtonGlyph", &TEcBorderEdPopup::ButtonGlyph),
      Text("About", &TEcBorderedNumberEdit::About, &TEcBorderedNumberEdit::SetAbout, EcVersionStr),
      Bool("AllowIncDec", &TEcBorderedNumberEdit::AllowIncDec, &TEcBorderedNumberEdit::SetAllowIncDec, false),
      Object("Borders", &TEcBorderedNumberEdit::Borders),
      Object("LabelInfo", &TEcBorderedNumberEdit::LabelInfo),
      Int("MaxLength", &TEcBorderedNumberEdit::MaxLength, &TEcBorderedNumberEdit::SetMaxLength, 0),
      Enum("PopupAnchor", &TEcBorderedNumberEdit::PopupAnchor, &TEcBorderedNumberEdit::SetPopupAnchor,
           TNames{"paLeft", "paRight"}, paLeft),
      Object("PopupColors", &TEcBorderedNumberEdit::PopupColors),
      Int("PopupDecimals", &TEcBorderedNumberEdit::PopupDecimals, &TEcBorderedNumberEdit::SetPopupDecimals, 2),
      Object("PopupFont", &TEcBorderedNumberEdit::PopupFont),
      Int("PopupHeight", &TEcBorderedNumberEdit::PopupHeight, &TEcBorderedNumberEdit::SetPopupHeight, 140),
      Int("PopupWidth", &TEcBorderedNumberEdit::PopupWidth, &TEcBorderedNumberEdit::SetPopupWidth, 200),
      Bool("ReadOnly", &TEcBorderedNumberEdit::ReadOnly, &TEcBorderedNumberEdit::SetReadOnly, false),
      Bool("ShowButton", &TEcBorderedNumberEdit::ShowButton, &TEcBorderedNumberEdit::SetShowButton, true),
      Event("OnChange", &TEcBorderedNumberEdit::OnChange),
      Event("OnPopupClose", &TEcBorderedNumberEdit::OnPopupClose),
      Event("OnPopupOpen", &TEcBorderedNumberEdit::OnPopupOpen),
  });
}
