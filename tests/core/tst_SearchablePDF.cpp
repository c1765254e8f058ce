/*
 * Exports captures to PDF with a text layer and reads the result back, to check that the words can
 * be copied, that they lie over their pixels and that the pictures are unchanged. A generated
 * QImage goes through writeCapture into a PNG, then into PDFExporter along with a map from the
 * PNG's path to its recognised page. The PDF is read again with the test helpers, and onPage turns
 * pixel boxes into the points they are compared in. Smaller tests call PDFTextLayer and pdfNumber
 * directly, without a PDF. The last test takes its words from Tesseract and is skipped where the
 * models are absent.
 */
#include "ImageWriter.h"
#include "PDFExporter.h"
#include "PDFSyntax.h"
#include "PDFTextLayer.h"
#include "PDFTools.h"
#include "TesseractRecognizer.h"
#include "TestFiles.h"
#include "TextIndex.h"
#include "TextPages.h"

#include <QImageReader>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(glintfold::PDFPageMode)

namespace {

// The resolution travels inside the PNG: exportPdf is given only the path, yet its page has to
// match PDFExporter::layout called with the same dpi. The returned path also serves as the key in
// PageTexts.
QString writeCapture(const QString& path, const QImage& image, double dpi = 72) {
    test::writeFile(path, ImageWriter::encode(image, ImageFormat::png, dpi, 0.9).value());
    return path;
}

// Where a box of image pixels lands on the page, in pdftotext's points (origin top-left).
QRectF onPage(const QRect& box, QSize pixels, const PDFPageLayout& l) {
    // imageRect counts y from the bottom of the page, so the picture's top is the page height less
    // its upper edge. With an imageRect of (0, 0, 800 x 450) on a page 450 high and 1600 x 900
    // pixels, both scales are 0.5 and top is 0: the box (100, 80, 160 x 30) lands at (50, 40, 80 x
    // 15).
    const QRectF& r = l.imageRect;
    const double sx = r.width() / pixels.width(), sy = r.height() / pixels.height();
    const double top = l.pageSize.height() - (r.y() + r.height());
    return {r.x() + box.x() * sx, top + box.y() * sy, box.width() * sx, box.height() * sy};
}

// Compares edges rather than position and size, so errors add up: a box shifted right by 0.4 and
// also 0.4 wider has its right edge 0.8 off and fails at 0.5.
bool closeTo(const QRectF& a, const QRectF& b, double points) {
    return std::abs(a.left() - b.left()) <= points && std::abs(a.right() - b.right()) <= points &&
           std::abs(a.top() - b.top()) <= points && std::abs(a.bottom() - b.bottom()) <= points;
}

QString describe(const QRectF& r) {
    return u"(%1, %2, %3 x %4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// A slot named like a test with _data at its end supplies that test's rows, and the test runs once
// for each row. Tests that write files make their own QTemporaryDir, so no row sees another's
// output.
class TestSearchablePDF : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Known words at known boxes: the copied text is theirs, and each lies where its pixels are (or
    // reaches across the blank after it).
    void wordsLieOverTheirPixels_data() {
        QTest::addColumn<PDFPageMode>("mode");
        QTest::addColumn<double>("dpi");
        QTest::newRow("fit, 72 dpi") << PDFPageMode::fitImage << 72.0;
        QTest::newRow("fit, 144 dpi") << PDFPageMode::fitImage << 144.0;
        // A4 is about 595 x 842 points, so 1600 x 900 pixels at 72 dpi cannot fit unscaled. This
        // row makes the words follow the picture's scale and offset, not just the dpi.
        QTest::newRow("A4, scaled down") << PDFPageMode::a4 << 72.0;
    }

    void wordsLieOverTheirPixels() {
        QFETCH(PDFPageMode, mode);
        QFETCH(double, dpi);
        QTemporaryDir dir;
        const QSize size(1600, 900);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = writeCapture(dir.filePath(u"capture-0001.png"_s), image, dpi);
        RecognizedPage page{size,
                            {{u"보관함에"_s, QRect(100, 80, 160, 30), 95, 0},
                             {u"Quarterly"_s, QRect(300, 80, 150, 30), 93, 0},
                             {u"😀표"_s, QRect(500, 400, 60, 40), 80, 1},
                             {u"REVENUE"_s, QRect(1200, 820, 300, 50), 90, 2}}};
        // The first word reaches across the wide blank after it, to a fifth of the line's height
        // before the next.
        const QList<QRect> laid{QRect(100, 80, 194, 30), QRect(300, 80, 150, 30), QRect(500, 400, 60, 40),
                                QRect(1200, 820, 300, 50)};
        const QString pdf = dir.filePath(u"out.pdf"_s);
        const PDFExporter::PageTexts texts{{path, page}};
        QVERIFY(PDFExporter::exportPdf({path}, pdf, mode, &texts).ok());
        QVERIFY(test::pdfChecksClean(pdf));

        const QList<test::PDFWord> words = test::pdfWords(pdf);
        // A failed QCOMPARE returns from the test, so the loop below runs only when both lists are
        // equally long and one index serves them and laid.
        QCOMPARE(words.size(), page.words.size());
        const PDFPageLayout l = PDFExporter::layout(QSizeF(size), dpi, mode);
        for (qsizetype i = 0; i < words.size(); ++i) {
            QCOMPARE(words[i].text, page.words[i].text);
            // The first word is expected wider than it was recognised: the next one starts at 300
            // and a fifth of the height 30 is 6, so it ends at 294 and is 194 wide.
            const QRectF expected = onPage(laid[i], size, l);
            QVERIFY2(closeTo(words[i].box, expected, 0.5),
                     qPrintable(words[i].text + u": "_s + describe(words[i].box) + u" vs "_s +
                                describe(expected)));
        }
        // How the reader separates words and lines does not matter here, only the words and their
        // order. Whitespace at either end would otherwise leave empty strings in the list.
        QStringList copied = test::pdfText(pdf).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        QStringList expected;
        for (const RecognizedWord& w : page.words)
            expected.append(w.text);
        QCOMPARE(copied, expected);
    }

    // The text layer adds to the page; the picture stays the capture's own data, untouched.
    void picturesStayExact() {
        QTemporaryDir dir;
        QImage image(640, 360, QImage::Format_RGB32);
        // The channels vary at different rates, so a shifted, scaled or lossily packed picture
        // would not compare equal. Pixel (300, 200), for instance, gets red 44, green 200 and blue
        // 60000 % 256 = 96.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QString a = writeCapture(dir.filePath(u"capture-0001.png"_s), image);
        // mirrored() flips top to bottom by default, so the two pages differ and a mix-up of their
        // pictures would be noticed.
        const QString b = writeCapture(dir.filePath(u"capture-0002.png"_s), image.mirrored());
        const RecognizedPage page{image.size(), {{u"text"_s, QRect(10, 10, 50, 12), 90}}};
        const QString plain = dir.filePath(u"plain.pdf"_s), searchable = dir.filePath(u"searchable.pdf"_s);
        QVERIFY(PDFExporter::exportPdf({a, b}, plain, PDFPageMode::fitImage).ok());
        // Only the first page has text: the second is exported as it always was.
        const PDFExporter::PageTexts texts{{a, page}};
        const auto written = PDFExporter::exportPdf({a, b}, searchable, PDFPageMode::fitImage, &texts);
        QVERIFY(written.ok());
        // The path b has no entry in texts. That is counted and reported, but the export still
        // succeeds.
        QCOMPARE(written.value().pagesWithoutText, 1);
        QVERIFY(test::pdfChecksClean(searchable));
        QCOMPARE(test::pdfPageCount(searchable), 2);
        for (int i = 1; i <= 2; ++i)
            QCOMPARE(test::decodedStream(searchable, i), test::decodedStream(plain, i));
        const QStringList images = test::decodedImages(searchable, dir.filePath(u"images"_s));
        QCOMPARE(images.size(), 2);
        // QImage's comparison also takes the pixel format into account, and the reader may choose
        // another one than RGB32, hence the conversion.
        QCOMPARE(QImageReader(images[0]).read().convertToFormat(QImage::Format_RGB32), image);
        QCOMPARE(QImageReader(images[1]).read().convertToFormat(QImage::Format_RGB32), image.mirrored());
        QCOMPARE(test::pdfWords(searchable).size(), 1);
        QVERIFY(test::pdfWords(plain).isEmpty());
    }

    // Words that cannot be drawn add nothing, and a page with no drawable word has no text layer.
    void undrawableWords_data() {
        QTest::addColumn<QList<RecognizedWord>>("words");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("control characters dropped")
            << QList<RecognizedWord>{{u"a\u0001b"_s, QRect(0, 0, 20, 10), 90}} << QStringList{u"ab"_s};
        QTest::newRow("empty box") << QList<RecognizedWord>{{u"gone"_s, QRect(5, 5, 0, 10), 90},
                                                            {u"kept"_s, QRect(40, 5, 30, 10), 90}}
                                   << QStringList{u"kept"_s};
        QTest::newRow("nothing drawable")
            << QList<RecognizedWord>{{u"\u0002"_s, QRect(0, 0, 20, 10), 90}} << QStringList{};
    }

    void undrawableWords() {
        QFETCH(QList<RecognizedWord>, words);
        QFETCH(QStringList, expected);
        const RecognizedPage page{QSize(200, 100), words};
        const PDFTextLayer layer({&page});
        const std::string content = layer.content(page, QRectF(0, 0, 200, 100), "Tx");
        // A page with nothing to draw has to give an empty string, not an empty text block.
        QCOMPARE(content.empty(), expected.isEmpty());
        // Tj is the PDF operator that shows a string. One is expected for each word drawn, so only
        // the number of expected words enters this check.
        QCOMPARE(qsizetype(QByteArray::fromStdString(content).count(" Tj")), expected.size());
    }

    // Numbers as the page content writes them.
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative zero") << -0.0 << u"0"_s;
        QTest::newRow("whole") << 595.0 << u"595"_s;
        QTest::newRow("a fraction") << 1.5 << u"1.5"_s;
        QTest::newRow("rounded to six places") << 0.1234567 << u"0.123457"_s;
        QTest::newRow("negative") << -3.25 << u"-3.25"_s;
        // Rounded to six places this is a zero that still carries its sign; it has to be written
        // like the plain zero, without "-" and without an exponent, which PDF numbers do not have.
        QTest::newRow("too small to show") << -1e-9 << u"0"_s;
        QTest::newRow("large") << 14400.125 << u"14400.125"_s;
    }

    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(pdfNumber(value)), written);
    }

    // The words of a line share its top and height; lines one under another in about one size share
    // one size; a wide blank inside a line is bridged to a fifth of the size; the recogniser's words
    // and lines stay as they are (it has put the spaces where the ink has them).
    void laidOut_data() {
        QTest::addColumn<QList<RecognizedWord>>("words");
        QTest::addColumn<QList<RecognizedWord>>("expected");
        const auto w = [](const char16_t* text, QRect box, int line = 0) {
            return RecognizedWord{QString::fromUtf16(text), box, 90, line};
        };
        // The middle box is 30 high and starts at 8, but takes the top 10 and height 16 of its two
        // neighbours. The gaps of 3 are no wider than a fifth of 16, so the widths stay.
        QTest::newRow("one top and height for a line")
            << QList{w(u"정확", QRect(100, 10, 24, 16)), w(u"도를", QRect(127, 8, 24, 30)),
                     w(u"잰다", QRect(154, 10, 24, 16))}
            << QList{w(u"정확", QRect(100, 10, 24, 16)), w(u"도를", QRect(127, 10, 24, 16)),
                     w(u"잰다", QRect(154, 10, 24, 16))};
        QTest::newRow("close words stay apart")
            << QList{w(u"정", QRect(100, 10, 12, 16)), w(u"확", QRect(113, 10, 12, 16))}
            << QList{w(u"정", QRect(100, 10, 12, 16)), w(u"확", QRect(113, 10, 12, 16))};
        // Both words get top 1 and height 15. The gap from 30 to 33 is exactly a fifth of 15, so
        // there is nothing to bridge.
        QTest::newRow("a space apart")
            << QList{w(u"매출", QRect(0, 0, 30, 16)), w(u"보고서", QRect(33, 1, 40, 15))}
            << QList{w(u"매출", QRect(0, 1, 30, 15)), w(u"보고서", QRect(33, 1, 40, 15))};
        // A fifth of 11 is 2 in whole pixels. The first word therefore ends at 128 - 2 = 126 and
        // is 55 wide, the second ends at 177 and is 49 wide; the last has no follower and keeps
        // its width.
        QTest::newRow("a wide blank bridged")
            << QList{w(u"gcloud", QRect(71, 10, 43, 11)), w(u"alpha", QRect(128, 10, 35, 11)),
                     w(u"ai", QRect(179, 10, 14, 11))}
            << QList{w(u"gcloud", QRect(71, 10, 55, 11)), w(u"alpha", QRect(128, 10, 49, 11)),
                     w(u"ai", QRect(179, 10, 14, 11))};
        // NAME grows from 10 to 12 high around its middle at 5, so its top moves to -1. A negative
        // top is a valid result.
        QTest::newRow("lines of a paragraph in one size, each about its middle")
            << QList{w(u"NAME", QRect(20, 0, 30, 10)), w(u"gcloud", QRect(71, 20, 43, 12), 1),
                     w(u"given", QRect(71, 41, 36, 12), 2)}
            << QList{w(u"NAME", QRect(20, -1, 30, 12)), w(u"gcloud", QRect(71, 20, 43, 12), 1),
                     w(u"given", QRect(71, 41, 36, 12), 2)};
        QTest::newRow("a heading keeps its own size")
            << QList{w(u"제목", QRect(0, 0, 60, 30)), w(u"본문", QRect(0, 36, 30, 14), 1),
                     w(u"둘째", QRect(0, 56, 30, 14), 2)}
            << QList{w(u"제목", QRect(0, 0, 60, 30)), w(u"본문", QRect(0, 36, 30, 14), 1),
                     w(u"둘째", QRect(0, 56, 30, 14), 2)};
        // The heights 16 and 13 are close enough for one paragraph, but the 44 pixels between the
        // lines are far more than a line's height, so neither is changed.
        QTest::newRow("lines far apart keep their sizes")
            << QList{w(u"end", QRect(0, 0, 300, 16)), w(u"start", QRect(0, 60, 40, 13), 1)}
            << QList{w(u"end", QRect(0, 0, 300, 16)), w(u"start", QRect(0, 60, 40, 13), 1)};
        QTest::newRow("the next column's first line keeps its size")
            << QList{w(u"왼쪽", QRect(0, 100, 40, 16)), w(u"오른쪽", QRect(300, 0, 50, 13), 1)}
            << QList{w(u"왼쪽", QRect(0, 100, 40, 16)), w(u"오른쪽", QRect(300, 0, 50, 13), 1)};
        QTest::newRow("no box") << QList{w(u"gone", QRect(5, 5, 0, 10))} << QList<RecognizedWord>{};
    }

    void laidOut() {
        QFETCH(QList<RecognizedWord>, words);
        QFETCH(QList<RecognizedWord>, expected);
        QCOMPARE(PDFTextLayer::laidOut(words), expected);
    }

    // The font program loads as a TrueType font, and the map reaches every code.
    void fontAndMaps() {
        const QByteArray program = PDFTextLayer::invisibleFont();
        const QRawFont font(program, 12);
        QVERIFY(font.isValid());
        QCOMPARE(font.unitsPerEm(), qreal(PDFTextLayer::unitsPerEm));
        // Codes are given from 1 in the order the characters first appear, one for each code
        // point. The emoji is therefore one code, mapped to its UTF-16 pair D83D DE00.
        const RecognizedPage page{QSize(10, 10), {{u"가a😀"_s, QRect(0, 0, 5, 5), 1}}};
        const PDFTextLayer layer({&page});
        QCOMPARE(layer.codeCount(), 3);
        const std::string map = layer.toUnicode();
        QVERIFY(map.find("<0001> <AC00>") != std::string::npos);
        QVERIFY(map.find("<0002> <0061>") != std::string::npos);
        QVERIFY(map.find("<0003> <D83DDE00>") != std::string::npos);
        const std::string glyphs = layer.cidToGlyphMap();
        QCOMPARE(glyphs.size(), std::size_t(8));
        // Two bytes for each code from 0 to 3: code 0 goes to glyph 0, the three codes in use
        // share glyph 1. The explicit length is needed because the literal begins with a zero
        // byte.
        QCOMPARE(glyphs, std::string("\0\0\0\1\0\1\0\1", 8));
    }

    // Generated screens of Korean and English text, read by the real recogniser: a reader of the PDF
    // finds the words, where they were drawn.
    void recognisedPagesAreSearchable_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("dpi");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 72.0;
        QTest::newRow("2560 x 1440 at scale 2") << QSize(2560, 1440) << 144.0;
    }

    void recognisedPagesAreSearchable() {
        QFETCH(QSize, size);
        QFETCH(double, dpi);
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        TesseractRecognizer recognizer;
        QStringList paths;
        QList<test::TextPage> pages;
        PDFExporter::PageTexts texts;
        for (int n = 0; n < 2; ++n) {
            pages.append(test::makeTextPage(size, n + 1));
            paths.append(writeCapture(dir.filePath(u"capture-%1.png"_s.arg(n + 1, 4, 10, QChar(u'0'))),
                                      pages.last().image, dpi));
            // The recogniser reads the written PNG, not the image in memory, so the boxes belong
            // to the very file that is exported.
            const std::optional<RecognizedPage> read = index.text(paths.last(), recognizer);
            QVERIFY(read);
            texts.insert(paths.last(), *read);
        }
        const QString pdf = dir.filePath(u"out.pdf"_s);
        QVERIFY(PDFExporter::exportPdf(paths, pdf, PDFPageMode::fitImage, &texts).ok());
        QVERIFY(test::pdfChecksClean(pdf));

        // The words are found in the copied text.
        const QList<test::PDFWord> words = test::pdfWords(pdf);
        // One layout serves both pages, since they have the same size and dpi.
        const PDFPageLayout l = PDFExporter::layout(QSizeF(size), dpi, PDFPageMode::fitImage);
        for (int n = 0; n < pages.size(); ++n) {
            QStringList onThisPage;
            for (const test::PDFWord& w : words)
                if (w.page == n)
                    onThisPage.append(w.text);
            const double recall = test::wordRecall(pages[n], onThisPage.join(u' '));
            QVERIFY2(recall >= 0.95, qPrintable(u"page %1: %2 %"_s.arg(n).arg(recall * 100)));

            // Every word of the layer starts on a drawn word and has its height, within a few points
            // (the drawn box is the line's height, the recognised one the ink's); a word found whole
            // also covers it, and reaches into no other drawn word (it may reach across the blank
            // after it).
            const double slack = 3 * 72 / dpi + 1;
            // Kept in the order of pages[n].words, because a position found here is used below as
            // an index there. The slack is three pixels in points plus one: 4 points at 72 dpi,
            // 2.5 at 144.
            QList<QRectF> drawnBoxes;
            for (const test::TextPage::Word& drawn : pages[n].words)
                drawnBoxes.append(onPage(drawn.box, size, l));
            int layered = 0, placed = 0, whole = 0, spanning = 0;
            for (const test::PDFWord& w : words) {
                if (w.page != n)
                    continue;
                ++layered;
                // Testing both left corners checks the start and the height together. The right
                // edge is left out because a word may be widened across the blank after it.
                const auto under = std::ranges::find_if(drawnBoxes, [&](const QRectF& drawn) {
                    const QRectF near = drawn.adjusted(-slack, -slack, slack, slack);
                    return near.contains(w.box.topLeft()) && near.contains(w.box.bottomLeft());
                });
                if (under == drawnBoxes.end())
                    continue;
                ++placed;
                const QRectF& where = *under;
                if (pages[n].words[under - drawnBoxes.begin()].text == w.text) {
                    ++whole;
                    // The drawn boxes are told apart by address, so the lambda must take its
                    // argument by reference. Shrinking the others by the slack keeps a mere touch
                    // from counting.
                    const bool intoAnother = std::ranges::any_of(drawnBoxes, [&](const QRectF& other) {
                        return &other != &where &&
                               other.adjusted(slack, slack, -slack, -slack).intersects(w.box);
                    });
                    // (The drawn box is the words' advance, the recognised one their ink: the glyphs'
                    // side bearings lie between.)
                    const double bearing = slack + where.height() / 5;
                    // Adds 0 or 1. The right edge has only a lower limit; how far it may reach
                    // beyond is left to intoAnother.
                    spanning += std::abs(w.box.left() - where.left()) <= bearing &&
                                w.box.right() >= where.right() - bearing && !intoAnother;
                }
            }
            // The division is on whole numbers and rounds down: of 50 words, 47 must be placed.
            QVERIFY2(placed >= layered * 95 / 100, qPrintable(u"%1 of %2 placed"_s.arg(placed).arg(layered)));
            QVERIFY2(spanning >= whole * 95 / 100,
                     qPrintable(u"%1 of %2 spanning"_s.arg(spanning).arg(whole)));
        }

        // The pictures are the captures.
        const QStringList images = test::decodedImages(pdf, dir.filePath(u"images"_s));
        QCOMPARE(images.size(), pages.size());
        for (int n = 0; n < pages.size(); ++n)
            QCOMPARE(QImageReader(images[n]).read().convertToFormat(QImage::Format_RGB32),
                     pages[n].image.convertToFormat(QImage::Format_RGB32));
    }
};

// QRawFont needs a GUI application object, which this macro creates and the guiless one would not.
QTEST_MAIN(TestSearchablePDF)
#include "tst_SearchablePDF.moc"
