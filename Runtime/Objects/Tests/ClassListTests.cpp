// The engine's class list as the player registers it, in an executable without test classes
// or test messages: the object model's set-up step, RegisterBuiltinClasses, then the
// runtime type indices. Also the module list.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace
{
    // Checks the registered class list as a whole: the rows against their records, the shape of
    // the inheritance tree, the runtime type indices derived from it, and the lookups built on
    // both. The set-up happens once in main, which creates the registry, registers the built-in
    // classes and numbers them; the ClassList tests then read that shared registry and depend on
    // this order. Many of them fetch records through the name lookup helper, which reports an
    // unknown name as a failure and still returns a usable record. The ModuleList tests instead
    // count hooks in callback objects of their own.
    const TypeRecord& Type(const char* name)
    {
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // the caller carries on with an empty record. That record is static so that the returned
        // reference stays valid.
        EXPECT_NE(nullptr, type) << name;
        static TypeRecord missing;
        return type != nullptr ? *type : missing;
    }
}

TEST(ClassList, EveryRowIsRegisteredUnderItsClassID)
{
    const TypeRegistry& registry = GetTypeRegistry();
    // 206 is the 194 types of the Object tree, Object included, plus the 12 plain types.
    EXPECT_EQ(206, GetClassListRowCount());
    EXPECT_EQ(206, registry.GetRegisteredTypeCount());

    int byClassID = 0;
    for (int i = 0; i < GetClassListRowCount(); ++i)
    {
        const ClassListRow& row = GetClassListRow(i);
        const TypeRecord* record = registry.FindTypeByClassID(row.classID);
        // Compares addresses, so the registry must hold the row's own record. The ASSERT also
        // protects the reads through record below.
        ASSERT_EQ(row.record, record) << row.name;
        EXPECT_EQ(record, registry.FindTypeByName(row.name)) << row.name;
        EXPECT_STREQ(row.name, record->className);
        EXPECT_STREQ(row.nameSpace, record->classNamespace);
        EXPECT_EQ(row.classID, record->classID);
        EXPECT_EQ(row.isAbstract, record->isAbstract != 0) << row.name;
        // Holds in one direction only: a concrete class may lack a factory too, as long as nobody
        // attached it.
        if (row.isAbstract)
        {
            EXPECT_EQ(nullptr, record->factory) << row.name;
        }
        // -1 marks a row without a base. Zero could not serve for this, because one row really has
        // class ID 0, as the count of 205 out of 206 below shows.
        const TypeRecord* base = row.baseClassID == -1 ? nullptr : registry.FindTypeByClassID(row.baseClassID);
        EXPECT_EQ(base, record->base) << row.name;
        if (row.classID != 0)
            ++byClassID;
    }
    EXPECT_EQ(205, byClassID);
}

TEST(ClassList, NotableRecords)
{
    const TypeRegistry& registry = GetTypeRegistry();
    // Class IDs are sparse, so an ID this large can occur among 206 types. Runtime type indices,
    // in contrast, run from 0 to 205 without gaps.
    const TypeRecord* lowerRes = registry.FindTypeByClassID(1480428607);
    ASSERT_NE(nullptr, lowerRes);
    EXPECT_STREQ("LowerResBlitTexture", lowerRes->className);
    EXPECT_EQ(&Type("Texture"), lowerRes->base);

    struct Namespaced { const char* name; const char* nameSpace; };
    const Namespaced namespaced[] = {
        {"RectTransform", "UI"}, {"Canvas", "UI"}, {"CanvasGroup", "UI"}, {"CanvasRenderer", "UI"},
        {"Component", "Morva"}, {"Cloth", "Morva"}, {"Joint", "Morva"}, {"HingeJoint", "Morva"},
        {"FixedJoint", "Morva"}, {"SpringJoint", "Morva"}, {"CharacterJoint", "Morva"}, {"ConfigurableJoint", "Morva"},
        {"Font", "TextRendering"}, {"GUIText", "TextRenderingPrivate"}, {"TextMesh", "TextRenderingPrivate"},
        {"Transform", ""}, {"GameObject", ""},
    };
    for (const Namespaced& n : namespaced)
        EXPECT_STREQ(n.nameSpace, Type(n.name).classNamespace) << n.name;

    int namespacedCount = 0;
    for (int i = 0; i < GetClassListRowCount(); ++i)
        if (GetClassListRow(i).nameSpace[0] != 0)
            ++namespacedCount;
    // The list above names 4 classes in UI, 8 in Morva and 3 in the two text namespaces, 15 in
    // all. The same total over all rows proves that no other class has a namespace.
    EXPECT_EQ(15, namespacedCount);
}

