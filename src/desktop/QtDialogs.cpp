/*
 * Puts the program's questions to the user and hands each answer to a callback, so no call here
 * waits for the user. A folder or PDF destination goes first through askPortal(), which reads the
 * version of the desktop's file chooser, sends the request and turns the returned URI into a local
 * path. When that cannot run, the matching Qt file dialog asks instead, with the same callback.
 * Either way the answer is a path, or nullopt when none was chosen. The folder name and the about
 * box are Qt dialogs opened through showOver().
 */
#include "QtDialogs.h"

#include "PortalRequest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString fileChooser = u"org.freedesktop.portal.FileChooser"_s;

// A path as the portal takes it: bytes ending in a NUL.
QByteArray portalPathBytes(const QString& path) {
    // The NUL is counted in the array's size: "/tmp" goes out as 5 bytes. encodeName() keeps the
    // file system's own encoding, which a D-Bus string, being UTF-8, could not always carry.
    QByteArray bytes = QFile::encodeName(path);
    bytes.append('\0');
    return bytes;
}

// One filter: a name and its (kind, pattern) pairs, the a(sa(us)) of the portal.
struct Filter {
    QString name;
    // Kind 0 is a glob pattern such as "*.pdf", kind 1 a MIME type.
    QList<std::pair<uint, QString>> patterns;
};

// The nesting of begin and end calls makes the D-Bus signature, so it must stay in step with
// operator>> below and with what the portal expects.
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter) {
    argument.beginStructure();
    argument << filter.name;
    // The element type is named up front so that an empty pattern list still has a signature.
    argument.beginArray(qMetaTypeId<std::pair<uint, QString>>());
    for (const auto& [kind, pattern] : filter.patterns) {
        argument.beginStructure();
        argument << kind << pattern;
        argument.endStructure();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Qt D-Bus registers a type with both directions, so the reader is needed beside the writer. It
// appends to the patterns and therefore expects a fresh Filter.
const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter) {
    argument.beginStructure();
    argument >> filter.name;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        filter.patterns.append({kind, pattern});
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

} // namespace

void QtDialogs::showOver(QDialog* dialog, QWindow* over) {
    // A dialog of no parent went where the window manager put new windows (openbox: half outside
    // the library); tied to the window it was asked from, it opens centred over it, and the
    // desktop keeps it above that window.
    if (over) {
        // windowHandle() is null until winId() has made the native window, so this must come
        // before the transient parent is set.
        dialog->winId(); // its native window, to be tied
        dialog->windowHandle()->setTransientParent(over);
        // The centring reads size() before the dialog has ever been shown, so the layout's size
        // must be applied first. A 300 × 200 dialog over an 800 × 600 window at (100, 100) lands
        // at (350, 300).
        dialog->adjustSize();
        QRect frame(QPoint(), dialog->size());
        frame.moveCenter(over->geometry().center());
        dialog->move(frame.topLeft());
    }
    // No symbols on the buttons: Qt's stock ones match neither the program nor the desktop.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        button->setIcon(QIcon());
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

bool QtDialogs::installQtTranslations() {
    // Every text of the program is Korean, whatever the session's locale: Qt's own must match.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The name is put together from these parts: qtbase_ko_KR is tried first, then shorter forms
    // such as qtbase_ko.
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application would otherwise keep the unused translator as its child until exit. An
        // installed one stays with it for just that long, since installing does not take
        // ownership.
        delete translator;
        return false;
    }
    return true;
}

// Window id 4194311 gives "x11:400007", hex without a "0x". No window gives the empty string,
// which the portal takes as a request without a parent.
QString QtDialogs::portalParentWindow(const QString& platform, const QWindow* window) {
    if (!window || platform != u"xcb"_s)
        return {};
    return u"x11:"_s + QString::number(window->winId(), 16);
}

QtDialogs::QtDialogs(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // Qt D-Bus can only send types it knows: choosePdfDestination() puts a Filter and a list of
    // them into its options, and the pair is the element type named in operator<<.
    qDBusRegisterMetaType<std::pair<uint, QString>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

// Ends in either `answer` or `fallback`. Without a bus connection the fallback runs before this
// returns; otherwise the outcome comes later, which is why the lambdas hold copies of the
// arguments. Both the watcher and the request are tied to this object, so neither callback runs
// once it is gone.
void QtDialogs::askPortal(const QString& method, const QString& title, const QVariantMap& options,
                          uint minimumVersion, Answer answer, std::function<void()> fallback) {
    if (!m_bus.isConnected())
        return fallback();
    QDBusMessage version = QDBusMessage::createMethodCall(portalService, portalPath,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    version << fileChooser << u"version"_s;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(version), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // An error or a reply without a usable number counts as version 0, below the minimums of 1
        // and 3 asked for here.
        const uint found =
            done->isError() ? 0 : done->reply().arguments().value(0).value<QDBusVariant>().variant().toUInt();
        if (found < minimumVersion)
            return fallback();
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, fileChooser, method);
        // The parent is the window focused when the version reply arrives, not when the question
        // was asked. The options are left out, as PortalRequest::start() adds them last.
        call << portalParentWindow(QGuiApplication::platformName(), QGuiApplication::focusWindow()) << title;
        PortalRequest::start(
            m_bus, call, options, this,
            [answer, fallback](std::optional<uint> response, const QVariantMap& results, const QString&) {
                // No answer at all: the chooser could not run, Qt's own dialog instead.
                // Response 2 is the user's too (GTK's chooser closed with Esc): a
                // second chooser after it would ask again what was declined.
                if (!response)
                    return fallback();
                const QUrl chosen(results.value(u"uris"_s).toStringList().value(0));
                if (*response != 0 || !chosen.isLocalFile())
                    return answer(std::nullopt);
                answer(chosen.toLocalFile());
            });
    });
}

