// The serialized forms of game objects and components: the generated trees, binary round
// trips, the cloning option and the conversions of stored versions 4 and 3.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"

namespace game_object_serialization_tests
{

namespace
{
    class GameObjectSerialization : public GameObjectFixture
    {
    };

    // The dump is copied into a std::string before the temporary it points into ends, so the
    // result can be kept and compared freely.
    std::string TreeOf(Object& object, uint32_t flags = kNoTransferFlags)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, flags);
        return DumpTypeTree(tree).c_str();
    }

    // The stored form of an older version: its tree and its bytes.
    struct Stored
    {
        // Describes the bytes below field by field; the converting read needs it to find its way
        // through a form that differs from the current one.
        TypeTree tree;
        dynamic_array<uint8_t> bytes{kMemDefault};

        // Runs the Transfer of the same value twice, once for the tree and once for the bytes, so
        // the two always fit together. The version is found only in the tree.
        template<class T>
        static Stored Of(T& value)
        {
            Stored s;
            GenerateTypeTree(value, "Base", s.tree);
            WriteValueToMemory(value, s.bytes);
            return s;
        }
        // Calls the converting read directly with the stored tree, as ReadObjectFromMemory is
        // given bytes without one. The reader refers to the bytes of this object, so it must not
        // outlive it.
        void ReadInto(Object& object)
        {
            MemoryCacheReader cacher(bytes);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, object.GetMemoryLabel());
            object.TransferConvertingRead(transfer);
            transfer.End();
            // Catches a conversion that takes more than was stored, for example by reading an
            // entry with the wrong width.
            EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        }
    };

    // Version 4: {class ID, component} pairs.
    struct GameObjectVersion4
    {
        // Each entry has a class ID in front of its reference. The current form stores the
        // reference alone, 12 bytes per entry.
        std::vector<std::pair<int32_t, PPtr<Morva::Component>>> components;
        uint32_t layer = 0;
        core::string name;
        uint16_t tag = 0;
        bool active = false;
        // A member and not a constant, so that the version 3 cases can use the same fields with
        // another number.
        int version = 4;

        static const char* GetTypeString() { return "GameObject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the root of the generated tree, where the current form shows version=5. This
            // is what makes the read take the path for an old version.
            transfer.SetVersion(version);
            transfer.Transfer(components, "m_Component");
            transfer.Transfer(layer, "m_Layer");
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(tag, "m_Tag");
            transfer.Transfer(active, "m_IsActive");
        }
    };
}

// Compares whole dumps, so a changed name, order, size or flag of any field shows up. A size of -1
// marks a node whose length varies or that contains such a node; a reference has 12 bytes, 4 for
// the file and 8 for the path.
TEST_F(GameObjectSerialization, TheGeneratedTreesAreTheSerializedForms)
{
    GameObject* go = Make("go");
    EXPECT_EQ("GameObject Base size=-1 version=5 flags=0x8000\n"
              "  vector m_Component size=-1 flags=0x41\n"
              "    Array Array size=-1 array flags=0x41\n"
              "      int size size=4 flags=0x41\n"
              "      ComponentPair data size=12 flags=0x41\n"
              "        PPtr<Component> component size=12 flags=0x41\n"
              "          int m_FileID size=4 flags=0x41\n"
              "          SInt64 m_PathID size=8 flags=0x41\n"
              "  unsigned int m_Layer size=4 flags=0x0\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  UInt16 m_Tag size=2 flags=0x0\n"
              "  bool m_IsActive size=1 flags=0x0\n",
              TreeOf(*go));
    // With this flag the whole m_Component branch is gone, and the other fields are the same as
    // above.
    EXPECT_EQ("GameObject Base size=-1 version=5 flags=0x8000\n"
              "  unsigned int m_Layer size=4 flags=0x0\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  UInt16 m_Tag size=2 flags=0x0\n"
              "  bool m_IsActive size=1 flags=0x0\n",
              TreeOf(*go, kSkipGameObjectReference));

    SilentComponent* component = AddComponent<SilentComponent>(*go);
    EXPECT_EQ("SilentComponent Base size=12 flags=0x0\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n",
              TreeOf(*component));
    // The reference is all that a SilentComponent stores, so nothing is left without it.
    EXPECT_EQ("SilentComponent Base size=0 flags=0x0\n", TreeOf(*component, kSkipGameObjectReference));
}

