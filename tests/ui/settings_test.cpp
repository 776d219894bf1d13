// settings_test.cpp: the profile store's file and the settings keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/host_view.h"
#include "platform/profile_store.h"
#include "tests/ui/temp_folder.h"
#include "ui/Settings.h"

namespace fs = std::filesystem;

// The fixture object is built anew for each test, so a test gets its own TempFolder, while
// user_options is shared and survives from one test to the next. Tests that change it therefore
// end by loading defaults again. The folder Vorlix is not made here: tests that write the file by
// hand create it first, and the others leave that to Save.
class SettingsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // This refers to the path inside folder, and the next member is built from it. Members are
    // initialised in the order of declaration, so folder has to stay above both.
    const fs::path& dir = folder.path;
    std::string path = (dir / "Vorlix" / "Tellmoor.ini").string();
};

TEST_F(SettingsTest, TheDefaultPathFollowsXdgConfigHomeThenHome) {
    // The value is copied before setenv, which may invalidate the pointer getenv returned. After
    // that saved_xdg serves just as the mark of whether the variable was set.
    const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
    std::string restore = saved_xdg ? saved_xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"), "/cfg/Vorlix/Tellmoor.ini");
    unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME gone the path falls back to .config under HOME. HOME must be set for
    // this check, because a std::string cannot be built from a null pointer.
    EXPECT_EQ(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"),
              std::string(std::getenv("HOME")) + "/.config/Vorlix/Tellmoor.ini");
    // A variable that was not set at the start needs no step here, since unsetenv has already left
    // it that way. The checks above are EXPECTs, which do not return early, so this line runs even
    // when one of them fails.
    if (saved_xdg) setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

TEST_F(SettingsTest, AFreshInstallationStartsWithTheDefaults) {
    platform::ProfileStore store(path);
    // No file exists at path yet, so the values below are the built-in ones, among them one
    // ready-made macro. The current folder is a single backslash.
    load_settings(store);
    EXPECT_EQ(user_options.current_dir, "\\");
    EXPECT_EQ(user_options.use_colours, 1);
    EXPECT_EQ(user_options.show_compass, 1);
    EXPECT_EQ(user_options.use_styles, 1);
    EXPECT_EQ(user_options.font_height, 0);
    EXPECT_EQ(user_options.macro_count, 1);
    EXPECT_EQ(user_options.macro_names[0], "Macro1");
    EXPECT_EQ(user_options.macro_actions[0], "Macro1Action");
}

TEST_F(SettingsTest, SavedSettingsComeBackAndTheMacroKeysAreNotWritten) {
    platform::ProfileStore store(path);
    load_settings(store);
    user_options.current_dir = "/home/me/games";
    user_options.font_height = 14;
    user_options.font_width = 8;
    user_options.base_style = 2;
    user_options.use_colours = 0;
    // The macros are saved by a separate call, save_macro_settings, which is left out here so that
    // the check for their absence means something.
    save_settings(store);
    ASSERT_TRUE(store.Save());

    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With a start position of 0, rfind can match at the very beginning and nowhere else, so this
    // asks whether the text starts with the heading.
    EXPECT_EQ(text.rfind("[Defaults]\n", 0), 0u);
    EXPECT_NE(text.find("CurrentDir=/home/me/games\n"), std::string::npos);
    // The search text also occurs in NumMacros, so the macro count must be absent as well as the
    // names and actions.
    EXPECT_EQ(text.find("Macro"), std::string::npos);
    EXPECT_EQ(fs::directory_iterator(dir / "Vorlix")->path().filename(), "Tellmoor.ini");

    // These two are moved away from the saved values, so that the 14 and the 0 expected below can
    // come from the file alone and not from memory.
    user_options.font_height = 0;
    user_options.use_colours = 1;
    load_settings(platform::ProfileStore(path));
    EXPECT_EQ(user_options.font_height, 14);
    EXPECT_EQ(user_options.font_width, 8);
    EXPECT_EQ(user_options.base_style, 2);
    EXPECT_EQ(user_options.use_colours, 0);
    // There is no none.ini, so this load puts the defaults into the shared user_options for the
    // tests that follow.
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}

TEST_F(SettingsTest, TheStoreKeepsOtherSectionsAndSkipsCommentsAndBadNumbers) {
    fs::create_directories(dir / "Vorlix");
    std::ofstream(path) << "; written by hand\n[Other]\nKey = kept value \n[Defaults]\n"
                           "FontHeight=big\nUseCols = 0\n";
    platform::ProfileStore store(path);
    // The text big is no number, so the caller's fallback of 7 comes back. UseCols below shows
    // that blanks around the equals sign do no harm.
    EXPECT_EQ(store.GetInt("Defaults", "FontHeight", 7), 7);
    EXPECT_EQ(store.GetInt("Defaults", "UseCols", 1), 0);
    EXPECT_EQ(store.GetString("Other", "Key", ""), "kept value");
    // A value takes one line of the file. Written whole, the second part would become a line of
    // its own, so the value is cut at the line break and reads back as two.
    store.WriteString("Defaults", "CurrentDir", "two\nlines");
    ASSERT_TRUE(store.Save());
    platform::ProfileStore again(path);
    EXPECT_EQ(again.GetString("Other", "Key", ""), "kept value");
    EXPECT_EQ(again.GetString("Defaults", "CurrentDir", ""), "two");
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileAndNoTemporaryOne) {
    // A folder in the file's place can neither be read nor replaced by the new file.
    fs::create_directories(fs::path(path) / "in the way");
    platform::ProfileStore store(path);
    EXPECT_TRUE(store.Damaged());
    // The folder standing at path is a read failure and so counts as damage, unlike a missing
    // file, which gives an empty store.
    EXPECT_EQ(store.Problem(), "it cannot be read: Is a directory");
    store.WriteInt("Defaults", "Style", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.SaveError(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(path));
    // The distance between the two iterators is the number of entries. One means that the folder
    // in the way is all there is, with no half-finished file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Vorlix"), fs::directory_iterator()), 1);
}

// The text is a std::string and not a C string, so that a case can hold a zero byte. The name
// becomes the last part of the test's name.
struct StoreCase {
    const char* name;
    std::string text;
    std::string problem;  // empty: every line is understood
};

class StoreFile : public SettingsTest, public ::testing::WithParamInterface<StoreCase> {};

// A line that is not understood is named, and the good lines are taken all the same.
TEST_P(StoreFile, NamesTheFirstLineThatIsNotUnderstoodAndTakesTheOthers) {
    fs::create_directories(dir / "Vorlix");
    // Binary mode writes the bytes as the table gives them, including the CR before a line feed.
    std::ofstream(path, std::ios::binary) << GetParam().text;
    platform::ProfileStore store(path);
    // A line that is not understood sets Problem but does not make the store damaged.
    EXPECT_FALSE(store.Damaged());
    EXPECT_EQ(store.Problem(), GetParam().problem);
    // The fallback of -1 differs from the 2 in the table's texts, so a 2 shows that the good line
    // was read.
    EXPECT_EQ(store.GetInt("Defaults", "Style", -1), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreFile,
    ::testing::Values(StoreCase{"Plain", "[Defaults]\nStyle=2\n", ""},
                      StoreCase{"CommentsBlanksAndCrLf",
                                "; mine\r\n\r\n# too\r\n[Defaults]\r\n Style = 2 \r\n", ""},
                      StoreCase{"EmptyValueAndNoFinalLineEnd", "[Defaults]\nCurrentDir=\nStyle=2", ""},
                      StoreCase{"LineWithoutEquals", "[Defaults]\nUseCols 1\nStyle=2\nStyle\n",
                                "line 2 is not understood: UseCols 1"},
                      StoreCase{"EmptyKey", "[Defaults]\nStyle=2\n = 4\n", "line 3 is not understood: = 4"},
                      StoreCase{"UnclosedSection", "[Defaults]\nStyle=2\n[Other\n",
                                "line 3 is not understood: [Other"},
                      StoreCase{"ZeroByte", std::string("[Defaults]\nStyle=2\nA=\0", 22),
                                "line 3 is not understood: A="}),
    [](const auto& info) { return std::string(info.param.name); });

// This returns the file's bytes unchanged, for comparing whole files. A file that cannot be opened
// gives an empty string.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file is the player's: comments, lines that are not understood and keys of others stay
// as they are, and a value the program did not change is not written over.
TEST_F(SettingsTest, EveryLineThatIsNotOursStaysAsItIs) {
    fs::create_directories(dir / "Vorlix");
    // UseCols 1 has no equals sign, so it does not count as the UseCols key. Style under Elsewhere
    // does not count either, as it belongs to another section.
    const std::string text =
        "; my settings\n[Defaults]\nUseCols 1\nFontHeight = 13 \nNumMacros=2\nMacroName2=Wait\n"
        "MacroAction2=wait\nMine=kept\n\n[Elsewhere]\nStyle=9\n";
    std::ofstream(path, std::ios::binary) << text;
    platform::ProfileStore store(path);
    load_settings(store);
    EXPECT_EQ(user_options.font_height, 13);
    EXPECT_EQ(user_options.macro_names[1], "Wait");
    save_settings(store);
    save_macro_settings(store);
    ASSERT_TRUE(store.Save()) << store.SaveError();
    // FontHeight keeps its odd blanks because its value is still 13. Keys that were missing are
    // added at the end of their section, before the blank line that parts it from Elsewhere. So a
    // proper UseCols=1 appears although the line that was not understood stays.
    EXPECT_EQ(read_text(path), "; my settings\n[Defaults]\nUseCols 1\nFontHeight = 13 \nNumMacros=2\nMacroName2=Wait\n"
                               "MacroAction2=wait\nMine=kept\nCurrentDir=\\\nFontWidth=0\nStyle=0\nUseStyles=1\n"
                               "UseCols=1\nShowComp=1\nResume=1\nMacroName1=Macro1\nMacroAction1=Macro1Action\n\n"
                               "[Elsewhere]\nStyle=9\n");

    user_options.base_style = 2;
    // Lowering the count from 2 to 1 must take the second macro's name out of the file, not just
    // change NumMacros.
    user_options.macro_count = 1;
    save_settings(store);
    save_macro_settings(store);
    ASSERT_TRUE(store.Save());
    std::string again = read_text(path);
    EXPECT_NE(again.find("\nStyle=2\n"), std::string::npos);
    EXPECT_NE(again.find("\nNumMacros=1\n"), std::string::npos);
    EXPECT_EQ(again.find("Wait"), std::string::npos);
    EXPECT_NE(again.find("UseCols 1\nFontHeight = 13 \n"), std::string::npos);
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}

// Two programs at once: each writes only what it changed, over the file as it is then.
TEST_F(SettingsTest, TwoProgramsAtOnceLoseNothingOfEachOther) {
    // Both stores are built before the file exists, so neither knows of the other's later changes.
    // They share user_options, and so a load_settings call comes before each program's turn to
    // bring back its view.
    platform::ProfileStore first(path), second(path);
    load_settings(first);
    user_options.macro_count = 2;
    user_options.macro_names[1] = "Score";
    user_options.macro_actions[1] = "score";
    save_macro_settings(first);  // the macros' OK in the first
    ASSERT_TRUE(first.Save());

    load_settings(second);  // as the second read it: no macros but the first
    user_options.font_height = 14;
    save_settings(second);  // the exit of the second
    ASSERT_TRUE(second.Save());

    load_settings(first);
    // The 0 stands for a font this program did not change, and it must not replace the 14 that the
    // second has written meanwhile.
    user_options.font_height = 0;
    user_options.base_style = 2;
    save_settings(first);  // the exit of the first, with its own font unchanged
    ASSERT_TRUE(first.Save());

    // A new store reads the merged file: macros and style come from the first program, the font
    // height from the second.
    load_settings(platform::ProfileStore(path));
    EXPECT_EQ(user_options.macro_count, 2);
    EXPECT_EQ(user_options.macro_names[1], "Score");
    EXPECT_EQ(user_options.font_height, 14);
    EXPECT_EQ(user_options.base_style, 2);
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}

TEST_F(SettingsTest, AFileThatIsALinkIsWrittenThroughTheLink) {
    fs::create_directories(dir / "Vorlix");
    fs::create_directories(dir / "dotfiles");
    std::ofstream(dir / "dotfiles" / "tellmoor.ini") << "[Defaults]\nStyle=2\n";
    // The relative target counts from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("../dotfiles/tellmoor.ini", path);
    // The target of this link does not exist yet, so saving has to create it.
    fs::create_symlink(dir / "dotfiles" / "not yet.ini", dir / "Vorlix" / "dangling.ini");
    for (const std::string& name : {path, (dir / "Vorlix" / "dangling.ini").string()}) {
        SCOPED_TRACE(name);
        platform::ProfileStore store(name);
        store.WriteInt("Defaults", "FontHeight", 14);
        ASSERT_TRUE(store.Save()) << store.SaveError();
        // Putting a new file in the place of the name itself would turn the link into a plain file
        // and leave the target stale.
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_EQ(platform::ProfileStore(name).GetInt("Defaults", "FontHeight", 0), 14);
    }
    EXPECT_EQ(read_text((dir / "dotfiles" / "tellmoor.ini").string()), "[Defaults]\nStyle=2\nFontHeight=14\n");
    // The two entries are the two targets, so no temporary file is left in the folder the links
    // lead to.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 2);
}

TEST_F(SettingsTest, AFolderWhereTheFileCannotBeWrittenIsSaid) {
    // A plain file stands where the path needs a folder. This fails whatever rights the user has,
    // which a write-protected folder would not do for root.
    std::ofstream(dir / "file") << "in the way";
    std::string inside = (dir / "file" / "Vorlix" / "Tellmoor.ini").string();
    platform::ProfileStore store(inside);
    store.WriteInt("Defaults", "Style", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(settings_write_message(store), "The settings could not be written to " + inside + ": Not a directory");
}

TEST_F(SettingsTest, AMissingFileIsAnEmptyStoreThatIsNotDamaged) {
    platform::ProfileStore store(path);
    EXPECT_FALSE(store.Damaged());
    // The fallback comes back as it was given, since an absent file holds no keys.
    EXPECT_EQ(store.GetString("Defaults", "CurrentDir", "none"), "none");
}

TEST_F(SettingsTest, RemovedKeysAreNotWritten) {
    platform::ProfileStore store(path);
    store.WriteInt("Defaults", "NumMacros", 2);
    store.WriteString("Defaults", "MacroName2", "b");
    store.WriteString("Other", "MacroName2", "kept");
    // The removal is bound to its section, so the key of the same name under Other stays. Removing
    // from a section that does not exist does nothing and adds no heading to the file.
    store.RemoveKey("Defaults", "MacroName2");
    store.RemoveKey("Absent", "Key");
    ASSERT_TRUE(store.Save());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Defaults]\nNumMacros=2\n[Other]\nMacroName2=kept\n");
}

TEST_F(SettingsTest, ValuesAreKeptAsOneLineWithoutBlanksAround) {
    EXPECT_EQ(platform::ProfileStore::KeptValue("  take all \t"), "take all");
    EXPECT_EQ(platform::ProfileStore::KeptValue("one\ntwo"), "one");
    // The length of 3 is needed to get the zero byte into the string. The value ends before it, as
    // it does before a line break.
    EXPECT_EQ(platform::ProfileStore::KeptValue(std::string("a\0b", 3)), "a");
}

TEST_F(SettingsTest, MacroKeysBeyondTheCountAreNeitherReadNorKept) {
    fs::create_directories(dir / "Vorlix");
    std::ofstream(path) << "[Defaults]\nNumMacros=2\nMacroName2=Wait\nMacroAction2=wait\n"
                           "MacroName3=Stale\nMacroAction3=stale\n";
    platform::ProfileStore store(path);
    load_settings(store);
    EXPECT_EQ(user_options.macro_count, 2);
    EXPECT_EQ(user_options.macro_names[0], "Macro1");
    EXPECT_EQ(user_options.macro_actions[0], "Macro1Action");
    EXPECT_EQ(user_options.macro_names[1], "Wait");
    // The file has keys for a third macro, but NumMacros=2 ends the reading before them, so the
    // slot is empty.
    EXPECT_EQ(user_options.macro_names[2], "");
    save_macro_settings(store);
    // The fallback gone shows that saving the macros removed the leftover key from the store. The
    // first macro, which had no keys in the file, is now written with its built-in name.
    EXPECT_EQ(store.GetString("Defaults", "MacroName3", "gone"), "gone");
    EXPECT_EQ(store.GetString("Defaults", "MacroName1", ""), "Macro1");
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}
