// A browser page has no users: its home folder is whatever HOME says.
#include "platform/user_folder.h"

std::string user_database_home() {
    return {};
}
