/*
 * Checks how the settings become JSON, how bad values are repaired and how the record is kept in a
 * preferences backend. Table rows feed SettingsCoding::decode and AppSettings::normalized and
 * state the expected record as a change to the defaults. The round trip joins both: a normalised
 * record must come back equal after encoding and decoding. SettingsStore is then tried on
 * MemoryPreferences, where a test can plant values and count writes, and on SystemPreferences,
 * which writes a real file below XDG_CONFIG_HOME. The full disk test runs only when the
 * environment names a small disk for it.
 */
#include "MemoryPreferences.h"
#include "SettingsStore.h"
#include "SystemPreferences.h"
#include "TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(glintfold::AppSettings)

namespace {

// Builds a record that differs from the defaults only in what the callable sets, so rows need no
// edit when another default changes. The callable has to take the settings by reference, or its
// changes would be lost with the copy.
AppSettings with(auto change) {
    AppSettings s;
    change(s);
    return s;
}

// Stops the whole run on failure, because QVERIFY contains a plain return and cannot be used in a
// function that returns a value.
AppSettings decoded(const char* json) {
    const auto r = SettingsCoding::decode(QByteArray(json));
    if (!r.ok())
        qFatal("not decodable: %s", json);
    return r.value();
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A bad value costs only its own key: an expected AppSettings{} means that the value was
    // dropped and the default or the absence of the field took its place, while the decoding as a
    // whole succeeded.
    void decodeKeyByKey_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<AppSettings>("expected");
        QTest::newRow("empty object") << QByteArray("{}") << AppSettings{};
        QTest::newRow("mode wrong case") << QByteArray(R"({"mode":"Region"})") << AppSettings{};
        QTest::newRow("mode region") << QByteArray(R"({"mode":"region"})")
                                     << with([](AppSettings& s) { s.mode = CaptureMode::region; });
        QTest::newRow("imageFormat jpg is bad") << QByteArray(R"({"imageFormat":"jpg"})") << AppSettings{};
        QTest::newRow("imageFormat jpeg") << QByteArray(R"({"imageFormat":"jpeg"})")
                                          << with([](AppSettings& s) { s.imageFormat = ImageFormat::jpeg; });
        // An incomplete hotkey is dropped whole: the key code 99 is not combined with default
        // modifiers.
        QTest::newRow("hotkey without modifiers, other keys fine")
            << QByteArray(R"({"hotkey":{"keyCode":99},"playSound":true})")
            << with([](AppSettings& s) { s.playSound = true; });
        QTest::newRow("region without rect, other keys fine")
            << QByteArray(R"({"region":{"displayID":2},"pdfPageMode":"a4"})")
            << with([](AppSettings& s) { s.pdfPageMode = PDFPageMode::a4; });
        // Types are not converted: 1 does not count as true, just as the string "no" further down
        // does not count as false.
        QTest::newRow("playSound as number") << QByteArray(R"({"playSound":1})") << AppSettings{};
        QTest::newRow("searchable PDF, text recognition off")
            << QByteArray(R"({"searchablePdf":true,"textRecognition":false})") << with([](AppSettings& s) {
                   s.searchablePdf = true;
                   s.textRecognition = false;
               });
        QTest::newRow("text recognition as string")
            << QByteArray(R"({"textRecognition":"no"})") << AppSettings{};
        QTest::newRow("null counts as missing")
            << QByteArray(R"({"subfolder":null,"hotkey":null})") << AppSettings{};
        QTest::newRow("empty prefix") << QByteArray(R"({"filenamePrefix":""})") << AppSettings{};
        QTest::newRow("prefix is repaired") << QByteArray(R"({"filenamePrefix":"../shot"})")
                                            << with([](AppSettings& s) { s.filenamePrefix = u"shot"_s; });
        // Removing the leading dots uncovers a space, and removing that uncovers more dots. One
        // pass for each kind would stop too early; the stripping has to go on until "b" is in
        // front.
        QTest::newRow("prefix of dots behind a space")
            << QByteArray(R"({"filenamePrefix":".. ..b"})")
            << with([](AppSettings& s) { s.filenamePrefix = u"b"_s; });
        QTest::newRow("prefix with a lone high surrogate")
            << QByteArray(R"({"filenamePrefix":"a\ud800b"})")
            << with([](AppSettings& s) { s.filenamePrefix = u"ab"_s; });
        QTest::newRow("prefix with a lone low surrogate")
            << QByteArray(R"({"filenamePrefix":"\udc00x"})")
            << with([](AppSettings& s) { s.filenamePrefix = u"x"_s; });
        QTest::newRow("prefix with a whole pair kept")
            << QByteArray(R"({"filenamePrefix":"\ud83d\ude00"})")
            << with([](AppSettings& s) { s.filenamePrefix = QString::fromUtf8("\xf0\x9f\x98\x80"); });
        QTest::newRow("subfolder with a lone surrogate")
            << QByteArray(R"({"subfolder":"\ud800"})") << AppSettings{};
        // The unknown key is ignored and the number for mode falls back, without harm to the other
        // two. \/ is JSON's optional escape for a plain slash.
        QTest::newRow("extra key and a bad value")
            << QByteArray(R"({"future":1,"playSound":true,"mode":5,"saveDirectoryPath":"\/data\/caps"})")
            << with([](AppSettings& s) {
                   s.playSound = true;
                   s.saveDirectoryPath = u"/data/caps"_s;
               });
        QTest::newRow("region decoded")
            << QByteArray(R"({"region":{"displayID":2,"rect":[[100,50],[640,480]]},"mode":"region"})")
            << with([](AppSettings& s) {
                   s.mode = CaptureMode::region;
                   s.region = CaptureRegion{2, QRectF(100, 50, 640, 480)};
               });
        // This is 2 to the power of 32, one more than an unsigned 32-bit number holds. Cut to 32
        // bits it would turn into display 0, so the region is dropped instead.
        QTest::newRow("displayID beyond 32 bits")
            << QByteArray(R"({"region":{"displayID":4294967296,"rect":[[0,0],[50,50]]}})") << AppSettings{};
        QTest::newRow("displayID fraction")
            << QByteArray(R"({"region":{"displayID":1.5,"rect":[[0,0],[50,50]]}})") << AppSettings{};
        QTest::newRow("rect with a string")
            << QByteArray(R"({"region":{"displayID":1,"rect":[[0,"0"],[50,50]]}})") << AppSettings{};
        QTest::newRow("keyCode out of range")
            << QByteArray(R"({"hotkey":{"keyCode":65536,"modifiers":0}})") << AppSettings{};
        QTest::newRow("command shift F2 for clipboard")
            << QByteArray(R"({"clipboardHotkey":{"keyCode":120,"modifiers":9}})") << with([](AppSettings& s) {
                   s.clipboardHotkey = {120, HotkeyModifiers(9)};
               });
        // The \n is a JSON escape and arrives as a real line break. It goes together with the
        // leading space, and the slash becomes a hyphen so that the name stays a single folder.
        QTest::newRow("subfolder sanitised") << QByteArray(R"({"subfolder":" a/b\n"})")
                                             << with([](AppSettings& s) { s.subfolder = u"a-b"_s; });
        QTest::newRow("subfolder unusable") << QByteArray(R"({"subfolder":"..."})") << AppSettings{};
        QTest::newRow("display choice") << QByteArray(R"({"fullScreenDisplay":"ABC"})")
                                        << with([](AppSettings& s) { s.fullScreenDisplay = u"ABC"_s; });
        QTest::newRow("saveDirectoryPath of another type")
            << QByteArray(R"({"saveDirectoryPath":[]})") << AppSettings{};
    }

