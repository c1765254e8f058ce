#include "DisplayIdentity.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace glintfold::DisplayIdentity {

QString uuid(const QString& key) {
    // Our own namespace, so the same key always gives the same UUID and nothing else collides with it.
    static const QUuid ns(u"{5c2d8f3e-6a41-4b7e-9f0d-1e2a3b4c5d6e}"_s);
    return QUuid::createUuidV5(ns, key).toString(QUuid::WithoutBraces).toUpper();
}

std::uint32_t number(const QString& key) {
    std::uint32_t hash = 2166136261u;
    for (const char c : key.toUtf8()) {
        hash ^= std::uint8_t(c);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

QRectF globalFrame(const QRect& rect, const QRect& primary) {
    const int primaryBottom = primary.y() + primary.height();
    return QRectF(rect.x() - primary.x(), primaryBottom - (rect.y() + rect.height()), rect.width(),
                  rect.height());
}

} // namespace glintfold::DisplayIdentity
