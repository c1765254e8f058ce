/*
 * Computes what the windows say and where things go from the values passed in, keeping no state
 * between calls; folderProblem alone also asks the file system. The first part builds the Korean
 * texts for buttons, notices and toasts, where the order of the tests decides which state is told
 * when several hold. The second part is arithmetic for the header, the grid and the preview. There
 * gridColumns feeds gridGeometry, whose result gridIndexAt uses to turn a point back into an
 * index, so the spacing has to mean the same in all three.
 */
#include "ViewRules.h"

#include "TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// The user-perceived characters of a text.
QStringList characters(const QString& text) {
    // Cuts at grapheme boundaries, so a letter with combining marks or a joined emoji stays in one
    // piece. toNextBoundary gives -1 past the end, which ends the loop.
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next; (next = finder.toNextBoundary()) >= 0; start = next)
        if (next > start)
            out.append(text.mid(start, next - start));
    return out;
}

// A QRectF may have a negative width or height, so the magnitudes are shown.
QString sizeText(const QRectF& r) {
    return sizeInPoints(std::abs(r.width()), std::abs(r.height()));
}

// "글자 읽는 중 n/N · p%": captures read so far, of those to read, and how much of the whole that
// is, which moves while a tall capture is read too.
QString readingText(ReadingProgress reading) {
    // Both figures are cut down, not rounded: 2.5 of 4 done reads as 2/4 and 62%. A total of 0
    // gives 0% instead of a division by zero.
    const int pages = std::clamp(int(reading.done), 0, reading.total);
    const int percent = reading.total > 0 ? std::clamp(int(reading.done * 100 / reading.total), 0, 100) : 0;
    return u"글자 읽는 중 %1/%2 · %3%"_s.arg(pages).arg(reading.total).arg(percent);
}

} // namespace

// The order of the tests is the rule: a running export outranks everything, then a selection, then
// the empty list, then the filter. Reading progress is told only during an export.
QString ViewRules::exportTitle(bool isExporting, qsizetype selected, qsizetype items,
                               std::optional<ReadingProgress> reading, bool filtered) {
    if (isExporting && reading)
        return readingText(*reading);
    if (isExporting)
        return u"PDF 만드는 중…"_s;
    if (selected > 0)
        return u"선택한 "_s + QString::number(selected) + u"장 PDF로 내보내기"_s;
    // The button is disabled then: it says why, not "0장".
    if (items == 0)
        return filtered ? u"찾은 캡처 없음"_s : u"내보낼 캡처 없음"_s;
    if (filtered)
        return u"찾은 "_s + QString::number(items) + u"장 PDF로 내보내기"_s;
    return u"전체 "_s + QString::number(items) + u"장 PDF로 내보내기"_s;
}

// What was left out goes into one pair of parentheses, joined by a comma when both notes apply;
// without notes there are no parentheses.
QString ViewRules::exportedNotice(const PDFExportResult& result) {
    QString text = QString::number(result.pageCount) + u"쪽짜리 PDF를 저장했습니다"_s;
    QStringList notes;
    if (!result.skipped.isEmpty())
        notes.append(u"읽을 수 없는 "_s + QString::number(result.skipped.size()) + u"장 제외"_s);
    if (result.pagesWithoutText > 0)
        notes.append(u"글자를 읽지 못한 "_s + QString::number(result.pagesWithoutText) +
                     u"쪽은 텍스트 없이"_s);
    if (!notes.isEmpty())
        text += u" ("_s + notes.join(u", "_s) + u')';
    return text;
}

QString ViewRules::searchStatus(bool filtered, qsizetype shown, std::optional<ReadingProgress> reading,
                                int unread) {
    // Progress hides the count until the reading is over. With a total of 0 there is nothing to
    // read, and the result is shown straight away.
    if (reading && reading->total > 0)
        return readingText(*reading);
    if (!filtered)
        return {};
    // "0장 찾음" for none: as wide as the counts the header keeps room for, so nothing beside it moves.
    QString text = QString::number(shown) + u"장 찾음"_s;
    if (unread > 0)
        text += u" · 글자를 읽지 못한 "_s + QString::number(unread) + u"장 제외"_s;
    return text;
}

