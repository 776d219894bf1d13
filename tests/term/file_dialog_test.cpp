// file_dialog_test.cpp: the file dialog's folder listing and paths, and walking folders,
// choosing and naming files in it, in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/term/file_dialog.h"
#include "tests/ui/temp_folder.h"

using namespace platform;
using namespace platform::term;
namespace fs = std::filesystem;

namespace {

// Checks the folder listing, the path functions and the file dialog against real files in a
// temporary folder. One fixture builds a small tree before each test and keeps its path in root,
// and the dialog tests derive from it and open their dialog there. They drive the dialog through
// its DialogBox: set a focus, a text or a selection, then send a key, which goes to the control
// with the focus. What came of it is read back from Folder(), Chosen() and the box's fields.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// The tree holds two visible folders, two visible files, a hidden one of either sort, and a file
// one level down. "saves" is made before "Games" and "b.sav" before "a.z5", so a listing in the
// order of creation would not pass for a sorted one.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder.path / "saves");
        fs::create_directory(folder.path / "Games");
        fs::create_directory(folder.path / ".hidden_folder");
        touch(folder.path / "b.sav");
        touch(folder.path / "a.z5");
        touch(folder.path / ".profile");
        touch(folder.path / "saves" / "old.sav");
        root = folder.path.string();
    }

    TempFolder folder;
    // Filled in by SetUp, so it is empty until then; a string because the functions tested take
    // their paths as strings.
    std::string root;
};

}  // namespace

TEST_F(Folder, ListsParentFoldersThenFilesSortedWithoutHiddenNames) {
    EXPECT_EQ(list_folder(root), (std::vector<FolderEntry>{{"..", true}, {"Games", true}, {"saves", true},
                                                           {"a.z5", false}, {"b.sav", false}}));
    // A folder below still begins with "..", and its own file is listed without the folder's name.
    EXPECT_EQ(list_folder(root + "/saves"), (std::vector<FolderEntry>{{"..", true}, {"old.sav", false}}));
    // A folder that cannot be listed still offers its parent, so the user has a way out of it.
    EXPECT_EQ(list_folder(root + "/missing"), (std::vector<FolderEntry>{{"..", true}}));
    // The top folder has no parent, so ".." must be absent. The rest of its content depends on the
    // machine and is left unchecked.
    std::vector<FolderEntry> top = list_folder("/");
    EXPECT_TRUE(std::none_of(top.begin(), top.end(), [](const FolderEntry& e) { return e.name == ".."; }));
}

TEST(Paths, JoinNormaliseAndSplit) {
    EXPECT_EQ(join_path("/a", "b.sav"), "/a/b.sav");
    EXPECT_EQ(join_path("/", "b.sav"), "/b.sav");
    EXPECT_EQ(join_path("/a/", "b.sav"), "/a/b.sav");
    // An absolute name replaces the folder instead of being appended to it.
    EXPECT_EQ(join_path("/a", "/x/y.sav"), "/x/y.sav");
    // An empty folder adds no slash, which would turn the relative name into "/b.sav".
    EXPECT_EQ(join_path("", "b.sav"), "b.sav");
    EXPECT_EQ(join_path("/a", "sub/b.sav"), "/a/sub/b.sav");
    EXPECT_EQ(normal_path("/a/b/.."), "/a");
    // Going up from the top stays at the top.
    EXPECT_EQ(normal_path("/.."), "/");
    EXPECT_EQ(normal_path("/a/./b/"), "/a/b");
    EXPECT_EQ(normal_path("/"), "/");
    // The doubled slash counts as one. The first ".." takes away b, the second takes away a, and
    // the third has nothing left to remove, so in a relative path it stays.
    EXPECT_EQ(normal_path("a//b/../../.."), "..");
    // A path that comes to nothing is ".", not an empty string.
    EXPECT_EQ(normal_path("./"), ".");
    EXPECT_EQ(absolute_path("/x/../y"), "/y");
    EXPECT_EQ(parent_folder("/games/zork.z5"), "/games");
    EXPECT_EQ(parent_folder("/zork.z5"), "/");
    EXPECT_EQ(file_name_part("/games/zork.sav"), "zork.sav");
    EXPECT_EQ(file_name_part("zork.sav"), "zork.sav");
    // After a final slash there is no name, so the folder's own name is not returned.
    EXPECT_EQ(file_name_part("/games/"), "");
}

TEST_F(Folder, StartsInTheFolderGivenOrElseInTheWorkingDirectory) {
    // Normalised like the expected results, so that the comparison does not hang on how the system
    // spells the path.
    std::string working = normal_path(fs::current_path().string());
    EXPECT_EQ(start_folder(root), normal_path(root));
    EXPECT_EQ(start_folder(root + "/saves/"), normal_path(root + "/saves"));
    EXPECT_EQ(start_folder("\\"), working);
    EXPECT_EQ(start_folder(""), working);
    // The path exists but is a file, so it is refused just as the missing one below.
    EXPECT_EQ(start_folder(root + "/b.sav"), working);
    EXPECT_EQ(start_folder(root + "/missing"), working);
}

