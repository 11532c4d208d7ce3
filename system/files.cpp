#include "system/files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/process.h"

namespace {

constexpr int32_t BUFFER_SIZE = 4096;

// One open file: the element of the file table, live while stream is set.
struct FileStream {
    int32_t live;  // 1 while open: the registry reads liveness from the first word
    FILE* stream;
    unsigned char* buffer;  // null makes reads and writes go straight to the stream
    int32_t bufferSize;
    int32_t left;       // writing: free bytes; reading: buffered bytes not handed out
    int32_t filled;     // reading: valid bytes in the buffer
    int32_t direction;  // 1: the buffer holds read data; 0: data still to be written
};

ObjectTable* fileTable = nullptr;

FileStream* find_file(ObjectId number) {
    return lookup_as<FileStream>(fileTable, number);
}

void flush(FileStream& f) {
    if (f.direction != 0 || !f.buffer) return;
    int32_t pending = f.bufferSize - f.left;
    if (pending > 0) std::fwrite(f.buffer, 1, size_t(pending), f.stream);
    f.left = f.bufferSize;
}

void write_bytes(FileStream& f, const unsigned char* bytes, int32_t n) {
    if (!f.buffer) {
        std::fwrite(bytes, 1, size_t(n), f.stream);
        return;
    }
    if (f.direction == 1) {
        // Give back the read-ahead that was never handed out, so writing starts where the
        // reader stopped.
        std::fseek(f.stream, -long(f.left), SEEK_CUR);
        f.direction = 0;
        f.left = f.bufferSize;
    }
    if (n < f.left) {
        std::memcpy(f.buffer + (f.bufferSize - f.left), bytes, size_t(n));
        f.left -= n;
        return;
    }
    flush(f);
    if (n >= f.bufferSize) {
        std::fwrite(bytes, 1, size_t(n), f.stream);
    } else {
        std::memcpy(f.buffer, bytes, size_t(n));
        f.left = f.bufferSize - n;
    }
}

int32_t read_bytes(FileStream& f, unsigned char* out, int32_t n) {
    if (!f.buffer) return int32_t(std::fread(out, 1, size_t(n), f.stream));
    if (f.direction == 0) {
        flush(f);
        // stdio needs a flush or a seek between writing and reading the same stream.
        std::fflush(f.stream);
        f.direction = 1;
        f.left = 0;
        f.filled = 0;
    }
    if (f.left >= n) {
        std::memcpy(out, f.buffer + (f.filled - f.left), size_t(n));
        f.left -= n;
        return n;
    }
    // What is left in the buffer first; the count is never negative, and saying so keeps an
    // optimiser that cannot prove it from warning about a huge copy.
    const int32_t given = f.left > 0 ? f.left : 0;
    if (given > 0) std::memcpy(out, f.buffer + (f.filled - f.left), size_t(given));
    f.left = 0;
    int32_t rest = n - given;
    if (rest < f.bufferSize) {
        f.filled = int32_t(std::fread(f.buffer, 1, size_t(f.bufferSize), f.stream));
        f.left = f.filled;
        int32_t take = rest < f.left ? rest : f.left;
        std::memcpy(out + given, f.buffer, size_t(take));
        f.left -= take;
        return given + take;
    }
    f.filled = 0;
    return given + int32_t(std::fread(out + given, 1, size_t(rest), f.stream));
}

// Pushes back the byte just read, so that the next read starts with it.
void unread_byte(FileStream& f) {
    if (f.buffer && f.direction == 1 && f.left < f.filled)
        f.left++;
    else
        std::fseek(f.stream, -1, SEEK_CUR);
}

// Puts the stream that open_stream gives into the file table; 0 when it gives none.
template <typename Open>
ObjectId open_with_stream(ObjectId number, Open open_stream) {
    if (!fileTable) return 0;
    ObjectId handle = 0;
    auto* f = obtain_as<FileStream>(fileTable, number, &handle);
    if (!f) return 0;
    FILE* stream = open_stream();
    if (!stream) {
        release(fileTable, handle);
        return 0;
    }
    f->live = 1;
    f->stream = stream;
    f->buffer = static_cast<unsigned char*>(std::calloc(1, BUFFER_SIZE));
    f->bufferSize = f->buffer ? BUFFER_SIZE : 0;
    f->left = 0;
    f->filled = 0;
    f->direction = 1;
    return number == NEW_OBJECT ? handle : 1;
}

ObjectId open_with(ObjectId number, const std::string& path, const char* const* modes) {
    return open_with_stream(number, [&]() -> FILE* {
        FILE* stream = nullptr;
        for (; *modes && !stream; ++modes) stream = std::fopen(path.c_str(), *modes);
        return stream;
    });
}

}  // namespace

