#pragma once

#include "AppModel.h"

#include <QObject>

namespace glintfold {

// The banner over the library while screen capture is not allowed: what to do, and its one button
// (ask for the permission, or clear the old grant and ask again after an update).
class BannerModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPermission READ hasPermission NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString button READ button NOTIFY changed FINAL)

public:
    explicit BannerModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] bool hasPermission() const { return m_model.hasScreenPermission(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString button() const;
    Q_INVOKABLE void act();

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
};

} // namespace glintfold
