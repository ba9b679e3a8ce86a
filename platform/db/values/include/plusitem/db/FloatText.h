#pragma once

#include <optional>
#include <string>

namespace plusitem::db {

// The text form of a floating point field: general format with at most 15 significant digits,
// independent of the C locale.
class FloatText {
  public:
    static constexpr int Precision = 15;

    // Fixed notation while the integer part has at most 15 digits and the magnitude is at least
    // 0.00001, scientific ("1.5E20", "1E-5") otherwise; no trailing zeros; 0 is "0".
    static std::string format(double value, char decimalSeparator);
    // A decimal number: blanks around it, an optional sign, digits with at most one decimal
    // separator (at least one digit), an optional exponent ("E" or "e", optional sign, digits).
    // Anything else, or a value out of the range of a double, gives no value.
    static std::optional<double> parse(const std::string& text, char decimalSeparator);
};

}  // namespace plusitem::db
