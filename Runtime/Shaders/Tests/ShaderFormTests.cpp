// The serialized shader form: the record tree in the binary, swapped, converting, tree and
// remap kinds, the platform choice and the decompression of the chosen part.
#include <gtest/gtest.h>

#include <lz4.h>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace shader_form_tests
{

using namespace ShaderFormTest;

namespace
{
    // A device that reports a chosen renderer code.
    class RendererDevice : public GfxDeviceNull
    {
    public:
        // m_Renderer comes from the base device; setting it is all it takes to steer
        // FindShaderPlatformIndex, which picks its platform by the current device's renderer.
        explicit RendererDevice(int renderer) { m_Renderer = renderer; }
    };

    // Makes a RendererDevice the current device for one scope. Scopes may follow each other but
    // not nest: the end of an inner one sets the current device to null and does not bring the
    // outer one back.
    class ScopedDevice
    {
    public:
        // m_Device is a member and so is fully built before the body hands out its address.
        explicit ScopedDevice(int renderer) : m_Device(renderer) { SetGfxDevice(&m_Device); }
        // The destructor body runs before m_Device is destroyed, so the global pointer is cleared
        // while the device still exists.
        ~ScopedDevice() { SetGfxDevice(nullptr); }

    private:
        RendererDevice m_Device;
    };

    // Lets a test write a platform, offset or length list inline, in the array type that
    // ShaderPlatformLists and the platform lookup take.
    dynamic_array<uint32_t> U32List(std::initializer_list<uint32_t> values)
    {
        dynamic_array<uint32_t> list(kMemTest);
        for (uint32_t v : values)
            list.push_back(v);
        return list;
    }

    // Makes a bare LZ4 block. Such a block does not record its plain size, so the tests have to
    // pass or store that size beside it.
    dynamic_array<uint8_t> Lz4(const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> out(kMemTest);
        // Sized for the worst case first, because input that doesn't compress grows by a token and
        // length bytes; the array is cut to the real size n afterwards.
        out.resize_without_fill((size_t)LZ4_compressBound((int)bytes.size()), true);
        const int n = LZ4_compress_default((const char*)bytes.data(), (char*)out.data(), (int)bytes.size(), (int)out.size());
        out.resize_without_fill((size_t)n);
        return out;
    }

    // Version 1: the blend fields sit in the state record itself.
    struct OldState
    {
        core::string m_Name;
        SerializedShaderRTBlendState blend;
        SerializedShaderFloatValue zTest{4.0f};
        // Carries the current record's type name, so the stored tree looks like an older layout of
        // the same type and not like another type.
        static const char* GetTypeString() { return "SerializedShaderState"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Align();
            // Called on the member directly and not through transfer.Transfer, so no node is made
            // for blend: srcBlend, destBlend and colMask become direct children of the state,
            // which is what sets the old layout apart.
            blend.Transfer(transfer);
            transfer.Transfer(zTest, "zTest");
        }
    };

    // The caller owns the object and ends it with DeleteObjectInternal.
    Shader* NewShader()
    {
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
        shader->AssignNewInstanceID();
        return shader;
    }

    // The bytes of a Shader object whose parsed form is empty, with the given lists.
    std::vector<uint8_t> ShaderBytes(const ShaderPlatformLists& lists, uint8_t baked = 0)
    {
        // Follows the stored order of a Shader: object name, parsed form, four number lists, code
        // blob, dependencies, baked flag. The tests use it both as input to a read and as the
        // expected result of a write.
        ByteBuilder b;
        b.Text("obj");
        SerializedShader empty;
        // The empty parsed form is taken from the writer itself, so comparisons with these bytes
        // check what surrounds the form and not the form's own layout.
        std::vector<uint8_t> form = Write(empty);
        b.bytes.insert(b.bytes.end(), form.begin(), form.end());
        // The order of these pointers is the order in the file; swapping two would still give
        // well-formed bytes but with offsets read as lengths.
        for (const dynamic_array<uint32_t>* list :
             {&lists.platforms, &lists.offsets, &lists.compressedLengths, &lists.decompressedLengths})
        {
            b.U32((uint32_t)list->size());
            for (uint32_t v : *list)
                b.U32(v);
        }
        // The blob is the one list of single bytes, so it alone can end off a 4-byte boundary and
        // needs the padding below; the number lists above can't.
        b.U32((uint32_t)lists.compressedBlob.size());
        b.bytes.insert(b.bytes.end(), lists.compressedBlob.begin(), lists.compressedBlob.end());
        b.Align();
        // A zero count stands for no dependencies, and the single baked byte is then padded to 4.
        b.U32(0).Byte(baked).Align();
        return b.bytes;
    }
}

TEST(SerializedShaderForm, AnEmptySubProgramIsFortyEightBytesAndKeywordsNeedNoPadding)
{
    // The empty record starts with blob index, channel count, source map and keyword count, 16
    // bytes; tier and program type make 18, padded to 20, and 28 more follow. Three keywords add 6
    // bytes: 16 + 6 + 2 = 24 needs no padding, and 24 + 28 = 52.
    SerializedSubProgram sub;
    EXPECT_EQ(Write(sub).size(), 48u);
    sub.m_KeywordIndices = {1, 2, 3};
    const std::vector<uint8_t> bytes = Write(sub);
    ASSERT_EQ(bytes.size(), 52u);
    // Offset 22 is 16 plus three two-byte indices. Padding after the keywords would move the tier
    // to 24, so this catches an alignment added to that list.
    EXPECT_EQ(bytes[22], 3) << "tier right after the six keyword bytes";
    EXPECT_EQ(bytes[23], 0) << "program type";
}

TEST(SerializedShaderForm, ASubProgramTreeIsTheStoredLayout)
{
    SerializedSubProgram sub;
    const std::string tree = TreeOf(sub);
    // Cuts the dump before m_VectorParams, so just the leading fields are pinned. In these dumps
    // 0x4000 marks a field that is followed by padding and 0x8000 a record with such a field
    // inside, which is why m_KeywordIndices, packed tightly against the tier, shows 0x0.
    EXPECT_EQ(tree.substr(0, tree.find("  vector m_VectorParams")),
              "SerializedSubProgram Base size=-1 version=2 flags=0x8000\n"
              "  unsigned int m_BlobIndex size=4 flags=0x0\n"
              "  ParserBindChannels m_Channels size=-1 flags=0x8000\n"
              "    vector m_Channels size=-1 flags=0x4000\n"
              "      Array Array size=-1 array flags=0x0\n"
              "        int size size=4 flags=0x0\n"
              "        ShaderBindChannel data size=2 flags=0x0\n"
              "          SInt8 source size=1 flags=0x0\n"
              "          SInt8 target size=1 flags=0x0\n"
              "    int m_SourceMap size=4 flags=0x0\n"
              "  vector m_KeywordIndices size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      UInt16 data size=2 flags=0x0\n"
              "  SInt8 m_ShaderHardwareTier size=1 flags=0x0\n"
              "  SInt8 m_GpuProgramType size=1 flags=0x4000\n");
    // The size of 13 is the sum of the element's fields; the padding that its 0x8000 flag points
    // to is not counted in it.
    EXPECT_NE(tree.find("      TextureParameter data size=13 flags=0x8000\n"), std::string::npos) << tree;
}

TEST(SerializedShaderForm, PlatformChoiceFollowsTheRenderer)
{
    {
        // Without a real renderer the first platform is taken, and quietly: falling back to index
        // 0 is not reported here, unlike the Metal case at the end.
        ScopedDevice device(kGfxRendererNone);
        threads_test::LogCapture log;
        EXPECT_EQ(FindShaderPlatformIndex(U32List({5, 9})), 0u);
        EXPECT_TRUE(log.Messages().empty());
    }
    struct Case
    {
        int renderer;
        // An index into the list, not a platform number. With {5, 9, 15, 14}, renderer 17 gives 2
        // because platform 15 sits there, and Metal gives 3 for platform 14. The last two are out
        // of numeric order, so a lookup that assumed a sorted list would fail.
        uint32_t expected;
    } cases[] = {{kGfxRendererOpenGLES20, 0}, {kGfxRendererOpenGLES3x, 1}, {17, 2}, {kGfxRendererMetal, 3}};
    for (const Case& c : cases)
    {
        ScopedDevice device(c.renderer);
        threads_test::LogCapture log;
        EXPECT_EQ(FindShaderPlatformIndex(U32List({5, 9, 15, 14})), c.expected) << c.renderer;
        EXPECT_TRUE(log.Messages().empty());
    }
    // Stays current to the end of the test. The same platform 14 is found at index 2 in the
    // shorter list, which shows that the index comes from a search and not from a fixed table.
    ScopedDevice metal(kGfxRendererMetal);
    EXPECT_EQ(FindShaderPlatformIndex(U32List({5, 9, 14})), 2u);
    // Opened after the successful lookup, so the message can come only from the one that misses. A
    // miss still answers 0 and so can't be told from a hit by the result alone.
    threads_test::LogCapture log;
    EXPECT_EQ(FindShaderPlatformIndex(U32List({5, 9})), 0u);
    EXPECT_TRUE(log.Contains("Desired shader compiler platform 14 is not available in shader blob"));
}

TEST(SerializedShaderForm, OnlyAPartInsideTheBlobThatFillsItsLengthIsDecompressed)
{
    // Blocks from the fast and the high-compression LZ4 encoders share one format, so this
    // decompressor can read what Lz4() makes.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTest);
    ASSERT_NE(decompressor, nullptr);
    const std::vector<uint8_t> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const dynamic_array<uint8_t> part = Lz4(plain);
    dynamic_array<uint8_t> blob(kMemTest);
    // The filler byte makes the offset matter: a read that ignored it would start on 0xEE and
    // fail.
    blob.push_back(0xEE);  // the part starts at 1
    for (uint8_t b : part)
        blob.push_back(b);
    const uint32_t length = (uint32_t)part.size();

    dynamic_array<uint8_t> out(kMemTest);
    // The last three arguments are decompressed length, compressed length and offset, in that
    // order; all are plain 32-bit numbers, so a mix-up compiles.
    EXPECT_TRUE(DecompressShaderPlatformData(*decompressor, blob, out, 12, length, 1));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), plain);

    struct Case
    {
        const char* what;
        uint32_t decompressed, compressed, offset;
        // Tells the two kinds of refusal apart. False means there is nothing to try and the output
        // keeps its old content; true means a part was asked for but could not be had, and the
        // output is cleared so that no stale code stays. The blob is length + 1 bytes, so offset 2
        // runs one byte past it. Offset 1 plus 0xFFFFFFFF is 0 in 32 bits, which a check on the
        // wrapped sum would let through.
        bool emptied;
    } cases[] = {
        {"offset at the end", 12, length, (uint32_t)blob.size(), false},
        {"zero compressed length", 12, 0, 1, false},
        {"zero decompressed length", 0, length, 1, false},
        {"running past the blob", 12, length, 2, true},
        {"a length that wraps 32 bits", 12, 0xFFFFFFFFu, 1, true},
        {"decompressing short", 13, length, 1, true},
        {"decompressing long", 11, length, 1, true},
        {"more than LZ4 can make of the part", 0xFFFFFFF0u, length, 1, true},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> kept(kMemTest);
        // The marker shows whether the call touched the output; an array that began empty could
        // not tell kept from cleared.
        kept.push_back(42);
        DecompressShaderPlatformData(*decompressor, blob, kept, c.decompressed, c.compressed, c.offset);
        if (c.emptied)
            EXPECT_TRUE(kept.empty()) << c.what;
        else
            EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), std::vector<uint8_t>{42}) << c.what;
    }

    // A one-byte part just inside the blob is tried (it cannot make 12 bytes: emptied),
    // while at the blob's end nothing is tried (kept, above).
    dynamic_array<uint8_t> tried(kMemTest);
    tried.push_back(42);
    DecompressShaderPlatformData(*decompressor, blob, tried, 12, 1, (uint32_t)blob.size() - 1);
    EXPECT_TRUE(tried.empty());
    // A part that ends exactly at the blob's end is decompressed.
    dynamic_array<uint8_t> tiny(kMemTest);
    tiny.push_back(0xAB);
    tiny.push_back(0x10);  // token: one literal, no match
    tiny.push_back(0x7F);
    dynamic_array<uint8_t> one(kMemTest);
    // Offset 1 plus length 2 equals the blob size of 3, so the range check has to accept an end
    // equal to the size.
    EXPECT_TRUE(DecompressShaderPlatformData(*decompressor, tiny, one, 1, 2, 1));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], 0x7F);
    MORVA_DELETE(decompressor, kMemTest);
}

