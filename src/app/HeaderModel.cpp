/*
 * Gives the header its texts, switches and folder menu from the model's state, and passes the
 * user's actions back to the model. Updates travel by three signals: one for the settings, folders
 * and displays, one for the folder entries and one for the count. Values are worked out on each
 * read; only the folder entries are kept, in a list refilled on foldersChanged.
 */
#include "HeaderModel.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace glintfold {

HeaderModel::HeaderModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    using F = SettingsField;
    // These are the settings the getters behind changed read; a getter that reads another one
    // needs its field here too.
    onSettings(model,
               F::hotkey | F::clipboardHotkey | F::saveDirectory | F::subfolder | F::mode | F::region |
                   F::fullScreenDisplay,
               this, &HeaderModel::changed);
    onSettings(model, F::saveDirectory | F::subfolder, this, &HeaderModel::foldersChanged);
    for (auto signal : {&AppModel::foldersChanged, &AppModel::displaysChanged})
        connect(&model, signal, this, &HeaderModel::changed);
    connect(&model, &AppModel::foldersChanged, this, &HeaderModel::foldersChanged);
    // Kept apart from changed, so that a search's ticks do not make the whole header read its
    // values again.
    connect(&model, &AppModel::searchChanged, this, &HeaderModel::countChanged);
    connect(model.itemsModel(), &CaptureItemsModel::listChanged, this, &HeaderModel::countChanged);
    connect(this, &HeaderModel::foldersChanged, this, [this] { m_folderEntries.assign(folderEntries()); });
    m_folderEntries.assign(folderEntries());
}

QString HeaderModel::captureHelp() const {
    return ViewRules::captureHelpText(m_model.settings().hotkey, m_model.settings().clipboardHotkey);
}

QString HeaderModel::folderLabel() const {
    return ViewRules::folderLabel(m_model.settings().subfolder, m_model.saveDirectory());
}

QString HeaderModel::folderHelp() const {
    return u"캡처가 쌓이는 폴더: "_s + m_model.saveDirectory();
}

// An empty status falls back to the number of items shown: 12 items give "· 12장".
QString HeaderModel::countText() const {
    const QString status = ViewRules::searchStatus(m_model.isFiltered(), m_model.shownItems().size(),
                                                   m_model.searchProgress(), m_model.searchUnread());
    return u"· "_s + (status.isEmpty() ? QString::number(m_model.shownItems().size()) + u"장"_s : status);
}

QList<FolderEntry> HeaderModel::folderEntries() const {
    const std::optional<QString>& chosen = m_model.settings().subfolder;
    QList<FolderEntry> entries{{u"기본 폴더"_s, !chosen}};
    // Without a chosen subfolder the comparison is false for each name, and only the first entry
    // is checked.
    for (const QString& name : m_model.folders())
        entries.append({name, chosen == name});
    return entries;
}

void HeaderModel::setRegionMode(bool region) {
    m_model.edit(
        [region](AppSettings& s) { s.mode = region ? CaptureMode::region : CaptureMode::fullScreen; });
}

// The zero timer waits for the event loop; the entry is looked up in the folders as they are then.
void HeaderModel::chooseFolderLater(int entry) {
    QTimer::singleShot(0, this, [this, entry] { chooseFolder(entry); });
}

// The inverse of folderEntries(): with three folders, entry 3 selects index 2, while 4 or -1 does
// nothing.
void HeaderModel::chooseFolder(int entry) {
    if (entry == 0)
        m_model.selectFolder(std::nullopt);
    else if (entry > 0 && entry <= m_model.folders().size())
        m_model.selectFolder(m_model.folders()[entry - 1]);
}

// A value that is not a number becomes 0 and keeps its place.
QList<double> HeaderModel::numbers(const QVariantList& values) {
    QList<double> out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(v.toDouble());
    return out;
}

} // namespace glintfold
