// known_stories.cpp: the table of known stories and the adjustments that the screen set-up
// makes for the one that is loaded.
#include "host/known_stories.h"

#include <cstring>
#include <string>

#include "core/blorb.h"
#include "core/machine.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/platform.h"

// Flags: 0x20 not supported, 0x10 not properly supported, 0x01 terminal font, 0x02 no colours,
// 0x40 the IBM PC's characters instead of substitutes.
const std::array<KnownStory, 125> known_stories = {{
    {"Adventure", 2, "941002", 0x00},
    {"A Mind Forever Voyaging", 77, "850814", 0x01},
    {"A Mind Forever Voyaging", 79, "851122", 0x01},
    {"Arthur - Quest for Excalibur", 54, "890606", 0x11},
    {"Arthur - Quest for Excalibur", 63, "890622", 0x11},
    {"Arthur - Quest for Excalibur", 74, "890714", 0x11},
    {"Ballyhoo", 97, "851218", 0x00},
    {"Beyond Zork", 47, "870915", 0x51},
    {"Beyond Zork", 49, "870917", 0x51},
    {"Beyond Zork", 51, "870923", 0x51},
    {"Beyond Zork", 57, "871221", 0x51},
    {"Beyond Zork", 60, "880610", 0x51},
    {"Border Zone", 9, "871008", 0x00},
    {"Bureaucracy", 86, "870212", 0x01},
    {"Bureaucracy", 116, "870602", 0x01},
    {"Curses", 16, "951024", 0x00},
    {"Cutthroats", 23, "840809", 0x00},
    {"Deadline", 18, "820311", 0x00},
    {"Deadline", 19, "820427", 0x00},
    {"Deadline", 21, "820512", 0x00},
    {"Deadline", 26, "821108", 0x00},
    {"Deadline", 27, "831005", 0x00},
    {"Enchanter", 10, "830810", 0x00},
    {"Enchanter", 15, "831107", 0x00},
    {"Enchanter", 16, "831118", 0x00},
    {"Enchanter", 24, "851118", 0x00},
    {"Enchanter", 29, "860820", 0x00},
    {"Four-In-One Sampler I", 26, "840731", 0x00},
    {"Four-In-One Sampler I", 53, "850407", 0x00},
    {"Four-In-One Sampler I", 55, "850823", 0x00},
    {"Four-In-One Sampler II", 97, "870601", 0x00},
    {"HitchHiker's Guide to the Galaxy", 47, "840914", 0x00},
    {"HitchHiker's Guide to the Galaxy", 56, "841221", 0x00},
    {"HitchHiker's Guide to the Galaxy", 58, "851002", 0x00},
    {"HitchHiker's Guide to the Galaxy", 59, "851108", 0x00},
    {"HitchHiker's Guide to the Galaxy SG", 31, "871119", 0x00},
    {"Hollywood Hijinx", 37, "861215", 0x00},
    {"Infidel", 22, "830916", 0x00},
    {"Journey", 26, "890316", 0x13},
    {"Journey", 30, "890322", 0x13},
    {"Journey", 77, "890616", 0x13},
    {"Journey", 83, "890706", 0x13},
    {"Leather Godesses Of Phobos", 118, "860325", 0x00},
    {"Leather Godesses Of Phobos", 50, "860711", 0x00},
    {"Leather Godesses Of Phobos", 59, "860730", 0x00},
    {"Leather Godesses Of Phobos", 59, "861114", 0x00},
    {"Leather Godesses Of Phobos SG", 4, "880405", 0x00},
    {"Lurking Horror", 203, "870506", 0x00},
    {"Lurking Horror", 219, "870912", 0x10},
    {"Lurking Horror", 221, "870918", 0x10},
    {"Mini-Zork I", 34, "871124", 0x00},
    {"Moonmist", 4, "860918", 0x00},
    {"Moonmist", 9, "861022", 0x00},
    {"Nord and Bert", 19, "870722", 0x00},
    {"Planetfall", 20, "830708", 0x00},
    {"Planetfall", 29, "840118", 0x00},
    {"Planetfall", 37, "851003", 0x00},
    {"Planetfall SG", 10, "880531", 0x00},
    {"Plundered Hearts", 26, "870730", 0x00},
    {"Seastalker (beta)", 86, "840320", 0x00},
    {"Seastalker", 15, "840501", 0x00},
    {"Seastalker", 15, "840522", 0x00},
    {"Seastalker", 16, "850515", 0x00},
    {"Seastalker", 16, "850603", 0x00},
    {"Sherlock - Riddle of the Crown Jewels", 21, "871214", 0x00},
    {"Sherlock - Riddle of the Crown Jewels", 26, "880127", 0x10},
    {"Shogun", 292, "890314", 0x11},
    {"Shogun", 295, "890321", 0x11},
    {"Shogun", 311, "890510", 0x11},
    {"Shogun", 322, "890706", 0x11},
    {"Sorcerer (beta)", 67, "000000", 0x00},
    {"Sorcerer", 4, "840131", 0x00},
    {"Sorcerer", 6, "840508", 0x00},
    {"Sorcerer", 13, "851021", 0x00},
    {"Sorcerer", 15, "851108", 0x00},
    {"Sorcerer", 18, "860904", 0x00},
    {"Spellbreaker", 63, "850916", 0x00},
    {"Spellbreaker", 87, "860904", 0x00},
    {"Starcross", 15, "820901", 0x00},
    {"Starcross", 17, "821021", 0x00},
    {"Stationfall", 107, "870430", 0x00},
    {"Suspect", 14, "841005", 0x00},
    {"Suspended", 5, "830222", 0x00},
    {"Suspended", 7, "830419", 0x00},
    {"Suspended", 8, "830521", 0x00},
    {"Suspended", 8, "840521", 0x00},
    {"Trinity", 11, "860509", 0x00},
    {"Trinity", 12, "860926", 0x00},
    {"Wishbringer - Magick Stone of Dreams", 68, "850501", 0x00},
    {"Wishbringer - Magick Stone of Dreams", 69, "850920", 0x00},
    {"Wishbringer - Magick Stone of Dreams SG", 23, "880706", 0x00},
    {"Witness", 13, "830524", 0x00},
    {"Witness", 18, "830910", 0x00},
    {"Witness", 20, "831119", 0x00},
    {"Witness", 21, "831208", 0x00},
    {"Witness", 22, "840924", 0x00},
    {"Zork I - Great Underground Empire", 15, "UG3AU5", 0x00},
    {"Zork I - Great Underground Empire", 23, "820428", 0x00},
    {"Zork I - Great Underground Empire", 25, "820515", 0x00},
    {"Zork I - Great Underground Empire", 26, "820803", 0x00},
    {"Zork I - Great Underground Empire", 28, "821013", 0x00},
    {"Zork I - Great Underground Empire", 30, "830330", 0x00},
    {"Zork I - Great Underground Empire", 75, "830929", 0x00},
    {"Zork I - Great Underground Empire", 76, "840509", 0x00},
    {"Zork I - Great Underground Empire", 88, "840726", 0x00},
    {"Zork I - Great Underground Empire SG", 52, "871125", 0x00},
    {"Zork I German (beta)", 3, "880113", 0x00},
    {"Zork II - Wizard of Frobozz", 7, "UG3AU5", 0x00},
    {"Zork II - Wizard of Frobozz", 17, "820427", 0x00},
    {"Zork II - Wizard of Frobozz", 18, "820512", 0x00},
    {"Zork II - Wizard of Frobozz", 18, "820517", 0x00},
    {"Zork II - Wizard of Frobozz", 19, "820721", 0x00},
    {"Zork II - Wizard of Frobozz", 22, "830331", 0x00},
    {"Zork II - Wizard of Frobozz", 23, "830411", 0x00},
    {"Zork II - Wizard of Frobozz", 48, "840904", 0x00},
    {"Zork III - Dungeon Master", 10, "820818", 0x00},
    {"Zork III - Dungeon Master", 15, "830331", 0x00},
    {"Zork III - Dungeon Master", 16, "830410", 0x00},
    {"Zork III - Dungeon Master", 15, "840518", 0x00},
    {"Zork III - Dungeon Master", 17, "840727", 0x00},
    {"Zork - Undiscovered Underground", 16, "970828", 0x00},
    {"Zork Zero - Revenge of Megaboz", 296, "881019", 0x20},
    {"Zork Zero - Revenge of Megaboz", 366, "890323", 0x20},
    {"Zork Zero - Revenge of Megaboz", 383, "890602", 0x20},
    {"Zork Zero - Revenge of Megaboz", 393, "890714", 0x20},
}};

