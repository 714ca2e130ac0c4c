// The avatar and avatar mask assets: the avatar's stored form, its checked constant and the
// repair of a human index array; the mask's stored form, older field names and body parts.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Avatar/AvatarMask.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace avatar_asset_tests
{

namespace
{
    using animationtest::Owned;

    // Hashes the characters without a terminator, starting from seed 0. It calls zlib directly, so
    // the expected IDs are worked out without AppendPathHash and CRC32End, the functions they are
    // compared with.
    uint32_t Crc(const std::string& text) { return (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size()); }

    // The parents decide how many nodes there are, and the loop then writes one ID per entry of
    // ids. The ids must therefore not outnumber the parents, or the loop would write past the node
    // IDs.
    kinetra::Skeleton* SkeletonWithIDs(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids,
                                       kinetra::memory::Allocator& allocator)
    {
        kinetra::Skeleton* skeleton = kinetratest::MakeSkeleton(parents, allocator);
        for (size_t i = 0; i < ids.size(); ++i)
            skeleton->m_ID[(uint32_t)i] = ids[i];
        return skeleton;
    }

    // Avatar nodes with IDs 0, 11, 12, 13; with human, a human of three nodes 0, 12 and 99.
    kinetra::AvatarConstant* MakeAvatarConstant(kinetra::memory::Allocator& allocator, bool human)
    {
        kinetra::AvatarConstantParts parts;
        // Node 0 is the root, node 1 its child, and nodes 2 and 3 are both children of node 1. The
        // IDs are small made-up numbers rather than path hashes, so a test can tell at a glance
        // which node an index refers to.
        parts.skeleton = SkeletonWithIDs({-1, 0, 1, 1}, {0, 11, 12, 13}, allocator);
        // Both poses are made from the same skeleton that goes into the parts, so their node
        // counts agree with it.
        parts.skeletonPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        parts.defaultPose = kinetra::CreateSkeletonPose(*parts.skeleton, allocator);
        if (human)
        {
            kinetra::Human* h = kinetra::NewConstant<kinetra::Human>(allocator);
            // The IDs are chosen so that matching them against the avatar's gives three different
            // results: 0 is found at avatar node 0, 12 at node 2, and 99 nowhere. A rebuilt index
            // array must therefore read 0, 2, -1.
            kinetra::Skeleton* skeleton = SkeletonWithIDs({-1, 0, 0}, {0, 12, 99}, allocator);
            h->m_Skeleton.Set(skeleton);
            h->m_SkeletonPose.Set(kinetra::CreateSkeletonPose(*skeleton, allocator));
            // Present, so that writing links no default hands from the writer's allocator.
            h->m_LeftHand.Set(kinetra::NewConstant<kinetra::Hand>(allocator));
            h->m_RightHand.Set(kinetra::NewConstant<kinetra::Hand>(allocator));
            parts.human = h;
        }
        return kinetra::CreateAvatarConstant(parts, allocator);
    }

    class AvatarAssets : public kinetratest::ConstantFixture
    {
    protected:
        // An avatar written with the given constant and read back by kind.
        enum Damage { kIntact, kNoHumanIndices, kBadRootMotionBone };
        // A source avatar with a constant of its own (writing links default records into the
        // constant from the source's allocator), damaged after adopting it, read back by kind.
        void ReadBack(bool human, Avatar& target, kinetratest::ReadKind kind, Damage damage = kIntact, uint32_t size = 0)
        {
            // The source lives only as long as this call. What the target holds afterwards was
            // read from the bytes, and cannot be the source's own constant.
            Owned<Avatar> source;
            kinetra::AvatarConstant* constant = MakeAvatarConstant(source->GetAllocator(), human);
            // A fatal assertion returns from this helper, not from the test that called it, which
            // is also why the helper returns void. A caller goes on after a failure here, with the
            // failure already recorded.
            ASSERT_NE(nullptr, constant);
            source->SetName("Body");
            source->GetTOS()[0] = core::string("");
            source->GetTOS()[Crc("Child/Grandchild")] = core::string("Child/Grandchild");
            // The avatar keeps this very pointer, so the changes made through constant below still
            // reach what is written. The size is handed over by the caller and may be 0, in which
            // case no block size is known when reading.
            source->SetAvatarConstant(constant, size);
            // The skeleton has nodes 0 to 3, so 9 lies out of range while the rest of the constant
            // stays well formed.
            if (damage == kBadRootMotionBone)
                constant->m_RootMotionBoneIndex = 9;  // no such node
            // The array and its count are cleared together, so that the stored form is a proper
            // empty array. The human itself stays, which leaves an avatar that is human but has no
            // map from human nodes to avatar nodes.
            if (damage == kNoHumanIndices)
            {
                constant->m_HumanSkeletonIndexArray.Set(nullptr);  // as an older writer left it
                constant->m_HumanSkeletonIndexCount = 0;
            }
            // The tree comes from the same object as the bytes, after any damage, so that it
            // describes exactly what was written.
            const TypeTree tree = kinetratest::ObjectTree(*source);
            bytes = kinetratest::WriteObject(*source);
            ASSERT_TRUE(kinetratest::ReadObjectAs(kind, target, tree, bytes));
        }
        // Holds the bytes of the latest ReadBack. A second call in the same test replaces them, so
        // a comparison made afterwards is with the second write.
        dynamic_array<uint8_t> bytes{kMemTest};
    };
}

TEST(AvatarPathIDs, TheRootIsZeroAndAGrandchildTheCRCOfItsSlashedPath)
{
    EXPECT_EQ(0u, CRC32End(kPathHashStart));
    // AppendPathHash returns a running hash that can still be extended, and CRC32End turns it into
    // an ID. The unfinished value must be kept for the children: appending to a finished ID would
    // give a different hash.
    const uint32_t child = AppendPathHash(kPathHashStart, "Child");
    EXPECT_EQ(Crc("Child"), CRC32End(child));
    // The slash is supplied by AppendPathHash when it extends a path. The first step, from
    // kPathHashStart, adds none, as the plain hash of "Child" above shows.
    EXPECT_EQ(Crc("Child/Grandchild"), CRC32End(AppendPathHash(child, "Grandchild")));
}

TEST_F(AvatarAssets, AGenericAvatarIsNotHumanAndItsConstantIsLeftAlone)
{
    Owned<Avatar> avatar;
    EXPECT_EQ(nullptr, avatar->GetAvatarConstant());
    EXPECT_FALSE(avatar->IsHuman());
    kinetra::AvatarConstant* constant = MakeAvatarConstant(avatar->GetAllocator(), false);
    ASSERT_NE(nullptr, constant);
    // The pointer is taken before the check so that it can be compared afterwards. An equal
    // pointer and a count of 0 show that the repair does not run for an avatar without a human.
    const int32_t* indices = constant->m_HumanSkeletonIndexArray.Get();
    avatar->SetAvatarConstant(constant, 0);
    avatar->CheckConsistency();
    EXPECT_EQ(constant, avatar->GetAvatarConstant());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_EQ(indices, constant->m_HumanSkeletonIndexArray.Get());
    EXPECT_EQ(0u, constant->m_HumanSkeletonIndexCount);
}

TEST_F(AvatarAssets, AnEmptyHumanIndexArrayIsRebuiltPerHumanNodeInEveryReadKind)
{
    for (int kind = 0; kind < kinetratest::kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<Avatar> read;
        // Capturing starts before the read, so that a message from either the read or the later
        // check would fail the test. The repair is expected to be silent.
        kinetratest::LogCapture log;
        ReadBack(true, *read, (kinetratest::ReadKind)kind, kNoHumanIndices);
        EXPECT_EQ(0u, read->GetAvatarConstant()->m_HumanSkeletonIndexCount);  // as stored until the check
        read->CheckConsistency();
        EXPECT_TRUE(log.entries.empty()) << (log.entries.empty() ? std::string() : std::string(log.entries[0].message));
        ASSERT_NE(nullptr, read->GetAvatarConstant());
        EXPECT_TRUE(read->IsHuman());
        const kinetra::AvatarConstant& repaired = *read->GetAvatarConstant();
        // The array gets one entry per human node, three here, and not one per avatar node, of
        // which there are four. Human ID 12 sits at avatar node 2, hence the 2 in the second
        // entry; 99 has no avatar node and gives -1, not a missing entry.
        ASSERT_EQ(3u, repaired.m_HumanSkeletonIndexCount);
        EXPECT_EQ(0, repaired.m_HumanSkeletonIndexArray[0]);
        EXPECT_EQ(2, repaired.m_HumanSkeletonIndexArray[1]);
        EXPECT_EQ(-1, repaired.m_HumanSkeletonIndexArray[2]);
        EXPECT_STREQ("Body", read->GetName());
        ASSERT_EQ(2u, read->GetTOS().size());
        EXPECT_EQ("Child/Grandchild", std::string(read->GetTOS().at(Crc("Child/Grandchild")).c_str()));
    }
}

TEST_F(AvatarAssets, AConstantThatFailsItsCheckIsDropped)
{
    Owned<Avatar> read;
    ReadBack(false, *read, kinetratest::kBinary, kBadRootMotionBone);
    // The capture begins after the read, so the single message counted below can only come from
    // the awake.
    kinetratest::LogCapture log;
    read->AwakeAfterLoad(0);  // no consistency pass ran: the awake checks
    EXPECT_EQ(1u, log.entries.size());
    // The constant is dropped whole; the bad index is not reset on its own. Code that uses an
    // avatar must therefore cope with a null constant after loading.
    EXPECT_EQ(nullptr, read->GetAvatarConstant());
    EXPECT_FALSE(read->IsHuman());
}

TEST_F(AvatarAssets, TheStoredSizeComesFirstAndACorrectOneCostsOneBlock)
{
    Owned<Avatar> measured;
    // The first read passes size 0, so the allocator falls back to a block of its default size.
    // That run is used to measure how much the constant needs.
    ReadBack(true, *measured, kinetratest::kBinary);
    const kinetra::memory::ChainedAllocator& first = measured->GetAllocator();
    ASSERT_EQ(nullptr, first.GetFirstBlock()->next) << "the sample must fit one default block to be measured";
    // The bytes in use are the distance from the start of the payload to the cursor. This holds
    // only while there is a single block, since the cursor would otherwise belong to a later one;
    // the assertion above makes sure of that.
    const uint32_t size = (uint32_t)(first.GetCursor() - first.GetFirstBlock()->payload);

    Owned<Avatar> read;
    ReadBack(true, *read, kinetratest::kBinary, kIntact, size);
    Owned<Avatar> source;  // the tree of an avatar with a constant
    source->SetAvatarConstant(MakeAvatarConstant(source->GetAllocator(), true), size);
    const TypeTree tree = kinetratest::ObjectTree(*source);
    // The size field stands before the constant, so a reader knows how large a block to reserve
    // before it makes the first record. Swapping the two fields would defeat that and change the
    // stored form.
    EXPECT_EQ("string m_Name\nunsigned int m_AvatarSize\nAvatarConstant m_Avatar v3\nmap m_TOS\n",
              kinetratest::TopLevelFields(tree));
    // The first child is the name and its next sibling the size, so this line checks the flags of
    // m_AvatarSize. It depends on the field order checked just above.
    EXPECT_EQ((uint32_t)kReadOnlyInEditorMask, tree.Root().FirstChild().NextSibling().GetNode().metaFlags);
    ASSERT_NE(nullptr, read->GetAllocator().GetFirstBlock());
    EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock()->next);
    // The block is exactly as large as the stored size, and the null next pointer shows that
    // everything fitted. A size too small by even one record would have needed a second block.
    EXPECT_EQ(size, read->GetAllocator().GetFirstBlock()->payloadSize);
    // The bytes are those of the second ReadBack, the one that carried the size. Writing the
    // avatar again must give the same length.
    EXPECT_EQ(bytes.size(), kinetratest::WriteObject(*read).size());
}

