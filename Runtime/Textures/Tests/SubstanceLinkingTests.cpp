// Linking batches of materials: one record and handle per batch, a package pushed once per
// material of a prototype, clones reusing their prototype's stored block, the shuffle
// descriptors, and every failure with the materials it breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/TextureFormat.h"

namespace substance_linking_tests
{

namespace
{
    using procedural_test::InputSpec;
    using procedural_test::OutputSpec;
    using procedural_test::ProceduralTest;

    class SubstanceLinkingTest : public ProceduralTest
    {
    protected:
        // Made on first use and then reused. A new archive for each call would give materials of
        // different packages, and neither a shared record nor a reused block could be seen.
        SubstanceArchive* Bricks()
        {
            if (m_Archive == nullptr)
                m_Archive = MakeArchive(PackageOf({BricksSpec()}));
            return m_Archive;
        }
        // Makes the materials without running the system in between, so their link requests still
        // wait when Drive runs and go out as a single batch. MakeBatch(3) gives M0, M1 and M2; the
        // failure tests rely on this order to know which material is hit.
        std::vector<ProceduralMaterial*> MakeBatch(int count)
        {
            std::vector<ProceduralMaterial*> materials;
            for (int i = 0; i < count; ++i)
                materials.push_back(MakeMaterial(Bricks(), BricksSpec(), ("M" + std::to_string(i)).c_str()));
            return materials;
        }
        static bool IsBroken(ProceduralMaterial* material) { return material->GetProceduralData().IsBroken(); }
        // True once each texture has its generated pixels uploaded. A material without textures
        // gives true as well, so the answer says something only for one that has outputs.
        bool Generated(ProceduralMaterial* material)
        {
            for (size_t i = 0; i < material->GetTextures().size(); ++i)
                if (TextureOf(material, i)->GetUploadState() != ProceduralOutputDesc::kGeneratedUploaded)
                    return false;
            return true;
        }
        // A clone as a renderer's instance makes it, kept for the tear-down with its textures.
        ProceduralMaterial* CloneOf(ProceduralMaterial* source)
        {
            Material* clone = source->CloneProcedural();
            EXPECT_NE(clone, nullptr);
            m_Objects.push_back(clone->GetInstanceID());
            return static_cast<ProceduralMaterial*>(clone);
        }
        // Call after RebuildTextures: until then a clone lists its source's textures, so an
        // earlier call would note those again and miss the ones the rebuild makes.
        void KeepTextures(ProceduralMaterial* material)
        {
            for (const PPtr<ProceduralTexture>& texture : material->GetTextures())
                m_Objects.push_back(texture.GetInstanceID());
        }

        SubstanceArchive* m_Archive = nullptr;
    };

