#pragma once

#include "XcbConnection.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <optional>

namespace glintfold::x11 {

// Reads pixels of the root window: through MIT-SHM when the server offers it (the server writes
// straight into shared memory, which the image then wraps without a copy), else with a plain GetImage.
// The pointer is never part of the picture. Safe to use from any thread.
class X11ScreenGrabber {
public:
    explicit X11ScreenGrabber(std::shared_ptr<XcbConnection> connection);

    // Format_RGB32 pixels of the rectangle (root coordinates), or a null image with the reason.
    [[nodiscard]] QImage grab(const QRect& rect, QString* error = nullptr) const;
    [[nodiscard]] QImage grabPlain(const QRect& rect, QString* error = nullptr) const;
    [[nodiscard]] bool hasSharedMemory() const { return m_shm; }

private:
    [[nodiscard]] QImage grabShared(const QRect& rect, QString* error) const;

    std::shared_ptr<XcbConnection> m_connection;
    bool m_shm = false;
};

} // namespace glintfold::x11
