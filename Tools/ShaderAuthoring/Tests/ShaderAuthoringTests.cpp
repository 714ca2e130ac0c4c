// The authoring kit: shaders it writes read back through the engine (plain, swapped, and by
// tree), their platform parts parse to the code and keywords given, and the older layouts
// it builds convert on reading.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace shader_authoring_tests
{

namespace
{
    // A null device whose renderer is chosen by the test, so a read can pick a platform part
    // without real graphics. m_Renderer is inherited, so it is assigned in the body once the base
    // is built.
    class RendererDevice : public GfxDeviceNull
    {
    public:
        explicit RendererDevice(int renderer) { m_Renderer = renderer; }
    };

    // Installs the device before each test and owns every shader the test creates through Keep.
    class KitTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        // The global device pointer is cleared first, because m_Device dies with the fixture and
        // must not stay installed. The shaders are then deleted with no device set.
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
        }
        // Registers a shader for deletion in TearDown and hands it straight back. Null passes
        // through unregistered, so a failed Build reaches the caller's ASSERT_NE. Register a
        // shader once only, or TearDown deletes it twice.
        Shader* Keep(Shader* shader)
        {
            if (shader != nullptr)
                m_Objects.push_back(shader);
            return shader;
        }
        // An empty shader to read into. It gets its own instance ID, so several can live side by
        // side in one test.
        Shader* Fresh()
        {
            Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            return Keep(shader);
        }

        // A shader with a forward pass of two vertex variants and one fragment variant,
        // parts for platforms 5, 9 and 15.
        Shader* Authored(shaderkit::ShaderBuilder& builder)
        {
            const float white[4] = {1, 1, 1, 1};
            builder.Property("_Color", "Main Color", 1, white);
            builder.Property("_MainTex", "Base", 4, nullptr, "white", 2);
            builder.Fallback("Kit/Fallback");
            builder.SubShader(150).Tag("RenderType", "Opaque");
            builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            builder.State().zWrite = shaderkit::ByProperty("_KitZWrite");
            builder.State().culling = shaderkit::Constant(2);
            // The values are keywords, hardware tier, program type and code, as the first test's
            // checks on tier 1 and type 3 show. The codes differ in length and content, so an
            // entry taken from the wrong variant is noticed.
            builder.Variant(kProgramVertex, {{}, 3, 2, {0xAA, 0xBB, 0xCC}});
            builder.Variant(kProgramVertex, {{"KIT_FOG"}, 1, 2, {1, 2, 3, 4, 5}});
            builder.Variant(kProgramFragment, {{"KIT_FOG", "KIT_SHADOWS"}, 3, 3, {9}});
            // The fixture's device selects platform 9, which sits between two others, so neither
            // the first nor the last part can pass for the right one.
            builder.Platform(5).Platform(9).Platform(15);
            return Keep(builder.Build());
        }

        RendererDevice m_Device{11};  // OpenGL ES 3: platform 9
        // Raw pointers owned by the fixture and freed in TearDown.
        std::vector<Object*> m_Objects;
    };
}

