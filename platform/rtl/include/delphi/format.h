// Message formatting with printf directives (%s, %d, %x, %.3g, ...) over
// std::string arguments, the way the run time's resource texts are filled in.
#pragma once
#include <cstdio>
#include <string>
#include <type_traits>

namespace delphi {

namespace detail {
template <class T>
auto FormatArg(const T& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return v.c_str();
  else
    return v;
}
std::string VFormat(const char* format, ...);
}  // namespace detail

template <class... A>
std::string Format(const char* format, const A&... args) {
  return detail::VFormat(format, detail::FormatArg(args)...);
}

}  // namespace delphi
