#include "WindowCoordinator.h"

#include "Brand.h"
#include "FreedMemory.h"
#include "MainMenuActions.h"
#include "ModelTypes.h"
#include "Symbols.h"
#include "ThumbnailProvider.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegion>
#include <QScreen>
#include <QToolTip>
#include <utility>

using namespace Qt::StringLiterals;

namespace glintfold {

WindowCoordinator::WindowCoordinator(ModelHooks model, Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_preferences(preferences) {}

// The frames are read before the windows go, and the windows are deleted here in the body, while
// m_engine, which their QML objects depend on, still exists. Deleting a window that was never made
// is a no-op on null.
WindowCoordinator::~WindowCoordinator() {
    if (m_library)
        m_preferences.setValue(libraryFrameKey, m_library->geometry());
    if (m_mini)
        m_preferences.setValue(miniFrameKey, m_mini->geometry());
    delete m_library;
    delete m_mini;
    delete m_settings;
}

QQuickWindow* WindowCoordinator::create(const char* file) {
    if (!m_engine) {
        // The views are flat shapes and pictures: Qt Quick's own rasteriser draws them faster than
        // a software OpenGL would, needs no GL context (less memory, a faster first window) and looks
        // the same everywhere. QT_QUICK_BACKEND still chooses another.
        static const bool chosen = [] { // once per process: later engines share the scene graph
            if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        Q_UNUSED(chosen)
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        m_engine->addImageProvider(u"symbol"_s, new SymbolProvider);
        m_engine->addImageProvider(u"thumb"_s, new ThumbnailProvider(m_model.thumbnails));
        m_menu = new MainMenuActions({m_model.model, [this] { showLibrary(); }, [this] { showSettings(); },
                                      [this] { return static_cast<QWindow*>(m_library.data()); }},
                                     this);
        ModelTypes::provide(*m_engine, m_model.views, this, m_menu);
    }
    QQmlComponent component(m_engine.get(), QUrl(u"qrc:/qt/qml/Glintfold/Ui/"_s + QLatin1StringView(file)));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        qWarning().noquote() << "Glintfold: 창을 만들 수 없습니다:" << component.errorString();
        return nullptr;
    }
    if (m_model.clearable) { // before the window is first shown, when its surface is made
        QSurfaceFormat format = window->requestedFormat();
        format.setAlphaBufferSize(8);
        window->setFormat(format);
    }
    return window;
}

// A missing entry, one that is no rectangle and one with an empty size all give nullopt, so
// callers fall back to their default frame.
std::optional<QRect> WindowCoordinator::savedFrame(const QString& key) const {
    const QVariant v = m_preferences.value(key);
    const QRect r = v.toRect();
    return v.isValid() && r.isValid() ? std::optional(r) : std::nullopt;
}

// The lambda may hold the bare window pointer because the window is also the sender: the
// connections end with it. Changes made while it is hidden, such as the first placing, are not
// stored.
void WindowCoordinator::remember(QQuickWindow* window, const QString& key) {
    const auto save = [this, window, key] {
        if (window->isVisible())
            m_preferences.setValue(key, window->geometry());
    };
    connect(window, &QWindow::xChanged, this, save);
    connect(window, &QWindow::yChanged, this, save);
    connect(window, &QWindow::widthChanged, this, save);
    connect(window, &QWindow::heightChanged, this, save);
}

QRect WindowCoordinator::miniFrame(const std::optional<QRect>& saved, const QRect& usable, QSize size) {
    // QRect::right() is left + width - 1, hence the + 1. On a 1920 × 1080 screen a 378 wide strip
    // gets x = 1919 + 1 - 378 - 20 = 1522 and y = 20.
    if (!saved)
        return QRect(QPoint(usable.right() + 1 - size.width() - 20, usable.top() + 20), size);
    if (saved->size() == size)
        return *saved;
    // Another size (an older one, or a longer hotkey since): keep the right and bottom edges.
    return QRect(QPoint(saved->right() + 1 - size.width(), saved->bottom() + 1 - size.height()), size);
}

QRect WindowCoordinator::onScreen(const QRect& frame, const QList<QRect>& usable) {
    if (usable.isEmpty())
        return frame;
    // The overlap is measured per screen, not summed. A 1040 × 680 frame at x = 1900 on a lone
    // 1920 × 1080 screen shows 20 columns, fewer than 64, and is moved to (440, 200).
    for (const QRect& screen : usable) {
        const QRect seen = screen.intersected(frame);
        if (seen.width() >= 64 && seen.height() >= 32)
            return frame;
    }
    QRect moved(QPoint(), frame.size().boundedTo(usable.first().size()));
    moved.moveCenter(usable.first().center());
    return moved;
}

namespace {

// Tells when a window is closed: by the window manager or the user, not hidden by the program.
class CloseWatch final : public QObject {
public:
    CloseWatch(QObject* window, std::function<void()> closed)
        : QObject(window)
        , m_closed(std::move(closed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            m_closed();
        return false;
    }

private:
    std::function<void()> m_closed;
};

QList<QRect> usableScreens() {
    QList<QRect> screens;
    // The primary screen goes first because onScreen() moves lost frames to the first entry.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    return screens;
}

} // namespace

void WindowCoordinator::showLibrary() {
    if (m_mini)
        m_mini->hide();
    if (!m_library) {
        m_library = create("LibraryWindow.qml");
        if (!m_library)
            return;
        QRect frame(QPoint(), librarySize);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        m_library->setGeometry(onScreen(savedFrame(libraryFrameKey).value_or(frame), usableScreens()));
        remember(m_library, libraryFrameKey);
        // Closed by the user (not hidden for a capture or the region overlay): the window's close event.
        // The window goes with everything it drew (its cells' pictures, the scene graph's copies of
        // them): the tray program keeps no library's worth of memory, and the next opening makes a
        // new one.
        m_library->installEventFilter(new CloseWatch(m_library, [this] {
            if (m_model.views)
                m_model.views->libraryClosed();
            // Gone from here at once: a reopening before the deletion makes a new window.
            QQuickWindow* const closed = std::exchange(m_library, nullptr);
            connect(closed, &QObject::destroyed, this, [] { giveBackFreedMemory(); });
            closed->deleteLater();
        }));
    }
    m_library->show();
    m_library->raise();
    m_library->requestActivate();
    if (m_model.libraryShown)
        m_model.libraryShown(); // the permission state and the archive, fresh
}

void WindowCoordinator::showMini() {
    if (m_library)
        m_library->hide();
    if (!m_mini) {
        m_mini = create("MiniWindow.qml");
        if (!m_mini)
            return;
        // The strip sets its own width (wider for a longer hotkey on its capture button).
        const QScreen* screen = QGuiApplication::primaryScreen();
        m_mini->setGeometry(
            onScreen(miniFrame(savedFrame(miniFrameKey), screen ? screen->availableGeometry() : QRect(),
                               m_mini->size()),
                     usableScreens()));
        remember(m_mini, miniFrameKey);
        // Mapped without being given the focus (the X11 platform plugin then sets _NET_WM_USER_TIME
        // to 0): it may take the keyboard, but only when the user gives it.
        m_mini->setProperty("_q_showWithoutActivating", true);
        // Without a compositing manager a transparent window shows black corners; cut them off.
        const auto cutCorners = [mini = m_mini] {
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(QPointF(), QSizeF(mini->size())), 14, 14);
            mini->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        };
        cutCorners();
        connect(m_mini, &QWindow::widthChanged, m_mini, cutCorners);
    }
    m_mini->show();
    m_mini->raise();
    if (m_model.miniShown)
        m_model.miniShown();
}

// Unlike the other two, this window hides nothing and saves no frame: its QML size is kept and it
// is centred once, so later calls leave it where the user put it.
void WindowCoordinator::showSettings() {
    if (!m_settings) {
        m_settings = create("SettingsWindow.qml");
        if (!m_settings)
            return;
        QRect frame = m_settings->geometry();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        m_settings->setGeometry(frame);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->requestActivate();
}

void WindowCoordinator::quit() {
    QCoreApplication::quit();
}

QString WindowCoordinator::menuStyleSheet(const QPalette& palette) {
    // The look of the windows' own menus: their panel, hairline, entry padding and accent highlight
    // (the strip is too small to hold a Qt Quick menu, so this one is a widget).
    QColor hairline = palette.color(QPalette::WindowText);
    hairline.setAlphaF(0.12f);
    return uR"(QMenu { background: %1; border: 1px solid %2; padding: 5px; font-size: 13px; }
QMenu::item { color: %3; padding: 5px 24px 5px 24px; border-radius: 5px; }
QMenu::item:selected { background: %4; color: white; }
QMenu::separator { height: 1px; background: %2; margin: 4px 8px; })"_s.arg(
        palette.color(QPalette::Base).name(), hairline.name(QColor::HexArgb),
        palette.color(QPalette::WindowText).name(), accentColor().name());
}

void WindowCoordinator::showMiniMenu() {
    auto* menu = new QMenu;
    menu->setObjectName(u"miniMenu"_s);
    menu->setStyleSheet(menuStyleSheet(QGuiApplication::palette()));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"보관함 펼치기"_s, this, &WindowCoordinator::expand);
    menu->addSeparator();
    menu->addAction(u"Glintfold 종료"_s, this, &WindowCoordinator::quit);
    menu->popup(QCursor::pos());
}

