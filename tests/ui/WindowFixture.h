#pragma once

// The real windows over the model and its fakes, and what a test does with them as a person would:
// the fixture of the window tests (tst_LibraryWindow, tst_MiniWindow, tst_SettingsWindow).

#include "Brand.h"
#include "ImageWriter.h"
#include "ModelFixture.h"
#include "ModelTypes.h"
#include "QuickItems.h"
#include "RoundedThumbnail.h"
#include "TestFiles.h"
#include "ViewModel.h"
#include "ViewRules.h"
#include "WidthReader.h"
#include "WindowCoordinator.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QtQuickTest/quicktest.h>

namespace glintfold::test {

using namespace Qt::StringLiterals;

// The real windows, loaded by the coordinator over the model and its fakes, with captures in the
// capture folder.
struct Views : ModelFixture {
    std::unique_ptr<ViewModel> views;
    std::unique_ptr<WindowCoordinator> windows;

    explicit Views(const QStringList& captures = {}, const std::function<void(Views&)>& before = {}) {
        touchAll(dir.path(), captures);
        if (before)
            before(*this);
        make();
        model->start();
        views = std::make_unique<ViewModel>(*model, prefs);
        windows = std::make_unique<WindowCoordinator>(
            WindowCoordinator::ModelHooks{model.get(), views.get(), thumbnail, {}, {}}, prefs);
    }

    // Each thumbnail asked for, and whether it was on screen.
    static inline QList<std::pair<QString, bool>> asked;

    // The thumbnail cache's answer, decoded at once: a file that is no picture has none.
    static QFuture<QImage> thumbnail(const QString& path, int maxPixel, bool onScreen) {
        asked.append({QFileInfo(path).fileName(), onScreen});
        const QImage image(path);
        return QtFuture::makeReadyFuture(
            image.isNull() ? image : image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    }

    QQuickWindow* library() {
        windows->showLibrary();
        QQuickWindow* w = windows->libraryWindow();
        w->requestActivate();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("library window not exposed");
        if (!QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w; }, 2000))
            qWarning("library window not active");
        return w;
    }

    QStringList order() const {
        QStringList ids;
        for (const CaptureItem& i : model->items())
            ids.append(i.id());
        return ids;
    }
};

// Popups (menus, the display popover) are objects of the QML tree, not items.
inline QObject* popup(QQuickWindow* w, const QString& name) {
    return w->findChild<QObject*>(name);
}

inline bool shown(QQuickItem* item) {
    return item && item->isVisible() && item->opacity() > 0;
}

inline QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : u"<missing>"_s;
}

inline QPoint centre(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Scrolls the views that hold the item until it is in the window, as a user would before clicking.
inline void reveal(QQuickWindow* w, QQuickItem* item) {
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->property("contentY").isValid() || !p->property("flicking").isValid())
            continue;
        const double inView = item->mapToItem(p, QPointF(0, item->height() / 2)).y();
        if (inView < 0 || inView > p->height()) {
            const double room = p->property("contentHeight").toDouble() - p->height();
            const double y = p->property("contentY").toDouble() + inView - p->height() / 2;
            p->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, room)));
        }
    }
    QVERIFY2(QRect(QPoint(0, 0), w->size()).contains(centre(item)),
             "the item cannot be scrolled into the window");
}

// Where a person would click: on what the window shows, after its pending layout (a menu that has
// just opened may still be placing its entries).
inline void click(QQuickWindow* w, QQuickItem* item, Qt::KeyboardModifiers modifiers = {},
                  Qt::MouseButton button = Qt::LeftButton) {
    QVERIFY2(item, "no such item");
    QVERIFY(QQuickTest::qWaitForPolish(w));
    reveal(w, item);
    QTest::mouseClick(w, button, modifiers, centre(item));
}

// With GLINTFOLD_SCREENSHOTS set to a folder, the window as drawn now goes there, for a person to look at.
inline void saveLook(QQuickWindow* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GLINTFOLD_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // animations settle
    QDir().mkpath(folder);
    w->grabWindow().save(folder + u'/' + name + u".png"_s);
}

// The pointer area of the grid cell showing a capture.
inline QQuickItem* cellOf(QQuickWindow* w, const QString& id) {
    for (QQuickItem* slot : all(w, u"cellSlot"_s))
        if (slot->property("captureId").toString() == id) {
            QList<QQuickItem*> pointers;
            collect(slot, u"cellPointer"_s, pointers);
            return pointers.value(0);
        }
    return nullptr;
}

// A menu's entry by its text; choosing it is what its triggered signal does.
inline QObject* menuItem(QObject* menu, const QString& text) {
    const auto items = menu->findChildren<QObject*>();
    for (QObject* o : items)
        if (o->property("text").toString() == text && o->metaObject()->indexOfSignal("triggered()") >= 0)
            return o;
    return nullptr;
}

inline void choose(QObject* menu, const QString& text) {
    QObject* item = menuItem(menu, text);
    QVERIFY2(item, qPrintable(u"no menu entry "_s + text));
    QMetaObject::invokeMethod(item, "triggered");
}

inline QStringList menuTexts(QObject* menu) {
    // In the menu's own order: its content model.
    QStringList texts;
    const auto model = menu->property("contentModel").value<QObject*>();
    const int count = model ? model->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        const QString text = item ? item->property("text").toString() : QString();
        texts.append(text.isEmpty() ? u"—"_s : text);
    }
    return texts;
}

// Typed into the focused item as a keyboard with an input method delivers it: one key event with its
// text per character (QTest types only Latin-1 into a window).
inline void typeText(QQuickWindow* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QGuiApplication::sendEvent(w, &press);
        QGuiApplication::sendEvent(w, &release);
    }
}

// Pictures the WidthReader reads: a.png "매출 보고서", b.png "Revenue table", c.png "분기 매출 목표".
inline void writeReadablePictures(const QString& folder) {
    for (const auto& [name, width] : {std::pair{"a.png", 40}, {"b.png", 41}, {"c.png", 42}})
        writeFile(folder + u'/' + QLatin1String(name),
                  ImageWriter::encode(screenLikeImage(width, 30), ImageFormat::png, 72, 0.9).value());
}

// The recogniser stand-in (a picture's width is its text), its cache in `cache`.
inline void readTextWith(Views& v, const QTemporaryDir& cache) {
    v.model->setTextReading({TextIndex(cache.path()), [] { return std::make_unique<WidthReader>(); }, true});
}

// The settings window, shown and (once the window system has given it) with the keyboard.
inline QQuickWindow* activeSettings(Views& v) {
    v.windows->showSettings();
    QQuickWindow* w = v.windows->settingsWindow();
    w->requestActivate();
    (void)QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w; });
    return w;
}

inline const QStringList fourCaptures{u"a.png"_s, u"b.png"_s, u"c.png"_s, u"d.png"_s};

inline QStringList numbered(int n) {
    QStringList names;
    for (int i = 1; i <= n; ++i)
        names.append(u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0')));
    return names;
}

} // namespace glintfold::test
