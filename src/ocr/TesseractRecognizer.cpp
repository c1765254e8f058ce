#include "TesseractRecognizer.h"

#include "TextLineFinder.h"
#include "WordSpacing.h"

#include <QLoggingCategory>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// Tesseract's and Leptonica's own messages ("Detected 176 diacritics", "Warning: Invalid resolution")
// are for their developers, not for whoever runs `glintfold search` in a terminal: they go to this
// category, shown with QT_LOGGING_RULES="glintfold.text.info=true".
Q_LOGGING_CATEGORY(textLog, "glintfold.text", QtWarningMsg)

// Tesseract writes its messages to the file its global parameter debug_file names, opened at the
// first message and kept for the process (emptied, the parameter sends them to stderr again): a
// pipe whose other end a thread of ours reads, line by line, into the log.
void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        leptSetStderrHandler([](const char* message) { qCInfo(textLog, "leptonica: %s", message); });
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
        tesseract::TessBaseAPI settings;
        settings.SetVariable("debug_file", path.c_str());
        std::thread([fd = ends[0]] {
            FILE* in = fdopen(fd, "r");
            char* line = nullptr;
            std::size_t size = 0;
            while (in && getline(&line, &size, in) > 0)
                qCInfo(textLog, "tesseract: %s", QByteArray(line).trimmed().constData());
            std::free(line);
        }).detach();
    });
}

// OpenMP threads of one recognition fight the other recognitions and the captures for the same
// cores (a 4K page took 25 s instead of 6 s on two cores, mostly spinning in the kernel): each
// recognition keeps to its own thread, and parallelism comes from reading several captures at once.
// OMP_THREAD_LIMIT cannot do it from here, since libgomp reads it when it is loaded, before any code
// of ours runs; no active parallel level makes every region of Tesseract's run on the calling thread.
void oneThreadEach() {
    static const bool done = [] {
        omp_set_max_active_levels(0);
        return true;
    }();
    (void)done;
}

bool hasHangul(const QString& text) {
    return std::ranges::any_of(text, [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// Screens are about 96 pixels to the inch; said, so that Tesseract does not guess from the text.
constexpr int screenDpi = 96;

// The median grey just around a box: what its letters stand on.
std::uint8_t backgroundOf(const QImage& grey, const QRect& box) {
    const QRect ring = box.adjusted(-1, -1, 1, 1).intersected(grey.rect());
    std::vector<std::uint8_t> around;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = ring.left(); x <= ring.right(); ++x)
            if (!box.contains(x, y))
                around.push_back(row[x]);
    }
    if (around.empty())
        return 255;
    std::ranges::nth_element(around, around.begin() + std::ptrdiff_t(around.size() / 2));
    return around[around.size() / 2];
}

} // namespace

TesseractRecognizer::TesseractRecognizer()
    : TesseractRecognizer(Options{}) {}

TesseractRecognizer::TesseractRecognizer(Options options)
    : m_options(std::move(options))
    , m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    quietLibraries();
    oneThreadEach();
    // The Hangul models read every line; with line-by-line reading the Latin models read again the
    // lines or words in which they found no Hangul. Tesseract's own mixing of models word by word
    // gives Hangul words to the English model, which "reads" them confidently as Latin capitals
    // ("내용을" as "USS").
    const bool byLine = m_options.layout == Options::Layout::lines && !m_options.mixModels;
    const QString first = byLine ? m_options.models : m_options.models + u'+' + m_options.latinModels;
    // Init returns 0 on success; a missing model is a failure here, never a crash later.
    m_ready = m_api->Init(nullptr, first.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) == 0;
    if (m_ready && byLine && !m_options.latinModels.isEmpty()) {
        m_latin = std::make_unique<tesseract::TessBaseAPI>();
        m_ready = m_latin->Init(nullptr, m_options.latinModels.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) == 0;
    }
}

TesseractRecognizer::~TesseractRecognizer() {
    if (m_api)
        m_api->End();
    if (m_latin)
        m_latin->End();
}