TEST(SerializedShaderForm, AReadKeepsOnlyTheChosenPart)
{
    // Different lengths and letters make a wrong choice visible. Inputs this short hold no matches
    // in LZ4, so each part is one token plus its literals: 5 bytes for a and 6 for b, which puts b
    // at offset 5.
    const std::vector<uint8_t> a = {'a', 'a', 'a', 'a'}, b = {'b', 'b', 'b', 'b', 'b'};
    ShaderPlatformLists lists;
    const dynamic_array<uint8_t> pa = Lz4(a), pb = Lz4(b);
    // The four lists run in parallel: index i of each describes the same platform's part.
    lists.platforms = U32List({5, 9});
    lists.offsets = U32List({0, (uint32_t)pa.size()});
    lists.compressedLengths = U32List({(uint32_t)pa.size(), (uint32_t)pb.size()});
    lists.decompressedLengths = U32List({4, 5});
    for (uint8_t x : pa)
        lists.compressedBlob.push_back(x);
    for (uint8_t x : pb)
        lists.compressedBlob.push_back(x);

    // This renderer wants platform 9, which is index 1, so b is the part to keep. The device has
    // to be set before the read, as the choice is made during it.
    ScopedDevice device(kGfxRendererOpenGLES3x);
    Shader* shader = NewShader();
    ASSERT_TRUE(ReadObjectFromMemory(*shader, ToArray(ShaderBytes(lists))));
    EXPECT_EQ(std::vector<uint8_t>(shader->GetPlatformBlob().begin(), shader->GetPlatformBlob().end()), b);
    EXPECT_FALSE(shader->IsBaked());

    // Lengths shorter than the platforms: the chosen index has none, nothing is read.
    lists.decompressedLengths = U32List({4});
    Shader* other = NewShader();
    // Spans this read and the next one, so the final check on messages covers both the missing
    // length and the empty platform list.
    threads_test::LogCapture log;
    // The read still succeeds: a part that can't be chosen leaves the shader without code but
    // doesn't fail the object.
    ASSERT_TRUE(ReadObjectFromMemory(*other, ToArray(ShaderBytes(lists))));
    EXPECT_TRUE(other->GetPlatformBlob().empty());

    // No platforms at all: an empty blob and no message.
    Shader* none = NewShader();
    ASSERT_TRUE(ReadObjectFromMemory(*none, ToArray(ShaderBytes(ShaderPlatformLists()))));
    EXPECT_TRUE(none->GetPlatformBlob().empty());
    EXPECT_TRUE(log.Messages().empty());
    DeleteObjectInternal(shader);
    DeleteObjectInternal(other);
    DeleteObjectInternal(none);
}

