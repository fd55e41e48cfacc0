// The listing writer: values written under the fixed-column layouts of the
// engine's listing. A layout is the field notation of the listing tables,
// with or without its outer parentheses:
//   nX  'text'  Iw  Fw.d  Ew.d  kP  Aw  repeat counts (3I5, 2(...))  /
// Every line ends with CR LF. A value too wide for its field fills the field
// with asterisks. Output stops at the first data field that has no value.
// Values left over at the end of the layout go on a new line, the layout
// restarting at its last top-level parenthesised group (or at its beginning).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// One value for a layout field: an integer (I), a real (F, E) or a text (A).
struct LValue {
  enum class Kind { Int, Real, Text };
  Kind kind;
  long long i = 0;
  double r = 0.0;
  std::string_view t;
  LValue(int v) : kind(Kind::Int), i(v) {}
  LValue(long v) : kind(Kind::Int), i(v) {}
  LValue(long long v) : kind(Kind::Int), i(v) {}
  LValue(double v) : kind(Kind::Real), r(v) {}
  LValue(const char* v) : kind(Kind::Text), t(v) {}
  LValue(std::string_view v) : kind(Kind::Text), t(v) {}
  LValue(const std::string& v) : kind(Kind::Text), t(v) {}
};

// The text that the layout writes for the values: every line, CR LF included.
std::string format_layout(std::string_view layout, std::span<const LValue> values);
inline std::string format_layout(std::string_view layout, std::initializer_list<LValue> values = {}) {
  return format_layout(layout, std::span<const LValue>(values.begin(), values.size()));
}

// Writes the values under the layout to a text unit (3 is the listing).
void wlist(int unit, std::string_view layout, std::span<const LValue> values);
inline void wlist(int unit, std::string_view layout, std::initializer_list<LValue> values = {}) {
  wlist(unit, layout, std::span<const LValue>(values.begin(), values.size()));
}
