#pragma once

#include "AppModel.h"
#include "ValueListModel.h"
#include "ViewRules.h"

#include <QAbstractItemModel>
#include <QObject>

namespace glintfold {

// One check item of the folder menu: "기본 폴더" or a folder's name, and whether it is the one chosen.
struct FolderEntry {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool chosen MEMBER chosen)

public:
    QString title;
    bool chosen = false;
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The library's header: the capture button and its key, the mode switch, the display and region
// buttons, the folder menu, and the fitting of them all into the window's width. The mini view's
// capture button and the settings' mode switch act through it too.
class HeaderModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hotkeyText READ hotkeyText NOTIFY changed FINAL)
    Q_PROPERTY(QString captureHelp READ captureHelp NOTIFY changed FINAL)
    Q_PROPERTY(QString folderLabel READ folderLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString folderHelp READ folderHelp NOTIFY changed FINAL)
    // "· N장", or while a search filters how it is getting on: it ticks with the search's progress.
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged FINAL)
    // The folder menu's check items (FolderEntry): "기본 폴더", then every folder.
    Q_PROPERTY(QAbstractItemModel* folderEntries READ folderEntriesModel CONSTANT FINAL)
    Q_PROPERTY(bool regionMode READ regionMode NOTIFY changed FINAL)
    Q_PROPERTY(bool showDisplayButton READ showDisplayButton NOTIFY changed FINAL)
    Q_PROPERTY(bool showRegionButton READ showRegionButton NOTIFY changed FINAL)
    Q_PROPERTY(QString regionLabel READ regionLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString displayLongText READ displayLongText NOTIFY changed FINAL)
    Q_PROPERTY(QString displayShortText READ displayShortText NOTIFY changed FINAL)
    Q_PROPERTY(QString displayHelp READ displayHelp NOTIFY changed FINAL)
    Q_PROPERTY(double margin READ margin CONSTANT FINAL)
    Q_PROPERTY(double spacing READ spacing CONSTANT FINAL)
    Q_PROPERTY(QString exclusionExplanation READ exclusionExplanation CONSTANT FINAL)

public:
    explicit HeaderModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] QString hotkeyText() const { return m_model.settings().hotkey.displayString(); }
    [[nodiscard]] QString captureHelp() const;
    [[nodiscard]] QString folderLabel() const;
    [[nodiscard]] QString folderHelp() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QList<FolderEntry> folderEntries() const;
    [[nodiscard]] QAbstractItemModel* folderEntriesModel() { return &m_folderEntries; }
    [[nodiscard]] bool regionMode() const { return m_model.settings().mode == CaptureMode::region; }
    [[nodiscard]] bool showDisplayButton() const { return controls().displayButton; }
    [[nodiscard]] bool showRegionButton() const { return controls().regionButton; }
    [[nodiscard]] QString regionLabel() const { return ViewRules::regionLabel(m_model.settings().region); }
    [[nodiscard]] QString displayLongText() const { return displayTexts().longText; }
    [[nodiscard]] QString displayShortText() const { return displayTexts().shortText; }
    [[nodiscard]] QString displayHelp() const { return displayTexts().help; }
    [[nodiscard]] static double margin() { return ViewRules::headerMargin; }
    [[nodiscard]] static double spacing() { return ViewRules::headerSpacing; }
    [[nodiscard]] static QString exclusionExplanation() { return ViewRules::exclusionExplanation; }

    // The header's fitting (ViewRules::headerFit): the badge's width, and what the display button
    // gives up (0 or less). The widths come as a QML array: a list of variants.
    Q_INVOKABLE static double badgeWidth(double width, const QVariantList& items, double badgeIdeal) {
        return ViewRules::headerFit(width, numbers(items), badgeIdeal).badgeWidth;
    }
    Q_INVOKABLE static double displayShrink(double width, const QVariantList& items, double badgeIdeal) {
        return ViewRules::headerFit(width, numbers(items), badgeIdeal).displayShrink;
    }
    Q_INVOKABLE static int badgeVariant(double available, double longWidth, double shortWidth) {
        return ViewRules::exclusionBadgeVariant(available, longWidth, shortWidth);
    }

    Q_INVOKABLE void captureNow() { m_model.captureNow(); }
    Q_INVOKABLE void setRegionMode(bool region);
    Q_INVOKABLE void beginRegionSelection() { m_model.beginRegionSelection(); }
    // The folder menu's entry: 0 for "기본 폴더", else 1 + the folder's position.
    Q_INVOKABLE void chooseFolder(int entry);
    // The same once the menu's trigger is over: choosing makes the entries anew, and an entry gone
    // while its menu closes left the menu open.
    Q_INVOKABLE void chooseFolderLater(int entry);
    Q_INVOKABLE void promptNewFolder() { m_model.promptNewFolder(); }
    Q_INVOKABLE void openSaveDirectory() { m_model.openSaveDirectory(); }
    Q_INVOKABLE void chooseSaveDirectory() { m_model.chooseSaveDirectory(); }

Q_SIGNALS:
    void changed();
    void foldersChanged();
    void countChanged();

private:
    [[nodiscard]] static QList<double> numbers(const QVariantList& values);
    [[nodiscard]] ViewRules::ModeControls controls() const {
        return ViewRules::modeControls(m_model.settings().mode, m_model.displays().size());
    }
    [[nodiscard]] ViewRules::DisplayButtonTexts displayTexts() const {
        return ViewRules::displayButtonTexts(m_model.fullScreenDisplay(), m_model.tellsPointer());
    }

    AppModel& m_model;
    ValueListModel m_folderEntries{FolderEntry::staticMetaObject};
};

} // namespace glintfold
