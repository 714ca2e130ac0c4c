// The AnimatorController's stored form: its bytes, the string table, the blob root across
// reads, the behaviour ranges and list, the remap, clean-up and the validation on load.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace animator_controller_tests
{
using namespace kinetratest;

namespace
{
    using animationtest::Owned;

    // The empty name, then the size.
    enum : size_t
    {
        // These offsets hold only for a controller without a name. An empty name takes just its
        // four-byte count, so the size starts at byte 4; a named controller pushes every later
        // offset back by its text and padding.
        kSizeAt = 4,
        kConstantAt = kSizeAt + 4,
        // The sum is 36 bytes: three counts of 4 and six empty value lists of 4 each. With the
        // constant starting at byte 8, the string table's count lies at byte 44, and every later
        // offset in these tests is built on that. A new member in the constant has to be added
        // here first.
        kEmptyConstantSize = 4 + 4 + 4 + 24,  // layers, machines, parameters, six value lists
        kTableAt = kConstantAt + kEmptyConstantSize,
    };

    // One table entry as it lies in the stream. The alignment after the text pads each entry to a
    // multiple of four: key 3 with "a" takes 4 + 4 + 1 + 3 = 12 bytes, so the next key starts 12
    // bytes later.
    struct StoredEntry
    {
        uint32_t first = 0;
        core::string second;
        static const char* GetTypeString() { return "pair"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
            transfer.Align();
        }
    };

    // A controller as a writer of any version may have stored it: the table as written
    // (duplicates included), the flag optional.
    struct StoredController
    {
        core::string name;
        uint32_t size = 0;
        // Borrowed, not owned: whoever builds the constant keeps its allocator alive until the
        // write is done. Null is allowed and writes an empty constant.
        kinetra::ControllerConstant* constant = nullptr;  // the blob root is stored inline
        std::vector<StoredEntry> table;
        dynamic_array<PPtr<AnimationClip>> clips{kMemTest};
        StateMachineBehaviourVectorDescription description{kMemTest};
        dynamic_array<PPtr<ManagedBehaviour>> behaviours{kMemTest};
        // When false, neither the flag nor its padding is transferred. Since the type tree comes
        // from the same Transfer, the field is then absent from the tree as well as from the
        // bytes.
        bool withFlag = true;
        bool flag = false;

        static const char* GetTypeString() { return "AnimatorController"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(5);
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(size, "m_ControllerSize");
            kinetra::ControllerConstant empty;
            transfer.Transfer(constant != nullptr ? *constant : empty, "m_Controller");
            // A plain vector under the type name "map" gives the tree the look of a map while it
            // may still hold repeated or unsorted keys, which a real map could not.
            transfer.TransferWithTypeString(table, "m_TOS", "map");
            transfer.Transfer(clips, "m_AnimationClips");
            transfer.Transfer(description, "m_StateMachineBehaviourVectorDescription");
            transfer.Transfer(behaviours, "m_StateMachineBehaviours");
            if (withFlag)
            {
                transfer.Transfer(flag, "m_MultiThreadedStateMachine", kHideInEditorMask);
                transfer.Align();
            }
        }
    };

    // Writes a StoredController and builds its type tree. Both have to come from the same object
    // in the same state, because withFlag changes the layout and a tree from another setting would
    // not describe the bytes.
    struct StoredFixture : ConstantFixture
    {
        dynamic_array<uint8_t> Write(StoredController& stored) { return WriteConstant(stored, &allocator); }
        TypeTree Tree(StoredController& stored) { return TreeOf(stored); }
    };

    // Copies the table in its own iteration order, so that one comparison checks keys, texts and
    // order together. The texts become std::string to compare by content.
    std::vector<std::pair<uint32_t, std::string>> TableOf(const AnimatorController& controller)
    {
        std::vector<std::pair<uint32_t, std::string>> entries;
        for (const auto& entry : controller.GetStringTable())
            entries.push_back({entry.first, entry.second.c_str()});
        return entries;
    }
}

TEST(AnimatorControllerForm, AControllerWithoutConstantWritesAnEmptyOneAndKeepsIt)
{
    Owned<AnimatorController> controller;
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
    // The size is a stored number of its own: it is kept as 123 although there is no constant it
    // could measure.
    controller->SetControllerConstant(nullptr, 123);
    const dynamic_array<uint8_t> bytes = WriteObject(*controller);
    // table, clips, ranges, indices, behaviours: empty counts; the flag and its padding.
    ASSERT_EQ((size_t)kTableAt + 5 * 4 + 4, bytes.size());
    // The total above is 44 + 5 * 4 + 4 = 68 bytes. The size keeps its value through the write,
    // while the constant itself has none.
    EXPECT_EQ(123, I32At(bytes, kSizeAt));
    // Covers bytes 8 to 63 in steps of four: nine words of the empty constant and the five empty
    // counts. The flag at byte 64 is the first value after them that is not zero.
    for (size_t at = kConstantAt; at < kTableAt + 20; at += 4)
        EXPECT_EQ(0, I32At(bytes, at)) << at;
    EXPECT_EQ(1, bytes[kTableAt + 20]);
    // The write has a side effect: the controller had no constant before it and holds an empty one
    // afterwards.
    ASSERT_NE(controller->GetStoredControllerConstant(), nullptr);

    const TypeTree tree = ObjectTree(*controller);
    EXPECT_EQ(5, tree.Root().GetNode().version);
    EXPECT_STREQ("AnimatorController", tree.Root().GetType());
}

TEST_F(StoredFixture, TheTableKeepsTheFirstOfEachIDAndWritesAscending)
{
    StoredController stored;
    // Key 5 comes twice and the keys are out of order. The first "b" has to win over the later
    // "c", and key 3 has to move to the front.
    stored.table = {{5, core::string("b")}, {3, core::string("a")}, {5, core::string("c")}};
    const dynamic_array<uint8_t> bytes = Write(stored);
    const TypeTree tree = Tree(stored);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{3, "a"}, {5, "b"}};
    // Each way of reading has to give the same table, so that a rule kept by one path and missed
    // by another shows up under its kind in the trace.
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<AnimatorController> read;
        ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
        EXPECT_EQ(expected, TableOf(*read));
        EXPECT_STREQ("b", read->ResolveHash(5));
        // An unknown ID resolves to an empty text rather than to null, so the result can be used
        // as a string without a check.
        EXPECT_STREQ("", read->ResolveHash(4));
        // A new controller starts with the flag set, so false here proves that the stored value
        // was read.
        EXPECT_TRUE(read->GetMultiThreadedStateMachine() == false);

        const dynamic_array<uint8_t> again = WriteObject(*read);
        // The table is written from the merged map: the count 2 at byte 44, key 3 at 48, length 1
        // at 52, "a" with three padding bytes at 56, and key 5 at 60. The dropped duplicate leaves
        // no trace.
        EXPECT_EQ(2, I32At(again, kTableAt));
        EXPECT_EQ(3, I32At(again, kTableAt + 4));
        EXPECT_EQ(1, I32At(again, kTableAt + 8));
        EXPECT_EQ('a', again[kTableAt + 12]);
        EXPECT_EQ(5, I32At(again, kTableAt + 16));
    }
}

