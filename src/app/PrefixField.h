#pragma once

#include "AppModel.h"

#include <QString>

namespace glintfold {

// The file-name prefix field: what a commit stores (always assigned, even unchanged) and shows.
namespace PrefixField {
[[nodiscard]] QString commit(AppModel& model, const QString& typed);
// "-0001.png" or "-0001.jpg": the rest of the first file name, shown after the field.
[[nodiscard]] QString previewSuffix(ImageFormat format);
} // namespace PrefixField

} // namespace glintfold
