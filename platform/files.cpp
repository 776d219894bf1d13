// files.cpp: folders and paths on POSIX calls.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

namespace platform {

// Asks the system about folders with stat, getcwd, opendir and mkdir, and resolves paths purely as
// text. normal_path is the core: absolute_path hands it a relative path joined to the working
// folder, and make_folders uses it to find the parent that has to exist first. Because is_folder
// uses stat, a symbolic link to a folder counts as a folder, in folder_entries too.
bool is_folder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string working_folder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

std::string normal_path(const std::string& path) {
    bool rooted = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        // A ".." cancels the part before it. With none left to cancel, a relative path keeps it
        // and a rooted one drops it: "a/../../b" gives "../b", but "/../b" gives "/b".
        if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
        else if (part != ".." || !rooted) parts.push_back(part);
    }
    std::string normal = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) normal += (i ? "/" : "") + parts[i];
    return normal.empty() ? "." : normal;
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return normal_path(path);
    return normal_path(working_folder() + "/" + path);
}

std::string parent_folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool make_folders(const std::string& path) {
    if (path.empty() || is_folder(path)) return true;
    std::string parent = parent_folder(normal_path(path));
    // The parent of "/" is "/" and that of "." is ".", so the comparison ends the recursion at the
    // top.
    if (parent != normal_path(path) && !make_folders(parent)) return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::vector<FolderEntry> folder_entries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    // unique_ptr skips its deleter for a null pointer, so closedir runs only after opendir
    // succeeded.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return entries;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back({name, is_folder(folder + "/" + name)});
    }
    return entries;
}

}  // namespace platform
