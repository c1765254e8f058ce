#include "ButtonRules.h"
#include "MainMenuActions.h"
#include "MenuRules.h"
#include "ModelFixture.h"
#include "ModelTypes.h"
#include "RoundedThumbnail.h"
#include "Symbols.h"
#include "SystemColors.h"
#include "TestFiles.h"
#include "ViewModel.h"
#include "WindowCoordinator.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The macro refers to the module's plugin by name, which keeps a statically linked plugin in the
// test program. Without it "import Glintfold.Ui" could find no registered types.
Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Adds a view model to the model fixture. make() has to run first, because the view model is built
// from *model. As a member of the derived struct, views is also destroyed before the model and
// preferences it was given.
struct Fixture : test::ModelFixture {
    std::unique_ptr<ViewModel> views;
    Fixture() {
        make();
        views = std::make_unique<ViewModel>(*model, prefs);
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot named like another with _data added only fills
// the table, and its partner then runs once for every row, reading the columns with QFETCH by name
// and type.
class TestUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file name serves as both row name and value, so a failure names the QML file that did
    // not load.
    void everyQmlFileLoads_data() {
        QTest::addColumn<QString>("file");
        for (const char* f : {"Theme.qml", "PrimaryButton.qml", "QuietButton.qml", "KeyCap.qml",
                              "LibraryWindow.qml", "MiniWindow.qml", "SettingsWindow.qml"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void everyQmlFileLoads() {
        QFETCH(QString, file);
        if (file == u"Theme.qml"_s) { // a singleton: used through the module
            QQmlEngine engine;
            engine.addImportPath(u"qrc:/qt/qml"_s);
            QQmlComponent c(&engine);
            // The four theme colours are bound to ordinary properties of an item, since C++ can
            // then read them by name with property(). The import line also proves that the module
            // resolves through the import path.
            c.setData("import QtQuick\nimport Glintfold.Ui\nItem { property color a: Theme.accent; "
                      "property color w: Theme.windowBackground; property color c: Theme.cardBackground; "
                      "property color h: Theme.hairline }",
                      QUrl());
            std::unique_ptr<QObject> item(c.create());
            QVERIFY2(item, qPrintable(c.errorString()));
            QCOMPARE(item->property("a").value<QColor>(), QColor(0xff, 0x5c, 0x33));
            // The neutral colours are compared only with one another, so the theme can be retuned
            // without touching this test. The accent above is the one colour fixed to an exact
            // value.
            const QColor w = item->property("w").value<QColor>(), card = item->property("c").value<QColor>(),
                         h = item->property("h").value<QColor>();
            QVERIFY(w != card && card != h && w != h); // three distinct roles
            return;
        }
        Fixture f; // the view model the windows bind to, as the window coordinator hands it over
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        // Has to come before create(): bindings are evaluated while the object is built, and would
        // otherwise run without their view model.
        ModelTypes::provide(engine, f.views.get());
        QQmlComponent c(&engine, QUrl(u"qrc:/qt/qml/Glintfold/Ui/"_s + file));
        // Declared last and so destroyed first, while the component, the engine and the fixture it
        // binds to still exist.
        std::unique_ptr<QObject> object(c.create());
        QVERIFY2(object, qPrintable(c.errorString()));
    }

    void controls() {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent c(&engine);
        // The checks below find the controls by position: childItems() lists them in the order
        // written here, so 0 is the primary button, 1 the quiet one, 2 the key cap on an accent
        // backdrop and 3 the plain key cap. A control added in front would shift them all.
        c.setData("import QtQuick\nimport Glintfold.Ui\nRow { PrimaryButton { text: \"캡처\" } "
                  "QuietButton { text: \"x\" } KeyCap { text: \"F1\"; accentBackdrop: true } KeyCap { text: "
                  "\"Super+A\" } }",
                  QUrl());
        std::unique_ptr<QObject> row(c.create());
        QVERIFY2(row, qPrintable(c.errorString()));
        const QList<QQuickItem*> items = qobject_cast<QQuickItem*>(row.get())->childItems();
        QCOMPARE(items[0]->height(), 30.0);
        QCOMPARE(items[1]->height(), 30.0);
        QVERIFY(items[1]->width() >= 30);
        QVERIFY(items[2]->width() >= 22);
        QCOMPARE(items[2]->height(), 18.0);
        // The tolerance allows for an alpha rounded to 8 bits: 0.22 becomes 56/255, about 0.2196.
        // The two caps differ only in backdrop and text, so this pair shows that accentBackdrop
        // picks the stronger fill.
        QVERIFY(qAbs(items[2]->property("color").value<QColor>().alphaF() - 0.22f) < 0.01f);
        QVERIFY(qAbs(items[3]->property("color").value<QColor>().alphaF() - 0.08f) < 0.01f);
    }

    // Every symbol a view names is one that is drawn: a misspelt name shows nothing.
    void viewsNameDrawnSymbols() {
        // Matches a name written directly after the colon, as in symbol: "x". Inside a Symbol
        // block the name may be an expression, so there the next three patterns work in turn: the
        // block up to its first closing brace, the rest of its name line, then each quoted text on
        // it. A line such as name: on ? "a" : "b" thus yields both a and b.
        const QRegularExpression property(uR"re((?:symbol|trailingSymbol)\s*:\s*"([^"]+)")re"_s);
        const QRegularExpression symbolBlock(uR"re(\bSymbol\s*\{[^}]*)re"_s);
        const QRegularExpression nameLine(uR"re(\bname\s*:([^\n;]*))re"_s);
        const QRegularExpression quoted(uR"re("([^"]+)")re"_s);
        // Reads the QML sources from the source tree, not from the resources, so the tree has to
        // be present at the compiled-in path when the test runs.
        const QDir views(QStringLiteral(GLINTFOLD_SOURCE_DIR "/src/ui"));
        const QStringList files = views.entryList({u"*.qml"_s});
        // A wrong directory gives an empty list, and the loop would then pass without having
        // looked at anything. The count of names at the end guards the patterns in the same way.
        QVERIFY(files.size() > 10);
        int named = 0;
        for (const QString& file : files) {
            QFile f(views.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QStringList names;
            for (const QRegularExpressionMatch& m : property.globalMatch(text))
                names.append(m.captured(1));
            for (const QRegularExpressionMatch& block : symbolBlock.globalMatch(text))
                for (const QRegularExpressionMatch& line : nameLine.globalMatch(block.captured(0)))
                    for (const QRegularExpressionMatch& q : quoted.globalMatch(line.captured(1)))
                        names.append(q.captured(1));
            for (const QString& name : names) {
                ++named;
                QVERIFY2(Symbols::exists(name), qPrintable(file + u": "_s + name));
            }
        }
        QVERIFY(named > 20);
    }

    void symbolsAreDrawnInTheirColour_data() {
        QTest::addColumn<QString>("name");
        QStringList names = Symbols::names();
        // Sorted so that the order of the rows does not depend on the order in which names()
        // returns them.
        names.sort();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void symbolsAreDrawnInTheirColour() {
        QFETCH(QString, name);
        const QColor accent = QColor::fromRgbF(1.0f, 0.36f, 0.2f);
        // In this format the colour channels are not multiplied by alpha, so they can be compared
        // directly with the accent, which is 255, 92, 51 in 8 bits.
        const QImage image = Symbols::render(name, 48, accent).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(48, 48));
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Partly covered edge pixels carry colour channels rounded at a low alpha, which
                // can stray from the accent. Only nearly opaque pixels are judged, and those may
                // still be off by 2 in each channel.
                if (c.alpha() < 250)
                    continue;
                ++solid;
                QVERIFY2(qAbs(c.red() - accent.red()) <= 2 && qAbs(c.green() - accent.green()) <= 2 &&
                             qAbs(c.blue() - accent.blue()) <= 2,
                         qPrintable(u"%1 at %2,%3"_s.arg(c.name()).arg(x).arg(y)));
            }
        QVERIFY2(solid >= 20, qPrintable(QString::number(solid))); // something is drawn
        // An unknown name gives a null image rather than an empty picture, so a caller can tell
        // the two apart.
        QVERIFY(Symbols::render(u"no.such.symbol"_s, 48, accent).isNull());
    }

    // Where a symbol must be drawn and where it must stay empty (points of the 24-point grid): the
    // shapes that tell one symbol from another.
    void symbolShapes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("inked");
        QTest::addColumn<QPointF>("empty");
        // Each row pairs a point that has to be covered with one that has to stay clear, so
        // neither a blank image nor a filled square can pass. The empty point here, (12, 23.5),
        // falls on pixel (24, 47), in the bottom row of the image.
        QTest::newRow("power: ring closed at the left")
            << u"system-shutdown"_s << QPointF(4, 12.5) << QPointF(12, 20.5 + 3);
        QTest::newRow("power: ring open at the top, right of the stroke")
            << u"system-shutdown"_s << QPointF(12, 20.5) << QPointF(14.2, 4.8);
        QTest::newRow("power: ring open at the top, left of the stroke")
            << u"system-shutdown"_s << QPointF(20, 12.5) << QPointF(9.8, 4.8);
        QTest::newRow("magnifying glass: a ring with a handle")
            << u"edit-find"_s << QPointF(20.5, 20.5) << QPointF(10, 10);
        // Shapes that overlap are one shape, not cut where they meet.
        QTest::newRow("gear: a tooth joins the ring, the hub is open")
            << u"preferences-system"_s << QPointF(12, 5.5) << QPointF(12, 12);
        QTest::newRow("camera: the top joins the body, the lens ring is open")
            << u"camera-photo"_s << QPointF(12, 8) << QPointF(12, 10.5);
    }

    void symbolShapes() {
        QFETCH(QString, name);
        QFETCH(QPointF, inked);
        QFETCH(QPointF, empty);
        const QImage image = Symbols::render(name, 48, Qt::black).convertToFormat(QImage::Format_ARGB32);
        // The image is 48 pixels wide for a grid of 24 points, hence the factor 2. The result is
        // rounded to a whole pixel: (14.2, 4.8) becomes (28.4, 9.6) and so pixel (28, 10).
        // Coordinates have to stay below 23.75, or rounding would reach pixel 48, outside the
        // image.
        const auto alphaAt = [&](QPointF p) { return qAlpha(image.pixel((p * 2).toPoint())); };
        // The limits leave room for antialiasing, but a point in a test row should still lie clear
        // of an outline, where the alpha may fall between 40 and 200.
        QVERIFY2(alphaAt(inked) > 200, qPrintable(QString::number(alphaAt(inked))));
        QVERIFY2(alphaAt(empty) < 40, qPrintable(QString::number(alphaAt(empty))));
    }

    // What a button's fill tells of its state, as relations rather than the figures themselves: a
    // primary button is full at rest and while it works on the user's command (busy, so disabled),
    // lighter pressed, palest disabled; a quiet one shows nothing at rest, a tint under the pointer,
    // a deeper one pressed (also disabled, the press is felt), and no tint for a disabled one hovered.
    void buttonFillsTellTheState() {
        using B = ButtonRules;
        // The arguments are enabled, pressed and, if given, busy. Together the checks fix an
        // order: disabled is paler than pressed, and pressed is paler than full. Pressing a
        // disabled primary button changes nothing.
        QCOMPARE(B::primaryFillOpacity(true, false), 1.0);
        QCOMPARE(B::primaryFillOpacity(false, false, true), 1.0);
        QVERIFY(B::primaryFillOpacity(true, true) < 1.0);
        QVERIFY(B::primaryFillOpacity(false, false) < B::primaryFillOpacity(true, true));
        QCOMPARE(B::primaryFillOpacity(false, false), B::primaryFillOpacity(false, true));

        // Here the arguments are enabled, pressed and hovered. A press outranks the enabled state,
        // so a disabled button that is pressed has the same fill as an enabled one, while hovering
        // counts only when the button is enabled.
        QCOMPARE(B::quietFillOpacity(true, false, false), 0.0);
        QVERIFY(B::quietFillOpacity(true, false, true) > 0);
        QVERIFY(B::quietFillOpacity(true, true, true) > B::quietFillOpacity(true, false, true));
        QCOMPARE(B::quietFillOpacity(false, false, true), 0.0);
        QCOMPARE(B::quietFillOpacity(false, true, false), B::quietFillOpacity(true, true, false));
    }

    // The views' colours are the application palette's, and follow it when it changes (the program
    // sets its dark palette when the desktop turns dark).
    void systemColorsFollowThePalette() {
        // The palette belongs to the whole application, so the old one is kept and set again at
        // the end for the tests that follow.
        const QPalette before = QGuiApplication::palette();
        SystemColors colors;
        QSignalSpy changed(&colors, &SystemColors::changed);
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(u"#1e1e1e"_s));
        dark.setColor(QPalette::Base, QColor(u"#2a2a2a"_s));
        dark.setColor(QPalette::WindowText, QColor(u"#f0f0f0"_s));
        dark.setColor(QPalette::Highlight, QColor(u"#3584e4"_s));
        QGuiApplication::setPalette(dark);
        // No event loop runs between setPalette() and this check, so the signal has to be emitted
        // during the call itself. The count is a lower bound because one change of palette may be
        // announced more than once.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(SystemColors::window(), QColor(u"#1e1e1e"_s));
        QCOMPARE(SystemColors::base(), QColor(u"#2a2a2a"_s));
        QCOMPARE(SystemColors::windowText(), QColor(u"#f0f0f0"_s));
        QCOMPARE(SystemColors::highlight(), QColor(u"#3584e4"_s));
        QGuiApplication::setPalette(before);
        QCOMPARE(SystemColors::window(), before.color(QPalette::Active, QPalette::Window));
    }

    // A thumbnail is cut to its card's rounded corners: where the picture reaches a corner the corner
    // is transparent, the rest of the picture opaque; a letterboxed picture keeps its own corners
    // where they lie inside the rounded card.
    void roundedThumbnailCorners_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("bounds");
        QTest::addColumn<QList<QPoint>>("clear");
        QTest::addColumn<QList<QPoint>>("opaque");
        // With a radius of 10, the arc of the top left corner is centred on (10, 10). The middle
        // of pixel (1, 1) lies about 12.0 from there and is cut away, while that of (5, 5) lies
        // about 6.4 away and stays.
        const QList<QPoint> cardCorners{{0, 0}, {1, 1}, {159, 0}, {158, 1}, {0, 89}, {159, 89}, {157, 87}};
        const QList<QPoint> cardEdges{{80, 45}, {0, 45}, {159, 45}, {80, 0},
                                      {80, 89}, {10, 0}, {0, 10},   {5, 5}};
        QTest::newRow("fills the card") << QSize(320, 180) << QSizeF(160, 90) << cardCorners << cardEdges;
        QTest::newRow("enlarged to the card") << QSize(32, 18) << QSizeF(160, 90) << cardCorners << cardEdges;
        // A square picture is fitted to the height of 90 and centred, so it covers columns 35 to
        // 124. Its own corners lie well away from the card's arcs and stay square and opaque.
        QTest::newRow("pillarboxed") << QSize(100, 100) << QSizeF(160, 90)
                                     << QList<QPoint>{{0, 45}, {30, 45}, {130, 45}, {159, 45}}
                                     << QList<QPoint>{{35, 0}, {124, 0}, {35, 89}, {124, 89}, {80, 45}};
        // The picture covers rows 5 to 84. Its corner pixel (0, 5) has its middle about 10.5 from
        // the arc's centre, just beyond the radius, so the card cuts it although the picture
        // starts below the card's top edge.
        QTest::newRow("letterboxed, picture corners near the card's")
            << QSize(160, 80) << QSizeF(160, 90) << QList<QPoint>{{0, 5}, {159, 84}, {80, 2}}
            << QList<QPoint>{{80, 5}, {0, 45}, {5, 10}};
    }

    void roundedThumbnailCorners() {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, bounds);
        QFETCH(QList<QPoint>, clear);
        QFETCH(QList<QPoint>, opaque);
        // The source format has no alpha channel, so any transparency found in the result was made
        // by the cut.
        QImage red(picture, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QImage cut = RoundedThumbnail::cut(red, bounds, 10);
        QCOMPARE(cut.size(), bounds.toSize());
        for (QPoint p : clear)
            QVERIFY2(qAlpha(cut.pixel(p)) < 60,
                     qPrintable(u"(%1, %2) alpha %3"_s.arg(p.x()).arg(p.y()).arg(qAlpha(cut.pixel(p)))));
        for (QPoint p : opaque) {
            const QRgb c = cut.pixel(p);
            QVERIFY2(qAlpha(c) == 255 && qRed(c) == 255 && qGreen(c) == 0,
                     qPrintable(u"(%1, %2) %3"_s.arg(p.x()).arg(p.y()).arg(c, 8, 16)));
        }
        // A missing picture and bounds without width both give a null image, for which the caller
        // needs no special case before the call.
        QVERIFY(RoundedThumbnail::cut(QImage(), bounds, 10).isNull());
        QVERIFY(RoundedThumbnail::cut(red, QSizeF(0, 90), 10).isNull());
    }

    void shortcutTexts_data() {
        QTest::addColumn<QVariant>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QVariant(u"Ctrl+,"_s) << u"Ctrl+,"_s;
        // A standard key reaches C++ as a bare number, so the rule has to turn an integer back
        // into a key sequence, where a text or a key sequence is already spelled out.
        QTest::newRow("standard key, as QML passes it") << QVariant(int(QKeySequence::Copy)) << u"Ctrl+C"_s;
        QTest::newRow("key sequence")
            << QVariant::fromValue(QKeySequence(u"Ctrl+Backspace"_s)) << u"Ctrl+Backspace"_s;
        QTest::newRow("none") << QVariant() << QString();
        QTest::newRow("empty text") << QVariant(QString()) << QString();
    }

    void shortcutTexts() {
        QFETCH(QVariant, shortcut);
        QFETCH(QString, text);
        QCOMPARE(MenuRules::shortcutText(shortcut), text);
    }

    void framesComeBackOnScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on the first screen") << QRect(100, 100, 1040, 680) << QRect(100, 100, 1040, 680);
        QTest::newRow("on the second screen") << QRect(2000, 50, 1040, 680) << QRect(2000, 50, 1040, 680);
        // The first screen is 1920 by 1050. This frame still shows an area 64 wide and 150 high at
        // the bottom left, enough to take hold of, so it is left where it is.
        QTest::newRow("mostly off, a grip still on")
            << QRect(-1000, 900, 1064, 680) << QRect(-1000, 900, 1064, 680);
        // A frame that cannot be reached is centred on the first screen and keeps its size: (1920
        // - 1040) / 2 = 440 and (1050 - 680) / 2 = 185.
        QTest::newRow("on a monitor unplugged since")
            << QRect(5000, 100, 1040, 680) << QRect(440, 185, 1040, 680);
        // Only 10 by 10 pixels of this frame overlap the screen. That counts as lost, so touching
        // a screen is not enough to keep a position.
        QTest::newRow("only a sliver on") << QRect(-390, 1040, 400, 400) << QRect(760, 325, 400, 400);
        // Off every screen and too large for the first: the size is cut to the screen's before
        // centring, which leaves the frame at the screen's origin.
        QTest::newRow("larger than the first screen")
            << QRect(-5000, 0, 3000, 2000) << QRect(0, 0, 1920, 1050);
    }

    void framesComeBackOnScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        const QList<QRect> screens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 2560, 1400)};
        QCOMPARE(WindowCoordinator::onScreen(frame, screens), expected);
        QCOMPARE(WindowCoordinator::onScreen(frame, {}), frame); // no screen known: as it was
    }

    void miniFrame_data() {
        QTest::addColumn<QRect>("saved"); // null: none saved
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1920, 1050);
        Q_UNUSED(screen)
        QTest::newRow("first time: top right") << QRect() << QRect(1522, 20, 378, 60);
        // A frame already of the strip's size is used unchanged. In the next row only the position
        // survives: the right edge 100 + 500 = 600 gives x = 600 - 378 = 222, and the bottom edge
        // 200 + 90 = 290 gives y = 290 - 60 = 230.
        QTest::newRow("saved frame") << QRect(100, 200, 378, 60) << QRect(100, 200, 378, 60);
        QTest::newRow("old size: right and bottom kept")
            << QRect(100, 200, 500, 90) << QRect(222, 230, 378, 60);
    }

