/*
 * Dispatches one command-line word to a handler and turns the outcome into an exit code, with
 * results on the output stream and complaints on the error stream. Both capture commands first
 * offer the request to a running instance and capture in this process only when none answers; the
 * others read the archive folder or the named files directly. Handlers report a malformed call by
 * returning the usage code, and run() then prints that command's synopsis. The help table feeds
 * the full help, each command's own help and that synopsis, so a command has to appear both there
 * and in run()'s dispatch.
 */
#include "CommandLine.h"

#include "CaptureLibrary.h"
#include "ImageWriter.h"
#include "PDFExporter.h"
#include "TextIndex.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// The exit code for a malformed call, kept apart from 1, which means a well-formed command failed
// or a search matched nothing. Handlers can return it without printing, because run() adds the
// synopsis when it sees this value.
constexpr int usageError = 2;

// The running instance's answer to a request, printed; none when no instance runs.
std::optional<int> askRunning(const QString& request, const CommandLine::Hooks& hooks,
                              CommandLine::Streams io) {
    if (!hooks.runningInstance)
        return std::nullopt;
    const auto answer = hooks.runningInstance(request);
    if (!answer)
        return std::nullopt;
    // The answer is a status word, a space and the text: "ok /a/b.png" prints "/a/b.png" from
    // index 3. A bare "ok" is shorter than that, so mid() gives an empty string and no blank line
    // is printed.
    if (answer->startsWith(u"ok"_s)) {
        const QString printed = answer->mid(3);
        if (!printed.isEmpty())
            io.out << printed << Qt::endl;
        return 0;
    }
    // "error " is six characters, hence mid(6). An answer with neither prefix is printed whole and
    // still counts as a failure, so an unexpected reply is not lost.
    io.err << (answer->startsWith(u"error "_s) ? answer->mid(6) : *answer) << Qt::endl;
    return 1;
}

// Runs one request of the capture service in this process and waits for it; none, after saying why
// on the error stream, when it failed.
template<typename T>
std::optional<T> captureHere(ScreenCapturing* capturer, CommandLine::Streams io,
                             QFuture<Result<T, CaptureError>> (CaptureService::*request)(const AppSettings&),
                             const AppSettings& settings) {
    if (!capturer) {
        io.err << u"화면에 연결할 수 없습니다. X11이나 Wayland 데스크톱 세션에서 실행해 주세요."_s
               << Qt::endl;
        return std::nullopt;
    }
    // The service is local to this call, so the function must not return before the request has
    // finished; the wait below guarantees that.
    CaptureService service(*capturer);
    QFuture<Result<T, CaptureError>> future = (service.*request)(settings);
    // The main thread keeps its event loop going meanwhile: D-Bus answers (the screenshot portal's)
    // reach their receivers only through it.
    QEventLoop loop;
    QFutureWatcher<Result<T, CaptureError>> watcher;
    // Connected before setFuture(), so the finished signal cannot be emitted with nobody
    // listening. The watcher delivers it through this thread's event loop, so a request that ends
    // between the isFinished() check and exec() still makes the loop quit.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A future that is already finished needs no loop, and result() below returns at once.
    if (!future.isFinished())
        loop.exec();
    const Result<T, CaptureError> result = future.result();
    if (!result.ok()) {
        io.err << result.error().errorDescription() << Qt::endl;
        return std::nullopt;
    }
    return result.value();
}

int captureToClipboard(SettingsStore& store, ScreenCapturing* capturer, CommandLine::Streams io,
                       const CommandLine::Hooks& hooks) {
    // The condition tests whether there was an answer, not its number: an exit code of 0 from the
    // running instance also returns here. The stored settings are loaded only when no instance
    // replied.
    if (const auto code = askRunning(u"capture --clipboard"_s, hooks, io))
        return *code;
    const auto captured = captureHere(capturer, io, &CaptureService::captureImage, store.load());
    if (!captured)
        return 1;
    const auto png = ImageWriter::encode(captured->image, ImageFormat::png, captured->scale * 72, 0.9);
    // The order of the tests matters: value() is reached only after encoding succeeded and a hook
    // is known to be set, since calling an empty std::function throws. All three failures give the
    // same message and exit code 1.
    if (!png.ok() || !hooks.serveClipboard || !hooks.serveClipboard(png.value())) {
        io.err << u"클립보드에 복사하지 못했습니다."_s << Qt::endl;
        return 1;
    }
    return 0;
}