TEST(SerializedShaderForm, AWriteCarriesNoCodeAndIsBaked)
{
    Shader* shader = NewShader();
    shader->NamedObject::SetName("obj");  // the asset name: a shader's own SetName is the parsed name
    // The blob byte and the false flag are set against the expected output. The written bytes have
    // empty lists and baked 1, which shows that neither is copied from the object.
    shader->GetPlatformBlob().push_back(7);
    shader->SetBaked(false);
    dynamic_array<uint8_t> bytes(kMemTest);
    WriteObjectToMemory(*shader, bytes);
    // A whole-object comparison: any field added to or moved in the written form shows up here,
    // and ShaderBytes then has to change with it.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), ShaderBytes(ShaderPlatformLists(), 1));
    Shader* back = NewShader();
    ASSERT_TRUE(ReadObjectFromMemory(*back, bytes));
    EXPECT_TRUE(back->GetPlatformBlob().empty());
    EXPECT_TRUE(back->IsBaked());
    DeleteObjectInternal(shader);
    DeleteObjectInternal(back);
}

TEST(SerializedShaderForm, RemappingChangesOnlyDependencies)
{
    Shader* shader = NewShader();
    shader->GetParsedForm()->m_Name = "Kept";
    shader->GetDependencies().resize(2);
    shader->GetDependencies()[0].SetInstanceID(100);
    shader->GetDependencies()[1].SetInstanceID(200);
    struct Plus : GenerateIDFunctor
    {
        // Counts each reference handed to the functor. Two dependencies must give exactly two
        // calls, so a reference visited twice or one found in the parsed form would show.
        int calls = 0;
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
        {
            ++calls;
            // A shift by one makes a replaced ID differ from the old one: 200 becomes 201.
            return id + 1;
        }
    } functor;
    RemapPPtrTransfer remap(kNoTransferFlags, true, &functor);
    shader->TransferRemapPPtr(remap);
    EXPECT_EQ(functor.calls, 2);
    EXPECT_EQ(shader->GetDependencies()[1].GetInstanceID(), 201);
    EXPECT_EQ(shader->GetParsedForm()->m_Name, core::string("Kept"));
    DeleteObjectInternal(shader);
}

