#include "DisplayIdentity.h"
#include "DisplayInfo.h"
#include "FakeDesktop.h"
#include "HotkeyManager.h"
#include "TestFiles.h"
#include "X11HotkeyBackend.h"
#include "X11Monitors.h"
#include "X11ScreenCapturer.h"
#include "X11ScreenGrabber.h"
#include "XcbConnection.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <xcb/xtest.h>

using namespace glintfold;
using namespace glintfold::x11;
using namespace Qt::StringLiterals;

namespace {

// A window showing a picture, by default of another client covering the whole screen.
class PictureWindow {
public:
    explicit PictureWindow(const QImage& picture, QPoint at = {}, std::shared_ptr<XcbConnection> client = {})
        : m_connection(client ? std::move(client) : XcbConnection::open()) {
        xcb_connection_t* c = m_connection->get();
        m_window = xcb_generate_id(c);
        const uint32_t values[] = {1}; // override-redirect: exactly where we put it
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), int16_t(at.x()),
                          int16_t(at.y()), uint16_t(picture.width()), uint16_t(picture.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(c, m_window);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, m_window, 0, nullptr);
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const int rows = std::max(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / (rgb.width() * 4)));
        for (int y = 0; y < rgb.height(); y += rows) {
            const int n = std::min(rows, rgb.height() - y);
            QByteArray band;
            for (int r = 0; r < n; ++r)
                band.append(reinterpret_cast<const char*>(rgb.constScanLine(y + r)), rgb.width() * 4);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, gc, uint16_t(rgb.width()), uint16_t(n), 0,
                          int16_t(y), 0, 24, uint32_t(band.size()),
                          reinterpret_cast<const uint8_t*>(band.constData()));
        }
        m_connection->sync(); // all drawn
    }
    [[nodiscard]] xcb_window_t window() const { return m_window; }
    ~PictureWindow() {
        xcb_connection_t* c = m_connection->get();
        xcb_destroy_window(c, m_window);
        m_connection->sync();
    }

private:
    std::shared_ptr<XcbConnection> m_connection;
    xcb_window_t m_window = 0;
};

QImage knownPicture() {
    QImage image = test::screenLikeImage(1920, 1080);
    // A pattern that differs at every pixel, so any offset shows.
    for (int y = 0; y < image.height(); y += 3) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xFF000000u | (quint32((x * 2654435761u) ^ (quint32(y) * 40503u)) & 0xFFFFFFu);
    }
    return image;
}

void warpPointer(const XcbConnection& c, int x, int y) {
    xcb_warp_pointer(c.get(), XCB_NONE, c.root(), 0, 0, 0, 0, int16_t(x), int16_t(y));
    c.sync();
}

CaptureOutcome captured(X11ScreenCapturer& capturer, const CaptureTarget& target) {
    QFuture<CaptureOutcome> f = capturer.capture(target);
    f.waitForFinished();
    return f.result();
}

} // namespace

class TestX11Desktop : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<XcbConnection> m_connection;
    QImage m_picture;
    std::unique_ptr<PictureWindow> m_window;
    test::FakePermission m_permission;
    QList<Monitor> m_monitors;

    [[nodiscard]] const Monitor& monitorNamed(const QString& name) const {
        for (const Monitor& m : m_monitors)
            if (m.name == name)
                return m;
        qFatal("no monitor %s", qPrintable(name));
    }

