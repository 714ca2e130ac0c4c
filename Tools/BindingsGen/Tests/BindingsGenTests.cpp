/*
 * Feeds small tab-separated tables to ParseTable and GenerateUnits and checks the parsed rows, the
 * fault messages and pieces of the generated text. The tests share two helpers: one puts a comment
 * and the header in front of a table's rows, the other reads a file back as bytes. Refused tables
 * are the cases of a parameterized test, while accepted ones go on to the generator. The last
 * tests write a file on disk and parse the engine's real table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"
#include "Tools/BindingsGen/BindingsGen.h"

namespace bindings_gen_tests
{

using namespace bindingsgen;

namespace
{
    std::string Table(const std::string& body)
    {
        return "# comment\narea\tname\tfunction\n" + body;
    }

    // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
    // not an error.
    std::string ReadFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

TEST(BindingsGen, ClassNames)
{
    EXPECT_EQ(ClassOf("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetAnimationClip"),
              "MorvaEngine.Experimental.Director.AnimationClipPlayable");
    EXPECT_EQ(ShortClassOf("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetAnimationClip"),
              "AnimationClipPlayable");
}

// Covers the accepted row forms: an empty third field after a tab, a filled one, and a row of two
// fields, which the parser pads with an empty function.
TEST(BindingsGen, ParsesRowsWithAndWithoutFunctions)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ParseTable(Table("Core\tMorvaEngine.Application::Quit\t\n"
                                 "Core\tMorvaEngine.Application::get_isPlaying\tApplicationBindings::get_isPlaying\n"
                                 "\n"
                                 "Objects\tMorvaEngine.Object::Destroy\n"),
                           rows, error))
        << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].function, "");
    EXPECT_EQ(rows[1].function, "ApplicationBindings::get_isPlaying");
    EXPECT_EQ(rows[2].area, "Objects");
    EXPECT_EQ(rows[2].function, "");
    EXPECT_EQ(rows[2].line, 6);
}

// One refused table: what becomes the case's test name, and errorPart need only occur somewhere in
// the message.
struct BadTable
{
    const char* what;
    std::string text;
    const char* errorPart;
};

class BindingsGenRefuses : public ::testing::TestWithParam<BadTable> {};

TEST_P(BindingsGenRefuses, NamesTheFault)
{
    std::vector<Row> rows;
    std::string error;
    EXPECT_FALSE(ParseTable(GetParam().text, rows, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// The parser stops at the first fault, so a table must pass the checks before the one it aims at.
// "case decides the order" needs the lower-case comparison: 'U' sorts before 'a' as bytes, so GUI
// before GameObject would pass, but "gui" comes after "gameobject". "class split" returns to A
// after B, which also breaks the order; the check for split classes runs first and gives its
// message.
INSTANTIATE_TEST_SUITE_P(
    Tables, BindingsGenRefuses,
    ::testing::Values(
        BadTable{ "no header", "Core\tMorvaEngine.A::B\t\n", "header" },
        BadTable{ "empty", "# nothing\n", "no header" },
        BadTable{ "duplicate", Table("Core\tMorvaEngine.A::B\t\nCore\tMorvaEngine.A::B\tX::Y\n"), "line 4: duplicate internal call 'MorvaEngine.A::B' (first on line 3)" },
        BadTable{ "parameter list", Table("Core\tMorvaEngine.GUI::set_changed(System.Boolean)\t\n"), "bad internal-call name" },
        BadTable{ "no namespace", Table("Core\tApplication::Quit\t\n"), "bad internal-call name" },
        BadTable{ "no method", Table("Core\tMorvaEngine.Application\t\n"), "bad internal-call name" },
        BadTable{ "too many fields", Table("Core\tMorvaEngine.A::B\tX::Y\textra\n"), "expected 3" },
        BadTable{ "one field", Table("Core\n"), "expected 3" },
        BadTable{ "bad area", Table("core/x\tMorvaEngine.A::B\t\n"), "bad area" },
        BadTable{ "bad function", Table("Core\tMorvaEngine.A::B\tX::\n"), "bad native function" },
        BadTable{ "classes out of order",
                  Table("Core\tMorvaEngine.Application::Quit\t\nAnimation\tMorvaEngine.Animator::Play\t\n"), "case-insensitive order" },
        BadTable{ "case decides the order", Table("Text\tMorvaEngine.GUI::Label\t\nObjects\tMorvaEngine.GameObject::Find\t\n"),
                  "case-insensitive order" },
        BadTable{ "class split", Table("Core\tMorvaEngine.A::X\t\nCore\tMorvaEngine.B::X\t\nCore\tMorvaEngine.A::Y\t\n"), "not together" },
        BadTable{ "class in two areas", Table("Core\tMorvaEngine.A::X\t\nObjects\tMorvaEngine.A::Y\t\n"), "is in area 'Core'" }),
    [](const ::testing::TestParamInfo<BadTable>& info) {
        // GoogleTest takes letters, digits and underscores in a case name, so "no header" becomes
        // "no_header". Two cases must not end up with the same name.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The number in a generated row is its index in the whole table, counting unbound rows and other
// areas: Quit 0, get_isPlaying 1, Play 2, GetOffset 3.
TEST(BindingsGen, UnitsHoldOnlyBoundRowsWithTheirPlaceInTheList)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ParseTable(Table("Core\tMorvaEngine.Application::Quit\t\n"
                                 "Core\tMorvaEngine.Application::get_isPlaying\tApplicationBindings::get_isPlaying\n"
                                 "Audio\tMorvaEngine.AudioSource::Play\t\n"
                                 "Objects\tMorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject\tObjectBindings::GetOffset\n"),
                           rows, error))
        << error;
    const std::map<std::string, std::string> units = GenerateUnits(rows);
    // Audio has no bound row but still counts, since a unit is made for every area named in the
    // table.
    ASSERT_EQ(units.size(), 3u);

    const std::string& core = units.at("CoreBindings.gen");
    EXPECT_NE(core.find("#include \"Runtime/Core/ScriptBindings/ApplicationBindings.h\""), std::string::npos);
    EXPECT_NE(core.find("{ \"MorvaEngine.Application::get_isPlaying\", reinterpret_cast<const void*>(&ApplicationBindings::get_isPlaying), 1 },"),
              std::string::npos)
        << core;
    EXPECT_EQ(core.find("Application::Quit"), std::string::npos) << "an unbound row is left out";
    // The unit's count covers its bound rows, so Core has 1 although the table gives it two.
    EXPECT_NE(core.find("kRows, 1, nullptr"), std::string::npos) << core;

    EXPECT_NE(units.at("ObjectsBindings.gen").find("ObjectBindings::GetOffset), 3 },"), std::string::npos);

    const std::string& audio = units.at("AudioBindings.gen");
    EXPECT_NE(audio.find("{ \"Audio\", nullptr, 0, nullptr }"), std::string::npos) << audio;
    EXPECT_EQ(audio.find("kRows"), std::string::npos);
}

TEST(BindingsGen, PlatformServiceHeadersComeFromTheirFolderUnderTheBridge)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ParseTable(Table("Platform\tMorvaEngine.iOS.LocalNotification::Destroy\tLocalNotificationBindings::Destroy\n"
                                 "Platform\tMorvaEngine.Screen::get_width\tScreenBindings::get_width\n"),
                           rows, error))
        << error;
    const std::string unit = GenerateUnits(rows).at("PlatformBindings.gen");  // a copy: the units are a temporary
    EXPECT_NE(unit.find("#include \"Runtime/Scripting/ScriptBindings/Platform/LocalNotificationBindings.h\""), std::string::npos) << unit;
    EXPECT_NE(unit.find("#include \"Runtime/Scripting/ScriptBindings/Platform/ScreenBindings.h\""), std::string::npos) << unit;
    // The general rule would give Runtime/Platform/ScriptBindings, so this fails if the special
    // case for Platform is lost.
    EXPECT_EQ(unit.find("Runtime/Platform/"), std::string::npos) << unit;
}

// A class deep in nested namespaces is found by its last part alone: the header name drops
// "MorvaEngine.SocialPlatforms.GameCenter".
TEST(BindingsGen, PlatformServiceHeadersAreFoundWithTheScriptingBridge)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ParseTable(Table("Platform\tMorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading\tGcLeaderboardBindings::Loading\n"),
                           rows, error))
        << error;
    const std::string unit = GenerateUnits(rows).at("PlatformBindings.gen");  // a copy: the units are a temporary
    EXPECT_NE(unit.find("#include \"Runtime/Scripting/ScriptBindings/Platform/GcLeaderboardBindings.h\""), std::string::npos) << unit;
    // The folder comes without a closing slash; GenerateUnits adds it before the header name.
    EXPECT_EQ(AreaBindingsFolder("Core"), "Runtime/Core/ScriptBindings");
}

TEST(BindingsGen, WritesOnlyChangedUnits)
{
    const std::string path = ::testing::TempDir() + "/bindings_gen_unit.gen";
    // Removes what an earlier run may have left, so the first write has to create the file.
    std::remove(path.c_str());
    ASSERT_TRUE(WriteFileIfChanged(path, "one"));
    EXPECT_EQ(ReadFile(path.c_str()), "one");
    ASSERT_TRUE(WriteFileIfChanged(path, "one"));
    ASSERT_TRUE(WriteFileIfChanged(path, "two"));
    EXPECT_EQ(ReadFile(path.c_str()), "two");
    // The writer creates no folders: a path in a missing one cannot be opened and gives false.
    EXPECT_FALSE(WriteFileIfChanged("/nonexistent-folder/x.gen", "x"));
    std::remove(path.c_str());
}

// The project's own list: well formed, and exactly the names the engine's managed API is
// documented to bind.
TEST(BindingsGen, TheEngineTableIsCompleteAndWellFormed)
{
    // The path is a macro set by the build. A wrong path shows up as empty text on the next line.
    const std::string text = ReadFile(MORVA_INTERNAL_CALLS_TABLE);
    ASSERT_FALSE(text.empty());
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ParseTable(text, rows, error)) << error;
    // Adding or removing a row in the table means changing this constant as well.
    EXPECT_EQ(static_cast<int>(rows.size()), kInternalCallNameCount);
    // rfind from position 0 is a starts-with test. The parser enforces the class order, so this
    // names the class that sorts first.
    EXPECT_EQ(rows.front().name.rfind("MorvaEngine.AnimationCurve::", 0), 0u);
    size_t bound = 0;
    for (const Row& row : rows)
        bound += row.function.empty() ? 0 : 1;
    EXPECT_GE(bound, 2u) << "the instance-ID offset and is-playing calls are bound";
}

}  // namespace bindings_gen_tests
