// The built-in resource table: its rows, lookups by exact (name, class), loading through
// the persistent manager, the early "Soft.psd" rule and the destruction of loaded objects.
// Stand-in objects take the instance IDs the persistent manager gives for (path, local ID).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace builtin_resource_tests
{

using managertest::ScopedObject;
using serializetest::LogCapture;

namespace
{
// Types are found by registered name, so the rows can give classes as text and need no header for
// each class.
const TypeRecord* ClassNamed(const char* name)
{
    return GetTypeRegistry().FindTypeByName(name);
}

std::string NotLoadedMessage(const char* name)
{
    // The class is not part of the text, so misses under different classes of one name add up in a
    // count.
    return std::string("The resource ") + name + " could not be loaded from the resource file!";
}

// Neither the local ID nor the name is unique on its own: 10100 stands for both "Arial.ttf" and
// "Font.mat", and "Arial.ttf" has three rows. The key of a lookup is the pair of name and class.
struct ExpectedRow
{
    // The persistent manager turns (path, local ID) into the instance ID, so the two rows with
    // 10100 share one instance ID.
    int64_t localID;
    const char* name;
    const char* className;
};

// The table, in registration order.
const ExpectedRow kExpectedRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10100, "Font.mat", "Material"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10403, "MorvaSplash-cube.png", "Texture2D"},
    {10404, "MorvaSplash-cube.png", "Sprite"},
    {11000, "GameSkin/GameSkin.guiskin", "ManagedBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "ManagedScript"},
    {12001, "GUISkin", "ManagedScript"},
    {15000, "VR/MorvaSplash-HolographicTrackingLoss.png", "Texture2D"},
};
}  // namespace

class BuiltinResources : public managertest::ManagerFileTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_StandIns)
            DeleteObjectInternal(object);
        m_StandIns.clear();
        ManagerFileTest::TearDown();
    }

    // A live object of the stand-in class under the row's instance ID.
    template<class T>
    Object* StandIn(const BuiltinResourceManager& manager, const char* className, const char* name)
    {
        // InitializeResources must have run on this manager: with an empty table the lookup
        // answers kInstanceIDNone, and the expectation below reports it without stopping the
        // helper.
        const InstanceID id = manager.GetResourceInstanceID(ClassNamed(className), name);
        EXPECT_NE(id, kInstanceIDNone) << name;
        // The object takes the ID the table holds for the row, so GetResource finds it alive and
        // needs no file. T has to be the class registered as className, or GetResource refuses the
        // object as one of the wrong class.
        Object* object = Object::CreateInstanceOfType(::TypeOf<T>(), id, kMemBaseObject, kCreateObjectDefault);
        m_StandIns.push_back(object);
        return object;
    }

    // A built-in resource file with objects under the rows' local IDs.
    void WriteBuiltinFile(const std::map<int64_t, const TypeRecord*>& content)
    {
        // The last argument is the path the rows' instance IDs are made from. Content under
        // another path would get other IDs and the lookups would miss it.
        WriteFile("builtin.resources", content, "Library/morva default resources");
    }

    std::vector<Object*> m_StandIns;
};

TEST_F(BuiltinResources, TheProcessManagerComesFromTheRegistrar)
{
    ASSERT_NE(GetBuiltinResourceManager(), nullptr);
    // The registrar's record and the global accessor must lead to the same object.
    const RegisteredStaticData* holder = GetInitializeAndCleanupTable().FindRegisteredStatic("BuiltinResourceManager");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->object, GetBuiltinResourceManager());
    EXPECT_EQ(holder->label, (int32_t)kMemResource);
}