TEST(AnimatorControllerForm, AFiveCharacterTextTakesItsLengthItsBytesAndThreePaddingBytes)
{
    Owned<AnimatorController> controller;
    controller->GetStringTable()[7] = core::string("Speed");
    const dynamic_array<uint8_t> bytes = WriteObject(*controller);
    EXPECT_EQ(1, I32At(bytes, kTableAt));
    EXPECT_EQ(7, I32At(bytes, kTableAt + 4));
    EXPECT_EQ(5, I32At(bytes, kTableAt + 8));
    // Compares eight bytes, so the padding has to be zero as well. The entry ends at 44 + 4 + 4 +
    // 4 + 8 = 64, which is where the clip count must begin.
    EXPECT_EQ(0, memcmp(bytes.data() + kTableAt + 12, "Speed\0\0\0", 8));
    EXPECT_EQ(0, I32At(bytes, kTableAt + 20));  // the clip count follows
}

TEST_F(StoredFixture, ReadingTwiceKeepsTheRootAndOnlyTheSecondTable)
{
    Owned<AnimatorController> controller;
    StoredController first;
    first.table = {{1, core::string("one")}};
    ASSERT_TRUE(ReadObjectFromMemory(*controller, Write(first)));
    // The address is kept to compare after the second read. The first read has already created the
    // root, so the second one meets an existing object.
    const kinetra::ControllerConstant* root = controller->GetStoredControllerConstant();
    ASSERT_NE(root, nullptr);
    StoredController second;
    second.table = {{2, core::string("two")}};
    ASSERT_TRUE(ReadObjectFromMemory(*controller, Write(second)));
    // The second read fills the root in place instead of replacing it, whereas the string table is
    // cleared first: key 1 from the first read must not survive beside key 2.
    EXPECT_EQ(root, controller->GetStoredControllerConstant());
    const std::vector<std::pair<uint32_t, std::string>> expected = {{2, "two"}};
    EXPECT_EQ(expected, TableOf(*controller));
}