TEST(SerializedShaderForm, AVersionOneStateFillsRenderTargetZero)
{
    // The values below differ from the defaults 1, 0 and 15 of a blend state, so finding them in
    // rtBlend[0] proves they were carried over.
    OldState old;
    old.blend.srcBlend.val = 5;
    old.blend.destBlend.val = 10;
    old.blend.colMask.val = 7;
    SerializedShaderState state;
    // Set beforehand to the opposite of the expected result. The old layout has no such field, so
    // the false below has to come from the conversion itself.
    state.rtSeparateBlend = true;
    ConvertingRead(old, state);
    EXPECT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_EQ(state.rtBlend[0].destBlend.val, 10.0f);
    EXPECT_EQ(state.rtBlend[0].colMask.val, 7.0f);
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(state.zTest.val, 4.0f);
    // The old record describes a single target, so targets 1 to 7 hold plain defaults and not
    // copies of target 0.
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(state.rtBlend[i].srcBlend.val, 1.0f);
        EXPECT_EQ(state.rtBlend[i].destBlend.val, 0.0f);
        EXPECT_EQ(state.rtBlend[i].colMask.val, 15.0f);
    }
    // The stored tree has no fogMode, and a field that is absent there keeps the value the target
    // was constructed with.
    EXPECT_EQ(state.fogMode, -1);
}

