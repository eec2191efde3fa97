// The library's one registration routine: every unit with classes for window
// descriptions lists its routine here, so no class is left out of the program
// when only a description names it.
#include "controls/ec/ecregister.h"

#include "controls/ec/ecutf.h"
#include "platform/runtime/formfile_text.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/controls.h"
#include "platform/visual/menus.h"

// Declared here by hand, so this file needs none of the units' headers. A new unit needs two
// entries, a declaration here and a call in RegisterEcLibrary.
void RegisterEcBase();
void RegisterEcBCalc();
void RegisterEcBordr();
void RegisterEcCal();
void RegisterEcCalc();
void RegisterEcCalcCtl();
void RegisterEcCombo();
void RegisterEcEdCal();
void RegisterEcEdit();
void RegisterEcEntryFields();
void RegisterEcFlCbx();
void RegisterEcEntryFieldCells();
void RegisterEcMeter();
void RegisterEcNEdit();
void RegisterEcPopup();
void RegisterEcSc();
void RegisterEcSlide();
void RegisterEcTmEdit();
void RegisterEcTable();
void RegisterEcTableCells();

// Builds the reader and writer of a one-character property as a matching pair: a printable
// character travels as text, a control character as its code. Tab, for example, is written as the
// integer 9 and comes back through the integer branch.
TPropInfo EcCharPropInfo(const char* Name, std::function<char32_t(TPersistent*)> Get,
                         std::function<void(TPersistent*, char32_t)> Set, char32_t Default) {
  const String name = Name;
  return Custom(
      Name,
      [Set, name](TPersistent* o, const TFormValue& v, TReadContext& r) {
        if (v.Kind == TFormValue::vaInteger) return Set(o, static_cast<char32_t>(v.Int));
        if (v.Kind != TFormValue::vaString) r.Fail(v.Line, "character expected for " + name);
        // The length is tested after widening, so a character that takes several units in the
        // narrow string still counts as one.
        const std::u32string c = EcWide(v.Str);
        if (c.size() > 1) r.Fail(v.Line, "one character expected for " + name);
        // Empty text stands for character 0.
        Set(o, c.empty() ? 0 : c[0]);
      },
      [Get, Default](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
        const char32_t c = Get(o);
        // Returning no value leaves the property out of the description.
        if (c == Default) return std::nullopt;
        if (c < 32) return TFormValue::Integer(c);
        return TFormValue::Text(EcNarrow(std::u32string(1, c)));
      });
}

// Control is asked again at each read and write, so the menu is that of the inner control existing
// at that moment. Its result is used unchecked and must not be null.
TPropInfo EcPopupMenuProp(const char* Name, std::function<TControl*(TPersistent*)> Control) {
  return typinfo_detail::RefProp(
      Name, typinfo_detail::Access<TPersistent, TPopupMenu*>{
                [Control](TPersistent& o) { return Control(&o)->PopupMenu(); },
                [Control](TPersistent& o, TPopupMenu* const& m) { Control(&o)->SetPopupMenu(m); }});
}

void RegisterEcLibrary() {
  RegisterClassLibrary("Ec", [] {
    RegisterEcBase();
    RegisterEcBCalc();
    RegisterEcBordr();
    RegisterEcCal();
    RegisterEcCalc();
    RegisterEcCalcCtl();
    RegisterEcCombo();
    RegisterEcEdCal();
    RegisterEcEdit();
    RegisterEcEntryFields();
    RegisterEcEntryFieldCells();
    RegisterEcFlCbx();
    RegisterEcMeter();
    RegisterEcNEdit();
    RegisterEcPopup();
    RegisterEcSc();
    RegisterEcSlide();
    RegisterEcTmEdit();
    RegisterEcTable();
    RegisterEcTableCells();
  });
}
