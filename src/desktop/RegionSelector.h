#pragma once

#include "DesktopServices.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

namespace glintfold {

// The overlay on which the user drags the capture region: one per monitor, each showing its monitor
// frozen and dimmed, the region chosen before (dashed) and the live rectangle. Escape cancels; a drag
// that is too small stays up for another try. The result is in the monitor's own top-left points.
class RegionSelector final : public QObject, public RegionSelecting {
    Q_OBJECT

public:
    struct Screen {
        std::uint32_t displayID;
        QRect geometry;            // in Qt's global coordinates (points)
        QScreen* screen = nullptr; // on Wayland: the overlay fills this screen (it cannot be placed)
        QRect pixels;              // on X11: the same area in root-window pixels, for the frozen picture
    };
    using ScreenList = std::function<QList<Screen>()>;
    // The screens as they are under the overlay, for their frozen backgrounds: one picture per
    // screen, in the order given (a null one for a screen that could not be read). Asked once per
    // selection, so that a desktop read whole (through a portal) is read once for all its screens.
    using Grab = std::function<QList<QImage>(const QList<Screen>& screens)>;

    RegionSelector(ScreenList screens, Grab grab, QObject* parent = nullptr);
    ~RegionSelector() override;

    [[nodiscard]] bool isSelecting() const override { return !m_windows.isEmpty(); }
    void begin(const std::optional<CaptureRegion>& existing,
               std::function<void(std::optional<CaptureRegion>)> completion) override;

private:
    void finish(std::optional<CaptureRegion> region);

    ScreenList m_screens;
    Grab m_grab;
    QList<QPointer<QWidget>> m_windows;
    std::function<void(std::optional<CaptureRegion>)> m_completion;
};

} // namespace glintfold
