/*
 * Lets the user drag out a capture region on overlays that cover the screens. begin() takes the
 * frozen pictures, opens one SelectionView per screen and gives the keyboard to one of them. Each
 * view handles its own painting and dragging in local coordinates and reports a rectangle or
 * nullopt through its callback. begin() adds the display's id to that rectangle, and finish()
 * closes all the views and runs the completion. The list of views doubles as the state: a
 * selection is running while it is not empty.
 */
#include "RegionSelector.h"

#include "RegionGeometry.h"
#include "RegionOverlayLayout.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// Marks the live selection, both its outline and its label; the earlier region gets a translucent
// white outline and a black label.
const QColor accent = QColor::fromRgbF(1.0f, 0.36f, 0.2f);

// The overlay of one screen. It reports through m_onFinish and leaves the closing to
// RegionSelector::finish(), which has to close the other views too.
class SelectionView final : public QWidget {
public:
    // A view that fills a screen leaves stacking to the compositor. One placed by geometry
    // bypasses the window manager, so that it is neither moved nor decorated, and asks to stay on
    // top.
    SelectionView(const QRect& geometry, bool fillScreen, QImage frozen, std::optional<QRectF> existing,
                  std::function<void(std::optional<QRectF>)> onFinish)
        : QWidget(nullptr, fillScreen ? Qt::Window | Qt::FramelessWindowHint
                                      : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::BypassWindowManagerHint)
        , m_frozen(std::move(frozen))
        , m_existing(existing)
        , m_onFinish(std::move(onFinish)) {
        setGeometry(geometry);
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // Paints from back to front: picture, dimming, outline, labels. The picture is scaled to the
    // view, so one of 3840 × 2160 pixels fits 1920 × 1080 points.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        if (!m_frozen.isNull())
            p.drawImage(bounds, m_frozen);
        // The live rectangle hides the earlier region, which shows again whenever m_selection is
        // reset, as on a new press or after a drag that was too small.
        const std::optional<QRectF> r = m_selection ? m_selection : m_existing;
        QPainterPath dim;
        dim.addRect(bounds);
        if (r) {
            QPainterPath hole;
            hole.addRect(*r);
            dim = dim.subtracted(hole); // the region itself stays clear
        }
        p.fillPath(dim, QColor(0, 0, 0, 115)); // 45 %
        if (r) {
            QPen pen(m_selection ? accent : QColor(255, 255, 255, 179), 2);
            if (!m_selection)
                pen.setDashPattern({3, 2}); // 6 on, 4 off at a width of 2
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on its line, so moving the line out by 1 keeps it off
            // the region: for a left edge at 100 it covers 98 to 100.
            p.drawRect(r->adjusted(-1, -1, 1, 1));
            pill(p, RegionOverlayLayout::sizeLabel(*r, !m_selection),
                 RegionOverlayLayout::labelCentre(*r, bounds), bool(m_selection), false);
            // The instruction would only be in the way during a drag.
            if (m_selection)
                return;
        }
        pill(p, RegionOverlayLayout::instruction, QPointF(bounds.center().x(), 72), false, true);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        activateWindow();
        m_start = e->position();
        m_selection.reset();
        update();
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_start)
            return;
        // The pointer can leave the view while the button is held, so the rectangle is cut to the
        // view: on one 1920 wide, a drag from x 1800 to 2100 ends at 1920.
        m_selection = RegionGeometry::rect(*m_start, e->position()).intersected(QRectF(rect()));
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !m_start)
            return;
        // Cleared before the result is judged, so that after a failed try further movement draws
        // nothing until the next press.
        m_start.reset();
        if (m_selection) {
            if (const auto valid = RegionGeometry::validated(*m_selection, QRectF(rect()))) {
                // This closes the view from within its own handler, hence the return straight
                // after it.
                m_onFinish(valid);
                return;
            }
        }
        m_selection.reset(); // too small, or a click: try again
        update();
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape)
            m_onFinish(std::nullopt);
        else
            QWidget::keyPressEvent(e);
    }

    // Closed by the window manager or the compositor (Mod+Shift+q on sway, Alt+F4 on GNOME) as by
    // Escape: the selection ends. Left open, every later capture was refused as "영역 지정 화면이
    // 열려 있어" until a restart. (Closing the views at the end comes here too, and finds the
    // selection already ended.)
    void closeEvent(QCloseEvent* e) override {
        m_onFinish(std::nullopt);
        QWidget::closeEvent(e);
    }

