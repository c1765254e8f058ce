#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// A capture's thumbnail fitted into the item and cut to its rounded corners. Qt Quick 6.4 clips
// only to rectangles, and the views draw with the software scene graph, where no shader can mask:
// the corners are cut here, once per size, with an antialiased edge.
class RoundedThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged FINAL)
    // Which file stands under the path: another one is loaded anew, also under the same name.
    Q_PROPERTY(QString stamp READ stamp WRITE setStamp NOTIFY stampChanged FINAL)
    Q_PROPERTY(int maxPixel READ maxPixel WRITE setMaxPixel NOTIFY maxPixelChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged FINAL)

public:
    explicit RoundedThumbnail(QQuickItem* parent = nullptr);

    [[nodiscard]] QString path() const { return m_path; }
    void setPath(const QString& path);
    [[nodiscard]] QString stamp() const { return m_stamp; }
    void setStamp(const QString& stamp);
    [[nodiscard]] int maxPixel() const { return m_maxPixel; }
    void setMaxPixel(int maxPixel);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] bool loaded() const { return !m_image.isNull(); }

    // Where the fitted picture lies within `bounds`, centred, never enlarged past the bounds.
    [[nodiscard]] static QRectF fitted(QSizeF picture, const QRectF& bounds);
    // `picture` scaled into `bounds` (device pixels) with everything outside the rounded rectangle
    // of `bounds` transparent; the edge is antialiased.
    [[nodiscard]] static QImage cut(const QImage& picture, QSizeF bounds, qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void pathChanged();
    void stampChanged();
    void maxPixelChanged();
    void radiusChanged();
    void loadedChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void load();
    // Within the window and every clipping item above: what the grid shows, not the rows it builds
    // ahead.
    [[nodiscard]] bool onScreen() const;

    QString m_path;
    QString m_stamp;
    int m_maxPixel = 640;
    qreal m_radius = 0;
    QImage m_image;
    QImage m_cut; // m_image as drawn at the current size, corners cut
    QFutureWatcher<QImage> m_watcher;
    bool m_asking = false; // a picture to ask for at the next polish
};

} // namespace glintfold