    void miniFrame() {
        QFETCH(QRect, saved);
        QFETCH(QRect, expected);
        // The table marks "none saved" with a null rectangle, which becomes an empty optional
        // here. The strip then goes 20 pixels from the top and right edges: 1920 - 378 - 20 =
        // 1522.
        QCOMPARE(WindowCoordinator::miniFrame(saved.isNull() ? std::nullopt : std::optional(saved),
                                              QRect(0, 0, 1920, 1050)),
                 expected);
    }

    void windowsAreMadeOnFirstUseAndSwitch() {
        Fixture f;
        int libraryShown = 0;
        // The coordinator is declared after the fixture because it receives raw pointers to the
        // model and view model, and so has to be destroyed first. The callback counts how often
        // the library is shown.
        WindowCoordinator windows({f.model.get(), f.views.get(), {}, [&] { ++libraryShown; }, {}}, f.prefs);
        QVERIFY(!windows.hasEngine()); // nothing until a window is asked for
        windows.showLibrary();
        QVERIFY(windows.hasEngine());
        QQuickWindow* library = windows.libraryWindow();
        QVERIFY(library && library->isVisible());
        QCOMPARE(library->size(), WindowCoordinator::librarySize);
        // QRect's centre is rounded to whole pixels, so each axis can be off by one. The Manhattan
        // length adds both axes, hence the limit of 2.
        const QPoint offCentre =
            library->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2); // centred, up to rounding
        QCOMPARE(library->minimumSize(), QSize(860, 540));
        QCOMPARE(libraryShown, 1);

