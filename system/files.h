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

// Replaces the file at path with the text as one step: the text goes to temporaryPath, which is
// made to reach the disk and then renamed over path, so a crash or a full disk at any moment
// leaves either the old file or the new one complete, never a part. On any failure the
// temporary file is removed, path stays as it was and the result is 0; 1 on success. Whatever
// already holds the temporary name (a leftover file, a link, a FIFO) is removed first, never
// written through or waited on.
int replace_file(const std::string& path, const std::string& temporaryPath, std::string_view text);

// 1 if the directory was made (owner-only access), 0 otherwise, also when it exists already.
int create_directory(const std::string& path);
// Size in bytes; -1 when the path does not exist or cannot be examined; -2 for a directory.
int64_t file_size(const std::string& path);
// 0 on success, -1 on failure.
int set_current_directory(const std::string& path);
// Everything up to and including the last "/" (a leading double quote is skipped); empty when
// there is no "/".
std::string path_part(std::string_view path);
