// Script components end to end: a data folder whose "level0" holds script components of
// this program's test scripts ("TestScripts.dll"), built by this program itself in a child
// process (so the managed metadata file is this registry's), then the player started on it
// as the shell starts it, frames stepped on the host's virtual clock, and a quit a script
// asks for. What the scripts record:
//   - loading wakes the scene's scripts by instance ID (their order in the file), each with
//     Awake, then OnEnable; the field the builder wrote is the instance's;
//   - a root stored inactive, activated later: the awake queue wakes its -100 script first,
//     though the game object lists it last;
//   - every Start before the first FixedUpdate and Update;
//   - Update and LateUpdate each frame in execution-order groups (-100 before 0; equal
//     orders in joining order);
//   - the quit: the scene's roots go in their order, each hierarchy's OnDisable calls before
//     its OnDestroy calls; the script objects left (made from code by name, from the build's
//     script list) get OnDisable, then OnDestroy, in execution order.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;

using scenario::Frame;
using scenario::Lines;
using scenario::Print;
using scenario::Utf8;

namespace
{
    // What the scripts did, "<label>:<method>", in order. Plain C++ strings: no managed
    // reference is kept here.
    std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }
}

// [SECTION] The test scripts
class LifeProbe : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(LifeProbe, "", "LifeProbe", MorvaEngine::ManagedBehaviour)

public:
    void Awake() { Record("Awake"); }
    void OnEnable() { Record("OnEnable"); }
    void Start() { Record("Start"); }
    void FixedUpdate() { Record("FixedUpdate"); }
    void Update()
    {
        Record("Update");
        if (s_QuitInUpdate && Utf8(label) == "second")
        {
            s_QuitInUpdate = false;
            Record("asks to quit");
            GetInputManager().RequestQuit();
        }
    }
    void LateUpdate() { Record("LateUpdate"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }

    // Serialized: the builder writes it, the player reads it back.
    Ref<System::String> label;

    static inline bool s_QuitInUpdate = false;

private:
    void Record(const char* what) { Events().push_back(Utf8(label) + ":" + what); }
};

// The same script under another name: its asset carries execution order -100.
class EarlyProbe : public LifeProbe
{
    QUORAX_CLASS(EarlyProbe, "", "EarlyProbe", LifeProbe)
};

