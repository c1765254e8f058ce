#pragma once

#include "AppSettings.h"
#include "DisplayInfo.h"
#include "Hotkey.h"
#include "PDFExporter.h"
#include "TextIndex.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

// The decisions of the library, mini and settings views, as pure functions of the model's state, so
// that the views only lay out and forward events.
namespace glintfold::ViewRules {

// "PDF 만드는 중…" ("글자 읽는 중 n/N · p%" while a searchable export reads its pages), "선택한 N장
// PDF로 내보내기", "찾은 N장 PDF로 내보내기" while a search shows only some (`filtered`), or "전체 N장
// PDF로 내보내기": "전체" never names fewer than the folder's captures.
[[nodiscard]] QString exportTitle(bool isExporting, qsizetype selected, qsizetype items,
                                  std::optional<ReadingProgress> reading = std::nullopt,
                                  bool filtered = false);
// What a screen reader says of a capture in the grid: its file's name and its place among `count`
// ("capture-0002.png, 2 / 40"), `index` counted from 0.
[[nodiscard]] QString spokenCaptureName(const QString& path, int index, qsizetype count);
// The notice after an export: its pages, and those left out or without text.
[[nodiscard]] QString exportedNotice(const PDFExportResult& result);
// The line under the search field: the reading under way, nothing found, or captures not read.
[[nodiscard]] QString searchStatus(bool filtered, qsizetype shown, std::optional<ReadingProgress> reading,
                                   int unread);

// The toast after a command: a title and a line under it.
struct ToastText {
    QString title;
    QString subtitle;
    friend bool operator==(const ToastText&, const ToastText&) = default;
};
// The file's name; "N장 쌓였습니다", and that the clipboard holds it too where it does.
// Whether a capture also went to the clipboard, as the settings ask.
enum class AlsoCopied { no, copied, failed };
[[nodiscard]] ToastText capturedToast(const QString& fileName, qsizetype count, AlsoCopied copied,
                                      const QString& whyNotCopied = {});
// The picture's size in points and how to paste it.
[[nodiscard]] ToastText copiedToast(double width, double height);
// The new region's size in points and the key that captures it.
[[nodiscard]] ToastText regionSetToast(double width, double height, const Hotkey& capture);
// A capture or a copy that failed, and why.
[[nodiscard]] ToastText captureFailedToast(const QString& why);
[[nodiscard]] ToastText copyFailedToast(const QString& why);
// What "Glintfold 정보" says: the program, its version, its licence and home.
[[nodiscard]] QString aboutText(const QString& version);
// The notice when the clipboard refused what was to be copied: why, where the clipboard says.
[[nodiscard]] QString copyFailedNotice(const QString& why);
// The desktop asks the user whether this program may take screenshots, and the capture waits for it.
[[nodiscard]] ToastText askingToast();
// What keeps the library from showing the capture folder, in place of "no captures yet": a file where
// the folder should be, or a folder that cannot be read. Empty when there is nothing in the way (a
// folder not made yet is made by the first capture).
[[nodiscard]] ToastText folderProblem(const QString& folder);

// The subfolder's name (else the capture folder's own), shortened in the middle from 19 characters.
[[nodiscard]] QString folderLabel(const std::optional<QString>& subfolder, const QString& saveDirectory);

// "영역 지정" without a region, else "W × H" in whole points.
[[nodiscard]] QString regionLabel(const std::optional<CaptureRegion>& region);

[[nodiscard]] QString captureHelpText(const Hotkey& capture, const Hotkey& clipboard);

// "N · name (W × H)": a display as the picker's tooltip and the settings' list name it.
[[nodiscard]] QString displayDescription(const DisplayInfo& display);

// The automatic choice of display as the platform makes it: the display under the pointer where
// the platform tells where that is (X11), the first display on Wayland, which tells no program. The
// choice's name ("마우스가 있는 디스플레이", "첫 번째 디스플레이") and what it does, said in full.
struct AutoDisplayTexts {
    QString name;
    QString detail;
};
[[nodiscard]] AutoDisplayTexts autoDisplay(bool tellsPointer);
// Under the display picker of the header and of the settings.
[[nodiscard]] QString missingDisplayNote(bool tellsPointer);

struct DisplayButtonTexts {
    QString longText;
    QString shortText;
    QString help; // tooltip and accessibility label
    friend bool operator==(const DisplayButtonTexts&, const DisplayButtonTexts&) = default;
};
[[nodiscard]] DisplayButtonTexts displayButtonTexts(const std::optional<DisplayInfo>& chosen,
                                                    bool tellsPointer = true);

struct ModeControls {
    bool displayButton = false;
    bool regionButton = false;
    friend bool operator==(const ModeControls&, const ModeControls&) = default;
};
// Region mode shows the region button; full-screen mode the display button with two or more displays.
[[nodiscard]] ModeControls modeControls(CaptureMode mode, qsizetype displays);

// The library grid: as many columns of at least `thumbnailSize` as fit with 18 points between them,
// the rest of the width shared out up to 1.5 × each. `width` is the space inside the margins.
struct GridColumns {
    int count = 1;
    double width = 0;
    friend bool operator==(const GridColumns&, const GridColumns&) = default;
};
inline constexpr double gridColumnSpacing = 18;
inline constexpr double gridRowSpacing = 20;
inline constexpr double gridMargin = 20;
[[nodiscard]] GridColumns gridColumns(double width, double thumbnailSize);

// The whole grid for the width of its area: the columns above inside the margins and centred, each
// cell a picture 0.66 × the thumbnail size tall with the file name under it.
struct GridGeometry {
    int columns = 1;
    double columnWidth = 0; // a cell's width
    double pictureHeight = 0;
    double cellHeight = 0; // picture, gap and name
    double columnStep = 0; // from one column to the next: the cell and the gap after it
    double rowStep = 0;
    double left = 0;  // where the first column starts in the area
    double width = 0; // the columns and the gaps between them
    friend bool operator==(const GridGeometry&, const GridGeometry&) = default;
};
inline constexpr double gridPictureRatio = 0.66;
inline constexpr double gridNameGap = 7;
inline constexpr double gridNameHeight = 14;
inline constexpr double minThumbnailSize = 120;
inline constexpr double maxThumbnailSize = 340;
[[nodiscard]] GridGeometry gridGeometry(double areaWidth, double thumbnailSize);
// The cell of `count` at a point of the grid's content (its origin the first cell's top-left): none
// in a gap, outside, or past the last cell. A cell's top and left edges are inside it, its bottom and
// right edges are not.
[[nodiscard]] std::optional<qsizetype> gridIndexAt(const GridGeometry& grid, QPointF point, qsizetype count);

// A key that moves the focus through the grid, as in file managers.
enum class GridMove { left, right, up, down, home, end, pageUp, pageDown };
// The cell the focus lands on from `from` among `count` cells in `columns` columns with `pageRows`
// rows to a page: steps stop at the first and last cell (a row down from the last row's neighbours
// lands on the last cell).
[[nodiscard]] qsizetype gridFocusAfter(GridMove move, qsizetype from, qsizetype count, int columns,
                                       int pageRows);

// The drag ghost shows while a drag is under way, the pointer is known and the capture still exists.
[[nodiscard]] bool ghostVisible(const QString& draggingID, const std::optional<QPointF>& location,
                                const QStringList& items);

// The position of the previewed capture; none without a preview or when it no longer exists.
[[nodiscard]] std::optional<qsizetype> previewIndex(const QString& previewID, const QStringList& items);
// The capture a preview step lands on; none past either end.
[[nodiscard]] std::optional<QString> previewStep(const QString& previewID, int by, const QStringList& items);

// The first of the badge's variants that fits: 0 the long text, 1 "캡처 제외", 2 the symbol alone.
[[nodiscard]] int exclusionBadgeVariant(double available, double longWidth, double shortWidth);

// The header's row: its other items keep their widths (`items`, the visible ones), 14 points of
// margin each side and 12 between items (a spacer of at least 12 among them). The exclusion badge
// takes what they leave, between its symbol alone (30) and its ideal width; past that the display
// button gives up what is missing.
struct HeaderFit {
    double badgeWidth = 0;
    double displayShrink = 0; // 0 or less: added to the display button's own width
    friend bool operator==(const HeaderFit&, const HeaderFit&) = default;
};
inline constexpr double headerMargin = 14;
inline constexpr double headerSpacing = 12;
inline constexpr double badgeSymbolWidth = 30;
[[nodiscard]] HeaderFit headerFit(double width, const QList<double>& items, double badgeIdeal);
inline const QString exclusionExplanation = QStringLiteral(
    "Glintfold의 창은 캡처 결과에 들어가지 않습니다. 창을 열어 둔 채로 캡처해도 뒤에 있는 화면만 찍힙니다.");

} // namespace glintfold::ViewRules
