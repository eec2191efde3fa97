#pragma once
// Colour properties of the descriptions: by name (clBtnFace) or number. The
// names belong to the drawing classes, so these live beside them.
#include "platform/runtime/typinfo.h"

namespace typinfo_detail {
long long ReadColour(const TFormValue& v, TReadContext& r);
TFormValue ColourValue(long long c);
}  // namespace typinfo_detail

// Colours by name (clBtnFace) or number.
template <class C, class T>
TPropInfo Colour(const char* name, T C::*field, std::type_identity_t<T> def) {
  using namespace typinfo_detail;
  return ScalarProp(name, TPropKind::Colour, ScalarAccess<C, T>(field, field), ToLL(def), ReadColour, ColourValue);
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Colour(const char* name, G get, S set, std::type_identity_t<T> def) {
  using namespace typinfo_detail;
  return ScalarProp(name, TPropKind::Colour, ScalarAccess<PairClass<G, S>, T>(get, set), ToLL(def), ReadColour,
                    ColourValue);
}
