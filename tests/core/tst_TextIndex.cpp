#include "ImageFiles.h"
#include "TesseractRecognizer.h"
#include "TestFiles.h"
#include "TextIndex.h"
#include "TextPages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// "매출 보고서" over "2분기 목표", on a 100 × 40 picture.
RecognizedPage twoLines() {
    return {QSize(100, 40),
            {{u"매출"_s, QRect(0, 0, 20, 10), 90, 0},
             {u"보고서"_s, QRect(30, 0, 30, 10), 90, 0},
             {u"2분기"_s, QRect(0, 20, 25, 10), 90, 1},
             {u"목표"_s, QRect(35, 20, 20, 10), 90, 1}}};
}

// Reads a capture's text from its colour: each test image is one flat colour standing for a text.
class FakeRecognizer final : public TextRecognizer {
public:
    // The counter belongs to the test and must outlive the recogniser. Being shared by reference,
    // it adds up the calls of all recognisers made for one search; being atomic, it stays right if
    // they run on different threads.
    explicit FakeRecognizer(std::atomic<int>& calls)
        : m_calls(calls) {}

    std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
        ++m_calls;
        QList<QColor> colours;
        for (const QString& name : texts().keys())
            colours.append(QColor(name));
        const QString text = texts().value(test::filledWith(image, colours).name());
        if (text == u"<fail>"_s)
            return std::nullopt;
        RecognizedPage page{image.size(), {}};
        int x = 0;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
            page.words.append({word, QRect(x++, 0, 1, 1), 90});
        return page;
    }

    static const QHash<QString, QString>& texts() {
        // Adding a colour here gives the tests another text; "<fail>" is the one value that is not
        // text but makes recognize() return nothing.
        static const QHash<QString, QString> byColour{
            {u"#ff0000"_s, u"분기별 매출 보고서"_s},
            {u"#00ff00"_s, u"Quarterly revenue table"_s},
            {u"#0000ff"_s, u"보 관 함 에 캡 처 를 쌓 고"_s}, // Hangul read as syllables
            {u"#ffff00"_s, u"<fail>"_s},
        };
        return byColour;
    }

private:
    std::atomic<int>& m_calls;
};

