// The stored settings: decoded key by key, normalised, and the encoded form reads back the same.
#include "SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glintfold;
    const auto decoded =
        SettingsCoding::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!decoded.ok())
        return 0;
    const AppSettings settings = decoded.value();
    if (!(settings.normalized() == settings))
        __builtin_trap(); // decoding normalises
    const auto again = SettingsCoding::decode(SettingsCoding::encode(settings));
    if (!again.ok() || !(again.value() == settings))
        __builtin_trap();
    // Stored texts are valid Unicode: they become file and folder names.
    for (const QString& text :
         {settings.filenamePrefix, settings.subfolder.value_or(QString()), settings.saveDirectoryPath})
        if (text.toUtf8() != QString::fromUtf8(text.toUtf8()).toUtf8() ||
            QString::fromUtf8(text.toUtf8()) != text)
            __builtin_trap();
    return 0;
}
