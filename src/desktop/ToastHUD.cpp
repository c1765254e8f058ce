/*
 * Shows short notices on a single frameless card in the bottom right corner of the screen under
 * the pointer. The card is built at the first show() and reused: each call stops a running fade,
 * lays out the new content, places the card by its new size, makes it opaque and restarts the wait
 * timer. When the timer runs out the opacity fades to zero, and the end of the fade hides the
 * window. Subtitles are broken into lines before they reach the label, and renderCard() draws the
 * same layout into an image without showing a window.
 */
#include "ToastHUD.h"

#include "Brand.h"
#include "X11Compositing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

const QColor accent = accentColor();

class Card final : public QWidget {
public:
    // The flags keep the card above other windows without it taking the keyboard focus or clicks
    // meant for what lies beneath it.
    Card()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(ToastHUD::width);
        setWindowTitle(u"Glintfold 알림"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        m_leading = new QLabel;
        row->addWidget(m_leading, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        m_title = new QLabel;
        m_title->setTextFormat(Qt::PlainText); // file names come from the disk
        QFont titleFont = m_title->font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::DemiBold);
        m_title->setFont(titleFont);
        m_subtitle = new QLabel;
        m_subtitle->setTextFormat(Qt::PlainText);
        // Wrapped beforehand (fittedLines): the label only shows the lines.
        QFont subtitleFont = m_subtitle->font();
        subtitleFont.setPixelSize(12);
        m_subtitle->setFont(subtitleFont);
        // Has to wait until m_subtitle exists, since it sets that label's palette.
        followPalette();
        column->addWidget(m_title);
        column->addWidget(m_subtitle);
        row->addLayout(column, 1);
    }

    void followPalette() {
        QPalette secondary = palette();
        secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
        m_subtitle->setPalette(secondary);
    }

    void present(const QString& title, const QString& subtitle, const QImage& image, bool isError) {
        // What the fixed width leaves for text: 24 for the two side margins, 12 for the gap, and
        // the leading label, 36 wide for an icon or 64 for a picture. These numbers must match the
        // margins and spacing of the constructor and the label size set below, or the text is cut
        // too late or too early.
        const int textWidth = ToastHUD::width - 24 - 12 - (image.isNull() ? 36 : 64);
        m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
        // At most three whole lines of subtitle, the last elided; none at all without one, so that a
        // card of a title alone is no taller than its content.
        m_subtitle->setText(ToastHUD::fittedLines(subtitle, m_subtitle->font(), textWidth));
        m_subtitle->setVisible(!subtitle.isEmpty());
        m_leading->setPixmap(image.isNull() ? statusIcon(isError) : thumbnail(image));
        m_leading->setFixedSize(image.isNull() ? QSize(36, 36) : QSize(64, 44));
        m_leading->setAlignment(Qt::AlignCenter);
        // The width is fixed, so this changes only the height, and it must follow the new texts
        // and sizes. The mask below and the position in show() are both computed from the result.
        adjustSize();
        if (!x11::compositingManagerRuns()) { // a window shape cuts the rounded corners then
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 14, 14);
            setMask(QRegion(shape.toFillPolygon().toPolygon()));
        } else {
            // The card is reused, so a mask cut for an earlier toast would clip this one at its
            // old size.
            clearMask();
        }
    }

protected:
    // The subtitle's quieter colour is taken from the card's palette again whenever that changes (a
    // live switch between light and dark): kept from when the card was made, it was dark on dark.
    void changeEvent(QEvent* event) override {
        // A change can arrive while the constructor still runs, before the subtitle label is made;
        // the pointer is null until then.
        if (event->type() == QEvent::PaletteChange && m_subtitle)
            followPalette();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.94f);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.10f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside
        // the widget. The radius of 14 is the one the mask uses.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QPixmap statusIcon(bool isError) const {
        const qreal dpr = devicePixelRatioF();
        // Allocated in device pixels, drawn in a logical 28 × 28 square: the coordinates below
        // hold at any scale factor.
        QPixmap pm(QSize(28, 28) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (isError) { // a warning triangle, in yellow
            QPainterPath triangle;
            triangle.moveTo(14, 2);
            triangle.lineTo(27, 25);
            triangle.lineTo(1, 25);
            triangle.closeSubpath();
            p.fillPath(triangle, QColor(255, 204, 0));
            p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14, 10), QPointF(14, 17));
            p.drawPoint(QPointF(14, 21.5));
        } else { // a check in a circle, in the accent colour
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(QRectF(2, 2, 24, 24));
            p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF>{{8.5, 14.5}, {12.5, 18.5}, {19.5, 10}});
        }
        return pm;
    }

    QPixmap thumbnail(const QImage& image) const {
        // Fills a 64 × 44 box, cropped, in a rounded rectangle with a faint outline.
        const qreal dpr = devicePixelRatioF();
        const QSize box(64, 44);
        QPixmap pm(box * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, box.width(), box.height()), 6, 6);
        p.setClipPath(clip);
        const QSizeF source = image.size() / image.devicePixelRatio();
        // The larger of the two scale factors wins, so no side of the box stays empty. A 1920 ×
        // 1080 picture becomes about 78.2 × 44 and is drawn from x = -7.1, losing some 7 units on
        // the left and on the right to the clip.
        const QSizeF filled = source.scaled(QSizeF(box), Qt::KeepAspectRatioByExpanding);
        p.drawImage(
            QRectF(QPointF((box.width() - filled.width()) / 2, (box.height() - filled.height()) / 2), filled),
            image);
        p.setClipping(false);
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.12f);
        p.setPen(QPen(outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, box.width() - 1, box.height() - 1), 6, 6);
        return pm;
    }

    QLabel* m_leading = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace

