// The stored forms of ProceduralMaterial, ProceduralTexture and SubstanceArchive over the
// transfer kinds: what a read and a write do beyond copying (flags and behaviour, the
// prototype name, the inputs' push bits, Format), the legacy layouts a converting read
// takes, the type tree, and the references a remap visits.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace procedural_forms_tests
{

namespace
{
    using procedural_test::ProceduralTest;

    // The parameterised fixtures further down derive from this class as well, so their tests share
    // the same helpers.
    class ProceduralFormsTest : public ProceduralTest
    {
    protected:
        // A material with one texture, a package and one input of each interesting kind,
        // not woken (its stored fields only).
        ProceduralMaterial* MakeStoredMaterial()
        {
            // The references point at real objects, so that later checks can compare them and
            // their instance IDs.
            SubstanceArchive* archive = Make<SubstanceArchive>();
            ProceduralTexture* texture = Make<ProceduralTexture>();
            Texture2D* image = Make<Texture2D>();
            ProceduralMaterial* material = Make<ProceduralMaterial>();
            // The material gets a name while prototypeName stays empty. The tests of the prototype
            // rule depend on that difference.
            material->SetName("Mat");
            material->SetSubstancePackage(archive);
            material->GetTextures().push_back(PPtr<ProceduralTexture>(texture));
            ProceduralMaterialData& data = material->GetProceduralData();
            // Bits 17 and 2 are set. Bit 17 is the one that a write clears, so 0x4 is what
            // remains.
            data.flags = 0x20004;
            data.loadingBehavior = 4;
            data.hash = Hash128(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull);
            SubstanceInput input;
            input.name = "tint";
            input.label = "Tint";
            input.group = "Colour";
            input.visibleIf = "true";
            input.type = 7;
            input.value.scalar[2] = 0.25f;
            input.value.texture = PPtr<Texture2D>(image);
            input.internalType = 2;
            input.internalIndex = 3;
            input.internalIdentifier = 77;
            input.componentLabels = {"R", "G", "B"};
            input.minimum = -1.0f;
            input.maximum = 2.0f;
            input.step = 0.5f;
            input.flags = 0x17;  // hint bits and modified: a load keeps only what is not push state
            input.alteredTexturesUID = {9, 3};
            // The negative value checks that enum values keep their sign when stored.
            input.enumValues = {SubstanceEnumItem{4, "four"}, SubstanceEnumItem{-2, "minus two"}};
            data.inputs.push_back(input);
            material->SetAnimationUpdateRate(33);
            return material;
        }
    };

    // [SECTION] ProceduralMaterial
    TEST_F(ProceduralFormsTest, MaterialComesBackAndWritingDropsRuntimeBits)
    {
        ProceduralMaterial* source = MakeStoredMaterial();
        // The write changes the source after storing it. The bytes still hold flags 0x20004 and an
        // empty prototype name, while the object is left with 0x4 and "Mat". The reads below
        // therefore have to apply the same rules themselves.
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        EXPECT_EQ(source->GetFlags(), 0x4u) << "bit 17 is cleared once written";
        EXPECT_EQ(source->GetProceduralData().prototypeName, "Mat") << "the empty name is replaced after writing";

        // The same bytes are read twice, once as written and once with the byte order flipped.
        // Each pass starts from its own copy and a new material, so nothing carries over.
        for (bool swapped : {false, true})
        {
            std::vector<uint8_t> stored = bytes;
            if (swapped)
            {
                // The flipper needs the type tree to know where each value starts and how wide it
                // is, since strings and single bytes must not be reversed like integers.
                TypeTree tree = serializetest::TreeOf(*source);
                serializetest::ByteOrderFlipper(tree, stored).Run();
                // Makes sure the flip really altered the data before it is read as swapped.
                ASSERT_NE(stored, bytes);
            }
            ProceduralMaterial* read = Make<ProceduralMaterial>();
            ASSERT_TRUE(serializetest::ReadObject(*read, stored, swapped)) << swapped;
            const ProceduralMaterialData& data = read->GetProceduralData();
            EXPECT_EQ(data.flags, 0x4u) << "written with bit 17, read without it";
            EXPECT_EQ(data.loadingBehavior, 4);
            EXPECT_EQ(data.prototypeName, "Mat") << "stored empty, read as the material's name";
            EXPECT_EQ(data.hash, source->GetProceduralData().hash);
            // MakeStoredMaterial sets neither the size nor the mipmap flag, so these are the
            // values a material has without being given any.
            EXPECT_EQ(read->GetWidth(), 9);
            EXPECT_TRUE(read->GetGenerateMipmaps());
            EXPECT_EQ(read->GetAnimationUpdateRate(), 33);
            ASSERT_EQ(read->GetTextures().size(), 1u);
            // References must come back equal to the source's, so the read has to name the same
            // objects and not copies of them.
            EXPECT_EQ(read->GetTextures()[0], source->GetTextures()[0]);
            EXPECT_EQ(read->GetSubstancePackage(), source->GetSubstancePackage());
            ASSERT_EQ(data.inputs.size(), 1u);
            const SubstanceInput& input = data.inputs[0];
            // Traced from the stored value: 0x17 without bit 2 is 0x13, and with bit 3 added it is
            // 0x1B.
            EXPECT_EQ(input.flags, 0x1Bu) << "bit 2 cleared, bit 3 set, the rest kept";
            EXPECT_EQ(input.label, "Tint");
            EXPECT_EQ(input.visibleIf, "true");
            EXPECT_EQ(input.value.scalar[2], 0.25f);
            EXPECT_EQ(input.value.texture, source->GetProceduralData().inputs[0].value.texture);
            EXPECT_EQ(input.internalIdentifier, 77u);
            EXPECT_EQ(input.componentLabels, (std::vector<core::string>{"R", "G", "B"}));
            EXPECT_EQ(input.step, 0.5f);
            EXPECT_EQ(input.alteredTexturesUID, (std::set<uint32_t>{3, 9}));
            ASSERT_EQ(input.enumValues.size(), 2u);
            EXPECT_EQ(input.enumValues[1].value, -2);
            EXPECT_EQ(input.enumValues[1].text, "minus two");
        }
    }

    TEST_F(ProceduralFormsTest, WrittenNameIsTheReplacedOneOnTheSecondWrite)
    {
        ProceduralMaterial* source = MakeStoredMaterial();
        // Only the side effect of this first write counts: it fills the empty prototype name with
        // "Mat", and the second write then stores that text.
        serializetest::WriteObject(*source);
        const std::vector<uint8_t> again = serializetest::WriteObject(*source);
        ProceduralMaterial* read = Make<ProceduralMaterial>();
        ASSERT_TRUE(serializetest::ReadObject(*read, again));
        // Renaming after the read shows that the prototype name is a string of its own and does
        // not follow the material's name.
        read->SetName("Other");
        EXPECT_EQ(read->GetProceduralData().prototypeName, "Mat") << "the field holds the name now";
    }

    TEST_F(ProceduralFormsTest, TypeTreeNamesTheFieldsInOrderAndDropsBit17)
    {
        ProceduralMaterial* material = MakeStoredMaterial();
        // Generating the tree runs the same clean-up on the material as a write does, so the
        // object differs afterwards although no data was stored.
        const TypeTree tree = serializetest::TreeOf(*material);
        EXPECT_EQ(material->GetFlags(), 0x4u);
        EXPECT_EQ(material->GetProceduralData().prototypeName, "Mat");
        EXPECT_EQ(tree.Root().GetNode().version, 6) << "the Material part's version";

        std::vector<std::pair<std::string, std::string>> fields;
        bool seenWidth = false;
        // Only direct children of the root are visited. The members of an input or of the hash do
        // not show up in the list.
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const std::string name = tree.GetName(child.GetNode().nameOffset);
            // Once m_Width has been seen the flag stays set. Fields before it are left out, while
            // everything after it is collected, so an extra field at the end also fails the
            // comparison.
            seenWidth = seenWidth || name == "m_Width";
            if (seenWidth)
                fields.emplace_back(name, tree.GetName(child.GetNode().typeNameOffset));
            if (name == "m_GenerateMipmaps")
            {
                // The bool takes one byte, so the texture count after it needs padding to start on
                // a 4-byte boundary. The flag on this node is how a reader that goes by the tree
                // learns of that padding.
                EXPECT_NE(child.GetNode().metaFlags & kAlignBytesFlag, 0u);
            }
        }
        // The order matters as much as the names: a read without conversion takes the values one
        // after another, so moving a field here means a different stored layout.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"m_Width", "int"},
            {"m_Height", "int"},
            {"m_GenerateMipmaps", "bool"},
            {"m_Textures", "vector"},
            {"m_Flags", "unsigned int"},
            {"m_LoadingBehavior", "int"},
            {"m_SubstancePackage", "PPtr<SubstanceArchive>"},
            {"m_Inputs", "vector"},
            {"m_PrototypeName", "string"},
            {"m_AnimationUpdateRate", "int"},
            {"m_Hash", "Hash128"},
        };
        EXPECT_EQ(fields, expected);
    }

    // What a remap visits: textures, package, then each input's texture; the prototype
    // rule runs there too.
    class RecordingRemap : public GenerateIDFunctor
    {
    public:
        // Returning the ID unchanged leaves the material's references as they were, so the test
        // can still compare them with the recorded list afterwards.
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            // A vector keeps the order of the visits and any repeats, both of which a set would
            // lose.
            seen.push_back(oldID);
            return oldID;
        }
        std::vector<InstanceID> seen;
    };

    TEST_F(ProceduralFormsTest, RemapVisitsTexturesPackageAndInputTextures)
    {
        ProceduralMaterial* material = MakeStoredMaterial();
        RecordingRemap remap;
        RemapPPtrTransfer transfer(kNoTransferFlags, false, &remap);
        material->TransferRemapPPtr(transfer);
        const ProceduralMaterialData& data = material->GetProceduralData();
        // Stops the test before the iterator arithmetic below, which would step in front of the
        // beginning if fewer than three IDs had been recorded.
        ASSERT_GE(remap.seen.size(), 3u);
        // Only the last three visits are compared, so references visited earlier in the same
        // transfer do not disturb the result.
        const std::vector<InstanceID> tail(remap.seen.end() - 3, remap.seen.end());
        EXPECT_EQ(tail, (std::vector<InstanceID>{material->GetTextures()[0].GetInstanceID(),
                                                 material->GetSubstancePackage().GetInstanceID(),
                                                 data.inputs[0].value.texture.GetInstanceID()}));
        // The remap applies only the prototype rule. A write or a type tree would also have
        // cleared bit 17.
        EXPECT_EQ(data.prototypeName, "Mat");
        EXPECT_EQ(data.flags, 0x20004u) << "a remap leaves the flags alone";
    }

    // [SECTION] Converting reads of older and partial data
    struct LegacyInput
    {
        core::string name;
        uint32_t flags = 0;
        std::set<uint32_t> altered;

        // Uses the type name of the real input but stores just three fields, so a converting read
        // has to supply the rest from defaults.
        static const char* GetTypeString() { return "SubstanceInput"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(flags, "flags");
            transfer.Transfer(altered, "alteredTexturesUID");
        }
    };

    struct LegacyMaterial
    {
        // The version and the two with... switches decide which fields exist. They must not change
        // between generating the tree and writing the bytes, or the two no longer describe the
        // same layout.
        int version = 3;
        core::string name = "Old";
        int32_t maximumSize = 512;
        int32_t width = 64, height = 32;
        bool withMipmaps = true;
        // Bits 17 and 0 are set. The flags test expects both to be gone after a read.
        uint32_t flags = 0x20001;
        bool withBehavior = false;
        int32_t behavior = 2;
        std::vector<LegacyInput> inputs;

        static const char* GetTypeString() { return "ProceduralMaterial"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            // Versions up to 2 store one size for both directions; later ones store width and
            // height separately.
            if (version <= 2)
                transfer.Transfer(maximumSize, "m_MaximumSize");
            else
            {
                transfer.Transfer(width, "m_Width");
                transfer.Transfer(height, "m_Height");
            }
            if (withMipmaps)
            {
                // Stores false on purpose, because a missing field reads as true. That way a test
                // can tell a value that was read from the default.
                bool mipmaps = false;
                transfer.Transfer(mipmaps, "m_GenerateMipmaps");
                transfer.Align();
            }
            transfer.Transfer(flags, "m_Flags");
            if (withBehavior)
                transfer.Transfer(behavior, "m_LoadingBehavior");
            transfer.Transfer(inputs, "m_Inputs");
        }
    };

    // Generates the tree and the bytes from the same legacy value, so that they match, and then
    // lets the object read those bytes through that tree. The legacy value's Transfer is thus the
    // only place where the old layout is spelled out.
    template<class T>
    void ReadLegacy(Object& object, T& legacy)
    {
        TypeTree tree;
        GenerateTypeTree(legacy, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteValueToMemory(legacy, bytes);
        serializetest::ConvertingRead(object, tree, serializetest::ToVector(bytes));
    }

    TEST_F(ProceduralFormsTest, VersionTwoMaximumSizeFillsWidthAndHeight)
    {
        LegacyMaterial legacy;
        legacy.version = 2;
        legacy.withMipmaps = false;
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        ReadLegacy(*material, legacy);
        // The single stored 512 has to end up in both dimensions.
        EXPECT_EQ(material->GetWidth(), 512);
        EXPECT_EQ(material->GetHeight(), 512);
        EXPECT_TRUE(material->GetGenerateMipmaps()) << "missing: true";
        // The legacy layout has no prototype name, so the field starts empty and takes the
        // material's stored name.
        EXPECT_EQ(material->GetProceduralData().prototypeName, "Old");
    }

    TEST_F(ProceduralFormsTest, StoredMipmapsAndSizesOfLaterVersionsAreRead)
    {
        // The defaults describe version 3 with separate sizes and a stored mipmap flag.
        LegacyMaterial legacy;
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        ReadLegacy(*material, legacy);
        EXPECT_EQ(material->GetWidth(), 64);
        EXPECT_EQ(material->GetHeight(), 32);
        EXPECT_FALSE(material->GetGenerateMipmaps());
    }

    struct FlagsCase
    {
        bool withBehavior;
        int expectedBehavior;
    };
    // Joins the fixture with WithParamInterface instead of TestWithParam, which would bring in
    // ::testing::Test as a base a second time.
    class ProceduralFlagsFormTest : public ProceduralFormsTest, public ::testing::WithParamInterface<FlagsCase> {};

    TEST_P(ProceduralFlagsFormTest, OldFlagsGiveTheBehaviourUnlessItIsStored)
    {
        LegacyMaterial legacy;
        legacy.withBehavior = GetParam().withBehavior;
        // The second 9 is dropped by the std::set before anything is written. Duplicates in the
        // stored bytes are a separate test.
        legacy.inputs = {LegacyInput{"a", 0x6, {9, 3, 9}}, LegacyInput{"b", 0x0, {}}};
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        ReadLegacy(*material, legacy);
        const ProceduralMaterialData& data = material->GetProceduralData();
        EXPECT_EQ(data.loadingBehavior, GetParam().expectedBehavior);
        // Stored as 0x20001: neither bit is left, whether or not a behaviour was stored beside it.
        EXPECT_EQ(data.flags, 0u);
        ASSERT_EQ(data.inputs.size(), 2u);
        // 0x6 without bit 2 is 0x2, and with bit 3 added it is 0xA. The second input starts at 0
        // and gets just bit 3.
        EXPECT_EQ(data.inputs[0].flags, 0xAu);
        EXPECT_EQ(data.inputs[1].flags, 0x8u);
        EXPECT_EQ(data.inputs[0].alteredTexturesUID, (std::set<uint32_t>{3, 9}));
        EXPECT_EQ(data.inputs[1].type, 1) << "missing fields keep the input's defaults";
        // The default limits are the lowest and highest finite floats, so an input stored without
        // a range is in effect unlimited.
        EXPECT_EQ(data.inputs[1].minimum, -3.4028235e38f);
        EXPECT_EQ(data.inputs[1].maximum, 3.4028235e38f);
        EXPECT_EQ(data.inputs[1].step, 0.0f);
    }

    // Without a stored behaviour the old flags 0x20001 give 1. With one, the stored 2 wins over
    // the flags.
    INSTANTIATE_TEST_SUITE_P(Cases, ProceduralFlagsFormTest,
                             ::testing::Values(FlagsCase{false, 1}, FlagsCase{true, 2}));

    TEST_F(ProceduralFormsTest, StoredDuplicatesOfTheAlteredSetReadAsASetAndWriteBackSorted)
    {
        LegacyMaterial legacy;
        legacy.inputs = {LegacyInput{"a", 0, {}}};
        // The set type cannot hold duplicates: write the stored count and elements by hand.
        TypeTree tree;
        // The tree describes the layout and not the contents, so it still fits after the set is
        // given an element and after the bytes are edited.
        GenerateTypeTree(legacy, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The single element 7 serves as a marker that can be found again in the written bytes.
        legacy.inputs[0].altered = {7};
        WriteValueToMemory(legacy, bytes);
        std::vector<uint8_t> stored = serializetest::ToVector(bytes);
        // The set as stored in little-endian order: a count of 1, followed by the element 7.
        const uint8_t one[8] = {1, 0, 0, 0, 7, 0, 0, 0};
        auto at = std::search(stored.begin(), stored.end(), one, one + 8);
        ASSERT_NE(at, stored.end());
        // Kept as an index, because the erase and the insert below invalidate the iterator.
        const size_t offset = (size_t)(at - stored.begin());
        // A count of 3 and the elements 9, 3, 9. These 16 bytes replace 8, and since the set is
        // the last field the legacy material transfers, no later field is shifted.
        const uint32_t replaced[4] = {3, 9, 3, 9};
        stored.erase(stored.begin() + (ptrdiff_t)offset, stored.begin() + (ptrdiff_t)offset + 8);
        stored.insert(stored.begin() + (ptrdiff_t)offset, reinterpret_cast<const uint8_t*>(replaced),
                      reinterpret_cast<const uint8_t*>(replaced) + 16);
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        // Calls the converting read directly, since ReadLegacy would write the bytes afresh and
        // lose the edit.
        serializetest::ConvertingRead(*material, tree, stored);
        ASSERT_EQ(material->GetProceduralData().inputs.size(), 1u);
        EXPECT_EQ(material->GetProceduralData().inputs[0].alteredTexturesUID, (std::set<uint32_t>{3, 9}));

        // Written back: count 2, then 3, 9.
        const std::vector<uint8_t> written = serializetest::WriteObject(*material);
        const uint8_t sorted[12] = {2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0};
        // Searching for the sequence spares the test from knowing where the set lies within the
        // whole written material.
        EXPECT_NE(std::search(written.begin(), written.end(), sorted, sorted + 12), written.end());
    }

    // [SECTION] ProceduralTexture
    struct FormatCase
    {
        // The value put into the source, the value expected after a read, and the texture format
        // expected once the texture is awake.
        int32_t stored;
        int32_t read;
        int textureFormat;
    };
    class ProceduralTextureFormTest : public ProceduralFormsTest, public ::testing::WithParamInterface<FormatCase> {};

    TEST_P(ProceduralTextureFormTest, FormatOutsideZeroToThreeReadsAsZero)
    {
        ProceduralTexture* source = Make<ProceduralTexture>();
        source->SetName("tex");
        source->GetDescriptionForLoading().format = GetParam().stored;
        // The identifier sits in the upper 32 bits, so GetUID has to return 0x15 here.
        source->GetDescriptionForLoading().substanceTextureUID = 0x0000001500000000ull;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        for (bool swapped : {false, true})
        {
            std::vector<uint8_t> stored = bytes;
            if (swapped)
                serializetest::ByteOrderFlipper(serializetest::TreeOf(*source), stored).Run();
            ProceduralTexture* read = Make<ProceduralTexture>();
            ASSERT_TRUE(serializetest::ReadObject(*read, stored, swapped));
            EXPECT_EQ(read->GetDescriptionForLoading().format, GetParam().read);
            EXPECT_EQ(read->GetDescriptionForLoading().GetUID(), 0x15u);
            // The output description is checked only after this call, which has to turn the format
            // that was read into a texture format.
            read->AwakeAfterLoadThreaded();
            EXPECT_EQ(read->GetOutputDescription().textureFormat, GetParam().textureFormat);
        }
        // A converting read goes through the type tree instead of taking the bytes in order, so
        // the range rule is checked on that path too.
        ProceduralTexture* converted = Make<ProceduralTexture>();
        serializetest::ConvertingRead(*converted, serializetest::TreeOf(*source), bytes);
        EXPECT_EQ(converted->GetDescriptionForLoading().format, GetParam().read);
    }

    // Formats 1 and 3 share RGBA32. The values 7 and -1 lie on either side of the valid range and
    // must both behave exactly like 0.
    INSTANTIATE_TEST_SUITE_P(Cases, ProceduralTextureFormTest,
                             ::testing::Values(FormatCase{0, 0, kTexFormatPVRTC_RGBA4}, FormatCase{1, 1, kTexFormatRGBA32},
                                               FormatCase{2, 2, kTexFormatPVRTC_RGB4}, FormatCase{3, 3, kTexFormatRGBA32},
                                               FormatCase{7, 0, kTexFormatPVRTC_RGBA4},
                                               FormatCase{-1, 0, kTexFormatPVRTC_RGBA4}));

    TEST_F(ProceduralFormsTest, RemapOfATextureResetsOnlyFormatsAboveThree)
    {
        // Here -1 stays, unlike in a read, so the remap tests only the upper end of the range. The
        // loop keeps the temporary vector alive while its pairs are in use.
        for (const auto& [before, after] : std::vector<std::pair<int32_t, int32_t>>{{7, 0}, {-1, -1}, {2, 2}})
        {
            ProceduralTexture* texture = Make<ProceduralTexture>();
            texture->GetDescriptionForLoading().format = before;
            RecordingRemap remap;
            RemapPPtrTransfer transfer(kNoTransferFlags, false, &remap);
            texture->TransferRemapPPtr(transfer);
            EXPECT_EQ(texture->GetDescriptionForLoading().format, after) << before;
        }
    }

    TEST_F(ProceduralFormsTest, TextureKeepsBakedDataSettingsAndUsage)
    {
        ProceduralTexture* source = Make<ProceduralTexture>();
        source->SetName("baked");
        // Two RGBA32 pixels of 4 bytes each, with every byte different so that a shifted or
        // reordered copy shows.
        const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        source->SetBakedData(pixels, sizeof(pixels), TextureParameters{2, 1, 1, kTexFormatRGBA32});
        source->GetSettingsForLoading().m_WrapMode = 1;
        // A reference into the source itself, so these assignments have to come before the write.
        ProceduralOutputDesc& description = source->GetDescriptionForLoading();
        description.alphaSource = 3;
        // As with the texture's own identifier, the value is in the upper half: 7 shifted up by 32
        // bits reads back as 7.
        description.alphaSourceUID = 0x0000000700000000ull;
        description.alphaSourceIsGrayscale = true;
        description.mipmaps = 2;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ProceduralTexture* read = Make<ProceduralTexture>();
        ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        EXPECT_EQ(std::vector<uint8_t>(read->GetBakedData().begin(), read->GetBakedData().end()),
                  std::vector<uint8_t>(pixels, pixels + 8));
        EXPECT_EQ(read->GetBakedParameters().width, 2);
        EXPECT_EQ(read->GetSettings().m_WrapMode, 1);
        EXPECT_EQ(read->GetDescriptionForLoading().alphaSource, 3);
        EXPECT_EQ(read->GetDescriptionForLoading().GetAlphaSourceUID(), 7u);
        EXPECT_TRUE(read->GetDescriptionForLoading().alphaSourceIsGrayscale);
        EXPECT_EQ(read->GetDescriptionForLoading().mipmaps, 2);
    }

    // [SECTION] SubstanceArchive
    TEST_F(ProceduralFormsTest, ArchiveKeepsItsPackageBytesInTheSharedData)
    {
        SubstanceArchive* source = Make<SubstanceArchive>();
        source->SetName("pkg");
        // Nine bytes is not a multiple of 4, so the alignment after the data has something to add.
        const std::vector<uint8_t> package = {'M', 'S', 'B', 'P', 1, 0, 0, 0, 0};
        // The new bytes are left uninitialised, so the copy that follows has to cover the full
        // size.
        source->GetData()->packageData.resize_without_fill(package.size());
        memcpy(source->GetData()->packageData.data(), package.data(), package.size());
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        EXPECT_EQ(bytes.size() % 4, 0u) << "the bytes are followed by alignment";
        SubstanceArchive* read = Make<SubstanceArchive>();
        ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        EXPECT_STREQ(read->GetName(), "pkg");
        // Comparing whole vectors also checks the length: the padding must not be read as part of
        // the package.
        EXPECT_EQ(serializetest::ToVector(read->GetData()->packageData), package);
        // The archive ID is checked only after this call and must be the instance ID of the object
        // that was read, not that of the source.
        read->AwakeAfterLoad(3);
        EXPECT_EQ(read->GetData()->archiveID, read->GetInstanceID());
    }
}

}  // namespace procedural_forms_tests
