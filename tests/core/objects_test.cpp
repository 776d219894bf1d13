// Tests of the object tree, attributes, properties and the object-watching trace.
#include "core/objects.h"

#include <cstring>
#include <vector>

#include "core/interpreter.h"
#include "core/output.h"
#include "tests/core/machine_test.h"
#include "tests/fixtures/text/zchars.h"

namespace {

struct Property {
    int number;
    std::vector<int> data;
    bool long_form = false;  // versions 4-8: two size bytes even for one or two data bytes
};

// A story with an object table laid out by hand at StoryBuilder::objects; property tables go
// from 0x500 on, in dynamic memory.
struct World {
    StoryBuilder story;
    uint32_t next_table = 0x500;

    explicit World(int version) : story(version) {}

    uint32_t entry(int object) const {
        return StoryBuilder::objects + (story.version <= 3 ? 62 + 9 * (object - 1) : 126 + 14 * (object - 1));
    }
    void link(int object, int parent, int sibling, int child) {
        int at = 0;
        for (int value : {parent, sibling, child}) {
            if (story.version <= 3)
                story.byte(entry(object) + 4 + at++, value);
            else
                story.word(entry(object) + 6 + 2 * at++, value);
        }
    }
    // Gives an object its property table: the name's Z-characters (none: a name of length 0)
    // and its properties, highest number first.
    void properties(int object, const std::vector<int>& name, const std::vector<Property>& list) {
        story.word(entry(object) + (story.version <= 3 ? 7 : 12), int(next_table));
        std::vector<zword> words = name.empty() ? std::vector<zword>{} : pack_zchars(name);
        story.byte(next_table++, int(words.size()));
        for (zword w : words) {
            story.word(next_table, w);
            next_table += 2;
        }
        for (const Property& p : list) {
            int length = int(p.data.size());
            if (story.version <= 3) {
                story.byte(next_table++, 32 * (length - 1) + p.number);
            } else if (p.long_form || length > 2) {
                story.byte(next_table++, 0x80 | p.number);
                story.byte(next_table++, 0x80 | (length & 0x3F));
            } else {
                story.byte(next_table++, (length == 2 ? 0x40 : 0) | p.number);
            }
            for (int b : p.data) story.byte(next_table++, b);
        }
        story.byte(next_table++, 0);
    }
    void defaults(int property, int value) { story.word(StoryBuilder::objects + 2 * (property - 1), value); }
};

// After a branch instruction: sets global g to 1 when the branch is taken.
Code branch_sets(int g) { return Code{0x45} + op2(13, small(g), small(1)); }

const std::vector<int> lamp_name = {17, 6, 18, 21};  // "lamp"

class Objects : public MachineTest {
protected:
    static zword link(int object, int which) {
        zword entry = object_address(zword(object));
        if (header.version <= 3) return get_byte(zword(entry + 4 + which));
        return get_word(zword(entry + 6 + 2 * which));
    }
    static zword parent(int o) { return link(o, 0); }
    static zword sibling(int o) { return link(o, 1); }
    static zword child(int o) { return link(o, 2); }
    // Whether the object table area of the running story still holds what the story file has.
    static bool table_unchanged(const World& world) {
        return std::equal(world.story.bytes.begin() + StoryBuilder::objects,
                          world.story.bytes.begin() + StoryBuilder::dynamic_end, story_image + StoryBuilder::objects);
    }
};

TEST_F(Objects, EntriesFollowThePropertyDefaults) {
    for (int version : {3, 5}) {
        StoryBuilder story(version);
        start_story(story.save(dir));
        int first = version == 3 ? 62 : 126, size = version == 3 ? 9 : 14;
        EXPECT_EQ(object_address(1), StoryBuilder::objects + first);
        EXPECT_EQ(object_address(2), StoryBuilder::objects + first + size);
    }
}

TEST_F(Objects, IllegalObjectNumbersPerVersion) {
    user_options.ignore_errors = 0;
    for (auto [version, highest] : {std::pair{3, 255}, std::pair{5, 2000}}) {
        for (int number : {highest, highest + 1}) {
            World world(version);
            world.story.code(op1(3, large(number)) + Code{g0} + quit);
            fake.fatal_messages.clear();
            run(world.story);
            EXPECT_EQ(last_fatal(), number > highest ? "Illegal object number" : "") << version << " " << number;
        }
    }
}

TEST_F(Objects, RemoveAndInsertRelinkTheChildren) {
    for (int version : {3, 5}) {
        World world(version);
        // 1 holds 2, 3, 4, 5 in that order; 6 stands alone.
        world.link(1, 0, 0, 2);
        world.link(2, 1, 3, 0);
        world.link(3, 1, 4, 0);
        world.link(4, 1, 5, 0);
        world.link(5, 1, 0, 0);
        // remove_obj 4 (the third child); insert_obj 5 1 (into its own parent); remove_obj 6;
        // insert_obj 2 6.
        world.story.code(op1(9, small(4)) + op2(14, small(5), small(1)) + op1(9, small(6)) +
                         op2(14, small(2), small(6)) + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        EXPECT_EQ(parent(4), 0);
        EXPECT_EQ(sibling(4), 0);
        EXPECT_EQ(child(1), 5) << "an object inserted into its parent goes to the front";
        EXPECT_EQ(sibling(5), 3) << "2 left for 6";
        EXPECT_EQ(sibling(3), 0) << "the second child's sibling became the fourth, which then moved";
        EXPECT_EQ(child(6), 2);
        EXPECT_EQ(parent(2), 6);
        EXPECT_EQ(sibling(2), 0);
        EXPECT_EQ(parent(6), 0);
    }
}

TEST_F(Objects, RelativesAndTheirBranches) {
    World world(5);
    world.link(1, 0, 0, 2);
    world.link(2, 1, 3, 0);
    world.link(3, 1, 0, 0);
    world.story.code(op1(3, small(2)) + Code{g0} +                          // get_parent 2
                     op1(2, small(1)) + Code{g1} + branch_sets(g2) +        // get_child 1
                     op1(2, small(3)) + Code{g3} + branch_sets(20) +        // get_child 3
                     op1(1, small(2)) + Code{21} + branch_sets(22) +        // get_sibling 2
                     op1(1, small(3)) + Code{23} + branch_sets(24) +        // get_sibling 3
                     op2(6, small(3), small(1)) + branch_sets(25) +         // jin 3 1
                     op2(6, small(1), small(3)) + branch_sets(26) + quit);  // jin 1 3
    ASSERT_EQ(run(world.story), RunEnd::quit);
    const int expected[] = {1, 2, 1, 0, 0, 3, 1, 0, 0, 1, 0};  // globals 16 to 26, in the order above
    for (int i = 0; i < 11; ++i) EXPECT_EQ(global(16 + i), expected[i]) << "global " << 16 + i;
}

// Object 0 has nothing and takes nothing: every operation on it ends quietly and changes
// nothing in the object table, even with errors not ignored.
TEST_F(Objects, ObjectZeroIsNoObject) {
    World world(3);
    // Set bits where object 0's entry would lie among them, were it read as one.
    for (int property = 2; property <= 31; ++property) world.defaults(property, 0xFFFF);
    world.defaults(1, 0x1234);
    world.link(1, 0, 0, 0);
    world.properties(1, lamp_name, {{1, {7}}});
    world.story.code(op2(6, small(0), small(1)) + branch_sets(g0) +  // jin 0 1
                     op1(3, small(0)) + Code{g1} +                   // get_parent 0
                     op1(2, small(0)) + Code{g2} + branch_sets(g2) + // get_child 0
                     op1(1, small(0)) + Code{g3} + branch_sets(g3) + // get_sibling 0
                     op2(10, small(0), small(1)) + branch_sets(20) + // test_attr 0 1
                     op2(11, small(0), small(1)) + op2(12, small(0), small(1)) +
                     op2(14, small(0), small(1)) + op2(14, small(1), small(0)) + op1(9, small(0)) +
                     op2(17, small(0), small(1)) + Code{21} +        // get_prop 0 1: the default
                     op2(18, small(0), small(1)) + Code{22} +        // get_prop_addr 0 1
                     op2(19, small(0), small(0)) + Code{23} +        // get_next_prop 0 0
                     op2(19, small(0), small(1)) + Code{24} +        // get_next_prop 0 1
                     opv(3, {small(0), small(1), small(9)}) +       // put_prop 0 1 9
                     op1(10, small(0)) + quit);                      // print_obj 0
    for (int g : {g1, g2, g3, 21, 22, 23, 24}) world.story.word(StoryBuilder::globals + 2 * (g - 16), 0x7777);
    user_options.ignore_errors = 0;
    ASSERT_EQ(run(world.story), RunEnd::quit) << last_fatal();
    for (int g : {g0, g1, g2, g3, 20, 22, 23, 24}) EXPECT_EQ(global(g), 0) << "global " << g;
    EXPECT_EQ(global(21), 0x1234);
    EXPECT_TRUE(table_unchanged(world));
    flush_word_buffer();
    EXPECT_EQ(fake.output, "object#0");
}

// A child that its parent's chain does not hold, and a chain that runs in a circle: remove_obj
// ends and leaves the tree as it was.
TEST_F(Objects, DamagedSiblingChainsAreLeftAlone) {
    for (int version : {3, 5}) {
        World world(version);
        world.link(1, 0, 0, 3);
        world.link(2, 1, 0, 0);  // claims parent 1
        world.link(3, 1, 4, 0);
        world.link(4, 1, 3, 0);  // and round again
        world.story.code(op1(9, small(2)) + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        EXPECT_TRUE(table_unchanged(world));
    }
}

TEST_F(Objects, AttributeBitsAndLimitsPerVersion) {
    struct Case {
        int version;
        int highest;
    };
    for (Case c : {Case{3, 31}, Case{5, 47}}) {
        World world(c.version);
        uint32_t flags = world.entry(1);
        world.story.byte(flags + 1, 0xFF);
        // set_attr 1 0; set_attr 1 highest; clear_attr 1 8; test_attr 1 0 / 1 / highest / 9
        world.story.code(op2(11, small(1), small(0)) + op2(11, small(1), small(c.highest)) +
                         op2(12, small(1), small(8)) + op2(10, small(1), small(0)) + branch_sets(g0) +
                         op2(10, small(1), small(1)) + branch_sets(g1) +
                         op2(10, small(1), small(c.highest)) + branch_sets(g2) +
                         op2(10, small(1), small(9)) + branch_sets(g3) + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        EXPECT_EQ(story_image[flags], 0x80) << "attribute 0 is the top bit of the first byte";
        EXPECT_EQ(story_image[flags + 1], 0x7F);
        EXPECT_EQ(story_image[flags + c.highest / 8], 0x01);
        EXPECT_EQ(global(g0), 1);
        EXPECT_EQ(global(g1), 0);
        EXPECT_EQ(global(g2), 1);
        EXPECT_EQ(global(g3), 1);
    }
}

TEST_F(Objects, AttributesOutOfRangeReportOrAreSkipped) {
    for (auto [version, first_illegal] : {std::pair{3, 32}, std::pair{5, 48}}) {
        for (int opcode : {10, 11, 12}) {
            World world(version);
            // The operation after an ignored error is skipped; test_attr takes no branch.
            Code operation = op2(opcode, small(1), small(first_illegal)) + (opcode == 10 ? Code{0xC5} : Code{});
            world.story.code(operation + op2(13, small(g0), small(1)) + quit);
            user_options.ignore_errors = 0;
            EXPECT_EQ(run(world.story), RunEnd::fatal);
            EXPECT_EQ(last_fatal(), "Illegal attribute number");
            user_options.ignore_errors = 1;
            ASSERT_EQ(run(world.story), RunEnd::quit);
            EXPECT_EQ(global(g0), 1) << "version " << version << " opcode " << opcode;
            EXPECT_TRUE(table_unchanged(world));
        }
    }
}

TEST_F(Objects, SherlockQuietlySkipsOutOfRangeAssignments) {
    World world(5);
    world.story.code(op2(11, small(1), small(60)) + op2(12, small(1), small(60)) + op2(10, small(1), small(60)) +
                     branch_sets(g1) + quit);
    user_options.ignore_errors = 0;
    start_story(world.story.save(dir));
    story_quirk = quirk_sherlock;
    EXPECT_EQ(continue_story(), RunEnd::fatal);
    EXPECT_EQ(fake.fatal_messages, std::vector<std::string>{"Illegal attribute number"})
        << "set_attr and clear_attr passed quietly, test_attr still reports";
}

// Properties 10 (one byte), 7 (two bytes), 5 (three bytes) and, from version 4, 3 (long form
// of two bytes), 2 (64 bytes: a length field of 0) and 1.
World property_world(int version) {
    World world(version);
    world.defaults(6, 0xD6D6);
    std::vector<Property> list = {{10, {0x11}}, {7, {0x22, 0x33}}, {5, {1, 2, 3}}};
    if (version >= 4) {
        list.push_back({3, {0x44, 0x55}, true});
        list.push_back({2, std::vector<int>(64, 0)});
        list.push_back({1, {0x99}});
    }
    world.properties(1, lamp_name, list);
    world.properties(2, {}, {});
    return world;
}

// Each property is asked for twice: the second answer comes from the remembered search.
TEST_F(Objects, GetPropReadsBytesWordsAndDefaults) {
    for (int version : {3, 5}) {
        World world = property_world(version);
        auto ask = [](int first_global) {
            return op2(17, small(1), small(10)) + Code{first_global} + op2(17, small(1), small(7)) +
                   Code{first_global + 1} + op2(17, small(1), small(6)) + Code{first_global + 2} +
                   op2(17, small(1), small(3)) + Code{first_global + 3};
        };
        world.story.code(ask(g0) + ask(g0 + 4) + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        for (int first : {g0, g0 + 4}) {
            EXPECT_EQ(global(first), 0x11);
            EXPECT_EQ(global(first + 1), 0x2233);
            EXPECT_EQ(global(first + 2), 0xD6D6) << "a missing property gives its default";
            if (version >= 4) {
                EXPECT_EQ(global(first + 3), 0x4455) << "the data of a long-form property";
            }
        }
    }
}

TEST_F(Objects, PropertyAddressesAndLengths) {
    for (int version : {3, 5}) {
        World world = property_world(version);
        // get_prop_addr 1 n -> g; get_prop_len g -> g'
        Code code;
        const int numbers[] = {10, 7, 5, 3, 2, 1};
        for (int i = 0; i < (version >= 4 ? 6 : 3); ++i)
            code = code + op2(18, small(1), small(numbers[i])) + Code{16 + 2 * i} + op1(4, var(16 + 2 * i)) +
                   Code{17 + 2 * i};
        world.story.code(code + op2(18, small(1), small(6)) + Code{30} + op1(4, small(0)) + Code{31} + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        zword table = get_word(zword(object_address(1) + (version <= 3 ? 7 : 12)));
        zword first = zword(table + 1 + 4);  // the name is two words
        EXPECT_EQ(global(16), first + 1);
        EXPECT_EQ(global(17), 1);
        EXPECT_EQ(global(18), first + 3);
        EXPECT_EQ(global(19), 2);
        EXPECT_EQ(global(20), first + (version <= 3 ? 6 : 7)) << "three bytes take two size bytes from version 4";
        EXPECT_EQ(global(21), 3);
        if (version >= 4) {
            EXPECT_EQ(global(22), first + 12);
            EXPECT_EQ(global(23), 2);
            EXPECT_EQ(global(24), first + 16);
            EXPECT_EQ(global(25), 64) << "a length field of 0 is 64";
            EXPECT_EQ(global(26), first + 81) << "past the 64 bytes";
            EXPECT_EQ(global(27), 1);
        }
        EXPECT_EQ(global(30), 0) << "a missing property has no address";
        EXPECT_EQ(global(31), 0) << "get_prop_len 0";
    }
}

// Searches along a property list are remembered; a store into a byte the search read (the
// table's address in the entry, or a size byte) must be seen by the next search.
TEST_F(Objects, ASearchSeesTheStoriesOwnChangesToTheList) {
    for (int version : {3, 5}) {
        World world = property_world(version);
        int pointer = int(world.entry(1)) + (version <= 3 ? 7 : 12);
        int empty_table = world.story.bytes[world.entry(2) + (version <= 3 ? 7 : 12)] * 256 +
                          world.story.bytes[world.entry(2) + (version <= 3 ? 8 : 13)];
        const zword first_size = 0x505;  // after the name-length byte and the two words of the name
        struct Case {
            const char* store;
            Code code;
            zword found;  // where get_prop_addr 1 7 finds the data afterwards
        } cases[] = {
            {"storeb on a size byte", opv(2, {large(first_size), small(0), small(7)}), zword(first_size + 1)},
            {"storew on the table's address", opv(1, {large(pointer), small(0), large(empty_table)}), 0},
            // The word's first byte, the name's last, was not read by the search; its second was.
            {"storew whose second byte is a size byte",
             opv(1, {large(first_size - 1), small(0), large(world.story.bytes[first_size - 1] << 8 | 7)}),
             zword(first_size + 1)},
            // Variable 530 is the word at 0x100 + 2 * 514 = 0x504: the name's last byte and a size byte.
            {"store through a variable number past 255",
             op2(13, large(530), large(world.story.bytes[first_size - 1] << 8 | 7)), zword(first_size + 1)},
            {"copy_table onto a size byte",
             opv(2, {large(0x700), small(0), small(7)}) + opv(29, {large(0x700), large(first_size), small(1)}),
             zword(first_size + 1)},
        };
        for (const Case& c : cases) {
            world = property_world(version);
            world.story.code(op2(18, small(1), small(7)) + Code{g0} + c.code + op2(18, small(1), small(7)) +
                             Code{g1} + quit);
            ASSERT_EQ(run(world.story), RunEnd::quit);
            EXPECT_EQ(global(g0), first_size + 3) << version << " " << c.store;
            EXPECT_EQ(global(g1), c.found) << version << " " << c.store;
        }
    }
}

// Global variables change without a guarded store: a list that lies among them is searched
// afresh each time, wherever among the 240 it lies.
TEST_F(Objects, AListAmongTheGlobalsIsSearchedEachTime) {
    for (int variable : {24, 16 + 136, 16 + 200, 16 + 239}) {
        World world(5);
        const int table = StoryBuilder::globals + 2 * (variable - 16);
        world.story.word(world.entry(1) + 12, table);
        const int bytes[] = {0, 0x47, 0x12, 0x34, 0};  // no name, property 7 of two bytes, the end
        for (int i = 0; i < 5; ++i) world.story.byte(table + i, bytes[i]);
        // get_prop_addr 1 7 -> g0; store variable 0x0005 (property 7 becomes property 5 of one
        // byte); get_prop_addr 1 7 -> g1
        world.story.code(op2(18, small(1), small(7)) + Code{g0} + op2(13, small(variable), small(5)) +
                         op2(18, small(1), small(7)) + Code{g1} + quit);
        ASSERT_EQ(run(world.story), RunEnd::quit);
        EXPECT_EQ(global(g0), table + 2) << variable;
        EXPECT_EQ(global(g1), 0) << variable;
        free_story();
    }
}

// restore_undo, restore and the restore of a table put back a list that a remembered search
// saw changed.
TEST_F(Objects, RestoresPutBackTheListASearchSawChanged) {
    const zword first_size = 0x505;
    Code change = opv(2, {large(first_size), small(0), small(7)}) +  // storeb: property 10 becomes 7
                  op2(18, small(1), small(7)) + Code{g0};            // remembered with the change
    // save -> g2; je g2 2 (back from the restore) jumps over the change and the restore.
    auto around = [&](int save, int restore) {
        Code changed = change + opext(restore, {}) + Code{g3};
        return opext(save, {}) + Code{g2} + op2(1, var(g2), small(2)) + Code{0xC0 | int(changed.size() + 2)} +
               changed;
    };
    // The size byte alone saved to an auxiliary file, and read back after the change.
    Code table = opext(0, {large(first_size), small(1)}) + Code{g2} + change +
                 opext(1, {large(first_size), small(1)}) + Code{g3};
    struct Case {
        const char* name;
        Code code;
        int saved;  // what the save stores, as seen at the end
    };
    for (const Case& c : {Case{"undo", around(9, 10), 2}, Case{"saved game", around(0, 1), 2},
                          Case{"table", table, 1}}) {
        World world = property_world(5);
        world.story.code(c.code + op2(18, small(1), small(7)) + Code{g1} + quit);
        start_story(world.story.save(dir));
        std::string file = dir.file("objects.sav");
        fake.file_answers = {file, file};
        ASSERT_EQ(continue_story(), RunEnd::quit) << c.name;
        EXPECT_EQ(global(g2), c.saved) << c.name;
        EXPECT_EQ(global(g1), first_size + 3) << c.name << ": property 7 where it was before the change";
        free_story();
    }
}

// A restart reads the list from the file again: the search remembered with a change is gone.
TEST_F(Objects, ARestartPutsBackTheListASearchSawChanged) {
    World world = property_world(5);
    const zword first_size = 0x505;
    world.story.code(opv(2, {large(first_size), small(0), small(7)}) + op2(18, small(1), small(7)) + Code{g0} + quit);
    uint32_t search = world.story.code(op2(18, small(1), small(7)) + Code{g1} + quit);
    ASSERT_EQ(run(world.story), RunEnd::quit);
    EXPECT_EQ(global(g0), first_size + 1);
    restart_story();
    machine.pc = search;
    machine.exit_level = 0;  // the quit set it
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g1), first_size + 3);
}

TEST_F(Objects, GetNextPropWalksTheList) {
    World world = property_world(5);
    world.story.code(op2(19, small(1), small(0)) + Code{g0} + op2(19, small(1), small(10)) + Code{g1} +
                     op2(19, small(1), small(1)) + Code{g2} + op2(19, small(2), small(0)) + Code{g3} +
                     op2(19, small(1), small(2)) + Code{21} + op2(19, small(1), small(6)) + Code{20} + quit);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(world.story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "No such property");
    user_options.ignore_errors = 1;
    ASSERT_EQ(run(world.story), RunEnd::quit);
    EXPECT_EQ(global(g0), 10);
    EXPECT_EQ(global(g1), 7);
    EXPECT_EQ(global(g2), 0) << "the last property";
    EXPECT_EQ(global(g3), 0) << "an empty list";
    EXPECT_EQ(global(21), 1) << "past the 64 bytes of property 2";
    EXPECT_EQ(global(20), 3) << "the property after 5, where the search stopped";
}

TEST_F(Objects, PutPropWritesTheDataAndSkipsMissingProperties) {
    for (int version : {3, 5}) {
        World world = property_world(version);
        world.story.code(opv(3, {small(1), small(10), large(0xABCD)}) + opv(3, {small(1), small(7), large(0x1357)}) +
                         opv(3, {small(1), small(6), large(0xEEEE)}) +
                         (version >= 4 ? opv(3, {small(1), small(3), large(0x2468)}) : Code{}) +
                         op2(17, small(1), small(10)) + Code{g0} + op2(17, small(1), small(7)) + Code{g1} +
                         op2(17, small(1), small(3)) + Code{g2} + op2(17, small(1), small(5)) + Code{g3} + quit);
        std::vector<zbyte> before = world.story.bytes;
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(world.story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "No such property");
        user_options.ignore_errors = 1;
        ASSERT_EQ(run(world.story), RunEnd::quit);
        EXPECT_EQ(global(g0), 0xCD);
        EXPECT_EQ(global(g1), 0x1357);
        if (version >= 4) {
            EXPECT_EQ(global(g2), 0x2468) << "the size bytes stay as they were";
        }
        EXPECT_EQ(global(g3), 0x0102) << "the write for the missing property 6 went nowhere";
        int changed = 0;
        for (uint32_t a = StoryBuilder::objects; a < StoryBuilder::dynamic_end; ++a) changed += story_image[a] != before[a];
        EXPECT_EQ(changed, version >= 4 ? 5 : 3);
    }
}

// A list whose numbers never fall (all 63) has no end that a search can meet: the search
// gives up and the property counts as missing.
TEST_F(Objects, APropertyListWithoutAnEndIsSearchedBoundedly) {
    World world(5);
    world.properties(1, {}, {});
    for (uint32_t a = 0x501; a < 0x800; ++a) world.story.byte(a, 0x3F);
    world.defaults(9, 0x0909);
    world.story.code(op2(17, small(1), small(9)) + Code{g0} + op2(18, small(1), small(9)) + Code{g1} + quit);
    ASSERT_EQ(run(world.story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0x0909);
    EXPECT_EQ(global(g1), 0);
}

TEST_F(Objects, BeyondZorkAsksForPropertiesOfHugeObjects) {
    World world(5);
    world.story.code(op2v(18, {large(2345), small(1)}) + Code{g0} + op2(13, small(g1), small(1)) + quit);
    world.story.word(StoryBuilder::globals, 0x7777);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(world.story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Illegal object number");
    start_story(world.story.save(dir));
    story_quirk = quirk_beyond_zork;
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 0);
    EXPECT_EQ(global(g1), 1);
}

class ObjectTrace : public Objects {
protected:
    void TearDown() override {
        reset_watch_flags();
        Objects::TearDown();
    }
};

TEST_F(ObjectTrace, WatchedOperationsPrintTheirTags) {
    World world(3);
    world.properties(5, lamp_name, {});
    world.link(3, 0, 0, 0);
    world.link(5, 0, 0, 0);
    world.story.code(op2(14, small(5), small(3)) + op2(11, small(5), small(12)) + op2(10, small(5), small(12)) +
                     branch_sets(g0) + op2(6, small(5), small(3)) + branch_sets(g1) + op1(3, small(5)) + Code{g2} +
                     op1(2, small(3)) + Code{g3} + branch_sets(20) + op1(1, small(5)) + Code{21} + branch_sets(22) +
                     op1(9, small(5)) + op2(12, small(5), small(12)) + quit);
    start_story(world.story.save(dir));
    watch_object_movement = watch_attribute_assignment = watch_attribute_testing = watch_object_locating = true;
    ASSERT_EQ(continue_story(), RunEnd::quit);
    flush_word_buffer();
    std::vector<std::string> lines;  // each message on a line of its own, indentation aside
    for (int r = 1; r <= fake.rows; ++r) {
        std::string row = fake.row(r);
        if (!row.empty()) lines.push_back(row.substr(row.find_first_not_of(' ')));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"@move_obj lamp => object#3", "@set_attr lamp (12)",
                                               "@test_attr lamp (12)", "@jin lamp => object#3", "@get_parent lamp",
                                               "@get_child object#3", "@remove_obj lamp", "@clear_attr lamp (12)"}))
        << "get_sibling does not trace";
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(global(g1), 1);
    EXPECT_EQ(global(g2), 3);
    EXPECT_EQ(global(g3), 5);
}

}  // namespace
