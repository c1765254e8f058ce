// Writes Glintfold's stored settings for a benchmark run: bench_write_settings FOLDER png|jpeg
#include "SettingsStore.h"

#include <QCoreApplication>

using namespace glintfold;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SystemPreferences preferences;
    AppSettings s;
    s.saveDirectoryPath = QString::fromLocal8Bit(argv[1]);
    s.imageFormat = QByteArrayView(argv[2]) == "jpeg" ? ImageFormat::jpeg : ImageFormat::png;
    SettingsStore(preferences).save(s);
    return 0;
}
