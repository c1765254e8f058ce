#include "TesseractRecognizer.h"

#include "TextLineFinder.h"
#include "WordSpacing.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <leptonica/allheaders.h>
#include <mutex>
#include <omp.h>
#include <system_error>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// Tesseract's and Leptonica's own messages ("Detected 176 diacritics", "Warning: Invalid resolution")
// are for their developers, not for whoever runs `glintfold search` in a terminal: they go to this
// category, shown with QT_LOGGING_RULES="glintfold.text.info=true".
Q_LOGGING_CATEGORY(textLog, "glintfold.text", QtWarningMsg)

// Tesseract writes its messages to the file its global parameter debug_file names, opened at the
// first message and kept for the process (emptied, the parameter sends them to stderr again): a
// pipe whose other end a thread of ours reads, line by line, into the log. The file is one of
// Tesseract's, fully buffered: flushMessages() hands on what it holds.
void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        leptSetStderrHandler([](const char* message) { qCInfo(textLog, "leptonica: %s", message); });
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        // Read with read(2), not through a FILE: flushMessages() locks every FILE of the process,
        // and one blocked in reading would hold it for good.
        try {
            std::thread([fd = ends[0]] {
                QByteArray pending;
                char buffer[4096];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                    pending.append(buffer, n);
                    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                        qCInfo(textLog, "tesseract: %s", pending.left(end).trimmed().constData());
                }
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: a pipe nobody reads would stop Tesseract once full; its
            // messages go to stderr as they were.
            ::close(ends[0]);
            ::close(ends[1]);
            return;
        }
        const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
        tesseract::TessBaseAPI settings;
        settings.SetVariable("debug_file", path.c_str());
    });
}

void flushMessages() {
    std::fflush(nullptr);
}

// OpenMP threads of one recognition fight the other recognitions and the captures for the same
// cores (a 4K page took 25 s instead of 6 s on two cores, mostly spinning in the kernel): each
// recognition keeps to its own thread, and parallelism comes from reading several captures at once.
// OMP_THREAD_LIMIT cannot do it from here, since libgomp reads it when it is loaded, before any code
// of ours runs; no active parallel level makes every region of Tesseract's run on the calling thread.
// libgomp (GCC 12) keeps that limit in each thread's own settings, so it is set on every thread that
// recognises, before its first recognition.
void oneThreadEach() {
    thread_local const bool done = [] {
        omp_set_max_active_levels(0);
        return true;
    }();
    (void)done;
}

bool hasHangul(const QString& text) {
    return std::ranges::any_of(text, isHangulSyllable);
}

// Screens are about 96 pixels to the inch; said, so that Tesseract does not guess from the text.
constexpr int screenDpi = 96;

} // namespace

TesseractRecognizer::TesseractRecognizer()
    : TesseractRecognizer(Options{}) {}

TesseractRecognizer::TesseractRecognizer(Options options)
    : m_options(std::move(options))
    , m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    quietLibraries();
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
        m_ready = m_latin->Init(nullptr, m_options.latinModels.toLatin1().constData(),
                                tesseract::OEM_LSTM_ONLY) == 0;
    }
    flushMessages();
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
    oneThreadEach();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    RecognizedPage page{image.size(), {}};
    const bool read =
        m_options.layout == Options::Layout::lines ? readLines(grey, page, progress) : readPage(grey, page);
    m_api->Clear();
    if (m_latin)
        m_latin->Clear();
    flushMessages();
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
    m_api->SetPageSegMode(m_options.layout == Options::Layout::page ? tesseract::PSM_AUTO
                                                                    : tesseract::PSM_SPARSE_TEXT);
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    m_api->SetSourceResolution(screenDpi);
    QList<WordSpacing::Glyph> glyphs;
    if (!readSetImage(*m_api, {}, 1, page.size, glyphs))
        return false;
    for (RecognizedWord& w : WordSpacing::wordsAsRead(glyphs)) {
        w.text = correctedHangul(w.text);
        page.words.append(w);
    }
    return true;
}