// Goes from builder to bytes to a new shader, then checks the parsed form, the program entries
// behind it, and what remains after an ordinary engine write.
TEST_F(KitTest, AnAuthoredShaderReadsBackWithItsPlatformPart)
{
    shaderkit::ShaderBuilder builder("Kit/Lit");
    Shader* authored = Authored(builder);
    ASSERT_NE(authored, nullptr);
    dynamic_array<uint8_t> bytes(kMemTest);
    ASSERT_TRUE(shaderkit::WriteShaderBytes(*authored, false, bytes));

    Shader* shader = Fresh();
    ASSERT_TRUE(ReadObjectFromMemory(*shader, bytes));
    EXPECT_EQ(shader->GetParsedName(), core::string("Kit/Lit"));
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    const SerializedShader& form = *shader->GetParsedForm();
    EXPECT_EQ(form.m_FallbackName, core::string("Kit/Fallback"));
    ASSERT_EQ(form.m_SubShaders.size(), 1u);
    const SerializedPass& pass = form.m_SubShaders[0].m_Passes[0];
    // The expected name is made by the same ByProperty call the builder was given, so the two
    // property names are compared rather than a value.
    EXPECT_EQ(pass.m_State.zWrite.name, shaderkit::ByProperty("_KitZWrite").name);
    EXPECT_EQ(pass.m_State.culling.val, 2.0f);
    // Tags are held as IDs on both sides, key and value. A missing LightMode makes at() throw,
    // which fails the test.
    EXPECT_EQ(pass.m_Tags.tags.at(Pictrix::GetShaderTagID("LightMode")), Pictrix::GetShaderTagID("ForwardBase"));

    // Each sub-program's entry in the platform-9 part parses to the code and keywords given.
    ProgramBlobView blob(shader->GetPlatformBlob().data(), shader->GetPlatformBlob().size());
    // Two vertex variants and one fragment variant make three entries. The parts for the other two
    // platforms add nothing to this count.
    ASSERT_EQ(blob.GetEntryCount(), 3u);
    const SerializedSubProgram& fog = pass.m_Programs[kProgramVertex].m_SubPrograms[1];
    // The parsed form refers to its code by index. The fog variant was added second, so it is
    // sub-program 1 and also entry 1.
    EXPECT_EQ(fog.m_BlobIndex, 1u);
    EXPECT_EQ(fog.m_ShaderHardwareTier, 1);
    const uint8_t* entry = nullptr;
    size_t size = 0;
    ASSERT_TRUE(blob.GetEntry(fog.m_BlobIndex, entry, size));
    SerializedSubProgram parsed;
    ASSERT_TRUE(ParseProgramBlobEntry(entry, size, parsed));
    EXPECT_EQ(std::vector<uint8_t>(parsed.m_Code.begin(), parsed.m_Code.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // The keywords are stored in the entry and in the parsed form, and both must agree. The check
    // on KIT_FOG below rules out two sets that are equal only because both are empty.
    EXPECT_TRUE(parsed.m_KeywordSet == fog.m_KeywordSet);
    EXPECT_TRUE(fog.m_KeywordSet.IsEnabled(GetOrCreateKeyword("KIT_FOG")));
    const SerializedSubProgram& frag = pass.m_Programs[kProgramFragment].m_SubPrograms[0];
    ASSERT_TRUE(blob.GetEntry(frag.m_BlobIndex, entry, size));
    EXPECT_EQ(GetProgramBlobEntryType(entry, size), 3);

    // A write by the engine then drops the code again.
    dynamic_array<uint8_t> again(kMemTest);
    // WriteObjectToMemory leaves the platform part out, so the shader read from these bytes has an
    // empty blob yet still counts as baked.
    WriteObjectToMemory(*shader, again);
    Shader* plain = Fresh();
    ASSERT_TRUE(ReadObjectFromMemory(*plain, again));
    EXPECT_TRUE(plain->GetPlatformBlob().empty());
    EXPECT_TRUE(plain->IsBaked());
}

// Reads one shader along three paths and requires the same result from each: native order, swapped
// order, and field by field through a type tree.
TEST_F(KitTest, SwappedAndConvertingReadsEqualThePlainRead)
{
    shaderkit::ShaderBuilder builder("Kit/Swapped");
    Shader* authored = Authored(builder);
    ASSERT_NE(authored, nullptr);
    dynamic_array<uint8_t> plainBytes(kMemTest), swappedBytes(kMemTest);
    ASSERT_TRUE(shaderkit::WriteShaderBytes(*authored, false, plainBytes));
    ASSERT_TRUE(shaderkit::WriteShaderBytes(*authored, true, swappedBytes));
    // If swapping changed nothing, the comparisons further down would prove nothing, so the two
    // inputs must differ first.
    EXPECT_NE(std::vector<uint8_t>(plainBytes.begin(), plainBytes.end()),
              std::vector<uint8_t>(swappedBytes.begin(), swappedBytes.end()));

    Shader* plain = Fresh();
    Shader* swapped = Fresh();
    Shader* converted = Fresh();
    ASSERT_TRUE(ReadObjectFromMemory(*plain, plainBytes));
    // The last argument asks for a swapped read and has to match the true given to
    // WriteShaderBytes above.
    ASSERT_TRUE(ReadObjectFromMemory(*swapped, swappedBytes, kNoTransferFlags, nullptr, true));
    TypeTree tree;
    // The tree describes the layout of plainBytes, since both come from the same authored shader.
    // The converting read finds its fields through it.
    GenerateTypeTree(*authored, tree);
    MemoryCacheReader cacher(plainBytes);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, plainBytes.size(), kNoTransferFlags, kMemShader);
    converted->TransferConvertingRead(transfer);
    transfer.End();

    // The shaders are compared by writing each one back in the same form, which covers all written
    // fields at once.
    dynamic_array<uint8_t> a(kMemTest), b(kMemTest), c(kMemTest);
    WriteObjectToMemory(*plain, a);
    WriteObjectToMemory(*swapped, b);
    WriteObjectToMemory(*converted, c);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end()));
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(c.begin(), c.end()));
    // An engine write drops the platform part, so the byte comparison above cannot see it and the
    // blobs are compared separately.
    for (const Shader* s : {swapped, converted})
        EXPECT_EQ(std::vector<uint8_t>(s->GetPlatformBlob().begin(), s->GetPlatformBlob().end()),
                  std::vector<uint8_t>(plain->GetPlatformBlob().begin(), plain->GetPlatformBlob().end()));
}

