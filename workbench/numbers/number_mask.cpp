// The number masks of the run report and the plot data files: numeric fields
// ("#", one ".", "^^^^" for the exponent form), text fields ("\  \"), "_"
// escapes, literal text, and the restart of the mask when values outrun it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numbers/decimal_digits.h"
#include "numbers/numbers.h"

namespace {

// One field of a mask and the literal text that follows it.
struct MaskField {
  bool is_text = false;     // text field "\ ... \"
  int width = 0;            // characters of the field (without the carets)
  int int_positions = 0;    // "#" before the point
  int dec_positions = 0;    // "#" after the point
  bool has_point = false;
  bool exponent = false;    // followed by "^^^^"
  std::string after;        // literal text up to the next field
};

// A mask split into its leading literal text and its fields.
struct ParsedMask {
  std::string before;
  std::vector<MaskField> fields;
};

// Splits a mask into literal text and fields. A "." belongs to a numeric
// field only between two "#"; "_" makes the next character literal.
ParsedMask ParseMask(std::string_view mask) {
  ParsedMask pm;
  std::string* literal = &pm.before;
  const size_t n = mask.size();
  size_t i = 0;
  while (i < n) {
    const char c = mask[i];
    if (c == '_' && i + 1 < n) {
      *literal += mask[i + 1];
      i += 2;
    } else if (c == '#') {
      MaskField f;
      while (i < n && mask[i] == '#') { ++f.int_positions; ++i; }
      if (i + 1 < n && mask[i] == '.' && mask[i + 1] == '#') {
        f.has_point = true;
        ++i;
        while (i < n && mask[i] == '#') { ++f.dec_positions; ++i; }
      }
      f.width = f.int_positions + (f.has_point ? 1 : 0) + f.dec_positions;
      if (mask.substr(i, 4) == "^^^^") { f.exponent = true; i += 4; }
      pm.fields.push_back(f);
      literal = &pm.fields.back().after;
    } else if (c == '\\') {
      size_t j = i + 1;
      while (j < n && mask[j] == ' ') ++j;
      if (j < n && mask[j] == '\\') {
        MaskField f;
        f.is_text = true;
        f.width = static_cast<int>(j - i + 1);
        pm.fields.push_back(f);
        literal = &pm.fields.back().after;
        i = j + 1;
      } else {
        *literal += c;
        ++i;
      }
    } else {
      *literal += c;
      ++i;
    }
  }
  return pm;
}

// Digit of a at the decimal place 10^place (0 outside the 18 digits).
int DigitAt(const Decimal18& a, int place) {
  const int idx = a.exp10 - place;
  return idx >= 0 && idx < 18 ? a.digit[idx] : 0;
}

// Exponent form: sign text, then the mantissa with int_digits integer digits
// and the field's decimal positions, "E", the exponent's sign and at least two
// exponent digits. A zero takes the exponent that 1 would take.
std::string ExponentText(Real v, const char* sign, int int_digits, const MaskField& f) {
  Decimal18 a = ToDecimal18(v);
  if (int_digits + f.dec_positions < 1) int_digits = 1;  // at least one digit
  const int significant = int_digits + f.dec_positions;
  if (v != 0 && significant < 18) RoundDigitsByTail(a, significant);
  const int exp10 = a.exp10 - (int_digits - 1);
  std::string text = sign;
  for (int k = 0; k < significant; ++k) {
    if (k == int_digits) text += '.';
    text += char('0' + (k < 18 ? a.digit[k] : 0));
  }
  if (f.has_point && int_digits == significant) text += '.';
  text += exp10 < 0 ? "E-" : "E+";
  const int mag = exp10 < 0 ? -exp10 : exp10;
  if (mag < 10) text += '0';
  text += std::to_string(mag);
  return text;
}

// The right-aligned text of one value in a numeric field (widened when the
// value needs more room).
std::string NumericFieldText(Real v, const MaskField& f) {
  if (std::isnan(v) || v == 0) v = 0;  // NaN and a negative zero are written as 0
  const bool neg = v < 0;
  std::string text;
  if (std::isinf(v)) {
    text = neg ? "-Inf" : "Inf";
  } else if (f.exponent) {
    text = ExponentText(v, neg ? "-" : " ", f.int_positions - 1, f);
  } else {
    Decimal18 a = ToDecimal18(v);
    // Round to the decimal positions by the whole tail of the 18 digits.
    const int keep = a.exp10 + 1 + f.dec_positions;
    bool zero = v == 0;
    if (!zero) {
      if (keep < 0) {
        zero = true;  // below a tenth of the last place
      } else {
        RoundDigitsByTail(a, keep);
        zero = true;
        for (int d : a.digit) if (d != 0) zero = false;
      }
    }
    const int int_digits = zero ? 0 : std::max(0, a.exp10 + 1);
    if (int_digits + f.dec_positions > 19) {
      text = ExponentText(v, neg ? "-" : "", f.int_positions - (neg ? 1 : 0), f);
    } else {
      if (neg) text += '-';
      for (int place = int_digits - 1; place >= 0; --place)
        text += char('0' + (zero ? 0 : DigitAt(a, place)));
      if (int_digits == 0 && (f.int_positions - (neg ? 1 : 0) >= 1 || !f.has_point))
        text += '0';
      if (f.has_point) {
        text += '.';
        for (int place = -1; place >= -f.dec_positions; --place)
          text += char('0' + (zero ? 0 : DigitAt(a, place)));
      }
    }
  }
  // An exponent field spans its carets too.
  const int span = f.width + (f.exponent ? 4 : 0);
  if (static_cast<int>(text.size()) < span)
    text.insert(0, static_cast<size_t>(span) - text.size(), ' ');
  return text;
}

// The text of one value in a text field: left-aligned, cut or filled.
std::string TextFieldText(const MaskValue& value, const MaskField& f) {
  std::string text = value.is_text ? std::string(value.text) : DecimalText(value.number);
  text.resize(static_cast<size_t>(f.width), ' ');
  return text;
}

// The values written under the mask, field after field; when the values
// outrun the fields the mask starts again with its leading literal text. A
// number in a text field is written as its decimal text, a text in a
// numeric field as the number read from it. A mask without fields is
// written once as its literal text.
template <class List>
std::string MaskList(std::string_view mask, const List& values) {
  const ParsedMask pm = ParseMask(mask);
  if (pm.fields.empty()) return pm.before;
  std::string out;
  size_t k = 0;
  for (const MaskValue& value : values) {
    if (k == 0) out += pm.before;
    const MaskField& f = pm.fields[k];
    if (f.is_text)
      out += TextFieldText(value, f);
    else
      out += NumericFieldText(value.is_text ? ReadNumber(value.text) : value.number, f);
    out += f.after;
    k = (k + 1) % pm.fields.size();
  }
  return out;
}

}  // namespace

// The values of a braced list written under the mask.
std::string ApplyMask(std::string_view mask, std::initializer_list<MaskValue> values) {
  return MaskList(mask, values);
}

// The values of a run-time list written under the mask.
std::string ApplyMask(std::string_view mask, const std::vector<MaskValue>& values) {
  return MaskList(mask, values);
}