TEST_F(StoredFixture, AConvertingReadWithoutTheFlagKeepsItTrue)
{
    StoredController stored;
    stored.withFlag = false;
    Owned<AnimatorController> read;
    // The tree has no entry for the flag, so the converting read leaves the member as the
    // constructor set it. A default of false would change how such stored controllers behave.
    ASSERT_TRUE(ReadObjectConverting(*read, Tree(stored), Write(stored)));
    EXPECT_TRUE(read->GetMultiThreadedStateMachine());
    EXPECT_NE(read->GetStoredControllerConstant(), nullptr);
}

TEST(AnimatorControllerForm, CleanUpFreesEverythingButTheStoredSize)
{
    Owned<AnimatorController> controller;
    // The constant is allocated from the controller's own blob allocator, since the controller is
    // what releases it during clean-up.
    controller->SetControllerConstant(kinetra::NewConstant<kinetra::ControllerConstant>(controller->GetBlobAllocator()), 64);
    EXPECT_NE(controller->GetControllerConstant(), nullptr);  // an empty constant is valid
    controller->GetStringTable()[1] = core::string("x");
    controller->GetAnimationClips().push_back(PPtr<AnimationClip>::FromInstanceID(3));
    // The index refers to no behaviour. That does not matter here, because only the emptiness of
    // the list after clean-up is looked at.
    controller->GetBehaviourDescription().m_StateMachineBehaviourIndices.push_back(0);
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(controller->GetStoredControllerConstant(), nullptr);
    // The stored size outlives the constant it was given with, and the flag checked last keeps its
    // default too. The containers and the root are what clean-up empties.
    EXPECT_EQ(controller->GetControllerSize(), 64u);
    EXPECT_TRUE(controller->GetStringTable().empty());
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_TRUE(controller->GetBehaviourDescription().m_StateMachineBehaviourIndices.empty());
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
}

// [SECTION] Behaviours
namespace
{
    StateMachineBehaviourRange Pair(uint32_t state, int32_t layer, uint32_t start, uint32_t count)
    {
        StateMachineBehaviourRange range;
        range.first.m_StateID = state;
        range.first.m_LayerIndex = layer;
        range.second.m_StartIndex = start;
        range.second.m_Count = count;
        return range;
    }

    // Compares field by field, so a failure cannot come from anything but the four stored values.
    bool SamePair(const StateMachineBehaviourRange& a, const StateMachineBehaviourRange& b)
    {
        return a.first.m_StateID == b.first.m_StateID && a.first.m_LayerIndex == b.first.m_LayerIndex &&
               a.second.m_StartIndex == b.second.m_StartIndex && a.second.m_Count == b.second.m_Count;
    }
}

