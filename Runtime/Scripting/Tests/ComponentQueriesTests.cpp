// Component queries by managed type (engine type, script class, interface), by name, and
// the search of all objects of a managed type.
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ComponentQueries.h"
#include "Runtime/Scripting/ManagedObjectSearch.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace component_queries_tests
{

using namespace scripting_test;
using serializetest::LogCapture;

// An engine component whose managed class implements a game interface.
class ScriptingTestProbe : public Morva::Component
{
    // This is the native half of the probe. The managed half has the same class name but lives in
    // the ScriptingTestEngineProbe namespace below, so an unqualified ScriptingTestProbe in the
    // fixture means this one.
    MORVA_OBJECT_CLASS(ScriptingTestProbe, Morva::Component)
public:
    // The class row below repeats this number as a literal, so a change here has to be made there
    // as well.
    enum { kClassID = 900230 };
    ScriptingTestProbe(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

protected:
    // Protected, so a local variable of this type or a plain delete from a test does not compile.
    // The tests reach instances through AddComponent.
    ~ScriptingTestProbe() override {}
};
MORVA_ADD_CLASS_ROW(ScriptingTestProbe, "", 900230, 2, false);

namespace QueryTest
{
    using namespace quorax;

    // Serves purely as a search key. It declares no methods, so a query can match it through the
    // implementing class alone and nothing is ever called through it.
    class IProbe
    {
        QUORAX_INTERFACE(IProbe, "QueryTest", "IProbe")
    public:
        // With no interface methods to list, the table holds a single filler integer.
        struct Table
        {
            int32_t unused;
        };
        // A variable template: each implementing class C gets a constant of its own, here with the
        // filler set to zero.
        template<class C>
        static constexpr Table kTable = {0};
    };

    // Names IProbe after its base class, which makes it the script that implements the interface
    // directly.
    class ProbeScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ProbeScript, "QueryTest", "ProbeScript", MorvaEngine::ManagedBehaviour, IProbe)
    };
    // Does not name IProbe itself. It has the interface through ProbeScript, so it tests both
    // derived-class matching and inherited interfaces.
    class DerivedProbe : public ProbeScript
    {
        QUORAX_CLASS(DerivedProbe, "QueryTest", "DerivedProbe", ProbeScript)
    };
    // The counterexample: a script with neither IProbe nor ProbeScript among its bases. Tests add
    // it beside the others to show that a query leaves it out.
    class PlainScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PlainScript, "QueryTest", "PlainScript", MorvaEngine::ManagedBehaviour)
    };
}

namespace ScriptingTestEngineProbe
{
    // The managed half of the native probe. It derives from Component and not from
    // ManagedBehaviour, so it implements IProbe without being a script. The C++ namespace differs
    // from the registered "MorvaEngine" so that the two classes named ScriptingTestProbe do not
    // collide.
    class ScriptingTestProbe : public MorvaEngine::Component
    {
        QUORAX_CLASS(ScriptingTestProbe, "MorvaEngine", "ScriptingTestProbe", MorvaEngine::Component, QueryTest::IProbe)
    };
}

// The interface and the scripts are registered under the game assembly and the engine probe under
// the engine's, so an IProbe search has to match classes from both.
QUORAX_REGISTER_TYPE(QueryTest::IProbe, "Game.dll");
QUORAX_REGISTER_TYPE(QueryTest::ProbeScript, "Game.dll");
QUORAX_REGISTER_TYPE(QueryTest::DerivedProbe, "Game.dll");
QUORAX_REGISTER_TYPE(QueryTest::PlainScript, "Game.dll");
QUORAX_REGISTER_TYPE(ScriptingTestEngineProbe::ScriptingTestProbe, "MorvaEngine.dll");

namespace
{
    using QueryTest::DerivedProbe;
    using QueryTest::PlainScript;
    using QueryTest::ProbeScript;

