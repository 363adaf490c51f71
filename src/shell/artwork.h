#pragma once
// The program's pictures, drawn in code: the navigation bar's four button
// images (bitmap ids 141-144, 73 x 49), the toolbar's icons and the program
// icon.

#include <QIcon>
#include <QPixmap>

// The image of navigation button bitmap nBitmapId (IDB_CHANNEL_EDIT ...).
QPixmap DrawNavButtonBitmap(int nBitmapId);
// The toolbar icon of a command (ID_FILE_NEW ... ID_APP_ABOUT).
QIcon DrawToolbarIcon(int nCommandId);
QIcon DrawAppIcon();
