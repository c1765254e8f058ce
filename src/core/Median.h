#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace glintfold {

// The middle value of some measurements (the upper one of an even count): what most of them are,
// whatever a few stray ones say. Nothing measured is a T{}.
template<typename T> [[nodiscard]] T medianOf(std::vector<T> values) {
    if (values.empty())
        return T{};
    std::ranges::nth_element(values, values.begin() + std::ptrdiff_t(values.size() / 2));
    return values[values.size() / 2];
}

} // namespace glintfold
