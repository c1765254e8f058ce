/*
 * Drives the application's real QML windows with synthetic mouse and keyboard input, then checks
 * both what the windows show and what the model, the settings store and the desktop fakes
 * recorded. A test typically builds a Views fixture, which fills a temporary capture folder, lets
 * the test alter the fakes, and then starts the model, the view model and the window coordinator
 * in that order. The test opens a window, finds items by object name, acts through helpers such as
 * click, typeText and choose, and compares. Results that arrive within the call are compared
 * directly; those that need the event loop, an animation or the text reader are polled with the
 * QTRY macros. The list of thumbnail requests is static and outlives a fixture, so the test that
 * reads it clears it first.
 */
#include "Brand.h"
#include "ImageWriter.h"
#include "ModelFixture.h"
#include "ModelTypes.h"
#include "QuickItems.h"
#include "RoundedThumbnail.h"
#include "TestFiles.h"
#include "ViewModel.h"
#include "ViewRules.h"
#include "WidthReader.h"
#include "WindowCoordinator.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// A statically linked QML plugin has to be named in the executable; otherwise the linker may drop
// it and `import Glintfold.Ui` finds no types.
Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using test::all;
using test::collect;
using test::one;
using namespace Qt::StringLiterals;

namespace {

// The real windows, loaded by the coordinator over the model and its fakes, with captures in the
// capture folder.
struct Views : test::ModelFixture {
    // The order of these two members matters. Members are destroyed in reverse, so the
    // coordinator, which holds raw pointers to the model and the view model, goes first, then the
    // view model, and the base class's model last.
    std::unique_ptr<ViewModel> views;
    std::unique_ptr<WindowCoordinator> windows;

    // Files come first, then `before`, then the model. What `before` changes (fake displays,
    // refused permission, stored settings, more pictures) is therefore in place when the model is
    // made and started, as at a real launch. The store, the prefs and the fakes are usable inside
    // `before`; the model, `views` and `windows` are not there yet.
    explicit Views(const QStringList& captures = {}, const std::function<void(Views&)>& before = {}) {
        test::touchAll(dir.path(), captures);
        // Calling an empty std::function throws, and most tests pass none.
        if (before)
            before(*this);
        // From here on `model` can be dereferenced, which the view model and the hooks below need.
        make();
        model->start();
        views = std::make_unique<ViewModel>(*model, prefs);
        // The hooks take plain pointers and a static function, so nothing here owns the model or
        // the view model. The two empty hooks are left at their defaults.
        windows = std::make_unique<WindowCoordinator>(
            WindowCoordinator::ModelHooks{model.get(), views.get(), thumbnail, {}, {}}, prefs);
    }

    // Each thumbnail asked for, and whether it was on screen.
    static inline QList<std::pair<QString, bool>> asked;

    // The thumbnail cache's answer, decoded at once: a file that is no picture has none.
    static QFuture<QImage> thumbnail(const QString& path, int maxPixel, bool onScreen) {
        // The request is recorded before decoding, so a file that holds no picture is listed too.
        // The bare file name is the key, which lets a test compare without the temporary folder's
        // path.
        asked.append({QFileInfo(path).fileName(), onScreen});
        const QImage image(path);
        // A null image is passed on as it is, since scaling one only prints a warning. Otherwise
        // the picture is fitted into a square with its shape kept: 1280 x 840 asked for at 320
        // comes back as 320 x 210.
        return QtFuture::makeReadyFuture(
            image.isNull() ? image : image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    }

    // Shows the library and waits until it is exposed and has the keyboard, because Qt Quick gives
    // items active focus only in an active window. A wait that runs out is a warning and not a
    // failure: QVERIFY returns without a value and so cannot stand in a function that returns a
    // window.
    QQuickWindow* library() {
        windows->showLibrary();
        QQuickWindow* w = windows->libraryWindow();
        w->requestActivate();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("library window not exposed");
        if (!QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w; }, 2000))
            qWarning("library window not active");
        return w;
    }

    // Reads the model's whole order, even while a search filters the grid: searchField still gets
    // three names here when two cells are shown.
    QStringList order() const {
        QStringList ids;
        for (const CaptureItem& i : model->items())
            ids.append(i.id());
        return ids;
    }
};

// Popups (menus, the display popover) are objects of the QML tree, not items.
QObject* popup(QQuickWindow* w, const QString& name) {
    // The search goes through QObject children, so a menu is found whether or not it is open. The
    // result is null when the name is unknown.
    return w->findChild<QObject*>(name);
}

// A null item counts as not shown, so `!shown(...)` also passes when the item does not exist.
// isVisible takes hidden parents into account, but the opacity is the item's own. An item that is
// fading out stays shown until its opacity reaches 0, which is why closings are polled.
bool shown(QQuickItem* item) {
    return item && item->isVisible() && item->opacity() > 0;
}

// The marker text makes a comparison fail with a readable message where a null item would crash.
// An item that has no text property gives an empty string instead.
QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : u"<missing>"_s;
}

// Scene coordinates are the window's own, which is what QTest's mouse functions take. The item
// must not be null, and the point is only valid until the next layout or scroll.
QPoint centre(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Scrolls the views that hold the item until it is in the window, as a user would before clicking.
void reveal(QQuickWindow* w, QQuickItem* item) {
    // Goes from the innermost view outwards. The position is measured anew for each one, so what
    // an inner view has already scrolled is taken into account by the outer.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // A scrolling view is recognised by its properties, since QML types have no public C++
        // class to cast to. Asking for both names keeps out items that happen to have only one of
        // them.
        if (!p->property("contentY").isValid() || !p->property("flicking").isValid())
            continue;
        // Measured from the view's top edge and not from the start of its content, so 0 to the
        // view's height means in sight.
        const double inView = item->mapToItem(p, QPointF(0, item->height() / 2)).y();
        if (inView < 0 || inView > p->height()) {
            // Negative when the content is shorter than the view. The max with 0 below keeps the
            // bounds of std::clamp in order, which it requires.
            const double room = p->property("contentHeight").toDouble() - p->height();
            // Puts the item's middle at the view's middle, as far as the content reaches. With
            // contentY 100, inView 700 and a view 400 high, y is 100 + 700 - 200 = 600. If the
            // content is 900 high the room is 500, so the view stops there and the item's middle
            // lies at 300.
            const double y = p->property("contentY").toDouble() + inView - p->height() / 2;
            p->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, room)));
        }
    }
    // Scrolling works on the vertical axis alone, so an item off to the side, or one outside any
    // scrolling view, ends up here.
    QVERIFY2(QRect(QPoint(0, 0), w->size()).contains(centre(item)),
             "the item cannot be scrolled into the window");
}

// Where a person would click: on what the window shows, after its pending layout (a menu that has
// just opened may still be placing its entries).
void click(QQuickWindow* w, QQuickItem* item, Qt::KeyboardModifiers modifiers = {},
           Qt::MouseButton button = Qt::LeftButton) {
    // The order of the steps counts: pending layout first, as it can move the item, then
    // scrolling, and the centre is computed last from the final position. The null check comes
    // before anything that dereferences the item. As in every helper here, a failed check returns
    // from the helper alone, with the test already marked as failed.
    QVERIFY2(item, "no such item");
    QVERIFY(QQuickTest::qWaitForPolish(w));
    reveal(w, item);
    QTest::mouseClick(w, button, modifiers, centre(item));
}

// With GLINTFOLD_SCREENSHOTS set to a folder, the window as drawn now goes there, for a person to look at.
void saveLook(QQuickWindow* w, const QString& name) {
    // Unset and empty are treated alike: no picture, and no 300 ms pause either, so ordinary runs
    // do not pay for the many calls.
    const QString folder = qEnvironmentVariable("GLINTFOLD_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // animations settle
    QDir().mkpath(folder);
    // The name becomes the file name unchanged, and an existing picture of that name is
    // overwritten. Whether saving worked is not checked, so a folder that cannot be written does
    // not fail a test.
    w->grabWindow().save(folder + u'/' + name + u".png"_s);
}

// The pointer area of the grid cell showing a capture.
QQuickItem* cellOf(QQuickWindow* w, const QString& id) {
    // Goes by the capture's id and not by position, so it stays right after a reorder. The grid
    // builds only the cells near the view; a capture further down, or one the search leaves out,
    // gives null, which click reports as a missing item.
    for (QQuickItem* slot : all(w, u"cellSlot"_s))
        if (slot->property("captureId").toString() == id) {
            QList<QQuickItem*> pointers;
            collect(slot, u"cellPointer"_s, pointers);
            // value(0) gives null for an empty list, where an index would assert.
            return pointers.value(0);
        }
    return nullptr;
}

// A menu's entry by its text; choosing it is what its triggered signal does.
QObject* menuItem(QObject* menu, const QString& text) {
    // An entry's label carries the same text as the entry, so the text alone could pick the label.
    // Only the entry has a `triggered()` signal, and indexOfSignal returns -1 for the rest.
    const auto items = menu->findChildren<QObject*>();
    for (QObject* o : items)
        if (o->property("text").toString() == text && o->metaObject()->indexOfSignal("triggered()") >= 0)
            return o;
    return nullptr;
}

// Emits the signal by name without a pointer or key event, so it depends neither on where the
// entry lies nor on the menu being open. Tests that check how a menu closes use click on the entry
// instead.
void choose(QObject* menu, const QString& text) {
    QObject* item = menuItem(menu, text);
    QVERIFY2(item, qPrintable(u"no menu entry "_s + text));
    QMetaObject::invokeMethod(item, "triggered");
}

QStringList menuTexts(QObject* menu) {
    // In the menu's own order: its content model.
    QStringList texts;
    // findChildren promises no order that matches what the user sees, while the content model is
    // indexed from top to bottom. A menu without one gives count 0 and so an empty list.
    const auto model = menu->property("contentModel").value<QObject*>();
    const int count = model ? model->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = nullptr;
        // itemAt belongs to the QML menu and is reached through the meta-object. The declared
        // return type has to match exactly, or the call fails and `item` stays null.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        const QString text = item ? item->property("text").toString() : QString();
        // A separator has no text and becomes a dash, so the expected lists also fix where the
        // separators stand.
        texts.append(text.isEmpty() ? u"—"_s : text);
    }
    return texts;
}

