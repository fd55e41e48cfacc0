// The listing writer: parses the field notation of the listing layouts and
// writes values under them. Layouts are parsed once and kept in a cache.
//
// Rules beyond the plain field notation:
// - Rounding of F and E fields works on the exact decimal value of the
//   double and rounds to nearest; an exact half rounds away from zero.
// - Fw.d writes "0" before the point of a value below 1 when the field has
//   room; Ew.d under 0P writes "0." before the digits when there is room.
// - A negative value that rounds to zero keeps its minus sign; a zero of
//   either sign is written without one.
// - NaN and infinities are written right-aligned as "NaN", "Inf", "-Inf"
//   (asterisks when the field is too narrow).
// - An exponent beyond two digits drops the letter E: 1.2345+100.
// - In a text, a doubled quote stands for one; a single quote that no
//   separator follows is part of the text, so 'GREEN'S' writes GREEN'S.
// - Aw writes the first w characters of a longer text and right-aligns a
//   shorter one; a bare A writes the whole text.
// - Output stops at the first data field that has no value left; the texts,
//   blanks and slashes before it are written. Blanks of nX that nothing
//   follows on the line are not written.
// - When values remain at the end of the layout, a new line begins and the
//   layout restarts at the last top-level parenthesised group (with its
//   repeat count), or at the beginning when it has no group. A restart part
//   without data fields ends the output (the extra values are dropped).
// - A value of the wrong kind for its field (a text under I, F or E, a
//   number under A, a real under I) fills the field with asterisks; an
//   integer under F or E is written as a real.
#include "listing.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "units.h"

namespace {

enum class Op { Blank, Text, Int, Fixed, Expo, Alpha, Scale, Slash, Group };

// One item of a parsed layout; a group holds its items.
struct Item {
  Op op = Op::Blank;
  int count = 1;  // repeat count (Blank: number of blanks; Scale: the factor)
  int w = 0;
  int d = 0;
  std::string text;
  std::vector<Item> items;
};

// A parsed layout and the item where format reversion restarts.
struct Layout {
  std::vector<Item> items;
  std::size_t revert = 0;
  bool revert_has_data = false;
};

// Stops on a layout that the writer cannot read: a fault of the caller.
[[noreturn]] void bad_layout(std::string_view layout, std::size_t at) {
  std::fprintf(stderr, "listing writer: bad layout at column %zu: %.*s\n", at + 1,
               static_cast<int>(layout.size()), layout.data());
  std::abort();
}

// Layout parser over one layout string.
struct Parser {
  std::string_view s;
  std::size_t i = 0;

  // Steps over blanks and tabs.
  void skip_blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  // Whether a digit stands at the position.
  bool digit() const { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }
  // An unsigned count or width.
  int number() {
    if (!digit()) bad_layout(s, i);
    int v = 0;
    while (digit()) {
      v = v * 10 + (s[i] - '0');
      if (v > 1000000) bad_layout(s, i);
      ++i;
    }
    return v;
  }
  // Width and decimals of F and E.
  void width_decimals(Item& it) {
    skip_blanks();
    it.w = number();
    skip_blanks();
    if (i >= s.size() || s[i] != '.') bad_layout(s, i);
    ++i;
    skip_blanks();
    it.d = number();
  }

  // Whether a quote before position j ends a text: only a separator (a
  // comma, slash or closing parenthesis, after any blanks) or the end of the
  // layout may follow it; otherwise the quote belongs to the text (GREEN'S).
  bool closes_text(std::size_t j) const {
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    return j >= s.size() || s[j] == ',' || s[j] == '/' || s[j] == ')';
  }

  // Items up to a closing parenthesis or the end.
  std::vector<Item> list(bool in_group) {
    std::vector<Item> out;
    for (;;) {
      while (i < s.size() && (s[i] == ',' || s[i] == ' ' || s[i] == '\t')) ++i;
      if (i >= s.size()) {
        if (in_group) bad_layout(s, i);
        return out;
      }
      if (s[i] == ')') {
        if (!in_group) bad_layout(s, i);
        ++i;
        return out;
      }
      out.push_back(item());
    }
  }

