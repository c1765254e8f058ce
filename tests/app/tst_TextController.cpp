#include "AppFixture.h"
#include "BackgroundReader.h"
#include "ReadAhead.h"
#include "TextRecognition.h"
#ifdef GLINTFOLD_HAVE_RECOGNIZER
#include "TesseractRecognizer.h"
#endif
#include "TextPages.h"
#include "WidthReader.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
using test::idsOf;
using test::writePicture;
} // namespace

// The captures' text: the search by it, reading ahead, copying it out.
class TestTextController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A search shows the captures whose text holds its words; while it does, the selection and the
    // commands stay within them and reordering rests.
    void searchFiltersTheLibrary() {
        Fixture f;
        QTemporaryDir cache;
        for (const auto& [name, width] :
             {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}, {"d.png", 43}})
            writePicture(f.folder() + u'/' + QLatin1String(name), width);
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, true});
        f.model->setSelection({u"a.png"_s, u"b.png"_s});
        const QStringList order = f.order();

        f.model->setSearchText(u"매출"_s);
        QTRY_VERIFY(f.model->isFiltered());
        QCOMPARE(idsOf(f.model->shownItems()), (QStringList{u"a.png"_s, u"c.png"_s}));
        QCOMPARE(f.model->itemsModel()->rowCount(), 2);
        QCOMPARE(f.model->searchUnread(), 1);
        QCOMPARE(f.model->selection(), QSet<QString>{u"a.png"_s}); // the hidden one let go
        f.model->selectAll();
        QCOMPARE(f.model->selection(), (QSet<QString>{u"a.png"_s, u"c.png"_s}));
        f.model->setSelection({});
        QCOMPARE(idsOf(f.model->exportTargets()), (QStringList{u"a.png"_s, u"c.png"_s}));
        f.model->sortByName(true);
        f.model->reverseOrder();
        f.model->dragReposition(u"c.png"_s, u"a.png"_s);
        f.model->setSelection({u"c.png"_s});
        f.model->moveSelection(true);
        QCOMPARE(f.order(), order);
        const auto [size, boxes] = f.model->searchMatches(f.folder() + u"/c.png"_s);
        QCOMPARE(size, QSize(42, 30));
        QCOMPARE(boxes, QList<QRect>{QRect(12, 2, 10, 8)});

        // A new capture that holds the words joins what is shown.
        writePicture(f.folder() + u"/e.png"_s, 40);
        f.model->reload();
        QTRY_COMPARE(idsOf(f.model->shownItems()), (QStringList{u"a.png"_s, u"c.png"_s, u"e.png"_s}));

        // Reading turned off: everything again; on: the same words filter again.
        f.set([](AppSettings& s) { s.textRecognition = false; });
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->shownItems().size(), 5);
        f.set([](AppSettings& s) { s.textRecognition = true; });
        QTRY_COMPARE(f.model->shownItems().size(), 3);
        f.model->setSearchText(u"Revenue   "_s);
        QTRY_COMPARE(idsOf(f.model->shownItems()), QStringList{u"b.png"_s});
        f.model->setSearchText(QString());
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->itemsModel()->rowCount(), 5);
    }

    // "텍스트 복사": the capture's text, line by line, onto the clipboard, read first where it was not
    // yet; what cannot be done is said.
    void copyRecognizedText_data() {
        QTest::addColumn<int>("width"); // what the fake recogniser reads (WidthReader)
        QTest::addColumn<bool>("models");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("isError");
        QTest::newRow("a line") << 40 << true << false << u"매출 보고서"_s
                                << u"캡처의 글자를 클립보드에 복사했습니다"_s << false;
        QTest::newRow("two lines") << 45 << true << false << u"첫째 줄\n둘째 줄"_s
                                   << u"캡처의 글자를 클립보드에 복사했습니다"_s << false;
        QTest::newRow("no text on it")
            << 46 << true << false << QString() << u"이 캡처에서 읽어 낸 글자가 없습니다"_s << true;
        QTest::newRow("cannot be read")
            << 50 << true << false << QString() << u"이 캡처에서 읽어 낸 글자가 없습니다"_s << true;
        QTest::newRow("no models")
            << 40 << false << false << QString()
            << u"글자 인식 데이터가 없어 글자를 복사할 수 없습니다. "_s +
                   (recognizerBuilt
                        ? u"tesseract-ocr-script-hang과 tesseract-ocr-eng 패키지를 설치해 주세요."_s
                        : u"이 Glintfold는 글자 인식(Tesseract) 없이 빌드되었습니다."_s)
            << true;
        QTest::newRow("the clipboard refuses")
            << 40 << true << true << QString()
            << u"클립보드에 복사하지 못했습니다: 창이 앞에 있을 때만 복사할 수 있습니다."_s << true;
    }

    void copyRecognizedText() {
        QFETCH(int, width);
        QFETCH(bool, models);
        QFETCH(bool, refused);
        QFETCH(QString, copied);
        QFETCH(QString, notice);
        QFETCH(bool, isError);
        Fixture f;
        QTemporaryDir cache;
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, models});
        writePicture(f.folder() + u"/a.png"_s, width);
        f.model->reload();
        f.desktop.clipboard.refuse = refused;
        f.model->copyRecognizedText(u"a.png"_s);
        QTRY_COMPARE(f.model->notice().text, notice);
        QCOMPARE(f.model->notice().isError, isError);
        QCOMPARE(f.desktop.clipboard.text, copied);
        f.model->copyRecognizedText(u"gone.png"_s); // nothing happens for a capture not there
    }

    // The library's search over the real recogniser: generated screens of text, a word that only one
    // of them holds.
    void searchWithTheRealRecognizer() {
#ifndef GLINTFOLD_HAVE_RECOGNIZER
        QSKIP("built without text recognition (Tesseract)");
#else
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        Fixture f;
        QTemporaryDir cache;
        const test::TextPage first = test::makeTextPage(QSize(1280, 200), 0);
        const test::TextPage second = test::makeTextPage(QSize(1280, 200), 1);
        QVERIFY(first.image.save(f.folder() + u"/a.png"_s));
        QVERIFY(second.image.save(f.folder() + u"/b.png"_s));
        QSet<QString> inSecond;
        for (const auto& w : second.words)
            inSecond.insert(w.text);
        QString onlyFirst;
        for (const auto& w : first.words)
            if (!inSecond.contains(w.text) && w.text.size() >= 4 && !w.text.contains(u':'))
                onlyFirst = w.text;
        QVERIFY(!onlyFirst.isEmpty());
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<TesseractRecognizer>(); }, true});
        f.model->setSearchText(onlyFirst);
        QTRY_VERIFY_WITH_TIMEOUT(f.model->isFiltered(), 60'000);
        QCOMPARE(idsOf(f.model->shownItems()), QStringList{u"a.png"_s});
        QVERIFY(!f.model->searchMatches(f.folder() + u"/a.png"_s).second.isEmpty());
#endif
    }

    // The reader ahead follows the library: every capture, the newest first, while text is read;
    // nothing when it is off, and turning it off drops what waits.
    void readsAheadNewestFirst_data() {
        QTest::addColumn<bool>("recognition");
        QTest::addColumn<bool>("models");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("on") << true << true << QStringList{u"c.png"_s, u"b.png"_s, u"a.png"_s};
        QTest::newRow("switched off") << false << true << QStringList{};
        QTest::newRow("no models") << true << false << QStringList{};
    }

    void readsAheadNewestFirst() {
        QFETCH(bool, recognition);
        QFETCH(bool, models);
        QFETCH(QStringList, read);
        Fixture f([recognition](AppSettings& s) { s.textRecognition = recognition; });
        QTemporaryDir cache;
        const MakeRecognizer make = [] { return std::make_unique<test::WidthReader>(); };
        f.model->setTextReading({TextIndex(cache.path()), make, models});
        BackgroundReader reader(TextIndex(cache.path()), make);
        readAhead(*f.model, reader);
        QSignalSpy done(&reader, &BackgroundReader::read);
        for (const auto& [name, width] : {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}})
            writePicture(f.folder() + u'/' + QLatin1String(name), width);
        f.model->reload();
        if (read.isEmpty())
            QVERIFY(reader.pending() == 0 && !reader.isRunning()); // not even a thread started
        QTRY_COMPARE(done.size(), read.size());
        QTest::qWait(20); // nothing more arrives
        QStringList names;
        for (const QList<QVariant>& signal : std::as_const(done))
            names.append(QFileInfo(signal.at(0).toString()).fileName());
        QCOMPARE(names, read);
        f.model->edit([](AppSettings& s) { s.textRecognition = false; });
        QCOMPARE(reader.pending(), 0);
    }

    // Without the models nothing filters: the search cannot read.
    void searchWithoutModels() {
        Fixture f;
        QTemporaryDir cache;
        writePicture(f.folder() + u"/a.png"_s, 40);
        f.model->reload();
        f.model->setTextReading(
            {TextIndex(cache.path()), [] { return std::make_unique<test::WidthReader>(); }, false});
        QVERIFY(!f.model->readsText());
        f.model->setSearchText(u"매출"_s);
        QTest::qWait(50);
        QVERIFY(!f.model->isFiltered());
        QCOMPARE(f.model->shownItems().size(), 1);
    }
};

QTEST_MAIN(TestTextController) // a GUI application: the text pages are drawn with fonts
#include "tst_TextController.moc"
