/*
 * Keeps the reader's queue in step with the model's items and the text recognition setting; the
 * call itself only connects, and the signals do the queueing.
 */
#include "ReadAhead.h"

namespace glintfold {

void readAhead(const AppModel& model, BackgroundReader& reader) {
    const auto follow = [&model, &reader] {
        if (!model.readsText()) {
            reader.clear();
            return;
        }
        QStringList paths;
        paths.reserve(model.items().size());
        // Walked backwards, so the model's last item heads the list.
        for (auto it = model.items().crbegin(); it != model.items().crend(); ++it)
            paths.append(it->path);
        reader.enqueue(paths);
    };
    QObject::connect(&model, &AppModel::itemsChanged, &reader, follow);
    QObject::connect(&model, &AppModel::settingsChanged, &reader, [follow](SettingsFields changed) {
        if (changed & SettingsField::textRecognition)
            follow();
    });
}

} // namespace glintfold
