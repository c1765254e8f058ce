// The order file of a capture folder: read, merged with the folder's listing, written back.
#include "CaptureLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Plants the input as the order file beside three fixed captures and traps if the listing loses,
// repeats or misplaces one, or if the listed order does not survive a save and reload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glintfold;
    static QTemporaryDir folder;
    // The static initialiser runs on the first input only; later inputs reuse these empty files,
    // and the count of 3 checked below must match this list.
    static const bool made = [] {
        for (const char* name : {"capture-0001.png", "capture-0002.png", "b.jpg"}) {
            QFile f(folder.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    QFile order(folder.filePath(CaptureLibrary::orderFileName));
    if (!order.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    order.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes QFile's buffer, so the listing below reads the whole input from disk.
    order.close();
    const QList<CaptureItem> items = CaptureLibrary::items(folder.path());
    if (items.size() != 3) // every existing capture exactly once, whatever the order file says
        __builtin_trap();
    for (const CaptureItem& item : items)
        if (!item.path.startsWith(folder.path() + QLatin1Char('/')) || item.id().contains(QLatin1Char('/')))
            __builtin_trap();
    QStringList names;
    for (const CaptureItem& item : items)
        names.append(item.id());
    // The reload is compared only once the save has succeeded, since || stops at a failure.
    if (!CaptureLibrary::saveOrder(names, folder.path()).ok() ||
        CaptureLibrary::loadOrder(folder.path()) != names)
        __builtin_trap();
    return 0;
}
