// The canvas component: defaults, the serialized form over every read kind and its older
// version, and the setters with their clamps and refusals.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace canvas_tests
{

namespace
{
    // Exercises a canvas in two ways: through its setters, and through bytes that are written out
    // and loaded back. Write produces a record, Read loads it directly in either byte order, and
    // ConvertingRead loads it field by field against a type tree. One round-trip test sends the
    // same record down all three paths, and a hand-built older record goes through the converting
    // path alone. The setter tests separate a canvas's stored value from its effective one,
    // because a nested canvas can answer with a value that belongs to another canvas.
    class CanvasTest : public uitest::CanvasFixture
    {
    protected:
        static std::vector<uint8_t> Write(Object& object)
        {
            // The writer fills a dynamic_array. The bytes are copied into a std::vector so that a
            // test can duplicate them and swap the copy in place.
            dynamic_array<uint8_t> bytes(kMemDefault);
            WriteObjectToMemory(object, bytes);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
        // The swapped flag only tells the reader which byte order to expect. The caller must pass
        // bytes that have already been swapped.
        static bool Read(Object& object, const std::vector<uint8_t>& bytes, bool swapped)
        {
            dynamic_array<uint8_t> source(kMemDefault);
            for (uint8_t b : bytes)
                source.push_back(b);
            return ReadObjectFromMemory(object, source, kNoTransferFlags, nullptr, swapped);
        }
        // The tree must describe exactly these bytes, since the fields are found through it.
        // Nothing is returned, so success shows only in the target's fields afterwards.
        static void ConvertingRead(Object& object, const TypeTree& tree, const std::vector<uint8_t>& bytes)
        {
            dynamic_array<uint8_t> source(kMemDefault);
            for (uint8_t b : bytes)
                source.push_back(b);
            cameratest::ConvertingRead(object, tree, source);
        }
    };

    TEST_F(CanvasTest, ANewCanvasHasTheDefaults)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        // This object is built by hand because MakeCanvas takes a render mode, which would hide
        // the component's own default.
        GameObject* go = CreateGameObjectWithComponents("Fresh", "RectTransform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        UI::Canvas* fresh = static_cast<UI::Canvas*>(AddComponentUnchecked(*go, ::TypeOf<UI::Canvas>()));
        // The mode is compared as its stored integer: 2 for a fresh canvas, while
        // kRenderModeScreenCamera is stored as 1 in the round trip below.
        EXPECT_EQ(fresh->GetStoredRenderMode(), 2);
        EXPECT_EQ(fresh->GetPlaneDistance(), 100.0f);
        EXPECT_TRUE(fresh->GetReceivesEvents());
        EXPECT_EQ(fresh->GetSortingBucketNormalizedSize(), 0.0f);
        EXPECT_EQ(fresh->GetAdditionalShaderChannels(), 0);
        EXPECT_EQ(fresh->GetScaleFactor(), 1.0f);
        EXPECT_EQ(fresh->GetReferencePixelsPerUnit(), 100.0f);
        // An index of -1 means the canvas has not been placed among its siblings. Nested sorting
        // puts such a canvas last, although -1 is below every placed index.
        EXPECT_EQ(fresh->GetNestedOrderIndex(), -1.0f);
        EXPECT_TRUE(canvas->IsAddedToManager());
    }

    // [SECTION] Serialized form
    TEST_F(CanvasTest, TheVersion3FormRoundTripsInEveryReadKind)
    {
        Camera* camera = MakeCamera();
        // The mode and plane distance differ from what a new target starts with, so a read that
        // skips either field fails the checks below.
        UI::Canvas* source = MakeCanvas("Source", UI::kRenderModeScreenCamera);
        source->SetCamera(camera);
        source->SetPlaneDistance(42.5f);
        source->SetPixelPerfect(true);
        source->SetOverridePixelPerfect(true);
        source->SetTargetDisplay(3);
        source->SetSortingOrder(-7);

        const std::vector<uint8_t> bytes = Write(*source);
        TypeTree tree;
        GenerateTypeTree(*source, tree);
        // Swapping works in place, so it runs on a copy and the original bytes stay usable for the
        // other two kinds.
        std::vector<uint8_t> swapped = bytes;
        // The tree supplies the width of each field. On a little-endian machine 42.5f is stored as
        // 00 00 2A 42 and becomes 42 2A 00 00, while a one-byte bool stays as it is.
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

        for (int kind = 0; kind < 3; ++kind)
        {
            // Each kind loads into a new canvas, so values left by an earlier kind cannot satisfy
            // the checks.
            UI::Canvas* target = MakeCanvas("Target", UI::kRenderModeWorld);
            if (kind == 0)
                EXPECT_TRUE(Read(*target, bytes, false));
            else if (kind == 1)
                EXPECT_TRUE(Read(*target, swapped, true));
            else
                ConvertingRead(*target, tree, bytes);
            EXPECT_EQ(target->GetStoredRenderMode(), 1) << kind;
            // The record holds file and path IDs rather than a pointer, so equality here shows
            // that the reference resolves to the same live camera.
            EXPECT_EQ(target->GetCamera(), camera) << kind;
            EXPECT_EQ(target->GetPlaneDistance(), 42.5f) << kind;
            EXPECT_TRUE(target->GetStoredPixelPerfect()) << kind;
            EXPECT_TRUE(target->GetOverridePixelPerfect()) << kind;
            EXPECT_EQ(target->GetTargetDisplay(), 3) << kind;
            // The stored getter is used because GetSortingOrder may answer from another canvas.
            EXPECT_EQ(target->GetStoredSortingOrder(), -7) << kind;
            // The 0 must survive because the replacement with 25 applies to version-2 records
            // only.
            EXPECT_EQ(target->GetAdditionalShaderChannels(), 0) << kind << ": a version-3 record keeps its channels";
        }
    }

    TEST_F(CanvasTest, TheTypeTreeMatchesTheStoredLayout)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeWorld);
        TypeTree tree;
        GenerateTypeTree(*canvas, tree);
        EXPECT_EQ(tree.Root().GetNode().version, 3);
        struct Row
        {
            const char* type;
            const char* name;
            int byteSize;
            uint32_t metaFlags;
        };
        // The rows follow the order in which the fields are stored, so moving one changes the
        // format. The camera reference takes 12 bytes: a 4-byte file ID and an 8-byte path ID. The
        // four bools together fill 4 bytes, so they do not shift the alignment of the float behind
        // them.
        const Row expected[] = {
            {"int", "m_RenderMode", 4, 0},
            {"PPtr<Camera>", "m_Camera", 12, 0},
            {"float", "m_PlaneDistance", 4, 0},
            {"bool", "m_PixelPerfect", 1, 0},
            {"bool", "m_ReceivesEvents", 1, 0},
            {"bool", "m_OverrideSorting", 1, 0},
            {"bool", "m_OverridePixelPerfect", 1, 0},
            {"float", "m_SortingBucketNormalizedSize", 4, 0},
            {"int", "m_AdditionalShaderChannelsFlag", 4, kAlignBytesFlag},
            {"int", "m_SortingLayerID", 4, kHideInEditorMask},
            {"SInt16", "m_SortingOrder", 2, kHideInEditorMask},
            {"SInt8", "m_TargetDisplay", 1, kHideInEditorMask},
        };
        // Siblings can only be walked forwards, so they are collected first to allow indexing from
        // the end.
        std::vector<TypeTreeIterator> children;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            children.push_back(child);
        const size_t count = sizeof(expected) / sizeof(expected[0]);
        // Without this check the unsigned subtraction below would wrap around when there are fewer
        // children than rows.
        ASSERT_GE(children.size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            // Only the last twelve children are compared, which leaves room for fields stored
            // ahead of the canvas's own. With 15 children, row 0 is matched with child 3.
            const TypeTreeIterator& node = children[children.size() - count + i];
            EXPECT_STREQ(node.GetType(), expected[i].type) << i;
            EXPECT_STREQ(node.GetName(), expected[i].name) << i;
            EXPECT_EQ(node.GetNode().byteSize, expected[i].byteSize) << i;
            // kAnyChildUsesAlignBytesFlag is masked out, so the table lists only the remaining
            // flags of each field.
            EXPECT_EQ(node.GetNode().metaFlags & ~kAnyChildUsesAlignBytesFlag, expected[i].metaFlags) << i;
        }
        // Row 1 of the table is m_Camera, and its first two children are the halves of the
        // reference.
        TypeTreeIterator camera = children[children.size() - count + 1].FirstChild();
        ASSERT_FALSE(camera.IsNull());
        EXPECT_STREQ(camera.GetType(), "int");
        EXPECT_STREQ(camera.GetName(), "m_FileID");
        EXPECT_STREQ(camera.NextSibling().GetType(), "SInt64");
        EXPECT_STREQ(camera.NextSibling().GetName(), "m_PathID");
    }

    // A version-2 canvas record, assembled by hand: the channels are not what it stored.
    struct Version2Canvas
    {
        // Mode 0 and distance 12 differ from the 2 and 100 of a world canvas, so the later checks
        // prove that both fields were taken from the record.
        int32_t renderMode = 0;
        float planeDistance = 12.0f;
        int32_t channels = 3;
        // The record goes by the component's type name although it is a separate struct.
        static const char* GetTypeString() { return "Canvas"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version marks the record as old. With version 3 the stored channels would be
            // kept instead.
            transfer.SetVersion(2);
            transfer.Transfer(renderMode, "m_RenderMode");
            transfer.Transfer(planeDistance, "m_PlaneDistance");
            transfer.Transfer(channels, "m_AdditionalShaderChannelsFlag");
        }
    };

    TEST_F(CanvasTest, AVersion2RecordReadsChannels25)
    {
        // The values rule out a result that is merely combined with the stored bits. Masking 0
        // with 25 would give 0, and or-ing 3 with 25 would give 27, yet each record must read as
        // exactly 25.
        for (int32_t stored : {0, 3, 25, -1})
        {
            UI::Canvas* canvas = MakeCanvas("Old", UI::kRenderModeWorld);
            Version2Canvas record;
            record.channels = stored;
            cameratest::ConvertingReadFrom(*canvas, record);
            EXPECT_EQ(canvas->GetAdditionalShaderChannels(), 25) << stored;
            EXPECT_EQ(canvas->GetPlaneDistance(), 12.0f);
            EXPECT_EQ(canvas->GetStoredRenderMode(), 0);
        }
    }

    // [SECTION] Setters
    TEST_F(CanvasTest, TheScaleFactorIgnoresNaNAndClampsAtTheSetterBound)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        ASSERT_EQ(nested->GetParentCanvas(), root);
        // A nested canvas holds no scale of its own to set here: the call is passed on to the
        // root.
        nested->SetScaleFactor(3.0f);
        EXPECT_EQ(root->GetScaleFactor(), 3.0f) << "the root's value is written";
        // NaN must be rejected explicitly, as it compares false with any bound and could pass
        // through a clamp.
        nested->SetScaleFactor(NAN);
        EXPECT_EQ(root->GetScaleFactor(), 3.0f);
        root->SetScaleFactor(0.0f);
        EXPECT_EQ(root->GetScaleFactor(), 0.0001f);
        root->SetScaleFactor(-5.0f);
        EXPECT_EQ(root->GetScaleFactor(), 0.0001f);
        // The setter left 0.0001, which is under the check's own minimum, so this call raises it
        // to 0.001.
        root->CheckConsistency();
        EXPECT_EQ(root->GetScaleFactor(), 0.001f) << "the consistency check's bound is higher";
    }

    TEST_F(CanvasTest, ReferencePixelsPerUnitClampsButStoresNaN)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        root->SetReferencePixelsPerUnit(0.0f);
        EXPECT_EQ(root->GetReferencePixelsPerUnit(), 0.0001f);
        root->SetReferencePixelsPerUnit(NAN);
        // NaN is unequal even to itself, so the stored value is tested with isnan and not with
        // EXPECT_EQ.
        EXPECT_TRUE(isnan(root->GetReferencePixelsPerUnit()));
    }

    TEST_F(CanvasTest, SortingOrderIsSixteenBitsAndRefusedOnANonOverridingNestedCanvas)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        // The order keeps its low 16 bits: 70000 - 65536 = 4464.
        root->SetSortingOrder(70000);
        EXPECT_EQ(root->GetSortingOrder(), 4464);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        // Without override sorting the setter leaves the stored order at 0, and the getter goes on
        // reporting the root's 4464.
        nested->SetSortingOrder(9);
        EXPECT_EQ(nested->GetStoredSortingOrder(), 0);
        EXPECT_EQ(nested->GetSortingOrder(), 4464) << "read from the sorting canvas";
        // The override has to come first. After it the same call with 9 is accepted, and the
        // canvas answers with its own order.
        nested->SetOverrideSorting(true);
        nested->SetSortingOrder(9);
        EXPECT_EQ(nested->GetSortingOrder(), 9);
    }

    TEST_F(CanvasTest, SortingLayerIsRefusedInOverlayAndUnknownIDsBecomeZero)
    {
        UI::Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeScreenOverlay);
        overlay->SetSortingLayerID(0);
        overlay->SetSortingLayerID(12345);
        EXPECT_EQ(overlay->GetSortingLayerID(), 0);

        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        // An ID that matches no layer is replaced by 0 and not kept.
        world->SetSortingLayerID(0x7654321);
        EXPECT_EQ(world->GetSortingLayerID(), 0) << "no sorting layer has that ID";
        EXPECT_EQ(world->GetSortingLayerValue(), 0);
    }

    TEST_F(CanvasTest, RenderOrderOfAnUnlistedCanvasIsTheRootsLength)
    {
        UI::Canvas* a = MakeCanvas("A", UI::kRenderModeWorld);
        UI::Canvas* b = MakeCanvas("B", UI::kRenderModeWorld);
        EXPECT_EQ(a->GetRenderOrder(), 0);
        EXPECT_EQ(b->GetRenderOrder(), 1);
        // Disabling takes the canvas off the root list. Its render order is then the list's
        // length, which is 1 with one root left.
        b->SetEnabled(false);
        EXPECT_EQ(b->GetRenderOrder(), 1) << "one root left";
        EXPECT_EQ((int)Roots().size(), 1);
    }

    TEST_F(CanvasTest, OverrideSortingOnARootDoesNothing)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        // A root has no parent to override, so the flag stays false and the canvas remains in the
        // root list exactly once.
        root->SetOverrideSorting(true);
        EXPECT_FALSE(root->GetOverrideSorting());
        EXPECT_EQ(RootList(), std::vector<UI::Canvas*>{root});
    }
}

}  // namespace canvas_tests
