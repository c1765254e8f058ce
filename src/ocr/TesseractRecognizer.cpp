#include "TesseractRecognizer.h"

#include <QFileInfo>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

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

} // namespace

TesseractRecognizer::TesseractRecognizer(const QString& models, int scale)
    : m_api(std::make_unique<tesseract::TessBaseAPI>())
    , m_scale(scale) {
    oneThreadEach();
    // Init returns 0 on success; a missing model is a failure here, never a crash later.
    m_ready = m_api->Init(nullptr, models.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) == 0;
    if (m_ready)
        m_api->SetPageSegMode(tesseract::PageSegMode(pageSegmentation));
}

TesseractRecognizer::~TesseractRecognizer() {
    if (m_api)
        m_api->End();
}

bool TesseractRecognizer::available() {
    static const bool installed = [] {
        tesseract::TessBaseAPI probe;
        const bool ok = probe.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) == 0;
        probe.End();
        return ok;
    }();
    return installed;
}

std::optional<RecognizedPage> TesseractRecognizer::recognize(const QImage& image) {
    if (!m_ready || image.isNull() || m_cancelled)
        return std::nullopt;
    const int scale = std::max(1, m_scale);
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (scale != 1)
        grey = grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Screens are about 96 pixels to the inch; said, so that Tesseract does not guess from the text.
    m_api->SetSourceResolution(96 * scale);
    // Tesseract asks this between words whether to stop.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = &m_cancelled;
    monitor.cancel = [](void* cancelled, int) { return static_cast<std::atomic<bool>*>(cancelled)->load(); };
    if (m_api->Recognize(&monitor) != 0 || m_cancelled) {
        m_api->Clear();
        return std::nullopt;
    }
    RecognizedPage page{image.size(), {}};
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (it) {
        do {
            const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!word)
                continue;
            const QString text = QString::fromUtf8(word.get()).trimmed();
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text.isEmpty() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            const QRect box = QRect(QPoint(left / scale, top / scale), QPoint((right - 1) / scale, (bottom - 1) / scale))
                                  .intersected(QRect(QPoint(0, 0), image.size()));
            page.words.append({text, box, it->Confidence(tesseract::RIL_WORD)});
        } while (it->Next(tesseract::RIL_WORD));
    }
    m_api->Clear();
    return page;
}

} // namespace glintfold
