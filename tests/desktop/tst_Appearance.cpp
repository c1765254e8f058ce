#include "Appearance.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

const QString appearanceNamespace = u"org.freedesktop.appearance"_s;

// org.freedesktop.portal.Settings as xdg-desktop-portal offers it: Read answers a variant holding
// the value's variant; SettingChanged tells of a change.
class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QVariant colorScheme; // none: the key is not there

    // Leaves colorScheme as it was, so the new value travels in the signal alone and reading the
    // setting again would give the old one.
    void change(const QString& nameSpace, const QString& key, const QVariant& value) {
        Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        if (nameSpace != appearanceNamespace || key != u"color-scheme"_s || !colorScheme.isValid()) {
            // Once the error is sent, QtDBus sends no ordinary reply, so the empty value returned
            // below goes nowhere.
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
            return {};
        }
        // Wrapped twice: a stored 1u goes out as a variant holding a variant holding 1.
        // SettingChanged wraps its value only once, so a reader has to cope with both.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

Q_SIGNALS:
    // QtDBus exports a member under its C++ name, hence the capital letter here and in Read.
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

// Lightness runs from 0 to 1. Both ends are checked, so a dark window with text left dark does not
// pass.
bool looksDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.3 &&
           palette.color(QPalette::WindowText).lightnessF() > 0.7;
}

} // namespace

