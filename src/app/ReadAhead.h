#pragma once

#include "AppModel.h"
#include "BackgroundReader.h"

namespace glintfold {

// Keeps the background reader on the library: the captures' text is read ahead, the newest first,
// so that a search finds it and a searchable PDF need not wait. Nothing is read while text reading
// is off, and what waits is dropped when it is turned off.
void readAhead(const AppModel& model, BackgroundReader& reader);

} // namespace glintfold
