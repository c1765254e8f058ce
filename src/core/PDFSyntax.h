#pragma once

#include <charconv>
#include <string>

namespace glintfold {

// A real number as PDF content writes it: at most six decimals, no trailing zeros, never "-0".
// (std::to_chars: a searchable page writes four numbers per word, and printf's locale-aware
// formatting was a tenth of the export's time.)
inline std::string pdfNumber(double v) {
    char text[400]; // the longest fixed form of a double, with six decimals
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    std::string s = error == std::errc() ? std::string(text, end) : std::string("0");
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

} // namespace glintfold
