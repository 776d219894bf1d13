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

class SettingsTest : public ::testing::Test {
protected:
    TempFolder folder;
    const fs::path& dir = folder.path;
    std::string path = (dir / "Vorlix" / "Tellmoor.ini").string();
};

TEST_F(SettingsTest, TheDefaultPathFollowsXdgConfigHomeThenHome) {
    const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
    std::string restore = saved_xdg ? saved_xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"), "/cfg/Vorlix/Tellmoor.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::ProfileStore::DefaultPath("Vorlix", "Tellmoor"),
              std::string(std::getenv("HOME")) + "/.config/Vorlix/Tellmoor.ini");
    if (saved_xdg) setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

TEST_F(SettingsTest, AFreshInstallationStartsWithTheDefaults) {
    platform::ProfileStore store(path);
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
    save_settings(store);
    ASSERT_TRUE(store.Save());

    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[Defaults]\n", 0), 0u);
    EXPECT_NE(text.find("CurrentDir=/home/me/games\n"), std::string::npos);
    EXPECT_EQ(text.find("Macro"), std::string::npos);
    EXPECT_EQ(fs::directory_iterator(dir / "Vorlix")->path().filename(), "Tellmoor.ini");

    user_options.font_height = 0;
    user_options.use_colours = 1;
    load_settings(platform::ProfileStore(path));
    EXPECT_EQ(user_options.font_height, 14);
    EXPECT_EQ(user_options.font_width, 8);
    EXPECT_EQ(user_options.base_style, 2);
    EXPECT_EQ(user_options.use_colours, 0);
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}

TEST_F(SettingsTest, TheStoreKeepsOtherSectionsAndSkipsCommentsAndBadNumbers) {
    fs::create_directories(dir / "Vorlix");
    std::ofstream(path) << "; written by hand\n[Other]\nKey = kept value \n[Defaults]\n"
                           "FontHeight=big\nUseCols = 0\n";
    platform::ProfileStore store(path);
    EXPECT_EQ(store.GetInt("Defaults", "FontHeight", 7), 7);
    EXPECT_EQ(store.GetInt("Defaults", "UseCols", 1), 0);
    EXPECT_EQ(store.GetString("Other", "Key", ""), "kept value");
    store.WriteString("Defaults", "CurrentDir", "two\nlines");
    ASSERT_TRUE(store.Save());
    platform::ProfileStore again(path);
    EXPECT_EQ(again.GetString("Other", "Key", ""), "kept value");
    EXPECT_EQ(again.GetString("Defaults", "CurrentDir", ""), "two");
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileAndNoTemporaryOne) {
    // A folder in the file's place cannot be replaced by the new file.
    fs::create_directories(fs::path(path) / "in the way");
    platform::ProfileStore store(path);
    store.WriteInt("Defaults", "Style", 2);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Vorlix"), fs::directory_iterator()), 1);
}

struct StoreCase {
    const char* name;
    std::string text;
    bool damaged;
};

class StoreFile : public SettingsTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreFile, IsDamagedUnlessEveryLineIsUnderstood) {
    fs::create_directories(dir / "Vorlix");
    std::ofstream(path, std::ios::binary) << GetParam().text;
    platform::ProfileStore store(path);
    EXPECT_EQ(store.Damaged(), GetParam().damaged);
    // A damaged file gives nothing, not the part before the damage.
    EXPECT_EQ(store.GetInt("Defaults", "Style", -1), GetParam().damaged ? -1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreFile,
    ::testing::Values(StoreCase{"Plain", "[Defaults]\nStyle=2\n", false},
                      StoreCase{"CommentsBlanksAndCrLf",
                                "; mine\r\n\r\n# too\r\n[Defaults]\r\n Style = 2 \r\n", false},
                      StoreCase{"EmptyValueAndNoFinalLineEnd", "[Defaults]\nCurrentDir=\nStyle=2",
                                false},
                      StoreCase{"LineWithoutEquals", "[Defaults]\nStyle=2\nStyle\n", true},
                      StoreCase{"EmptyKey", "[Defaults]\nStyle=2\n = 4\n", true},
                      StoreCase{"UnclosedSection", "[Defaults]\nStyle=2\n[Other\n", true},
                      StoreCase{"ZeroByte", std::string("[Defaults]\nStyle=2\n\0", 20), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AMissingFileIsAnEmptyStoreThatIsNotDamaged) {
    platform::ProfileStore store(path);
    EXPECT_FALSE(store.Damaged());
    EXPECT_EQ(store.GetString("Defaults", "CurrentDir", "none"), "none");
}

TEST_F(SettingsTest, RemovedKeysAreNotWritten) {
    platform::ProfileStore store(path);
    store.WriteInt("Defaults", "NumMacros", 2);
    store.WriteString("Defaults", "MacroName2", "b");
    store.WriteString("Other", "MacroName2", "kept");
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
    EXPECT_EQ(user_options.macro_names[2], "");
    save_macro_settings(store);
    EXPECT_EQ(store.GetString("Defaults", "MacroName3", "gone"), "gone");
    EXPECT_EQ(store.GetString("Defaults", "MacroName1", ""), "Macro1");
    load_settings(platform::ProfileStore((dir / "none.ini").string()));  // back to the defaults
}
