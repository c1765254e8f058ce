#pragma once

#include "ImageWriter.h"
#include "ModelFixture.h"
#include "TestFiles.h"

#include <QSet>
#include <QStringList>

namespace glintfold::test {

// An application model over fakes, started, its save folder "caps" in a temporary directory, with
// the model's callbacks counted: the fixture of the tests of each of its controllers.
struct AppFixture : ModelFixture {
    int captured = 0;
    int needsLibrary = 0;
    int relaunches = 0;
    QList<bool> regionActive;

    explicit AppFixture(const std::function<void(AppSettings&)>& adjust = {}, bool start = true,
                        const QString& version = QStringLiteral("1.0"))
        : ModelFixture(adjust, QStringLiteral("caps")) {
        if (start)
            make(version);
    }

    void make(const QString& version = QStringLiteral("1.0")) {
        ModelFixture::make(version);
        QObject::connect(model.get(), &AppModel::captured, [this] { ++captured; });
        QObject::connect(model.get(), &AppModel::needsLibrary, [this] { ++needsLibrary; });
        QObject::connect(model.get(), &AppModel::regionSelectionActiveChanged,
                         [this](bool on) { regionActive.append(on); });
        QObject::connect(model.get(), &AppModel::relaunchForPermission, [this] { ++relaunches; });
        model->start();
    }

    [[nodiscard]] QString folder() const { return model->saveDirectory(); }
    void add(const QStringList& names) const { touchAll(folder(), names); }
    [[nodiscard]] QStringList order() const {
        QStringList ids;
        for (const CaptureItem& item : model->items())
            ids.append(item.id());
        return ids;
    }
    void set(const std::function<void(AppSettings&)>& change) const {
        AppSettings s = model->settings();
        change(s);
        model->setSettings(s);
    }
};

// A screen-like picture of this width as a PNG file.
inline void writePicture(const QString& path, int width) {
    writeFile(path, ImageWriter::encode(screenLikeImage(width, 30), ImageFormat::png, 72, 0.9).value());
}

inline QStringList idsOf(const QList<CaptureItem>& items) {
    QStringList ids;
    for (const CaptureItem& item : items)
        ids.append(item.id());
    return ids;
}

// "abc": the captures a.png, b.png, c.png.
inline QStringList letters(const char* s) {
    QStringList out;
    for (const char* c = s; *c; ++c)
        out.append(QString(QLatin1Char(*c)) + QStringLiteral(".png"));
    return out;
}

inline QSet<QString> setOf(const char* s) {
    const QStringList l = letters(s);
    return QSet<QString>(l.begin(), l.end());
}

} // namespace glintfold::test
