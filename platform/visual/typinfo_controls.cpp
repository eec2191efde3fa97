// The published properties of the controls and forms, for the descriptions.
#include <climits>
#include <string>
#include <utility>

#include "platform/visual/actnlist.h"
#include "platform/visual/forms.h"
#include "platform/visual/menus.h"
#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"

namespace {

// The list holds names alone with no values beside them, so a name's place is what ties it to its
// enumerator. Reordering or inserting a name shifts those after it: with akTop put first, the
// anchor in the first place would read and write as akTop.
const TNames AnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
const TNames BorderStyleNames = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const TNames PositionNames = {"poDesigned",     "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
                              "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
const TNames FormStyleNames = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const TNames WindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};
const TNames BorderIconNames = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};

// Bounds are always written, as a control's place is never a default.
constexpr int kAlways = INT_MIN;

// Takes the description by value, puts the predicate in its Stored member and hands it back, so a
// call can wrap an entry inside a property list. A predicate the description already carried is
// replaced, not combined with the new one.
TPropInfo When(TPropInfo p, std::function<bool(TPersistent*)> stored) {
  p.Stored = std::move(stored);
  return p;
}

// The three predicates answer true while the control has a value of its own. With ParentColor on,
// OwnColor gives false, so a colour taken from the parent is not stored as the control's own. The
// cast is to a reference: an object that is not a TControl raises std::bad_cast, and the pointer
// must not be null.
bool OwnColor(TPersistent* o) { return !dynamic_cast<TControl&>(*o).ParentColor(); }
bool OwnFont(TPersistent* o) { return !dynamic_cast<TControl&>(*o).ParentFont(); }
bool OwnShowHint(TPersistent* o) { return !dynamic_cast<TControl&>(*o).ParentShowHint(); }

// Tab order as read: the control takes its place among its parent's tab
// stops once it has a parent (it has one when its properties are read).
int GetTabOrder(const TWinControl& c) { return c.TabOrder(); }

}  // namespace

// The table is built on the first call and then lives until the program ends, so callers may keep
// the reference, and code that runs during static initialization can call this too.
const TNames& AlignNames() {
  static const TNames names = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
  return names;
}
const TNames& AlignmentNames() {
  static const TNames names = {"taLeftJustify", "taRightJustify", "taCenter"};
  return names;
}
// TControl's own list below has no Caption, so a class that publishes one has to add this entry
// itself. Each call makes a new description.
TPropInfo CaptionProp() { return Text("Caption", &TControl::Caption, &TControl::SetCaption); }
// Differs from TControl's ParentColor entry by its default of true, for classes whose controls
// normally follow the parent's colour.
TPropInfo ParentColorOn() { return Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true); }

const TNames DragModeNames = {"dmManual", "dmAutomatic"};
const TNames DragKindNames = {"dkDrag", "dkDock"};
const TNames BiDiModeNames = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"};

