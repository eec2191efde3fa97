// The library's published properties, for the window descriptions.
#include <mutex>

#include "controls/sc/ScCommon.h"
#include "controls/sc/ScFrmCtl.h"
#include "controls/sc/ScLabel.h"
#include "controls/sc/ScPanel.h"
#include "controls/sc/ScPrgres.h"
#include "platform/typinfo_controls.h"

namespace {

const TNames LayoutNames = {"tlTop", "tlCenter", "tlBottom"};
const TNames RotationNames = {"roNone", "roFlat", "roCurve"};
const TNames CenterPointNames = {"cpUpperLeft", "cpUpperCenter", "cpUpperRight",  "cpLeftCenter", "cpCenter",
                                 "cpRightCenter", "cpLowerLeft", "cpLowerCenter", "cpLowerRight"};
const TNames GroupStyleNames = {"gsStandard", "gsCustom", "gsTopLine"};

void RegisterScLabel() {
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
  static const TRegisterClass<TScURLLabel, TScLabel> url("TScURLLabel", {
      Enum("TextStyle", &TScLabel::TextStyle, &TScLabel::SetTextStyle, TextStyleNames(), tsNormal),
      Text("URL", &TScURLLabel::URL, &TScURLLabel::SetURL),
      Bool("Visited", &TScURLLabel::Visited, &TScURLLabel::SetVisited),
      Colour("VisitedColor", &TScURLLabel::VisitedColor, &TScURLLabel::SetVisitedColor, clPurple),
      Colour("UnvisitedColor", &TScURLLabel::UnvisitedColor, &TScURLLabel::SetUnvisitedColor, clHighlight),
  });
}

void RegisterScPrgres() {
  using P = TScCustomProgressBar;
  static const TRegisterClass<P, TGraphicControl> custom("TScCustomProgressBar", {});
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

void RegisterScPanel() {
  using P = TScCustomPanel;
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
  static const TRegisterClass<TScPanel, P> panel("TScPanel", {});
  static const TRegisterClass<TScCustomGroupBox, P> customGroup("TScCustomGroupBox", {
      Enum("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, AlignmentNames(), taLeftJustify),
      Enum("AlignmentVertical", &P::AlignmentVertical, &P::SetAlignmentVertical, AlignmentVerticalNames(), avTop),
      Enum("BorderOuter", &P::BorderOuter, &P::SetBorderOuter, FrameStyleNames(), fsNone),
      Enum("GroupStyle", &TScCustomGroupBox::GroupStyle, &TScCustomGroupBox::SetGroupStyle, GroupStyleNames),
  });
  static const TRegisterClass<TScGroupBox, TScCustomGroupBox> group("TScGroupBox", {});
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

void RegisterScFrmCtl() {
  using F = TScFrameController;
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
  static const TRegisterClass<D, TComponent> dialog("TScDialogComponent", {
      Bool("CenterToParent", &D::CenterToParent, &D::SetCenterToParent),
      Int("OriginLeft", &D::OriginLeft, &D::SetOriginLeft, 100),
      Int("OriginTop", &D::OriginTop, &D::SetOriginTop, 100),
      Enum("Position", &D::Position, &D::SetPosition, PositionNames, poScreenCenter),
  });
}

}  // namespace

// Each unit's classes register from here, so that a class named only in a
// window description is still linked in.
void RegisterScClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterScLabel();
    RegisterScPrgres();
    RegisterScPanel();
    RegisterScFrmCtl();
  });
}
