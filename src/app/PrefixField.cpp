/*
 * Cleans a typed prefix before storing it, and builds the sample ending of a file name.
 */
#include "PrefixField.h"

#include "CaptureNaming.h"

using namespace Qt::StringLiterals;

namespace glintfold {

QString PrefixField::commit(AppModel& model, const QString& typed) {
    const QString clean = CaptureNaming::sanitizedPrefix(typed);
    model.edit([&](AppSettings& s) { s.filenamePrefix = clean; });
    // Returned so that the caller can show the stored text instead of the typed one.
    return clean;
}

QString PrefixField::previewSuffix(ImageFormat format) {
    return u"-0001."_s + fileExtension(format);
}

} // namespace glintfold