TEST(SerializedShaderForm, TagsAndPropertyNamesTravelAsText)
{
    SerializedTagMap tags;
    // Map keys and values are tag ids, which depend on the order of interning in this process.
    // That is why the stored form holds texts.
    tags.tags[Pictrix::GetShaderTagID("SfQueue")] = Pictrix::GetShaderTagID("SfGeometry");
    tags.tags[Pictrix::GetShaderTagID("SfAlpha")] = Pictrix::GetShaderTagID("SfOn");
    ByteBuilder expected;
    // Entries go out ordered by key text: SfAlpha comes first although SfQueue was put in first.
    // This keeps the bytes independent of the ids.
    expected.U32(2).Text("SfAlpha").Text("SfOn").Text("SfQueue").Text("SfGeometry");
    EXPECT_EQ(Write(tags), expected.bytes);
    SerializedTagMap back;
    back.tags[Pictrix::GetShaderTagID("SfOther")] = 0;  // merged into, not emptied
    ASSERT_TRUE(Read(back, expected.bytes));
    // Two entries read plus the SfOther that was there before.
    EXPECT_EQ(back.tags.size(), 3u);
    EXPECT_EQ(back.tags[Pictrix::GetShaderTagID("SfQueue")], Pictrix::GetShaderTagID("SfGeometry"));

    SerializedShaderFloatValue unset;
    unset.val = 2;
    ByteBuilder value;
    // A name that was never set is stored as a marker text and not as an empty string.
    value.F32(2).Text("<noninit>");
    EXPECT_EQ(Write(unset), value.bytes);
    SerializedShaderFloatValue read;
    // Starts with a valid name, so the check below shows that the marker clears an existing name
    // and is not interned as a name of its own.
    read.name.Init("_SfSomething");
    ASSERT_TRUE(Read(read, value.bytes));
    EXPECT_FALSE(read.name.IsValid());
}