TEST(AnimatorControllerForm, TheBehaviourMembersTakeTheirStreamWidthsInEveryReadKind)
{
    Owned<AnimatorController> controller;
    StateMachineBehaviourVectorDescription& description = controller->GetBehaviourDescription();
    description.m_StateMachineBehaviourRanges.push_back(Pair(0xAA, 1, 0, 2));
    // The same state ID with another layer, and a negative layer index, so that the order of the
    // list and the sign both have to survive the stream.
    description.m_StateMachineBehaviourRanges.push_back(Pair(0xAA, -1, 2, 1));  // a key may repeat
    for (uint32_t index : {1u, 0u, 1u})
        description.m_StateMachineBehaviourIndices.push_back(index);
    controller->GetBehaviours().push_back(PPtr<ManagedBehaviour>::FromInstanceID(7));
    controller->GetBehaviours().push_back(PPtr<ManagedBehaviour>::FromInstanceID(9));
    const dynamic_array<uint8_t> bytes = WriteObject(*controller);
    // The offsets follow the member order: after the table and clip counts the ranges start at 52,
    // two ranges of 16 bytes put the indices at 88, and three indices of 4 put the behaviours at
    // 104. Two pointers of 12 bytes and the padded flag end the object at 136.
    const size_t rangesAt = kTableAt + 4 + 4;
    const size_t indicesAt = rangesAt + 4 + 32;
    const size_t behavioursAt = indicesAt + 4 + 12;
    ASSERT_EQ(behavioursAt + 4 + 24 + 4, bytes.size());
    EXPECT_EQ(2, I32At(bytes, rangesAt));
    // Byte 76: past the ranges' count, past the first range of 16 bytes and past the second
    // range's state ID lies its layer index, stored as a signed value.
    EXPECT_EQ(-1, I32At(bytes, rangesAt + 4 + 16 + 4));
    EXPECT_EQ(3, I32At(bytes, indicesAt));
    EXPECT_EQ(2, I32At(bytes, behavioursAt));
    EXPECT_EQ(7, I32At(bytes, behavioursAt + 4));  // outside object writing: the ID and a zero path
    EXPECT_EQ(0, I32At(bytes, behavioursAt + 8));
    EXPECT_EQ(0, I32At(bytes, behavioursAt + 12));

    const TypeTree tree = ObjectTree(*controller);
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<AnimatorController> read;
        for (int i = 0; i < 3; ++i)  // three pairs before: exactly the two stored remain
            read->GetBehaviourDescription().m_StateMachineBehaviourRanges.push_back(Pair(5, 5, 5, 5));
        ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
        const StateMachineBehaviourVectorDescription& got = read->GetBehaviourDescription();
        ASSERT_EQ(2u, got.m_StateMachineBehaviourRanges.size());
        // The second pair is the telling one: it has the repeated key and the negative layer.
        // Reading by key, as into a map, would have merged it with the first.
        EXPECT_TRUE(SamePair(got.m_StateMachineBehaviourRanges[1], Pair(0xAA, -1, 2, 1)));
        ASSERT_EQ(3u, got.m_StateMachineBehaviourIndices.size());
        EXPECT_EQ(0u, got.m_StateMachineBehaviourIndices[1]);
        ASSERT_EQ(2u, read->GetBehaviours().size());
        EXPECT_EQ(9, read->GetBehaviours()[1].GetInstanceID());
    }
}

namespace
{
    // Ranges stored as pairs without fields, or not at all, and the indices.
    struct StoredPairWithoutFields
    {
        // A range has no field of this name, so a converting read finds the pairs and their count
        // but nothing to put into them.
        int32_t unknown = 0;
        static const char* GetTypeString() { return "pair"; }
        template<class T>
        void Transfer(T& transfer) { transfer.Transfer(unknown, "m_Unknown"); }
    };
    struct StoredDescription
    {
        bool withRanges = true;
        dynamic_array<StoredPairWithoutFields> ranges{kMemTest};
        dynamic_array<uint32_t> indices{kMemTest};
        static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Leaving the ranges out removes them from the tree, which is different from storing
            // an empty list: an absent field leaves the target alone, a stored count resizes it.
            if (withRanges)
                transfer.TransferWithTypeString(ranges, "m_StateMachineBehaviourRanges", "map");
            transfer.Transfer(indices, "m_StateMachineBehaviourIndices");
        }
    };
}

