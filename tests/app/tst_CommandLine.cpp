/*
 * Runs the command line inside the test process: each test hands an argument list to
 * CommandLine::run, with strings standing in for the output and error streams, then compares the
 * exit code and the printed text. Settings live in memory and point the save folder at a fresh
 * temporary directory, so captures, lists and exports work on real files there. The screen is a
 * fake passed as an argument; text recognition, the running instance and the clipboard server come
 * in through Hooks. Exit codes follow one scheme throughout: 0 for done, 1 for a command that
 * failed or found nothing, 2 for wrong arguments.
 */
#include "CaptureLibrary.h"
#include "CommandLine.h"
#include "FakeScreenCapturer.h"
#include "ImageWriter.h"
#include "MemoryPreferences.h"
#include "PDFTools.h"
#ifdef GLINTFOLD_HAVE_RECOGNIZER
#include "TesseractRecognizer.h"
#endif
#include "TestFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// What one command left behind. Both streams are kept apart so that a test can demand an empty
// output next to a message on the error stream, or the reverse.
struct Run {
    int code;
    QString out;
    QString err;
};

// `capturer` may be null for commands that take no picture, such as list, export-pdf, search and
// text. Without `hooks` there is no running instance to ask and no recogniser to build.
Run run(const QStringList& args, SettingsStore& store, ScreenCapturing* capturer,
        const CommandLine::Hooks& hooks = {}) {
    // Declared before the streams that write into them, so they outlive them. A QTextStream on a
    // QString appends at once, without a buffer, so the strings are complete when they are copied
    // into the result.
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = CommandLine::run(args, store, capturer, {o, e}, hooks);
    return {code, out, err};
}

// Stored settings with the save folder in a temporary directory, and a fake screen.
struct Setup {
    // The order of these four members matters twice: `store` is built on `prefs`, which must exist
    // first, and the tests unpack a Setup by position as `[dir, prefs, store, source]`. A member
    // added here breaks each of those bindings.
    QTemporaryDir dir;
    test::MemoryPreferences prefs;
    SettingsStore store{prefs};
    test::FakeScreenCapturer source;

    // save() answers with an empty string when it worked and a message otherwise. A failing
    // QCOMPARE returns from this constructor alone: the failure is recorded, but the calling test
    // carries on.
    explicit Setup(const QString& prefix = u"capture"_s) {
        AppSettings s;
        s.saveDirectoryPath = dir.path();
        s.filenamePrefix = prefix;
        QCOMPARE(store.save(s), QString());
    }
};

