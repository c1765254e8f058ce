/*
 * Checks how a raw list of screens becomes the numbered displays shown to the user, and how a
 * display's size is worded. The screens come from a fake source, so no real display is needed.
 * Numbers start at 1 and follow position, from left to right and from top to bottom.
 */
#include "DisplayInfo.h"
#include "FakeDesktop.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(glintfold::ScreenDescription)

namespace {
// A null uuid makes a screen without an identity. The number defaults to 7 for every screen, so
// the numbers 1, 2 and so on that the test expects cannot be copied from it.
ScreenDescription screen(const char* uuid, QRectF frame, std::optional<std::uint32_t> number = 7) {
    return {number, uuid ? std::optional(QString::fromLatin1(uuid)) : std::nullopt,
            QString::fromLatin1(uuid ? uuid : "none"), frame};
}
} // namespace

class TestDisplayInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void current_data() {
        QTest::addColumn<QList<ScreenDescription>>("screens");
        QTest::addColumn<QStringList>("order"); // uuids by number
        QTest::addColumn<QString>("main");      // uuid of the main one, empty for none
        QTest::newRow("one display") << QList{screen("A", QRectF(0, 0, 1440, 900))} << QStringList{u"A"_s}
                                     << u"A"_s;
        // EXT starts at x -1920 and so becomes number 1, while BUILTIN, with its corner at (0, 0),
        // stays the main one.
        QTest::newRow("external to the left")
            << QList{screen("BUILTIN", QRectF(0, 0, 1440, 900)), screen("EXT", QRectF(-1920, 0, 1920, 1080))}
            << QStringList{u"EXT"_s, u"BUILTIN"_s} << u"BUILTIN"_s;
        // Larger y means higher up here: the screen at y 900 lies above the one at y 0 and comes
        // first.
        QTest::newRow("stacked: upper first")
            << QList{screen("LOW", QRectF(0, 0, 1440, 900)), screen("HIGH", QRectF(0, 900, 1440, 900))}
            << QStringList{u"HIGH"_s, u"LOW"_s} << u"LOW"_s;
        // Skipped screens use up no number, so D is 2 and not 4. The screen at the origin is among
        // those skipped, which leaves no main display.
        QTest::newRow("no UUID or number skipped, numbers stay consecutive")
            << QList{screen(nullptr, QRectF(0, 0, 100, 100)), screen("B", QRectF(100, 0, 100, 100)),
                     screen("C", QRectF(200, 0, 100, 100), std::nullopt),
                     screen("D", QRectF(300, 0, 100, 100))}
            << QStringList{u"B"_s, u"D"_s} << QString();
        QTest::newRow("none") << QList<ScreenDescription>() << QStringList() << QString();
    }

    void current() {
        QFETCH(QList<ScreenDescription>, screens);
        QFETCH(QStringList, order);
        QFETCH(QString, main);
        test::FakeDisplaySource source;
        source.list = screens;
        const QList<DisplayInfo> displays = DisplayInfo::current(source);
        QStringList uuids;
        for (qsizetype i = 0; i < displays.size(); ++i) {
            uuids.append(displays[i].uuid);
            QCOMPARE(displays[i].number, int(i + 1));
            // With an empty main no uuid can match, so every display must then say it is not the
            // main one.
            QCOMPARE(displays[i].isMain, displays[i].uuid == main);
            QCOMPARE(displays[i].id(), displays[i].uuid);
        }
        QCOMPARE(uuids, order);
    }

    void sizeText_data() {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QRectF(0, 0, 1512, 982) << u"1512 × 982"_s;
        // 900.9 becomes 900, not 901, and the frame's position plays no part.
        QTest::newRow("cut toward zero") << QRectF(-5, 3, 1440.5, 900.9) << u"1440 × 900"_s;
    }

    void sizeText() {
        QFETCH(QRectF, frame);
        QFETCH(QString, text);
        QCOMPARE((DisplayInfo{u"X"_s, u"X"_s, frame, true, 1}.sizeText()), text);
    }
};

QTEST_GUILESS_MAIN(TestDisplayInfo)
#include "tst_DisplayInfo.moc"
