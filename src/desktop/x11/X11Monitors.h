#pragma once

#include "DesktopServices.h"
#include "XcbConnection.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>

namespace glintfold::x11 {

// One RandR 1.5 monitor.
struct Monitor {
    std::uint32_t id = 0; // the first output's XID, or the monitor's name atom when it has no output
    QString uuid;         // persistent: from the EDID, else from the output or monitor name
    QString name;         // the EDID's monitor name, else the output or monitor name
    QRect rect;           // in root-window pixels, y downward
    bool primary = false;
};

// The active monitors, the primary first; the whole screen as one monitor when RandR has none.
[[nodiscard]] QList<Monitor> monitors(const XcbConnection& connection);

// The pixels per point of the X screen as Qt scales it: QT_SCALE_FACTOR times Xft.dpi / 96 (unless
// QT_ENABLE_HIGHDPI_SCALING=0). X11 has one scale for all its monitors. For processes not on Qt's
// xcb platform (the command line), which must agree with the running program.
[[nodiscard]] double qtScale(const XcbConnection& connection);

// A rectangle of X pixels in Qt's scaled coordinates (points).
[[nodiscard]] QRect toPoints(const QRect& pixels, double scale);

// The displays for the model, frames in points, and a signal when RandR reports a configuration
// change.
class X11DisplaySource final : public QObject, public DisplaySource {
    Q_OBJECT
public:
    X11DisplaySource(std::shared_ptr<XcbConnection> connection, double scale, QObject* parent = nullptr);
    [[nodiscard]] QList<ScreenDescription> screens() const override;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<XcbConnection> m_connection;
    double m_scale;
    std::uint8_t m_randrEventBase = 0;
};

} // namespace glintfold::x11