TEST_F(BuiltinResources, TheTableHoldsEveryRowUnderThePersistentManagersIDs)
{
    // A manager local to the test starts with an empty table and leaves the process's own one
    // alone.
    BuiltinResourceManager manager;
    manager.InitializeResources();
    EXPECT_EQ(manager.GetResourcePath(), "Library/morva default resources");
    const dynamic_array<BuiltinResourceEntry>& rows = manager.GetResources();
    // An equal count, together with exactly one match for every expected row below, rules out
    // extra rows.
    ASSERT_EQ(rows.size(), sizeof(kExpectedRows) / sizeof(kExpectedRows[0]));

    for (const ExpectedRow& expected : kExpectedRows)
    {
        SCOPED_TRACE(expected.name);
        const TypeRecord* type = ClassNamed(expected.className);
        ASSERT_NE(type, nullptr);
        // The persistent manager matches the path in any letter case.
        const InstanceID id = IDOf("library/morva default resources", expected.localID);
        EXPECT_EQ(manager.GetResourceInstanceID(type, expected.name), id);
        int found = 0;
        // The rows are walked one by one instead of searched, so a duplicate shows up as a count
        // of 2. Each full match of name, type, local ID and instance ID adds 1.
        for (const BuiltinResourceEntry& row : rows)
            found += strcmp(row.name, expected.name) == 0 && row.type == type && row.localID == expected.localID &&
                     row.instanceID == id;
        EXPECT_EQ(found, 1);
    }
    // Sorted for the lookups: by name, then by class ID.
    for (size_t i = 1; i < rows.size(); ++i)
    {
        // The order is strict, so two rows with the same name and class would fail here too.
        // strcmp goes by byte value, which puts "WarningSign.psd" before "icosahedron.fbx", and
        // the three "Arial.ttf" rows fall back on the class ID.
        const int byName = strcmp(rows[i - 1].name, rows[i].name);
        EXPECT_TRUE(byName < 0 || (byName == 0 && rows[i - 1].type->classID < rows[i].type->classID)) << i;
    }
}

TEST_F(BuiltinResources, OneNameUnderThreeClassesGivesThreeObjects)
{
    BuiltinResourceManager manager;
    manager.InitializeResources();
    Object* font = StandIn<ManagerTestFont>(manager, "Font", "Arial.ttf");
    Object* material = StandIn<ManagerTestMaterial>(manager, "Material", "Arial.ttf");
    Object* texture = StandIn<ManagerTestTexture2D>(manager, "Texture2D", "Arial.ttf");

    LogCapture log;
    EXPECT_EQ(manager.GetResource(ClassNamed("Font"), "Arial.ttf"), font);
    EXPECT_EQ(manager.GetResource(ClassNamed("Material"), "Arial.ttf"), material);
    EXPECT_EQ(manager.GetResource(ClassNamed("Texture2D"), "Arial.ttf"), texture);
    EXPECT_TRUE(log.entries.empty());

    // The class must be the registered one, not a base.
    EXPECT_EQ(manager.GetResource(::TypeOf<Object>(), "Arial.ttf"), nullptr);
    // "Texture" is a registered class but has no row with this name, so the lookup misses, just as
    // for Object above.
    EXPECT_EQ(manager.GetResource(ClassNamed("Texture"), "Arial.ttf"), nullptr);
    // Names compare exactly.
    EXPECT_EQ(manager.GetResource(ClassNamed("Font"), "arial.ttf"), nullptr);
    ASSERT_EQ(log.entries.size(), 3u);
    // The misses for Object and for Texture share one message; the lower-case name makes the third
    // entry.
    EXPECT_EQ(log.Count(NotLoadedMessage("Arial.ttf")), 2);
    EXPECT_EQ(log.Count(NotLoadedMessage("arial.ttf")), 1);
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);
}

