#pragma once

#include "DesktopServices.h"

namespace glintfold {

// The model's dialogs as Qt Widgets dialogs, opened window-modal-free with open(): the event loop keeps
// running while they are up, and the answer arrives through the completion.
class QtDialogs final : public Dialogs {
public:
    void askNewFolderName(const QString& suggested, Answer answer) override;
    void chooseFolder(const QString& start, Answer answer) override;
    void choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) override;
};

} // namespace glintfold
