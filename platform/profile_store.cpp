// profile_store.cpp: reading the INI file line by line, and writing this program's changes
// over the file as it is when they are saved.
#include "platform/profile_store.h"

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

enum class LineKind { other, section, entry, bad };

// What a line of the file is: blank or a comment (other), a [section], key=value, or none of
// these (bad). The name is the section's or the key.
struct ParsedLine {
    LineKind kind = LineKind::other;
    std::string name, value;
};

ParsedLine parse_line(const std::string& raw) {
    if (raw.find('\0') != std::string::npos) return {LineKind::bad, "", ""};
    std::string line = trimmed(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') return {};
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return {LineKind::section, line.substr(1, line.size() - 2), ""};
    size_t equals = line.find('=');
    std::string key = equals == std::string::npos ? "" : trimmed(line.substr(0, equals));
    if (key.empty()) return {LineKind::bad, "", ""};
    return {LineKind::entry, key, trimmed(line.substr(equals + 1))};
}

using Lines = std::vector<std::string>;

Lines split_lines(const std::string& text) {
    Lines lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Where a key stands in a section: its last entry, and the line after the section's last line
// but blanks and comments (where a new key goes); none when the section is not there.
struct Place {
    std::optional<size_t> entry;
    std::optional<size_t> section_end;
};

Place find_place(const Lines& lines, const std::string& section, const std::string& key) {
    Place place;
    std::string current;  // keys before any header belong to the section ""
    if (section.empty()) place.section_end = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ParsedLine line = parse_line(lines[i]);
        if (line.kind == LineKind::section) current = line.name;
        if (current != section || line.kind == LineKind::other) continue;
        place.section_end = i + 1;
        if (line.kind == LineKind::entry && line.name == key) place.entry = i;
    }
    return place;
}

// The whole file; false (with the reason) when it exists but cannot be read. A missing file
// reads as empty.
bool read_file(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return errno == ENOENT;
    }
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    bool read = !std::ferror(file);
    if (!read) error = std::strerror(errno);
    std::fclose(file);
    return read;
}

// A link at the name stands for the file it points to (which may not exist yet).
std::string link_target(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) return buffer;
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return path;
    std::string target(buffer, size_t(length));
    return target[0] == '/' ? target : parent_folder(path) + "/" + target;
}

// A new file beside the target that takes its name once it is on disk, with the target's
// permission bits.
bool replace_whole(const std::string& target, const std::string& text, std::string& error) {
    std::string folder = parent_folder(target);
    make_folders(folder);
    std::string temporary = folder + "/.settings-" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                   (stat(target.c_str(), &status) != 0 || fchmod(fileno(file), status.st_mode & 0777) == 0) &&
                   fsync(fileno(file)) == 0;
    if (!written) error = std::strerror(errno);
    if (std::fclose(file) != 0 && written) written = false, error = std::strerror(errno);
    if (written && std::rename(temporary.c_str(), target.c_str()) != 0) written = false, error = std::strerror(errno);
    if (!written) std::remove(temporary.c_str());
    return written;
}

}  // namespace

ProfileStore::ProfileStore(std::string path) : m_path(std::move(path)) {
    std::string text, error;
    if (!read_file(m_path, text, error)) {
        m_damaged = true;
        m_problem = "it cannot be read: " + error;
        return;
    }
    m_lines = split_lines(text);
    for (size_t i = 0; i < m_lines.size() && m_problem.empty(); ++i)
        if (parse_line(m_lines[i]).kind == LineKind::bad)
            m_problem = "line " + std::to_string(i + 1) + " is not understood: " + KeptValue(m_lines[i]);
}

std::string ProfileStore::DefaultPath(const std::string& company, const std::string& application) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // An XDG_CONFIG_HOME that is set but empty counts as unset.
    if (config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : ".") + "/.config";
    }
    return folder + "/" + company + "/" + application + ".ini";
}

// The length 3 is given so that the zero byte belongs to the set of characters instead of ending
// the literal. A value "one\ntwo" is kept as "one".
std::string ProfileStore::KeptValue(const std::string& value) {
    // One line of text per entry: a line break or a zero byte ends the value.
    return trimmed(value.substr(0, value.find_first_of(std::string("\r\n\0", 3))));
}

int ProfileStore::GetInt(const std::string& section, const std::string& key, int absent) const {
    std::string value = GetString(section, key, "");
    char* end;
    long number = std::strtol(value.c_str(), &end, 10);
    return end != value.c_str() && *end == 0 ? int(number) : absent;
}

std::string ProfileStore::GetString(const std::string& section, const std::string& key,
                                    const std::string& absent) const {
    Place place = find_place(m_lines, section, key);
    return place.entry ? parse_line(m_lines[*place.entry]).value : absent;
}

void ProfileStore::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void ProfileStore::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) {
    Record({ChangeKind::write, section, key, KeptValue(value)});
}

void ProfileStore::FillString(const std::string& section, const std::string& key, const std::string& value) {
    Record({ChangeKind::fill, section, key, KeptValue(value)});
}

void ProfileStore::RemoveKey(const std::string& section, const std::string& key) {
    Record({ChangeKind::remove, section, key, ""});
}

void ProfileStore::Apply(std::vector<std::string>& lines, const Change& change) {
    const std::string& section = change.section;
    Place place = find_place(lines, section, change.key);
    if (change.kind == ChangeKind::remove) {
        for (; place.entry; place = find_place(lines, section, change.key)) lines.erase(lines.begin() + long(*place.entry));
        return;
    }
    if (change.kind == ChangeKind::fill && place.entry) return;
    std::string line = change.key + "=" + change.value;
    if (place.entry) {
        lines[*place.entry] = line;
    } else if (place.section_end) {
        lines.insert(lines.begin() + long(*place.section_end), line);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(line);
    }
}

// A change is made to this program's view at once, and to the file at the next save.
void ProfileStore::Record(Change change) {
    Apply(m_lines, change);
    m_changes.push_back(std::move(change));
}

bool ProfileStore::Save() {
    std::string target = link_target(m_path);
    std::string text;
    if (!read_file(target, text, m_saveError)) return false;
    Lines lines = split_lines(text);
    for (const Change& change : m_changes) Apply(lines, change);
    std::string changed = joined(lines);
    if (changed != text && !replace_whole(target, changed, m_saveError)) return false;
    m_changes.clear();
    m_saveError.clear();
    return true;
}

}  // namespace platform