bool TesseractRecognizer::readLines(const QImage& grey, RecognizedPage& page, const Progress& progress) {
    const QList<TextLine> lines = TextLineFinder::find(grey);
    // Progress by the ink read: a line's share is its area.
    double total = 0, done = 0;
    for (const TextLine& line : lines)
        total += double(line.box.width()) * line.box.height();
    QList<std::pair<TextLine, QList<WordSpacing::Glyph>>> read;
    for (const TextLine& line : lines) {
        if (m_cancelled)
            return false;
        done += double(line.box.width()) * line.box.height();
        if (line.flatness < m_options.minFlatness)
            continue;
        const int height = line.box.height();
        const int pad = std::max(3, height / 3);
        const QRect crop = line.box.adjusted(-pad, -pad, pad, pad).intersected(grey.rect());
        // Only this line's ink, in a margin of its background that gives the recogniser room: the
        // next line's ascenders do not reach into it.
        QImage part(crop.size(), QImage::Format_Grayscale8);
        part.fill(uint(line.background));
        const QRect inside = line.box.intersected(grey.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::memcpy(part.scanLine(y - crop.top()) + (inside.left() - crop.left()),
                        grey.constScanLine(y) + inside.left(), std::size_t(inside.width()));
        // Dark letters on light: what the models were made for.
        if (line.lightOnDark)
            part.invertPixels();
        double scale = 1;
        const int lineHeight = line.severalLines ? 0 : m_options.lineHeight;
        if (lineHeight > 0 && height < lineHeight) {
            scale = std::min(4.0, double(lineHeight) / height);
            part = part.scaled((QSizeF(part.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        }
        const Placement at{line.severalLines, crop.topLeft(), scale, page.size};
        QList<WordSpacing::Glyph> glyphs;
        if (!readPart(*m_api, part, at, glyphs) || (m_latin && !readLatinAgain(part, at, glyphs)))
            return false;
        if (!glyphs.isEmpty() && keeps(m_options, line, glyphs))
            read.append({line, glyphs});
        if (progress)
            progress(done / total);
    }
    addLines(grey, read, page);
    return true;
}

bool TesseractRecognizer::keeps(const Options& options, const TextLine& line,
                                const QList<WordSpacing::Glyph>& glyphs) {
    // The mean of the words' confidences (each glyph carries its word's; a word counts once).
    double sum = 0;
    int words = 0;
    for (const WordSpacing::Glyph& g : glyphs)
        if (g.startsWord) {
            sum += g.confidence;
            ++words;
        }
    const double mean = words ? sum / words : 0;
    // A line on a window's flat ground is kept whatever its confidence, unless most of its words are
    // single letters: parts of icons read as text come out so ("므 고 로선 스 쁘 뢰").
    if (line.flatness >= options.sureFlatness) {
        const auto longer =
            std::ranges::count_if(WordSpacing::byWord(glyphs), [](const QList<WordSpacing::Glyph>& w) {
                return std::ranges::count_if(w, [](const WordSpacing::Glyph& g) {
                           return std::ranges::any_of(g.text, [](QChar c) { return c.isLetterOrNumber(); });
                       }) >= 2;
            });
        if (longer * 2 >= words)
            return true;
    }
    return mean >= options.minLineConfidence &&
           (line.flatness >= options.busyFlatness || mean >= options.busyConfidence);
}

bool TesseractRecognizer::readLatinAgain(const QImage& part, const Placement& at,
                                         QList<WordSpacing::Glyph>& glyphs) {
    const auto latin = [](const QList<WordSpacing::Glyph>& word) {
        return std::ranges::none_of(word, [](const WordSpacing::Glyph& g) { return hasHangul(g.text); });
    };
    const QList<QList<WordSpacing::Glyph>> mine = WordSpacing::byWord(glyphs);
    if (std::ranges::none_of(mine, latin))
        return true;
    QList<WordSpacing::Glyph> again;
    if (!readPart(*m_latin, part, at, again))
        return false;
    // A line without Hangul is the Latin models' to read.
    if (std::ranges::all_of(mine, latin)) {
        glyphs = again;
        return true;
    }
    // In a line of both, a word that both read as Latin takes the Latin models' spelling: the one
    // of theirs that covers most of it, about as wide.
    const QList<QList<WordSpacing::Glyph>> theirs = WordSpacing::byWord(again);
    glyphs.clear();
    for (const QList<WordSpacing::Glyph>& word : mine) {
        const QRect box = WordSpacing::boxOf(word);
        const QList<WordSpacing::Glyph>* best = nullptr;
        int covered = 0;
        for (const QList<WordSpacing::Glyph>& other : theirs)
            if (const int overlap = (box & WordSpacing::boxOf(other)).width(); overlap > covered) {
                covered = overlap;
                best = &other;
            }
        if (latin(word) && best && latin(*best) && covered * 2 >= box.width() &&
            covered * 2 >= WordSpacing::boxOf(*best).width()) {
            for (WordSpacing::Glyph g : *best) {
                g.line = word.front().line;
                glyphs.append(g);
            }
        } else {
            glyphs += word;
        }
    }
    return true;
}

void TesseractRecognizer::addLines(const QImage& grey,
                                   const QList<std::pair<TextLine, QList<WordSpacing::Glyph>>>& read,
                                   RecognizedPage& page) {
    QList<WordSpacing::InkedLine> lines;
    for (const auto& [found, glyphs] : read)
        for (const auto& [first, end] : lineRuns(glyphs)) {
            WordSpacing::InkedLine line{glyphs.mid(first, end - first), {}, 0};
            QRect box;
            QString text;
            for (const WordSpacing::Glyph& g : line.glyphs) {
                box |= g.box;
                text += g.text;
            }
            // Corrected glyph by glyph, before the spaces are settled: "실행함 니다" too.
            const QString corrected = correctedHangul(text);
            for (qsizetype i = 0, at = 0; i < line.glyphs.size(); at += line.glyphs[i++].text.size())
                line.glyphs[i].text = corrected.mid(at, line.glyphs[i].text.size());
            line.ink = WordSpacing::inkColumns(grey, box, found.lightOnDark, found.background);
            line.inkLeft = box.left();
            lines.append(std::move(line));
        }
    for (const QList<RecognizedWord>& words : WordSpacing::pageWords(lines)) {
        const int number = page.words.isEmpty() ? 0 : page.words.last().line + 1;
        for (RecognizedWord w : words) {
            w.line = number;
            page.words.append(w);
        }
    }
}

bool TesseractRecognizer::readPart(tesseract::TessBaseAPI& api, const QImage& part, const Placement& at,
                                   QList<WordSpacing::Glyph>& glyphs) {
    api.SetPageSegMode(at.severalLines ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_SINGLE_LINE);
    api.SetImage(part.constBits(), part.width(), part.height(), 1, int(part.bytesPerLine()));
    api.SetSourceResolution(int(screenDpi * at.scale));
    return readSetImage(api, at.origin, at.scale, at.pageSize, glyphs);
}

bool TesseractRecognizer::readSetImage(tesseract::TessBaseAPI& api, QPoint origin, double scale,
                                       QSize pageSize, QList<WordSpacing::Glyph>& glyphs) {
    // Tesseract asks this between words whether to stop.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = &m_cancelled;
    monitor.cancel = [](void* cancelled, int) { return static_cast<std::atomic<bool>*>(cancelled)->load(); };
    if (api.Recognize(&monitor) != 0 || m_cancelled)
        return false;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return true;
    const QRect bounds(QPoint(0, 0), pageSize);
    // Glyph by glyph, with the words and lines that Tesseract found: lines numbered from 0.
    int line = -1;
    bool wordStarts = true;
    float confidence = 0;
    QRect wordBox;
    const auto placed = [&](int left, int top, int right, int bottom) {
        return QRect(QPoint(origin.x() + int(left / scale), origin.y() + int(top / scale)),
                     QPoint(origin.x() + int((right - 1) / scale), origin.y() + int((bottom - 1) / scale)))
            .intersected(bounds);
    };
    do {
        if (it->Empty(tesseract::RIL_SYMBOL))
            continue;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || line < 0) {
            ++line;
            wordStarts = true;
        }
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            wordStarts = true;
            confidence = it->Confidence(tesseract::RIL_WORD);
            wordBox = it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)
                          ? placed(left, top, right, bottom)
                          : QRect();
        }
        const std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!symbol)
            continue;
        // Some glyphs of the LSTM engine have no box of their own: their word's stands for it.
        const QRect box = it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)
                              ? placed(left, top, right, bottom)
                              : wordBox;
        const QString text = QString::fromUtf8(symbol.get()).trimmed();
        if (text.isEmpty() || box.isNull())
            continue;
        glyphs.append({text, box, wordStarts, confidence, line, wordBox});
        wordStarts = false;
    } while (it->Next(tesseract::RIL_SYMBOL));
    return true;
}

} // namespace glintfold
