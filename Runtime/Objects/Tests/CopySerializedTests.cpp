// Copying serialized state between live objects and collecting what objects reach through
// strong references.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Objects/BaseObjects/CopySerialized.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Tests/ObjectCopyTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace copy_serialized_tests
{

namespace
{
    const char* const kMismatch = "Source and Destination Types do not match";

    class CopySerializedTest : public GameObjectFixture
    {
    protected:
        // Assets are deleted before the base fixture tears down, while whatever it set up still
        // exists. Each pointer in m_Assets must still be alive at this point, so a test must not
        // delete an object it got from Asset.
        void TearDown() override
        {
            for (Object* o : m_Assets)
                DeleteObjectInternal(o);
            GameObjectFixture::TearDown();
        }
        // Creates a named object and registers it for deletion in TearDown. The test gets a plain
        // pointer and doesn't own it.
        template<class T>
        T* Asset(const char* name)
        {
            T* asset = CreateTestObject<T>();
            asset->SetName(name);
            m_Assets.push_back(asset);
            return asset;
        }
        std::vector<Object*> m_Assets;
    };
}

// [SECTION] Refusals
TEST_F(CopySerializedTest, AnotherClassOrASubclassIsRefusedAndNothingChanges)
{
    ObjectsTestNamed* source = Asset<ObjectsTestNamed>("source");
    ObjectsTestDerived* derived = Asset<ObjectsTestDerived>("derived");
    ValueAsset* other = Asset<ValueAsset>("other");
    other->value = 3;
    ValueAsset* valueSource = Asset<ValueAsset>("value source");
    valueSource->value = 9;

    struct Case
    {
        Object* from;
        Object* to;
    };
    // The pairs cover base into derived, derived into base, and unrelated classes in both
    // directions, so being related by inheritance is not enough for a copy.
    for (const Case c : {Case{source, derived}, Case{derived, source}, Case{valueSource, source}, Case{source, other}})
    {
        serializetest::LogCapture log;
        // Held as a std::string so that the later comparison uses the old text even if the call
        // were to change the name.
        const std::string name = c.to->GetName();
        CopySerialized(*c.from, *c.to);
        EXPECT_EQ(1, log.Count(kMismatch)) << c.from->GetClassName() << " into " << c.to->GetClassName();
        // The total is checked as well as the message count, so a refusal logs the mismatch and
        // nothing else.
        EXPECT_EQ(1u, log.entries.size());
        EXPECT_EQ(name, c.to->GetName());
    }
    EXPECT_EQ(3.0f, other->value);
}

TEST_F(CopySerializedTest, ScriptLayoutsAreComparedOnlyForScriptComponents)
{
    GameObject* go = Make("go");
    ReferencingComponent* source = AddComponent<ReferencingComponent>(*go);
    ReferencingComponent* destination = AddComponent<ReferencingComponent>(*go);
    source->value = 5;
    // The extra field is switched on for the source only, which is what makes the two layouts
    // differ.
    source->hasExtraField = true;
    source->extra = 8;
    destination->value = 1;

    // Answering as a script: different trees are refused.
    source->actsAsScript = true;
    // Drops whatever setup recorded, so the empty list checked below shows that a refused copy
    // doesn't wake the destination.
    destination->awakeModes.clear();
    {
        serializetest::LogCapture log;
        CopySerialized(*source, *destination);
        EXPECT_EQ(1, log.Count(kMismatch));
    }
    EXPECT_EQ(1, destination->value);
    EXPECT_TRUE(destination->awakeModes.empty());

    // The same layout copies.
    destination->hasExtraField = true;
    {
        serializetest::LogCapture log;
        CopySerialized(*source, *destination);
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_EQ(5, destination->value);
    // The 8 was set before the refused attempt and arrives only now that both sides have the extra
    // field.
    EXPECT_EQ(8, destination->extra);

    // Any other class goes straight to the bytes, whatever its layout: here the destination
    // reads fewer bytes than were written, which is not reported.
    source->actsAsScript = false;
    // A new number, because the destination already holds 5 from the previous copy and an
    // unchanged value would otherwise go unnoticed.
    source->value = 6;
    destination->hasExtraField = false;
    {
        serializetest::LogCapture log;
        CopySerialized(*source, *destination);
        EXPECT_EQ(0, log.Count(kMismatch));
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_EQ(6, destination->value);
}

// [SECTION] The copy
TEST_F(CopySerializedTest, TheDestinationKeepsItsGameObjectAndIDAndTakesEverythingElse)
{
    // Source and destination sit on different game objects, so a copied owner would show up as
    // first instead of second.
    GameObject* first = Make("first");
    GameObject* second = Make("second");
    ValueAsset* asset = Asset<ValueAsset>("asset");
    ReferencingComponent* source = AddComponent<ReferencingComponent>(*first);
    ReferencingComponent* destination = AddComponent<ReferencingComponent>(*second);
    source->value = 42;
    source->target = asset;
    source->direct = first;
    const InstanceID destinationID = destination->GetInstanceID();
    // Both records are reset after setup, so the counts checked at the end belong to the copy
    // alone.
    destination->awakeModes.clear();
    destination->consistencyChecks = 0;

    CopySerialized(*source, *destination);
    EXPECT_EQ(second, destination->GetGameObjectPtr());
    EXPECT_EQ(1, second->IndexOfComponent(destination));
    EXPECT_EQ(destinationID, destination->GetInstanceID());
    EXPECT_EQ(destination, Object::IDToPointer(destinationID));
    EXPECT_EQ(42, destination->value);
    // References are copied as they are.
    EXPECT_EQ(asset, destination->target.Get());
    // The pointer still leads to the source's own game object; it is not redirected to the
    // destination's.
    EXPECT_EQ(first, destination->direct);
    // Checked, then woken with mode 0.
    EXPECT_EQ(1, destination->consistencyChecks);
    // Comparing the whole list also proves that the destination was woken exactly once.
    EXPECT_EQ(std::vector<int>{0}, destination->awakeModes);
}

TEST_F(CopySerializedTest, AnAssetsFieldsAndNameAreCopied)
{
    ValueAsset* source = Asset<ValueAsset>("shared");
    source->value = 2.5f;
    source->list = {1, 2, 3};
    ValueAsset* destination = Asset<ValueAsset>("own");
    CopySerialized(*source, *destination);
    EXPECT_STREQ("shared", destination->GetName());
    EXPECT_EQ(2.5f, destination->value);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), destination->list);
}

// [SECTION] Buffers
TEST_F(CopySerializedTest, BuffersAreReplacedAndReadsPastTheirEndAreReported)
{
    ValueAsset* asset = Asset<ValueAsset>("abc");
    asset->value = 1;
    asset->list = {7, 8};
    dynamic_array<uint8_t> buffer(kMemDefault);
    // The buffer starts larger than the result and filled with a marker, so a final size of 24
    // shows that old content is dropped, neither kept nor appended to.
    buffer.resize(300, 0xEE);
    WriteObjectToBuffer(*asset, buffer, kNoTransferFlags);
    // Name (4 + 3, aligned), value, list (4 + 8).
    ASSERT_EQ(8u + 4u + 12u, buffer.size());

    struct Case
    {
        size_t size;
        bool reported;
    };
    // 24 bytes fit exactly, and 30 leave six unread bytes at the end, which is no error. 23 cut
    // the last byte of the list's second element, and 4 keep only the name's length without its
    // characters.
    for (const Case c : {Case{24, false}, Case{30, false}, Case{23, true}, Case{4, true}})
    {
        dynamic_array<uint8_t> bytes(buffer);
        bytes.resize(c.size, 0);
        // Each case reads into a new object, so values from an earlier read can't satisfy the
        // checks.
        ValueAsset* copy = Asset<ValueAsset>("");
        serializetest::LogCapture log;
        ReadObjectFromBuffer(*copy, bytes, kNoTransferFlags);
        // With 4 bytes the name's characters, the value and the list all lie past the end, yet a
        // single message is expected per read.
        EXPECT_EQ(c.reported ? 1 : 0, log.Count("Error while reading serialized data.")) << c.size;
        EXPECT_EQ(0, log.Count("Error while writing serialized data."));
        if (!c.reported)
        {
            EXPECT_STREQ("abc", copy->GetName());
            EXPECT_EQ((std::vector<int>{7, 8}), copy->list);
        }
    }
}

// [SECTION] Strong references
TEST_F(CopySerializedTest, AGameObjectCollectsItsComponentsAndChildrenButNotPlainReferences)
{
    GameObject* go = Make("go");
    GameObject* child = Make("child", &T(go));
    GameObject* parent = Make("parent");
    // Puts go in the middle of a three-level hierarchy, so the walk could go up as well as down.
    T(go).SetParent(&T(parent));
    ReferencingComponent* component = AddComponent<ReferencingComponent>(*go);
    ValueAsset* referenced = Asset<ValueAsset>("referenced");
    ValueAsset* owned = Asset<ValueAsset>("owned");
    component->target = referenced;
    // The parent is now reachable by a plain pointer as well as through the hierarchy, and neither
    // may pull it in.
    component->direct = parent;
    component->strong = owned;

    InstanceIDSet collected;
    CollectStrongReferences(*go, collected);
    // The starting object is part of its own result, and both transforms count as components. The
    // asset held through strong is included too.
    const InstanceIDSet expected = {IDOf(go), IDOf(&T(go)), IDOf(component), IDOf(owned), IDOf(child), IDOf(&T(child))};
    EXPECT_EQ(expected, collected);
    EXPECT_EQ(0u, collected.count(IDOf(referenced)));
    EXPECT_EQ(0u, collected.count(IDOf(parent)));  // the father link is no strong reference
}

TEST_F(CopySerializedTest, CyclesAndDeadReferencesEndTheWalk)
{
    StrongLinkAsset* a = Asset<StrongLinkAsset>("a");
    StrongLinkAsset* b = Asset<StrongLinkAsset>("b");
    StrongLinkAsset* c = Asset<StrongLinkAsset>("c");
    a->strong = b;
    b->strong = a;
    b->weak = c;
    // Created without Asset because the test deletes it itself; TearDown would otherwise delete it
    // a second time.
    StrongLinkAsset* dead = CreateTestObject<StrongLinkAsset>();
    // The ID has to be read before the deletion, since the pointer can't be used afterwards.
    const InstanceID deadID = dead->GetInstanceID();
    DeleteObjectInternal(dead);
    c->strong = PPtr<Object>::FromInstanceID(deadID);

    InstanceIDSet collected;
    CollectStrongReferences(*a, collected);
    // The walk goes from a to b and stops at the link back to a. c is absent because b holds it
    // only through weak.
    EXPECT_EQ((InstanceIDSet{IDOf(a), IDOf(b)}), collected);

    // Earlier content stays; an ID already there is not followed again.
    InstanceIDSet more = {IDOf(b)};
    CollectStrongReferences(*c, more);
    // a is missing although b links to it strongly, because b was in the set from the start. The
    // deleted object's ID is not added either.
    EXPECT_EQ((InstanceIDSet{IDOf(b), IDOf(c)}), more);
}

}  // namespace copy_serialized_tests