TEST_F(GameObjectSerialization, ABinaryRoundTripKeepsListLayerNameTagAndFlag)
{
    GameObject* go = Make("a name of some length");
    SilentComponent* silent = AddComponent<SilentComponent>(*go);
    RecordingComponent* recorder = AddComponent<RecordingComponent>(*go);
    go->SetLayer(9);
    go->SetTag(3);
    dynamic_array<uint8_t> bytes(kMemDefault);
    // 75 bytes: a count of 4, three references of 12, the layer with 4, the name with a length of
    // 4 and 21 characters padded to 24, the tag with 2 and the flag with 1.
    WriteObjectToMemory(*go, bytes);
    // 3 entries of 12 bytes, layer, name with alignment, tag, flag.
    EXPECT_EQ(4u + 36u + 4u + 4u + 24u + 2u + 1u, bytes.size());

    GameObject* copy = CreateTestObject<GameObject>();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    ASSERT_EQ(3, copy->GetComponentCount());
    EXPECT_EQ(&T(go), copy->GetComponentPtrAtIndex(0));
    EXPECT_EQ(silent, copy->GetComponentPtrAtIndex(1));
    EXPECT_EQ(recorder, copy->GetComponentPtrAtIndex(2));
    // The bytes hold references and no classes, so the type indexes must have been taken from the
    // components themselves.
    EXPECT_EQ(::TypeOf<Transform>()->runtimeTypeIndex, copy->GetComponentTypeIndexAtIndex(0));
    EXPECT_EQ(::TypeOf<RecordingComponent>()->runtimeTypeIndex, copy->GetComponentTypeIndexAtIndex(2));
    EXPECT_EQ(9u, copy->GetLayer());
    EXPECT_EQ(3, copy->GetTag());
    EXPECT_STREQ("a name of some length", copy->GetName());
    EXPECT_TRUE(copy->IsSelfActive());
    // Made without Make, so the fixture does not know it. The components it lists belong to go and
    // are destroyed with go.
    DeleteObjectInternal(copy);

    // The cloning option leaves the list out.
    dynamic_array<uint8_t> clone(kMemDefault);
    WriteObjectToMemory(*go, clone, kSkipGameObjectReference);
    // The missing 40 bytes are the count of 4 and the three entries of 12.
    EXPECT_EQ(bytes.size() - 40u, clone.size());
}

TEST_F(GameObjectSerialization, AComponentRoundTripsItsGameObject)
{
    GameObject* go = Make("go");
    SilentComponent* component = AddComponent<SilentComponent>(*go);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*component, bytes);
    ASSERT_EQ(12u, bytes.size());
    SilentComponent* copy = CreateTestObject<SilentComponent>();
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    // Reading sets only the component's side: copy names go, while go does not list copy.
    EXPECT_EQ(go, copy->GetGameObjectPtr());
    DeleteObjectInternal(copy);
}

// Four stored pairs, of which two lead to a component. The empty reference and the ID that leads
// to nothing are left out during the read, so silent and recorder end at index 0 and 1.
TEST_F(GameObjectSerialization, VersionFourPairsAreRebuiltFromTheComponents)
{
    GameObject* owner = Make("owner");
    SilentComponent* silent = AddComponent<SilentComponent>(*owner);
    RecordingComponent* recorder = AddComponent<RecordingComponent>(*owner);
    GameObjectVersion4 old;
    // The stored class IDs are wrong on purpose: the components' own classes count.
    old.components = {{114, PPtr<Morva::Component>(silent)},
                      {4, PPtr<Morva::Component>()},
                      {2, PPtr<Morva::Component>(recorder)},
                      {33, PPtr<Morva::Component>::FromInstanceID(-424242)}};
    old.layer = 2;
    old.name = "old";
    old.tag = 5;
    old.active = true;
    Stored stored = Stored::Of(old);

    GameObject* go = CreateTestObject<GameObject>();
    stored.ReadInto(*go);
    ASSERT_EQ(2, go->GetComponentCount());
    EXPECT_EQ(silent, go->GetComponentPtrAtIndex(0));
    // The pair said 114, yet the entry has the index of the class that silent really has.
    EXPECT_EQ(::TypeOf<SilentComponent>()->runtimeTypeIndex, go->GetComponentTypeIndexAtIndex(0));
    EXPECT_EQ(recorder, go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(::TypeOf<RecordingComponent>()->runtimeTypeIndex, go->GetComponentTypeIndexAtIndex(1));
    EXPECT_EQ(2u, go->GetLayer());
    EXPECT_STREQ("old", go->GetName());
    EXPECT_EQ(5, go->GetTag());
    EXPECT_TRUE(go->IsSelfActive());
    DeleteObjectInternal(go);
}

// The stored flag is false in each case, so true can only come from the conversion. It takes both
// conditions: version 3 and a persistent object. Version 3 without persistence and version 4 with
// it both keep the stored false.
TEST_F(GameObjectSerialization, AnAssetOfVersionThreeReadsActive)
{
    struct Case
    {
        int version;
        bool persistent;
        bool expectedActive;
    };
    for (const Case c : {Case{3, true, true}, Case{3, false, false}, Case{4, true, false}})
    {
        GameObjectVersion4 old;
        old.version = c.version;
        old.name = "stored";
        Stored stored = Stored::Of(old);
        GameObject* go = CreateTestObject<GameObject>();
        // Has to be set before the read, because the conversion depends on it.
        go->SetIsPersistent(c.persistent);
        stored.ReadInto(*go);
        EXPECT_EQ(c.expectedActive, go->IsSelfActive()) << c.version << " " << c.persistent;
        // Back to a plain object before it is deleted, whatever the case set.
        go->SetIsPersistent(false);
        DeleteObjectInternal(go);
    }
}

}  // namespace game_object_serialization_tests
