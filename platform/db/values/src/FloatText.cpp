/*
 * Turns doubles into text and back with a caller-chosen decimal separator. format rounds to
 * Precision significant digits through to_chars and keeps the bare digits and the exponent. It
 * then writes plain notation or a mantissa with E and the exponent; zero, NaN and the infinities
 * get fixed words. parse trims spaces, checks the same shape character by character and rebuilds
 * it for from_chars, giving nothing on any mismatch.
 */
#include "plusitem/db/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plusitem::db {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string FloatText::format(double value, char decimalSeparator) {
    // Also true for -0.0, so negative zero prints as plain 0.
    if (value == 0) {
        return "0";
    }
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    // Rounded to 15 significant digits first: d.dddddddddddddde[+-]x.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, Precision - 1);
    const std::string s(buffer, result.ptr);
    const std::size_t e = s.find('e');
    std::string digits;
    // Keeps only the digits, dropping the sign and the point: -1.25e+02 gives 125.
    for (std::size_t i = 0; i < e; ++i) {
        if (isDigit(s[i])) {
            digits += s[i];
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int exponent = std::atoi(s.c_str() + e + 1);
    const std::string sign = value < 0 ? "-" : "";

    // Very large or very small magnitudes use E notation: 1.5e-06 becomes 1.5E-6.
    if (exponent >= Precision || exponent < -5) {
        std::string text = sign + digits.substr(0, 1);
        if (digits.size() > 1) {
            text += decimalSeparator + digits.substr(1);
        }
        return text + "E" + std::to_string(exponent);
    }
    std::string text = sign;
    // Example 0.00125: exponent -3 and digits 125 give 0, the separator, two zeros, then 125.
    if (exponent < 0) {
        text += "0";
        text += decimalSeparator;
        text += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return text;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Example 1200: digits 12 and exponent 3 mean four integer digits, so it is padded to 1200.
    if (digits.size() <= integerDigits) {
        return text + digits + std::string(integerDigits - digits.size(), '0');
    }
    // Example 12.5: digits 125 and exponent 1 split as 12, the separator, then 5.
    return text + digits.substr(0, integerDigits) + decimalSeparator + digits.substr(integerDigits);
}

std::optional<double> FloatText::parse(const std::string& text, char decimalSeparator) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Only spaces are trimmed; a tab or other blank is left in and fails the checks below.
    while (begin < end && text[begin] == ' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == ' ') {
        --end;
    }
    // Rebuilt in the one form from_chars reads: '.' as separator, no leading '+'.
    std::string plain;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            plain += '-';
        }
        ++i;
    }
    int mantissaDigits = 0;
    while (i < end && isDigit(text[i])) {
        plain += text[i++];
        ++mantissaDigits;
    }
    // Only the given separator is read; with ',' a '.' is left over and the text is rejected.
    if (i < end && text[i] == decimalSeparator) {
        plain += '.';
        ++i;
        while (i < end && isDigit(text[i])) {
            plain += text[i++];
            ++mantissaDigits;
        }
    }
    // A digit before or after the separator is required, so ".", "E5", "NAN" and "INF" all give
    // nothing.
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            plain += text[i++];
        }
        int exponentDigits = 0;
        while (i < end && isDigit(text[i])) {
            plain += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != end) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value out of range, such as 1E999, comes back as an error and gives nothing.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace plusitem::db
