// The program binary cache on Mesa's real context: a stored program is linked from its entry
// the next time (no compile), a changed key misses, and a corrupt or refused entry falls
// back to compiling and is written again. Keys over the recording GL's driver strings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ProgramBinaryCacheGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace
{
    using namespace gles_test;
    namespace fs = std::filesystem;

    // Reads two vertex channels and one uniform, so the tests can check that a program loaded from
    // a binary reports the same channel mask and the same property as a compiled one.
    const char* kTintShader =
        "#version 300 es\n"
        "uniform vec4 _Color;\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec4 in_COLOR0;\n"
        "out vec4 v_color;\n"
        "void main() { gl_Position = in_POSITION0; v_color = in_COLOR0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in vec4 v_color;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = v_color * _Color; }\n"
        "#endif\n";

    // Gives an empty vector when the file cannot be opened. The stream iterators copy raw bytes
    // and skip no whitespace.
    std::vector<char> ReadAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteAll(const fs::path& path, const std::vector<char>& bytes)
    {
        // Truncates first, so damage that shortens the entry really leaves a shorter file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), (std::streamsize)bytes.size());
    }

    // Gives each test its own cache folder and a real context. The cache itself is a global
    // object, so both SetUp and TearDown reset it to keep tests from seeing one another's state.
    class ProgramBinaryCacheGLESTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X characters in place, so this has to be a writable array. The
            // name it makes is unique, which keeps parallel runs apart.
            char pattern[] = "/tmp/program-cache-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            // Only named here, not created. WithoutAFolderNothingIsWrittenOrRead relies on that
            // when it checks that the folder does not exist.
            folder = fs::path(pattern) / "GLPrograms";  // made by the first store
            SetGpuProgramCacheFolder(folder.c_str());
            // Follows every change of folder in these tests, so the cache starts over with the new
            // setting.
            GetProgramBinaryCacheGLES().Reset();
            if (!holder.Start(kGLContextLevelES30, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            // A driver may offer no binary formats at all; there would be nothing to store or
            // load, so the tests are skipped. TearDown still runs after a skip and removes the
            // folder.
            if (!GetProgramBinaryCacheGLES().IsEnabled(holder.device->GetGL()))
                GTEST_SKIP() << "the driver keeps no program binaries";
        }

        void TearDown() override
        {
            holder.Stop();
            SetGpuProgramCacheFolder("");
            GetProgramBinaryCacheGLES().Reset();
            std::error_code ignored;
            // The parent is the directory mkdtemp made, so this removes the cache folder and
            // everything around it. The error code form does not throw if something cannot be
            // deleted.
            fs::remove_all(folder.parent_path(), ignored);
        }

        // Builds the program as a shader load does; how it was built is in the recorded calls.
        struct Built
        {
            // The defaults describe a failed build, and Build returns them unchanged when no
            // program was made.
            bool supported = false;
            uint32_t channelMask = 0;
            bool linked = false;
            // With binaryLoads, tells the two ways of building apart: a compile adds two here, one
            // per stage, and a load from an entry adds none.
            int compiles = 0;
            int binaryLoads = 0;
            bool hasColor = false;
        };
        Built Build(const char* source)
        {
            // Forgets the calls of earlier builds, so the counts below belong to this build alone.
            RecordingGLES::ClearCalls();
            GpuProgramParameters params;
            CreateGpuProgramOutput output = {};
            output.parameters = &params;
            output.shaderName = "CacheTest";
            GpuProgram* made = CreateGlslGpuProgramGLES(4, source, strlen(source), output);
            Built built;
            if (made == nullptr)
                return built;
            auto* program = static_cast<GlslGpuProgramGLES*>(made);
            built.supported = program->IsSupported();
            built.channelMask = output.channelMask;
            GLint status = 0;
            // With no GL program the query is left out and status stays 0, which reads as not
            // linked.
            if (program->GetGLProgram() != 0)
                holder.device->GetGL().gl.glGetProgramiv(program->GetGLProgram(), GL_LINK_STATUS, &status);
            built.linked = status == GL_TRUE;
            built.compiles = (int)RecordingGLES::CallsStartingWith("glCompileShader").size();
            // Matches calls by their first letters, so glGetProgramBinary, used to fetch a binary
            // for storing, is not counted as a load.
            built.binaryLoads = (int)RecordingGLES::CallsStartingWith("glProgramBinary").size();
            // Looks the uniform up by name among the reflected values, which shows that reflection
            // also worked on a program that was never compiled here.
            for (const GpuProgramValueParam& value : params.GetValueParams())
                built.hasColor = built.hasColor || strcmp(FastPropertyName(value.nameID).GetName(), "_Color") == 0;
            // Destroyed after its last use, so the next Build has to start from the source or from
            // the file and not from a living program.
            holder.device->DestroyGpuProgram(made);
            return built;
        }

        // Returns an empty list when the folder does not exist, because the error code form then
        // gives an end iterator. Directory order is not defined, so callers check for a single
        // entry before using the first.
        std::vector<fs::path> Entries() const
        {
            std::vector<fs::path> entries;
            std::error_code ignored;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
                entries.push_back(entry.path());
            return entries;
        }

        DeviceHolder holder;
        fs::path folder;
    };

    TEST_F(ProgramBinaryCacheGLESTest, AStoredProgramIsLinkedFromItsEntryWithTheSameInterface)
    {
        const Built first = Build(kTintShader);
        EXPECT_TRUE(first.supported && first.linked);
        // One compile for the vertex stage and one for the fragment stage.
        EXPECT_EQ(first.compiles, 2);
        EXPECT_EQ(first.binaryLoads, 0);
        ASSERT_EQ(Entries().size(), 1u);
        // Written whole and renamed: no temporary file is left beside it.
        EXPECT_EQ(Entries()[0].filename().string().size(), 32u);

        // The same source in the same context gives the same key, so this build finds the entry
        // left by the first.
        const Built second = Build(kTintShader);
        EXPECT_EQ(second.compiles, 0);
        EXPECT_EQ(second.binaryLoads, 1);
        EXPECT_TRUE(second.supported && second.linked);
        // Position and colour channels, and the uniform found by reflection, as compiled.
        EXPECT_EQ(second.channelMask, 0x5u);
        // Compared with the compiled build as well as with the fixed 0x5 (bits 0 and 2), so that
        // both ways of building have to agree.
        EXPECT_EQ(second.channelMask, first.channelMask);
        EXPECT_TRUE(second.hasColor);
        // A load must not add another entry.
        EXPECT_EQ(Entries().size(), 1u);
    }

    TEST_F(ProgramBinaryCacheGLESTest, AChangedSourceMissesAndKeepsBothEntries)
    {
        Build(kTintShader);
        std::string changed(kTintShader);
        // Only the operator changes. The interface stays the same, so the miss can come from the
        // source text alone.
        changed.replace(changed.find("v_color * _Color"), strlen("v_color * _Color"), "v_color + _Color");
        const Built other = Build(changed.c_str());
        EXPECT_EQ(other.compiles, 2);
        EXPECT_EQ(other.binaryLoads, 0);
        EXPECT_EQ(Entries().size(), 2u);
        // The first program still loads from its entry, so the second was stored beside it and did
        // not replace it.
        EXPECT_EQ(Build(kTintShader).compiles, 0);
    }

    // Each damage leaves an entry that must not be linked from: the program is compiled and
    // the entry written again, so the run after that loads it.
    struct Damage
    {
        const char* name;
        // Edits the entry's bytes in place and may also change their number.
        void (*apply)(std::vector<char>& bytes);
    };

    // Adds the damage parameter to the cache fixture, so each kind of damage runs in a fresh
    // folder.
    class ProgramBinaryCacheDamage : public ProgramBinaryCacheGLESTest, public ::testing::WithParamInterface<Damage>
    {
    };

    TEST_P(ProgramBinaryCacheDamage, FallsBackToCompilingAndRewritesTheEntry)
    {
        Build(kTintShader);
        ASSERT_EQ(Entries().size(), 1u);
        // Taken before the damage. The key does not depend on the file's contents, so the
        // rewritten entry is expected at the same path.
        const fs::path entry = Entries()[0];
        std::vector<char> bytes = ReadAll(entry);
        // There has to be at least one payload byte after the header, or cutting or flipping the
        // payload would change nothing or hit the header.
        ASSERT_GT(bytes.size(), (size_t)kProgramBinaryHeaderSize);
        GetParam().apply(bytes);
        WriteAll(entry, bytes);

        const Built fallback = Build(kTintShader);
        EXPECT_TRUE(fallback.supported && fallback.linked);
        // binaryLoads is not checked here: an entry that only the driver can refuse does reach
        // glProgramBinary before the fallback.
        EXPECT_EQ(fallback.compiles, 2);
        EXPECT_EQ(fallback.channelMask, 0x5u);
        ASSERT_EQ(Entries().size(), 1u);
        // Still one file, but no longer the damaged bytes, so the entry was written again.
        EXPECT_NE(ReadAll(entry), bytes);

        // Loading without a compile shows that the rewritten entry is whole and usable.
        const Built again = Build(kTintShader);
        EXPECT_EQ(again.compiles, 0);
        EXPECT_EQ(again.binaryLoads, 1);
    }

    // The payload replaced by bytes the driver cannot take, under a header and checksum that
    // match them: only the driver can tell.
    void RefusedPayload(std::vector<char>& bytes)
    {
        // Overwrites the payload without changing its length, so the length in the header stays
        // right and cannot give the damage away.
        for (size_t i = kProgramBinaryHeaderSize; i < bytes.size(); ++i)
            bytes[i] = (char)(i * 37 + 11);
        Hash128 checksum;
        // Hashes the payload alone, after it was overwritten. With the old checksum the entry
        // would be rejected before the driver ever saw it.
        Hash128Spooky(bytes.data() + kProgramBinaryHeaderSize, bytes.size() - kProgramBinaryHeaderSize,
                      &checksum.u64[0], &checksum.u64[1]);
        // The checksum sits at byte 32 of the header.
        memcpy(bytes.data() + 32, &checksum, sizeof(checksum));
    }

    // The cases go through the entry's parts in turn: size, payload, then the header's fields at
    // their byte offsets. The flipped payload byte is halfway between the end of the header and
    // the end of the file, since size / 2 + header / 2 is the middle of that range. The names
    // become test names, so they hold letters and digits only.
    INSTANTIATE_TEST_SUITE_P(
        Entries, ProgramBinaryCacheDamage,
        ::testing::Values(
            Damage{"TruncatedPayload", [](std::vector<char>& b) { b.resize(b.size() - 1); }},
            Damage{"HeaderOnly", [](std::vector<char>& b) { b.resize(kProgramBinaryHeaderSize); }},
            Damage{"Empty", [](std::vector<char>& b) { b.clear(); }},
            Damage{"FlippedPayloadByte", [](std::vector<char>& b) { b[b.size() / 2 + kProgramBinaryHeaderSize / 2] ^= 0x40; }},
            Damage{"WrongMagic", [](std::vector<char>& b) { b[0] ^= 1; }},
            Damage{"OtherFormatVersion", [](std::vector<char>& b) { b[4] ^= 2; }},
            Damage{"KeyOfAnotherProgram", [](std::vector<char>& b) { b[8] ^= 1; }},
            Damage{"LengthBeyondTheFile", [](std::vector<char>& b) { b[29] ^= 1; }},
            Damage{"RefusedByTheDriver", RefusedPayload}),
        [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

    TEST_F(ProgramBinaryCacheGLESTest, WithoutAFolderNothingIsWrittenOrRead)
    {
        SetGpuProgramCacheFolder("");
        // SetUp had already given the cache a folder, so it has to start over to see the change.
        GetProgramBinaryCacheGLES().Reset();
        const Built first = Build(kTintShader);
        const Built second = Build(kTintShader);
        EXPECT_TRUE(second.supported && second.linked);
        EXPECT_EQ(first.compiles, 2);
        // The second build compiles again, so no program was kept in memory either.
        EXPECT_EQ(second.compiles, 2);
        EXPECT_EQ(second.binaryLoads, 0);
        EXPECT_FALSE(fs::exists(folder));
    }

    // [SECTION] Keys over the recording GL's driver strings
    class ProgramBinaryKeyTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            holder.Stop();
            SetGpuProgramCacheFolder("");
            GetProgramBinaryCacheGLES().Reset();
        }

        // Computes the key for one variation against a fixed set of defaults. A changedString of 0
        // leaves the driver strings alone, and text is then not used.
        Hash128 KeyWith(uint32_t changedString, const char* text, const char* vertex = "v", const char* fragment = "f",
                        const char* bindings = "in_POSITION0\n")
        {
            // A test calls this many times, so the device of the previous call is stopped before a
            // new one starts with the default strings.
            holder.Stop();
            // The folder need not exist, as the cache is only asked whether it is enabled and for
            // a key.
            SetGpuProgramCacheFolder("/nonexistent/GLPrograms");
            GetProgramBinaryCacheGLES().Reset();
            // The recording GL has to report at least one binary format, or the cache stays off
            // and IsEnabled below fails.
            EXPECT_TRUE(holder.Start(kGLContextLevelES30, false, [] {
                RecordingGLES::SetInteger(GL_NUM_PROGRAM_BINARY_FORMATS, 1);
                RecordingGLES::SetString(GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 3.20");
            }));
            // Set after Start, so the change counts only if the driver strings are read when the
            // cache is asked, not when the device is created.
            if (changedString != 0)
                RecordingGLES::SetString(changedString, text);
            ProgramBinaryCacheGLES& cache = GetProgramBinaryCacheGLES();
            EXPECT_TRUE(cache.IsEnabled(holder.device->GetGL()));
            return cache.MakeKey(holder.device->GetGL(), vertex, fragment, bindings);
        }

        DeviceHolder holder;
    };

    TEST_F(ProgramBinaryKeyTest, EveryDriverStringSourceAndBindingIsPartOfTheKey)
    {
        const Hash128 base = KeyWith(0, nullptr);
        // The same input has to give the same key on a fresh device; without that, the
        // inequalities below would prove nothing.
        EXPECT_EQ(KeyWith(0, nullptr), base);
        // Each row differs from the defaults in a single string, so a string left out of the key
        // makes exactly its own row fail.
        const struct
        {
            uint32_t name;
            const char* text;
        } kDrivers[] = {
            {GL_VENDOR, "Another vendor"},
            {GL_RENDERER, "Recorder 2"},
            {GL_VERSION, "OpenGL ES 3.2 Recorder 2"},
            {GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 3.10"},
        };
        for (const auto& driver : kDrivers)
            EXPECT_NE(KeyWith(driver.name, driver.text), base) << driver.text;
        EXPECT_NE(KeyWith(0, nullptr, "v2"), base);
        EXPECT_NE(KeyWith(0, nullptr, "v", "f2"), base);
        EXPECT_NE(KeyWith(0, nullptr, "v", "f", "in_POSITION0\nin_COLOR0\n"), base);
        // A text moved from one stage to the next is another program.
        EXPECT_NE(KeyWith(0, nullptr, "vf", ""), KeyWith(0, nullptr, "v", "f"));
    }

    TEST_F(ProgramBinaryKeyTest, ADriverWithoutBinaryFormatsKeepsTheCacheOff)
    {
        SetGpuProgramCacheFolder("/nonexistent/GLPrograms");
        GetProgramBinaryCacheGLES().Reset();
        // Started without the setup that KeyWith passes, so no binary format is announced. The
        // folder is set, which leaves the driver as the only reason for the cache to be off.
        ASSERT_TRUE(holder.Start(kGLContextLevelES30, false));
        EXPECT_FALSE(GetProgramBinaryCacheGLES().IsEnabled(holder.device->GetGL()));
    }
}
