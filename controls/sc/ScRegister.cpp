// The library's published properties, for the window descriptions.
#include <climits>

#include "controls/sc/ScButton.h"
#include "controls/sc/ScCmboBx.h"
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScEdit.h"
#include "controls/sc/ScFrmCtl.h"
#include "controls/sc/ScLabel.h"
#include "controls/sc/ScPanel.h"
#include "controls/sc/ScPrgres.h"
#include "controls/sc/ScSpnEdt.h"
#include "controls/sc/ScToolbar.h"
// Bit, menu and glyph buttons, radio group.
#include "controls/sc/ScBitBtn.h"
#include "controls/sc/ScMenuBtn.h"
#include "controls/sc/ScRadChk.h"
#include "controls/sc/ScRadGrp.h"
// Spin controls and track bar.
#include "controls/sc/ScTrkBar.h"
// Border, LED display, meter; lists and trees; the last combo boxes.
#include "controls/sc/ScBorder.h"
#include "controls/sc/ScIntLst.h"
#include "controls/sc/ScBmpBtn.h"
#include "controls/sc/ScChkLst.h"
#include "controls/sc/ScLstBox.h"
#include "controls/sc/ScTreeVw.h"
#include "platform/runtime/formfile_text.h"
#include "platform/visual/typinfo_controls.h"
#include "platform/visual/typinfo_graphics.h"

