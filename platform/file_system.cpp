/*
 * Thin wrappers over the POSIX calls turn errno and return codes into the enums, flags and
 * optionals of the header. The module holds no state: a descriptor belongs to whoever receives it,
 * and helpers that fail midway close what they opened. The stream opener builds on the checked
 * regular-file open, and the full read and the synced write build on loops that absorb
 * interruptions. For a durable replacement the calls run in sequence: write a new synced file,
 * rename it over the old one, then sync the folder that holds the name.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

OpenedFile open_regular_for_reading(const std::string& path) {
    OpenedFile opened;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only ENOENT and ENOTDIR mean that nothing is there; any other error, such as EACCES or a
        // loop of links, counts as a failure, so callers can tell an absent file from an
        // unreachable one.
        opened.kind = errno == ENOENT || errno == ENOTDIR ? OPEN_MISSING : OPEN_FAILED;
        return opened;
    }
    struct stat st {};
    // The check runs on the open descriptor rather than on the path, so a name swapped after the
    // open cannot change which file was examined.
    if (fstat(fd, &st) != 0) {
        opened.kind = OPEN_FAILED;
    } else if (!S_ISREG(st.st_mode)) {
        opened.kind = OPEN_NOT_REGULAR;
    } else {
        // Reads of a regular file never wait anyway; the descriptor is made blocking again so
        // that it behaves as any other one does, through stdio too.
        const int flags = fcntl(fd, F_GETFL);
        // F_SETFL replaces the whole set of status flags, so the current ones are read first and
        // only O_NONBLOCK is taken out; a failed F_GETFL (-1) must not be used as a mask.
        opened.kind = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? OPENED_REGULAR
                                                                                  : OPEN_FAILED;
    }
    if (opened.kind != OPENED_REGULAR) {
        close(fd);
        return opened;
    }
    opened.descriptor = fd;
    opened.size = uint64_t(st.st_size);
    return opened;
}

FILE* open_regular_stream(const std::string& path) {
    const OpenedFile opened = open_regular_for_reading(path);
    if (opened.kind != OPENED_REGULAR) return nullptr;
    FILE* stream = fdopen(opened.descriptor, "r");
    // fdopen takes over the descriptor only when it succeeds; after a failure it is still open
    // here and would leak.
    if (!stream) close(opened.descriptor);
    return stream;
}

int64_t read_descriptor(int descriptor, void* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(descriptor, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : int64_t(n);
    }
}

size_t read_descriptor_fully(int descriptor, void* buffer, size_t size) {
    char* bytes = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < size) {
        const int64_t n = read_descriptor(descriptor, bytes + got, size - got);
        // End of file and error both stop the loop. With size 10, reads of 4, 3 and then 0 return
        // 7, so a caller that needs everything compares the result with size.
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

bool write_descriptor_fully(int descriptor, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = write(descriptor, next, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes taken counts as failure, since retrying could loop for ever; size is above
        // zero here, so an empty buffer never reaches this and gives true.
        if (n <= 0) return false;
        next += n;
        size -= size_t(n);
    }
    return true;
}

bool close_descriptor(int descriptor) {
    // Linux closes the descriptor even when close reports EINTR: it is never closed twice.
    return descriptor < 0 || close(descriptor) == 0;
}

bool write_new_file_synced(const std::string& path, std::string_view bytes) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return false;
    bool ok = write_descriptor_fully(fd, bytes.data(), bytes.size());
    if (ok && fsync(fd) != 0) ok = false;
    // The descriptor is closed even after a failed write or sync, and an error from close also
    // turns the result false.
    if (close(fd) != 0) ok = false;
    return ok;
}

bool rename_over(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool remove_name(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

std::optional<std::vector<std::string>> list_folder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The name is copied at once, because the next readdir may overwrite the entry.
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool is_own_regular_file(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

int open_folder(const std::string& folder) {
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

LockAttempt try_lock_exclusive(int descriptor) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return LOCK_TAKEN;
    // An interrupted attempt says nothing about the lock, so it is reported as busy, which callers
    // may retry, and not as a refusal.
    return errno == EWOULDBLOCK || errno == EINTR ? LOCK_BUSY : LOCK_REFUSED;
}

MadeFolder make_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) return FOLDER_MADE;
    return errno == EEXIST ? FOLDER_EXISTS : FOLDER_FAILED;
}

PathInfo path_info(const std::string& path) {
    struct stat st {};
    PathInfo info;
    if (stat(path.c_str(), &st) != 0) return info;
    info.exists = true;
    info.folder = S_ISDIR(st.st_mode);
    // The size that stat gives for a folder depends on the file system, so 0 is reported instead.
    info.size = info.folder ? 0 : int64_t(st.st_size);
    return info;
}

bool may_execute(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

bool may_change_folder(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

bool change_current_folder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}
