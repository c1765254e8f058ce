#pragma once

#include <QImage>

namespace glintfold::bench {

// Makes the picture the X screen's background (the server in $DISPLAY), drawn at once; false without
// a server. With `outliveUs`, the picture stays after this program exits.
bool showOnScreen(const QImage& picture, bool outliveUs = false);

} // namespace glintfold::bench
