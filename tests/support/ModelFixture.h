#pragma once

#include "AppModel.h"
#include "FakeDesktop.h"
#include "FakeScreenCapturer.h"
#include "MemoryPreferences.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace glintfold::test {

// An application model over fakes, with stored settings whose save folder lies in a temporary
// directory (`folder` below it). The model is made by make(), so a test can prepare the preferences
// and the fakes first.
struct ModelFixture {
    QTemporaryDir dir;
    MemoryPreferences prefs;
    SettingsStore store{prefs};
    FakeScreenCapturer capturer;
    FakeDesktop desktop;
    std::unique_ptr<AppModel> model;

    explicit ModelFixture(const std::function<void(AppSettings&)>& adjust = {}, const QString& folder = {}) {
        AppSettings s;
        s.saveDirectoryPath = folder.isEmpty() ? dir.path() : dir.path() + u'/' + folder;
        if (adjust)
            adjust(s);
        (void)store.save(s); // in memory: it cannot fail
    }

    AppModel& make(const QString& version = QStringLiteral("1.0")) {
        model = std::make_unique<AppModel>(store, capturer, desktop.services(), version);
        return *model;
    }
};

} // namespace glintfold::test
