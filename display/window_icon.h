// The icon the desktop shows for the game's windows (title bar, task bar, window switcher).
#pragma once

// Decodes the image file at path (any registered decoder; 24-bit images are opaque) and makes
// it the icon of every window opened afterwards. Returns 1, or 0 when the file is missing, no
// decoder takes it or it is larger than 1024 x 1024; windows then keep the desktop's default.
int load_window_icon(const char* path);
