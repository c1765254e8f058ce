#pragma once

#include <QString>
#include <optional>

// Decides when a reset of the screen-recording permission record is advised: a new version that
// finds no permission although an older one held it.
namespace glintfold::PermissionRecovery {

[[nodiscard]] bool becamePending(bool launchedBefore, const std::optional<QString>& lastVersion,
                                 const std::optional<QString>& grantedVersion, const QString& currentVersion);

} // namespace glintfold::PermissionRecovery
