#pragma once

#include "CaptureError.h"
#include "Result.h"

#include <QString>
#include <QStringList>
#include <optional>

// The subfolders of the save folder that captures can go into.
namespace glintfold::CaptureFolders {

// The most user-perceived characters a folder name keeps.
inline constexpr int maxNameLength = 80;

// The visible subfolders of a folder in natural order; empty when it cannot be read.
[[nodiscard]] QStringList list(const QString& folder);

// Typed text made into one safe path component, or none when nothing usable is left. The result
// never holds "/" or a line break and never starts with ".", so it cannot lead out of its parent.
[[nodiscard]] std::optional<QString> sanitizedName(const QString& raw);

// Creates (or reuses) the subfolder and returns the name actually used.
[[nodiscard]] Result<QString, CaptureError> create(const QString& raw, const QString& parent);

} // namespace glintfold::CaptureFolders