void init_files() {
    if (!fileTable) fileTable = create_table(sizeof(FileStream), 16, close_file);
}

void end_files() {
    release_all(fileTable);
}

ObjectId read_file(ObjectId number, const std::string& path) {
    static const char* const modes[] = {"r", nullptr};
    return open_with(number, path, modes);
}

ObjectId read_regular_file(ObjectId number, const std::string& path) {
    // Opening does not wait (a FIFO without a writer would block an ordinary open).
    return open_with_stream(number, [&] { return open_regular_stream(path); });
}

ObjectId open_file(ObjectId number, const std::string& path) {
    static const char* const modes[] = {"r+", "w+", nullptr};
    return open_with(number, path, modes);
}

ObjectId create_file(ObjectId number, const std::string& path) {
    static const char* const modes[] = {"w+", nullptr};
    return open_with(number, path, modes);
}

void close_file(ObjectId number) {
    FileStream* f = find_file(number);
    if (!f) return;
    flush(*f);
    std::free(f->buffer);
    std::fclose(f->stream);
    release(fileTable, number);
}

int write_line(ObjectId number, std::string_view text) {
    FileStream* f = find_file(number);
    if (!f) return 0;
    if (!text.empty())
        write_bytes(*f, reinterpret_cast<const unsigned char*>(text.data()), int32_t(text.size()));
    const unsigned char lineFeed = '\n';
    write_bytes(*f, &lineFeed, 1);
    return int(text.size()) + 1;
}

std::string read_line(ObjectId number) {
    std::string line;
    read_line_within(number, std::string::npos, &line);
    return line;
}

int read_line_within(ObjectId number, size_t limit, std::string* line) {
    line->clear();
    FileStream* f = find_file(number);
    if (!f) return 1;
    line->reserve(limit < size_t(BUFFER_SIZE) ? limit : size_t(BUFFER_SIZE));
    unsigned char c;
    while (read_bytes(*f, &c, 1) == 1) {
        if (c == 0 || c == '\n') return 1;
        if (c == '\r') {
            unsigned char next;
            if (read_bytes(*f, &next, 1) == 1 && next != '\n') unread_byte(*f);
            return 1;
        }
        if (line->size() == limit) {
            unread_byte(*f);
            return 0;
        }
        line->push_back(char(c));
    }
    return 1;
}

