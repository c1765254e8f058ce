#pragma once

#include <cstdio>
#include <string>

namespace glintfold {

// A real number as PDF content writes it: at most six decimals, no trailing zeros, never "-0".
inline std::string pdfNumber(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

} // namespace glintfold