QString ViewRules::folderLabel(const std::optional<QString>& subfolder, const QString& saveDirectory) {
    QString name = subfolder.value_or(QString());
    // Without a subfolder the save folder's last component is the name. Trailing slashes go first,
    // or the part after the last slash would be empty: "/data/shots/" gives "shots".
    if (!subfolder) {
        QString path = saveDirectory;
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        name = path.mid(path.lastIndexOf(u'/') + 1);
    }
    const QStringList chars = characters(name);
    // Up to 18 characters stay whole. A longer name keeps its first 8 and last 7 around the
    // ellipsis, so one of 19 shrinks to 16.
    if (chars.size() < 19)
        return name;
    return chars.mid(0, 8).join(QString()) + u"…"_s + chars.mid(chars.size() - 7).join(QString());
}

QString ViewRules::regionLabel(const std::optional<CaptureRegion>& region) {
    return region ? sizeText(region->rect) : u"영역 지정"_s;
}

QString ViewRules::captureHelpText(const Hotkey& capture, const Hotkey& clipboard) {
    return u"지금 캡처 ("_s + capture.displayString() + u") · 클립보드로만 복사하려면 "_s +
           clipboard.displayString();
}

QString ViewRules::displayDescription(const DisplayInfo& display) {
    return QString::number(display.number) + u" · "_s + display.name + u" ("_s + display.sizeText() + u')';
}

// The name has to fit inside another sentence, as in missingDisplayNote, while the detail stands
// by itself in the button's longer text.
ViewRules::AutoDisplayTexts ViewRules::autoDisplay(bool tellsPointer) {
    if (tellsPointer)
        return {u"마우스가 있는 디스플레이"_s, u"단축키를 누른 순간 마우스가 있는 디스플레이"_s};
    return {u"첫 번째 디스플레이"_s,
            u"첫 번째 디스플레이 (Wayland는 마우스가 어디 있는지 프로그램에 알려 주지 않습니다)"_s};
}

// The particle after %1 is fixed, which works because both names autoDisplay can give end in the
// same vowel. A name ending in a consonant would need another one.
QString ViewRules::missingDisplayNote(bool tellsPointer) {
    return u"골라 둔 디스플레이가 연결되어 있지 않아서, 지금은 %1를 캡처합니다. 다시 연결하면 그 디스플레이를 캡처합니다."_s
        .arg(autoDisplay(tellsPointer).name);
}

// The texts run from the full label to the shortest to the description: display 2 gives "디스플레이 2",
// then "2", then its number, name and size.
ViewRules::DisplayButtonTexts ViewRules::displayButtonTexts(const std::optional<DisplayInfo>& chosen,
                                                            bool tellsPointer) {
    if (!chosen)
        return {u"자동"_s, u"자동"_s, u"캡처할 디스플레이: "_s + autoDisplay(tellsPointer).detail};
    const QString number = QString::number(chosen->number);
    return {u"디스플레이 "_s + number, number, u"캡처할 디스플레이: "_s + displayDescription(*chosen)};
}

// The two flags are never set together: region mode sets the second whatever the number of
// displays, and otherwise the first is set from two displays on.
ViewRules::ModeControls ViewRules::modeControls(CaptureMode mode, qsizetype displays) {
    if (mode == CaptureMode::region)
        return {false, true};
    return {displays >= 2, false};
}

ViewRules::ToastText ViewRules::capturedToast(const QString& fileName, qsizetype count, AlsoCopied copied,
                                              const QString& whyNotCopied) {
    QString subtitle = QString::number(count) + u"장 쌓였습니다"_s;
    // The reason is used only for a failed copy, and an empty one leaves out the colon. With
    // neither outcome the subtitle is the count alone.
    if (copied == AlsoCopied::copied)
        subtitle += u" · 클립보드에도 복사했습니다"_s;
    else if (copied == AlsoCopied::failed)
        subtitle += u" · 클립보드에는 복사하지 못했습니다"_s +
                    (whyNotCopied.isEmpty() ? QString() : u": "_s + whyNotCopied);
    return {fileName, subtitle};
}

ViewRules::ToastText ViewRules::copiedToast(double width, double height) {
    return {u"클립보드에 복사했습니다"_s,
            sizeInPoints(width, height) + u" · Ctrl+V로 붙여 넣을 수 있습니다"_s};
}

ViewRules::ToastText ViewRules::regionSetToast(double width, double height, const Hotkey& capture) {
    return {u"캡처 영역을 지정했습니다"_s,
            sizeInPoints(width, height) + u" · "_s + capture.displayString() + u" 키로 캡처합니다"_s};
}

ViewRules::ToastText ViewRules::captureFailedToast(const QString& why) {
    return {u"캡처하지 못했습니다"_s, why};
}

ViewRules::ToastText ViewRules::copyFailedToast(const QString& why) {
    return {u"클립보드에 복사하지 못했습니다"_s, why};
}

