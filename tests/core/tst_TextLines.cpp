// The lines of text found on a screen and the spaces of what is read in them, on small pictures
// whose "letters" are blocks of ink: the rules work on the ink's shape, whatever the font.
#include "TextLineFinder.h"
#include "WordSpacing.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// A picture of `size` in `background`, with blocks of `ink`.
struct Screen {
    QImage image;
    QColor ink;

    Screen(QSize size, QColor background, QColor ink)
        : image(size, QImage::Format_RGB32)
        , ink(ink) {
        image.fill(background);
    }
    void block(QRect r) {
        QPainter p(&image);
        p.fillRect(r, ink);
    }
    // A word of `letters` letters 8 wide and 12 high, 2 apart, from `at`; its box.
    QRect word(QPoint at, int letters) {
        for (int i = 0; i < letters; ++i)
            block(QRect(at.x() + i * 10, at.y(), 8, 12));
        return QRect(at, QSize(letters * 10 - 2, 12));
    }
    // Words of the given lengths, a space of 8 apart; the line's box.
    QRect line(QPoint at, const QList<int>& words) {
        QRect box;
        for (const int letters : words) {
            box |= word(at, letters);
            at.rx() += letters * 10 - 2 + 8;
        }
        return box;
    }
    void frame(QRect r) {
        QPainter p(&image);
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
};

// The ink box of a block, as the edge finder sees it: a pixel beyond the block on every side.
QRect seen(QRect r) {
    return r.adjusted(-1, -1, 1, 1);
}

QList<QRect> boxesOf(const QList<TextLine>& lines) {
    QList<QRect> out;
    for (const TextLine& l : lines)
        out.append(l.box);
    return out;
}

} // namespace

class TestTextLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows first, then wide gaps across a row, in reading order; the lines of a column are one
    // block, each column its own.
    void linesAndColumns() {
        Screen s(QSize(800, 300), Qt::white, Qt::black);
        const QRect first = s.line({20, 20}, {3, 5, 2});
        const QRect second = s.line({20, 40}, {4, 4});
        // A second column, its lines between the first column's rows.
        const QRect right1 = s.line({500, 28}, {6});
        const QRect right2 = s.line({500, 48}, {2, 3});
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        QCOMPARE(boxesOf(lines), (QList<QRect>{seen(first), seen(second), seen(right1), seen(right2)}));
        QCOMPARE(lines[0].block, lines[1].block);
        QCOMPARE(lines[2].block, lines[3].block);
        QVERIFY(lines[0].block != lines[2].block);
        for (const TextLine& l : lines) {
            QVERIFY(!l.lightOnDark);
            QVERIFY(!l.severalLines);
            QCOMPARE(l.flatness, 1.f);
        }
    }

    // Word spaces, and the wider runs of spaces a terminal justifies with, keep a line together;
    // a gap of a few ems splits it (a table's columns).
    void gapsWithinALine_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("lines");
        QTest::newRow("a space") << 8 << 1;
        QTest::newRow("four spaces") << 24 << 1;
        QTest::newRow("a column apart") << 60 << 2;
    }

    void gapsWithinALine() {
        QFETCH(int, gap);
        QFETCH(int, lines);
        Screen s(QSize(600, 100), Qt::white, Qt::black);
        const QRect a = s.word({20, 30}, 4);
        s.word({a.right() + 1 + gap, 30}, 4);
        QCOMPARE(TextLineFinder::find(s.image).size(), lines);
    }

    // Which way the letters stand against their background, whatever the colours.
    void polarity_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("lightOnDark");
        QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black) << false;
        QTest::newRow("grey on white") << QColor(Qt::white) << QColor(0x6e, 0x6e, 0x6e) << false;
        QTest::newRow("light on a dark theme")
            << QColor(0x1e, 0x1e, 0x1e) << QColor(0xe8, 0xe8, 0xe8) << true;
        QTest::newRow("white on an accent button") << QColor(0x35, 0x84, 0xe4) << QColor(Qt::white) << true;
    }

    void polarity() {
        QFETCH(QColor, background);
        QFETCH(QColor, ink);
        QFETCH(bool, lightOnDark);
        Screen s(QSize(300, 60), background, ink);
        s.line({20, 20}, {3, 4});
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].lightOnDark, lightOnDark);
    }

    // What is no letter stays out of the lines: a frame around a label, a rule under a heading.
    void noLetters() {
        Screen s(QSize(600, 200), Qt::white, Qt::black);
        const QRect label = s.line({40, 30}, {3, 2});
        s.frame(label.adjusted(-10, -8, 10, 8));
        const QRect single = s.word({300, 30}, 1);
        s.frame(single.adjusted(-8, -8, 8, 8)); // a button of one letter
        const QRect heading = s.line({40, 100}, {6});
        s.block(QRect(40, 118, 300, 1));
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        QCOMPARE(boxesOf(lines), (QList<QRect>{seen(label), seen(single), seen(heading)}));
    }

    // Ink that holds other ink and is text all the same: syllables whose thin strokes touch, with
    // another syllable's dot inside their box; and the thick ring of a large bold "O", whose outer
    // edge holds its inner edge.
    void lettersThatHoldInk_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("touching syllables") << u"syllables"_s;
        QTest::newRow("a large bold O") << u"ring"_s;
    }

    void lettersThatHoldInk() {
        QFETCH(QString, shape);
        Screen s(QSize(300, 150), Qt::white, Qt::black);
        QRect box;
        if (shape == u"syllables"_s) {
            box = QRect(100, 50, 42, 14);
            s.block(QRect(100, 50, 42, 2)); // a top stroke
            s.block(QRect(100, 62, 42, 2)); // a bottom stroke
            s.block(QRect(100, 50, 2, 14)); // strokes down: the box's left,
            s.block(QRect(130, 50, 2, 14)); // its middle
            s.block(QRect(140, 50, 2, 14)); // and its right
            s.block(QRect(114, 56, 3, 2));  // the dot of another syllable, inside
        } else {
            box = QRect(100, 40, 60, 60);
            QPainter p(&s.image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 12));
            p.drawEllipse(QRectF(box).adjusted(6, 6, -6, -6));
        }
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].box.contains(box.adjusted(1, 1, -1, -1)),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(lines[0].box.x())
                                .arg(lines[0].box.y())
                                .arg(lines[0].box.width())
                                .arg(lines[0].box.height())));
    }

    // Lines that something tall joins (a scroll bar's thumb beside them) are read as a block.
    void severalLines() {
        Screen s(QSize(400, 200), Qt::white, Qt::black);
        for (const int y : {20, 38, 56})
            s.line({20, y}, {4});
        s.block(QRect(70, 18, 6, 52));
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].severalLines);
    }

    // On a photograph little around a line has one grey: here, small patches of two greys, too
    // close to each other to be taken for letters.
    void flatness() {
        Screen s(QSize(300, 80), Qt::white, Qt::black);
        QRandomGenerator random(7);
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 150; x += 3) {
                QPainter p(&s.image);
                p.fillRect(QRect(x, y, 3, 3),
                           random.bounded(2) ? QColor(120, 120, 120) : QColor(155, 155, 155));
            }
        s.line({20, 30}, {3});
        s.line({180, 30}, {3});
        const QList<TextLine> lines = TextLineFinder::find(s.image);
        const auto on = [&](int x) {
            for (const TextLine& l : lines)
                if (l.box.contains(QPoint(x, 35)))
                    return l.flatness;
            return -1.f;
        };
        // Half the ring has the other grey: a busy background, as the recogniser counts it.
        QVERIFY2(on(25) >= 0 && on(25) < 0.75f, qPrintable(QString::number(on(25))));
        QCOMPARE(on(185), 1.f);
    }

    void nothing_data() {
        QTest::addColumn<QImage>("image");
        QImage flat(640, 480, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QTest::newRow("a flat picture") << flat;
        QTest::newRow("no picture") << QImage();
    }

    void nothing() {
        QFETCH(QImage, image);
        QVERIFY(TextLineFinder::find(image).isEmpty());
    }

    // Which columns of a line hold ink, dark on light and light on dark.
    void inkColumns() {
        for (const bool light : {false, true}) {
            Screen s(QSize(60, 20), light ? Qt::black : Qt::white, light ? Qt::white : Qt::black);
            s.block(QRect(10, 5, 3, 10));
            s.block(QRect(16, 5, 2, 10));
            const std::vector<bool> ink =
                WordSpacing::inkColumns(s.image.convertToFormat(QImage::Format_Grayscale8),
                                        QRect(8, 4, 12, 12), light, light ? 0 : 255);
            QCOMPARE(ink, (std::vector<bool>{false, false, true, true, true, false, false, false, true, true,
                                             false, false}));
        }
    }

    // Where a Hangul syllable stands beside a gap, the ink decides whether it is a space; between
    // Latin letters the recogniser's spaces stay.
    void words_data() {
        QTest::addColumn<QString>("ink");   // '#' inked columns, '.' blank; from column 0
        QTest::addColumn<QString>("read");  // glyphs "text@first-last", '+' within a word, ' ' between
        QTest::addColumn<QString>("alike"); // the distances between syllables on lines of this size
        QTest::addColumn<QStringList>("expected");
        // Syllables 10 wide, 1 apart; a space makes it 4; syllables 12 high.
        QTest::newRow("syllables read apart")
            << u"##########.##########.##########....##########.##########"_s
            << u"실@0-9 패@11-20 했@22-31 습@36-45 니@47-56"_s << QString()
            << QStringList{u"실패했"_s, u"습니"_s};
        QTest::newRow("a word per syllable, no space at all")
            << u"##########.##########.##########"_s << u"보@0-9 관@11-20 함@22-31"_s << QString()
            << QStringList{u"보관함"_s};
        QTest::newRow("a space the recogniser missed")
            << u"##########.##########....####.####.####"_s << u"명@0-9+령@11-20+x@25-28+z@30-33+y@35-38"_s
            << QString() << QStringList{u"명령"_s, u"xzy"_s};
        QTest::newRow("Latin keeps its spaces")
            << u"####.####.####.####"_s << u"a@0-3+b@5-8 c@10-13+d@15-18"_s << QString()
            << QStringList{u"ab"_s, u"cd"_s};
        QTest::newRow("a particle after Latin")
            << u"####.####.##########"_s << u"R@0-3+A@5-8 에@10-19"_s << QString() << QStringList{u"RA에"_s};
        QTest::newRow("a full stop keeps to its word")
            << u"##########.##########.##"_s << u"니@0-9+다@11-20 .@22-23"_s << QString()
            << QStringList{u"니다."_s};
        QTest::newRow("an indent does not hide the spaces")
            << u"##########..............................##########.##########.##########....##########.##########"_s
            << u"1@0-4+2@5-9 파@40-49 일@51-60+을@62-71 연@76-85 다@87-96"_s << QString()
            << QStringList{u"12"_s, u"파일을"_s, u"연다"_s};
        // A syllable's advance is the same in any Korean font: where two stand a space apart, a
        // space, though a blank inside a word ("식" to "을") is as wide as it.
        QTest::newRow("the steps between syllables tell the space")
            << u".############..############..##########...#############...##############.#############"_s
            << u"표@1-12 현@15-26 식@29-38 을@42-54 활@58-71 용@73-85"_s << QString()
            << QStringList{u"표현식을"_s, u"활용"_s};
        // A short line shows too little of its own; the lines of its size on the page show the
        // advance.
        QTest::newRow("a short line, alone")
            << u"##########..##########...##############..########"_s
            << u"조@0-9 각@12-21 크@25-38 기@41-48"_s << QString() << QStringList{u"조각크기"_s};
        QTest::newRow("a short line among lines of its size")
            << u"##########..##########...##############..########"_s
            << u"조@0-9 각@12-21 크@25-38 기@41-48"_s << u"12,12,13,12,12,16,12"_s
            << QStringList{u"조각"_s, u"크기"_s};
    }

    void words() {
        QFETCH(QString, ink);
        QFETCH(QString, read);
        QFETCH(QString, alike);
        QFETCH(QStringList, expected);
        std::vector<bool> columns;
        for (const QChar c : ink)
            columns.push_back(c == u'#');
        QList<WordSpacing::Glyph> glyphs;
        for (const QString& word : read.split(u' ')) {
            const qsizetype first = glyphs.size();
            QRect wordBox;
            for (const QString& glyph : word.split(u'+')) {
                const QStringList parts = glyph.split(u'@');
                const QStringList span = parts[1].split(u'-');
                const QRect box(QPoint(100 + span[0].toInt(), 50), QPoint(100 + span[1].toInt(), 61));
                glyphs.append({parts[0], box, glyphs.size() == first, 90, 3, {}});
                wordBox |= box;
            }
            for (qsizetype i = first; i < glyphs.size(); ++i)
                glyphs[i].wordBox = wordBox; // as the recogniser gives a word's box
        }
        WordSpacing::LineMeasure others;
        if (!alike.isEmpty()) {
            others.height = 12;
            for (const QString& pitch : alike.split(u','))
                others.pitches.push_back(pitch.toDouble());
        }
        QStringList got;
        for (const RecognizedWord& w : WordSpacing::words(glyphs, columns, 100, others)) {
            got.append(w.text);
            QCOMPARE(w.line, 3);
        }
        QCOMPARE(got, expected);
        // Without ink, the recogniser's spaces.
        QStringList asRead;
        for (const RecognizedWord& w : WordSpacing::wordsAsRead(glyphs))
            asRead.append(w.text);
        QCOMPARE(asRead.join(u' '), QString(read).remove(QRegularExpression(u"@[0-9-]+"_s)).remove(u'+'));
    }

    // Glyphs of two lines are never one word.
    void wordsKeepLines() {
        const std::vector<bool> ink(30, true);
        const QList<WordSpacing::Glyph> read{
            {u"끝"_s, QRect(100, 0, 10, 12), true, 90, 0, QRect(100, 0, 10, 12)},
            {u"시"_s, QRect(100, 20, 10, 12), true, 90, 1, QRect(100, 20, 10, 12)}};
        QCOMPARE(WordSpacing::words(read, ink, 100).size(), 2);
    }
};

QTEST_MAIN(TestTextLines)
#include "tst_TextLines.moc"
