#include "TextIndex.h"

#include "FileWriting.h"
#include "ImageLoading.h"
#include "Parallel.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <openssl/evp.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// A cache entry of a 4K page of dense text is about 100 KB; anything far larger is not ours.
constexpr qint64 maxEntryBytes = 16 << 20;

} // namespace

TextIndex::TextIndex(QString folder)
    : m_folder(std::move(folder)) {}

QString TextIndex::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           u"/glintfold/text/tesseract-"_s + QString::fromLatin1(recognizerModels) + u'-' +
           QString::fromLatin1(recognizerReading);
}

std::optional<QString> TextIndex::contentKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // libcrypto rather than QCryptographicHash: Qt 6.4's SHA-256 is plain C (170 MB/s here), while
    // libcrypto's uses the CPU's SHA instructions (1.6 GB/s); every capture is hashed at least once.
    // Each step's result is checked: a digest that failed half-way must never name a cache entry.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.constData(), std::size_t(n)) != 1)
            return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 32)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString TextIndex::entryPath(const QString& key) const {
    return m_folder + u'/' + key + u".json"_s;
}

std::optional<RecognizedPage> TextIndex::load(const QString& key) const {
    // An entry is a file of ours: a link planted under its name is not read through.
    const int fd = ::open(QFile::encodeName(entryPath(key)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || file.size() > maxEntryBytes)
        return std::nullopt;
    return RecognizedPage::decode(file.readAll());
}

bool TextIndex::store(const QString& key, const RecognizedPage& page) const {
    // Written only into a folder of ours, and by replacing the name: a planted link is replaced,
    // never written through. What was read off a user's screens stays theirs: 0600.
    return FileWriting::ownFolder(m_folder) && !FileWriting::replaceFile(entryPath(key), page.encode(), 0600);
}

std::optional<RecognizedPage> TextIndex::cached(const QString& path) const {
    const std::optional<QString> key = contentKey(path);
    return key ? load(*key) : std::nullopt;
}

std::optional<RecognizedPage> TextIndex::text(const QString& path, TextRecognizer& recognizer) const {
    return text(path, [&recognizer] { return &recognizer; });
}

std::optional<RecognizedPage> TextIndex::text(const QString& path,
                                              const std::function<TextRecognizer*()>& recognizer,
                                              const TextRecognizer::Progress& progress) const {
    const std::optional<QString> key = contentKey(path);
    if (!key)
        return std::nullopt;
    if (std::optional<RecognizedPage> page = load(*key))
        return page;
    TextRecognizer* const recognise = recognizer();
    if (!recognise)
        return std::nullopt;
    // The recogniser reads grey: a reader holds 8 MB of a 4K page instead of 41.
    const QImage image = ImageLoading::readGrey(path);
    if (image.isNull())
        return std::nullopt;
    std::optional<RecognizedPage> page = recognise->recognize(image, progress);
    // The file may have changed while it was read: kept under the key of what was hashed only if
    // it is still that content.
    if (page && contentKey(path) == key)
        store(*key, *page); // a cache that cannot be written still gives the answer
    return page;
}

QList<std::optional<RecognizedPage>> readTexts(const QStringList& paths, const TextIndex& index,
                                               const MakeRecognizer& makeRecognizer,
                                               const ReportProgress& progress) {
    // One recogniser per worker, made when that worker first needs one.
    std::vector<std::shared_ptr<TextRecognizer>> recognizers(
        std::size_t(std::min(Parallel::cores(), maxReaders)));
    // Each page's share read, in thousandths: the pages under way count with what they have read.
    std::vector<std::atomic<int>> read(std::size_t(paths.size()));
    std::atomic<long long> done = 0;
    QMutex reporting;
    const auto advance = [&](qsizetype i, int thousandths) {
        const int before = read[std::size_t(i)].exchange(thousandths);
        const long long now = done += thousandths - before;
        if (progress) {
            const QMutexLocker lock(&reporting);
            progress({double(now) / 1000, int(paths.size())});
        }
    };
    QList<std::optional<RecognizedPage>> pages(paths.size());
    Parallel::forEach(paths.size(), int(recognizers.size()), [&](qsizetype i, int worker) {
        pages[i] = index.text(
            paths[i],
            [&]() -> TextRecognizer* {
                std::shared_ptr<TextRecognizer>& mine = recognizers[std::size_t(worker)];
                if (!mine)
                    mine = makeRecognizer();
                return mine.get();
            },
            [&](double share) { advance(i, std::clamp(int(share * 1000), 0, 999)); });
        advance(i, 1000);
    });
    return pages;
}

SearchResult searchCaptures(const QStringList& paths, const QString& query, const TextIndex& index,
                            const MakeRecognizer& makeRecognizer, const ReportProgress& progress) {
    const TextSearch search(query);
    const QList<std::optional<RecognizedPage>> pages = readTexts(paths, index, makeRecognizer, progress);
    SearchResult result;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!pages[i])
            ++result.unread;
        else if (search.matches(pages[i]->text()))
            result.found.append(paths[i]);
    }
    return result;
}

} // namespace glintfold
