#include "WindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using namespace glintfold::test;
using namespace Qt::StringLiterals;

// The library window: the grid, the preview, dragging, the menus, the search, the header and its
// popovers, the banner and the notice bar.
class TestLibraryWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
                               << u"내보낼 캡처 없음"_s;
        QTest::newRow("one capture") << 1 << 0 << false << true << QString() << false << true
                                     << u"전체 1장 PDF로 내보내기"_s;
        QTest::newRow("twelve") << 12 << 0 << false << true << QString() << true << true
                                << u"전체 12장 PDF로 내보내기"_s;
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
        const qsizetype built = all(w, u"cellSlot"_s).size();
        QVERIFY2(built > 0 && built < 80, qPrintable(QString::number(built)));
    }

    // The cells on screen ask for their pictures as such, the rows the grid builds ahead as such:
    // their decoding waits behind what the user sees.
    void cellsOnScreenAskFirst() {
        Views::asked.clear();
        Views v(numbered(60));
        QQuickWindow* w = v.library();
        QQuickItem* area = one(w, u"grid"_s);
        const QList<QQuickItem*> thumbnails = all(w, u"cellThumbnail"_s);
        QVERIFY(!thumbnails.isEmpty());
        const auto lastAsked = [] {
            QHash<QString, bool> onScreen;
            for (const auto& [name, shown] : std::as_const(Views::asked))
                onScreen.insert(name, shown);
            return onScreen;
        };
        QTRY_COMPARE(lastAsked().size(), thumbnails.size());
        const QHash<QString, bool> onScreen = lastAsked();
        int ahead = 0;
        for (QQuickItem* t : thumbnails) {
            const QRectF r = t->mapRectToItem(area, QRectF(0, 0, t->width(), t->height()));
            const bool visible = r.bottom() > 0 && r.top() < area->height();
            const QString name = QFileInfo(t->property("path").toString()).fileName();
            QVERIFY2(onScreen.contains(name), qPrintable(name));
            QCOMPARE(onScreen.value(name), visible);
            ahead += !visible;
        }
        QVERIFY(ahead > 0); // the grid does build rows ahead
    }

    void sliderResizesTheGrid() {
        Views v(numbered(12));
        QQuickWindow* w = v.library();
        auto* grid = qvariant_cast<QQuickItem*>(one(w, u"grid"_s)->property("view"));
        QVERIFY(grid);
        // The columns the grid view really lays out, from its width and cell width.
        const auto shownColumns = [grid] {
            return int(grid->width() / grid->property("cellWidth").toDouble());
        };
        QCOMPARE(v.views->grid()->columns(), 4); // 1040 wide at 190
        QCOMPARE(shownColumns(), 4);
        QQuickItem* slider = one(w, u"sizeSlider"_s);
        slider->setProperty("value", 340.0);
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(v.prefs.value(LibraryGrid::thumbnailSizeKey).toDouble(), 340.0);
        QCOMPARE(v.views->grid()->columns(), 2);
        QCOMPARE(shownColumns(), 2);
        QVERIFY(v.views->grid()->columnWidth() <= 340 * 1.5);
        slider->setProperty("value", 100.0); // below its range: the slider's own end
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(v.views->grid()->thumbnailSize(), 120.0);
    }

    void clicksSelectAndPreview() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        click(w, cellOf(w, u"a.png"_s));
        QCOMPARE(v.model->selection(), QSet<QString>{u"a.png"_s});
        click(w, cellOf(w, u"c.png"_s), Qt::ControlModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"a.png"_s, u"c.png"_s}));
        click(w, cellOf(w, u"d.png"_s), Qt::ShiftModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"c.png"_s, u"d.png"_s}));
        // The empty area under the last row.
        QQuickItem* grid = one(w, u"grid"_s);
        QTest::mouseClick(w, Qt::LeftButton, {},
                          grid->mapToScene(QPointF(grid->width() / 2, grid->height() - 10)).toPoint());
        QVERIFY(v.model->selection().isEmpty());

        QTest::mouseDClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"b.png"_s)));
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QCOMPARE(textOf(one(w, u"previewPosition"_s)), u"2 / 4"_s);
        QCOMPARE(textOf(one(w, u"previewName"_s)), u"b.png"_s);
        click(w, one(w, u"previewImage"_s)); // the picture lets the click through to the backdrop
        QVERIFY(v.model->previewID().isEmpty());
        QTRY_VERIFY(!shown(one(w, u"preview"_s)));
        QTRY_VERIFY(!shown(one(w, u"menuBarBackdrop"_s)));

        // The backdrop covers the menu bar too, and a click there closes the preview.
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre(cellOf(w, u"c.png"_s)));
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QQuickItem* overBar = one(w, u"menuBarBackdrop"_s);
        QTRY_VERIFY(shown(overBar));
        QCOMPARE(overBar->height(), overBar->parentItem()->height());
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
        const auto ringShown = [w] {
            const QList<QQuickItem*> rings = all(w, u"focusRing"_s);
            return std::ranges::count_if(rings, [](QQuickItem* r) { return r->isVisible(); });
        };
        for (int press = 0; press < 30 && !grid->hasActiveFocus(); ++press) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem* focused = w->activeFocusItem();
            QVERIFY(focused);
            if (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))
                continue; // a text field shows its cursor and its accent border
            QVERIFY2(ringShown() == 1,
                     qPrintable(u"no single focus ring at Tab %1 (%2 \"%3\")"_s.arg(press).arg(
                         QString::fromLatin1(focused->metaObject()->className()), focused->objectName())));
        }
        QVERIFY(grid->hasActiveFocus());
        QCOMPARE(v.views->focusId(), u"a.png"_s);
        QVERIFY(v.model->selection().isEmpty()); // coming by Tab selects nothing
        saveLook(w, u"library-keyboard-focus"_s);

        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->selection(), QSet<QString>{u"b.png"_s});
        QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(v.model->selection(), (QSet<QString>{u"b.png"_s, u"c.png"_s}));
        QCOMPARE(ringShown(), 1);
        QList<QQuickItem*> rings;
        collect(cellOf(w, u"c.png"_s)->parentItem(), u"focusRing"_s, rings);
        QVERIFY(rings.size() == 1 && rings[0]->isVisible()); // on the capture the keyboard is on

        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        QCOMPARE(v.model->previewID(), u"c.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->previewID().isEmpty());
        QTRY_VERIFY(grid->hasActiveFocus()); // the preview gave the keyboard back

        QTest::keyClick(w, Qt::Key_Menu);
        QObject* menu = popup(w, u"cellMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("captureId").toString(), u"c.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());

        QTest::keyClick(w, Qt::Key_Delete);
        QCOMPARE(v.desktop.files.trashed.size(), 2);
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 2);
    }

    // The export covers the whole folder again by Esc: the selection goes first, then the search; and
    // a search left in the field does not outlive the window.
    void escapeAndClosingGiveTheWholeFolderBack() {
        Views v({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        QQuickWindow* w = v.library();
        auto* grid = qvariant_cast<QQuickItem*>(one(w, u"grid"_s)->property("view"));
        click(w, cellOf(w, u"b.png"_s));
        QCOMPARE(v.model->selection(), QSet<QString>{u"b.png"_s});
        v.model->setSearchText(u"매출"_s);
        grid->forceActiveFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->selection().isEmpty());
        QCOMPARE(v.model->searchText(), u"매출"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->searchText().isEmpty());
        QTRY_COMPARE(textOf(one(w, u"exportButton"_s)), u"전체 3장 PDF로 내보내기"_s);
        QVERIFY(w->isVisible()); // neither of those closed the window

        v.model->setSearchText(u"매출"_s);
        w->close(); // as the window manager's close button does
        QVERIFY(v.model->searchText().isEmpty());
        w = v.library();
        QTRY_COMPARE(textOf(one(w, u"exportButton"_s)), u"전체 3장 PDF로 내보내기"_s);

        // With nothing selected or searched, Esc closes the window, as Ctrl+W does.
        qvariant_cast<QQuickItem*>(one(w, u"grid"_s)->property("view"))->forceActiveFocus();
        const QPointer<QQuickWindow> open(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!open || !open->isVisible());
    }

    void previewKeys() {
        Views v({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        QQuickWindow* w = v.library();
        v.model->setPreviewID(u"a.png"_s);
        QTRY_VERIFY(shown(one(w, u"preview"_s)));
        // The files are empty: the placeholder shows, light on the dark backdrop.
        QList<QQuickItem*> placeholders;
        collect(one(w, u"previewImage"_s), u"placeholder"_s, placeholders);
        QCOMPARE(placeholders.size(), 1);
        QTRY_VERIFY(shown(placeholders[0]));
        const QColor mark = placeholders[0]->property("color").value<QColor>();
        QVERIFY2(mark.lightnessF() > 0.9 && mark.alphaF() >= 0.3, qPrintable(mark.name(QColor::HexArgb)));
        QVERIFY(!one(w, u"previewBack"_s)->isEnabled());
        QTest::keyClick(w, Qt::Key_Left); // disabled: nothing
        QCOMPARE(v.model->previewID(), u"a.png"_s);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(textOf(one(w, u"previewPosition"_s)), u"2 / 3"_s);
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Right); // past the end: nothing
        QCOMPARE(v.model->previewID(), u"c.png"_s);
        QVERIFY(!one(w, u"previewForward"_s)->isEnabled());
        click(w, one(w, u"previewBack"_s));
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        // Tab and Shift+Tab go round the preview's own buttons, never to the window behind it.
        QQuickItem* preview = one(w, u"preview"_s);
        QSet<QString> reached;
        for (const auto& modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)})
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(w, Qt::Key_Tab, modifiers);
                QQuickItem* focused = w->activeFocusItem();
                QVERIFY(focused);
                QVERIFY2(preview->isAncestorOf(focused),
                         qPrintable(focused->objectName() + u" behind the preview"_s));
                reached.insert(focused->objectName());
            }
        QVERIFY2(reached.contains(u"previewClose"_s), qPrintable(QStringList(reached.values()).join(u' ')));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(v.model->previewID().isEmpty());
    }

    // Search, open a hit, step through the hits: the preview takes the keyboard from the search
    // field (which keeps ←/→ for itself) and gives it back when it closes.
    void previewTakesTheKeyboardFromTheSearchField() {
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        readTextWith(v, cache);
        QQuickWindow* w = v.library();
        QQuickItem* field = one(w, u"searchField"_s);
        click(w, field);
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
        QTRY_COMPARE(v.desktop.clipboard.text, u"매출 보고서"_s);
        QTRY_COMPARE(v.model->notice().text, u"캡처의 글자를 클립보드에 복사했습니다"_s);
        QTRY_VERIFY(shown(one(w, u"previewNotice"_s)));
        QTRY_VERIFY(!shown(one(w, u"noticeBar"_s))); // said once, not again behind the picture
        saveLook(w, u"preview-copied-text"_s);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(v.desktop.clipboard.text, u"Revenue table"_s);

        v.model->setTextReading({TextIndex(cache.path()), {}, false});
        QVERIFY(!shown(copy));
    }

    // Dragging over the preview's picture selects words as text is selected (the capture is read
    // first where it has not been); "텍스트 복사" then copies those alone. A click clears the
    // selection, the next one closes the preview.
    void previewSelectsWords() {
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
        readTextWith(v, cache);
        QQuickWindow* w = v.library();
        v.model->setPreviewID(u"c.png"_s); // "분기 매출 목표", not read yet
        QTRY_VERIFY(shown(one(w, u"previewImage"_s)));
        QQuickItem* area = one(w, u"textSelector"_s);
        QVERIFY(area->isEnabled());
        QVERIFY(QQuickTest::qWaitForPolish(w));
        // The reader's words lie at x 0, 12 and 24 (10 wide), y 2 to 10, of the 42 × 30 picture.
        const auto at = [area](double x, double y) {
            return area->mapToScene(QPointF(x / 42 * area->width(), y / 30 * area->height())).toPoint();
        };
        QTest::mousePress(w, Qt::LeftButton, {}, at(17, 6));
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(w, at(17 + step, 6));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at(29, 6));
        QTRY_COMPARE(all(w, u"selectedWord"_s).size(), 2);
        QCOMPARE(v.views->preview()->selectedText(), u"매출 목표"_s);
        QVERIFY(shown(one(w, u"previewImage"_s))); // the drag did not close the preview
        QCOMPARE(one(w, u"previewCopyText"_s)->property("help").toString(),
                 u"선택한 글자 복사 (Ctrl+Shift+C)"_s);
        saveLook(w, u"preview-selected-words"_s);
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(v.desktop.clipboard.text, u"매출 목표"_s);

        click(w, area);
        QTRY_COMPARE(all(w, u"selectedWord"_s).size(), 0);
        QVERIFY(v.views->preview()->shown());

        // The selection goes with its picture.
        QTest::mousePress(w, Qt::LeftButton, {}, at(5, 6));
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(w, at(5 + step, 6));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at(17, 6));
        QTRY_COMPARE(v.views->preview()->selectedText(), u"분기 매출"_s);
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(v.model->previewID(), u"b.png"_s);
        QVERIFY(!v.views->preview()->hasSelection());
        QTRY_COMPARE(all(w, u"selectedWord"_s).size(), 0);

        click(w, area);
        QTRY_VERIFY(!v.views->preview()->shown());
    }

    void dragReordersAndSavesOnce() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        const QString orderFile = v.dir.filePath(u".glintfold-order.json"_s);
        const QPoint from = centre(cellOf(w, u"a.png"_s));
        const QPoint to = centre(cellOf(w, u"c.png"_s));
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(3, 0)); // under the threshold: nothing yet
        QVERIFY(v.model->draggingID().isEmpty());
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, from + (to - from) * step / 10);
        QCOMPARE(v.model->draggingID(), u"a.png"_s);
        QVERIFY(shown(one(w, u"dragGhost"_s)));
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
        QTest::addColumn<QString>("view");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("grid card") << u"cellThumbnail"_s << QSize(2345, 1234);
        QTest::newRow("drag ghost") << u"ghostThumbnail"_s << QSize(1280, 840);
        QTest::newRow("mini tile") << u"latestThumbnail"_s << QSize(560, 380);
    }

    // The number badge stays visible on the page under it: its capsule apart from a white page as
    // from a black one.
    void badgesStandOutOnThePage_data() {
        QTest::addColumn<QColor>("page");
        QTest::newRow("white page") << QColor(Qt::white);
        QTest::newRow("black page") << QColor(Qt::black);
    }
    void badgesStandOutOnThePage() {
        QFETCH(QColor, page);
        Views v({}, [&](Views& v) {
            QImage picture(QSize(1920, 1080), QImage::Format_RGB32);
            picture.fill(page);
            QVERIFY(picture.save(v.dir.filePath(u"capture-0001.png"_s)));
        });
        QQuickWindow* w = v.library();
        QQuickItem* cell = cellOf(w, u"capture-0001.png"_s);
        QList<QQuickItem*> found;
        collect(cell->parentItem(), u"cellThumbnail"_s, found);
        QVERIFY(found.size() == 1);
        QTRY_VERIFY(found[0]->property("loaded").toBool());
        found.clear();
        collect(cell->parentItem(), u"numberBadge"_s, found);
        QVERIFY(found.size() == 1);
        saveLook(w, u"badge on a "_s + QString::fromLatin1(QTest::currentDataTag()));
        const QImage shot = w->grabWindow();
        // Inside the capsule, left of its digit.
        const QPointF inside = found[0]->mapToScene(QPointF(4, found[0]->height() / 2));
        const QColor capsule = shot.pixelColor((inside * shot.devicePixelRatio()).toPoint());
        QVERIFY2(std::abs(capsule.lightness() - page.lightness()) >= 12,
                 qPrintable(u"capsule %1 on a %2 page"_s.arg(capsule.name(), page.name())));
    }

    void thumbnailsHaveRoundCorners() {
        QFETCH(QString, view);
        QFETCH(QSize, picture);
        Views v({}, [&](Views& v) {
            QImage red(picture, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(v.dir.filePath(u"capture-0001.png"_s)));
            test::touchAll(v.dir.path(), {u"capture-0002.png"_s});
        });
        QQuickWindow* w = nullptr;
        if (view == u"latestThumbnail"_s) {
            v.model->setSelection({u"capture-0001.png"_s});
            v.model->moveSelection(false); // the red one ends the order
            v.windows->showMini();
            w = v.windows->miniWindow();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        } else {
            w = v.library();
        }
        if (view == u"ghostThumbnail"_s) {
            const QPoint from = centre(cellOf(w, u"capture-0001.png"_s));
            QTest::mousePress(w, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(w, from + QPoint(0, 12 * step));
        }
        QQuickItem* shown = nullptr;
        for (QQuickItem* item : all(w, view))
            if (item->property("path").toString().endsWith(u"capture-0001.png"_s))
                shown = item;
        QVERIFY(shown);
        const QRectF box(0, 0, shown->width(), shown->height());
        const QRectF fitted = RoundedThumbnail::fitted(picture, box);
        QVERIFY2(std::abs(fitted.width() - box.width()) < 1 && std::abs(fitted.height() - box.height()) < 1,
                 qPrintable(u"the box is %1 x %2"_s.arg(box.width()).arg(box.height())));
        QTRY_VERIFY(shown->property("loaded").toBool());
        QTest::qWait(200); // hover and drag animations settle
        saveLook(w, u"rounded "_s + QString::fromLatin1(QTest::currentDataTag()));
        const QImage shot = w->grabWindow();
        const auto isRed = [&](QPointF local) {
            const QRgb c = shot.pixel((shown->mapToScene(local) * shot.devicePixelRatio()).toPoint());
            return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
        };
        const double right = box.width() - 1, bottom = box.height() - 1;
        for (QPointF corner :
             {QPointF(0.5, 0.5), QPointF(right, 0.5), QPointF(0.5, bottom), QPointF(right, bottom)})
            QVERIFY2(!isRed(corner), qPrintable(u"red at (%1, %2)"_s.arg(corner.x()).arg(corner.y())));
        for (QPointF inside : {box.center(), QPointF(box.center().x(), 1), QPointF(1, box.center().y())})
            QVERIFY2(isRed(inside), qPrintable(u"no red at (%1, %2)"_s.arg(inside.x()).arg(inside.y())));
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
        Views v(numbered(60));
        QQuickWindow* w = v.library();
        QQuickItem* grid = one(w, u"grid"_s);
        const QString dragged = u"capture-0001.png"_s;
        const QPoint from = centre(cellOf(w, dragged));
        const int gridBottom = int(grid->mapToScene(QPointF(0, grid->height())).y());
        const QPoint inside(from.x(), gridBottom - 2);
        const QPoint outside(from.x(),
                             below == 0 ? centre(one(w, u"exportButton"_s)).y() : w->height() + below);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(w, from + (inside - from) * step / 20);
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
        click(w, cellOf(w, u"c.png"_s));
        QTest::keyClick(w, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(v.desktop.files.trashed, QStringList{v.dir.filePath(u"c.png"_s)});
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s}));
    }

    // A trash is undone by Ctrl+Z in the library or by the notice's "되돌리기", the capture back at
    // its place and selected; Ctrl+Z in the search field stays the field's own.
    void trashIsUndone_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Ctrl+Z") << true;
        QTest::newRow("the notice's 되돌리기") << false;
    }
    void trashIsUndone() {
        QFETCH(bool, byKey);
        Views v({u"a.png"_s, u"b.png"_s, u"c.png"_s});
        QQuickWindow* w = v.library();
        click(w, cellOf(w, u"b.png"_s));
        QTest::keyClick(w, Qt::Key_Delete);
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"c.png"_s}));
        QTRY_VERIFY(shown(one(w, u"noticeUndo"_s)));
        saveLook(w, u"notice-undo"_s);
        if (byKey) {
            one(w, u"searchField"_s)->forceActiveFocus();
            QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"c.png"_s})); // the field's undo, not ours
            click(w, cellOf(w, u"a.png"_s));
            QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        } else {
            QQuickItem* bar = one(w, u"noticeBar"_s);
            QTRY_COMPARE(bar->parentItem()->height(), bar->height()); // slid in, the button in place
            click(w, one(w, u"noticeUndo"_s));
        }
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s, u"c.png"_s}));
        QCOMPARE(v.model->selection(), QSet<QString>{u"b.png"_s});
        QVERIFY(QFileInfo::exists(v.dir.filePath(u"b.png"_s)));
        QTRY_VERIFY(!shown(one(w, u"noticeUndo"_s))); // once
        QCOMPARE(textOf(one(w, u"noticeText"_s)), u"1장을 휴지통에서 되돌렸습니다"_s);
    }

    void contextMenu_data() {
        QTest::addColumn<QString>("rightClicked");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("selection");
        // b and d are selected.
        QTest::newRow("unselected to the front")
            << u"c.png"_s << u"맨 앞으로 이동"_s
            << QStringList{u"c.png"_s, u"a.png"_s, u"b.png"_s, u"d.png"_s} << QStringList{u"c.png"_s};
        QTest::newRow("selected to the front") << u"d.png"_s << u"맨 앞으로 이동"_s
                                               << QStringList{u"b.png"_s, u"d.png"_s, u"a.png"_s, u"c.png"_s}
                                               << QStringList{u"b.png"_s, u"d.png"_s};
        QTest::newRow("unselected to the back")
            << u"a.png"_s << u"맨 뒤로 이동"_s << QStringList{u"b.png"_s, u"c.png"_s, u"d.png"_s, u"a.png"_s}
            << QStringList{u"a.png"_s};
        QTest::newRow("trash the selection")
            << u"b.png"_s << u"휴지통으로 이동"_s << QStringList{u"a.png"_s, u"c.png"_s} << QStringList{};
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
        v.model->setSelection({u"b.png"_s, u"d.png"_s});
        QObject* menu = popup(w, u"cellMenu"_s);
        QVERIFY(menu);
        click(w, cellOf(w, rightClicked), {}, Qt::RightButton);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTexts(menu),
                 (QStringList{u"크게 보기"_s, u"파일 관리자에서 보기"_s, u"이미지 복사"_s, u"—"_s,
                              u"맨 앞으로 이동"_s, u"맨 뒤로 이동"_s, u"—"_s, u"휴지통으로 이동"_s}));
        choose(menu, entry);
        QCOMPARE(v.order(), order);
        QCOMPARE(v.model->selection(), QSet<QString>(selection.cbegin(), selection.cend()));
        if (entry == u"크게 보기"_s)
            QCOMPARE(v.model->previewID(), rightClicked);
    }

    // The click that closes a menu does nothing else: it never selects the capture under it.
    void menuClosingClick_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("button");
        QTest::newRow("cell menu") << u"cellMenu"_s << u"a.png"_s << int(Qt::RightButton);
        QTest::newRow("sort menu") << u"sortMenu"_s << u"sortButton"_s << int(Qt::LeftButton);
        QTest::newRow("folder menu") << u"folderMenu"_s << u"folderMenuButton"_s << int(Qt::LeftButton);
        QTest::newRow("main menu") << u"editMenu"_s << u"편집(&E)"_s << int(Qt::LeftButton);
    }

    void menuClosingClick() {
        QFETCH(QString, menu);
        QFETCH(QString, opener);
        QFETCH(int, button);
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QObject* shownMenu = popup(w, menu);
        QVERIFY(shownMenu);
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
        QTRY_VERIFY(!shownMenu->property("visible").toBool());
        QVERIFY(v.model->selection().isEmpty());
        click(w, cellOf(w, u"d.png"_s)); // the next click is the grid's again
        QCOMPARE(v.model->selection(), QSet<QString>{u"d.png"_s});
    }

    // The menu bar by keyboard: F10 opens the first menu, the arrows move through the menus, Esc
    // closes and leaves no title highlighted; Alt and a menu's letter open that menu.
    void menuBarByKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("thenRight"); // then → to the next menu
        QTest::addColumn<QString>("finally");
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << u"applicationMenu"_s << false
                             << u"applicationMenu"_s;
        QTest::newRow("F10, then →") << int(Qt::Key_F10) << 0 << u"applicationMenu"_s << true
                                     << u"editMenu"_s;
        QTest::newRow("Alt+E") << int(Qt::Key_E) << int(Qt::AltModifier) << u"editMenu"_s << false
                               << u"editMenu"_s;
        QTest::newRow("Alt+W") << int(Qt::Key_W) << int(Qt::AltModifier) << u"windowMenu"_s << false
                               << u"windowMenu"_s;
    }
    void menuBarByKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        QFETCH(bool, thenRight);
        QFETCH(QString, finally);
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QObject* first = popup(w, opened);
        QVERIFY(first);
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(first->property("opened").toBool());
        if (thenRight)
            QTest::keyClick(w, Qt::Key_Right);
        QObject* last = popup(w, finally);
        QTRY_VERIFY(last->property("opened").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!last->property("visible").toBool());
        for (QQuickItem* entry : all(w, u"menuBarItem"_s))
            QVERIFY2(!entry->property("highlighted").toBool(), qPrintable(textOf(entry)));
        QVERIFY(shown(one(w, u"grid"_s))); // the library is still open: Esc closed only the menu
    }

    void selectionKeys() {
        Views v(fourCaptures);
        QQuickWindow* w = v.library();
        QTest::keyClick(w, Qt::Key_BracketLeft, Qt::ControlModifier); // nothing selected: no button, no key
        QCOMPARE(v.order(), fourCaptures);
        v.model->setSelection({u"c.png"_s});
        QTest::keyClick(w, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"c.png"_s, u"b.png"_s, u"d.png"_s}));
        QTest::keyClick(w, Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(v.order(), fourCaptures);
        click(w, one(w, u"trashButton"_s));
        QCOMPARE(v.order(), (QStringList{u"a.png"_s, u"b.png"_s, u"d.png"_s}));
    }

    void sortMenuAndPageMode() {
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
        QMetaObject::invokeMethod(pageMode, "activated", Q_ARG(int, 1));
        QCOMPARE(v.store.load().pdfPageMode, PDFPageMode::a4);
        QCOMPARE(pageMode->property("currentIndex").toInt(), 1);

        // Its list: a check mark at the current choice, and no tooltip over the choices.
        click(w, pageMode);
        QTRY_COMPARE(all(w, u"choice"_s).size(), 2);
        QList<QQuickItem*> choices = all(w, u"choice"_s);
        std::ranges::sort(choices, {}, [](QQuickItem* c) { return c->mapToScene({}).y(); });
        QList<bool> checks;
        for (QQuickItem* choice : choices) {
            QList<QQuickItem*> marks;
            collect(choice, u"choiceCheck"_s, marks);
            checks.append(marks.size() == 1 && marks[0]->isVisible());
        }
        QCOMPARE(checks, (QList<bool>{false, true}));
        saveLook(w, u"library-page-size"_s);
        QTest::mouseMove(w, centre(pageMode));
        QTest::qWait(800); // past the tooltip's pause
        // The visual tree, popups included (they lie in the window's overlay).
        const std::function<bool(QQuickItem*)> tipShown = [&tipShown](QQuickItem* item) {
            if (!item->isVisible())
                return false;
            if (item->property("text").toString() == u"PDF 페이지 크기"_s)
                return true;
            return std::ranges::any_of(item->childItems(), tipShown);
        };
        QVERIFY(!tipShown(w->contentItem()));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_COMPARE(all(w, u"choice"_s).size(), 0);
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
        const double fieldX = field->mapToScene({}).x();
        click(w, field);
        typeText(w, u"매출"_s);
        QTRY_VERIFY(v.model->isFiltered());
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 2);
        QCOMPARE(textOf(one(w, u"countText"_s)), u"· 2장 찾음"_s);
        QVERIFY(QQuickTest::qWaitForPolish(w));
        QCOMPARE(field->mapToScene({}).x(), fieldX); // the field stays where the user typed into it
        // Each badge keeps the capture's place in the whole order (its page in the PDF).
        for (QQuickItem* slot : all(w, u"cellSlot"_s)) {
            QList<QQuickItem*> badges;
            collect(slot, u"numberBadge"_s, badges);
            QCOMPARE(badges.size(), 1);
            QCOMPARE(textOf(badges[0]->childItems().value(0)),
                     QString::number(v.order().indexOf(slot->property("captureId").toString()) + 1));
        }
        QCOMPARE(textOf(one(w, u"dragHint"_s)), u"검색 중에는 순서를 바꿀 수 없습니다"_s);
        saveLook(w, u"library-search"_s);

        // A drag moves nothing.
        const QPoint from = centre(cellOf(w, u"a.png"_s)), to = centre(cellOf(w, u"c.png"_s));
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
        v.views->preview()->close();

        // Nothing found says so; Escape clears the field and shows everything.
        click(w, field);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        typeText(w, u"그래프"_s);
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 0);
        QTRY_VERIFY(shown(one(w, u"nothingFound"_s)));
        QVERIFY(!shown(one(w, u"emptyLibrary"_s)));
        QCOMPARE(textOf(one(w, u"nothingFound"_s)), u"“그래프”가 들어 있는 캡처가 없습니다"_s);
        QCOMPARE(textOf(one(w, u"countText"_s)), u"· 0장 찾음"_s);
        QVERIFY(QQuickTest::qWaitForPolish(w));
        QCOMPARE(field->mapToScene({}).x(), fieldX); // nothing found moves the field no more than a find
        saveLook(w, u"library-search-nothing"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!v.model->isFiltered());
        QTRY_COMPARE(all(w, u"cellSlot"_s).size(), 3);
        QCOMPARE(textOf(field), QString());

        // Ctrl+F from the grid puts the keyboard in the field; again, its words are selected to be
        // typed over.
        click(w, cellOf(w, u"b.png"_s));
        QVERIFY(!field->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(w, u"매출"_s);
        QTRY_VERIFY(v.model->isFiltered());
        click(w, cellOf(w, u"a.png"_s));
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("selectedText").toString(), u"매출"_s);
    }

    // The text switches: the searchable PDF beside the page size (bottom bar and settings), and the
    // reading itself; without the models both are off and say why.
    void textSwitches_data() {
        QTest::addColumn<bool>("models");
        QTest::newRow("models installed") << true;
        QTest::newRow("no models") << false;
    }

    void textSwitches() {
        QFETCH(bool, models);
        Views v({}, [](Views& f) { writeReadablePictures(f.dir.path()); });
        QTemporaryDir cache;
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
            return;
        }
        click(w, searchable);
        QVERIFY(v.store.load().searchablePdf);
        QVERIFY(one(library, u"searchablePdf"_s)->property("checked").toBool());
        click(w, reading);
        QVERIFY(!v.store.load().textRecognition);
        QVERIFY(!searchable->isEnabled());
        QVERIFY(!shown(one(library, u"searchField"_s)));
    }

    // The header's buttons follow the mode and the displays as they change: the display button with
    // two displays in full-screen mode, the region button in region mode (which shows when is the
    // rule's own table, ViewRules::modeControls); the mode segments write the mode.
    void headerFollowsTheMode() {
        Views v({u"a.png"_s}, [](Views& f) {
            f.desktop.displays.list.append({2, u"SIDE-UUID"_s, u"Side"_s, QRectF(1440, 0, 1920, 1080)});
        });
        QQuickWindow* w = v.library();
        QVERIFY(shown(one(w, u"displayButton"_s)));
        QVERIFY(!shown(one(w, u"regionButton"_s)));
        QCOMPARE(textOf(one(w, u"folderLabel"_s)),
                 ViewRules::folderLabel(std::nullopt, v.model->saveDirectory()));
        QCOMPARE(one(w, u"captureButton"_s)->property("keyText").toString(), u"F1"_s);

        v.model->edit([](AppSettings& s) {
            s.mode = CaptureMode::region;
            s.region = CaptureRegion{1, QRectF(0, 0, 800, 450)};
        });
        QTRY_VERIFY(!shown(one(w, u"displayButton"_s)));
        QVERIFY(shown(one(w, u"regionButton"_s)));
        QCOMPARE(textOf(one(w, u"regionButton"_s)), u"800 × 450"_s);
        click(w, one(w, u"regionButton"_s));
        QCOMPARE(v.desktop.regionSelector.begun, 1);

        const QList<QQuickItem*> segments = all(w, u"segment"_s);
        QVERIFY(segments.size() >= 2);
        click(w, segments[0]);
        QCOMPARE(v.model->settings().mode, CaptureMode::fullScreen);
        QTRY_VERIFY(shown(one(w, u"displayButton"_s)));
        click(w, segments[1]);
        QCOMPARE(v.model->settings().mode, CaptureMode::region);
    }

    // Folders A and B both hold capture-0001…0003: after switching to B the tiles show B's files,
    // and after a file of B is replaced under its name, its tile asks for the new one.
    void tilesShowTheFilesTheyStandFor() {
        Views v({}, [](Views& f) {
            for (const QString& folder : {u"A"_s, u"B"_s})
                touchAll(f.dir.path() + u'/' + folder, numbered(3));
        });
        v.model->selectFolder(u"A"_s);
        QQuickWindow* w = v.library();
        const auto shownPaths = [&] {
            QStringList paths;
            for (QQuickItem* cell : all(w, u"cellThumbnail"_s))
                paths.append(cell->property("path").toString());
            paths.sort();
            return paths;
        };
        const auto pathsIn = [&](const QString& folder) {
            QStringList paths;
            for (const QString& name : numbered(3))
                paths.append(v.dir.path() + u'/' + folder + u'/' + name);
            return paths;
        };
        QTRY_COMPARE(shownPaths(), pathsIn(u"A"_s));
        v.model->selectFolder(u"B"_s);
        QTRY_COMPARE(shownPaths(), pathsIn(u"B"_s));

        const QString replaced = v.dir.path() + u"/B/capture-0002.png"_s;
        QQuickItem* tile = nullptr;
        for (QQuickItem* t : all(w, u"roundedPicture"_s))
            if (t->property("path").toString() == replaced &&
                t->parentItem()->objectName() == u"cellThumbnail"_s)
                tile = t;
        QVERIFY(tile);
        const QString before = tile->property("stamp").toString();
        QVERIFY(!before.isEmpty());
        writeFile(v.dir.path() + u"/B/.new"_s, "another picture");
        QVERIFY(::rename(QFile::encodeName(v.dir.path() + u"/B/.new"_s).constData(),
                         QFile::encodeName(replaced).constData()) == 0);
        Views::asked.clear();
        v.desktop.folders.change(); // the folder watch tells of the rename
        QTRY_VERIFY(tile->property("stamp").toString() != before);
        QTRY_VERIFY(std::any_of(Views::asked.cbegin(), Views::asked.cend(),
                                [](const auto& a) { return a.first == u"capture-0002.png"_s; }));
    }

    void folderMenu() {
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
        QTest::qWait(100);
        QVERIFY(!menu->property("visible").toBool());
        QCOMPARE(v.model->settings().subfolder, std::optional(u"Slides"_s));
        click(w, one(w, u"folderMenuButton"_s));
        QTRY_VERIFY(menu->property("opened").toBool());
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
        QCOMPARE(rows.size(), 3);
        QVERIFY(!shown(one(w, u"missingNote"_s)));
        // Hover: straight from tile 1 onto tile 2 leaves only tile 2 lit; leaving the map clears it.
        QQuickItem* picker = one(w, u"displayPicker"_s);
        const QList<QQuickItem*> tiles = all(w, u"tile"_s);
        QTest::mouseMove(w, centre(tiles[0]));
        QCOMPARE(picker->property("hovered").toString(), u"LEFT-UUID"_s);
        QTest::mouseMove(w, centre(tiles[1]));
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
        QVERIFY(!button->property("isPicking").toBool());
        // Chosen under the pointer and closed: opened again, nothing is lit.
        click(w, button);
        QTRY_VERIFY(popover->property("opened").toBool());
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
        QCOMPARE(v.desktop.permission.resets, needsReset ? 1 : 0);
        QVERIFY(v.desktop.permission.requests >= 1);
        v.desktop.permission.granted = true; // the user allowed it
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
        v.model->show(Notice::make(u"<b>알림</b>"_s, isError, withFile ? file : QString()));
        QTRY_VERIFY(shown(one(w, u"noticeBar"_s)));
        QCOMPARE(textOf(one(w, u"noticeText"_s)), u"<b>알림</b>"_s);
        QCOMPARE(one(w, u"noticeText"_s)->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(one(w, u"noticeSymbol"_s)->property("name").toString(), symbol);
        QCOMPARE(shown(one(w, u"noticeOpen"_s)), withFile);
        QCOMPARE(shown(one(w, u"noticeReveal"_s)), withFile);
        saveLook(w, u"notice-"_s + (isError ? u"error"_s : u"file"_s));
        QQuickItem* bar = one(w, u"noticeBar"_s);
        QTRY_COMPARE(bar->parentItem()->height(), bar->height()); // slid in
        if (withFile) {
            click(w, one(w, u"noticeOpen"_s));
            click(w, one(w, u"noticeReveal"_s));
            QCOMPARE(v.desktop.files.opened, (QStringList{file, file}));
        }
        click(w, one(w, u"noticeClose"_s));
        QVERIFY(v.model->notice().isNull());
        QTRY_VERIFY(!shown(one(w, u"noticeBar"_s)));
    }

    void exclusionBadgeVariants_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("variant");
        QTest::newRow("room for the long text") << 300.0 << 0;
        QTest::newRow("only the short text fits") << 90.0 << 1;
        QTest::newRow("only the symbol fits") << 40.0 << 2;
    }

    void exclusionBadgeVariants() {
        QFETCH(double, width);
        QFETCH(int, variant);
        test::ModelFixture f;
        f.make();
        ViewModel views(*f.model, f.prefs);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        ModelTypes::provide(engine, &views);
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Glintfold.Ui\nExclusionBadge {}", QUrl());
        std::unique_ptr<QObject> badge(c.create());
        QVERIFY2(badge, qPrintable(c.errorString()));
        badge->setProperty("width", width);
        QCOMPARE(badge->property("variant").toInt(), variant);
        QCOMPARE(badge->property("explanation").toString(), ViewRules::exclusionExplanation);
    }
};

QTEST_MAIN(TestLibraryWindow)
#include "tst_LibraryWindow.moc"
