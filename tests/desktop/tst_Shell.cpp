#include "AppDelegate.h"
#include "FakeDesktop.h"
#include "FakeScreenCapturer.h"
#include "MemoryPreferences.h"
#include "RegionOverlayLayout.h"
#include "RegionSelector.h"
#include "SingleInstance.h"
#include "ToastHUD.h"
#include "TrayHost.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// One string per action, separators included, so an index into this list is also the index into
// menu.actions(). The raw text is kept: a doubled "&" stays doubled.
QStringList titles(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out.append(a->isSeparator() ? u"-"_s : (a->isChecked() ? u"✓ "_s : QString()) + a->text());
    return out;
}

} // namespace

namespace {

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected centre has the region's middle as x, and a y 20 points outside an edge. In the
    // first row the bottom edge is at 400, so the label is centred at 420.
    void overlayLabels_data() {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QPointF>("centre");
        const QRectF bounds(0, 0, 1440, 900);
        Q_UNUSED(bounds)
        QTest::newRow("below the region") << QRectF(100, 100, 400, 300) << QPointF(300, 420);
        // The bottom edge is at 880, and 20 below it is 900, the very end of the view. The label
        // goes 20 above the top edge instead: 500 - 20 = 480.
        QTest::newRow("above when no room below") << QRectF(100, 500, 400, 380) << QPointF(300, 480);
        // Below would be 910, outside the view, and above would be -20, so the y is held at 16.
        QTest::newRow("never closer than 16 to the top") << QRectF(0, 0, 1440, 890) << QPointF(720, 16);
    }

    void overlayLabels() {
        QFETCH(QRectF, region);
        QFETCH(QPointF, centre);
        QCOMPARE(RegionOverlayLayout::labelCentre(region, QRectF(0, 0, 1440, 900)), centre);
    }

    void overlayPills() {
        // With true the pill adds 18 points at each side and 10 above and below: 100 × 14 becomes
        // 136 × 34. With false it adds 10 and 5, giving 120 × 24.
        const QRectF bounds(0, 0, 1000, 800);
        // Centred while it fits; 8 points from the edge otherwise; stuck left when wider than the view.
        QCOMPARE(RegionOverlayLayout::pillRect(QSizeF(100, 14), QPointF(500, 72), bounds, true),
                 QRectF(432, 55, 136, 34));
        // Centred on x = 10 the pill would start at 10 - 60 = -50, so it is moved to 8. The y is
        // still centred: 72 - 12 = 60.
        QCOMPARE(RegionOverlayLayout::pillRect(QSizeF(100, 14), QPointF(10, 72), bounds, false),
                 QRectF(8, 60, 120, 24));
        // Centred it would end at 995 + 60 = 1055, so its right edge is pulled back to 1000 - 8.
        QCOMPARE(RegionOverlayLayout::pillRect(QSizeF(100, 14), QPointF(995, 72), bounds, false).right(),
                 992.0);
        // The pill is 1220 wide in a view of 1000, so both margins cannot hold. The left one wins,
        // which keeps the start of the text readable.
        QCOMPARE(RegionOverlayLayout::pillRect(QSizeF(1200, 14), QPointF(500, 72), bounds, false).x(), 8.0);
        // Fractions are cut off, not rounded: 800.7 reads 800, where rounding would give 801.
        QCOMPARE(RegionOverlayLayout::sizeLabel(QRectF(0, 0, 800.7, 600.2), false), u"800 × 600"_s);
        QCOMPARE(RegionOverlayLayout::sizeLabel(QRectF(0, 0, 800.7, 600.2), true), u"현재 영역 800 × 600"_s);
    }

    // How long the card stays fully opaque, in milliseconds, before it starts to fade. An error
    // stays longer.
    void toastTiming_data() {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("stays");
        QTest::newRow("capture") << false << 1600;
        QTest::newRow("error") << true << 4000;
    }

