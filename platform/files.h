// files.h: the few questions about folders and paths that the front ends ask, answered with
// POSIX calls: std::filesystem would bring the C++ locale machinery into the static program
// (a megabyte of code and more resident memory for every batch run).
#pragma once

#include <string>
#include <vector>

namespace platform {

bool is_folder(const std::string& path);
// The working folder, or "/" when it cannot be found.
std::string working_folder();
// The path with "." and ".." and repeated or trailing separators resolved, without looking at
// the disk; "." for an empty result.
std::string normal_path(const std::string& path);
// The normal path, relative paths taken from the working folder.
std::string absolute_path(const std::string& path);
// Everything up to the last separator of a normal path ("/" for a file in the root).
std::string parent_folder(const std::string& path);
// Creates the folder and the folders above it that are missing; false when it is not there then.
bool make_folders(const std::string& path);

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool operator==(const FolderEntry&) const = default;
};
// The entries of a folder but "." and ".." in no particular order; none when it cannot be read.
std::vector<FolderEntry> folder_entries(const std::string& folder);

}  // namespace platform
