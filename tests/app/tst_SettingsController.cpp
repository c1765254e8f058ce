#include "AppFixture.h"
#include "SettingsController.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
} // namespace

// The settings: stored at every change, undone where they cannot be, and the save folder rule.
class TestSettingsController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equalSettingsSaveNothing() {
        Fixture f;
        const int writes = f.prefs.writes, registrations = f.desktop.hotkeys.registrations;
        QSignalSpy notified(f.model.get(), &AppModel::settingsChanged);
        f.model->setSettings(f.model->settings());
        QCOMPARE(notified.count(), 1); // an assignment always notifies
        QCOMPARE(f.prefs.writes, writes);
        QCOMPARE(f.desktop.hotkeys.registrations, registrations);
    }

    // A change that cannot be stored is undone where it shows, and the user is told why; the next
    // change that is stored clears the message.
    void unstoredSettingsAreUndone() {
        Fixture f;
        const AppSettings before = f.model->settings();
        QVERIFY(!before.playSound);
        f.prefs.failCommits = u"디스크에 남은 공간이 없습니다 (x)."_s;
        QSignalSpy notified(f.model.get(), &AppModel::settingsChanged);
        f.set([](AppSettings& s) { s.playSound = true; });
        QCOMPARE(f.model->settings(), before);
        QCOMPARE(notified.count(), 2); // shown on, then back off
        QVERIFY(f.model->settingsStoreError().contains(u"디스크에 남은 공간이 없습니다"_s));
        QVERIFY(f.model->notice().isError);
        QCOMPARE(f.model->notice().text, f.model->settingsStoreError());
        QCOMPARE(SettingsStore(f.prefs).load(), before); // memory holds what the file holds

        f.prefs.failCommits.clear();
        f.set([](AppSettings& s) { s.playSound = true; });
        QVERIFY(f.model->settings().playSound);
        QCOMPARE(f.model->settingsStoreError(), QString());
    }

    void newSaveFolderDropsAnUnchangedSubfolder() {
        Fixture f([](AppSettings& s) { s.subfolder = u"회의"_s; });
        f.add({u"a.png"_s});
        f.model->reload();
        f.model->click(u"a.png"_s, {});
        const QString other = f.dir.path() + u"/other"_s;
        test::touchAll(other, {u"x.png"_s});
        f.set([&](AppSettings& s) { s.saveDirectoryPath = other; });
        QVERIFY(!f.model->settings().subfolder);
        QVERIFY(!SettingsStore(f.prefs).load().subfolder); // saved without it
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(f.desktop.folders.watched.last(), other);
        QCOMPARE(f.order(), QStringList{u"x.png"_s});
    }

    // The subfolder rule is one change: the settings never hold, nor store, the new folder with the
    // old folder's subfolder, which a failed second store would otherwise leave behind.
    void aNewSaveFolderDropsTheSubfolderInOneChange() {
        test::MemoryPreferences prefs;
        SettingsStore store(prefs);
        AppSettings s;
        s.saveDirectoryPath = u"/a"_s;
        s.subfolder = u"회의"_s;
        QVERIFY(store.save(s).isEmpty());
        test::FakeClock clock;
        NoticeBoard notices(clock);
        SettingsController settings(store, notices);
        QSignalSpy changed(&settings, &SettingsController::changed);
        QSignalSpy stored(&settings, &SettingsController::stored);
        settings.edit([](AppSettings& s) { s.saveDirectoryPath = u"/b"_s; });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<SettingsFields>(),
                 SettingsFields(SettingsField::saveDirectory | SettingsField::subfolder));
        QCOMPARE(stored.count(), 1);
        QCOMPARE(stored.at(0).at(0).value<AppSettings>().saveDirectoryPath, u"/a"_s);
        QCOMPARE(settings.settings().subfolder, std::nullopt);
        QCOMPARE(SettingsStore(prefs).load(), settings.settings());
    }

    void newSaveFolderAndSubfolderTogetherKeepTheSubfolder() {
        Fixture f([](AppSettings& s) { s.subfolder = u"A"_s; });
        const QString other = f.dir.path() + u"/other"_s;
        f.set([&](AppSettings& s) {
            s.saveDirectoryPath = other;
            s.subfolder = u"B"_s;
        });
        QCOMPARE(f.model->settings().subfolder, std::optional(u"B"_s));
        QCOMPARE(f.model->saveDirectory(), other + u"/B"_s);
        QCOMPARE(f.desktop.folders.watched.last(), other + u"/B"_s);
    }
};

QTEST_MAIN(TestSettingsController)
#include "tst_SettingsController.moc"
