/*
 * Builds Metal shader programs on a test device and checks what comes out of two paths. In the
 * first, hand-made blobs go through CreateGpuProgramMetal, and the tests look at the function, the
 * support flag and the console or log text. In the second, a parameter stream goes through
 * ApplyMetalProgramParameters into a recording sink whose memory is then compared value by value.
 * The fixture ties both to one device: the program maker is installed after the device exists and
 * removed before the fixture is torn down.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <string.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace gpu_program_metal_tests
{

namespace
{
    // blob: offset, then the name and its NUL from byte 4, padding up to the offset, source.
    std::vector<uint8_t> MakeBlob(const char* name, uint32_t sourceOffset, const std::string& source)
    {
        // The zero fill supplies the NUL after the name, so nothing writes it explicitly. The
        // offset must be at least 4 plus the name length; when it is exactly that, the name has no
        // terminator. "vs" with offset 8 leaves bytes 6 and 7 zero, while "abcd" with offset 8
        // leaves none.
        std::vector<uint8_t> blob(sourceOffset, 0);
        memcpy(blob.data(), &sourceOffset, 4);
        memcpy(blob.data() + 4, name, strlen(name));
        blob.insert(blob.end(), source.begin(), source.end());
        return blob;
    }

    std::string SourceOfLength(size_t length, const char* entry)
    {
        // The declaration is padded with spaces up to the length. With "vs_main" it takes 59
        // characters, so a shorter length would cut it off.
        std::string source = std::string("vertex float4 ") + entry + "(uint id [[vertex_id]]) { return 0; }\n";
        source.resize(length, ' ');
        return source;
    }

    class GpuProgramMetalTest : public metal_test::MetalFixture
    {
    protected:
        void SetUp() override
        {
            // The base class goes first because m_Device is handed to the maker on the next line.
            metal_test::MetalFixture::SetUp();
            InstallMetalGpuProgramMaker(m_Device);
        }
        void TearDown() override
        {
            // Runs in the reverse order of SetUp, so the maker no longer holds the device when the
            // base class tears down.
            InstallMetalGpuProgramMaker(nullptr);
            metal_test::MetalFixture::TearDown();
        }
        GpuProgramMetal* Make(int type, const std::vector<uint8_t>& blob)
        {
            // The caller owns the returned program and has to delete it.
            return static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(type, blob.data(), blob.size()));
        }
    };

    TEST_F(GpuProgramMetalTest, BlobSourceAndEntryNameAreReadExactly)
    {
        const std::string source = SourceOfLength(100, "vs_main");
        std::vector<uint8_t> blob = MakeBlob("vs_main", 12, source);
        // 4 bytes of offset, 7 of name and 1 NUL make 12, so the source starts right behind the
        // terminator; 12 + 100 = 112.
        ASSERT_EQ(blob.size(), 112u);
        GpuProgramMetal* program = Make(kGpuProgramMetalVertex, blob);
        ASSERT_NE(program->GetFunction(), nullptr);
        EXPECT_STREQ(program->GetFunction()->GetName(), "vs_main");
        // The string is built from pointer and size, so surplus bytes after the source, or a NUL
        // inside it, would make the comparison fail.
        EXPECT_EQ(std::string(m_Device->GetLastLibrarySource().c_str(), m_Device->GetLastLibrarySource().size()), source);
        EXPECT_TRUE(m_Device->GetLastCompileOptions().fastMathEnabled);
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->GetStage(), kShaderStageVertex);
        EXPECT_EQ(program->m_Stage, kShaderStageVertex);
        EXPECT_EQ(program->m_Variant, 2);
        EXPECT_EQ(program->GetLibrary(), nullptr) << "the library is released once the function is there";
        delete program;

        std::string fragment = "fragment half4 fs(float4 p [[position]]) { return 1; }";
        GpuProgramMetal* other = Make(kGpuProgramMetalFragment, MakeBlob("fs", 8, fragment));
        EXPECT_EQ(other->GetStage(), kShaderStageFragment);
        EXPECT_NE(other->GetFunction(), nullptr);
        delete other;
    }

    TEST_F(GpuProgramMetalTest, WarningsArePrintedWithTheSourceAndTheProgramStillWorks)
    {
        metal_test::ConsoleCapture console;
        // The message has to be injected before Make, because compiling happens while the program
        // is created. The last argument decides whether the compile still succeeds.
        m_Device->InjectLibraryMessage("Compilation succeeded with warnings", "unused variable 'x'", true);
        const std::string source = "vertex float4 vs(uint i [[vertex_id]]) { float x; return 0; }\nstatic int y;";
        GpuProgramMetal* program = Make(kGpuProgramMetalVertex, MakeBlob("vs", 8, source));
        EXPECT_TRUE(program->IsSupported());
        EXPECT_NE(program->GetFunction(), nullptr);
        // Expected layout: first text, second text, an empty line, then the whole source with a
        // newline added. The source has two lines to show that printing doesn't stop at the first.
        EXPECT_EQ(console.Text(), "Compilation succeeded with warnings\nunused variable 'x'\n\n"
                                  "vertex float4 vs(uint i [[vertex_id]]) { float x; return 0; }\nstatic int y;\n");
        delete program;
    }

    TEST_F(GpuProgramMetalTest, ACompileErrorWithoutTextsPrintsUnknownAndFails)
    {
        metal_test::ConsoleCapture console;
        m_Device->InjectLibraryMessage(nullptr, nullptr, false);
        GpuProgramMetal* program = Make(kGpuProgramMetalVertex, MakeBlob("vs", 8, "vertex float4 vs() {}"));
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(program->GetFunction(), nullptr);
        // rfind with position 0 is a prefix test. The missing first text becomes "<unknown>" and
        // the missing second one an empty line; what follows the prefix is not compared.
        EXPECT_EQ(console.Text().rfind("<unknown>\n\n\n", 0), 0u) << console.Text();
        delete program;
    }

    TEST_F(GpuProgramMetalTest, AnUnknownEntryPointFailsTheProgram)
    {
        metal_test::ConsoleCapture console;
        // "missing" needs offset 12: 4 + 7 + 1 for the NUL. The exact console text below also
        // shows that no compile message comes with the failed lookup.
        GpuProgramMetal* program = Make(kGpuProgramMetalVertex, MakeBlob("missing", 12, "vertex float4 vs() {}"));
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(program->GetFunction(), nullptr);
        EXPECT_EQ(console.Text(), "Metal: Failed to get shader entry point 'missing'\n");
        delete program;
    }

    // Two outcomes are told apart. A bad offset or a blob that is too short gives no function but
    // leaves the program supported and logs nothing; a usable offset with a bad name marks it as
    // failed and logs one message.
    TEST_F(GpuProgramMetalTest, OffsetsOutsideTheBlobAndNamesWithoutTerminator)
    {
        threads_test::LogCapture log;
        struct Case
        {
            const char* what;
            std::vector<uint8_t> blob;
            bool failed;
        };
        // Eight bytes with offset 8: the source would start exactly at the end, so there is none.
        std::vector<uint8_t> atSize = MakeBlob("vs", 8, "");
        std::vector<uint8_t> beyond = MakeBlob("vs", 8, "");
        const uint32_t far = 1000;
        memcpy(beyond.data(), &far, 4);
        // The four letters fill bytes 4 to 7, so a search for the NUL has to stop at the offset or
        // it would run on into the source.
        std::vector<uint8_t> unterminated = MakeBlob("abcd", 8, "vertex float4 abcd() {}");
        // With offset 4 the source begins where the name should be.
        std::vector<uint8_t> noName = MakeBlob("", 4, "vertex float4 vs() {}");
        const Case cases[] = {
            {"offset at the size", atSize, false},
            {"offset beyond the size", beyond, false},
            {"name without terminator", unterminated, true},
            {"no room for a name", noName, true},
            {"shorter than the offset field", std::vector<uint8_t>{1, 2}, false},
        };
        for (const Case& c : cases)
        {
            GpuProgramMetal* program = Make(kGpuProgramMetalVertex, c.blob);
            EXPECT_EQ(program->GetFunction(), nullptr) << c.what;
            EXPECT_EQ(!program->IsSupported(), c.failed) << c.what;
            delete program;
        }
        // Exactly two messages, one for each case marked as failed; the other three must stay
        // silent.
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Metal: program blob has no entry point name",
                                                            "Metal: program blob has no entry point name"}));
    }

    TEST_F(GpuProgramMetalTest, CreateWithStageForBuiltInShaders)
    {
        // This path takes source and entry name directly, without a blob. The size passed leaves
        // out the literal's NUL.
        GpuProgramMetal program(m_Device);
        const char source[] = "fragment half4 clear_frag() { return 0; }";
        EXPECT_TRUE(program.CreateWithStage(7, source, sizeof(source) - 1, "clear_frag"));
        // The two stages differ here: m_Stage holds the fragment stage, while GetStage returns the
        // 7 that was passed in.
        EXPECT_EQ(program.m_Stage, kShaderStageFragment);
        EXPECT_EQ(program.GetStage(), 7);
    }

    // [SECTION] Parameter values
    class RecordingSink : public MetalParameterSink
    {
    public:
        // The fill pattern makes untouched bytes recognisable, so a write that runs too far shows
        // up.
        RecordingSink() { memset(memory, 0xEE, sizeof(memory)); }
        // Memory is handed out for the vertex stage and for bind index 2; other requests get null.
        uint8_t* GetGlobalConstants(int stage) override { return stage == kShaderStageVertex ? globals : nullptr; }
        uint8_t* GetConstantBufferMemory(int, int bindIndex) override { return bindIndex == 2 ? memory : nullptr; }
        void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override
        {
            textureStage = stage;
            // The bindings are copied, so they can be checked after the call. A second call would
            // replace them, whereas buffer bindings accumulate.
            textures.assign(bindings, bindings + count);
        }
        void BindBuffer(int stage, int binding, int32_t id) override { buffers.push_back({stage, binding, id}); }

        uint8_t globals[64] = {};
        uint8_t memory[256];
        int textureStage = -1;
        std::vector<GfxTextureBinding> textures;
        std::vector<std::vector<int>> buffers;
    };

    struct StreamWriter
    {
        std::vector<uint8_t> bytes;
        // Appends the four bytes in host order, with no alignment or padding, as the reader gets
        // them from memory.
        void Word(uint32_t w) { bytes.insert(bytes.end(), (uint8_t*)&w, (uint8_t*)&w + 4); }
        void Floats(std::initializer_list<float> values)
        {
            for (float f : values)
                bytes.insert(bytes.end(), (uint8_t*)&f, (uint8_t*)&f + 4);
        }
    };

    TEST_F(GpuProgramMetalTest, ParameterStreamIsWrittenByColumnsAndType)
    {
        GpuProgramParameters params;
        // Buffer index -1 places the parameter among the globals instead of in a constant buffer.
        params.AddVectorParam("_Scale", 0, 0, kGpuParamFloat, 1, -1, nullptr);  // global
        const int cb = params.AddConstantBuffer(77, 256, 2, 0);
        params.AddVectorParam("_Three", 16, 2, kGpuParamFloat, 3, cb, nullptr);
        params.AddVectorParam("_Two", 64, 2, kGpuParamFloat, 2, cb, nullptr);
        params.AddVectorParam("_Halves", 96, 0, kMetalDataHalf, 4, cb, nullptr);
        params.AddMatrixParam("_Mat", 128, 0, kGpuParamFloat, 4, 4, cb, kGpuParamMatrix, nullptr);
        params.AddBufferParam("_Data", 5, nullptr);
        params.Finalize();
        const GpuProgramValueParams& list = params.GetConstantBuffer(cb).valueParams;
        ASSERT_EQ(list.size(), 4u);
        // Records address a parameter by its place in the list, so it is looked up by offset
        // rather than assuming that Finalize keeps the order of insertion.
        auto position = [&list](int offset) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].index == offset)
                    return (uint32_t)i;
            return 0xFFFFu;
        };

        StreamWriter s;
        // A record starts with the element count in the high 16 bits and the list index in the low
        // ones, followed by the values. The word 0xFFFF closes a list: first the globals, then the
        // constant buffer.
        s.Word((1u << 16) | 0);
        s.Floats({2.5f});
        s.Word(0xFFFF);
        s.Word((2u << 16) | position(16));
        s.Floats({1, 2, 3, 0, 4, 5, 6, 0});  // 32 bytes for three columns, two elements
        s.Word((2u << 16) | position(64));
        // In the stream each element takes four floats, even for a two-component vector.
        s.Floats({7, 8, 0, 0, 9, 10, 0, 0});
        s.Word((1u << 16) | position(96));
        s.Floats({1.0f, 0.5f, -2.0f, 0.3f});
        s.Word((1u << 16) | position(128));
        for (int i = 0; i < 16; ++i)
            s.Floats({(float)i});
        s.Word(0xFFFF);
        s.Word(1);  // one texture binding
        s.Word(3), s.Word(1), s.Word(42);
        s.Word(0), s.Word(9);   // buffer parameter 0 bound to compute buffer 9
        s.Word(0), s.Word(0);   // no buffer: skipped
        s.Word(0xFFFFFFFFu);
        const size_t end = s.bytes.size();
        // Gives the reader something to run into: the returned pointer must stop before this word.
        s.Word(0xABCDABCD);  // after the stream

        GpuProgramMetal program(m_Device);
        const char source[] = "vertex float4 vs() {}";
        ASSERT_TRUE(program.CreateWithStage(kShaderStageVertex, source, sizeof(source) - 1, "vs"));
        RecordingSink sink;
        const uint8_t* after = ApplyMetalProgramParameters(program, params, s.bytes.data(), sink);
        EXPECT_EQ(after, s.bytes.data() + end);

        float f[8];
        memcpy(f, sink.globals, 4);
        EXPECT_EQ(f[0], 2.5f);
        memcpy(f, sink.memory + 16, 32);
        EXPECT_EQ(std::vector<float>(f, f + 8), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0})) << "8 values";
        // The two elements occupy bytes 16 to 47, padding floats included, so 48 is the first byte
        // that must keep the pattern.
        EXPECT_EQ(sink.memory[48], 0xEE) << "nothing past the 8 values";
        memcpy(f, sink.memory + 64, 16);
        // Unlike the three-component case, the padding is dropped: 7, 8, 0, 0, 9, 10, 0, 0 becomes
        // 16 bytes, and byte 80 stays untouched.
        EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{7, 8, 9, 10})) << "two columns packed";
        EXPECT_EQ(sink.memory[80], 0xEE);
        uint16_t h[4];
        memcpy(h, sink.memory + 96, 8);
        EXPECT_EQ(h[0], 0x3C00);
        EXPECT_EQ(h[1], 0x3800);
        EXPECT_EQ(h[2], 0xC000);
        // 0.3 is 1.2 × 2^-2, and 0.2 × 1024 = 204.8. Cutting that to 204 gives 0x34CC; rounding
        // would give 0x34CD.
        EXPECT_EQ(h[3], 0x34CC) << "truncated, not rounded";
        // The last of 16 floats sits at 15 × 4 = 60 bytes into the matrix.
        memcpy(f, sink.memory + 128 + 60, 4);
        EXPECT_EQ(f[0], 15.0f);
        EXPECT_EQ(sink.textureStage, kShaderStageVertex);
        ASSERT_EQ(sink.textures.size(), 1u);
        EXPECT_EQ(sink.textures[0].unit, 3);
        EXPECT_EQ(sink.buffers, (std::vector<std::vector<int>>{{kShaderStageVertex, 5, 9}}));
    }
    TEST_F(GpuProgramMetalTest, ASheetWithABufferAndNoTextureBindsTheBufferAndNoTexture)
    {
        GpuProgramParameters params;
        params.AddVectorParam("_Scale", 0, 0, kGpuParamFloat, 1, -1, nullptr);
        params.AddTextureParam("_MainTex", 3, -1, 2, nullptr);
        params.AddBufferParam("_Data", 5, nullptr);
        params.Finalize();
        ShaderPropertySheet sheet(kMemTest);
        const int32_t bufferID = 9;
        // The buffer gets a value while _MainTex gets none, so the written block has a buffer
        // record and no texture to bind.
        sheet.SetArray(PropertyNameToIndex("_Data"), kShaderPropBuffer, &bufferID, 1);
        dynamic_array<uint8_t> block(kMemTest);
        WriteSheetParameterValues(params, sheet, block);

        GpuProgramMetal program(m_Device);
        const char source[] = "fragment float4 fs() {}";
        ASSERT_TRUE(program.CreateWithStage(kShaderStageFragment, source, sizeof(source) - 1, "fs"));
        RecordingSink sink;
        // Writer and reader must agree on the layout: the reader has to end exactly at the end of
        // the block.
        EXPECT_EQ(ApplyMetalProgramParameters(program, params, block.data(), sink), block.data() + block.size());
        EXPECT_TRUE(sink.textures.empty()) << "the buffer record is not read as a binding";
        EXPECT_EQ(sink.buffers, (std::vector<std::vector<int>>{{kShaderStageFragment, 5, 9}}));
    }
}

}  // namespace gpu_program_metal_tests
