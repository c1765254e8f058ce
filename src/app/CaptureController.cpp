/*
 * Carries a capture from the key press to its feedback. A press passes the gate, CaptureService
 * works with a copy of the settings, and a continuation handles the result: callback, permission,
 * library or clipboard, sound and toast. The overlay and the display choice write into
 * SettingsController, where the next press reads them. `m_displays` is a snapshot that
 * refreshDisplays renews.
 */
#include "CaptureController.h"

#include "ImageWriter.h"
#include "ViewRules.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace glintfold {

// The controllers and `desktop` are held by reference and must outlive this object; AppModel
// declares m_capture last, so it is destroyed first.
CaptureController::CaptureController(SettingsController& settings, LibraryController& library,
                                     PermissionController& permission, ScreenCapturing& capturer,
                                     const DesktopServices& desktop, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_library(library)
    , m_permission(permission)
    , m_desktop(desktop)
    , m_service(capturer)
    , m_displays(DisplayInfo::current(desktop.displays)) {}

bool CaptureController::passesGate() {
    if (m_desktop.regionSelector.isSelecting())
        return false;
    // Not a pure check: the press is spent on opening the overlay, and drawing the region takes no
    // capture, so the user presses again.
    if (settings().mode == CaptureMode::region && !settings().region) {
        beginRegionSelection();
        return false;
    }
    return true;
}

bool CaptureController::captureNow(CaptureDone done) {
    if (!passesGate())
        return false;
    // The press's settings go with it: a change while it runs is for the next press.
    const AppSettings copy = settings();
    // `this` as context brings the continuation back to this object's thread, where the library
    // and the desktop services are used.
    m_service.capture(copy).then(this, [this, copy, done](const CaptureService::FileResult& result) {
        // `done` runs before the library is told of the file, so a callback must not expect to
        // find it in items() yet.
        if (done)
            done(result);
        if (!result.ok())
            return failed(result.error());
        const QString& path = result.value();
        m_permission.refresh();
        // Added before the toast is worded, because its text takes the library's count.
        m_library.added(path);
        Q_EMIT captured();
        using Copy = ViewRules::AlsoCopied;
        // The copying itself happens in this expression, and only with the setting on; the three
        // outcomes let the toast tell "not asked for" from "failed".
        const Copy copied =
            !copy.copyToClipboardOnCapture ? Copy::no : (copyImageFile(path) ? Copy::copied : Copy::failed);
        if (copy.playSound)
            m_desktop.sound.play();
        // A copy that failed is said whatever the preview setting: the user would paste something else.
        if (copy.showPreviewAfterCapture || copied == Copy::failed) {
            const auto text = ViewRules::capturedToast(QFileInfo(path).fileName(), m_library.items().size(),
                                                       copied, m_desktop.clipboard.lastError());
            m_desktop.toast.show(text.title, text.subtitle, QImage(path), copied == Copy::failed);
        }
    });
    return true;
}

bool CaptureController::captureToClipboard(CaptureDone done) {
    if (!passesGate())
        return false;
    const AppSettings copy = settings();
    m_service.captureImage(copy).then(this, [this, copy, done](const CaptureOutcome& result) {
        const auto fail = [&](const CaptureError& error) {
            if (done)
                done(error);
            failed(error);
        };
        if (!result.ok())
            return fail(result.error());
        const CapturedImage& captured = result.value();
        // The third argument follows the scale: 72 at scale 1, 144 at scale 2.
        const auto png = ImageWriter::encode(captured.image, ImageFormat::png, captured.scale * 72, 0.9);
        if (!png.ok())
            return fail(CaptureError::captureFailed(u"이미지를 인코딩하지 못했습니다."_s));
        // This branch does not go through `failed`: the picture was taken and only the copy went
        // wrong, so needsLibrary is not emitted.
        if (!m_desktop.clipboard.setPng(png.value())) {
            // Said whatever the preview setting: otherwise the user pastes something else unknowing.
            const QString why = m_desktop.clipboard.lastError();
            if (done)
                done(CaptureError::copyFailed(why));
            const auto text = ViewRules::copyFailedToast(why);
            m_desktop.toast.show(text.title, text.subtitle, QImage(), true);
            return;
        }
        if (done)
            done(QString());
        m_permission.refresh();
        // `this->` is needed because the local `captured` hides the signal of that name.
        Q_EMIT this->captured();
        if (copy.playSound)
            m_desktop.sound.play();
        if (copy.showPreviewAfterCapture) {
            // A scale of zero or below counts as 1, which keeps the division valid. At scale 2 an
            // image 2880 pixels wide is announced as 1440.
            const double scale = captured.scale > 0 ? captured.scale : 1.0;
            QImage shown = captured.image;
            shown.setDevicePixelRatio(scale);
            const auto text =
                ViewRules::copiedToast(captured.image.width() / scale, captured.image.height() / scale);
            m_desktop.toast.show(text.title, text.subtitle, shown, false);
        }
    });
    return true;
}

// Puts a stored capture on the clipboard as PNG. A .png file goes over byte for byte, whatever the
// case of its suffix; other formats are decoded and encoded again. False when reading, decoding,
// encoding or the clipboard fails.
bool CaptureController::copyImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (QFileInfo(path).suffix().toLower() != u"png"_s) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return false;
        const auto png = ImageWriter::encode(image, ImageFormat::png, 72, 0.9);
        if (!png.ok())
            return false;
        bytes = png.value();
    }
    return m_desktop.clipboard.setPng(bytes);
}