TEST(ClassList, PlainTypesAreBareRecords)
{
    // The order matters: entry i must be the type with class ID kClassIDInt + i, from "int" at 0
    // to "void" at 11.
    const char* const names[] = {"int", "bool", "float", "ManagedObject", "Collision", "Vector3f", "RootMotionData",
                                 "Collision2D", "AudioMixerLiveUpdateFloat", "AudioMixerLiveUpdateBool", "Polygon2D", "void"};
    const TypeRegistry& registry = GetTypeRegistry();
    for (int i = 0; i < 12; ++i)
    {
        const TypeRecord* type = registry.FindTypeByClassID(kClassIDInt + i);
        ASSERT_NE(nullptr, type);
        EXPECT_STREQ(names[i], type->className);
        EXPECT_EQ(nullptr, type->base);
        EXPECT_EQ(nullptr, type->factory);
        EXPECT_EQ(0, type->size);
        EXPECT_EQ(0, type->isAbstract);
        EXPECT_EQ(0, type->isSealed);
        // The count includes the type itself, so a type from which nothing derives has 1, not 0.
        EXPECT_EQ(1, type->descendantCount);
    }
    // Ties the compile-time access through TypeOf to the records found by class ID, at both ends
    // of the range.
    EXPECT_EQ(::TypeOf<int>(), registry.FindTypeByClassID(kClassIDInt));
    EXPECT_EQ(::TypeOf<void>(), registry.FindTypeByClassID(kClassIDVoid));
}

TEST(ClassList, SealedExactlyWhenNothingDerives)
{
    const RuntimeTypeTable& table = GetTypeRegistry().GetRuntimeTypeTable();
    for (int i = 0; i < table.count; ++i)
    {
        const TypeRecord* type = table.types[i];
        // The plain types would break the rule: they have a descendant count of 1 but are not
        // marked sealed.
        if (type->classID >= kClassIDInt && type->classID <= kClassIDVoid)
            continue;
        // Comparing two booleans checks both directions: a leaf must be sealed, and a type with
        // descendants must not be.
        EXPECT_EQ(type->descendantCount == 1, type->isSealed != 0) << type->className;
    }
}

// The classes built so far attach their sizes; being abstract, they get no factory.
TEST(ClassList, AttachedRowsTakeTheClassesSizes)
{
    struct Attached { const TypeRecord* type; int32_t size; };
    // The expected sizes come from sizeof, so they follow the class layout of the build and need
    // no change when a class grows.
    const Attached attached[] = {{::TypeOf<Object>(), (int32_t)sizeof(Object)},
                                 {::TypeOf<EditorExtension>(), (int32_t)sizeof(EditorExtension)},
                                 {::TypeOf<NamedObject>(), (int32_t)sizeof(NamedObject)}};
    for (const Attached& a : attached)
    {
        EXPECT_EQ(a.size, a.type->size) << a.type->className;
        EXPECT_EQ(nullptr, a.type->factory) << a.type->className;
        EXPECT_EQ(1, a.type->isAbstract) << a.type->className;
    }
}

// Rows nobody attached behave as stripped classes.
TEST(ClassList, UnattachedRowsHaveNoFactory)
{
    // A class that gets attached has to leave this list, because sizeof is never 0 and the size
    // check would then fail.
    for (const char* name : {"Camera", "Mesh", "AudioManager", "AudioSource", "LowerResBlitTexture"})
    {
        EXPECT_EQ(nullptr, Type(name).factory) << name;
        EXPECT_EQ(0, Type(name).size) << name;
    }
}

// A type at index i with count n owns the indices i to i + n - 1. EditorExtension at 1 with 162
// owns 1 to 162, so GameManager starts at 163 and its 31 types end at 193, the last index of the
// Object tree.
struct IndexCase
{
    const char* name;
    int32_t index;
    int32_t descendantCount;
};

