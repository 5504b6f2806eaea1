// The pictures of Pellimor's windows, drawn at start rather than shipped as image files: the program icon, the
// frames of the tray icon's animation and of the logo animation, and the two images of the log show/hide button.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace pellimor::pictures {

QIcon programIcon();
// Frames of the tray icon's animation; frame 0 is the still icon.
QVector<QIcon> trayFrames();
// The 20 frames of the animated logo, `size` pixels square.
QVector<QPixmap> logoFrames(int size);
// Image 0 ("show the log", an arrow down) and image 1 ("hide the log", an arrow up) of the show/hide button.
QPixmap showHideImage(int index);

} // namespace pellimor::pictures
