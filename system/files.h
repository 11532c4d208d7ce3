// Numbered text files with a 4096-byte buffer, read and written a line at a time, and the path
// services: making a directory, a file's size (which also tells whether a path exists and
// whether it is a directory), changing the working directory and the folder part of a path.
//
// Open files live in a numbered-object table: a file is named by a number the caller picks or
// by the handle returned when it was opened with -1. Lines are written with a line feed; LF,
// CR LF and CR are all read as line ends, and the last line needs none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/registry.h"

// Creates the table of open files. Run once at start-up before any other file call.
void init_files();
// Closes every open file.
void end_files();

// Each open returns the new handle when number is -1, non-zero otherwise, 0 on failure.
// read_file opens an existing file for reading only.
ObjectId read_file(ObjectId number, const std::string& path);
// read_regular_file opens like read_file, but only a regular file: a folder, a FIFO or a
// device is refused at once, without waiting for a writer.
ObjectId read_regular_file(ObjectId number, const std::string& path);
// open_file opens for reading and writing without emptying, creating the file if needed.
ObjectId open_file(ObjectId number, const std::string& path);
// create_file creates or empties the file for reading and writing.
ObjectId create_file(ObjectId number, const std::string& path);

// Writes what is buffered and closes. Numbers that hold no file are ignored.
void close_file(ObjectId number);

// Writes the text and a line feed; returns the bytes written (text + 1), 0 without a file.
int write_line(ObjectId number, std::string_view text);
// The next line without its line end; empty at the end of the file or without a file.
std::string read_line(ObjectId number);
// Like read_line into *line, but at most limit bytes of it: 1 when the whole line fit, 0 when
// it is longer (*line holds its first limit bytes and the rest of it is left unread).
int read_line_within(ObjectId number, size_t limit, std::string* line);

// Reading a whole file that comes from outside, at most limit bytes of it.
enum WholeFileResult {
    WHOLE_FILE_READ = 0,
    WHOLE_FILE_MISSING,      // nothing of that name
    WHOLE_FILE_NOT_REGULAR,  // a folder, a FIFO, a device: refused without waiting on it
    WHOLE_FILE_TOO_LARGE,    // more than limit bytes (also one that grows past it while read)
    WHOLE_FILE_FAILED,       // no permission, or a read error
};
// Reads the regular file at path into *bytes (emptied first). Never waits for a writer and
// never holds more than limit + 1 bytes.
WholeFileResult read_whole_file(const std::string& path, size_t limit, std::string* bytes);

// Replaces the file at path with the text as one step: the text goes to a temporary file beside
// it (temporary_name(path), a name of this process's own), which is made to reach the disk and
// then renamed over path, so a crash or a full disk at any moment leaves either the old file or
// the new one complete, never a part, and processes replacing the same file at once each move
// only their own temporary file. On any failure the temporary file is removed, path stays as it
// was and the result is 0; 1 on success. Whatever already holds the temporary name (a leftover
// of an earlier process with the same id, a link, a FIFO) is removed first, never written
// through or waited on. The folder must exist and be writable.
int replace_file(const std::string& path, std::string_view text);

// The temporary name replace_file uses for path in this process: path + "." + the process id +
// ".new", in the same folder.
std::string temporary_name(const std::string& path);

// Removes from the folder ("" for the current one, else ending with "/") the temporary files
// that replace_file left for any of the named files in it (name + "." + a process id + ".new")
// when that process is no longer running: a writer killed in the middle of a save. Only regular
// files of this user named exactly so are touched; a running writer's file, a link, a folder
// and every other name are left alone. Call it holding the folder's lock (FolderLock). Returns
// how many files were removed.
int remove_stale_temporary_files(const std::string& folder, const std::vector<std::string>& names);

// An exclusive lock, among processes, on the folder that holds path: for reading a file,
// changing what it holds and replacing it, without another process doing the same in between
// (two games sharing one save folder). Waits at most about two seconds for another holder; a
// folder that cannot be locked in that time (a holder that hangs, a filesystem without locks)
// is used without the lock, and held() is false. The lock goes with the object. Not for two
// locks on one folder within one process: the second would wait for the first.
class FolderLock {
public:
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// 1 if the directory was made (owner-only access), 0 otherwise, also when it exists already.
int create_directory(const std::string& path);
// Size in bytes; -1 when the path does not exist or cannot be examined; -2 for a directory.
int64_t file_size(const std::string& path);
// 0 on success, -1 on failure.
int set_current_directory(const std::string& path);
// Everything up to and including the last "/" (a leading double quote is skipped); empty when
// there is no "/".
std::string path_part(std::string_view path);
