// profile_store.h: the per-user settings store: an INI file of sections and keys. The file is
// the player's: every line that is not one of ours stays as it is, and a save writes only this
// program's own changes, over the file as it is at that moment, so that two programs at once
// lose nothing of each other's. The new file replaces the old one whole (through a link at its
// name), so that a crash never leaves half a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProfileStore {
public:
    // Reads the file if it exists. A missing file is an empty store.
    explicit ProfileStore(std::string path);

    // $XDG_CONFIG_HOME/company/application.ini, or ~/.config/company/application.ini.
    static std::string DefaultPath(const std::string& company, const std::string& application);
    // A value as the store keeps it: its first line, without the blanks around it.
    static std::string KeptValue(const std::string& value);

    const std::string& Path() const { return m_path; }
    // The file exists but could not be read: the store is empty, and the file is never
    // written over.
    bool Damaged() const { return m_damaged; }
    // What is wrong with the file as it was read: why it could not be read, or the first line
    // that is neither blank, a comment, a [section] nor key=value (such lines are kept as they
    // are, and the others used); empty when nothing is.
    const std::string& Problem() const { return m_problem; }

    int GetInt(const std::string& section, const std::string& key, int absent) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& absent) const;
    void WriteInt(const std::string& section, const std::string& key, int value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // A value that this program did not change: written only where the file has none then.
    void FillString(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    // Writes the changes made since the last save over the file as it is now. False when the
    // file could not be read or written; it is then left as it was, and SaveError says why.
    bool Save();
    const std::string& SaveError() const { return m_saveError; }

private:
    enum class ChangeKind { write, fill, remove };
    struct Change {
        ChangeKind kind;
        std::string section, key, value;
    };
    void Record(Change change);
    static void Apply(std::vector<std::string>& lines, const Change& change);

    std::string m_path;
    bool m_damaged = false;
    std::string m_problem;
    std::string m_saveError;
    std::vector<std::string> m_lines;  // the file as read, with this program's changes
    std::vector<Change> m_changes;     // since the last save
};

}  // namespace platform