// PNG keeps the colour exactly, which the lookup by colour needs; a lossy format could shift it.
// The check on saving returns from this helper only, so the calling test goes on after a failure,
// though it is already marked as failed.
void writeCapture(const QString& path, const char* colour) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(QString::fromLatin1(colour)));
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestTextIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A selection of a page's words as text: a range in reading order, lines kept, and the word a
    // point picks (the one under it, else the nearest).
    void selectedWords_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << 0 << 3 << u"매출 보고서\n2분기 목표"_s;
        QTest::newRow("across a line break") << 1 << 2 << u"보고서\n2분기"_s;
        QTest::newRow("one word") << 2 << 2 << u"2분기"_s;
        QTest::newRow("before the first word") << -2 << 0 << u"매출"_s;
        QTest::newRow("past the last word") << 3 << 9 << u"목표"_s;
        QTest::newRow("reversed: none") << 2 << 1 << QString();
    }

    void selectedWords() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, text);
        const RecognizedPage page = twoLines();
        QCOMPARE(page.text(first, last), text);
        QCOMPARE(page.text(), page.text(0, 3));
    }

    void wordAtAPoint() {
        const RecognizedPage page = twoLines();
        QCOMPARE(page.wordAt(QPointF(40, 5)), 1);  // inside
        QCOMPARE(page.wordAt(QPointF(27, 5)), 1);  // between two words: the nearer
        QCOMPARE(page.wordAt(QPointF(10, 90)), 2); // below the page's words
        QCOMPARE(page.wordAt(QPointF(99, 15)), 1); // right of the first line, nearer it than the second
        QCOMPARE(RecognizedPage{}.wordAt(QPointF(1, 1)), -1);
    }

    void searchRules_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("a word") << u"매출"_s << u"분기별 매출 보고서"_s << true;
        QTest::newRow("every word needed") << u"매출 그래프"_s << u"분기별 매출 보고서"_s << false;
        QTest::newRow("every word, any order") << u"보고서 분기별"_s << u"분기별 매출 보고서"_s << true;
        QTest::newRow("a particle after the word") << u"캡처"_s << u"보관함에 캡처를 쌓고"_s << true;
        QTest::newRow("syllables read apart") << u"보관함"_s << u"보 관 함 에"_s << true;
        QTest::newRow("a word read in two") << u"실패했습니다"_s << u"작업이 실패 했습니다"_s << true;
        QTest::newRow("read in two, up to the end of a piece") << u"관함에"_s << u"보관 함에"_s << true;
        QTest::newRow("the end of one word and the start of the next")
            << u"다시"_s << u"실행합니다 시작"_s << false;
        QTest::newRow("case") << u"REVENUE"_s << u"Quarterly revenue table"_s << true;
        QTest::newRow("decomposed Hangul in the query")
            << u"\u1106\u1162\u110E\u116E\u11AF"_s << u"매출"_s << true;
        QTest::newRow("decomposed Hangul in the text")
            << u"매출"_s << u"\u1106\u1162\u110E\u116E\u11AF"_s << true;
        QTest::newRow("white space in the query") << u"  매출\t보고서 "_s << u"매출 보고서"_s << true;
        QTest::newRow("no text") << u"매출"_s << QString() << false;
        // Recognition reads the final ㅂ and ㅇ of small syllables as ㅁ: the three count as one.
        QTest::newRow("final ㅂ read as ㅁ") << u"실행합니다"_s << u"명령을 실행함니다"_s << true;
        QTest::newRow("final ㅇ read as ㅁ") << u"장치"_s << u"잠치가 없습니다"_s << true;
        QTest::newRow("final ㅁ in the query") << u"모뎀"_s << u"모뎁 설정"_s << true;
        QTest::newRow("other finals stay apart") << u"색상"_s << u"색산 표시"_s << false;
        QTest::newRow("a final where there is none") << u"장치"_s << u"자치"_s << false;
    }

    void searchRules() {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(TextSearch(query).matches(text), matches);
    }

    // The recognisers' ending "-ㅁ니다" is always the formal "-ㅂ니다" misread: Korean has no
    // "함니다".
    void hangulCorrections_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("합니다") << u"실행함니다."_s << u"실행합니다."_s;
        QTest::newRow("입니다") << u"파일임니다"_s << u"파일입니다"_s;
        QTest::newRow("습니다") << u"없슴니다"_s << u"없습니다"_s;
        QTest::newRow("a question") << u"할까요?함니까"_s << u"할까요?합니까"_s;
        QTest::newRow("already right") << u"합니다"_s << u"합니다"_s;
        QTest::newRow("ㅁ before another syllable") << u"남는다"_s << u"남는다"_s;
        QTest::newRow("ㅁ before 니 alone") << u"감니"_s << u"감니"_s;
        QTest::newRow("Latin") << u"Moniker"_s << u"Moniker"_s;
    }

    void hangulCorrections() {
        QFETCH(QString, read);
        QFETCH(QString, corrected);
        QCOMPARE(correctedHangul(read), corrected);
    }

    // The words a preview highlights: those that make up a match, and only those.
    void matchingWords_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("words"); // the recognised words, space-separated
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("a word") << u"매출"_s << u"분기별 매출 보고서"_s << QList<int>{1};
        QTest::newRow("with a particle") << u"캡처"_s << u"보관함에 캡처를 쌓고"_s << QList<int>{1};
        QTest::newRow("syllables read apart")
            << u"정확도"_s << u"인식 정 확 도를 측정"_s << QList<int>{1, 2, 3};
        QTest::newRow("each search word")
            << u"revenue 보고서"_s << u"Revenue table 보고서 revenue"_s << QList<int>{0, 2, 3};
        QTest::newRow("no neighbours beyond the match") << u"확"_s << u"정 확 도"_s << QList<int>{1};
        QTest::newRow("no run from inside one word into the next")
            << u"다시"_s << u"실행합니다 시작"_s << QList<int>{};
        QTest::newRow("nothing") << u"그래프"_s << u"분기별 매출"_s << QList<int>{};
        QTest::newRow("empty query") << u" "_s << u"분기별 매출"_s << QList<int>{};
    }

    void matchingWords() {
        QFETCH(QString, query);
        QFETCH(QString, words);
        QFETCH(QList<int>, marked);
        QList<RecognizedWord> recognised;
        // The list's size before the append is the word's index, so the boxes are 30 wide at x =
        // 0, 40, 80 and so on, all on one line. Splitting at single spaces keeps these indices
        // equal to those in the "marked" column.
        for (const QString& w : words.split(u' '))
            recognised.append({w, QRect(int(recognised.size()) * 40, 0, 30, 12), 90});
        QCOMPARE(TextSearch(query).matchingWords(recognised), marked);
    }

    // The cache key is the file's SHA-256, whatever its size (the reading goes in 1 MB pieces).
    void contentKeys_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a few bytes") << QByteArray("capture");
        // A size of exactly 1,048,576 bytes ends the content on a piece boundary, where a reading
        // loop could miss the end or add an empty piece.
        QTest::newRow("exactly one piece") << QByteArray(1 << 20, 'a');
        QByteArray large(3 * (1 << 20) + 7, '\0');
        // The values repeat every 251 bytes, which does not divide the piece size: the first piece
        // starts with 0, the second with 231. A piece skipped, repeated or out of order therefore
        // changes the hash. The last 7 bytes form the short rest.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7919 % 251);
        QTest::newRow("several pieces and a rest") << large;
    }

    void contentKeys() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"capture-0001.png"_s);
        test::writeFile(path, content);
        QCOMPARE(TextIndex::contentKey(path),
                 std::optional(QString::fromLatin1(
                     QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())));
        QVERIFY(!TextIndex::contentKey(dir.filePath(u"missing.png"_s)));
        QVERIFY(!TextIndex::contentKey(dir.path())); // a folder reads nothing
    }

    void cacheEntries_data() {
        QTest::addColumn<QByteArray>("json");
        const QByteArray good =
            R"({"version":2,"width":100,"height":50,"words":[["매출",10,10,30,12,91.5,0],["보고서",45,10,40,12,88,0]]})";
        QTest::newRow("good") << good;
        QTest::newRow("truncated") << good.left(good.size() - 3);
        QTest::newRow("another version") << QByteArray(good).replace(R"("version":2)", R"("version":1)");
        QTest::newRow("without lines") << QByteArray(good).replace(",0]", "]");
        QTest::newRow("lines out of order") << QByteArray(good).replace("91.5,0]", "91.5,3]");
        QTest::newRow("a line of the wrong type") << QByteArray(good).replace("88,0]", R"(88,"0"])");
        QTest::newRow("a box outside the page") << QByteArray(good).replace("10,10,30,12", "90,10,30,12");
        QTest::newRow("a negative box") << QByteArray(good).replace("10,10,30,12", "-1,10,30,12");
        QTest::newRow("a fractional box") << QByteArray(good).replace("10,10,30,12", "10.5,10,30,12");
        QTest::newRow("an empty word") << QByteArray(good).replace(R"("매출")", R"("")");
        QTest::newRow("a confidence over 100") << QByteArray(good).replace("91.5", "101");
        QTest::newRow("a word of the wrong type") << QByteArray(good).replace(R"("매출")", "7");
        QTest::newRow("a huge page") << QByteArray(good).replace(R"("width":100)", R"("width":99999999)");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n");
    }

    // Only an entry that passes every check is taken; the rest are read again.
    void cacheEntries() {
        QFETCH(QByteArray, json);
        const std::optional<RecognizedPage> page = RecognizedPage::decode(json);
        QCOMPARE(page.has_value(), QByteArrayView(QTest::currentDataTag()) == "good");
        if (page) {
            QCOMPARE(page->text(), u"매출 보고서"_s);
            QCOMPARE(RecognizedPage::decode(page->encode()), page);
        }
    }

    // Kept per content: read once, found again under another name, read again when the content
    // changes or the entry is damaged.
    void keptByContent() {
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        std::atomic<int> calls = 0;
        FakeRecognizer recognizer(calls);
        const QString a = dir.filePath(u"capture-0001.png"_s);
        writeCapture(a, "#ff0000");

        QVERIFY(!index.cached(a));
        QCOMPARE(index.text(a, recognizer)->text(), u"분기별 매출 보고서"_s);
        QCOMPARE(index.text(a, recognizer)->text(), u"분기별 매출 보고서"_s);
        // Two requests but one reading: the second answer came from the cache.
        QCOMPARE(calls, 1);

        const QString renamed = dir.filePath(u"renamed.png"_s);
        QVERIFY(QFile::rename(a, renamed));
        QVERIFY(index.cached(renamed));
        QCOMPARE(calls, 1);

        writeCapture(renamed, "#00ff00"); // the same name, another picture
        QCOMPARE(index.text(renamed, recognizer)->text(), u"Quarterly revenue table"_s);
        QCOMPARE(calls, 2);

        // The entry's path follows from the content, so the key is taken after the picture was
        // replaced; the earlier key would lead to the red picture's entry.
        const QString entry = index.entryPath(*TextIndex::contentKey(renamed));
        test::writeFile(entry, "{\"version\":1,\"width\":"); // damaged
        QVERIFY(!index.cached(renamed));
        QCOMPARE(index.text(renamed, recognizer)->text(), u"Quarterly revenue table"_s);
        QCOMPARE(calls, 3);
        QVERIFY(RecognizedPage::decode(test::readFile(entry))); // replaced by a sound one

        const QString broken = dir.filePath(u"broken.png"_s);
        test::writeFile(broken, "not a picture");
        QVERIFY(!index.text(broken, recognizer));
        QVERIFY(!index.text(dir.filePath(u"missing.png"_s), recognizer));
        // Neither file reached the recogniser: one does not load as an image, the other does not
        // exist.
        QCOMPARE(calls, 3);
    }

    // A tall capture (1920 × 20000: 150 MB of pixels, past the 128 MiB Qt 6.4's reader takes) is read;
    // a file that claims more pixels than our bound (a decompression bomb, or a picture larger than
    // three 4K screens at scale 2) is refused before anything is decoded.
    void largePictures_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("bomb"); // a file that holds nearly nothing of what it claims
        QTest::addColumn<bool>("read");
        QTest::newRow("a tall capture") << 1920 << 20000 << false << true;
        QTest::newRow("a HiDPI laptop beside a 4K monitor") << 10240 << 4320 << false << true;
        QTest::newRow("past the bound") << 16000 << 16000 << false << false;
        QTest::newRow("a decompression bomb") << 100000 << 100000 << true << false;
    }

    void largePictures() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, bomb);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        std::atomic<int> calls = 0;
        FakeRecognizer recognizer(calls);
        const QString path = dir.filePath(u"capture-0001.png"_s);
        if (bomb)
            test::writeFile(path, test::decompressionBomb(width, height));
        else
            QVERIFY(test::writeBlankPng(path, width, height));
        const auto page = index.text(path, recognizer);
        QCOMPARE(bool(page), read);
        QCOMPARE(calls.load(), read ? 1 : 0);
        if (read)
            QCOMPARE(page->size, QSize(width, height));
    }

    // Someone who can plant files in the cache cannot make the program write elsewhere: a link
    // under an entry's name is replaced, never written through, and is not read through either; a
    // cache folder that is a link, or another user's, is not written at all.
    void plantedLinks_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link under the entry's name") << u"entry"_s;
        QTest::newRow("the cache folder is a link") << u"folder"_s;
        QTest::newRow("the cache folder is another user's") << u"owner"_s;
    }

    void plantedLinks() {
        QFETCH(QString, planted);
        QTemporaryDir dir;
        const QString notes = dir.filePath(u"notes.txt"_s);
        test::writeFile(notes, "my notes");
        const QString capture = dir.filePath(u"capture-0001.png"_s);
        writeCapture(capture, "#ff0000");
        const QString cache = dir.filePath(u"cache"_s);
        const QString elsewhere = dir.filePath(u"elsewhere"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        // The index is made before anything is planted because the entry's path is needed for the
        // link. The cache folder does not exist yet at this point.
        const TextIndex index(cache);
        const QString entry = index.entryPath(*TextIndex::contentKey(capture));
        if (planted == u"entry"_s) {
            QVERIFY(QDir().mkpath(cache));
            QVERIFY(QFile::link(notes, entry));
        }
        if (planted == u"folder"_s)
            QVERIFY(QFile::link(elsewhere, cache));
        if (planted == u"owner"_s) {
            // Changing a folder's owner is reserved for root, so this row is skipped for ordinary
            // users.
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkpath(cache));
            QCOMPARE(::chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);
        }
        QVERIFY(!index.cached(capture)); // the planted link is not taken for text
        std::atomic<int> calls = 0;
        FakeRecognizer recognizer(calls);
        QCOMPARE(index.text(capture, recognizer)->text(), u"분기별 매출 보고서"_s); // answered all the same
        QCOMPARE(test::readFile(notes), QByteArray("my notes"));
        QCOMPARE(test::entriesOf(elsewhere), QStringList());
        if (planted == u"entry"_s) {
            QVERIFY(!QFileInfo(entry).isSymLink()); // the link itself was replaced
            QVERIFY(index.cached(capture));
            // Recognised text can be as private as the capture, so neither the group nor others
            // may read the entry.
            QCOMPARE(QFileInfo(entry).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
        } else {
            QVERIFY(!index.cached(capture)); // nothing was kept
        }
    }

    // A search lists the matches in the order given, reads what is not read yet, and counts what
    // could not be read.
    void searchOverCaptures() {
        QTemporaryDir dir;
        const TextIndex index(dir.filePath(u"cache"_s));
        QStringList paths;
        for (const char* colour : {"#0000ff", "#00ff00", "#ff0000", "#ffff00", "#ff0000"}) {
            paths.append(dir.filePath(u"capture-%1.png"_s.arg(paths.size() + 1, 4, 10, QChar(u'0'))));
            writeCapture(paths.last(), colour);
        }
        std::atomic<int> calls = 0;
        const auto make = [&calls] { return std::make_unique<FakeRecognizer>(calls); };
        double reported = 0;
        const SearchResult found = searchCaptures(paths, u"보고서"_s, index, make, [&](ReadingProgress p) {
            QCOMPARE(p.total, 5);
            reported = std::max(reported, p.done);
        });
        QCOMPARE(found.found, (QStringList{paths[2], paths[4]}));
        QCOMPARE(found.unread, 1); // the one whose recognition failed
        QCOMPARE(reported, 5.0);
        QCOMPARE(searchCaptures(paths, u"보관함 캡처"_s, index, make).found, QStringList{paths[0]});
        QCOMPARE(searchCaptures(paths, u"revenue"_s, index, make).found, QStringList{paths[1]});

        // Without a recogniser, what was read before is still found.
        const auto none = [] { return std::unique_ptr<TextRecognizer>(); };
        const QString fresh = dir.filePath(u"capture-0006.png"_s);
        writeCapture(fresh, "#808080"); // content never read
        const SearchResult cachedOnly = searchCaptures(paths + QStringList{fresh}, u"revenue"_s, index, none);
        QCOMPARE(cachedOnly.found, QStringList{paths[1]});
        QCOMPARE(cachedOnly.unread, 2); // the failed one and the new one
    }

    // The real recogniser on generated screens of Korean and English text.
    void realRecognizer_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("number");
        QTest::newRow("1920 x 1080, page 0") << QSize(1920, 1080) << 0;
        QTest::newRow("1280 x 800, page 3") << QSize(1280, 800) << 3;
    }

    void realRecognizer() {
        QFETCH(QSize, size);
        QFETCH(int, number);
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        const test::TextPage page = test::makeTextPage(size, number);
        TesseractRecognizer recognizer;
        QVERIFY(recognizer.isReady());
        const std::optional<RecognizedPage> read = recognizer.recognize(page.image);
        QVERIFY(read);
        QCOMPARE(read->size, size);
        const double recall = test::wordRecall(page, read->text());
        QVERIFY2(recall >= 0.95, qPrintable(u"%1 % of %2 words"_s.arg(recall * 100).arg(page.words.size())));
        // Every box lies on the page, and most lie on a drawn word.
        int placed = 0;
        for (const RecognizedWord& w : read->words) {
            QVERIFY(QRect(QPoint(0, 0), size).contains(w.box));
            placed += std::ranges::any_of(page.words, [&](const test::TextPage::Word& drawn) {
                return drawn.box.adjusted(-4, -4, 4, 4).intersects(w.box);
            });
        }
        QVERIFY2(placed >= read->words.size() * 9 / 10,
                 qPrintable(u"%1 of %2"_s.arg(placed).arg(read->words.size())));
    }
};

QTEST_MAIN(TestTextIndex)
#include "tst_TextIndex.moc"
