// file_dialog.cpp: listing folders and walking them in the file dialog.
#include "platform/term/file_dialog.h"

#include <algorithm>

namespace platform::term {

namespace {

// Runs an open or save dialog on top of a DialogBox: it lists a folder, walks into others and ends
// with a chosen path. Enter comes in through on_enter and the buttons through OnButton; both lead
// to TakeName for a typed name or to Activate for an entry of the list, and these enter a folder
// or choose a file. EnterFolder fills m_entries and the box's list together and in the same order,
// so an index into one is an index into the other.
std::string shown_name(const FolderEntry& entry) { return entry.folder ? entry.name + "/" : entry.name; }

// The folder's path as it fits the label: its end, after "...".
std::string fitted_folder(const std::string& folder, int columns) {
    // With 20 columns a longer path keeps its last 17 characters after the dots. In 3 columns or
    // fewer the dots would leave no room for any of it.
    if (int(folder.size()) <= columns || columns <= 3) return folder;
    return "..." + folder.substr(folder.size() - size_t(columns - 3));
}

// The layout: the folder on top, the list, the name field and the buttons at the bottom.
std::vector<DialogItem> file_dialog_items(bool open, CellSize interior) {
    const int rows = interior.rows, columns = interior.columns;
    bool folder_row = rows >= 5;  // else the folder's label has no row
    int list_top = folder_row ? 1 : 0;
    bool roomy = columns >= 24;
    int cancel_width = roomy ? 10 : 8, ok_width = roomy ? 8 : 6;
    // The buttons are placed from the right edge: with 70 columns Cancel starts at 59 and the
    // other at 50, with 18 columns at 9 and 2.
    int cancel_left = std::max(columns - 1 - cancel_width, 0);
    int ok_left = std::max(cancel_left - 1 - ok_width, 0);
    // The number and order of the items must be the same for all sizes, because Relayout matches
    // them by place.
    std::vector<DialogItem> items;
    items.push_back({ControlKind::label, FileDialogBox::folder_label, L"", {0, 1, folder_row ? 1 : 0, columns - 2}});
    items.push_back({ControlKind::list, FileDialogBox::file_list, L"",
                     {list_top, 1, std::max(rows - 2 - list_top, 1), columns - 2}});
    items.push_back({ControlKind::label, 0, L"Name:", {rows - 2, 1, 1, 5}});
    items.push_back({ControlKind::edit, FileDialogBox::file_name, L"", {rows - 2, 7, 1, std::max(columns - 8, 1)}});
    items.push_back({ControlKind::button, dialog_ok, open ? L"Open" : L"Save", {rows - 1, ok_left, 1, ok_width}, true});
    items.push_back({ControlKind::button, dialog_cancel, L"Cancel", {rows - 1, cancel_left, 1, cancel_width}});
    return items;
}

CellSize file_dialog_interior(int screen_rows, int screen_columns) {
    // The border's two cells come off first: a screen of 24 by 80 gives 22 by 78, held to 20 by
    // 70.
    return {std::clamp(screen_rows - 2, 3, 20), std::clamp(screen_columns - 2, 18, 70)};
}

}  // namespace

std::vector<FolderEntry> list_folder(const std::string& folder) {
    std::vector<FolderEntry> folders, files;
    // Names that start with a dot are left out, which also drops any "." and ".." entries; the way
    // up is added again below, except at the root.
    for (const FolderEntry& entry : folder_entries(folder))
        if (entry.name[0] != '.') (entry.folder ? folders : files).push_back(entry);
    auto by_name = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    std::vector<FolderEntry> entries;
    if (normal_path(folder) != "/") entries.push_back({"..", true});
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

std::string join_path(const std::string& folder, const std::string& name) {
    // A name that starts at the root stands by itself, so a full path can be typed in any folder.
    if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string start_folder(const std::string& folder) {
    return !folder.empty() && is_folder(folder) ? absolute_path(folder) : working_folder();
}

// A path that ends in a slash gives an empty name.
std::string file_name_part(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileDialogBox::FileDialogBox(bool open, const std::string& default_name, const std::string& folder,
                             int screen_rows, int screen_columns)
    : m_open(open),
      m_defaultName(file_name_part(default_name)),
      m_folder(start_folder(folder)),
      m_labelColumns(file_dialog_interior(screen_rows, screen_columns).columns - 2),
      m_box(open ? "Open" : "Save As", file_dialog_interior(screen_rows, screen_columns),
            file_dialog_items(open, file_dialog_interior(screen_rows, screen_columns)), *this) {
    // Both callbacks hold this object's address, as the box holds it as its handler, so the object
    // must not be moved or copied while the box is in use.
    m_box.on_enter = [this](int control) { return OnEnter(control); };
    m_box.on_resize = [this](int rows, int columns) { Fit(rows, columns); };
}

// The box laid out again for a screen of the new size, the folder's path fitted to it.
void FileDialogBox::Fit(int screen_rows, int screen_columns) {
    CellSize interior = file_dialog_interior(screen_rows, screen_columns);
    m_labelColumns = interior.columns - 2;
    m_box.Relayout(interior, file_dialog_items(m_open, interior));
    // Relayout has just given the label the new item's empty text, so the path must be set after
    // it.
    m_box.SetText(folder_label, fitted_folder(m_folder, m_labelColumns));
}

void FileDialogBox::OnInitDialog(Dialog& dialog) {
    dialog.SetText(file_name, m_defaultName);
    // This selects the first entry, so the search for the default name has to come after it.
    EnterFolder(m_folder);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].folder && m_entries[i].name == m_defaultName) dialog.SetListSelection(file_list, int(i));
    // Otherwise the focus would be on the list, the first control that can take it.
    m_box.SetFocus(file_name);
}

void FileDialogBox::OnButton(Dialog& dialog, int control) {
    if (control == dialog_cancel) {
        dialog.End(dialog_cancel);
        return;
    }
    std::string name = dialog.GetText(file_name);
    // A typed name goes before the list's selection, which counts only while the field is empty.
    if (!name.empty()) TakeName(name);
    else Activate(dialog.GetListSelection(file_list));
}

bool FileDialogBox::OnEnter(int control) {
    // Here the focus decides: Enter in the list takes its entry even when a name is typed.
    if (control == file_list) {
        Activate(m_box.GetListSelection(file_list));
    } else {
        std::string name = m_box.GetText(file_name);
        if (!name.empty()) TakeName(name);
    }
    // Enter is always taken, so an empty name does nothing and the default button is not pressed.
    return true;
}

// Enter on an entry of the list: a folder is entered, a file is chosen (or named, to save).
void FileDialogBox::Activate(int entry) {
    if (entry < 0 || entry >= int(m_entries.size())) return;
    // This refers into m_entries, which EnterFolder replaces, so it must not be used after that
    // call.
    const FolderEntry& chosen = m_entries[size_t(entry)];
    if (chosen.folder) {
        EnterFolder(join_path(m_folder, chosen.name));
    } else if (m_open) {
        Choose(join_path(m_folder, chosen.name));
    } else {
        m_box.SetText(file_name, chosen.name);
        m_box.SetFocus(file_name);
    }
}

// A name typed: a folder is entered, anything else is the file chosen.
void FileDialogBox::TakeName(const std::string& name) {
    std::string path = join_path(m_folder, name);
    if (is_folder(path)) {
        EnterFolder(path);
        // With the field empty, the next press of the button acts on the list of the new folder.
        m_box.SetText(file_name, "");
    } else {
        // Whatever is not a folder is accepted without asking whether it exists, so a new file can
        // be named.
        Choose(path);
    }
}

void FileDialogBox::EnterFolder(const std::string& folder) {
    m_folder = normal_path(folder);
    m_entries = list_folder(m_folder);
    std::vector<std::string> names;
    for (const FolderEntry& entry : m_entries) names.push_back(shown_name(entry));
    m_box.SetListItems(file_list, names);
    // Setting the items cleared the selection; in an empty list it stays at none.
    m_box.SetListSelection(file_list, 0);
    m_box.SetText(folder_label, fitted_folder(m_folder, m_labelColumns));
}

void FileDialogBox::Choose(const std::string& path) {
    m_chosen = path;
    m_box.End(dialog_ok);
}

}  // namespace platform::term