namespace {

// These tables hold names without values, so a name is tied to its enum value by position alone.
// Keep the order of the enum, and put a new name where the enum has its value.
const TNames LayoutNames = {"tlTop", "tlCenter", "tlBottom"};
const TNames RotationNames = {"roNone", "roFlat", "roCurve"};
// Nine points, row by row and three to a row; counting from 0, cpCenter is number 4.
const TNames CenterPointNames = {"cpUpperLeft", "cpUpperCenter", "cpUpperRight",  "cpLeftCenter", "cpCenter",
                                 "cpRightCenter", "cpLowerLeft", "cpLowerCenter", "cpLowerRight"};
// The radio group's ArrangeButtons treats gsStandard apart from the other two when it places the
// first row.
const TNames GroupStyleNames = {"gsStandard", "gsCustom", "gsTopLine"};

// Publishes the label and, on top of it, the URL label. The registration objects are static
// locals: they are built on the first call, and a later call finds them done and registers nothing
// twice. The other functions here work the same way.
void RegisterScLabel() {
  // An entry joins a property name to its getter, its setter and often a default. A value equal to
  // the default need not be written, so the default has to match what a newly made label holds;
  // otherwise a setting would be lost between writing and reading.
  static const TRegisterClass<TScLabel, TLabel> label("TScLabel", {
      Enum("TextStyle", &TScLabel::TextStyle, &TScLabel::SetTextStyle, TextStyleNames(), tsRecessed),
      Bool("LightTextStyle", &TScLabel::LightTextStyle, &TScLabel::SetLightTextStyle),
      Colour("HighlightColor", &TScLabel::HighlightColor, &TScLabel::SetHighlightColor, clBtnHighlight),
      Colour("ShadowColor", &TScLabel::ShadowColor, &TScLabel::SetShadowColor, clBtnShadow),
      Int("ShadowDepth", &TScLabel::ShadowDepth, &TScLabel::SetShadowDepth, 2),
      Int("Angle", &TScLabel::Angle, &TScLabel::SetAngle),
      Enum("Rotation", &TScLabel::Rotation, &TScLabel::SetRotation, RotationNames),
      Enum("CenterPoint", &TScLabel::CenterPoint, &TScLabel::SetCenterPoint, CenterPointNames, cpCenter),
      Bool("Blinking", &TScLabel::Blinking, &TScLabel::SetBlinking),
      Colour("BlinkColor", &TScLabel::BlinkColor, &TScLabel::SetBlinkColor, clHighlight),
      Int("BlinkIntervalOn", &TScLabel::GetBlinkIntervalOn, &TScLabel::SetBlinkIntervalOn, 500),
      Int("BlinkIntervalOff", &TScLabel::GetBlinkIntervalOff, &TScLabel::SetBlinkIntervalOff, 500),
      Bool("FlyByEnabled", &TScLabel::FlyByEnabled, &TScLabel::SetFlyByEnabled),
      Colour("FlyByColor", &TScLabel::FlyByColor, &TScLabel::SetFlyByColor, clHighlight),
      Enum("BorderOuter", &TScLabel::BorderOuter, &TScLabel::SetBorderOuter, FrameStyleNames(), fsNone),
      Enum("BorderInner", &TScLabel::BorderInner, &TScLabel::SetBorderInner, FrameStyleNames(), fsNone),
      Set("BorderSides", &TScLabel::BorderSides, &TScLabel::SetBorderSides, SideNames(), AllSides),
      Colour("BorderColor", &TScLabel::BorderColor, &TScLabel::SetBorderColor, clBtnFace),
      Colour("BorderHighlight", &TScLabel::BorderHighlight, &TScLabel::SetBorderHighlight, clBtnHighlight),
      Colour("BorderShadow", &TScLabel::BorderShadow, &TScLabel::SetBorderShadow, clBtnShadow),
      Int("BorderWidth", &TScLabel::BorderWidth, &TScLabel::SetBorderWidth),
      Int("BevelWidth", &TScLabel::BevelWidth, &TScLabel::SetBevelWidth, 1),
      Colour("FlatColor", &TScLabel::FlatColor, &TScLabel::SetFlatColor, clBlack),
      Set("FrameSides", &TScLabel::FrameSides, &TScLabel::SetFrameSides, SideNames()),
      Enum("Layout", &TScLabel::GetLayout, &TScLabel::SetLayout, LayoutNames),
      Event("OnMouseEnter", &TScLabel::OnMouseEnter),
      Event("OnMouseLeave", &TScLabel::OnMouseLeave),
  });
  // TextStyle is listed again, through TScLabel's accessors, because the default here is tsNormal
  // where the plain label has tsRecessed. The label's other properties come with the parent class
  // named in the template arguments.
  static const TRegisterClass<TScURLLabel, TScLabel> url("TScURLLabel", {
      Enum("TextStyle", &TScLabel::TextStyle, &TScLabel::SetTextStyle, TextStyleNames(), tsNormal),
      Text("URL", &TScURLLabel::URL, &TScURLLabel::SetURL),
      Bool("Visited", &TScURLLabel::Visited, &TScURLLabel::SetVisited),
      Colour("VisitedColor", &TScURLLabel::VisitedColor, &TScURLLabel::SetVisitedColor, clPurple),
      Colour("UnvisitedColor", &TScURLLabel::UnvisitedColor, &TScURLLabel::SetUnvisitedColor, clHighlight),
  });
}

// Registers the progress bar in two steps, the custom class with an empty list and then the usable
// class with all the properties.
void RegisterScPrgres() {
  using P = TScCustomProgressBar;
  static const TRegisterClass<P, TGraphicControl> custom("TScCustomProgressBar", {});
  // The accessors belong to P, but the entries are attached to TScProgressBar. Another class made
  // from P would therefore have to list for itself what it wants to publish.
  static const TRegisterClass<TScProgressBar, P> bar("TScProgressBar", {
      Colour("BackColor", &P::BackColor, &P::SetBackColor, clWhite),
      Colour("BarColor", &P::BarColor, &P::SetBarColor, clHighlight),
      Enum("BarStyle", &P::BarStyle, &P::SetBarStyle, BarStyleNames()),
      Int("BevelWidth", &P::BevelWidth, &P::SetBevelWidth, 1),
      Colour("BorderColor", &P::BorderColor, &P::SetBorderColor, clBtnFace),
      Enum("BorderInner", &P::BorderInner, &P::SetBorderInner, FrameStyleNames(), fsNone),
      Enum("BorderOuter", &P::BorderOuter, &P::SetBorderOuter, FrameStyleNames(), fsLowered),
      Int("BorderWidth", &P::BorderWidth, &P::SetBorderWidth),
      Int("InteriorOffset", &P::InteriorOffset, &P::SetInteriorOffset),
      Int("NumSegments", &P::NumSegments, &P::SetNumSegments, 20),
      Enum("Orientation", &P::Orientation, &P::SetOrientation, OrientationNames()),
      Int("Percent", &P::Percent, &P::SetPercent),
      Bool("ShowPercent", &P::ShowPercent, &P::SetShowPercent, true),
      Int("TotalParts", &P::TotalParts, &P::SetTotalParts),
      Int("PartsComplete", &P::PartsComplete, &P::SetPartsComplete),
      Event("OnChange", &P::OnChange),
  });
}

// Covers the panel family. The custom panel carries the long list; the classes after it add a few
// entries, restate some with other defaults or add nothing at all.
void RegisterScPanel() {
  using P = TScCustomPanel;
  // BevelOuter is TPanel's own property, listed again with bvNone as its default. The raised edge
  // is instead the default of BorderOuter, so a description that wants a plain panel has to change
  // BorderOuter.
  static const TRegisterClass<P, TPanel> custom("TScCustomPanel", {
      Enum("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, TNames{"bvNone", "bvLowered", "bvRaised", "bvSpace"},
           bvNone),
      Enum("AlignmentVertical", &P::AlignmentVertical, &P::SetAlignmentVertical, AlignmentVerticalNames(), avCenter),
      Enum("BorderOuter", &P::BorderOuter, &P::SetBorderOuter, FrameStyleNames(), fsRaised),
      Enum("BorderInner", &P::BorderInner, &P::SetBorderInner, FrameStyleNames(), fsNone),
      Set("BorderSides", &P::BorderSides, &P::SetBorderSides, SideNames(), AllSides),
      Colour("BorderColor", &P::BorderColor, &P::SetBorderColor, clBtnFace),
      Colour("BorderHighlight", &P::BorderHighlight, &P::SetBorderHighlight, clBtnHighlight),
      Colour("BorderShadow", &P::BorderShadow, &P::SetBorderShadow, clBtnShadow),
      Colour("FlatColor", &P::FlatColor, &P::SetFlatColor, clBlack),
      Set("FrameSides", &P::FrameSides, &P::SetFrameSides, SideNames()),
      Bool("FullRepaint", &P::FullRepaint, &P::SetFullRepaint, true),
      Bool("Locked", &P::Locked, &P::SetLocked),
      Bool("ShowDockClientCaptions", &P::ShowDockClientCaptions, &P::SetShowDockClientCaptions, true),
      Event("OnMouseEnter", &P::OnMouseEnter),
      Event("OnMouseLeave", &P::OnMouseLeave),
  });
  // An empty list: TScPanel publishes just what its custom class does.
  static const TRegisterClass<TScPanel, P> panel("TScPanel", {});
  // The first three entries restate panel properties with defaults that put the caption at the top
  // left and leave out the outer frame. GroupStyle is the one entry the panel does not have. The
  // radio group is built on this class and takes these defaults over.
  static const TRegisterClass<TScCustomGroupBox, P> customGroup("TScCustomGroupBox", {
      Enum("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, AlignmentNames(), taLeftJustify),
      Enum("AlignmentVertical", &P::AlignmentVertical, &P::SetAlignmentVertical, AlignmentVerticalNames(), avTop),
      Enum("BorderOuter", &P::BorderOuter, &P::SetBorderOuter, FrameStyleNames(), fsNone),
      Enum("GroupStyle", &TScCustomGroupBox::GroupStyle, &TScCustomGroupBox::SetGroupStyle, GroupStyleNames),
  });
  static const TRegisterClass<TScGroupBox, TScCustomGroupBox> group("TScGroupBox", {});
  // Align uses TControl's accessors and defaults to alBottom, so a bar in its usual place needs no
  // line for it. BorderOuter departs from the panel's fsRaised, as it does in the group box.
  static const TRegisterClass<TScStatusBar, P> status("TScStatusBar", {
      Enum("Align", &TControl::Align, &TControl::SetAlign, AlignNames(), alBottom),
      Enum("BorderOuter", &P::BorderOuter, &P::SetBorderOuter, FrameStyleNames(), fsNone),
      Bool("AutoScalePanes", &TScStatusBar::AutoScalePanes, &TScStatusBar::SetAutoScalePanes),
      Bool("AutoStyle", &TScStatusBar::AutoStyle, &TScStatusBar::SetAutoStyle, true),
      Bool("ShowSizeGrip", &TScStatusBar::ShowSizeGrip, &TScStatusBar::SetShowSizeGrip, true),
      Text("SimpleCaption", &TScStatusBar::SimpleCaption, &TScStatusBar::SetSimpleCaption),
      Bool("SimpleStatus", &TScStatusBar::SimpleStatus, &TScStatusBar::SetSimpleStatus),
  });
}

// Registers two classes that descend straight from TComponent: the frame controller, which framed
// controls can name in their FrameController property, and the base for dialog components.
void RegisterScFrmCtl() {
  using F = TScFrameController;
  // The frame settings here have the same names and defaults as those in RegisterFramed, for
  // example fsFlat for FrameStyle and fsLowered for FrameFocusStyle. Keep both lists in step when
  // a setting or a default changes, so that a control looks the same with a fresh controller as
  // without one.
  static const TRegisterClass<F, TComponent> controller("TScFrameController", {
      Colour("Color", &F::Color, &F::SetColor, clWindow),
      Bool("ParentColor", &F::ParentColor, &F::SetParentColor),
      Bool("FlatButtons", &F::FlatButtons, &F::SetFlatButtons, true),
      Colour("FrameColor", &F::FrameColor, &F::SetFrameColor, clBtnShadow),
      Bool("FrameFlat", &F::FrameFlat, &F::SetFrameFlat),
      Enum("FrameFlatStyle", &F::FrameFlatStyle, &F::SetFrameFlatStyle, FrameStyleNames(), fsStatus),
      Enum("FrameFocusStyle", &F::FrameFocusStyle, &F::SetFrameFocusStyle, FrameStyleNames(), fsLowered),
      Set("FrameSides", &F::FrameSides, &F::SetFrameSides, SideNames(), AllSides),
      Enum("FrameStyle", &F::FrameStyle, &F::SetFrameStyle, FrameStyleNames(), fsFlat),
      Bool("FrameVisible", &F::FrameVisible, &F::SetFrameVisible),
  });
  using D = TScDialogComponent;
  static const TNames PositionNames = {"poDesigned",     "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
                                       "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
  // The default position is poScreenCenter, which is not the first name of its table, so it has to
  // be stated. OriginLeft and OriginTop both default to 100.
  static const TRegisterClass<D, TComponent> dialog("TScDialogComponent", {
      Bool("CenterToParent", &D::CenterToParent, &D::SetCenterToParent),
      Int("OriginLeft", &D::OriginLeft, &D::SetOriginLeft, 100),
      Int("OriginTop", &D::OriginTop, &D::SetOriginTop, 100),
      Enum("Position", &D::Position, &D::SetPosition, PositionNames, poScreenCenter),
  });
}

// The custom button is registered with no properties, so its descendants choose for themselves.
// That is why TextStyle, ShadowDepth and similar entries appear both here and in the glyph
// button's list in RegisterScRadChk.
void RegisterScButton() {
  using C = TScCustomButton;
  static const TRegisterClass<C, TCustomControl> custom("TScCustomButton", {});
  using B = TScButton;
  // Entries written with B use TScButton's own accessors, those with C the custom button's.
  // Alignment defaults to taCenter here, while the glyph buttons use taRightJustify.
  static const TRegisterClass<B, C> button("TScButton", {
      ParentColorOn(),
      CaptionProp(),
      Enum("Alignment", &B::Alignment, &B::SetAlignment, AlignmentNames(), taCenter),
      Bool("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp),
      Bool("Cancel", &B::Cancel, &B::SetCancel),
      Bool("Default", &B::Default, &B::SetDefault),
      Int("GroupIndex", &B::GroupIndex, &B::SetGroupIndex),
      Bool("Down", &B::Down, &B::SetDown),
      Bool("FrameFlat", &B::FrameFlat, &B::SetFrameFlat),
      Int("ModalResult", &B::ModalResult, &B::SetModalResult),
      Bool("ShowDownPattern", &B::ShowDownPattern, &B::SetShowDownPattern, true),
      Bool("ShowFocusRect", &B::ShowFocusRect, &B::SetShowFocusRect, true),
      Enum("AlignmentVertical", &C::AlignmentVertical, &C::SetAlignmentVertical, AlignmentVerticalNames(), avCenter),
      Colour("HighlightColor", &C::HighlightColor, &C::SetHighlightColor, clBtnHighlight),
      Bool("LightTextStyle", &C::LightTextStyle, &C::SetLightTextStyle),
      Colour("ShadowColor", &C::ShadowColor, &C::SetShadowColor, clBtnShadow),
      Int("ShadowDepth", &C::ShadowDepth, &C::SetShadowDepth, 2),
      Enum("TextStyle", &C::TextStyle, &C::SetTextStyle, TextStyleNames(), tsNormal),
      Event("OnMouseEnter", &C::OnMouseEnter),
      Event("OnMouseLeave", &C::OnMouseLeave),
  });
}

// The toolbar's layout order: an identifier list of its controls' names.
void ReadToolbarControls(TPersistent* o, const TFormValue& v, TReadContext& r) {
  // Anything but a list is reported with the line of the value itself.
  if (v.Kind != TFormValue::vaList) r.Fail(v.Line, "list of names expected");
  // Collected in the order of the description, which is the layout order. The toolbar is handed
  // names and not controls, in one call after the whole list has been read.
  std::vector<String> names;
  for (const TFormValue& item : v.List) {
    // A name may stand as a bare identifier or as a quoted string. A wrong entry is reported with
    // its own line, so that in a list spread over several lines the message points at the right
    // one.
    if (item.Kind != TFormValue::vaIdent && item.Kind != TFormValue::vaString) r.Fail(item.Line, "name expected");
    names.push_back(item.Str);
  }
  // A cast to a reference: if o were not a toolbar, this would throw std::bad_cast and not yield a
  // null pointer.
  dynamic_cast<TScToolbar&>(*o).SetToolbarControlNames(names);
}

// The counterpart of ReadToolbarControls. A toolbar without names gives std::nullopt, which is no
// value at all and not an empty list.
std::optional<TFormValue> WriteToolbarControls(TPersistent* o, TWriteContext&) {
  auto names = dynamic_cast<TScToolbar&>(*o).ToolbarControlNames();
  if (names.empty()) return std::nullopt;
  TFormValue list;
  list.Kind = TFormValue::vaList;
  // Identifiers are one of the two forms the reader accepts, and the order is kept, so a written
  // list reads back as the same list.
  for (const String& n : names) list.List.push_back(TFormValue::Ident(n));
  return list;
}

// Registers the toolbar, its spacer and its button. They have three different parents: the custom
// panel, a graphic control and the speed button.
void RegisterScToolbar() {
  using T = TScToolbar;
  // Align goes through the toolbar's own GetAlign and SetAlign, where the status bar uses
  // TControl's. ToolbarControls is a list of names that none of the simple entry kinds fits, so
  // the two functions above read and write it.
  static const TRegisterClass<T, TScCustomPanel> bar("TScToolbar", {
      Enum("Align", &T::GetAlign, &T::SetAlign, AlignNames(), alTop),
      Bool("AutoResize", &T::AutoResize, &T::SetAutoResize, true),
      Bool("AutoStyle", &T::AutoStyle, &T::SetAutoStyle, true),
      Object("Background", &T::Background),
      Int("Margin", &T::Margin, &T::SetMargin, 4),
      Int("TopMargin", &T::TopMargin, &T::SetTopMargin, 2),
      Enum("Orientation", &T::Orientation, &T::SetOrientation, OrientationNames()),
      Int("RowHeight", &T::RowHeight, &T::SetRowHeight, 25),
      Bool("ShowDivider", &T::ShowDivider, &T::SetShowDivider, true),
      Bool("WrapControls", &T::WrapControls, &T::SetWrapControls, true),
      Event("OnVisibleChanged", &T::OnVisibleChanged),
      Custom("ToolbarControls", ReadToolbarControls, WriteToolbarControls),
  });
  // A spacer has an Orientation of its own. It uses the toolbar's name table, so both accept the
  // same words.
  static const TRegisterClass<TScSpacer, TGraphicControl> spacer("TScSpacer", {
      Bool("Grooved", &TScSpacer::Grooved, &TScSpacer::SetGrooved),
      Enum("Orientation", &TScSpacer::Orientation, &TScSpacer::SetOrientation, OrientationNames()),
  });
  using B = TScToolbarButton;
  // Flat belongs to TSpeedButton and is listed again with true as its default. The button has two
  // glyph counts, since HotNumGlyphs goes with HotGlyph and is separate from the speed button's
  // own. Caption and SaveCaption are separate texts as well, and a description can hold both.
  static const TRegisterClass<B, TSpeedButton> button("TScToolbarButton", {
      Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, true),
      Text("Caption", &B::GetCaption, &B::SetCaption),
      Object("HotGlyph", &B::HotGlyph),
      Int("HotNumGlyphs", &B::HotNumGlyphs, &B::SetHotNumGlyphs, 1),
      Bool("UseHotGlyph", &B::UseHotGlyph, &B::SetUseHotGlyph),
      Bool("IgnoreActionCaption", &B::IgnoreActionCaption, &B::SetIgnoreActionCaption),
      Bool("ShowCaption", &B::ShowCaption, &B::SetShowCaption, true),
      Text("SaveCaption", &B::SaveCaption, &B::SetSaveCaption),
      Event("OnMouseEnter", &B::OnMouseEnter),
      Event("OnMouseLeave", &B::OnMouseLeave),
  });
}

// ---- framed edits, memo and combo boxes

// The frame settings, published once per layer class they extend; stored
// only while the control's frame is its own.
template <class Base>
void RegisterFramed(const char* name) {
  using F = TScFramed<Base>;
  // A static in a function template exists once per Base, so every framed layer gets a
  // registration of its own; a second call with the same Base would find it built and ignore the
  // name. With a controller in charge the frame settings are not stored, because they are the
  // controller's. FrameController and UseFrameController carry no such condition, so the link
  // itself is still written.
  static const TRegisterClass<F, Base> framed(name, {
      Colour("Color", &F::GetColor, &F::SetColor, clWindow).StoredWhen(&F::StoreColor),
      Colour("FrameColor", &F::FrameColor, &F::SetFrameColor, clBtnShadow).StoredWhen(&F::NotUsingController),
      Ref("FrameController", &F::FrameController, &F::SetFrameController),
      Bool("FrameFlat", &F::FrameFlat, &F::SetFrameFlat).StoredWhen(&F::NotUsingController),
      Enum("FrameFlatStyle", &F::FrameFlatStyle, &F::SetFrameFlatStyle, FrameStyleNames(), fsStatus)
          .StoredWhen(&F::NotUsingController),
      Enum("FrameFocusStyle", &F::FrameFocusStyle, &F::SetFrameFocusStyle, FrameStyleNames(), fsLowered)
          .StoredWhen(&F::NotUsingController),
      Set("FrameSides", &F::FrameSides, &F::SetFrameSides, SideNames(), AllSides).StoredWhen(&F::NotUsingController),
      Enum("FrameStyle", &F::FrameStyle, &F::SetFrameStyle, FrameStyleNames(), fsFlat)
          .StoredWhen(&F::NotUsingController),
      Bool("FrameVisible", &F::FrameVisible, &F::SetFrameVisible).StoredWhen(&F::NotUsingController),
      Bool("UseFrameController", &F::UseFrameController, &F::SetUseFrameController, true),
      Event("OnMouseEnter", &F::OnMouseEnter),
      Event("OnMouseLeave", &F::OnMouseLeave),
  });
}

// taCenter has no name here, so a description cannot centre the controls that use this table: the
// edits, the spin edit and the glyph buttons.
const TNames LeftRightNames = {"taLeftJustify", "taRightJustify"};

// Goes from parent to child: the framed layer, the custom edit, then the edits made from it. A new
// edit class belongs below the class it extends.
void RegisterScEdit() {
  RegisterFramed<TCustomMaskEdit>("TScFramedEdit");
  using C = TScCustomEdit;
  // Alignment and TabOnEnter sit on the custom class, so the plain, numeric, mask, expanding and
  // spin edits all share them.
  static const TRegisterClass<C, TScFramed<TCustomMaskEdit>> custom("TScCustomEdit", {
      Enum("Alignment", &C::Alignment, &C::SetAlignment, LeftRightNames, taLeftJustify),
      Bool("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter),
  });
  static const TRegisterClass<TScEdit, C> edit("TScEdit", {});
  using N = TScNumericEdit;
  // Alignment is restated with taRightJustify, so numbers stand at the right without a setting.
  // Read as a FormatFloat pattern, the default DisplayFormat has a part for positive and a part
  // for negative numbers: 1234 shows as 1,234 and -1234 as (1,234).
  static const TRegisterClass<N, TScEdit> numeric("TScNumericEdit", {
      Enum("Alignment", &C::Alignment, &C::SetAlignment, LeftRightNames, taRightJustify),
      Bool("CheckRange", &N::CheckRange, &N::SetCheckRange),
      Bool("IntegersOnly", &N::IntegersOnly, &N::SetIntegersOnly, true),
      Float("Max", &N::Max, &N::SetMax),
      Float("Min", &N::Min, &N::SetMin),
      Float("Value", &N::GetValue, &N::SetValue),
      Text("DisplayFormat", &N::DisplayFormat, &N::SetDisplayFormat, ",0;(,0)"),
  });
  // EditMask is added here and not in the custom edit's list, which TScEdit and its descendants
  // share.
  static const TRegisterClass<TScMaskEdit, C> mask("TScMaskEdit", {
      Text("EditMask", &TScMaskEdit::EditMask, &TScMaskEdit::SetEditMask),
  });
  using X = TScExpandEdit;
  // INT_MIN works as a default that no real width can equal, so the test for an unchanged value
  // does not succeed. ExpandOn has an ordinary default, etNone, the last name of its table.
  static const TRegisterClass<X, TScEdit> expand("TScExpandEdit", {
      // No stored default: always written.
      Int("ExpandedWidth", &X::ExpandedWidth, &X::SetExpandedWidth, INT_MIN),
      Enum("ExpandOn", &X::ExpandOn, &X::SetExpandOn, TNames{"etMouseButton2Click", "etFocus", "etNone"}, etNone),
  });
}

template <class C, class Base>
void RegisterMemoBody(const char* name) {
  // Serves the plain and the rich memo, which publish the same five entries over different bases.
  // C has to offer all five members under these names. The static exists once per pair of C and
  // Base, so the two memos do not get in each other's way.
  static const TRegisterClass<C, TScFramed<Base>> memo(name, {
      Bool("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter),
      Event("OnLineColChange", &C::OnLineColChange),
      Event("OnClipboardChange", &C::OnClipboardChange),
      Event("OnMouseWheelDown", &C::OnMouseWheelDown),
      Event("OnMouseWheelUp", &C::OnMouseWheelUp),
  });
}

void RegisterScMemo() {
  // The framed layer comes first, since RegisterMemoBody names TScFramed<TMemo> as the parent of
  // the memo.
  RegisterFramed<TMemo>("TScFramedMemo");
  RegisterMemoBody<TScMemo, TMemo>("TScMemo");
  // The same pair of steps for the rich edit. Other template arguments mean other statics, so
  // nothing is shared with the calls above.
  RegisterFramed<TRichEdit>("TScFramedRichEdit");
  RegisterMemoBody<TScRichEdit, TRichEdit>("TScRichEdit");
}

// Registers the framed layer, the custom combo box and the plain and font combos made from it. The
// colour, line and history combos have the same parent but are registered in
// RegisterScColorCombos.
void RegisterScCmboBx() {
  RegisterFramed<TCustomComboBox>("TScFramedComboBox");
  using C = TScCustomComboBox;
  // FlatButtons has the same condition as the frame settings, because the frame controller
  // publishes a FlatButtons too and takes it over when it is in use. AllowEdit and
  // BeepOnInvalidKey default to true, so a description needs them just to turn them off.
  static const TRegisterClass<C, TScFramed<TCustomComboBox>> custom("TScCustomComboBox", {
      Bool("AllowEdit", &C::AllowEdit, &C::SetAllowEdit, true),
      Bool("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey, true),
      Int("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth),
      Bool("FlatButtons", &C::FlatButtons, &C::SetFlatButtons, true).StoredWhen(&C::NotUsingController),
      Bool("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter),
      Event("OnCloseUp", &C::OnCloseUp),
      Event("OnMatch", &C::OnMatch),
      Event("OnNotInList", &C::OnNotInList),
  });
  static const TRegisterClass<TScComboBox, C> combo("TScComboBox", {});
  using F = TScFontComboBox;
  // Names for a set and not for a single value: a description can give several of them together,
  // and the position of a name stands for its place in the set.
  static const TNames FontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  // Style and Sorted belong to TCustomComboBox and are listed again for their defaults here,
  // csOwnerDrawVariable and true. FontName is published as text through this class's own
  // accessors.
  static const TRegisterClass<F, C> font("TScFontComboBox", {
      Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
           TNames{"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
           csOwnerDrawVariable),
      Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, true),
      Enum("FontDevice", &F::FontDevice, &F::SetFontDevice, TNames{"fdScreen", "fdPrinter"}),
      Enum("FontType", &F::FontType, &F::SetFontType, TNames{"ftAll", "ftTrueType", "ftFixedPitch", "ftPrinter"}),
      Enum("ShowStyle", &F::ShowStyle, &F::SetShowStyle,
           TNames{"ssFontName", "ssFontSample", "ssFontNameAndSample"}),
      Int("FontSize", &F::FontSize, &F::SetFontSize, 8),
      Set("FontStyle", &F::FontStyle, &F::SetFontStyle, FontStyleNames),
      Text("FontName", &F::GetFontName, &F::SetFontName),
  });
}

// One of the colour names, by group and index; written when it is not the built-in name.
TPropInfo ColourName(const char* name, String (TScColorNames::*get)(int) const,
                     void (TScColorNames::*set)(int, const String&), int index) {
  using N = TScColorNames;
  // The default comes from a newly made TScColorNames, so the built-in names are kept in that
  // class alone. get, set and index are captured by value: the 41 indexed properties share two
  // pairs of accessors and differ only in the index bound here.
  return typinfo_detail::TextProp(
      name,
      typinfo_detail::Access<N, String>{[get, index](N& n) { return (n.*get)(index); },
                                        [set, index](N& n, const String& v) { (n.*set)(index, v); }},
      (N().*get)(index));
}

// The class entry is put together by hand and not through TRegisterClass, because most of its
// properties come from loops. One Default, 16 standard colours, 25 system colours and one Custom
// make 43.
void RegisterScColorNames() {
  using N = TScColorNames;
  // The place of a name is the index passed to Standard and SetStandard, from Black at 0 to White
  // at 15, so the names must not be reordered.
  static const char* const standard[] = {"Black", "Maroon", "Green",  "Olive", "Navy", "Purple", "Teal",    "Gray",
                                         "Silver", "Red",   "Lime",   "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
  // In the order of the Windows COLOR_ constants, from COLOR_SCROLLBAR at 0 to COLOR_INFOBK at 24;
  // BtnFace stands at 15, as COLOR_BTNFACE does. The place is also the index passed to System and
  // SetSystem.
  static const char* const system[] = {
      "ScrollBar",      "Background",    "ActiveCaption", "InactiveCaption", "Menu",       "Window",
      "WindowFrame",    "MenuText",      "WindowText",    "CaptionText",     "ActiveBorder", "InactiveBorder",
      "AppWorkSpace",   "Highlight",     "HighlightText", "BtnFace",         "BtnShadow",  "GrayText",
      "BtnText",        "InactiveCaptionText", "BtnHighlight", "DkShadow3D", "Light3D",    "InfoText",
      "InfoBk"};
  TClassInfo names;
  names.ClassName = "TScColorNames";
  names.Type = typeid(N);
  // The default text is asked of a fresh object, as is Custom's below, so new wording in the class
  // needs no change here.
  names.Props.push_back(Text("Default", &N::Default, &N::SetDefault, N().Default()));
  // The bounds 16 and 25 repeat the sizes of the tables. A name added to a table stays unpublished
  // until its bound is raised as well.
  for (int i = 0; i < 16; ++i) names.Props.push_back(ColourName(standard[i], &N::Standard, &N::SetStandard, i));
  for (int i = 0; i < 25; ++i) names.Props.push_back(ColourName(system[i], &N::System, &N::SetSystem, i));
  names.Props.push_back(Text("Custom", &N::Custom, &N::SetCustom, N().Custom()));
  RegisterClassInfo(std::move(names));
}

// The names class is registered ahead of the colour combo, which publishes an object of colour
// names. The three combos extend TScCustomComboBox and so rely on RegisterScCmboBx having run.
void RegisterScColorCombos() {
  RegisterScColorNames();
  using C = TScColorComboBox;
  // The default 1u has just bit 0 set, the place of cdFullOpen. The colour defaults of 0 are plain
  // black. ColorNames is stored when NamesChanged says so, which keeps over forty names out of a
  // description that uses the built-in ones.
  static const TRegisterClass<C, TScCustomComboBox> colour("TScColorComboBox", {
      Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
           TNames{"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
           csOwnerDrawVariable),
      Colour("DefaultColor", &C::DefaultColor, &C::SetDefaultColor, 0),
      Colour("CustomColor", &C::CustomColor, &C::SetCustomColor, 0),
      Object("CustomColors", &C::CustomColors),
      Set("ColorDlgOptions", &C::ColorDlgOptions, &C::SetColorDlgOptions,
          TNames{"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"}, 1u),
      Object("ColorNames", &C::ColorNames).StoredWhen(&C::NamesChanged),
      Bool("ShowColorNames", &C::ShowColorNames, &C::SetShowColorNames, true),
      Bool("ShowDefaultColor", &C::ShowDefaultColor, &C::SetShowDefaultColor, true),
      Bool("ShowCustomColor", &C::ShowCustomColor, &C::SetShowCustomColor, true),
      Bool("ShowSysColors", &C::ShowSysColors, &C::SetShowSysColors, true),
      Colour("SelectedColor", &C::GetSelectedColor, &C::SetSelectedColor, 0),
  });
  using L = TScLineComboBox;
  // A new line combo stands for a flat black line. lsFlat is the second name of its table, so it
  // is stated as the default.
  static const TRegisterClass<L, TScCustomComboBox> line("TScLineComboBox", {
      ParentColorOn(),
      Colour("LineColor", &L::LineColor, &L::SetLineColor, clBlack),
      Enum("LineStyle", &L::LineStyle, &L::SetLineStyle, TNames{"lsNone", "lsFlat", "lsGroove", "lsBump"}, lsFlat),
  });
  using M = TScMRUComboBox;
  // In a caption & marks the access key, so the default text for removing an entry answers to R.
  // Whoever changes that default has to change it in the class as well, or an untouched caption
  // would count as changed.
  static const TRegisterClass<M, TScCustomComboBox> mru("TScMRUComboBox", {
      Int("MaxHistory", &M::MaxHistory, &M::SetMaxHistory, 25),
      Text("MruPath", &M::MruPath, &M::SetMruPath),
      Text("MruSection", &M::MruSection, &M::SetMruSection),
      Text("MruID", &M::MruID, &M::SetMruID),
      Text("RemoveItemCaption", &M::RemoveItemCaption, &M::SetRemoveItemCaption, "&Remove item from history list"),
      Bool("SelectFirstItemOnLoad", &M::SelectFirstItemOnLoad, &M::SetSelectFirstItemOnLoad),
      Event("OnEnterKeyPressed", &M::OnEnterKeyPressed),
      Event("OnEscapeKeyPressed", &M::OnEscapeKeyPressed),
  });
}

// ---- Bit, menu and glyph buttons, radio group.

const TNames BitBtnKindNames = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
                                "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
// Shared by the bit button and the bitmap button, so a change of the names reaches both.
const TNames ButtonLayoutNames = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
// The same order as the marks in the glyph strip: unchecked 0, checked 1, grayed 2.
const TNames CheckBoxStateNames = {"cbUnchecked", "cbChecked", "cbGrayed"};

void RegisterScBitBtn() {
  using B = TScBitBtn;
  // Cancel, Default, ModalResult, Glyph and NumGlyphs are stored only while IsCustomKind holds;
  // for another kind the description carries Kind in their place. The caption has a test of its
  // own, so it can be kept when those are not.
  static const TRegisterClass<B, TScButton> bit("TScBitBtn", {
      CaptionProp().StoredWhen(&B::IsCaptionStored),
      Bool("Cancel", &TScButton::Cancel, &TScButton::SetCancel).StoredWhen(&B::IsCustomKind),
      Bool("Default", &TScButton::Default, &TScButton::SetDefault).StoredWhen(&B::IsCustomKind),
      Int("ModalResult", &TScButton::ModalResult, &TScButton::SetModalResult).StoredWhen(&B::IsCustomKind),
      Object("Glyph", &B::Glyph).StoredWhen(&B::IsCustomKind),
      Int("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs, 1).StoredWhen(&B::IsCustomKind),
      Enum("Kind", &B::GetKind, &B::SetKind, BitBtnKindNames, bkCustom),
      Enum("Layout", &B::Layout, &B::SetLayout, ButtonLayoutNames, blGlyphLeft),
      Int("Margin", &B::Margin, &B::SetMargin, 2),
      Int("Spacing", &B::Spacing, &B::SetSpacing, 4),
  });
  using M = TScMenuButton;
  // Built on the bit button, so the storing rules for Kind apply to it too. Width is TControl's
  // property, restated for a default of 110.
  static const TRegisterClass<M, B> menu("TScMenuButton", {
      Int("Width", &TControl::Width, &TControl::SetWidth, 110),
      Ref("DropDownMenu", &M::DropDownMenu, &M::SetDropDownMenu),
      Bool("ShowArrow", &M::ShowArrow, &M::SetShowArrow, true),
      Event("OnDropDown", &M::OnDropDown),
  });
  using T = TScMenuToolbarButton;
  // Descends from the toolbar button and not from the menu button, so DropDownMenu, ShowArrow and
  // OnDropDown are listed a second time with accessors of this class. Keep the two lists alike by
  // hand. The default width is 40 here.
  static const TRegisterClass<T, TScToolbarButton> toolbarMenu("TScMenuToolbarButton", {
      Int("Width", &TControl::Width, &TControl::SetWidth, 40),
      Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, 2),
      Ref("DropDownMenu", &T::DropDownMenu, &T::SetDropDownMenu),
      Bool("ShowArrow", &T::ShowArrow, &T::SetShowArrow, true),
      Event("OnDropDown", &T::OnDropDown),
  });
}

// Follows the class tree: the common glyph button with the long list, then the radio button and
// the check box, which add little more than their tab stop and the third state.
void RegisterScRadChk() {
  using G = TScCustomGlyphButton;
  using C = TScCustomButton;
  // Checked goes through virtual accessors, so this one entry serves radio buttons and check boxes
  // alike; the glyph button itself reads false and ignores what is set. The defaults clOlive and
  // clTeal are the colours the built-in strips are painted with. A change of either has to be made
  // in the strip painters, in the class and here.
  static const TRegisterClass<G, C> glyph("TScCustomGlyphButton", {
      ParentColorOn(),
      CaptionProp(),
      Enum("Alignment", &G::Alignment, &G::SetAlignment, LeftRightNames, taRightJustify),
      Enum("AlignmentVertical", &C::AlignmentVertical, &C::SetAlignmentVertical, AlignmentVerticalNames(), avCenter),
      Bool("Checked", &G::GetChecked, &G::SetChecked),
      Object("CustomGlyphs", &G::CustomGlyphs),
      Bool("UseCustomGlyphs", &G::UseCustomGlyphs, &G::SetUseCustomGlyphs),
      Bool("Transparent", &G::Transparent, &G::SetTransparent),
      Colour("TransparentColor", &G::TransparentColor, &G::SetTransparentColor, clOlive),
      Colour("WinMaskColor", &G::WinMaskColor, &G::SetWinMaskColor, clTeal),
      Bool("TabOnEnter", &G::TabOnEnter, &G::SetTabOnEnter),
      Enum("TextStyle", &C::TextStyle, &C::SetTextStyle, TextStyleNames(), tsNormal),
      Bool("LightTextStyle", &C::LightTextStyle, &C::SetLightTextStyle),
      Colour("HighlightColor", &C::HighlightColor, &C::SetHighlightColor, clBtnHighlight),
      Colour("ShadowColor", &C::ShadowColor, &C::SetShadowColor, clBtnShadow),
      Int("ShadowDepth", &C::ShadowDepth, &C::SetShadowDepth, 2),
      Event("OnMouseEnter", &C::OnMouseEnter),
      Event("OnMouseLeave", &C::OnMouseLeave),
  });
  // The default false matches the constructor. SetChecked moves the tab stop along with the check,
  // so a checked button has a value that differs from the default.
  static const TRegisterClass<TScRadioButton, G> radio("TScRadioButton", {
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false),
  });
  using K = TScCustomCheckBox;
  // State and the inherited Checked describe the same field. Checked is true for cbChecked alone,
  // so a grayed box reads as unchecked there and can be recorded only through State.
  static const TRegisterClass<K, G> customCheck("TScCustomCheckBox", {
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true),
      Bool("AllowGrayed", &K::AllowGrayed, &K::SetAllowGrayed),
      Enum("State", &K::State, &K::SetState, CheckBoxStateNames, cbUnchecked),
  });
  static const TRegisterClass<TScCheckBox, K> check("TScCheckBox", {});
}

// StartXPos and StartYPos use the one-argument setters, since the virtual SetStartPos behind them
// takes an index as well and does not fit an entry.
void RegisterScRadGrp() {
  using R = TScCustomRadioGroup;
  // The defaults repeat the initial values of the class: Height 105 from the constructor,
  // ItemHeight 17, VerticalSpacing 3, StartXPos 8 and StartYPos 2. Change both sides together.
  // ItemIndex may be read before or after Items, because SetItemIndex merely stores the number
  // while the group is loading and Loaded builds the buttons afterwards.
  static const TRegisterClass<R, TScCustomGroupBox> custom("TScCustomRadioGroup", {
      Int("Height", &TControl::Height, &TControl::SetHeight, 105),
      Object("Items", &R::Items),
      Int("ItemIndex", &R::ItemIndex, &R::SetItemIndex, -1),
      Int("Columns", &R::Columns, &R::SetColumns, 1),
      Object("ItemFont", &R::ItemFont),
      Int("ItemHeight", &R::ItemHeight, &R::SetItemHeight, 17),
      Int("VerticalSpacing", &R::VerticalSpacing, &R::SetVerticalSpacing, 3),
      Int("StartXPos", &R::StartXPos, &R::SetStartXPos, 8),
      Int("StartYPos", &R::StartYPos, &R::SetStartYPos, 2),
      Enum("TextStyle", &R::TextStyle, &R::SetTextStyle, TextStyleNames(), tsNormal),
      Bool("LightTextStyle", &R::LightTextStyle, &R::SetLightTextStyle),
      Colour("HighlightColor", &R::HighlightColor, &R::SetHighlightColor, clBtnHighlight),
      Colour("ShadowColor", &R::ShadowColor, &R::SetShadowColor, clBtnShadow),
      Int("ShadowDepth", &R::ShadowDepth, &R::SetShadowDepth, 2),
      Object("CustomGlyphs", &R::CustomGlyphs),
      Bool("UseCustomGlyphs", &R::UseCustomGlyphs, &R::SetUseCustomGlyphs),
      Colour("TransparentColor", &R::TransparentColor, &R::SetTransparentColor, clOlive),
      Colour("WinMaskColor", &R::WinMaskColor, &R::SetWinMaskColor, clTeal),
      Bool("TabOnEnter", &R::TabOnEnter, &R::SetTabOnEnter),
  });
  // Adds nothing; it gives the custom class's list to the class that descriptions name.
  static const TRegisterClass<TScRadioGroup, R> group("TScRadioGroup", {});
}

// ---- End of bit, menu and glyph buttons, radio group.

// ---- rapid-fire and spin buttons, spinner
void RegisterScSpnEdt() {
  using R = TScRapidFireButton;
  // The defaults are WORD values and not int literals; keep the type when changing a number.
  static const TRegisterClass<R, TSpeedButton> rapid("TScRapidFireButton", {
      Int("InitialDelay", &R::InitialDelay, &R::SetInitialDelay, WORD{400}),
      Int("Delay", &R::Delay, &R::SetDelay, WORD{100}),
  });
  using S = TScSpinButtons;
  // Enabled goes through GetAllEnabled and SetAllEnabled and not through the control's plain pair.
  // The spinner and the spin edit below do the same, as they too are made of several parts.
  static const TRegisterClass<S, TWinControl> spin("TScSpinButtons", {
      ParentColorOn(),
      Enum("Direction", &S::Direction, &S::SetDirection, SpinDirectionNames()),
      Bool("Enabled", &S::GetAllEnabled, &S::SetAllEnabled, true),
      Bool("Flat", &S::Flat, &S::SetFlat),
      Ref("FocusControl", &S::FocusControl, &S::SetFocusControl),
      Int("NumGlyphsUpRight", &S::GetUpRightNumGlyphs, &S::SetUpRightNumGlyphs, 2),
      Int("NumGlyphsDownLeft", &S::GetDownLeftNumGlyphs, &S::SetDownLeftNumGlyphs, 2),
      Enum("Orientation", &S::Orientation, &S::SetOrientation, OrientationNames(), orVertical),
      Event("OnDownLeftClick", &S::OnDownLeftClick),
      Event("OnUpRightClick", &S::OnUpRightClick),
  });
  using P = TScSpinner;
  // Max, Min, Increment, PageSize and Value are whole numbers here, while the spin edit has the
  // same names as floating-point entries. A description with a fraction therefore fits the spin
  // edit and not the spinner.
  static const TRegisterClass<P, TCustomControl> spinner("TScSpinner", {
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true),
      Int("ButtonWidth", &P::ButtonWidth, &P::SetButtonWidth, 17),
      Bool("CheckRange", &P::CheckRange, &P::SetCheckRange),
      Bool("Enabled", &P::GetAllEnabled, &P::SetAllEnabled, true),
      Bool("Flat", &P::Flat, &P::SetFlat, true),
      Colour("FrameColor", &P::FrameColor, &P::SetFrameColor, clBtnShadow),
      Int("Increment", &P::Increment, &P::SetIncrement, 1),
      Int("Max", &P::Max, &P::SetMax, 100),
      Int("Min", &P::Min, &P::SetMin),
      Int("NumGlyphsMinus", &P::NumGlyphsMinus, &P::SetNumGlyphsMinus, 2),
      Int("NumGlyphsPlus", &P::NumGlyphsPlus, &P::SetNumGlyphsPlus, 2),
      Int("PageSize", &P::PageSize, &P::SetPageSize, 10),
      Bool("TabOnEnter", &P::TabOnEnter, &P::SetTabOnEnter),
      Int("Value", &P::Value, &P::SetValue),
      Event("OnChange", &P::OnChange),
      Event("OnChanging", &P::OnChanging),
  });
  using E = TScSpinEdit;
  // Extends the custom edit and not the numeric one, so the range, the value and IntegersOnly are
  // listed anew, and Max defaults to 100 here. FlatButtonColor is stored only when
  // StoreFlatButtonColor allows it.
  static const TRegisterClass<E, TScCustomEdit> edit("TScSpinEdit", {
      Enum("Alignment", &TScCustomEdit::Alignment, &TScCustomEdit::SetAlignment, LeftRightNames, taRightJustify),
      Bool("AllowBlank", &E::AllowBlank, &E::SetAllowBlank),
      Bool("AllowKeyEdit", &E::AllowKeyEdit, &E::SetAllowKeyEdit),
      Float("BlankValue", &E::BlankValue, &E::SetBlankValue),
      Int("ButtonWidth", &E::ButtonWidth, &E::SetButtonWidth, 17),
      Int("ButtonUpNumGlyphs", &E::GetButtonUpNumGlyphs, &E::SetButtonUpNumGlyphs, 2),
      Int("ButtonDownNumGlyphs", &E::GetButtonDownNumGlyphs, &E::SetButtonDownNumGlyphs, 2),
      Bool("CheckRange", &E::CheckRange, &E::SetCheckRange),
      Int("Decimals", &E::Decimals, &E::SetDecimals),
      Enum("Direction", &E::GetDirection, &E::SetDirection, SpinDirectionNames()),
      Bool("Enabled", &E::GetAllEnabled, &E::SetAllEnabled, true),
      Bool("FlatButtonParentColor", &E::GetFlatButtonParentColor, &E::SetFlatButtonParentColor, true),
      Colour("FlatButtonColor", &E::GetFlatButtonColor, &E::SetFlatButtonColor, clBtnFace)
          .StoredWhen(&E::StoreFlatButtonColor),
      Bool("FlatButtons", &E::GetFlatButtons, &E::SetFlatButtons),
      Float("Increment", &E::Increment, &E::SetIncrement, 1),
      Bool("IntegersOnly", &E::IntegersOnly, &E::SetIntegersOnly, true),
      Float("Max", &E::Max, &E::SetMax, 100),
      Float("Min", &E::Min, &E::SetMin),
      Enum("Orientation", &E::GetOrientation, &E::SetOrientation, OrientationNames(), orVertical),
      Float("PageSize", &E::PageSize, &E::SetPageSize, 10),
      Float("Value", &E::GetValue, &E::SetValue),
      Event("OnButtonClick", &E::OnButtonClick),
      Event("OnChanging", &E::OnChanging),
  });
}

// ---- track bar
void RegisterScTrkBar() {
  using T = TScTrackBar;
  // PageSize defaults to 1, where the spinner and the spin edit have 10, and Max to 10 where they
  // have 100. ThumbStyle is the one of the three style entries that states a default, tsPointer.
  static const TRegisterClass<T, TCustomControl> bar("TScTrackBar", {
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true),
      ParentColorOn(),
      Int("Max", &T::Max, &T::SetMax, 10),
      Int("Min", &T::Min, &T::SetMin),
      Enum("Orientation", &T::Orientation, &T::SetOrientation, OrientationNames()),
      Object("CustomThumb", &T::CustomThumb),
      Int("PageSize", &T::PageSize, &T::SetPageSize, 1),
      Enum("PointerType", &T::PointerType, &T::SetPointerType, PointerTypeNames()),
      Int("Position", &T::Position, &T::SetPosition),
      Bool("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect, true),
      Bool("ShowTicks", &T::ShowTicks, &T::SetShowTicks, true),
      Bool("TabOnEnter", &T::TabOnEnter, &T::SetTabOnEnter),
      Enum("ThumbStyle", &T::ThumbStyle, &T::SetThumbStyle, ThumbStyleNames(), tsPointer),
      Enum("TickStyle", &T::TickStyle, &T::SetTickStyle, TickStyleNames()),
      Colour("TrackColor", &T::TrackColor, &T::SetTrackColor, clWhite),
      Enum("TrackFrame", &T::TrackFrame, &T::SetTrackFrame, FrameStyleNames(), fsLowered),
      Colour("TrackFrameColor", &T::TrackFrameColor, &T::SetTrackFrameColor, clBtnShadow),
      Int("TrackOffset", &T::TrackOffset, &T::SetTrackOffset, 20),
      Int("TrackWidth", &T::TrackWidth, &T::SetTrackWidth, 8),
      Event("OnChange", &T::OnChange),
      Event("OnChanging", &T::OnChanging),
      Event("OnDrawTick", &T::OnDrawTick),
  });
}

// ---- border, LED display and meter
void RegisterScBorder() {
  using B = TScBorder;
  // The LED display and the meter below are built on this class. They take over its frame entries
  // and restate just BorderOuter, with fsLowered in place of fsGroove.
  static const TRegisterClass<B, TGraphicControl> border("TScBorder", {
      Enum("BorderOuter", &B::BorderOuter, &B::SetBorderOuter, FrameStyleNames(), fsGroove),
      Enum("BorderInner", &B::BorderInner, &B::SetBorderInner, FrameStyleNames(), fsNone),
      Set("BorderSides", &B::BorderSides, &B::SetBorderSides, SideNames(), AllSides),
      Int("BorderWidth", &B::BorderWidth, &B::SetBorderWidth),
      Colour("BorderColor", &B::BorderColor, &B::SetBorderColor, clBtnFace),
      Int("BevelWidth", &B::BevelWidth, &B::SetBevelWidth, 1),
      Colour("FlatColor", &B::FlatColor, &B::SetFlatColor, clBlack),
      Event("OnMouseEnter", &B::OnMouseEnter),
      Event("OnMouseLeave", &B::OnMouseLeave),
  });
  using L = TScLEDDisplay;
  // BackColor and SegOffColor both default to black, so unlit segments blend into the background
  // until one of the two is changed. The defaults of SegSpacing and DisplayCells are given in the
  // types BYTE and TPositiveByte.
  static const TRegisterClass<L, B> led("TScLEDDisplay", {
      Enum("BorderOuter", &B::BorderOuter, &B::SetBorderOuter, FrameStyleNames(), fsLowered),
      Text("Caption", &L::Caption, &L::SetCaption),
      Colour("BackColor", &L::BackColor, &L::SetBackColor, clBlack),
      Colour("SegOnColor", &L::SegOnColor, &L::SetSegOnColor, clRed),
      Colour("SegOffColor", &L::SegOffColor, &L::SetSegOffColor, clBlack),
      Int("SegSpacing", &L::SegSpacing, &L::SetSegSpacing, BYTE{2}),
      Int("DisplayCells", &L::DisplayCells, &L::SetDisplayCells, TPositiveByte{10}),
  });
  using M = TScMeter;
  // dirUp comes first, but the meter's default is dirRight, so the entry below states it.
  static const TNames DirectionNames = {"dirUp", "dirDown", "dirLeft", "dirRight"};
  // Eight names in the order of the VCL's TBrushStyle.
  static const TNames BrushStyleNames = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                         "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
  // The three bands of segments default to 5 green, 3 yellow and 2 red, ten in all. Some setters
  // do not carry the name of their property: TrapezoidDir is set by SetTrapDirect, TrapezoidShape
  // by SetTrapShape, TrapezoidMin by SetTrapMin and BrushStyle by SetBrush.
  static const TRegisterClass<M, B> meter("TScMeter", {
      Enum("BorderOuter", &B::BorderOuter, &B::SetBorderOuter, FrameStyleNames(), fsLowered),
      ParentColorOn(),
      Int("Min", &M::Min, &M::SetMin),
      Int("Max", &M::Max, &M::SetMax, 100),
      Int("Value", &M::Value, &M::SetValue),
      Colour("BarColor", &M::BarColor, &M::SetBarColor, clRed),
      Colour("BackColor", &M::BackColor, &M::SetBackColor, clBlack),
      Enum("Direction", &M::Direction, &M::SetDirection, DirectionNames, Scgrafx::dirRight),
      Bool("ShowPercent", &M::ShowPercent, &M::SetShowPercent, true),
      Enum("MeterType", &M::MeterType, &M::SetMeterType, TNames{"mtNormal", "mtBar3D", "mtLED"}, mtLED),
      Enum("MeterShape", &M::MeterShape, &M::SetMeterShape, TNames{"msRectangular", "msTrapezoidal"}),
      Enum("TrapezoidDir", &M::TrapezoidDir, &M::SetTrapDirect, TNames{"tdLargeToSmall", "tdSmallToLarge"}),
      Enum("TrapezoidShape", &M::TrapezoidShape, &M::SetTrapShape, TNames{"tsLeft", "tsCenter", "tsRight"},
           Scgrafx::tsCenter),
      Int("TrapezoidMin", &M::TrapezoidMin, &M::SetTrapMin, 6),
      Int("SegSpacing", &M::SegSpacing, &M::SetSegSpacing, 2),
      Colour("SegOffColor", &M::SegOffColor, &M::SetSegOffColor, clBlack),
      Int("Seg1Count", &M::Seg1Count, &M::SetSeg1Count, 5),
      Colour("Seg1Color", &M::Seg1Color, &M::SetSeg1Color, clGreen),
      Int("Seg2Count", &M::Seg2Count, &M::SetSeg2Count, 3),
      Colour("Seg2Color", &M::Seg2Color, &M::SetSeg2Color, clYellow),
      Int("Seg3Count", &M::Seg3Count, &M::SetSeg3Count, 2),
      Colour("Seg3Color", &M::Seg3Color, &M::SetSeg3Color, clRed),
      Object("Bitmap", &M::Bitmap),
      Enum("BrushStyle", &M::BrushStyle, &M::SetBrush, BrushStyleNames, bsSolid),
  });
}

// ---- bitmap button
void RegisterScBmpBtn() {
  using M = TScButtonBitmaps;
  // void says that this class has no registered parent. It is the set of pictures for the states
  // of the bitmap button, which publishes it as the object Bitmaps, and it is registered first for
  // that reason.
  static const TRegisterClass<M, void> maps("TScButtonBitmaps", {
      Object("Up", &M::Up),
      Object("UpAndFocused", &M::UpAndFocused),
      Object("Down", &M::Down),
      Object("StayDown", &M::StayDown),
      Object("Disabled", &M::Disabled),
      Colour("TransparentColor", &M::TransparentColor, &M::SetTransparentColor, clOlive),
  });
  using B = TScBmpButton;
  // Margin defaults to -1 here, where the bit button has 2; Spacing is 4 in both. ButtonSize
  // defaults to bszButtonToBitmap, the second name of its table.
  static const TRegisterClass<B, TCustomControl> button("TScBmpButton", {
      CaptionProp(),
      Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true),
      Object("Bitmaps", &B::Bitmaps),
      Enum("ButtonSize", &B::ButtonSize, &B::SetButtonSize,
           TNames{"bszNeither", "bszButtonToBitmap", "bszStretchToButton", "bszTileToButton"}, bszButtonToBitmap),
      Enum("ButtonBorder", &B::ButtonBorder, &B::SetButtonBorder, TNames{"bbNone", "bbSingle", "bbButton"}),
      Enum("ButtonStyle", &B::ButtonStyle, &B::SetButtonStyle, TNames{"bsAutoDetect", "bsWin31", "bsNew"}),
      Enum("Layout", &B::Layout, &B::SetLayout, ButtonLayoutNames, blGlyphLeft),
      Int("Margin", &B::Margin, &B::SetMargin, -1),
      Int("Spacing", &B::Spacing, &B::SetSpacing, 4),
      Int("GroupIndex", &B::GroupIndex, &B::SetGroupIndex),
      Bool("Down", &B::Down, &B::SetDown),
      Bool("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp),
      Bool("ShowDownPattern", &B::ShowDownPattern, &B::SetShowDownPattern, true),
      Bool("ShowFocus", &B::ShowFocus, &B::SetShowFocus, true),
      Int("ModalResult", &B::ModalResult, &B::SetModalResult),
  });
}

// ---- list boxes, check list, tree views
void RegisterScLstBox() {
  // From here two branches grow out of the custom list box. The plain list box leads to the edit
  // list box, and the tabbed list box leads to the check list, so neither branch sees entries
  // added to the other.
  RegisterFramed<TCustomListBox>("TScFramedListBox");
  using C = TScCustomListBox;
  static const TRegisterClass<C, TScFramed<TCustomListBox>> custom("TScCustomListBox", {
      Bool("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey, true),
      Int("HorzExtent", &C::HorzExtent, &C::SetHorzExtent),
      Bool("HorzScrollBar", &C::HorzScrollBar, &C::SetHorzScrollBar),
      Bool("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter),
      Event("OnMatch", &C::OnMatch),
      Event("OnDeleteItems", &C::OnDeleteItems),
      Event("OnMouseWheelUp", &C::OnMouseWheelUp),
      Event("OnMouseWheelDown", &C::OnMouseWheelDown),
  });
  static const TRegisterClass<TScListBox, C> list("TScListBox", {});
  using T = TScTabbedListBox;
  // TabStops is an object, stored when StoreTabStops allows it. It has nothing to do with the
  // TabStop flag that other controls publish.
  static const TRegisterClass<T, C> tabbed("TScTabbedListBox", {
      Object("TabStops", &T::TabStops).StoredWhen(&T::StoreTabStops),
  });
  using E = TScEditListBox;
  // AllowEdit is on by default, while deleting by keyboard states no default of true and has to be
  // asked for.
  static const TRegisterClass<E, TScListBox> edit("TScEditListBox", {
      Bool("AllowEdit", &E::AllowEdit, &E::SetAllowEdit, true),
      Bool("AllowDeleteByKbd", &E::AllowDeleteByKbd, &E::SetAllowDeleteByKbd),
      Event("OnSizeEditRect", &E::OnSizeEditRect),
      Event("OnShowingEditor", &E::OnShowingEditor),
      Event("OnHidingEditor", &E::OnHidingEditor),
  });
  // Registered without entries of its own, ahead of the check list, as a kind of TStrings.
  static const TRegisterClass<TCheckListStrings, TStrings> strings("TCheckListStrings", {});
  using K = TScCheckList;
  // Items and Sorted are listed again so that they go through the check list's own accessors.
  // Style is restated with lbOwnerDrawFixed. The custom glyph entries have the names used by the
  // glyph buttons, but there is no WinMaskColor here.
  static const TRegisterClass<K, T> check("TScCheckList", {
      Object("Items", &K::Items),
      Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
           TNames{"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}, lbOwnerDrawFixed),
      Bool("Sorted", &K::Sorted, &K::SetSorted),
      Bool("AllowGrayed", &K::AllowGrayed, &K::SetAllowGrayed),
      Object("CustomGlyphs", &K::CustomGlyphs),
      Bool("UseCustomGlyphs", &K::UseCustomGlyphs, &K::SetUseCustomGlyphs),
      Colour("TransparentColor", &K::TransparentColor, &K::SetTransparentColor, clOlive),
      Bool("ToggleOnItemClick", &K::ToggleOnItemClick, &K::SetToggleOnItemClick),
      Event("OnChange", &K::OnChange),
      Event("OnChanging", &K::OnChanging),
  });
}

void RegisterScTreeVw() {
  // Publishes the frame settings for tree views, the parent that the custom tree names below.
  RegisterFramed<TTreeView>("TScFramedTreeView");
  using F = TScFramed<TTreeView>;
  using C = TScCustomTreeView;
  // SelectionPen is an object entry, so the pen's settings are published by the pen's own class
  // and not here. AutoExpand goes through accessors of this class.
  static const TRegisterClass<C, F> custom("TScCustomTreeView", {
      Bool("AutoSelect", &C::AutoSelect, &C::SetAutoSelect),
      Bool("AutoExpand", &C::GetAutoExpand, &C::SetAutoExpand),
      Object("SelectionPen", &C::SelectionPen),
  });
  static const TRegisterClass<TScTreeView, C> tree("TScTreeView", {});
  using K = TScCheckTree;
  // Extends the custom tree and not TScTreeView, so an entry added to TScTreeView would not reach
  // the check tree. CascadeChecks is on by default.
  static const TRegisterClass<K, C> check("TScCheckTree", {
      Bool("CascadeChecks", &K::CascadeChecks, &K::SetCascadeChecks, true),
      Event("OnStateChanging", &K::OnStateChanging),
      Event("OnStateChange", &K::OnStateChange),
      Event("OnUpdateChildren", &K::OnUpdateChildren),
  });
}

}  // namespace

// Each unit's classes register from here, once, through the layer's hook, so
// that a class named only in a window description is still linked in.
void RegisterScClasses() {
  // The calls run from parents to descendants, also across the groups: the panel before the
  // toolbar and the radio group, the button before the bit and glyph buttons, the edit before the
  // spin edit. Put a new call below the one that registers its parent class.
  RegisterClassLibrary("Sc", [] {
    RegisterScLabel();
    RegisterScPrgres();
    RegisterScPanel();
    RegisterScFrmCtl();
    RegisterScButton();
    RegisterScToolbar();
    RegisterScEdit();
    RegisterScMemo();
    RegisterScCmboBx();
    // Bit, menu and glyph buttons, radio group.
    RegisterScBitBtn();
    // Needs the custom button from RegisterScButton as the parent of the glyph button.
    RegisterScRadChk();
    // The radio group extends the custom group box, which RegisterScPanel has registered.
    RegisterScRadGrp();
    // Spin controls and track bar.
    RegisterScSpnEdt();
    RegisterScTrkBar();
    // Border, LED display, meter; lists and trees; the last combo boxes.
    RegisterScBorder();
    // Has to stay below RegisterScCmboBx, where the parent of its three combos is registered.
    RegisterScColorCombos();
    RegisterScBmpBtn();
    // This call and the next bring their own framed layers along, so they depend on none of the
    // framed edits or combos above.
    RegisterScLstBox();
    RegisterScTreeVw();
  });
}
