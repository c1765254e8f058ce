#include "Symbols.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// The symbols are SVG files on a 24 × 24 grid in black (src/ui/symbols), compiled into the module.
const QString folder = u":/glintfold/symbols/"_s;

QString fileOf(const QString& name) {
    return folder + name + u".svg"_s;
}

} // namespace

bool Symbols::exists(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && QFile::exists(fileOf(name));
}

QStringList Symbols::names() {
    QStringList names;
    for (const QString& file : QDir(folder).entryList({u"*.svg"_s}, QDir::Files))
        names.append(file.chopped(4));
    return names;
}

QImage Symbols::render(const QString& name, int size, const QColor& color) {
    if (size <= 0 || !exists(name))
        return {};
    // Rendered by Qt's SVG image plugin at the size asked for, then painted over in the colour: the
    // drawing's coverage stays, so the edges keep their smoothing in any colour.
    QImageReader reader(fileOf(name), "svg");
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning("symbol %s: %s", qPrintable(name), qPrintable(reader.errorString()));
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

SymbolProvider::SymbolProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The id is a name, optionally followed by a slash and a colour without its "#", which in a
    // URL would begin the fragment. "trash/ff0000" gives the trash symbol in red.
    const qsizetype slash = id.lastIndexOf(u'/');
    const QString name = slash < 0 ? id : id.left(slash);
    const QColor color = slash < 0 ? QColor(Qt::black) : QColor(u'#' + id.mid(slash + 1));
    // Symbols are square, so the longer side decides: a request for 16×0 is valid and gives 16.
    // With no valid request the grid's own 24 is used.
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 24;
    // A colour that cannot be parsed falls back to black, so a bad suffix still shows the symbol.
    QImage image = Symbols::render(name, side, color.isValid() ? color : QColor(Qt::black));
    if (size)
        *size = image.size();
    return image;
}

} // namespace glintfold
