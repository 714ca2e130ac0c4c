// The data-folder builder on content folders: the JSON reader's lines, the client's own
// content built twice into the same bytes, and each kind of fault in a content file failing
// the program's build with "<file>:<line>: ..." on one line (exit code 1), nothing written in
// its place.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/DataFolderBuilder/ContentJson.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace content_build_tests
{
    namespace fs = std::filesystem;

    // [SECTION] The JSON tree
    TEST(ContentJsonLines, EveryValueKnowsTheLineItEndsOn)
    {
        const std::string text = "{\n  \"a\": 1,\n  \"b\": [\n    \"x\",\n    {\"c\": true}\n  ],\n  \"d\": null\n}\n";
        ContentNode root;
        std::string error;
        ASSERT_TRUE(ParseContentJson(text, "f.json", root, error)) << error;
        EXPECT_EQ(root.line, 1);
        // A failed ASSERT leaves the test here, before the next lines dereference what Find
        // returned.
        ASSERT_NE(root.Find("a"), nullptr);
        EXPECT_EQ(root.Find("a")->line, 2);
        // The number node also records that 1 was written as a whole number, beside its value.
        EXPECT_TRUE(root.Find("a")->integer);
        const ContentNode* b = root.Find("b");
        // The order of the conditions matters: the pointer is tested first, then the kind, then
        // the size, so items[0] and items[1] below exist once this holds.
        ASSERT_TRUE(b != nullptr && b->IsArray() && b->items.size() == 2u);
        EXPECT_EQ(b->line, 3);
        EXPECT_EQ(b->items[0].line, 4);
        EXPECT_EQ(b->items[1].Find("c")->line, 5);
        EXPECT_EQ(root.Find("d")->kind, ContentNode::kNull);
        // Members keep their file order.
        EXPECT_EQ(root.members[0].key, "a");
        EXPECT_EQ(root.members[2].key, "d");
    }

    // Each case feeds the parser one broken text and compares the start of its error. The file
    // name in the error is the one handed to the parser, and no file is opened here.
    TEST(ContentJsonLines, AFaultNamesItsFileAndLine)
    {
        struct Case
        {
            const char* text;
            // Only the beginning of the message; whatever the parser adds after "not JSON" is left
            // open.
            const char* expected;
        };
        for (const Case& c : { Case{ "{\n  \"a\": 1,\n  \"a\": 2\n}", "f.json:3: the key \"a\" is given twice" },
                               Case{ "{\n  \"a\": [1, 2\n\n}", "f.json:4: not JSON" }, Case{ "", "f.json:1: not JSON" },
                               Case{ "{} {}", "f.json:1: not JSON" } })
        {
            ContentNode root;
            std::string error;
            EXPECT_FALSE(ParseContentJson(c.text, "f.json", root, error)) << c.text;
            // rfind with start position 0 can match only at the very beginning, so this is a
            // "starts with" test. The whole error is printed when it fails.
            EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        }
    }

    // [SECTION] The program on content folders
    struct ProgramRun
    {
        // Stays -1 when the run gave no exit code, which no expectation in these tests takes for a
        // result.
        int code = -1;
        std::string err;
    };

    std::string ReadAll(const fs::path& path)
    {
        // Binary mode keeps the bytes as they are on disk, which the comparison of two builds
        // depends on. A file that cannot be opened yields an empty string, not an error.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Quoted(const std::string& text)
    {
        // Inside single quotes the shell treats every character literally except the single quote
        // itself. That one is written as close, escaped quote, reopen: it's becomes 'it'\''s'.
        // Paths with spaces and the '=' and '#' of arguments therefore reach the program
        // unchanged.
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

    // Runs the real program through the shell and waits for it. The scratch folder must exist
    // already, because the shell creates builder.err in it before the program starts. Each run in
    // the same scratch folder overwrites that file, so its text is read back before this returns.
    ProgramRun RunBuilder(const std::vector<std::string>& arguments, const fs::path& scratch)
    {
        const fs::path err = scratch / "builder.err";
        // The program's path comes from a macro the build of this test defines, not from the
        // search path.
        std::string command = Quoted(MORVA_BUILD_DATA_PROGRAM);
        for (const std::string& argument : arguments)
            command += " " + Quoted(argument);
        // Standard output is thrown away and standard input is empty, so the program cannot wait
        // for a terminal. Only the error text is kept, since that is what the fault cases compare.
        command += " >/dev/null 2>" + Quoted(err.string()) + " </dev/null";
        ProgramRun run;
        const int status = system(command.c_str());
        // system returns -1 if no child could be made, and otherwise a wait status, not the exit
        // code itself. Only a normal exit carries a code, so a program ended by a signal is
        // reported as -1 and fails a check for 0 as well as one for 1.
        run.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = ReadAll(err);
        return run;
    }

    // Every file below the folder by its relative path, with its bytes.
    std::map<std::string, std::string> FilesOf(const fs::path& folder)
    {
        // The map is ordered by path, so the order in which the file system lists its entries has
        // no influence on a comparison.
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        {
            // Folders are walked through but not recorded, so an empty folder leaves no trace in
            // the result.
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
        }
        return files;
    }

    // Gives each test a scratch folder of its own, which holds the content folders it writes, the
    // bundles it builds and the program's error text. All of it goes away together in TearDown.
    class ContentBuild : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The counter separates the tests of one process and the process ID separates
            // processes running at the same time, so two tests do not share a folder.
            static int s_Number = 0;
            m_Scratch = fs::temp_directory_path() / ("morva_content_build_" + std::to_string(getpid()) + "_" + std::to_string(++s_Number));
            // An earlier process with the same ID may have left a folder of this name. This
            // overload throws on failure, so a test does not start over old files.
            fs::remove_all(m_Scratch);
            fs::create_directories(m_Scratch);
        }
        void TearDown() override
        {
            // The overload with an error code does not throw, so a folder that cannot be removed
            // does not turn a passed test into a failed one.
            std::error_code ignored;
            fs::remove_all(m_Scratch, ignored);
        }
        // A content folder of these files (path under the folder, text).
        fs::path Content(const std::vector<std::pair<std::string, std::string>>& files)
        {
            // The counter goes up before use: the first call gives "content1", the second
            // "content2". A test can thus keep a good and a bad content folder side by side.
            const fs::path folder = m_Scratch / ("content" + std::to_string(++m_Folders));
            for (const auto& file : files)
            {
                // An output stream does not create folders, so "Scenes/A.json" needs its "Scenes"
                // made first. Making a folder that is already there is no error, which lets
                // several files share one.
                fs::create_directories((folder / file.first).parent_path());
                // The temporary stream is closed at the end of this statement, so the text is on
                // disk before the builder is started. Binary mode keeps the newlines, and with
                // them the line numbers the faults are checked against.
                std::ofstream(folder / file.first, std::ios::binary) << file.second;
            }
            return folder;
        }

        fs::path m_Scratch;
        int m_Folders = 0;
    };

    // Without a --content argument the program reads its default content folder. Two builds go to
    // two different bundles, so a path of the bundle that slipped into a file, or an order or time
    // that varies between runs, would show up as a difference.
    TEST_F(ContentBuild, TheClientsBuildIsTheSameBytesEachTime)
    {
        const fs::path first = m_Scratch / "first", second = m_Scratch / "second";
        const ProgramRun a = RunBuilder({ first.string() }, m_Scratch);
        // Nothing below makes sense without a finished first build, so a failure stops here and
        // shows the program's own error.
        ASSERT_EQ(a.code, 0) << a.err;
        const ProgramRun b = RunBuilder({ second.string() }, m_Scratch);
        ASSERT_EQ(b.code, 0) << b.err;
        const std::map<std::string, std::string> one = FilesOf(first), two = FilesOf(second);
        // Equal counts together with the lookup of each first name in the second map prove that
        // both builds hold the same set of files.
        ASSERT_EQ(one.size(), two.size());
        for (const auto& file : one)
        {
            // at() below throws on a missing key, so the presence is asserted first.
            ASSERT_EQ(two.count(file.first), 1u) << file.first;
            // The contents are compared to a bool, so a mismatch prints the file's name and not
            // two large binary strings.
            EXPECT_TRUE(file.second == two.at(file.first)) << file.first << " differs between two builds";
        }
        // The content's scenes follow the launch scene, with the atlases and tables beside them.
        for (const char* name : { "Data/level0", "Data/level1", "Data/level2", "Data/resources.assets" })
            EXPECT_EQ(one.count(name), 1u) << name;
    }

    // A scene of build index 0 holding one object with these components (text after
    // "components": [).
    std::string Scene(const std::string& components, int32_t index = 0)
    {
        return "{\n  \"buildIndex\": " + std::to_string(index) +
               ",\n  \"objects\": [\n    {\"path\": \"Root\", \"rect\": {\"size\": [100, 100]}, \"components\": [\n      " + components +
               "\n    ]},\n    {\"path\": \"Root/Child\"}\n  ]\n}\n";
    }

    // A scene whose root is named as its file (as a copy source's is): "A" and "A/Child".
    std::string NamedScene(const std::string& components)
    {
        return "{\"buildIndex\": 0, \"objects\": [\n  {\"path\": \"A\", \"rect\": {\"size\": [100, 100]}, \"components\": [" + components +
               "]},\n  {\"path\": \"A/Child\"}]}\n";
    }

    // Saved as Art/ui.json, this sprite is referred to as "sprite:ui/dot": the file's name without
    // its ending, then the sprite's name.
    const char* const kAtlas = "{\"sprites\": [{\"name\": \"dot\", \"size\": [8, 8], \"layers\": [{\"circle\": [4, 4, 3], \"fill\": \"#FFFFFF\"}]}]}";

    struct FaultCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and consist
        // of letters, digits and underscores.
        const char* name;
        // Relative path and text of each file of the content folder. A fault that needs two files,
        // such as a copy and its source, lists both.
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;  // the error after "morva_build_data: "
    };

    // Joins the scratch folder of ContentBuild with a parameter, so each row of the table runs as
    // a test with fresh folders.
    class ContentFault : public ContentBuild, public ::testing::WithParamInterface<FaultCase>
    {
    };

    // Builds the row's files and checks three things: the exit code of a failed build, the start
    // of the message with its file and line, and that the message is a single line.
    TEST_P(ContentFault, FailsWithTheFileAndLine)
    {
        const FaultCase& c = GetParam();
        const fs::path bundle = m_Scratch / "bundle";
        // The option and its path form one argument, which RunBuilder quotes as a whole.
        const ProgramRun run = RunBuilder({ "--content=" + Content(c.files).string(), bundle.string() }, m_Scratch);
        EXPECT_EQ(run.code, 1) << run.err;
        const std::string expected = std::string("morva_build_data: ") + c.expected;
        EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
        // The first newline must also be the last character, so the message is one line that ends
        // properly. An empty text would satisfy this comparison alone, since both sides become
        // npos; the prefix check above is what excludes it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }

    const FaultCase kFaults[] = {
        { "missing_field", { { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Nothing\": 1}}") } },
          "Scenes/A.json:5: MorvaEngine.UI.Image has no field \"m_Nothing\"" },
        { "field_not_serialized", { { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_RectTransform\": null}}") } },
          "Scenes/A.json:5: \"m_RectTransform\" is not a serialized field of MorvaEngine.UI.Image" },
        { "wrong_kind", { { "Scenes/A.json", Scene("{\"type\": \"Text\", \"fields\": {\"m_Text\": 3}}") } },
          "Scenes/A.json:5: a text field takes a text, not a number" },
        { "nested_field", { { "Scenes/A.json", Scene("{\"type\": \"Text\", \"fields\": {\"m_FontData\": {\"m_Size\": 3}}}") } },
          "Scenes/A.json:5: MorvaEngine.UI.FontData has no field \"m_Size\"" },
        { "bad_colour", { { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Color\": \"#12345\"}}") } },
          "Scenes/A.json:5: a colour is \"#RRGGBB\" or \"#RRGGBBAA\"" },
        { "unknown_enum_name", { { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Type\": \"Stretched\"}}") } },
          "Scenes/A.json:5: a MorvaEngine.UI.Type is a whole number or one of Simple, Sliced, Tiled, Filled" },
        { "unknown_type", { { "Scenes/A.json", Scene("{\"type\": \"Nonexistent\"}") } }, "Scenes/A.json:5: no component type \"Nonexistent\"" },
        { "no_script_type", { { "Scenes/A.json", Scene("{\"type\": \"PanelRecord\"}") } }, "Scenes/A.json:5: \"PanelRecord\" is no script component type" },
        { "unknown_path", { { "Scenes/A.json", Scene("{\"type\": \"Button\", \"fields\": {\"m_TargetGraphic\": \"@Root/Nobody\"}}") } },
          "Scenes/A.json:5: no object \"Root/Nobody\" in this scene or prefab" },
        { "wrong_component", { { "Scenes/A.json", Scene("{\"type\": \"Button\", \"fields\": {\"m_TargetGraphic\": \"@Root/Child\"}}") } },
          "Scenes/A.json:5: \"Root/Child\" has no MorvaEngine.UI.Graphic component" },
        { "unknown_asset", { { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Sprite\": \"sprite:ui/none\"}}") } },
          "Scenes/A.json:5: no asset \"sprite:ui/none\" in this build" },
        { "asset_of_another_kind", { { "Art/ui.json", kAtlas }, { "Scenes/A.json", Scene("{\"type\": \"Text\", \"fields\": {\"m_FontData\": {\"m_Font\": \"sprite:ui/dot\"}}}") } },
          "Scenes/A.json:5: \"sprite:ui/dot\" is no MorvaEngine.Font" },
        { "native_field", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\", \"fields\": {\"colour\": 1}}") } },
          "Scenes/A.json:5: Canvas has no field \"colour\" the build sets" },
        { "native_value", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\", \"fields\": {\"renderMode\": \"Sideways\"}}") } },
          "Scenes/A.json:5: \"renderMode\" is a whole number or a name the build knows" },
        { "canvas_camera_not_a_path", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\", \"fields\": {\"worldCamera\": \"Root/Child\"}}") } },
          "Scenes/A.json:5: \"worldCamera\" names a camera's object, \"@path\"" },
        { "canvas_camera_missing", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\", \"fields\": {\"worldCamera\": \"@Root/Nobody\"}}") } },
          "Scenes/A.json:5: no object \"Root/Nobody\" in this scene" },
        { "canvas_camera_of_no_camera", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\", \"fields\": {\"worldCamera\": \"@Root/Child\"}}") } },
          "Scenes/A.json:5: \"Root/Child\" has no camera" },
        { "graphic_without_rect", { { "Scenes/A.json", "{\"buildIndex\": 0, \"objects\": [\n  {\"path\": \"A\", \"components\": [\n {\"type\": \"Text\"}]}]}" } },
          "Scenes/A.json:3: Text needs a rect transform on 'A'" },
        { "parent_after_child", { { "Scenes/A.json", "{\"buildIndex\": 0, \"objects\": [\n  {\"path\": \"A/B\"},\n  {\"path\": \"A\"}]}" } },
          "Scenes/A.json:2: the parent \"A\" is not listed before \"A/B\"" },
        { "index_gap", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\"}", 0) }, { "Scenes/B.json", Scene("{\"type\": \"Canvas\"}", 2) } },
          "Scenes/B.json:1: the build indexes skip 1" },
        { "unknown_key", { { "Scenes/A.json", "{\"buildIndex\": 0,\n \"objects\": [{\"path\": \"A\",\n \"colour\": 3}]}" } },
          "Scenes/A.json:3: an object has no \"colour\"" },
        { "second_prefab_root", { { "Prefabs/ui/P.json", "{\"objects\": [{\"path\": \"P\"},\n {\"path\": \"Q\"}]}" } },
          "Prefabs/ui/P.json:2: a prefab has one root: \"Q\" is not under \"P\"" },
        { "missing_font", { { "Art/ui.json", "{\"sprites\": [{\"name\": \"t\", \"size\": [8, 8], \"layers\": [\n {\"text\": \"A\", \"font\": \"No Such Family 7\", \"size\": 8, \"box\": [0, 0, 8, 8], \"fill\": \"#FFFFFF\"}]}]}" } },
          "Art/ui.json:2: no font \"No Such Family 7\" is installed" },
        { "sprite_too_big", { { "Art/ui.json", "{\"sprites\": [{\"name\": \"t\",\n \"size\": [4096, 8], \"layers\": []}]}" } },
          "Art/ui.json:2: a sprite's size is whole pixels, 1 to 2048" },
        { "sprite_resource_outside", { { "Art/ui.json", "{\"sprites\": [{\"name\": \"t\", \"size\": [8, 8],\n \"resource\": \"ui/../x\", \"layers\": []}]}" } },
          "Art/ui.json:2: a sprite's \"resource\" is a relative path without empty, \".\" or \"..\" parts" },
        { "sprite_resource_absolute", { { "Art/ui.json", "{\"sprites\": [{\"name\": \"t\", \"size\": [8, 8],\n \"resource\": \"/ui/x\", \"layers\": []}]}" } },
          "Art/ui.json:2: a sprite's \"resource\" is a relative path without empty, \".\" or \"..\" parts" },
        { "grid_columns", { { "Art/ui.json", "{\"grid\": {\"columns\": 0},\n \"sprites\": []}" } },
          "Art/ui.json:1: \"grid\" is {\"columns\": a whole number from 1}" },
        { "grid_of_two_sizes", { { "Art/ui.json", "{\"grid\": {\"columns\": 2}, \"sprites\": [{\"name\": \"a\", \"size\": [8, 8], \"layers\": []}, {\"name\": \"b\", \"size\": [8, 9], \"layers\": []}]}" } },
          "Art/ui.json: the grid atlas 'ui' holds the sprite 'b' of another size than its first" },
        { "mesh_of_a_material", { { "Art/ui.json", kAtlas }, { "Scenes/A.json", Scene("{\"type\": \"MeshFilter\", \"fields\": {\"mesh\": \"material:ui\"}}") } },
          "Scenes/A.json:5: \"mesh\" names \"mesh:...\"" },
        { "renderer_materials_missing", { { "Art/ui.json", kAtlas }, { "Scenes/A.json", Scene("{\"type\": \"MeshRenderer\", \"fields\": {\"materials\": [\"material:cards\"]}}") } },
          "Scenes/A.json:5: no asset \"material:cards\" in this build" },
        { "box_size_of_two", { { "Scenes/A.json", Scene("{\"type\": \"BoxCollider\", \"fields\": {\"size\": [2, 3.1]}}") } },
          "Scenes/A.json:5: \"size\" is three numbers [x, y, z]" },
        { "box_centre_of_text", { { "Scenes/A.json", Scene("{\"type\": \"BoxCollider\", \"fields\": {\"center\": [0, \"up\", 0]}}") } },
          "Scenes/A.json:5: \"center\" is three numbers [x, y, z]" },
        { "table_cell", { { "Tables/181.txt", "# a comment\ncolumns\tkey:text\tint32\nMain\tseven\n" } }, "Tables/181.txt:3: \"seven\" is no whole number" },
        { "table_row_width", { { "Tables/181.txt", "columns\tkey:text\ttext\nMain\n" } }, "Tables/181.txt:2: a row has 2 cells, this one 1" },
        { "table_name", { { "Tables/names.txt", "columns\ttext\n" } }, "Tables/names.txt:1: a table file is named by its table number" },
        { "stray_file", { { "Scenes/notes.txt", "hello" } }, "Scenes/notes.txt:1: a content file of Scenes ends in .json" },
        { "copy_of_nothing", { { "Scenes/A.json", Scene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"C\"}" } },
          "Scenes/B.json:1: no scene C to copy" },
        { "copy_of_a_path", { { "Scenes/A.json", Scene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"../A\"}" } },
          "Scenes/B.json:1: \"copyOf\" names another scene of this folder" },
        { "copy_adds_an_empty_list", { { "Scenes/A.json", NamedScene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": []}" } },
          "Scenes/B.json:1: \"objects\" is an array of at least one object" },
        { "copy_adds_outside_its_root", { { "Scenes/A.json", NamedScene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": [\n {\"path\": \"A/Extra\"}]}" } },
          "Scenes/B.json:2: a copy's objects are under its root \"B\": \"A/Extra\" is not" },
        { "copy_adds_under_no_parent", { { "Scenes/A.json", NamedScene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": [\n {\"path\": \"B/None/Extra\"}]}" } },
          "Scenes/B.json:2: the parent \"B/None\" is not listed before \"B/None/Extra\"" },
        { "copy_moves_a_copied_object", { { "Scenes/A.json", NamedScene("") },
                                          { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": [\n {\"path\": \"B/Child\",\n \"transform\": {\"position\": [1, 2]}}]}" } },
          "Scenes/B.json:3: \"B/Child\" is the copy's: here it takes only \"components\"" },
        { "copy_adds_a_bad_component", { { "Scenes/A.json", NamedScene("") },
                                         { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": [\n {\"path\": \"B\", \"components\": [\n {\"type\": \"Nonexistent\"}]}]}" } },
          "Scenes/B.json:3: no component type \"Nonexistent\"" },
        { "copy_of_a_copy", { { "Scenes/A.json", Scene("") }, { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\"}" },
                                { "Scenes/C.json", "{\"buildIndex\": 2, \"copyOf\": \"B\"}" } },
          "Scenes/C.json:1: the scene B is a copy itself" },
        { "types_without_a_copy", { { "Scenes/A.json", "{\"buildIndex\": 0,\n \"types\": {\"Camera\": \"Light\"}, \"objects\": []}" } },
          "Scenes/A.json:2: \"types\" swaps the types of a \"copyOf\" scene" },
        { "types_of_no_component", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\"}") },
                                     { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\",\n \"types\": {\"Camera\": \"Light\"}}" } },
          "Scenes/B.json:2: the scene A has no component of type Camera" },
        { "types_not_a_map", { { "Scenes/A.json", Scene("{\"type\": \"Canvas\"}") },
                               { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\",\n \"types\": [\"Canvas\"]}" } },
          "Scenes/B.json:2: \"types\" is {\"<component type>\": \"<its replacement>\", ...}" },
    };

    // The generator turns the row's name into the test's, as in
    // Faults/ContentFault.FailsWithTheFileAndLine/missing_field, so one fault can be run by
    // filter.
    INSTANTIATE_TEST_SUITE_P(Faults, ContentFault, ::testing::ValuesIn(kFaults),
                             [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

    // A canvas drawn through a camera of its scene: the camera's object listed before it.
    TEST_F(ContentBuild, ACanvasTakesACameraOfItsScene)
    {
        // The counterpart of the canvas_camera faults: "@Cam" names an object of the same scene
        // that does carry a Camera component. The render mode is given by its name instead of a
        // number.
        const std::string scene =
            "{\"buildIndex\": 0, \"objects\": [\n"
            "  {\"path\": \"Cam\", \"transform\": {\"position\": [0, 0, -100]}, \"components\": [{\"type\": \"Camera\", \"fields\": {\"orthographic\": true}}]},\n"
            "  {\"path\": \"Back\", \"rect\": {\"size\": [100, 100]}, \"components\": [{\"type\": \"Canvas\", \"fields\": {\"renderMode\": \"ScreenSpaceCamera\", "
            "\"worldCamera\": \"@Cam\", \"planeDistance\": 150}}]}]}\n";
        const fs::path bundle = m_Scratch / "bundle";
        const ProgramRun run = RunBuilder({ "--content=" + Content({ { "Scenes/A.json", scene } }).string(), bundle.string() }, m_Scratch);
        EXPECT_EQ(run.code, 0) << run.err;
    }

    // A copy with "types" takes the replacement type in its components and in the references
    // to them (a reference to a type its object no longer has fails the build), and the source
    // keeps its own; a replacement no script is fails where "types" names it.
    TEST_F(ContentBuild, ACopysTypesReplaceItsSourcesComponentsAndTheirReferences)
    {
        // The reference "@A#VariantTableA" names an object and, after the '#', the component type
        // wanted on it. This is the part that must change together with the component when a copy
        // swaps the type.
        const std::string source =
            "{\"buildIndex\": 0, \"objects\": [\n"
            "  {\"path\": \"A\", \"components\": [{\"type\": \"VariantTableA\"}]},\n"
            "  {\"path\": \"A/Scene\", \"components\": [{\"type\": \"TableScene\", \"fields\": {\"table\": \"@A#VariantTableA\"}}]}]}\n";
        const fs::path bundle = m_Scratch / "bundle";
        const fs::path content = Content({ { "Scenes/A.json", source },
                                           { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"types\": {\"VariantTableA\": \"VariantTableD\"}}" } });
        // Success is the proof here: had the copy kept a reference to VariantTableA on an object
        // that now has VariantTableD, the build would have ended with an error.
        const ProgramRun run = RunBuilder({ "--content=" + content.string(), bundle.string() }, m_Scratch);
        EXPECT_EQ(run.code, 0) << run.err;
        // The same source with a replacement type that does not exist. It goes to a second content
        // folder, so nothing of the first can be read by mistake.
        const fs::path unknown = Content({ { "Scenes/A.json", source },
                                           { "Scenes/B.json", "{\"buildIndex\": 1, \"copyOf\": \"A\", \"types\": {\"VariantTableA\": \"NoSuchTable\"}}" } });
        const ProgramRun failed = RunBuilder({ "--content=" + unknown.string(), bundle.string() }, m_Scratch);
        EXPECT_EQ(failed.code, 1);
        // Only the unknown name is looked for, not the full wording or the line.
        EXPECT_NE(failed.err.find("NoSuchTable"), std::string::npos) << failed.err;
    }

    // A copy's own objects: one added under its root and referring to a copied object, and a
    // component added to the copied root that refers to the added object. Only the copy's
    // level holds them; the source's level does not.
    TEST_F(ContentBuild, ACopyAddsObjectsAndComponentsOfItsOwn)
    {
        // "B/Added" is new, while "B" is the copied root, which may be listed again only to
        // receive components. Its Button points at the added object, so references must be
        // resolved with the copy's own objects included.
        const std::string copy =
            "{\"buildIndex\": 1, \"copyOf\": \"A\", \"objects\": [\n"
            "  {\"path\": \"B/Added\", \"rect\": {\"size\": [10, 10]}, \"components\": [{\"type\": \"Text\", \"fields\": {\"m_Text\": \"AddedWords\"}}]},\n"
            "  {\"path\": \"B\", \"components\": [{\"type\": \"Button\", \"fields\": {\"m_TargetGraphic\": \"@B/Added\"}}]}]}\n";
        const fs::path bundle = m_Scratch / "bundle";
        const ProgramRun run = RunBuilder({ "--content=" + Content({ { "Scenes/A.json", NamedScene("{\"type\": \"Canvas\"}") }, { "Scenes/B.json", copy } }).string(),
                                            bundle.string() },
                                          m_Scratch);
        // The level files read below exist only after a successful build, so this one is an
        // ASSERT.
        ASSERT_EQ(run.code, 0) << run.err;
        // The label's text is stored in the level file as plain bytes, so a search through the raw
        // file finds it. Build index 1 is the copy and index 0 its source, which must not have
        // picked up the object.
        EXPECT_NE(ReadAll(bundle / "Data" / "level1").find("AddedWords"), std::string::npos);
        EXPECT_EQ(ReadAll(bundle / "Data" / "level0").find("AddedWords"), std::string::npos);
        // The source cannot refer to what only its copy adds.
        const std::string source = NamedScene("{\"type\": \"Button\", \"fields\": {\"m_TargetGraphic\": \"@A/Added\"}}");
        // The copy is unchanged and still adds "B/Added", but now the source asks for "A/Added".
        // That has to fail: a copy's additions do not flow back into the scene it was made from.
        const ProgramRun failed = RunBuilder({ "--content=" + Content({ { "Scenes/A.json", source }, { "Scenes/B.json", copy } }).string(), bundle.string() },
                                             m_Scratch);
        EXPECT_EQ(failed.code, 1);
        EXPECT_NE(failed.err.find("no object \"A/Added\""), std::string::npos) << failed.err;
    }

    // Both builds use the same bundle folder, so whatever the failed one left there is what the
    // good one has to cope with.
    TEST_F(ContentBuild, ALaterBuildOfGoodContentReplacesAFailedOnesLeftovers)
    {
        const fs::path bundle = m_Scratch / "bundle";
        const fs::path bad = Content({ { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Nothing\": 1}}") } });
        EXPECT_EQ(RunBuilder({ "--content=" + bad.string(), bundle.string() }, m_Scratch).code, 1);
        // Also covers accepted forms whose wrong versions are in the fault table: a sprite that
        // exists, a colour with an alpha part, an enum value by name, and a table row with text
        // outside ASCII.
        const fs::path good = Content({ { "Art/ui.json", kAtlas },
                                        { "Scenes/A.json", Scene("{\"type\": \"Image\", \"fields\": {\"m_Sprite\": \"sprite:ui/dot\", \"m_Color\": \"#FF000080\", "
                                                                 "\"m_Type\": \"Sliced\"}}") },
                                        { "Tables/181.txt", "columns\tkey:text\ttext\nMain\t大厅\n" } });
        const ProgramRun run = RunBuilder({ "--content=" + good.string(), bundle.string() }, m_Scratch);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(fs::exists(bundle / "Data" / "level0"));
        EXPECT_TRUE(fs::exists(bundle / "Data" / "resources.assets"));
        // The built-in objects of the engine's own folder are not in a scene of content.
        EXPECT_EQ(ReadAll(bundle / "Data" / "level0").find("Hand"), std::string::npos);
    }
}