class TestAppearance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"portal"_s);
        QVERIFY(m_service.isConnected());
    }

    // Also runs after rows that never called serve(); unregistering what is not there only returns
    // false.
    void cleanup() {
        m_service.unregisterService(Appearance::portalService);
        m_service.unregisterObject(Appearance::portalPath);
        // This drops the name "portal" only. m_service still holds the connection open until
        // init() assigns a new one, which is why the service and object are unregistered by hand
        // first.
        QDBusConnection::disconnectFromBus(u"portal"_s);
        QGuiApplication::setPalette(m_original);
    }

    void startsWithTheDesktopsPreference_data() {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Appearance::Scheme>("scheme");

        QTest::newRow("dark") << true << QVariant(1u) << Appearance::Scheme::dark;
        QTest::newRow("light") << true << QVariant(2u) << Appearance::Scheme::light;
        QTest::newRow("no preference") << true << QVariant(0u) << Appearance::Scheme::noPreference;
        // Values other than 1 and 2 count as no preference, so an unknown one leaves the palette
        // alone.
        QTest::newRow("a value from a later portal")
            << true << QVariant(3u) << Appearance::Scheme::noPreference;
        QTest::newRow("a value of the wrong type")
            << true << QVariant(u"dark"_s) << Appearance::Scheme::noPreference;
        // An invalid QVariant makes Read answer with the NotFound error.
        QTest::newRow("key not there") << true << QVariant() << Appearance::Scheme::noPreference;
        // The 1 is stored but never served, so dark must not appear.
        QTest::newRow("no portal") << false << QVariant(1u) << Appearance::Scheme::noPreference;
    }

    void startsWithTheDesktopsPreference() {
        QFETCH(bool, portal);
        QFETCH(QVariant, stored);
        QFETCH(Appearance::Scheme, scheme);

        FakeSettings settings;
        settings.colorScheme = stored;
        if (portal)
            serve(settings);
        Appearance appearance;
        PaletteFollower follower(appearance);
        // Attached after the constructor and still in time, because the portal's answer is
        // delivered later by the event loop.
        QSignalSpy changed(&appearance, &Appearance::schemeChanged);
        if (scheme != Appearance::Scheme::noPreference) {
            QTRY_COMPARE(changed.size(), 1);
        } else {
            QTest::qWait(300); // the answer arrives; nothing changes
            QCOMPARE(changed.size(), 0);
        }
        QCOMPARE(appearance.scheme(), scheme);
        // Rows without a preference also rest on the starting palette not being dark.
        QCOMPARE(looksDark(QGuiApplication::palette()), scheme == Appearance::Scheme::dark);
    }

    // The windows change with the desktop while the program runs, and go back to the palette they
    // started with.
    void followsChanges() {
        FakeSettings settings;
        settings.colorScheme = 2u;
        serve(settings);
        Appearance appearance;
        PaletteFollower follower(appearance);
        QTRY_COMPARE(appearance.scheme(), Appearance::Scheme::light);
        const QColor lightWindow = QGuiApplication::palette().color(QPalette::Window);
        // Tooltips in the windows' colours, not Qt's yellow: the Qt Quick ones and the widget ones
        // (the mini strip's) look the same.
        QCOMPARE(QGuiApplication::palette().color(QPalette::ToolTipBase),
                 QGuiApplication::palette().color(QPalette::Base));
        QCOMPARE(QGuiApplication::palette().color(QPalette::ToolTipText),
                 QGuiApplication::palette().color(QPalette::WindowText));

        settings.change(appearanceNamespace, u"color-scheme"_s, 1u);
        QTRY_COMPARE(appearance.scheme(), Appearance::Scheme::dark);
        QVERIFY(looksDark(QGuiApplication::palette()));

        // Both signals carry 2, which would turn the scheme light if either the key or the
        // namespace were not compared.
        settings.change(appearanceNamespace, u"accent-color"_s, 2u);              // another key
        settings.change(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, 2u); // another namespace
        // Nothing is expected to happen, so there is no event to wait for; the pause gives both
        // signals time to arrive.
        QTest::qWait(200);
        QCOMPARE(appearance.scheme(), Appearance::Scheme::dark);

        settings.change(appearanceNamespace, u"color-scheme"_s, 0u);
        QTRY_COMPARE(appearance.scheme(), Appearance::Scheme::noPreference);
        // The colour was noted under the light scheme, so this takes the light window colour and
        // the starting palette's to be the same.
        QCOMPARE(QGuiApplication::palette().color(QPalette::Window), lightWindow);
    }

    // One family for Hangul and Latin: the first installed of the faces made for both.
    void uiFontFamily_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen"); // empty: none
        // The order of preference decides, not the order installed: NanumGothic comes earlier in
        // this list and still loses.
        QTest::newRow("Noto Sans CJK KR among others")
            << QStringList{u"DejaVu Sans"_s, u"NanumGothic"_s, u"Noto Sans CJK KR"_s}
            << u"Noto Sans CJK KR"_s;
        // Names match whatever their case, and the result has the function's own spelling:
        // nanumgothic gives NanumGothic.
        QTest::newRow("only Nanum") << QStringList{u"DejaVu Sans"_s, u"nanumgothic"_s} << u"NanumGothic"_s;
        QTest::newRow("no Korean face") << QStringList{u"DejaVu Sans"_s, u"Liberation Sans"_s} << QString();
        QTest::newRow("a Japanese CJK face is not the Korean one")
            << QStringList{u"Noto Sans CJK JP"_s} << QString();
    }

    void uiFontFamily() {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        QCOMPARE(glintfold::uiFontFamily(installed).value_or(QString()), chosen);
    }

    // On this machine (fonts-noto-cjk is installed): the application's font draws both scripts itself.
    void oneFamilyDrawsBoth() {
        if (!glintfold::uiFontFamily(QFontDatabase::families()))
            QSKIP("no Korean face installed here");
        const QFont before = QGuiApplication::font();
        QVERIFY(glintfold::useUiFontFamily());
        const QFont font = QGuiApplication::font();
        // QFontInfo tells which font was really matched; QFont would only repeat the family asked
        // for.
        QCOMPARE(QFontInfo(font).family(), u"Noto Sans CJK KR"_s);
        QCOMPARE(font.pointSizeF(), before.pointSizeF()); // the desktop's size stays
        const QFontMetrics metrics(font);
        QVERIFY(metrics.inFont(u'가') && metrics.inFont(u'A') && metrics.inFont(u'7'));
        // cleanup() restores the palette but not the font, so that is done here.
        QGuiApplication::setFont(before);
    }

private:
    // The object goes up before the name, so whoever sees the service appear finds the object
    // there. Exporting the signals is what lets change() reach the bus. The settings object must
    // live as long as the test uses it.
    void serve(FakeSettings& settings) {
        QVERIFY(
            m_service.registerObject(Appearance::portalPath, &settings,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(m_service.registerService(Appearance::portalService));
    }

    // QDBusConnection has no default constructor, so this starts as an unconnected one until
    // init() replaces it.
    QDBusConnection m_service{u"none"_s};
    // Taken when the test object is made, after the application exists and before a follower has
    // touched the palette.
    QPalette m_original = QGuiApplication::palette();
};

QTEST_MAIN(TestAppearance)
#include "tst_Appearance.moc"