class FileDialogWalk : public Folder {
protected:
    // The first argument chooses between opening and saving, and the last two are the screen's
    // rows and columns. The box is started here, so a test can send keys to what it gets at once.
    std::unique_ptr<FileDialogBox> Open(bool open, const std::string& default_name) {
        auto dialog = std::make_unique<FileDialogBox>(open, default_name, root, 25, 80);
        dialog->Box().Start();
        return dialog;
    }
    // Puts the list's highlight on the entry shown with the text, and presses Enter on it.
    static void EnterOn(FileDialogBox& dialog, const std::string& shown) {
        DialogBox& box = dialog.Box();
        box.SetFocus(FileDialogBox::file_list);
        const auto& fields = box.Fields();
        for (const auto& field : fields) {
            if (field.item.id != FileDialogBox::file_list) continue;
            // Letters are widened one by one, which is right for the ASCII names used here.
            // Folders are shown with a slash after the name, so callers pass "saves/" and not
            // "saves".
            for (size_t i = 0; i < field.list.size(); ++i)
                if (field.list[i] == std::wstring(shown.begin(), shown.end())) box.SetListSelection(FileDialogBox::file_list, int(i));
        }
        // If no entry matched, the selection has not moved, and this stops the helper before Enter
        // acts on the wrong entry. It leaves the helper alone, not the test that called it.
        ASSERT_EQ(box.GetText(FileDialogBox::file_list), shown);
        box.HandleKey({KeyKind::enter});
    }
    // Replaces what the name field holds and presses Enter in it. The focus must be moved first,
    // as Enter would otherwise go to the control that had it.
    static void TypeName(FileDialogBox& dialog, const std::string& name) {
        DialogBox& box = dialog.Box();
        box.SetText(FileDialogBox::file_name, name);
        box.SetFocus(FileDialogBox::file_name);
        box.HandleKey({KeyKind::enter});
    }
};

TEST_F(FileDialogWalk, OpensInTheFolderWithTheNameFieldFilledAndFocused) {
    // Just the name part of the default is used: the folder shown is root, not "/somewhere/else".
    auto dialog = Open(true, "/somewhere/else/b.sav");
    DialogBox& box = dialog->Box();
    EXPECT_EQ(box.GetText(FileDialogBox::file_name), "b.sav");
    // Focus() is a position among the fields, not an identifier, so the identifier is looked up
    // through it.
    EXPECT_EQ(box.Fields()[size_t(box.Focus())].item.id, FileDialogBox::file_name);
    EXPECT_EQ(box.GetText(FileDialogBox::file_list), "b.sav");  // the default name is chosen in the list
    EXPECT_EQ(box.GetText(FileDialogBox::folder_label), normal_path(root));
    box.HandleKey({KeyKind::enter});
    ASSERT_TRUE(box.Ended());
    EXPECT_EQ(dialog->Chosen(), normal_path(root) + "/b.sav");
}

TEST_F(FileDialogWalk, EnterOnAFolderEntersItAndOnAFileChoosesIt) {
    auto dialog = Open(true, "");
    // Entering a folder leaves the box open, so the same dialog can go on to the next step.
    EnterOn(*dialog, "saves/");
    EXPECT_EQ(dialog->Folder(), normal_path(root + "/saves"));
    EnterOn(*dialog, "../");
    EXPECT_EQ(dialog->Folder(), normal_path(root));
    EnterOn(*dialog, "saves/");
    EnterOn(*dialog, "old.sav");
    ASSERT_TRUE(dialog->Box().Ended());
    EXPECT_EQ(dialog->Box().Result(), platform::dialog_ok);
    EXPECT_EQ(dialog->Chosen(), normal_path(root + "/saves") + "/old.sav");
}

TEST_F(FileDialogWalk, ToSaveAFileChosenInTheListOnlyNamesIt) {
    auto dialog = Open(false, "new.sav");
    // The list's file goes into the name field in place of "new.sav", and a second Enter is needed
    // to end the box.
    EnterOn(*dialog, "a.z5");
    EXPECT_FALSE(dialog->Box().Ended());
    EXPECT_EQ(dialog->Box().GetText(FileDialogBox::file_name), "a.z5");
    dialog->Box().HandleKey({KeyKind::enter});  // the name field has the focus now
    ASSERT_TRUE(dialog->Box().Ended());
    EXPECT_EQ(dialog->Chosen(), normal_path(root) + "/a.z5");  // an existing file is returned as it is
}

