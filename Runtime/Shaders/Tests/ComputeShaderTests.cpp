// The compute shader at run time on a recording device that makes programs and constant
// buffers: the variant choice, the constant-buffer copy and its dirty bits, the loose
// parameters, the slots and the dispatch errors.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace compute_shader_tests
{

namespace
{
    // Programs are made from any non-empty code; the test scripts what resolving reports.
    class ComputeDevice : public RecordingGfxDevice
    {
    public:
        // One constant-buffer update. The bind points are copied because the call passes only a
        // pointer; there is one per buffer of the variant, with -1 where the dispatched kernel
        // does not bind it.
        struct Upload
        {
            uint32_t dirtyMask;
            std::vector<int32_t> bindPoints;
        };
        // One loose parameter set on one program. The value itself is not kept, only where it went
        // and how many bytes were sent.
        struct Uniform
        {
            ComputeProgram* program;
            int32_t location;
            size_t size;
        };

        int GetDeviceLevel() const override { return level; }
        ComputeProgram* CreateComputeProgram(const uint8_t*, size_t size) override
        {
            // Empty code yields no program, which is how a test gets an invalid kernel.
            if (size == 0)
                return nullptr;
            ++madePrograms;
            // The pointer is only a label and is never dereferenced. The counter is raised first,
            // so the programs are 0x1000, 0x2000 and so on: never null and distinct from each
            // other.
            return reinterpret_cast<ComputeProgram*>((uintptr_t)(0x1000 * madePrograms));
        }
        void DestroyComputeProgram(ComputeProgram*& program) override
        {
            ++destroyedPrograms;
            // The pointer is passed by reference and cleared here, so the caller does not keep a
            // destroyed program.
            program = nullptr;
        }
        void ResolveComputeProgramResources(ComputeProgram*, ComputeKernelRecord& kernel) override
        {
            // Without a script the kernel record stays as the shader filled it in.
            if (resolve)
                resolve(kernel);
        }
        void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* out) override
        {
            for (int i = 0; i < count; ++i)
            {
                // The ids start at 100 again on each call, but the sizes pile up over the life of
                // the device. A test that loads several variants should look at the last size
                // only.
                out[i] = 100 + i;
                bufferSizes.push_back(sizes[i]);
            }
        }
        void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override
        {
            destroyedBuffers += count;
            (void)buffers;
        }
        void UpdateComputeConstantBuffers(int count, const ComputeBufferID*, uint32_t dirtyMask, const uint8_t*,
                                          const uint32_t*, const uint32_t*, const int32_t* bindPoints) override
        {
            // Recorded even when the mask is 0, so a test can tell an update with nothing dirty
            // from no update at all.
            uploads.push_back(Upload{dirtyMask, std::vector<int32_t>(bindPoints, bindPoints + count)});
        }
        // Each call replaces the previous bindings, so a test must look at them before the next
        // dispatch.
        void UpdateComputeResources(const ComputeResourceBindings& bindings) override { lastBindings = bindings; }
        void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                               const void*) override
        {
            uniforms.push_back(Uniform{program, uniform.location, size});
        }
        void DispatchComputeProgram(ComputeProgram* program, uint32_t, uint32_t, uint32_t) override
        {
            // Direct and indirect dispatches go into the same list, so an empty list rules out
            // both.
            dispatched.push_back(program);
        }
        void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID, uint32_t) override
        {
            dispatched.push_back(program);
        }

        int level = 0;
        int madePrograms = 0;
        int destroyedPrograms = 0;
        int destroyedBuffers = 0;
        // Plays the part of the device's reflection. Tests set it before AwakeAfterLoad, where the
        // programs are made and resolved.
        std::function<void(ComputeKernelRecord&)> resolve;
        std::vector<uint32_t> bufferSizes;
        std::vector<Upload> uploads;
        std::vector<Uniform> uniforms;
        std::vector<ComputeProgram*> dispatched;
        ComputeResourceBindings lastBindings = {};
    };

    // The same text gives the same index, which is how the tests compare names.
    FastPropertyName Name(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    ComputeShaderResource Resource(const char* name, int bindPoint)
    {
        ComputeShaderResource resource;
        resource.name = Name(name);
        resource.bindPoint = bindPoint;
        return resource;
    }

    // The offset is in bytes from the start of the constant buffer, and an array size of 0 means
    // the parameter is not an array.
    ComputeShaderParam Param(const char* name, int offset, int arraySize, int rows, int columns)
    {
        ComputeShaderParam param;
        param.name = Name(name);
        param.offset = offset;
        param.arraySize = arraySize;
        param.rowCount = rows;
        param.colCount = columns;
        return param;
    }

    ComputeShaderKernel Kernel(const char* name, std::vector<ComputeShaderResource> cbs = {})
    {
        ComputeShaderKernel kernel;
        kernel.name = Name(name);
        // One byte is enough, since the device above makes a program from any code that is not
        // empty.
        kernel.code.push_back('x');
        kernel.cbs = std::move(cbs);
        return kernel;
    }

    class ComputeShaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Matches the renderer that Variant() stores. Tests of the OpenGL rules switch it
            // before they load the shader.
            device.SetRendererKind(kGfxRendererMetal);
            m_SavedDevice = GetUncheckedGraphicsDevice();
            SetGfxDevice(&device);
            m_SavedCompute = GetGraphicsCaps().hasComputeShaders;
            GetGraphicsCaps().hasComputeShaders = true;
            shader = MORVA_NEW(ComputeShader, kMemShader)(kMemShader, kCreateObjectDefault);
            shader->AssignNewInstanceID();
            shader->SetName("cs");
        }
        void TearDown() override
        {
            // The shader goes first, while the recording device is still current, because
            // destroying it hands its programs and buffers back to the device.
            DestroyObjectImmediate(shader);
            GetGraphicsCaps().hasComputeShaders = m_SavedCompute;
            SetGfxDevice(m_SavedDevice);
        }

        // One Metal variant with the kernels and a 256-byte buffer "Globals" holding params.
        ComputeShaderVariant& Variant(std::vector<ComputeShaderKernel> kernels,
                                      std::vector<ComputeShaderParam> params = {})
        {
            ComputeShaderVariant variant;
            variant.targetRenderer = kGfxRendererMetal;
            variant.kernels = std::move(kernels);
            ComputeShaderCB globals;
            globals.name = Name("Globals");
            globals.byteSize = 256;
            globals.params = std::move(params);
            // This is the variant's only constant buffer, so its dirty bit is bit 0 and a changed
            // value shows as a mask of 1.
            variant.constantBuffers.push_back(globals);
            shader->GetVariants().push_back(variant);
            // Refers to the element inside the shader's own list, so it should be used before
            // another variant is added.
            return shader->GetVariants().back();
        }

        threads_test::LogCapture log;
        ComputeDevice device;
        ComputeShader* shader = nullptr;

    private:
        GfxDevice* m_SavedDevice = nullptr;
        bool m_SavedCompute = false;
    };

    TEST_F(ComputeShaderTest, TheOpenGLLevelBelowTheDevicesIsChosenElseAnEmptyVariantIsAdded)
    {
        device.SetRendererKind(kGfxRendererOpenGLES3x);
        device.level = 2;
        struct Case
        {
            std::vector<int> levels;
            int chosenLevel;  // -1: an empty variant appended
        };
        // The highest level that does not exceed the device's 2 wins, wherever it stands in the
        // list: {1, 2, 3} gives 2, not the first entry, and {1, 0, 6} gives 1, not the last one
        // that fits. When all levels are too high, nothing is chosen.
        const Case cases[] = {{{1, 3}, 1}, {{3}, -1}, {{1, 2, 3}, 2}, {{1, 0, 6}, 1}, {{6}, -1}};
        for (const Case& c : cases)
        {
            // Also removes the empty variant that the previous case may have appended.
            shader->GetVariants().clear();
            for (int level : c.levels)
            {
                ComputeShaderVariant variant;
                variant.targetRenderer = kGfxRendererOpenGLES3x;
                variant.targetLevel = level;
                variant.kernels.push_back(Kernel("K"));
                shader->GetVariants().push_back(variant);
            }
            const ComputeShaderVariant& chosen = shader->GetActiveVariant();
            if (c.chosenLevel >= 0)
            {
                EXPECT_EQ(chosen.targetLevel, c.chosenLevel) << c.levels.size();
                EXPECT_EQ(shader->GetVariants().size(), c.levels.size());
            }
            else
            {
                ASSERT_EQ(shader->GetVariants().size(), c.levels.size() + 1);
                // The result is the appended element itself, marked with the current renderer and
                // level but holding no kernels. Callers therefore get a variant to work with even
                // when none fits.
                EXPECT_EQ(&chosen, &shader->GetVariants().back());
                EXPECT_EQ(chosen.targetRenderer, kGfxRendererOpenGLES3x);
                EXPECT_EQ(chosen.targetLevel, 2);
                EXPECT_TRUE(chosen.kernels.empty());
            }
        }
        // Other renderers take their first variant.
        device.SetRendererKind(kGfxRendererMetal);
        shader->GetVariants().clear();
        // Both variants are for Metal and neither sets a level, so the order in the list decides.
        Variant({Kernel("A")});
        Variant({Kernel("B")});
        EXPECT_EQ(shader->GetActiveVariant().kernels[0].name.index, Name("A").index);
    }

    TEST_F(ComputeShaderTest, AValueTakesTheSmallerOfItsSizeAndTheBytesGiven)
    {
        struct Case
        {
            ComputeShaderParam param;
            size_t given;
            size_t copied;
        };
        // A vector takes 4 bytes per column, an array of scalars 16 per element and a matrix 16
        // per column. Two matrices of three columns therefore need 2 x 3 x 16 = 96 bytes, and the
        // other 104 of the 200 given are ignored. The last case gives fewer bytes than the
        // parameter holds, so only those 8 are copied.
        const Case cases[] = {
            {Param("_Vector", 16, 0, 1, 4), 64, 16},   // a float4 from 64 bytes
            {Param("_Scalar", 16, 0, 1, 1), 16, 4},
            {Param("_Array", 16, 3, 1, 1), 64, 48},    // arrays take 16 bytes per element
            {Param("_Matrix", 16, 0, 4, 4), 128, 64},  // columns x 16
            {Param("_Matrices", 16, 2, 4, 3), 200, 96},
            {Param("_Short", 16, 0, 1, 4), 8, 8},
        };
        for (const Case& c : cases)
        {
            shader->GetVariants().clear();
            Variant({Kernel("K", {Resource("Globals", 0)})}, {c.param});
            // Loading again builds a new zeroed copy for this variant, so bytes from the previous
            // case are not counted.
            shader->AwakeAfterLoad(0);
            // The source is larger than any size passed in. Its pattern does not occur in the
            // zeroed copy, so counting 0xAB bytes counts exactly what was written.
            std::vector<uint8_t> bytes(256, 0xAB);
            ASSERT_TRUE(shader->SetValue(c.param.name, c.given, bytes.data())) << c.param.name.GetName();
            const uint8_t* data = shader->GetConstantBufferData();
            size_t written = 0;
            for (size_t i = 0; i < 256; ++i)
                written += data[i] == 0xAB;
            EXPECT_EQ(written, c.copied) << c.param.name.GetName();
            // All parameters start at offset 16, so the first copied byte must land there.
            EXPECT_EQ(data[16], c.copied > 0 ? 0xAB : 0) << c.param.name.GetName();
            EXPECT_EQ(shader->GetConstantBufferDirtyMask(), 1u);
        }
        EXPECT_EQ(device.bufferSizes.back(), 256u);
    }

    TEST_F(ComputeShaderTest, AParameterOutsideItsBufferIsRefused)
    {
        // The parameter needs 16 bytes of a 256-byte buffer. 250 would end at 266, -4 starts
        // before the buffer and 256 starts at its end. 0x7FFFFFF0 plus 16 no longer fits a signed
        // 32-bit int, so a range check that adds the two in that type could wrap and accept it.
        for (int offset : {250, -4, 256, 0x7FFFFFF0})
        {
            shader->GetVariants().clear();
            Variant({Kernel("K", {Resource("Globals", 0)})}, {Param("_Far", offset, 0, 1, 4)});
            shader->AwakeAfterLoad(0);
            const float values[4] = {1, 2, 3, 4};
            EXPECT_FALSE(shader->SetValue(Name("_Far"), sizeof(values), values)) << offset;
            EXPECT_EQ(log.Messages().back(), "ComputeShader 'cs': parameter '_Far' lies outside its constant buffer");
            // A refused value must not mark the buffer dirty, since nothing in it changed.
            EXPECT_EQ(shader->GetConstantBufferDirtyMask(), 0u) << offset;
        }
        // Touching the end exactly is inside.
        shader->GetVariants().clear();
        // 240 + 16 is exactly 256, the last offset that still fits.
        Variant({Kernel("K", {Resource("Globals", 0)})}, {Param("_Last", 240, 0, 1, 4)});
        shader->AwakeAfterLoad(0);
        const float values[4] = {1, 2, 3, 4};
        EXPECT_TRUE(shader->SetValue(Name("_Last"), sizeof(values), values));
        EXPECT_EQ(memcmp(shader->GetConstantBufferData() + 240, values, 16), 0);
    }

    TEST_F(ComputeShaderTest, AnUnknownNameGoesToEveryKernelsLooseParameters)
    {
        device.resolve = [](ComputeKernelRecord& kernel) {
            // Reports a loose parameter at location 7 for each kernel that is resolved.
            kernel.uniforms.push_back(ComputeUniformDesc{Name("scale").index, 5, 7, 0, 1, 1});
        };
        Variant({Kernel("A"), Kernel("B")});
        shader->AwakeAfterLoad(0);
        const uint32_t scale = 2;
        // "Globals" has no parameters here, so the name is not found there and the value goes to
        // both kernels' programs at once.
        EXPECT_TRUE(shader->SetValue(Name("scale"), sizeof(scale), &scale));
        ASSERT_EQ(device.uniforms.size(), 2u);
        EXPECT_EQ(device.uniforms[0].location, 7);
        EXPECT_EQ(device.uniforms[0].size, 4u);
        EXPECT_NE(device.uniforms[0].program, device.uniforms[1].program);
        // A name that no kernel reads is not an error: the call succeeds and the device sees no
        // further uniform.
        EXPECT_TRUE(shader->SetValue(Name("_NobodyReadsThis"), sizeof(scale), &scale));
        EXPECT_EQ(device.uniforms.size(), 2u);
    }

    // Two kernels share "Globals"; a third binds no constant buffer.
    TEST_F(ComputeShaderTest, ASharedBufferIsUploadedOncePerChange)
    {
        // The same buffer sits at bind point 3 in A and 1 in B, so the bind points must be worked
        // out for each kernel.
        Variant({Kernel("A", {Resource("Globals", 3)}), Kernel("B", {Resource("Globals", 1)}), Kernel("C")},
                {Param("_Value", 0, 0, 1, 1)});
        shader->AwakeAfterLoad(0);
        const float one = 1.0f;
        ASSERT_TRUE(shader->SetValue(Name("_Value"), 4, &one));
        // C is handed the dirty mask, but its bind point is -1. Clearing the bit here would lose
        // the change for A and B.
        ASSERT_TRUE(shader->Dispatch(2, 1, 1, 1));
        EXPECT_EQ(shader->GetConstantBufferDirtyMask(), 1u) << "C does not bind it: still dirty";
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        EXPECT_EQ(shader->GetConstantBufferDirtyMask(), 0u);
        // A has already sent the change, so B's update carries a mask of 0. The call is still
        // needed, because B binds the buffer at another point.
        ASSERT_TRUE(shader->Dispatch(1, 1, 1, 1));
        // Setting an equal value marks the buffer dirty again; the old contents are not compared.
        ASSERT_TRUE(shader->SetValue(Name("_Value"), 4, &one));
        ASSERT_TRUE(shader->Dispatch(1, 1, 1, 1));
        ASSERT_EQ(device.uploads.size(), 4u);
        // In dispatch order C, A, B, B: pending, sent by A, nothing new, then changed again.
        const uint32_t masks[] = {1, 1, 0, 1};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(device.uploads[i].dirtyMask, masks[i]) << i;
        EXPECT_EQ(device.uploads[0].bindPoints, std::vector<int32_t>{-1});
        EXPECT_EQ(device.uploads[1].bindPoints, std::vector<int32_t>{3});
        EXPECT_EQ(device.uploads[2].bindPoints, std::vector<int32_t>{1});
        EXPECT_EQ(device.dispatched.size(), 4u);
    }

    TEST_F(ComputeShaderTest, RefusedDispatchesLogAndDispatchNothing)
    {
        ComputeShaderKernel broken = Kernel("Broken");
        // With no code the device returns a null program, so index 2 is in range but cannot be
        // dispatched.
        broken.code.clear();
        Variant({Kernel("A"), Kernel("B"), broken});
        shader->AwakeAfterLoad(0);
        struct Case
        {
            bool compute;
            int kernel;
            const char* message;
        };
        // Kernel 0 is valid, so the first case fails on the capability alone. 3 is the first index
        // past the end and -1 lies before the start, while 2 gets past the range check and fails
        // on its missing program.
        const Case cases[] = {
            {false, 0, "Platform does not support compute shaders"},
            {true, 3, "Kernel index (3) out of range"},
            {true, -1, "Kernel index (-1) out of range"},
            {true, 2, "Kernel at index (2) is invalid"},
        };
        for (const Case& c : cases)
        {
            GetGraphicsCaps().hasComputeShaders = c.compute;
            EXPECT_FALSE(shader->Dispatch(c.kernel, 1, 1, 1)) << c.message;
            EXPECT_EQ(log.Messages().back(), c.message);
            // The indirect form has to make the same checks and log the same message.
            EXPECT_FALSE(shader->DispatchIndirect(c.kernel, 9, 0)) << c.message;
            EXPECT_EQ(log.Messages().back(), c.message);
        }
        GetGraphicsCaps().hasComputeShaders = true;
        EXPECT_FALSE(shader->SetBuffer(5, Name("_Out"), 9));
        EXPECT_EQ(log.Messages().back(), "Kernel index (5) out of range");
        // The number of messages is compared, not the latest text: SetBuffer has just logged the
        // message for index 5, so a repeat of it would look the same.
        const size_t logged = log.Messages().size();
        EXPECT_FALSE(shader->SetTexture(5, Name("_Out"), 9, 2));
        EXPECT_EQ(log.Messages().size(), logged) << "an out-of-range texture kernel is refused quietly";
        EXPECT_TRUE(device.dispatched.empty());
        // Refusal comes before any constant buffer is sent, so a failed dispatch leaves no trace
        // on the device.
        EXPECT_TRUE(device.uploads.empty());
    }

    TEST_F(ComputeShaderTest, ASeventeenthEntryIsLoggedAndLeftOut)
    {
        ComputeShaderKernel kernel = Kernel("K");
        // Entries 0 to 16 make seventeen, one more than the kernel state holds of textures and of
        // outputs.
        for (int i = 0; i < 17; ++i)
        {
            const std::string name = "_T" + std::to_string(i);
            kernel.textures.push_back(Resource(name.c_str(), i));
            kernel.outBuffers.push_back(Resource(("_O" + std::to_string(i)).c_str(), i));
        }
        Variant({kernel});
        shader->AwakeAfterLoad(0);
        EXPECT_TRUE(log.Contains("ComputeShader 'cs': kernel 'K' uses more than 16 textures"));
        EXPECT_TRUE(log.Contains("ComputeShader 'cs': kernel 'K' uses more than 16 outputs"));
        const ComputeShaderKernelState* state = shader->GetKernelState(0);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->textureCount, 16u);
        EXPECT_EQ(state->outputCount, 16u);
        // The name belongs to the entry that was left out. The call still succeeds, but the value
        // lands in no slot.
        EXPECT_TRUE(shader->SetTexture(0, Name("_T16"), 5, 2));
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        EXPECT_EQ(device.lastBindings.textureCount, 16u);
        // Had the seventeenth texture overwritten one of the kept slots, a 5 would appear here.
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(device.lastBindings.textures[i], 0) << i;
    }

    TEST_F(ComputeShaderTest, AnOutputIsATextureUntilABufferIsSet)
    {
        ComputeShaderKernel kernel = Kernel("K");
        kernel.textures.push_back(Resource("_Source", 2));
        kernel.inBuffers.push_back(Resource("_In", 4));
        kernel.outBuffers.push_back(Resource("_Result", 1));
        // The bindings pack a sampler into one value, with the first number in the upper half and
        // the second in the lower 16 bits. {3, 2} becomes 0x30002.
        kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{3, 2});
        Variant({kernel});
        shader->AwakeAfterLoad(0);
        EXPECT_TRUE(shader->SetTexture(0, Name("_Source"), 11, 3));
        // "_Result" is listed among the output buffers, yet it accepts a texture. It then reaches
        // the device as a random-write entry and does not count as a texture.
        EXPECT_TRUE(shader->SetTexture(0, Name("_Result"), 12, 2));
        EXPECT_TRUE(shader->SetBuffer(0, Name("_In"), 21));
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        const ComputeResourceBindings& b = device.lastBindings;
        ASSERT_EQ(b.textureCount, 1u);
        EXPECT_EQ(b.textures[0], 11);
        EXPECT_EQ(b.textureDimensions[0], 3);
        EXPECT_EQ(b.textureUnits[0], 2u);
        ASSERT_EQ(b.samplerCount, 1u);
        EXPECT_EQ(b.samplers[0], 2u | (3u << 16));
        ASSERT_EQ(b.bufferCount, 1u);
        EXPECT_EQ(b.buffers[0], 21);
        EXPECT_EQ(b.bufferBindings[0], 4u);
        ASSERT_EQ(b.randomWriteCount, 1u);
        EXPECT_EQ(b.randomWriteTextures[0], 12);
        // The bind point 1 is kept and the flag is added to it, telling the device which of the
        // two kinds of output the slot holds.
        EXPECT_EQ(b.randomWriteBindings[0], 1u | kComputeOutputIsTexture);

        // The buffer takes over the same slot, so the texture flag has to go, leaving the plain
        // bind point 1.
        EXPECT_TRUE(shader->SetBuffer(0, Name("_Result"), 22));
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        EXPECT_EQ(device.lastBindings.randomWriteBuffers[0], 22);
        EXPECT_EQ(device.lastBindings.randomWriteBindings[0], 1u);
    }

    // What an OpenGL device reflects replaces the stored lists, its constant buffers
    // included; destroying the shader gives the device objects back.
    TEST_F(ComputeShaderTest, OnOpenGLTheDevicesReflectionFillsTheVariant)
    {
        device.SetRendererKind(kGfxRendererOpenGLES3x);
        device.level = 3;
        // The script reports a 32-byte buffer "Params" at bind point 2, a four-component "_Gain"
        // at byte 16 and a storage buffer "Output". "_Gain" ends at 16 + 16 = 32 and so just fits.
        device.resolve = [](ComputeKernelRecord& kernel) {
            kernel.constantBuffers.push_back(ComputeKernelConstantBuffer{Name("Params").index, 32, 0, 1});
            kernel.constantBufferParams.push_back(ComputeUniformDesc{Name("_Gain").index, 0, 16, 0, 4, 1});
            kernel.constantBufferBindings.push_back(ComputeKernelBinding{Name("Params").index, 2, kNoComputeCounter});
            kernel.buffers.push_back(ComputeKernelBinding{Name("Output").index, 0, kNoComputeCounter});
        };
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        // Equal to the device's level, so this variant is chosen and no empty one is appended.
        variant.targetLevel = 3;
        variant.kernels.push_back(Kernel("K"));
        ComputeShaderCB stale;
        // Must not survive loading. Its size of 64 differs from the reflected 32, so a device
        // buffer made for it would show in the sizes.
        stale.name = Name("Stale");
        stale.byteSize = 64;
        variant.constantBuffers.push_back(stale);
        shader->GetVariants().push_back(variant);
        shader->AwakeAfterLoad(0);

        const ComputeShaderVariant& active = shader->GetActiveVariant();
        ASSERT_EQ(active.constantBuffers.size(), 1u);
        EXPECT_EQ(active.constantBuffers[0].name.index, Name("Params").index);
        EXPECT_EQ(device.bufferSizes, std::vector<uint32_t>{32});
        const float gain[4] = {1, 2, 3, 4};
        ASSERT_TRUE(shader->SetValue(Name("_Gain"), sizeof(gain), gain));
        EXPECT_EQ(memcmp(shader->GetConstantBufferData() + 16, gain, 16), 0);
        EXPECT_TRUE(shader->SetBuffer(0, Name("Output"), 30));
        ASSERT_TRUE(shader->Dispatch(0, 4, 1, 1));
        // The bind point comes from the reflected binding, as the stored kernel lists no constant
        // buffers.
        EXPECT_EQ(device.uploads.back().bindPoints, std::vector<int32_t>{2});
        EXPECT_EQ(device.lastBindings.randomWriteBuffers[0], 30) << "a reflected storage buffer is an output";

        DestroyObjectImmediate(shader);
        // TearDown destroys through the same pointer, so it is cleared to keep the shader from
        // being destroyed twice.
        shader = nullptr;
        EXPECT_EQ(device.destroyedPrograms, 1);
        // One program for the one kernel and one buffer for "Params" were made, and each is given
        // back once.
        EXPECT_EQ(device.destroyedBuffers, 1);
    }

    TEST_F(ComputeShaderTest, TheCounterIsCopiedOnlyFromAnAppendOrCounterBuffer)
    {
        struct Case
        {
            ComputeBufferHandle source;
            ComputeBufferHandle destination;
            bool copied;
        };
        // A copy needs a nonzero first value on both sides and a source whose second value is 2 or
        // 4. The destination's second value plays no part: it is 0 in the first case and 1 in the
        // second, and both copy.
        const Case cases[] = {
            {{5, 2}, {6, 0}, true}, {{5, 4}, {6, 1}, true}, {{5, 1}, {6, 0}, false},
            {{0, 2}, {6, 0}, false}, {{5, 2}, {0, 0}, false},
        };
        for (const Case& c : cases)
        {
            // Emptied for each case, so the count is either 0 or 1.
            device.ClearLog();
            CopyComputeBufferCount(&c.source, &c.destination, 8);
            EXPECT_EQ(device.CountCalls("CopyComputeBufferCount"), c.copied ? 1 : 0);
        }
        device.ClearLog();
        // This handle would be a valid source, as in the first case above, so the null on the
        // other side is the only reason for skipping the copy.
        const ComputeBufferHandle buffer{5, 2};
        CopyComputeBufferCount(&buffer, nullptr, 0);
        CopyComputeBufferCount(nullptr, &buffer, 0);
        EXPECT_EQ(device.CountCalls("CopyComputeBufferCount"), 0);
    }
}

}  // namespace compute_shader_tests