// [SECTION] Masks

TEST(AvatarMaskAsset, ANewOrResetMaskIncludesEveryPartAndNoElements)
{
    Owned<AvatarMask> mask;
    EXPECT_EQ(std::vector<uint32_t>(13, 1u), std::vector<uint32_t>(mask->GetMask().begin(), mask->GetMask().end()));
    // One mask entry and one element are changed first, so that Reset has something to undo in
    // both arrays.
    mask->GetMask()[3] = 0;
    mask->GetElements().emplace_back().m_Path = core::string("Hips");
    mask->Reset();
    EXPECT_EQ(std::vector<uint32_t>(13, 1u), std::vector<uint32_t>(mask->GetMask().begin(), mask->GetMask().end()));
    EXPECT_EQ(0u, mask->GetElements().size());
}

TEST(AvatarMaskAsset, BodyPartsPastTheStoredEntriesAreIncluded)
{
    Owned<AvatarMask> mask;
    mask->GetMask().resize_without_fill(5);
    for (uint32_t i = 0; i < 5; ++i)
        mask->GetMask()[i] = 0;
    // The five stored entries are all 0, so parts 0 to 4 read 0. Part 5 and those after it have no
    // entry and read 1, which means a short mask leaves the missing parts switched on.
    for (uint32_t part = 0; part < AvatarMask::kBodyPartCount; ++part)
        EXPECT_EQ(part < 5 ? 0u : 1u, mask->GetBodyPart(part)) << part;
    mask->GetMask().resize(20, 0u);  // entries past the thirteenth count for nothing
    // Entry 15 exists here and holds 0, yet the answer is 1. The limit is therefore the number of
    // body parts and not the length of the array.
    EXPECT_EQ(1u, mask->GetBodyPart(15));
}

