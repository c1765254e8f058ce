#include "Hotkey.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

using M = HotkeyModifiers;

class TestHotkey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same combination as the GlobalShortcuts portal and sway's bindsym write it.
    void desktopForms_data() {
        QTest::addColumn<Hotkey>("hotkey");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("sway");
        using M = HotkeyModifiers;
        QTest::newRow("F1") << Hotkey::defaultHotkey() << u"F1"_s << u"F1"_s;
        QTest::newRow("Ctrl+Shift+9") << Hotkey{25, {M::control, M::shift}} << u"CTRL+SHIFT+9"_s
                                      << u"Ctrl+Shift+9"_s;
        QTest::newRow("Super+Alt+A") << Hotkey{0, {M::command, M::option}} << u"ALT+LOGO+a"_s << u"Mod4+Mod1+a"_s;
        QTest::newRow("every modifier, [") << Hotkey{33, {M::command, M::option, M::control, M::shift}}
                                           << u"CTRL+ALT+SHIFT+LOGO+bracketleft"_s
                                           << u"Mod4+Ctrl+Mod1+Shift+bracketleft"_s;
        QTest::newRow("Page Down") << Hotkey{121, {}} << u"Next"_s << u"Next"_s;
    }

    void desktopForms() {
        QFETCH(Hotkey, hotkey);
        QFETCH(QString, trigger);
        QFETCH(QString, sway);
        QCOMPARE(hotkey.shortcutTrigger(), trigger);
        QCOMPARE(hotkey.swayBinding(), sway);
    }

    // Every named key has an XKB key name and a keysym, and the XKB name leads back to the code.
    void everyKeyHasItsXkbNames() {
        for (const std::uint16_t code : Hotkey::namedKeyCodes()) {
            const auto xkb = Hotkey::xkbKeyName(code);
            QVERIFY2(xkb && !xkb->isEmpty(), qPrintable(QString::number(code)));
            QCOMPARE(Hotkey::keyCodeOfXkbName(*xkb), std::optional(code));
            QVERIFY(Hotkey::keysymName(code).has_value());
        }
        QCOMPARE(Hotkey::xkbKeyName(Hotkey::f1), std::optional(QByteArray("FK01")));
        QVERIFY(!Hotkey::xkbKeyName(10));
    }

    void rules_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("display");
        QTest::newRow("F1 default") << 122 << qint64(0) << true << u"F1"_s;
        QTest::newRow("F2 clipboard default") << 120 << qint64(0) << true << u"F2"_s;
        QTest::newRow("A alone") << 0 << qint64(0) << false << u"A"_s;
        QTest::newRow("A with shift only") << 0 << qint64(M::shift) << false << u"⇧A"_s;
        QTest::newRow("A with option") << 0 << qint64(M::option) << true << u"⌥A"_s;
        QTest::newRow("control shift A") << 0 << qint64(M::control | M::shift) << true << u"⌃⇧A"_s;
        QTest::newRow("command Escape") << 53 << qint64(M::command) << true << u"⌘⎋"_s;
        QTest::newRow("F13 with shift only") << 105 << qint64(M::shift) << true << u"⇧F13"_s;
        QTest::newRow("ISO extra key") << 10 << qint64(M::command) << false << u"⌘키 10"_s;
        QTest::newRow("modifier key itself") << 56 << qint64(M::command) << false << u"⌘키 56"_s;
        QTest::newRow("code beyond the table") << 4000 << qint64(M::control) << false << u"⌃키 4000"_s;
        QTest::newRow("raw 16 on an F-key") << 122 << qint64(16) << false << u"F1"_s;
        QTest::newRow("raw -1 on an F-key") << 122 << qint64(-1) << false << u"⌃⌥⇧⌘F1"_s;
        QTest::newRow("all four with Space") << 49 << qint64(15) << true << u"⌃⌥⇧⌘Space"_s;
        QTest::newRow("control Return") << 36 << qint64(M::control) << true << u"⌃↩"_s;
        QTest::newRow("option arrow") << 126 << qint64(M::option) << true << u"⌥↑"_s;
        QTest::newRow("backslash") << 42 << qint64(M::command) << true << u"⌘\\"_s;
        QTest::newRow("F20") << 90 << qint64(0) << true << u"F20"_s;
        QTest::newRow("Page Down") << 121 << qint64(M::control) << true << u"⌃Page Down"_s;
    }

    void rules() {
        QFETCH(int, keyCode);
        QFETCH(qint64, modifiers);
        QFETCH(bool, valid);
        QFETCH(QString, display);
        const Hotkey h{std::uint16_t(keyCode), HotkeyModifiers(modifiers)};
        QCOMPARE(h.isValid(), valid);
        QCOMPARE(h.displayString(), display);
    }

    void carbonFlags_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("symbols");
        QTest::newRow("none") << qint64(0) << 0u << QString();
        QTest::newRow("command") << qint64(1) << 256u << u"⌘"_s;
        QTest::newRow("option") << qint64(2) << 2048u << u"⌥"_s;
        QTest::newRow("control") << qint64(4) << 4096u << u"⌃"_s;
        QTest::newRow("shift") << qint64(8) << 512u << u"⇧"_s;
        QTest::newRow("all four") << qint64(15) << 6912u << u"⌃⌥⇧⌘"_s;
        QTest::newRow("other bits add nothing") << qint64(16 | 32 | 1) << 256u << u"⌘"_s;
    }

    void carbonFlags() {
        QFETCH(qint64, raw);
        QFETCH(uint, flags);
        QFETCH(QString, symbols);
        QCOMPARE(HotkeyModifiers(raw).carbonFlags(), flags);
        QCOMPARE(HotkeyModifiers(raw).symbols(), symbols);
    }

    void keyTable() {
        const QList<std::uint16_t> codes = Hotkey::namedKeyCodes();
        QCOMPARE(codes.size(), 81);
        int functionKeys = 0;
        for (std::uint16_t code : codes) {
            QVERIFY(Hotkey::keyName(code).has_value());
            if (Hotkey::isFunctionKey(code)) {
                ++functionKeys;
                // A function key is valid alone and with any modifiers.
                for (qint64 raw = 0; raw <= 15; ++raw)
                    QVERIFY((Hotkey{code, HotkeyModifiers(raw)}.isValid()));
            }
        }
        QCOMPARE(functionKeys, 20);
        QCOMPARE(Hotkey::keyName(64), std::optional(u"F17"_s));
        QVERIFY(!Hotkey::keyName(52));
        QVERIFY(!Hotkey::keyName(114));
        QVERIFY(Hotkey::defaultHotkey().isFunctionKey());
        QVERIFY(!(Hotkey{0, M{M::command}}.isFunctionKey()));
    }
};

QTEST_GUILESS_MAIN(TestHotkey)
#include "tst_Hotkey.moc"