TEST_F(FileDialogWalk, ANameTypedIsAFolderToEnterOrThePathChosen) {
    auto dialog = Open(false, "");
    // "Games" names an existing folder, so it is entered, and the field is emptied for the file's
    // name.
    TypeName(*dialog, "Games");
    EXPECT_FALSE(dialog->Box().Ended());
    EXPECT_EQ(dialog->Folder(), normal_path(root + "/Games"));
    EXPECT_EQ(dialog->Box().GetText(FileDialogBox::file_name), "");
    TypeName(*dialog, "../saves/new.sav");
    ASSERT_TRUE(dialog->Box().Ended());
    // The typed name is joined to the folder as it stands: the ".." is kept, not resolved.
    EXPECT_EQ(dialog->Chosen(), normal_path(root + "/Games") + "/../saves/new.sav");

    auto absolute = Open(true, "");
    TypeName(*absolute, "/tmp/elsewhere.sav");
    // An absolute name leaves the dialog's folder out. The test makes no such file, so the choice
    // does not rest on its being there.
    EXPECT_EQ(absolute->Chosen(), "/tmp/elsewhere.sav");
}

TEST_F(FileDialogWalk, EscapeAndCancelReturnNothing) {
    auto escaped = Open(true, "b.sav");
    escaped->Box().HandleKey({KeyKind::escape});
    EXPECT_TRUE(escaped->Box().Ended());
    EXPECT_EQ(escaped->Box().Result(), platform::dialog_cancel);
    EXPECT_FALSE(escaped->Chosen());

    auto cancelled = Open(false, "b.sav");
    // Enter on the focused button presses it. The name field still holds "b.sav", which must not
    // be returned.
    cancelled->Box().SetFocus(platform::dialog_cancel);
    cancelled->Box().HandleKey({KeyKind::enter});
    EXPECT_EQ(cancelled->Box().Result(), platform::dialog_cancel);
    EXPECT_FALSE(cancelled->Chosen());
}

TEST_F(FileDialogWalk, AnEmptyNameMakesTheButtonTakeTheListsEntry) {
    auto dialog = Open(true, "");
    // The list is "../", "Games/", "saves/" and the two files, so index 2 is the second folder.
    dialog->Box().SetListSelection(FileDialogBox::file_list, 2);  // "saves/"
    dialog->Box().SetFocus(platform::dialog_ok);
    dialog->Box().HandleKey({KeyKind::enter});
    EXPECT_EQ(dialog->Folder(), normal_path(root + "/saves"));
    // The entry taken was a folder, so the button walked into it instead of ending the box.
    EXPECT_FALSE(dialog->Box().Ended());
}

// Every control of the box inside it, none over another.
static void ExpectLaidOutInside(const DialogBox& box) {
    CellSize inside = box.Interior();
    const auto& fields = box.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const CellRect& rect = fields[i].item.rect;
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.top + rect.rows, inside.rows) << "control " << fields[i].item.id;
        EXPECT_LE(rect.left + rect.columns, inside.columns) << "control " << fields[i].item.id;
        // Comparing with the earlier controls alone covers each pair once.
        for (size_t k = 0; k < i; ++k) {
            const CellRect& other = fields[k].item.rect;
            // Two rectangles meet when each begins before the other ends, in rows and in columns.
            // Edges that touch do not count: rows 0 to 1 and a control with top 2 give 2 < 2,
            // which is false. A control of no rows takes no room and is passed over.
            bool meet = rect.rows > 0 && other.rows > 0 && rect.top < other.top + other.rows &&
                        other.top < rect.top + rect.rows && rect.left < other.left + other.columns &&
                        other.left < rect.left + rect.columns;
            EXPECT_FALSE(meet) << "controls " << fields[i].item.id << " and " << fields[k].item.id;
        }
    }
}

TEST_F(FileDialogWalk, IsLaidOutAgainForANewScreenKeepingWhatItHolds) {
    auto dialog = Open(false, "keep.sav");
    DialogBox& box = dialog->Box();
    // Index 3 is "a.z5", the first file after the three folders. It differs from the name field's
    // text, so the two are seen to be kept separately.
    box.SetListSelection(FileDialogBox::file_list, 3);
    std::string selected = box.GetText(FileDialogBox::file_list);
    // The sizes are applied in turn to one dialog, so the name and the selection must also survive
    // the tiny screen and the growth after it.
    for (auto [rows, columns] : {std::pair{12, 40}, std::pair{5, 20}, std::pair{40, 120}}) {
        ASSERT_TRUE(box.on_resize);
        box.on_resize(rows, columns);
        // The frame takes a cell on either side, hence the 2 added to the interior.
        EXPECT_LE(box.Interior().rows + 2, rows);
        EXPECT_LE(box.Interior().columns + 2, columns);
        ExpectLaidOutInside(box);
        EXPECT_EQ(box.GetText(FileDialogBox::file_name), "keep.sav");
        EXPECT_EQ(box.GetText(FileDialogBox::file_list), selected);
    }
    // This needs the temporary folder's path to be longer than the label. With 24 columns the
    // interior has at most 22 and the label at most 20.
    box.on_resize(12, 24);
    EXPECT_EQ(box.GetText(FileDialogBox::folder_label).substr(0, 3), "...");  // the path's end, fitted
    EXPECT_LE(int(box.GetText(FileDialogBox::folder_label).size()), box.Interior().columns - 2);
}
