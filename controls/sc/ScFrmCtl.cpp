/*
 * Holds one set of frame settings and hands it to a list of registered controls, so they share a
 * look. Setters store a value and call UpdateFrames, which writes it to the controls by published
 * property name, so a control needs no common base class beyond TControl. Writes are held back
 * while the update count is above zero, and the outermost EndUpdate sends everything once. The
 * list is kept in step with the controls' lifetimes through free notifications. A small base for
 * dialog components follows, which picks a font and a form position.
 */
#include "controls/sc/ScFrmCtl.h"

#include <algorithm>

#include "platform/runtime/typinfo.h"

namespace {

// Settings are written through the published properties as a description
// would set them; nothing here refers to other components or handlers.
class TSettingContext : public TReadContext {
public:
  String FileName() const override { return "frame controller"; }
  void AddFixup(int, const String&, const String&, std::function<bool(TComponent*)>) override {}
  // A frame setting never names an event handler, so a request for one is reported as an error.
  std::any BindHandler(int line, const String& name) override { Fail(line, "no handler " + name); }
  void ReadProps(TPersistent*, const std::vector<TFormProp>&) override {}
};

// Builds the set as a list of side names, the form a description would use. The indexes 0 to 3
// must match both TSide and the order of SideNames().
TFormValue SidesValue(TSides s) {
  TFormValue v;
  v.Kind = TFormValue::vaSet;
  for (int i = 0; i < 4; ++i)
    if (s.Contains(static_cast<TSide>(i))) v.Set.push_back(SideNames()[static_cast<size_t>(i)]);
  return v;
}

bool IsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }

}  // namespace

TScFrameController::TScFrameController(TComponent* AOwner) : TComponent(AOwner) {}

// Just the notifications are undone here; framed controls clear their own pointer when they are
// told of the removal.
TScFrameController::~TScFrameController() {
  if (controls_)
    for (TControl* c : *controls_) RemoveFreeNotification(c);
}

// Null and already listed controls are ignored. A new one gets all settings at once, even between
// BeginUpdate and EndUpdate, because the update count is checked in UpdateFrames and not in
// UpdateControlFrame.
void TScFrameController::AddControl(TControl* Control) {
  if (!Control) return;
  if (!controls_) controls_ = std::make_unique<std::vector<TControl*>>();
  if (std::find(controls_->begin(), controls_->end(), Control) != controls_->end()) return;
  controls_->push_back(Control);
  FreeNotification(Control);
  UpdateControlFrame(Control, fpAll);
}

void TScFrameController::RemoveControl(TControl* Control) {
  if (!controls_) return;
  auto it = std::find(controls_->begin(), controls_->end(), Control);
  if (it == controls_->end()) return;
  controls_->erase(it);
  RemoveFreeNotification(Control);
  // The list exists only while it has entries, so a null pointer means there are no controls.
  if (controls_->empty()) controls_.reset();
}

// Drops a control that is destroyed while still listed, so no later update reaches a dangling
// pointer.
void TScFrameController::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && controls_) {
    auto it = std::find(controls_->begin(), controls_->end(), AComponent);
    if (it != controls_->end()) controls_->erase(it);
    if (controls_->empty()) controls_.reset();
  }
}

void TScFrameController::EndUpdate() {
  // An EndUpdate without a matching start is ignored, which keeps the count from going below zero.
  if (updateCount_ == 0) return;
  // Which settings changed in the meantime is not recorded, so all of them are sent.
  if (--updateCount_ == 0) UpdateFrames(fpAll);
}

void TScFrameController::Loaded() {
  TComponent::Loaded();
  UpdateFrames(fpAll);
}

void TScFrameController::UpdateFrames(TScFrameProperty Property) {
  if (updateCount_ > 0 || !controls_) return;
  // Works on a copy because a property setter may run code that adds or removes controls, which
  // would invalidate iterators into the real list.
  const std::vector<TControl*> list = *controls_;
  for (TControl* c : list) UpdateControlFrame(c, Property);
}