  // One item: an optional count (a signed one only before P), then the
  // descriptor, text or group.
  Item item() {
    Item it;
    bool negative = false;
    bool counted = false;
    if (s[i] == '-' || s[i] == '+') {
      negative = s[i] == '-';
      ++i;
    }
    if (digit()) {
      it.count = number();
      counted = true;
    }
    skip_blanks();
    if (i >= s.size()) bad_layout(s, i);
    if (negative && s[i] != 'P' && s[i] != 'p') bad_layout(s, i);
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ++i;
    switch (c) {
      case 'X':
        it.op = Op::Blank;
        break;
      case 'P':
        it.op = Op::Scale;
        if (!counted) bad_layout(s, i - 1);
        if (negative) it.count = -it.count;
        break;
      case '/':
        it.op = Op::Slash;
        break;
      case '\'':
      case '"': {
        if (counted) bad_layout(s, i - 1);
        it.op = Op::Text;
        for (;;) {
          if (i >= s.size()) bad_layout(s, i);
          if (s[i] == c) {
            if (i + 1 < s.size() && s[i + 1] == c) {
              it.text.push_back(c);
              i += 2;
              continue;
            }
            if (closes_text(i + 1)) {
              ++i;
              break;
            }
          }
          it.text.push_back(s[i++]);
        }
        break;
      }
      case 'I':
        it.op = Op::Int;
        skip_blanks();
        it.w = number();
        break;
      case 'F':
        it.op = Op::Fixed;
        width_decimals(it);
        break;
      case 'E':
        it.op = Op::Expo;
        width_decimals(it);
        break;
      case 'A':
        it.op = Op::Alpha;
        skip_blanks();
        it.w = digit() ? number() : 0;
        break;
      case '(':
        it.op = Op::Group;
        it.items = list(true);
        break;
      default:
        bad_layout(s, i - 1);
    }
    return it;
  }
};

// Whether the items hold a data field (I, F, E or A), groups included.
bool has_data(const std::vector<Item>& items) {
  for (const Item& it : items) {
    if (it.op == Op::Int || it.op == Op::Fixed || it.op == Op::Expo || it.op == Op::Alpha) return true;
    if (it.op == Op::Group && has_data(it.items)) return true;
  }
  return false;
}

// Parses a layout, with or without its outer parentheses.
Layout parse_layout(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  Parser p{text.substr(a, b - a)};
  Layout lay;
  lay.items = p.list(false);
  // A layout that is one unrepeated group is the layout inside its parentheses.
  if (lay.items.size() == 1 && lay.items[0].op == Op::Group && lay.items[0].count == 1 &&
      !p.s.empty() && p.s.front() == '(') {
    std::vector<Item> inner = std::move(lay.items[0].items);
    lay.items = std::move(inner);
  }
  for (std::size_t k = 0; k < lay.items.size(); ++k)
    if (lay.items[k].op == Op::Group) lay.revert = k;
  lay.revert_has_data =
      has_data(std::vector<Item>(lay.items.begin() + static_cast<std::ptrdiff_t>(lay.revert), lay.items.end()));
  return lay;
}

// Hash of layout texts that looks up a string_view without a copy.
struct SvHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

// The parsed layout of a layout string, parsed on first use; one cache per
// thread, since the matrix fill formats its kernels' warnings on its worker
// threads.
const Layout& cached_layout(std::string_view text) {
  thread_local std::unordered_map<std::string, Layout, SvHash, std::equal_to<>> cache;
  auto found = cache.find(text);
  if (found != cache.end()) return found->second;
  return cache.emplace(std::string(text), parse_layout(text)).first->second;
}

// ---------------------------------------------------------------- numbers

// Leading decimal digits of a positive finite double: the value is
// dig[0].dig[1]dig[2]... times 10^exp10. The first `exact` digits are those
// of the exact binary value, cut (not rounded) after them.
struct Digits {
  char dig[800];
  int count = 0;
  int exp10 = 0;
};

// Prints ax in scientific form with the given precision into dg.
void print_digits(double ax, int precision, Digits& dg) {
  char buf[840];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, precision);
  dg.count = 0;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') dg.dig[dg.count++] = *p;
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  dg.exp10 = e;
}

// Fills dg with at least `want` digits of ax that agree with its exact
// decimal expansion cut after them.
void exact_digits(double ax, int want, Digits& dg) {
  // ax = m * 2^-k with m odd: its exact expansion ends k places after the
  // point, so a precision of (leading exponent + k) prints it exactly.
  int bexp = 0;
  double f = std::frexp(ax, &bexp);
  long long m = static_cast<long long>(std::ldexp(f, 53));
  int k = 53 - bexp;
  while (m != 0 && (m & 1) == 0) {
    m >>= 1;
    --k;
  }
  int lead = static_cast<int>(std::floor(std::log10(ax))) + 1;  // at least the leading exponent
  int full = lead + (k > 0 ? k : 0);
  if (full < 0) full = 0;
  if (full > 780) full = 780;
  if (want < 1) want = 1;
  int guard = want - 1 + 3;  // three digits beyond the wanted ones
  if (full <= guard) {
    print_digits(ax, full, dg);
    return;
  }
  print_digits(ax, guard, dg);
  // Digits after the wanted ones that are all zero may come from a carry of
  // the rounding at the last printed place: print the exact value instead.
  for (int j = want; j < dg.count; ++j)
    if (dg.dig[j] != '0') return;
  print_digits(ax, full, dg);
}