int capture(SettingsStore& store, ScreenCapturing* capturer, CommandLine::Streams io,
            const CommandLine::Hooks& hooks) {
    if (const auto code = askRunning(u"capture"_s, hooks, io))
        return *code;
    const auto path = captureHere(capturer, io, &CaptureService::capture, store.load());
    if (!path)
        return 1;
    io.out << *path << Qt::endl;
    return 0;
}

// An empty listing would read as an empty archive; a folder that is not there is a mistake to report.
bool isFolder(const QString& folder, CommandLine::Streams io) {
    if (QFileInfo(folder).isDir())
        return true;
    io.err << u"폴더가 없습니다: %1"_s.arg(folder) << Qt::endl;
    return false;
}

// Pictures whose names are not UTF-8 cannot be opened by name: the user hears which, never nothing.
void tellUnnamed(const QStringList& unnamed, CommandLine::Streams io) {
    if (unnamed.isEmpty())
        return;
    io.err
        << u"이름이 UTF-8이 아니어서 열 수 없는 이미지 %1장을 뺐습니다 (이름을 UTF-8로 바꾸면 들어갑니다): %2"_s
               .arg(unnamed.size())
               .arg(unnamed.join(u", "_s))
        << Qt::endl;
}

int list(const QStringList& args, SettingsStore& store, CommandLine::Streams io) {
    // A single argument beginning with a dash is taken for a mistyped option, not a folder. A
    // folder really named "-old" can be given as "./-old".
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(u'-')))
        return usageError;
    const QString folder = args.isEmpty() ? store.load().captureDirectoryPath() : args.first();
    if (!isFolder(folder, io))
        return 1;
    QStringList unnamed;
    for (const CaptureItem& item : CaptureLibrary::items(folder, &unnamed))
        io.out << item.id() << u'\n';
    // Flushed before the note on the error stream, so that the names come first when both streams
    // reach the same terminal. Pictures left out do not make the listing a failure: the code stays
    // 0.
    io.out.flush();
    tellUnnamed(unnamed, io);
    return 0;
}

// A recogniser maker that notes when none could be made.
MakeRecognizer noting(const CommandLine::Hooks& hooks, std::atomic<bool>& missing) {
    // The returned maker holds references to both arguments, so it must not outlive them. The flag
    // is only ever set, never cleared, and only if somebody asks for a recogniser; callers read it
    // after the reading is done. Being atomic, it may be set from another thread than the one that
    // reads it.
    return [&hooks, &missing]() -> std::unique_ptr<TextRecognizer> {
        std::unique_ptr<TextRecognizer> recognizer = hooks.makeRecognizer ? hooks.makeRecognizer() : nullptr;
        if (!recognizer)
            missing = true;
        return recognizer;
    };
}

// Built once during static initialisation and shared by the export, search and text messages.
const QString missingModels = missingModelsHint();

