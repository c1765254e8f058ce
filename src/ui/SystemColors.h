#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// The roles of the application's palette the views draw with (the program sets its own dark palette
// when the desktop prefers dark), told anew when the palette changes. Typed and final, so that every
// colour binding of the views compiles, which reading them through SystemPalette did not in Qt 6.4.
class SystemColors final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor window READ window NOTIFY changed FINAL)
    Q_PROPERTY(QColor base READ base NOTIFY changed FINAL)
    Q_PROPERTY(QColor windowText READ windowText NOTIFY changed FINAL)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed FINAL)

public:
    explicit SystemColors(QObject* parent = nullptr);
    // One for the whole program, whichever window's engine asks: one watch on the palette.
    static SystemColors* create(QQmlEngine* engine, QJSEngine* scripts);

    [[nodiscard]] static QColor window();
    [[nodiscard]] static QColor base();
    [[nodiscard]] static QColor windowText();
    [[nodiscard]] static QColor highlight();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace glintfold