    // Builds small hierarchies and wraps the two query forms: Query for a single component and All
    // for an array. Results are managed objects, so scripts are compared by GetInstance and engine
    // components by Wrapper.
    class ComponentQueries : public ScriptComponentTest
    {
    protected:
        // Every object starts with a Transform, which therefore comes before any component a test
        // adds. The object is created active, then parented, and deactivated last, so the active
        // argument sets its own state and not that of its parents.
        GameObject* Make(const char* name, GameObject* parent = nullptr, bool active = true)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
            // The instance ID is recorded and not the pointer, so the list holds no address that
            // could dangle if a test destroys the object itself.
            m_GameObjects.push_back(gameObject->GetInstanceID());
            if (parent != nullptr)
                gameObject->QueryTransform()->SetParent(parent->QueryTransform());
            if (!active)
                gameObject->SetActive(false);
            return gameObject;
        }
        // Returns the native behaviour, not the managed object, so callers take GetInstance() from
        // it when they compare with a query's result.
        template<class T>
        ManagedBehaviour* Add(GameObject& gameObject) { return AddScriptTo(gameObject, Script<T>()); }
        Morva::Component* AddProbe(GameObject& gameObject) { return AddComponent(gameObject, ::TypeOf<ScriptingTestProbe>()); }

        template<class T>
        static ScriptingObjectPtr TypeObject() { return ScriptingClassGetTypeObject(Script<T>()); }
        // Comparing by pointer works because a second request for the same native object gets the
        // existing wrapper back.
        static ScriptingObjectPtr Wrapper(Object* object) { return GetOrCreateManagedWrapper(object); }

