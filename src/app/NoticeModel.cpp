/*
 * Passes the model's notice on to the bar and runs a command only while the notice offers it.
 */
#include "NoticeModel.h"

namespace glintfold {

NoticeModel::NoticeModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    // offersUndo() rests on both the notice and the trash, so either change must signal.
    connect(&model, &AppModel::noticeChanged, this, &NoticeModel::changed);
    connect(&model, &AppModel::undoChanged, this, &NoticeModel::changed);
}

void NoticeModel::openFile() {
    if (hasFile())
        m_model.openFile(m_model.notice().revealPath);
}

void NoticeModel::revealFile() {
    if (hasFile())
        m_model.revealFile(m_model.notice().revealPath);
}

void NoticeModel::undo() {
    if (offersUndo())
        m_model.undoTrash();
}

} // namespace glintfold
