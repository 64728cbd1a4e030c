#pragma once
// The player's window icon, drawn here rather than shipped as a file.
#include "shell/overlay.h"

namespace zub {

// A 32 x 32 picture: a yellow Z and a star on a blue tile.
OverlayPicture WindowIcon();

}  // namespace zub
