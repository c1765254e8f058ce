#pragma once

#include "DesktopServices.h"
#include "Notice.h"

#include <QObject>
#include <chrono>

namespace glintfold {

// The library's one notice at a time: what every area says to the user in the notice bar. A notice
// shown by show() goes after its lifetime unless another has replaced it by then.
class NoticeBoard final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds lifetime{6000};

    explicit NoticeBoard(Clock& clock, QObject* parent = nullptr);

    [[nodiscard]] const Notice& notice() const { return m_notice; }
    void setNotice(const Notice& notice);
    void show(const Notice& notice);
    // Shorthands for the common case of a text alone.
    void tell(const QString& text) { show(Notice::make(text, false)); }
    void warn(const QString& text) { show(Notice::make(text, true)); }

Q_SIGNALS:
    void changed();

private:
    Clock& m_clock;
    Notice m_notice;
};

} // namespace glintfold
