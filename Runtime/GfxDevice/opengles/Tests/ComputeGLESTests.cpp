// The GLES device's compute at ES 3.1: memory barriers issued only when a read follows a
// write, random-write targets, counters, uniforms and buffer reads on the recording GL;
// real dispatches on Mesa's software rasteriser.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace compute_gles_tests
{

namespace
{
    // Each invocation writes scale * i to its own element, so a group fills 64 elements. This is
    // an array and not a pointer, which lets the tests take the length as sizeof less the
    // terminator.
    const char kDoublingKernel[] =
        "#version 310 es\n"
        "layout(local_size_x = 64) in;\n"
        "uniform uint scale;\n"
        "layout(std430, binding = 0) buffer Output { uint values[]; };\n"
        "void main() { uint i = gl_GlobalInvocationID.x; values[i] = scale * i; }\n";

    ComputeResourceBindings Bindings()
    {
        ComputeResourceBindings bindings;
        // Zeroed counts mean that nothing is bound, so a caller fills in just the entries it
        // needs.
        memset(&bindings, 0, sizeof(bindings));
        return bindings;
    }

    // One storage buffer at binding 0, read or written.
    ComputeResourceBindings BufferAtZero(ComputeBufferID buffer, bool written,
                                         ComputeBufferCounter counter = kNoComputeCounter)
    {
        ComputeResourceBindings bindings = Bindings();
        if (written)
        {
            bindings.randomWriteCount = 1;
            bindings.randomWriteBuffers[0] = buffer;
            bindings.randomWriteBindings[0] = 0;
            // The counter is written even when there is none: a zeroed entry would read as binding
            // 0, offset 0, and offset 0 is a valid slot.
            bindings.randomWriteCounters[0] = counter;
        }
        else
        {
            bindings.bufferCount = 1;
            bindings.buffers[0] = buffer;
            bindings.bufferBindings[0] = 0;
            bindings.bufferCounters[0] = counter;
        }
        return bindings;
    }

    // [SECTION] Recording GL
    class ComputeGLESRecorded : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(holder.Start(kGLContextLevelES31));
            device = holder.device;
            ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
            const char source[] = "void main() {}";
            // The length passed leaves out the terminating zero, which sizeof counts.
            program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), sizeof(source) - 1);
            ASSERT_NE(program, nullptr);
            // Start-up and program creation have filled the record by now; it is emptied so that a
            // test sees its own calls.
            RecordingGLES::ClearCalls();
        }
        void TearDown() override
        {
            // TearDown also runs when an assertion in SetUp failed, and device is still null if
            // the start was what failed.
            if (device != nullptr)
                device->DestroyComputeProgram(program);
            holder.Stop();
        }
        // Elements are 4 bytes each, so the default buffer holds 64 * 4 = 256 bytes.
        ComputeBufferID MakeBuffer(uint32_t flags = 0, size_t count = 64)
        {
            const ComputeBufferID id = device->CreateComputeBufferID();
            device->CreateComputeBuffer(id, count, 4, flags);
            return id;
        }
        void Dispatch(const ComputeResourceBindings& bindings)
        {
            // Resources are bound before the dispatch; this is also where a buffer earlier written
            // can be noticed, ahead of the single group that uses it.
            device->UpdateComputeResources(bindings);
            device->DispatchComputeProgram(program, 1, 1, 1);
        }

        // Declared before the holder, so it is built first and destroyed last and also catches
        // messages from the device's start and stop.
        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        ComputeProgram* program = nullptr;
    };

    // A barrier only where a read follows a write, once per write.
    TEST_F(ComputeGLESRecorded, ABarrierPrecedesTheFirstReadAfterAWriteOnly)
    {
        const ComputeBufferID x = MakeBuffer();
        struct Step
        {
            bool written;
            int barriers;
        };
        // The buffer's state carries over from step to step. The write in step 1 makes the read in
        // step 2 wait, and the read in step 3 has nothing left to wait for. Step 4 writes after a
        // read and needs no barrier, but step 5 writes after a write and does, since a kernel can
        // also read a buffer bound for writing. Step 6 then reads what step 5 wrote.
        const Step steps[] = {{false, 0}, {true, 0}, {false, 1}, {false, 0}, {true, 0}, {true, 1}, {false, 1}};
        int index = 0;
        for (const Step& step : steps)
        {
            // Clearing the record on each step makes the count that step's own, while the device
            // keeps what it knows about the buffer.
            RecordingGLES::ClearCalls();
            Dispatch(BufferAtZero(x, step.written));
            const std::vector<std::string> barriers = RecordingGLES::CallsStartingWith("glMemoryBarrier");
            EXPECT_EQ((int)barriers.size(), step.barriers) << "step " << index;
            if (step.barriers == 1)
            {
                EXPECT_EQ(barriers[0], "glMemoryBarrier(0x2000)") << "step " << index;
                // Find answers a position in the record, so the smaller value means that the
                // barrier was issued first.
                EXPECT_LT(RecordingGLES::Find("glMemoryBarrier"), RecordingGLES::Find("glDispatchCompute"));
            }
            ++index;
        }
        // A draw reading nothing written issues none either.
        RecordingGLES::ClearCalls();
        device->BeforeDrawCall();
        EXPECT_EQ(RecordingGLES::Find("glMemoryBarrier"), -1);
    }

    // Arguments a dispatch wrote reach the indirect draw that reads them through the
    // command barrier.
    TEST_F(ComputeGLESRecorded, IndirectArgumentsWrittenByADispatchAreMadeVisibleToTheCommand)
    {
        // Four elements of 4 bytes make 16 bytes, the size of the command that
        // glDrawArraysIndirect reads.
        const ComputeBufferID args = MakeBuffer(256, 4);
        Dispatch(BufferAtZero(args, true));
        RecordingGLES::ClearCalls();
        device->DrawProceduralIndirect(0, args, 0);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glMemoryBarrier"),
                  std::vector<std::string>{"glMemoryBarrier(64)"});
        EXPECT_NE(RecordingGLES::Find("glDrawArraysIndirect"), -1);
        RecordingGLES::ClearCalls();
        // The first draw's barrier settled the write, and no dispatch has written since, so the
        // same draw needs no second one.
        device->DrawProceduralIndirect(0, args, 0);
        EXPECT_EQ(RecordingGLES::Find("glMemoryBarrier"), -1);
    }

    TEST_F(ComputeGLESRecorded, RandomWriteIndicesAreBoundedByEight)
    {
        const ComputeBufferID x = MakeBuffer();
        // 8 is the first index past the end, -1 tests the lower bound and 100 lies far outside.
        for (int index : {8, -1, 100})
        {
            log.messages.clear();
            device->SetRandomWriteTargetBuffer(index, x);
            device->SetRandomWriteTargetTexture(index, 5);
            // Two equal messages are expected, one from the buffer setter and one from the texture
            // setter.
            EXPECT_EQ(log.messages, (std::vector<std::string>(2, "Random write target index out of bounds"))) << index;
            EXPECT_FALSE(device->HasRandomWriteTargets()) << index;
        }
        // 7 is the last valid index. A single target is enough to make HasRandomWriteTargets true,
        // and clearing drops it.
        device->SetRandomWriteTargetBuffer(7, x);
        EXPECT_TRUE(device->HasRandomWriteTargets());
        device->ClearRandomWriteTargets();
        EXPECT_FALSE(device->HasRandomWriteTargets());
    }

    // Counter slots are the 256 four-byte cells of one shared buffer.
    TEST_F(ComputeGLESRecorded, ACounterOffsetOutsideTheSlotsIsRefused)
    {
        struct Case
        {
            int32_t offset;
            int32_t binding;  // a fresh one per case: the wrapper skips a repeated bind
            bool accepted;
        };
        // With 256 slots of 4 bytes, 1024 is the first offset past the end and 1020 = 255 * 4 is
        // the last slot. 6 lies in range but is no multiple of 4, so it is refused as well.
        for (const Case& c : {Case{1024, 1, false}, Case{6, 2, false}, Case{1020, 3, true}, Case{0, 4, true}})
        {
            const ComputeBufferID x = MakeBuffer(2);
            log.messages.clear();
            RecordingGLES::ClearCalls();
            // The counter takes its binding first and its offset second, the reverse of the order
            // in Case.
            Dispatch(BufferAtZero(x, true, ComputeBufferCounter{c.binding, c.offset}));
            // The text ends after the binding's comma, so binding 1 cannot match 10, and the
            // buffer's name, which the test does not know, stays open.
            const std::string bind = "glBindBufferBase(0x92C0, " + std::to_string(c.binding) + ", ";
            const bool bound = RecordingGLES::Find(bind.c_str()) != -1;
            EXPECT_EQ(bound, c.accepted) << c.offset;
            const std::string refusal = "Compute buffer counter offset " + std::to_string(c.offset) + " is out of range";
            EXPECT_EQ(log.messages, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{refusal});
            device->DestroyComputeBuffer(x);
        }
    }

    // The first buffer's counter goes back to its own buffer before the second one's comes in.
    TEST_F(ComputeGLESRecorded, ASecondBufferOnACounterSlotSavesTheFirstOnesCounter)
    {
        const ComputeBufferID a = MakeBuffer(2), b = MakeBuffer(2);
        // Offset 8 is slot 8 / 4 = 2, and both dispatches ask for it, so the second buffer pushes
        // the first one out.
        Dispatch(BufferAtZero(a, true, ComputeBufferCounter{0, 8}));
        RecordingGLES::ClearCalls();
        Dispatch(BufferAtZero(b, true, ComputeBufferCounter{0, 8}));
        // Slot 2: bytes 8 to 11 of the counter buffer.
        const std::vector<std::string> copies = RecordingGLES::CallsStartingWith("glCopyBufferSubData");
        ASSERT_EQ(copies.size(), 2u);
        // The last three numbers are the read offset, the write offset and the size. The first
        // copy takes 4 bytes from offset 8 of the shared buffer to offset 0, and the second goes
        // from 0 to 8. In the other order the second buffer's value would overwrite the first
        // one's count before it was saved.
        EXPECT_EQ(copies[0], "glCopyBufferSubData(0x8F36, 0x8F37, 8, 0, 4)") << "A's counter back into A's buffer";
        EXPECT_EQ(copies[1], "glCopyBufferSubData(0x8F36, 0x8F37, 0, 8, 4)") << "B's counter into the slot";
        // A's counter was written at the first dispatch: the atomic barrier before it is read back.
        EXPECT_LT(RecordingGLES::Find("glMemoryBarrier(0x1000)"), RecordingGLES::Find("glCopyBufferSubData"));
    }

    TEST_F(ComputeGLESRecorded, OnlyCounterFlagsGiveABufferItsOwnCounter)
    {
        for (uint32_t flags : {1u, 2u, 4u})
        {
            const ComputeBufferID x = MakeBuffer(flags);
            RecordingGLES::ClearCalls();
            device->SetComputeBufferCounterValue(x, 5);
            // Either upload call counts, so the test does not fix how the value reaches the
            // buffer. Flag 1 must cause neither; flags 2 and 4 must each cause one.
            const bool counter = RecordingGLES::Find("glBufferSubData(") != -1 || RecordingGLES::Find("glBufferData(") != -1;
            EXPECT_EQ(counter, flags != 1u) << flags;
            device->DestroyComputeBuffer(x);
        }
    }

    TEST_F(ComputeGLESRecorded, AUniformTakesWhatItExpectsAndRefusesShortData)
    {
        // The third field is the uniform's location. The last two give its shape, here 4 x 1
        // floats, so 4 * 4 = 16 bytes are expected.
        const ComputeUniformDesc vector4 = {0, kGpuParamFloat, 3, 0, 4, 1};
        // Five values, so that the 20-byte case has real data behind all of its bytes.
        const float values[5] = {1, 2, 3, 4, 5};
        struct Case
        {
            size_t bytes;
            const char* message;
            bool set;
        };
        // Sizes are judged in elements: 20 / 4 = 5 is too many, so the first four are set and a
        // message is logged; 16 / 4 = 4 fits silently; 12 / 4 = 3 is too few, and the uniform is
        // left untouched.
        const Case cases[] = {
            {20, "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data "
                 "is being discarded.",
             true},
            {16, nullptr, true},
            {12, "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform.",
             false},
        };
        for (const Case& c : cases)
        {
            log.messages.clear();
            RecordingGLES::ClearCalls();
            device->SetComputeUniform(program, vector4, c.bytes, values);
            const std::vector<std::string> calls = RecordingGLES::CallsStartingWith("glProgramUniform4fv(");
            EXPECT_EQ(calls.size(), c.set ? 1u : 0u) << c.bytes;
            if (c.set)
            {
                // The location 3 is followed by a count of 1: one vector of four, not four single
                // values.
                EXPECT_NE(calls[0].find(", 3, 1, "), std::string::npos) << calls[0];
            }
            EXPECT_EQ(log.messages, c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        }
        // A 3 x 4 float matrix goes through its own setter; a column of rows has none.
        RecordingGLES::ClearCalls();
        const float matrix[12] = {};
        device->SetComputeUniform(program, ComputeUniformDesc{0, kGpuParamFloat, 2, 0, 4, 3}, sizeof(matrix), matrix);
        // The shape 1 x 3 has no matrix setter, so the count of one below belongs to the 4 x 3
        // call before it.
        device->SetComputeUniform(program, ComputeUniformDesc{0, kGpuParamFloat, 2, 0, 1, 3}, sizeof(matrix), matrix);
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glProgramUniformMatrix").size(), 1u);
        EXPECT_NE(RecordingGLES::Find("glProgramUniformMatrix3x4fv("), -1);
    }

    // The caller's size never reaches past the buffer's elements.
    TEST_F(ComputeGLESRecorded, ReadingBackMapsAtMostTheBuffersBytes)
    {
        const ComputeBufferID x = MakeBuffer(0, 16);
        std::vector<uint8_t> destination(4096);
        // The destination offers 4096 bytes, but the buffer has 16 * 4 = 64, and the mapped range
        // must be cut to that.
        device->GetComputeBufferData(x, destination.data(), destination.size());
        const std::vector<std::string> maps = RecordingGLES::CallsStartingWith("glMapBufferRange(");
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_NE(maps[0].find(", 0, 64, 1)"), std::string::npos) << maps[0];
        RecordingGLES::ClearCalls();
        // An identifier that was never created is ignored before any GL call is made.
        device->GetComputeBufferData(12345, destination.data(), destination.size());
        EXPECT_TRUE(RecordingGLES::Calls().empty());
    }

    // [SECTION] Mesa
    class ComputeGLESPixels : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Each skip returns from SetUp at once and the test body does not run. TearDown still
            // does, so holder.Stop is also called after a failed start.
            if (!holder.Start(kGLContextLevelES31, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            if (!GetGraphicsCaps().hasComputeShaders)
                GTEST_SKIP() << "no compute on this context";
        }
        void TearDown() override { holder.Stop(); }

        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
    };

    TEST_F(ComputeGLESPixels, AKernelWritesEachElementAndTheBufferReadsBack)
    {
        ComputeProgram* program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kDoublingKernel),
                                                               sizeof(kDoublingKernel) - 1);
        ASSERT_NE(program, nullptr);
        ComputeKernelRecord kernel;
        device->ResolveComputeProgramResources(program, kernel);
        EXPECT_EQ(kernel.threadGroupSize[0], 64u);
        // The kernel names only local_size_x, and GLSL gives the dimensions left out a size of 1.
        EXPECT_EQ(kernel.threadGroupSize[1], 1u);
        FastPropertyName output;
        output.Init("Output");
        ASSERT_EQ(kernel.buffers.size(), 1u);
        // Resources are matched by the interned index of their name, so the reflected name must
        // resolve to the same index as "Output" made here.
        EXPECT_EQ(kernel.buffers[0].nameID, output.index);
        EXPECT_EQ(kernel.buffers[0].binding, 0);

        const ComputeBufferID x = device->CreateComputeBufferID();
        device->CreateComputeBuffer(x, 256, 4, 0);
        const uint32_t scale = 2;
        // The location is asked of the program the wrapper holds as current, so the kernel's
        // program has to be bound by this point.
        const GLint location = device->GetGL().gl.glGetUniformLocation(
            (GLuint)(uintptr_t)device->GetGL().GetCurrentProgram(), "scale");
        ASSERT_GE(location, 0);
        device->SetComputeUniform(program, ComputeUniformDesc{0, kGpuParamUInt, location, 0, 1, 1}, 4, &scale);
        device->UpdateComputeResources(BufferAtZero(x, true));
        // Four groups of 64 invocations cover the 256 elements exactly.
        device->DispatchComputeProgram(program, 4, 1, 1);
        // The fill value cannot be a result, since the largest one is 2 * 255 = 510, so an element
        // that was never copied back would show.
        std::vector<uint32_t> values(256, 0xFFFFFFFF);
        device->GetComputeBufferData(x, values.data(), values.size() * 4);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(values[i], 2 * i) << i;
        EXPECT_NE(RecordingGLES::Find("glMemoryBarrier(0x200)"), -1) << "the read waits for the kernel's writes";
        device->DestroyComputeBuffer(x);
        device->DestroyComputeProgram(program);
        // DestroyComputeProgram also clears the caller's pointer, so the dead program cannot be
        // used again by mistake.
        EXPECT_EQ(program, nullptr);
    }

    // The asset's road: the variant of this context's level, its kernel made and resolved
    // by the device, the loose uniform set through SetValue, the reflected storage buffer
    // bound through SetBuffer.
    TEST_F(ComputeGLESPixels, AComputeShaderAssetDispatchesAndItsBufferReadsBack)
    {
        log.messages.clear();  // what the device's start reported
        // The asset is handed no device and works through the current one. The device set before
        // is kept here and put back at the end.
        GfxDevice* saved = GetUncheckedGraphicsDevice();
        SetGfxDevice(device);
        ComputeShader* shader = MORVA_NEW(ComputeShader, kMemShader)(kMemShader, kCreateObjectDefault);
        // The variant below is filed under this renderer and level. If the device reported others,
        // the asset would have no variant to pick, so both are checked first.
        ASSERT_EQ(device->GetRendererCode(), kGfxRendererOpenGLES3x);
        ASSERT_EQ(device->GetDeviceLevel(), (int)kGLContextLevelES31);
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = kGLContextLevelES31;
        ComputeShaderKernel kernel;
        kernel.name.Init("CSMain");
        // The bound i + 1 leaves the terminating zero out of the kernel's code.
        for (size_t i = 0; i + 1 < sizeof(kDoublingKernel); ++i)
            kernel.code.push_back((uint8_t)kDoublingKernel[i]);
        variant.kernels.push_back(kernel);
        shader->GetVariants().push_back(variant);
        // The kernel count is checked after waking because that is when the asset takes up the
        // variant appended above.
        shader->AwakeAfterLoad(0);
        ASSERT_EQ(shader->GetKernelCount(), 1);

        FastPropertyName scale, output;
        scale.Init("scale");
        output.Init("Output");
        const uint32_t three = 3;
        // A scale of 3, where the test above used 2, shows that the value set through the asset is
        // the one the kernel reads.
        EXPECT_TRUE(shader->SetValue(scale, sizeof(three), &three));
        const ComputeBufferID x = device->CreateComputeBufferID();
        device->CreateComputeBuffer(x, 256, 4, 0);
        // Kernel index 0 is the one kernel added above. The buffer is attached by the name
        // "Output", and its binding comes from reflection.
        EXPECT_TRUE(shader->SetBuffer(0, output, x));
        ASSERT_TRUE(shader->Dispatch(0, 4, 1, 1));
        std::vector<uint32_t> values(256, 0xFFFFFFFF);
        device->GetComputeBufferData(x, values.data(), values.size() * 4);
        // With 4 * 64 = 256 invocations each element is written; the last one holds 3 * 255 = 765.
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(values[i], 3 * i) << i;
        // The streamed front() is evaluated only when the check fails, and then the list has an
        // entry.
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();

        device->DestroyComputeBuffer(x);
        // The asset is cleaned up and deleted while the device it used is still current; after
        // that the saved one returns.
        shader->CleanupBeforeDestroy();
        DeleteObjectInternal(shader);
        SetGfxDevice(saved);
    }

    TEST_F(ComputeGLESPixels, AProgramThatDoesNotCompileIsNone)
    {
        // The source parses, but it calls a function that is not declared, so the compiler has to
        // reject it.
        const char broken[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undefined(); }\n";
        // Failure shows as a null program together with at least one logged message, and there is
        // nothing to destroy.
        EXPECT_EQ(device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(broken), sizeof(broken) - 1), nullptr);
        EXPECT_FALSE(log.messages.empty());
    }
}

}  // namespace compute_gles_tests
