/*
 * Serves colours straight from the application's palette and emits one shared signal when that
 * palette changes, upon which bindings read them again.
 */
#include "SystemColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace glintfold {

namespace {

// Read from the active group, so the colours stay the same when a window loses focus.
QColor active(QPalette::ColorRole role) {
    return QGuiApplication::palette().color(QPalette::Active, role);
}

} // namespace

SystemColors::SystemColors(QObject* parent)
    : QObject(parent) {
    // The application hears of a new palette as an event of its own (the signal for it is deprecated).
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

SystemColors* SystemColors::create(QQmlEngine*, QJSEngine*) {
    // The application owns the object; the guarded pointer turns null with its deletion.
    static QPointer<SystemColors> shared;
    if (!shared)
        shared = new SystemColors(QCoreApplication::instance());
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

bool SystemColors::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees other objects' events too, hence the check of the receiver.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return false;
}

QColor SystemColors::window() {
    return active(QPalette::Window);
}

QColor SystemColors::base() {
    return active(QPalette::Base);
}

QColor SystemColors::windowText() {
    return active(QPalette::WindowText);
}

QColor SystemColors::highlight() {
    return active(QPalette::Highlight);
}

} // namespace glintfold