void CaptureController::failed(const CaptureError& error) {
    // Refreshed first, so that whoever hears needsLibrary finds the current permission state.
    m_permission.refresh();
    const auto text = ViewRules::captureFailedToast(error.errorDescription());
    m_desktop.toast.show(text.title, text.subtitle, QImage(), true);
    if (error.kind() == CaptureError::Kind::permissionDenied)
        Q_EMIT needsLibrary();
}

void CaptureController::beginRegionSelection() {
    if (m_desktop.regionSelector.isSelecting())
        return;
    // Emitted before the overlay opens, so that our windows have stepped aside by then.
    Q_EMIT regionSelectionActiveChanged(true);
    // The selector may answer after this object is gone; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<CaptureController> self(this);
    m_desktop.regionSelector.begin(settings().region, [self](std::optional<CaptureRegion> region) {
        if (!self)
            return;
        // Comes before the check for a region, so a cancelled selection also brings the windows
        // back; region and mode then stay as they were.
        Q_EMIT self->regionSelectionActiveChanged(false);
        if (!region)
            return;
        // The region first, then the mode: when the mode changes a region is already set, so the
        // settings reaction does not open the overlay again.
        self->m_settings.edit([&](AppSettings& s) { s.region = region; });
        self->m_settings.edit([](AppSettings& s) { s.mode = CaptureMode::region; });
        const auto text =
            ViewRules::regionSetToast(region->rect.width(), region->rect.height(), self->settings().hotkey);
        self->m_desktop.toast.show(text.title, text.subtitle, QImage(), false);
    });
}

void CaptureController::useFullScreen(const std::optional<QString>& display) {
    // Mode and display change in one edit, so listeners never see the new mode with the old
    // display.
    m_settings.edit([&](AppSettings& s) {
        s.mode = CaptureMode::fullScreen;
        s.fullScreenDisplay = display;
    });
}

void CaptureController::refreshDisplays() {
    const QList<DisplayInfo> current = DisplayInfo::current(m_desktop.displays);
    // An unchanged list emits nothing, so refreshing often does not disturb the views.
    if (current == m_displays)
        return;
    m_displays = current;
    Q_EMIT displaysChanged();
}

// Empty both when no display is chosen and when the chosen one is not in the last snapshot;
// isFullScreenDisplayMissing tells the two apart.
std::optional<DisplayInfo> CaptureController::fullScreenDisplay() const {
    if (!settings().fullScreenDisplay)
        return std::nullopt;
    for (const DisplayInfo& d : m_displays)
        if (d.uuid == *settings().fullScreenDisplay)
            return d;
    return std::nullopt;
}

// Unlike useFullScreen, leaves the capture mode as it is.
void CaptureController::setFullScreenDisplaySelection(const std::optional<QString>& uuid) {
    m_settings.edit([&](AppSettings& s) { s.fullScreenDisplay = uuid; });
}

bool CaptureController::isFullScreenDisplayMissing() const {
    return settings().fullScreenDisplay && !fullScreenDisplay();
}

} // namespace glintfold