// Reads the word the fake "drew": the name of the picture's colour; a red picture cannot be read.
class ColourReader final : public TextRecognizer {
public:
    std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
        const QColor colour = test::filledWith(image, {Qt::red, Qt::green, Qt::blue});
        if (colour == Qt::red)
            return std::nullopt;
        // QColor::name() gives the colour as #rrggbb, so a blue picture "reads" as #0000ff and a
        // green one as #00ff00. The tests look for exactly these words in printed text and in
        // PDFs.
        return RecognizedPage{image.size(), {{colour.name(), QRect(2, 2, 20, 10), 90}}};
    }
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a `_data` slot with the slot of the same name and runs that once per row. Here
    // true means the arguments belong to the command line, false that they are left to the tray
    // application: no arguments at all, or known switches alone. A misspelling must count as
    // handled, or it would never reach the error messages that failures() checks.
    void handles_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("handled");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("capture") << QStringList{u"capture"_s} << true;
        QTest::newRow("list") << QStringList{u"list"_s, u"/x"_s} << true;
        QTest::newRow("export") << QStringList{u"export-pdf"_s} << true;
        QTest::newRow("help") << QStringList{u"--help"_s} << true;
        QTest::newRow("tray switch") << QStringList{u"--show-library"_s} << false;
        QTest::newRow("tray switches") << QStringList{u"--show-mini"_s, u"--request-permission"_s} << false;
        QTest::newRow("misspelt command") << QStringList{u"captrue"_s} << true;
        QTest::newRow("unknown option") << QStringList{u"--shwo-library"_s} << true;
        // One unknown word is enough to claim the whole list, even when a valid switch stands
        // before it.
        QTest::newRow("unknown after a switch") << QStringList{u"--show-library"_s, u"now"_s} << true;
    }

    void handles() {
        QFETCH(QStringList, args);
        QFETCH(bool, handled);
        QCOMPARE(CommandLine::handles(args), handled);
    }

    void captureListAndExport() {
        // A Korean prefix, so that file names, the saved order and the printed paths all have to
        // carry text beyond ASCII.
        Setup setup(u"회의"_s);
        auto& [dir, prefs, store, source] = setup;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(40, 30)));

        const Run first = run({u"capture"_s}, store, &source);
        QCOMPARE(first.code, 0);
        QCOMPARE(first.out, dir.path() + u"/회의-0001.png\n"_s);
        // The number moves on because the first file is already in the folder: 0001 is taken, so
        // this capture becomes 0002. The one answer set on the fake serves both captures.
        QCOMPARE(run({u"capture"_s}, store, &source).out, dir.path() + u"/회의-0002.png\n"_s);

        // The reverse of the order by name, so the list below can only come out right if it
        // follows the saved order.
        QVERIFY(CaptureLibrary::saveOrder({u"회의-0002.png"_s, u"회의-0001.png"_s}, dir.path()).ok());
        QCOMPARE(run({u"list"_s}, store, nullptr).out, u"회의-0002.png\n회의-0001.png\n"_s);
        // A folder that does not exist prints no names. The exit code and message for that case
        // are checked in failures().
        QCOMPARE(run({u"list"_s, dir.path() + u"/none"_s}, store, nullptr).out, QString());

        const QString pdf = dir.path() + u"/out.pdf"_s;
        const Run exported = run({u"export-pdf"_s, u"--page"_s, u"a4"_s, pdf}, store, nullptr);
        QCOMPARE(exported.code, 0);
        // Two pages, and no image left out as unreadable.
        QCOMPARE(exported.out, u"2쪽, 읽을 수 없어 뺀 이미지 0장\n"_s);
        QVERIFY(test::readFile(pdf).startsWith("%PDF-"));
    }

    // A picture whose name is not UTF-8 (CP949, from an archive made on Korean Windows) cannot be
    // opened by name: `list` and `export-pdf` leave it out and say which, and the export counts it.
    void namesThatAreNotUtf8() {
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(40, 30)));
        QCOMPARE(run({u"capture"_s}, store, &source).code, 0);
        // Put together as bytes because a QString could not carry these through to the file system
        // unchanged. Each escape ends where the next character is no hex digit, so the dot closes
        // the last one.
        const QByteArray cp949 = QFile::encodeName(dir.path()) + "/\xC8\xB8\xC0\xC7.png";
        // A hard link gives the capture just taken a second name. The bytes behind it are a valid
        // PNG, so the name is the only thing that can keep it out.
        QCOMPARE(
            ::link(QFile::encodeName(dir.filePath(u"capture-0001.png"_s)).constData(), cp949.constData()), 0);
        // The name is spelled out byte by byte as \xHH. The notice goes to the error stream, which
        // leaves the output with nothing but names that can be opened.
        const QString told =
            u"이름이 UTF-8이 아니어서 열 수 없는 이미지 1장을 뺐습니다 (이름을 UTF-8로 바꾸면 "
            u"들어갑니다): \\xC8\\xB8\\xC0\\xC7.png\n"_s;
        const Run listed = run({u"list"_s}, store, nullptr);
        QCOMPARE(listed.code, 0);
        QCOMPARE(listed.out, u"capture-0001.png\n"_s);
        QCOMPARE(listed.err, told);
        const Run exported = run({u"export-pdf"_s, dir.filePath(u"out.pdf"_s)}, store, nullptr);
        QCOMPARE(exported.code, 0);
        // One page from the properly named file; the other name is counted as one image left out,
        // although the command still succeeds.
        QCOMPARE(exported.out, u"1쪽, 읽을 수 없어 뺀 이미지 1장\n"_s);
        QCOMPARE(exported.err, told);
    }

    // "search" with the real recogniser: the captures whose text holds the words, in the user's
    // order; read once, then from the cache.
    void searchFindsText() {
#ifndef GLINTFOLD_HAVE_RECOGNIZER
        QSKIP("built without text recognition (Tesseract)");
#else
        if (!TesseractRecognizer::available())
            QSKIP("the Tesseract models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed");
        Setup setup(u"capture"_s);
        auto& [dir, prefs, store, source] = setup;
        // Draws one line of black text on white and saves it straight into the save folder, as if
        // it had been captured. The painter is ended before saving, since until then it is still
        // active on the image. A failed QVERIFY in here leaves only the lambda, not the test.
        const auto page = [&](const QString& name, const QString& text) {
            QImage image(900, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QFont font(u"Noto Sans CJK KR"_s);
            font.setPixelSize(28);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(30, 70, text);
            painter.end();
            QVERIFY(image.save(dir.filePath(name)));
        };
        page(u"capture-0001.png"_s, u"분기별 매출 보고서"_s);
        page(u"capture-0002.png"_s, u"Quarterly revenue table"_s);
        page(u"capture-0003.png"_s, u"다음 분기 매출 목표"_s);
        // The order 3, 1, 2 differs from the order by name, so results sorted by name would fail:
        // the two captures that match must come out as 3, then 1.
        QVERIFY(CaptureLibrary::saveOrder(
                    {u"capture-0003.png"_s, u"capture-0001.png"_s, u"capture-0002.png"_s}, dir.path())
                    .ok());
        QTemporaryDir cache;
        // Counts how often a recogniser is built, which shows from outside whether the cache was
        // used.
        int made = 0;
        CommandLine::Hooks hooks;
        hooks.makeRecognizer = [&made]() -> std::unique_ptr<TextRecognizer> {
            ++made;
            return std::make_unique<TesseractRecognizer>();
        };
        hooks.textCacheFolder = cache.path();

        // The first search has to read all three captures and fills the cache. The word stands in
        // captures 1 and 3 but not in 2.
        const Run found = run({u"search"_s, u"매출"_s}, store, nullptr, hooks);
        QVERIFY2(found.code == 0, qPrintable(found.err + found.out));
        QCOMPARE(found.out, u"capture-0003.png\ncapture-0001.png\n"_s);
        // Capitals in the query find "revenue" in lower case. `--from` names the same folder as
        // the settings do, so the texts already read apply here too.
        QCOMPARE(run({u"search"_s, u"REVENUE"_s, u"--from"_s, dir.path()}, store, nullptr, hooks).out,
                 u"capture-0002.png\n"_s);
        // Taken before the next search, so that the comparison below shows whether that search
        // built another one.
        const int recognisers = made;
        const Run none = run({u"search"_s, u"그래프"_s}, store, nullptr, hooks);
        QCOMPARE(none.code, 1); // as grep: nothing matched
        QCOMPARE(none.out, QString());
        QCOMPARE(made, recognisers); // all three read already: no recogniser needed

        // No models installed: what was read is still found, the rest is said.
        hooks.makeRecognizer = [] { return std::unique_ptr<TextRecognizer>(); };
        // This capture holds the word as well, but it was never read and no recogniser can be had.
        // It must therefore be absent from the results and be the one unread capture that the
        // error stream reports.
        page(u"capture-0004.png"_s, u"새 매출 자료"_s);
        const Run partly = run({u"search"_s, u"매출"_s}, store, nullptr, hooks);
        QCOMPARE(partly.out, u"capture-0003.png\ncapture-0001.png\n"_s);
        QVERIFY2(partly.err.contains(u"글자 인식 데이터가 없어 아직 읽지 않은 캡처 1장"_s),
                 qPrintable(partly.err));

        // No word at all and a word of blanks only are both wrong arguments, which gives 2; a
        // folder that does not exist is a failure, which gives 1.
        QCOMPARE(run({u"search"_s}, store, nullptr, hooks).code, 2);
        QCOMPARE(run({u"search"_s, u"  "_s}, store, nullptr, hooks).code, 2);
        const Run missing =
            run({u"search"_s, u"매출"_s, u"--from"_s, dir.filePath(u"none"_s)}, store, nullptr, hooks);
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.err.startsWith(u"폴더가 없습니다: "_s));
#endif
    }

    // text FILE…: the recognised text of each capture, read once and kept; with several, each under
    // its name as head(1) does; what cannot be read is said, the rest still printed.
    void textOfCaptures() {
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        const QString blue = dir.filePath(u"capture-0001.png"_s), green = dir.filePath(u"capture-0002.png"_s);
        // Two pictures of one solid colour each, so ColourReader yields a different word for each
        // file and a mix-up between them would show.
        for (const auto& [path, colour] :
             {std::pair{blue, QColor(Qt::blue)}, std::pair{green, QColor(Qt::green)}}) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(path));
        }
        QTemporaryDir cache;
        int made = 0;
        CommandLine::Hooks hooks;
        hooks.makeRecognizer = [&made]() -> std::unique_ptr<TextRecognizer> {
            ++made;
            return std::make_unique<ColourReader>();
        };
        // The cache folder is shared by all the runs in this test, and the later steps build on
        // what the earlier ones stored: blue from the first run, green from the second.
        hooks.textCacheFolder = cache.path();

        const Run one = run({u"text"_s, blue}, store, nullptr, hooks);
        QCOMPARE(one.code, 0);
        // A single file prints its text alone, without the name line that two or more files get.
        QCOMPARE(one.out, u"#0000ff\n"_s);
        QCOMPARE(one.err, QString());
        const Run both = run({u"text"_s, blue, green}, store, nullptr, hooks);
        QCOMPARE(both.code, 0);
        // The two sections are parted by an empty line, and none follows the last. The
        // two-argument form of arg() fills both places in one pass, so a percent sign in the first
        // path cannot be taken for a placeholder.
        QCOMPARE(both.out, u"==> %1 <==\n#0000ff\n\n==> %2 <==\n#00ff00\n"_s.arg(blue, green));
        QCOMPARE(made, 2); // blue read once, kept; green read on the second run

        const QString gone = dir.filePath(u"nothing.png"_s);
        // The file that does not exist comes first on purpose: the text of green must still
        // follow, while the exit code turns to 1 for the whole run.
        const Run missing = run({u"text"_s, gone, green}, store, nullptr, hooks);
        QCOMPARE(missing.code, 1);
        QCOMPARE(missing.err, u"파일을 읽을 수 없습니다: %1\n"_s.arg(gone));
        QVERIFY2(missing.out.endsWith(u"#00ff00\n"_s), qPrintable(missing.out));

        // A file that is there but holds no picture gets a message of its own, different from the
        // one for a path that cannot be opened.
        QFile notAnImage(dir.filePath(u"notes.txt"_s));
        QVERIFY(notAnImage.open(QIODevice::WriteOnly));
        notAnImage.write("not a picture");
        notAnImage.close();
        const Run junk = run({u"text"_s, notAnImage.fileName()}, store, nullptr, hooks);
        QCOMPARE(junk.code, 1);
        QCOMPARE(junk.err, u"글자를 읽을 수 없는 파일입니다: %1\n"_s.arg(notAnImage.fileName()));

        hooks.makeRecognizer = [] { return std::unique_ptr<TextRecognizer>(); };
        QCOMPARE(run({u"text"_s, blue}, store, nullptr, hooks).out, u"#0000ff\n"_s); // kept from before
        // Never read before, so unlike blue it needs a recogniser, and the factory now hands out
        // none. The run fails with the reason on the error stream, while blue above still came
        // from the cache.
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::darkRed);
        QVERIFY(red.save(dir.filePath(u"capture-0003.png"_s)));
        const Run noModels = run({u"text"_s, dir.filePath(u"capture-0003.png"_s)}, store, nullptr, hooks);
        QCOMPARE(noModels.code, 1);
        QVERIFY2(noModels.err.startsWith(u"글자 인식 데이터가 없어 글자를 읽을 수 없습니다."_s),
                 qPrintable(noModels.err));

        QCOMPARE(run({u"text"_s}, store, nullptr, hooks).code, 2);
    }

    // export-pdf --searchable: the recognised words become the PDF's text; pages that cannot be read
    // are counted; without models nothing is written and the reason is said.
    void searchableExport_data() {
        // `settingOn` is the stored preference and `switches` can overrule it either way:
        // --searchable turns text on while the setting is off, --plain turns it off while the
        // setting is on. `withRed` adds a page that ColourReader cannot read.
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("settingOn");
        QTest::addColumn<bool>("models");
        QTest::addColumn<bool>("withRed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");   // the PDF's words, in order
        QTest::addColumn<QString>("output"); // the end of what is printed
        QTest::newRow("switch") << QStringList{u"--searchable"_s} << false << true << false << 0
                                << u"#0000ff #00ff00"_s << u"텍스트 없이 넣은 쪽 0쪽\n"_s;
        QTest::newRow("setting") << QStringList{} << true << true << false << 0 << u"#0000ff #00ff00"_s
                                 << u"텍스트 없이 넣은 쪽 0쪽\n"_s;
        QTest::newRow("a page that cannot be read")
            << QStringList{u"--searchable"_s} << false << true << true << 0 << u"#0000ff #00ff00"_s
            << u"텍스트 없이 넣은 쪽 1쪽\n"_s;
        QTest::newRow("setting, --plain")
            << QStringList{u"--plain"_s} << true << true << false << 0 << QString() << u"뺀 이미지 0장\n"_s;
        // Passes although there are no models: a plain export needs no recogniser, so their
        // absence must not stop it.
        QTest::newRow("plain by default")
            << QStringList{} << false << false << false << 0 << QString() << u"뺀 이미지 0장\n"_s;
        // `text` and `output` stay empty because the test returns before it looks at them when a
        // failure is expected.
        QTest::newRow("no models") << QStringList{u"--searchable"_s} << false << false << false << 1
                                   << QString() << QString();
    }

    void searchableExport() {
        QFETCH(QStringList, switches);
        QFETCH(bool, settingOn);
        QFETCH(bool, models);
        QFETCH(bool, withRed);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, output);
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        // Loaded, changed and saved again, so that the save folder written by Setup survives.
        AppSettings s = store.load();
        s.searchablePdf = settingOn;
        QCOMPARE(store.save(s), QString());
        const auto picture = [&](const QString& name, Qt::GlobalColor colour) {
            QImage image(120, 40, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(dir.filePath(name)));
        };
        // The unreadable red picture gets the number between the other two. The words expected
        // from the PDF are the same with or without it: blue, then green.
        picture(u"capture-0001.png"_s, Qt::blue);
        if (withRed)
            picture(u"capture-0002.png"_s, Qt::red);
        picture(u"capture-0003.png"_s, Qt::green);
        QTemporaryDir cache;
        CommandLine::Hooks hooks;
        hooks.makeRecognizer = [models]() -> std::unique_ptr<TextRecognizer> {
            // Null is how a factory says that no models are installed.
            return models ? std::make_unique<ColourReader>() : nullptr;
        };
        hooks.textCacheFolder = cache.path();
        const QString pdf = dir.filePath(u"out.pdf"_s);

        const Run exported =
            run(QStringList{u"export-pdf"_s} + switches + QStringList{pdf}, store, nullptr, hooks);
        QCOMPARE(exported.code, code);
        if (code != 0) {
            QVERIFY2(exported.err.contains(u"검색 가능한 PDF를 만들 수 없습니다"_s),
                     qPrintable(exported.err));
            // Failing must not leave a file behind, not even an empty or unfinished one.
            QVERIFY(!QFileInfo::exists(pdf));
            return;
        }
        QVERIFY2(exported.out.endsWith(output), qPrintable(exported.out));
        // An unreadable picture still gets its page, only without words: three pages with red, two
        // without.
        QCOMPARE(test::pdfPageCount(pdf), withRed ? 3 : 2);
        // simplified() reduces line and page breaks to single spaces, so only the words and their
        // order are compared.
        QCOMPARE(test::pdfText(pdf).simplified(), text);
    }

    void runningInstanceCaptures_data() {
        QTest::addColumn<QString>("answer"); // null: no instance runs
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // An instance answers in one line: "ok " and the path, or "error " and a message. The
        // first word decides the exit code and the stream, and only what follows it is printed.
        QTest::newRow("instance captured") << u"ok /home/u/Pictures/Glintfold/capture-0009.png"_s << 0
                                           << u"/home/u/Pictures/Glintfold/capture-0009.png\n"_s << QString();
        QTest::newRow("instance failed") << u"error 화면 캡처 권한이 필요합니다."_s << 1 << QString()
                                         << u"화면 캡처 권한이 필요합니다.\n"_s;
        // "self" is a marker, not text to be printed. The temporary folder is not known while the
        // rows are made, so the test puts the real path in its place.
        QTest::newRow("no instance: captures itself") << QString() << 0 << u"self"_s << QString();
    }

    void runningInstanceCaptures() {
        QFETCH(QString, answer);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        QStringList asked;
        CommandLine::Hooks hooks;
        hooks.runningInstance = [&](const QString& request) {
            asked.append(request);
            // Null and not merely empty stands for "no instance"; QString() in the row arrives
            // here as null.
            return answer.isNull() ? std::nullopt : std::optional(answer);
        };
        const Run r = run({u"capture"_s}, store, &source, hooks);
        // The instance is asked exactly once, before anything else is tried, and also when none
        // turns out to run.
        QCOMPARE(asked, QStringList{u"capture"_s});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out == u"self"_s ? dir.path() + u"/capture-0001.png\n"_s : out);
        QCOMPARE(r.err, err);
        // targets() is empty as long as the fake was never asked for a picture. With an answer
        // from the instance it must stay so, even when that answer is an error; without one it
        // must not.
        QCOMPARE(source.targets().isEmpty(), !answer.isNull()); // the instance did it, not this process
    }

    void clipboardCapture_data() {
        // The clipboard needs a living process to hold the picture. Either the running instance
        // takes the whole job or a server process is started for it; with neither, the command
        // fails.
        QTest::addColumn<bool>("instance");
        QTest::addColumn<bool>("serverStarts");
        QTest::addColumn<int>("code");
        QTest::newRow("through the running instance") << true << false << 0;
        QTest::newRow("served by a process of its own") << false << true << 0;
        QTest::newRow("no way to keep it") << false << false << 1;
    }

    void clipboardCapture() {
        QFETCH(bool, instance);
        QFETCH(bool, serverStarts);
        QFETCH(int, code);
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        source.answer(test::FakeScreenCapturer::image(test::screenLikeImage(30, 20), 2));
        QStringList asked;
        QByteArray served;
        CommandLine::Hooks hooks;
        hooks.runningInstance = [&](const QString& request) {
            asked.append(request);
            // Just "ok", with no path after it, since a clipboard capture leaves no file to name.
            return instance ? std::optional(u"ok"_s) : std::nullopt;
        };
        // Keeps the PNG bytes for the check below and answers whether a server could be started.
        // The bytes arrive even in the row where it then says no.
        hooks.serveClipboard = [&](const QByteArray& png) {
            served = png;
            return serverStarts;
        };
        const Run r = run({u"capture"_s, u"--clipboard"_s}, store, &source, hooks);
        QCOMPARE(r.code, code);
        // Command and option travel to the instance as one string, joined by a space.
        QCOMPARE(asked, QStringList{u"capture --clipboard"_s});
        // `served` stays empty when the instance did the work, so this also proves that no server
        // was started beside it.
        QCOMPARE(served.startsWith("\x89PNG"), !instance);
        QCOMPARE(test::entriesOf(dir.path()), QStringList()); // never a file
        if (code != 0)
            QCOMPARE(r.err, u"클립보드에 복사하지 못했습니다.\n"_s);
    }

    // Rows with 2 are mistakes in the arguments and mostly lead to the usage text; rows with 1
    // were understood but could not be carried out. Only the beginning of the error text is given,
    // so a longer message may follow it.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err"); // what the error stream starts with
        QTest::newRow("capture fails") << QStringList{u"capture"_s} << 1 << u"화면 캡처 권한이 필요합니다."_s;
        QTest::newRow("nothing to export")
            << QStringList{u"export-pdf"_s, u"/tmp/never.pdf"_s} << 1 << u"PDF로 만들 이미지가 없습니다."_s;
        // The message repeats the value it got before the usage text, so the user sees which word
        // was refused.
        QTest::newRow("unknown page mode")
            << QStringList{u"export-pdf"_s, u"--page"_s, u"letter"_s, u"x.pdf"_s} << 2
            << u"--page에는 fit이나 a4를 씁니다. 받은 값: letter\n사용법"_s;
        QTest::newRow("export without output") << QStringList{u"export-pdf"_s} << 2 << u"사용법"_s;
        QTest::newRow("capture with junk") << QStringList{u"capture"_s, u"now"_s} << 2 << u"사용법"_s;
        QTest::newRow("list with an option") << QStringList{u"list"_s, u"--all"_s} << 2 << u"사용법"_s;
        QTest::newRow("misspelt command") << QStringList{u"captrue"_s} << 2
                                          << u"알 수 없는 명령입니다: captrue\n사용법은 glintfold --help"_s;
        QTest::newRow("unknown option")
            << QStringList{u"--verbose"_s} << 2 << u"알 수 없는 옵션입니다: --verbose\n"_s;
        // The valid switch is passed over and the message names only the unknown one.
        QTest::newRow("unknown beside a switch")
            << QStringList{u"--show-library"_s, u"--nope"_s} << 2 << u"알 수 없는 옵션입니다: --nope\n"_s;
        QTest::newRow("list of a missing folder") << QStringList{u"list"_s, u"/nonexistent/glintfold"_s} << 1
                                                  << u"폴더가 없습니다: /nonexistent/glintfold\n"_s;
        // A file where a folder is expected gets the same message as a folder that does not exist,
        // so the row holds even on a system without this file.
        QTest::newRow("list of a file")
            << QStringList{u"list"_s, u"/etc/hostname"_s} << 1 << u"폴더가 없습니다"_s;
        QTest::newRow("export from a missing folder")
            << QStringList{u"export-pdf"_s, u"--from"_s, u"/nonexistent/glintfold"_s, u"/tmp/never.pdf"_s}
            << 1 << u"폴더가 없습니다: /nonexistent/glintfold\n"_s;
        QTest::newRow("search in a missing folder")
            << QStringList{u"search"_s, u"보관함"_s, u"--from"_s, u"/nonexistent/glintfold"_s} << 1
            << u"폴더가 없습니다: /nonexistent/glintfold\n"_s;
    }

    // A command's own --help is an answer, not a mistake: its synopsis on the output, exit 0; a
    // mistake in its arguments shows the same synopsis on the error stream.
    void commandHelp_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("synopsis");
        // `mistake` holds arguments that the command must refuse, put after its name in the second
        // half of the test.
        QTest::addColumn<QStringList>("mistake");
        QTest::newRow("capture") << u"capture"_s << u"capture --clipboard"_s << QStringList{u"now"_s};
        QTest::newRow("list") << u"list"_s << u"list [폴더]"_s << QStringList{u"--all"_s};
        QTest::newRow("export-pdf") << u"export-pdf"_s << u"export-pdf [--page fit|a4]"_s
                                    << QStringList{u"--page"_s, u"letter"_s, u"x.pdf"_s};
        QTest::newRow("search") << u"search"_s << u"search 낱말…"_s << QStringList{u"--nope"_s};
    }

    void commandHelp() {
        QFETCH(QString, command);
        QFETCH(QString, synopsis);
        QFETCH(QStringList, mistake);
        Setup setup;
        for (const QString& flag : {u"--help"_s, u"-h"_s}) {
            const Run help = run({command, flag}, setup.store, &setup.source);
            QCOMPARE(help.code, 0);
            QCOMPARE(help.err, QString());
            // The heading must open the output, so nothing may be printed before the synopsis.
            QVERIFY2(help.out.startsWith(u"사용법:\n"_s) && help.out.contains(synopsis),
                     qPrintable(help.out));
            QVERIFY2(!help.out.contains(u"--show-library"_s), "only the command's own synopsis");
        }
        // The same synopsis as above, now on the error stream with exit code 2, together with a
        // pointer to the full help. The output stays empty.
        const Run wrong = run(QStringList{command} + mistake, setup.store, &setup.source);
        QCOMPARE(wrong.code, 2);
        QCOMPARE(wrong.out, QString());
        QVERIFY2(wrong.err.contains(synopsis) && wrong.err.contains(u"glintfold --help"_s),
                 qPrintable(wrong.err));
    }

    void helpNamesTheStoredHotkeys() {
        Setup setup;
        AppSettings s = setup.store.load();
        // A hotkey is stored as a key code and a set of modifiers, so the help has to turn both
        // into words: code 25 with control and shift becomes Ctrl+Shift+9, and F5 without
        // modifiers stands alone.
        s.hotkey = Hotkey{/*F5*/ 96, {}};
        s.clipboardHotkey = Hotkey{/*9*/ 25, {HotkeyModifiers::control, HotkeyModifiers::shift}};
        QCOMPARE(setup.store.save(s), QString());
        const Run r = run({u"--help"_s}, setup.store, &setup.source);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(u"(F5 캡처, Ctrl+Shift+9 클립보드로 캡처)"_s), qPrintable(r.out));
        // The full help has to name the tray application's switches as well as the commands. The
        // failure message gives the entry that was not found.
        for (const QString& command :
             {u"capture --clipboard"_s, u"list"_s, u"export-pdf"_s, u"--show-library"_s, u"--show-mini"_s,
              u"--show-settings"_s, u"--request-permission"_s, u"--replace"_s, u"--version"_s, u"--wayland"_s,
              u"--x11"_s})
            QVERIFY2(r.out.contains(command), qPrintable(command));
        QCOMPARE(r.err, QString());
    }

    // Runs the rows of failures_data(). The fake screen refuses with a permission error, which
    // only the plain capture row gets far enough to meet. Whatever goes wrong, nothing may appear
    // on the output.
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        Setup setup;
        auto& [dir, prefs, store, source] = setup;
        source.answer(test::FakeScreenCapturer::error(CaptureError::permissionDenied()));
        const Run r = run(args, store, &source);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
};

// Drawing the test pages needs a GUI application.
QTEST_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