int exportPdf(QStringList args, SettingsStore& store, CommandLine::Streams io,
              const CommandLine::Hooks& hooks) {
    // The stored settings are the starting values and the arguments override them from left to
    // right, so the last one wins: "--searchable --plain" exports without text.
    const AppSettings settings = store.load();
    PDFPageMode mode = settings.pdfPageMode;
    bool searchable = settings.searchablePdf;
    QString folder = settings.captureDirectoryPath();
    QString output;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // An option needing a value matches only while an argument is left. A trailing "--page"
        // therefore falls through to the last branch and is a usage error, as is a second output
        // name.
        if (a == u"--page"_s && !args.isEmpty()) {
            const QString page = args.takeFirst();
            if (page == u"fit"_s)
                mode = PDFPageMode::fitImage;
            else if (page == u"a4"_s)
                mode = PDFPageMode::a4;
            else {
                io.err << u"--page에는 fit이나 a4를 씁니다. 받은 값: "_s << page << u'\n';
                return usageError;
            }
        } else if (a == u"--from"_s && !args.isEmpty()) {
            folder = args.takeFirst();
        } else if (a == u"--searchable"_s) {
            searchable = true;
        } else if (a == u"--plain"_s) {
            searchable = false;
        } else if (output.isEmpty() && !a.startsWith(u"--"_s)) {
            output = a;
        } else {
            return usageError;
        }
    }
    if (output.isEmpty())
        return usageError;
    if (!isFolder(folder, io))
        return 1;
    QStringList images, unnamed;
    for (const CaptureItem& item : CaptureLibrary::items(folder, &unnamed))
        images.append(item.path);
    tellUnnamed(unnamed, io);
    PDFExporter::PageTexts texts;
    // Reading text is the slow part, so it is skipped for a plain export and for a folder without
    // pictures.
    if (searchable && !images.isEmpty()) {
        std::atomic<bool> missing = false;
        const QList<std::optional<RecognizedPage>> pages =
            readTexts(images, TextIndex(hooks.textCacheFolder), noting(hooks, missing));
        // A PDF that is not searchable after all would be a failure reported as success.
        if (missing) {
            io.err << u"글자 인식 데이터가 없어 검색 가능한 PDF를 만들 수 없습니다. "_s << missingModels
                   << Qt::endl;
            return 1;
        }
        // The pages are matched to the pictures by index. A picture whose text could not be read
        // gets no entry in the map.
        for (qsizetype i = 0; i < images.size(); ++i)
            if (pages[i])
                texts.insert(images[i], *pages[i]);
    }
    const auto result = PDFExporter::exportPdf(images, QFileInfo(output).absoluteFilePath(), mode,
                                               searchable ? &texts : nullptr);
    if (!result.ok()) {
        io.err << result.error().errorDescription() << Qt::endl;
        return 1;
    }
    // Two kinds of omission are added up: with 3 pictures the exporter skipped and 2 left out for
    // their names, the second number is 5.
    io.out << u"%1쪽, 읽을 수 없어 뺀 이미지 %2장"_s.arg(result.value().pageCount)
                  .arg(result.value().skipped.size() + unnamed.size());
    if (searchable)
        io.out << u", 글자를 읽지 못해 텍스트 없이 넣은 쪽 %1쪽"_s.arg(result.value().pagesWithoutText);
    io.out << Qt::endl;
    return 0;
}

int search(QStringList args, SettingsStore& store, CommandLine::Streams io, const CommandLine::Hooks& hooks) {
    QString folder = store.load().captureDirectoryPath();
    QStringList words;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--from"_s && !args.isEmpty())
            folder = args.takeFirst();
        else if (a.startsWith(u"--"_s))
            return usageError;
        else
            words.append(a);
    }
    // Checked on the joined words, before the folder is looked at, so a call with no words, or
    // with nothing the search can use, is a usage error and reads no captures.
    if (TextSearch(words.join(u' ')).isEmpty())
        return usageError;
    if (!isFolder(folder, io))
        return 1;
    QStringList paths;
    for (const CaptureItem& item : CaptureLibrary::items(folder))
        paths.append(item.path);
    std::atomic<bool> noRecognizer = false;
    const SearchResult result = searchCaptures(paths, words.join(u' '), TextIndex(hooks.textCacheFolder),
                                               noting(hooks, noRecognizer));
    for (const QString& path : result.found)
        io.out << QFileInfo(path).fileName() << u'\n';
    io.out.flush();
    // A missing recogniser does not abort the search: whatever was found has been printed already,
    // and this note only says how many captures remained unread. The exit code depends on the
    // matches alone.
    if (noRecognizer)
        io.err << u"글자 인식 데이터가 없어 아직 읽지 않은 캡처 %1장은 찾지 못했습니다. "_s.arg(result.unread)
               << missingModels << Qt::endl;
    else if (result.unread > 0)
        io.err << u"글자를 읽을 수 없어 뺀 캡처 %1장"_s.arg(result.unread) << Qt::endl;
    // As grep does: 1 when nothing matched.
    return result.found.isEmpty() ? 1 : 0;
}

