#include "QtDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

using namespace Qt::StringLiterals;

namespace glintfold {

void QtDialogs::askNewFolderName(const QString& suggested, Answer answer) {
    auto* dialog = new QInputDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(u"새 폴더"_s);
    dialog->setLabelText(u"이 폴더를 만들고, 이제부터 캡처를 이 폴더에 쌓습니다."_s);
    dialog->setTextValue(suggested);
    dialog->setOkButtonText(u"만들기"_s);
    dialog->setCancelButtonText(u"취소"_s);
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted ? std::optional(dialog->textValue()) : std::nullopt);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

void QtDialogs::chooseFolder(const QString& start, Answer answer) {
    auto* dialog = new QFileDialog(nullptr, u"캡처를 저장할 폴더"_s, start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, u"선택"_s);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first())
                                                                : std::nullopt);
    });
    dialog->open();
}

void QtDialogs::choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) {
    auto* dialog =
        new QFileDialog(nullptr, u"PDF로 내보내기"_s, QDir(folder).filePath(proposedName), u"PDF (*.pdf)"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(u"pdf"_s);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first())
                                                                : std::nullopt);
    });
    dialog->open();
}

} // namespace glintfold
