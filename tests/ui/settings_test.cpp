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
    EXPECT_EQ(user_options.use_styles, 0);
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