// Cuts the path after its last separator, taking a slash and a backslash alike, so mixed paths
// work on any system. "games/story.z5" has its separator at index 5 and gives "story.z5". A path
// that ends in a separator gives an empty string, which apply_known_story has to allow for.
std::string story_file_name(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    // Without a separator the whole path is already the file name. When the separator is the last
    // character, the start position equals the length, which substr accepts and answers with an
    // empty string.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Looks through the table from the top and returns the first entry whose release and serial both
// match, or null. The result points into the constant table, so it stays valid for the whole run
// and the caller must not free it. The serial must end with a zero, because strcmp reads up to it.
const KnownStory* find_known_story(int16_t release, const char* serial) {
    // Neither number is enough alone: release 59 of "Leather Godesses Of Phobos" occurs with
    // serials 860730 and 861114, and serial 860904 belongs both to Sorcerer 18 and to Spellbreaker
    // 87.
    for (const KnownStory& story : known_stories)
        if (story.release == release && std::strcmp(story.serial, serial) == 0) return &story;
    return nullptr;
}

// The text is appended directly to the story's title, so callers begin it with a space.
static void show_message(const KnownStory& story, const char* text) {
    platform::backend().MessageBox(std::string(story.title) + text, "Tellmoor");
}

// Matches the loaded story's header against the table, then sets the window title and overrides
// user options where the entry's flags ask for it. False means that the story must not be run; an
// unknown story and a poorly supported one both give true. It has to run after the header is
// loaded and before build_display_map, which reads ascii_substitutes while it builds its tables: a
// change made later would not reach the cells already worked out.
bool apply_known_story(HostFrame& frame) {
    // A header release from 32768 to 65535 turns negative in this cast and so matches no entry,
    // since the table's releases are all positive.
    const KnownStory* story = find_known_story(int16_t(header.release), header.serial);
    if (!story) {
        // A story that the table does not know is named by its container's metadata, or else
        // by its file.
        std::string title = story_title.empty() ? story_file_name(user_options.story_path) : story_title;
        // With neither metadata nor a file name to go by, the frame keeps the title it has.
        if (!title.empty()) frame.SetTitle(title.c_str());
        return true;
    }
    // This test comes before the option changes, so a refused story leaves the user's options and
    // the frame's title as they were.
    if (story->flags & known_not_supported) {
        show_message(*story, " is not supported by Tellmoor");
        return false;
    }
    // Only a warning: the story goes on, and the tests below still apply. The flags are
    // independent bits, so one entry can trigger several steps. Journey's 0x13 is 0x10 + 0x02 +
    // 0x01: it shows this message, may set the font size and turns colours off.
    if (story->flags & known_poorly_supported) show_message(*story, " is not properly supported by Tellmoor");
    // A height other than 0 counts as the user's own choice and wins over the table. Height and
    // width are set together, so a chosen height also keeps the width that goes with it.
    if ((story->flags & known_terminal_font) && user_options.font_height == 0) {
        user_options.font_height = 13;
        user_options.font_width = 3;
    }
    // Unlike the font size, this and the next option are overwritten whatever the user chose. The
    // user's own colour and font choices remain available through host_user_display_options.
    if (story->flags & known_no_colours) user_options.use_colours = 0;
    // With the option at 0, build_display_map passes pc_characters to the character map and
    // substitute_pair returns null, so codes 155 to 223 can show as box-drawing characters instead
    // of letter pairs.
    if (story->flags & known_pc_characters) user_options.ascii_substitutes = 0;
    // For a known story the table's title is used even when the container's metadata has one.
    frame.SetTitle(story->title);
    return true;
}
