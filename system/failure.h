// Why the latest platform call failed, in the library's own words: "SDL: ...", "libpng: ...",
// "vorbisfile: ...". For reports on standard error; what the game shows and returns does not
// depend on it. The platform layer notes each reason as its library fails and implements these.
#pragma once

#include <string>

// The latest reason since forget_platform_failure; "" when nothing failed since.
std::string platform_failure();
// Forgets the reason, so that the next one belongs to what is tried next.
void forget_platform_failure();