private Q_SLOTS:
    void initTestCase() {
        m_connection = XcbConnection::open();
        QVERIFY2(m_connection, "run under tests/support/with-xvfb.sh");
        m_picture = knownPicture();
        m_window = std::make_unique<PictureWindow>(m_picture);
        m_monitors = monitors(*m_connection);
        QCOMPARE(m_monitors.size(), qsizetype(2));
    }

    void displays() {
        X11DisplaySource source(m_connection, 1);
        const QList<DisplayInfo> displays = DisplayInfo::current(source);
        QCOMPARE(displays.size(), qsizetype(2));
        QCOMPARE(displays[0].name, u"L"_s); // left: number 1
        QCOMPARE(displays[0].frame, QRectF(-960, 0, 960, 1080));
        QVERIFY(!displays[0].isMain);
        QCOMPARE(displays[1].name, u"screen"_s); // the output's name
        QCOMPARE(displays[1].frame, QRectF(0, 0, 960, 1080));
        QVERIFY(displays[1].isMain);
        static const QRegularExpression uuid(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
        for (const DisplayInfo& d : displays)
            QVERIFY2(uuid.match(d.uuid).hasMatch(), qPrintable(d.uuid));
        QVERIFY(displays[0].uuid != displays[1].uuid);
        // The same displays give the same UUIDs on another connection (and so in another run).
        X11DisplaySource again(XcbConnection::open(), 1);
        const QList<DisplayInfo> second = DisplayInfo::current(again);
        QCOMPARE(second[0].uuid, displays[0].uuid);
        QCOMPARE(second[1].uuid, displays[1].uuid);
    }

    void globalCoordinates() {
        const QRect primary(960, 0, 960, 1080);
        QCOMPARE(DisplayIdentity::globalFrame(QRect(0, 0, 960, 1080), primary), QRectF(-960, 0, 960, 1080));
        QCOMPARE(DisplayIdentity::globalFrame(QRect(960, -500, 800, 500), primary),
                 QRectF(0, 1080, 800, 500)); // above
    }

    void captures_data() {
        QTest::addColumn<QString>("target"); // "named R", "region L …", …
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("expected"); // in the picture
        QTest::newRow("full screen, named display")
            << u"named R"_s << QPoint(10, 10) << QRect(960, 0, 960, 1080);
        QTest::newRow("full screen under the pointer, left")
            << u"pointer"_s << QPoint(100, 100) << QRect(0, 0, 960, 1080);
        QTest::newRow("full screen under the pointer, right")
            << u"pointer"_s << QPoint(1500, 900) << QRect(960, 0, 960, 1080);
        QTest::newRow("named display gone: the pointer's")
            << u"named gone"_s << QPoint(5, 5) << QRect(0, 0, 960, 1080);
        QTest::newRow("region snapped to whole points")
            << u"region L 10.4 20.6 100.2 50.5"_s << QPoint() << QRect(10, 21, 101, 50);
        QTest::newRow("region on the primary")
            << u"region R 100 200 300 400"_s << QPoint() << QRect(1060, 200, 300, 400);
        QTest::newRow("region clipped to its display")
            << u"region L 900 1000 200 200"_s << QPoint() << QRect(900, 1000, 60, 80);
    }

    void captures() {
        QFETCH(QString, target);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, expected);
        warpPointer(*m_connection, pointer.x(), pointer.y());
        X11ScreenCapturer capturer(m_connection, m_permission);
        CaptureTarget t = FullScreenTarget{};
        const QStringList words = target.split(u' ');
        if (words[0] == u"named"_s)
            t = FullScreenTarget{words[1] == u"R"_s ? monitorNamed(u"screen"_s).uuid : u"00000000-GONE"_s};
        if (words[0] == u"region"_s)
            t = CaptureRegion{
                monitorNamed(words[1] == u"L"_s ? u"L"_s : u"screen"_s).id,
                QRectF(words[2].toDouble(), words[3].toDouble(), words[4].toDouble(), words[5].toDouble())};
        const CaptureOutcome outcome = captured(capturer, t);
        QVERIFY2(outcome.ok(), outcome.ok() ? "" : qPrintable(outcome.error().errorDescription()));
        QCOMPARE(outcome.value().scale, 1.0);
        QCOMPARE(outcome.value().image.format(), QImage::Format_RGB32);
        QCOMPARE(outcome.value().image.size(), expected.size());
        QVERIFY(outcome.value().image == m_picture.copy(expected)); // exactly the pixels on screen
    }

    void captureFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::newRow("region's display gone") << u"gone"_s << int(CaptureError::Kind::displayNotFound);
        QTest::newRow("region outside its display")
            << u"outside"_s << int(CaptureError::Kind::regionOutOfBounds);
        QTest::newRow("region clipped below 10 points")
            << u"sliver"_s << int(CaptureError::Kind::regionOutOfBounds);
        QTest::newRow("no permission") << u"permission"_s << int(CaptureError::Kind::permissionDenied);
    }

    void captureFailures() {
        QFETCH(QString, target);
        QFETCH(int, kind);
        test::FakePermission permission;
        permission.granted = target != u"permission"_s;
        X11ScreenCapturer capturer(m_connection, permission);
        const std::uint32_t left = monitorNamed(u"L"_s).id;
        CaptureTarget t = FullScreenTarget{};
        if (target == u"gone"_s)
            t = CaptureRegion{0xDEAD, QRectF(0, 0, 100, 100)};
        if (target == u"outside"_s)
            t = CaptureRegion{left, QRectF(2000, 0, 100, 100)};
        if (target == u"sliver"_s)
            t = CaptureRegion{left, QRectF(955, 0, 100, 100)};
        const CaptureOutcome outcome = captured(capturer, t);
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.error().kind()), kind);
        QCOMPARE(permission.requests, target == u"permission"_s ? 1 : 0);
    }

    void ownWindowsAreLeftOut() {
        X11ScreenCapturer capturer(m_connection, m_permission);
        // A window of ours (on the capturer's own connection) with another program's window above it.
        QImage red(300, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage green(100, 100, QImage::Format_RGB32);
        green.fill(Qt::green);
        int hides = 0;
        capturer.setOwnWindows({}, {}); // turns on redirection before our windows exist
        PictureWindow ours(red, QPoint(1000, 100), m_connection);
        PictureWindow theirs(green, QPoint(1100, 150));
        capturer.setOwnWindows([&] { return QList<xcb_window_t>{ours.window()}; }, [&](bool) { ++hides; });

        const CaptureOutcome outcome = captured(capturer, FullScreenTarget{monitorNamed(u"screen"_s).uuid});
        QVERIFY(outcome.ok());
        QImage expected = m_picture.copy(960, 0, 960, 1080);
        for (int y = 150; y < 250; ++y)
            for (int x = 1100; x < 1200; ++x)
                expected.setPixel(x - 960, y, qRgb(0, 255, 0));
        QVERIFY(outcome.value().image == expected); // ours absent, theirs present
        QCOMPARE(hides, 0);                         // and ours never hidden

        capturer.setOwnWindows({});
        const CaptureOutcome plain = captured(capturer, FullScreenTarget{monitorNamed(u"screen"_s).uuid});
        QCOMPARE(plain.value().image.pixel(1050 - 960, 120),
                 qRgb(255, 0, 0)); // without the list: there it is
    }

    // A capture is one instant of the screen: another program that draws right after the press (the
    // next page, 30 ms later) shows in every pixel of it or in none, also beneath our window, whose
    // part is read from the other windows' pixmaps after the screen itself.
    void ownWindowsTearNothing() {
        X11ScreenCapturer capturer(m_connection, m_permission);
        capturer.setOwnWindows({}, {});
        QImage blue(400, 300, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QImage red(200, 150, QImage::Format_RGB32);
        red.fill(Qt::red);
        const std::shared_ptr<XcbConnection> viewer = XcbConnection::open();
        PictureWindow page(blue, QPoint(1000, 100), viewer);
        PictureWindow ours(red, QPoint(1100, 150), m_connection);
        capturer.setOwnWindows([&] { return QList<xcb_window_t>{ours.window()}; }, [](bool) {});
        // The viewer turns the page between the two reads: yellow over its whole window. It does not
        // wait for the server, which may be held.
        capturer.setBetweenReads([&] {
            xcb_connection_t* c = viewer->get();
            const xcb_gcontext_t gc = xcb_generate_id(c);
            const uint32_t yellow = 0xFFFF00;
            xcb_create_gc(c, gc, page.window(), XCB_GC_FOREGROUND, &yellow);
            const xcb_rectangle_t whole{0, 0, 400, 300};
            xcb_poly_fill_rectangle(c, page.window(), gc, 1, &whole);
            xcb_free_gc(c, gc);
            xcb_flush(c);
            QThread::msleep(100); // time for the server to draw it, were it free to
        });
        const CaptureOutcome outcome = captured(capturer, FullScreenTarget{monitorNamed(u"screen"_s).uuid});
        capturer.setBetweenReads({});
        viewer->sync();
        QVERIFY(outcome.ok());
        const QImage& image = outcome.value().image;
        const QRgb outside = image.pixel(1020 - 960, 120); // the page beside our window
        const QRgb beneath = image.pixel(1200 - 960, 200); // the page under our window
        QVERIFY2(outside == qRgb(0, 0, 255) || outside == qRgb(255, 255, 0),
                 qPrintable(QString::number(outside, 16)));
        QCOMPARE(QString::number(beneath, 16), QString::number(outside, 16));
    }

    // Where no other window lies beneath ours and the desktop publishes no wallpaper, the part ours
    // covered is opaque black: a grab with transparent pixels shows holes wherever it is drawn
    // smoothly scaled (the clipboard toast's thumbnail).
    void ownWindowsLeaveNoHoles() {
        X11ScreenCapturer capturer(m_connection, m_permission);
        capturer.setOwnWindows({}, {});
        m_window.reset(); // nothing but the root beneath
        xcb_delete_property(m_connection->get(), m_connection->root(), m_connection->atom("_XROOTPMAP_ID"));
        m_connection->sync();
        QImage red(300, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        PictureWindow ours(red, QPoint(1000, 100), m_connection);
        capturer.setOwnWindows([&] { return QList<xcb_window_t>{ours.window()}; }, [](bool) {});
        const CaptureOutcome outcome = captured(capturer, FullScreenTarget{monitorNamed(u"screen"_s).uuid});
        m_window = std::make_unique<PictureWindow>(m_picture);
        QVERIFY(outcome.ok());
        const QImage& image = outcome.value().image;
        // The stored bytes, not pixel(), which reports any RGB32 pixel as opaque.
        for (int y = 100; y < 300; y += 3) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 1000 - 960; x < 1300 - 960; x += 3)
                QCOMPARE(row[x], 0xFF000000u);
        }
        // Drawn as the toast draws its thumbnail: scaled smoothly onto a transparent card.
        QImage card(60, 40, QImage::Format_ARGB32_Premultiplied);
        card.fill(Qt::transparent);
        {
            QPainter p(&card);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, 60, 40), image, QRectF(1000 - 960, 100, 300, 200));
        }
        QCOMPARE(qAlpha(card.pixel(30, 20)), 255);
    }

    void cleanup() {
        // Windows a test made are gone once the server has repainted what they covered.
        X11ScreenGrabber grabber(m_connection);
        const QRect screen(0, 0, 1920, 1080);
        QTRY_VERIFY(grabber.grab(screen) == m_picture);
    }

    // The scale a process off Qt's xcb platform (the command line) uses must be the one Qt gives the
    // running program: QT_SCALE_FACTOR times Xft.dpi / 96.
    void qtScaleFollowsXftDpi_data() {
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<QByteArray>("factor");
        QTest::addColumn<double>("scale");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << 1.0;
        QTest::newRow("Xft.dpi 192") << QByteArray("Xcursor.size:\t24\nXft.dpi:\t192\n") << QByteArray()
                                     << 2.0;
        QTest::newRow("Xft.dpi 144") << QByteArray("Xft.dpi: 144\n") << QByteArray() << 1.5;
        QTest::newRow("QT_SCALE_FACTOR 2") << QByteArray() << QByteArray("2") << 2.0;
        QTest::newRow("both") << QByteArray("Xft.dpi:\t192\n") << QByteArray("1.5") << 3.0;
    }

    void qtScaleFollowsXftDpi() {
        QFETCH(QByteArray, resources);
        QFETCH(QByteArray, factor);
        QFETCH(double, scale);
        xcb_connection_t* c = m_connection->get();
        if (resources.isEmpty())
            xcb_delete_property(c, m_connection->root(), XCB_ATOM_RESOURCE_MANAGER);
        else
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_connection->root(), XCB_ATOM_RESOURCE_MANAGER,
                                XCB_ATOM_STRING, 8, uint32_t(resources.size()), resources.constData());
        m_connection->sync();
        const QByteArray before = qgetenv("QT_SCALE_FACTOR");
        factor.isEmpty() ? qunsetenv("QT_SCALE_FACTOR") : qputenv("QT_SCALE_FACTOR", factor);
        const double got = qtScale(*m_connection);
        before.isEmpty() ? qunsetenv("QT_SCALE_FACTOR") : qputenv("QT_SCALE_FACTOR", before);
        xcb_delete_property(c, m_connection->root(), XCB_ATOM_RESOURCE_MANAGER);
        m_connection->sync();
        QCOMPARE(got, scale);
        // The displays' frames come in points at that scale.
        X11DisplaySource source(m_connection, got);
        const QList<ScreenDescription> screens = source.screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0].frame.width(), std::round(960 / got));
    }

    void sharedMemoryAndPlainAgree() {
        X11ScreenGrabber grabber(m_connection);
        grabber.setKeepsSegments(true);
        QVERIFY(grabber.hasSharedMemory());
        const QRect area(123, 45, 1500, 700);
        (void)grabber.grab(area); // the first one makes a segment ready
        QTRY_COMPARE(grabber.keptSegmentCount(), 1);
        const QImage shared = grabber.grab(area);
        const QImage plain = grabber.grabPlain(area);
        QVERIFY(!shared.isNull() && !plain.isNull());
        QVERIFY(shared == plain);
        QVERIFY(shared == m_picture.copy(area));
    }

    // Every grabbed pixel is opaque (X leaves the fourth byte 0), so a smoothly scaled grab, as the
    // clipboard toast shows it, keeps its colours instead of turning transparent or pink.
    void grabsAreOpaque_data() {
        QTest::addColumn<bool>("sharedMemory");
        QTest::newRow("shared memory") << true;
        QTest::newRow("plain GetImage") << false;
    }

    void grabsAreOpaque() {
        QFETCH(bool, sharedMemory);
        X11ScreenGrabber grabber(m_connection);
        grabber.setKeepsSegments(true);
        const QRect area(100, 100, 640, 400);
        (void)grabber.grab(area);
        QTRY_COMPARE(grabber.keptSegmentCount(), 1);
        const QImage grab = sharedMemory ? grabber.grab(area) : grabber.grabPlain(area);
        QVERIFY(!grab.isNull());
        for (int y = 0; y < grab.height(); y += 7)
            for (int x = 0; x < grab.width(); x += 5)
                QCOMPARE(qAlpha(grab.pixel(x, y)), 255);
        const QImage thumb = grab.scaled(64, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage expected =
            m_picture.copy(area).scaled(64, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(thumb.convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }

    // The first grab goes the plain way while a shared-memory segment is made ready; then the kept
    // segments are given out again, up to their number (beyond it, plain grabs), and each picture
    // keeps its own pixels; idle, they are let go.
    void segmentsAreKeptAndShared() {
        X11ScreenGrabber grabber(m_connection);
        grabber.setKeepsSegments(true);
        const QRect area(0, 0, 300, 200);
        QVERIFY(grabber.grab(area) == m_picture.copy(area));
        QTRY_COMPARE(grabber.keptSegmentCount(), 1);
        QList<QImage> alive;
        for (int round = 0; round < 8 && grabber.keptSegmentCount() < X11ScreenGrabber::keptSegments;
             ++round) {
            alive.append(grabber.grab(area)); // all held: each grab wants a segment of its own
            QTest::qWait(50);
        }
        QTRY_COMPARE(grabber.keptSegmentCount(), X11ScreenGrabber::keptSegments);
        for (int i = 0; i < 3; ++i) {
            const QRect moved(10 * i, 20 * i, 300, 200);
            alive.append(grabber.grab(moved));
            QVERIFY(alive.last() == m_picture.copy(moved));
        }
        for (const QImage& image : alive)
            QVERIFY(!image.isNull());
        alive.clear(); // all given back
        // Idle in the tray: one warm segment stays for the next press, the burst's others go.
        grabber.releaseIdleSegments(1);
        QCOMPARE(grabber.keptSegmentCount(), 1);
        QImage again = grabber.grab(area);
        QVERIFY(again == m_picture.copy(area));
        QCOMPARE(grabber.keptSegmentCount(), 1); // the warm one served it
        grabber.releaseIdleSegments();
        QCOMPARE(grabber.keptSegmentCount(), 1); // the one still in use stays
        again = QImage();
        grabber.releaseIdleSegments();
        QCOMPARE(grabber.keptSegmentCount(), 0);
        QVERIFY(grabber.grab(QRect(0, 0, 30, 20)) == m_picture.copy(QRect(0, 0, 30, 20)));
    }

    // The plan's rules are the core's; X11 adds that monitors lie in one root window at one scale.
    void planInRootPixels_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("scale 1") << 1.0 << QRect(1930, 21, 101, 50);
        QTest::newRow("scale 2") << 2.0 << QRect(1940, 42, 202, 100);
    }

    void planInRootPixels() {
        QFETCH(double, scale);
        QFETCH(QRect, pixels);
        const QList<Monitor> list{Monitor{5, u"P"_s, u"P"_s, QRect(0, 0, 1920, 1080), true},
                                  Monitor{7, u"U"_s, u"M"_s, QRect(1920, 0, 2880, 1800), false}};
        const auto planned =
            X11ScreenCapturer::plan(list, CaptureRegion{7, QRectF(10.4, 20.6, 100.2, 50.5)}, QPoint(), scale);
        QVERIFY(planned.ok());
        QCOMPARE(planned.value(), (CapturePlan{1, pixels, scale}));
        // The pointer, in root pixels, picks the monitor under it.
        const auto under = X11ScreenCapturer::plan(list, FullScreenTarget{}, QPoint(2000, 10), scale);
        QVERIFY(under.ok());
        QCOMPARE(under.value().pixels, QRect(1920, 0, 2880, 1800));
    }

    void hotkeysRoutedById() {
        m_connection->startEvents();
        X11HotkeyBackend backend(m_connection);
        QSignalSpy pressed(&backend, &HotkeyBackend::pressed);
        HotkeyManager capture(1, backend), clipboard(2, backend);
        int captures = 0, clips = 0;
        capture.onFire = [&] { ++captures; };
        clipboard.onFire = [&] { ++clips; };
        QVERIFY(capture.registerHotkey(Hotkey::defaultHotkey()));
        QVERIFY(clipboard.registerHotkey(Hotkey::clipboardDefault()));
        const auto f1 = backend.keycode(Hotkey::f1);
        QVERIFY(f1);

        auto other = XcbConnection::open(); // a key pressed as if by the user, through XTEST
        const auto press = [&](xcb_keycode_t key, uint8_t type) {
            xcb_test_fake_input(other->get(), type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            other->sync();
        };
        press(*f1, XCB_KEY_PRESS);
        press(*f1, XCB_KEY_RELEASE);
        QTRY_COMPARE(captures, 1); // manager 1 fires, manager 2 does not
        QCOMPARE(clips, 0);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().value<std::uint32_t>(), 1u);

        // Control+Shift+9 (key code 25) reaches its own id, and only with those modifiers.
        const Hotkey chord{25, HotkeyModifiers{HotkeyModifiers::control, HotkeyModifiers::shift}};
        QVERIFY(backend.registerHotkey(3, chord));
        const auto nine = backend.keycode(25);
        QVERIFY(nine);
        press(*nine, XCB_KEY_PRESS); // without modifiers: not ours
        press(*nine, XCB_KEY_RELEASE);
        const xcb_keycode_t control = 37, shift = 50; // Control_L and Shift_L on the server's default map
        press(control, XCB_KEY_PRESS);
        press(shift, XCB_KEY_PRESS);
        press(*nine, XCB_KEY_PRESS);
        press(*nine, XCB_KEY_RELEASE);
        press(shift, XCB_KEY_RELEASE);
        press(control, XCB_KEY_RELEASE);
        QTRY_COMPARE(pressed.count(), 2);
        QCOMPARE(pressed.last().first().value<std::uint32_t>(), 3u);

        capture.unregisterHotkey();
        press(*f1, XCB_KEY_PRESS);
        press(*f1, XCB_KEY_RELEASE);
        QTest::qWait(100);
        QCOMPARE(pressed.count(), 2); // released: F1 is no longer ours
    }

    // A held key is one press: the X server's auto-repeat sends the press again and again, but only
    // the first fires until the key is let go; the next press fires again.
    void heldKeyFiresOnce() {
        m_connection->startEvents();
        X11HotkeyBackend backend(m_connection);
        QSignalSpy pressed(&backend, &HotkeyBackend::pressed);
        QVERIFY(backend.registerHotkey(1, Hotkey::defaultHotkey()));
        const auto f1 = backend.keycode(Hotkey::f1);
        QVERIFY(f1);
        auto other = XcbConnection::open();
        const auto press = [&](uint8_t type) {
            xcb_test_fake_input(other->get(), type, *f1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            other->sync();
        };
        // Auto-repeat on, starting after 100 ms, 50 repeats a second: two seconds give ~95 repeats.
        QCOMPARE(QProcess::execute(u"xset"_s, {u"r"_s, u"rate"_s, u"100"_s, u"50"_s}), 0);
        press(XCB_KEY_PRESS);
        QTest::qWait(2000);
        press(XCB_KEY_RELEASE);
        QTest::qWait(200);
        QCOMPARE(pressed.count(), 1);
        press(XCB_KEY_PRESS);
        press(XCB_KEY_RELEASE);
        QTRY_COMPARE(pressed.count(), 2);
    }

    // PrtSc, stored outside the layout's codes, is grabbed as the server's Print key and fires.
    void printScreenFires() {
        m_connection->startEvents();
        X11HotkeyBackend backend(m_connection);
        QSignalSpy pressed(&backend, &HotkeyBackend::pressed);
        QVERIFY(backend.registerHotkey(7, Hotkey{Hotkey::printScreen, {}}));
        const auto print = backend.keycode(Hotkey::printScreen);
        QVERIFY(print);
        QCOMPARE(*print, xcb_keycode_t(107)); // PRSC on the server's evdev map
        auto other = XcbConnection::open();
        for (uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_test_fake_input(other->get(), type, *print, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            other->sync();
        }
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().value<std::uint32_t>(), 7u);
    }

    void combinationHeldByAnotherClient() {
        X11HotkeyBackend backend(m_connection);
        const Hotkey f5{96, {}};
        auto other = XcbConnection::open();
        const auto key = backend.keycode(96);
        QVERIFY(key);
        xcb_grab_key(other->get(), 1, other->root(), 0, *key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        other->sync();
        QVERIFY(!backend.registerHotkey(1, f5));
        other.reset(); // the other client goes away with its grab, once the server has seen it leave
        QTRY_VERIFY(backend.registerHotkey(1, f5));
    }

    // A key held by another client when asked for is asked for again: once the holder lets go (an
    // instance being replaced quits), the key is ours without another registration, and says so. A
    // key given up meanwhile is not taken.
    void aHeldKeyIsTakenOnceFreed_data() {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("still wanted") << false;
        QTest::newRow("given up") << true;
    }

    void aHeldKeyIsTakenOnceFreed() {
        QFETCH(bool, givenUp);
        m_connection->startEvents();
        X11HotkeyBackend backend(m_connection);
        QSignalSpy changed(&backend, &HotkeyBackend::registrationChanged);
        QSignalSpy pressed(&backend, &HotkeyBackend::pressed);
        const Hotkey f6{97, {}};
        const auto key = backend.keycode(f6.keyCode);
        QVERIFY(key);
        auto holder = XcbConnection::open();
        xcb_grab_key(holder->get(), 1, holder->root(), 0, *key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        holder->sync();
        QVERIFY(!backend.registerHotkey(4, f6));
        if (givenUp)
            backend.unregisterHotkey(4);
        QTest::qWait(int(1.5 * double(X11HotkeyBackend::retryInterval.count())));
        QCOMPARE(changed.count(), 0); // still held

        holder.reset();
        if (givenUp) {
            QTest::qWait(int(2 * X11HotkeyBackend::retryInterval.count()));
            QCOMPARE(changed.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, int(5 * X11HotkeyBackend::retryInterval.count()));
        QCOMPARE(changed.first().at(0).value<std::uint32_t>(), 4u);
        QVERIFY(changed.first().at(1).toBool());
        auto user = XcbConnection::open();
        for (uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_test_fake_input(user->get(), type, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            user->sync();
        }
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().value<std::uint32_t>(), 4u);
    }

    void keyNames() {
        QCOMPARE(X11HotkeyBackend::xkbKeyName(0), std::optional(QByteArray("AC01")));
        QCOMPARE(X11HotkeyBackend::xkbKeyName(122), std::optional(QByteArray("FK01")));
        QVERIFY(!X11HotkeyBackend::xkbKeyName(10));
        for (std::uint16_t code : Hotkey::namedKeyCodes())
            QVERIFY2(X11HotkeyBackend::xkbKeyName(code), qPrintable(QString::number(code)));
        QCOMPARE(X11HotkeyBackend::modifierMask(HotkeyModifiers(15)),
                 std::uint16_t(XCB_MOD_MASK_4 | XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    }
    // Last: it switches the output off and on again. (Monitor objects made with --setmonitor change
    // without any event; a real output change is what a desktop reports.)
    void configurationChangesAreReported() {
        m_connection->startEvents();
        X11DisplaySource source(m_connection, 1);
        QSignalSpy changed(&source, &X11DisplaySource::changed);
        QProcess::execute(u"xrandr"_s, {u"--output"_s, u"screen"_s, u"--off"_s});
        QTRY_VERIFY(changed.count() >= 1);
        QProcess::execute(u"xrandr"_s, {u"--output"_s, u"screen"_s, u"--auto"_s});
    }
};

QTEST_GUILESS_MAIN(TestX11Desktop)
#include "tst_X11Desktop.moc"
