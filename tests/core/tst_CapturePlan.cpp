/*
 * Checks how a capture target and the position of the pointer become a plan: which display to
 * grab, which pixel rectangle of it and at what scale. The make test covers choosing and clipping,
 * and the failures test covers the error a refusal carries. The displays are plain data with a
 * place in points and a size in pixels, so no screen is needed.
 */
#include "CapturePlan.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

// Makes the variant usable as a column type of the test tables. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(glintfold::CaptureTarget)

namespace {

// Two displays side by side: a 1920 × 1080 at scale 1 and, right of it, a 1280 × 720-point one at
// scale 2, as a capturer of either window system describes them.
const QList<PlanDisplay> layout{
    {11, u"LEFT"_s, QRectF(0, 0, 1920, 1080), QSize(1920, 1080)},
    {22, u"RIGHT"_s, QRectF(1920, 0, 1280, 720), QSize(2560, 1440)},
};

} // namespace

class TestCapturePlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void make_data() {
        QTest::addColumn<CaptureTarget>("target");
        QTest::addColumn<std::optional<QPointF>>("pointer");
        QTest::addColumn<int>("display"); // -1: no plan
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<double>("scale");

        const std::optional<QPointF> nowhere;
        // display is the index in layout, here 1, and not the display's id, which is 22.
        QTest::newRow("named display")
            << CaptureTarget(FullScreenTarget{u"RIGHT"_s}) << nowhere << 1 << QRect(0, 0, 2560, 1440) << 2.0;
        // x 2000 lies on the right display, which spans 1920 to 3200. The answer 0 therefore shows
        // that the name decided and not the pointer.
        QTest::newRow("named wins over the pointer")
            << CaptureTarget(FullScreenTarget{u"LEFT"_s}) << std::optional(QPointF(2000, 100)) << 0
            << QRect(0, 0, 1920, 1080) << 1.0;
        QTest::newRow("under the pointer")
            << CaptureTarget(FullScreenTarget{}) << std::optional(QPointF(2000, 100)) << 1
            << QRect(0, 0, 2560, 1440) << 2.0;
        // A name that matches no display is treated as if none were given, so the pointer decides
        // and, without one, the first display.
        QTest::newRow("detached name: under the pointer")
            << CaptureTarget(FullScreenTarget{u"GONE"_s}) << std::optional(QPointF(2000, 100)) << 1
            << QRect(0, 0, 2560, 1440) << 2.0;
        QTest::newRow("no pointer known: the first")
            << CaptureTarget(FullScreenTarget{}) << nowhere << 0 << QRect(0, 0, 1920, 1080) << 1.0;
        QTest::newRow("pointer off every display: the first")
            << CaptureTarget(FullScreenTarget{}) << std::optional(QPointF(5000, 5000)) << 0
            << QRect(0, 0, 1920, 1080) << 1.0;
        // The region counts from its own display's corner, and the scale of 2 doubles it: 100, 50,
        // 200, 120 become 200, 100, 400, 240. The display's offset of 1920 is not added.
        QTest::newRow("region in its display's points")
            << CaptureTarget(CaptureRegion{22, QRectF(100, 50, 200, 120)}) << nowhere << 1
            << QRect(200, 100, 400, 240) << 2.0;
        // From 1800 to the edge at 1920 there are 120 pixels and from 1000 to 1080 there are 80,
        // so 400 × 400 shrinks to 120 × 80.
        QTest::newRow("region clipped to its display")
            << CaptureTarget(CaptureRegion{11, QRectF(1800, 1000, 400, 400)}) << nowhere << 0
            << QRect(1800, 1000, 120, 80) << 1.0;
        QTest::newRow("region of a detached display")
            << CaptureTarget(CaptureRegion{33, QRectF(0, 0, 100, 100)}) << nowhere << -1 << QRect() << 0.0;
        // Within the whole layout x 3000 would lie on the right display, but a region is bound to
        // the display it names, so there is no plan.
        QTest::newRow("region off its display")
            << CaptureTarget(CaptureRegion{11, QRectF(3000, 0, 100, 100)}) << nowhere << -1 << QRect() << 0.0;
    }

    void make() {
        QFETCH(CaptureTarget, target);
        QFETCH(std::optional<QPointF>, pointer);
        QFETCH(int, display);
        QFETCH(QRect, pixels);
        QFETCH(double, scale);
        const auto planned = CapturePlan::make(layout, target, pointer);
        // The rows without a plan carry empty pixels and scale 0, which are not compared; the
        // guard below also keeps value() from being called on a failed result.
        QCOMPARE(planned.ok(), display >= 0);
        if (display >= 0)
            QCOMPARE(planned.value(), (CapturePlan{display, pixels, scale}));
    }

    void failures_data() {
        QTest::addColumn<QList<PlanDisplay>>("displays");
        QTest::addColumn<CaptureTarget>("target");
        QTest::addColumn<CaptureError>("error");
        QTest::newRow("no display") << QList<PlanDisplay>() << CaptureTarget(FullScreenTarget{})
                                    << CaptureError::displayNotFound();
        // A display without an area cannot serve as the fallback first one, so the error is the
        // same as with no display at all.
        QTest::newRow("a display of no size")
            << QList<PlanDisplay>{{1, u"A"_s, QRectF(0, 0, 0, 0), QSize()}}
            << CaptureTarget(FullScreenTarget{}) << CaptureError::displayNotFound();
        QTest::newRow("region missing its display")
            << layout << CaptureTarget(CaptureRegion{9, QRectF(0, 0, 50, 50)})
            << CaptureError::displayNotFound();
        // Of the 100 points of width, 1920 - 1915 = 5 remain after clipping. That is too little to
        // capture, and the display does exist, so the error speaks of the region.
        QTest::newRow("region smaller than 10 points once clipped")
            << layout << CaptureTarget(CaptureRegion{11, QRectF(1915, 0, 100, 100)})
            << CaptureError::regionOutOfBounds();
    }

    void failures() {
        QFETCH(QList<PlanDisplay>, displays);
        QFETCH(CaptureTarget, target);
        QFETCH(CaptureError, error);
        const auto planned = CapturePlan::make(displays, target, std::nullopt);
        QVERIFY(!planned.ok());
        QCOMPARE(planned.error(), error);
    }
};

QTEST_GUILESS_MAIN(TestCapturePlan)
#include "tst_CapturePlan.moc"
