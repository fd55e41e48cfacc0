// The card reader: free-field parsing of program-control and geometry cards,
// with the card-error stop.
#include "model/card_reader.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "listing.h"
#include "units.h"

namespace {

constexpr int card_columns = 80;  // a card is read as 80 columns

// The last line read, upper-cased and padded to 80 columns.
std::string card_line;

// Writes the card error's first lines, the card text, and stops.
[[noreturn]] void card_error(std::string_view layout, std::initializer_list<LValue> values) {
  wlist(3, layout, values);
  wlist(3, "(' ***** TEXT -->  ',A80)", {card_line});
  console_line("CARD ERROR");
  error_stop();
}

// Integer value of a field (sign and digits, at most one trailing point);
// false when the text is no integer.
bool field_integer(std::string text, int& value) {
  std::size_t point = text.find('.');
  if (point != std::string::npos) {
    if (point + 1 != text.size()) return false;
    text.pop_back();
  }
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  if (k == text.size()) return false;
  for (std::size_t j = k; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Real value of a field: sign, digits with a point, optional exponent after E
// or D. A field without a point gets one before its first E, or at its end.
// False also for a value too large to be held (not finite).
bool field_real(std::string text, double& value) {
  if (text.find('.') == std::string::npos) {
    std::size_t e = text.find('E');
    if (e == std::string::npos)
      text.push_back('.');
    else
      text.insert(e, 1, '.');
  }
  std::size_t k = 0, n = text.size();
  if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
  int digits = 0;
  while (k < n && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  if (k < n && text[k] == '.') ++k;
  while (k < n && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  if (digits == 0) return false;
  if (k < n && (text[k] == 'E' || text[k] == 'D')) {
    text[k] = 'E';
    ++k;
    if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
    int exp_digits = 0;
    while (k < n && text[k] >= '0' && text[k] <= '9') ++k, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (k != n) return false;
  value = std::strtod(text.c_str(), nullptr);
  // A value beyond the range of a real (1E999) is not a number the engine
  // can compute with.
  return std::isfinite(value);
}

// Strips the tabs that surround a field's text.
std::string trim_tabs(std::string_view text) {
  std::size_t a = text.find_first_not_of('\t');
  if (a == std::string_view::npos) return {};
  std::size_t b = text.find_last_not_of('\t');
  return std::string(text.substr(a, b - a + 1));
}

}  // namespace

void upcase(std::string_view text_in, std::string& text_out, int& length_out, int n) {
  std::string copy(text_in.substr(0, static_cast<std::size_t>(n)));
  for (char& c : copy) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 96) c = static_cast<char>(b - 32);
  }
  text_out = copy;
  length_out = n;
}

void parsit(int unit, int int_count, int real_count, std::string& code, int* ints,
            double* reals, int& status) {
  std::string raw;
  status = unit_read_line(unit, raw, card_columns) ? 0 : -1;
  raw.resize(card_columns, ' ');
  int length = 0;
  upcase(raw, card_line, length, card_columns);
  code = card_line.substr(0, 2);
  for (int k = 0; k < int_count; ++k) ints[k] = 0;
  for (int k = 0; k < real_count; ++k) reals[k] = 0.0;

  // Field boundaries in columns 3 to 80 (0-based 2 to 79).
  std::vector<std::string_view> fields;
  const std::string_view line(card_line);
  int open_at = -1;
  for (int col = 2; col < card_columns; ++col) {
    char c = line[static_cast<std::size_t>(col)];
    if (c == '!') break;
    if (c == ' ' || c == ',') {
      if (open_at >= 0) fields.push_back(line.substr(open_at, col - open_at));
      open_at = -1;
    } else if (open_at < 0) {
      open_at = col;
    }
  }
  if (open_at >= 0) {
    std::size_t end = line.find('!', static_cast<std::size_t>(open_at));
    if (end == std::string_view::npos) end = card_columns;
    fields.push_back(line.substr(open_at, end - open_at));
  }
  if (fields.empty()) return;
  const int field_count = static_cast<int>(fields.size());
  if (field_count > int_count + real_count)
    card_error("(/,/,' ***** CARD ERROR - TOO MANY FIELDS IN RECORD')", {});

  for (int k = 0; k < field_count; ++k) {
    std::string text = trim_tabs(fields[static_cast<std::size_t>(k)]);
    if (k < int_count) {
      if (!field_integer(text, ints[k]))
        card_error("(/,/,' ***** CARD ERROR - INVALID NUMBER AT INTEGER',' POSITION ',I1)",
                   {k + 1});
    } else {
      int position = k - int_count;
      if (!field_real(text, reals[position]))
        card_error("(/,/,' ***** CARD ERROR - INVALID NUMBER AT REAL',' POSITION ',I1)",
                   {position + 1});
    }
  }
}

void readmn(int unit, std::string& code, int& i1, int& i2, int& i3, int& i4, double& f1,
            double& f2, double& f3, double& f4, double& f5, double& f6) {
  int ints[4];
  double reals[6];
  int status = 0;
  parsit(unit, 4, 6, code, ints, reals, status);
  if (status < 0) code = "EN";
  i1 = ints[0], i2 = ints[1], i3 = ints[2], i4 = ints[3];
  f1 = reals[0], f2 = reals[1], f3 = reals[2], f4 = reals[3], f5 = reals[4], f6 = reals[5];
}

void readgm(int unit, std::string& code, int& i1, int& i2, double& f1, double& f2, double& f3,
            double& f4, double& f5, double& f6, double& f7) {
  int ints[2];
  double reals[7];
  int status = 0;
  parsit(unit, 2, 7, code, ints, reals, status);
  if (status < 0) code = "GE";
  i1 = ints[0], i2 = ints[1];
  f1 = reals[0], f2 = reals[1], f3 = reals[2], f4 = reals[3], f5 = reals[4], f6 = reals[5];
  f7 = reals[6];
}