TEST(SerializedShaderForm, APassRoundTripsAndTheSwappedReadAgrees)
{
    SerializedShader shader;
    shader.m_Name = "Sf/Round";
    shader.m_FallbackName = "Diffuse";
    shader.m_PropInfo.m_Props.resize(1);
    shader.m_PropInfo.m_Props[0].m_Name = "_Color";
    shader.m_PropInfo.m_Props[0].m_Attributes = {"HDR", "Gamma"};
    shader.m_PropInfo.m_Props[0].m_DefValue[3] = 1.0f;
    shader.m_SubShaders.resize(1);
    shader.m_SubShaders[0].m_LOD = 200;
    shader.m_SubShaders[0].m_Passes.resize(1);
    SerializedPass& pass = shader.m_SubShaders[0].m_Passes[0];
    pass.m_Name = "FORWARD";
    pass.m_State.zTest.name.Init("_SfZTest");
    // One bit for each program kind; the two bits set match the two programs filled below.
    pass.m_ProgramMask = (1u << kProgramVertex) | (1u << kProgramFragment);
    SerializedSubProgram sub;
    sub.m_BlobIndex = 3;
    sub.AddVectorParam("_Color", 0, 1, 0, 4);
    sub.AddTextureParam("_MainTex", 0, 0, 2);
    sub.AddConstantBuffer("SfBuffer", 64);
    // Added after SfBuffer, and read back further down from inside that buffer, so the order of
    // these calls matters.
    sub.AddMatrixParam("_SfMatrix", 0, 1, 0, 4);
    sub.m_KeywordSet.Enable(GetOrCreateKeyword("SF_ON"));
    pass.m_Programs[kProgramVertex].m_SubPrograms.push_back(sub);
    // The vertex program already took its own copy, so SF_TWO goes to the fragment program alone,
    // whose set then holds SF_ON and SF_TWO.
    sub.m_KeywordSet.Enable(GetOrCreateKeyword("SF_TWO"));
    pass.m_Programs[kProgramFragment].m_SubPrograms.push_back(sub);

    const std::vector<uint8_t> bytes = Write(shader);
    SerializedShader back;
    ASSERT_TRUE(Read(back, bytes));
    // Writing the read copy again and comparing bytes covers all stored fields at once, without an
    // equality operator on the records. A field left out of the transfer altogether would not
    // show, hence the separate checks below.
    EXPECT_EQ(Write(back), bytes);
    const SerializedPass& readPass = back.m_SubShaders[0].m_Passes[0];
    // The six are _Color, _MainTex, SfBuffer, _SfMatrix, SF_ON and SF_TWO. Both programs use the
    // first five, but each name is in the table once, and keywords share it with parameter names.
    EXPECT_EQ(readPass.m_NameIndices.size(), 6u) << "shared names share an index";
    const SerializedSubProgram& frag = readPass.m_Programs[kProgramFragment].m_SubPrograms[0];
    EXPECT_EQ(frag.m_ConstantBuffers[0].m_MatrixParams[0].m_Name, core::string("_SfMatrix"));
    EXPECT_EQ(frag.m_TextureParams[0].m_Name, core::string("_MainTex"));
    EXPECT_TRUE(frag.m_KeywordSet == pass.m_Programs[kProgramFragment].m_SubPrograms[0].m_KeywordSet);
    EXPECT_EQ(readPass.m_State.zTest.name, pass.m_State.zTest.name);

    // The tree names the stored state version; a converting read by it reads the same.
    const std::string tree = TreeOf(shader);
    EXPECT_NE(tree.find("SerializedShaderState m_State size=-1 version=2"), std::string::npos);
    SerializedShader converted;
    // Stored and target layouts are equal here, so the converting path has to give the same result
    // as the direct read.
    ConvertingRead(shader, converted);
    EXPECT_EQ(Write(converted), bytes);
}

