// Where the face of a font family lives: fontconfig on the desktop, the page's own font files
// in the browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct FontFile {
    std::string path;
    int index = 0;  // the face's number inside the file
};

// The file of the face for the family name and style bits (1 bold, 2 italic), or none when the
// host has no font of that family (or of one it treats as the same, as Liberation Sans for
// Arial). The empty name gives the host's default sans-serif face.
std::optional<FontFile> font_file_for(std::string_view family, int style);