QString ViewRules::aboutText(const QString& version) {
    return u"Glintfold "_s + version +
           u"\n\n화면 캡처를 순서대로 쌓고 PDF 하나로 내보냅니다.\n\n자유 소프트웨어입니다. GNU 일반 공중 "
           u"사용 허가서 "
           u"3판 또는 그 이후 판(GPL-3.0-or-later)으로 배포하며, 어떠한 보증도 하지 않습니다.\n\nhttps://glintfold.io"_s;
}

// Takes its wording from the toast, so that a change there reaches both.
QString ViewRules::copyFailedNotice(const QString& why) {
    const ToastText toast = copyFailedToast(why);
    return why.isEmpty() ? toast.title : toast.title + u": "_s + toast.subtitle;
}

ViewRules::ToastText ViewRules::askingToast() {
    return {
        u"화면 캡처 허용을 기다리고 있습니다"_s,
        u"데스크톱이 Glintfold의 화면 캡처를 허용할지 묻고 있습니다. 데스크톱에 뜬 질문에 답해 주세요."_s};
}

ViewRules::ToastText ViewRules::folderProblem(const QString& folder) {
    const QFileInfo info(folder);
    // A folder that does not exist yet is no problem to report. exists() follows links, so a link
    // to nothing counts as missing; the isSymLink test lets it through to the next check, which
    // reports it as something other than a folder.
    if (!info.exists() && !info.isSymLink())
        return {};
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.isDir())
        return {u"저장 폴더 자리에 파일이 있습니다"_s,
                TextRules::withParticle(shown, TextRules::Particle::topic) +
                    u" 폴더가 아닙니다. 설정에서 다른 저장 폴더를 고르거나 그 파일을 옮겨 주세요."_s};
    // A folder needs both permissions: read to list its names, execute to reach the files in it.
    if (!info.isReadable() || !info.isExecutable())
        return {u"저장 폴더를 읽을 수 없습니다"_s,
                TextRules::withParticle(shown, TextRules::Particle::object) +
                    u" 열 권한이 없습니다. 폴더의 권한을 고치거나 설정에서 다른 저장 폴더를 골라 주세요."_s};
    return {};
}

ViewRules::HeaderFit ViewRules::headerFit(double width, const QList<double>& items, double badgeIdeal) {
    // What is left for the badge after the margins, the other items and one gap more than there
    // are items.
    double room = width - 2 * headerMargin - headerSpacing * double(items.size() + 1);
    for (double item : items)
        room -= item;
    // The badge takes its ideal width if there is room, but is not squeezed below
    // badgeSymbolWidth. The second value is 0 while that fits, else the shortfall as a negative
    // number: room 10 short of the symbol gives -10.
    return {std::max(badgeSymbolWidth, std::min(badgeIdeal, room)), std::min(0.0, room - badgeSymbolWidth)};
}

// n columns have only n - 1 gaps, so one spacing is added to the width before dividing. Were the
// spacing 10, a width of 470 with thumbnails of 100 would give 480 / 110, so 4 columns, each (470
// - 30) / 4 = 110 wide.
ViewRules::GridColumns ViewRules::gridColumns(double width, double thumbnailSize) {
    const int count =
        std::max(1, int(std::floor((width + gridColumnSpacing) / (thumbnailSize + gridColumnSpacing))));
    const double shared = (width - gridColumnSpacing * (count - 1)) / count;
    // The upper limit keeps a few columns from growing too wide: with the same numbers, a lone
    // column in a width of 205 gets 150. The lower one holds where not even one thumbnail fits,
    // and the column is then wider than the space.
    return {count, std::clamp(shared, thumbnailSize, thumbnailSize * 1.5)};
}

ViewRules::GridGeometry ViewRules::gridGeometry(double areaWidth, double thumbnailSize) {
    const double inside = std::max(0.0, areaWidth - 2 * gridMargin);
    const GridColumns columns = gridColumns(inside, thumbnailSize);
    GridGeometry g;
    g.columns = columns.count;
    g.columnWidth = columns.width;
    g.pictureHeight = thumbnailSize * gridPictureRatio;
    g.cellHeight = g.pictureHeight + gridNameGap + gridNameHeight;
    g.columnStep = columns.width + gridColumnSpacing;
    g.rowStep = g.cellHeight + gridRowSpacing;
    g.width = columns.count * columns.width + gridColumnSpacing * (columns.count - 1);
    // Centres what the columns' upper limit leaves unused. A column wider than the space would
    // make this negative, so it starts at the margin instead.
    g.left = gridMargin + std::max(0.0, (inside - g.width) / 2);
    return g;
}