TEST(SerializedShaderForm, AHandAssembledShaderReadsAsExpected)
{
    // An LZ4 block of literals only: token 0x50 (five literals), then the five bytes.
    const uint8_t part[] = {0x50, 'h', 'e', 'l', 'l', 'o'};
    ByteBuilder b;
    b.Text("Hand");
    // Both are empty lists, each just a zero count.
    b.U32(0).U32(0);                 // m_PropInfo.m_Props, m_SubShaders
    // Three texts in a row; the empty one in the middle still takes four bytes for its length.
    b.Text("Hand/Made").Text("").Text("Hand/Fallback");
    b.U32(1).Text("Fallback").Text("Hand/Other");  // m_Dependencies of the parsed form
    b.Byte(1).Align();               // m_DisableNoSubshadersMessage
    b.U32(1).U32(9);                 // platforms
    // Skips the two 0xEE bytes at the start of the blob, so a read that ignored the offset would
    // not find the token.
    b.U32(1).U32(2);                 // offsets: two bytes of something else first
    b.U32(1).U32(sizeof(part));      // compressedLengths
    b.U32(1).U32(5);                 // decompressedLengths
    // The length counts filler and part together, 2 + 6 = 8, so the Align after the part adds
    // nothing here.
    b.U32(2 + sizeof(part)).Byte(0xEE).Byte(0xEE);
    for (uint8_t x : part)
        b.Byte(x);
    b.Align();
    // One reference is 12 bytes, a 4-byte file ID and an 8-byte path ID, with no padding between
    // them.
    b.U32(1).Ref(77);                // m_Dependencies: instance ID 77 as stored without remapping
    b.Byte(1).Align();               // m_ShaderIsBaked

    // Platform 9, the single one listed above, is what this renderer looks for.
    ScopedDevice device(kGfxRendererOpenGLES3x);
    Shader* shader = NewShader();
    ASSERT_TRUE(ReadObjectFromMemory(*shader, ToArray(b.bytes)));
    // The object name and the parsed name are stored separately and differ here on purpose;
    // calling GetName on a Shader gives the parsed one, so the base class has to be named to reach
    // the other.
    EXPECT_STREQ(shader->NamedObject::GetName(), "Hand");
    EXPECT_STREQ(shader->GetName(), "Hand/Made") << "lookups name a shader by its parsed name";
    EXPECT_EQ(shader->GetParsedName(), core::string("Hand/Made"));
    const SerializedShader& form = *shader->GetParsedForm();
    EXPECT_EQ(form.m_FallbackName, core::string("Hand/Fallback"));
    ASSERT_EQ(form.m_Dependencies.size(), 1u);
    EXPECT_EQ(form.m_Dependencies[0].to, core::string("Hand/Other"));
    EXPECT_TRUE(form.m_DisableNoSubshadersMessage);
    EXPECT_EQ(std::string(shader->GetPlatformBlob().begin(), shader->GetPlatformBlob().end()), "hello");
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(shader->GetDependencies()[0].GetInstanceID(), 77);
    EXPECT_TRUE(shader->IsBaked());
    DeleteObjectInternal(shader);
}

