#include "ViewModel.h"

#include "RegionGeometry.h"

#include <QLineF>

using namespace Qt::StringLiterals;

namespace glintfold {

ViewModel::ViewModel(AppModel& model, Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_preferences(preferences)
    , m_grid(preferences)
    , m_preview(model)
    , m_picker(model)
    , m_settings(model) {
    for (auto signal : {&AppModel::settingsChanged, &AppModel::foldersChanged, &AppModel::displaysChanged})
        connect(&model, signal, this, &ViewModel::headerChanged);
    for (auto signal : {&AppModel::hasScreenPermissionChanged, &AppModel::permissionNeedsResetChanged})
        connect(&model, signal, this, &ViewModel::bannerChanged);
    // The count follows the rows shown, the mini view's tile the whole list; sorting rests while a
    // search filters, whether or not it hides anything.
    connect(&model, &AppModel::itemsChanged, this, &ViewModel::countChanged);
    connect(model.itemsModel(), &CaptureItemsModel::rowsChanged, this, &ViewModel::countChanged);
    connect(&model, &AppModel::searchChanged, this, [this] {
        if (std::exchange(m_filtered, m_model.isFiltered()) != m_filtered)
            Q_EMIT countChanged();
    });
    for (auto signal : {&AppModel::selectionChanged, &AppModel::isExportingChanged, &AppModel::exportProgressChanged})
        connect(&model, signal, this, &ViewModel::exportChanged);
    connect(model.itemsModel(), &CaptureItemsModel::rowsChanged, this, &ViewModel::exportChanged);
    connect(&model, &AppModel::noticeChanged, this, &ViewModel::noticeChanged);
    // The search's progress ticks several times a second: only its own texts follow it.
    connect(&model, &AppModel::searchChanged, this, &ViewModel::searchChanged);
    for (auto signal : {&AppModel::settingsChanged, &AppModel::foldersChanged})
        connect(&model, signal, this, &ViewModel::foldersChanged);
    for (auto signal : {&AppModel::itemsChanged, &AppModel::draggingIDChanged})
        connect(&model, signal, this, &ViewModel::dragChanged);
}

// --- header, picker and banner

QString ViewModel::hotkeyText() const {
    return m_model.settings().hotkey.displayString();
}

QString ViewModel::captureHelp() const {
    return ViewRules::captureHelpText(m_model.settings().hotkey, m_model.settings().clipboardHotkey);
}

QString ViewModel::folderLabel() const {
    return ViewRules::folderLabel(m_model.settings().subfolder, m_model.saveDirectory());
}

QString ViewModel::folderHelp() const {
    return u"캡처가 쌓이는 폴더: "_s + m_model.saveDirectory();
}

QVariantList ViewModel::folderEntries() const {
    const std::optional<QString>& chosen = m_model.settings().subfolder;
    QVariantList entries{QVariantMap{{u"title"_s, u"기본 폴더"_s}, {u"checked"_s, !chosen}}};
    for (const QString& name : m_model.folders())
        entries.append(QVariantMap{{u"title"_s, name}, {u"checked"_s, chosen == name}});
    return entries;
}

bool ViewModel::regionMode() const {
    return m_model.settings().mode == CaptureMode::region;
}

bool ViewModel::showDisplayButton() const {
    return ViewRules::modeControls(m_model.settings().mode, m_model.displays().size()).displayButton;
}

bool ViewModel::showRegionButton() const {
    return ViewRules::modeControls(m_model.settings().mode, m_model.displays().size()).regionButton;
}

QString ViewModel::regionLabel() const {
    return ViewRules::regionLabel(m_model.settings().region);
}

QString ViewModel::displayLongText() const {
    return ViewRules::displayButtonTexts(m_model.fullScreenDisplay()).longText;
}

QString ViewModel::displayShortText() const {
    return ViewRules::displayButtonTexts(m_model.fullScreenDisplay()).shortText;
}

QString ViewModel::displayHelp() const {
    return ViewRules::displayButtonTexts(m_model.fullScreenDisplay()).help;
}

QString ViewModel::bannerTitle() const {
    return m_model.permissionNeedsReset() ? u"화면 캡처 권한을 다시 허용해 주세요"_s
                                          : u"화면 캡처 권한이 필요합니다"_s;
}

QString ViewModel::bannerText() const {
    const QString place = m_model.permissionPlace();
    return m_model.permissionNeedsReset()
               ? u"앱이 새 버전으로 바뀌면 이전에 허용한 권한이 적용되지 않을 수 있습니다. "_s + place +
                     u"에 켜져 있는 것으로 보여도 마찬가지입니다. \"다시 허용하기\"를 누르면 이전 기록을 지우고 "
                     u"권한을 새로 요청합니다."_s
               : place + u"에서 Glintfold의 화면 캡처를 허용한 뒤 앱을 다시 실행해 주세요."_s;
}

QString ViewModel::bannerButton() const {
    return m_model.permissionNeedsReset() ? u"다시 허용하기"_s : u"권한 설정 열기"_s;
}

void ViewModel::bannerAction() {
    m_model.permissionNeedsReset() ? m_model.resetPermissionAndRequestAgain() : m_model.requestPermission();
}

// --- bottom bar and notice

QString ViewModel::exportTitle() const {
    return ViewRules::exportTitle(m_model.isExporting(), m_model.selection().size(), m_model.shownItems().size(),
                                  m_model.exportReading());
}

QString ViewModel::searchStatus() const {
    return ViewRules::searchStatus(m_model.isFiltered(), m_model.shownItems().size(), m_model.searchProgress(),
                                   m_model.searchUnread());
}

void ViewModel::exportPdf() {
    if (canExport()) // the key works only where the button does
        m_model.exportPdf();
}

void ViewModel::openNoticeFile() {
    if (noticeHasFile())
        m_model.openFile(m_model.notice().revealPath);
}

void ViewModel::revealNoticeFile() {
    if (noticeHasFile())
        m_model.revealFile(m_model.notice().revealPath);
}

// --- grid and drag

const QStringList& ViewModel::itemIds() const {
    return m_model.itemsModel()->ids(); // what the grid shows
}

const CaptureItem* ViewModel::item(const QString& id) const {
    return m_model.itemsModel()->shownItem(id);
}

void ViewModel::clickCell(const QString& id, int qtModifiers, int clickCount) {
    if (clickCount >= 2) {
        m_model.setPreviewID(id);
        return;
    }
    AppModel::ClickModifiers modifiers;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= AppModel::Command;
    if (qtModifiers & Qt::ShiftModifier)
        modifiers |= AppModel::Shift;
    m_model.click(id, modifiers);
}

void ViewModel::clearSelection() {
    m_model.setSelection({});
}

void ViewModel::revealCapture(const QString& id) {
    if (const CaptureItem* i = item(id))
        m_model.revealFile(i->path);
}

void ViewModel::selectForMenu(const QString& id) {
    if (!m_model.selection().contains(id))
        m_model.setSelection({id});
}

bool ViewModel::passedDragThreshold(QPointF from, QPointF to) {
    return QLineF(from, to).length() >= dragThreshold;
}

void ViewModel::dragMoved(const QString& id, QPointF location, bool overGrid) {
    if (m_model.draggingID().isEmpty())
        m_model.setDraggingID(id);
    m_dragLocation = location;
    const QStringList& ids = itemIds();
    if (const auto over = overGrid ? m_grid.indexAt(location, ids.size()) : std::nullopt; over && ids[*over] != id)
        m_model.dragReposition(id, ids[*over]);
    Q_EMIT dragChanged();
}

void ViewModel::dragEnded() {
    m_dragLocation.reset();
    if (!m_model.draggingID().isEmpty()) {
        m_model.setDraggingID({});
        m_model.persistOrder();
    }
    Q_EMIT dragChanged();
}

bool ViewModel::ghostVisible() const {
    return ViewRules::ghostVisible(m_model.draggingID(), m_dragLocation, itemIds());
}

QString ViewModel::ghostPath() const {
    const CaptureItem* i = item(m_model.draggingID());
    return i ? i->path : QString();
}

QString ViewModel::latestPath() const {
    return m_model.items().isEmpty() ? QString() : m_model.items().last().path;
}

// --- header actions

void ViewModel::setRegionMode(bool region) {
    m_model.edit([region](AppSettings& s) { s.mode = region ? CaptureMode::region : CaptureMode::fullScreen; });
}

void ViewModel::chooseFolder(int entry) {
    if (entry == 0)
        m_model.selectFolder(std::nullopt);
    else if (entry > 0 && entry <= m_model.folders().size())
        m_model.selectFolder(m_model.folders()[entry - 1]);
}

int ViewModel::badgeVariant(double available, double longWidth, double shortWidth) const {
    return ViewRules::exclusionBadgeVariant(available, longWidth, shortWidth);
}

} // namespace glintfold
