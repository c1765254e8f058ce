#pragma once

#include "DesktopServices.h"

#include <QPointer>
#include <QTimer>

class QWidget;
class QPropertyAnimation;

namespace glintfold {

// The card in the bottom-right corner of the screen under the pointer: a thumbnail or a status icon
// beside a title and a subtitle. It never takes focus, lets clicks through, and fades out by itself
// (1.6 s, 4.0 s for errors, then 0.25 s); a new toast replaces the old one at once.
class ToastHUD final : public QObject, public ToastPresenting {
    Q_OBJECT

public:
    static constexpr int width = 320;
    explicit ToastHUD(QObject* parent = nullptr);
    ~ToastHUD() override;

    void show(const QString& title, const QString& subtitle, const QImage& image, bool isError) override;

    [[nodiscard]] QWidget* card() const;

    // The subtitle as the card shows it: wrapped at `width` in `font`, at most `maxLines` lines, the
    // last of them ending in "…" when the text goes on.
    [[nodiscard]] static QString fittedLines(const QString& text, const QFont& font, int width,
                                             int maxLines = 3);

    // The card as a picture with a transparent surround, at this device pixel ratio: for desktops
    // where the toast is drawn by other means than a window of its own.
    [[nodiscard]] static QImage renderCard(const QString& title, const QString& subtitle, const QImage& image,
                                           bool isError, qreal devicePixelRatio);

private:
    QWidget* m_card = nullptr;
    QTimer m_wait;
    QPropertyAnimation* m_fade = nullptr;
};

} // namespace glintfold
