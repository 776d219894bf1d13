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
    // Reads the file if it exists; a missing or unreadable file is an empty store.
    explicit ProfileStore(std::string path);

    // $XDG_CONFIG_HOME/company/application.ini, or ~/.config/company/application.ini.
    static std::string DefaultPath(const std::string& company, const std::string& application);

    int GetInt(const std::string& section, const std::string& key, int absent) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& absent) const;
    void WriteInt(const std::string& section, const std::string& key, int value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // False when the file could not be written; the old one is then left as it was.
    bool Save() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const std::string* Find(const std::string& section, const std::string& key) const;

    std::string m_path;
    std::vector<Section> m_sections;
};

}  // namespace platform
