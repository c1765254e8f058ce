/*
 * Turns a shortcut value into a key sequence according to its stored type, then prints it in
 * native form.
 */
#include "MenuRules.h"

#include <QKeySequence>

namespace glintfold {

QString MenuRules::shortcutText(const QVariant& shortcut) {
    if (!shortcut.isValid() || shortcut.isNull())
        return {};
    QKeySequence sequence;
    // Text is tested before numbers: "5" is the key 5, not the standard key numbered 5.
    if (shortcut.typeId() == QMetaType::QKeySequence)
        sequence = shortcut.value<QKeySequence>();
    else if (shortcut.typeId() == QMetaType::QString)
        sequence = QKeySequence(shortcut.toString(), QKeySequence::PortableText);
    else if (bool isNumber = false; shortcut.toInt(&isNumber), isNumber)
        sequence = QKeySequence(static_cast<QKeySequence::StandardKey>(shortcut.toInt()));
    return sequence.toString(QKeySequence::NativeText);
}

} // namespace glintfold