ToastHUD::ToastHUD(QObject* parent)
    : QObject(parent) {
    m_wait.setSingleShot(true);
    // Single shot, and show() starts it anew, so a toast that replaces another gets its full time.
    // Without a card there is no animation either, hence the check before m_fade is used.
    connect(&m_wait, &QTimer::timeout, this, [this] {
        if (!m_card)
            return;
        m_fade->stop();
        m_fade->setStartValue(1.0);
        m_fade->setEndValue(0.0);
        m_fade->start();
    });
}

ToastHUD::~ToastHUD() {
    // The card is a top-level window without a parent, so nothing else frees it; before the first
    // toast the pointer is null and this does nothing.
    delete m_card;
}

QWidget* ToastHUD::card() const {
    return m_card;
}

// Breaks the text in two stages: parts are first gathered into paragraphs, then each paragraph is
// wrapped to the width. Font and width must be those of the label that shows the result, since it
// does no wrapping of its own.
QString ToastHUD::fittedLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    const QString separator = u" · "_s;
    // A subtitle of parts ("1920 × 1080 · Ctrl+V로 …") too long for one line breaks between its
    // parts, as many on a line as fit: a break inside a part left a lone word on the next line.
    QStringList paragraphs;
    if (metrics.horizontalAdvance(text) <= width) {
        paragraphs = {text};
    } else {
        for (const QString& part : text.split(separator)) {
            // If "A · B" fits but "A · B · C" does not, the paragraphs are "A · B" and "C". A
            // single part wider than the limit still becomes a paragraph, and the layout below
            // wraps it.
            if (!paragraphs.isEmpty() &&
                metrics.horizontalAdvance(paragraphs.last() + separator + part) <= width)
                paragraphs.last() += separator + part;
            else
                paragraphs.append(part);
        }
    }
    // A file name without spaces wraps too, anywhere.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before
            // textLength() is read.
            line.setLineWidth(width);
            // With maxLines at 3, two lines are stored as they wrap and the third gets everything
            // left, including later paragraphs with their separators put back. The elision leaves
            // it unchanged if it fits.
            if (lines.size() == maxLines - 1) {
                // The last line shown takes the rest of the text, elided.
                QString rest = paragraphs[p].mid(line.textStart());
                for (qsizetype later = p + 1; later < paragraphs.size(); ++later)
                    rest += separator + paragraphs[later];
                lines.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
                layout.endLayout();
                return lines.join(u'\n');
            }
            lines.append(paragraphs[p].mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return lines.join(u'\n');
}

QImage ToastHUD::renderCard(const QString& title, const QString& subtitle, const QImage& image, bool isError,
                            qreal devicePixelRatio) {
    Card card;
    card.present(title, subtitle, image, isError);
    // Without a compositing manager present() has set a mask, whose hard edges do not belong in an
    // image that has an alpha channel.
    card.clearMask();
    QImage out(card.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so the corners outside the rounded
    // rectangle stay transparent.
    card.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

void ToastHUD::show(const QString& title, const QString& subtitle, const QImage& image, bool isError) {
    if (!m_card) {
        m_card = new Card;
        m_fade = new QPropertyAnimation(m_card, "windowOpacity", this);
        m_fade->setDuration(250);
        connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            // The opacity is compared because a toast shown in the meantime sets it back to 1.0
            // and must not be hidden.
            if (m_card && m_card->windowOpacity() == 0.0)
                m_card->hide(); // unless a newer toast has made it opaque again
        });
    }
    // The cast holds because the member is only ever given a Card, a few lines above.
    auto* card = static_cast<Card*>(m_card);
    // A fade still running would overwrite the full opacity set below with its next step.
    m_fade->stop();
    card->present(title, subtitle, image, isError);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect usable = screen->availableGeometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1: on an area 1920
        // wide starting at 0, right() is 1919 and the card ends at 1900, 20 short of the edge.
        card->move(usable.right() + 1 - card->width() - 20, usable.bottom() + 1 - card->height() - 20);
    }
    card->setWindowOpacity(1.0);
    card->show();
    card->raise();
    // Errors stay 4 seconds, other notices 1.6, each followed by the quarter-second fade.
    m_wait.start(isError ? 4000 : 1600);
}

} // namespace glintfold
