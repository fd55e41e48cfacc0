// The first rounding stage shared by the decimal text and the number masks:
// a finite real as an 18-digit decimal mantissa (nearest, ties to even).
#pragma once

#include "numbers/numbers.h"

// |x| = 0.d[0]d[1]...d[17] * 10^(exp10 + 1), i.e. d[0] is the digit of the
// power 10^exp10; d[0] is 1..9 unless the value is zero (then all digits 0
// and exp10 = 0). Digits are numbers 0..9, not characters.
struct Decimal18 {
  int digit[18];
  int exp10;
  bool negative;  // sign bit of x (also set for a negative zero)
};

// The 18-digit decimal mantissa of a finite x, exactly rounded.
Decimal18 ToDecimal18(Real x);

// Rounds the digits d[0..count-1] (count <= 18) of a to the first keep digits
// by the whole tail: above one half up, below down, exactly one half to an
// even last digit; a carry out of the first digit raises exp10. keep = 0
// rounds to the place of the first digit (the result is 0 or one unit
// there, the unit written as digit 1 with exp10 raised by one). Digits after
// position keep are cleared.
void RoundDigitsByTail(Decimal18& a, int keep);
