// The desktop's font lookup: fontconfig.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "platform/font_lookup.h"

namespace {

// True when the family the match came back with is one that the configuration binds strongly
// to the request (the name itself or its metric-compatible aliases), not a generic fallback.
bool is_requested_family(FcPattern* request, FcPattern* match) {
    FcChar8* found = nullptr;
    // The string stays owned by the match pattern, so it is only valid while that pattern lives.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch) return false;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0;
         FcPatternGetWithBinding(request, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        // The request has been through substitution by now, so its list also holds weakly bound
        // families added as general fallbacks; accepting those would let nearly any font pass as
        // the one asked for.
        if (binding != FcValueBindingStrong || value.type != FcTypeString) continue;
        if (strcasecmp(reinterpret_cast<const char*>(value.u.s),
                       reinterpret_cast<const char*>(found)) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::optional<FontFile> font_file_for(std::string_view family, int style) {
    if (FcInit() == FcFalse) return std::nullopt;
    // With an empty name any match will do, so the family check further down is skipped.
    const bool fallback = family.empty();
    const std::string name = fallback ? std::string("sans-serif") : std::string(family);
    FcPattern* request = FcPatternCreate();
    if (request == nullptr) return std::nullopt;
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Style 3 asks for bold and italic, style 0 for regular and upright.
    FcPatternAddInteger(request, FC_WEIGHT, (style & 1) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, (style & 2) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request, FC_SCALABLE, FcTrue);
    // Substitution adds the configured aliases to the request itself, and the family check later
    // reads them there; both substitution steps must come before FcFontMatch.
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    int index = 0;
    // FcFontMatch returns the nearest font it has even when the family is absent, so a match alone
    // does not prove that the family exists.
    if (match != nullptr && (fallback || is_requested_family(request, match)) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // A match without an index leaves 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The path is copied into the result here, because destroying the match below frees the
        // string it came from.
        found = FontFile{reinterpret_cast<const char*>(file), index};
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(request);
    return found;
}