// Typed into the focused item as a keyboard with an input method delivers it: one key event with its
// text per character (QTest types only Latin-1 into a window).
void typeText(QQuickWindow* w, const QString& text) {
    // Goes by UTF-16 unit, which is one per Hangul syllable: "매출" becomes two presses and two
    // releases. A character outside the basic plane would be split into its two halves.
    for (const QChar c : text) {
        // Key code 0 names no key, so the receiving field has only the text to go by. The events
        // may live on the stack because sendEvent delivers them before it returns and takes no
        // ownership.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QGuiApplication::sendEvent(w, &press);
        QGuiApplication::sendEvent(w, &release);
    }
}

// Pictures the WidthReader reads: a.png "매출 보고서", b.png "Revenue table", c.png "분기 매출 목표".
void writeReadablePictures(const QString& folder) {
    // Only the width tells the pictures apart, so 40, 41 and 42 stand for the three texts, and PNG
    // keeps the size exact. The first pair is spelled out because it fixes the element type for
    // the braced ones after it.
    for (const auto& [name, width] : {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}})
        test::writeFile(
            folder + u'/' + QLatin1String(name),
            ImageWriter::encode(test::screenLikeImage(width, 30), ImageFormat::png, 72, 0.9).value());
}

// The recogniser stand-in (a picture's width is its text), its cache in `cache`.
void readTextWith(Views& v, const QTemporaryDir& cache) {
    // The last value says whether the recogniser's models are installed; textSwitches passes both
    // values, and previewCopiesText passes false later to take the reading away. The caller owns
    // the cache folder, which is deleted when its QTemporaryDir goes out of scope.
    v.model->setTextReading(
        {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, true});
}

// The settings window, shown and (once the window system has given it) with the keyboard.
QQuickWindow* activeSettings(Views& v) {
    // The outcome of the wait is dropped on purpose with the cast. The callers compare focusWindow
    // themselves, so a window without the keyboard fails in the test that needs it.
    v.windows->showSettings();
    QQuickWindow* w = v.windows->settingsWindow();
    w->requestActivate();
    (void)QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w; });
    return w;
}

// Listed in the order the grid first gives them, so a test can also compare against it to say that
// nothing has moved.
const QStringList fourCaptures{u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s};