// Script objects (the ScriptableObject kind), made from code by name.
class DataProbe : public MorvaEngine::ScriptableObject
{
    QUORAX_CLASS(DataProbe, "", "DataProbe", MorvaEngine::ScriptableObject)

public:
    void Awake() { Record("Awake"); }
    void OnEnable() { Record("OnEnable"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }

protected:
    virtual const char* Label() { return "data"; }

private:
    void Record(const char* what) { Events().push_back(std::string(Label()) + ":" + what); }
};

// Its asset carries execution order -100.
class EarlyDataProbe : public DataProbe
{
    QUORAX_CLASS(EarlyDataProbe, "", "EarlyDataProbe", DataProbe)

protected:
    const char* Label() override { return "early-data"; }
};

QUORAX_REGISTER(LifeProbe, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(label);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(FixedUpdate);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(EarlyProbe, "TestScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(DataProbe, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(EarlyDataProbe, "TestScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    // [SECTION] The data folder
    void SetLabel(ScriptingObjectPtr instance, void* text)
    {
        reinterpret_cast<LifeProbe*>(instance)->label =
            Ref<System::String>::FromObject(reinterpret_cast<QuoraxObject*>(QuoraxStringNew(static_cast<const char*>(text))));
    }

    char kFirst[] = "first";
    char kSecond[] = "second";
    char kEarly[] = "early";
    char kDormant[] = "dormant";
    char kDormantEarly[] = "dormant-early";

    enum { kLifeScript, kEarlyScript, kDataScript, kEarlyDataScript };

    // Two scripts of order 0 on the roots "First" and "Second", the -100 script last, on
    // "Early"; the root "Dormant", stored inactive, with an order-0 script, then a -100 one.
    // The script objects' classes are in the script list too.
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"LifeProbe", "", "TestScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"EarlyProbe", "", "TestScripts.dll", -100});
        options.m_Scripts.push_back(DataFolderScript{"DataProbe", "", "TestScripts.dll", 0});
        options.m_Scripts.push_back(DataFolderScript{"EarlyDataProbe", "", "TestScripts.dll", -100});
        auto component = [](const char* gameObject, int script, char* label) {
            DataFolderScriptComponent entry;
            entry.gameObject = gameObject;
            entry.script = script;
            entry.setFields = &SetLabel;
            entry.userData = label;
            return entry;
        };
        options.m_ScriptComponents.push_back(component("First", kLifeScript, kFirst));
        options.m_ScriptComponents.push_back(component("Second", kLifeScript, kSecond));
        options.m_ScriptComponents.push_back(component("Early", kEarlyScript, kEarly));
        options.m_ScriptComponents.push_back(component("Dormant", kLifeScript, kDormant));
        options.m_ScriptComponents.push_back(component("Dormant", kEarlyScript, kDormantEarly));
        options.m_InactiveGameObjects.push_back(core::string("Dormant"));
        return options;
    }

    // [SECTION] Reading the record
    // The events of one method, as the labels that got it, in order.
    Lines Who(const Lines& events, const std::string& method)
    {
        Lines labels;
        for (const std::string& event : events)
        {
            const size_t colon = event.find(':');
            if (colon != std::string::npos && event.compare(colon + 1, std::string::npos, method) == 0)
                labels.push_back(event.substr(0, colon));
        }
        return labels;
    }

    size_t IndexOf(const Lines& events, const std::string& event)
    {
        return (size_t)(std::find(events.begin(), events.end(), event) - events.begin());
    }

    // Script components without a game object: the script objects.
    size_t CountScriptObjects()
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<ManagedBehaviour>(), all);
        size_t count = 0;
        for (Object* object : all)
            count += static_cast<ManagedBehaviour*>(object)->GetGameObjectPtr() == nullptr ? 1 : 0;
        return count;
    }

    void CheckLevelScripts(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);

        // Loading woke the scene's scripts in the order of their instance IDs, which is the
        // file's; the builder's field values came with them. The inactive root's wait.
        const Lines loaded = Events();
        Print("after loading", loaded);
        CHECK((loaded == Lines{"first:Awake", "first:OnEnable", "second:Awake", "second:OnEnable", "early:Awake",
                               "early:OnEnable"}));

        // Activating the stored-inactive root: the awake queue orders its scripts by
        // execution order.
        Events().clear();
        GameObject* dormant = scenario::FindGameObject("Dormant");
        CHECK(dormant != nullptr && !dormant->IsSelfActive());
        if (dormant != nullptr)
            dormant->Activate();
        const Lines activated = Events();
        Print("after activating Dormant", activated);
        CHECK((activated == Lines{"dormant-early:Awake", "dormant-early:OnEnable", "dormant:Awake", "dormant:OnEnable"}));

        // Script objects made from code by name, order 0 first: the build's script list
        // knows their classes.
        Events().clear();
        const size_t scriptObjectsBefore = CountScriptObjects();
        CHECK(CreateScriptableObjectByName("DataProbe") != nullptr);
        CHECK(CreateScriptableObjectByName("EarlyDataProbe") != nullptr);
        CHECK((Events() == Lines{"data:Awake", "data:OnEnable", "early-data:Awake", "early-data:OnEnable"}));
        // One native object each: the managed base constructor's request for one finds the
        // engine's, bound before it ran.
        CHECK(CountScriptObjects() == scriptObjectsBefore + 2);

        Events().clear();
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        const Lines frames = Events();
        Print("three frames", frames);
        const Lines everyone{"early", "dormant-early", "first", "second", "dormant"};
        for (const std::string& who : everyone)
        {
            const size_t start = IndexOf(frames, who + ":Start");
            CHECK(start < frames.size());
            CHECK(start < IndexOf(frames, who + ":Update"));
            CHECK(start < IndexOf(frames, who + ":FixedUpdate"));
            CHECK(std::count(frames.begin(), frames.end(), who + ":Start") == 1);
        }
        // Start in the order the behaviours were enabled, from the first delayed-call pass.
        CHECK((Who(frames, "Start") == Lines{"first", "second", "early", "dormant-early", "dormant"}));
        // Execution-order groups; within a group, the order of joining.
        Lines groups;
        for (int frame = 0; frame < 3; ++frame)
            groups.insert(groups.end(), everyone.begin(), everyone.end());
        CHECK(Who(frames, "Update") == groups);
        CHECK(Who(frames, "LateUpdate") == groups);
        // Each frame: all its Updates, then all its LateUpdates.
        CHECK(IndexOf(frames, "dormant:Update") < IndexOf(frames, "early:LateUpdate"));
        const Lines fixed = Who(frames, "FixedUpdate");
        CHECK(!fixed.empty() && fixed.size() % everyone.size() == 0);
        if (fixed.size() >= everyone.size())
            CHECK(Lines(fixed.begin(), fixed.begin() + (long)everyone.size()) == everyone);

        // A script asks to quit in its Update: the frame ends, then the player quits.
        Events().clear();
        Events().reserve(256);
        LifeProbe::s_QuitInUpdate = true;
        Frame();
        const Lines quit = Events();
        Print("the quitting frame", quit);
        CHECK(IndexOf(quit, "second:asks to quit") < IndexOf(quit, "second:LateUpdate"));
        // The scene's roots in their order; a hierarchy's OnDisable calls before its
        // OnDestroy calls.
        Lines destroyed;
        for (const std::string& event : quit)
        {
            if (event.size() > 10 && event.compare(event.size() - 10, 10, ":OnDestroy") == 0)
                destroyed.push_back(event.substr(0, event.size() - 10));
        }
        CHECK((destroyed == Lines{"first", "second", "early", "dormant", "dormant-early", "early-data", "data"}));
        for (const std::string& who : everyone)
            CHECK(IndexOf(quit, who + ":OnDisable") < IndexOf(quit, who + ":OnDestroy"));
        CHECK(IndexOf(quit, "dormant-early:OnDisable") < IndexOf(quit, "dormant:OnDestroy"));
        // The script objects, in execution order, each disabled, then destroyed.
        const size_t scene = IndexOf(quit, "dormant-early:OnDestroy");
        CHECK(scene < quit.size() && (Lines(quit.begin() + (long)scene + 1, quit.end()) ==
                                      Lines{"early-data:OnDisable", "early-data:OnDestroy", "data:OnDisable", "data:OnDestroy"}));
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_script_components", &ScenarioOptions, &CheckLevelScripts, "script components scenario passed"});
}
