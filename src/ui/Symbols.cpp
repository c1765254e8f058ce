#include "Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <functional>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// Every symbol is drawn on a 24 × 24 grid with the pen and brush already set to the colour; a
// "stroke" draws outlines 2 units wide, a "fill" solid shapes. Cut-outs use the clear composition.
using Draw = std::function<void(QPainter&)>;

void stroke(QPainter& p, double width = 2) {
    const QColor color = p.pen().style() == Qt::NoPen ? p.brush().color() : p.pen().color();
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void fill(QPainter& p) {
    const QColor color = p.pen().style() == Qt::NoPen ? p.brush().color() : p.pen().color();
    p.setBrush(color);
    p.setPen(QPen(color, 0, Qt::NoPen));
}

void cut(QPainter& p, const std::function<void()>& shape) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    shape();
    p.restore();
}

void chevron(QPainter& p, QPointF a, QPointF b, QPointF c) {
    stroke(p, 2.4);
    p.drawPolyline(QPolygonF{a, b, c});
}

void arrow(QPainter& p, QPointF from, QPointF to) {
    stroke(p);
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF head1 = l, head2 = l;
    head1.setLength(6.5);
    head2.setLength(6.5);
    head1.setAngle(l.angle() + 45);
    head2.setAngle(l.angle() - 45);
    p.drawLine(head1);
    p.drawLine(head2);
}

void grid(QPainter& p, int n) {
    fill(p);
    const double gap = n == 3 ? 1.8 : 2.4, cell = (20 - gap * (n - 1)) / n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            p.drawRoundedRect(QRectF(2 + c * (cell + gap), 2 + r * (cell + gap), cell, cell), 1.2, 1.2);
}