TEST(AvatarMaskAsset, TreeAndRoundTripInEveryKind)
{
    Owned<AvatarMask> mask;
    mask->SetName("Upper");
    mask->GetMask().resize_without_fill(7);  // a count other than 13 stays
    // Only the last entry is 1, so a read that shifted or cut the array would show up in entry 0
    // or entry 6.
    for (uint32_t i = 0; i < 7; ++i)
        mask->GetMask()[i] = i == 6 ? 1u : 0u;
    // The reference is good only until the next emplace_back, which may move the elements. Both
    // fields are set before the second element is added for that reason.
    TransformMaskElement& element = mask->GetElements().emplace_back();
    element.m_Path = core::string("Hips/Spine");
    element.m_Weight = 0.5f;
    mask->GetElements().emplace_back().m_Path = core::string("Hips");
    const TypeTree tree = kinetratest::ObjectTree(*mask);
    // The dump pins down the names, order, sizes and flags of the stored fields. A change to the
    // mask's transfer shows up here first, and it affects files already written.
    EXPECT_EQ("AvatarMask Base size=-1 flags=0x8000\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  vector m_Mask size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      unsigned int data size=4 flags=0x4\n"
              "  vector m_Elements size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      TransformMaskElement data size=-1 flags=0x8000\n"
              "        string m_Path size=-1 flags=0x4000\n"
              "          Array Array size=-1 array flags=0x1\n"
              "            int size size=4 flags=0x1\n"
              "            char data size=1 flags=0x1\n"
              "        float m_Weight size=4 flags=0x4\n",
              kinetratest::Dump(tree));
    const dynamic_array<uint8_t> bytes = kinetratest::WriteObject(*mask);
    for (int kind = 0; kind < kinetratest::kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<AvatarMask> read;
        ASSERT_TRUE(kinetratest::ReadObjectAs((kinetratest::ReadKind)kind, *read, tree, bytes));
        EXPECT_STREQ("Upper", read->GetName());
        ASSERT_EQ(7u, read->GetMask().size());
        EXPECT_EQ(1u, read->GetMask()[6]);
        EXPECT_EQ(0u, read->GetMask()[0]);
        ASSERT_EQ(2u, read->GetElements().size());
        EXPECT_STREQ("Hips/Spine", read->GetElements()[0].m_Path.c_str());
        EXPECT_EQ(0.5f, read->GetElements()[0].m_Weight);
        EXPECT_STREQ("Hips", read->GetElements()[1].m_Path.c_str());
        // The second element never had its weight set, so this checks that the default of 0
        // survives the round trip.
        EXPECT_EQ(0.0f, read->GetElements()[1].m_Weight);
        EXPECT_EQ(bytes.size(), kinetratest::WriteObject(*read).size());
    }
}

