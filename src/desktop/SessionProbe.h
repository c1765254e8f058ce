#pragma once

#include "SessionChoice.h"

#include <QString>
#include <optional>

// Whether the display of a session answers. Asked before Qt loads its platform plugin, whose own
// failure to connect aborts the process with an English message.
namespace glintfold::SessionProbe {

// Why the session's display cannot be reached, in Korean; none when it answers.
[[nodiscard]] std::optional<QString> failure(SessionChoice::Session session);

} // namespace glintfold::SessionProbe
