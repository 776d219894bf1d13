// profile_store.h: the per-user settings store: an INI file of sections and keys, read whole
// when opened and written whole to a temporary file that then replaces it, so that a crash
// never leaves half a file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

class ProfileStore {
public:
    // Reads the file if it exists. A missing file is an empty store; so is a damaged one.
    explicit ProfileStore(std::string path);

    // $XDG_CONFIG_HOME/company/application.ini, or ~/.config/company/application.ini.
    static std::string DefaultPath(const std::string& company, const std::string& application);
    // A value as the store keeps it: its first line, without the blanks around it.
    static std::string KeptValue(const std::string& value);

    const std::string& Path() const { return m_path; }
    // The file exists but could not be read, or holds a zero byte or a line that is neither
    // blank, a comment, a [section] nor key=value.
    bool Damaged() const { return m_damaged; }

    int GetInt(const std::string& section, const std::string& key, int absent) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& absent) const;
    void WriteInt(const std::string& section, const std::string& key, int value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    // False when the file could not be written; the old one is then left as it was.
    bool Save() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    bool Parse(const std::string& text);
    Section* FindSection(const std::string& section);
    const std::string* Find(const std::string& section, const std::string& key) const;

    std::string m_path;
    bool m_damaged = false;
    std::vector<Section> m_sections;
};

}  // namespace platform
