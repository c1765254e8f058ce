#pragma once

#include "CaptureError.h"
#include "DesktopServices.h"

#include <QString>
#include <atomic>

namespace glintfold::wayland {

// The screenshot portal's permission: read from the portal's permission store (table "screenshot"),
// asked for through a non-interactive screenshot, erased by deleting our entry. Where the compositor
// lets every client copy the screen (wlr-screencopy), there is nothing to ask.
class PortalPermission final : public ScreenPermission {
public:
    static inline const QString appId = QStringLiteral("io.glintfold.Glintfold");
    explicit PortalPermission(bool screenCopyAvailable);
    bool check() override;
    bool request() override;
    void openSettings() override;
    bool resetRecord() override;
    [[nodiscard]] QString settingsPlace() const override;
    [[nodiscard]] Refusal refusal() const override { return m_refusal; }

    // Whether a screenshot may make the desktop ask the user first, so that the request may wait for
    // as long as the question stays: GNOME asks until our answer on record is "yes" (as the last
    // check() read it); KDE and the wlroots portal never ask a program that is not sandboxed.
    [[nodiscard]] bool mayAsk() const;

    // What the portal answered a screenshot (any thread): a refusal counts until a picture comes.
    void noteAnswer(bool taken) { m_refusedNow = !taken; }
    // The error of a refused screenshot, worded for how it was refused.
    [[nodiscard]] CaptureError refused(bool userWasAsked) const;

    // Makes our application id known to the portals: a systemd scope named after it (AppScope), else
    // org.freedesktop.host.portal.Registry (portal 1.18 and later). Call before any portal call.
    static void registerApplication();
    // The id the portals know this program by: ours once registered, else the empty id they give
    // every program they cannot name (and under which they keep its permissions).
    [[nodiscard]] static QString knownAs();

private:
    // Our answers in the permission store's "screenshot" table ("yes", "no"); none when unknown.
    [[nodiscard]] static QStringList answersOnRecord();

    bool m_screenCopy;
    std::atomic<bool> m_refusedNow = false;
    std::atomic<bool> m_grantedOnRecord = false; // as the last check() found it
    Refusal m_refusal = Refusal::none;           // as the last check() found it
};

} // namespace glintfold::wayland
