/*
 * Checks the settings value: its defaults, equality, change flags, raw strings, hotkey modifiers
 * and folder paths. Qt Test runs a slot once for each row that the slot of the same name ending in
 * _data filled in, so a new case is usually just a new row. The rows for changes and equality
 * start from default-constructed settings and alter them through a small lambda, which makes the
 * default the baseline of both tables. Little is shared between slots; the last one, though,
 * changes the environment of the process for a while, and so reads and writes it in a fixed order.
 */
#include "AppSettings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

// Lets whole settings values sit in a test table's column and be fetched again by type. The macro
// must stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(glintfold::AppSettings)

class TestAppSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A change names exactly the fields it touched; equal settings name none.
    void changedFields_data() {
        QTest::addColumn<AppSettings>("after");
        QTest::addColumn<int>("fields");
        using F = SettingsField;
        // Builds a row's value from the defaults plus one edit, so what the row expects depends on
        // that edit alone.
        const auto with = [](auto change) {
            AppSettings s;
            change(s);
            return s;
        };
        QTest::newRow("nothing") << AppSettings() << 0;
        QTest::newRow("save folder") << with([](AppSettings& s) { s.saveDirectoryPath = u"/x"_s; })
                                     << int(F::saveDirectory);
        QTest::newRow("subfolder") << with([](AppSettings& s) { s.subfolder = u"a"_s; }) << int(F::subfolder);
        QTest::newRow("mode") << with([](AppSettings& s) { s.mode = CaptureMode::region; }) << int(F::mode);
        QTest::newRow("region") << with([](AppSettings& s) {
            s.region = CaptureRegion{1, {0, 0, 5, 5}};
        }) << int(F::region);
        QTest::newRow("display") << with([](AppSettings& s) { s.fullScreenDisplay = u"DP-1"_s; })
                                 << int(F::fullScreenDisplay);
        // Key code 98 differs from both default keys, 122 for capture and 120 for the clipboard,
        // so the same value counts as a change in this row and in the clipboard one.
        QTest::newRow("hotkey") << with([](AppSettings& s) { s.hotkey = Hotkey{98, {}}; }) << int(F::hotkey);
        QTest::newRow("clipboard hotkey") << with([](AppSettings& s) {
            s.clipboardHotkey = Hotkey{98, {}};
        }) << int(F::clipboardHotkey);
        QTest::newRow("preview") << with([](AppSettings& s) { s.showPreviewAfterCapture = true; })
                                 << int(F::showPreviewAfterCapture);
        QTest::newRow("copy") << with([](AppSettings& s) { s.copyToClipboardOnCapture = true; })
                              << int(F::copyToClipboardOnCapture);
        QTest::newRow("sound") << with([](AppSettings& s) { s.playSound = true; }) << int(F::playSound);
        QTest::newRow("format") << with([](AppSettings& s) { s.imageFormat = ImageFormat::jpeg; })
                                << int(F::imageFormat);
        QTest::newRow("prefix") << with([](AppSettings& s) { s.filenamePrefix = u"page"_s; })
                                << int(F::filenamePrefix);
        QTest::newRow("page mode") << with([](AppSettings& s) { s.pdfPageMode = PDFPageMode::a4; })
                                   << int(F::pdfPageMode);
        QTest::newRow("searchable") << with([](AppSettings& s) { s.searchablePdf = true; })
                                    << int(F::searchablePdf);
        // Recognition is on by default, so here the change is switching it off; setting true would
        // change nothing and give 0.
        QTest::newRow("text") << with([](AppSettings& s) { s.textRecognition = false; })
                              << int(F::textRecognition);
        // Both bits have to come back joined with OR: the comparison must go on after the first
        // difference it finds.
        QTest::newRow("two at once") << with([](AppSettings& s) {
            s.playSound = true;
            s.mode = CaptureMode::region;
        }) << int(F::playSound | F::mode);
    }

    void changedFields() {
        QFETCH(AppSettings, after);
        QFETCH(int, fields);
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function.
        QCOMPARE(glintfold::changedFields(AppSettings(), after).toInt(), fields);
        // Swapping the two sides must give the same flags: the result says which fields differ,
        // not in which direction.
        QCOMPARE(glintfold::changedFields(after, AppSettings()).toInt(), fields);
        // Ties the flags to operator==: no flags exactly when the values are equal. A field known
        // to one of them but not to the other fails in its row.
        QCOMPARE(fields == 0, after == AppSettings());
    }

    void defaults() {
        const AppSettings s;
        // Compared with the function's own answer and not with a literal, since the path depends
        // on the machine's home and pictures folders.
        QCOMPARE(s.saveDirectoryPath, AppSettings::defaultSaveDirectoryPath());
        // These are tests for presence, not for emptiness: an optional that held an empty string
        // would fail here.
        QVERIFY(!s.subfolder && !s.region && !s.fullScreenDisplay);
        QCOMPARE(s.mode, CaptureMode::fullScreen);
        // The inner parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(s.hotkey, (Hotkey{122, {}}));
        QCOMPARE(s.clipboardHotkey, (Hotkey{120, {}}));
        QVERIFY(!s.showPreviewAfterCapture && !s.copyToClipboardOnCapture && !s.playSound);
        QCOMPARE(s.imageFormat, ImageFormat::png);
        QCOMPARE(s.filenamePrefix, u"capture"_s);
        QCOMPARE(s.pdfPageMode, PDFPageMode::fitImage);
    }

    // One column for each enum. A row fills at most one of them, and a row with -1 throughout is a
    // string that none may accept.
    void rawValues_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("mode");   // -1: no case
        QTest::addColumn<int>("format"); // -1: no case
        QTest::addColumn<int>("page");   // -1: no case
        QTest::newRow("fullScreen") << u"fullScreen"_s << int(CaptureMode::fullScreen) << -1 << -1;
        QTest::newRow("region") << u"region"_s << int(CaptureMode::region) << -1 << -1;
        QTest::newRow("Region, wrong case") << u"Region"_s << -1 << -1 << -1;
        QTest::newRow("png") << u"png"_s << -1 << int(ImageFormat::png) << -1;
        QTest::newRow("jpeg") << u"jpeg"_s << -1 << int(ImageFormat::jpeg) << -1;
        // "jpg" is the file extension of the jpeg case, not its raw value, so reading it back as a
        // format must fail.
        QTest::newRow("jpg is no raw value") << u"jpg"_s << -1 << -1 << -1;
        QTest::newRow("fitImage") << u"fitImage"_s << -1 << -1 << int(PDFPageMode::fitImage);
        QTest::newRow("a4") << u"a4"_s << -1 << -1 << int(PDFPageMode::a4);
        QTest::newRow("A4, wrong case") << u"A4"_s << -1 << -1 << -1;
        QTest::newRow("empty") << QString() << -1 << -1 << -1;
    }

    void rawValues() {
        QFETCH(QString, raw);
        QFETCH(int, mode);
        QFETCH(int, format);
        QFETCH(int, page);
        // Flattens an optional case to the table's form: the enumerator's number, or -1 when the
        // string matched nothing.
        const auto asInt = [](auto v) { return v ? int(*v) : -1; };
        // Every string is put to all three enums, so "region" must be a capture mode and also be
        // refused as an image format and as a page mode.
        QCOMPARE(asInt(fromRawValue<CaptureMode>(raw)), mode);
        QCOMPARE(asInt(fromRawValue<ImageFormat>(raw)), format);
        QCOMPARE(asInt(fromRawValue<PDFPageMode>(raw)), page);
        // Every case goes back to the raw value it came from.
        if (mode >= 0)
            QCOMPARE(rawValue(CaptureMode(mode)), raw);
        if (format >= 0)
            QCOMPARE(rawValue(ImageFormat(format)), raw);
        if (page >= 0)
            QCOMPARE(rawValue(PDFPageMode(page)), raw);
    }

    void allCasesAndExtensions() {
        // List equality covers order as well as content, so moving a case fails here too.
        QCOMPARE(allCases<CaptureMode>(), (QList{CaptureMode::fullScreen, CaptureMode::region}));
        QCOMPARE(allCases<ImageFormat>(), (QList{ImageFormat::png, ImageFormat::jpeg}));
        QCOMPARE(allCases<PDFPageMode>(), (QList{PDFPageMode::fitImage, PDFPageMode::a4}));
        QCOMPARE(fileExtension(ImageFormat::png), u"png"_s);
        QCOMPARE(fileExtension(ImageFormat::jpeg), u"jpg"_s);
    }

    void captureDirectoryPath_data() {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("subfolder"); // null: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("no subfolder") << u"/x/y"_s << QString() << u"/x/y"_s;
        // Without a subfolder the save path comes back exactly as stored; only joining a subfolder
        // takes care of the slash.
        QTest::newRow("no subfolder keeps a trailing slash") << u"/x/y/"_s << QString() << u"/x/y/"_s;
        QTest::newRow("subfolder") << u"/x/y"_s << u"Meeting"_s << u"/x/y/Meeting"_s;
        QTest::newRow("trailing slash does not double") << u"/x/y/"_s << u"A"_s << u"/x/y/A"_s;
        // The root is itself a slash, so joining must give "/A" and not "//A".
        QTest::newRow("root save folder") << u"/"_s << u"A"_s << u"/A"_s;
        QTest::newRow("Korean subfolder") << u"/x"_s << u"회의 자료"_s << u"/x/회의 자료"_s;
    }

    void captureDirectoryPath() {
        QFETCH(QString, save);
        QFETCH(QString, subfolder);
        QFETCH(QString, expected);
        AppSettings s;
        s.saveDirectoryPath = save;
        // A null column leaves the optional unset. Assigning it anyway would make a subfolder that
        // is present but null, which is another state.
        if (!subfolder.isNull())
            s.subfolder = subfolder;
        QCOMPARE(s.captureDirectoryPath(), expected);
    }

    void equality_data() {
        QTest::addColumn<AppSettings>("changed");
        const auto with = [](auto change) {
            AppSettings s;
            change(s);
            return s;
        };
        // The key code stays at 120 and only the modifiers differ, so equality has to look inside
        // the hotkey.
        QTest::newRow("clipboard modifiers") << with(
            [](AppSettings& s) { s.clipboardHotkey.modifiers = HotkeyModifiers{HotkeyModifiers::shift}; });
        QTest::newRow("capture key") << with([](AppSettings& s) { s.hotkey.keyCode = 99; });
        // A null string that is present still differs from an absent subfolder.
        QTest::newRow("subfolder present") << with([](AppSettings& s) { s.subfolder = QString(); });
        QTest::newRow("region") << with([](AppSettings& s) {
            s.region = CaptureRegion{1, QRectF(0, 0, 10, 10)};
        });
        QTest::newRow("display") << with([](AppSettings& s) { s.fullScreenDisplay = u"A"_s; });
        QTest::newRow("sound") << with([](AppSettings& s) { s.playSound = true; });
        QTest::newRow("prefix") << with([](AppSettings& s) { s.filenamePrefix = u"shot"_s; });
        QTest::newRow("page mode") << with([](AppSettings& s) { s.pdfPageMode = PDFPageMode::a4; });
        QTest::newRow("searchable PDF") << with([](AppSettings& s) { s.searchablePdf = true; });
        QTest::newRow("text recognition") << with([](AppSettings& s) { s.textRecognition = false; });
    }

    void equality() {
        QFETCH(AppSettings, changed);
        // Written with == and a negation, so that the operator under test is the one that has to
        // tell the two apart.
        QVERIFY(!(changed == AppSettings{}));
        AppSettings copy = changed;
        QVERIFY(copy == changed);
    }

    void regionEqualityIsExact() {
        const CaptureRegion a{2, QRectF(100, 50, 640, 480)};
        CaptureRegion b = a;
        QVERIFY(a == b);
        // The width grows by 1e-10. QRectF's own == is fuzzy and would call the two equal, as
        // 1e-10 times 1e12 is 100, which is below 640. A region must therefore compare its
        // coordinates exactly.
        b.rect.setWidth(640.0000000001);
        QVERIFY(!(a == b));
        // Starts again from the original, so that only the display differs in the last check.
        b = a;
        b.displayID = 3;
        QVERIFY(!(a == b));
    }

    void modifiers() {
        // 9 is super (1) plus shift (8).
        const HotkeyModifiers nine(9);
        QVERIFY(nine.contains(HotkeyModifiers::super));
        QVERIFY(nine.contains(HotkeyModifiers::shift));
        QVERIFY(!nine.contains(HotkeyModifiers::alt));
        QVERIFY(!nine.contains(HotkeyModifiers::control));
        QCOMPARE(nine, (HotkeyModifiers{HotkeyModifiers::super, HotkeyModifiers::shift}));
        HotkeyModifiers m = nine;
        m.remove(HotkeyModifiers::super);
        m.insert(HotkeyModifiers::alt);
        // Taking super (1) out of 9 leaves 8, and adding alt (2) gives 10. The values 9 and 10
        // then share only shift, 8, and together make 11.
        QCOMPARE(m.rawValue(), qint64(10));
        QCOMPARE((nine & m).rawValue(), qint64(8));
        QCOMPARE((nine | m).rawValue(), qint64(11));
        QCOMPARE(HotkeyModifiers(-1).rawValue(), qint64(-1)); // kept unchanged, whatever it is
    }

    void defaultSaveDirectoryPath_data() {
        QTest::addColumn<QString>("pictures"); // null: the platform knows none
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pictures folder")
            << u"/home/u/Bilder"_s << u"/home/u"_s << u"/home/u/Bilder/Glintfold"_s;
        QTest::newRow("no pictures folder") << QString() << u"/home/u"_s << u"/home/u/Pictures/Glintfold"_s;
        // The home path ends in a slash here, which must not be doubled when "Pictures" is
        // appended.
        QTest::newRow("empty pictures folder") << u""_s << u"/home/u/"_s << u"/home/u/Pictures/Glintfold"_s;
        QTest::newRow("pictures with trailing slash") << u"/p/"_s << u"/h"_s << u"/p/Glintfold"_s;
    }

    void defaultSaveDirectoryPath() {
        QFETCH(QString, pictures);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // Turns the table's null into a missing value. This overload gets both folders as
        // arguments, so the rows do not depend on the machine.
        const auto p = pictures.isNull() ? std::nullopt : std::optional(pictures);
        QCOMPARE(AppSettings::defaultSaveDirectoryPath(p, home), expected);
    }

    void defaultSaveDirectoryPathFollowsXdgUserDirs() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Both variables are read before they are overwritten, as their old values are written
        // back further down.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toUtf8());
        QDir(home.path()).mkpath(u".config"_s);
        QFile dirs(home.path() + u"/.config/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // $HOME stays unexpanded in the file; the lookup resolves it against the temporary home
        // set above.
        dirs.write("XDG_PICTURES_DIR=\"$HOME/사진\"\n");
        // Closing flushes the line to disk. Without it the lookup could read an empty file.
        dirs.close();
        const QString withXdg = AppSettings::defaultSaveDirectoryPath();
        // With the file gone, the same call has to fall back to "Pictures" under home, so the
        // answer may not be remembered from the first call.
        dirs.remove();
        const QString withoutXdg = AppSettings::defaultSaveDirectoryPath();
        // Written back before the comparisons, because a failing QCOMPARE returns at once and
        // would leave the temporary home in force.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(withXdg, home.path() + u"/사진/Glintfold"_s);
        QCOMPARE(withoutXdg, home.path() + u"/Pictures/Glintfold"_s);
        QVERIFY(!QFileInfo::exists(withoutXdg)); // creates nothing
    }
};

// Runs on a core application, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_AppSettings.moc"
