#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <vector>

namespace glintfold::bench {

// Median wall time in milliseconds of `runs` calls.
template<typename F> double medianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The 3840×2160 desktop picture made by the shared fixture script (cached in the temporary folder),
// or a null image when the script or its tools are missing.
[[nodiscard]] QImage desktopFixture();
// A second kind of screen: a code editor full of coloured monospaced text, 3840×2160.
[[nodiscard]] QImage editorScreen();

// Peak resident memory of this process so far, in MiB.
[[nodiscard]] double peakResidentMiB();

} // namespace glintfold::bench
