// pictures.h: the window's own artwork, drawn in code at the screen's pixel ratio so that it
// stays sharp at any scale: the 16 x 16 tool-button pictures, the 49 x 49 compass and the
// program's icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace platform::window {

// The picture of a tool button's command, at 1x and 2x; an empty icon for a command without one.
QIcon tool_button_icon(int command);
// The compass, black on white, drawn for a device pixel ratio (its logical size is 49 x 49).
// User-interface thread only.
QImage compass_picture(qreal pixel_ratio);
// The program's icon at a logical size.
QPixmap program_icon(int size, qreal pixel_ratio);
QIcon program_icon_set();

}  // namespace platform::window
