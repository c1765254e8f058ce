/*
 * Holds the current notice and, for one shown by show(), starts a timer that takes it down again.
 */
#include "NoticeBoard.h"

namespace glintfold {

NoticeBoard::NoticeBoard(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock) {}

void NoticeBoard::setNotice(const Notice& notice) {
    m_notice = notice;
    Q_EMIT changed();
}

void NoticeBoard::show(const Notice& notice) {
    setNotice(notice);
    const QUuid id = notice.id;
    m_clock.after(lifetime, this, [this, id] {
        // An older notice's timer finds another id here and leaves the newer one up.
        if (m_notice.id == id)
            setNotice(Notice{});
    });
}

} // namespace glintfold