        windows.showMini();
        QVERIFY(!library->isVisible()); // never both
        QVERIFY(windows.miniWindow()->isVisible());
        QCOMPARE(windows.miniWindow()->size(), WindowCoordinator::miniSize);
        windows.showLibrary();
        QVERIFY(!windows.miniWindow()->isVisible());
        QCOMPARE(windows.libraryWindow(), library); // kept and reused

        // The library and the mini window replace each other, but the settings window opens beside
        // whichever is showing and hides neither.
        windows.showSettings();
        QCOMPARE(windows.settingsWindow()->title(), u"Glintfold 설정"_s);
        QVERIFY(windows.settingsWindow()->isVisible() && library->isVisible());
    }

    void libraryFrameIsRemembered() {
        Fixture f;
        {
            // The inner scope destroys the first coordinator before the preferences are read, so
            // the frame has to be stored by then. The second coordinator shares only the
            // preferences and the models with it, which proves that the geometry came from
            // storage.
            WindowCoordinator windows({f.model.get(), f.views.get(), {}, {}, {}}, f.prefs);
            windows.showLibrary();
            windows.libraryWindow()->setGeometry(QRect(40, 50, 900, 600));
        }
        QCOMPARE(f.prefs.value(WindowCoordinator::libraryFrameKey).toRect(), QRect(40, 50, 900, 600));
        WindowCoordinator again({f.model.get(), f.views.get(), {}, {}, {}}, f.prefs);
        again.showLibrary();
        QCOMPARE(again.libraryWindow()->geometry(), QRect(40, 50, 900, 600));
    }

    void mainMenu() {
        Fixture f;
        // Two captures, so that "select all" further down has a known number to select.
        test::touchAll(f.dir.path(), {u"a.png"_s, u"b.png"_s});
        f.model->reload();
        WindowCoordinator windows({f.model.get(), f.views.get(), {}, {}, {}}, f.prefs);
        windows.showLibrary();
        QQuickWindow* library = windows.libraryWindow();
        auto* menuBar = qvariant_cast<QQuickItem*>(library->property("menuBar"));
        QVERIFY(menuBar);
        QStringList menus;
        QHash<QString, QString> shortcuts;
        QHash<QString, QObject*> actions;
        const QQmlListReference menuList(menuBar, "menus");
        for (qsizetype i = 0; i < menuList.count(); ++i) {
            QObject* menu = menuList.at(i);
            menus.append(menu->property("title").toString());
            const QQmlListReference content(menu, "contentData");
            for (qsizetype k = 0; k < content.count(); ++k) {
                QObject* item = content.at(k);
                // A menu's content can hold menu items, which carry an action, or bare actions,
                // which are recognised by their own shortcut property. Separators have neither and
                // are skipped. An action without a shortcut is still recorded, with an empty text,
                // which matters for the count compared below.
                QObject* action = item->property("action").value<QObject*>();
                if (!action && item->metaObject()->indexOfProperty("shortcut") >= 0)
                    action = item;
                if (action) {
                    shortcuts.insert(action->property("text").toString(),
                                     action->property("shortcut").toString());
                    actions.insert(action->property("text").toString(), action);
                }
            }
        }
        QCOMPARE(menus, (QStringList{u"Glintfold(&G)"_s, u"편집(&E)"_s, u"창(&W)"_s}));
        QCOMPARE(shortcuts.value(u"설정…"_s), u"Ctrl+,"_s);
        QCOMPARE(shortcuts.value(u"모두 선택"_s), u"Ctrl+A"_s);
        QCOMPARE(shortcuts.value(u"휴지통으로 이동"_s), u"Ctrl+Backspace"_s);
        QCOMPARE(shortcuts.value(u"캡처 보관함"_s), u"Ctrl+0"_s);
        QCOMPARE(shortcuts.value(u"Glintfold 종료"_s), u"Ctrl+Q"_s);

        // Each entry shows its shortcut as the desktop writes it.
        QHash<QString, QString> shown;
        for (qsizetype i = 0; i < menuList.count(); ++i) {
            QObject* menu = menuList.at(i);
            const int count = menu->property("count").toInt();
            for (int k = 0; k < count; ++k) {
                QQuickItem* entry = nullptr;
                // This pass looks at the items the menu shows, not at the objects declared in it.
                // The reply stays null if the call fails, and a separator has no child named
                // shortcutHint, so neither is recorded.
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, k));
                auto* hint = entry ? entry->findChild<QQuickItem*>(u"shortcutHint"_s) : nullptr;
                if (hint)
                    shown.insert(entry->property("text").toString(), hint->property("text").toString());
            }
        }
        QCOMPARE(shown.value(u"설정…"_s), u"Ctrl+,"_s);
        QCOMPARE(shown.value(u"복사"_s), u"Ctrl+C"_s);
        QCOMPARE(shown.value(u"휴지통으로 이동"_s), u"Ctrl+Backspace"_s);
        QCOMPARE(shown.value(u"닫기"_s), u"Ctrl+W"_s);
        // Both tables are keyed by the entry's text, so equal sizes mean that the entries without
        // a shortcut have a hint item too, if an empty one.
        QCOMPARE(shown.size(), shortcuts.size());

        // With the library window active and no text field focused, "모두 선택" selects the captures.
        library->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(library));
        QMetaObject::invokeMethod(actions.value(u"모두 선택"_s), "trigger");
        QCOMPARE(f.model->selection().size(), qsizetype(2));
        // "Glintfold 정보" says what the program is, with its version.
        QVERIFY(actions.contains(u"Glintfold 정보"_s));
        QMetaObject::invokeMethod(actions.value(u"Glintfold 정보"_s), "trigger");
        // The fixture's dialogs record what they are asked instead of opening a window that would
        // block the test. A count of one also shows that nothing before this point asked for a
        // dialog.
        QCOMPARE(f.desktop.dialogs.asked.size(), qsizetype(1));
        QVERIFY2(f.desktop.dialogs.asked.first().startsWith(u"about:Glintfold 1.0\n"_s),
                 qPrintable(f.desktop.dialogs.asked.first()));
    }

    void selectAllAndTrashGoToTextFieldsFirst() {
        QQmlEngine engine;
        QQmlComponent c(&engine);
        // The aliases make the two inner items readable from C++ as properties of the window. The
        // window is never shown, since targetFor() is handed the focused object and the windows as
        // arguments.
        c.setData("import QtQuick\nimport QtQuick.Controls.Basic\nWindow { property alias field: f; "
                  "property alias plain: p; TextField { id: f } Item { id: p } }",
                  QUrl());
        std::unique_ptr<QObject> window(c.create());
        QVERIFY2(window, qPrintable(c.errorString()));
        auto* w = qobject_cast<QWindow*>(window.get());
        QObject* field = window->property("field").value<QObject*>();
        QObject* plain = window->property("plain").value<QObject*>();
        QWindow other;
        using T = MainMenuActions::Target;
        // The arguments are the focused object, the active window and the library window. The text
        // field is considered first, whatever window is active; only then does it matter whether
        // the active window is the library.
        QCOMPARE(MainMenuActions::targetFor(field, w, w), T::textField); // a text field, even in the library
        QCOMPARE(MainMenuActions::targetFor(field, &other, w), T::textField);
        QCOMPARE(MainMenuActions::targetFor(plain, w, w), T::library);      // the library window is active
        QCOMPARE(MainMenuActions::targetFor(plain, &other, w), T::nothing); // another window
        QCOMPARE(MainMenuActions::targetFor(nullptr, nullptr, w), T::nothing);
        QCOMPARE(MainMenuActions::targetFor(plain, w, nullptr), T::nothing); // no library window yet
    }

    void regionSelectionHidesOnce() {
        Fixture f;
        WindowCoordinator windows({f.model.get(), f.views.get(), {}, {}, {}}, f.prefs);
        windows.showLibrary();
        windows.showSettings();
        windows.setHiddenForRegionSelection(true);
        QVERIFY(!windows.libraryWindow()->isVisible());
        QVERIFY(windows.settingsWindow()->isVisible()); // the settings window is left alone
        windows.setHiddenForRegionSelection(true);      // hidden already: nothing more
        // Hiding is a state, not a count: one release undoes both calls above. The second hide
        // must not record the already hidden library as its earlier state, or this release would
        // leave it hidden. The repeated release below has to be just as harmless.
        windows.setHiddenForRegionSelection(false);
        QVERIFY(windows.libraryWindow()->isVisible());
        windows.setHiddenForRegionSelection(false);
        QVERIFY(windows.libraryWindow()->isVisible());
    }
};

// Creates the application object before any slot runs, which the palette, the screens and the
// windows need. The generated moc code is included after it because a class with Q_OBJECT defined
// in a .cpp file has no header for moc to work from.
QTEST_MAIN(TestUi)
#include "tst_Ui.moc"
