/*
 * Drives the view model and its area objects (bottom bar, header, grid, picker, preview, notice,
 * banner, settings) as the views would, over a model whose desktop is faked. Input goes in through
 * the views, the model or the fakes; the checks then read texts, flags and signals from the views,
 * settings and selection from the model, and the fakes' records of what was trashed, opened or
 * registered. Qt Test runs each private slot, once per row where a slot of the same name ending in
 * _data supplies rows. A test that needs a model builds its own fixture for each row, so
 * selection, focus and order start afresh.
 */
#include "ModelFixture.h"
#include "TestFiles.h"
#include "ViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// The model over fakes with captures a.png … in a folder, and the view model over it.
struct Fixture : test::ModelFixture {
    // Holds a reference-based view of the base's model and prefs. As a member of the derived
    // struct it is destroyed before the base, so it goes before the objects it was built on.
    std::unique_ptr<ViewModel> views;

    // The adjust function goes to the base, so a test can set settings before the model exists.
    // The view model comes last: by then the captures, displays and permission have been read, and
    // a spy made by a test does not see the signals of that first load.
    explicit Fixture(const QStringList& captures = {}, const std::function<void(AppSettings&)>& adjust = {})
        : ModelFixture(adjust) {
        // The files have to be in the folder before the reload below, which is what brings them
        // into the model.
        test::touchAll(dir.path(), captures);
        make();
        model->reload();
        model->refreshDisplays();
        model->refreshPermission();
        views = std::make_unique<ViewModel>(*model, prefs);
    }

    // Ids are the file names, as in a.png, in the order the model holds them; tests compare this
    // list to see moves and deletions.
    [[nodiscard]] QStringList order() const {
        QStringList ids;
        for (const CaptureItem& i : model->items())
            ids.append(i.id());
        return ids;
    }
    // Tells which of the model's captures are named in the order file. The file is searched as
    // plain bytes, not parsed: an id is kept if its text occurs anywhere in it, and the result
    // comes in the model's current order. A capture whose name is absent from the file is absent
    // from the result.
    [[nodiscard]] QStringList storedOrder() const {
        const QByteArray json = test::readFile(dir.path() + u"/.glintfold-order.json"_s);
        QStringList ids;
        for (const QString& id : order())
            if (json.contains(id.toUtf8()))
                ids.append(id);
        return ids;
    }
};

// Index and letter agree, so expected positions can be read off directly: c.png is the third of
// four, and a range from b to d is three captures.
const QStringList fourCaptures{u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s};

} // namespace

// The banner rows carry this enum through QTest::addColumn and QFETCH, which need the type known
// to Qt's meta-type system. The macro has to stand outside any namespace, with the full name, and
// before the first use.
Q_DECLARE_METATYPE(glintfold::ScreenPermission::Refusal)

class TestViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The selection decides the export title: with 3 of 12 selected it counts 3, with none
    // selected it counts all 12. The drag hint shows only in the rows that have captures and no
    // selection.
    void bottomBarFollowsTheModel_data() {
        QTest::addColumn<int>("captures");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("canSort");
        QTest::addColumn<bool>("canExport");
        QTest::addColumn<QString>("exportTitle");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty") << 0 << 0 << false << false << u"내보낼 캡처 없음"_s << QString();
        // One capture is enough to export but leaves nothing to sort, so the two flags differ
        // here.
        QTest::newRow("one capture") << 1 << 0 << false << true << u"전체 1장 PDF로 내보내기"_s
                                     << u"드래그해서 순서를 바꿀 수 있습니다"_s;
        QTest::newRow("twelve") << 12 << 0 << true << true << u"전체 12장 PDF로 내보내기"_s
                                << u"드래그해서 순서를 바꿀 수 있습니다"_s;
        QTest::newRow("twelve, three selected")
            << 12 << 3 << true << true << u"선택한 3장 PDF로 내보내기"_s << QString();
    }

    void bottomBarFollowsTheModel() {
        QFETCH(int, captures);
        QFETCH(int, selected);
        QFETCH(bool, canSort);
        QFETCH(bool, canExport);
        QFETCH(QString, exportTitle);
        QFETCH(QString, hint);
        QStringList names;
        // The number is padded to four digits in base 10, so i = 12 gives capture-0012.png and
        // text order agrees with number order.
        for (int i = 1; i <= captures; ++i)
            names.append(u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0')));
        Fixture f(names);
        // Made after the fixture, so only signals caused by the selection below are counted.
        QSignalSpy exportChanged(f.views->bottomBar(), &BottomBarModel::changed);
        // Takes the first names of the list, so a row must not select more than it has captures.
        // In the rows with 0 selected the set is empty, and the signal is expected there too.
        f.model->setSelection(QSet<QString>(names.cbegin(), names.cbegin() + selected));
        QVERIFY(!exportChanged.isEmpty()); // the selection reaches the bottom bar
        QCOMPARE(f.views->count(), captures);
        QCOMPARE(f.views->bottomBar()->selectionCount(), selected);
        QCOMPARE(f.views->bottomBar()->canSort(), canSort);
        QCOMPARE(f.views->bottomBar()->canExport(), canExport);
        QCOMPARE(f.views->bottomBar()->exportTitle(), exportTitle);
        QCOMPARE(f.views->bottomBar()->dragHint(), hint);
        // These two texts are expected in every row, also with 0: the views may hide them, but the
        // text itself still carries the count.
        QCOMPARE(f.views->bottomBar()->selectionText(), QString::number(selected) + u"장 선택"_s);
        QCOMPARE(f.views->header()->countText(), u"· "_s + QString::number(captures) + u"장"_s);
    }

    // The thumbnail size is kept, and always within the slider's range, whatever was stored.
    void thumbnailSizeIsStored_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("loaded");
        // An invalid QVariant stands for a key that was never stored; the test then writes nothing
        // to the prefs.
        QTest::newRow("absent: the default") << QVariant() << 190.0;
        QTest::newRow("a size") << QVariant(260.0) << 260.0;
        QTest::newRow("not a number") << QVariant(u"nonsense"_s) << 190.0;
        QTest::newRow("below the range") << QVariant(40.0) << 120.0;
        QTest::newRow("above the range") << QVariant(5000.0) << 340.0;
        // Same treatment as a size that is too small: -1 is a number, so it is moved up to the
        // range's lower end and does not fall back to the default.
        QTest::newRow("negative") << QVariant(-1.0) << 120.0;
    }

    void thumbnailSizeIsStored() {
        QFETCH(QVariant, stored);
        QFETCH(double, loaded);
        Fixture f;
        if (stored.isValid())
            f.prefs.setValue(LibraryGrid::thumbnailSizeKey, stored);
        // A grid of its own instead of the fixture's: that one was built before the value was
        // stored, and the stored size is picked up on construction.
        LibraryGrid grid(f.prefs);
        QCOMPARE(grid.thumbnailSize(), loaded);
        grid.setThumbnailSize(250);
        // A second grid over the same prefs shows that the setter has written the size, not just
        // remembered it.
        QCOMPARE(LibraryGrid(f.prefs).thumbnailSize(), 250.0);
        grid.setThumbnailSize(9999); // the slider's end, whoever asks for more
        QCOMPARE(grid.thumbnailSize(), 340.0);
        // The stored value is the clamped one, 340 and not 9999, so the prefs never hold what the
        // slider cannot show.
        QCOMPARE(f.prefs.value(LibraryGrid::thumbnailSizeKey).toDouble(), 340.0);
        // NaN compares false with both ends of the range, so a plain clamp would let it through.
        // The size has to stay at the 340 set before.
        grid.setThumbnailSize(std::nan(""));
        QCOMPARE(grid.thumbnailSize(), 340.0);
    }

    // One tile or row is lit at a time; leaving one that is no longer lit (the pointer went straight
    // to the next) leaves the next lit.
    void pickerHover_data() {
        QTest::addColumn<QStringList>("events"); // "enter:key" or "leave:key"
        QTest::addColumn<QString>("lit");
        QTest::newRow("enter") << QStringList{u"enter:LEFT"_s} << u"LEFT"_s;
        QTest::newRow("enter then leave") << QStringList{u"enter:LEFT"_s, u"leave:LEFT"_s} << QString();
        // Entering RIGHT lights it before the leave for LEFT arrives. That late leave names a key
        // that is no longer lit, so it must be ignored; clearing on any leave would leave nothing
        // lit.
        QTest::newRow("straight to the next")
            << QStringList{u"enter:LEFT"_s, u"enter:RIGHT"_s, u"leave:LEFT"_s} << u"RIGHT"_s;
        // Entering with an empty key puts the light out, whatever was lit before.
        QTest::newRow("opened anew") << QStringList{u"enter:auto"_s, u"enter:"_s} << QString();
    }

    void pickerHover() {
        QFETCH(QStringList, events);
        QFETCH(QString, lit);
        Fixture f;
        for (const QString& e : events) {
            // Everything after the first colon is the key, so the event "enter:" yields an empty
            // one.
            const QString key = e.section(u':', 1);
            if (e.startsWith(u"enter"_s))
                f.views->picker()->hover(key);
            else
                f.views->picker()->leave(key);
        }
        QCOMPARE(f.views->picker()->hovered(), lit);
        // The choice made here is the empty key, which means automatic; it has to announce itself
        // like a choice of a display, or the picker would stay open.
        QSignalSpy chosen(f.views->picker(), &DisplayPickerModel::chosen); // a choice closes the picker
        f.views->picker()->choose({});
        QCOMPARE(chosen.size(), 1);
    }

    // A click, a notice or a refused key re-evaluates only the properties it changes: each area of
    // the views has its own signals.
    void areasHaveTheirOwnSignals_data() {
        // Each row names one action and the complete list of signals it may cause. A signal
        // missing from the list fails the test just as one that did not fire. The lists are in
        // sorted order because the test sorts what fired before it compares.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("signals"); // "area.signal", or the view model's own
        QTest::newRow("select") << u"select"_s << QStringList{u"bottomBar.changed"_s};
        QTest::newRow("notice") << u"notice"_s << QStringList{u"notice.changed"_s};
        QTest::newRow("preview") << u"preview"_s
                                 << QStringList{u"preview.changed"_s, u"preview.matchesChanged"_s};
        // A new file changes the number of captures, so the areas showing a count, a position or
        // the list all follow. The selection, notice, banner and settings areas stay silent, apart
        // from the bottom bar, which counts captures as well.
        QTest::newRow("a new capture") << u"items"_s << QStringList{u"bottomBar.changed"_s,
                                                                    u"countChanged"_s,
                                                                    u"dragChanged"_s,
                                                                    u"header.countChanged"_s,
                                                                    u"itemsModel.countChanged"_s,
                                                                    u"itemsModel.listChanged"_s,
                                                                    u"preview.changed"_s};
        QTest::newRow("a key refused") << u"hotkey"_s << QStringList{u"settings.hotkeysChanged"_s};
        QTest::newRow("permission lost") << u"permission"_s << QStringList{u"banner.changed"_s};
        // Each setting reaches only the areas that show it.
        QTest::newRow("sound switched on") << u"sound"_s << QStringList{u"settings.fieldsChanged"_s};
        // The chosen display shows in three places, the header button, the picker and the
        // settings, and each has its own signal. The settings' other fields are not announced.
        QTest::newRow("a display chosen")
            << u"display"_s
            << QStringList{u"header.changed"_s, u"picker.displaysChanged"_s, u"settings.displaysChanged"_s};
        QTest::newRow("another hotkey")
            << u"hotkey changed"_s << QStringList{u"header.changed"_s, u"settings.hotkeysChanged"_s};
        // A subfolder is the widest change: another folder means another list of captures, so the
        // signals of a new capture come together with those for the folder texts and menus.
        QTest::newRow("a subfolder chosen")
            << u"subfolder"_s
            << QStringList{
                   u"bottomBar.changed"_s,       u"countChanged"_s,           u"dragChanged"_s,
                   u"header.changed"_s,          u"header.countChanged"_s,    u"header.foldersChanged"_s,
                   u"itemsModel.countChanged"_s, u"itemsModel.listChanged"_s, u"preview.changed"_s,
                   u"settings.foldersChanged"_s};
    }

    void areasHaveTheirOwnSignals() {
        QFETCH(QString, action);
        // A variable of this name compiles only where Qt's lower-case keyword macros are switched
        // off, since signals is otherwise a macro. The same setting is why the class says Q_SLOTS
        // and not slots.
        QFETCH(QStringList, signals);
        Fixture f(fourCaptures);
        // Started before the spies exist, so what starting itself emits is not counted, and only
        // the refusal below is.
        if (action == u"hotkey"_s)
            f.model->start();
        // A spy on every signal of the view model and of each area object it holds, named as the
        // views reach them.
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        // Adds one spy per signal the object's own class declares. Counting from methodOffset
        // leaves out what base classes declare, such as QObject's destroyed, so those never show
        // up in the expected lists. The spies sit behind unique_ptr because a QSignalSpy cannot be
        // copied or moved when the vector grows.
        const auto spyOn = [&spies](QObject* object, const QString& prefix) {
            const QMetaObject* meta = object->metaObject();
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
                if (const QMetaMethod m = meta->method(i); m.methodType() == QMetaMethod::Signal)
                    spies.emplace_back(prefix + QString::fromLatin1(m.name()),
                                       std::make_unique<QSignalSpy>(object, m));
        };
        spyOn(f.views.get(), QString());
        const QMetaObject* meta = f.views->metaObject();
        // Finds the area objects through the properties rather than by a list, so a new area is
        // covered as soon as it is a property. Properties that hold no object convert to a null
        // pointer and are skipped. The property bottomBar with its signal changed becomes
        // "bottomBar.changed".
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            if (QObject* area = meta->property(i).read(f.views.get()).value<QObject*>())
                spyOn(area, QString::fromLatin1(meta->property(i).name()) + u'.');
        // Runs exactly one action. An action name that matches none of the branches ends up in the
        // last one, which adds a file; a new row therefore needs its own branch.
        if (action == u"select"_s)
            f.model->setSelection({u"b.png"_s});
        else if (action == u"notice"_s)
            f.model->setNotice(Notice::make(u"알림"_s, false));
        else if (action == u"preview"_s)
            f.views->preview()->open(u"c.png"_s);
        else if (action == u"hotkey"_s)
            f.desktop.hotkeys.answer(1, false);
        else if (action == u"permission"_s) {
            // Changing the fake tells nobody; the model learns of it only when it asks again on
            // the next line.
            f.desktop.permission.granted = false;
            f.model->refreshPermission();
        } else if (action == u"sound"_s)
            f.views->settings()->setPlaySound(true);
        else if (action == u"display"_s)
            f.model->edit([](AppSettings& s) { s.fullScreenDisplay = u"HDMI-1"_s; });
        else if (action == u"hotkey changed"_s)
            f.model->edit([](AppSettings& s) { s.hotkey = Hotkey{98, {HotkeyModifiers::control}}; });
        else if (action == u"subfolder"_s)
            f.model->edit([](AppSettings& s) { s.subfolder = u"강의"_s; });
        else {
            // The row "items" comes here: the new file counts once the folder has been read again.
            test::touchAll(f.dir.path(), {u"e.png"_s});
            f.model->reload();
        }
        QStringList fired;
        // Only whether a signal fired matters here, not how often.
        for (const auto& [name, spy] : spies)
            if (!spy->isEmpty())
                fired.append(name);
        fired.sort();
        QCOMPARE(fired, signals);
        // The signals say that something changed; the checks from here on confirm that the value
        // behind the signal is the new one.
        if (action == u"select"_s)
            QCOMPARE(f.views->bottomBar()->selectionCount(), 1);
        if (action == u"notice"_s)
            QCOMPARE(f.views->notice()->text(), u"알림"_s);
        if (action == u"preview"_s)
            QCOMPARE(f.views->preview()->position(), u"3 / 4"_s);
        if (action == u"hotkey"_s)
            QVERIFY(f.views->settings()->hotkeyWarning());
        if (action == u"permission"_s)
            QVERIFY(!f.views->banner()->hasPermission());
        if (action == u"sound"_s)
            QVERIFY(f.model->settings().playSound);
    }

    void gridFollowsWidthAndSize() {
        Fixture f;
        LibraryGrid& grid = *f.views->grid();
        // The spy counts layouts: the width gives the first, the size the second, and the repeated
        // width none.
        QSignalSpy relaid(&grid, &LibraryGrid::geometryChanged);
        grid.setAreaWidth(1040);
        // Cells at the default size of 190 with 18 between them: four take 4 × 190 + 3 × 18 = 814.
        // Five would take 1022 and leave only 18 of the 1040 for both margins.
        QCOMPARE(grid.columns(), 4);
        QCOMPARE(relaid.size(), 1);
        grid.setThumbnailSize(260); // a bigger size, fewer columns
        // Four cells of 260 would need 4 × 260 + 3 × 18 = 1094, more than the 1040 there is; three
        // need 816.
        QCOMPARE(grid.columns(), 3);
        QCOMPARE(grid.geometry(), ViewRules::gridGeometry(1040, 260));
        grid.setAreaWidth(1040); // the same width again: nothing to lay out
        // Still the two from above. Emitting for an unchanged width would make the views lay out
        // again for nothing.
        QCOMPARE(relaid.size(), 2);
    }

    void clicks_data() {
        QTest::addColumn<QStringList>("clicks"); // "id" or "ctrl:id", "shift:id", "double:id"
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("preview");
        QTest::newRow("plain click replaces")
            << QStringList{u"a.png"_s, u"c.png"_s} << QStringList{u"c.png"_s} << QString();
        // Traced: a is selected alone, ctrl adds c, ctrl on a takes it out again, which leaves c.
        QTest::newRow("ctrl toggles") << QStringList{u"a.png"_s, u"ctrl:c.png"_s, u"ctrl:a.png"_s}
                                      << QStringList{u"c.png"_s} << QString();
        // The plain click on b sets the anchor; shift on d then selects everything from b to d,
        // including c, which was never clicked.
        QTest::newRow("shift extends from the anchor")
            << QStringList{u"b.png"_s, u"shift:d.png"_s} << QStringList{u"b.png"_s, u"c.png"_s, u"d.png"_s}
            << QString();
        // A double click reaches the grid as a single click followed by one with a count of 2, so
        // the rows list both.
        QTest::newRow("double click previews after selecting")
            << QStringList{u"b.png"_s, u"double:b.png"_s} << QStringList{u"b.png"_s} << u"b.png"_s;
        // The ctrl click takes b out of the selection, and the second click must not put it back:
        // it opens the preview and leaves the selection empty.
        QTest::newRow("ctrl double click: deselected yet previewed")
            << QStringList{u"b.png"_s, u"ctrl:b.png"_s, u"double:b.png"_s} << QStringList{} << u"b.png"_s;
    }

    void clicks() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selection);
        QFETCH(QString, preview);
        Fixture f(fourCaptures);
        for (const QString& click : clicks) {
            // The last part is the id, also when there is no colon. The kind on the next line
            // needs the check for a colon, because section would otherwise return the whole text,
            // here the id.
            const QString id = click.section(u':', -1);
            const QString kind = click.contains(u':') ? click.section(u':', 0, 0) : QString();
            f.views->clickCell(id,
                               kind == u"ctrl"_s    ? int(Qt::ControlModifier)
                               : kind == u"shift"_s ? int(Qt::ShiftModifier)
                                                    : int(Qt::NoModifier),
                               kind == u"double"_s ? 2 : 1);
        }
        // Compared as sets, so the order in which a row lists its selection has no meaning.
        QCOMPARE(f.model->selection(), QSet<QString>(selection.cbegin(), selection.cend()));
        QCOMPARE(f.model->previewID(), preview);
        f.views->clearSelection();
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(f.model->previewID(), preview); // the empty area leaves the preview alone
    }

    // Seven captures in three columns (a b c / d e f / g), one row to a page. Keys are "Key" or
    // "shift:Key", "ctrl:Key"; "click:id" is a click on a cell.
    void keyboard_data() {
        QTest::addColumn<QStringList>("initialSelection");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QStringList>("trashed");
        const QStringList none;
        // With no focus yet, an arrow moves nothing: it only lands on the starting capture. That
        // is why the other rows beginning with Right start at a.
        QTest::newRow("the first arrow takes the first capture")
            << none << QStringList{u"Right"_s} << u"a.png"_s << QStringList{u"a.png"_s} << QString() << none;
        QTest::newRow("arrows move the focus and the selection")
            << none << QStringList{u"Right"_s, u"Right"_s, u"Down"_s} << u"e.png"_s << QStringList{u"e.png"_s}
            << QString() << none;
        // Traced: End to g, Up to d, Right to e. Below e the last row has no cell, as it holds
        // only g, so Down takes g rather than staying put.
        QTest::newRow("down above the short last row lands on the last capture")
            << none << QStringList{u"End"_s, u"Up"_s, u"Right"_s, u"Down"_s} << u"g.png"_s
            << QStringList{u"g.png"_s} << QString() << none;
        QTest::newRow("up on the first row and down on the last stay")
            << none << QStringList{u"Right"_s, u"Up"_s, u"End"_s, u"Down"_s, u"Right"_s} << u"g.png"_s
            << QStringList{u"g.png"_s} << QString() << none;
        // Two arrows put focus and anchor on b. Shift+Down goes a row on to e, selecting b to e,
        // and Shift+Right takes in f. The range follows the reading order, not a rectangle of
        // columns.
        QTest::newRow("shift extends from the anchor")
            << none << QStringList{u"Right"_s, u"Right"_s, u"shift:Down"_s, u"shift:Right"_s} << u"f.png"_s
            << QStringList{u"b.png"_s, u"c.png"_s, u"d.png"_s, u"e.png"_s, u"f.png"_s} << QString() << none;
        // The click makes e the anchor. Shift+Left goes to d, Shift+Up from there to a, and the
        // range now runs backwards from e to a.
        QTest::newRow("shift back over the anchor")
            << none << QStringList{u"click:e.png"_s, u"shift:Left"_s, u"shift:Up"_s} << u"a.png"_s
            << QStringList{u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s, u"e.png"_s} << QString() << none;
        // Ctrl+Right twice takes the focus from a to c while a stays selected; only the space adds
        // c, and b is left out.
        QTest::newRow("ctrl moves the focus alone, ctrl+space toggles")
            << none << QStringList{u"Right"_s, u"ctrl:Right"_s, u"ctrl:Right"_s, u"ctrl:Space"_s}
            << u"c.png"_s << QStringList{u"a.png"_s, u"c.png"_s} << QString() << none;
        QTest::newRow("ctrl+space takes one out again")
            << none << QStringList{u"Right"_s, u"shift:Right"_s, u"ctrl:Space"_s} << u"b.png"_s
            << QStringList{u"a.png"_s} << QString() << none;
        // The first Ctrl+Down lands on a, where the selection begins, and the second goes on to d.
        // The space without ctrl then replaces a and b.
        QTest::newRow("space selects the focused capture alone")
            << QStringList{u"a.png"_s, u"b.png"_s} << QStringList{u"ctrl:Down"_s, u"ctrl:Down"_s, u"Space"_s}
            << u"d.png"_s << QStringList{u"d.png"_s} << QString() << none;
        QTest::newRow("home and end") << none << QStringList{u"Right"_s, u"End"_s, u"Home"_s} << u"a.png"_s
                                      << QStringList{u"a.png"_s} << QString() << none;
        QTest::newRow("end as the first key goes to the end")
            << none << QStringList{u"End"_s} << u"g.png"_s << QStringList{u"g.png"_s} << QString() << none;
        // One row to a page: from a the pages go to d, then g, then stay at g, and PageUp returns
        // to d.
        QTest::newRow("pages") << none
                               << QStringList{u"Right"_s, u"PageDown"_s, u"PageDown"_s, u"PageDown"_s,
                                              u"PageUp"_s}
                               << u"d.png"_s << QStringList{u"d.png"_s} << QString() << none;
        QTest::newRow("enter previews the focused capture")
            << none << QStringList{u"Right"_s, u"Right"_s, u"Enter"_s} << u"b.png"_s
            << QStringList{u"b.png"_s} << u"b.png"_s << none;
        // Deleting empties the selection but not the focus. It moves to c, the capture that
        // followed the deleted ones, and c is not selected by that.
        QTest::newRow("delete trashes the selection; the next one takes the focus")
            << none << QStringList{u"Right"_s, u"shift:Right"_s, u"Delete"_s} << u"c.png"_s << QStringList{}
            << QString() << QStringList{u"a.png"_s, u"b.png"_s};
        // The focus is on c after the delete, so Right moves on to d. Had the delete dropped the
        // focus, Right would only have landed on a starting capture.
        QTest::newRow("after a delete the arrows go on from there")
            << none << QStringList{u"Right"_s, u"shift:Right"_s, u"Delete"_s, u"Right"_s} << u"d.png"_s
            << QStringList{u"d.png"_s} << QString() << QStringList{u"a.png"_s, u"b.png"_s};
        QTest::newRow("the last one deleted: the one before takes the focus")
            << none << QStringList{u"End"_s, u"Delete"_s} << u"f.png"_s << QStringList{} << QString()
            << QStringList{u"g.png"_s};
        // The first Right lands on the selected e instead of on a, and the second goes on to f.
        QTest::newRow("the keyboard starts at the selection")
            << QStringList{u"e.png"_s} << QStringList{u"Right"_s, u"Right"_s} << u"f.png"_s
            << QStringList{u"f.png"_s} << QString() << none;
        QTest::newRow("a click moves the focus")
            << none << QStringList{u"Right"_s, u"click:d.png"_s, u"Right"_s} << u"e.png"_s
            << QStringList{u"e.png"_s} << QString() << none;
    }

    void keyboard() {
        QFETCH(QStringList, initialSelection);
        QFETCH(QStringList, keys);
        QFETCH(QString, focus);
        QFETCH(QStringList, selection);
        QFETCH(QString, preview);
        QFETCH(QStringList, trashed);
        Fixture f({u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s, u"e.png"_s, u"f.png"_s, u"g.png"_s});
        f.views->grid()->setThumbnailSize(190);
        // Just wide enough for three cells: 3 × 208 - 18 = 606, which is 3 × 190 with two gaps of
        // 18, plus the margin on both sides.
        f.views->grid()->setAreaWidth(3 * 208 - 18 + 2 * ViewRules::gridMargin);
        // The rows above are worked out for three columns. If the layout ever changes, this fails
        // first and shows why the focus would be elsewhere.
        QCOMPARE(f.views->grid()->columns(), 3);
        // Set on the model, not by clicks, so the selection is there while the keyboard has no
        // focus yet.
        f.model->setSelection(QSet<QString>(initialSelection.cbegin(), initialSelection.cend()));
        const QHash<QString, int> named{
            {u"Left"_s, Qt::Key_Left},     {u"Right"_s, Qt::Key_Right},       {u"Up"_s, Qt::Key_Up},
            {u"Down"_s, Qt::Key_Down},     {u"Home"_s, Qt::Key_Home},         {u"End"_s, Qt::Key_End},
            {u"PageUp"_s, Qt::Key_PageUp}, {u"PageDown"_s, Qt::Key_PageDown}, {u"Space"_s, Qt::Key_Space},
            {u"Enter"_s, Qt::Key_Return},  {u"Delete"_s, Qt::Key_Delete}};
        for (const QString& press : keys) {
            const QString name = press.section(u':', -1);
            const QString modifier = press.contains(u':') ? press.section(u':', 0, 0) : QString();
            if (modifier == u"click"_s) {
                f.views->clickCell(name, Qt::NoModifier, 1);
                continue;
            }
            // Catches a misspelt key in a row: looking up an unknown name in a const hash would
            // give 0 and send a key that does not exist.
            QVERIFY2(named.contains(name), qPrintable(name));
            const int modifiers = modifier == u"shift"_s  ? int(Qt::ShiftModifier)
                                  : modifier == u"ctrl"_s ? int(Qt::ControlModifier)
                                                          : int(Qt::NoModifier);
            // The last argument is the number of rows to a page. The result has to be true even
            // where nothing moves, as for Up in the first row: the grid has used the key, and it
            // must not go on to the window.
            QVERIFY2(f.views->gridKey(named[name], modifiers, 1), qPrintable(press));
        }
        QCOMPARE(f.views->focusId(), focus);
        // The index counts in the order as it is now: after a and b are deleted, c is at 0 and no
        // longer at 2.
        QCOMPARE(f.views->focusIndex(), int(f.order().indexOf(focus)));
        QCOMPARE(f.model->selection(), QSet<QString>(selection.cbegin(), selection.cend()));
        QCOMPARE(f.model->previewID(), preview);
        QStringList trashedNames;
        for (const QString& path : f.desktop.files.trashed)
            trashedNames.append(QFileInfo(path).fileName());
        // A list, not a set: the captures have to go to the trash in their order, a before b.
        QCOMPARE(trashedNames, trashed);
    }

    // Tab into the grid: the ring goes to where the keyboard starts; nothing is selected by that.
    void enteringTheGridSelectsNothing() {
        Fixture f(fourCaptures);
        QSignalSpy focus(f.views.get(), &ViewModel::focusChanged);
        f.views->enterGrid();
        QCOMPARE(f.views->focusId(), u"a.png"_s);
        QVERIFY(f.model->selection().isEmpty());
        f.model->setSelection({u"c.png"_s});
        f.views->enterGrid(); // it is on a capture already: it stays there
        QCOMPARE(f.views->focusId(), u"a.png"_s);
        // One change only: neither the new selection nor entering a second time moved the focus.
        QCOMPARE(focus.size(), 1);
        Fixture selected(fourCaptures);
        selected.model->setSelection({u"d.png"_s, u"b.png"_s});
        selected.views->enterGrid();
        // The set has no order of its own, so the ring takes the selected capture that comes first
        // among the captures, b and not d.
        QCOMPARE(selected.views->focusId(), u"b.png"_s);
    }

    // Keys the grid does not use go on to the window (its menu shortcuts, the search field's typing);
    // an empty grid takes none.
    void keyboardLeavesOtherKeys() {
        Fixture f(fourCaptures);
        QVERIFY(!f.views->gridKey(Qt::Key_A, Qt::ControlModifier, 1));
        QVERIFY(!f.views->gridKey(Qt::Key_Tab, Qt::NoModifier, 1));
        Fixture empty;
        // Right is a key the grid does use, so the refusal here comes from the lack of captures
        // alone.
        QVERIFY(!empty.views->gridKey(Qt::Key_Right, Qt::NoModifier, 1));
        QCOMPARE(empty.views->focusIndex(), -1);
    }

    void contextMenuActsOnTheRightClickedCapture_data() {
        QTest::addColumn<QString>("rightClicked");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("selection");
        // b and d are selected.
        QTest::newRow("unselected: only it moves")
            << u"c.png"_s << QStringList{u"c.png"_s, u"a.png"_s, u"b.png"_s, u"d.png"_s}
            << QStringList{u"c.png"_s};
        // With d clicked, b and d both move and keep their order between them, so b comes first
        // although d was clicked.
        QTest::newRow("selected: the whole selection moves")
            << u"d.png"_s << QStringList{u"b.png"_s, u"d.png"_s, u"a.png"_s, u"c.png"_s}
            << QStringList{u"b.png"_s, u"d.png"_s};
    }

    void contextMenuActsOnTheRightClickedCapture() {
        QFETCH(QString, rightClicked);
        QFETCH(QStringList, order);
        QFETCH(QStringList, selection);
        Fixture f(fourCaptures);
        f.model->setSelection({u"b.png"_s, u"d.png"_s});
        f.views->moveToFront(rightClicked);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.model->selection(), QSet<QString>(selection.cbegin(), selection.cend()));
        QCOMPARE(f.storedOrder(), order); // a menu command saves at once
    }

    void contextMenuTrashAndReveal() {
        Fixture f(fourCaptures);
        f.model->setSelection({u"a.png"_s, u"b.png"_s});
        // Neither a nor b goes along, though they are selected: c is outside the selection, so the
        // command is for c only.
        f.views->trash(u"c.png"_s);
        QCOMPARE(f.desktop.files.trashed, QStringList{f.dir.filePath(u"c.png"_s)});
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.order(), (QStringList{u"a.png"_s, u"b.png"_s, u"d.png"_s}));
        f.views->revealCapture(u"d.png"_s);
        f.views->revealCapture(u"gone.png"_s); // no such capture: nothing
        QCOMPARE(f.desktop.files.opened, QStringList{f.dir.filePath(u"d.png"_s)});
    }

    // One row of four 120-point cells, 18 points apart, 100.2 points tall (the grid at its smallest
    // thumbnail size in a 574-point area).
    void dragReordersLiveAndSavesOnce_data() {
        // The cells start at 0, 138, 276 and 414 and are 120 wide. A row expects the original
        // order when no point of the drag falls into the cell of another capture.
        QTest::addColumn<QList<QPointF>>("moves"); // pointer locations of one drag of a.png
        QTest::addColumn<bool>("overGrid");
        QTest::addColumn<QStringList>("order");
        // 150 lies in the second cell, 138 to 258, so a takes b's place. 290 lies in the third,
        // 276 to 396, so a then passes c.
        QTest::newRow("across b then c") << QList<QPointF>{{150, 10}, {290, 40}} << true
                                         << QStringList{u"b.png"_s, u"c.png"_s, u"a.png"_s, u"d.png"_s};
        // A cell includes its left and top edges: exactly (138, 0) counts as over b.
        QTest::newRow("top-left corner is inside")
            << QList<QPointF>{{138, 0}} << true
            << QStringList{u"b.png"_s, u"a.png"_s, u"c.png"_s, u"d.png"_s};
        // The right edge is not part of the cell, so 258 is already the gap after b. The second
        // point is below the cell, since 101 is more than 100.2.
        QTest::newRow("right edge and the row gap are outside")
            << QList<QPointF>{{258, 40}, {150, 101}} << true << fourCaptures;
        // 50 is inside a's own cell, where there is nothing to swap; 130 is in the gap between 120
        // and 138; the last point is left of the grid.
        QTest::newRow("over itself, a gap, outside")
            << QList<QPointF>{{50, 40}, {130, 40}, {-30, 500}} << true << fourCaptures;
        // The last cell ends at 414 + 120 = 534, so 600 hits nothing, and 130 is below the only
        // row.
        QTest::newRow("past the last cell") << QList<QPointF>{{600, 40}, {150, 130}} << true << fourCaptures;
        // The same point moves a in the first row; the flag alone has to prevent it.
        QTest::newRow("pointer not over the grid") << QList<QPointF>{{150, 10}} << false << fourCaptures;
    }

    void dragReordersLiveAndSavesOnce() {
        QFETCH(QList<QPointF>, moves);
        QFETCH(bool, overGrid);
        QFETCH(QStringList, order);
        Fixture f(fourCaptures);
        f.views->grid()->setThumbnailSize(120);
        // Four cells of 120 and three gaps of 18 take 534, which leaves 40 of the 574 for the
        // margins.
        f.views->grid()->setAreaWidth(574);
        QCOMPARE(f.views->grid()->columnStep(), 138.0);
        QVERIFY(!f.views->ghostVisible());
        for (const QPointF& at : moves) {
            // There is no separate call to begin a drag: the first move starts it. The ghost has
            // to follow the pointer in all rows, also where the point is outside the grid and
            // nothing is reordered.
            f.views->dragMoved(u"a.png"_s, at, overGrid);
            QCOMPARE(f.model->draggingID(), u"a.png"_s);
            QVERIFY(f.views->ghostVisible());
            QCOMPARE(f.views->ghostLocation(), at);
            QCOMPARE(f.views->ghostPath(), f.dir.filePath(u"a.png"_s));
        }
        QCOMPARE(f.order(), order);
        QVERIFY(!QFile::exists(f.dir.path() + u"/.glintfold-order.json"_s)); // nothing saved while dragging
        f.views->dragEnded();
        QVERIFY(f.model->draggingID().isEmpty());
        QVERIFY(!f.views->ghostVisible());
        // The end of a drag writes the order file even in the rows where the order came out
        // unchanged.
        QVERIFY(QFile::exists(f.dir.path() + u"/.glintfold-order.json"_s));
        QCOMPARE(f.storedOrder(), order);
    }

    void dragThreshold_data() {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("passed");
        // The start is (10, 10), and the drag begins at a distance of 6, the limit included.
        QTest::newRow("still") << QPointF(10, 10) << false;
        QTest::newRow("5.9 points") << QPointF(15.9, 10) << false;
        QTest::newRow("6 points") << QPointF(16, 10) << true;
        // Neither direction reaches 6 by itself, but 5 across and 5 down are about 7.07 apart, so
        // the distance counts and not the larger of the two.
        QTest::newRow("diagonal") << QPointF(15, 15) << true;
    }

    void dragThreshold() {
        QFETCH(QPointF, to);
        QFETCH(bool, passed);
        QCOMPARE(ViewModel::passedDragThreshold({10, 10}, to), passed);
    }

    void releaseWithoutDragChangesNothing() {
        Fixture f(fourCaptures);
        // A plain click also ends in a release. Without a move before it there is no drag to
        // finish, so no order file may appear.
        f.views->dragEnded();
        QVERIFY(!QFile::exists(f.dir.path() + u"/.glintfold-order.json"_s));
    }

    void previewSteps() {
        Fixture f({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        PreviewModel& preview = *f.views->preview();
        QVERIFY(!preview.shown());
        preview.open(u"a.png"_s);
        QVERIFY(preview.shown());
        QCOMPARE(preview.position(), u"1 / 3"_s);
        // Stepping does not wrap round: at the first capture there is no way back, and at the last
        // none forward.
        QVERIFY(!preview.canStepBack() && preview.canStepForward());
        preview.step(1);
        QCOMPARE(preview.position(), u"2 / 3"_s);
        preview.step(1);
        QCOMPARE(preview.name(), u"c.png"_s);
        QCOMPARE(preview.path(), f.dir.filePath(u"c.png"_s));
        QVERIFY(!preview.canStepForward());
        preview.step(1); // past the end: nothing
        QCOMPARE(f.model->previewID(), u"c.png"_s);
        // The capture being previewed is the one that is trashed, so the preview has to close with
        // it instead of going on to a neighbour.
        f.model->setSelection({u"c.png"_s});
        f.model->trashSelected();
        QVERIFY(!preview.shown()); // the capture went to the Trash
        f.model->setPreviewID(u"vanished.png"_s);
        QVERIFY(!preview.shown()); // naming no capture shows nothing, and the value stays
        QCOMPARE(f.model->previewID(), u"vanished.png"_s);
        QVERIFY(!preview.canStepBack() && !preview.canStepForward());
        preview.close();
        // Closing clears the id even when it names no capture; shown was false already, so only
        // the id can tell.
        QVERIFY(f.model->previewID().isEmpty());
    }

    void headerTexts() {
        Fixture f({u"a.png"_s}, [](AppSettings& s) {
            // Key code 0 is a real key, A, and not the absence of one; hence the text Alt+A below.
            s.hotkey = {0, HotkeyModifiers(HotkeyModifiers::alt)};
            s.mode = CaptureMode::region;
            s.region = CaptureRegion{1, QRectF(10, 10, 799.9, 450.5)};
        });
        QCOMPARE(f.views->header()->hotkeyText(), u"Alt+A"_s);
        QCOMPARE(f.views->header()->captureHelp(), u"지금 캡처 (Alt+A) · 클립보드로만 복사하려면 F2"_s);
        QCOMPARE(f.views->header()->folderHelp(), u"캡처가 쌓이는 폴더: "_s + f.dir.path());
        QVERIFY(f.views->header()->regionMode() && f.views->header()->showRegionButton() &&
                !f.views->header()->showDisplayButton());
        // The size is cut down to whole points, not rounded: 799.9 gives 799, where rounding would
        // give 800.
        QCOMPARE(f.views->header()->regionLabel(), u"799 × 450"_s);
        QCOMPARE(f.views->settings()->regionText(), u"799 × 450"_s);
        QCOMPARE(f.views->settings()->regionButtonText(), u"다시 지정…"_s);
        QCOMPARE(
            f.views->settings()->copyDescription(),
            u"보관함에 쌓으면서 같은 이미지를 클립보드에도 복사합니다. Alt+A 한 번으로 쌓기와 복사를 함께 합니다."_s);
        f.views->header()->setRegionMode(false);
        QCOMPARE(f.model->settings().mode, CaptureMode::fullScreen);
        QVERIFY(!f.views->header()->showRegionButton() &&
                !f.views->header()->showDisplayButton()); // one display
        QVERIFY(!f.views->settings()->choosesDisplay());
    }

    void folderMenu() {
        Fixture f;
        QDir(f.dir.path()).mkdir(u"Book"_s);
        QDir(f.dir.path()).mkdir(u"Slides"_s);
        // The folders were made after the fixture's first read, so the menu knows them only after
        // this one.
        f.model->reload();
        // Returns the titles of all marked entries, so that two marks at once, or none, fail the
        // comparison as well as a wrong one.
        const auto checked = [&] {
            QStringList marked;
            for (const FolderEntry& entry : f.views->header()->folderEntries())
                if (entry.chosen)
                    marked.append(entry.title);
            return marked;
        };
        QCOMPARE(f.views->header()->folderEntries().size(), 3);
        QCOMPARE(checked(), QStringList{u"기본 폴더"_s});
        // Entry 0 is the base folder and the subfolders follow: 1 is Book, 2 is Slides. The
        // settings form uses the same numbering.
        f.views->header()->chooseFolder(2);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"Slides"_s));
        QCOMPARE(checked(), QStringList{u"Slides"_s});
        QCOMPARE(f.views->header()->folderLabel(), u"Slides"_s);
        QCOMPARE(f.views->settings()->subfolderChoice(), 2);
        f.views->header()->chooseFolder(2); // the marked one again: stays marked
        QCOMPARE(checked(), QStringList{u"Slides"_s});
        // From the menu: once its trigger is over.
        f.views->header()->chooseFolderLater(1);
        // Right after the call the old folder is still in place. The change comes through the
        // event loop, which QTRY_COMPARE keeps running until the value is there or the time is up.
        QCOMPARE(f.model->settings().subfolder, std::optional(u"Slides"_s));
        QTRY_COMPARE(f.model->settings().subfolder, std::optional(u"Book"_s));
        QCOMPARE(checked(), QStringList{u"Book"_s});
        f.views->settings()->setSubfolderChoice(0);
        // The base folder is stored as no subfolder at all, which is different from a subfolder
        // with an empty name.
        QCOMPARE(f.model->settings().subfolder, std::nullopt);
        QCOMPARE(f.views->settings()->subfolderChoices(),
                 (QStringList{u"기본 폴더"_s, u"Book"_s, u"Slides"_s}));
    }

    void displayPicker_data() {
        QTest::addColumn<QString>("chosen"); // the stored choice; empty: automatic
        QTest::addColumn<QString>("buttonLong");
        QTest::addColumn<QString>("buttonShort");
        QTest::addColumn<QStringList>("marked"); // chosen tiles, then rows, by number ("auto" for the row)
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("settingsChoice");
        QTest::newRow("automatic") << QString() << u"자동"_s << u"자동"_s << QStringList{u"auto"_s} << false
                                   << 0;
        QTest::newRow("display 2") << u"RIGHT-UUID"_s << u"디스플레이 2"_s << u"2"_s
                                   << QStringList{u"tile 2"_s, u"2"_s} << false << 2;
        // A choice whose display is not connected shows as automatic everywhere, in the texts, the
        // marks and the settings' choice; only the missing flag tells it from a real automatic
        // choice.
        QTest::newRow("chosen display gone")
            << u"GONE-UUID"_s << u"자동"_s << u"자동"_s << QStringList{u"auto"_s} << true << 0;
    }

    void displayPicker() {
        QFETCH(QString, chosen);
        QFETCH(QString, buttonLong);
        QFETCH(QString, buttonShort);
        QFETCH(QStringList, marked);
        QFETCH(bool, missing);
        QFETCH(int, settingsChoice);
        Fixture f({}, [&](AppSettings& s) {
            // Leaves the setting unset for the automatic row, instead of storing an empty name.
            if (!chosen.isEmpty())
                s.fullScreenDisplay = chosen;
        });
        f.desktop.displays.list = {{1, u"LEFT-UUID"_s, u"Left"_s, QRectF(0, 0, 1920, 1080)},
                                   {2, u"RIGHT-UUID"_s, u"Right"_s, QRectF(1920, 0, 1920, 1080)}};
        // The fixture has already read the displays once, so the new list needs another read. The
        // stored choice was there before it and is now matched against these two.
        f.model->refreshDisplays();
        QVERIFY(f.views->header()->showDisplayButton());
        QCOMPARE(f.views->header()->displayLongText(), buttonLong);
        QCOMPARE(f.views->header()->displayShortText(), buttonShort);
        QCOMPARE(f.views->picker()->missing(), missing);
        QCOMPARE(f.views->settings()->displayChoice(), settingsChoice);

        // Two side-by-side 1920 × 1080 displays: a map 260 wide and 73.125 high.
        QCOMPARE(f.views->picker()->mapHeight(), 73.125);
        const QList<DisplayTile> tiles = f.views->picker()->tiles();
        QCOMPARE(tiles.size(), 2);
        // Collects the chosen tiles before the chosen rows, in the order the expected list uses.
        // Display 2 gives "tile 2" and then "2"; automatic has no tile and gives only "auto".
        QStringList found;
        for (const DisplayTile& t : tiles) {
            // The displays span 3840 in all, drawn 260 wide, so each 1920 becomes 1920 × 260 /
            // 3840 = 130.
            QCOMPARE(t.frame.width(), 130.0);
            QCOMPARE(t.frame.y(), 0.0); // the highest touches the top
            if (t.chosen) {
                found.append(u"tile "_s + QString::number(t.number));
                QVERIFY(t.accessible.endsWith(u", 선택됨"_s));
            }
        }
        QCOMPARE(tiles[0].help, u"1 · Left (1920 × 1080)"_s);
        const QList<DisplayChoice> rows = f.views->picker()->rows();
        // The automatic row comes first, then one per display, so a row's index is the display's
        // number as long as they are numbered from 1.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].detail, u"단축키를 누른 순간 마우스가 있는 디스플레이"_s);
        QCOMPARE(rows[1].detail, u"1920 × 1080 · 주 디스플레이"_s);
        QCOMPARE(rows[2].detail, u"1920 × 1080"_s);
        for (const DisplayChoice& row : rows)
            if (row.chosen)
                found.append(row.badge.isEmpty() ? u"auto"_s : row.badge);
        QCOMPARE(found, marked);

        f.views->picker()->choose(u"LEFT-UUID"_s);
        QCOMPARE(f.model->settings().fullScreenDisplay, std::optional(u"LEFT-UUID"_s));
        // The empty key sets the choice back to automatic, which is stored as no value.
        f.views->picker()->choose({});
        QCOMPARE(f.model->settings().fullScreenDisplay, std::nullopt);
        // Counted as in the rows: 0 is automatic, so 2 is the second display.
        f.views->settings()->setDisplayChoice(2);
        QCOMPARE(f.model->settings().fullScreenDisplay, std::optional(u"RIGHT-UUID"_s));
        QCOMPARE(f.views->settings()->displayChoices(),
                 (QStringList{u"마우스가 있는 디스플레이 (자동)"_s, u"1 · Left (1920 × 1080)"_s,
                              u"2 · Right (1920 × 1080)"_s}));
        QVERIFY(f.views->settings()->choosesDisplay());
    }

    void banner_data() {
        QTest::addColumn<bool>("needsReset");
        QTest::addColumn<ScreenPermission::Refusal>("refusal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("says");
        // How often the button has to reset the permission: once for a reset left pending and once
        // for a refusal on record, not at all for a first request or a refusal just given.
        QTest::addColumn<int>("resets");
        using R = ScreenPermission::Refusal;
        QTest::newRow("first request") << false << R::none << u"화면 캡처 권한이 필요합니다"_s
                                       << u"권한 설정 열기"_s << u"허용한 뒤"_s << 0;
        QTest::newRow("after an update") << true << R::none << u"화면 캡처 권한을 다시 허용해 주세요"_s
                                         << u"다시 허용하기"_s << u"새 버전"_s << 1;
        // What the desktop said, not an update that never happened.
        QTest::newRow("refused when asked")
            << false << R::whenAsked << u"화면 캡처를 허용하지 않았습니다"_s << u"다시 묻기"_s
            << u"데스크톱이 화면 캡처를 허용하지 않았습니다"_s << 0;
        QTest::newRow("a refusal on record") << false << R::onRecord << u"화면 캡처가 거부되어 있습니다"_s
                                             << u"다시 묻기"_s << u"거부한 기록"_s << 1;
    }

    // Where the desktop binds the keys: a late refusal warns, the desktop's words for the keys show,
    // its dialog opens; where nothing binds them, the way to bind them shows instead of a warning.
    void desktopBoundHotkeys() {
        test::ModelFixture f;
        f.make();
        // The hotkeys are registered on starting. In the fake's calls below, 1 is the capture
        // hotkey and 2 the clipboard one.
        f.model->start();
        SettingsForm form(*f.model);
        QSignalSpy changed(&form, &SettingsForm::hotkeysChanged);
        QVERIFY(!form.hotkeyWarning());
        // The answer comes after the registration, as from a desktop that asks the user first. The
        // warning must follow it, and for this hotkey alone.
        f.desktop.hotkeys.answer(1, false);
        QVERIFY(form.hotkeyWarning());
        QVERIFY(!form.clipboardHotkeyWarning());
        f.desktop.hotkeys.answer(2, false);
        QVERIFY(form.clipboardHotkeyWarning());
        f.desktop.hotkeys.answer(1, true);
        QVERIFY(!form.hotkeyWarning());
        // Three answers each turned a warning on or off. At least three is enough, as further
        // signals do no harm.
        QVERIFY(changed.count() >= 3);

        QCOMPARE(form.hotkeyTrigger(), QString());
        f.desktop.hotkeys.rebind(1, u"Super+Print"_s);
        QCOMPARE(form.hotkeyTrigger(), u"데스크톱에 등록된 키: Super+Print"_s);
        QCOMPARE(form.clipboardHotkeyTrigger(), QString());
        QVERIFY(!form.canConfigureHotkeys());
        // No signal and no refresh follows, so the form has to ask the desktop each time it is
        // called.
        f.desktop.hotkeys.configurable = true;
        QVERIFY(form.canConfigureHotkeys());
        form.configureHotkeys();
        QCOMPARE(f.desktop.hotkeys.configured, 1);

        // The refusal of hotkey 2 above was never taken back. Once the desktop gives a hint on
        // binding the keys by hand, that refusal may no longer show as a warning.
        f.desktop.hotkeys.hint = u"이 데스크톱에는 …"_s;
        f.desktop.hotkeys.lines = u"bindsym F1 exec glintfold capture"_s;
        QCOMPARE(form.hotkeysUnavailableHint(), f.desktop.hotkeys.hint);
        QCOMPARE(form.hotkeyBindingLines(), f.desktop.hotkeys.lines);
        QVERIFY(!form.clipboardHotkeyWarning()); // no warning: nothing could be registered here
    }

    void banner() {
        QFETCH(bool, needsReset);
        QFETCH(ScreenPermission::Refusal, refusal);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, says);
        QFETCH(int, resets);
        // The plain fixture, because the permission and the pending reset have to be set before
        // the model is made; Fixture would already have made it.
        test::ModelFixture f;
        f.desktop.permission.granted = false;
        f.desktop.permission.refused = refusal;
        if (needsReset) // left pending by an update
            f.prefs.setValue(PermissionController::permissionResetPendingKey, true);
        f.make();
        f.model->start();
        auto views = std::make_unique<ViewModel>(*f.model, f.prefs);
        f.model->refreshPermission();
        QVERIFY(!views->banner()->hasPermission());
        QCOMPARE(views->banner()->title(), title);
        QCOMPARE(views->banner()->button(), button);
        // The text names the button for allowing again only after an update, when that button is
        // there. The other rows have to do without it, as without the mention of a new version.
        QCOMPARE(views->banner()->text().contains(u"\"다시 허용하기\""_s), needsReset);
        QVERIFY2(views->banner()->text().contains(says), qPrintable(views->banner()->text()));
        QCOMPARE(views->banner()->text().contains(u"새 버전"_s), needsReset);
        views->banner()->act();
        QCOMPARE(f.desktop.permission.resets, resets);
        // Whether the button asks again or opens the settings depends on the row; it has to do at
        // least one of the two.
        QVERIFY(f.desktop.permission.requests + f.desktop.permission.settingsOpened >= 1);
    }

    void notice() {
        Fixture f;
        QVERIFY(!f.views->notice()->shown());
        f.model->show(Notice::make(u"PDF를 만들었습니다"_s, false, f.dir.filePath(u"out.pdf"_s)));
        QVERIFY(f.views->notice()->shown() && f.views->notice()->hasFile() && !f.views->notice()->isError());
        // The fake keeps opened and revealed files in one list, so the two calls leave the same
        // path twice.
        f.views->notice()->openFile();
        f.views->notice()->revealFile();
        QCOMPARE(f.desktop.files.opened,
                 (QStringList{f.dir.filePath(u"out.pdf"_s), f.dir.filePath(u"out.pdf"_s)}));
        // A new notice replaces the one before, its file included: nothing of out.pdf may be left
        // to open.
        f.model->show(Notice::make(u"휴지통으로 옮기지 못했습니다"_s, true));
        QVERIFY(f.views->notice()->isError() && !f.views->notice()->hasFile());
        f.views->notice()->openFile(); // no file: nothing
        QCOMPARE(f.desktop.files.opened.size(), 2);
        f.views->notice()->dismiss();
        QVERIFY(!f.views->notice()->shown());
    }

    void latestCaptureIsTheEndOfTheOrder() {
        Fixture f;
        QCOMPARE(f.views->latestPath(), QString());
        test::touchAll(f.dir.path(), {u"capture-0001.png"_s, u"capture-0002.png"_s});
        f.model->reload();
        QCOMPARE(f.views->latestPath(), f.dir.filePath(u"capture-0002.png"_s));
        f.model->setSelection({u"capture-0001.png"_s});
        // Passing false moves the selection to the end, which makes the order 0002, 0001.
        f.model->moveSelection(false);
        QCOMPARE(f.views->latestPath(), f.dir.filePath(u"capture-0001.png"_s)); // not the newest file
    }

    void settingsSwitchesAndChoices() {
        Fixture f;
        SettingsForm& form = *f.views->settings();
        form.setShowPreviewAfterCapture(true);
        form.setCopyToClipboardOnCapture(true);
        form.setPlaySound(true);
        form.setImageFormat(int(ImageFormat::jpeg));
        form.setPdfPageMode(int(PDFPageMode::a4));
        // Loaded from the store and not taken from the model, so this shows that the settings were
        // saved by the setters themselves.
        const AppSettings stored = f.store.load();
        QVERIFY(stored.showPreviewAfterCapture && stored.copyToClipboardOnCapture && stored.playSound);
        QCOMPARE(stored.imageFormat, ImageFormat::jpeg);
        QCOMPARE(stored.pdfPageMode, PDFPageMode::a4);
        // The example ending follows the image format just chosen, jpg for jpeg.
        QCOMPARE(form.prefixSuffix(), u"-0001.jpg"_s);
        // The text has spaces around it and a slash within, so what is kept may differ from what
        // was typed. The call returns the kept text, and the field has to show the same.
        QCOMPARE(form.commitPrefix(u"  my/page  "_s), f.model->settings().filenamePrefix);
        QCOMPARE(form.prefix(), f.model->settings().filenamePrefix);
        QCOMPARE(form.regionText(), u"지정되지 않음"_s);
        QCOMPARE(form.regionButtonText(), u"영역 지정…"_s);
    }

    void functionKeyHintAndWarnings() {
        Fixture f;
        SettingsForm& form = *f.views->settings();
        QVERIFY(form.functionKeyHint()); // F1 alone, registered
        QVERIFY(!form.hotkeyWarning() && !form.clipboardHotkeyWarning());
        // Refusing in the fake has no effect on a key registered earlier; it shows on the
        // registration that follows.
        f.desktop.hotkeys.refused = {Hotkey::defaultHotkey()};
        f.model->registerHotkey();
        QVERIFY(form.hotkeyWarning());
        QVERIFY(!form.functionKeyHint()); // the warning takes its place
    }

    void keyEventsBecomeStoredKeys_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("qtModifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        // A has the code 0, so 0 cannot stand for a missing key. The codes follow no order of the
        // letters either, as T is 17 and M is 46.
        QTest::newRow("A") << int(Qt::Key_A) << 0 << 0 << qint64(0);
        QTest::newRow("T") << int(Qt::Key_T) << 0 << 17 << qint64(0);
        QTest::newRow("M") << int(Qt::Key_M) << 0 << 46 << qint64(0);
        QTest::newRow("9") << int(Qt::Key_9) << 0 << 25 << qint64(0);
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 122 << qint64(0);
        QTest::newRow("F13") << int(Qt::Key_F13) << 0 << 105 << qint64(0);
        QTest::newRow("F20") << int(Qt::Key_F20) << 0 << 90 << qint64(0);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 53 << qint64(0);
        QTest::newRow("Print") << int(Qt::Key_Print) << 0 << int(Hotkey::printScreen) << qint64(0);
        // With Alt held, the Print key can arrive as SysReq. Both have to be stored as the same
        // key, or one physical key would count as two hotkeys.
        QTest::newRow("SysReq (Alt+Print)") << int(Qt::Key_SysReq) << int(Qt::AltModifier)
                                            << int(Hotkey::printScreen) << qint64(HotkeyModifiers::alt);
        QTest::newRow("Super+Alt+Ctrl+Shift")
            << int(Qt::Key_A)
            << int(Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier) << 0
            << qint64(HotkeyModifiers::super | HotkeyModifiers::alt | HotkeyModifiers::control |
                      HotkeyModifiers::shift);
        // Qt sets this flag for keys on the number pad. It is no modifier a user holds down, so it
        // must not end up in the stored ones.
        QTest::newRow("keypad flag ignored") << int(Qt::Key_A) << int(Qt::KeypadModifier | Qt::AltModifier)
                                             << 0 << qint64(HotkeyModifiers::alt);
    }

    void keyEventsBecomeStoredKeys() {
        QFETCH(int, qtKey);
        QFETCH(int, qtModifiers);
        QFETCH(int, keyCode);
        QFETCH(qint64, modifiers);
        // An unknown key is an empty optional, so comparing with a filled one also checks that the
        // key was recognised.
        QCOMPARE(HotkeyRecorder::keyCodeForQtKey(qtKey), std::optional(std::uint16_t(keyCode)));
        QCOMPARE(HotkeyRecorder::modifiersFromQt(Qt::KeyboardModifiers(qtModifiers)), modifiers);
    }

    void recorderTakesKeyEvents() {
        Fixture f;
        HotkeyRecorder& r = *f.views->settings()->captureRecorder();
        QVERIFY(!r.handleKeyEvent(0, Qt::Key_A, Qt::AltModifier)); // not recording: not ours
        r.start();
        // The result true means the event was used. The recorder takes the key but goes on
        // waiting, since a modifier alone makes no hotkey.
        QVERIFY(r.handleKeyEvent(0, Qt::Key_Alt, Qt::AltModifier)); // a modifier alone waits
        QVERIFY(r.recording() && r.rejected().isEmpty());
        // A refusal does not end the recording: the reason shows, and the next key below is still
        // accepted.
        QVERIFY(r.handleKeyEvent(0, Qt::Key_Launch0, Qt::ControlModifier)); // a key without a name: refused
        QCOMPARE(r.rejected(), HotkeyRecorder::invalidText);
        QVERIFY(r.handleKeyEvent(0, Qt::Key_9, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!r.recording());
        // 9 is stored as 25, as in the table above, and both modifiers are kept.
        QCOMPARE(f.model->settings().hotkey,
                 (Hotkey{25, HotkeyModifiers(HotkeyModifiers::control | HotkeyModifiers::shift)}));
        QCOMPARE(f.desktop.hotkeys.registered.size(), std::size_t(2)); // both registered again
    }
};

// Provides the main function with an application object and runs the slots. As the class with
// Q_OBJECT is in a source file, its generated code has to be included after it.
QTEST_MAIN(TestViewModel)
#include "tst_ViewModel.moc"
