#pragma once

#include "AppSettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace glintfold::CaptureNaming {

// The prefix used when a cleaned prefix would be empty.
inline const QString defaultPrefix = QStringLiteral("capture");
// The longest prefix kept, in user-perceived characters.
inline constexpr int maxPrefixLength = 64;
// Lower-case extensions that mark a file as a capture image.
[[nodiscard]] bool isImageExtension(QStringView lowerCaseExtension);
// The extension of a file name (the text after its last full stop), lower-cased; empty without one.
[[nodiscard]] QString lowerCaseExtension(QStringView fileName);

// A raw prefix cleaned so that it is a safe, non-empty start of a file name in one folder.
[[nodiscard]] QString sanitizedPrefix(const QString& raw);

// The running number of a capture file name of the given (cleaned) prefix, or none.
[[nodiscard]] std::optional<std::int64_t> index(const QString& fileName, const QString& prefix);

// One past the largest running number among the names; 1 when there is none.
[[nodiscard]] std::int64_t nextIndex(const QStringList& existing, const QString& prefix);

// prefix-NNNN.ext, the number zero-padded to at least four digits.
[[nodiscard]] QString filename(const QString& prefix, std::int64_t index, ImageFormat format);

} // namespace glintfold::CaptureNaming
