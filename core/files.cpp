// files.cpp: opening, replacing and reporting the files of a story, on POSIX calls.
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/output.h"
#include "core/text.h"

namespace {

constexpr const char* not_regular = "Not a regular file";

std::string system_reason(int error) { return std::strerror(error); }

// Why a file of this kind is neither read nor replaced.
std::string refusal_for(mode_t mode) { return S_ISDIR(mode) ? system_reason(EISDIR) : not_regular; }

// A link at the name stands for the file it points to: that file is replaced and the link stays.
std::string resolved_target(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    return realpath(path.c_str(), target) ? std::string(target) : path;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the name holds now: nothing, or a regular file whose permission bits the new one takes.
std::string check_target(const std::string& target, bool& exists, mode_t& mode) {
    struct stat status;
    exists = lstat(target.c_str(), &status) == 0;
    if (!exists) return errno == ENOENT ? "" : system_reason(errno);
    if (!S_ISREG(status.st_mode)) return refusal_for(status.st_mode);
    mode = status.st_mode & 0777;
    return "";
}

// A new file in the folder under a short name of its own (the target's name with a suffix
// could pass the longest name the folder allows), created exclusively and never through a
// link, so that nothing planted there is written through.
int create_temporary_in(const std::string& folder, std::string& temporary) {
    static std::atomic<unsigned> next_number{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/.tellmoor-" + std::to_string(getpid()) + "-" + std::to_string(next_number++);
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

bool write_all(int descriptor, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The rename reaches the disk with the folder's entry.
void sync_folder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    ::close(descriptor);
}

// Writes, keeps the permission bits and syncs; the errno of the first step that failed.
int fill_temporary(int descriptor, const unsigned char* data, size_t size, bool keep_mode, mode_t mode) {
    bool done = write_all(descriptor, data, size) && (!keep_mode || fchmod(descriptor, mode) == 0) &&
                fsync(descriptor) == 0;
    int error = done ? 0 : errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    return error;
}

void print_text(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        int length = utf8_decode(bytes + i, text.size() - i, c);
        if (length == 0) c = U'?', length = 1;
        i += size_t(length);
        if (c == '\n') {
            buffer_new_line();
        } else if (c < 127) {
            buffer_char(int(c));
        } else if (int code = zscii_of_unicode(c)) {
            buffer_char(code);
        } else {
            buffer_unicode(c < 0x10000 ? char16_t(c) : u'?');
        }
    }
}

}  // namespace

FILE* open_regular_file(const std::string& path, std::string* reason) {
    auto refuse = [&](const std::string& why) -> FILE* {
        if (reason) *reason = why;
        return nullptr;
    };
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return refuse(system_reason(errno));
    struct stat status;
    bool examined = fstat(descriptor, &status) == 0;
    if (!examined || !S_ISREG(status.st_mode)) {
        std::string why = examined ? refusal_for(status.st_mode) : system_reason(errno);
        ::close(descriptor);
        return refuse(why);
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        std::string why = system_reason(errno);
        ::close(descriptor);
        return refuse(why);
    }
    return file;
}

// Emscripten's in-memory file system keeps the file that a rename replaces under its name, so
// that once the new one is removed the old one is found again: there the old one goes first.
static int rename_over(const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
    ::unlink(to.c_str());
#endif
    return std::rename(from.c_str(), to.c_str());
}

std::string replace_file(const std::string& path, const unsigned char* data, size_t size) {
    std::string target = resolved_target(path);
    bool exists = false;
    mode_t mode = 0;
    std::string refusal = check_target(target, exists, mode);
    if (!refusal.empty()) return refusal;
    std::string folder = folder_of(target);
    std::string temporary;
    int descriptor = create_temporary_in(folder, temporary);
    if (descriptor < 0) return system_reason(errno);
    int error = fill_temporary(descriptor, data, size, exists, mode);
    if (error == 0 && rename_over(temporary, target) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return system_reason(error);
    }
    sync_folder(folder);
    return "";
}

void report_file_failure(const char* doing, const std::string& path, const std::string& reason) {
    print_text(std::string("Cannot ") + doing + " " + path + ": " + reason + "\n");
}
