/*
 * Turns a capture failure into a Korean sentence for the user. The kind picks the sentence, and
 * most kinds that carry a detail (a path or a reason) append it after a colon. An errno becomes
 * its own short sentence in systemErrorDescription(), which the folder failure stores as its cause
 * when it is built, so errorDescription() later only joins texts and needs no errno.
 */
#include "CaptureError.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace glintfold {

CaptureError CaptureError::cannotCreateDirectory(const QString& path, int errorNumber) {
    // ENOTDIR is worded here and not by systemErrorDescription(), whose sentence says just that
    // something is not a folder. When making a folder it means that a file stands at that path or
    // at one of its parents, which tells the user what to move.
    return {Kind::cannotCreateDirectory, path,
            errorNumber == ENOTDIR ? u"그 자리나 그 위에 폴더가 아닌 파일이 있습니다."_s
                                   : systemErrorDescription(errorNumber)};
}

QString CaptureError::errorDescription() const {
    switch (m_kind) {
    case Kind::cannotCreateDirectory:
        // The cause goes in brackets after the path. An error built without an errno has an empty
        // cause, and then the brackets are left out too.
        return u"저장 폴더를 만들 수 없습니다: "_s + m_detail +
               (m_why.isEmpty() ? QString() : u" ("_s + m_why + u')');
    case Kind::writeFailed:
        return u"캡처 파일을 저장하지 못했습니다: "_s + m_detail;
    case Kind::captureFailed:
        return u"화면을 캡처하지 못했습니다: "_s + m_detail;
    case Kind::regionNotSet:
        return u"캡처할 영역이 아직 지정되지 않았습니다."_s;
    case Kind::permissionDenied:
        return m_detail.isEmpty()
                   ? u"화면 캡처 권한이 필요합니다. 데스크톱 설정에서 Glintfold를 허용해 주세요."_s
                   : m_detail;
    case Kind::invalidFolderName:
        return u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s;
    case Kind::displayNotFound:
        return u"영역을 지정했던 디스플레이를 찾을 수 없습니다. 영역을 다시 지정해 주세요."_s;
    case Kind::regionOutOfBounds:
        return u"지정한 영역이 화면을 벗어났습니다. 영역을 다시 지정해 주세요."_s;
    case Kind::copyFailed:
        return u"화면은 캡처했지만 클립보드에 복사하지 못했습니다: "_s + m_detail;
    case Kind::savingBehind:
        return u"앞의 캡처들을 아직 저장하고 있어 이번에는 캡처하지 않았습니다. 저장 폴더의 장치가 느립니다. 잠시 뒤에 다시 눌러 주세요."_s;
    }
    // The switch has no default, so a compiler can warn about a Kind without a case. Reaching this
    // line is undefined behaviour: a new Kind needs its own return above.
    Q_UNREACHABLE();
    return {};
}

QString systemErrorDescription(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return u"디스크 공간이 부족합니다."_s;
    case EDQUOT:
        return u"디스크 사용 한도를 넘었습니다."_s;
    case EFBIG:
        return u"파일이 너무 큽니다."_s;
    case EACCES:
    case EPERM:
        return u"접근 권한이 없습니다."_s;
    case EROFS:
        return u"읽기 전용 파일 시스템입니다."_s;
    case EIO:
        return u"입출력 오류가 발생했습니다."_s;
    case ENOENT:
        return u"파일이나 폴더가 없습니다."_s;
    case ENOTDIR:
        return u"폴더가 아닙니다."_s;
    case EISDIR:
        return u"같은 이름의 폴더가 있습니다."_s;
    case EEXIST:
        return u"같은 이름의 파일이 이미 있습니다."_s;
    case ENAMETOOLONG:
        return u"파일 이름이 너무 깁니다."_s;
    case ELOOP:
        return u"심볼릭 링크가 너무 많이 이어집니다."_s;
    case EMFILE:
    case ENFILE:
        return u"열린 파일이 너무 많습니다."_s;
    case EBUSY:
    case ETXTBSY:
        return u"다른 프로그램이 사용 중입니다."_s;
    case ENOTEMPTY:
        return u"폴더가 비어 있지 않습니다."_s;
    case EXDEV:
        return u"다른 파일 시스템으로는 옮길 수 없습니다."_s;
    case ENOMEM:
        return u"메모리가 부족합니다."_s;
    case EINTR:
    case EAGAIN:
        return u"작업이 중단되었습니다. 다시 시도해 주세요."_s;
    default: {
        // Anything rarer is named by its symbol, which can still be looked up; the system's own
        // sentence would be English.
        const char* name = strerrorname_np(errorNumber);
        // strerrorname_np() gives null for a number it does not know; the sentence then carries
        // the bare number.
        return name ? u"시스템 오류가 발생했습니다 (%1)."_s.arg(QLatin1StringView(name))
                    : u"시스템 오류가 발생했습니다 (오류 번호 %1)."_s.arg(errorNumber);
    }
    }
}

} // namespace glintfold