// Rounds the digits to the first `keep` of them (an exact half rounds up, away
// from zero): out receives the kept digits and exp10 the exponent of the
// first. A carry out of the first digit gives keep + 1 digits ("100..."), one
// place higher. keep may be 0 (the result is 0 or one unit of the place above)
// or negative (the result is 0). Returns false when the result is 0.
bool round_digits(const Digits& dg, int keep, std::string& out, int& exp10) {
  out.clear();
  exp10 = dg.exp10;
  if (keep < 0) return false;
  auto at = [&](int j) { return j < dg.count ? dg.dig[j] : '0'; };
  for (int j = 0; j < keep; ++j) out.push_back(at(j));
  if (at(keep) >= '5') {
    int j = keep - 1;
    while (j >= 0 && out[static_cast<std::size_t>(j)] == '9') out[static_cast<std::size_t>(j--)] = '0';
    if (j >= 0) {
      ++out[static_cast<std::size_t>(j)];
    } else {
      // Carry out of the first digit: one more digit, one place higher.
      out.insert(out.begin(), '1');
      ++exp10;
    }
  }
  for (char c : out)
    if (c != '0') return true;
  return false;
}

// Fills w columns with asterisks.
void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// Right-aligns text in w columns, or fills them with asterisks.
void right(std::string& out, int w, std::string_view text) {
  if (static_cast<int>(text.size()) > w) return stars(out, w);
  out.append(static_cast<std::size_t>(w) - text.size(), ' ');
  out.append(text);
}

// Writes NaN and infinities; returns false for a finite value.
bool non_finite(std::string& out, int w, double x) {
  if (std::isnan(x)) {
    right(out, w, "NaN");
    return true;
  }
  if (std::isinf(x)) {
    right(out, w, x < 0 ? "-Inf" : "Inf");
    return true;
  }
  return false;
}

// Iw: an integer right-aligned in w columns.
void field_int(std::string& out, int w, long long v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  right(out, w, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Fw.d under scale k: x times 10^k rounded to d decimals.
void field_fixed(std::string& out, int w, int d, int k, double x) {
  if (non_finite(out, w, x)) return;
  bool minus = x < 0;
  double ax = std::fabs(x);
  std::string digits;
  int lead = 0;
  bool nonzero = false;
  if (ax != 0) {
    // A value whose integer part alone is wider than the field needs no digits.
    int est = static_cast<int>(std::floor(std::log10(ax))) + k;
    if (est > w + 1) return stars(out, w);
    Digits dg;
    int want = est + 1 + d + 2;
    exact_digits(ax, want, dg);
    int keep = dg.exp10 + k + 1 + d;
    if (keep + 1 > want) exact_digits(ax, keep + 1, dg);
    dg.exp10 += k;
    nonzero = round_digits(dg, dg.exp10 + 1 + d, digits, lead);
  }
  std::string text;
  if (minus) text.push_back('-');
  bool zero_int = true;
  if (nonzero && lead >= 0) {
    // Integer digits are those of places lead..0.
    for (int p = lead; p >= 0; --p) {
      int j = lead - p;
      text.push_back(j < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(j)] : '0');
    }
    zero_int = false;
  }
  std::size_t zero_at = text.size();
  if (zero_int) text.push_back('0');
  text.push_back('.');
  for (int p = -1; p >= -d; --p) {
    int j = lead - p;
    bool in = nonzero && j >= 0 && j < static_cast<int>(digits.size());
    text.push_back(in ? digits[static_cast<std::size_t>(j)] : '0');
  }
  if (static_cast<int>(text.size()) > w && zero_int) text.erase(zero_at, 1);
  right(out, w, text);
}

// Ew.d under scale k: exponent form with d digits after the point.
void field_expo(std::string& out, int w, int d, int k, double x) {
  if (non_finite(out, w, x)) return;
  int sig = k > 0 ? d + 1 : d + k;  // significant digits written
  if (sig <= 0 || k > d + 1) return stars(out, w);
  bool minus = x < 0;
  double ax = std::fabs(x);
  std::string digits;
  int q = 0;  // value = 0.digits times 10^q
  if (ax != 0) {
    Digits dg;
    exact_digits(ax, sig + 1, dg);
    int lead = 0;
    round_digits(dg, sig, digits, lead);
    digits.resize(static_cast<std::size_t>(sig));
    q = lead + 1;
  } else {
    digits.assign(static_cast<std::size_t>(sig), '0');
    q = k;  // zero shows the exponent 0
  }
  int e = q - k;
  std::string text;
  if (minus) text.push_back('-');
  std::size_t zero_at = std::string::npos;
  if (k > 0 && ax == 0) {
    text += "0.";  // one zero before the point, whatever the scale
    text.append(digits, static_cast<std::size_t>(k));
  } else if (k > 0) {
    text.append(digits, 0, static_cast<std::size_t>(k));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(k));
  } else {
    zero_at = text.size();
    text += "0.";
    text.append(static_cast<std::size_t>(-k), '0');
    text += digits;
  }
  int ae = e < 0 ? -e : e;
  if (ae > 999) return stars(out, w);
  if (ae <= 99) text.push_back('E');
  text.push_back(e < 0 ? '-' : '+');
  if (ae > 99) text.push_back(static_cast<char>('0' + ae / 100));
  text.push_back(static_cast<char>('0' + ae / 10 % 10));
  text.push_back(static_cast<char>('0' + ae % 10));
  if (static_cast<int>(text.size()) > w && zero_at != std::string::npos) text.erase(zero_at, 1);
  right(out, w, text);
}