int text(const QStringList& files, CommandLine::Streams io, const CommandLine::Hooks& hooks) {
    // One argument beginning with "--" rejects the whole call before any file is read, so there is
    // no partial output ahead of a usage error.
    if (files.isEmpty() || std::ranges::any_of(files, [](const QString& f) { return f.startsWith(u"--"_s); }))
        return usageError;
    const TextIndex index(hooks.textCacheFolder);
    std::unique_ptr<TextRecognizer> recognizer;
    bool asked = false, missing = false;
    // Makes the recogniser when it is first asked for and shares it between the files. "asked"
    // keeps a failed attempt from being repeated for every file. The pointer handed out belongs to
    // this function and is valid until it returns.
    const auto recognise = [&]() -> TextRecognizer* {
        if (!asked) {
            asked = true;
            recognizer = hooks.makeRecognizer ? hooks.makeRecognizer() : nullptr;
            missing = !recognizer;
        }
        return recognizer.get();
    };
    int code = 0;
    bool first = true;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile()) {
            io.err << u"파일을 읽을 수 없습니다: %1"_s.arg(file) << Qt::endl;
            // A bad file sets the final code to 1 but the remaining files are still read; no later
            // success sets it back to 0.
            code = 1;
            continue;
        }
        const std::optional<RecognizedPage> page = index.text(file, recognise);
        if (!page) {
            // "missing" stays set for all later files once one attempt failed, so the index is
            // asked about this file too: one with a kept result gets the message about the file
            // itself instead.
            if (missing && !index.cached(file))
                io.err << u"글자 인식 데이터가 없어 글자를 읽을 수 없습니다. "_s << missingModels << Qt::endl;
            else
                io.err << u"글자를 읽을 수 없는 파일입니다: %1"_s.arg(file) << Qt::endl;
            code = 1;
            continue;
        }
        // As head(1) does with several files.
        if (files.size() > 1)
            io.out << (first ? u""_s : u"\n"_s) << u"==> "_s << file << u" <==\n"_s;
        // Cleared only after a file was printed, so if the first file fails, the next header still
        // starts without a blank line above it.
        first = false;
        const QString read = page->text();
        io.out << read << (read.isEmpty() ? u""_s : u"\n"_s);
        io.out.flush();
    }
    return code;
}

// Names the first argument that is not a tray switch: for "--show-mini lst" that is "lst". At
// least one such argument must exist, which handles() establishes, because the iterator is
// dereferenced without comparing it to the end.
int unknown(const QStringList& arguments, CommandLine::Streams io) {
    const auto word = std::ranges::find_if(
        arguments, [](const QString& a) { return !CommandLine::traySwitches.contains(a); });
    io.err << (word->startsWith(u'-') ? u"알 수 없는 옵션입니다: %1"_s : u"알 수 없는 명령입니다: %1"_s)
                  .arg(*word)
           << Qt::endl
           << u"사용법은 glintfold --help로 볼 수 있습니다."_s << Qt::endl;
    return usageError;
}

} // namespace

// An empty list gives false, so starting the program without arguments leads to the tray. One
// foreign word among tray switches is enough for true.
bool CommandLine::handles(const QStringList& arguments) {
    // Everything but the tray program's own switches is ours, mistakes included: a misspelt command
    // must be reported, not start a second tray program.
    return std::ranges::any_of(arguments, [](const QString& a) { return !traySwitches.contains(a); });
}

namespace {

// One command of the help text: its synopsis and what it does, as `--help` and its own `--help` show it.
struct CommandHelp {
    QString name;
    QString text;
};

// The order here is the order in the full help. Each name must equal the word run() compares with:
// without an entry, a command's own --help is not recognised and its synopsis is empty.
const QList<CommandHelp>& commandHelp() {
    static const QList<CommandHelp> help{
        {u"capture"_s,
         u"  capture                       저장된 설정대로 캡처하고 새 파일의 경로를 출력합니다\n"
         "  capture --clipboard           파일 없이 클립보드로만 캡처합니다\n"_s},
        {u"list"_s,
         u"  list [폴더]                   보관함을 사용자가 정한 순서대로 한 줄에 하나씩 출력합니다\n"_s},
        {u"export-pdf"_s,
         u"  export-pdf [--page fit|a4] [--searchable|--plain] [--from 폴더] 출력.pdf\n"
         "                                보관함을 순서대로 PDF 하나로 내보냅니다\n"
         "                                (--searchable: 읽어 낸 글자를 보이지 않는 텍스트로 얹어\n"
         "                                PDF에서 찾고 복사할 수 있게 합니다)\n"_s},
        {u"search"_s,
         u"  search 낱말… [--from 폴더]    낱말이 모두 들어 있는 캡처를 정한 순서대로 출력합니다\n"
         "                                (처음 찾을 때 캡처의 글자를 읽어 두므로 오래 걸릴 수 있습니다)\n"_s},
        {u"text"_s, u"  text 파일…                    캡처에서 읽어 낸 글자를 읽는 순서대로 출력합니다\n"_s},
    };
    return help;
}

// An empty result means the word is not a command, which run() relies on as its test.
QString helpOf(const QString& command) {
    for (const CommandHelp& h : commandHelp())
        if (h.name == command)
            return h.text;
    return {};
}

} // namespace

