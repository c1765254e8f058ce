/*
 * Works out where captures are saved, makes a usable copy of a settings record, and tells which
 * fields differ between two records. The folder rules share one joining helper, so a trailing
 * slash on a stored folder never doubles. Repairs are made on a copy and their order matters: the
 * hotkey collision check needs both keys to be valid already.
 */
#include "AppSettings.h"

#include "CaptureFolders.h"
#include "CaptureNaming.h"
#include "RegionGeometry.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// Joins a directory and one component without doubling a trailing slash, and returns a plain path
// without trailing slash.
QString joinedPath(const QString& directory, const QString& component) {
    QString base = directory;
    // Stopping at one character keeps the root: "/home/a//" with "b" gives "/home/a/b", while "/"
    // with "b" gives "/b".
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (base == u"/"_s)
        return base + component;
    return base + u'/' + component;
}

} // namespace

QString fileExtension(ImageFormat format) {
    return format == ImageFormat::jpeg ? u"jpg"_s : u"png"_s;
}

QString AppSettings::captureDirectoryPath() const {
    // Without a subfolder the stored path comes back as it is, trailing slashes included.
    if (!subfolder)
        return saveDirectoryPath;
    return joinedPath(saveDirectoryPath, *subfolder);
}

QString AppSettings::defaultSaveDirectoryPath(const std::optional<QString>& picturesFolder,
                                              const QString& homeFolder) {
    const QString pictures = picturesFolder && !picturesFolder->isEmpty()
                                 ? *picturesFolder
                                 : joinedPath(homeFolder, u"Pictures"_s);
    return joinedPath(pictures, u"Glintfold"_s);
}

QString AppSettings::defaultSaveDirectoryPath() {
    // QStandardPaths follows xdg-user-dirs (XDG_PICTURES_DIR) and answers an empty string when it
    // knows no such folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return defaultSaveDirectoryPath(pictures.isEmpty() ? std::nullopt : std::optional(pictures),
                                    QDir::homePath());
}

AppSettings AppSettings::normalized() const {
    AppSettings s = *this;

    if (s.saveDirectoryPath.trimmed().isEmpty())
        s.saveDirectoryPath = defaultSaveDirectoryPath();

    if (s.subfolder)
        s.subfolder = CaptureFolders::sanitizedName(*s.subfolder);

    s.filenamePrefix = CaptureNaming::sanitizedPrefix(s.filenamePrefix);

    if (!s.hotkey.isValid())
        s.hotkey = Hotkey::defaultHotkey();
    if (!s.clipboardHotkey.isValid())
        s.clipboardHotkey = Hotkey::clipboardDefault();

    // Drops the display along with the rectangle but leaves the mode alone, so region mode can be
    // left with no region.
    if (s.region && !RegionGeometry::isSelectable(s.region->rect))
        s.region.reset();

    // Runs after the validity repairs, which can themselves cause a collision: an invalid capture
    // key becomes its default, which the clipboard key may already hold. The capture key stays and
    // the clipboard key moves, to the capture default only when the capture key occupies the
    // clipboard default.
    if (s.hotkey == s.clipboardHotkey) {
        s.clipboardHotkey =
            s.hotkey == Hotkey::clipboardDefault() ? Hotkey::defaultHotkey() : Hotkey::clipboardDefault();
    }
    return s;
}

SettingsFields changedFields(const AppSettings& a, const AppSettings& b) {
    using F = SettingsField;
    SettingsFields changed;
    const auto note = [&changed](bool differs, F field) {
        if (differs)
            changed |= field;
    };
    // The defaulted operator== picks up a new member by itself, but this list does not: it needs a
    // line here, a bit in SettingsField and a wider allSettingsFields.
    note(a.saveDirectoryPath != b.saveDirectoryPath, F::saveDirectory);
    note(a.subfolder != b.subfolder, F::subfolder);
    note(a.mode != b.mode, F::mode);
    // Uses CaptureRegion's exact comparison, so even a tiny move counts; two absent regions are
    // equal.
    note(a.region != b.region, F::region);
    note(a.fullScreenDisplay != b.fullScreenDisplay, F::fullScreenDisplay);
    note(a.hotkey != b.hotkey, F::hotkey);
    note(a.clipboardHotkey != b.clipboardHotkey, F::clipboardHotkey);
    note(a.showPreviewAfterCapture != b.showPreviewAfterCapture, F::showPreviewAfterCapture);
    note(a.copyToClipboardOnCapture != b.copyToClipboardOnCapture, F::copyToClipboardOnCapture);
    note(a.playSound != b.playSound, F::playSound);
    note(a.imageFormat != b.imageFormat, F::imageFormat);
    note(a.filenamePrefix != b.filenamePrefix, F::filenamePrefix);
    note(a.pdfPageMode != b.pdfPageMode, F::pdfPageMode);
    note(a.searchablePdf != b.searchablePdf, F::searchablePdf);
    note(a.textRecognition != b.textRecognition, F::textRecognition);
    return changed;
}

} // namespace glintfold
