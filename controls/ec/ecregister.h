#pragma once
// The library's classes for window descriptions, registered once by the
// program before its first window is read (later calls do nothing).
#include "platform/runtime/typinfo.h"

void RegisterEcLibrary();

// A one-character property: text of one character in a description (or the
// character's code), written only when it is not the default.
TPropInfo EcCharPropInfo(const char* Name, std::function<char32_t(TPersistent*)> Get,
                         std::function<void(TPersistent*, char32_t)> Set, char32_t Default);

class TControl;
// A popup menu that belongs to another control than the one described (a
// wrapper's inner edit), reached through Control.
TPropInfo EcPopupMenuProp(const char* Name, std::function<TControl*(TPersistent*)> Control);

template <class C>
TPropInfo EcCharProp(const char* Name, char32_t (C::*Get)() const, void (C::*Set)(char32_t), char32_t Default) {
  return EcCharPropInfo(
      Name, [Get, n = String(Name)](TPersistent* o) { return (typinfo_detail::Self<C>(o, n).*Get)(); },
      [Set, n = String(Name)](TPersistent* o, char32_t v) { (typinfo_detail::Self<C>(o, n).*Set)(v); }, Default);
}
