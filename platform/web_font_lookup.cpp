// The browser's fonts: the page's data holds Liberation Sans (the metric-compatible face the
// desktop's fontconfig gives for Arial and Helvetica), in its regular style only.
#include <strings.h>
#include <sys/stat.h>

#include <array>

#include "platform/font_lookup.h"

namespace {

constexpr const char* SANS_FILE = "/fonts/LiberationSans-Regular.ttf";
constexpr std::array<const char*, 4> SANS_NAMES = {"Liberation Sans", "Arial", "Helvetica",
                                                   "sans-serif"};

}  // namespace

std::optional<FontFile> font_file_for(std::string_view family, int style) {
    if (style != 0) return std::nullopt;
    bool known = family.empty();
    const std::string name(family);
    for (const char* sans : SANS_NAMES) known = known || strcasecmp(sans, name.c_str()) == 0;
    struct stat info {};
    if (!known || stat(SANS_FILE, &info) != 0) return std::nullopt;
    return FontFile{SANS_FILE, 0};
}