TEST_F(BuiltinResources, BeforeInitialisationOnlySoftPsdIsLookedUp)
{
    BuiltinResourceManager manager;
    LogCapture log;
    // Both kinds of miss return null, and the log tells them apart: an uninitialised manager turns
    // this request down silently, while a search of the table that finds nothing logs an error.
    EXPECT_EQ(manager.GetResource(ClassNamed("Font"), "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.entries.empty());
    // It reaches the table, which is empty.
    EXPECT_EQ(manager.GetResource(ClassNamed("Texture2D"), "Soft.psd"), nullptr);
    EXPECT_EQ(log.Count(NotLoadedMessage("Soft.psd")), 1);
    EXPECT_EQ(manager.GetResourceInstanceID(ClassNamed("Texture2D"), "Soft.psd"), kInstanceIDNone);
}

TEST_F(BuiltinResources, ObjectsLoadThroughThePersistentManager)
{
    // Local ID 10103 holds a ManagerTestAsset although its row says Texture2D, and 10202 for
    // "Cube.fbx" is left out. These give the two failures at the end.
    WriteBuiltinFile({{10102, ::TypeOf<ManagerTestFont>()}, {10103, ::TypeOf<ManagerTestAsset>()}});
    BuiltinResourceManager manager;
    manager.InitializeResources();

    LogCapture log;
    Object* font = manager.GetResource(ClassNamed("Font"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsPersistent());
    EXPECT_EQ(font->GetInstanceID(), IDOf("Library/morva default resources", 10102));
    // A second request must return the object already loaded, not another copy.
    EXPECT_EQ(manager.GetResource(ClassNamed("Font"), "Arial.ttf"), font);
    EXPECT_TRUE(log.entries.empty());

    // Loaded, but not of the class asked for.
    EXPECT_EQ(manager.GetResource(ClassNamed("Texture2D"), "Arial.ttf"), nullptr);
    // Not in the file.
    EXPECT_EQ(manager.GetResource(ClassNamed("Mesh"), "Cube.fbx"), nullptr);
    EXPECT_EQ(log.Count(NotLoadedMessage("Arial.ttf")), 1);
    EXPECT_EQ(log.Count(NotLoadedMessage("Cube.fbx")), 1);
}

TEST_F(BuiltinResources, ALoadedEntryNeedsNoPersistentManager)
{
    BuiltinResourceManager manager;
    manager.InitializeResources();
    Object* soft = StandIn<ManagerTestTexture2D>(manager, "Texture2D", "Soft.psd");

    // InitializeResources and StandIn come before this, as the instance IDs are the persistent
    // manager's. The call returns the previous manager, which is put back before the checks, so
    // teardown finds it in place.
    PersistentManager* own = SetPersistentManagerForTests(nullptr);
    LogCapture log;
    Object* found = manager.GetResource(ClassNamed("Texture2D"), "Soft.psd");
    // The row exists, but there is no live object and no manager to load one, so the answer is
    // null with the usual error.
    Object* missing = manager.GetResource(ClassNamed("Mesh"), "Quad.fbx");
    SetPersistentManagerForTests(own);
    EXPECT_EQ(found, soft);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(log.Count(NotLoadedMessage("Quad.fbx")), 1);
}

TEST_F(BuiltinResources, DestroyAllResourcesDestroysOnlyLoadedObjects)
{
    // The file offers the font and "Soft.psd", and the test asks for the font alone, so "Soft.psd"
    // is a row with content that was not loaded.
    WriteBuiltinFile({{10102, ::TypeOf<ManagerTestFont>()}, {10001, ::TypeOf<ManagerTestTexture2D>()}});
    BuiltinResourceManager manager;
    manager.InitializeResources();
    Object* material = StandIn<ManagerTestMaterial>(manager, "Material", "Arial.ttf");
    // Left in the list, the object would be deleted again in TearDown.
    m_StandIns.clear();  // the manager destroys it
    Object* font = manager.GetResource(ClassNamed("Font"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    // The IDs are taken now because both pointers dangle once DestroyAllResources has run.
    const InstanceID materialID = material->GetInstanceID();
    const InstanceID fontID = font->GetInstanceID();
    const InstanceID softID = IDOf("Library/morva default resources", 10001);
    // A live Texture2D whose ID belongs to no row; destruction must go by the table's IDs, not by
    // class.
    ScopedObject<ManagerTestTexture2D> unrelated;

    manager.DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(materialID), nullptr);
    EXPECT_EQ(Object::IDToPointer(fontID), nullptr);
    EXPECT_EQ(Object::IDToPointer(softID), nullptr);  // it was not loaded for this
    EXPECT_NE(Object::IDToPointer(unrelated->GetInstanceID()), nullptr);
    // The rows go as well as the objects.
    EXPECT_TRUE(manager.GetResources().empty());
    dynamic_array<InstanceID> loaded(kMemTempAlloc);
    // Asking by path also catches an object that was loaded during the destruction itself.
    Manager().GetLoadedInstanceIDsAtPath(core::string("Library/morva default resources"), loaded);
    EXPECT_TRUE(loaded.empty());
}

}  // namespace builtin_resource_tests