        // For a single-component query the returned pointer is the component's managed object
        // itself, or null when nothing matches. GetComponentsImplementation returns an array for
        // the queries that All builds.
        ScriptingObjectPtr Query(GameObject& gameObject, ScriptingObjectPtr type, bool recursive, bool includeInactive,
                                 int32_t direction)
        {
            return GetComponentsImplementation(MakeSingleComponentQuery(gameObject, type, recursive, includeInactive, direction));
        }
        // Leaves the direction at the ComponentQuery default, so a test that searches parents
        // fills in its own query. Inactive objects are included unless the caller says otherwise.
        std::vector<ScriptingObjectPtr> All(GameObject& gameObject, ScriptingObjectPtr type, bool recursive = false,
                                            bool includeInactive = true, bool typed = true)
        {
            ComponentQuery query;
            query.gameObject = &gameObject;
            query.type = type;
            query.recursive = recursive;
            query.includeInactive = includeInactive;
            query.typedArray = typed;
            ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(GetComponentsImplementation(query));
            // The class is taken from the array object itself, so it can be checked even when the
            // array has no elements. No match must therefore give an array of length 0, not null.
            m_LastElementClass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array));
            std::vector<ScriptingObjectPtr> out;
            for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
                out.push_back(ScriptingArrayGetElement(array, i));
            return out;
        }

        // Class of the array that the latest call of All received. Each call overwrites it, so it
        // has to be checked before the next one.
        ScriptingClassPtr m_LastElementClass = nullptr;
    };

    // The kind decides how a search is done. A class with a native type of its own is searched by
    // that type, which is also handed back through the second argument; script classes and
    // interfaces have to be matched by managed class.
    TEST_F(ComponentQueries, QueryKindsFollowTheSearchedClass)
    {
        const TypeRecord* type = nullptr;
        EXPECT_EQ(GetComponentQueryKind(Script<MorvaEngine::Transform>(), type), kComponentQueryEngineType);
        EXPECT_EQ(type, ::TypeOf<Transform>());
        // ManagedBehaviour counts as an engine type although scripts derive from it, because it
        // has a native type. Classes derived from it in game code, such as ProbeScript, do not.
        EXPECT_EQ(GetComponentQueryKind(Script<MorvaEngine::ManagedBehaviour>(), type), kComponentQueryEngineType);
        EXPECT_EQ(type, ::TypeOf<ManagedBehaviour>());
        EXPECT_EQ(GetComponentQueryKind(Script<ProbeScript>(), type), kComponentQueryScriptClass);
        EXPECT_EQ(GetComponentQueryKind(Script<QueryTest::IProbe>(), type), kComponentQueryInterface);
    }

    TEST_F(ComponentQueries, ANullTypeRaisesAnArgumentException)
    {
        // Both forms are tried, the single query and the array query, since each must reject a
        // null type before it searches.
        GameObject* gameObject = Make("Host");
        EXPECT_EQ(quorax_test::RaisedMessage<System::ArgumentException>(
                      [&] { Query(*gameObject, nullptr, false, true, kComponentQueryChildren); }),
                  "Type cannot be null.");
        EXPECT_EQ(quorax_test::RaisedMessage<System::ArgumentException>([&] { All(*gameObject, nullptr); }), "Type cannot be null.");
    }

    TEST_F(ComponentQueries, AnInactiveGameObjectFindsItsOwnComponentsButNotInParent)
    {
        GameObject* gameObject = Make("Host", nullptr, false);
        ManagedBehaviour* script = Add<ProbeScript>(*gameObject);
        EXPECT_EQ(Query(*gameObject, TypeObject<ProbeScript>(), false, true, kComponentQueryChildren), script->GetInstance());
        // The upward search applies the active test to the starting object too. Host is inactive,
        // so its own script is passed over until the next line asks for inactive objects as well.
        EXPECT_EQ(Query(*gameObject, TypeObject<ProbeScript>(), true, false, kComponentQueryParents), nullptr);
        EXPECT_EQ(Query(*gameObject, TypeObject<ProbeScript>(), true, true, kComponentQueryParents), script->GetInstance());
    }

    // The downward search treats its start differently from its descendants: an inactive start is
    // still searched, while an inactive child ends the search of that branch.
    TEST_F(ComponentQueries, InChildrenSkipsAnInactiveChildAndItsSubtreeButSearchesAnInactiveStart)
    {
        GameObject* root = Make("Root", nullptr, false);
        GameObject* off = Make("Off", root, false);
        // Below is active in its own right and is hidden only by the inactive objects above it, so
        // finding or missing its script depends on whether the search enters Off.
        GameObject* below = Make("Below", off);
        Add<PlainScript>(*below);
        EXPECT_EQ(Query(*root, TypeObject<PlainScript>(), true, false, kComponentQueryChildren), nullptr);
        EXPECT_NE(Query(*root, TypeObject<PlainScript>(), true, true, kComponentQueryChildren), nullptr);
        // Without this step the null above could also mean that the inactive root was never
        // searched. Now that the root has a script of its own, the same query finds it.
        ManagedBehaviour* own = Add<PlainScript>(*root);
        EXPECT_EQ(Query(*root, TypeObject<PlainScript>(), true, false, kComponentQueryChildren), own->GetInstance());
    }

    // Leaf has no script, so the first search climbs past Middle to Root. Once Middle has one too,
    // the same search stops there, although Root's was added earlier.
    TEST_F(ComponentQueries, InParentGoesNearestFirst)
    {
        GameObject* root = Make("Root");
        GameObject* middle = Make("Middle", root);
        GameObject* leaf = Make("Leaf", middle);
        ManagedBehaviour* top = Add<PlainScript>(*root);
        EXPECT_EQ(Query(*leaf, TypeObject<PlainScript>(), true, false, kComponentQueryParents), top->GetInstance());
        ManagedBehaviour* near = Add<PlainScript>(*middle);
        EXPECT_EQ(Query(*leaf, TypeObject<PlainScript>(), true, false, kComponentQueryParents), near->GetInstance());
    }

    // The order of adding decides, not how closely the class matches: DerivedProbe was added first
    // and so precedes the exact ProbeScript. PlainScript is left out.
    TEST_F(ComponentQueries, ScriptClassesMatchDerivedScriptsInComponentOrder)
    {
        GameObject* gameObject = Make("Host");
        Add<PlainScript>(*gameObject);
        ManagedBehaviour* derived = Add<DerivedProbe>(*gameObject);
        ManagedBehaviour* probe = Add<ProbeScript>(*gameObject);
        EXPECT_EQ(All(*gameObject, TypeObject<ProbeScript>()),
                  (std::vector<ScriptingObjectPtr>{derived->GetInstance(), probe->GetInstance()}));
        EXPECT_EQ(m_LastElementClass, ScriptingArrayClassOf(Script<ProbeScript>(), 1));
        // Here just the array's class matters, so the result is dropped. With typedArray false the
        // array is one of Component, whatever type was searched for.
        All(*gameObject, TypeObject<ProbeScript>(), false, true, false);
        EXPECT_EQ(m_LastElementClass, ScriptingArrayClassOf(Script<MorvaEngine::Component>(), 1));
    }

    // An interface belongs to no single native type, so scripts and engine components have to be
    // considered together. The engine probe is added between two scripts to show that the result
    // keeps component order instead of grouping by kind.
    TEST_F(ComponentQueries, AnInterfaceFindsScriptsAndEngineComponentsImplementingIt)
    {
        GameObject* gameObject = Make("Host");
        Add<PlainScript>(*gameObject);
        ManagedBehaviour* probe = Add<ProbeScript>(*gameObject);
        Morva::Component* engineProbe = AddProbe(*gameObject);
        // Wrapper is called on this pointer below, so the test stops here if the component could
        // not be added.
        ASSERT_NE(engineProbe, nullptr);
        ManagedBehaviour* derived = Add<DerivedProbe>(*gameObject);
        EXPECT_EQ(All(*gameObject, TypeObject<QueryTest::IProbe>()),
                  (std::vector<ScriptingObjectPtr>{probe->GetInstance(), Wrapper(engineProbe), derived->GetInstance()}));
    }

    TEST_F(ComponentQueries, ManagedBehaviourItselfFindsEveryScript)
    {
        GameObject* gameObject = Make("Host");
        ManagedBehaviour* a = Add<PlainScript>(*gameObject);
        // Neither this engine component nor the Transform is a script, so both must be missing
        // from the result.
        AddProbe(*gameObject);
        ManagedBehaviour* b = Add<ProbeScript>(*gameObject);
        EXPECT_EQ(All(*gameObject, TypeObject<MorvaEngine::ManagedBehaviour>()),
                  (std::vector<ScriptingObjectPtr>{a->GetInstance(), b->GetInstance()}));
    }

    // Expected order is Root, A, A1, B. A breadth-first walk would give Root, A, B, A1, so A1 is
    // what tells the two apart.
    TEST_F(ComponentQueries, RecursiveCollectionIsDepthFirstParentBeforeChildren)
    {
        GameObject* root = Make("Root");
        GameObject* a = Make("A", root);
        GameObject* a1 = Make("A1", a);
        GameObject* b = Make("B", root);
        std::vector<ScriptingObjectPtr> expected;
        for (GameObject* g : {root, a, a1, b})
            expected.push_back(Add<PlainScript>(*g)->GetInstance());
        EXPECT_EQ(All(*root, TypeObject<PlainScript>(), true), expected);
        // Upwards from A1 the path is A1, A, Root, which are entries 2, 1 and 0 of the list above.
        // B is a sibling of A and not on that path.
        std::vector<ScriptingObjectPtr> upwards = {expected[2], expected[1], expected[0]};
        ComponentQuery query;
        query.gameObject = a1;
        query.type = TypeObject<PlainScript>();
        query.recursive = true;
        query.direction = kComponentQueryParents;
        query.typedArray = true;
        ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(GetComponentsImplementation(query));
        // An assertion and not an expectation, because the loop below reads three elements without
        // a further check.
        ASSERT_EQ(ScriptingArrayLength(array), 3);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(ScriptingArrayGetElement(array, i), upwards[i]);
    }

    // With a result list the components are written into the list's own array and the call returns
    // null. These checks read the list's fields by byte offset: the array at 16 and the version at
    // 28. A change to the layout of List has to be followed here.
    TEST_F(ComponentQueries, AListWithRoomKeepsItsArrayAndGetsTheCount)
    {
        GameObject* gameObject = Make("Host");
        ManagedBehaviour* a = Add<PlainScript>(*gameObject);
        ManagedBehaviour* b = Add<PlainScript>(*gameObject);
        auto list = quorax::New<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>(8);
        char* raw = reinterpret_cast<char*>(list.Get());
        ScriptingArrayPtr before = *reinterpret_cast<ScriptingArrayPtr*>(raw + 16);
        const int32_t version = *reinterpret_cast<int32_t*>(raw + 28);

        ComponentQuery query;
        query.gameObject = gameObject;
        query.type = TypeObject<PlainScript>();
        query.resultList = reinterpret_cast<ScriptingObjectPtr>(list.Get());
        query.includeInactive = true;
        EXPECT_EQ(GetComponentsImplementation(query), nullptr);
        // Room for 8 is enough for 2 results, so the array must be the very same object and not a
        // copy with equal contents.
        EXPECT_EQ(*reinterpret_cast<ScriptingArrayPtr*>(raw + 16), before);
        EXPECT_EQ(list->get_Count(), 2);
        // The version rises by one for the whole fill, not once for each component. Enumerators of
        // a list use it to notice that the list has changed.
        EXPECT_EQ(*reinterpret_cast<int32_t*>(raw + 28), version + 1);
        EXPECT_EQ(ScriptingArrayGetElement(before, 0), a->GetInstance());
        EXPECT_EQ(ScriptingArrayGetElement(before, 1), b->GetInstance());

        // Too short: a new array of exactly the count.
        auto small = quorax::New<System::Collections::Generic::List<quorax::Ref<MorvaEngine::Component>>>(1);
        // Only the target list changes. The rest of the query is reused, so the same two
        // components are found again.
        query.resultList = reinterpret_cast<ScriptingObjectPtr>(small.Get());
        GetComponentsImplementation(query);
        // Read after the call, since the call replaces the array that the list had before.
        ScriptingArrayPtr grown = *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(small.Get()) + 16);
        EXPECT_EQ(ScriptingArrayLength(grown), 2);
        EXPECT_EQ(small->get_Count(), 2);
    }

    // A behaviour without a script class has no managed object. A search by native type still
    // counts the component, giving one null element; a search by script class has no managed class
    // to match and gives an empty array.
    TEST_F(ComponentQueries, AScriptWithoutManagedObjectGivesANullElementByEngineTypeOnly)
    {
        GameObject* gameObject = Make("Host");
        Morva::Component* bare = AddComponent(*gameObject, ::TypeOf<ManagedBehaviour>());
        ASSERT_NE(bare, nullptr);
        ASSERT_EQ(static_cast<ManagedBehaviour*>(bare)->GetInstance(), nullptr);
        EXPECT_EQ(All(*gameObject, TypeObject<MorvaEngine::ManagedBehaviour>()), (std::vector<ScriptingObjectPtr>{nullptr}));
        EXPECT_TRUE(All(*gameObject, TypeObject<PlainScript>()).empty());
    }

    TEST_F(ComponentQueries, TheFastPathFindsEngineTypesAndFallsBackForScripts)
    {
        GameObject* gameObject = Make("Host");
        ManagedBehaviour* script = Add<ProbeScript>(*gameObject);
        EXPECT_EQ(QueryComponentByManagedType(*gameObject, TypeObject<MorvaEngine::Transform>()), Wrapper(gameObject->QueryTransform()));
        // Component is the base of every component, so the first one on the object answers, and
        // that is the Transform that Make put there.
        EXPECT_EQ(QueryComponentByManagedType(*gameObject, TypeObject<MorvaEngine::Component>()), Wrapper(gameObject->QueryTransform()));
        EXPECT_EQ(QueryComponentByManagedType(*gameObject, TypeObject<ProbeScript>()), script->GetInstance());
        // An engine type that the object does not have gives null and raises nothing.
        EXPECT_EQ(QueryComponentByManagedType(*gameObject, TypeObject<MorvaEngine::Camera>()), nullptr);
    }

    // Engine classes are found by their bare name, while a script in a namespace needs its full
    // name. Every miss gives null.
    TEST_F(ComponentQueries, ByNameFindsEngineClassesScriptClassesAndFullNames)
    {
        GameObject* gameObject = Make("Host");
        ManagedBehaviour* plain = Add<PlainScript>(*gameObject);
        ManagedBehaviour* probe = Add<ProbeScript>(*gameObject);
        EXPECT_EQ(GetComponentByName(*gameObject, "Transform"), Wrapper(gameObject->QueryTransform()));
        EXPECT_EQ(GetComponentByName(*gameObject, "Camera"), nullptr);
        EXPECT_EQ(GetComponentByName(*gameObject, "QueryTest.ProbeScript"), probe->GetInstance());
        EXPECT_EQ(GetComponentByName(*gameObject, "QueryTest.PlainScript"), plain->GetInstance());
        // A namespaced class is not found by its bare name.
        EXPECT_EQ(GetComponentByName(*gameObject, "PlainScript"), nullptr);
        // A second script of the same class comes later in component order, so the answer must
        // stay with the first.
        Add<PlainScript>(*gameObject);
        EXPECT_EQ(GetComponentByName(*gameObject, "QueryTest.PlainScript"), plain->GetInstance()) << "the first of the class";
        EXPECT_EQ(GetComponentByName(*gameObject, ""), nullptr);
        EXPECT_EQ(GetComponentByName(*gameObject, "Nope"), nullptr);
    }

    // [SECTION] Objects of a type
    TEST_F(ComponentQueries, FindingObjectsInScenesOmitsInactiveOnesAndAssets)
    {
        GameObject* active = Make("Active");
        GameObject* inactive = Make("Inactive", nullptr, false);
        Morva::Component* shown = AddProbe(*active);
        AddProbe(*inactive);
        Morva::Component* asset = AddProbe(*Make("Asset"));
        // Being persistent is what makes this object count as an asset in the search. It is
        // otherwise built exactly like the active scene object.
        asset->SetIsPersistent(true);

        ScriptingArrayPtr found = FindAllObjectsOfType(TypeObject<ScriptingTestEngineProbe::ScriptingTestProbe>(), kFindSceneObjects);
        ASSERT_EQ(ScriptingArrayLength(found), 1);
        EXPECT_EQ(ScriptingArrayGetElement(found, 0), Wrapper(shown));
        EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(found)),
                  ScriptingArrayClassOf(Script<ScriptingTestEngineProbe::ScriptingTestProbe>(), 1));
        // The wider mode counts all three: the shown probe, the one on the inactive object and the
        // asset.
        EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(TypeObject<ScriptingTestEngineProbe::ScriptingTestProbe>(),
                                                            kFindAssetsAndSceneObjects)),
                  3);
        // The mark is taken off again, so the object leaves the test as the scene object it began
        // as.
        asset->SetIsPersistent(false);
    }

    // Scripts of different classes share the native type ManagedBehaviour, so the search has to
    // filter by managed class as well. The count covers all live objects, not just Host, so a
    // ProbeScript left over from elsewhere would change it.
    TEST_F(ComponentQueries, FindingScriptsKeepsOnlyTheRequestedClass)
    {
        GameObject* gameObject = Make("Host");
        Add<PlainScript>(*gameObject);
        ManagedBehaviour* probe = Add<ProbeScript>(*gameObject);
        ScriptingArrayPtr found = FindAllObjectsOfType(TypeObject<ProbeScript>(), kFindSceneObjects);
        ASSERT_EQ(ScriptingArrayLength(found), 1);
        EXPECT_EQ(ScriptingArrayGetElement(found, 0), probe->GetInstance());
    }

    // Scene mode is not limited to components on game objects: a scriptable object and a plain
    // native object made at run time are found too.
    TEST_F(ComponentQueries, FindingObjectsInScenesKeepsScriptObjectsAndRunTimeObjects)
    {
        ScriptingObjectPtr data = CreateScriptableObjectFromClass(TypeObject<ScriptTest::Data>(), true);
        ASSERT_NE(data, nullptr);
        Object* widget = Object::CreateInstanceOfType(::TypeOf<ScriptingTestWidget>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        ScriptingArrayPtr scripts = FindAllObjectsOfType(TypeObject<ScriptTest::Data>(), kFindSceneObjects);
        ASSERT_EQ(ScriptingArrayLength(scripts), 1);
        EXPECT_EQ(ScriptingArrayGetElement(scripts, 0), data);
        ScriptingObjectPtr widgetType = ScriptingClassGetTypeObject(Script<ScriptingTestEngine::ScriptingTestWidget>());
        EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(widgetType, kFindSceneObjects)), 1);

        // Hidden with flag 4: found only when anything is asked for.
        widget->SetHideFlags(4);
        EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(widgetType, kFindSceneObjects)), 0);
        EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(widgetType, kFindAssetsAndSceneObjects)), 0);
        EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(widgetType, kFindAnything)), 1);
        // Neither object belongs to a game object made by Make, so the test destroys both itself.
        // The scriptable object is reached through the native pointer kept in its managed object.
        DestroyObjectImmediate(widget);
        DestroyObjectImmediate(static_cast<Object*>(GetCachedNativePointer(data)));
    }

    // Unlike the component queries, this search raises nothing for a bad type: it logs and returns
    // a null array. That covers both a null type and a class that does not derive from Object.
    TEST_F(ComponentQueries, FindingObjectsReportsBadTypes)
    {
        LogCapture log;
        EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindSceneObjects), nullptr);
        EXPECT_EQ(log.Count("FindAllObjectsOfType: Invalid Type"), 1);
        EXPECT_EQ(FindAllObjectsOfType(ScriptingClassGetTypeObject(Script<Game::Echo>()), kFindSceneObjects), nullptr);
        EXPECT_EQ(log.Count("FindAllObjectsOfType: The type has to be derived from MorvaEngine.Object. Type is Echo."), 1);
    }
}

}  // namespace component_queries_tests