WholeFileResult read_whole_file(const std::string& path, size_t limit, std::string* bytes) {
    bytes->clear();
    const OpenedFile file = open_regular_for_reading(path);
    switch (file.kind) {
        case OPENED_REGULAR:
            break;
        case OPEN_MISSING:
            return WHOLE_FILE_MISSING;
        case OPEN_NOT_REGULAR:
            return WHOLE_FILE_NOT_REGULAR;
        case OPEN_FAILED:
            return WHOLE_FILE_FAILED;
    }
    if (file.size > limit) {
        close_descriptor(file.descriptor);
        return WHOLE_FILE_TOO_LARGE;
    }
    // The size is only a hint: the file may change while it is read, so the bound is kept on
    // what arrives, one byte past the limit telling that it grew too large.
    bytes->resize(size_t(file.size) + 1 <= limit ? size_t(file.size) + 1 : limit + 1);
    WholeFileResult result = WHOLE_FILE_READ;
    size_t done = 0;
    for (;;) {
        if (done == bytes->size()) {
            if (done > limit) break;
            bytes->resize(done + 1 + (limit - done < 65536 ? limit - done : 65536));
        }
        const int64_t n =
            read_descriptor(file.descriptor, bytes->data() + done, bytes->size() - done);
        if (n < 0) {
            result = WHOLE_FILE_FAILED;
            break;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close_descriptor(file.descriptor);
    if (result == WHOLE_FILE_READ && done > limit) result = WHOLE_FILE_TOO_LARGE;
    bytes->resize(result == WHOLE_FILE_READ ? done : 0);
    return result;
}

int create_directory(const std::string& path) {
    return make_folder(path) == FOLDER_MADE ? 1 : 0;
}

std::string temporary_name(const std::string& path) {
    return path + "." + std::to_string(current_process_id()) + ".new";
}

int replace_file(const std::string& path, std::string_view text) {
    const std::string temporaryPath = temporary_name(path);
    // Whatever holds the temporary name is a leftover: a link is not followed out of the folder
    // and a FIFO is not waited on; the text goes into a new file of its own.
    remove_name(temporaryPath);
    if (!write_new_file_synced(temporaryPath, text) || !rename_over(temporaryPath, path)) {
        std::remove(temporaryPath.c_str());
        return 0;
    }
    // The rename itself reaches the disk with the folder's entry; a folder that cannot be
    // synced (some filesystems refuse) still holds the complete new file.
    sync_folder(path_part(path).empty() ? "." : path_part(path));
    // A browser's file system lives in memory; its storage gets a copy of the new file.
    host_keep_written_files();
    return 1;
}

namespace {

// The process id in a temporary name of replace_file's for `name` ("name.<pid>.new"), written
// as temporary_name writes one; 0 for any other name.
int temporary_writer(std::string_view entry, std::string_view name) {
    constexpr std::string_view SUFFIX = ".new";
    if (entry.size() <= name.size() + 1 + SUFFIX.size() || entry.substr(0, name.size()) != name ||
        entry[name.size()] != '.' || entry.substr(entry.size() - SUFFIX.size()) != SUFFIX)
        return 0;
    const std::string_view digits =
        entry.substr(name.size() + 1, entry.size() - name.size() - 1 - SUFFIX.size());
    if (digits.size() > 9 || digits[0] == '0') return 0;
    int pid = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

int remove_stale_temporary_files(const std::string& folder, const std::vector<std::string>& names) {
    const auto entries = list_folder(folder.empty() ? "." : folder);
    if (!entries) return 0;
    int removed = 0;
    for (const std::string& entry : *entries) {
        int pid = 0;
        for (const std::string& name : names)
            if ((pid = temporary_writer(entry, name)) != 0) break;
        if (pid == 0 || process_running(pid)) continue;
        const std::string path = folder + entry;
        if (is_own_regular_file(path) && remove_name(path)) ++removed;
    }
    return removed;
}

FolderLock::FolderLock(const std::string& path) {
    fd_ = open_folder(path_part(path).empty() ? "." : path_part(path));
    if (fd_ < 0) return;
    // Polled rather than waited for, so that a holder that never lets go costs a bounded time.
    constexpr int TRIES = 400;
    constexpr auto STEP = std::chrono::milliseconds(5);
    for (int i = 0; i < TRIES; ++i) {
        const LockAttempt attempt = try_lock_exclusive(fd_);
        if (attempt == LOCK_TAKEN) {
            held_ = true;
            return;
        }
        if (attempt == LOCK_REFUSED) return;
        std::this_thread::sleep_for(STEP);
    }
}

FolderLock::~FolderLock() {
    // Closing the folder gives the lock back.
    close_descriptor(fd_);
}

int64_t file_size(const std::string& path) {
    const PathInfo info = path_info(path);
    if (!info.exists) return -1;
    return info.folder ? -2 : info.size;
}

int set_current_directory(const std::string& path) {
    return change_current_folder(path) ? 0 : -1;
}

std::string path_part(std::string_view path) {
    if (!path.empty() && path.front() == '"') path.remove_prefix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}
