#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace glintfold {

// The small line symbols of the views, SVG files of our own (src/ui/symbols) drawn at any size and
// colour, so that they look the same on every desktop and need no icon theme. Names follow the
// freedesktop icon naming where it has one ("camera-photo", "edit-find", "user-trash"), else say what
// is drawn ("viewfinder", "view-conceal").
namespace Symbols {
[[nodiscard]] bool exists(const QString& name);
[[nodiscard]] QStringList names();
// A transparent square image of `size` pixels; null for an unknown name.
[[nodiscard]] QImage render(const QString& name, int size, const QColor& color);
} // namespace Symbols

// "image://symbol/<name>/<aarrggbb>" (the colour in hex, without "#"), drawn at the requested size.
class SymbolProvider final : public QQuickImageProvider {
public:
    SymbolProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace glintfold
