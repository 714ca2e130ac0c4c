// MorvaEngine.Object: destroyed handles equal null, live ones compare by identity; instance
// IDs read from native memory; ScriptableObject creates its native object.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace object_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    class ObjectTest : public ApiTest
    {
    };
}

// Destruction changes what the null comparisons say but leaves the wrapper itself in place, so
// each check made before Destroy is repeated after it with the opposite result.
TEST_F(ObjectTest, ADestroyedHandleEqualsNullButKeepsItsIdentity)
{
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    // This second reference is taken while the object is alive, so the identity checks at the end
    // compare two references to one wrapper that has since been destroyed.
    Ref<MorvaEngine::Object> same = go;
    EXPECT_FALSE(go == nullptr);
    EXPECT_TRUE(go != nullptr);
    EXPECT_TRUE(static_cast<bool>(go));

    Engine().Destroy(go);
    EXPECT_TRUE(go == nullptr);
    EXPECT_FALSE(go != nullptr);
    EXPECT_FALSE(static_cast<bool>(go));
    // With null on the left, the operator must test its second argument for a destroyed object
    // too, not just its first.
    EXPECT_TRUE(MorvaEngine::Object::op_Equality(nullptr, go));
    EXPECT_FALSE(MorvaEngine::Object::op_Implicit(go));
    // Reference equality still holds: the handle is the same object.
    EXPECT_TRUE(ReferenceEquals(go, same));
    // Both sides count as null here, yet they are equal because they are one handle. Two different
    // destroyed handles stay unequal, as the next test shows.
    EXPECT_TRUE(go == same);
}

TEST_F(ObjectTest, DistinctHandlesAreUnequalAliveOrDestroyed)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(MorvaEngine::Object::op_Inequality(a, b));
    Engine().Destroy(a);
    Engine().Destroy(b);
    EXPECT_FALSE(a == b) << "two destroyed handles are not equal by instance ID or anything else";
    EXPECT_TRUE(MorvaEngine::Object::op_Equality(nullptr, nullptr));
}

TEST_F(ObjectTest, EqualsWithOtherObjects)
{
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    // The string holds the same text as the object's name, so Equals must not compare by name.
    EXPECT_FALSE(go->Equals(QUORAX_STR("Table")));
    EXPECT_FALSE(go->Equals(Box(7)));
    EXPECT_FALSE(go->Equals(nullptr));
    EXPECT_TRUE(go->Equals(go));
    Engine().Destroy(go);
    // Equals(nullptr) was false three checks earlier and turns true once the object is destroyed.
    // The string stays unequal, so a destroyed handle equals null without equalling everything
    // else.
    EXPECT_TRUE(go->Equals(nullptr));
    EXPECT_FALSE(go->Equals(QUORAX_STR("Table")));
}

TEST_F(ObjectTest, IsNativeAliveRaisesForNull)
{
    Raised<System::NullReferenceException>([] { MorvaEngine::Object::IsNativeAlive(nullptr); });
}

TEST_F(ObjectTest, InstanceIDIsReadFromTheNativeObject)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    EXPECT_EQ(Engine().NativeOf(a)->instanceID, a->GetInstanceID());
    EXPECT_EQ(Engine().NativeOf(b)->instanceID, b->GetInstanceID());
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // The offset is asked once per process (earlier tests may have asked already).
    const int32_t asked = Engine().instanceIdOffsetCalls;
    // The IDs read above have already forced the question, so the counter is 1 if this test asked
    // it and 0 if an earlier test did. Both are valid, which is why the check is an upper bound.
    EXPECT_LE(asked, 1);
    a->GetInstanceID();
    b->GetInstanceID();
    EXPECT_EQ(asked, Engine().instanceIdOffsetCalls);
}

TEST_F(ObjectTest, InstanceIDOfAZeroPointerIsZero)
{
    Ref<GameObject> go = Engine().CreateGameObject("Table");
    Engine().Destroy(go);
    EXPECT_EQ(0, go->GetInstanceID());
    // A wrapper the engine never bound.
    Ref<GameObject> unbound = Ref<GameObject>::FromObject(QuoraxObjectNew(ClassOf<GameObject>()));
    // QuoraxObjectNew allocates without running a constructor, so the native pointer is still zero
    // and GetInstanceID must answer 0 without reading native memory.
    EXPECT_EQ(0, unbound->GetInstanceID());
    EXPECT_EQ(0, Engine().instanceIdOffsetCalls) << "no engine call for a zero pointer";
}

TEST_F(ObjectTest, NameComesFromTheNativeObject)
{
    Ref<GameObject> go = Engine().CreateGameObject("Dealer seat");
    EXPECT_EQ("Dealer seat", Utf8(go->get_name()));
    Engine().Destroy(go);
    Raised<System::NullReferenceException>([&] { go->get_name(); });
}

TEST_F(ObjectTest, ScriptableObjectConstructorCreatesTheNativeObject)
{
    // New runs the constructor, unlike the bare QuoraxObjectNew used above, and that constructor
    // has to ask the engine for the native half.
    Ref<ScriptableObject> so = New<ScriptableObject>();
    EXPECT_EQ(1, Engine().scriptableObjectsCreatedByConstructor);
    EXPECT_TRUE(static_cast<bool>(so));
    // A wrapper with a zero pointer would report 0, so a non-zero ID shows that the constructor
    // bound the new native object.
    EXPECT_NE(0, so->GetInstanceID());
}

TEST_F(ObjectTest, ObjectsAreFoundInTheEngineImage)
{
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    ASSERT_NE(nullptr, image);
    const QuoraxClass* object = QuoraxClassFromName(image, "MorvaEngine", "Object");
    // The lookup by name must return the very class that ClassOf uses, since classes are compared
    // by pointer here.
    ASSERT_EQ(ClassOf<MorvaEngine::Object>(), object);
    const QuoraxField* pointer = QuoraxClassGetFieldFromName(object, "nativePtr");
    ASSERT_NE(nullptr, pointer);
    // The offset is pinned to a number, so moving nativePtr within the object fails this test.
    EXPECT_EQ(16, QuoraxFieldGetOffset(pointer));
    for (const char* name : { "Component", "Behaviour", "ManagedBehaviour", "GameObject", "ScriptableObject", "Texture",
                              "YieldInstruction", "MorvaException", "Vector3", "Color32", "Mathf", "Debug", "Input", "Touch" })
        EXPECT_NE(nullptr, QuoraxClassFromName(image, "MorvaEngine", name)) << name;
}

// A program that links the API writes its classes into the metadata file start-up checks.
TEST_F(ObjectTest, TheMetadataFileHoldsTheApi)
{
    // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/morva-api-metadata-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/global-metadata.dat";
    ASSERT_TRUE(QuoraxWriteMetadataFile(path.c_str()));
    EXPECT_TRUE(QuoraxCheckMetadataFile(path.c_str()));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    // The file is binary. Appending by count keeps embedded zero bytes, so find can search past
    // them.
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.append(buffer, n);
    fclose(file);
    EXPECT_NE(std::string::npos, bytes.find("MorvaEngine.GameObject"));
    EXPECT_NE(std::string::npos, bytes.find("MorvaEngine.Matrix4x4"));
    // rmdir removes a directory only when it is empty, so the file has to go first.
    remove(path.c_str());
    rmdir(folder);
}

}  // namespace object_tests