private:
    // The text is measured in the font it is drawn with, so the box fits it. A corner radius of
    // half the height makes the ends round: 12 for a box 24 high.
    void pill(QPainter& p, const QString& text, QPointF centre, bool emphasised, bool large) {
        QFont font = p.font();
        font.setPixelSize(large ? 15 : 12);
        font.setWeight(QFont::DemiBold);
        font.setStyleHint(QFont::SansSerif);
        p.setFont(font);
        const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
        const QRectF box = RegionOverlayLayout::pillRect(size, centre, rect(), large);
        p.setPen(Qt::NoPen);
        p.setBrush(emphasised ? accent : QColor(0, 0, 0, 191));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }

    QImage m_frozen;
    // In this view's own points; empty when the earlier region lies on another display.
    std::optional<QRectF> m_existing;
    std::function<void(std::optional<QRectF>)> m_onFinish;
    // Set from a left press to its release; having a value means that a drag is under way.
    std::optional<QPointF> m_start;
    std::optional<QRectF> m_selection;
};

} // namespace

RegionSelector::RegionSelector(ScreenList screens, Grab grab, QObject* parent)
    : QObject(parent)
    , m_screens(std::move(screens))
    , m_grab(std::move(grab)) {}

RegionSelector::~RegionSelector() {
    for (const QPointer<QWidget>& w : std::as_const(m_windows))
        delete w.data();
}

void RegionSelector::begin(const std::optional<CaptureRegion>& existing,
                           std::function<void(std::optional<CaptureRegion>)> completion) {
    // A second call is dropped: its completion does not run, and the selection under way goes on.
    if (isSelecting())
        return;
    m_completion = std::move(completion);
    QWidget* underPointer = nullptr;
    const QList<Screen> screens = m_screens();
    // Taken before the first view is shown, or the pictures would contain the overlays themselves.
    // Without a grabber the list is empty, and value(i) below gives each view a null image.
    const QList<QImage> frozen = m_grab ? m_grab(screens) : QList<QImage>();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Screen& screen = screens[i];
        const std::optional<QRectF> shown = existing && existing->displayID == screen.displayID
                                                ? std::optional(existing->rect)
                                                : std::nullopt;
        // Copied because `screen` refers into a list local to begin(), while the callback runs
        // long after it.
        const std::uint32_t id = screen.displayID;
        auto* view =
            new SelectionView(screen.geometry, screen.screen != nullptr, frozen.value(i), shown,
                              [this, id](std::optional<QRectF> rect) {
                                  finish(rect ? std::optional(CaptureRegion{id, *rect}) : std::nullopt);
                              });
        m_windows.append(view);
        // A view gone some other way (its surface destroyed) ends the selection all the same.
        connect(view, &QObject::destroyed, this, [this] {
            if (!m_windows.isEmpty())
                finish(std::nullopt);
        });
        if (screen.screen) {
            // A Wayland client cannot place a window; it can ask for one to fill a screen.
            view->setScreen(screen.screen);
            view->showFullScreen();
        } else {
            view->show();
        }
        view->raise();
        // The keyboard goes to the view under the pointer, or else to the first one. One is enough
        // for Escape, since the end of one view ends the whole selection.
        if (!underPointer && screen.geometry.contains(QCursor::pos()))
            underPointer = view;
    }
    if (!underPointer && !m_windows.isEmpty())
        underPointer = m_windows.first();
    if (underPointer) {
        underPointer->activateWindow();
        underPointer->setFocus();
        underPointer->grabKeyboard(); // override-redirect windows get no focus from a window manager
    }
    if (m_windows.isEmpty())
        finish(std::nullopt); // no screen to select on
}

// Closing a view calls finish() again through closeEvent(), this time with nullopt. The completion
// and the list are therefore taken out first: the nested call finds both empty and does nothing,
// and the region chosen is the one reported.
void RegionSelector::finish(std::optional<CaptureRegion> region) {
    auto completion = std::move(m_completion);
    // A moved-from std::function may still hold something, so it is cleared explicitly.
    m_completion = nullptr;
    const auto windows = std::exchange(m_windows, {});
    for (const QPointer<QWidget>& w : windows) {
        if (w) {
            // Only one view holds the keyboard; for the others this has no effect.
            w->releaseKeyboard();
            w->close();
        }
    }
    // Runs last, when the views are closed and isSelecting() is already false.
    if (completion)
        completion(region);
}

} // namespace glintfold
