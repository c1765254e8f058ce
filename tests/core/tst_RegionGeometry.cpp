/*
 * Pins down the arithmetic that turns a dragged rectangle into a selectable region and then into
 * device pixels, and the ordering and scaled-down drawing of several displays. The tests are
 * tables of inputs and exact results, with the edge cases (NaN, infinity, negative sizes, halves,
 * empty lists) as rows of their own. Two rounding rules are at work: validated() rounds halves
 * away from zero, while pixelRect() takes a pixel by where its centre lies. Display frames have y
 * growing upwards, the drawn tiles have it growing downwards.
 */
#include "DisplayArrangement.h"
#include "RegionGeometry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace glintfold;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// QRectF's operator== is fuzzy; the rules promise exact numbers.
bool same(const QRectF& a, const QRectF& b) {
    // Plain == makes a NaN in either rectangle a mismatch. It suits these tests because the
    // expected numbers are whole and so have exact double values.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
} // namespace

class TestRegionGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isSelectable_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("selectable");
        // The smallest side is 10, inclusive, and both sides must reach it: the next row fails on
        // its width although it is 100 high.
        QTest::newRow("exactly 10") << QRectF(0, 0, 10, 10) << true;
        QTest::newRow("9.99 wide") << QRectF(0, 0, 9.99, 100) << false;
        // Only the magnitude of a size counts, so a rectangle dragged towards the origin is as
        // good as any other.
        QTest::newRow("dragged up and left") << QRectF(0, 0, -20, -20) << true;
        QTest::newRow("NaN origin") << QRectF(notANumber, 0, 100, 100) << false;
        QTest::newRow("infinite width") << QRectF(0, 0, infinity, 100) << false;
        // 9.5 would round up to 10, so this row fixes that the size is tested before any rounding.
        QTest::newRow("9.5 wide") << QRectF(5, 5, 9.5, 50) << false;
    }

    void isSelectable() {
        QFETCH(QRectF, rect);
        QFETCH(bool, selectable);
        QCOMPARE(RegionGeometry::isSelectable(rect), selectable);
    }

    void rectFromDrag() {
        QVERIFY(same(RegionGeometry::rect({50, 80}, {10, 20}), QRectF(10, 20, 40, 60)));
        QVERIFY(same(RegionGeometry::rect({10, 20}, {50, 80}), QRectF(10, 20, 40, 60)));
        // The corners are opposite in one axis only, so each axis has to be sorted by itself: x
        // runs from −5 to 5 and y from −7 to 7.
        QVERIFY(same(RegionGeometry::rect({-5, 7}, {5, -7}), QRectF(-5, -7, 10, 14)));
    }

    void validated_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRectF>("expected");
        const QRectF screen(0, 0, 1440, 900);
        QTest::newRow("clipped at the origin")
            << QRectF(-20, -20, 100, 100) << screen << true << QRectF(0, 0, 80, 80);
        // The minimum size applies to what is left after clipping: 1435 to 1440 is 5 wide, though
        // the drag was 100.
        QTest::newRow("5 wide after clipping") << QRectF(1435, 0, 100, 100) << screen << false << QRectF();
        QTest::newRow("outside") << QRectF(2000, 0, 50, 50) << screen << false << QRectF();
        // 10.5 goes to 11 and the far edge 30.5 to 31, leaving 20. Rounding halves to even would
        // give 10 and 30 instead.
        QTest::newRow("halves away from zero")
            << QRectF(10.5, 10.5, 20, 20) << screen << true << QRectF(11, 11, 20, 20);
        // Horizontally 10.4 becomes 10 and the far edge 110.6 becomes 111, so the width is 101,
        // where rounding 100.2 alone would give 100. Vertically 20.6 becomes 21 and 71.1 becomes
        // 71, so the height is 50.
        QTest::newRow("edges rounded, not sizes")
            << QRectF(10.4, 20.6, 100.2, 50.5) << screen << true << QRectF(10, 21, 101, 50);
        QTest::newRow("negative size standardised")
            << QRectF(110, 120, -100, -100) << screen << true << QRectF(10, 20, 100, 100);
        // A shared edge is an overlap of zero width, which does not count as being inside.
        QTest::newRow("touching edge only") << QRectF(1440, 0, 50, 50) << screen << false << QRectF();
        QTest::newRow("NaN in bounds")
            << QRectF(0, 0, 50, 50) << QRectF(0, 0, notANumber, 900) << false << QRectF();
        QTest::newRow("infinite rect") << QRectF(0, 0, infinity, 50) << screen << false << QRectF();
        QTest::newRow("whole screen") << screen << screen << true << screen;
    }

    void validated() {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, bounds);
        QFETCH(bool, valid);
        QFETCH(QRectF, expected);
        const auto got = RegionGeometry::validated(rect, bounds);
        QCOMPARE(got.has_value(), valid);
        // The value exists only in the valid rows. The message spells out the four numbers because
        // same() itself returns just true or false.
        if (valid)
            QVERIFY2(same(*got, expected),
                     qPrintable(QString::number(got->x()) + u' ' + QString::number(got->y()) + u' ' +
                                QString::number(got->width()) + u' ' + QString::number(got->height())));
    }

    void pixelRect_data() {
        QTest::addColumn<QRectF>("points");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("scale 2") << QRectF(10, 20, 101, 50) << 2.0 << QRect(20, 40, 202, 100);
        // A scale that is zero, negative, infinite or NaN is treated as 1, as this row and the
        // next three show.
        QTest::newRow("scale 0 counts as 1") << QRectF(0, 0, 101, 50) << 0.0 << QRect(0, 0, 101, 50);
        QTest::newRow("negative scale") << QRectF(0, 0, 101, 50) << -2.0 << QRect(0, 0, 101, 50);
        QTest::newRow("infinite scale") << QRectF(0, 0, 101, 50) << infinity << QRect(0, 0, 101, 50);
        QTest::newRow("NaN scale") << QRectF(0, 0, 101, 50) << notANumber << QRect(0, 0, 101, 50);
        // Both edges, 0 and 0.3, land on pixel edge 0. The empty result is raised to one pixel so
        // that a region is never without any.
        QTest::newRow("raised to 1") << QRectF(0, 0, 0.3, 0.3) << 1.0 << QRect(0, 0, 1, 1);
        // 301 × 201 points at 1.5 end half-way through a pixel, whose centre lies outside.
        QTest::newRow("scale 1.5, even origin")
            << QRectF(100, 100, 301, 201) << 1.5 << QRect(150, 150, 451, 301);
        // The left edge 101 · 1.5 = 151.5 passes exactly through the centre of pixel 151, which
        // still belongs to the region. The right edge is 402 · 1.5 = 603, so the width is 452. A
        // centre on the starting edge is in and one on the ending edge is out.
        QTest::newRow("scale 1.5, odd origin")
            << QRectF(101, 101, 301, 201) << 1.5 << QRect(151, 151, 452, 302);
        // Both sides measure 12.5 pixels but differ by position: 3.75 to 16.25 becomes 4 to 16, 12
        // wide, and 6.25 to 18.75 becomes 6 to 19, 13 high.
        QTest::newRow("scale 1.25") << QRectF(3, 5, 10, 10) << 1.25 << QRect(4, 6, 12, 13);
        QTest::newRow("dragged up and left") << QRectF(110, 60, -100, -50) << 2.0 << QRect(20, 20, 200, 100);
        QTest::newRow("fractional origin at scale 1")
            << QRectF(10.4, 20.6, 100.2, 50.5) << 1.0 << QRect(10, 21, 101, 50);
    }

    void pixelRect() {
        QFETCH(QRectF, points);
        QFETCH(double, scale);
        QFETCH(QRect, expected);
        QCOMPARE(RegionGeometry::pixelRect(points, scale), expected);
    }

    // Neighbouring regions at any scale share no pixel and leave none out.
    void pixelRectTiles_data() {
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
            QTest::addRow("scale %g", scale) << scale;
    }

    void pixelRectTiles() {
        QFETCH(double, scale);
        int end = 0;
        for (int x = 0; x < 200; x += 7) {
            const QRect r = RegionGeometry::pixelRect(QRectF(x, 0, 7, 7), scale);
            // A left edge beyond `end` would be a gap and one before it an overlap. At scale 1.5
            // the first region ends at 10.5, taken as 10, and the second must start at that same
            // 10.
            QCOMPARE(r.left(), end);
            // QRect::right() is left + width − 1, so the position just past the region is computed
            // from the width.
            end = r.left() + r.width();
        }
    }

    void order_data() {
        QTest::addColumn<QList<QRectF>>("frames");
        QTest::addColumn<QList<int>>("expected");
        // The result lists indices into the input, not frames: the display at x = −1920 is number
        // 1 and comes first.
        QTest::newRow("left to right")
            << QList{QRectF(0, 0, 1440, 900), QRectF(-1920, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}
            << QList{1, 0, 2};
        // With equal x the larger y goes first, since y grows upwards in these frames.
        QTest::newRow("stacked: upper first")
            << QList{QRectF(0, 0, 1440, 900), QRectF(0, 900, 1440, 900)} << QList{1, 0};
        // Two identical frames must keep their input order, 0 before 1, which calls for a stable
        // sort.
        QTest::newRow("equal keys keep input order")
            << QList{QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100), QRectF(-5, 0, 5, 5)} << QList{2, 0, 1};
        QTest::newRow("empty") << QList<QRectF>() << QList<int>();
    }

    void order() {
        QFETCH(QList<QRectF>, frames);
        QFETCH(QList<int>, expected);
        QCOMPARE(DisplayArrangement::order(frames), expected);
    }

    void tiles_data() {
        QTest::addColumn<QList<QRectF>>("frames");
        QTest::addColumn<QSizeF>("fitting");
        QTest::addColumn<QList<QRectF>>("expected");
        // The scale is 144 / 1440 = 0.1, giving 144 × 90; the 54 left over vertically are split
        // evenly, hence y = 27.
        QTest::newRow("one display") << QList{QRectF(0, 0, 1440, 900)} << QSizeF(144, 144)
                                     << QList{QRectF(0, 27, 144, 90)};
        // One scale serves both axes, the smaller of the two that fit: the union is 3840 × 1080,
        // so 200 / 3840 gives a height of 56.25 and a top margin of (100 − 56.25) / 2 = 21.875.
        QTest::newRow("side by side")
            << QList{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)} << QSizeF(200, 100)
            << QList{QRectF(0, 21.875, 100, 56.25), QRectF(100, 21.875, 100, 56.25)};
        // The vertical axis is flipped: the frame at y = 0 is drawn at y = 100. Tiles come back in
        // input order, not in that of order().
        QTest::newRow("upper display drawn on top")
            << QList{QRectF(0, 0, 100, 100), QRectF(0, 100, 100, 100)} << QSizeF(100, 200)
            << QList{QRectF(0, 100, 100, 100), QRectF(0, 0, 100, 100)};
        QTest::newRow("empty") << QList<QRectF>() << QSizeF(100, 100) << QList<QRectF>();
        // A union without width allows no scale, so the result is an empty list.
        QTest::newRow("degenerate union")
            << QList{QRectF(0, 0, 0, 100)} << QSizeF(100, 100) << QList<QRectF>();
    }

    void tiles() {
        QFETCH(QList<QRectF>, frames);
        QFETCH(QSizeF, fitting);
        QFETCH(QList<QRectF>, expected);
        const QList<QRectF> got = DisplayArrangement::tiles(frames, fitting);
        // The sizes must match before the loop, which indexes both lists by the length of the
        // first.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Scales such as 200 / 3840 have no exact binary value, so the tiles are compared
            // within a tiny tolerance and not with same().
            QVERIFY(std::abs(got[i].x() - expected[i].x()) < 1e-9);
            QVERIFY(std::abs(got[i].y() - expected[i].y()) < 1e-9);
            QVERIFY(std::abs(got[i].width() - expected[i].width()) < 1e-9);
            QVERIFY(std::abs(got[i].height() - expected[i].height()) < 1e-9);
        }
    }
};

// Rectangles and numbers need no window system, so this test runs with a QCoreApplication and no
// display.
QTEST_GUILESS_MAIN(TestRegionGeometry)
#include "tst_RegionGeometry.moc"
