#pragma once
// [SECTION] End-to-end script scenarios: a data folder whose "level0" holds script
// components of the scenario's own test scripts, built by the scenario's program itself in a
// child run (so the managed metadata file is this program's registry), then the player
// started on it as the shell starts it, with frames on the host's virtual clock.
//
//   DataFolderOptions Options();                       // scripts, components, field setters
//   void Play(const std::string& bundle, int argc, char** argv)
//   {
//       scenario::StartPlayer(bundle, argc, argv);     // through the first scene
//       CHECK(...);
//       scenario::Frame();
//   }
//   int main(int argc, char** argv)
//   {
//       return scenario::Run(argc, argv, {"morva_example", &Options, &Play, "example scenario passed"});
//   }
//
// Sections: checks, the player, child runs and golden records, running a scenario.

#include <string>
#include <vector>

#include "Platform/Quorax/Quorax.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

class GameObject;

namespace scenario
{
    typedef std::vector<std::string> Lines;

    // [SECTION] Checks: a failed one prints its line and fails the scenario.
    void Check(bool condition, const char* what, int line);
#define CHECK(condition) ::scenario::Check((condition), #condition, __LINE__)
    void Print(const char* title, const Lines& lines);
    // "<null>" for null.
    std::string Utf8(quorax::Ref<System::String> text);

    // [SECTION] The player
    // Launches the player on bundle with the host's virtual clock and one display, through
    // its first scene ("level0"); jobWorkers above 0 replaces the processor-based worker count.
    void StartPlayer(const std::string& bundle, int argc, char** argv, int jobWorkers = 0);
    // The same on a screen of width x height (landscape) that the first scene already sees.
    void StartPlayerOnScreen(const std::string& bundle, int argc, char** argv, int width, int height, int jobWorkers = 0);
    // One frame of 20 ms on the virtual clock, as the shell's display link runs it.
    void Frame();
    // One frame of that many seconds (a frame rate's step: 1.0 / 60).
    void Frame(double seconds);
    // The game object of that name, active or not (the roots' lookup by path sees active
    // ones only); null when there is none.
    GameObject* FindGameObject(const char* name);

    // A script component of the build on the game object at path, its fields filled by the
    // setter with userData.
    inline DataFolderScriptComponent ScriptComponent(const char* gameObject, int script, DataFolderFieldSetter fields = nullptr,
                                                     const void* userData = nullptr)
    {
        DataFolderScriptComponent component;
        component.gameObject = gameObject;
        component.script = script;
        component.setFields = fields;
        component.userData = const_cast<void*>(userData);
        return component;
    }

    // [SECTION] Child runs and golden records
    // Runs this program again with arguments (quoted by the caller); true when it exited with
    // 0, its output printed under what otherwise. record gets what it wrote to recordPath.
    bool RunSelf(const std::string& arguments, const std::string& recordPath, std::string& record, const char* what);
    // Prints the first line where got and expected differ, under what.
    void PrintFirstDifference(const char* what, const std::string& got, const std::string& expected);
    // Checks record against the golden file, printing the first difference; with
    // MORVA_UPDATE_GOLDEN set writes record as the new golden file instead.
    void CheckGolden(const std::string& record, const char* goldenPath);

    // [SECTION] Running a scenario
    struct Definition
    {
        const char* folderPrefix;  // the temporary folder, "/tmp/<prefix>_XXXXXX"
        // What the child builds; called there once the managed runtime is up as the
        // player has it.
        DataFolderOptions (*options)();
        // Runs once the bundle is built; its checks decide the result.
        void (*play)(const std::string& bundle, int argc, char** argv);
        const char* passedText;  // printed when every check passed
    };
    // The program's main: the child's build when argv is "<self> --build <bundle>", else a
    // temporary folder, the child run that builds "<folder>/scripts" in it, the play, and
    // the folder removed. 0 when every check passed.
    int Run(int argc, char** argv, const Definition& definition);
}
