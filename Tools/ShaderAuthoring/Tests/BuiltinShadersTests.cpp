// The built-in shaders: every stage of every source passes the reference GLSL validator,
// and each shader written and read back builds into the runtime shader it describes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/ShaderSourceSections.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Managed/UI/UiShaderNames.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace builtin_shaders_tests
{

namespace
{
    // The validator's verdict on one stage ("vert" or "frag"); the output in message.
    bool Validates(const std::string& source, const char* stage, std::string& message)
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose. A directory per call keeps parallel runs apart.
        char directory[] = "/tmp/morva-glsl-XXXXXX";
        if (mkdtemp(directory) == nullptr)
            return false;
        // The validator tells the stage from the file extension, so stage has to be "vert" or
        // "frag".
        const std::string path = std::string(directory) + "/stage." + stage;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the validator opens it.
        std::ofstream(path) << source;
        // popen reads standard output alone, so the error stream is joined to it to get every
        // message.
        const std::string command = "glslangValidator " + path + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char line[512];
        // Reads to the end of the output before the pipe is closed, so the validator can finish
        // writing. A line longer than 511 characters arrives in pieces and is joined again in
        // message.
        while (pipe != nullptr && fgets(line, sizeof(line), pipe) != nullptr)
            message += line;
        // pclose gives the command's exit status, and 0 means the stage was accepted. If the pipe
        // could not be opened, -1 makes the result false.
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        // The file goes first because rmdir removes empty directories only.
        unlink(path.c_str());
        rmdir(directory);
        return status == 0;
    }

    // A stage as the device compiles it: the shared code, then the stage's blocks.
    std::string Stage(const std::string& combined, const char* name)
    {
        const core::string all(combined.c_str());
        core::string rest;
        // First the vertex blocks are cut out, then the fragment blocks are cut from what remains;
        // what is left after both is the code shared by the two stages.
        const core::string vertex = ExtractShaderSection("VERTEX", all, &rest);
        core::string shared;
        const core::string fragment = ExtractShaderSection("FRAGMENT", rest, &shared);
        // The shared code comes first, as it holds the declarations and any version line the stage
        // depends on. Any name other than "VERTEX" selects the fragment blocks.
        return std::string(shared.c_str()) + (strcmp(name, "VERTEX") == 0 ? vertex.c_str() : fragment.c_str());
    }
}

TEST(BuiltinShaders, EveryStageOfEverySourceValidates)
{
    // The shell's command -v returns a nonzero status when the tool is not on the path; the test
    // is then skipped and not failed.
    if (system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Tools/setup.sh installs glslang-tools)";
    for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
    {
        const std::vector<std::string> sources = shaderkit::GetBuiltinShaderSources(kind);
        ASSERT_FALSE(sources.empty()) << kind;
        for (const std::string& source : sources)
        {
            for (const char* stage : {"vert", "frag"})
            {
                std::string message;
                const std::string code = Stage(source, stage[0] == 'v' ? "VERTEX" : "FRAGMENT");
                // Not fatal, so one run reports all the stages that are rejected, each with the
                // validator's output and the exact code it was given.
                EXPECT_TRUE(Validates(code, stage, message))
                    << shaderkit::GetBuiltinShaderInfo(kind).parsedName << " " << stage << ":\n" << message << "\n" << code;
            }
        }
    }
}

TEST(BuiltinShaders, EachReadsBackIntoItsRuntimeShader)
{
    // Shaders need a current device to be built and read; the null device provides one without a
    // GL context, so this test runs on any machine.
    GfxDeviceNull device;
    SetGfxDevice(&device);
    struct Expected { int passes; bool lit; };
    // Indexed by shader kind, so the entries must follow the order of the kinds. A kind added
    // without an entry gets {0, false} and fails on its pass count, while one entry too many does
    // not compile.
    const Expected expected[shaderkit::kBuiltinShaderCount] = {{1, false}, {8, false}, {1, false}, {1, false},
                                                                 {1, false}, {2, true},  {1, false}, {1, false}, {1, false},
                                                                 {1, false}, {1, false}, {1, false}, {1, false},
                                                                 {1, false}, {1, false}, {1, false}, {1, false},
                                                                 {2, false}, {2, false}, {3, false}, {1, false},
                                                                 {1, true},  {1, true},  {1, true},  {1, true},
                                                                 {1, true},  {1, true},  {1, true},  {1, true},
                                                                 {8, false},
                                                                 {1, true},  {1, true},  {1, true},
                                                                 {1, false}, {1, true},  {1, false},
                                                                 {1, false}, {1, false}, {1, false}};
    for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
    {
        Shader* written = shaderkit::BuildBuiltinShader(kind);
        ASSERT_NE(written, nullptr) << kind;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(shaderkit::WriteShaderBytes(*written, false, bytes));
        // The written shader is deleted before the bytes are read, so the second one is built from
        // the bytes alone.
        DeleteObjectInternal(written);

        // Goes through the loading steps by hand, in order: create, give it an ID, read the data,
        // then the threaded and the main awake step. The checks come after both, when the runtime
        // shader has been built.
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectFromNonMainThread);
        shader->AssignNewInstanceID();
        ASSERT_TRUE(ReadObjectFromMemory(*shader, bytes));
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(0);
        const char* name = shaderkit::GetBuiltinShaderInfo(kind).parsedName;
        EXPECT_STREQ(shader->GetName(), name);
        // Fatal, since the runtime shader is dereferenced right after; the pass count below
        // likewise needs the one subshader to exist.
        ASSERT_TRUE(shader->IsSupported()) << name;
        const Pictrix::RuntimeShader& runtime = *shader->GetRuntimeShader();
        ASSERT_EQ(runtime.GetSubShaderCount(), 1) << name;
        EXPECT_EQ(runtime.GetSubShader(0).passCount, expected[kind].passes) << name;
        EXPECT_EQ(runtime.lit, expected[kind].lit) << name;
        DeleteObjectInternal(shader);
    }
    // The device is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}

