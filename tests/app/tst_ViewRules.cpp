/*
 * Checks the layout arithmetic, hit testing, focus movement and user-visible Korean texts that the
 * ViewRules functions return for given inputs. Qt Test runs the private slots of the class as
 * tests; where a slot has a partner with the suffix _data, that partner runs first and fills a
 * table, and the slot then runs once per row, fetching its columns by name. A column's name and
 * type must therefore agree in both slots. Tests share no state, so rows and slots can be added or
 * reordered freely. The texts are compared literally, so a change of wording has to be made here
 * as well.
 */
#include "ViewRules.h"

#include <QTest>

using namespace glintfold;
using namespace glintfold::ViewRules;
using namespace Qt::StringLiterals;

// Test tables store their cells through Qt's meta-type system, so a custom type used as a column
// has to be declared to it. The macro specialises a Qt template and must stay at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qsizetype>)
Q_DECLARE_METATYPE(glintfold::ViewRules::ToastText)
Q_DECLARE_METATYPE(glintfold::ViewRules::GridMove)

class TestViewRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected values follow from a gap of 18 between columns: as many columns as fit at the
    // minimum size, at least one, then widened to share the space up to 1.5 times that size. For
    // 1000 and 190, four columns need 814 and five would need 1022, so four share 1000 - 54, which
    // is 236.5 each.
    void gridColumns_data() {
        QTest::addColumn<double>("width"); // inside the margins
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("columnWidth");
        QTest::newRow("library at its default size") << 1000.0 << 190.0 << 4 << 236.5;
        QTest::newRow("exactly four at the minimum") << 4 * 190.0 + 3 * 18 << 190.0 << 4 << 190.0;
        QTest::newRow("one point short of four") << 4 * 190.0 + 3 * 18 - 1 << 190.0 << 3 << (813.0 - 36) / 3;
        QTest::newRow("smallest size, most columns") << 1000.0 << 120.0 << 7 << (1000.0 - 6 * 18) / 7;
        // An even share would be (600 - 18) / 2 = 291, which is over the cap of 190 × 1.5 = 285.
        QTest::newRow("two columns capped at 1.5 x") << 600.0 << 190.0 << 2 << 285.0;
        // The count never drops to zero and the column keeps its minimum of 190, even though that
        // is wider than the 100 on offer.
        QTest::newRow("narrower than one column") << 100.0 << 190.0 << 1 << 190.0;
        QTest::newRow("one column capped at 1.5 x") << 300.0 << 190.0 << 1 << 285.0;
    }

    void gridColumns() {
        QFETCH(double, width);
        QFETCH(double, size);
        QFETCH(int, count);
        QFETCH(double, columnWidth);
        const GridColumns columns = ViewRules::gridColumns(width, size);
        QCOMPARE(columns.count, count);
        QCOMPARE(columns.width, columnWidth);
        // QCOMPARE on doubles tolerates tiny rounding differences, while this check of the cap is
        // exact.
        QVERIFY(columns.width <= size * 1.5);
    }

    void exportTitle_data() {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("items"); // those shown
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("title");
        // The rows fix an order of precedence: a running export hides everything else, a selection
        // comes before a search, and a search before the plain total. An empty list has its own
        // text, which differs again when a search is what emptied it.
        QTest::newRow("all") << false << 0 << 12 << false << u"전체 12장 PDF로 내보내기"_s;
        QTest::newRow("selection") << false << 3 << 12 << false << u"선택한 3장 PDF로 내보내기"_s;
        QTest::newRow("exporting") << true << 3 << 12 << false << u"PDF 만드는 중…"_s;
        // Five digits, so that a thousands separator slipping in from a locale would show up.
        QTest::newRow("no grouping") << false << 0 << 12345 << false << u"전체 12345장 PDF로 내보내기"_s;
        QTest::newRow("empty") << false << 0 << 0 << false << u"내보낼 캡처 없음"_s;
        QTest::newRow("nothing found") << false << 0 << 0 << true << u"찾은 캡처 없음"_s;
        // A search shows 16 of the folder's 70: those are what goes, and never called the whole.
        QTest::newRow("found by a search") << false << 0 << 16 << true << u"찾은 16장 PDF로 내보내기"_s;
        QTest::newRow("selected among the found")
            << false << 2 << 16 << true << u"선택한 2장 PDF로 내보내기"_s;
    }

    void exportTitle() {
        QFETCH(bool, exporting);
        QFETCH(int, selected);
        QFETCH(int, items);
        QFETCH(bool, filtered);
        QFETCH(QString, title);
        // The fourth argument is the reading progress; without it an export under way gets the
        // general text rather than a page count.
        QCOMPARE(ViewRules::exportTitle(exporting, selected, items, std::nullopt, filtered), title);
    }

    // While captures are read (for a searchable export, or a search), the pages read so far count,
    // and the share of the whole moves while a tall one is under way.
    void readingProgress_data() {
        QTest::addColumn<double>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("starting") << 0.0 << 10 << u"글자 읽는 중 0/10 · 0%"_s;
        // The page count is rounded down while the percentage uses the fraction: 2.5 of 10 shows
        // as 2/10 but 25%.
        QTest::newRow("halfway through a page") << 2.5 << 10 << u"글자 읽는 중 2/10 · 25%"_s;
        QTest::newRow("one tall capture under way") << 0.37 << 1 << u"글자 읽는 중 0/1 · 37%"_s;
        QTest::newRow("done") << 10.0 << 10 << u"글자 읽는 중 10/10 · 100%"_s;
    }

    void readingProgress() {
        QFETCH(double, done);
        QFETCH(int, total);
        QFETCH(QString, text);
        const ReadingProgress reading{done, total};
        // The export button and the search line have to give the same text for the same progress.
        // In both calls progress takes precedence, here over the export's general text and over a
        // count of 0 found.
        QCOMPARE(ViewRules::exportTitle(true, 0, total, reading), text);
        QCOMPARE(ViewRules::searchStatus(true, 0, reading, 0), text);
    }

    // The header's line under a search: a count of what was found (0 too, as wide as the others,
    // so that the field beside it stays put), and the captures that could not be read.
    void searchStatus_data() {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("status");
        // Without a search the line is empty even though 40 captures are shown. QCOMPARE treats a
        // null and an empty QString as equal, so either would pass.
        QTest::newRow("no search") << false << 40 << 0 << QString();
        QTest::newRow("found some") << true << 29 << 0 << u"29장 찾음"_s;
        QTest::newRow("found none") << true << 0 << 0 << u"0장 찾음"_s;
        // The part about unread captures is appended only when there are some; the rows with 0
        // expect no trace of it.
        QTest::newRow("some not read") << true << 2 << 3 << u"2장 찾음 · 글자를 읽지 못한 3장 제외"_s;
    }
    void searchStatus() {
        QFETCH(bool, filtered);
        QFETCH(int, shown);
        QFETCH(int, unread);
        QFETCH(QString, status);
        QCOMPARE(ViewRules::searchStatus(filtered, shown, std::nullopt, unread), status);
    }

    // Up to 18 characters stay whole. A longer name keeps its first 8 and last 7 around an
    // ellipsis, 16 in all, so 19 letters become a to h, the ellipsis, and m to s.
    void folderLabel_data() {
        QTest::addColumn<QString>("subfolder"); // null: none
        QTest::addColumn<QString>("saveDirectory");
        QTest::addColumn<QString>("label");
        QTest::newRow("18 characters whole")
            << u"abcdefghijklmnopqr"_s << u"/p/Glintfold"_s << u"abcdefghijklmnopqr"_s;
        QTest::newRow("19 characters shortened")
            << u"abcdefghijklmnopqrs"_s << u"/p/Glintfold"_s << u"abcdefgh…mnopqrs"_s;
        QTest::newRow("no subfolder: the folder's own name")
            << QString() << u"/home/u/Pictures/Glintfold"_s << u"Glintfold"_s;
        QTest::newRow("trailing slash") << QString() << u"/data/캡처/"_s << u"캡처"_s;
        // This name has 22 characters with its spaces. The last 7 begin with a space, which is why
        // one follows the ellipsis.
        QTest::newRow("Hangul counted as characters")
            << u"회의 자료 2026년 12월 정기 회의록"_s << u"/p"_s << u"회의 자료 20… 정기 회의록"_s;
        // Each syllable is three code units, a leading consonant, a vowel and a final consonant,
        // so 20 of them make a string of length 60. Cutting by code units would count wrongly and
        // could split a syllable; the expected label keeps 8 and 7 whole ones.
        QTest::newRow("decomposed Hangul: one character each")
            << QString(20, u'x').replace(u"x"_s, u"\u1112\u1161\u11AB"_s) << u"/p"_s
            << QString(8, u'x').replace(u"x"_s, u"\u1112\u1161\u11AB"_s) + u"…"_s +
                   QString(7, u'x').replace(u"x"_s, u"\u1112\u1161\u11AB"_s);
    }

    void folderLabel() {
        QFETCH(QString, subfolder);
        QFETCH(QString, saveDirectory);
        QFETCH(QString, label);
        // A null string in the table stands for no subfolder and becomes nullopt here. The test is
        // isNull, not isEmpty, so an empty but non-null name would be passed on as a real
        // subfolder.
        QCOMPARE(ViewRules::folderLabel(subfolder.isNull() ? std::nullopt : std::optional(subfolder),
                                        saveDirectory),
                 label);
    }

    void regionLabelAndHelp() {
        QCOMPARE(regionLabel(std::nullopt), u"영역 지정"_s);
        QCOMPARE(regionLabel(CaptureRegion{1, QRectF(0, 0, 800, 450)}), u"800 × 450"_s);
        // Sizes are cut to whole points, not rounded: 799.9 gives 799.
        QCOMPARE(regionLabel(CaptureRegion{1, QRectF(0, 0, 799.9, 450.5)}), u"799 × 450"_s);
        // A negative extent loses its sign without growing: rounding -20.7 and -30.2 down before
        // dropping the sign would give 21 × 31.
        QCOMPARE(regionLabel(CaptureRegion{1, QRectF(0, 0, -20.7, -30.2)}), u"20 × 30"_s); // absolute extents
        QCOMPARE(captureHelpText(Hotkey::defaultHotkey(), Hotkey::clipboardDefault()),
                 u"지금 캡처 (F1) · 클립보드로만 복사하려면 F2"_s);
        // Key code 0 is a real key, shown as A, and must not be taken for a missing one. Modifiers
        // are written before the key and joined by plus signs.
        QCOMPARE(captureHelpText(Hotkey{0, HotkeyModifiers{HotkeyModifiers::control, HotkeyModifiers::shift}},
                                 Hotkey{120, HotkeyModifiers(9)}),
                 u"지금 캡처 (Ctrl+Shift+A) · 클립보드로만 복사하려면 Shift+Super+F2"_s);
    }

    void displayButton() {
        // The parentheses around the braced value are needed because the preprocessor would
        // otherwise split the macro's arguments at the commas inside the braces.
        QCOMPARE(displayButtonTexts(std::nullopt),
                 (DisplayButtonTexts{u"자동"_s, u"자동"_s,
                                     u"캡처할 디스플레이: 단축키를 누른 순간 마우스가 있는 디스플레이"_s}));
        // The display's number, 2, appears in all three texts, while its name and size are only in
        // the long help text.
        const DisplayInfo monitor{u"U"_s, u"Monitor"_s, QRectF(0, 0, 2560, 1440), false, 2};
        QCOMPARE(displayButtonTexts(monitor),
                 (DisplayButtonTexts{u"디스플레이 2"_s, u"2"_s,
                                     u"캡처할 디스플레이: 2 · Monitor (2560 × 1440)"_s}));
    }

    void modeControls_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("displays");
        QTest::addColumn<bool>("displayButton");
        QTest::addColumn<bool>("regionButton");
        // The mode travels as an int and is cast back in the test, which spares declaring the enum
        // as a meta-type. The display button needs both full-screen mode and more than one
        // display; the region button depends on the mode alone.
        QTest::newRow("full screen, one display") << int(CaptureMode::fullScreen) << 1 << false << false;
        QTest::newRow("full screen, two displays") << int(CaptureMode::fullScreen) << 2 << true << false;
        QTest::newRow("region, one display") << int(CaptureMode::region) << 1 << false << true;
        QTest::newRow("region, three displays") << int(CaptureMode::region) << 3 << false << true;
    }

    void modeControls() {
        QFETCH(int, mode);
        QFETCH(int, displays);
        QFETCH(bool, displayButton);
        QFETCH(bool, regionButton);
        QCOMPARE(ViewRules::modeControls(CaptureMode(mode), displays),
                 (ModeControls{displayButton, regionButton}));
    }

    // 1000 points with items of 600 (five of them): 1000 - 28 - 600 - 72 = 300 points of room.
    void headerFit_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ideal");
        QTest::addColumn<double>("badge");
        QTest::addColumn<double>("shrink");
        QTest::newRow("room for the ideal") << 1000.0 << 180.0 << 180.0 << 0.0;
        // 850 - 28 - 600 - 72 leaves 150, less than the ideal 180, so the badge takes just that.
        QTest::newRow("badge narrowed") << 850.0 << 180.0 << 150.0 << 0.0;
        QTest::newRow("symbol alone, exactly") << 730.0 << 180.0 << 30.0 << 0.0;
        // No room is left at all (700 - 700 = 0), yet the badge keeps its minimum of 30. The
        // shortfall comes back as a negative shrink of -30 for the display to absorb.
        QTest::newRow("display gives way past it") << 700.0 << 180.0 << 30.0 << -30.0;
    }

    void headerFit() {
        QFETCH(double, width);
        QFETCH(double, ideal);
        QFETCH(double, badge);
        QFETCH(double, shrink);
        // Only the sum, 600, enters the expected numbers, together with the fixed spacing for five
        // items.
        const QList<double> items{200, 100, 100, 100, 100};
        QCOMPARE(ViewRules::headerFit(width, items, ideal), (HeaderFit{badge, shrink}));
    }

    void toastTexts_data() {
        // The toast functions run while the table is being built, so each row holds a finished
        // text and the test slot only compares its two parts.
        QTest::addColumn<ToastText>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("captured") << capturedToast(u"capture-0007.png"_s, 7, ViewRules::AlsoCopied::no)
                                  << u"capture-0007.png"_s << u"7장 쌓였습니다"_s;
        QTest::newRow("captured and copied") << capturedToast(u"a.png"_s, 1, ViewRules::AlsoCopied::copied)
                                             << u"a.png"_s << u"1장 쌓였습니다 · 클립보드에도 복사했습니다"_s;
        // A refused copy does not hide that the capture succeeded: the title and count stay, and
        // the reason follows the colon.
        QTest::newRow("captured, the copy refused")
            << capturedToast(u"a.png"_s, 2, ViewRules::AlsoCopied::failed, u"창이 앞에 있어야 합니다"_s)
            << u"a.png"_s << u"2장 쌓였습니다 · 클립보드에는 복사하지 못했습니다: 창이 앞에 있어야 합니다"_s;
        // The width of 1440.5 is cut to 1440, as in the region label.
        QTest::newRow("copied, in whole points") << copiedToast(1440.5, 900) << u"클립보드에 복사했습니다"_s
                                                 << u"1440 × 900 · Ctrl+V로 붙여 넣을 수 있습니다"_s;
        QTest::newRow("region set, default key")
            << regionSetToast(800, 450, Hotkey::defaultHotkey()) << u"캡처 영역을 지정했습니다"_s
            << u"800 × 450 · F1 키로 캡처합니다"_s;
        QTest::newRow("capture failed") << captureFailedToast(u"디스크가 가득 찼습니다"_s)
                                        << u"캡처하지 못했습니다"_s << u"디스크가 가득 찼습니다"_s;
        QTest::newRow("copy failed") << copyFailedToast(u"클립보드 없음"_s)
                                     << u"클립보드에 복사하지 못했습니다"_s << u"클립보드 없음"_s;
    }

    void toastTexts() {
        QFETCH(ToastText, text);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(text.title, title);
        QCOMPARE(text.subtitle, subtitle);
    }

    // Two columns of 190 × 150 cells, 20 apart, rows 170 apart.
    // Ten cells in four columns (rows 0–3, 4–7, 8–9), two rows to a page.
    void gridFocusAfter_data() {
        QTest::addColumn<ViewRules::GridMove>("move");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        using M = ViewRules::GridMove;
        QTest::newRow("left") << M::left << 5 << 4;
        QTest::newRow("left wraps to the row above") << M::left << 4 << 3;
        QTest::newRow("left at the first") << M::left << 0 << 0;
        QTest::newRow("right") << M::right << 3 << 4;
        QTest::newRow("right at the last") << M::right << 9 << 9;
        QTest::newRow("up") << M::up << 6 << 2;
        QTest::newRow("up on the first row") << M::up << 2 << 2;
        QTest::newRow("down") << M::down << 1 << 5;
        // Cell 6 + 4 would be 10, past the last index 9, but a row does exist below, so focus
        // lands on its last cell.
        QTest::newRow("down above a gap: the last cell") << M::down << 6 << 9;
        // There is no row below cell 8, so it stays put instead of jumping to 9 as the gap case
        // does.
        QTest::newRow("down on the last row") << M::down << 8 << 8;
        QTest::newRow("home") << M::home << 7 << 0;
        QTest::newRow("end") << M::end << 2 << 9;
        // A page is two rows of four, so the move is 8 cells: 1 goes to 9.
        QTest::newRow("page down") << M::pageDown << 1 << 9;
        QTest::newRow("page down from the top") << M::pageDown << 0 << 8;
        QTest::newRow("page up") << M::pageUp << 9 << 1;
        // 6 - 8 is negative and goes to the first cell, not to cell 2 at the top of the same
        // column.
        QTest::newRow("page up past the top") << M::pageUp << 6 << 0;
    }

    void gridFocusAfter() {
        QFETCH(ViewRules::GridMove, move);
        QFETCH(int, from);
        QFETCH(int, to);
        // After the move and the start come the cell count, the columns and the rows to a page.
        // The cast is there because QCOMPARE wants both sides to have the same type.
        QCOMPARE(ViewRules::gridFocusAfter(move, from, 10, 4, 2), qsizetype(to));
    }

    void gridIndexAt_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<qsizetype>>("index");
        const auto none = std::optional<qsizetype>();
        QTest::newRow("inside the second") << QPointF(250, 50) << 4 << std::optional<qsizetype>(1);
        // The second column spans 210 to 400. Its left and top edges belong to the cell and its
        // right and bottom edges do not, as the two edge rows below confirm.
        QTest::newRow("top-left corner is inside") << QPointF(210, 0) << 4 << std::optional<qsizetype>(1);
        // 180 / 170 puts the pointer in row 1, 10 points into the cell, so the index is 1 × 2 + 0
        // = 2.
        QTest::newRow("second row") << QPointF(10, 180) << 4 << std::optional<qsizetype>(2);
        QTest::newRow("right edge is outside") << QPointF(400, 50) << 4 << none;
        QTest::newRow("bottom edge is outside") << QPointF(250, 150) << 4 << none;
        QTest::newRow("in the column gap") << QPointF(195, 50) << 4 << none;
        QTest::newRow("in the row gap") << QPointF(50, 160) << 4 << none;
        // 430 is 10 points into what would be a third column. Without a check against the column
        // count it would pass for index 2, the first cell of the next row.
        QTest::newRow("right of the last column") << QPointF(430, 50) << 4 << none;
        // Row 1, column 1 is index 3, which does not exist when there are only 3 cells.
        QTest::newRow("past the last cell") << QPointF(250, 180) << 3 << none;
        // Truncating -10 / 210 gives 0, so a negative position could be mistaken for the first row
        // or column.
        QTest::newRow("above and left") << QPointF(-10, -10) << 4 << none;
        // Converting NaN to an integer is undefined in C++, so such a pointer has to be turned
        // away before any index is computed.
        QTest::newRow("not a number") << QPointF(std::nan(""), 10) << 4 << none;
        QTest::newRow("no cells") << QPointF(10, 10) << 0 << none;
    }

    void gridIndexAt() {
        QFETCH(QPointF, pointer);
        QFETCH(int, count);
        QFETCH(std::optional<qsizetype>, index);
        // The steps are the cell size plus the gap of 20. Positions are measured from the first
        // cell's top-left corner.
        GridGeometry grid;
        grid.columns = 2;
        grid.columnWidth = 190;
        grid.cellHeight = 150;
        grid.columnStep = 210;
        grid.rowStep = 170;
        QCOMPARE(ViewRules::gridIndexAt(grid, pointer, count), index);
    }

    void gridGeometry_data() {
        QTest::addColumn<double>("areaWidth");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        // 1000 inside the margins: four columns of 236.5 fill it.
        QTest::newRow("filled") << 1040.0 << 190.0 << 4 << 20.0 << 1000.0;
        // Capped at 1.5 x: two columns of 285 and a gap, centred in 600.
        QTest::newRow("capped, centred") << 640.0 << 190.0 << 2 << 20.0 + (600 - 588) / 2.0 << 588.0;
        // The margins of 20 on each side leave 30 - 40 = -10. One column of 190 still results, and
        // the left edge stays at 20, where plain centring would have moved it by -100.
        QTest::newRow("narrower than its margins") << 30.0 << 190.0 << 1 << 20.0 << 190.0;
    }

    void gridGeometry() {
        QFETCH(double, areaWidth);
        QFETCH(double, size);
        QFETCH(int, columns);
        QFETCH(double, left);
        QFETCH(double, width);
        const GridGeometry g = ViewRules::gridGeometry(areaWidth, size);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.left, left);
        QCOMPARE(g.width, width);
        // Columns are 18 apart but rows 20. For a size of 190 the picture is 125.4 high, the cell
        // 146.4 and the row step 166.4; heights follow the requested size, not the widened column.
        QCOMPARE(g.columnStep, g.columnWidth + 18);
        QCOMPARE(g.pictureHeight, size * 0.66);
        QCOMPARE(g.cellHeight, size * 0.66 + 7 + 14);
        QCOMPARE(g.rowStep, g.cellHeight + 20);
    }

    void ghostAndPreview() {
        const QStringList items{u"a.png"_s, u"b.png"_s, u"c.png"_s};
        // The ghost needs three things at once: a name, a pointer position and an item of that
        // name still in the list. Each of the next three checks takes one away.
        QVERIFY(ghostVisible(u"a.png"_s, QPointF(1, 1), items));
        QVERIFY(!ghostVisible(u"a.png"_s, std::nullopt, items));
        QVERIFY(!ghostVisible(QString(), QPointF(1, 1), items));
        QVERIFY(!ghostVisible(u"gone.png"_s, QPointF(1, 1), items));

        QCOMPARE(previewIndex(u"b.png"_s, items), std::optional<qsizetype>(1));
        QVERIFY(!previewIndex(QString(), items));
        QVERIFY(!previewIndex(u"trashed.png"_s, items)); // no overlay for a capture just trashed
        // A step is taken from the current item's place in the list and yields the neighbour's
        // name. It does not wrap at either end, and with no current item there is nothing to step
        // from.
        QCOMPARE(previewStep(u"b.png"_s, +1, items), std::optional(u"c.png"_s));
        QCOMPARE(previewStep(u"b.png"_s, -1, items), std::optional(u"a.png"_s));
        QVERIFY(!previewStep(u"c.png"_s, +1, items)); // past the end: harmless
        QVERIFY(!previewStep(u"a.png"_s, -1, items));
        QVERIFY(!previewStep(QString(), +1, items));
    }

    void exclusionBadge_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("variant");
        QTest::newRow("room for the long text") << 200.0 << 0;
        // A text fits when the space equals its width, so 150 still selects the long one.
        QTest::newRow("exactly the long text") << 150.0 << 0;
        QTest::newRow("room for the short text") << 100.0 << 1;
        QTest::newRow("symbol only") << 40.0 << 2;
    }

    void exclusionBadge() {
        QFETCH(double, available);
        QFETCH(int, variant);
        // The widths of the long and short texts are 150 and 80. The symbol, variant 2, is the
        // fallback for anything narrower than the short text.
        QCOMPARE(exclusionBadgeVariant(available, 150, 80), variant);
    }
};

// Supplies a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and its
// generated code needs the full definition.
QTEST_GUILESS_MAIN(TestViewRules)
#include "tst_ViewRules.moc"
