#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

namespace glintfold {

// One message of the library's notice bar. A null id means "no notice".
struct Notice {
    QUuid id;
    QString text;
    bool isError = false;
    QString revealPath;      // a file the bar offers to open or reveal; empty for none
    bool offersUndo = false; // the bar offers to undo what it tells of (a trash)

    [[nodiscard]] bool isNull() const { return id.isNull(); }
    [[nodiscard]] static Notice make(const QString& text, bool isError, const QString& revealPath = {}) {
        return Notice{QUuid::createUuid(), text, isError, revealPath};
    }
    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace glintfold

Q_DECLARE_METATYPE(glintfold::Notice)