namespace
{
    // A mask as older files stored it.
    struct OldMaskElement
    {
        core::string path;
        float weight = 0.0f;
        // The type string matches that of the present element type, so the two layouts differ in
        // their field names and not in their type.
        static const char* GetTypeString() { return "TransformMaskElement"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(path, "path");
            transfer.Transfer(weight, "weight");
        }
    };
    struct OldMask
    {
        core::string name;
        dynamic_array<uint32_t> mask{kMemTest};
        std::vector<OldMaskElement> elements;
        static const char* GetTypeString() { return "AvatarMask"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "m_Name");
            // The characters of a name can end at any byte, so padding follows before the mask.
            // Without it the mask would start at a different offset from the one the aligned
            // layout expects.
            transfer.Align();
            transfer.Transfer(mask, "m_Mask");
            transfer.Transfer(elements, "elements");
        }
    };
}

TEST(AvatarMaskAsset, OlderFieldNamesReadIntoTheNewFields)
{
    OldMask old;
    old.name = core::string("Old");
    old.mask.resize(13, 0u);
    old.elements.push_back(OldMaskElement{core::string("Root/Arm"), 0.75f});
    // The tree is built from the old struct, so it carries the names path, weight and elements.
    // The read has to match these to the fields m_Path, m_Weight and m_Elements, which is why it
    // is the converting one.
    const TypeTree tree = kinetratest::TreeOf(old);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(old);
    Owned<AvatarMask> read;
    ASSERT_TRUE(kinetratest::ReadObjectConverting(*read, tree, bytes));
    ASSERT_EQ(1u, read->GetElements().size());
    EXPECT_STREQ("Root/Arm", read->GetElements()[0].m_Path.c_str());
    EXPECT_EQ(0.75f, read->GetElements()[0].m_Weight);
    // A new mask holds 1 for every part, so a 0 here proves that the stored mask was read and not
    // just left at its default.
    EXPECT_EQ(0u, read->GetBodyPart(0));
}
}  // namespace avatar_asset_tests
