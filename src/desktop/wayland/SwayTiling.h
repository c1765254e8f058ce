#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// What sway's layout holds of this program. Sway tiles windows: one that is unmapped for the moment
// of a capture gives its place to its neighbours, and the capture shows a layout the user never saw.
// A window that holds a place in the layout is left out by a clear frame instead (OwnWindows).
namespace glintfold::wayland::SwayTiling {

// Whether the session is sway's (its IPC socket is known).
[[nodiscard]] bool available();

// The titles of the process's windows that sway tiles, from its tree (GET_TREE); floating windows,
// those of other processes and the scratchpad's are not among them.
[[nodiscard]] QSet<QString> tiledTitles(const QJsonObject& tree, qint64 pid);

// The same, asked of the running sway; empty off sway or when it does not answer within a moment.
[[nodiscard]] QSet<QString> tiledTitles(qint64 pid);

} // namespace glintfold::wayland::SwayTiling
