/*
 * Checks key combinations in three ways: the text handed to the desktop, the rules for which ones
 * are accepted, and the text shown to the user. A slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name without that ending once for each row, with QFETCH reading the
 * columns back by name. The remaining slots walk the list of named key codes, so a key added to
 * that list is tested without a new row. Keys are plain numbers (0 is A, 122 is F1), and modifiers
 * are bits that add up to 15.
 */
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
        // The braces name a set of modifiers, not a sequence: the output order comes from the
        // formatter.
        QTest::newRow("Ctrl+Shift+9")
            << Hotkey{25, {M::control, M::shift}} << u"CTRL+SHIFT+9"_s << u"Ctrl+Shift+9"_s;
        QTest::newRow("Super+Alt+A") << Hotkey{0, {M::super, M::alt}} << u"ALT+LOGO+a"_s << u"Mod4+Mod1+a"_s;
        // Fixes both orders at once. The set is given as Super, Alt, Control, Shift, yet the
        // trigger must read CTRL, ALT, SHIFT, LOGO and the sway form Mod4, Ctrl, Mod1, Shift.
        QTest::newRow("every modifier, [")
            << Hotkey{33, {M::super, M::alt, M::control, M::shift}} << u"CTRL+ALT+SHIFT+LOGO+bracketleft"_s
            << u"Mod4+Ctrl+Mod1+Shift+bracketleft"_s;
        QTest::newRow("Page Down") << Hotkey{121, {}} << u"Next"_s << u"Next"_s;
        QTest::newRow("PrtSc") << Hotkey{Hotkey::printScreen, {}} << u"Print"_s << u"Print"_s;
        QTest::newRow("Shift+PrtSc") << Hotkey{Hotkey::printScreen, {M::shift}} << u"SHIFT+Print"_s
                                     << u"Shift+Print"_s;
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
            // The way back yields a single code, so two keys sharing one XKB name would fail here
            // for at least one of them.
            QCOMPARE(Hotkey::keyCodeOfXkbName(*xkb), std::optional(code));
            QVERIFY(Hotkey::keysymName(code).has_value());
        }
        QCOMPARE(Hotkey::xkbKeyName(Hotkey::f1), std::optional(QByteArray("FK01")));
        QCOMPARE(Hotkey::xkbKeyName(Hotkey::printScreen), std::optional(QByteArray("PRSC")));
        QVERIFY(!Hotkey::xkbKeyName(10));
    }

    void rules_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("display");
        QTest::newRow("F1 default") << 122 << qint64(0) << true << u"F1"_s;
        QTest::newRow("PrtSc alone") << int(Hotkey::printScreen) << qint64(0) << true << u"PrtSc"_s;
        QTest::newRow("Shift+PrtSc") << int(Hotkey::printScreen) << qint64(M::shift) << true
                                     << u"Shift+PrtSc"_s;
        // Clearing bit 15 of printScreen leaves the code of F3, as the expected text shows. The
        // bit is what keeps the two keys apart, so code that drops it would turn PrtSc into F3.
        QTest::newRow("PrtSc's Linux code alone is no key")
            << int(Hotkey::printScreen & 0x7FFF) << qint64(M::control) << true << u"Ctrl+F3"_s;
        QTest::newRow("F2 clipboard default") << 120 << qint64(0) << true << u"F2"_s;
        QTest::newRow("A alone") << 0 << qint64(0) << false << u"A"_s;
        // Shift does not count as enough for a letter, since Shift+A is ordinary typing. F13 with
        // Shift, further down, is accepted because a function key needs no modifier at all.
        QTest::newRow("A with shift only") << 0 << qint64(M::shift) << false << u"Shift+A"_s;
        QTest::newRow("A with option") << 0 << qint64(M::alt) << true << u"Alt+A"_s;
        QTest::newRow("control shift A") << 0 << qint64(M::control | M::shift) << true << u"Ctrl+Shift+A"_s;
        QTest::newRow("command Escape") << 53 << qint64(M::super) << true << u"Super+Esc"_s;
        QTest::newRow("F13 with shift only") << 105 << qint64(M::shift) << true << u"Shift+F13"_s;
        // A code without a name is refused even with Super held, but the display still has to say
        // something, so it falls back to the number.
        QTest::newRow("ISO extra key") << 10 << qint64(M::super) << false << u"Super+키 10"_s;
        QTest::newRow("modifier key itself") << 56 << qint64(M::super) << false << u"Super+키 56"_s;
        QTest::newRow("code beyond the table") << 4000 << qint64(M::control) << false << u"Ctrl+키 4000"_s;
        // 16 lies outside the four modifier bits. It makes the otherwise valid F1 invalid, while
        // the display leaves it out.
        QTest::newRow("raw 16 on an F-key") << 122 << qint64(16) << false << u"F1"_s;
        // -1 sets all the bits: the four known ones are named, and the others still make the
        // combination invalid.
        QTest::newRow("raw -1 on an F-key") << 122 << qint64(-1) << false << u"Ctrl+Alt+Shift+Super+F1"_s;
        QTest::newRow("all four with Space") << 49 << qint64(15) << true << u"Ctrl+Alt+Shift+Super+Space"_s;
        QTest::newRow("control Return") << 36 << qint64(M::control) << true << u"Ctrl+Enter"_s;
        QTest::newRow("option arrow") << 126 << qint64(M::alt) << true << u"Alt+Up"_s;
        QTest::newRow("backslash") << 42 << qint64(M::super) << true << u"Super+\\"_s;
        QTest::newRow("F20") << 90 << qint64(0) << true << u"F20"_s;
        QTest::newRow("Page Down") << 121 << qint64(M::control) << true << u"Ctrl+Page Down"_s;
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

    // Linux names the modifiers Ctrl, Alt, Shift and Super, in that order; other bits name nothing.
    void modifierNames_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << qint64(0) << QStringList();
        QTest::newRow("command is Super") << qint64(1) << QStringList{u"Super"_s};
        QTest::newRow("option is Alt") << qint64(2) << QStringList{u"Alt"_s};
        QTest::newRow("control") << qint64(4) << QStringList{u"Ctrl"_s};
        QTest::newRow("shift") << qint64(8) << QStringList{u"Shift"_s};
        QTest::newRow("all four") << qint64(15) << QStringList{u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"Super"_s};
        // 16 | 32 | 1 is 49, of which only bit 1 has a name.
        QTest::newRow("other bits add nothing") << qint64(16 | 32 | 1) << QStringList{u"Super"_s};
    }

    void modifierNames() {
        QFETCH(qint64, raw);
        QFETCH(QStringList, names);
        QCOMPARE(HotkeyModifiers(raw).names(), names);
    }

    void keyTable() {
        const QList<std::uint16_t> codes = Hotkey::namedKeyCodes();
        // The exact count has to be changed together with the key table, so a key lost or added by
        // accident shows up here.
        QCOMPARE(codes.size(), 82);
        QCOMPARE(codes.last(), Hotkey::printScreen);
        QCOMPARE(codes.count(Hotkey::printScreen), 1);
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
        // Also guards the loop above: if isFunctionKey() answered false throughout, the checks
        // inside it would be passed over without a failure.
        QCOMPARE(functionKeys, 20);
        QCOMPARE(Hotkey::keyName(64), std::optional(u"F17"_s));
        QVERIFY(!Hotkey::keyName(52));
        QVERIFY(!Hotkey::keyName(114));
        QVERIFY(Hotkey::defaultHotkey().isFunctionKey());
        // Super does not turn A into a function key. The extra parentheses keep the comma inside
        // the braces from being read as a separator of macro arguments.
        QVERIFY(!(Hotkey{0, M{M::super}}.isFunctionKey()));
    }
};

QTEST_GUILESS_MAIN(TestHotkey)
#include "tst_Hotkey.moc"