// Writes one setting, or all of them for fpAll, through the control's class info. A control takes
// part just when it publishes a Boolean UseFrameController that reads "True"; otherwise it is left
// untouched.
void TScFrameController::UpdateControlFrame(TControl* Control, TScFrameProperty Property) {
  const TClassInfo* info = ClassInfoOf(Control, typeid(TControl));
  if (!info) return;
  const TPropInfo* use = info->FindProp("UseFrameController");
  if (!use || use->Kind != TPropKind::Boolean || !use->Get) return;
  const TFormValue on = use->Get(Control);
  if (on.Kind != TFormValue::vaIdent || !SameText(on.Str, "True")) return;

  TSettingContext ctx;
  // Only a property of that name and kind with a setter receives the value.
  auto put = [&](const char* name, TPropKind kind, const TFormValue& value) {
    const TPropInfo* p = info->FindProp(name);
    if (!p || !p->Read) return;
    // A colour may also be published as a plain integer property. A property that is absent or of
    // another kind is skipped, so controls without FlatButtons, for example, still get the rest.
    const bool fits = p->Kind == kind || (kind == TPropKind::Colour && p->Kind == TPropKind::Integer);
    if (fits) p->Read(Control, value, ctx);
  };
  auto style = [](TFrameStyle s) { return TFormValue::Ident(FrameStyleNames()[static_cast<size_t>(s)]); };
  auto colour = [](TColor c) { return TFormValue::Integer(static_cast<std::uint32_t>(c)); };
  auto boolean = [](bool b) { return TFormValue::Boolean(b); };

  const bool all = Property == fpAll;
  if (all || Property == fpParentColor) put("ParentColor", TPropKind::Boolean, boolean(parentColor_));
  // In a full update the colour is sent only when the parent's is not in use, since giving a
  // control its own colour would end its use of the parent's.
  if ((all && !parentColor_) || Property == fpColor) put("Color", TPropKind::Colour, colour(color_));
  if (all || Property == fpFlatButtons) put("FlatButtons", TPropKind::Boolean, boolean(flatButtons_));
  if (all || Property == fpFrameColor) put("FrameColor", TPropKind::Colour, colour(frameColor_));
  // The order matters: turning FrameFlat on makes a framed control show its frame and reset its
  // sides and style. The sides, style and visibility written afterwards put the controller's own
  // values back; sent earlier, they would be overwritten.
  if (all || Property == fpFlat) put("FrameFlat", TPropKind::Boolean, boolean(frameFlat_));
  if (all || Property == fpFlatStyle) put("FrameFlatStyle", TPropKind::Enumeration, style(frameFlatStyle_));
  if (all || Property == fpFocusStyle) put("FrameFocusStyle", TPropKind::Enumeration, style(frameFocusStyle_));
  if (all || Property == fpSides) put("FrameSides", TPropKind::Set, SidesValue(frameSides_));
  if (all || Property == fpStyle) put("FrameStyle", TPropKind::Enumeration, style(frameStyle_));
  if (all || Property == fpVisible) put("FrameVisible", TPropKind::Boolean, boolean(frameVisible_));
}

void TScFrameController::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  // Choosing a colour ends the use of the parent's, as otherwise the next full update would send
  // ParentColor and skip this colour.
  parentColor_ = false;
  UpdateFrames(fpColor);
}

void TScFrameController::SetParentColor(bool v) {
  if (v == parentColor_) return;
  parentColor_ = v;
  UpdateFrames(fpParentColor);
  // Once the parent's colour is off, the controls need the stored one again.
  if (!v) UpdateFrames(fpColor);
}

void TScFrameController::SetFlatButtons(bool v) {
  if (v == flatButtons_) return;
  flatButtons_ = v;
  UpdateFrames(fpFlatButtons);
}

void TScFrameController::SetFrameColor(TColor v) {
  if (v == frameColor_) return;
  frameColor_ = v;
  UpdateFrames(fpFrameColor);
}

// Turning flat on also shows the frame, takes all sides and starts in the flat style, unless a
// description is loading, whose own sides and style must stay. Turning it off leaves those three
// settings as they are.
void TScFrameController::SetFrameFlat(bool v) {
  if (v == frameFlat_) return;
  frameFlat_ = v;
  UpdateFrames(fpFlat);
  if (v) {
    SetFrameVisible(true);
    if (!IsLoading(this)) {
      SetFrameSides(AllSides);
      SetFrameStyle(frameFlatStyle_);
    }
  }
}

void TScFrameController::SetFrameFlatStyle(TFrameStyle v) {
  if (v == frameFlatStyle_) return;
  frameFlatStyle_ = v;
  UpdateFrames(fpFlatStyle);
}

void TScFrameController::SetFrameFocusStyle(TFrameStyle v) {
  if (v == frameFocusStyle_) return;
  frameFocusStyle_ = v;
  UpdateFrames(fpFocusStyle);
}

void TScFrameController::SetFrameSides(TSides v) {
  if (v == frameSides_) return;
  frameSides_ = v;
  UpdateFrames(fpSides);
}

void TScFrameController::SetFrameStyle(TFrameStyle v) {
  if (v == frameStyle_) return;
  frameStyle_ = v;
  UpdateFrames(fpStyle);
}

void TScFrameController::SetFrameVisible(bool v) {
  if (v == frameVisible_) return;
  frameVisible_ = v;
  UpdateFrames(fpVisible);
}

// ---------------------------------------------------------------- dialog component

TScDialogComponent::TScDialogComponent(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  // A form as owner lends its font by copy. Any other owner, or none, fails the cast and gets a
  // fixed default font.
  if (auto* f = dynamic_cast<TForm*>(AOwner)) {
    font_->Assign(*f->Font());
  } else {
    font_->SetName("MS Sans Serif");
    font_->SetSize(8);
    font_->SetStyle(TFontStyles{});
  }
}

TScDialogComponent::~TScDialogComponent() = default;

void TScDialogComponent::SetCenterToParent(bool v) {
  if (v == centerToParent_) return;
  centerToParent_ = v;
  // The position is rewritten just when the flag changes; setting the same value again keeps the
  // current one.
  position_ = v ? poOwnerFormCenter : poScreenCenter;
}

// Sets the form's position mode and moves nothing itself. Form must not be null.
void TScDialogComponent::CenterForm(TCustomForm* Form) { Form->SetPosition(position_); }
