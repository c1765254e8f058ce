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

// The pointer in the displays' global space (origin at the primary's bottom-left, y upward).
[[nodiscard]] QPointF globalPoint(QPoint rootPoint, const QRect& primary);

// The displays for the model, and a signal when RandR reports a configuration change.
class X11DisplaySource final : public QObject, public DisplaySource {
    Q_OBJECT
public:
    explicit X11DisplaySource(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);
    [[nodiscard]] QList<ScreenDescription> screens() const override;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<XcbConnection> m_connection;
    std::uint8_t m_randrEventBase = 0;
};

} // namespace glintfold::x11
