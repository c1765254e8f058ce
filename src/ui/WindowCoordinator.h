#pragma once

#include "Preferences.h"
#include "UiModule.h"
#include "WindowCoordinating.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace glintfold {

class AppModel;
class ViewModel;

// Owns the library window, the mini panel and the settings window: each is made on first use and kept,
// the library and the mini panel are never on screen together, and both step aside while the region
// overlay is up. The QML engine itself is created with the first window, so the idle program stays small.
class WindowCoordinator final : public QObject, public WindowCoordinating {
    Q_OBJECT

public:
    static inline const QString libraryFrameKey = QStringLiteral("GlintfoldLibrary");
    static inline const QString miniFrameKey = QStringLiteral("GlintfoldMini");
    static constexpr QSize librarySize{1040, 680};
    static constexpr QSize miniSize{378, 60};

    // `model` is what the views show (the application model); the callbacks run after the library,
    // respectively the mini panel, has been shown (the model refreshes and reloads).
    struct ModelHooks {
        AppModel* model = nullptr;
        ViewModel* views = nullptr; // what the views bind to
        ThumbnailSource thumbnails;
        std::function<void()> libraryShown;
        std::function<void()> miniShown;
        bool clearable = false; // windows with an alpha channel (UiModuleArguments::clearable)
    };
    WindowCoordinator(ModelHooks model, Preferences& preferences, QObject* parent = nullptr);
    ~WindowCoordinator() override;

    void showLibrary() override;
    void showMini() override;
    void showSettings() override;
    void setHiddenForRegionSelection(bool hidden) override;

    // A capture's thumbnail for the views that draw it themselves (RoundedThumbnail), as the
    // "image://thumb/" pictures come; none without a source.
    [[nodiscard]] std::optional<QFuture<QImage>> thumbnail(const QString& path, int maxPixel,
                                                           bool onScreen) const {
        if (!m_model.thumbnails)
            return std::nullopt;
        return m_model.thumbnails(path, maxPixel, onScreen);
    }

    // The views' window commands.
    Q_INVOKABLE void collapse() { showMini(); }
    Q_INVOKABLE void expand() { showLibrary(); }
    Q_INVOKABLE void openSettings() { showSettings(); }
    Q_INVOKABLE void quit();

    // The mini strip's context menu and tooltips, as windows of their own: the strip is 60 points
    // tall, and a Qt Quick popup (Qt 6.4) is drawn inside its window, cut off and over the buttons.
    Q_INVOKABLE void showMiniMenu();
    // The mini strip's menu drawn as the windows' menus are, in this palette's colours.
    [[nodiscard]] static QString menuStyleSheet(const QPalette& palette);
    Q_INVOKABLE void showToolTip(const QString& text, QQuickItem* below);
    Q_INVOKABLE void hideToolTip();

    [[nodiscard]] QQuickWindow* libraryWindow() const { return m_library; }
    [[nodiscard]] QQuickWindow* miniWindow() const { return m_mini; }
    [[nodiscard]] QQuickWindow* settingsWindow() const { return m_settings; }
    [[nodiscard]] bool hasEngine() const { return bool(m_engine); }

    // Where the mini panel goes: the saved frame when there is one (forced back to 378 × 60, keeping
    // its right and bottom edges), else the top right of the usable screen, 20 from both edges.
    [[nodiscard]] static QRect miniFrame(const std::optional<QRect>& saved, const QRect& usableScreen,
                                         QSize size = miniSize);

    // A restored frame, brought back onto a screen when too little of it lies on any (a monitor
    // unplugged since): then it goes to the middle of the first screen, made no larger than it.
    // Enough is a corner the size of a title bar's grip, 64 × 32.
    [[nodiscard]] static QRect onScreen(const QRect& frame, const QList<QRect>& usableScreens);

private:
    [[nodiscard]] QQuickWindow* create(const char* file);
    void remember(QQuickWindow* window, const QString& key);
    [[nodiscard]] std::optional<QRect> savedFrame(const QString& key) const;

    ModelHooks m_model;
    Preferences& m_preferences;
    std::unique_ptr<QQmlEngine> m_engine;
    class MainMenuActions* m_menu = nullptr;
    QPointer<QQuickWindow> m_library;
    QPointer<QQuickWindow> m_mini;
    QPointer<QQuickWindow> m_settings;
    QList<QPointer<QQuickWindow>> m_hiddenForRegionSelection;
};

} // namespace glintfold