TEST_F(KitTest, TheShaderTreeBeginsWithTheStoredFields)
{
    Shader* shader = Fresh();
    TypeTree tree;
    GenerateTypeTree(*shader, tree);
    // Collects type and name of the root's direct children, in order; deeper nodes are skipped.
    // The whole list is compared, so a field added, removed, renamed or moved fails here.
    std::string top;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator it(&tree, i);
        if (it.GetNode().depth == 1)
            top += std::string(it.GetType()) + " " + it.GetName() + "\n";
    }
    EXPECT_EQ(top,
              "string m_Name\n"
              "SerializedShader m_ParsedForm\n"
              "vector platforms\n"
              "vector offsets\n"
              "vector compressedLengths\n"
              "vector decompressedLengths\n"
              "vector compressedBlob\n"
              "vector m_Dependencies\n"
              "bool m_ShaderIsBaked\n");
}

TEST_F(KitTest, AShaderFileWrittenWithTheWriterCarriesTheParts)
{
    shaderkit::ShaderBuilder builder("Kit/File");
    Shader* authored = Authored(builder);
    ASSERT_NE(authored, nullptr);
    // Each byte order gets a writer of its own, so nothing carries over between the rounds. The
    // checks cover a successful write and a plausible size; the image is not parsed.
    for (bool big : {false, true})
    {
        SerializedFileWriter writer;
        SerializedFileFormat format;
        format.bigEndian = big;
        const int file = writer.AddFile("kit.assets", format);
        ASSERT_TRUE(writer.AddObject(file, *authored, 1));
        SerializedFileImage image;
        ASSERT_TRUE(writer.WriteToMemory(file, image)) << big;
        EXPECT_GT(image.bytes.size(), 200u);
    }
}

// Builds a version 1 shader state and a version 2 property sheet, then reads each into the current
// type through the tree that came with it.
TEST_F(KitTest, OlderLayoutsConvertOnReading)
{
    SerializedShaderState v2;
    v2.rtBlend[0].srcBlend = shaderkit::Constant(6);
    v2.rtBlend[0].colMask = shaderkit::ByProperty("_KitMask");
    v2.zTest = shaderkit::Constant(3);
    v2.m_LOD = 7;
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTest);
    shaderkit::MakeVersion1State(v2, tree, bytes);
    EXPECT_EQ(tree.Root().GetNode().version, 1);
    SerializedShaderState state;
    // Set to true beforehand, so the false expected below can only come from the read.
    state.rtSeparateBlend = true;
    {
        // The scope ends the reader before bytes is filled again for the property sheet.
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemShader);
        transfer.Transfer(state, "Base");
        transfer.End();
    }
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 6.0f);
    EXPECT_EQ(state.rtBlend[0].colMask.name, v2.rtBlend[0].colMask.name);
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(state.zTest.val, 3.0f);
    EXPECT_EQ(state.m_LOD, 7);
    // Target 7 was set neither in v2 nor in state, so this shows the mask an untouched target ends
    // up with.
    EXPECT_EQ(state.rtBlend[7].colMask.val, 15.0f);

    MorvaPropertySheet sheet;
    FastPropertyName color, glossy, tex;
    color.Init("_KitColor");
    glossy.Init("_KitGlossy");
    tex.Init("_KitTex");
    // One value goes into each of the three tables, so a table that is lost or mixed up in
    // conversion shows in the result.
    sheet.ColorEntry(color) = ColorRGBAf(0.5f, 0.25f, 1, 1);
    sheet.FloatEntry(glossy) = 0.75f;
    sheet.TexEnvEntry(tex).m_Offset = Vector2f(2, 3);
    shaderkit::MakeVersion2PropertySheet(sheet, tree, bytes);
    MorvaPropertySheet read;
    {
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemShader);
        transfer.Transfer(read, "Base");
        // End returns how far the read got. Equality with the size means no bytes were left over.
        EXPECT_EQ(transfer.End(), bytes.size());
    }
    // Comparing written bytes also covers the fields this test never set, such as the rest of the
    // texture entry.
    dynamic_array<uint8_t> expected(kMemTest), actual(kMemTest);
    WriteValueToMemory(sheet, expected);
    WriteValueToMemory(read, actual);
    EXPECT_EQ(std::vector<uint8_t>(actual.begin(), actual.end()), std::vector<uint8_t>(expected.begin(), expected.end()));
}

}  // namespace shader_authoring_tests