// The target starts with one pair. With three stored pairs it grows to three: the first keeps its
// old values, since no field matches, and the two new ones have the defaults. Without stored
// ranges it stays at the one pair.
TEST(AnimatorControllerForm, ConvertingReadsOfRangesResizeExactlyOrKeepThePairs)
{
    for (bool withRanges : {true, false})
    {
        SCOPED_TRACE(withRanges);
        StoredDescription stored;
        stored.withRanges = withRanges;
        stored.ranges.resize(3, StoredPairWithoutFields());
        stored.indices.push_back(4);
        StateMachineBehaviourVectorDescription description(kMemTest);
        description.m_StateMachineBehaviourRanges.push_back(Pair(9, 9, 9, 9));
        ASSERT_TRUE(ReadConverting(description, TreeOf(stored), WriteConstant(stored), nullptr));
        const dynamic_array<StateMachineBehaviourRange>& ranges = description.m_StateMachineBehaviourRanges;
        ASSERT_EQ(withRanges ? 3u : 1u, ranges.size());
        EXPECT_TRUE(SamePair(ranges[0], Pair(9, 9, 9, 9)));  // nothing stored for it: unchanged
        if (withRanges)
        {
            // A new range starts with layer -1 and zeros elsewhere, so an element with nothing
            // read into it does not point at layer 0.
            EXPECT_TRUE(SamePair(ranges[1], Pair(0, -1, 0, 0)));
            EXPECT_TRUE(SamePair(ranges[2], Pair(0, -1, 0, 0)));
        }
        // The indices follow the ranges in the stream, so reading 4 here also shows that the
        // unknown pair fields were stepped over by their exact size.
        ASSERT_EQ(1u, description.m_StateMachineBehaviourIndices.size());
        EXPECT_EQ(4u, description.m_StateMachineBehaviourIndices[0]);
    }
}

TEST(AnimatorControllerForm, TheRemapVisitsClipsThenBehavioursAndWritesBackOnlyWhenAsked)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        Owned<AnimatorController> controller;
        controller->GetAnimationClips().push_back(PPtr<AnimationClip>::FromInstanceID(3));
        controller->GetBehaviours().push_back(PPtr<ManagedBehaviour>::FromInstanceID(7));
        RecordingRemap remap(100);
        RemapPPtrTransfer transfer(kNoTransferFlags, writeBack, &remap);
        controller->TransferRemapPPtr(transfer);
        // The order of visits is part of the expectation: the clip comes before the behaviour in
        // both passes.
        const std::vector<std::pair<InstanceID, uint32_t>> expected = {{3, 0}, {7, 0}};
        EXPECT_EQ(expected, remap.seen);
        // The remap adds 100 to each ID it sees. It is asked either way, but 3 and 7 become 103
        // and 107 only if the transfer was told to write back.
        EXPECT_EQ(writeBack ? 103 : 3, controller->GetAnimationClips()[0].GetInstanceID());
        EXPECT_EQ(writeBack ? 107 : 7, controller->GetBehaviours()[0].GetInstanceID());
    }
}