    TEST_F(SubstanceLinkingTest, TwoMaterialsOfOnePrototypePushThePackageTwiceAndShareOneRecord)
    {
        const std::vector<ProceduralMaterial*> materials = MakeBatch(2);
        ASSERT_TRUE(Drive());
        // Two materials give two pushes of the same package, because each needs outputs of its
        // own, but one link serves them both.
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerPushAssembly), 2);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 1);
        const ProceduralMaterialData& a = materials[0]->GetProceduralData();
        const ProceduralMaterialData& b = materials[1]->GetProceduralData();
        ASSERT_NE(a.linkedData, nullptr);
        EXPECT_EQ(a.linkedData, b.linkedData);
        EXPECT_NE(a.outputs[0].GetLinkedUID(), b.outputs[0].GetLinkedUID()) << "each has outputs of its own";
        EXPECT_NE(a.inputs[1].linkedIdentifier, b.inputs[1].linkedIdentifier) << "the second push was renumbered";
        EXPECT_TRUE(Generated(materials[0]));
        EXPECT_TRUE(Generated(materials[1]));
        EXPECT_FALSE(a.linkedData->ownedByPackage);
        EXPECT_TRUE(m_Archive->GetData()->linkedByPrototype.empty()) << "only a lone clone stores its block";
        EXPECT_FALSE(m_Archive->GetData()->pushed);
        EXPECT_TRUE(m_Archive->GetData()->pushedNames.empty());
    }

    // The source links (1 call). The first clone is alone in its batch, links (2 calls) and stores
    // its block under the prototype's name. The second clone finds that block, so the count stays
    // at 2. Each must be driven to its end before the next is made, or the clones would wait
    // together and neither would be a lone one.
    TEST_F(SubstanceLinkingTest, LoneCloneStoresItsBlockAndTheNextCloneMakesNoLinkCall)
    {
        ProceduralMaterial* source = MakeMaterial(Bricks(), BricksSpec());
        ASSERT_TRUE(Drive());
        ProceduralMaterial* first = CloneOf(source);
        EXPECT_NE(first->GetFlags() & ProceduralMaterialData::kClone, 0u);
        EXPECT_NE(first->GetFlags() & ProceduralMaterialData::kCloneTextures, 0u);
        EXPECT_EQ(first->GetTextures()[0], source->GetTextures()[0]) << "the source's textures until the first rebuild";
        first->RebuildTextures();
        KeepTextures(first);
        ASSERT_TRUE(Drive());
        EXPECT_NE(first->GetTextures()[0], source->GetTextures()[0]);
        EXPECT_EQ(std::string(TextureOf(first, 0)->GetName()), std::string(TextureOf(source, 0)->GetName()) + " (Clone)");
        EXPECT_TRUE(Generated(first));
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 2);
        const auto& stored = m_Archive->GetData()->linkedByPrototype;
        ASSERT_EQ(stored.count("Bricks"), 1u);
        EXPECT_TRUE(first->GetProceduralData().linkedData->ownedByPackage);
        EXPECT_EQ(first->GetProceduralData().linkedData->block, stored.at("Bricks").bytes);

        ProceduralMaterial* second = CloneOf(source);
        second->RebuildTextures();
        KeepTextures(second);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 2) << "the stored block was used";
        EXPECT_TRUE(Generated(second));
        EXPECT_EQ(second->GetProceduralData().linkedData->blockSize, stored.at("Bricks").size);
        // The block is shared but the record is not: each of the two clones has its own.
        EXPECT_NE(second->GetProceduralData().linkedData, first->GetProceduralData().linkedData);
    }

    TEST_F(SubstanceLinkingTest, SelectFailureOfOneOfThreeBreaksOnlyIt)
    {
        const std::vector<ProceduralMaterial*> materials = MakeBatch(3);
        threads_test::LogCapture log;
        // The reset first, then the last item's outputs: the last item's first select fails.
        SubstanceKitFailCall(kSubstanceCallLinkerSelectOutputs, 3, 1);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to pack substance (Substance_Linker_Select_Select, 3)"));
        EXPECT_FALSE(IsBroken(materials[0]));
        EXPECT_FALSE(IsBroken(materials[1]));
        // Outputs are selected from the last item back, so letting the reset through makes the
        // failure hit the material with index 2.
        EXPECT_TRUE(IsBroken(materials[2]));
        // The two that are left still share one record, as in a batch without a failure; the
        // broken one must hold no record at all.
        EXPECT_EQ(materials[0]->GetProceduralData().linkedData, materials[1]->GetProceduralData().linkedData);
        EXPECT_NE(materials[0]->GetProceduralData().linkedData, nullptr);
        EXPECT_EQ(materials[2]->GetProceduralData().linkedData, nullptr);
        EXPECT_TRUE(Generated(materials[0]));
        EXPECT_TRUE(Generated(materials[1]));
    }

    struct FailureCase
    {
        const char* name;
        SubstanceKitCall call;
        // Number of calls of this kind that succeed before the one that fails; 0 fails the first.
        int skip;
        const char* message;
        bool broken;  // false: left out of the batch, linked again later
    };
    class SubstanceLinkFailureTest : public SubstanceLinkingTest, public ::testing::WithParamInterface<FailureCase> {};

    TEST_P(SubstanceLinkFailureTest, IsLoggedAndBreaksTheMaterialsItConcerns)
    {
        const FailureCase& c = GetParam();
        threads_test::LogCapture log;
        // Armed before the materials exist, so no call of the link can slip past it. The error
        // code is 2 for each row; the row chooses the call.
        SubstanceKitFailCall(c.call, 2, c.skip);
        const std::vector<ProceduralMaterial*> materials = MakeBatch(2);
        // Drive has to come to rest although nothing was generated: a broken material must not
        // keep the system busy.
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
        for (ProceduralMaterial* material : materials)
        {
            EXPECT_EQ(IsBroken(material), c.broken) << c.name;
            EXPECT_EQ(Generated(material), !c.broken) << c.name;
            // Loading asks for one generation. A healthy material gets it and falls back to 0, a
            // broken one stays at 1, so this count alone does not say that work is under way.
            EXPECT_EQ(material->GetPendingGenerations(), c.broken ? 1 : 0)
                << "a broken material keeps what it never got";
        }
    }

    // Each row fails a call that the whole batch depends on, so both materials break. The reset
    // row fails the first select call, which comes before the selects of the items; the test with
    // three materials lets that call through and so hits a single item. The context and handle
    // rows share one message.
    INSTANTIATE_TEST_SUITE_P(
        Cases, SubstanceLinkFailureTest,
        ::testing::Values(
            FailureCase{"context", kSubstanceCallLinkerContextInit, 0, "Failed to initialize substance linker", true},
            FailureCase{"handle", kSubstanceCallLinkerHandleInit, 0, "Failed to initialize substance linker", true},
            FailureCase{"reset", kSubstanceCallLinkerSelectOutputs, 0,
                        "Failed to pack substances (substanceLinkerHandleSelectOutputs)", true},
            FailureCase{"link", kSubstanceCallLinkerLink, 0, "Failed to pack substances (substanceLinkerHandleLink)", true},
            FailureCase{"engine handle", kSubstanceCallHandleInit, 0, "Failed to pack substances (substanceHandleInit)", true}));

    TEST_F(SubstanceLinkingTest, FailedPushLeavesTheMaterialOutUntilItsNextLink)
    {
        threads_test::LogCapture log;
        // One push is let through, so the second, for materials[1], fails. That call uses the
        // failure up, and the push of the next link succeeds.
        SubstanceKitFailCall(kSubstanceCallLinkerPushAssembly, 2, 1);
        const std::vector<ProceduralMaterial*> materials = MakeBatch(2);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"));
        // Unlike a failed select or shuffle, a failed push does not break the material: it misses
        // this batch and can still be linked by another.
        EXPECT_FALSE(IsBroken(materials[1]));
        EXPECT_TRUE(Generated(materials[0]));
        EXPECT_TRUE(Generated(materials[1])) << "linked by the link its generation asked for again";
        // Linked in two batches, hence two records although the prototype is the same.
        EXPECT_NE(materials[0]->GetProceduralData().linkedData, materials[1]->GetProceduralData().linkedData);
    }

    TEST_F(SubstanceLinkingTest, ShuffleFailureBreaksOnlyThatMaterial)
    {
        threads_test::LogCapture log;
        // With nothing skipped the first shuffled output fails, which belongs to materials[0]; the
        // error code 3 comes back in the message.
        SubstanceKitFailCall(kSubstanceCallLinkerCreateShuffledOutput, 3, 0);
        const std::vector<ProceduralMaterial*> materials = MakeBatch(2);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to pack substance (ShuffleOutputs, 3)"));
        EXPECT_TRUE(IsBroken(materials[0]));
        EXPECT_FALSE(IsBroken(materials[1]));
        EXPECT_TRUE(Generated(materials[1]));
    }

    TEST_F(SubstanceLinkingTest, InputTheHandleDoesNotHoldBreaksTheMaterial)
    {
        MaterialSpec spec = BricksSpec();
        // Made before the spec is changed. Both materials use the archive built from a plain
        // BricksSpec, so the package knows nothing of the input 999 added next, and the linked
        // handle has nothing to match it with.
        ProceduralMaterial* good = MakeMaterial(Bricks(), spec, "Good");
        spec.inputs.push_back(InputSpec{999, kSubstanceInputFloat, "ghost", {0, 0, 0, 0}, {}});
        threads_test::LogCapture log;
        ProceduralMaterial* bad = MakeMaterial(Bricks(), spec, "Bad");
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to pack substances (SubstanceInputDesc)"));
        EXPECT_TRUE(IsBroken(bad));
        // The batch's handle exists and serves the good material, but the broken one must not
        // point to its record.
        EXPECT_EQ(bad->GetProceduralData().linkedData, nullptr);
        EXPECT_TRUE(Generated(good));
    }

    TEST_F(SubstanceLinkingTest, MissingIdentifiersAreFetchedFromALinkOfThePackageAlone)
    {
        MaterialSpec spec = BricksSpec();
        // Keeps the material from being awakened by MakeMaterial, so its inputs can be changed
        // before it asks for its link; AwakeAfterLoad below does the asking.
        spec.awake = false;
        ProceduralMaterial* material = MakeMaterial(Bricks(), spec);
        std::vector<SubstanceInput>& inputs = material->GetProceduralData().inputs;
        // Identifier 0 stands for a missing one, and the index says which input of the package to
        // read it from: index 0 gives 11, index 1 gives 12.
        inputs[0].internalIdentifier = 0;
        inputs[0].internalIndex = 0;
        inputs[1].internalIdentifier = 0;
        inputs[1].internalIndex = 1;
        material->AwakeAfterLoad(4);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(inputs[0].internalIdentifier, 11u);
        EXPECT_EQ(inputs[1].internalIdentifier, 12u);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerLink), 2) << "the fetch's link and the batch's";
        EXPECT_TRUE(Generated(material));
    }

    TEST_F(SubstanceLinkingTest, FailedIdentifierFetchLeavesTheMaterialOut)
    {
        MaterialSpec spec = BricksSpec();
        spec.awake = false;
        ProceduralMaterial* material = MakeMaterial(Bricks(), spec);
        material->GetProceduralData().inputs[0].internalIdentifier = 0;
        threads_test::LogCapture log;
        // The fetch pushes the package before the batch does, so failing the first push fails the
        // fetch. The next attempt finds the failure used up, fetches the identifier and links.
        SubstanceKitFailCall(kSubstanceCallLinkerPushAssembly, 2, 0);
        material->AwakeAfterLoad(4);
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(log.Contains("Failed to initialize substance linker"));
        EXPECT_FALSE(IsBroken(material));
        EXPECT_TRUE(Generated(material)) << "fetched by the next link";
    }

    TEST_F(SubstanceLinkingTest, SpecialInputsAreLinkedAsConstants)
    {
        MaterialSpec spec = BricksSpec();
        spec.flags = ProceduralMaterialData::kSpecialInputsConstant;
        ProceduralMaterial* material = MakeMaterial(Bricks(), spec);
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallLinkerSetConstantInput), 1);
        // The highest unsigned value marks an input that has no place in the handle; it is not an
        // index to look up.
        EXPECT_EQ(material->GetProceduralData().inputs[0].internalIndex, ~0u) << "a constant leaves the handle's inputs";
        EXPECT_FALSE(IsBroken(material));
        EXPECT_TRUE(Generated(material));
        EXPECT_EQ(m_Device.uploads[TextureOf(material, 0)->GetTextureID()].width, 16);
    }

    // [SECTION] Shuffle descriptors
    struct DescriptorCase
    {
        const char* name;
        int textureFormat;
        int usageKind;
        bool inverted;
        bool grayscale;
        // Source output, source channel, minimum and maximum level, in the order of the texture's
        // own channels. Levels 0 to 1 pass a channel on as it is, 1 to 0 invert it: {5, 1, 1, 0}
        // is channel 1 of output 5, inverted.
        SubstanceShuffleChannel channels[4];
        // 1 in the rows where some channel has inverted levels, otherwise 0.
        uint32_t levelsUsed;
    };
    class SubstanceShuffleTest : public ::testing::TestWithParam<DescriptorCase> {};

    TEST_P(SubstanceShuffleTest, ChannelsFollowTheTexture)
    {
        const DescriptorCase& c = GetParam();
        ProceduralOutputDesc output;
        output.shuffleSourceUID = 5;
        output.textureFormat = c.textureFormat;
        output.usageKind = c.usageKind;
        // The alpha source is set for each row, so the two normal map rows also show that their
        // usages ignore it.
        output.alphaSource = 2;
        // The halves differ so that they can be told apart: the expected source is 9, the low
        // half, not 8.
        output.alphaSourceUID = (uint64_t(8) << 32) | 9;
        output.alphaSourceIsInverted = c.inverted;
        output.alphaSourceIsGrayscale = c.grayscale;
        const SubstanceShuffleDescriptor descriptor = BuildShuffleDescriptor(output);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(descriptor.channels[i].sourceUID, c.channels[i].sourceUID) << c.name << i;
            EXPECT_EQ(descriptor.channels[i].sourceChannel, c.channels[i].sourceChannel) << c.name << i;
            EXPECT_EQ(descriptor.channels[i].levelMinimum, c.channels[i].levelMinimum) << c.name << i;
            EXPECT_EQ(descriptor.channels[i].levelMaximum, c.channels[i].levelMaximum) << c.name << i;
        }
        EXPECT_EQ(descriptor.levelsUsed, c.levelsUsed) << c.name;
    }

    // The first row puts colour channels 0 to 2 of output 5 first and channel 3 of the alpha
    // source last; ARGB moves that alpha to the front and the colours up by one. A grey source is
    // read from channel 0 instead of 3, and inverting swaps its levels. Usage 4 keeps the four
    // channels of output 5 and inverts channel 1. Usage 3 writes the inverted channel 1 three
    // times and puts channel 0 in the last place.
    INSTANTIATE_TEST_SUITE_P(
        Cases, SubstanceShuffleTest,
        ::testing::Values(
            DescriptorCase{"rgba", kTexFormatRGBA32, 0, false, false,
                           {{5, 0, 0, 1}, {5, 1, 0, 1}, {5, 2, 0, 1}, {9, 3, 0, 1}}, 0},
            DescriptorCase{"argb", kTexFormatARGB32, 0, false, false,
                           {{9, 3, 0, 1}, {5, 0, 0, 1}, {5, 1, 0, 1}, {5, 2, 0, 1}}, 0},
            DescriptorCase{"grey inverted alpha", kTexFormatRGBA32, 0, true, true,
                           {{5, 0, 0, 1}, {5, 1, 0, 1}, {5, 2, 0, 1}, {9, 0, 1, 0}}, 1},
            DescriptorCase{"normal map", kTexFormatRGBA32, 4, false, false,
                           {{5, 0, 0, 1}, {5, 1, 1, 0}, {5, 2, 0, 1}, {5, 3, 0, 1}}, 1},
            DescriptorCase{"packed normal map", kTexFormatRGBA32, 3, false, false,
                           {{5, 1, 1, 0}, {5, 1, 1, 0}, {5, 1, 1, 0}, {5, 0, 0, 1}}, 1}));

    TEST(SubstanceShuffleOutputs, AlphaUsersJoinTheAlteredOutputsAndTakeTheNewUIDs)
    {
        SubstancePackage package;
        package.prototypes.push_back(procedural_test::MakePrototype(
            "P", {InputSpec{11, kSubstanceInputFloat, "x", {0, 0, 0, 0}, {}}}, {OutputSpec{21}, OutputSpec{22}}));
        const std::vector<uint8_t> bytes = WriteSubstancePackage(package);
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        // The handle is made from the context and the package is pushed into the handle, so this
        // order is fixed, and the releases at the end run in reverse. 0 means success.
        ASSERT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform), 0u);
        ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
        ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()), 0u);

        std::vector<ProceduralOutputDesc> outputs(2);
        outputs[0].substanceTextureUID = (uint64_t(21) << 32) | 21;
        outputs[1].substanceTextureUID = (uint64_t(22) << 32) | 22;
        outputs[1].alphaSource = 1;
        outputs[1].alphaSourceUID = (uint64_t(21) << 32) | 21;
        std::vector<SubstanceInput> inputs(1);
        // The input alters output 21 only. Output 22 takes its alpha from 21, so a change of this
        // input must regenerate 22 as well, or its alpha would be out of date.
        inputs[0].alteredTexturesUID = {21};
        ASSERT_EQ(ShuffleOutputs(linker, outputs, inputs), 0u);
        // The previous linked UIDs are kept as the sources to read from, while the linked UIDs
        // themselves are replaced by those of the new shuffled outputs.
        EXPECT_EQ(outputs[0].shuffleSourceUID, 21u);
        EXPECT_EQ(outputs[1].shuffleSourceUID, 22u);
        EXPECT_NE(outputs[0].GetLinkedUID(), 21u);
        EXPECT_NE(outputs[1].GetLinkedUID(), outputs[0].GetLinkedUID());
        EXPECT_EQ(outputs[1].GetUID(), 22u) << "the package UID stays";
        EXPECT_EQ(inputs[0].alteredTexturesUID, (std::set<uint32_t>{21, 22}));
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
    }
}

}  // namespace substance_linking_tests
