#pragma once

#include "AppModel.h"

#include <QObject>

namespace glintfold {

// The notice bar under the library: the model's last notice, and for one about a file (an export)
// the commands to open it or show it in its folder.
class NoticeModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(bool isError READ isError NOTIFY changed FINAL)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed FINAL)
    // "되돌리기": the notice tells of a trash that can still be undone.
    Q_PROPERTY(bool offersUndo READ offersUndo NOTIFY changed FINAL)

public:
    explicit NoticeModel(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] bool shown() const { return !m_model.notice().isNull(); }
    [[nodiscard]] QString text() const { return m_model.notice().text; }
    [[nodiscard]] bool isError() const { return m_model.notice().isError; }
    [[nodiscard]] bool hasFile() const { return !m_model.notice().revealPath.isEmpty(); }
    [[nodiscard]] bool offersUndo() const { return m_model.notice().offersUndo && m_model.canUndoTrash(); }

    Q_INVOKABLE void openFile();
    Q_INVOKABLE void revealFile();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void dismiss() { m_model.setNotice({}); }

Q_SIGNALS:
    void changed();

private:
    AppModel& m_model;
};

} // namespace glintfold
