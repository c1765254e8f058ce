#pragma once

#include "DesktopServices.h"
#include "WaylandDisplays.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <functional>

struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

namespace glintfold::wayland {

// The clipboard through wlr-data-control, which any client may set without focus (sway, KDE); where
// the compositor lacks it, Qt's clipboard, which Wayland honours only from the focused window.
class WaylandClipboard final : public Clipboard {
public:
    explicit WaylandClipboard(MainThreadDisplay* display);
    ~WaylandClipboard() override;
    bool setPng(const QByteArray& png) override;
    bool setText(const QString& text) override;
    [[nodiscard]] QString lastError() const override { return m_error; }
    // Only what data control offers can be handed over: a keeper has no window to hold the rest.
    [[nodiscard]] QByteArray heldPng() const override { return m_source && m_isPng ? m_data : QByteArray(); }
    // Called back when another program took the clipboard over.
    std::function<void()> onLost;

    // Data-control callbacks.
    void send(const char* mime, int fd);
    void cancelled(zwlr_data_control_source_v1* source);

private:
    // Offers `data` under each of `types` through data control, or through Qt's clipboard (from the
    // focused window only) with `fallback` filled in.
    bool offer(const QByteArray& data, bool isPng, const QList<QByteArray>& types, QMimeData* fallback);

    MainThreadDisplay* m_display;
    zwlr_data_control_device_v1* m_device = nullptr;
    zwlr_data_control_source_v1* m_source = nullptr;
    QByteArray m_data;
    QList<QByteArray> m_types;
    bool m_isPng = false;
    QString m_error;
};

} // namespace glintfold::wayland
