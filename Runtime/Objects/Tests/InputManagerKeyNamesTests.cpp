// Key codes and key names: the table, the name-to-code map (and the search before the map
// exists), joystick button names.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Core/Managers/KeyNames.h"

namespace input_manager_key_names_tests
{

TEST(KeyNames, NamesAndCodesMapBothWays)
{
    struct Case
    {
        const char* name;
        int code;
    };
    // Many entries sit at the ends of a run, where a shifted table would show first. Numbered
    // joysticks follow 350 + 20 * (joystick - 1) + button: joystick 2 button 5 is 350 + 20 + 5 =
    // 375, and joystick 11 button 19 is 569, the last code.
    const Case cases[] = {
        {"backspace", 8},      {"tab", 9},           {"return", 13},        {"space", 32},
        {"!", 33},             {"0", 48},            {"?", 63},             {"@", 64},
        {"[", 91},             {"\\", 92},           {"]", 93},             {"`", 96},
        {"a", 97},             {"z", 122},           {"delete", 127},       {"world 0", 160},
        {"world 95", 255},     {"[0]", 256},         {"[9]", 265},          {"[.]", 266},
        {"enter", 271},        {"equals", 272},      {"up", 273},           {"page down", 281},
        {"f1", 282},           {"f15", 296},         {"numlock", 300},      {"left shift", 304},
        {"alt gr", 313},       {"undo", 322},        {"mouse 0", 323},      {"mouse 6", 329},
        {"joystick button 0", 330}, {"joystick button 19", 349}, {"joystick 1 button 0", 350},
        {"joystick 2 button 5", 375}, {"joystick 11 button 19", 569},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(KeyCodeToName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
    }
}

TEST(KeyNames, UnusedCodesAndUnknownNamesGiveNothing)
{
    // 65 and 90 are the capitals A and Z in ASCII. Letters are named only by their lower-case
    // codes.
    for (int code : {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299})
        EXPECT_STREQ(KeyCodeToName(code), "") << code;
    // One past the last code. Both ends have to be checked before the table is indexed.
    EXPECT_STREQ(KeyCodeToName(570), "");
    EXPECT_STREQ(KeyCodeToName(-1), "");
    EXPECT_EQ(KeyNameToCode(""), 0);
    EXPECT_EQ(KeyNameToCode(nullptr), 0);
    // Names must match exactly, including case and spaces. The numbered ones lie one past the end
    // of their runs.
    for (const char* name : {"A", "Space", "joystick 12 button 0", "mouse 7", "world 96", "f16", " a"})
        EXPECT_EQ(KeyNameToCode(name), 0) << name;
}

// Every named code comes back from its name, through the map and through the search used
// before the map is built.
TEST(KeyNames, EveryNamedCodeRoundTripsWithAndWithoutTheMap)
{
    // Pass 0 uses the map; it is then freed, so pass 1 takes the search.
    for (int pass = 0; pass < 2; ++pass)
    {
        int named = 0;
        for (int code = 0; code < kKeyCodeCount; ++code)
        {
            const char* name = KeyCodeToName(code);
            if (name[0] == 0)
                continue;
            ++named;
            EXPECT_EQ(KeyNameToCode(name), code) << name << " pass " << pass;
            // The longest name, "joystick 11 button 19", has 21 characters, or 22 bytes with its
            // terminator.
            EXPECT_LT(strlen(name), 22u);
        }
        // 570 codes less the 92 unused ones.
        EXPECT_EQ(named, 570 - 92);
        if (pass == 0)
            FreeKeyNameMap();
    }
    // The map is shared by the process, so it is put back for whatever runs next.
    BuildKeyNameMap();
}

TEST(KeyNames, JoystickButtonNames)
{
    char name[kJoystickButtonNameSize];
    // Joystick 0 stands for any joystick and leaves the number out of the name.
    JoystickButtonName(0, 3, name);
    EXPECT_STREQ(name, "joystick button 3");
    JoystickButtonName(4, 17, name);
    EXPECT_STREQ(name, "joystick 4 button 17");

    EXPECT_EQ(JoystickButtonToKeyCode(2, 5), 375);
    // Joystick 0 has its own run from 330, so button 3 is 333.
    EXPECT_EQ(JoystickButtonToKeyCode(0, 3), 333);
    EXPECT_EQ(JoystickButtonToKeyCode(11, 19), 569);
    for (int joystick = 1; joystick <= 11; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonCount; ++button)
            EXPECT_EQ(JoystickButtonToKeyCode(joystick, button), 350 + 20 * (joystick - 1) + button);
    }
    // Out-of-range arguments give 0, the code that means no key. Unchecked, joystick 1 button 20
    // would come out as 370, which is joystick 2 button 0.
    EXPECT_EQ(JoystickButtonToKeyCode(12, 0), 0);
    EXPECT_EQ(JoystickButtonToKeyCode(1, 20), 0);
    EXPECT_EQ(JoystickButtonToKeyCode(-1, 0), 0);
}

}  // namespace input_manager_key_names_tests