bool TesseractRecognizer::available() {
    static const bool installed = [] {
        quietLibraries();
        tesseract::TessBaseAPI probe;
        const bool ok = probe.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) == 0;
        probe.End();
        return ok;
    }();
    return installed;
}

std::optional<RecognizedPage> TesseractRecognizer::recognize(const QImage& image, const Progress& progress) {
    if (!m_ready || image.isNull() || m_cancelled)
        return std::nullopt;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    RecognizedPage page{image.size(), {}};
    const bool read = m_options.layout == Options::Layout::lines ? readLines(grey, page, progress) : readPage(grey, page);
    m_api->Clear();
    if (m_latin)
        m_latin->Clear();
    if (!read || m_cancelled)
        return std::nullopt;
    // What is no word: no letter or digit in it (frames, bullets, the strokes of an icon), or read
    // with too little confidence.
    page.words.removeIf([&](const RecognizedWord& w) {
        return w.confidence < m_options.minConfidence ||
               std::ranges::none_of(w.text, [](QChar c) { return c.isLetterOrNumber(); });
    });
    return page;
}

bool TesseractRecognizer::readPage(const QImage& grey, RecognizedPage& page) {
    m_api->SetPageSegMode(m_options.layout == Options::Layout::page ? tesseract::PSM_AUTO : tesseract::PSM_SPARSE_TEXT);
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    m_api->SetSourceResolution(screenDpi);
    return readSetImage(*m_api, page, {}, 1);
}

