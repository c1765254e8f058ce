#pragma once

#include "Preferences.h"
#include "ViewRules.h"

#include <QObject>
#include <QPointF>
#include <optional>

namespace glintfold {

// The library grid's size and layout: the thumbnail size the user chose (kept in the preferences,
// always within its range) and, for the width the view reports, where every cell lies. The view
// binds to these numbers and holds none of its own; a drag asks here which cell is under the pointer.
class LibraryGrid final : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        double thumbnailSize READ thumbnailSize WRITE setThumbnailSize NOTIFY thumbnailSizeChanged FINAL)
    Q_PROPERTY(double minimumThumbnailSize READ minimumThumbnailSize CONSTANT FINAL)
    Q_PROPERTY(double maximumThumbnailSize READ maximumThumbnailSize CONSTANT FINAL)
    // The width of the area the grid lies in, margins included: the view's to say.
    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double margin READ margin CONSTANT FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double pictureHeight READ pictureHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double columnStep READ columnStep NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double rowStep READ rowStep NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double left READ left NOTIFY geometryChanged FINAL)
    Q_PROPERTY(double width READ width NOTIFY geometryChanged FINAL)

public:
    static inline const QString thumbnailSizeKey = QStringLiteral("thumbnailSize");
    static constexpr double defaultThumbnailSize = 190;

    explicit LibraryGrid(Preferences& preferences, QObject* parent = nullptr);

    [[nodiscard]] double thumbnailSize() const { return m_thumbnailSize; }
    // Clamped to the range; a value that is no number changes nothing.
    void setThumbnailSize(double size);
    [[nodiscard]] static double minimumThumbnailSize() { return ViewRules::minThumbnailSize; }
    [[nodiscard]] static double maximumThumbnailSize() { return ViewRules::maxThumbnailSize; }
    [[nodiscard]] double areaWidth() const { return m_areaWidth; }
    void setAreaWidth(double width);
    [[nodiscard]] static double margin() { return ViewRules::gridMargin; }

    [[nodiscard]] const ViewRules::GridGeometry& geometry() const { return m_geometry; }
    [[nodiscard]] int columns() const { return m_geometry.columns; }
    [[nodiscard]] double columnWidth() const { return m_geometry.columnWidth; }
    [[nodiscard]] double pictureHeight() const { return m_geometry.pictureHeight; }
    [[nodiscard]] double cellHeight() const { return m_geometry.cellHeight; }
    [[nodiscard]] double columnStep() const { return m_geometry.columnStep; }
    [[nodiscard]] double rowStep() const { return m_geometry.rowStep; }
    [[nodiscard]] double left() const { return m_geometry.left; }
    [[nodiscard]] double width() const { return m_geometry.width; }

    // The cell of `count` under a point of the grid's content; none over a gap or outside.
    [[nodiscard]] std::optional<qsizetype> indexAt(QPointF point, qsizetype count) const {
        return ViewRules::gridIndexAt(m_geometry, point, count);
    }

Q_SIGNALS:
    void thumbnailSizeChanged();
    void geometryChanged();

private:
    void layOut();

    Preferences& m_preferences;
    double m_thumbnailSize = defaultThumbnailSize;
    double m_areaWidth = 0;
    ViewRules::GridGeometry m_geometry;
};

} // namespace glintfold
