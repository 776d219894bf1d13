// profile_store.cpp: reading and writing the INI file. A file that cannot be read or parsed
// whole gives an empty store and is marked damaged, so that nothing half understood is used.
#include "platform/profile_store.h"

#include "platform/files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

// Keeps an INI file in memory as sections of key and value entries and writes it back whole. The
// constructor reads the text, and Parse stores each entry through WriteString, as callers do, so
// loaded and newly set values are trimmed and cut alike. The getters look only in memory and fall
// back on the caller's absent value. Changes reach the disk only through Save.
static std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole file; false when it exists but cannot be read. A missing file reads as empty.
static bool read_file(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Only ENOENT means a missing file; other failures, such as a denied permission, return false
    // and so mark the store damaged.
    if (!file) return errno == ENOENT;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // has to be asked before the file is closed.
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

ProfileStore::ProfileStore(std::string path) : m_path(std::move(path)) {
    std::string text;
    m_damaged = !read_file(m_path, text) || !Parse(text);
    // Parse may have stored entries before it met the line that failed, so they are dropped here.
    if (m_damaged) m_sections.clear();
}

bool ProfileStore::Parse(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    std::string section;
    for (size_t start = 0; start < text.size();) {
        // Without a further line break find gives npos, the largest size_t, and min turns it into
        // the end of the text.
        size_t end = std::min(text.find('\n', start), text.size());
        std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // The section is only remembered here; WriteString creates it with its first entry, so
            // a header without entries is not kept. Entries ahead of any header go into the
            // section with the empty name.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t equals = line.find('=');
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". A line without
        // "=" or without a key fails the whole parse.
        std::string key = equals == std::string::npos ? "" : trimmed(line.substr(0, equals));
        if (key.empty()) return false;
        WriteString(section, key, line.substr(equals + 1));
    }
    return true;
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

ProfileStore::Section* ProfileStore::FindSection(const std::string& section) {
    auto found = std::find_if(m_sections.begin(), m_sections.end(),
                              [&](const Section& s) { return s.name == section; });
    return found == m_sections.end() ? nullptr : &*found;
}

const std::string* ProfileStore::Find(const std::string& section, const std::string& key) const {
    for (const Section& s : m_sections) {
        if (s.name != section) continue;
        for (const auto& [name, value] : s.entries)
            if (name == key) return &value;
    }
    return nullptr;
}

int ProfileStore::GetInt(const std::string& section, const std::string& key, int absent) const {
    const std::string* value = Find(section, key);
    if (!value) return absent;
    char* end;
    long number = std::strtol(value->c_str(), &end, 10);
    // The number has to fill the value: "12" gives 12, while "12x" and an empty value give absent.
    return end != value->c_str() && *end == 0 ? int(number) : absent;
}

std::string ProfileStore::GetString(const std::string& section, const std::string& key,
                                    const std::string& absent) const {
    const std::string* value = Find(section, key);
    return value ? *value : absent;
}

void ProfileStore::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void ProfileStore::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) {
    std::string kept = KeptValue(value);
    Section* found = FindSection(section);
    if (!found) found = &m_sections.emplace_back(Section{section, {}});
    for (auto& [name, old] : found->entries) {
        // An existing key keeps its place and takes the new value, so of two equal keys in a
        // section of the file the last one wins.
        if (name == key) {
            old = kept;
            return;
        }
    }
    found->entries.emplace_back(key, kept);
}

void ProfileStore::RemoveKey(const std::string& section, const std::string& key) {
    // The section stays when its last entry goes, and Save still writes its header.
    if (Section* found = FindSection(section))
        std::erase_if(found->entries, [&](const auto& entry) { return entry.first == key; });
}

bool ProfileStore::Save() const {
    if (m_path.find('/') != std::string::npos) make_folders(parent_folder(m_path));
    // The temporary file lies beside the real one, so the rename stays within one file system and
    // replaces the old file in one step. The process id keeps two processes from writing to the
    // same temporary file.
    std::string temporary = m_path + ".tmp" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return false;
    for (const Section& section : m_sections) {
        std::fprintf(file, "[%s]\n", section.name.c_str());
        for (const auto& [name, value] : section.entries)
            std::fprintf(file, "%s=%s\n", name.c_str(), value.c_str());
    }
    // The data is forced to disk before the rename, so that the real name does not come to stand
    // for contents not yet written.
    bool written = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands on the left so that the file is closed even when flushing failed.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
