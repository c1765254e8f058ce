#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

namespace glintfold::test {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

void touchAll(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        writeFile(folder + u'/' + name);
}

QStringList entriesOf(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage screenLikeImage(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(QColor(0x20, 0x40, 0x80));
    QPainter p(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(250, 120, 30));
    gradient.setColorAt(1, QColor(20, 200, 160));
    p.fillRect(QRect(0, 0, width / 2, height / 2), gradient);
    p.fillRect(QRect(width / 2, height / 2, width - width / 2, height - height / 2), Qt::white);
    p.setPen(Qt::black);
    for (int y = height / 2 + 3; y < height; y += 7)
        for (int x = width / 2 + 2; x < width; x += 5)
            p.drawPoint(x, y);
    p.end();
    return image;
}

} // namespace glintfold::test