void WindowCoordinator::showToolTip(const QString& text, QQuickItem* below) {
    if (!below || text.isEmpty())
        return;
    QToolTip::showText(below->mapToGlobal(QPointF(0, below->height() + 4)).toPoint(), text);
}

void WindowCoordinator::hideToolTip() {
    QToolTip::hideText();
}

// Hiding records just the windows that were visible, and showing brings back those alone, so a
// panel the user had closed stays closed. The early return keeps a second hide from changing the
// record.
void WindowCoordinator::setHiddenForRegionSelection(bool hidden) {
    if (hidden) {
        if (!m_hiddenForRegionSelection.isEmpty())
            return; // hidden already
        for (QQuickWindow* w : {m_library.data(), m_mini.data()}) {
            if (w && w->isVisible()) {
                m_hiddenForRegionSelection.append(w);
                w->hide();
            }
        }
        return;
    }
    // The record is emptied before the windows return, so a repeated call to show finds nothing to
    // do. The QPointers turn null if a window was deleted meanwhile.
    const auto windows = std::exchange(m_hiddenForRegionSelection, {});
    for (const QPointer<QQuickWindow>& w : windows) {
        if (!w)
            continue;
        w->show();
        w->raise();
        if (w != m_mini)
            w->requestActivate(); // the mini panel comes back without taking focus
    }
}

} // namespace glintfold