std::optional<qsizetype> ViewRules::gridIndexAt(const GridGeometry& grid, QPointF p, qsizetype count) {
    // The point counts from the first cell's corner, as grid.left is not taken off here. Written
    // as a negation, the test also turns away NaN coordinates, and steps of 0 or less would break
    // the divisions below.
    if (!(p.x() >= 0 && p.y() >= 0) || grid.columnStep <= 0 || grid.rowStep <= 0)
        return std::nullopt;
    const auto column = qsizetype(std::floor(p.x() / grid.columnStep));
    const auto row = qsizetype(std::floor(p.y() / grid.rowStep));
    // A step is a cell plus the gap after it, and the gap belongs to no cell. With a step of 120
    // and a width of 110, x = 130 is 10 into column 1, while x = 235 is 115 into it and hits the
    // gap.
    if (column >= grid.columns || p.x() - column * grid.columnStep >= grid.columnWidth ||
        p.y() - row * grid.rowStep >= grid.cellHeight)
        return std::nullopt;
    const qsizetype index = row * grid.columns + column;
    // The last row may be partly filled; its free places have no capture.
    return index < count ? std::optional(index) : std::nullopt;
}

qsizetype ViewRules::gridFocusAfter(GridMove move, qsizetype from, qsizetype count, int columns,
                                    int pageRows) {
    if (count <= 0)
        return 0;
    // Counts below 1 are taken as 1, which also keeps the row divisions below from dividing by
    // zero.
    const qsizetype row = std::max(1, columns);
    const qsizetype page = row * std::max(1, pageRows);
    const qsizetype step = [&]() -> qsizetype {
        switch (move) {
        case GridMove::left:
            return -1;
        case GridMove::right:
            return 1;
        case GridMove::up:
            return -row;
        case GridMove::down:
            return row;
        case GridMove::pageUp:
            return -page;
        case GridMove::pageDown:
            return page;
        case GridMove::home:
            // A whole count in either direction overshoots from any place, and the clamp at the
            // end brings it to the first or last cell.
            return -count;
        case GridMove::end:
            return count;
        }
        return 0;
    }();
    // A row up from the first row stays put, as a row down from the last does where no cell lies
    // below; Home, End and the pages go as far as they can.
    const bool wholeRows = move == GridMove::up || move == GridMove::down;
    // With 10 cells in 4 columns, down from 6 aims at 10, past the end; 6 is in row 1 and the last
    // cell in row 2, so the focus goes to 9. Down from 9 stays at 9 and up from 2 stays at 2. Left
    // and right run on across rows: left from 4 is 3.
    const qsizetype to = from + step;
    if (wholeRows && to < 0)
        return from;
    if (wholeRows && to >= count)
        return from / row == (count - 1) / row ? from : count - 1;
    return std::clamp<qsizetype>(to, 0, count - 1);
}

// A dragged capture that drops out of the items hides the ghost even while the drag goes on.
bool ViewRules::ghostVisible(const QString& draggingID, const std::optional<QPointF>& location,
                             const QStringList& items) {
    return !draggingID.isNull() && location && items.contains(draggingID);
}

// No preview and a preview of a capture that is not in the list give the same answer, so callers
// need one test.
std::optional<qsizetype> ViewRules::previewIndex(const QString& previewID, const QStringList& items) {
    if (previewID.isNull())
        return std::nullopt;
    const qsizetype i = items.indexOf(previewID);
    return i >= 0 ? std::optional(i) : std::nullopt;
}

std::optional<QString> ViewRules::previewStep(const QString& previewID, int by, const QStringList& items) {
    const auto index = previewIndex(previewID, items);
    if (!index)
        return std::nullopt;
    const qsizetype t = *index + by;
    // Stepping does not wrap round: from the last item, a step of 1 gives nothing.
    if (t < 0 || t >= items.size())
        return std::nullopt;
    return items[t];
}

// Picks the fullest form that fits, an exact fit included: 0 for the long one, 1 for the short
// one, 2 when neither does.
int ViewRules::exclusionBadgeVariant(double available, double longWidth, double shortWidth) {
    if (longWidth <= available)
        return 0;
    if (shortWidth <= available)
        return 1;
    return 2;
}

// The index counts from 0 and is spoken from 1: index 0 of 12 ends in "1 / 12".
QString ViewRules::spokenCaptureName(const QString& path, int index, qsizetype count) {
    return QStringLiteral("%1, %2 / %3").arg(QFileInfo(path).fileName()).arg(index + 1).arg(count);
}

} // namespace glintfold