// Aw: a text in w columns (the whole text for a bare A).
void field_alpha(std::string& out, int w, std::string_view t) {
  if (w == 0) {
    out.append(t);
  } else if (static_cast<int>(t.size()) >= w) {
    out.append(t.substr(0, static_cast<std::size_t>(w)));
  } else {
    out.append(static_cast<std::size_t>(w) - t.size(), ' ');
    out.append(t);
  }
}

// ----------------------------------------------------------------- writer

// The state of one write: values, output text, line position, scale factor.
struct Writer {
  std::span<const LValue> values;
  std::size_t next = 0;
  std::string& out;
  std::size_t pending = 0;  // blanks of nX not yet written
  int scale = 0;
  bool stopped = false;

  // Starts a field or text: writes the blanks that nX left pending.
  void begin() {
    if (pending) out.append(pending, ' ');
    pending = 0;
  }
  // Ends the present line.
  void end_line() {
    pending = 0;
    out += "\r\n";
  }

  // Writes the next value under a data field.
  void data(const Item& it) {
    const LValue& v = values[next++];
    begin();
    switch (it.op) {
      case Op::Int:
        if (v.kind == LValue::Kind::Int)
          field_int(out, it.w, v.i);
        else
          stars(out, it.w);
        break;
      case Op::Fixed:
      case Op::Expo: {
        if (v.kind == LValue::Kind::Text) return stars(out, it.w);
        double x = v.kind == LValue::Kind::Int ? static_cast<double>(v.i) : v.r;
        if (it.op == Op::Fixed)
          field_fixed(out, it.w, it.d, scale, x);
        else
          field_expo(out, it.w, it.d, scale, x);
        break;
      }
      default:
        if (v.kind == LValue::Kind::Text)
          field_alpha(out, it.w, v.t);
        else
          stars(out, it.w == 0 ? 1 : it.w);
        break;
    }
  }

  // Writes the items from `from` on; sets `stopped` at a field without value.
  void run(const std::vector<Item>& items, std::size_t from = 0) {
    for (std::size_t n = from; n < items.size() && !stopped; ++n) {
      const Item& it = items[n];
      switch (it.op) {
        case Op::Blank:
          pending += static_cast<std::size_t>(it.count);
          break;
        case Op::Text:
          begin();
          out += it.text;
          break;
        case Op::Scale:
          scale = it.count;
          break;
        case Op::Slash:
          for (int r = 0; r < it.count; ++r) end_line();
          break;
        case Op::Group:
          for (int r = 0; r < it.count && !stopped; ++r) run(it.items);
          break;
        default:
          for (int r = 0; r < it.count; ++r) {
            if (next >= values.size()) {
              stopped = true;
              return;
            }
            data(it);
          }
      }
    }
  }
};

// Appends the lines of a layout with its values to out.
void format_into(std::string& out, std::string_view layout, std::span<const LValue> values) {
  const Layout& lay = cached_layout(layout);
  Writer wr{values, 0, out};
  wr.run(lay.items);
  while (!wr.stopped && wr.next < values.size() && lay.revert_has_data) {
    wr.end_line();
    wr.run(lay.items, lay.revert);
  }
  wr.end_line();
}

}  // namespace

std::string format_layout(std::string_view layout, std::span<const LValue> values) {
  std::string out;
  format_into(out, layout, values);
  return out;
}

void wlist(int unit, std::string_view layout, std::span<const LValue> values) {
  static std::string buffer;
  buffer.clear();
  format_into(buffer, layout, values);
  unit_write(unit, buffer);
}
