// The file system's own calls, one thin function each: opening without waiting, reading and
// closing a descriptor, writing a new file all the way to the disk, removing and renaming,
// listing and locking a folder, making one, and asking what a path names. Each returns a value
// or a status and decides nothing; what counts as a failure, which names are used and in which
// order is the caller's. A read or write interrupted by a signal (EINTR) is retried here, and a
// short write goes on with the rest, so callers never see either.
//
// The desktop and the browser share this module: the browser's C library offers the same calls
// over its own file system in memory (a lock there is always given at once, and syncing keeps
// nothing: the host's host_keep_written_files copies what was written into the browser's
// storage).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What opening a file from outside found.
enum OpenedKind {
    OPENED_REGULAR = 0,  // a regular file, now open
    OPEN_MISSING,        // nothing of that name (or a part of the path is not a folder)
    OPEN_NOT_REGULAR,    // a folder, a FIFO, a device, a socket: closed again at once
    OPEN_FAILED,         // no permission, too many open files, or the file could not be examined
};

struct OpenedFile {
    OpenedKind kind = OPEN_FAILED;
    int descriptor = -1;  // open (blocking, close-on-exec) only for OPENED_REGULAR
    uint64_t size = 0;    // the size when it was opened; it may change while it is read
};

// Opens path for reading and keeps it open only when it is a regular file. The open itself
// never waits: a FIFO without a writer, which an ordinary open would wait on for ever, is
// opened non-blocking, seen not to be regular and closed. A link is followed, so a link to a
// regular file opens that file. It never becomes the program's controlling terminal.
OpenedFile open_regular_for_reading(const std::string& path);

// The same as a stdio stream for reading ("r"); null for anything but a regular file and on
// any failure (nothing stays open then). The stream owns its descriptor: fclose closes it.
FILE* open_regular_stream(const std::string& path);

// Reads at most size bytes at the descriptor's position: how many were read, 0 at the end of
// the file, -1 on an error.
int64_t read_descriptor(int descriptor, void* buffer, size_t size);

// Reads until size bytes are in or the file ends, going on after interruptions and short
// reads: how many bytes were read (fewer than size at the end of the file or on an error).
size_t read_descriptor_fully(int descriptor, void* buffer, size_t size);

// Writes all size bytes at the descriptor's position, going on after interruptions and short
// writes; false on an error or a write that takes nothing. Safe in a child after fork.
bool write_descriptor_fully(int descriptor, const void* bytes, size_t size);

// Closes a descriptor; false when the system reports an error (for a file just written, a
// write that did not reach it). Negative descriptors are ignored (true).
bool close_descriptor(int descriptor);

// Writes the bytes into a new file at path and makes them reach the disk (fsync) before it
// returns true. The file is made with O_EXCL and O_NOFOLLOW, mode 0644 less the umask: a name
// that is taken (a file, a folder, a link, even a dangling one, a FIFO) fails at once and is
// neither written through nor waited on. On false, whatever was made at path is left there for
// the caller to remove (a full disk leaves a part).
bool write_new_file_synced(const std::string& path, std::string_view bytes);

// Renames from over to as one step (rename(2)): to, when it exists, is replaced (a link at to
// is replaced itself, its target is left alone); both must be on the same file system. False
// when it failed, and nothing moved.
bool rename_over(const std::string& from, const std::string& to);

// Removes the name (unlink(2)): a link itself and never its target, never a folder. False when
// nothing was removed (nothing of that name included).
bool remove_name(const std::string& path);

// Makes the folder's entries (a rename into it, a new file) reach the disk. False where the
// folder cannot be opened or the file system refuses to sync folders.
bool sync_folder(const std::string& folder);

// The names in a folder (a link to a folder is followed), "." and ".." left out, in the order
// the file system gives them; no value when it is no folder or cannot be read.
std::optional<std::vector<std::string>> list_folder(const std::string& folder);

// True when path itself (a link not followed) is a regular file owned by this process's
// effective user.
bool is_own_regular_file(const std::string& path);

// Opens a folder for holding a lock on it: the descriptor, or -1 when it is not a folder or
// cannot be opened. close_descriptor gives the lock back.
int open_folder(const std::string& folder);

enum LockAttempt {
    LOCK_TAKEN = 0,  // this descriptor now holds the exclusive lock
    LOCK_BUSY,       // another holder has it (or a signal cut the attempt short): try again
    LOCK_REFUSED,    // the file system has no locks, or the descriptor is bad
};
// One attempt, without waiting, at an exclusive flock(2) on the descriptor. The lock is among
// open files: a second descriptor of the same process is refused as another process would be.
LockAttempt try_lock_exclusive(int descriptor);

enum MadeFolder {
    FOLDER_MADE = 0,  // a new folder, owner-only access (0700 less the umask)
    FOLDER_EXISTS,    // the name is taken already (by a folder or by anything else)
    FOLDER_FAILED,    // no permission, a missing parent, no room
};
MadeFolder make_folder(const std::string& path);

// What a path names, links followed (stat(2)).
struct PathInfo {
    bool exists = false;  // false also for a dangling link and what cannot be examined
    bool folder = false;
    int64_t size = 0;  // bytes, for what is not a folder
};
PathInfo path_info(const std::string& path);

// Whether this process may execute the file, or search the folder (access(2), X_OK, for the
// real user).
bool may_execute(const std::string& path);

// Whether this process may make and remove names in the folder: write and search permission
// (access(2) for the real user; a read-only file system refuses too).
bool may_change_folder(const std::string& folder);

// Makes the folder the current one (chdir(2)); false when it failed, and nothing changed.
bool change_current_folder(const std::string& folder);