    void decodeKeyByKey() {
        QFETCH(QByteArray, json);
        QFETCH(AppSettings, expected);
        const auto r = SettingsCoding::decode(json);
        QVERIFY(r.ok());
        QCOMPARE(r.value(), expected);
    }

    // The first two rows are valid JSON but not an object. Here decode reports failure instead of
    // giving defaults, so a caller can tell an unreadable record from one with bad values.
    void decodeFailures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray("\"x\"");
        QTest::newRow("not JSON") << QByteArray("settings");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray(R"({"mode":"region")");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"filenamePrefix\":\"\xff\xfe\"}");
    }

    void decodeFailures() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!SettingsCoding::decode(bytes).ok());
    }

    void normalized_data() {
        QTest::addColumn<AppSettings>("input");
        QTest::addColumn<AppSettings>("expected");
        QTest::newRow("three spaces for a folder")
            << with([](AppSettings& s) { s.saveDirectoryPath = u"   "_s; }) << AppSettings{};
        // Blank space matters only in deciding whether a path is empty. A path with anything else
        // in it is kept to the letter, since spaces may belong to a folder's name.
        QTest::newRow("surrounding spaces kept")
            << with([](AppSettings& s) { s.saveDirectoryPath = u" /x "_s; })
            << with([](AppSettings& s) { s.saveDirectoryPath = u" /x "_s; });
        // Ten is the smallest width that is kept, as the next row shows. Only the region goes; the
        // mode stays at region although there is none any more.
        QTest::newRow("region 9.5 wide dropped") << with([](AppSettings& s) {
            s.mode = CaptureMode::region;
            s.region = CaptureRegion{1, QRectF(0, 0, 9.5, 100)};
        }) << with([](AppSettings& s) { s.mode = CaptureMode::region; });
        QTest::newRow("region 10 by 10 kept") << with([](AppSettings& s) {
            s.region = CaptureRegion{1, QRectF(5, 5, 10, 10)};
        }) << with([](AppSettings& s) {
            s.region = CaptureRegion{1, QRectF(5, 5, 10, 10)};
        });
        // The size is fine here and only x is NaN, so a test of width and height alone would let
        // it through.
        QTest::newRow("region with NaN dropped") << with([](AppSettings& s) {
            s.region = CaptureRegion{1, QRectF(qQNaN(), 5, 10, 10)};
        }) << AppSettings{};
        // The clipboard key gives way, never the capture key. Its own default F2 is just the key
        // that is taken, so it falls back once more, to the default capture key F1.
        QTest::newRow("both F2: clipboard becomes F1")
            << with([](AppSettings& s) { s.hotkey = Hotkey::clipboardDefault(); })
            << with([](AppSettings& s) {
                   s.hotkey = Hotkey::clipboardDefault();
                   s.clipboardHotkey = Hotkey::defaultHotkey();
               });
        QTest::newRow("both command F5: clipboard becomes F2") << with([](AppSettings& s) {
            s.hotkey = s.clipboardHotkey = Hotkey{96, HotkeyModifiers{HotkeyModifiers::super}};
        }) << with([](AppSettings& s) {
            s.hotkey = Hotkey{96, HotkeyModifiers{HotkeyModifiers::super}};
        });
        // The order of repair shows here: the capture key is invalid and becomes F1 first, and
        // only then does the clipboard's F1 clash and become F2. Compared before that repair, both
        // would end up as F1.
        QTest::newRow("invalid capture hotkey with clipboard F1") << with([](AppSettings& s) {
            s.hotkey = Hotkey{0, {}};
            s.clipboardHotkey = Hotkey::defaultHotkey();
        }) << AppSettings{};
        QTest::newRow("invalid clipboard hotkey") << with([](AppSettings& s) {
            s.clipboardHotkey = Hotkey{10, HotkeyModifiers(1)};
        }) << AppSettings{};
        QTest::newRow("prefix of dots and slash")
            << with([](AppSettings& s) { s.filenamePrefix = u"../shot"_s; })
            << with([](AppSettings& s) { s.filenamePrefix = u"shot"_s; });
        QTest::newRow("subfolder of dots becomes absent")
            << with([](AppSettings& s) { s.subfolder = u".."_s; }) << AppSettings{};
    }

    void normalized() {
        QFETCH(AppSettings, input);
        QFETCH(AppSettings, expected);
        const AppSettings n = input.normalized();
        QCOMPARE(n, expected);
        QCOMPARE(n.normalized(), n); // a repaired record needs no further repair
    }

    void encodedForm() {
        const QJsonObject o = QJsonDocument::fromJson(SettingsCoding::encode(AppSettings{})).object();
        // Fifteen fields less the three absent ones. A new field that is always written changes
        // this number.
        QCOMPARE(o.size(), 12); // no subfolder, region or display choice: no key, never null
        QVERIFY(!o.contains(u"subfolder"_s) && !o.contains(u"region"_s) &&
                !o.contains(u"fullScreenDisplay"_s));
        QCOMPARE(o.value(u"mode"_s).toString(), u"fullScreen"_s);

        AppSettings full;
        full.subfolder = u"회의"_s;
        full.region = CaptureRegion{2, QRectF(100, 50, 640, 480)};
        full.fullScreenDisplay = u"UUID"_s;
        full.clipboardHotkey = Hotkey{120, HotkeyModifiers(9)};
        const QByteArray bytes = SettingsCoding::encode(full);
        // This holds only as long as no value in the record contains a space itself.
        QVERIFY(!bytes.contains(' ') && !bytes.contains('\n')); // compact
        QVERIFY(bytes.contains(u"회의"_s.toUtf8()));
        QVERIFY(bytes.contains(R"("rect":[[100,50],[640,480]])"));
        QVERIFY(bytes.contains(R"({"keyCode":120,"modifiers":9})"));
    }

    void roundTrip_data() {
        QTest::addColumn<AppSettings>("settings");
        QTest::newRow("defaults") << AppSettings{};
        QTest::newRow("everything set") << with([](AppSettings& s) {
            s.saveDirectoryPath = u"/home/u/캡처 \"보관\""_s;
            s.subfolder = u"2부"_s;
            s.mode = CaptureMode::region;
            // The largest 32-bit display number, and coordinates that are exact in binary, so that
            // they can be compared without a tolerance.
            s.region = CaptureRegion{4294967295u, QRectF(0.5, -20.25, 1000.125, 33)};
            s.fullScreenDisplay = u"3A1B-…"_s;
            s.hotkey = Hotkey{0, HotkeyModifiers{HotkeyModifiers::alt, HotkeyModifiers::control}};
            s.clipboardHotkey = Hotkey{109, HotkeyModifiers(8)};
            s.showPreviewAfterCapture = s.copyToClipboardOnCapture = s.playSound = true;
            s.imageFormat = ImageFormat::jpeg;
            s.filenamePrefix = u"회의"_s;
            s.pdfPageMode = PDFPageMode::a4;
            s.searchablePdf = true;
            s.textRecognition = false;
        });
    }

    void roundTrip() {
        QFETCH(AppSettings, settings);
        // Decoding repairs what it reads, so only a record that is already normalised can be
        // expected back unchanged.
        const AppSettings n = settings.normalized();
        QCOMPARE(decoded(SettingsCoding::encode(n).constData()), n);
    }

    void hotkeyRoundTripKeepsInvalidValues() {
        // Decoding does not test validity; only normalisation does.
        AppSettings s;
        s.hotkey = Hotkey{4000, HotkeyModifiers(-7)};
        const QJsonObject o = QJsonDocument::fromJson(SettingsCoding::encode(s)).object();
        // The encoder writes both numbers as they are, out of range or not. It is the reading side
        // that puts the default hotkey in their place.
        QCOMPARE(o.value(u"hotkey"_s).toObject().value(u"keyCode"_s).toInt(), 4000);
        QCOMPARE(o.value(u"hotkey"_s).toObject().value(u"modifiers"_s).toInt(), -7);
        QCOMPARE(decoded(SettingsCoding::encode(s).constData()).hotkey, Hotkey::defaultHotkey());
    }

    void loadAndSave() {
        test::MemoryPreferences prefs;
        SettingsStore store(prefs);
        QCOMPARE(store.load(), AppSettings{});
        // Loading from an empty backend gives the defaults without storing them.
        QCOMPARE(prefs.writes, 0);

        // The text would decode to playSound = true, so getting the defaults back proves that load
        // refused the value for its type.
        prefs.setValue(SettingsStore::key, u"{\"playSound\":true}"_s); // a string, not raw bytes
        QCOMPARE(store.load(), AppSettings{});

        prefs.setValue(SettingsStore::key, QByteArray("not json"));
        QCOMPARE(store.load(), AppSettings{});
        QCOMPARE(prefs.value(SettingsStore::key).toByteArray(), QByteArray("not json")); // left alone

        AppSettings mine;
        mine.filenamePrefix = u"../shot"_s;
        mine.playSound = true;
        // save returns the reason for a failure, and an empty string on success.
        QCOMPARE(store.save(mine), QString());
        QCOMPARE(mine.filenamePrefix, u"../shot"_s); // the caller's copy is unchanged
        QVERIFY(prefs.value(SettingsStore::key).toByteArray().contains("\"filenamePrefix\":\"shot\""));
        QCOMPARE(store.load(), mine.normalized());
    }

    void systemPreferencesKeepRawBytes() {
        QTemporaryDir config;
        // Has to come before the first SystemPreferences, so that the test writes to its own
        // folder and not to the user's settings. The check for the file at the end confirms it.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        AppSettings mine;
        mine.subfolder = u"회의"_s;
        {
            SystemPreferences prefs;
            QCOMPARE(SettingsStore(prefs).save(mine), QString());
        }
        SystemPreferences prefs;
        // load takes nothing but a byte array, so a backend that gave the value back as a string
        // would lose all settings without an error.
        QCOMPARE(prefs.value(SettingsStore::key).typeId(), int(QMetaType::QByteArray));
        QCOMPARE(SettingsStore(prefs).load(), mine.normalized());
        QVERIFY(QFile::exists(config.path() + u"/Glintfold/Glintfold.conf"_s));
    }

    // On a full disk the write is refused with the cause, and the file keeps what it had. Needs a
    // small disk of its own: tests/support/with-full-disk.sh makes one and names it.
    void systemPreferencesOnAFullDisk() {
        const QString disk = qEnvironmentVariable("GLINTFOLD_TEST_SMALL_DISK");
        if (disk.isEmpty())
            QSKIP("runs on the small disk that with-full-disk.sh mounts");
        qputenv("XDG_CONFIG_HOME", (disk + u"/config"_s).toUtf8());
        AppSettings stored;
        {
            // The first save happens while there is still room, so that there is a good file for
            // the failed write to damage.
            SystemPreferences prefs;
            QCOMPARE(SettingsStore(prefs).save(stored), QString());
        }
        const QString file = disk + u"/config/Glintfold/Glintfold.conf"_s;
        const QByteArray before = test::readFile(file);
        QVERIFY(before.contains("settings.v1"));
        QFile filler(disk + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // write alone may only fill QFile's buffer; flush sends the block to the disk, where the
        // lack of space shows. The loop ends at the first block that does not go through.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        AppSettings changed = stored;
        changed.playSound = !stored.playSound;
        // Each of the 2000 characters takes three bytes in UTF-8, 6000 in all and so more than one
        // filler block of 4096.
        changed.filenamePrefix = QString(2000, u'가'); // more than the bytes left
        {
            // The scope ends before the file is read again, so a write made while prefs is
            // destroyed would be noticed as well.
            SystemPreferences prefs;
            const QString why = SettingsStore(prefs).save(changed);
            QVERIFY2(why.contains(u"디스크에 남은 공간이 없습니다"_s), qPrintable(why));
        }
        // (QSettings keeps the unwritten value in a cache shared by the process: the file tells.)
        QCOMPARE(test::readFile(file), before);
        // Gives the disk its space back for whatever runs on it next.
        QVERIFY(QFile::remove(disk + u"/filler"_s));
    }
};

// Nothing here needs a GUI, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"
