// The desktop's user database, through POSIX.
#include "platform/user_folder.h"

#include <pwd.h>
#include <unistd.h>

std::string user_database_home() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}