    void toastTiming() {
        QFETCH(bool, isError);
        QFETCH(int, stays);
        ToastHUD toast;
        toast.show(u"capture-0001.png"_s, u"1장 쌓였습니다"_s, QImage(), isError);
        QWidget* card = toast.card();
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->width(), ToastHUD::width);
        QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks pass through
        // A toast that took the focus would take the keyboard from the window the user is working
        // in.
        QVERIFY(card->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        // Looks 300 ms before the fade is due, when the card must still be fully opaque. For a
        // capture that is at 1300 ms, and the card must then be gone by about 2800 ms.
        QTest::qWait(stays - 300);
        QVERIFY(card->isVisible());
        QCOMPARE(card->windowOpacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!card->isVisible(), 1500); // faded and gone
    }

    // A long subtitle: three whole lines, the last ending in "…"; a short one as it is; none: the
    // card is no taller than its title and symbol.
    void toastText_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << u"1장 쌓였습니다"_s << 1 << false;
        QTest::newRow("long")
            << u"저장 폴더에 쓸 수 없습니다: 디스크 공간이 부족합니다. 다른 폴더를 고르거나 "
               "파일을 지운 뒤 다시 시도해 주세요. 캡처는 저장되지 않았습니다. 설정에서 "
               "저장 폴더를 바꿀 수 있습니다."_s
            << 3 << true;
        QTest::newRow("a long name without spaces") << QString(200, u'g') << 3 << true;
        QTest::newRow("none") << QString() << 0 << false;
    }

    void toastText() {
        QFETCH(QString, subtitle);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        QFont font;
        font.setPixelSize(12);
        const int width = ToastHUD::width - 24 - 12 - 36;
        const QString fitted = ToastHUD::fittedLines(subtitle, font, width);
        const QStringList shown = fitted.isEmpty() ? QStringList() : fitted.split(u'\n');
        QCOMPARE(shown.size(), lines);
        QCOMPARE(fitted.endsWith(u'…'), elided);
        for (const QString& line : shown)
            QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= width, qPrintable(line));

        const QImage card = ToastHUD::renderCard(u"저장하지 못했습니다"_s, subtitle, QImage(), true, 1);
        const QImage titleOnly = ToastHUD::renderCard(u"저장하지 못했습니다"_s, QString(), QImage(), true, 1);
        // With GLINTFOLD_SCREENSHOTS set to a folder, the card goes there, for a person to look at.
        if (const QString folder = qEnvironmentVariable("GLINTFOLD_SCREENSHOTS"); !folder.isEmpty())
            card.save(folder + u"/toast-"_s +
                      QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_s);
        QCOMPARE(titleOnly.height(), 36 + 24); // the symbol and the margins
        // Every line whole: the margins, the title, its gap and each line of the subtitle.
        QFont titleFont;
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::DemiBold);
        const int needed =
            24 + QFontMetrics(titleFont).height() + 2 + lines * QFontMetrics(font).lineSpacing();
        if (lines > 0)
            QVERIFY2(card.height() >= needed, qPrintable(u"%1 < %2"_s.arg(card.height()).arg(needed)));
    }

    // A subtitle of parts (" · ") too long for one line breaks between its parts, each part whole
    // on its line where it fits: never "…붙여 넣을 수" over a lone "있습니다".
    void toastBreaksBetweenParts_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a copy, with its picture")
            << u"1920 × 1080 · Ctrl+V로 붙여 넣을 수 있습니다"_s << true
            << QStringList{u"1920 × 1080"_s, u"Ctrl+V로 붙여 넣을 수 있습니다"_s};
        QTest::newRow("short parts stay on one line")
            << u"1장 · 2 MB"_s << true << QStringList{u"1장 · 2 MB"_s};
        QTest::newRow("a capture also copied")
            << u"3840 × 2160 · 클립보드에도 복사했습니다"_s << true
            << QStringList{u"3840 × 2160"_s, u"클립보드에도 복사했습니다"_s};
    }
    void toastBreaksBetweenParts() {
        QFETCH(QString, subtitle);
        QFETCH(bool, picture);
        QFETCH(QStringList, lines);
        QFont font;
        font.setPixelSize(12);
        const int width = ToastHUD::width - 24 - 12 - (picture ? 64 : 36);
        const QString fitted = ToastHUD::fittedLines(subtitle, font, width);
        const QStringList shown = fitted.split(u'\n');
        for (const QString& line : shown)
            QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= width, qPrintable(line));
        if (QFontMetrics(font).horizontalAdvance(subtitle) > width)
            QCOMPARE(shown, lines);
        else
            QCOMPARE(shown, QStringList{subtitle});
    }

    // A live switch between light and dark reaches the card's every line: the subtitle takes the new
    // palette's quieter colour, readable on the new ground (it kept the old one: #141415 on #28282A).
    void toastFollowsALiveSwitch() {
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xF6, 0xF6, 0xF7));
        light.setColor(QPalette::WindowText, QColor(0x14, 0x14, 0x15));
        light.setColor(QPalette::PlaceholderText, QColor(0x5E, 0x5E, 0x63));
        QApplication::setPalette(light);
        ToastHUD toast;
        toast.show(u"capture-0001.png"_s, u"1장 쌓였습니다"_s, QImage(), false);
        QLabel* subtitle = nullptr;
        for (QLabel* label : toast.card()->findChildren<QLabel*>())
            if (label->text() == u"1장 쌓였습니다"_s)
                subtitle = label;
        QVERIFY(subtitle);
        QCOMPARE(subtitle->palette().color(QPalette::WindowText), light.color(QPalette::PlaceholderText));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x28, 0x28, 0x2A));
        dark.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF3));
        dark.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA6));
        QApplication::setPalette(dark);
        QTRY_COMPARE(subtitle->palette().color(QPalette::WindowText), dark.color(QPalette::PlaceholderText));
        QCOMPARE(toast.card()->palette().color(QPalette::Window), dark.color(QPalette::Window));
    }

    // The first toast is an error, due to stay 4000 ms, and the second a capture, due to stay 1600
    // ms. The second must bring its own time with it and count it from its own start.
    void newToastReplacesAndRestarts() {
        ToastHUD toast;
        toast.show(u"first"_s, u"a"_s, QImage(), true);
        QTest::qWait(1000);
        toast.show(u"second"_s, u"b"_s, QImage(8, 8, QImage::Format_RGB32), false);
        QTest::qWait(1300); // 2.3 s after the first, 1.3 s after the second
        QVERIFY(toast.card()->isVisible());
        // This wait ends about 3.8 s after the first toast. A card still running on the error's 4
        // s would be visible at that point and fail here.
        QTRY_VERIFY_WITH_TIMEOUT(!toast.card()->isVisible(), 1500);
    }

    void resetRelaunchesThisExecutable_data() {
        QTest::addColumn<bool>("starts");
        QTest::newRow("the new instance starts") << true;
        QTest::newRow("it cannot start: this one asks") << false;
    }

    void resetRelaunchesThisExecutable() {
        QFETCH(bool, starts);
        QTemporaryDir dir;
        QVERIFY(qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8()));
        test::MemoryPreferences prefs;
        prefs.setValue(PermissionController::permissionResetPendingKey, true);
        SettingsStore store(prefs);
        test::FakeScreenCapturer capturer;
        test::FakeDesktop desktop;
        desktop.permission.granted = false;
        AppModel model(store, capturer, desktop.services(), u"1.0"_s);
        SingleInstance instance(QDBusConnection::sessionBus()); // the private bus the test runs on
        AppDelegate delegate(model, instance, prefs);
        QList<std::pair<QString, QStringList>> launched;
        delegate.setLauncher([&](const QString& program, const QStringList& arguments) {
            launched.append({program, arguments});
            return starts;
        });
        QVERIFY(delegate.launch({}));
        QVERIFY(model.permissionNeedsReset());
        const int requestsBefore = desktop.permission.requests;
        model.resetPermissionAndRequestAgain(); // the banner's "다시 허용하기"
        QCOMPARE(desktop.permission.resets, 1);
        QVERIFY(!model.permissionNeedsReset());
        QVERIFY(!prefs.value(PermissionController::permissionResetPendingKey).isValid());
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].first, QCoreApplication::applicationFilePath());
        QCOMPARE(launched[0].second, (QStringList{u"--request-permission"_s, u"--show-library"_s}));
        QCoreApplication::processEvents();
        QCOMPARE(desktop.permission.requests - requestsBefore, starts ? 0 : 1);
    }

    void trayMenuIsTheStatusMenu() {
        QTemporaryDir dir;
        QVERIFY(qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8()));
        test::MemoryPreferences prefs;
        SettingsStore store(prefs);
        AppSettings s;
        s.saveDirectoryPath = dir.path() + u"/caps"_s;
        QCOMPARE(store.save(s), QString());
        test::FakeScreenCapturer capturer;
        test::FakeDesktop desktop;
        desktop.displays.list.append({2, u"EXT"_s, u"External"_s, QRectF(1440, 0, 1920, 1080)});
        AppModel model(store, capturer, desktop.services(), u"1.0"_s);
        SingleInstance instance(QDBusConnection::sessionBus()); // the private bus the test runs on
        AppDelegate delegate(model, instance, prefs);
        QVERIFY(delegate.launch({}));
        delegate.rebuildMenu();
        const QStringList items = titles(delegate.menu());
        QCOMPARE(items.first(), u"지금 캡처\tF1"_s);
        QCOMPARE(items[3], u"✓ 전체 화면: 마우스가 있는 디스플레이"_s);
        QCOMPARE(items.last(), u"Glintfold 종료"_s);
        QCOMPARE(items.size(), 18);
        QMenu* displays = delegate.menu().actions()[3]->menu();
        QVERIFY(displays);
        QCOMPARE(titles(*displays), (QStringList{u"✓ 마우스가 있는 디스플레이 (자동)"_s, u"-"_s,
                                                 u"1 · Built-in (1440 × 900) · 주 디스플레이"_s,
                                                 u"2 · External (1920 × 1080)"_s}));
        // The choices of which one holds are radio items: full screen or region; a display.
        QAction* fullScreen = delegate.menu().actions()[3];
        QAction* region = nullptr;
        for (QAction* a : delegate.menu().actions())
            if (a->text().startsWith(u"지정 영역"_s))
                region = a;
        QVERIFY(region && fullScreen->actionGroup() && fullScreen->actionGroup() == region->actionGroup());
        QVERIFY(fullScreen->actionGroup()->isExclusive());
        QVERIFY(displays->actions()[0]->actionGroup() &&
                displays->actions()[0]->actionGroup()->isExclusive());
        QCOMPARE(displays->actions()[0]->actionGroup(), displays->actions()[3]->actionGroup());
        QVERIFY(!delegate.menu().actions()[7]->actionGroup()); // a switch stays a check box
        // With GLINTFOLD_SCREENSHOTS set to a folder, the menu as drawn goes there, for a person to look at.
        if (const QString folder = qEnvironmentVariable("GLINTFOLD_SCREENSHOTS"); !folder.isEmpty()) {
            delegate.menu().ensurePolished();
            delegate.menu().adjustSize();
            delegate.menu().grab().save(folder + u"/tray-menu.png"_s);
        }
        displays->actions()[3]->trigger(); // choose display 2
        QCOMPARE(model.settings().fullScreenDisplay, std::optional(u"EXT"_s));
        delegate.rebuildMenu();
        QCOMPARE(titles(delegate.menu())[3], u"✓ 전체 화면: 2 · External"_s);
        delegate.menu().actions()[7]->trigger(); // preview on
        QVERIFY(model.settings().showPreviewAfterCapture);

        // A folder named with "&" shows the "&", not a mnemonic.
        QVERIFY(QDir(dir.path() + u"/caps"_s).mkpath(u"A&B"_s));
        delegate.rebuildMenu();
        QMenu* folders = delegate.menu().actions()[10]->menu();
        QVERIFY(folders);
        QCOMPARE(folders->actions()[1]->text(), u"A&&B"_s);
        QCOMPARE(folders->actions()[1]->data().toString(), u"A&B"_s);

        // Each opening builds the menu anew and lets go of the submenus it built before.
        const qsizetype menus = delegate.menu().findChildren<QMenu*>().size();
        QVERIFY(menus >= 2);
        for (int i = 0; i < 20; ++i)
            delegate.rebuildMenu();
        QCOMPARE(delegate.menu().findChildren<QMenu*>().size(), menus);

        // A capture shows the check mark until 450 ms after the last one.
        model.captureNow();
        QTRY_VERIFY(delegate.isFlashing());
        QTest::qWait(200);
        model.captureNow();
        QTest::qWait(350); // 550 ms after the first, 350 after the second
        QVERIFY(delegate.isFlashing());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.isFlashing(), 1000);
    }

    void statusIconsStandOutOnTheirPanel_data() {
        QTest::addColumn<bool>("darkPanel");
        QTest::addColumn<QColor>("panel");
        QTest::newRow("light panel") << false << QColor(0xf6, 0xf5, 0xf4);
        QTest::newRow("dark panel") << true << QColor(0x30, 0x30, 0x30);
    }

    // The drawn icons (an X11 tray, no installed theme) keep text-like contrast on the panel they
    // are drawn for, at every size a tray asks for.
    void statusIconsStandOutOnTheirPanel() {
        QFETCH(bool, darkPanel);
        QFETCH(QColor, panel);
        for (const QIcon& icon :
             {AppDelegate::idleIcon(darkPanel, false), AppDelegate::capturedIcon(darkPanel, false)}) {
            QVERIFY(icon.name().isEmpty());
            for (int size : {16, 22, 32}) {
                const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
                QColor strongest = panel;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) == 255)
                            strongest = QColor::fromRgb(image.pixel(x, y));
                QVERIFY2(contrast(strongest, panel) >= 4.5,
                         qPrintable(u"%1 px: %2 on %3"_s.arg(size).arg(strongest.name(), panel.name())));
            }
        }
    }

    // Bars known to be dark whatever the colour scheme, which show an icon as it comes: the icon is
    // drawn light for them, and not handed over by its (dark) symbolic name.
    void barsKnownDark_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("dark"); // -1: not known
        QTest::newRow("sway") << u"sway"_s << 1;
        QTest::newRow("sway, with wlroots after it") << u"sway:wlroots"_s << 1;
        QTest::newRow("Hyprland") << u"Hyprland"_s << 1;
        QTest::newRow("KDE colours the icon itself") << u"KDE"_s << -1;
        QTest::newRow("GNOME colours the icon itself") << u"ubuntu:GNOME"_s << -1;
        QTest::newRow("none said") << u""_s << -1;
    }
    void barsKnownDark() {
        QFETCH(QString, desktop);
        QFETCH(int, dark);
        const std::optional<bool> known = AppDelegate::barIsDark(desktop);
        QCOMPARE(known.has_value(), dark >= 0);
        if (known)
            QCOMPARE(*known, dark == 1);
    }

    // Any way the region overlay goes away ends the selection: closed by the window manager
    // (Alt+F4, sway's Mod+Shift+q) or its window destroyed, as by Escape; a new one opens after.
    void regionOverlayGoneEndsTheSelection_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed by the window manager") << u"close"_s;
        QTest::newRow("its window destroyed") << u"destroy"_s;
        QTest::newRow("Escape") << u"escape"_s;
    }
    void regionOverlayGoneEndsTheSelection() {
        QFETCH(QString, how);
        RegionSelector selector(
            [] {
                return QList<RegionSelector::Screen>{{1, QRect(0, 0, 640, 400), nullptr, {}}};
            },
            [](const QList<RegionSelector::Screen>&) {
                QImage frozen(640, 400, QImage::Format_RGB32);
                frozen.fill(Qt::darkCyan);
                return QList<QImage>{frozen};
            });
        for (int round = 1; round <= 2; ++round) {
            int completions = 0;
            std::optional<CaptureRegion> chosen{CaptureRegion{}};
            selector.begin(std::nullopt, [&](std::optional<CaptureRegion> region) {
                ++completions;
                chosen = region;
            });
            QVERIFY(selector.isSelecting());
            QWidget* overlay = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->geometry() == QRect(0, 0, 640, 400))
                    overlay = w;
            QVERIFY(overlay);
            if (how == u"close")
                overlay->windowHandle()->close(); // what a window manager's close request does
            else if (how == u"destroy")
                delete overlay;
            else
                QTest::keyClick(overlay, Qt::Key_Escape);
            QTRY_VERIFY(!selector.isSelecting());
            QCOMPARE(completions, 1);
            QVERIFY(!chosen);
        }
    }

    // The panel's colour read from a picture of our icon on it: the ring of its edge, whatever the
    // icon shows inside or a neighbour's icon touching one side.
    void panelColourBehindTheIcon_data() {
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QString>("inside"); // what the picture shows besides the panel
        QTest::addColumn<bool>("dark");      // the colour read is dark
        QTest::newRow("a dark panel, our light glyph on it")
            << QColor(0x1f, 0x1f, 0x1f) << u"glyph"_s << true;
        QTest::newRow("a light panel, a dark glyph") << QColor(0xf0, 0xf0, 0xf0) << u"glyph"_s << false;
        QTest::newRow("a dark panel, a white neighbour touching one side")
            << QColor(0x1f, 0x1f, 0x1f) << u"neighbour"_s << true;
        QTest::newRow("a light panel, nothing on it") << QColor(0xf0, 0xf0, 0xf0) << u""_s << false;
    }
    void panelColourBehindTheIcon() {
        QFETCH(QColor, panel);
        QFETCH(QString, inside);
        QFETCH(bool, dark);
        QImage picture(22, 30, QImage::Format_RGB32);
        picture.fill(panel);
        QPainter p(&picture);
        if (inside == u"glyph")
            p.fillRect(3, 7, 16, 16, dark ? Qt::white : Qt::black); // as our glyph, kept off the edge
        else if (inside == u"neighbour")
            p.fillRect(0, 0, 1, 30, Qt::white);
        p.end();
        const std::optional<QColor> read = TrayHost::panelColour(picture);
        QVERIFY(read);
        QCOMPARE(read->lightnessF() < 0.5, dark);
        QCOMPARE(*read, panel);
        QVERIFY(!TrayHost::panelColour(QImage(2, 2, QImage::Format_RGB32)));
        QVERIFY(!TrayHost::panelColour(QImage()));
    }

    // Installed, the symbolic icons are handed to a StatusNotifierItem host by name, for it to colour.
    void statusIconsComeFromTheTheme() {
        QTemporaryDir themes;
        // A theme of its own name: Qt 6.4 keeps the themes it has read, search paths or not.
        const QString folder = themes.filePath(u"glintfold-test/symbolic/apps"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile index(themes.filePath(u"glintfold-test/index.theme"_s));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Qt finds icons through this index: a folder not listed under Directories is not
        // searched. The size range lets one SVG serve sizes from 8 to 512.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n"
                    "[symbolic/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        // Closed before the theme is switched on, so that the whole index is on disk when Qt reads
        // it.
        index.close();
        for (const QString& name : {AppDelegate::idleIconName, AppDelegate::capturedIconName})
            QVERIFY(QFile::copy(u"" GLINTFOLD_SOURCE_DIR "/data/icons/"_s + name + u".svg"_s,
                                folder + u"/"_s + name + u".svg"_s));
        // Search paths and theme name apply to the whole process, so they are kept here and put
        // back below for the cases that run later.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(u"glintfold-test"_s);
        // An icon from a theme looks itself up again when the theme changes: asked before that.
        const QIcon idle = AppDelegate::idleIcon(false, true);
        const QIcon captured = AppDelegate::capturedIcon(true, true);
        const QIcon drawn = AppDelegate::idleIcon(false, false);
        const QString idleName = idle.name(), capturedName = captured.name(), drawnName = drawn.name();
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(theme);
        // The comparisons wait until the theme is restored: a failing QCOMPARE returns at once and
        // would leave the test theme set.
        QCOMPARE(idleName, AppDelegate::idleIconName);
        QCOMPARE(capturedName, AppDelegate::capturedIconName);
        QVERIFY(drawnName.isEmpty()); // an X11 tray gets the drawn pixels, never the theme's grey
    }
};

// Toasts, menus and pixmaps need a full QApplication, so the variant without a GUI will not do
// here.
QTEST_MAIN(TestShell)
#include "tst_Shell.moc"