bool TesseractRecognizer::readLines(const QImage& grey, RecognizedPage& page, const Progress& progress) {
    const QList<TextLine> lines = TextLineFinder::find(grey);
    // Progress by the ink read: a line's share is its area.
    double total = 0, done = 0;
    for (const TextLine& line : lines)
        total += double(line.box.width()) * line.box.height();
    for (int i = 0; i < lines.size(); ++i) {
        if (m_cancelled)
            return false;
        const TextLine& line = lines[i];
        if (line.flatness < m_options.minFlatness)
            continue;
        const int height = line.box.height();
        const int pad = std::max(3, height / 3);
        const QRect crop = line.box.adjusted(-pad, -pad, pad, pad).intersected(grey.rect());
        QImage part = grey.copy(crop);
        // Only this line's ink: the margin, which gives the recogniser room, is painted over with
        // the background, so that the next line's ascenders do not reach into it.
        const std::uint8_t background = backgroundOf(grey, line.box);
        const QRect inside = line.box.translated(-crop.topLeft());
        for (int y = 0; y < part.height(); ++y) {
            std::uint8_t* row = part.scanLine(y);
            for (int x = 0; x < part.width(); ++x)
                if (!inside.contains(x, y))
                    row[x] = background;
        }
        // Dark letters on light: what the models were made for.
        if (line.lightOnDark)
            part.invertPixels();
        double scale = 1;
        const int lineHeight = line.severalLines ? 0 : m_options.lineHeight;
        if (lineHeight > 0 && height < lineHeight) {
            scale = std::min(4.0, double(lineHeight) / height);
            part = part.scaled((QSizeF(part.size()) * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const qsizetype before = page.words.size();
        if (!readPart(*m_api, part, line.severalLines, crop.topLeft(), scale, page))
            return false;
        if (m_latin && !readLatinAgain(part, line.severalLines, crop.topLeft(), scale, page, before))
            return false;
        if (page.words.size() > before) {
            double sum = 0;
            for (qsizetype w = before; w < page.words.size(); ++w)
                sum += page.words[w].confidence;
            const double mean = sum / double(page.words.size() - before);
            if (mean < m_options.minLineConfidence ||
                (line.flatness < m_options.busyFlatness && mean < m_options.busyConfidence))
                page.words.resize(before);
        }
        respace(grey, line.lightOnDark, page.words, before);
        done += double(line.box.width()) * line.box.height();
        if (progress)
            progress(done / total);
    }
    return true;
}

bool TesseractRecognizer::readLatinAgain(const QImage& part, bool severalLines, QPoint origin, double scale,
                                         RecognizedPage& page, qsizetype from) {
    const auto latin = [](const RecognizedWord& w) { return !hasHangul(w.text); };
    if (std::ranges::none_of(page.words.begin() + from, page.words.end(), latin))
        return true;
    RecognizedPage again{page.size, {}};
    if (!readPart(*m_latin, part, severalLines, origin, scale, again))
        return false;
    const QList<RecognizedWord> first = page.words.mid(from);
    page.words.resize(from);
    if (std::ranges::none_of(first, [](const RecognizedWord& w) { return hasHangul(w.text); })) {
        // A line without Hangul is the Latin models' to read.
        const int base = first.isEmpty() ? (from > 0 ? page.words[from - 1].line + 1 : 0) : first.front().line;
        for (RecognizedWord& w : again.words) {
            w.line += base;
            page.words.append(w);
        }
        return true;
    }
    // In a line of both, a word that both read as Latin takes the Latin models' spelling: the one
    // of theirs that covers most of it.
    for (RecognizedWord w : first) {
        if (latin(w)) {
            const RecognizedWord* best = nullptr;
            int covered = 0;
            for (const RecognizedWord& e : again.words) {
                const int overlap = (w.box & e.box).width();
                if (overlap > covered) {
                    covered = overlap;
                    best = &e;
                }
            }
            if (best && latin(*best) && covered * 2 >= w.box.width() && covered * 2 >= best->box.width()) {
                w.text = best->text;
                w.confidence = best->confidence;
            }
        }
        page.words.append(w);
    }
    return true;
}

void TesseractRecognizer::respace(const QImage& grey, bool lightOnDark, QList<RecognizedWord>& words, qsizetype from) {
    QList<RecognizedWord> out(words.begin(), words.begin() + from);
    for (qsizetype first = from; first < words.size();) {
        qsizetype end = first;
        QRect box;
        while (end < words.size() && words[end].line == words[first].line)
            box |= words[end++].box;
        out += WordSpacing::joined(words.mid(first, end - first), WordSpacing::inkColumns(grey, box, lightOnDark),
                                   box.left());
        first = end;
    }
    words = std::move(out);
}

bool TesseractRecognizer::readPart(tesseract::TessBaseAPI& api, const QImage& part, bool severalLines, QPoint origin,
                                   double scale, RecognizedPage& page) {
    api.SetPageSegMode(severalLines ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_SINGLE_LINE);
    api.SetImage(part.constBits(), part.width(), part.height(), 1, int(part.bytesPerLine()));
    api.SetSourceResolution(int(screenDpi * scale));
    return readSetImage(api, page, origin, scale);
}

bool TesseractRecognizer::readSetImage(tesseract::TessBaseAPI& api, RecognizedPage& page, QPoint origin, double scale) {
    // Tesseract asks this between words whether to stop.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = &m_cancelled;
    monitor.cancel = [](void* cancelled, int) { return static_cast<std::atomic<bool>*>(cancelled)->load(); };
    if (api.Recognize(&monitor) != 0 || m_cancelled)
        return false;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return true;
    const QRect bounds(QPoint(0, 0), page.size);
    // Each line Tesseract found here is a line of the page's, after those read before.
    int next = page.words.isEmpty() ? 0 : page.words.last().line + 1, current = next;
    bool first = true;
    do {
        if (it->Empty(tesseract::RIL_WORD))
            continue;
        const bool startsLine = first || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
        const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!word)
            continue;
        const QString text = correctedHangul(QString::fromUtf8(word.get()).trimmed());
        int left = 0, top = 0, right = 0, bottom = 0;
        if (text.isEmpty() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            continue;
        const QRect box = QRect(QPoint(origin.x() + int(left / scale), origin.y() + int(top / scale)),
                                QPoint(origin.x() + int((right - 1) / scale), origin.y() + int((bottom - 1) / scale)))
                              .intersected(bounds);
        if (startsLine)
            current = next++;
        first = false;
        page.words.append({text, box, it->Confidence(tesseract::RIL_WORD), current});
    } while (it->Next(tesseract::RIL_WORD));
    return true;
}

} // namespace glintfold