// Goes from base to derived class. The registrations are function statics: the first call makes
// them, later calls pass them by, and they last until the program ends.
void RegisterControlsClasses() {
  // Comes first because TControl publishes Constraints as an object property. It is called again
  // before the form's registration, so it has to accept repeated calls.
  RegisterSizeConstraintsClass();
  // An entry's last value is its default. Anchors of exactly akLeft and akTop count as default,
  // while a Left of 0 differs from kAlways and is still written.
  static const TRegisterClass<TControl, TComponent> control("TControl", {
      Ref("Action", &TControl::Action, &TControl::SetAction),
      Int("Left", &TControl::Left, &TControl::SetLeft, kAlways),
      Int("Top", &TControl::Top, &TControl::SetTop, kAlways),
      Int("Width", &TControl::Width, &TControl::SetWidth, kAlways),
      Int("Height", &TControl::Height, &TControl::SetHeight, kAlways),
      Enum("Align", &TControl::Align, &TControl::SetAlign, AlignNames()),
      Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, AnchorNames, TAnchors{akLeft, akTop}),
      Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
      Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor),
      When(Colour("Color", &TControl::Color, &TControl::SetColor, clWindow), OwnColor),
      Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
      When(Object("Font", &TControl::Font), OwnFont),
      Text("Hint", &TControl::Hint, &TControl::SetHint),
      Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true),
      When(Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint), OwnShowHint),
      Int("Cursor", &TControl::Cursor, &TControl::SetCursor),
      Ref("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
      Bool("Visible", &TControl::Visible, &TControl::SetVisible, true),
      Event("OnClick", &TControl::OnClick),
      Event("OnDblClick", &TControl::OnDblClick),
      Event("OnMouseDown", &TControl::OnMouseDown),
      Event("OnMouseMove", &TControl::OnMouseMove),
      Event("OnMouseUp", &TControl::OnMouseUp),
      Event("OnContextPopup", &TControl::OnContextPopup),
      Event("OnResize", &TControl::OnResize),
      Object("Constraints", &TControl::Constraints),
      Event("OnCanResize", &TControl::OnCanResize),
      Enum("DragMode", &TControl::DragMode, &TControl::SetDragMode, DragModeNames),
      Int("DragCursor", &TControl::DragCursor, crDrag),
      Event("OnStartDrag", &TControl::OnStartDrag),
      Event("OnDragOver", &TControl::OnDragOver),
      Event("OnDragDrop", &TControl::OnDragDrop),
      Event("OnEndDrag", &TControl::OnEndDrag),
      Enum("DragKind", &TControl::DragKind, &TControl::SetDragKind, DragKindNames),
      Event("OnStartDock", &TControl::OnStartDock),
      Event("OnEndDock", &TControl::OnEndDock),
      // Stored only while the control has a mode of its own.
      When(Enum("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode, BiDiModeNames),
           [](TPersistent* o) { return !dynamic_cast<TControl&>(*o).ParentBiDiMode(); }),
      Bool("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true),
  });
  // TabOrder needs a Custom entry because its reader checks the range and its writer depends on
  // the parent, which a plain getter and setter pair cannot express.
  static const TRegisterClass<TWinControl, TControl> winControl("TWinControl", {
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop),
      Custom(
          "TabOrder",
          [](TPersistent* o, const TFormValue& v, TReadContext& r) {
            // Nothing here returns after Fail, so keeping a wrong value from the setter depends on
            // Fail not coming back.
            if (v.Kind != TFormValue::vaInteger) r.Fail(v.Line, "integer expected");
            // Tested before the cast below, which would otherwise wrap: with a 32-bit int,
            // 3000000000 would become -1294967296. Negative numbers within int, such as -1, pass
            // on to SetTabOrder.
            if (!std::in_range<int>(v.Int)) r.Fail(v.Line, std::to_string(v.Int) + " is out of the range of TabOrder");
            dynamic_cast<TWinControl&>(*o).SetTabOrder(static_cast<int>(v.Int));
          },
          [](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
            auto& c = dynamic_cast<TWinControl&>(*o);
            // Without a parent there are no sibling tab stops to be placed among, so no value is
            // given for the property.
            if (!c.Parent()) return std::nullopt;
            return TFormValue::Integer(GetTabOrder(c));
          }),
      Event("OnEnter", &TWinControl::OnEnter),
      Event("OnExit", &TWinControl::OnExit),
      Event("OnKeyDown", &TWinControl::OnKeyDown),
      Event("OnKeyPress", &TWinControl::OnKeyPress),
      Event("OnKeyUp", &TWinControl::OnKeyUp),
      Event("OnMouseWheel", &TWinControl::OnMouseWheel),
      Bool("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite),
      Bool("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager),
      Event("OnDockOver", &TWinControl::OnDockOver),
      Event("OnDockDrop", &TWinControl::OnDockDrop),
      Event("OnUnDock", &TWinControl::OnUnDock),
  });
  // The empty list adds no properties, but the class still gets its name and its place under
  // TWinControl.
  static const TRegisterClass<TCustomControl, TWinControl> customControl("TCustomControl", {});
  // Sits directly under TControl, so TabStop, TabOrder and the focus and key events are not among
  // its properties.
  static const TRegisterClass<TGraphicControl, TControl> graphicControl("TGraphicControl", {});
  RegisterSizeConstraintsClass();
  // Color, ParentFont and Visible are stated again because a form's defaults differ from a
  // control's: Color defaults to clBtnFace instead of clWindow, and the other two drop the default
  // of true. Color also goes without the OwnColor condition here. BorderIcons leaves biHelp out of
  // its default, so a form showing the help icon differs from it.
  static const TRegisterClass<TCustomForm, TWinControl> customForm("TCustomForm", {
      Text("Caption", &TControl::Caption, &TControl::SetCaption),
      Colour("Color", &TControl::Color, &TControl::SetColor, clBtnFace),
      Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont),
      Bool("Visible", &TControl::Visible, &TControl::SetVisible),
      Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, BorderStyleNames, bsSizeable),
      Int("ClientWidth", &TControl::ClientWidth, &TCustomForm::SetClientWidth),
      Int("ClientHeight", &TControl::ClientHeight, &TCustomForm::SetClientHeight),
      Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons, BorderIconNames,
          TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
      Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, PositionNames),
      Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, FormStyleNames),
      Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, WindowStateNames),
      Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview),
      Ref("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl),
      Ref("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu),
      Event("OnCreate", &TCustomForm::OnCreate),
      Event("OnDestroy", &TCustomForm::OnDestroy),
      Event("OnShow", &TCustomForm::OnShow),
      Event("OnHide", &TCustomForm::OnHide),
      Event("OnClose", &TCustomForm::OnClose),
      Event("OnCloseQuery", &TCustomForm::OnCloseQuery),
      Event("OnActivate", &TCustomForm::OnActivate),
      Event("OnDeactivate", &TCustomForm::OnDeactivate),
      Event("OnPaint", &TCustomForm::OnPaint),
  });
  static const TRegisterClass<TForm, TCustomForm> form("TForm", {});
}