// The name is passed on as typed, an empty one included. Cancel, Escape and closing the window all
// give nullopt.
void QtDialogs::askNewFolderName(const QString& suggested, Answer answer) {
    auto* dialog = new QInputDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(u"새 폴더"_s);
    dialog->setLabelText(u"이 폴더를 만들고, 이제부터 캡처를 이 폴더에 쌓습니다."_s);
    dialog->setTextValue(suggested);
    dialog->setOkButtonText(u"만들기"_s);
    dialog->setCancelButtonText(u"취소"_s);
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted ? std::optional(dialog->textValue()) : std::nullopt);
    });
    showOver(dialog, QGuiApplication::focusWindow());
}

void QtDialogs::showAbout(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, u"Glintfold 정보"_s, text, QMessageBox::Close);
    box->setObjectName(u"aboutBox"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text shows characters such as "<" as they are, where Qt would otherwise guess whether
    // the text is rich.
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
    box->button(QMessageBox::Close)->setText(u"닫기"_s);
    showOver(box, QGuiApplication::focusWindow());
}

// OpenFile picks files unless "directory" is set. The fallback carries the same start folder and
// callback into chooseFolderInQt().
void QtDialogs::chooseFolder(const QString& start, Answer answer) {
    // Choosing a folder came with version 3 of the file chooser.
    askPortal(u"OpenFile"_s, u"캡처를 저장할 폴더"_s,
              {{u"directory"_s, true},
               {u"modal"_s, true},
               {u"accept_label"_s, u"선택"_s},
               {u"current_folder"_s, portalPathBytes(start)}},
              3, answer, [start, answer] { chooseFolderInQt(start, answer); });
}

void QtDialogs::chooseFolderInQt(const QString& start, Answer answer) {
    auto* dialog = new QFileDialog(nullptr, u"캡처를 저장할 폴더"_s, start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, u"선택"_s);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        // selectedFiles() can name the current folder even when nothing was picked, so the result
        // code decides first whether there is an answer.
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first())
                                                                : std::nullopt);
    });
    dialog->open();
}

// Needs only version 1 of the chooser. "current_filter" repeats the list's one entry, because the
// portal expects it to be among the filters offered.
void QtDialogs::choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) {
    const QList<Filter> filters{{u"PDF"_s, {{0u, u"*.pdf"_s}}}};
    askPortal(
        u"SaveFile"_s, u"PDF로 내보내기"_s,
        {{u"modal"_s, true},
         {u"accept_label"_s, u"내보내기"_s},
         {u"current_name"_s, proposedName},
         {u"current_folder"_s, portalPathBytes(folder)},
         {u"filters"_s, QVariant::fromValue(filters)},
         {u"current_filter"_s, QVariant::fromValue(filters.first())}},
        1,
        [answer](std::optional<QString> path) {
            // As Qt's dialog does: a name typed without a suffix gets ".pdf".
            if (path && QFileInfo(*path).suffix().isEmpty())
                path->append(u".pdf"_s);
            // "report" has become "report.pdf" here, while "report.txt" keeps its suffix. A
            // nullopt passes through unchanged.
            answer(path);
        },
        [folder, proposedName, answer] { choosePdfDestinationInQt(folder, proposedName, answer); });
}

void QtDialogs::choosePdfDestinationInQt(const QString& folder, const QString& proposedName, Answer answer) {
    // Folder and name go in as one path, which the dialog splits again: "/tmp" and "a.pdf" open
    // /tmp with a.pdf typed in. The default suffix below does the work of the portal path's own
    // ".pdf" step.
    auto* dialog =
        new QFileDialog(nullptr, u"PDF로 내보내기"_s, QDir(folder).filePath(proposedName), u"PDF (*.pdf)"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(u"pdf"_s);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first())
                                                                : std::nullopt);
    });
    dialog->open();
}

} // namespace glintfold