// The zero padding makes alphabetical order equal to numerical order up to 9999: numbered(2) gives
// capture-0001.png and capture-0002.png, and numbered(0) an empty list.
QStringList numbered(int n) {
    QStringList names;
    for (int i = 1; i <= n; ++i)
        names.append(u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0')));
    return names;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in `_data` is not a test itself: it
// fills the table for its namesake, which then runs once per row with a fresh fixture.
class TestViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The values of a row must follow the order and types of these columns. The title counts the
    // whole library when nothing is selected and the selection otherwise, and it shows a count of
    // 0 even where the button is disabled.
    void libraryStates_data() {
        QTest::addColumn<int>("captures");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("emptyState");
        QTest::addColumn<bool>("dragHint");
        QTest::addColumn<QString>("selectionText"); // empty: no selection group
        QTest::addColumn<bool>("sortEnabled");
        QTest::addColumn<bool>("exportEnabled");
        QTest::addColumn<QString>("exportTitle");
        QTest::newRow("empty") << 0 << 0 << true << false << QString() << false << false
                               << u"전체 0장 PDF로 내보내기"_s;
        // The boundary between the two buttons: one capture is enough for a PDF, but there is
        // nothing to sort.
        QTest::newRow("one capture") << 1 << 0 << false << true << QString() << false << true
                                     << u"전체 1장 PDF로 내보내기"_s;
        QTest::newRow("twelve") << 12 << 0 << false << true << QString() << true << true
                                << u"전체 12장 PDF로 내보내기"_s;
        // With a selection the selection group replaces the drag hint, so the two are not expected
        // together.
        QTest::newRow("twelve, three selected")
            << 12 << 3 << false << false << u"3장 선택"_s << true << true << u"선택한 3장 PDF로 내보내기"_s;
    }

    void libraryStates() {
        QFETCH(int, captures);
        QFETCH(int, selected);
        QFETCH(bool, emptyState);
        QFETCH(bool, dragHint);
        QFETCH(QString, selectionText);
        QFETCH(bool, sortEnabled);
        QFETCH(bool, exportEnabled);
        QFETCH(QString, exportTitle);
        const QStringList names = numbered(captures);
        Views v(names);
        QQuickWindow* w = v.library();
        // Takes the first names of the list, so 3 selects capture-0001 to capture-0003 and 0 gives
        // an empty set. It is set after the window is up, which makes the checks below cover the
        // bindings' updates too.
        v.model->setSelection(QSet<QString>(names.cbegin(), names.cbegin() + selected));
        QCOMPARE(shown(one(w, u"emptyLibrary"_s)), emptyState);
        QCOMPARE(shown(one(w, u"grid"_s)), !emptyState);
        QCOMPARE(shown(one(w, u"dragHint"_s)), dragHint);
        QCOMPARE(shown(one(w, u"selectionGroup"_s)), !selectionText.isEmpty());
        if (!selectionText.isEmpty())
            QCOMPARE(textOf(one(w, u"selectionText"_s)), selectionText);
        QCOMPARE(one(w, u"sortButton"_s)->isEnabled(), sortEnabled);
        QCOMPARE(one(w, u"exportButton"_s)->isEnabled(), exportEnabled);
        QCOMPARE(textOf(one(w, u"exportButton"_s)), exportTitle);
        QCOMPARE(textOf(one(w, u"countText"_s)), u"· %1장"_s.arg(captures));
        QVERIFY(!shown(one(w, u"permissionBanner"_s))); // X11 grants
        QVERIFY(!shown(one(w, u"preview"_s)));
        // Turns the row's tag into a plain file name: "twelve, three selected" becomes
        // "library-twelve-three-selected".
        saveLook(w, u"library-"_s +
                        QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
        if (emptyState)
            QCOMPARE(textOf(one(w, u"emptyKeyCap"_s)), u"F1"_s);
        else // the grid builds the cells it shows
            QVERIFY(!all(w, u"cellSlot"_s).isEmpty());
    }

    void gridBuildsOnlyVisibleCells() {
        Views v(numbered(400));
        QQuickWindow* w = v.library();
        // The lower bound matters as much as the upper: a grid that built nothing would pass
        // otherwise. The 80 is a loose limit far below 400, with room for the rows built ahead.
        const qsizetype built = all(w, u"cellSlot"_s).size();
        QVERIFY2(built > 0 && built < 80, qPrintable(QString::number(built)));
    }

    // The cells on screen ask for their pictures as such, the rows the grid builds ahead as such:
    // their decoding waits behind what the user sees.
    void cellsOnScreenAskFirst() {
        // Has to come before the window is shown, because requests start with the first cells and
        // earlier tests have filled the same list.
        Views::asked.clear();
        Views v(numbered(60));
        QQuickWindow* w = v.library();
        QQuickItem* area = one(w, u"grid"_s);
        const QList<QQuickItem*> thumbnails = all(w, u"cellThumbnail"_s);
        QVERIFY(!thumbnails.isEmpty());
        // Reduces the list to the last answer per file, since a later insert replaces the earlier
        // one. A cell first asked for ahead and again once in sight counts as on screen.
        const auto lastAsked = [] {
            QHash<QString, bool> onScreen;
            for (const auto& [name, shown] : std::as_const(Views::asked))
                onScreen.insert(name, shown);
            return onScreen;
        };
        // Each built thumbnail shows a different capture, so equal counts mean that every one of
        // them has asked.
        QTRY_COMPARE(lastAsked().size(), thumbnails.size());
        const QHash<QString, bool> onScreen = lastAsked();
        int ahead = 0;
        for (QQuickItem* t : thumbnails) {
            // Compares both in the grid area's coordinates. Partly visible counts as visible: in
            // an area 600 high a thumbnail whose top is at 599 is on screen, one at 600 is not,
            // and neither is one whose bottom is at 0.
            const QRectF r = t->mapRectToItem(area, QRectF(0, 0, t->width(), t->height()));
            const bool visible = r.bottom() > 0 && r.top() < area->height();
            const QString name = QFileInfo(t->property("path").toString()).fileName();
            QVERIFY2(onScreen.contains(name), qPrintable(name));
            QCOMPARE(onScreen.value(name), visible);
            ahead += !visible;
        }
        // Without a cell outside the view the loop would have compared only one of the two cases.
        QVERIFY(ahead > 0); // the grid does build rows ahead
    }

    void sliderResizesTheGrid() {
        Views v(numbered(12));
        QQuickWindow* w = v.library();
        // The named item wraps the grid view and hands it out through a property. Its own
        // cellWidth is read below, so that the layout is tested along with the numbers in C++.
        auto* grid = qvariant_cast<QQuickItem*>(one(w, u"grid"_s)->property("view"));
        QVERIFY(grid);
        // The columns the grid view really lays out, from its width and cell width.
        const auto shownColumns = [grid] {
            // The conversion cuts off: a width of 1000 with cells of 250 gives 4, while cells only
            // slightly wider than 250 give 3. This is how the view itself fits whole cells into a
            // row.
            return int(grid->width() / grid->property("cellWidth").toDouble());
        };
        QCOMPARE(v.views->grid()->columns(), 4); // 1040 wide at 190
        QCOMPARE(shownColumns(), 4);
        QQuickItem* slider = one(w, u"sizeSlider"_s);
        slider->setProperty("value", 340.0);
        // A Slider emits `moved` only for the user's own dragging, so after setting the value from
        // code the signal has to be sent by hand.
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(v.prefs.value(LibraryGrid::thumbnailSizeKey).toDouble(), 340.0);
        QCOMPARE(v.views->grid()->columns(), 2);
        QCOMPARE(shownColumns(), 2);
        // Cells may stretch to fill the row, but by no more than half: at most 510 for a thumbnail
        // size of 340.
        QVERIFY(v.views->grid()->columnWidth() <= 340 * 1.5);
        slider->setProperty("value", 100.0); // below its range: the slider's own end
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(v.views->grid()->thumbnailSize(), 120.0);
    }

    // Follows the mouse through selecting, clearing and previewing in a single window, so each
    // step starts from the state the one before has left.
    void clicksSelectAndPreview() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        click(w, cellOf(w, u"a.png"_s));
        QCOMPARE(v.model->selection(), QSet<QString>{u"a.png"_s});
        click(w, cellOf(w, u"c.png"_s), Qt::ControlModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"a.png"_s, u"c.png"_s}));
        // The range starts at the last capture clicked, c, and replaces the selection: a, which
        // Ctrl had kept, drops out and c to d remains.
        click(w, cellOf(w, u"d.png"_s), Qt::ShiftModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"c.png"_s, u"d.png"_s}));
        // The empty area under the last row.
        QQuickItem* grid = one(w, u"grid"_s);
        // Four captures fill the single row of four columns, so 10 points above the grid's lower
        // edge there is no cell. The click goes to a point and not to an item, hence QTest
        // directly.
        QTest::mouseClick(w, Qt::LeftButton, {},
                          grid->mapToScene(QPointF(grid->width() / 2, grid->height() - 10)).toPoint());
        QVERIFY(v.model->selection().isEmpty());

        // The helper sends single clicks only. The cell is looked up again because it may have
        // been rebuilt since.
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"b.png"_s)));
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QCOMPARE(textOf(one(w, u"previewPosition"_s)), u"2 / 4"_s);
        QCOMPARE(textOf(one(w, u"previewName"_s)), u"b.png"_s);
        click(w, one(w, u"previewImage"_s)); // the picture lets the click through to the backdrop
        QVERIFY(v.model->previewID().isEmpty());
        QTRY_VERIFY(!shown(one(w, u"preview"_s)));
        // Both layers have to be gone before the next double click, or it would land on the one
        // still fading out and not on the cell.
        QTRY_VERIFY(!shown(one(w, u"menuBarBackdrop"_s)));

        // The backdrop covers the menu bar too, and a click there closes the preview.
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"c.png"_s)));
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QQuickItem* overBar = one(w, u"menuBarBackdrop"_s);
        QTRY_VERIFY(shown(overBar));
        QCOMPARE(overBar->height(), overBar->parentItem()->height());
        // The bar lies above the window's content, so its part of the backdrop has to start higher
        // in the scene than the preview does.
        QVERIFY(overBar->mapToScene({}).y() < one(w, u"preview"_s)->mapToScene({}).y());
        click(w, overBar);
        QVERIFY(v.model->previewID().isEmpty());
    }

    // Every stop of Tab shows where the keyboard is; on the grid the arrows, Enter, Esc, the Menu key
    // and Delete work a capture as the mouse would.
    void gridByKeyboard() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QQuickItem* grid = one(w, u"grid"_s)->property("view").value<QQuickItem*>();
        QVERIFY(grid);
        // Counts the visible rings in the whole window, so a ring left behind on an earlier item
        // is noticed as well as a missing one.
        const auto ringShown = [w] {
            const QList<QQuickItem*> rings = all(w, u"focusRing"_s);
            return std::ranges::count_if(rings, [](QQuickItem* r) { return r->isVisible(); });
        };
        // The limit of 30 turns a focus chain that misses the grid into a failure after the loop;
        // an open-ended loop would hang.
        for (int press = 0; press < 30 && !grid->hasActiveFocus(); ++press) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem* focused = w->activeFocusItem();
            QVERIFY(focused);
            // The field types are matched by class name, because the classes behind QML's text
            // items are private to Qt.
            if (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))
                continue; // a text field shows its cursor and its accent border
            QVERIFY2(ringShown() == 1,
                     qPrintable(u"no single focus ring at Tab %1 (%2 \"%3\")"_s.arg(press).arg(
                         QString::fromLatin1(focused->metaObject()->className()), focused->objectName())));
        }
        QVERIFY(grid->hasActiveFocus());
        // Arriving by Tab puts the keyboard on the first capture, which is where the arrow keys
        // start from.
        QCOMPARE(v.views->focusId(), u"a.png"_s);
        QVERIFY(v.model->selection().isEmpty()); // coming by Tab selects nothing
        saveLook(w, u"library-keyboard-focus"_s);

        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->selection(), QSet<QString>{u"b.png"_s});
        // Right has moved from a to b and selected it; with Shift the range grows from b to c, and
        // c is now the capture the keyboard is on.
        QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"b.png"_s, u"c.png"_s}));
        QCOMPARE(ringShown(), 1);
        QList<QQuickItem*> rings;
        // cellOf returns the cell's pointer area, while the ring belongs to the cell around it,
        // hence the search from the parent.
        collect(cellOf(w, u"c.png"_s)->parentItem(), u"focusRing"_s, rings);
        QVERIFY(rings.size() == 1 && rings[0]->isVisible()); // on the capture the keyboard is on

        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QCOMPARE(v.model->previewID(), u"c.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->previewID().isEmpty());
        QTRY_VERIFY(grid->hasActiveFocus()); // the preview gave the keyboard back

        // Opened by key, the menu has no pointer position to go by and must take the capture the
        // keyboard is on. Shift+F10 below is the usual substitute on keyboards without a Menu key.
        QTest::keyClick(w, Qt::Key_Menu);
        QObject* menu = popup(w, u"cellMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("captureId").toString(), u"c.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        // Waits until the menu is closed, since the next key would otherwise still go to it.
        QTRY_VERIFY(!menu->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());

        // Opening and closing the preview and the menus has left the selection of b and c alone,
        // so both go to the Trash and two of the four cells remain.
        QTest::keyClick(w, Qt::Key_Delete);
        QCOMPARE(v.desktop.files.trashed.size(), 2);
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 2);
    }

    void previewKeys() {
        Views v({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        QQuickWindow* w = v.library();
        v.model->setPreviewID(u"a.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        // The files are empty: the placeholder shows, light on the dark backdrop.
        QList<QQuickItem*> placeholders;
        // Looks below the preview's picture only, because the same object name may occur elsewhere
        // in the window.
        collect(one(w, u"previewImage"_s), u"placeholder"_s, placeholders);
        QCOMPARE(placeholders.size(), 1);
        QTRY_VERIFY(shown(placeholders[0]));
        const QColor mark = placeholders[0]->property("color").value<QColor>();
        // Nearly white and at least 30 % opaque: light enough to stand out on the dark backdrop
        // and not too faint to see.
        QVERIFY2(mark.lightnessF() > 0.9 && mark.alphaF() >= 0.3, qPrintable(mark.name(QColor::HexArgb)));
        QVERIFY(!one(w, u"previewBack"_s)->isEnabled());
        QTest::keyClick(w, Qt::Key_Left); // disabled: nothing
        QCOMPARE(v.model->previewID(), u"a.png"_s);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(textOf(one(w, u"previewPosition"_s)), u"2 / 3"_s);
        QTest::keyClick(w, Qt::Key_Right);
        // The step before has reached c, the third of three. Another step must neither wrap round
        // to a nor close the preview.
        QTest::keyClick(w, Qt::Key_Right); // past the end: nothing
        QCOMPARE(v.model->previewID(), u"c.png"_s);
        QVERIFY(!one(w, u"previewForward"_s)->isEnabled());
        click(w, one(w, u"previewBack"_s));
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->previewID().isEmpty());
    }

    // Search, open a hit, step through the hits: the preview takes the keyboard from the search
    // field (which keeps ←/→ for itself) and gives it back when it closes.
    void previewTakesTheKeyboardFromTheSearchField() {
        // The pictures are written in the hook, so the model finds them at its start and no reload
        // is needed.
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        readTextWith(v, cache);
        QQuickWindow* w = v.library();
        QQuickItem* field = one(w, u"searchField"_s);
        click(w, field);
        // Typing and deleting one letter proves that the field has the keyboard and still leaves
        // the search empty, so the preview steps through all the captures.
        typeText(w, u"x"_s);
        QTRY_COMPARE(field->property("text").toString(), u"x"_s); // the field has the keyboard
        QTest::keyClick(w, Qt::Key_Backspace);
        QTRY_COMPARE(field->property("text").toString(), QString());
        v.model->setPreviewID(u"a.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(v.model->previewID(), u"a.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->previewID().isEmpty());
        // Typed without a click on the field, so the letter can only arrive if closing the preview
        // has restored the focus.
        typeText(w, u"y"_s); // the field has it back
        QTRY_COMPARE(field->property("text").toString(), u"y"_s);
    }

    // "텍스트 복사" in the preview, by its button and by Ctrl+Shift+C: the previewed capture's text
    // on the clipboard and a notice that says so, in sight over the preview; none without the
    // recogniser's models.
    void previewCopiesText() {
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        readTextWith(v, cache);
        QQuickWindow* w = v.library();
        v.model->setPreviewID(u"a.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QQuickItem* copy = one(w, u"previewCopyText"_s);
        QVERIFY(shown(copy));
        click(w, copy);
        // The text is read asynchronously, so the clipboard and the notice are polled. This is the
        // fixture's clipboard and not the system's.
        QTRY_COMPARE(v.desktop.clipboard.text, u"매출 보고서"_s);
        QTRY_COMPARE(v.model->notice().text, u"캡처의 글자를 클립보드에 복사했습니다"_s);
        QTRY_VERIFY(shown(one(w, u"previewNotice"_s)));
        saveLook(w, u"preview-copied-text"_s);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        // The picture 41 wide reads as "Revenue table", so a copy of the first capture's text
        // would be noticed.
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(v.desktop.clipboard.text, u"Revenue table"_s);

        // Takes the reader away while the preview is open: the button has to follow at once, not
        // when the preview opens next.
        v.model->setTextReading({TextIndex(cache.path()), {}, false});
        QVERIFY(!shown(copy));
    }

    void dragReordersAndSavesOnce() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        // The order is stored in the capture folder, and the file exists only once an order has
        // been saved. That makes its presence the sign of a save.
        const QString orderFile = v.dir.filePath(u".glintfold-order.json"_s);
        const QPoint from = centre(cellOf(w, u"a.png"_s));
        const QPoint to = centre(cellOf(w, u"c.png"_s));
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(3, 0)); // under the threshold: nothing yet
        QVERIFY(v.model->draggingID().isEmpty());
        // Moves in small steps as a hand does, so that the drag starts and passes over the cells
        // between. Multiplying before dividing makes the last step land exactly on the target: Qt
        // rounds a divided point, so for a distance of 15, 15 / 10 would become 2 and ten such
        // steps 20.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, from + (to - from) * step / 10);
        QCOMPARE(v.model->draggingID(), u"a.png"_s);
        QVERIFY(shown(one(w, u"dragGhost"_s)));
        // The capture takes the place of the cell under the pointer while the button is still
        // down: a goes to where c was, and b and c move up.
        QCOMPARE(v.order(), (QStringList{u"b.png"_s, u"c.png"_s, u"a.png"_s, u"d.png"_s}));
        QVERIFY(!QFile::exists(orderFile)); // not saved while dragging
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QVERIFY(v.model->draggingID().isEmpty());
        QVERIFY(!shown(one(w, u"dragGhost"_s)));
        QVERIFY(QFile::exists(orderFile));
        QVERIFY(v.model->selection().isEmpty()); // a drag is not a click
    }

    // Over the bottom bar or outside the window the pointer is over no cell: the capture stays where
    // it last was in the grid, never goes into a row made ahead below the grid.
    // Pictures are cut to the rounded corners of their cards: a red capture leaves the corner pixels
    // of the grid's card, the mini strip's tile and the drag ghost free of red. Each picture has the
    // shape of its box, so that it reaches all four corners.
    void thumbnailsHaveRoundCorners_data() {
        // The picture sizes have width to height ratios of about 1.90, 1.52 and 1.47. They have to
        // be kept in step with the boxes in QML; the check of the fitted size in the test fails
        // when one of them changes shape.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("grid card") << u"cellThumbnail"_s << QSize(2345, 1234);
        QTest::newRow("drag ghost") << u"ghostThumbnail"_s << QSize(1280, 840);
        QTest::newRow("mini tile") << u"latestThumbnail"_s << QSize(560, 380);
    }

    void thumbnailsHaveRoundCorners() {
        QFETCH(QString, view);
        QFETCH(QSize, picture);
        Views v({}, [&](Views& v) {
            // The format has no alpha channel, so any clear corner in the window comes from the
            // view's clipping and not from the picture.
            QImage red(picture, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(v.dir.filePath(u"capture-0001.png"_s)));
            test::touchAll(v.dir.path(), {u"capture-0002.png"_s});
        });
        QQuickWindow* w = nullptr;
        // The mini strip shows the capture that ends the order, which by name would be the second,
        // empty one. Moving the red one to the end puts it on the tile.
        if (view == u"latestThumbnail"_s) {
            v.model->setSelection({u"capture-0001.png"_s});
            v.model->moveSelection(false); // the red one ends the order
            v.windows->showMini();
            w = v.windows->miniWindow();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        } else {
            w = v.library();
        }
        // The ghost exists only during a drag, so the button is held down until after the picture
        // of the window is taken. The six moves go 72 points down, well past the drag threshold.
        if (view == u"ghostThumbnail"_s) {
            const QPoint from = centre(cellOf(w, u"capture-0001.png"_s));
            QTest::mousePress(w, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(w, from + QPoint(0, 12 * step));
        }
        QQuickItem* shown = nullptr;
        // Several thumbnails share the name, and the empty capture has one too, so the red one is
        // picked by its path.
        for (QQuickItem* item : all(w, view))
            if (item->property("path").toString().endsWith(u"capture-0001.png"_s))
                shown = item;
        QVERIFY(shown);
        const QRectF box(0, 0, shown->width(), shown->height());
        // If the fitted picture left a margin in its box, the corners would be free of red without
        // any rounding. The difference must stay under one point.
        const QRectF fitted = RoundedThumbnail::fitted(picture, box);
        QVERIFY2(std::abs(fitted.width() - box.width()) < 1 && std::abs(fitted.height() - box.height()) < 1,
                 qPrintable(u"the box is %1 x %2"_s.arg(box.width()).arg(box.height())));
        // Loading is asynchronous; before it ends the box has no red at all.
        QTRY_VERIFY(shown->property("loaded").toBool());
        QTest::qWait(200); // hover and drag animations settle
        saveLook(w, u"rounded "_s + QString::fromLatin1(QTest::currentDataTag()));
        const QImage shot = w->grabWindow();
        const auto isRed = [&](QPointF local) {
            // The grabbed image is in device pixels while the scene is in points: at a ratio of 2
            // the point (100.5, 50.5) is read at pixel (201, 101).
            const QRgb c = shot.pixel((shown->mapToScene(local) * shot.devicePixelRatio()).toPoint());
            // The limits let slight blending through: pure red (255, 0, 0) passes, but red mixed
            // half with white, (255, 128, 128), does not.
            return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
        };
        const double right = box.width() - 1, bottom = box.height() - 1;
        for (QPointF corner :
             {QPointF(0.5, 0.5), QPointF(right, 0.5), QPointF(0.5, bottom), QPointF(right, bottom)})
            QVERIFY2(!isRed(corner), qPrintable(u"red at (%1, %2)"_s.arg(corner.x()).arg(corner.y())));
        // The counterpart of the corner check: the middle and the edges' midpoints must be red, or
        // a picture that was missing or cut too far would pass.
        for (QPointF inside : {box.center(), QPointF(box.center().x(), 1), QPointF(1, box.center().y())})
            QVERIFY2(isRed(inside), qPrintable(u"no red at (%1, %2)"_s.arg(inside.x()).arg(inside.y())));
        // Ends the drag begun above, so that it does not reach past this row.
        if (view == u"ghostThumbnail"_s)
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
    }

    void dragLeavingTheGrid_data() {
        QTest::addColumn<int>("below"); // points below the window's bottom edge; 0: over the bottom bar
        QTest::newRow("over the bottom bar") << 0;
        QTest::newRow("below the window") << 40;
        QTest::newRow("far below the window") << 150;
    }

    void dragLeavingTheGrid() {
        QFETCH(int, below);
        // Sixty captures do not fit into the window, so the grid has rows built below its visible
        // edge, which a pointer down there could hit by its position alone.
        Views v(numbered(60));
        QQuickWindow* w = v.library();
        QQuickItem* grid = one(w, u"grid"_s);
        const QString dragged = u"capture-0001.png"_s;
        const QPoint from = centre(cellOf(w, dragged));
        const int gridBottom = int(grid->mapToScene(QPointF(0, grid->height())).y());
        // Two points above the grid's lower edge, the last place where the pointer is still over a
        // cell.
        const QPoint inside(from.x(), gridBottom - 2);
        // The x stays the same, so only leaving downwards is tested. For a window 700 high, 40
        // gives y = 740, and 0 stands for the height of the export button's middle.
        const QPoint outside(from.x(),
                             below == 0 ? centre(one(w, u"exportButton"_s)).y() : w->height() + below);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(w, from + (inside - from) * step / 20);
        // Taken after the drag inside the grid, which may already have moved the capture. From
        // here the order must stay, both while the pointer is outside and after the release there.
        const QStringList before = v.order();
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(w, inside + (outside - inside) * step / 5);
        QCOMPARE(v.order(), before);
        QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
        QCOMPARE(v.order(), before);
    }

    // The main menu's select-all and move to Trash, by their keys, act on the library's captures.
    void menuKeysActOnTheCaptures() {
        Views v({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        QQuickWindow* w = v.library();
        click(w, cellOf(w, u"b.png"_s));
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"a.png"_s, u"b.png"_s, u"c.png"_s}));
        // A plain click narrows the selection from all three to c, so exactly one file is expected
        // in the Trash.
        click(w, cellOf(w, u"c.png"_s));
        QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(v.desktop.files.trashed, QStringList{v.dir.filePath(u"c.png"_s)});
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s}));
    }

    void contextMenu_data() {
        // The menu acts on the selection if the clicked capture is part of it, and otherwise on
        // that capture alone, which then becomes the selection.
        QTest::addColumn<QString>("rightClicked");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("selection");
        // b and d are selected.
        QTest::newRow("unselected to the front")
            << u"c.png"_s << u"맨 앞으로 이동"_s
            << QStringList{u"c.png"_s, u"a.png"_s, u"b.png"_s, u"d.png"_s} << QStringList{u"c.png"_s};
        // The whole selection moves and keeps its inner order: from a, b, c, d with b and d
        // selected to b, d, a, c.
        QTest::newRow("selected to the front") << u"d.png"_s << u"맨 앞으로 이동"_s
                                               << QStringList{u"b.png"_s, u"d.png"_s, u"a.png"_s, u"c.png"_s}
                                               << QStringList{u"b.png"_s, u"d.png"_s};
        QTest::newRow("unselected to the back")
            << u"a.png"_s << u"맨 뒤로 이동"_s << QStringList{u"b.png"_s, u"c.png"_s, u"d.png"_s, u"a.png"_s}
            << QStringList{u"a.png"_s};
        QTest::newRow("trash the selection")
            << u"b.png"_s << u"휴지통으로 이동"_s << QStringList{u"a.png"_s, u"c.png"_s} << QStringList{};
        // The right click itself does not touch the selection: after a preview of the unselected
        // c, b and d are still selected.
        QTest::newRow("preview") << u"c.png"_s << u"크게 보기"_s << fourCaptures
                                 << QStringList{u"b.png"_s, u"d.png"_s};
    }

    void contextMenu() {
        QFETCH(QString, rightClicked);
        QFETCH(QString, entry);
        QFETCH(QStringList, order);
        QFETCH(QStringList, selection);
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        // Selected through the model, so the right click below is the first mouse input the grid
        // gets.
        v.model->setSelection({u"b.png"_s, u"d.png"_s});
        QObject* menu = popup(w, u"cellMenu"_s);
        QVERIFY(menu);
        click(w, cellOf(w, rightClicked), {}, Qt::RightButton);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu),
                 (QStringList{u"크게 보기"_s, u"파일 관리자에서 보기"_s, u"—"_s, u"맨 앞으로 이동"_s,
                              u"맨 뒤로 이동"_s, u"—"_s, u"휴지통으로 이동"_s}));
        choose(menu, entry);
        QCOMPARE(v.order(), order);
        QCOMPARE(v.model->selection(), QSet<QString>(selection.cbegin(), selection.cend()));
        if (entry == u"크게 보기"_s)
            QCOMPARE(v.model->previewID(), rightClicked);
    }

    // The click that closes a menu does nothing else: it never selects the capture under it.
    void menuClosingClick_data() {
        // The opener is written in one of three ways: a capture's file name, the object name of a
        // button, or the text shown on a menu bar entry.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("button");
        QTest::newRow("cell menu") << u"cellMenu"_s << u"a.png"_s << int(Qt::RightButton);
        QTest::newRow("sort menu") << u"sortMenu"_s << u"sortButton"_s << int(Qt::LeftButton);
        QTest::newRow("folder menu") << u"folderMenu"_s << u"folderMenuButton"_s << int(Qt::LeftButton);
        QTest::newRow("main menu") << u"editMenu"_s << u"편집"_s << int(Qt::LeftButton);
    }

    void menuClosingClick() {
        QFETCH(QString, menu);
        QFETCH(QString, opener);
        QFETCH(int, button);
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QObject* shownMenu = popup(w, menu);
        QVERIFY(shownMenu);
        // A name ending in .png means a cell. For the main menu the loop below replaces the
        // target, because the entries of the bar share one object name and differ only in their
        // text.
        QQuickItem* target = opener.endsWith(u".png"_s) ? cellOf(w, opener) : one(w, opener);
        for (QQuickItem* entry : all(w, u"menuBarItem"_s))
            if (textOf(entry) == opener)
                target = entry;
        click(w, target, {}, Qt::MouseButton(button));
        QTRY_VERIFY(shownMenu->property("opened").toBool());
        saveLook(w, u"menu "_s + menu);
        for (QObject* o : shownMenu->findChildren<QObject*>(u"menuItemLabel"_s)) // no entry is cut short
            QVERIFY2(!o->property("truncated").toBool(), qPrintable(o->property("text").toString()));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"d.png"_s)));
        // Waits for `visible` and not for `opened`, since `opened` turns false as soon as closing
        // begins. Until the menu has gone, it could still take the next click.
        QTRY_VERIFY(!shownMenu->property("visible").toBool());
        // Holds for the cell menu too, because the right click that opened it selects nothing
        // either.
        QVERIFY(v.model->selection().isEmpty());
        click(w, cellOf(w, u"d.png"_s)); // the next click is the grid's again
        QCOMPARE(v.model->selection(), QSet<QString>{u"d.png"_s});
    }

    void selectionKeys() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QTest::keyClick(w, Qt::Key_BracketLeft, Qt::ControlModifier); // nothing selected: no button, no key
        QCOMPARE(v.order(), fourCaptures);
        v.model->setSelection({u"c.png"_s});
        // Moves the selection one place towards the front: a, b, c, d becomes a, c, b, d. The
        // other bracket takes it back.
        QTest::keyClick(w, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"c.png"_s, u"b.png"_s, u"d.png"_s}));
        QTest::keyClick(w, Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(v.order(), fourCaptures);
        click(w, one(w, u"trashButton"_s));
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s, u"d.png"_s}));
    }

    void sortMenuAndPageMode() {
        // The names tell natural order from plain text order: sorted as text, p10 would come
        // before p2.
        Views v({u"p10.png"_s, u"p2.png"_s, u"p1.png"_s});
        QQuickWindow* w = v.library();
        QObject* menu = popup(w, u"sortMenu"_s);
        click(w, one(w, u"sortButton"_s));
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu),
                 (QStringList{u"이름순으로 정렬"_s, u"이름 역순으로 정렬"_s, u"—"_s, u"현재 순서 뒤집기"_s}));
        choose(menu, u"이름순으로 정렬"_s);
        QCOMPARE(v.order(), (QStringList{u"p1.png"_s, u"p2.png"_s, u"p10.png"_s}));
        choose(menu, u"현재 순서 뒤집기"_s);
        QCOMPARE(v.order(), (QStringList{u"p10.png"_s, u"p2.png"_s, u"p1.png"_s}));
        QQuickItem* pageMode = one(w, u"pdfPageMode"_s);
        // `activated` is what the box emits for a user's choice. The index must then come back
        // through the stored setting, which the two checks below follow.
        QMetaObject::invokeMethod(pageMode, "activated", Q_ARG(int, 1));
        QCOMPARE(v.store.load().pdfPageMode, PDFPageMode::a4);
        QCOMPARE(pageMode->property("currentIndex").toInt(), 1);

        // Its list: a check mark at the current choice, and no tooltip over the choices.
        click(w, pageMode);
        QTRY_COMPARE(all(w, u"choice"_s).size(), 2);
        QList<QQuickItem*> choices = all(w, u"choice"_s);
        // The search does not promise the order in which choices are found, so they are sorted by
        // their height in the window before the marks are compared.
        std::ranges::sort(choices, {}, [](QQuickItem* c) { return c->mapToScene({}).y(); });
        QList<bool> checks;
        for (QQuickItem* choice : choices) {
            QList<QQuickItem*> marks;
            collect(choice, u"choiceCheck"_s, marks);
            checks.append(marks.size() == 1 && marks[0]->isVisible());
        }
        // The second entry is A4, the choice made above with index 1.
        QCOMPARE(checks, (QList<bool>{false, true}));
        saveLook(w, u"library-page-size"_s);
        QTest::mouseMove(w, centre(pageMode));
        QTest::qWait(800); // past the tooltip's pause
        // The visual tree, popups included (they lie in the window's overlay).
        const std::function<bool(QQuickItem*)> tipShown = [&tipShown](QQuickItem* item) {
            // Stopping at an invisible item leaves out everything inside it, so a tooltip that
            // exists but is hidden does not count. The function is held in a std::function because
            // it calls itself for the children.
            if (!item->isVisible())
                return false;
            if (item->property("text").toString() == u"PDF 페이지 크기"_s)
                return true;
            return std::ranges::any_of(item->childItems(), tipShown);
        };
        QVERIFY(!tipShown(w->contentItem()));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_COMPARE(all(w, u"choice"_s).size(), 0);
        // One point beside the earlier position, because the pointer has to move for the box to
        // notice the hover again.
        QTest::mouseMove(w, centre(pageMode) + QPoint(1, 0));
        // Closed, the box shows its tooltip again (so the check above could see one).
        QTRY_VERIFY(tipShown(w->contentItem()));
    }

    // The search field filters the grid by the captures' text; reordering rests meanwhile; the
    // preview marks the words; Escape brings everything back.
    void searchField() {
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        readTextWith(v, cache);
        QQuickWindow* w = v.library();
        QQuickItem* field = one(w, u"searchField"_s);
        QVERIFY(shown(field));
        // Noted before typing, since the count text and the selection buttons change with the
        // search and could push the field along.
        const double fieldX = field->mapToScene({}).x();
        click(w, field);
        typeText(w, u"매출"_s);
        QTRY_VERIFY(v.model->isFiltered());
        // Two of the three texts contain the word: a, "매출 보고서", and c, "분기 매출 목표".
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 2);
        QCOMPARE(textOf(one(w, u"countText"_s)), u"· 2장 찾음"_s);
        QVERIFY(QQuickTest::qWaitForPolish(w));
        QCOMPARE(field->mapToScene({}).x(), fieldX); // the field stays where the user typed into it
        // Each badge keeps the capture's place in the whole order (its page in the PDF).
        for (QQuickItem* slot : all(w, u"cellSlot"_s)) {
            QList<QQuickItem*> badges;
            collect(slot, u"numberBadge"_s, badges);
            QCOMPARE(badges.size(), 1);
            // c is the second cell found but the third capture, so its badge has to read 3: index
            // 2 in the whole order, plus 1.
            QCOMPARE(textOf(badges[0]->childItems().value(0)),
                     QString::number(v.order().indexOf(slot->property("captureId").toString()) + 1));
        }
        QCOMPARE(textOf(one(w, u"dragHint"_s)), u"검색 중에는 순서를 바꿀 수 없습니다"_s);
        saveLook(w, u"library-search"_s);

        // A drag moves nothing.
        const QPoint from = centre(cellOf(w, u"a.png"_s)), to = centre(cellOf(w, u"c.png"_s));
        // The same movement that reorders in dragReordersAndSavesOnce, so what stops it here is
        // the filter.
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, from + (to - from) * step / 10);
        QVERIFY(v.model->draggingID().isEmpty());
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s, u"c.png"_s}));
        QVERIFY(!one(w, u"sortButton"_s)->isEnabled());
        // The selection's commands leave out moving a place at a time.
        click(w, cellOf(w, u"a.png"_s));
        QVERIFY(shown(one(w, u"selectionGroup"_s)));
        QVERIFY(!shown(one(w, u"shiftBack"_s)) && !shown(one(w, u"shiftForward"_s)));
        QVERIFY(shown(one(w, u"trashButton"_s)));

        // The preview marks the matched word.
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"c.png"_s)));
        QTRY_VERIFY(shown(one(w, u"previewImage"_s)));
        QTRY_COMPARE(one(w, u"previewMatches"_s)->childItems().size(), 2); // the mark and the repeater
        saveLook(w, u"library-search-preview"_s);
        // Closed through the view model, because while the preview is open its backdrop covers the
        // field that is clicked next.
        v.views->preview()->close();

        // Nothing found says so; Escape clears the field and shows everything.
        click(w, field);
        // With the keyboard in the field, Ctrl+A selects the typed text and not the captures, so
        // the next word replaces the old one.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        typeText(w, u"그래프"_s);
        // None of the three texts contains the word. The checks after it tell the message for an
        // empty result from the one for an empty library.
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 0);
        QTRY_VERIFY(shown(one(w, u"nothingFound"_s)));
        QVERIFY(!shown(one(w, u"emptyLibrary"_s)));
        saveLook(w, u"library-search-nothing"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!v.model->isFiltered());
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 3);
        QCOMPARE(textOf(field), QString());
    }

    // The text switches: the searchable PDF beside the page size (bottom bar and settings), and the
    // reading itself; without the models both are off and say why.
    void textSwitches_data() {
        // One column is enough: with the models installed the search field and the switches are
        // expected to be usable, without them they are not.
        QTest::addColumn<bool>("models");
        QTest::newRow("models installed") << true;
        QTest::newRow("no models") << false;
    }

    void textSwitches() {
        QFETCH(bool, models);
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        // The reader is supplied in both rows and only the last value differs, so the switches are
        // shown to go by the models and not by the reader.
        v.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, models});
        QQuickWindow* library = v.library();
        QCOMPARE(shown(one(library, u"searchField"_s)), models);
        QCOMPARE(shown(one(library, u"searchableGroup"_s)), models);
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QQuickItem* reading = one(w, u"textRecognitionSwitch"_s);
        QQuickItem* searchable = one(w, u"settingsSearchablePdf"_s);
        QCOMPARE(reading->isEnabled(), models);
        QCOMPARE(reading->property("checked").toBool(), models);
        reveal(w, reading);
        saveLook(w, models ? u"settings-text"_s : u"settings-text-no-models"_s);
        if (!models) {
            QVERIFY(!searchable->isEnabled());
            // The remaining steps click the switches, which are disabled in this row.
            return;
        }
        click(w, searchable);
        QVERIFY(v.store.load().searchablePdf);
        // The library window is open at the same time and works on the same model, so its own
        // switch must follow a change made in the settings.
        QVERIFY(one(library, u"searchablePdf"_s)->property("checked").toBool());
        // Turning reading off takes what depends on it along at once: the searchable PDF switch
        // and the library's search field.
        click(w, reading);
        QVERIFY(!v.store.load().textRecognition);
        QVERIFY(!searchable->isEnabled());
        QVERIFY(!shown(one(library, u"searchField"_s)));
    }

    void header_data() {
        // The display button needs full screen mode and more than one display; the region button
        // needs region mode and does not depend on the number of displays.
        QTest::addColumn<bool>("region");
        QTest::addColumn<int>("displays");
        QTest::addColumn<bool>("displayButton");
        QTest::addColumn<bool>("regionButton");
        QTest::newRow("full screen, one display") << false << 1 << false << false;
        QTest::newRow("full screen, two displays") << false << 2 << true << false;
        QTest::newRow("region, two displays") << true << 2 << false << true;
    }

    void header() {
        QFETCH(bool, region);
        QFETCH(int, displays);
        QFETCH(bool, displayButton);
        QFETCH(bool, regionButton);
        Views v({u"a.png"_s}, [&](Views& f) {
            if (displays == 2)
                f.desktop.displays.list.append({2, u"SIDE-UUID"_s, u"Side"_s, QRectF(1440, 0, 1920, 1080)});
            AppSettings s = f.store.load();
            s.mode = region ? CaptureMode::region : CaptureMode::fullScreen;
            if (region)
                s.region = CaptureRegion{1, QRectF(0, 0, 800, 450)};
            // save returns an error text, so an empty string means that it worked. It runs before
            // the model is made, which then starts with these settings.
            QCOMPARE(f.store.save(s), QString());
        });
        QQuickWindow* w = v.library();
        QCOMPARE(shown(one(w, u"displayButton"_s)), displayButton);
        QCOMPARE(shown(one(w, u"regionButton"_s)), regionButton);
        if (regionButton) {
            QCOMPARE(textOf(one(w, u"regionButton"_s)), u"800 × 450"_s);
            click(w, one(w, u"regionButton"_s));
            QCOMPARE(v.desktop.regionSelector.begun, 1);
        }
        // The folder is a temporary one with a different name on each run, so the expected label
        // comes from the rule itself. nullopt stands for the base folder.
        QCOMPARE(textOf(one(w, u"folderLabel"_s)),
                 ViewRules::folderLabel(std::nullopt, v.model->saveDirectory()));
        QCOMPARE(one(w, u"captureButton"_s)->property("keyText").toString(), u"F1"_s);
        // Choosing the other mode segment writes the mode.
        const QList<QQuickItem*> segments = all(w, u"segment"_s);
        QVERIFY(segments.size() >= 2);
        // The first segment is full screen and the second is region, so this picks the one that is
        // not active.
        click(w, segments[region ? 0 : 1]);
        QCOMPARE(v.model->settings().mode, region ? CaptureMode::fullScreen : CaptureMode::region);
    }

    void folderMenu() {
        // Made before the start, so the model already knows the subfolder when the menu opens.
        Views v({}, [](Views& f) { QDir(f.dir.path()).mkdir(u"Slides"_s); });
        QQuickWindow* w = v.library();
        QObject* menu = popup(w, u"folderMenu"_s);
        click(w, one(w, u"folderMenuButton"_s));
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu), (QStringList{u"기본 폴더"_s, u"Slides"_s, u"—"_s, u"새 폴더…"_s,
                                               u"파일 관리자에서 열기"_s}));
        QVERIFY(menuItem(menu, u"기본 폴더"_s)->property("checked").toBool());
        // Chosen with the pointer: the menu closes (the entries are made anew for the new folder).
        click(w, qobject_cast<QQuickItem*>(menuItem(menu, u"Slides"_s)));
        QTRY_VERIFY(!menu->property("opened").toBool());
        // A short pause, then a second look: a menu that came back while its entries were being
        // rebuilt would be caught here.
        QTest::qWait(100);
        QVERIFY(!menu->property("visible").toBool());
        QCOMPARE(v.model->settings().subfolder, std::optional(u"Slides"_s));
        click(w, one(w, u"folderMenuButton"_s));
        QTRY_VERIFY(menu->property("opened").toBool());
        // The entries are looked up again, because those found before the folder changed have been
        // replaced and their pointers must not be used.
        QTRY_VERIFY(menuItem(menu, u"Slides"_s)->property("checked").toBool());
        QVERIFY(!menuItem(menu, u"기본 폴더"_s)->property("checked").toBool());
        QCOMPARE(textOf(one(w, u"folderLabel"_s)), u"Slides"_s);
    }

    void displayPicker() {
        Views v({}, [](Views& f) {
            f.desktop.displays.list = {{1, u"LEFT-UUID"_s, u"Left"_s, QRectF(0, 0, 1920, 1080)},
                                       {2, u"RIGHT-UUID"_s, u"Right"_s, QRectF(1920, 0, 1920, 1080)}};
        });
        QQuickWindow* w = v.library();
        QQuickItem* button = one(w, u"displayButton"_s);
        QCOMPARE(textOf(button), u"자동"_s);
        click(w, button);
        QObject* popover = popup(w, u"displayPopover"_s);
        QTRY_VERIFY(popover->property("opened").toBool());
        QCOMPARE(all(w, u"tile"_s).size(), 2);
        QCOMPARE(one(w, u"arrangementMap"_s)->height(), 73.125);
        const QList<QQuickItem*> rows = all(w, u"pickerRow"_s);
        // One row for the automatic choice and one for each display, so rows[0] is automatic and
        // rows[2] the second display.
        QCOMPARE(rows.size(), 3);
        QVERIFY(!shown(one(w, u"missingNote"_s)));
        // Hover: straight from tile 1 onto tile 2 leaves only tile 2 lit; leaving the map clears it.
        QQuickItem* picker = one(w, u"displayPicker"_s);
        const QList<QQuickItem*> tiles = all(w, u"tile"_s);
        QTest::mouseMove(w, centre(tiles[0]));
        QCOMPARE(picker->property("hovered").toString(), u"LEFT-UUID"_s);
        QTest::mouseMove(w, centre(tiles[1]));
        // The jump has no move over bare map between the tiles, so the second tile's entry and the
        // first one's exit come together, whichever is handled first.
        QCOMPARE(picker->property("hovered").toString(), u"RIGHT-UUID"_s);
        // The second tile's tooltip shows, though the pointer came straight from the first.
        const QObject* tip = tiles[1]->findChild<QObject*>(u"tileTip"_s);
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("opened").toBool());
        QVERIFY(!tiles[0]->findChild<QObject*>(u"tileTip"_s)->property("visible").toBool());
        saveLook(w, u"display-picker"_s);
        QTest::mouseMove(w, centre(rows[0]));
        QCOMPARE(picker->property("hovered").toString(), u"auto"_s);
        QTest::mouseMove(w, QPoint(5, 300)); // out of the popover
        QCOMPARE(picker->property("hovered").toString(), QString());
        click(w, rows[2]); // display 2
        QCOMPARE(v.model->settings().fullScreenDisplay, std::optional(u"RIGHT-UUID"_s));
        QTRY_VERIFY(!popover->property("opened").toBool()); // every choice closes it
        QCOMPARE(textOf(button), u"디스플레이 2"_s);
        // The button's own record of the open popover must end with it, as the button is used to
        // open it again below.
        QVERIFY(!button->property("isPicking").toBool());
        // Chosen under the pointer and closed: opened again, nothing is lit.
        click(w, button);
        QTRY_VERIFY(popover->property("opened").toBool());
        // Hovers before clicking, so the tile is lit when the choice closes the popover. Had that
        // state survived, the last check would find LEFT-UUID.
        QTest::mouseMove(w, centre(all(w, u"tile"_s)[0]));
        click(w, all(w, u"tile"_s)[0]);
        QTRY_VERIFY(!popover->property("opened").toBool());
        click(w, button);
        QTRY_VERIFY(popover->property("opened").toBool());
        QCOMPARE(picker->property("hovered").toString(), QString());
    }

    void permissionBanner_data() {
        QTest::addColumn<bool>("needsReset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("first request") << false << u"화면 캡처 권한이 필요합니다"_s << u"권한 설정 열기"_s;
        QTest::newRow("after an update")
            << true << u"화면 캡처 권한을 다시 허용해 주세요"_s << u"다시 허용하기"_s;
    }

    void permissionBanner() {
        QFETCH(bool, needsReset);
        QFETCH(QString, title);
        QFETCH(QString, button);
        // Permission is refused before the model is made, so the banner has to be there from the
        // first showing of the window.
        Views v({}, [&](Views& f) {
            f.desktop.permission.granted = false;
            if (needsReset)
                f.prefs.setValue(PermissionController::permissionResetPendingKey, true);
        });
        QQuickWindow* w = v.library();
        QVERIFY(shown(one(w, u"permissionBanner"_s)));
        QCOMPARE(textOf(one(w, u"bannerTitle"_s)), title);
        QCOMPARE(textOf(one(w, u"bannerButton"_s)), button);
        saveLook(w, u"banner-"_s + (needsReset ? u"reset"_s : u"request"_s));
        click(w, one(w, u"bannerButton"_s));
        // The button resets the permission only when a reset is pending, and then once. Requests
        // have just a lower limit, because the exact number is not what this test is about.
        QCOMPARE(v.desktop.permission.resets, needsReset ? 1 : 0);
        QVERIFY(v.desktop.permission.requests >= 1);
        v.desktop.permission.granted = true; // the user allowed it
        // Changing the fake tells nobody, so the model has to be asked to look again.
        v.model->refreshPermission();
        QVERIFY(!shown(one(w, u"permissionBanner"_s)));
    }

    void noticeBar_data() {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("exported PDF") << false << true << u"emblem-ok"_s;
        QTest::newRow("error") << true << false << u"dialog-warning"_s;
    }

    void noticeBar() {
        QFETCH(bool, isError);
        QFETCH(bool, withFile);
        QFETCH(QString, symbol);
        Views v({u"a.png"_s});
        QQuickWindow* w = v.library();
        QVERIFY(!shown(one(w, u"noticeBar"_s)));
        const QString file = v.dir.filePath(u"out.pdf"_s);
        // The text carries markup on purpose. It has to appear letter for letter, because a notice
        // can contain names that are not meant as formatting.
        v.model->show(Notice::make(u"<b>알림</b>"_s, isError, withFile ? file : QString()));
        QTRY_VERIFY(shown(one(w, u"noticeBar"_s)));
        QCOMPARE(textOf(one(w, u"noticeText"_s)), u"<b>알림</b>"_s);
        QCOMPARE(one(w, u"noticeText"_s)->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(one(w, u"noticeSymbol"_s)->property("name").toString(), symbol);
        QCOMPARE(shown(one(w, u"noticeOpen"_s)), withFile);
        QCOMPARE(shown(one(w, u"noticeReveal"_s)), withFile);
        saveLook(w, u"notice-"_s + (isError ? u"error"_s : u"file"_s));
        QQuickItem* bar = one(w, u"noticeBar"_s);
        // The bar slides in as the item around it grows to its height. Clicking earlier would aim
        // at buttons that are still moving or cut off.
        QTRY_COMPARE(bar->parentItem()->height(), bar->height()); // slid in
        if (withFile) {
            click(w, one(w, u"noticeOpen"_s));
            click(w, one(w, u"noticeReveal"_s));
            // The fake records both opening and revealing in the same list, so two clicks leave
            // the same path twice.
            QCOMPARE(v.desktop.files.opened, (QStringList{file, file}));
        }
        click(w, one(w, u"noticeClose"_s));
        QVERIFY(v.model->notice().isNull());
        QTRY_VERIFY(!shown(one(w, u"noticeBar"_s)));
    }

    void exclusionBadgeVariants_data() {
        // The variants are numbered from the fullest to the shortest, and the widths lie clearly
        // inside each range so that small font differences do not matter.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("variant");
        QTest::newRow("room for the long text") << 300.0 << 0;
        QTest::newRow("only the short text fits") << 90.0 << 1;
        QTest::newRow("only the symbol fits") << 40.0 << 2;
    }

    void exclusionBadgeVariants() {
        QFETCH(double, width);
        QFETCH(int, variant);
        // The badge needs no window or coordinator, so it is built here alone in an engine of its
        // own over the plain model fixture.
        test::ModelFixture f;
        f.make();
        ViewModel views(*f.model, f.prefs);
        QQmlEngine engine;
        // The module's files are compiled into the resources, and the engine has to be told to
        // look there for the import.
        engine.addImportPath(u"qrc:/qt/qml"_s);
        ModelTypes::provide(engine, &views);
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Glintfold.Ui\nExclusionBadge {}", QUrl());
        // create hands the object over to the caller. As it is declared after the engine, it is
        // destroyed before it. When creation fails it is null, and the component's error text is
        // shown.
        std::unique_ptr<QObject> badge(c.create());
        QVERIFY2(badge, qPrintable(c.errorString()));
        badge->setProperty("width", width);
        QCOMPARE(badge->property("variant").toInt(), variant);
        QCOMPARE(badge->property("explanation").toString(), ViewRules::exclusionExplanation);
    }

    void miniView() {
        Views v;
        v.windows->showMini();
        QQuickWindow* w = v.windows->miniWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(textOf(one(w, u"miniCount"_s)), u"0장"_s);
        QVERIFY(!shown(one(w, u"latestThumbnail"_s))); // the viewfinder instead
        test::touchAll(v.dir.path(), {u"capture-0001.png"_s, u"capture-0002.png"_s});
        // Files added from outside are read in by an explicit reload, so the count can be compared
        // without waiting for a folder watcher.
        v.model->reload();
        QCOMPARE(textOf(one(w, u"miniCount"_s)), u"2장"_s);
        QCOMPARE(one(w, u"latestThumbnail"_s)->property("path").toString(),
                 v.dir.filePath(u"capture-0002.png"_s));
        v.model->setSelection({u"capture-0001.png"_s});
        // The tile follows the end of the order and not the age or name of the file, so it changes
        // although no file did.
        v.model->moveSelection(false); // the older one now ends the order
        QCOMPARE(one(w, u"latestThumbnail"_s)->property("path").toString(),
                 v.dir.filePath(u"capture-0001.png"_s));
        QCOMPARE(one(w, u"miniCapture"_s)->property("help").toString(), u"지금 캡처 (F1)"_s);
        saveLook(w, u"mini"_s);

        // The context menu and the tooltips are windows of their own, not cut to the 60-point strip.
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(200, 30));
        // The menu is a widget and not a QML popup, so it is found through QApplication. The cast
        // gives null while nothing is open or something else is.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->objectName(), u"miniMenu"_s);
        QStringList entries;
        for (const QAction* a : menu->actions())
            entries.append(a->isSeparator() ? u"—"_s : a->text());
        QCOMPARE(entries, (QStringList{u"보관함 펼치기"_s, u"—"_s, u"Glintfold 종료"_s}));
        QVERIFY(menu->isWindow());
        // Drawn as the windows' menus are: their entries' padding and the accent under the pointer.
        menu->setActiveAction(menu->actions().constFirst());
        // Drawn straight from the widget into an image, so the colours do not depend on what
        // covers the menu on screen.
        const QImage drawn = menu->grab().toImage();
        const QRect first = menu->actionGeometry(menu->actions().constFirst());
        QVERIFY2(first.height() >= 24, qPrintable(QString::number(first.height())));
        // The sample lies a third of the width right of the middle, about x = 150 in an entry 180
        // wide, so that it meets the background beside the text.
        QCOMPARE(drawn.pixelColor(first.center().x() + first.width() / 3, first.center().y()).name(),
                 accentColor().name());
        // An open popup takes the mouse, and the hover on the quit button would not get through.
        menu->close();
        QQuickItem* quit = one(w, u"miniQuit"_s);
        QTest::mouseMove(w, centre(quit));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"Glintfold 종료"_s);
        QTest::mouseMove(w, QPoint(150, 5));
        QTRY_VERIFY(!QToolTip::isVisible());
        click(w, one(w, u"miniExpand"_s));
        QVERIFY(!w->isVisible());
        QVERIFY(v.windows->libraryWindow()->isVisible());
    }

    // A longer hotkey on the capture button widens the strip instead of pushing the quit button out.
    void miniKeepsEveryButton_data() {
        // Passed as plain bits and turned back into HotkeyModifiers in the test; 0 means the key
        // alone.
        QTest::addColumn<int>("modifiers"); // HotkeyModifiers' bits
        QTest::newRow("F1") << 0;
        QTest::newRow("two modifiers") << int(HotkeyModifiers::super | HotkeyModifiers::shift);
        QTest::newRow("all four modifiers") << int(HotkeyModifiers::super | HotkeyModifiers::alt |
                                                   HotkeyModifiers::control | HotkeyModifiers::shift);
    }

    void miniKeepsEveryButton() {
        QFETCH(int, modifiers);
        Views v;
        // Changed before the strip is shown, so its first layout already has to make room for the
        // longer text.
        v.model->edit([&](AppSettings& s) { s.hotkey = Hotkey{Hotkey::f1, HotkeyModifiers(modifiers)}; });
        v.windows->showMini();
        QQuickWindow* w = v.windows->miniWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const auto rightOf = [w](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width(), 0)).x();
        };
        const auto leftOf = [w](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
        QQuickItem* capture = one(w, u"miniCapture"_s);
        QQuickItem* expand = one(w, u"miniExpand"_s);
        QQuickItem* quit = one(w, u"miniQuit"_s);
        // The right margin is 10 points, with half a point for rounding: in a window 378 wide the
        // quit button must end at 368.5 or before. It is polled because the window takes its new
        // width only after the layout.
        QTRY_VERIFY2(rightOf(quit) <= w->width() - 10 + 0.5,
                     qPrintable(u"quit ends at %1 of %2"_s.arg(rightOf(quit)).arg(w->width())));
        // No button may run into the next one, which also fixes their order: capture, expand,
        // quit.
        QVERIFY(rightOf(capture) <= leftOf(expand));
        QVERIFY(rightOf(expand) <= leftOf(quit));
        // F1 is the shortest text and fits the normal width exactly; with a longer one only a
        // lower limit is certain, since it depends on the font.
        if (modifiers == 0)
            QCOMPARE(w->width(), 378);
        else
            QVERIFY(w->width() >= 378);
    }

    void hotkeyRecorder_data() {
        QTest::addColumn<QList<QKeyCombination>>("presses");
        QTest::addColumn<QString>("hint"); // while still recording; empty: it stopped
        QTest::addColumn<QString>("hotkey");
        // A letter alone is refused but does not end the recording, so the second press is still
        // taken.
        QTest::newRow("A alone refused, then option A stored")
            << QList<QKeyCombination>{Qt::Key_A, Qt::AltModifier | Qt::Key_A} << QString() << u"Alt+A"_s;
        QTest::newRow("A alone refused")
            << QList<QKeyCombination>{Qt::Key_A} << HotkeyRecorder::invalidText << u"F1"_s;
        // F2 is the hotkey for capturing to the clipboard, and the two may not be the same.
        QTest::newRow("the other hotkey's combination")
            << QList<QKeyCombination>{Qt::Key_F2} << HotkeyRecorder::clashText << u"F1"_s;
        QTest::newRow("Escape alone cancels")
            << QList<QKeyCombination>{Qt::Key_Escape} << QString() << u"F1"_s;
        // Only a bare Escape cancels; with a modifier it is a combination like any other. Qt's
        // Meta is shown as Super.
        QTest::newRow("command Escape is stored")
            << QList<QKeyCombination>{Qt::MetaModifier | Qt::Key_Escape} << QString() << u"Super+Esc"_s;
        // Ctrl+W would otherwise close this window, as prefixField shows, so the test also checks
        // that it is still visible.
        QTest::newRow("window shortcuts are recorded, not run")
            << QList<QKeyCombination>{Qt::ControlModifier | Qt::Key_W} << QString() << u"Ctrl+W"_s;
    }

    void hotkeyRecorder() {
        QFETCH(QList<QKeyCombination>, presses);
        QFETCH(QString, hint);
        QFETCH(QString, hotkey);
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* recorder = one(w, u"captureRecorder"_s);
        QList<QQuickItem*> parts;
        // Searched below this recorder only, because the object name says which part it is and not
        // which hotkey it belongs to.
        collect(recorder, u"recorderButton"_s, parts);
        QQuickItem* button = parts.value(0);
        QCOMPARE(textOf(button), u"F1"_s);
        click(w, button);
        QVERIFY(v.views->settings()->captureRecorder()->recording());
        // A global hotkey that stayed registered would be caught by the system before the window
        // saw the key, and its combination could not be recorded.
        QVERIFY(v.desktop.hotkeys.registered.empty()); // both let go while recording
        QCOMPARE(textOf(button), u"키를 누르세요…"_s);
        // This row is played here so that the picture is taken while the refusal shows. The list
        // is then emptied to keep the loop below from pressing A a second time.
        if (presses.size() == 1 && presses[0] == QKeyCombination(Qt::Key_A)) {
            QTest::keyClick(w, Qt::Key_A);
            saveLook(w, u"settings-recording-refused"_s);
            presses.clear();
        }
        for (const QKeyCombination& press : presses)
            QTest::keyClick(w, press.key(), press.keyboardModifiers());
        QVERIFY(w->isVisible());
        QList<QQuickItem*> hints;
        collect(recorder, u"recorderHint"_s, hints);
        if (!hint.isEmpty()) {
            QVERIFY(v.views->settings()->captureRecorder()->recording());
            QCOMPARE(textOf(hints.value(0)), hint);
            w->close(); // closing the window ends the recording
            QTRY_VERIFY(!v.views->settings()->captureRecorder()->recording());
        }
        // Reached by every row. Where no hint was expected, the presses alone must have ended the
        // recording.
        QVERIFY(!v.views->settings()->captureRecorder()->recording());
        QCOMPARE(v.model->settings().hotkey.displayString(), hotkey);
        QCOMPARE(v.desktop.hotkeys.registered.size(), std::size_t(2)); // registered again
    }

    void prefixField() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* field = one(w, u"prefixField"_s);
        QCOMPARE(textOf(field), v.model->settings().filenamePrefix);
        QCOMPARE(textOf(one(w, u"prefixSuffix"_s)), u"-0001.png"_s);
        field->forceActiveFocus();
        field->setProperty("text", u"  a/b  "_s);
        // Setting the text stands for typing, and the store is read directly to show that nothing
        // has been written yet.
        QCOMPARE(v.store.load().filenamePrefix, u"capture"_s); // nothing stored while typing
        one(w, u"previewSwitch"_s)->forceActiveFocus();        // focus moves on: commit
        const QString clean = v.model->settings().filenamePrefix;
        // The exact cleaned name is left open: it must differ from the default and hold no slash,
        // since it becomes part of a file name. The field and the store then have to agree with
        // the model.
        QVERIFY(clean != u"capture"_s && !clean.contains(u'/'));
        QCOMPARE(textOf(field), clean);
        QCOMPARE(v.store.load().filenamePrefix, clean);
        QMetaObject::invokeMethod(one(w, u"imageFormat"_s), "activated", Q_ARG(int, 1));
        QCOMPARE(textOf(one(w, u"prefixSuffix"_s)), u"-0001.jpg"_s);

        // A click on empty form space commits, as does closing the window with Ctrl+W.
        click(w, field);
        field->setProperty("text", u"회의록"_s);
        // The third heading takes no input of its own, so it serves as empty space in the form.
        // With fewer headings value(2) is null and click reports it.
        click(w, all(w, u"sectionTitle"_s).value(2));
        QCOMPARE(v.store.load().filenamePrefix, u"회의록"_s);
        click(w, field);
        field->setProperty("text", u"발표"_s);
        // The field still has the keyboard when the window closes, so the commit has to come from
        // closing and not from focus moving to another item.
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(v.store.load().filenamePrefix, u"발표"_s);
    }

    // The form scrolls only up and down: no invisible sideways scroll bar lies along the window's
    // bottom edge to swallow clicks meant for a control that stands there.
    void settingsBottomEdgeTakesClicks() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* field = one(w, u"prefixField"_s);
        QQuickItem* view = nullptr;
        // Stops at the nearest ancestor that scrolls, the one whose bottom edge is tested.
        for (QQuickItem* p = field->parentItem(); p && !view; p = p->parentItem())
            if (p->property("contentY").isValid())
                view = p;
        QVERIFY(view);
        // The field's top 14 px above the view's bottom edge.
        const double top = field->mapToItem(view, QPointF(0, 0)).y();
        // Works out the scroll position from where the field is now: with contentY 0, the field's
        // top at 700 and a view 500 high, 0 + 700 - 486 = 214 puts its top at 486, which is 14
        // above the edge.
        view->setProperty("contentY", view->property("contentY").toDouble() + top - (view->height() - 14));
        QVERIFY(QQuickTest::qWaitForPolish(w));
        // The x is the field's middle and the y lies 4 points above the view's edge, so 10 points
        // below the field's top. The next check confirms that this point is inside the field.
        const QPointF bottom = view->mapToScene(
            QPointF(field->mapToItem(view, QPointF(field->width() / 2, 0)).x(), view->height() - 4));
        QVERIFY(field->contains(field->mapFromScene(bottom)));
        // The helper would aim at the field's middle and scroll it into sight, away from the edge
        // this test is about.
        QTest::mouseClick(w, Qt::LeftButton, {}, bottom.toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    void settingsRows() {
        Views v;
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(!shown(one(w, u"displayRow"_s))); // one display
        saveLook(w, u"settings-one-display"_s);
        QCOMPARE(textOf(one(w, u"regionText"_s)), u"지정되지 않음"_s);
        QCOMPARE(textOf(one(w, u"regionButton"_s)), u"영역 지정…"_s);
        QVERIFY(shown(one(w, u"functionKeyHint"_s)));
        QVERIFY(!shown(one(w, u"hotkeyWarning"_s)));
        v.desktop.displays.list.append({2, u"SIDE-UUID"_s, u"Side"_s, QRectF(1440, 0, 1920, 1080)});
        // A change to the fake's list goes unnoticed until the model is told to read the displays
        // again, as it would be when one is plugged in.
        v.model->refreshDisplays(); // plugged in
        QVERIFY(shown(one(w, u"displayRow"_s)));
        saveLook(w, u"settings-two-displays"_s);
        // Works on a copy and hands the whole back, so the other settings stay as they are.
        AppSettings s = v.model->settings();
        s.region = CaptureRegion{1, QRectF(0, 0, 640, 480)};
        v.model->setSettings(s);
        QCOMPARE(textOf(one(w, u"regionText"_s)), u"640 × 480"_s);
        QCOMPARE(textOf(one(w, u"regionButton"_s)), u"다시 지정…"_s);
        click(w, one(w, u"soundSwitch"_s));
        QVERIFY(v.store.load().playSound);
    }

    // "로그인할 때 시작" writes and removes the autostart entry; where that fails, the notice says why
    // and the switch shows what is on disk.
    void startAtLoginSwitch() {
        Views v;
        QTemporaryDir config;
        // The entry goes into a temporary folder, so the test leaves the autostart of the person
        // running it alone.
        Autostart autostart(config.filePath(u"autostart"_s), u"/usr/bin/glintfold"_s);
        v.views->settings()->setAutostart(&autostart);
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QQuickItem* toggle = one(w, u"startAtLoginSwitch"_s);
        QVERIFY(!toggle->property("checked").toBool());
        click(w, toggle);
        QVERIFY(QFile::exists(autostart.entryPath()));
        QVERIFY(toggle->property("checked").toBool());
        click(w, toggle);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        QVERIFY(!toggle->property("checked").toBool());

        // rmdir removes only an empty folder, so its success also shows that switching off has
        // left nothing behind.
        QVERIFY(QDir(config.path()).rmdir(u"autostart"_s));
        // A plain file where the folder should be makes creating the entry fail. Unlike taking
        // away write permission, this works for an administrator too.
        test::writeFile(config.filePath(u"autostart"_s), "in the way");
        click(w, toggle);
        QVERIFY(!toggle->property("checked").toBool());
        // Only the start is compared, because the reason after it comes from the system and can
        // vary.
        QVERIFY(v.model->notice().text.startsWith(u"로그인할 때 시작을 켜지 못했습니다: "_s));
        saveLook(w, u"settings-start-at-login"_s);
    }

    // Where the desktop binds the keys: its words and its dialog; where nothing can bind them, the
    // way to do it in the desktop's settings, with the lines to copy, and no "taken" warning.
    void settingsWithDesktopBoundKeys() {
        // Only the first hotkey gets a description from the desktop, so the clipboard's line is
        // expected to stay hidden.
        Views v({}, [](Views& f) {
            f.desktop.hotkeys.triggers.insert(1, u"Super+Print"_s);
            f.desktop.hotkeys.configurable = true;
        });
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(shown(one(w, u"hotkeyTrigger"_s)));
        QCOMPARE(one(w, u"hotkeyTrigger"_s)->property("text").toString(),
                 u"데스크톱에 등록된 키: Super+Print"_s);
        QVERIFY(!shown(one(w, u"clipboardHotkeyTrigger"_s)));
        QVERIFY(!shown(one(w, u"hotkeysUnavailable"_s)));
        click(w, one(w, u"configureHotkeys"_s));
        QCOMPARE(v.desktop.hotkeys.configured, 1);
        saveLook(w, u"settings-desktop-keys"_s);
    }

    void settingsWithoutGlobalHotkeys() {
        // Both hotkeys are refused and a hint is given: that combination means the desktop offers
        // no way to register them. The warnings that a key is taken would mislead here and must
        // stay away.
        Views v({}, [](Views& f) {
            f.desktop.hotkeys.refused = {Hotkey::defaultHotkey(), Hotkey::clipboardDefault()};
            f.desktop.hotkeys.hint = u"이 데스크톱에는 앱이 전역 단축키를 등록하는 방법이 없습니다."_s;
            f.desktop.hotkeys.lines =
                u"bindsym F1 exec glintfold capture\nbindsym F2 exec glintfold capture --clipboard"_s;
        });
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(shown(one(w, u"hotkeysUnavailable"_s)));
        QVERIFY(!shown(one(w, u"hotkeyWarning"_s)));
        QVERIFY(!shown(one(w, u"clipboardHotkeyWarning"_s)));
        QCOMPARE(one(w, u"hotkeyBindingLines"_s)->property("text").toString(), v.desktop.hotkeys.lines);
        click(w, one(w, u"copyBindingLines"_s));
        // These lines go to the system's clipboard through Qt, not to the fixture's, which
        // receives the text of captures.
        QCOMPARE(QGuiApplication::clipboard()->text(), v.desktop.hotkeys.lines);
        saveLook(w, u"settings-no-global-hotkeys"_s);
    }
};

// With Qt Widgets linked in, this main makes a QApplication, which the mini window's QMenu and
// QToolTip need. The include after it brings in the meta-object code, as the class is declared in
// a source file and not in a header.
QTEST_MAIN(TestViews)
#include "tst_Views.moc"
