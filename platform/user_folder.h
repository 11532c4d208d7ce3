// The user's home folder as the system's user database gives it, for when the environment
// names none. Whether to trust HOME first, and what counts as a usable folder, is the caller's.
#pragma once

#include <string>

// The home folder of this process's real user in the password database (getpwuid(3)), as it
// stands there: possibly empty or relative. Empty when the user has no entry or the database
// cannot be read, and always in a browser, which has no users.
std::string user_database_home();