// [SECTION] Validation on load
TEST_F(StoredFixture, AConstantWithAnIndexOutsideItsArraysIsReportedOnceAndNotPlayed)
{
    StoredController stored;
    stored.name = core::string("Dealer");
    kinetra::ControllerConstant* constant = kinetra::NewConstant<kinetra::ControllerConstant>(allocator);
    kinetra::OffsetPtr<kinetra::LayerConstant>* layers = kinetra::NewConstantArray<kinetra::OffsetPtr<kinetra::LayerConstant>>(allocator, 1);
    layers[0].Set(kinetra::NewConstant<kinetra::LayerConstant>(allocator));
    layers[0]->m_StateMachineIndex = 4;  // there is no state machine at all
    // The array and its count are set separately and have to agree. Here they do, so the only
    // wrong value is the machine index 4 with a machine count of zero.
    constant->m_LayerArray.Set(layers);
    constant->m_LayerCount = 1;
    stored.constant = constant;
    const dynamic_array<uint8_t> bytes = Write(stored);
    const TypeTree tree = Tree(stored);
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<AnimatorController> read;
        ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
        // Reading does not judge the constant: it succeeds and the layer arrives. The check
        // belongs to the awake step that follows.
        ASSERT_EQ(1u, read->GetStoredControllerConstant()->m_LayerCount);
        // The capture starts after the read, so the single entry expected below can only come from
        // AwakeAfterLoad.
        LogCapture log;
        read->AwakeAfterLoad(0);
        ASSERT_EQ(1u, log.entries.size());
        EXPECT_NE(std::string::npos, log.entries[0].message.find("'Dealer' holds corrupted data"));
        // The two accessors part here: GetControllerConstant returns null for a constant that
        // failed validation, while GetStoredControllerConstant still gives what was read. Code
        // that plays the controller has to use the first.
        EXPECT_EQ(nullptr, read->GetControllerConstant());
        ASSERT_NE(nullptr, read->GetStoredControllerConstant());
        EXPECT_EQ(4u, read->GetStoredControllerConstant()->m_LayerArray[0]->m_StateMachineIndex);  // kept as stored
        // A rejected constant is still written in full, so loading and saving such an asset does
        // not quietly replace its content with an empty one.
        EXPECT_EQ(bytes.size(), WriteObject(*read).size());
    }
}

// [SECTION] Whole assets
namespace
{
    // Puts the object alone into a file image under path ID 1, the ID by which the loading test
    // asks for it. If adding the object fails, no image is written and the result is false.
    bool WriteFile(Object& object, const std::string& name, bool bigEndian, SerializedFileImage& image)
    {
        SerializedFileWriter writer;
        SerializedFileFormat format;
        format.bigEndian = bigEndian;
        const int file = writer.AddFile(name.c_str(), format);
        return writer.AddObject(file, object, 1) && writer.WriteToMemory(file, image);
    }

    // A built controller with a table, clips and behaviours, its size field as given.
    void FillController(AnimatorController& controller, uint32_t size)
    {
        controller.SetName("Dealer");
        kinetra::ControllerShape shape;
        shape.layerCount = 2;
        shape.statesPerLayer = 2;
        shape.clipCount = 2;
        shape.parameterCount = 3;
        // Two null clip pointers match the clipCount of the shape, so the clip list is as long as
        // the built constant expects without any clip object to load.
        controller.GetAnimationClips().push_back(PPtr<AnimationClip>());
        controller.GetAnimationClips().push_back(PPtr<AnimationClip>());
        controller.SetControllerConstant(kinetra::BuildControllerConstant(shape, controller.GetBlobAllocator()), size);
        // Inserted with the higher key first, although the table is written in ascending order.
        controller.GetStringTable()[0x1000] = core::string("Idle");
        controller.GetStringTable()[0x100] = core::string("Base Layer");
        StateMachineBehaviourRange range;
        range.first.m_StateID = 0x1000;
        range.first.m_LayerIndex = 0;
        controller.GetBehaviourDescription().m_StateMachineBehaviourRanges.push_back(range);
    }
}