// The UI shaders take the stencil test, the stencil write and the colour mask from the masks'
// properties (defaults: always pass, write nothing, every channel), and have an alpha-clip
// program beside the plain one.
TEST(BuiltinShaders, TheUIShadersTakeTheMasksStencilAndAlphaClip)
{
    namespace names = MorvaEngine::UI::UiShaderNames;
    GfxDeviceNull device;
    SetGfxDevice(&device);
    for (int kind : {shaderkit::kBuiltinUIDefault, shaderkit::kBuiltinUIDefaultETC1})
    {
        // Checked as built, without a round trip through bytes, since everything tested below is
        // in the parsed form.
        Shader* shader = shaderkit::BuildBuiltinShader(kind);
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->GetParsedForm(), nullptr);
        const SerializedShader& form = *shader->GetParsedForm();
        struct Default { const char* name; float value; };
        for (const Default& d : {Default{names::kStencilComp, 8.0f}, Default{names::kStencilRef, 0.0f}, Default{names::kStencilOp, 0.0f},
                                 Default{names::kStencilWriteMask, 255.0f}, Default{names::kStencilReadMask, 255.0f},
                                 Default{names::kColorMask, 15.0f}, Default{names::kAlphaClipSwitch, 0.0f}})
        {
            const SerializedProperty* found = nullptr;
            // The search does not stop at a match, so if a name occurred twice the last one would
            // be compared.
            for (const SerializedProperty& p : form.m_PropInfo.m_Props)
                if (p.m_Name == d.name)
                    found = &p;
            ASSERT_NE(found, nullptr) << d.name;
            // An exact comparison is fine here, as the defaults are small whole numbers that a
            // float holds exactly.
            EXPECT_EQ(found->m_DefValue[0], d.value) << d.name;
        }
        const SerializedPass& pass = form.m_SubShaders[0].m_Passes[0];
        // The state must take its value from the named property and not from a constant. Comparing
        // with what ByProperty yields avoids depending on how the name is stored.
        EXPECT_EQ(pass.m_State.stencilRef.name, shaderkit::ByProperty(names::kStencilRef).name);
        EXPECT_EQ(pass.m_State.stencilOp.comp.name, shaderkit::ByProperty(names::kStencilComp).name);
        EXPECT_EQ(pass.m_State.stencilOp.pass.name, shaderkit::ByProperty(names::kStencilOp).name);
        EXPECT_EQ(pass.m_State.stencilReadMask.name, shaderkit::ByProperty(names::kStencilReadMask).name);
        EXPECT_EQ(pass.m_State.stencilWriteMask.name, shaderkit::ByProperty(names::kStencilWriteMask).name);
        EXPECT_EQ(pass.m_State.rtBlend[0].colMask.name, shaderkit::ByProperty(names::kColorMask).name);
        EXPECT_EQ(pass.m_Programs[kProgramVertex].m_SubPrograms.size(), 4u) << "plain and alpha clip, ES 3 and ES 2";
        DeleteObjectInternal(shader);

        int clipping = 0;
        const std::vector<std::string> sources = shaderkit::GetBuiltinShaderSources(kind);
        // Adds 1 for a source that defines the alpha-clip keyword and 0 for one that does not.
        for (const std::string& source : sources)
            clipping += source.find(std::string("#define ") + names::kAlphaClipKeyword) != std::string::npos;
        // Half of the four sources: the plain and the alpha-clip program, each for ES 3 and ES 2.
        EXPECT_EQ(clipping, 2);
        EXPECT_EQ(sources.size(), 4u);
    }
    SetGfxDevice(nullptr);
}

}  // namespace builtin_shaders_tests
