// Writes Glintfold's stored settings for an end-to-end test, a benchmark or a look at the program:
// glintfold_write_settings FOLDER png|jpeg [preview] [region] [copy] [sound] [notext]
//                          [display=OUTPUT] [area=OUTPUT:X,Y,W,H]
// display= chooses the output (by its connector name) for full-screen captures; area= stores a
// region on an output, in its points (region mode then captures it); notext turns text recognition off.
#include "DisplayIdentity.h"
#include "SettingsStore.h"
#include "SystemPreferences.h"

#include <QCoreApplication>
#include <cstdio>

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
    s.textRecognition = !args.contains(QStringLiteral("notext"));
    if (args.contains(QStringLiteral("region")))
        s.mode = CaptureMode::region;
    for (const QString& a : args) {
        if (a.startsWith(QStringLiteral("display=")))
            s.fullScreenDisplay = DisplayIdentity::uuid(QStringLiteral("output:") + a.mid(8));
        if (a.startsWith(QStringLiteral("area="))) {
            const QStringList parts = a.mid(5).split(QLatin1Char(':'));
            const QStringList n = parts.value(1).split(QLatin1Char(','));
            if (parts.size() != 2 || n.size() != 4)
                return 2;
            s.region =
                CaptureRegion{DisplayIdentity::number(QStringLiteral("output:") + parts[0]),
                              QRectF(n[0].toDouble(), n[1].toDouble(), n[2].toDouble(), n[3].toDouble())};
        }
    }
    const QString why = SettingsStore(preferences).save(s);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    return 0;
}