// Needs no set-up of its own, since main has numbered the types before any test runs.
class ClassListIndices : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ClassListIndices, IndexAndDescendantCount)
{
    const TypeRecord& type = Type(GetParam().name);
    EXPECT_EQ(GetParam().index, type.runtimeTypeIndex);
    EXPECT_EQ(GetParam().descendantCount, type.descendantCount);
    EXPECT_EQ(&type, GetTypeRegistry().GetTypeByRuntimeTypeIndex(type.runtimeTypeIndex));
}

// The lambda names each case after its class, so the class names must be unique here and valid as
// test names.
INSTANTIATE_TEST_SUITE_P(ClassList, ClassListIndices,
                         ::testing::Values(IndexCase{"Object", 0, 194}, IndexCase{"EditorExtension", 1, 162},
                                           IndexCase{"Component", 2, 109}, IndexCase{"Transform", 107, 2},
                                           IndexCase{"RectTransform", 108, 1}, IndexCase{"GameObject", 111, 1},
                                           IndexCase{"NamedObject", 112, 51}, IndexCase{"GameManager", 163, 31}),
                         [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

TEST(ClassList, PlainTypesFollowTheObjectTree)
{
    const TypeRegistry& registry = GetTypeRegistry();
    ASSERT_EQ(206, registry.GetRuntimeTypeCount());
    const TypeRecord& object = Type("Object");
    for (int i = 0; i < registry.GetRuntimeTypeCount(); ++i)
    {
        const TypeRecord* type = registry.GetTypeByRuntimeTypeIndex(i);
        ASSERT_NE(nullptr, type);
        EXPECT_EQ(i, type->runtimeTypeIndex);
        const bool plain = type->classID >= kClassIDInt && type->classID <= kClassIDVoid;
        // Object's tree fills 0 to 193, so the 12 plain types get 194 to 205.
        EXPECT_EQ(plain, i >= 194) << type->className;
        // Object itself passes as well, because IsDerivedFrom is true for the type itself.
        EXPECT_EQ(!plain, type->IsDerivedFrom(object)) << type->className;
    }
    // 206 is the first index past the end. Both it and a negative index must give null.
    EXPECT_EQ(nullptr, registry.GetTypeByRuntimeTypeIndex(206));
    EXPECT_EQ(nullptr, registry.GetTypeByRuntimeTypeIndex(-1));
}

// The numbering is a pre-order walk with siblings in byte order of their names: a type's
// range holds exactly the types whose base chain reaches it.
TEST(ClassList, RangesMatchTheBaseChains)
{
    const RuntimeTypeTable& table = GetTypeRegistry().GetRuntimeTypeTable();
    std::map<const TypeRecord*, std::vector<const TypeRecord*>> children;
    for (int i = 0; i < table.count; ++i)
    {
        const TypeRecord* type = table.types[i];
        for (int j = 0; j < table.count; ++j)
        {
            const TypeRecord* base = table.types[j];
            bool inChain = false;
            // The walk starts at the type itself, so the expected answer for a type against itself
            // is true. This slow walk is the reference for IsDerivedFrom, and it runs for every
            // pair of types.
            for (const TypeRecord* t = type; t != nullptr; t = t->base)
                inChain |= (t == base);
            ASSERT_EQ(inChain, type->IsDerivedFrom(base)) << type->className << " / " << base->className;
        }
        if (type->base != nullptr)
            children[type->base].push_back(type);
    }
    for (const auto& [base, list] : children)
    {
        // In a pre-order walk the first child directly follows its base: Object is 0,
        // EditorExtension 1, Component 2.
        EXPECT_EQ(base->runtimeTypeIndex + 1, list.front()->runtimeTypeIndex) << base->className;
        for (size_t k = 1; k < list.size(); ++k)
        {
            EXPECT_LT(strcmp(list[k - 1]->className, list[k]->className), 0) << base->className;
            // The next sibling starts where the subtree of the previous one ends. Component at 2
            // with 109 types is followed by GameObject at 111, and that one, with 1 type, by
            // NamedObject at 112.
            EXPECT_EQ(list[k - 1]->runtimeTypeIndex + list[k - 1]->descendantCount, list[k]->runtimeTypeIndex);
        }
    }
}

TEST(ClassList, LookupByNameIgnoringCase)
{
    const TypeRegistry& registry = GetTypeRegistry();
    EXPECT_EQ(&Type("TagManager"), registry.FindTypeByName("tagmanager", true));
    EXPECT_EQ(&Type("TagManager"), registry.FindTypeByName("TAGMANAGER", true));
    // Without the second argument the case has to match. Ignoring case still compares the whole
    // name, so the plural below finds nothing.
    EXPECT_EQ(nullptr, registry.FindTypeByName("tagmanager"));
    EXPECT_EQ(nullptr, registry.FindTypeByName("TagManagers", true));
    EXPECT_EQ(nullptr, registry.FindTypeByName("[UNREGISTERED]", true));
}

TEST(ClassList, DerivedTypesOfAnAbstractBase)
{
    const TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord& renderer = Type("Renderer");
    ASSERT_TRUE(renderer.isAbstract);

    dynamic_array<const TypeRecord*> all(kMemTempAlloc);
    // With false, abstract types are kept and the base itself comes first: Renderer plus its 8
    // derived classes makes 9.
    registry.FindAllDerivedTypes(renderer, all, false);
    ASSERT_EQ(9u, all.size());
    EXPECT_EQ(&renderer, all[0]);

    dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
    concrete.push_back(&Type("Camera"));  // earlier content stays in front
    registry.FindAllDerivedTypes(renderer, concrete, true);
    // Again 9, but made up differently: the Camera put in beforehand plus the 8 concrete
    // renderers, with the abstract Renderer left out.
    ASSERT_EQ(9u, concrete.size());
    EXPECT_EQ(&Type("Camera"), concrete[0]);
    const char* expected[] = {"BillboardRenderer", "LineRenderer", "MeshRenderer", "ParticleRenderer",
                              "ParticleSystemRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TrailRenderer"};
    // The offset of 1 skips the Camera. The renderers come in the byte order of their names.
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(expected[i], concrete[i + 1]->className);

    // The 193 classes, 22 of them abstract.
    dynamic_array<const TypeRecord*> objects(kMemTempAlloc);
    registry.FindAllDerivedTypes(Type("Object"), objects, true);
    // Object is abstract as well and drops out with the 22 others: 194 - 23 = 171.
    EXPECT_EQ(171u, objects.size());
}

TEST(ModuleList, RegistersEveryModulesLoadHookOnce)
{
    // A local object starts without hooks, so the counts come from the calls in this test alone.
    GlobalCallbacks callbacks;
    RegisterStaticallyLinkedModules(callbacks);
    EXPECT_EQ(27u, callbacks.loadModules.GetNumRegistered());
    // No module with hooks of its own is built yet; a hook that is none is not registered.
    EXPECT_EQ(0u, callbacks.initializeModules.GetNumRegistered());
    EXPECT_EQ(0u, callbacks.cleanupModules.GetNumRegistered());
    // Nothing is checked afterwards; the load hooks just have to run through.
    callbacks.loadModules.Invoke();

    RegisterStaticallyLinkedModules(callbacks);
    // Registering again must not add the hooks a second time, which would give 54.
    EXPECT_EQ(27u, callbacks.loadModules.GetNumRegistered());
}

TEST(ModuleList, TheCoresModuleRegistrationRunsIt)
{
    GlobalCallbacks callbacks;
    // Goes through the core's entry point instead of calling the module list directly; the same 27
    // hooks show that it gets there, and the second call that repeating it adds none.
    InitializeModules(callbacks);
    EXPECT_EQ(27u, callbacks.loadModules.GetNumRegistered());
    InitializeModules(callbacks);
    EXPECT_EQ(27u, callbacks.loadModules.GetNumRegistered());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Runs after InitGoogleTest, which takes the test flags it knows out of argc and argv, so
    // those do not reach the engine's command line.
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    // The object model's set-up step creates the registry and registers Object.
    ExecuteInitializations();
    RegisterBuiltinClasses();
    // Has to follow the last registration: an index depends on the names and subtree sizes of the
    // types before it, so a class added later would have no place in the numbering.
    GetTypeRegistry().AssignRuntimeTypeIndices();
    return RUN_ALL_TESTS();
}