namespace
{
    // "type name flags" of the root's children, one a line.
    template<class T>
    std::string TopFields(T& value)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        std::string out;
        // Room enough for 0x, eight hex digits and the terminator.
        char flags[16];
        // Walks all nodes in stored order and keeps those at depth 1, so the contents of nested
        // records are left out and the lines come in field order.
        for (int i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeIterator it(&tree, i);
            if (it.GetNode().depth != 1)
                continue;
            snprintf(flags, sizeof(flags), "0x%x", it.GetNode().metaFlags);
            out += std::string(it.GetType()) + " " + it.GetName() + " " + flags + "\n";
        }
        return out;
    }
}

TEST(SerializedShaderForm, PassAndStateTreesListTheStoredFieldsInOrder)
{
    // The order of these lines is the order of the bytes in a file, so moving a field in the
    // transfer breaks this test even when a round trip still passes.
    SerializedPass pass;
    EXPECT_EQ(TopFields(pass),
              "map m_NameIndices 0x8000\n"
              "int m_Type 0x0\n"
              "SerializedShaderState m_State 0x8000\n"
              "unsigned int m_ProgramMask 0x0\n"
              "SerializedProgram progVertex 0x8000\n"
              "SerializedProgram progFragment 0x8000\n"
              "SerializedProgram progGeometry 0x8000\n"
              "SerializedProgram progHull 0x8000\n"
              "SerializedProgram progDomain 0x8000\n"
              "bool m_HasInstancingVariant 0x4000\n"
              "string m_UseName 0x4000\n"
              "string m_Name 0x4000\n"
              "string m_TextureName 0x4000\n"
              "SerializedTagMap m_Tags 0x8000\n");
    SerializedShaderState state;
    std::string expected = "string m_Name 0x4000\n";
    // The eight blend states are separate numbered fields, rtBlend0 to rtBlend7, and not an array,
    // so no count is stored before them.
    for (int i = 0; i < 8; ++i)
        expected += "SerializedShaderRTBlendState rtBlend" + std::to_string(i) + " 0x8000\n";
    expected += "bool rtSeparateBlend 0x4000\n";
    for (const char* name : {"zTest", "zWrite", "culling", "offsetFactor", "offsetUnits", "alphaToMask"})
        expected += std::string("SerializedShaderFloatValue ") + name + " 0x8000\n";
    for (const char* name : {"stencilOp", "stencilOpFront", "stencilOpBack"})
        expected += std::string("SerializedStencilOp ") + name + " 0x8000\n";
    for (const char* name : {"stencilReadMask", "stencilWriteMask", "stencilRef", "fogStart", "fogEnd", "fogDensity"})
        expected += std::string("SerializedShaderFloatValue ") + name + " 0x8000\n";
    // A lone bool carries 0x4000 because its one byte is padded to 4; the ints around it need no
    // padding and show 0x0.
    expected += "SerializedShaderVectorValue fogColor 0x8000\n"
                "int fogMode 0x0\n"
                "int gpuProgramID 0x0\n"
                "SerializedTagMap m_Tags 0x8000\n"
                "int m_LOD 0x0\n"
                "bool lighting 0x4000\n";
    EXPECT_EQ(TopFields(state), expected);
    SerializedShaderFloatValue value;
    EXPECT_EQ(TreeOf(value),
              "SerializedShaderFloatValue Base size=-1 flags=0x8000\n"
              "  float val size=4 flags=0x0\n"
              "  string name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n");
}

}  // namespace shader_form_tests
