#include "system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host.h"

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

// The path opened for reading when it names a regular file. Opening does not wait (a FIFO
// without a writer would block an ordinary open); the file then reads as usual.
FILE* open_regular_for_reading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    FILE* stream = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags != -1 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        stream = fdopen(fd, "r");
    if (!stream) close(fd);
    return stream;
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
    return open_with_stream(number, [&] { return open_regular_for_reading(path); });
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
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? WHOLE_FILE_MISSING : WHOLE_FILE_FAILED;
    struct stat st {};
    WholeFileResult result = WHOLE_FILE_READ;
    if (fstat(fd, &st) != 0)
        result = WHOLE_FILE_FAILED;
    else if (!S_ISREG(st.st_mode))
        result = WHOLE_FILE_NOT_REGULAR;
    else if (uint64_t(st.st_size) > limit)
        result = WHOLE_FILE_TOO_LARGE;
    if (result != WHOLE_FILE_READ) {
        close(fd);
        return result;
    }
    // The size is only a hint: the file may change while it is read, so the bound is kept on
    // what arrives, one byte past the limit telling that it grew too large.
    bytes->resize(size_t(st.st_size) + 1 <= limit ? size_t(st.st_size) + 1 : limit + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes->size()) {
            if (done > limit) break;
            bytes->resize(done + 1 + (limit - done < 65536 ? limit - done : 65536));
        }
        const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = WHOLE_FILE_FAILED;
            break;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    if (result == WHOLE_FILE_READ && done > limit) result = WHOLE_FILE_TOO_LARGE;
    bytes->resize(result == WHOLE_FILE_READ ? done : 0);
    return result;
}

int create_directory(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 ? 1 : 0;
}

std::string temporary_name(const std::string& path) {
    return path + "." + std::to_string(getpid()) + ".new";
}

int replace_file(const std::string& path, std::string_view text) {
    const std::string temporaryPath = temporary_name(path);
    // Whatever holds the temporary name is a leftover: a link is not followed out of the folder
    // and a FIFO is not waited on; the text goes into a new file of its own.
    unlink(temporaryPath.c_str());
    const int fd = open(temporaryPath.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return 0;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temporaryPath.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(temporaryPath.c_str());
        return 0;
    }
    // The rename itself reaches the disk with the folder's entry; a folder that cannot be
    // synced (some filesystems refuse) still holds the complete new file.
    const std::string folder = path_part(path).empty() ? "." : path_part(path);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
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
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        int pid = 0;
        for (const std::string& name : names)
            if ((pid = temporary_writer(entry->d_name, name)) != 0) break;
        if (pid == 0 || host_process_running(pid)) continue;
        const std::string path = folder + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

FolderLock::FolderLock(const std::string& path) {
    const std::string folder = path_part(path).empty() ? "." : path_part(path);
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Polled rather than waited for, so that a holder that never lets go costs a bounded time.
    constexpr int TRIES = 400;
    const struct timespec step = {0, 5 * 1000 * 1000};
    for (int i = 0; i < TRIES; ++i) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        nanosleep(&step, nullptr);
    }
}

FolderLock::~FolderLock() {
    // Closing the folder gives the lock back.
    if (fd_ >= 0) close(fd_);
}

int64_t file_size(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return -2;
    return int64_t(st.st_size);
}

int set_current_directory(const std::string& path) {
    return chdir(path.c_str()) == 0 ? 0 : -1;
}

std::string path_part(std::string_view path) {
    if (!path.empty() && path.front() == '"') path.remove_prefix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}