const QHash<QString, Draw>& table() {
    static const QHash<QString, Draw> symbols = {
        {u"viewfinder"_s,
         [](QPainter& p) {
             stroke(p);
             for (const auto& [x, y, dx, dy] :
                  {std::tuple{3, 8, 1, -1}, {21, 8, -1, -1}, {3, 16, 1, 1}, {21, 16, -1, 1}}) {
                 p.drawLine(QPointF(x, y), QPointF(x, y + dy * 5));
                 p.drawLine(QPointF(x, y + dy * 5), QPointF(x + dx * 5, y + dy * 5));
             }
             p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
         }},
        {u"camera-photo"_s,
         [](QPainter& p) {
             fill(p);
             QPainterPath body;
             body.addRoundedRect(QRectF(2, 7, 20, 14), 3, 3);
             body.addRoundedRect(QRectF(8, 4, 8, 5), 1.5, 1.5);
             p.drawPath(body.simplified());
             cut(p, [&] { p.drawEllipse(QPointF(12, 14), 4.3, 4.3); });
             p.drawEllipse(QPointF(12, 14), 2.6, 2.6);
         }},
        {u"view-conceal"_s,
         [](QPainter& p) {
             stroke(p, 1.9);
             QPainterPath eye;
             eye.moveTo(2, 12);
             eye.quadTo(12, 1, 22, 12);
             eye.quadTo(12, 23, 2, 12);
             p.drawPath(eye);
             p.drawEllipse(QPointF(12, 12), 3, 3);
             cut(p, [&] {
                 stroke(p, 4.5);
                 p.drawLine(QPointF(4, 3), QPointF(20, 21));
             });
             stroke(p, 1.9);
             p.drawLine(QPointF(4, 3), QPointF(20, 21));
         }},
        {u"video-display"_s,
         [](QPainter& p) {
             stroke(p);
             p.drawRoundedRect(QRectF(2.5, 3.5, 19, 13), 2, 2);
             p.drawLine(QPointF(12, 16.5), QPointF(12, 20));
             p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
         }},
        {u"pan-down"_s,
         [](QPainter& p) {
             chevron(p, {5, 9}, {12, 16}, {19, 9});
         }},
        {u"pan-start"_s,
         [](QPainter& p) {
             chevron(p, {15, 4}, {7, 12}, {15, 20});
         }},
        {u"pan-end"_s,
         [](QPainter& p) {
             chevron(p, {9, 4}, {17, 12}, {9, 20});
         }},
        {u"folder"_s,
         [](QPainter& p) {
             stroke(p, 1.8);
             QPainterPath f;
             f.moveTo(2.5, 6);
             f.quadTo(2.5, 4, 4.5, 4);
             f.lineTo(9, 4);
             f.lineTo(11, 6.5);
             f.lineTo(19.5, 6.5);
             f.quadTo(21.5, 6.5, 21.5, 8.5);
             f.lineTo(21.5, 18);
             f.quadTo(21.5, 20, 19.5, 20);
             f.lineTo(4.5, 20);
             f.quadTo(2.5, 20, 2.5, 18);
             f.closeSubpath();
             p.drawPath(f);
             p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
         }},
        {u"preferences-system"_s,
         [](QPainter& p) {
             fill(p);
             QPainterPath gear;
             for (int i = 0; i < 8; ++i) {
                 QTransform t;
                 t.translate(12, 12).rotate(i * 45);
                 QPainterPath tooth;
                 tooth.addRoundedRect(QRectF(-2.2, -10.5, 4.4, 5), 1, 1);
                 gear.addPath(t.map(tooth));
             }
             gear.addEllipse(QPointF(12, 12), 7.5, 7.5);
             p.drawPath(gear.simplified());
             cut(p, [&] { p.drawEllipse(QPointF(12, 12), 3.2, 3.2); });
         }},
        {u"view-restore"_s,
         [](QPainter& p) {
             arrow(p, {4, 4}, {10.5, 10.5});
             arrow(p, {20, 20}, {13.5, 13.5});
         }},
        {u"view-fullscreen"_s,
         [](QPainter& p) {
             arrow(p, {10, 10}, {3.5, 3.5});
             arrow(p, {14, 14}, {20.5, 20.5});
         }},
        {u"system-shutdown"_s,
         [](QPainter& p) {
             stroke(p);
             // The ring open at the top, where the stroke enters it; open at the side it reads as
             // "refresh".
             p.drawArc(QRectF(4, 4.5, 16, 16), 60 * 16, -300 * 16);
             p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
         }},
        {u"security-high"_s,
         [](QPainter& p) {
             fill(p);
             QPainterPath shield;
             shield.moveTo(12, 2);
             shield.lineTo(20.5, 5);
             shield.cubicTo(20.5, 14, 17, 19.5, 12, 22);
             shield.cubicTo(7, 19.5, 3.5, 14, 3.5, 5);
             shield.closeSubpath();
             p.drawPath(shield);
             cut(p, [&] {
                 p.drawRoundedRect(QRectF(8.5, 11, 7, 5.5), 1, 1);
                 stroke(p, 1.6);
                 p.drawArc(QRectF(9.7, 7.5, 4.6, 6), 0, 180 * 16);
             });
         }},
        {u"dialog-warning"_s,
         [](QPainter& p) {
             fill(p);
             p.drawPolygon(QPolygonF{{12, 2.5}, {22.5, 20.5}, {1.5, 20.5}});
             cut(p, [&] {
                 p.drawRoundedRect(QRectF(11, 8, 2, 7), 1, 1);
                 p.drawEllipse(QPointF(12, 17.6), 1.2, 1.2);
             });
         }},
        {u"emblem-ok"_s,
         [](QPainter& p) {
             fill(p);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             cut(p, [&] {
                 stroke(p, 2.2);
                 p.drawPolyline(QPolygonF{{7.5, 12.5}, {10.5, 15.5}, {16.5, 8.5}});
             });
         }},
        {u"object-select"_s,
         [](QPainter& p) {
             stroke(p, 2.6);
             p.drawPolyline(QPolygonF{{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}});
         }},
        {u"window-close"_s,
         [](QPainter& p) {
             stroke(p, 2.2);
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {u"edit-find"_s,
         [](QPainter& p) {
             stroke(p, 2.2);
             p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
             p.drawLine(QPointF(15, 15), QPointF(21, 21));
         }},
        {u"view-grid-small"_s, [](QPainter& p) { grid(p, 3); }},
        {u"view-grid-large"_s, [](QPainter& p) { grid(p, 2); }},
        {u"view-sort"_s,
         [](QPainter& p) {
             arrow(p, {8, 20}, {8, 4});
             arrow(p, {16, 4}, {16, 20});
         }},
        {u"go-previous"_s,
         [](QPainter& p) {
             arrow(p, {20, 12}, {4, 12});
         }},
        {u"go-next"_s,
         [](QPainter& p) {
             arrow(p, {4, 12}, {20, 12});
         }},
        {u"user-trash"_s,
         [](QPainter& p) {
             stroke(p, 1.8);
             p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
             p.drawPolyline(QPolygonF{{9, 6}, {9.5, 3.5}, {14.5, 3.5}, {15, 6}});
             QPainterPath can;
             can.moveTo(5.5, 6);
             can.lineTo(6.5, 19.5);
             can.quadTo(6.7, 21, 8.2, 21);
             can.lineTo(15.8, 21);
             can.quadTo(17.3, 21, 17.5, 19.5);
             can.lineTo(18.5, 6);
             p.drawPath(can);
             p.drawLine(QPointF(10, 10), QPointF(10, 17));
             p.drawLine(QPointF(14, 10), QPointF(14, 17));
         }},
        {u"x-office-document"_s,
         [](QPainter& p) {
             fill(p);
             p.drawPolygon(QPolygonF{{5, 2}, {14, 2}, {19.5, 7.5}, {19.5, 22}, {5, 22}});
             cut(p, [&] {
                 p.drawRect(QRectF(8, 12, 8.5, 1.6));
                 p.drawRect(QRectF(8, 15.5, 8.5, 1.6));
                 p.drawRect(QRectF(8, 19, 5.5, 1.6));
                 p.drawEllipse(QPointF(9.5, 8), 1.5, 1.5);
             });
         }},
        {u"edit-copy"_s, // the text of a page, copied
         [](QPainter& p) {
             stroke(p, 1.8);
             p.drawPolyline(QPolygonF{{4, 16.5}, {4, 4.5}, {5, 3.5}, {14.5, 3.5}});
             p.drawRoundedRect(QRectF(8, 7.5, 12, 14), 1.6, 1.6);
             stroke(p, 1.6);
             p.drawLine(QPointF(11, 12), QPointF(17, 12));
             p.drawLine(QPointF(11, 15), QPointF(17, 15));
             p.drawLine(QPointF(11, 18), QPointF(15, 18));
         }},
        {u"image-x-generic"_s,
         [](QPainter& p) {
             stroke(p, 1.8);
             p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
             p.drawPolyline(QPolygonF{{3, 18}, {9, 11.5}, {14, 16.5}, {16.5, 14}, {21, 18}});
             fill(p);
             p.drawEllipse(QPointF(16, 8.8), 1.8, 1.8);
         }},
        {u"pointer"_s,
         [](QPainter& p) {
             fill(p);
             p.drawPolygon(
                 QPolygonF{{6, 2}, {6, 19}, {10, 15}, {13, 21.5}, {15.5, 20.3}, {12.6, 14}, {18, 14}});
         }},
    };
    return symbols;
}

} // namespace

bool Symbols::exists(const QString& name) {
    return table().contains(name);
}

QStringList Symbols::names() {
    return table().keys();
}

QImage Symbols::render(const QString& name, int size, const QColor& color) {
    const auto it = table().constFind(name);
    if (it == table().cend() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color));
    (*it)(p);
    return image;
}

SymbolProvider::SymbolProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.lastIndexOf(u'/');
    const QString name = slash < 0 ? id : id.left(slash);
    const QColor color = slash < 0 ? QColor(Qt::black) : QColor(u'#' + id.mid(slash + 1));
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 24;
    QImage image = Symbols::render(name, side, color.isValid() ? color : QColor(Qt::black));
    if (size)
        *size = image.size();
    return image;
}

} // namespace glintfold