QString CommandLine::usage(const AppSettings& settings) {
    QString commands;
    for (const CommandHelp& h : commandHelp())
        commands += h.text;
    // The three values go into one arg() call, which replaces all markers in a single pass.
    // Chained calls would also replace a "%" marker that happened to stand in a hotkey's name or
    // in the command texts.
    return u"사용법: glintfold [명령]\n"
           "\n"
           "명령 없이 실행하면 트레이에 머무는 Glintfold가 시작됩니다 (%1 캡처, %2 클립보드로 캡처).\n"
           "이미 실행 중이면 보관함 창을 보여 줍니다.\n"
           "\n"
           "%3"
           "  --show-library                보관함 창을 엽니다\n"
           "  --show-mini                   미니 창을 엽니다\n"
           "  --show-settings               설정 창을 엽니다\n"
           "  --request-permission          화면 캡처 권한을 요청합니다\n"
           "  --replace                     실행 중인 Glintfold를 끝내고 새로 시작합니다\n"
           "  --help                        이 도움말을 보여 줍니다\n"
           "  --version                     버전을 보여 줍니다\n"
           "\n"
           "데스크톱 세션은 저절로 고릅니다 (WAYLAND_DISPLAY가 있으면 Wayland, 아니면 X11).\n"
           "  --wayland, --x11              세션을 직접 고릅니다 (환경 변수 GLINTFOLD_SESSION=wayland|x11과 "
           "같습니다)\n"
           "  GLINTFOLD_WAYLAND_CAPTURE=portal\n"
           "                                Wayland에서 컴포지터의 화면 복사 대신 스크린샷 포털로 캡처합니다\n"_s
               .arg(settings.hotkey.displayString(), settings.clipboardHotkey.displayString(), commands);
}

QString CommandLine::commandUsage(const QString& command) {
    return u"사용법:\n"_s + helpOf(command);
}

int CommandLine::run(const QStringList& arguments, SettingsStore& store, ScreenCapturing* capturer,
                     Streams io, const Hooks& hooks) {
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    // Starts as the usage error so that a branch which accepts none of its argument forms, such as
    // "capture --foo", ends in the synopsis without an else of its own.
    int code = usageError;
    if (command == u"--help"_s || command == u"-h"_s) {
        io.out << usage(store.load());
        io.out.flush();
        return 0;
    }
    if (command == u"--version"_s) {
        io.out << u"Glintfold "_s << QStringLiteral(GLINTFOLD_VERSION) << Qt::endl;
        return 0;
    }
    // Tested before the dispatch, so "search cat -h" shows the help and does not search for "-h",
    // and "export-pdf --help" never reaches the option parser. An unknown word is excluded here
    // and is reported as unknown below.
    if (!helpOf(command).isEmpty() && (rest.contains(u"--help"_s) || rest.contains(u"-h"_s))) {
        io.out << commandUsage(command);
        io.out.flush();
        return 0;
    }
    if (command == u"capture"_s) {
        if (rest.isEmpty())
            code = capture(store, capturer, io, hooks);
        else if (rest == QStringList{u"--clipboard"_s})
            code = captureToClipboard(store, capturer, io, hooks);
    } else if (command == u"list"_s)
        code = list(rest, store, io);
    else if (command == u"export-pdf"_s)
        code = exportPdf(rest, store, io, hooks);
    else if (command == u"search"_s)
        code = search(rest, store, io, hooks);
    else if (command == u"text"_s)
        code = text(rest, io, hooks);
    else
        return unknown(arguments, io);
    if (code == usageError)
        io.err << commandUsage(command) << u"자세한 내용은 glintfold --help로 볼 수 있습니다.\n"_s;
    io.err.flush();
    return code;
}

} // namespace glintfold
