// Managed classes and methods by assembly, namespace and name: which images are searched,
// nested paths, the Require forms' messages, and the method search's flags.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_classes_tests
{

using namespace scripting_test;

TEST(AssemblyNameMatches, ExactOrTheFileNameWithoutItsExtension)
{
    struct Case
    {
        const char* requested;
        const char* image;
        bool matches;
    };
    // A request matches if it equals the whole image name, or the image name with its directory
    // and extension removed. "Managed/MorvaEngine.dll" reduces to "MorvaEngine", so that request
    // matches, while "MorvaEngine.dll" equals neither form. Case counts, and a mere prefix or an
    // empty request does not match.
    const Case kCases[] = {
        {"MorvaEngine.dll", "MorvaEngine.dll", true},
        {"MorvaEngine", "MorvaEngine.dll", true},
        {"MorvaEngine", "Managed/MorvaEngine.dll", true},
        {"MorvaEngine.dll", "Managed/MorvaEngine.dll", false},
        {"morvaengine", "MorvaEngine.dll", false},
        {"Morva", "MorvaEngine.dll", false},
        {"", "MorvaEngine.dll", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ManagedManager::AssemblyNameMatches(c.requested, c.image), c.matches) << c.requested << " / " << c.image;
}

TEST(GetAssemblyClass, TriesTheLoadedImagesByName)
{
    // The empty first name is there to produce a null image. The others keep their list positions,
    // so Game.dll is index 1 and MorvaEngine.dll index 2.
    ManagedManagerScope manager({"", "Game.dll", "MorvaEngine.dll"});
    manager.Load();
    EXPECT_EQ(manager->GetAssemblyImage(0), nullptr) << "an empty name leaves a null image";
    EXPECT_STREQ(ScriptingImageGetName(manager->GetAssemblyImage(1)), "Game.dll");
    EXPECT_EQ(manager->GetAssemblyIndex(manager->GetAssemblyImage(2)), 2);
    // A null image gives -1 even though slot 0 holds null, so the index search must not simply
    // compare pointers and answer 0.
    EXPECT_EQ(manager->GetAssemblyIndex(nullptr), -1);
    // Three names were given, so 3 is the first index past the end; it answers null instead of
    // reading beyond the list.
    EXPECT_EQ(manager->GetAssemblyImage(3), nullptr);

    ScriptingClassPtr object = ManagedClassOf<MorvaEngine::Object>();
    EXPECT_EQ(GetAssemblyClass("MorvaEngine.dll", "MorvaEngine", "Object"), object);
    EXPECT_EQ(GetAssemblyClass("MorvaEngine", "MorvaEngine", "Object"), object);
    EXPECT_EQ(GetAssemblyClass("Game", "Game", "Echo"), ManagedClassOf<Game::Echo>());
    EXPECT_EQ(GetAssemblyClass("Game.dll", "MorvaEngine", "Object"), nullptr) << "only images of that name";
    // An assembly name that is not loaded gives null, even though the class exists in an image
    // that is.
    EXPECT_EQ(GetAssemblyClass("Other.dll", "Game", "Echo"), nullptr);

    // The class library is its own image: never searched among the loaded ones, and found
    // without being listed.
    EXPECT_EQ(GetAssemblyClass("mscorlib.dll", "System", "String"), ManagedClassOf<System::String>());
    // Asking for the class library by name ends the search there: Echo and Object are both loaded
    // in other images and still are not returned.
    EXPECT_EQ(GetAssemblyClass("mscorlib.dll", "Game", "Echo"), nullptr);
    EXPECT_EQ(GetAssemblyClass("mscorlib.dll", "MorvaEngine", "Object"), nullptr);
}

TEST(GetAssemblyClass, WithoutAManagerOnlyTheClassLibraryAnswers)
{
    // Saved and put back by hand. The checks in between are EXPECT and not ASSERT, so a failure
    // does not leave the test before the slot is restored.
    GameManager* saved = GetGameManagerIfExists(kManagedManagerSlot);
    SetGameManager(kManagedManagerSlot, nullptr);
    EXPECT_EQ(GetAssemblyClass("mscorlib.dll", "System", "String"), ManagedClassOf<System::String>());
    EXPECT_EQ(GetAssemblyClass("MorvaEngine.dll", "MorvaEngine", "Object"), nullptr);
    SetGameManager(kManagedManagerSlot, saved);
}

TEST(FindManagedClass, NestedPathsAndSilentMisses)
{
    ManagedManagerScope manager;
    manager.Load();
    LogCapture log;
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Outer"), ManagedClassOf<Game::Outer>());
    // Each "/" steps from a class to one nested in it, so "Outer/Inner/Deepest" is resolved as
    // Outer in the namespace, then Inner within it, then Deepest within that.
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Outer/Inner"), ManagedClassOf<Game::Outer::Inner>());
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Outer/Inner/Deepest"), ManagedClassOf<Game::Outer::Inner::Deepest>());
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Outer/Missing"), nullptr);
    // A miss at any step ends the lookup with null: at the middle here, at the last name in the
    // case above and at the outermost in the next.
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Outer/Missing/Deepest"), nullptr);
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Missing/Inner"), nullptr);
    EXPECT_EQ(FindManagedClass("Game.dll", "Game", "Inner"), nullptr) << "nested classes are not top-level";
    EXPECT_TRUE(log.entries.empty()) << "the Find forms are silent";
    // With no class to search, the method lookups return an empty method and stay silent too, so a
    // caller cannot tell a missing class from a missing method.
    EXPECT_FALSE(FindManagedMethod("Game.dll", "Game", "Outer/Missing", "Anything"));
    EXPECT_FALSE(FindAssemblyMethod("Game.dll", "Game", "Missing", "Anything"));
    EXPECT_TRUE(FindAssemblyMethod("Game.dll", "Game", "Echo", "Combine"));
    EXPECT_TRUE(log.entries.empty());
}

TEST(RequireForms, LogTheirMessageOnceForAMiss)
{
    ManagedManagerScope manager;
    manager.Load();
    struct Case
    {
        const char* expected;
        // Lambdas without captures convert to this plain function pointer, which lets lookups with
        // different return types share one table as found or not found.
        bool (*lookup)();
    };
    // For a method lookup on a missing class the expected text is the method message with the
    // class's path, and no separate type message comes first. The corlib forms have their own
    // wording, without an assembly name.
    const Case kCases[] = {
        {"Unable to find type [Game.dll]Game.Missing", [] { return RequireManagedClass("Game.dll", "Game", "Missing") != nullptr; }},
        {"Unable to find method Missing in [Game.dll]Game.Echo",
         [] { return (bool)RequireManagedMethod("Game.dll", "Game", "Echo", "Missing"); }},
        {"Unable to find method Combine in [Game.dll]Game.Missing",
         [] { return (bool)RequireManagedMethod("Game.dll", "Game", "Missing", "Combine"); }},
        {"Unable to find corlib type System.Missing", [] { return RequireCorlibClass("System", "Missing") != nullptr; }},
        {"Unable to find method Missing in corlib System.String", [] { return (bool)RequireCorlibMethod("System", "String", "Missing"); }},
        {"Unable to find method Length in corlib System.Missing", [] { return (bool)RequireCorlibMethod("System", "Missing", "Length"); }},
    };
    for (const Case& c : kCases)
    {
        // A new capture for each case, so the expected size of 1 belongs to that lookup alone.
        LogCapture log;
        EXPECT_FALSE(c.lookup());
        // Stops the test on a wrong count, because the next lines read entries[0], which an empty
        // log does not have.
        ASSERT_EQ(log.entries.size(), 1u) << c.expected;
        EXPECT_EQ(log.entries[0].message, c.expected);
        EXPECT_EQ(log.entries[0].logType, kLogTypeError);
    }

    LogCapture log;
    EXPECT_EQ(RequireManagedClass("Game.dll", "Game", "Echo"), ManagedClassOf<Game::Echo>());
    EXPECT_TRUE(RequireManagedMethod("Game.dll", "Game", "Echo", "Combine"));
    EXPECT_EQ(RequireCorlibClass("System", "String"), ManagedClassOf<System::String>());
    EXPECT_TRUE(RequireCorlibMethod("System.Collections", "IEnumerator", "MoveNext"));
    EXPECT_TRUE(log.entries.empty()) << "hits log nothing";
}

// The first namespace that holds the name wins, so reordering the list can change which class a
// short name gives. Spatial is the case that notices.
TEST(FindEngineClassByName, SearchesTheEngineNamespacesInOrder)
{
    ManagedManagerScope manager;
    manager.Load();
    EXPECT_EQ(FindEngineClassByName("Transform"), ManagedClassOf<MorvaEngine::Transform>());
    EXPECT_EQ(FindEngineClassByName("Playable"), ManagedClassOf<MorvaEngine::Experimental::Director::Playable>());
    EXPECT_EQ(FindEngineClassByName("Spatial"), ManagedClassOf<ScriptingTestEngine::Audio::Spatial>()) << "Audio before Video";
    EXPECT_EQ(FindEngineClassByName("SceneManager"), nullptr) << "not one of the namespaces searched";
    EXPECT_EQ(FindEngineClassByName("Echo"), nullptr) << "the engine assembly only";
}

// [SECTION] The method search
namespace
{
    struct MethodSearchCase
    {
        // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
        // underscores, as gtest requires.
        const char* label;
        const char* name;
        // -1 accepts any number of arguments; other values must equal the method's parameter
        // count.
        int32_t argumentCount;
        // Bits as the cases use them: 1 takes instance methods only, 2 static ones only, 4 only
        // methods without parameters, 8 leaves out the parent classes. 0 sets no limit.
        int flags;
        bool fromDerived;           // searched from EchoDerived, else from Echo
        const char* expectedClass;  // null: nothing found
        int32_t expectedParameters;
    };

    // gtest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
    // Failures then show the label and not the struct's raw bytes.
    void PrintTo(const MethodSearchCase& c, std::ostream* out) { *out << c.label; }

    class FindMethodByNameTest : public ::testing::TestWithParam<MethodSearchCase>
    {
    };
}

TEST_P(FindMethodByNameTest, FlagsAndArgumentCounts)
{
    const MethodSearchCase& c = GetParam();
    ScriptingClassPtr start = c.fromDerived ? ManagedClassOf<Game::EchoDerived>() : ManagedClassOf<Game::Echo>();
    const ScriptingMethod method = FindMethodByName(start, c.name, c.argumentCount, c.flags);
    if (c.expectedClass == nullptr)
    {
        EXPECT_FALSE(method);
        return;
    }
    // The accessors below need a method that was found, so a miss ends the test here.
    ASSERT_TRUE(method);
    EXPECT_STREQ(ScriptingMethodGetName(method), c.name);
    // This is the class that declares the method, not the one the search began at: "Combine"
    // searched from EchoDerived reports Echo.
    EXPECT_STREQ(ScriptingClassGetName(ScriptingMethodGetClass(method)), c.expectedClass);
    EXPECT_EQ(ScriptingMethodGetParameterCount(method), c.expectedParameters);
    EXPECT_EQ(method.second, 0u);
}

// Echo declares Overloaded twice, first without parameters and then with one. A count of -1
// therefore gives the version with 0, a count of 1 passes over it to the second, and 2 matches
// neither. The order of declaration in the test assembly is part of what these cases rely on.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindMethodByNameTest,
    ::testing::Values(MethodSearchCase{"AnyCountTakesTheFirstDeclared", "Overloaded", -1, 0, false, "Echo", 0},
                      MethodSearchCase{"CountOneTakesTheSecond", "Overloaded", 1, 0, false, "Echo", 1},
                      MethodSearchCase{"CountTwoFindsNone", "Overloaded", 2, 0, false, nullptr, 0},
                      MethodSearchCase{"InstanceOnlyFindsAnInstanceMethod", "Combine", -1, 1, false, "Echo", 2},
                      MethodSearchCase{"InstanceOnlySkipsAStatic", "StaticTwice", -1, 1, false, nullptr, 0},
                      MethodSearchCase{"StaticOnlyFindsAStatic", "StaticTwice", -1, 2, false, "Echo", 1},
                      MethodSearchCase{"StaticOnlySkipsAnInstanceMethod", "Combine", -1, 2, false, nullptr, 0},
                      MethodSearchCase{"NoParametersSkipsTheOverloadWithOne", "Overloaded", -1, 4, false, "Echo", 0},
                      MethodSearchCase{"NoParametersSkipsAMethodWithTwo", "Combine", -1, 4, false, nullptr, 0},
                      MethodSearchCase{"TheParentIsSearched", "Combine", -1, 0, true, "Echo", 2},
                      MethodSearchCase{"ThisClassOnlyDoesNotSearchTheParent", "Combine", -1, 8, true, nullptr, 0},
                      MethodSearchCase{"ThisClassOnlyFindsItsOwn", "OwnMethod", -1, 8, true, "EchoDerived", 0},
                      MethodSearchCase{"TheOpenGenericDefinitionIsSkipped", "Pick", -1, 0, false, "Echo", 0},
                      MethodSearchCase{"ANameMatchesExactly", "combine", -1, 0, false, nullptr, 0}),
    [](const ::testing::TestParamInfo<MethodSearchCase>& info) { return std::string(info.param.label); });

TEST(FindMethodByName, AnInstantiationIsTakenNotItsDefinition)
{
    const ScriptingMethod pick = FindMethodByName(ManagedClassOf<Game::Echo>(), "Pick", -1, 0);
    ASSERT_TRUE(pick);
    EXPECT_FALSE(ScriptingMethodIsGenericDefinition(pick));
    // A null start class is allowed and gives an empty method.
    EXPECT_FALSE(FindMethodInHierarchy(nullptr, "Pick", 0));
    // The walk from EchoDerived reaches Echo and returns the very same method, so both searches
    // skip the generic definition alike.
    EXPECT_EQ(FindMethodInHierarchy(ManagedClassOf<Game::EchoDerived>(), "Pick", 0), pick);
}

TEST(FindMethodBelowClass, StopsBeforeTheStopClass)
{
    // A null stop class means the walk covers the whole parent chain, so Combine is found on Echo.
    EXPECT_TRUE(FindMethodBelowClass("Combine", ManagedClassOf<Game::EchoDerived>(), nullptr));
    // The stop class itself is not searched. Combine is declared on Echo, so a walk from
    // EchoDerived that stops at Echo sees only EchoDerived's own methods.
    EXPECT_FALSE(FindMethodBelowClass("Combine", ManagedClassOf<Game::EchoDerived>(), ManagedClassOf<Game::Echo>()));
    EXPECT_TRUE(FindMethodBelowClass("OwnMethod", ManagedClassOf<Game::EchoDerived>(), ManagedClassOf<Game::Echo>()));
}

TEST(FirstNonGenericAncestor, SkipsGenericClassesUpToTheStopClass)
{
    // Box<int32_t> is a generic instance whose nearest plain ancestor is Echo, so the walk has one
    // class to skip; the next line makes sure of the generic part.
    ScriptingClassPtr box = ManagedClassOf<Game::Box<int32_t>>();
    ASSERT_TRUE(ScriptingClassIsGenericInstance(box));
    EXPECT_EQ(FirstNonGenericAncestor(ManagedClassOf<Game::Echo>(), nullptr), ManagedClassOf<Game::Echo>());
    EXPECT_EQ(FirstNonGenericAncestor(box, nullptr), ManagedClassOf<Game::Echo>());
    // Reaching the stop class ends the walk before the generic test, so a generic class can be
    // returned when it is itself the stop.
    EXPECT_EQ(FirstNonGenericAncestor(box, box), box);
    EXPECT_EQ(FirstNonGenericAncestor(nullptr, nullptr), nullptr);
}

}  // namespace managed_classes_tests
