/*
 * Checks the rules that turn a user's prefix and a number into a capture filename and back again:
 * cleaning the prefix, reading the number out of a name, choosing the next number and building the
 * name. The functions work on strings alone, so the tests are tables of inputs and results and
 * touch no files. They have to agree with one another: the filename test reads its result back
 * through index, so a change to the pattern must be made in both.
 */
#include "CaptureNaming.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

class TestCaptureNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sanitizedPrefix_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Where nothing usable is left of the prefix, capture takes its place, so a filename does
        // not begin with the hyphen.
        QTest::newRow("empty") << u""_s << u"capture"_s;
        QTest::newRow("spaces only") << u"   "_s << u"capture"_s;
        QTest::newRow("slash and colon") << u"/:"_s << u"capture"_s;
        QTest::newRow("separators removed in order") << u"a/b:c"_s << u"abc"_s;
        QTest::newRow("backslash") << u"a\\b"_s << u"ab"_s;
        QTest::newRow("leading dots") << u"..hidden"_s << u"hidden"_s;
        QTest::newRow("slash goes before the dot") << u"./x"_s << u"x"_s;
        // Found by fuzzing the stored settings: a space between runs of dots left a prefix that
        // starts with a dot, so every capture would have been a hidden file.
        QTest::newRow("dots, a space, dots") << u".. ..b"_s << u"b"_s;
        // The string literal carries its length, so the embedded null characters are part of the
        // input and do not end it.
        QTest::newRow("fuzzer's prefix")
            << u"\u0001\u0000......................... .......b\u0000"_s << u"b"_s;
        QTest::newRow("dots and spaces only") << u". . ."_s << u"capture"_s;
        QTest::newRow("parent path") << u"../x"_s << u"x"_s;
        QTest::newRow("tab inside removed") << u"a\tb"_s << u"ab"_s;
        QTest::newRow("line breaks removed") << u"a\nb\r\u2028c\u0085"_s << u"abc"_s;
        QTest::newRow("space inside stays") << u"my shot"_s << u"my shot"_s;
        QTest::newRow("surrounding white space") << u"\t  회의 \u3000"_s << u"회의"_s;
        // Control and format characters are dropped inside a word as well, unlike the space in "my
        // shot". Most of them cannot be seen, so two names that look the same could otherwise
        // differ.
        QTest::newRow("control and format characters") << u"a\u0000b\u200Bc\u202Ed\uFEFF"_s << u"abcd"_s;
        QTest::newRow("only format characters") << u"\u200B\u200E"_s << u"capture"_s;
        QTest::newRow("70 letters") << QString(70, u'a') << QString(64, u'a');
        // The limit is 64 characters. 63 letters, a space and a b make 65; the cut drops the b and
        // leaves the space last, so the end has to be trimmed after the cut.
        QTest::newRow("cut leaves a trailing space") << QString(63, u'a') + u" b"_s << QString(63, u'a');
        // Each x becomes an e with a combining accent, two code units that are seen as one
        // character. The cut keeps 64 of these, 128 code units; a limit counted in QChars would
        // keep 32.
        QTest::newRow("grapheme clusters count as one") << QString(70, u'x').replace(u"x"_s, u"e\u0301"_s)
                                                        << QString(64, u'x').replace(u"x"_s, u"e\u0301"_s);
        // An emoji here is a surrogate pair. Counting characters and not code units also keeps the
        // cut from splitting a pair.
        QTest::newRow("emoji outside the BMP")
            << QString(65, u'x').replace(u"x"_s, u"😀"_s) << QString(64, u'x').replace(u"x"_s, u"😀"_s);
        QTest::newRow("punctuation passes") << u"a-b_c (1)"_s << u"a-b_c (1)"_s;
        QTest::newRow("dots then spaces then text") << u". x"_s << u"x"_s;
    }

    void sanitizedPrefix() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const QString clean = CaptureNaming::sanitizedPrefix(raw);
        QCOMPARE(clean, expected);
        QCOMPARE(CaptureNaming::sanitizedPrefix(clean), clean); // idempotent
        // Checked for each row besides the expected text: without a slash the name cannot lead
        // into another folder, and without a leading dot the capture is not hidden.
        QVERIFY(!clean.contains(u'/') && !clean.startsWith(u'.'));
    }

    void index_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("plain") << u"capture-0001.png"_s << u"capture"_s << qint64(1);
        // The extension is compared without regard to case, the prefix exactly, as the next row
        // shows.
        QTest::newRow("extension case") << u"capture-0001.PNG"_s << u"capture"_s << qint64(1);
        QTest::newRow("prefix case") << u"Capture-0001.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("gif") << u"capture-0001.gif"_s << u"capture"_s << qint64(-1);
        QTest::newRow("no digits") << u"capture-.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("letter among digits") << u"capture-12a.png"_s << u"capture"_s << qint64(-1);
        // Nine digits are the most that count. 1234567890 would still fit a 32-bit integer, so the
        // refusal is a matter of length and not of overflow.
        QTest::newRow("ten digits") << u"capture-1234567890.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("second extension") << u"capture-0001.png.txt"_s << u"capture"_s << qint64(-1);
        QTest::newRow("nine digits jpeg") << u"capture-123456789.jpeg"_s << u"capture"_s << qint64(123456789);
        QTest::newRow("jpg") << u"capture-0042.jpg"_s << u"capture"_s << qint64(42);
        // Zero is a number like any other, which is why the table uses -1 for none.
        QTest::newRow("four zeros") << u"capture-0000.png"_s << u"capture"_s << qint64(0);
        QTest::newRow("other text before number") << u"shot-extra-0003.png"_s << u"shot"_s << qint64(-1);
        QTest::newRow("shot") << u"shot-0003.png"_s << u"shot"_s << qint64(3);
        // Qt's number parsing accepts a sign and surrounding spaces, and QChar::isDigit accepts
        // the digits of other scripts. These four rows therefore demand a check for 0 to 9,
        // character by character.
        QTest::newRow("sign") << u"capture-+12.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("space") << u"capture- 12.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("fullwidth digits") << u"capture-１２.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("arabic-indic digits") << u"capture-١٢.png"_s << u"capture"_s << qint64(-1);
        QTest::newRow("no extension") << u"capture-0001"_s << u"capture"_s << qint64(-1);
        // The three separate Hangul letters and the single 한 are equal in Unicode terms, so both
        // sides have to be normalised before they are compared. The next row puts the decomposed
        // form in the prefix.
        QTest::newRow("decomposed Hangul name") << u"\u1112\u1161\u11AB-0007.png"_s << u"한"_s << qint64(7);
        QTest::newRow("decomposed Hangul prefix") << u"한-0008.png"_s << u"\u1112\u1161\u11AB"_s << qint64(8);
        QTest::newRow("accent is part of the character") << u"e\u0301-0001.png"_s << u"e"_s << qint64(-1);
    }

    void index() {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(qint64, expected);
        const auto got = CaptureNaming::index(name, prefix);
        QCOMPARE(got.value_or(-1), expected);
    }

    // The next number is one more than the highest found with the prefix, and at least 1: a lone
    // 0000 leads to 1, and so does an empty folder.
    void nextIndex_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty") << QStringList() << qint64(1);
        QTest::newRow("mixed") << QStringList{u"capture-0001.png"_s, u"capture-0002.jpg"_s, u"notes.txt"_s}
                               << qint64(3);
        QTest::newRow("zero only") << QStringList{u"capture-0000.png"_s} << qint64(1);
        // 1 and 5 lead to 6. The free numbers 2 to 4 are not used, so a new capture still sorts
        // after the older ones.
        QTest::newRow("gaps are not filled")
            << QStringList{u"capture-0001.png"_s, u"capture-0005.png"_s} << qint64(6);
        QTest::newRow("other prefixes ignored")
            << QStringList{u"shot-0009.png"_s, u"capture-0002.png"_s} << qint64(3);
        QTest::newRow("largest recognised") << QStringList{u"capture-999999999.png"_s} << qint64(1000000000);
    }

    void nextIndex() {
        QFETCH(QStringList, existing);
        QFETCH(qint64, expected);
        QCOMPARE(CaptureNaming::nextIndex(existing, u"capture"_s), expected);
    }

    // Four digits are a minimum width: 1 becomes 0001 while 12345 keeps its five. JPEG files are
    // written as .jpg, though index reads .jpeg as well.
    void filename_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<ImageFormat>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << u"capture"_s << qint64(1) << ImageFormat::png << u"capture-0001.png"_s;
        QTest::newRow("seven") << u"capture"_s << qint64(7) << ImageFormat::png << u"capture-0007.png"_s;
        QTest::newRow("five digits") << u"capture"_s << qint64(12345) << ImageFormat::jpeg
                                     << u"capture-12345.jpg"_s;
        QTest::newRow("zero") << u"capture"_s << qint64(0) << ImageFormat::png << u"capture-0000.png"_s;
        QTest::newRow("Korean") << u"회의"_s << qint64(3) << ImageFormat::jpeg << u"회의-0003.jpg"_s;
    }

    void filename() {
        QFETCH(QString, prefix);
        QFETCH(qint64, number);
        QFETCH(ImageFormat, format);
        QFETCH(QString, expected);
        const QString name = CaptureNaming::filename(prefix, number, format);
        QCOMPARE(name, expected);
        QCOMPARE(CaptureNaming::index(name, prefix).value_or(-1), number); // reads back
    }
};

QTEST_GUILESS_MAIN(TestCaptureNaming)
#include "tst_CaptureNaming.moc"