TEST(AnimatorControllerFile, AControllerLoadsThroughThePersistentManagerAndWritesBackByteForByte)
{
    // The blob's size: what a read of it takes, measured in one default block.
    uint32_t size = 0;
    {
        Owned<AnimatorController> probe;
        // The size is not known yet, so the probe carries 0 and the read cannot reserve a fitting
        // block. What the read takes from its default block is then the number wanted.
        FillController(*probe, 0);
        Owned<AnimatorController> measured;
        ASSERT_TRUE(ReadObjectFromMemory(*measured, WriteObject(*probe)));
        const kinetra::memory::ChainedAllocator& blob = measured->GetBlobAllocator();
        ASSERT_EQ(nullptr, blob.GetFirstBlock()->next) << "the sample must fit one default block to be measured";
        // The difference is the number of bytes used only while there is one block. With a second
        // block the cursor would lie in another allocation, which is why the missing next block is
        // asserted first.
        size = (uint32_t)(blob.GetCursor() - blob.GetFirstBlock()->payload);
    }
    // The process ID keeps runs that share a temporary folder apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morva_controllerfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        AnimatorController* source = CreateTestObject<AnimatorController>();
        FillController(*source, size);
        ASSERT_NE(nullptr, source->GetControllerConstant());
        // Each pass takes a new file name, because the manager lives on between passes and may
        // still know the earlier name and its path.
        static int s_Run = 0;
        const std::string name = "controller" + std::to_string(s_Run++) + ".assets";
        const std::string path = (folder / name).string();
        SerializedFileImage original;
        ASSERT_TRUE(WriteFile(*source, name, bigEndian, original));
        // The source goes before the load, so what is checked later can only have come from the
        // file.
        DestroyObjectImmediate(source);
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        ASSERT_EQ(original.bytes.size(), fwrite(original.bytes.data(), 1, original.bytes.size(), out));
        // Closing flushes the bytes to disk, which has to happen before the manager opens the
        // file.
        fclose(out);

        PersistentManager& manager = *GetPersistentManager();
        manager.SetPathRemap(name.c_str(), path.c_str());
        const InstanceID id = manager.GetInstanceIDFromPathAndPathID(name.c_str(), 1);
        // Resolving the pointer is what triggers the load: the ID alone has been handed out, but
        // no object was created for it up to here.
        AnimatorController* loaded = dynamic_cast<AnimatorController*>(PPtr<Object>::FromInstanceID(id).Get());
        ASSERT_NE(nullptr, loaded);
        EXPECT_STREQ("Dealer", loaded->GetName());
        EXPECT_STREQ("Base Layer", loaded->ResolveHash(0x100));
        ASSERT_NE(nullptr, loaded->GetControllerConstant());  // validated after loading
        EXPECT_EQ(size, loaded->GetControllerSize());
        const kinetra::memory::ChainedAllocator& blob = loaded->GetBlobAllocator();
        ASSERT_NE(nullptr, blob.GetFirstBlock());
        // The stored size decides the reservation: the first block is exactly that large and the
        // constant sits at its start. A size too small would spill the constant into a further
        // block.
        EXPECT_EQ(size, blob.GetFirstBlock()->payloadSize);  // one reserved block holds the constant
        const uint8_t* constantAt = reinterpret_cast<const uint8_t*>(loaded->GetStoredControllerConstant());
        EXPECT_EQ(blob.GetFirstBlock()->payload, constantAt);
        // The shared clip set built at load did not fit beside it.
        const uint8_t* setAt = reinterpret_cast<const uint8_t*>(loaded->GetSharedClipSet());
        ASSERT_NE(nullptr, setAt);
        // The shared set has to lie outside the reserved bytes. The block is full after the
        // constant, so anything allocated later from the blob goes elsewhere.
        EXPECT_FALSE(setAt >= constantAt && setAt < constantAt + size);

        SerializedFileImage rewritten;
        // Uses the same name and byte order as the first image, so any difference in the bytes
        // comes from the controller's own round trip.
        ASSERT_TRUE(WriteFile(*loaded, name, bigEndian, rewritten));
        ASSERT_EQ(original.bytes.size(), rewritten.bytes.size());
        EXPECT_EQ(0, memcmp(original.bytes.data(), rewritten.bytes.data(), original.bytes.size()));
        DestroyObjectImmediate(loaded);
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a leftover file cannot turn a passed test
    // into a failure.
    std::filesystem::remove_all(folder, ignored);
}
}
