#include "PermissionRecovery.h"

namespace glintfold {

bool PermissionRecovery::becamePending(bool launchedBefore, const std::optional<QString>& lastVersion,
                                       const std::optional<QString>& grantedVersion,
                                       const QString& currentVersion) {
    if (grantedVersion)
        return *grantedVersion != currentVersion;
    // An older version that kept no version keys had run.
    return launchedBefore && !lastVersion;
}

} // namespace glintfold
