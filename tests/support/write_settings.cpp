// Writes Glintfold's stored settings for an end-to-end test, a benchmark or a look at the program:
// glintfold_write_settings FOLDER png|jpeg [preview] [region] [copy] [sound]
#include "SettingsStore.h"

#include <QCoreApplication>

using namespace glintfold;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    SystemPreferences preferences;
    AppSettings s;
    s.saveDirectoryPath = args[0];
    s.imageFormat = args[1] == QStringLiteral("jpeg") ? ImageFormat::jpeg : ImageFormat::png;
    s.showPreviewAfterCapture = args.contains(QStringLiteral("preview"));
    s.copyToClipboardOnCapture = args.contains(QStringLiteral("copy"));
    s.playSound = args.contains(QStringLiteral("sound"));
    if (args.contains(QStringLiteral("region")))
        s.mode = CaptureMode::region;
    SettingsStore(preferences).save(s);
    return 0;
}
