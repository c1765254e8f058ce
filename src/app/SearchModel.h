#pragma once

#include "AppModel.h"

#include <QObject>

namespace glintfold {

// The header's search field: the words, and whether they filter the library. (How the search is
// getting on is the header's count text.)
class SearchModel final : public QObject {
    Q_OBJECT
    // Whether the captures' text is read at all (the recogniser's models installed, and the setting).
    Q_PROPERTY(bool readsText READ readsText NOTIFY changed FINAL)
    Q_PROPERTY(bool textModelsInstalled READ textModelsInstalled NOTIFY changed FINAL)
    // Why the text cannot be read, while it cannot.
    Q_PROPERTY(QString unavailableText READ unavailableText CONSTANT FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed FINAL)
    Q_PROPERTY(bool isFiltered READ isFiltered NOTIFY changed FINAL)
    // What the library says when the search finds nothing: the words, quoted, with their particle.
    Q_PROPERTY(QString nothingFoundText READ nothingFoundText NOTIFY changed FINAL)

public:
    explicit SearchModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] bool readsText() const { return m_model.readsText(); }
    [[nodiscard]] bool textModelsInstalled() const { return m_model.textModelsInstalled(); }
    [[nodiscard]] QString text() const { return m_model.searchText(); }
    void setText(const QString& text) { m_model.setSearchText(text); }
    [[nodiscard]] bool isFiltered() const { return m_model.isFiltered(); }
    [[nodiscard]] QString nothingFoundText() const;
    [[nodiscard]] static QString unavailableText();

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
};

} // namespace glintfold
