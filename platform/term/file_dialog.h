// file_dialog.h: the file dialog of the terminal: a folder's listing, paths joined, and a
// dialog box with the list, a name field and two buttons that walks the folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/term/dialog_box.h"

namespace platform::term {

// ".." (but not in the root), then the folders and then the files, each sorted by name;
// names beginning with "." are left out. A folder that cannot be read lists only "..".
std::vector<FolderEntry> list_folder(const std::string& folder);

// The name in the folder; a name beginning with "/" stands as it is.
std::string join_path(const std::string& folder, const std::string& name);
// The folder when it is one, else the working directory; as an absolute path.
std::string start_folder(const std::string& folder);
// What follows the last "/".
std::string file_name_part(const std::string& path);

// The dialog with its behaviour. Not to be copied: the box holds on to its handler.
class FileDialogBox final : public DialogHandler {
public:
    enum : int { folder_label = 10, file_list = 11, file_name = 12 };

    FileDialogBox(bool open, const std::string& default_name, const std::string& folder, int screen_rows,
                  int screen_columns);
    FileDialogBox(const FileDialogBox&) = delete;
    FileDialogBox& operator=(const FileDialogBox&) = delete;

    DialogBox& Box() { return m_box; }
    const std::string& Folder() const { return m_folder; }
    // The full path chosen, once the dialog has ended with OK.
    const std::optional<std::string>& Chosen() const { return m_chosen; }

    void OnInitDialog(Dialog& dialog) override;
    void OnButton(Dialog& dialog, int control) override;

private:
    void Fit(int screen_rows, int screen_columns);
    bool OnEnter(int control);
    void Activate(int entry);
    void TakeName(const std::string& name);
    void EnterFolder(const std::string& folder);
    void Choose(const std::string& path);

    bool m_open;
    std::string m_defaultName;
    std::string m_folder;
    int m_labelColumns;
    std::vector<FolderEntry> m_entries;
    std::optional<std::string> m_chosen;
    DialogBox m_box;
};

}  // namespace platform::term
