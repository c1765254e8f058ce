#pragma once

#include "DesktopServices.h"
#include "SessionChoice.h"

#include <QByteArray>
#include <QString>

// X11 keeps clipboard contents in the program that offers them: a process of our own, detached from
// the command and from its streams, holds the PNG until another program takes the clipboard over.
// The PNG goes to it through a pipe (no file to hand over, none to leave behind); it says "ok" on a
// second pipe once the clipboard is its own.
namespace glintfold::ClipboardHandOver {

// The switch that makes the program the clipboard's keeper.
inline constexpr char serveSwitch[] = "--serve-clipboard";

// Starts `program --serve-clipboard` with the PNG; true once it holds the clipboard.
[[nodiscard]] bool start(const QString& program, const QByteArray& png);

// When the program quits, the PNG it still offers goes to a keeper, so that a paste after a logout's
// last moments, a replacement by a newer instance or a `kill` still finds it.
void keepOnQuit(const Clipboard& clipboard);

// The keeper's whole run: reads the PNG from its standard input, offers it, says "ok", and lives
// until another program takes the clipboard over.
int serve(int argc, char** argv, SessionChoice::Session session);

} // namespace glintfold::ClipboardHandOver
