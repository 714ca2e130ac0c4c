// The threaded client's handles and proxies: render surfaces and their statistics marks,
// compute programs and constant buffers, asynchronous command data, the dynamic vertex
// buffer, shader property sheets, parameter blocks, geometry jobs, skinning, and GPU
// programs asked for on the render thread.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ThreadedResourceHandles.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace threaded_resource_tests
{

using namespace threaded_test;

namespace
{
    // A recording device that also keeps what the render thread handed it. Written on the
    // render thread, read by the test after the client's Finish.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        // Keeps a copy of the code bytes, because the pointer is good for the duration of this
        // call and the test compares after Finish. The returned pointer is the address of
        // programCell: nothing here reads through it, the tests just compare it with what later
        // calls pass in.
        ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override
        {
            RecordingGfxDevice::CreateComputeProgram(code, size);
            programBytes.assign(code, code + size);
            return reinterpret_cast<ComputeProgram*>(&programCell);
        }
        void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override
        {
            RecordingGfxDevice::DispatchComputeProgram(program, x, y, z);
            dispatched = program;
        }
        // The pointer is noted before the base call, which takes it by reference and so could
        // change it.
        void DestroyComputeProgram(ComputeProgram*& program) override
        {
            destroyed = program;
            RecordingGfxDevice::DestroyComputeProgram(program);
        }
        void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override
        {
            // The base call comes first so that the ids written below are the ones that stay in
            // outBuffers.
            RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
            for (int i = 0; i < count; ++i)
            {
                createdSizes.push_back(sizes[i]);
                // Ids start at 100 and count on across calls, which keeps them apart from the
                // small numbers of a test's own. A first call for two buffers answers 100 and 101.
                outBuffers[i] = 100 + nextConstantBuffer++;
            }
        }
        void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override
        {
            RecordingGfxDevice::DestroyComputeConstantBuffers(count, buffers);
            destroyedIDs.assign(buffers, buffers + count);
        }
        void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                          const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                          const int32_t* bindPoints) override
        {
            RecordingGfxDevice::UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets,
                                                             bindPoints);
            updatedIDs.assign(buffers, buffers + count);
            updatedMask = dirtyMask;
            // The call gives no total size, so the data's length is taken as the furthest end of
            // any entry. Offsets {0, 16} with sizes {16, 32} end at 16 and 48, so 48 bytes are
            // copied; a count of 0 copies none.
            size_t bytes = 0;
            for (int i = 0; i < count; ++i)
                bytes = std::max(bytes, (size_t)offsets[i] + sizes[i]);
            updatedData.assign(data, data + bytes);
        }
        // Keeps the sheet's flat bytes, and its reference count as it stands while the device is
        // using the sheet. Read after Finish, the count would no longer show the reference that
        // the command held.
        void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
        {
            RecordingGfxDevice::SetShaderPropertiesCopied(properties);
            copiedSheet.resize(properties.GetFlatSize());
            properties.WriteFlat(copiedSheet.data());
            sharedReferences = properties.GetReferenceCount();
        }
        void SetConstantBufferInfo(int nameId, int size, const void* data) override
        {
            RecordingGfxDevice::SetConstantBufferInfo(nameId, size, data);
            const uint8_t* bytes = (const uint8_t*)data;
            // Null data leaves an empty vector whatever the size says, so a null call cannot be
            // mistaken for one that brought bytes.
            constantBufferInfo.assign(bytes, bytes + (data != nullptr ? size : 0));
        }
        // The values come without lengths, so the test sets blockBytes for a stage before it
        // records the binding. The copy has to happen here: in threaded mode the blocks lie in the
        // command stream, which is reused once the command is done.
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values) override
        {
            RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
            for (int stage = 0; stage < kShaderStageCount; ++stage)
            {
                // Cleared first, so that a stage bound with null ends up empty instead of showing
                // the block of an earlier binding.
                blocks[stage].clear();
                if (values[stage] != nullptr)
                    blocks[stage].assign(values[stage], values[stage] + blockBytes[stage]);
            }
        }
        void ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count) override
        {
            RecordingGfxDevice::ScheduleGeometryJobs(jobFunction, jobs, count);
            scheduledJobs.assign(jobs, jobs + count);
        }
        // The chunk is read after the base call, as the caller hands it in through a pointer. The
        // jobs are kept as the bare pointer, not as a copy, because the test checks that the
        // device got the caller's own array.
        void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction,
                                            void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs,
                                            int count, int topology, DynamicChunkHandle* outChunk) override
        {
            RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs,
                                                               count, topology, outChunk);
            scheduledChunk = *outChunk;
            scheduledVBOJobs = jobs;
        }
        void SyncGeometryJob(uint32_t fenceId) override
        {
            RecordingGfxDevice::SyncGeometryJob(fenceId);
            syncedFences.push_back(fenceId);
        }
        // The object returned is made with plain new and freed by DeleteGPUSkinPoseBuffer below
        // with plain delete. The two overrides belong together: change how one allocates and the
        // other must follow.
        GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
        {
            RecordingGfxDevice::CreateGPUSkinPoseBuffer();
            return new GPUSkinPoseBuffer();
        }
        void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override
        {
            RecordingGfxDevice::DeleteGPUSkinPoseBuffer(buffer);
            delete buffer;
        }
        // A shallow copy: the buffer pointers in it are for comparing with the real buffers, not
        // for reading through later.
        void SkinOnGPU(const GPUSkinningInfo& info) override
        {
            RecordingGfxDevice::SkinOnGPU(info);
            skinned = info;
        }
        // Copies the matrices during the call, since their memory need not outlast it. Null bones
        // count as 0, while bones without matrices keep their count and empty the poses, so a test
        // can tell the two apart.
        void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones) override
        {
            RecordingGfxDevice::UpdateSkinPoseBuffer(buffer, bones);
            poseCount = bones != nullptr ? bones->boneCount : 0;
            if (bones != nullptr && bones->boneMatrices != nullptr)
                poses.assign(bones->boneMatrices, bones->boneMatrices + bones->boneCount);
            else
                poses.clear();
        }
        // While gate is set the render thread waits in the next set-pass count.
        void AddSetPassCall() override
        {
            // In forwarding mode this runs on the test's own thread, where nothing could clear the
            // gate again. The gate may therefore be set just in threaded mode.
            while (gate.load())
                std::this_thread::yield();
            RecordingGfxDevice::AddSetPassCall();
        }
        void UpdateComputeResources(const ComputeResourceBindings& bindings) override
        {
            RecordingGfxDevice::UpdateComputeResources(bindings);
            resources = bindings;
        }
        // Fills the whole picture with one byte value, four bytes a pixel: 2 by 2 pixels make 16
        // bytes. The cast on the width makes the product a size_t before it can overflow an int.
        bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
        {
            RecordingGfxDevice::CaptureScreenshot(x, y, width, height, rgba32);
            if (rgba32 != nullptr)
                memset(rgba32, 0xAB, (size_t)width * height * 4);
            return true;
        }

        int programCell = 0;
        std::vector<uint8_t> programBytes;
        ComputeProgram* dispatched = nullptr;
        ComputeProgram* destroyed = nullptr;
        int nextConstantBuffer = 0;
        std::vector<uint32_t> createdSizes;
        std::vector<ComputeBufferID> destroyedIDs;
        std::vector<ComputeBufferID> updatedIDs;
        uint32_t updatedMask = 0;
        std::vector<uint8_t> updatedData;
        std::vector<uint8_t> copiedSheet;
        int sharedReferences = 0;
        std::vector<uint8_t> constantBufferInfo;
        // Set by the test before it records a binding and read on the render thread during it. A
        // stage left at 0 captures no bytes.
        size_t blockBytes[kShaderStageCount] = {};
        std::vector<uint8_t> blocks[kShaderStageCount];
        std::vector<GeometryJobInstruction> scheduledJobs;
        DynamicChunkHandle scheduledChunk;
        DynamicVBOGeometryJobInstruction* scheduledVBOJobs = nullptr;
        std::vector<uint32_t> syncedFences;
        GPUSkinningInfo skinned = {};
        std::vector<Matrix4x4f> poses;
        uint32_t poseCount = 0;
        // Atomic because the test changes it while the render thread is polling it. The other
        // fields need no such care, as the test reads them after a Finish and sets them before
        // recording.
        std::atomic<bool> gate{false};
        ComputeResourceBindings resources = {};
    };

    struct CapturingFixture : ClientFixture
    {
        explicit CapturingFixture(bool threaded)
            : ClientFixture(threaded, kSmallRing, 0, MORVA_NEW(CapturingDevice, kMemGfxDevice)())
        {
        }
        // The downcast holds because the constructor above passes a CapturingDevice and nothing
        // else.
        CapturingDevice& device() { return *static_cast<CapturingDevice*>(real); }
    };

    // Both modes of every test below: forwarding, then threaded.
    class BothModes : public ::testing::TestWithParam<bool>
    {
    };

    const char* ModeName(const ::testing::TestParamInfo<bool>& info)
    {
        return info.param ? "Threaded" : "Forwarded";
    }

    // The opening bracket is part of the prefix, so a name matches whole: "DestroyRenderSurface"
    // does not pick up "DestroyRenderSurfacePlatform(surface#1)". rfind from position 0 looks at
    // the start of the line and nowhere else.
    std::vector<std::string> CallsOf(const std::vector<std::string>& log, const char* name)
    {
        std::vector<std::string> calls;
        const std::string prefix = std::string(name) + "(";
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                calls.push_back(line);
        return calls;
    }

    // Byte i is i * 29 + seed modulo 256; with seed 3 the bytes begin 3, 32, 61. As 29 is odd, 256
    // bytes pass before the pattern repeats, so data that arrives shifted, cut or in the wrong
    // order fails a comparison unless the shift is a multiple of 256.
    std::vector<uint8_t> Pattern(size_t size, int seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (uint8_t)(i * 29 + seed);
        return bytes;
    }
}

// [SECTION] Render surfaces
TEST_P(BothModes, SurfacesAreHandlesOfTheirOwnSizeOverTheRealRecords)
{
    // Follows one surface through its life. The client's handle carries the description from the
    // start, the real record is allocated and created by the device, and destroying undoes the two
    // steps in reverse. The handle has the same size in both modes, whatever the device reports
    // for its own records.
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    EXPECT_EQ(client.GetRenderSurfaceSize(true), 48);
    EXPECT_EQ(client.GetRenderSurfaceSize(false), 48);
    RenderSurfaceBase* color = client.CreateRenderColorSurface(3, 64, 32, 1, 1, 2, 0, 0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->width, 64) << "the description answers at once";
    // Drain returns the lines logged since the previous Drain, which is why the check after the
    // destruction sees two lines and not five.
    const std::vector<std::string> log = f.Drain();
    ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "GetRenderSurfaceSize(true)");
    EXPECT_EQ(log[1], "AllocRenderSurface(true) -> surface#1");
    EXPECT_EQ(log[2], "CreateColorSurfacePlatform(surface#1, 0)");

    // Asked for after the Drain, because in threaded mode the real record comes into being on the
    // render thread.
    RenderSurfaceBase* real = client.GetRealRenderSurface(color);
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real, color);
    EXPECT_EQ(real->width, 64) << "the description went to the real record before its creation";
    EXPECT_EQ(real->textureID, 3);
    EXPECT_EQ(client.GetRealRenderSurface(nullptr), nullptr);

    client.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(f.Drain(), (std::vector<std::string>{"DestroyRenderSurfacePlatform(surface#1)",
                                                   "DeallocRenderSurface(surface#1)"}));
}

TEST_P(BothModes, AFailedCreationIsMarkedInTheHandleAndTheRealRecord)
{
    ClientFixture f(GetParam());
    // Has to be set before the creation is recorded. The flags are read after Finish, since the
    // failure is known once the device has tried to create the surface.
    f.real->SetSurfaceCreationSucceeds(false);
    RenderSurfaceBase* depth = f.client->CreateRenderDepthSurface(4, 16, 16, 1, 1, 2, 1, 0);
    f.client->Finish();
    EXPECT_NE(depth->flags & kSurfaceCreationFailed, 0u);
    EXPECT_NE(f.client->GetRealRenderSurface(depth)->flags & kSurfaceCreationFailed, 0u);
    f.client->DestroyRenderSurface(depth);
}

TEST_P(BothModes, TargetsBindTheRealRecordsAndTheBackBuffersForEmptyOnes)
{
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    // The first setup names no depth surface and the device is still given the back buffer's
    // depth. The second passes the client's back buffer handles, and the device sees its own
    // records in their place.
    RenderSurfaceBase* color = client.CreateRenderColorSurface(1, 8, 8, 1, 1, 2, 0, 0);
    f.Drain();
    SetRenderTargets(client, MakeRenderTargetSetup(1, &color, nullptr));
    RenderSurfaceBase* backBuffer = client.GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = client.GetBackBufferDepthSurface();
    EXPECT_NE(backBuffer, f.real->GetBackBufferColorSurface()) << "the client's own handle";
    SetRenderTargets(client, MakeRenderTargetSetup(1, &backBuffer, backDepth));
    const std::vector<std::string> log = CallsOf(f.Drain(), "SetRenderTargetsImpl");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("1 colors: surface#1, depth backBufferDepth"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("1 colors: backBufferColor, depth backBufferDepth"), std::string::npos) << log[1];
    client.DestroyRenderSurface(color);
}

TEST_P(BothModes, AHandleSizedByItsRealRecordAnswersTheRealSize)
{
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    // Created 0 by 0, so the handle has no size of its own. The active target then answers with
    // the real record's 300 by 200, which the test writes directly; the Drain above keeps the
    // render thread out of that record meanwhile. Once the handle's width is 40, that width wins.
    RenderSurfaceBase* color = client.CreateRenderColorSurface(1, 0, 0, 1, 1, 2, 0, 0);
    f.Drain();
    RenderSurfaceBase* real = client.GetRealRenderSurface(color);
    real->width = 300;
    real->height = 200;
    SetRenderTargets(client, MakeRenderTargetSetup(1, &color, nullptr));
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 300);
    EXPECT_EQ(client.GetActiveRenderTargetHeight(), 200);
    color->width = 40;
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 40) << "its own size first";
    f.Drain();
    client.DestroyRenderSurface(color);
}

// A client attached to a device whose back buffer exists answers its size (the active
// target's viewport comes from it when nothing else gives one).
TEST(GfxDeviceClientAttach, TheBackBufferHandlesTakeTheRealBackBuffersDescription)
{
    // The sizes are written before the fixture attaches the device, because attaching is when the
    // client's handles take over the real back buffer's description.
    RecordingGfxDevice* real = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    real->GetBackBufferColorSurface()->width = 320;
    real->GetBackBufferColorSurface()->height = 200;
    real->GetBackBufferDepthSurface()->width = 320;
    ClientFixture f(false, kSmallRing, 0, real);
    RenderSurfaceBase* color = f.client->GetBackBufferColorSurface();
    EXPECT_NE(color, real->GetBackBufferColorSurface()) << "the client's own handle";
    EXPECT_EQ(color->width, 320);
    EXPECT_EQ(color->height, 200);
    EXPECT_EQ(color->backBuffer, 1);
    EXPECT_EQ(f.client->GetBackBufferDepthSurface()->width, 320);
    EXPECT_EQ(f.client->GetRealRenderSurface(color), real->GetBackBufferColorSurface());
}

TEST_P(BothModes, AliasAndBackBufferCopiesTakeTheDescriptionNotTheRealRecord)
{
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    RenderSurfaceBase* a = client.CreateRenderColorSurface(1, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceBase* b = client.CreateRenderColorSurface(2, 16, 4, 1, 1, 2, 0, 0);
    f.Drain();
    // Noted before the alias, to show afterwards that handle a still leads to its own real record.
    // Only the description moves: the width goes from 8 to 16 and the texture id from 1 to 2.
    RenderSurfaceBase* realA = client.GetRealRenderSurface(a);
    client.AliasRenderSurface(a, b);
    EXPECT_EQ(a->width, 16);
    EXPECT_EQ(a->textureID, 2);
    EXPECT_EQ(client.GetRealRenderSurface(a), realA);
    // The colour handle takes b's width and remains marked as a back buffer, so the mark is not
    // overwritten by b's description. Null for the depth adds no alias line to the log.
    client.SetBackBufferSurfaces(b, nullptr);
    EXPECT_EQ(client.GetBackBufferColorSurface()->width, 16);
    EXPECT_EQ(client.GetBackBufferColorSurface()->backBuffer, 1);
    // The real back buffer takes the real record's description in turn.
    EXPECT_EQ(CallsOf(f.Drain(), "AliasRenderSurface"),
              (std::vector<std::string>{"AliasRenderSurface(surface#1, surface#2)",
                                        "AliasRenderSurface(backBufferColor, surface#2)"}));
    client.DestroyRenderSurface(a);
    client.DestroyRenderSurface(b);
}

// Statistics marks: what each step leaves on the bound colour and depth handles while the
// frame's figures are collected.
struct MarkCase
{
    const char* name;
    // Runs between BeginFrameStats and the reading of the marks. The second argument is a surface
    // that is not bound, for steps that need to replace the bound one.
    std::function<void(GfxDeviceClient&, RenderSurfaceBase* other)> step;
    uint32_t color;
    uint32_t depth;
};

class SurfaceMarks : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(SurfaceMarks, FollowWhatHappensToTheBoundSurfaces)
{
    // Runs threaded only, as the marks belong to the client's handles. The targets are bound
    // before collecting starts, so each case begins with both marks clear, and the marks are read
    // without a Drain because the client sets them during the call itself.
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    RenderSurfaceBase* color = client.CreateRenderColorSurface(1, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceBase* depth = client.CreateRenderDepthSurface(2, 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceBase* other = client.CreateRenderColorSurface(3, 8, 8, 1, 1, 2, 0, 0);
    SetRenderTargets(client, MakeRenderTargetSetup(1, &color, depth));
    client.BeginFrameStats();
    GetParam().step(client, other);
    // Read before EndFrameStats, while collecting is still on.
    EXPECT_EQ(AsThreadedSurface(color)->statsMark, GetParam().color);
    EXPECT_EQ(AsThreadedSurface(depth)->statsMark, GetParam().depth);
    client.EndFrameStats();
    f.Drain();
    for (RenderSurfaceBase* surface : {color, depth, other})
        client.DestroyRenderSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SurfaceMarks,
    ::testing::Values(
        MarkCase{"ClearColor", [](GfxDeviceClient& c, RenderSurfaceBase*) { c.Clear(kGfxClearColor, ColorRGBAf(), 1, 0); },
                 kSurfaceMarkCleared, kSurfaceMarkNone},
        MarkCase{"ClearStencil",
                 [](GfxDeviceClient& c, RenderSurfaceBase*) { c.Clear(kGfxClearStencil, ColorRGBAf(), 1, 0); },
                 kSurfaceMarkNone, kSurfaceMarkCleared},
        MarkCase{"Draw", [](GfxDeviceClient& c, RenderSurfaceBase*) { c.BeforeDrawCall(); }, kSurfaceMarkDrawn,
                 kSurfaceMarkDrawn},
        MarkCase{"DrawThenUnbind",
                 [](GfxDeviceClient& c, RenderSurfaceBase* other) {
                     // The draw marks both surfaces. Binding another colour surface and no depth
                     // then turns both marks from drawn to unbound.
                     c.BeforeDrawCall();
                     SetRenderTargets(c, MakeRenderTargetSetup(1, &other, nullptr));
                 },
                 kSurfaceMarkUnbound, kSurfaceMarkUnbound},
        MarkCase{"UnboundUnmarked",
                 [](GfxDeviceClient& c, RenderSurfaceBase* other) {
                     // The same change of targets without a draw before it. The surfaces carry no
                     // mark, and unbinding gives them none: unbound replaces an earlier mark and
                     // does not appear by itself.
                     SetRenderTargets(c, MakeRenderTargetSetup(1, &other, nullptr));
                 },
                 kSurfaceMarkNone, kSurfaceMarkNone},
        MarkCase{"DrawThenSkip",
                 [](GfxDeviceClient& c, RenderSurfaceBase*) {
                     // The draw sets both marks and the skip takes both away again, so the
                     // surfaces end up as if nothing had been drawn.
                     c.BeforeDrawCall();
                     c.SkipNextUnresolveOnActiveTargets();
                 },
                 kSurfaceMarkNone, kSurfaceMarkNone},
        MarkCase{"NotCollecting",
                 [](GfxDeviceClient& c, RenderSurfaceBase*) {
                     // The draw falls in a gap in which nothing is collected and so leaves no
                     // mark. Collecting is switched on again at the end because the test body
                     // calls EndFrameStats after every step.
                     c.EndFrameStats();
                     c.BeforeDrawCall();
                     c.BeginFrameStats();
                 },
                 kSurfaceMarkNone, kSurfaceMarkNone}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(GfxDeviceClientThreaded, PresentAndStatisticsClearTheBackBufferMarks)
{
    // The back buffer's marks go with the present, in the middle of collecting and without an
    // unbind. Both handles are checked, because the draw marked the depth along with the colour.
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    RenderSurfaceBase* backBuffer = client.GetBackBufferColorSurface();
    SetRenderTargets(client, MakeRenderTargetSetup(1, &backBuffer, client.GetBackBufferDepthSurface()));
    client.BeginFrameStats();
    client.BeforeDrawCall();
    EXPECT_EQ(AsThreadedSurface(backBuffer)->statsMark, (uint32_t)kSurfaceMarkDrawn);
    client.PresentFrame(-1);
    EXPECT_EQ(AsThreadedSurface(backBuffer)->statsMark, (uint32_t)kSurfaceMarkNone);
    EXPECT_EQ(AsThreadedSurface(client.GetBackBufferDepthSurface())->statsMark, (uint32_t)kSurfaceMarkNone);
    client.EndFrameStats();
    f.Drain();
}

TEST_P(BothModes, DiscardingMarksTheHandleAndSkipsANullOne)
{
    // A null surface must leave the log empty. For a real one the handle's store state changes
    // during the call, ahead of the Drain, and the device receives its own record.
    ClientFixture f(GetParam());
    RenderSurfaceBase* none = nullptr;
    f.client->DiscardContents(none);
    EXPECT_TRUE(f.Drain().empty());
    RenderSurfaceBase* color = f.client->CreateRenderColorSurface(1, 8, 8, 1, 1, 2, 0, 0);
    f.Drain();
    f.client->DiscardContents(color);
    EXPECT_EQ(color->storeState, 2);
    EXPECT_EQ(f.Drain(), std::vector<std::string>{"DiscardContents(surface#1)"});
    f.client->DestroyRenderSurface(color);
}

TEST_P(BothModes, SetActiveContextPointsTheBackBufferHandlesAtTheRealOnes)
{
    // The context is used for its address alone, so a local variable will do. It has to be the
    // first line logged; calls that follow from it may come later, which is why the log's length
    // is not checked.
    ClientFixture f(GetParam());
    int context = 0;
    f.client->SetActiveContext(&context);
    EXPECT_EQ(f.client->GetRealRenderSurface(f.client->GetBackBufferColorSurface()),
              f.real->GetBackBufferColorSurface());
    EXPECT_EQ(f.client->GetRealRenderSurface(f.client->GetBackBufferDepthSurface()),
              f.real->GetBackBufferDepthSurface());
    const std::vector<std::string> log = f.Drain();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "SetActiveContext(ptr)");
}

// [SECTION] Compute
TEST_P(BothModes, ComputeProgramsAreCellsOfTheRealProgram)
{
    // The client hands out its pointer before the render thread has made the program, so that
    // pointer leads to a place the real one is filled into later. Dispatch and destruction go
    // through it, and the device must see its own pointer in both.
    CapturingFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    const std::vector<uint8_t> code = Pattern(10000, 3);  // more than two stream chunks
    ComputeProgram* program = client.CreateComputeProgram(code.data(), code.size());
    ASSERT_NE(program, nullptr);
    client.DispatchComputeProgram(program, 1, 2, 3);
    client.Finish();
    EXPECT_EQ(f.device().programBytes, code);
    ComputeProgram* real = reinterpret_cast<ComputeProgram*>(&f.device().programCell);
    EXPECT_NE(program, real);
    EXPECT_EQ(f.device().dispatched, real);
    // The client's variable is nulled during the call, while the device destroys the real program
    // when the command is reached; hence the Finish before the second check.
    client.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr) << "the caller's pointer is cleared";
    client.Finish();
    EXPECT_EQ(f.device().destroyed, real);
}

// Every column reaches the device as given, the counters (64-bit, unaligned in the stream)
// included.
TEST_P(BothModes, ComputeResourcesReachTheDeviceColumnByColumn)
{
    CapturingFixture f(GetParam());
    // The comparison at the end covers the whole struct byte for byte. Clearing it with memset
    // first gives padding and unused entries a known value, which leaving them uninitialised would
    // not.
    ComputeResourceBindings sent;
    memset(&sent, 0, sizeof(sent));
    sent.textureCount = 2;
    sent.textures[0] = 7, sent.textures[1] = 9;
    sent.textureDimensions[0] = 2, sent.textureDimensions[1] = 4;
    sent.textureUnits[0] = 1, sent.textureUnits[1] = 3;
    sent.samplerCount = 1;
    sent.samplers[0] = 3;
    sent.bufferCount = 3;
    for (int i = 0; i < 3; ++i)
    {
        sent.buffers[i] = 20 + i;
        // The last of the three entries carries a flag in the same word as its binding number, so
        // a column that kept just the number would fail.
        sent.bufferBindings[i] = (uint32_t)i | (i == 2 ? kComputeBindingTextureView : 0u);
        // Entry 1 alone has a counter, with entries that have none on either side. A column that
        // is shifted by one place shows up.
        sent.bufferCounters[i] = i == 1 ? ComputeBufferCounter{2, 12} : kNoComputeCounter;
    }
    // The two kinds of random write target are mixed on purpose: entry 0 is a buffer with a
    // counter and no texture, entry 1 a texture with no buffer and no counter.
    sent.randomWriteCount = 2;
    sent.randomWriteBuffers[0] = 30;
    sent.randomWriteBindings[0] = 4;
    sent.randomWriteCounters[0] = ComputeBufferCounter{0, 1020};
    sent.randomWriteTextures[1] = 11;
    sent.randomWriteDimensions[1] = 2;
    // The top bit is set, so the value survives only if all 32 bits travel.
    sent.randomWriteBindings[1] = 0x80000005u;
    sent.randomWriteCounters[1] = kNoComputeCounter;
    f.client->UpdateComputeResources(sent);
    f.client->Finish();
    EXPECT_EQ(memcmp(&f.device().resources, &sent, sizeof(sent)), 0);
}

TEST_P(BothModes, AbsentComputeObjectsRecordNothing)
{
    // Goes through the calls with a null program, a zero id or a zero count. Nothing may reach the
    // log, since a command recorded for an absent object would have the render thread act on
    // nothing.
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    ComputeProgram* none = nullptr;
    client.DestroyComputeProgram(none);
    client.DispatchComputeProgram(nullptr, 1, 1, 1);
    client.DispatchComputeProgramIndirect(nullptr, 3, 0);
    client.BeginComputeEncoding(nullptr);
    ComputeKernelRecord kernel;
    client.ResolveComputeProgramResources(nullptr, kernel);
    EXPECT_TRUE(kernel.constantBuffers.empty());
    client.DestroyComputeBuffer(0);
    ComputeBufferID ids[1] = {1};
    uint32_t sizes[1] = {16};
    int32_t bindPoints[1] = {0};
    // The count is 0 although the mask has a bit set and the arrays hold an entry: the count
    // decides.
    client.UpdateComputeConstantBuffers(0, ids, 1, nullptr, sizes, sizes, bindPoints);
    EXPECT_TRUE(f.Drain().empty());
}

TEST_P(BothModes, ConstantBuffersPassTheRealIdsAndZeroForUnknownOnes)
{
    CapturingFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    // The ids in the array are the client's own and exist as soon as the call returns. The
    // device's ids, 100 and 101, can be looked up through them after Finish.
    const uint32_t sizes[2] = {16, 32};
    ComputeBufferID ids[2] = {};
    client.CreateComputeConstantBuffers(2, sizes, ids);
    EXPECT_NE(ids[0], ids[1]);
    client.Finish();
    EXPECT_EQ(f.device().createdSizes, (std::vector<uint32_t>{16, 32}));
    EXPECT_EQ(client.GetRealComputeConstantBuffer(ids[0]), 100u);
    EXPECT_EQ(client.GetRealComputeConstantBuffer(ids[1]), 101u);

    // 48 bytes are the two buffers back to back: 16 bytes at offset 0 and 32 bytes at offset 16.
    const std::vector<uint8_t> data = Pattern(48, 9);
    const uint32_t offsets[2] = {0, 16};
    const int32_t bindPoints[2] = {0, 1};
    client.UpdateComputeConstantBuffers(2, ids, 3, data.data(), sizes, offsets, bindPoints);
    client.Finish();
    EXPECT_EQ(f.device().updatedIDs, (std::vector<ComputeBufferID>{100, 101}));
    EXPECT_EQ(f.device().updatedMask, 3u);
    EXPECT_EQ(f.device().updatedData, data);

    // A never-made id is a null handle: its place holds 0.
    const ComputeBufferID destroy[3] = {ids[1], 777, ids[0]};
    // The order of the caller's array is kept: {ids[1], 777, ids[0]} arrives as {101, 0, 100}. The
    // unknown id keeps its place as a 0 and does not shorten the list, so the ids after it stay in
    // position.
    client.DestroyComputeConstantBuffers(3, destroy);
    client.Finish();
    EXPECT_EQ(f.device().destroyedIDs, (std::vector<ComputeBufferID>{101, 0, 100}));
    EXPECT_EQ(client.GetRealComputeConstantBuffer(ids[0]), 0u) << "gone from the client's table";
}

TEST(GfxDeviceClientThreaded, MoreThanSixteenComputeEntriesAreCut)
{
    CapturingFixture f(true);
    std::vector<uint32_t> sizes(17, 4);
    std::vector<ComputeBufferID> ids(17, 0);
    // Has to exist before the call, as the message is logged during it.
    threads_test::LogCapture log;
    f.client->CreateComputeConstantBuffers(17, sizes.data(), ids.data());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Compute: 17 entries exceed the limit of 16"});
    f.client->Finish();
    EXPECT_EQ(f.device().createdSizes.size(), 16u);
    EXPECT_EQ(ids[16], 0) << "nothing handed out past the limit";
    // Sixteen were made, so sixteen are destroyed; the last place still holds its initial 0.
    f.client->DestroyComputeConstantBuffers(16, ids.data());
}

TEST_P(BothModes, RandomWriteTargetsAreMirrored)
{
    gfxtest::CapsScope caps(GetGraphicsCaps().glStyleClipDepth, GetGraphicsCaps().usesReverseZ);
    const bool hadCompute = GetGraphicsCaps().hasComputeShaders;
    // This is a process-wide setting, so it is saved above and put back on the last line. The
    // checks in between are EXPECTs, which do not leave the test early, so that line is reached
    // even when one of them fails.
    GetGraphicsCaps().hasComputeShaders = true;
    ClientFixture f(GetParam());
    EXPECT_FALSE(f.client->HasRandomWriteTargets());
    f.client->SetRandomWriteTargetBuffer(1, 5);
    EXPECT_TRUE(f.client->HasRandomWriteTargets());
    f.client->ClearRandomWriteTargets();
    EXPECT_FALSE(f.client->HasRandomWriteTargets());
    EXPECT_EQ(f.Drain(), (std::vector<std::string>{"SetRandomWriteTargetBuffer(1, 5)", "ClearRandomWriteTargets()"}));
    // The log already shows that the query was not sent; the count says the same of the whole run,
    // including the time before the Drain.
    EXPECT_EQ(f.real->CountCalls("HasRandomWriteTargets"), 0) << "answered on this side";
    GetGraphicsCaps().hasComputeShaders = hadCompute;
}

// [SECTION] Asynchronous command data
TEST_P(BothModes, AsyncCommandDataIsAClientRecordLikeASurfaceHandle)
{
    // The data handed out is a ThreadedRenderSurface under another type. The test reads it as one
    // to see which fields Init fills.
    ClientFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    GfxAsyncCommandData* data = client.CreateAsyncCommandData();
    ASSERT_NE(data, nullptr);
    ThreadedRenderSurface* record = reinterpret_cast<ThreadedRenderSurface*>(data);
    EXPECT_EQ(record->samples, 1);
    EXPECT_EQ(record->dim, 2);
    EXPECT_EQ(record->width, 0);

    RenderSurfaceBase* source = client.CreateRenderColorSurface(9, 24, 12, 1, 1, 2, 0, 0);
    // The source is given a mark so that the check below means something: Init copies the
    // description but leaves the new record's own mark clear.
    AsThreadedSurface(source)->statsMark = kSurfaceMarkDrawn;
    f.Drain();
    client.InitAsyncCommandData(data, source, 5);
    EXPECT_EQ(record->width, 24);
    EXPECT_EQ(record->textureID, 9);
    // Unlike a surface's own handle, this record points at the source's client handle and not at
    // the device's record.
    EXPECT_EQ(record->real, source);
    EXPECT_EQ(record->extra, 5u);
    EXPECT_EQ(record->statsMark, (uint32_t)kSurfaceMarkNone);
    client.ClearAsyncCommandData(data);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(f.Drain().empty()) << "nothing is recorded";
    client.DestroyRenderSurface(source);
}

// [SECTION] Dynamic vertex buffer
namespace
{
    // A client whose dynamic buffer's handles are current on the render thread: the frame
    // advances as at the end of a frame.
    struct VBOFixture : ClientFixture
    {
        // The frame number comes first and is given to the client before the test acquires a
        // chunk, so that chunk handles and the render thread agree on the frame. The Drain empties
        // the log, so a test sees its own commands alone.
        explicit VBOFixture(bool threaded) : ClientFixture(threaded)
        {
            client->SetDynamicVBOFrame(DynamicVBO::AdvanceMainThreadFrame());
            vbo = client->GetDynamicVBO();
            Drain();
        }
        // The bytes of the first vertex buffer of the device's own dynamic buffer, or null while
        // it has none. Call it after a Drain, as the render thread fills that buffer.
        const std::vector<uint8_t>* RealVertexBytes()
        {
            GenericDynamicVBO* realVBO = static_cast<GenericDynamicVBO*>(real->GetDynamicVBO());
            if (realVBO->GetVertexBuffers().empty())
                return nullptr;
            return real->GetBufferBytes(realVBO->GetVertexBuffers()[0]);
        }
        DynamicVBO* vbo = nullptr;
    };

    std::vector<std::string> Draws(const std::vector<std::string>& log)
    {
        std::vector<std::string> draws;
        for (const std::string& line : log)
            if (line.rfind("DrawBuffers(", 0) == 0)
                draws.push_back(line);
        return draws;
    }
}

TEST(GfxDeviceClientThreaded, TheDynamicBufferIsTheClientsOwn)
{
    ClientFixture f(true);
    EXPECT_NE(dynamic_cast<ThreadedDynamicVBO*>(f.client->GetDynamicVBO()), nullptr);
}

TEST(GfxDeviceClientThreaded, AnEmptyChunkSucceedsAndAllocatesNothing)
{
    // Asks for no vertices and no indices. That counts as success, but both pointers are null and
    // nothing is staged, so releasing and drawing such a chunk must cope with having nothing and
    // record nothing.
    VBOFixture f(true);
    ThreadedDynamicVBO& vbo = *static_cast<ThreadedDynamicVBO*>(f.vbo);
    DynamicChunkHandle chunk;
    EXPECT_TRUE(vbo.AcquireChunk(12, 0, 0, kDynamicTopologyTriangles, chunk));
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    EXPECT_EQ(vbo.GetStagedVertexBytes(), 0u);
    EXPECT_EQ(vbo.GetStagedIndexCount(), 0u);
    vbo.ReleaseChunk(chunk, 0, 0);
    vbo.DrawChunk(chunk, 1, 1, nullptr);
    EXPECT_TRUE(f.Drain().empty());
}

// Releases that reach the render thread, and those that do not.
struct ReleaseCase
{
    const char* name;
    // Indices reserved when the chunk is acquired. Reserving some makes it an indexed chunk, and
    // releasing it with none used then counts as empty.
    uint32_t maxIndices;
    uint32_t vertices;
    uint32_t indices;
    // Whether the vertex data is sent at all, seen in the log as a buffer write.
    bool recorded;
    const char* draw;  // the render thread's draw, or null
};

class ThreadedChunkRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(ThreadedChunkRelease, SendsTheChunkOnlyWhenItHoldsSomething)
{
    VBOFixture f(true);
    const ReleaseCase& c = GetParam();
    DynamicChunkHandle chunk;
    ASSERT_TRUE(f.vbo->AcquireChunk(12, 4, c.maxIndices, kDynamicTopologyTriangles, chunk));
    // 48 bytes are the four vertices acquired above. The indices run 0, 1, 2 and so stay below the
    // smallest vertex count that is used with them.
    const std::vector<uint8_t> vertices = Pattern(48, 5);
    memcpy(chunk.vertexPointer, vertices.data(), vertices.size());
    for (uint32_t i = 0; i < c.maxIndices; ++i)
        chunk.indexPointer[i] = (uint16_t)(i % 3);
    f.vbo->ReleaseChunk(chunk, c.vertices, c.indices);
    f.vbo->DrawChunk(chunk, 1, 1, nullptr);
    f.client->SetViewport(RectInt{1, 2, 3, 4});  // the stream is whole after it

    const std::vector<std::string> log = f.Drain();
    EXPECT_EQ(!CallsOf(log, "BeginBufferWrite").empty(), c.recorded) << ::testing::PrintToString(log);
    const std::vector<std::string> draws = Draws(log);
    if (c.draw == nullptr)
    {
        EXPECT_TRUE(draws.empty()) << ::testing::PrintToString(draws);
    }
    else
    {
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_NE(draws[0].find(c.draw), std::string::npos) << draws[0];
        const std::vector<uint8_t>* bytes = f.RealVertexBytes();
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(memcmp(bytes->data(), vertices.data(), (size_t)c.vertices * 12), 0);
    }
    // The viewport recorded last must also come out last and intact. If a release or a draw left
    // its data half consumed in the stream, this command would be read from the wrong place.
    EXPECT_EQ(log.back(), "SetViewport((1,2,3,4))");
}

// The second and third rows differ only in the indices reserved: six reserved and none used sends
// nothing, none reserved draws three vertices without an index buffer. In the logged range the
// third number is the index count and the sixth the vertex count, so "0 0 6 0 0 4 1 0" is six
// indices over four vertices.
INSTANTIATE_TEST_SUITE_P(
    Counts, ThreadedChunkRelease,
    ::testing::Values(ReleaseCase{"NoVertices", 6, 0, 6, false, nullptr},
                      ReleaseCase{"ReservedIndicesUnused", 6, 3, 0, false, nullptr},
                      ReleaseCase{"NoIndicesReserved", 0, 3, 0, true, "DrawBuffers(null, buffer#1/12, 1, 1, null, 1, (0 0 0 0 0 3 1 0))"},
                      ReleaseCase{"VerticesAndIndices", 6, 4, 6, true, ", (0 0 6 0 0 4 1 0))"}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST(GfxDeviceClientThreaded, ChunkDrawsPassTheirRangesOrTheWholeChunk)
{
    struct Draw
    {
        std::vector<DynamicDrawParams> ranges;
        const char* expected;  // null: nothing drawn
    };
    // Without ranges the whole chunk is drawn, six indices over four vertices. The range {12, 0,
    // 4, 0, 3} narrows that to three indices. The last range has 0 vertices and is dropped, so no
    // draw is logged even though it names three indices.
    const Draw draws[] = {
        {{}, ", (0 0 6 0 0 4 1 0))"},
        {{{12, 0, 4, 0, 3}}, ", (0 0 3 0 0 4 1 0))"},
        {{{12, 0, 0, 0, 3}}, nullptr},
    };
    for (const Draw& draw : draws)
    {
        // A fresh client for each row, so that the buffer and the log of one row do not reach into
        // the next.
        VBOFixture f(true);
        DynamicChunkHandle chunk;
        ASSERT_TRUE(f.vbo->AcquireChunk(12, 4, 6, kDynamicTopologyTriangles, chunk));
        memset(chunk.vertexPointer, 1, 48);
        memset(chunk.indexPointer, 0, 12);
        f.vbo->ReleaseChunk(chunk, 4, 6);
        f.vbo->DrawChunk(chunk, 1, 1, nullptr, draw.ranges.empty() ? nullptr : draw.ranges.data(),
                         (int)draw.ranges.size());
        const std::vector<std::string> lines = Draws(f.Drain());
        if (draw.expected == nullptr)
        {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(draw.expected), std::string::npos) << lines[0];
    }
}

TEST_P(BothModes, AChunkLargerThanTheRingArrivesWhole)
{
    // The data is about twice the size of the ring, so it has to go through in pieces while the
    // render thread frees the space behind them. One draw must still come out of it.
    VBOFixture f(GetParam());
    const uint32_t vertices = 8000;  // 128,000 bytes through a 64 KiB ring
    DynamicChunkHandle chunk;
    ASSERT_TRUE(f.vbo->AcquireChunk(16, vertices, 0, kDynamicTopologyTriangles, chunk));
    const std::vector<uint8_t> data = Pattern((size_t)vertices * 16, 11);
    memcpy(chunk.vertexPointer, data.data(), data.size());
    f.vbo->ReleaseChunk(chunk, vertices, 0);
    f.vbo->DrawChunk(chunk, 1, 1, nullptr);
    EXPECT_EQ(Draws(f.Drain()).size(), 1u);
    const std::vector<uint8_t>* bytes = f.RealVertexBytes();
    ASSERT_NE(bytes, nullptr);
    // The device's buffer may be larger than the chunk, so the comparison covers the chunk's bytes
    // at its start.
    ASSERT_GE(bytes->size(), data.size());
    EXPECT_EQ(memcmp(bytes->data(), data.data(), data.size()), 0);
}

// [SECTION] Shader properties
TEST_P(BothModes, CopiedSheetsArriveWholeInlineAndStreamed)
{
    // Zero arrays gives a small sheet that fits in the command itself. Two arrays add 2 * 1023 *
    // 16 = 32,736 bytes of values and take the other path. Both must give the same flat bytes.
    for (int arrays : {0, 2})
    {
        CapturingFixture f(GetParam());
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetFloat(PropertyNameToIndex("_ThreadedGloss"), 0, 0.5f);
        // Two arrays of 1023 vectors: larger than the small ring's inline limit.
        std::vector<Vector4f> values(1023, Vector4f(1, 2, 3, 4));
        for (int i = 0; i < arrays; ++i)
            sheet.SetArray(PropertyNameToIndex(i == 0 ? "_ThreadedPointsA" : "_ThreadedPointsB"), kShaderPropVector,
                           values.data(), (int)values.size());
        // Comes after the last value is set, so that the hash covers all of them, and before the
        // sheet is flattened for the comparison.
        sheet.ComputeHash();
        std::vector<uint8_t> flat(sheet.GetFlatSize());
        sheet.WriteFlat(flat.data());
        f.client->SetShaderPropertiesCopied(sheet);
        f.client->Finish();
        EXPECT_EQ(f.device().copiedSheet, flat) << arrays << " arrays";
    }
}

TEST_P(BothModes, EmptySheetsRecordNothing)
{
    // Both ways of passing a sheet are tried with one that has no properties; for the shared one
    // this also means that no command is left holding it.
    ClientFixture f(GetParam());
    ShaderPropertySheet sheet(kMemTempAlloc);
    f.client->SetShaderPropertiesCopied(sheet);
    f.client->SetShaderPropertiesShared(sheet);
    EXPECT_TRUE(f.Drain().empty());
}

TEST(GfxDeviceClientThreaded, ASharedSheetIsHeldUntilTheRenderThreadUsedIt)
{
    CapturingFixture f(true);
    // Made on the heap because it is reference counted: it starts with this test's reference, the
    // command adds a second, and that one goes after the device has used the sheet. The last
    // Release gives up the test's own.
    ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    sheet->SetFloat(PropertyNameToIndex("_ThreadedShared"), 0, 2.0f);
    f.client->SetShaderPropertiesShared(*sheet);
    EXPECT_EQ(sheet->GetReferenceCount(), 2) << "the command's reference";
    f.client->Finish();
    EXPECT_EQ(f.device().sharedReferences, 2) << "still held while the device used it";
    EXPECT_EQ(sheet->GetReferenceCount(), 1);
    EXPECT_FALSE(f.device().copiedSheet.empty());
    sheet->Release(kMemShader);
}

TEST_P(BothModes, ConstantBufferDataLargerThanTheInlineLimitArrivesWhole)
{
    CapturingFixture f(GetParam());
    // 102,400 bytes, which the client has to stream since they are past what a command carries
    // inline.
    const std::vector<uint8_t> data = Pattern(100 * 1024, 2);
    f.client->SetConstantBufferInfo(7, (int)data.size(), data.data());
    f.client->Finish();
    EXPECT_EQ(f.device().constantBufferInfo, data);
}

TEST_P(BothModes, ParameterBlocksAreTheWritersOwn)
{
    // The reference is the block that WriteSheetParameterValues makes of the same parameters and
    // sheet. The second parameter has no value in the sheet, and the block written ends before the
    // room that the parameters reserve, which makes the remaining bytes worth checking.
    CapturingFixture f(GetParam());
    GpuProgram program;
    program.m_Stage = kShaderStageVertex;
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_ThreadedTint", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    parameters.AddVectorParam("_ThreadedMissing", 1, 0, kGpuParamFloat, 4, -1, nullptr);
    parameters.Finalize();
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyNameToIndex("_ThreadedTint"), Vector4f(0.25f, 0.5f, 0.75f, 1), 0);
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    WriteSheetParameterValues(parameters, sheet, expected);
    ASSERT_LT(expected.size(), (size_t)parameters.GetValuesSize()) << "a block shorter than its room";

    // The head is passed as a sub-program through a cast, so its members must match the start of
    // that type: the parameters first and the program third. It lives on the stack and has to stay
    // alive until the binding has been handled.
    SubProgramHead head = {&parameters, nullptr, &program};
    const Pictrix::SubProgram* stages[6] = {};
    stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&head;
    // Threaded, the stream holds the block's whole room: its tail is zero.
    f.device().blockBytes[kShaderStageVertex] = GetParam() ? (size_t)parameters.GetValuesSize() : expected.size();
    f.client->SetShadersMainThread(stages, &sheet, nullptr);
    f.client->Finish();
    const std::vector<uint8_t>& block = f.device().blocks[kShaderStageVertex];
    ASSERT_GE(block.size(), expected.size());
    EXPECT_EQ(memcmp(block.data(), expected.data(), expected.size()), 0);
    // In threaded mode this walks the part of the room the writer did not fill. Forwarded, the
    // block was captured at exactly the expected size and the loop has nothing to do.
    for (size_t i = expected.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0) << i;
}

namespace
{
    // Answers one vector whatever the sheet holds, as a pass's material and context sheets do.
    class OneVectorSource : public ShaderPropertySource
    {
    public:
        // Both the name and the kind have to match. Any other question gets a null pointer and a
        // count of 0, which means no value here.
        ShaderPropertyValueRef GetValue(const void*, int32_t nameID, int kind) const override
        {
            if (nameID != PropertyNameToIndex("_ThreadedFromSource") || kind != kShaderPropVector)
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // Hands out a pointer into this object, so the source must live at least until the
            // call that reads it returns.
            return ShaderPropertyValueRef{values, -1, 1, kPropertySourceContext};
        }
        ShaderPropertyValueRef GetTexture(const void*, int32_t, int) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }
        ShaderPropertyValueRef GetBuffer(const void*, int32_t) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }
        float values[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    };
}

TEST_P(BothModes, ParameterBlocksAreReadThroughTheGivenSource)
{
    // Sheet and source are both given and disagree: each has a value for a parameter the other
    // lacks. The block must be the one WriteParameterValues makes with both, which would differ if
    // the client read the sheet alone.
    CapturingFixture f(GetParam());
    GpuProgram program;
    program.m_Stage = kShaderStageVertex;
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_ThreadedTint", 0, 0, kGpuParamFloat, 4, -1, nullptr);
    parameters.AddVectorParam("_ThreadedFromSource", 1, 0, kGpuParamFloat, 4, -1, nullptr);
    parameters.Finalize();
    // The sheet has a value the source does not answer and lacks the one it does.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyNameToIndex("_ThreadedTint"), Vector4f(0.25f, 0.5f, 0.75f, 1), 0);
    const OneVectorSource source;
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    bool usesPatches = false;
    WriteParameterValues(parameters, source, &sheet, expected, 0, nullptr, usesPatches);
    dynamic_array<uint8_t> fromSheet(kMemTempAlloc);
    WriteSheetParameterValues(parameters, sheet, fromSheet);
    // The sizes are compared first, so memcmp is reached just when both blocks are equally long.
    // Without this check the test could pass on a client that ignores the source.
    ASSERT_TRUE(expected.size() != fromSheet.size() || memcmp(expected.data(), fromSheet.data(), expected.size()) != 0)
        << "the source must make a difference";

    SubProgramHead head = {&parameters, nullptr, &program};
    const Pictrix::SubProgram* stages[6] = {};
    stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&head;
    f.device().blockBytes[kShaderStageVertex] = expected.size();
    f.client->SetShadersMainThread(stages, &sheet, &source);
    f.client->Finish();
    const std::vector<uint8_t>& block = f.device().blocks[kShaderStageVertex];
    ASSERT_EQ(block.size(), expected.size());
    EXPECT_EQ(memcmp(block.data(), expected.data(), expected.size()), 0);
}

// [SECTION] Shader bindings through the ring and display lists
namespace
{
    // A recording device that notes every binding it got: per stage the program, the
    // parameters and the block's bytes. Written on the render thread, read after Finish.
    class BindingDevice : public RecordingGfxDevice
    {
    public:
        // Turns a binding into text that can be compared between two runs: for each stage its
        // number, the program and parameter pointers, then the bytes in hex and a semicolon. The
        // pointers can be compared because both runs bind the same scene object.
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values) override
        {
            RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
            std::string binding;
            char text[64];
            for (int stage = 0; stage < kShaderStageCount; ++stage)
            {
                snprintf(text, sizeof(text), "%d:%p/%p:", stage, (void*)programs[stage], (const void*)parameters[stage]);
                binding += text;
                // Up to what a forwarded sheet fills: the threaded room's tail is zero instead.
                const auto known = compared.find(parameters[stage]);
                // Parameters that were not registered, null ones among them, count as 0 bytes; for
                // those just the pointers are compared.
                const size_t size = known != compared.end() ? known->second : 0;
                for (size_t i = 0; values[stage] != nullptr && i < size; ++i)
                {
                    snprintf(text, sizeof(text), "%02x", values[stage][i]);
                    binding += text;
                }
                binding += ';';
            }
            bindings.push_back(binding);
        }
        std::vector<std::string> bindings;
        // Filled by the test before the first binding and read on the render thread, so it must
        // not change while bindings are on their way.
        std::map<const GpuProgramParameters*, size_t> compared;  // bytes compared per parameters
    };

    // Programs of several stages with blocks of several sizes, and the combinations bound.
    struct BindingScene
    {
        // Builds blocks of three kinds: one of 68 vectors, a small one of two, and one with no
        // values at all. Each vector in the large block holds its own index, so misplaced bytes
        // show.
        BindingScene()
        {
            vertex.m_Stage = kShaderStageVertex;
            fragment.m_Stage = kShaderStageFragment;
            linked.m_Stage = kShaderStageAllLinked;
            hull.m_Stage = kShaderStageHull;
            char name[32];
            for (int i = 0; i < 68; ++i)  // 1088 bytes
            {
                snprintf(name, sizeof(name), "_BindingLarge%d", i);
                large.AddVectorParam(name, i, 0, kGpuParamFloat, 4, -1, nullptr);
                sheet.SetVector(PropertyNameToIndex(name), Vector4f((float)i, 1, 2, 3), 0);
            }
            large.Finalize();
            small.AddVectorParam("_BindingSmall", 0, 0, kGpuParamFloat, 4, -1, nullptr);
            small.AddVectorParam("_BindingOther", 1, 0, kGpuParamFloat, 3, -1, nullptr);
            small.Finalize();
            // Finalized without a parameter, so the stage has a parameters object and no values,
            // which differs from the null parameters of heads[3].
            none.Finalize();
            sheet.SetVector(PropertyNameToIndex("_BindingSmall"), Vector4f(0.25f, 0.5f, 0.75f, 1), 0);
            sheet.SetVector(PropertyNameToIndex("_BindingOther"), Vector4f(2, 3, 4, 5), 0);
            heads[0] = {&large, nullptr, &vertex};
            heads[1] = {&small, nullptr, &fragment};
            heads[2] = {&none, nullptr, &linked};
            heads[3] = {nullptr, nullptr, &hull};
            heads[4] = {&small, nullptr, nullptr};  // no program: the stage stays empty
        }
        // Combination c: its stages, empty ones null; the last is no array at all.
        const Pictrix::SubProgram* const* Stages(int c)
        {
            // An entry is an index into heads, or -1 for a stage left null; the column is the
            // stage number. Row 2, for example, puts heads[1] on stage 1 and heads[3], which has a
            // program but null parameters, on stage 4.
            static const int kHeads[][kShaderStageCount] = {
                {0, -1, -1, -1, -1, -1},  // one stage, a large block
                {0, 1, -1, -1, -1, -1},   // two stages
                {-1, 1, -1, -1, 3, -1},   // a later stage without parameters
                {2, -1, -1, -1, -1, 1},   // a linked program, the last stage
                {4, -1, 4, -1, -1, -1},   // no program anywhere: an empty mask
                {0, 1, 0, 3, 1, 0},       // every stage
            };
            // Tested before the table is read: the table has rows 0 to 5, and combination 6 is the
            // null array.
            if (c == kCombinations - 1)
                return nullptr;
            // All six places are written each time, because the array is a member that is used
            // again. What the function returns is good until its next call.
            for (int stage = 0; stage < kShaderStageCount; ++stage)
                stages[stage] = kHeads[c][stage] < 0 ? nullptr : (const Pictrix::SubProgram*)&heads[kHeads[c][stage]];
            return stages;
        }
        static const int kCombinations = 7;

        GpuProgram vertex, fragment, linked, hull;
        GpuProgramParameters large, small, none;
        ShaderPropertySheet sheet{kMemTempAlloc};
        // The heads point at this object's own programs and parameters, so a scene must not be
        // copied or moved, and it has to outlive the clients that bind it.
        SubProgramHead heads[5] = {};
        const Pictrix::SubProgram* stages[kShaderStageCount] = {};
    };

    struct BindingFixture : ClientFixture
    {
        explicit BindingFixture(bool threaded)
            : ClientFixture(threaded, kSmallRing, 0, MORVA_NEW(BindingDevice, kMemGfxDevice)())
        {
        }
        BindingDevice& device() { return *static_cast<BindingDevice*>(real); }
        // Compares what the sheet fills of each block.
        void Compare(BindingScene& scene)
        {
            // Call it before any binding is recorded. It registers how many bytes a forwarded
            // sheet fills for the two parameter sets that have values; other sets stay out of the
            // map.
            for (const GpuProgramParameters* parameters : {&scene.large, &scene.small})
            {
                dynamic_array<uint8_t> block(kMemTempAlloc);
                WriteSheetParameterValues(*parameters, scene.sheet, block);
                EXPECT_GT(block.size(), 0u);
                device().compared[parameters] = block.size();
            }
        }
    };

    // Bindings between runs of up to four viewports, so that the laps of the small ring end
    // at varied places within the bindings' commands. With active, the stages the client
    // calls active after each binding ("010010").
    void BindAcrossLaps(GfxDeviceClient& client, BindingScene& scene, int count,
                        std::vector<std::string>* active = nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            // Zero to four viewports go in between, so the same combination starts at different
            // offsets in the ring from one time to the next.
            for (int v = 0; v < i % 5; ++v)
                client.SetViewport(RectInt{i, v, 8, 8});
            // Seven combinations and five viewport counts repeat together every 35 bindings, and
            // the sheet changes with that period: bindings 0 to 34 have none, 35 to 69 have one,
            // and so on. Each pairing is thus bound both ways.
            client.SetShadersMainThread(scene.Stages(i % BindingScene::kCombinations), (i / 35) % 2 ? &scene.sheet : nullptr,
                                        nullptr);
            if (active == nullptr)
                continue;
            std::string stages;
            // Asked right after the binding and without waiting for the render thread, so the
            // client has to work the answer out on its own side.
            for (int stage = 0; stage < kShaderStageCount; ++stage)
                stages += client.IsShaderActive(stage) ? '1' : '0';
            active->push_back(stages);
        }
    }
}

TEST(GfxDeviceReplay, ShaderBindingsAcrossRingLapsAreTheForwardedOnes)
{
    const int kBindings = 3000;  // about 35 laps of the small ring
    BindingScene scene;
    std::vector<std::string> bindings[2];
    std::vector<std::string> active[2];
    // The forwarded run comes first and is the reference for the threaded one. Both use the same
    // scene, which keeps the pointers in the binding texts equal.
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        BindingFixture f(threaded != 0);
        f.Compare(scene);
        BindAcrossLaps(*f.client, scene, kBindings, &active[threaded]);
        f.Drain();
        bindings[threaded] = f.device().bindings;
    }
    ASSERT_EQ(bindings[0].size(), (size_t)kBindings);
    ASSERT_EQ(active[0].size(), (size_t)kBindings);
    ASSERT_EQ(active[1].size(), (size_t)kBindings);
    // The position in the string is the stage number. Binding 3 uses combination 3, whose linked
    // program makes stages 1 and 2 active; binding 2 uses combination 2 and has stage 4 active
    // alone.
    EXPECT_EQ(active[0][3], "011000") << "a linked program: vertex and fragment";
    EXPECT_EQ(active[0][2], "000010") << "a program on its own stage";
    for (int i = 0; i < kBindings; ++i)
    {
        ASSERT_EQ(bindings[1][i], bindings[0][i]) << "binding " << i;
        ASSERT_EQ(active[1][i], active[0][i]) << "active stages after binding " << i;
    }
}

// [SECTION] A reader waiting inside a command
namespace
{
    const size_t kGateRing = 16 * 1024;
    const int kHoldViewportX = -77;  // the viewport the render thread stops at

    // Stops the render thread at a marked viewport until the gate has opened once, and
    // inside the first binding of BindingScene's combination 1 (its first two stages only)
    // until it has opened twice, holding that binding's blocks in place; then copies its
    // first stage's block.
    class GateDevice : public RecordingGfxDevice
    {
    public:
        // The call is logged before the wait, and viewports with another x pass straight through.
        void SetViewport(const RectInt& rect) override
        {
            RecordingGfxDevice::SetViewport(rect);
            if (rect.x == kHoldViewportX)
                WaitForGate(1);
        }
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values) override
        {
            RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
            // Picks combination 1 out by its shape: combination 0 has no program on stage 1, and
            // combination 5 has one on stage 2.
            const bool firstTwoStages = programs[0] != nullptr && programs[1] != nullptr && programs[2] == nullptr;
            if (!firstTwoStages || held)
                return;
            held = true;
            // The block is copied after the wait and not before. The pointer leads into the ring,
            // so if the writer has gone over those bytes in the meantime, the copy shows it.
            WaitForGate(2);
            const uint8_t* block = values[0];
            heldBlock.assign(block, block + heldSize);
        }
        // The count rises and is not reset, so each stop waits for its own threshold and an
        // opening that came early is not lost. The acquire here pairs with the release of the
        // thread that adds to the count.
        void WaitForGate(int openings)
        {
            while (opened.load(std::memory_order_acquire) < openings)
                std::this_thread::yield();
        }
        std::atomic<int> opened{0};
        size_t heldSize = 0;  // set before the binding is recorded
        // Used on the render thread alone, so it needs no atomic; it makes later bindings of the
        // same shape pass without a stop.
        bool held = false;
        std::vector<uint8_t> heldBlock;
    };

    // Statics, because the wait hook is a plain function with no argument for its context. They
    // are set before the hook is installed and are valid for as long as it is.
    ThreadedStreamBuffer* s_GateStream = nullptr;
    std::atomic<int>* s_GateOpenings = nullptr;

    // The client's own hook (publish before sleeping), then the gate: the writer is about to
    // sleep for space.
    void PublishAndOpenGate(bool aboutToSleep)
    {
        if (!aboutToSleep)
            return;
        // Publishing comes first: the reader must be able to see the half-written binding by the
        // time the gate lets it go on. Without publishing, the writer would wait for space while
        // the reader waits for data that it cannot see.
        s_GateStream->WriteSubmitData();
        s_GateOpenings->fetch_add(1, std::memory_order_release);
    }

    size_t WriterOffset(ThreadedStreamBuffer& stream)
    {
        // The distance of the write position from the start of the buffer. It drops when the
        // writer starts a new lap, and the test uses that drop to notice the lap. The available
        // size is required by the call and not used.
        size_t available;
        return (size_t)(stream.GetWriteRoom(available) - (char*)stream.GetReadBuffer());
    }

    size_t AlignTo8(size_t offset)
    {
        // Rounds up to a multiple of 8 and leaves multiples as they are: 13 becomes 16, and 16
        // stays 16.
        return (offset + 7) & ~(size_t)7;
    }
}

// The ring as it fails when the writer sleeps for space inside a binding: the render thread
// has read the binding's id, mask, first entry and 1 KiB block (published by the sleeping
// writer) and waits for the next entry. What it hands back before it sleeps must stop at the
// binding's start: handing back its first block too lets the writer's next lap write over
// that block while the device is still to read it.
TEST(GfxDeviceReplay, AReaderWaitingInsideABindingKeepsItsBlocks)
{
    // Works in four steps: measure the fillers, stop the render thread with a known amount of
    // space released, fill the ring so that the writer must sleep right inside one binding, then
    // run the writer on for another lap while the device still holds that binding's first block.
    // The block must come out unharmed.
    BindingScene scene;
    GateDevice* device = MORVA_NEW(GateDevice, kMemGfxDevice)();
    ClientFixture f(true, kGateRing, 0, device);
    GfxDeviceClient& client = *f.client;
    ThreadedStreamBuffer& stream = client.GetCommandStream();
    s_GateStream = &stream;
    s_GateOpenings = &device->opened;
    stream.SetWriterWaitHook(&PublishAndOpenGate);
    const size_t largeBlock = GfxPaddedSize((size_t)scene.large.GetValuesSize());
    // Set before any command that can reach the device's stop, as the render thread reads it
    // there.
    device->heldSize = largeBlock;
    // Where the binding's first part ends (id and mask, an 8-aligned entry, its block) when
    // the binding starts at offset.
    auto firstPartEnd = [&](size_t offset) { return AlignTo8(offset + 8) + sizeof(GfxCmdShaderStage) + largeBlock; };

    // Sizes of the filler bindings, measured while the ring is far from its end.
    size_t before = WriterOffset(stream);
    client.SetShadersMainThread(scene.Stages(5), &scene.sheet, nullptr);
    // The 8 bytes on top allow for padding: the same binding can take a little more when it starts
    // at another offset. A filler judged to fit by this figure therefore does fit.
    const size_t everyStage = WriterOffset(stream) - before + 8;
    before = WriterOffset(stream);
    client.SetShadersMainThread(scene.Stages(0), &scene.sheet, nullptr);
    const size_t oneStage = WriterOffset(stream) - before + 8;
    // The render thread hands back everything up to a fence past the middle of the ring.
    int viewports = 0;
    while (WriterOffset(stream) < kGateRing / 2)
        client.SetViewport(RectInt{viewports++, 0, 8, 8});
    // Waits until the render thread has passed everything up to here. The offset taken next is
    // then the point up to which the writer may write on its next lap.
    client.WaitOnCPUFence(client.InsertCPUFence());
    const size_t released = WriterOffset(stream);
    // The render thread stops at this command, so from here on it releases no more space until the
    // gate opens.
    client.SetViewport(RectInt{kHoldViewportX, 0, 8, 8});

    // Fillers to the lap's end and on into the next lap, up to where the binding's first
    // part ends at the released offset and its next entry does not fit: the writer sleeps
    // right there. Fewer than the worker's commands per release, so the render thread hands
    // nothing back on the way.
    bool lapped = false;
    // On the first lap there is nothing to aim for yet, so the answer is the whole ring and the
    // largest filler is chosen. After the lap it is the distance from the end of the binding's
    // first part to the released offset, signed because it can fall below zero: a released offset
    // of 8200 and an end of 8000 leave 200.
    auto roomLeft = [&](size_t offset) {
        return lapped ? (ptrdiff_t)released - (ptrdiff_t)firstPartEnd(offset) : (ptrdiff_t)kGateRing;
    };
    for (;;)
    {
        const size_t at = WriterOffset(stream);
        const ptrdiff_t left = roomLeft(at);
        // Takes the largest filler that still fits, then smaller ones: a binding on every stage, a
        // binding on one, a viewport, and last the wireframe switch for the smallest step. The
        // loop ends when the first part still fits and the entry after it does not.
        if (left >= (ptrdiff_t)everyStage)
            client.SetShadersMainThread(scene.Stages(5), &scene.sheet, nullptr);
        else if (left >= (ptrdiff_t)oneStage)
            client.SetShadersMainThread(scene.Stages(0), &scene.sheet, nullptr);
        else if (left >= (ptrdiff_t)(sizeof(uint32_t) + sizeof(GfxCmdRect) + 8))
            client.SetViewport(RectInt{viewports++, 1, 8, 8});
        else if (AlignTo8(firstPartEnd(at)) + sizeof(GfxCmdShaderStage) <= released)
            client.SetWireframe((viewports++ & 1) != 0);
        else
            break;
        // The offset falls when the writer goes back to the start of the ring; once that has been
        // seen, it stays noted.
        lapped = lapped || WriterOffset(stream) < at;
    }
    const size_t bindingAt = WriterOffset(stream);
    ASSERT_TRUE(lapped);
    // These three checks state the position the rest depends on: the writer is on its second lap,
    // the first part fits in the released space and the next entry does not. If the layout of a
    // binding changes, they fail here and the test does not quietly pass.
    ASSERT_LE(firstPartEnd(bindingAt), released);
    ASSERT_GT(AlignTo8(firstPartEnd(bindingAt)) + sizeof(GfxCmdShaderStage), released);
    // An earlier sleep would already have opened the gate and let the render thread go on, and the
    // released offset would no longer be the one aimed at.
    EXPECT_EQ(device->opened.load(), 0) << "the writer slept before the binding";

    // The writer runs out of space after the first block and sleeps, and its hook opens the gate
    // once. The render thread leaves the marked viewport, reads the fillers and the first part of
    // the binding, and has to release space before the writer can finish it.
    client.SetShadersMainThread(scene.Stages(1), &scene.sheet, nullptr);
    EXPECT_GE(device->opened.load(), 1) << "the writer never slept inside the binding";

    // A lap more, up to the middle of the held block's place, in small steps near it: a
    // writer allowed over the block writes there without sleeping.
    const size_t blockMiddle = firstPartEnd(bindingAt) - largeBlock / 2;
    // Started again for this second run round the ring; the target is the middle of the held
    // block, reached after one more wrap.
    lapped = false;
    for (;;)
    {
        const size_t at = WriterOffset(stream);
        if (lapped && at >= blockMiddle)
            break;
        // The subtraction is unsigned and cannot wrap, because the check above has already left
        // the loop when the offset is at or past the middle. Near the block the steps are single
        // viewports, so that a writer which may go on lands inside it.
        if (lapped && blockMiddle - at < everyStage + 8)
            client.SetViewport(RectInt{viewports++, 2, 8, 8});
        else
            client.SetShadersMainThread(scene.Stages(5), &scene.sheet, nullptr);
        lapped = lapped || WriterOffset(stream) < at;
    }
    // If the writer had to sleep at the block, its hook has opened the gate again already. If it
    // did not, the device is still waiting, and this lets it go so that Drain can return. Two are
    // added so that the second stop's threshold is met in any case.
    device->opened.fetch_add(2, std::memory_order_release);
    f.Drain();
    // Removed after the Drain and before the fixture ends, because the statics it uses point at
    // this test's stream and device.
    stream.SetWriterWaitHook(nullptr);

    // What the sheet fills of the large block, as the forwarded binding has it.
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    WriteSheetParameterValues(scene.large, scene.sheet, expected);
    // The held block is the padded room and so may be longer than what the sheet fills. The
    // comparison covers the filled part.
    ASSERT_GT(expected.size(), 0u);
    ASSERT_LE(expected.size(), largeBlock);
    ASSERT_EQ(device->heldBlock.size(), largeBlock);
    EXPECT_EQ(memcmp(device->heldBlock.data(), expected.data(), expected.size()), 0)
        << "the held block was written over";
}

TEST_P(BothModes, ShaderBindingsInADisplayListAreTheDirectOnes)
{
    // The list's stream starts empty and grows while commands with 1 KiB blocks go in.
    const int kBindings = 60;
    // The reference comes from a forwarding client in both modes, and the same scene is used for
    // the list, so the pointers in the texts agree. Sixty bindings cover the seven combinations
    // without a sheet and, from binding 35 on, with one.
    BindingScene scene;
    std::vector<std::string> direct;
    {
        BindingFixture f(false);
        f.Compare(scene);
        BindAcrossLaps(*f.client, scene, kBindings);
        f.Drain();
        direct = f.device().bindings;
    }
    BindingFixture f(GetParam());
    f.Compare(scene);
    // Makes the client the current device while the list is recorded and played. It is set back to
    // null before the fixture, and the client with it, goes away.
    SetGfxDevice(f.client);
    ASSERT_TRUE(f.client->BeginRecording());
    BindAcrossLaps(*f.client, scene, kBindings);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    f.Drain();
    // Ending the recording runs the list once, so the device has by now seen each binding one
    // time.
    EXPECT_EQ(f.device().bindings, direct) << "applied as it ends";
    // Allowed after the Drain only, since the render thread writes this vector. It leaves the next
    // check with the bindings of the played list alone.
    f.device().bindings.clear();
    list->Call(nullptr);
    f.Drain();
    SetGfxDevice(nullptr);
    list->Release();
    EXPECT_EQ(f.device().bindings, direct) << "played";
}

// [SECTION] Blocks of zeros
namespace
{
    // Notes every block of the vertex stage in full, as many bytes as the test planned for
    // that binding; each binding waits a little, so a threaded writer runs far ahead and
    // fills the small ring again and again.
    class BlockDevice : public RecordingGfxDevice
    {
    public:
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values) override
        {
            RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
            // The number of blocks seen so far is the index of this binding, so the planned sizes
            // must be in the order of the bindings. A binding past the plan is noted as empty,
            // which the comparison of the counts then reports.
            const size_t index = blocks.size();
            const size_t size = index < sizes.size() ? sizes[index] : 0;
            const uint8_t* block = values[kShaderStageVertex];
            blocks.push_back(block != nullptr ? std::vector<uint8_t>(block, block + size) : std::vector<uint8_t>());
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(slowMicroseconds);
            // Spins instead of sleeping, because a sleep of a few microseconds can take far longer
            // than asked.
            while (std::chrono::steady_clock::now() < until)
            {
            }
        }
        std::vector<size_t> sizes;  // planned before the first binding, read on the render thread
        std::vector<std::vector<uint8_t>> blocks;
        int slowMicroseconds = 0;
    };

    // Vertex programs with blocks of 32 bytes, of kGfxZeroBlockLimit (the largest whose zeros
    // stay out of the stream) and of 16 bytes more, each bound with a sheet (values in the
    // stream) or without (zeros).
    struct ZeroBlockScene
    {
        ZeroBlockScene()
        {
            program.m_Stage = kShaderStageVertex;
            // Each block is 16 bytes longer than its array. With a limit of 4,096 the array
            // lengths are 1, 255 and 256, which give blocks of 32, 4,096 and 4,112 bytes: one well
            // under the limit, one right on it and one just over.
            const int vectors[kSizes] = {1, (int)(kGfxZeroBlockLimit - 16) / 16, (int)(kGfxZeroBlockLimit - 16) / 16 + 1};
            for (int i = 0; i < kSizes; ++i)
            {
                char name[32];
                snprintf(name, sizeof(name), "_ZeroBlock%d", i);
                parameters[i].AddVectorParam(name, 0, vectors[i], kGpuParamFloat, 4, -1, nullptr);
                parameters[i].Finalize();
                std::vector<Vector4f> values((size_t)vectors[i]);
                // The first component is the element's index and the second the program's, so a
                // block from another program or one that is shifted by an element does not compare
                // equal.
                for (int v = 0; v < vectors[i]; ++v)
                    values[(size_t)v] = Vector4f((float)v, (float)i, 0.5f, -1.0f);
                sheet.SetArray(PropertyNameToIndex(name), kShaderPropVector, values.data(), vectors[i]);
                heads[i] = {&parameters[i], nullptr, &program};
            }
        }
        static const int kSizes = 3;
        GpuProgram program;
        GpuProgramParameters parameters[kSizes];
        ShaderPropertySheet sheet{kMemTempAlloc};
        SubProgramHead heads[kSizes] = {};
    };

    struct PlannedBinding
    {
        int size;        // ZeroBlockScene's parameters
        bool withSheet;  // else zeros
        // Serves twice: its length tells the device how much to copy, and its bytes are what the
        // copy must equal.
        std::vector<uint8_t> expected;
    };

    // Sizes and sheets in a mixed order; what each binding's block starts with.
    std::vector<PlannedBinding> PlanBindings(ZeroBlockScene& scene, int count)
    {
        std::vector<PlannedBinding> plan;
        for (int i = 0; i < count; ++i)
        {
            PlannedBinding binding;
            // Gives the uneven order 0, 2, 1, 1, 0, 2, and so on. The sheet follows a period of
            // five, two bindings with it and three without, so the sizes come up both with values
            // and with zeros.
            binding.size = (i * 7 / 3) % ZeroBlockScene::kSizes;
            binding.withSheet = (i % 5) < 2;
            const GpuProgramParameters& parameters = scene.parameters[binding.size];
            if (binding.withSheet)
            {
                dynamic_array<uint8_t> block(kMemTempAlloc);
                WriteSheetParameterValues(parameters, scene.sheet, block);
                binding.expected.assign(block.begin(), block.end());
            }
            else
                binding.expected.assign((size_t)parameters.GetValuesSize(), 0);
            plan.push_back(binding);
        }
        return plan;
    }

    void Bind(GfxDeviceClient& client, ZeroBlockScene& scene, const std::vector<PlannedBinding>& plan)
    {
        // Up to two viewports shift the start of each binding. The array of stages lives for one
        // turn of the loop, so the client must have read it by the time the call returns.
        for (size_t i = 0; i < plan.size(); ++i)
        {
            for (size_t v = 0; v < i % 3; ++v)
                client.SetViewport(RectInt{(int)i, (int)v, 4, 4});
            const Pictrix::SubProgram* stages[kShaderStageCount] = {};
            stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&scene.heads[plan[i].size];
            client.SetShadersMainThread(stages, plan[i].withSheet ? &scene.sheet : nullptr, nullptr);
        }
    }

    void ExpectPlannedBlocks(const BlockDevice& device, const std::vector<PlannedBinding>& plan)
    {
        // The ASSERTs leave this helper and not the calling test. Checking the count first keeps
        // the loop within both vectors.
        ASSERT_EQ(device.blocks.size(), plan.size());
        for (size_t i = 0; i < plan.size(); ++i)
            ASSERT_EQ(device.blocks[i], plan[i].expected) << "binding " << i << (plan[i].withSheet ? " (sheet)" : " (zeros)");
    }

    struct BlockFixture : ClientFixture
    {
        BlockFixture(bool threaded, const std::vector<PlannedBinding>& plan, int slowMicroseconds)
            : ClientFixture(threaded, kSmallRing, 0, MORVA_NEW(BlockDevice, kMemGfxDevice)())
        {
            // The sizes are in place before a test can record anything, as the render thread looks
            // them up during the bindings.
            for (const PlannedBinding& binding : plan)
                device().sizes.push_back(binding.expected.size());
            device().slowMicroseconds = slowMicroseconds;
        }
        BlockDevice& device() { return *static_cast<BlockDevice*>(real); }
    };
}

TEST_P(BothModes, BlocksWithoutSheetOrSourceAreZerosAcrossRingLaps)
{
    ZeroBlockScene scene;
    // Pins the two sizes around the limit: one exactly on it, the next above. If the layout of a
    // block changed, the test would otherwise go on without touching the boundary.
    ASSERT_EQ(scene.parameters[1].GetValuesSize(), (int)kGfxZeroBlockLimit);
    ASSERT_GT(scene.parameters[2].GetValuesSize(), (int)kGfxZeroBlockLimit);
    const std::vector<PlannedBinding> plan = PlanBindings(scene, 400);  // several laps of the ring
    BlockFixture f(GetParam(), plan, 20);
    Bind(*f.client, scene, plan);
    f.Drain();
    ExpectPlannedBlocks(f.device(), plan);
}

TEST_P(BothModes, BlocksWithoutSheetOrSourceAreZerosInADisplayList)
{
    ZeroBlockScene scene;
    const std::vector<PlannedBinding> plan = PlanBindings(scene, 40);
    // The device sees the 40 bindings as the recording ends and again when the list is played, so
    // the plan it copies by has to hold 80 entries.
    std::vector<PlannedBinding> twice = plan;
    twice.insert(twice.end(), plan.begin(), plan.end());
    BlockFixture f(GetParam(), twice, 0);
    SetGfxDevice(f.client);
    ASSERT_TRUE(f.client->BeginRecording());
    Bind(*f.client, scene, plan);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));  // applied once
    list->Call(nullptr);                                     // and played
    f.Drain();
    SetGfxDevice(nullptr);
    list->Release();
    ExpectPlannedBlocks(f.device(), twice);
}

// [SECTION] Blocks read through a property source
namespace
{
    // Answers every vector with values of the current generation, from one buffer it
    // rewrites for the next: a recorded block must hold the values as they were at the
    // call. With perDraw, odd generations answer as per-draw values (which a display list
    // rewrites when it plays).
    class GenerationSource : public ShaderPropertySource
    {
    public:
        // Value i of a generation is generation * 1000 + i: generation 3 starts at 3000 and its
        // sixth value is 3005. There are 800 values, fewer than 1000, so two generations share
        // none, and a block that took values from the wrong call is recognised.
        void SetGeneration(int value)
        {
            generation = value;
            for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
                values[i] = (float)generation * 1000.0f + (float)i;
        }
        ShaderPropertyValueRef GetValue(const void*, int32_t, int kind) const override
        {
            if (kind != kShaderPropVector)
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // Fewer elements than some arrays have: their rest is zero.
            const bool drawValue = perDraw && generation % 2 != 0;
            // Every vector parameter gets the same 200 elements, whatever its name or length. With
            // perDraw on, the answer's source alternates between context and material by
            // generation, so the client meets both within one run.
            return ShaderPropertyValueRef{values, -1, 200, drawValue ? kPropertySourceContext : kPropertySourceMaterial};
        }
        ShaderPropertyValueRef GetTexture(const void*, int32_t, int) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }
        ShaderPropertyValueRef GetBuffer(const void*, int32_t) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }
        int generation = 0;
        bool perDraw = true;
        float values[200 * 4] = {};
    };

    // Vertex programs with blocks of 32 bytes, 4,096 and 4,112 bytes (arrays longer than the
    // source answers), a texture and a buffer, and one whose parameters grew after its size
    // was taken: its block is longer than its room.
    struct SourceBlockScene
    {
        SourceBlockScene()
        {
            program.m_Stage = kShaderStageVertex;
            // The lengths 1, 255 and 256 again give blocks of 32, 4,096 and 4,112 bytes. The
            // source answers 200 elements, so the two long arrays end in 55 and 56 zero vectors.
            const int vectors[kSizes - 1] = {1, (int)(kGfxZeroBlockLimit - 16) / 16, (int)(kGfxZeroBlockLimit - 16) / 16 + 1};
            for (int i = 0; i < kSizes - 1; ++i)
            {
                char name[32];
                snprintf(name, sizeof(name), "_SourceBlock%d", i);
                parameters[i].AddVectorParam(name, 0, vectors[i], kGpuParamFloat, 4, -1, nullptr);
            }
            parameters[1].AddTextureParam("_SourceBlockTex", 0, 1, 2, nullptr);
            parameters[2].AddBufferParam("_SourceBlockBuffer", 0, nullptr);
            // This program is finalized with a single vector, and the array added below comes
            // after that. The order matters: added before Finalize, the array would be part of the
            // size, and the block would fit its room.
            parameters[kOutgrown].AddVectorParam("_SourceBlockFirst", 0, 0, kGpuParamFloat, 4, -1, nullptr);
            for (int i = 0; i < kSizes; ++i)
                parameters[i].Finalize();
            parameters[kOutgrown].AddVectorParam("_SourceBlockLate", 1, 6, kGpuParamFloat, 4, -1, nullptr);
            for (int i = 0; i < kSizes; ++i)
                heads[i] = {&parameters[i], nullptr, &program};
        }
        static const int kSizes = 4;
        static const int kOutgrown = 3;
        GpuProgram program;
        GpuProgramParameters parameters[kSizes];
        SubProgramHead heads[kSizes] = {};
        GenerationSource source;
    };

    // Binding i reads generation i; each block holds its values in full, the grown
    // program's too.
    std::vector<PlannedBinding> PlanSourceBindings(SourceBlockScene& scene, int count)
    {
        // Works out each block with WriteParameterValues directly, with the source set to the
        // generation that BindThroughSource uses for the same index. The two loops have to stay in
        // step. withSheet just picks the word in a failure message here.
        std::vector<PlannedBinding> plan;
        for (int i = 0; i < count; ++i)
        {
            PlannedBinding binding;
            // With four programs the order begins 0, 2, 0, 3, 1, so the program that grew comes up
            // among the others.
            binding.size = (i * 7 / 3) % SourceBlockScene::kSizes;
            binding.withSheet = true;
            scene.source.SetGeneration(i);
            dynamic_array<uint8_t> block(kMemTempAlloc);
            bool usesPatches = false;
            WriteParameterValues(scene.parameters[binding.size], scene.source, nullptr, block, 0, nullptr, usesPatches);
            binding.expected.assign(block.begin(), block.end());
            plan.push_back(binding);
        }
        return plan;
    }

    void BindThroughSource(GfxDeviceClient& client, SourceBlockScene& scene, const std::vector<PlannedBinding>& plan)
    {
        for (size_t i = 0; i < plan.size(); ++i)
        {
            for (size_t v = 0; v < i % 3; ++v)
                client.SetViewport(RectInt{(int)i, (int)v, 4, 4});
            const Pictrix::SubProgram* stages[kShaderStageCount] = {};
            stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&scene.heads[plan[i].size];
            // Rewrites the one buffer that the earlier bindings were read from, often before the
            // render thread has reached them. The values must therefore be in the stream by the
            // time each call returns.
            scene.source.SetGeneration((int)i);
            client.SetShadersMainThread(stages, nullptr, &scene.source);
        }
        scene.source.SetGeneration(-1);  // what a block that kept a pointer would show
    }
}

TEST_P(BothModes, BlocksThroughASourceAcrossRingLapsHoldTheValuesOfTheirCall)
{
    SourceBlockScene scene;
    ASSERT_GT(scene.parameters[2].GetValuesSize(), (int)kGfxZeroBlockLimit);
    const std::vector<PlannedBinding> plan = PlanSourceBindings(scene, 400);  // several laps of the ring
    BlockFixture f(GetParam(), plan, 20);
    BindThroughSource(*f.client, scene, plan);
    f.client->SetViewport(RectInt{1, 2, 3, 4});  // read after the last block
    f.Drain();
    ExpectPlannedBlocks(f.device(), plan);
    // The viewport is the command after the last block. It arrives whole only if the reader
    // skipped exactly as many bytes as the writer put in, even for a block longer than its
    // declared room.
    EXPECT_EQ(f.real->GetViewport(), (RectInt{1, 2, 3, 4}));
}

TEST_P(BothModes, BlocksThroughASourceInADisplayListHoldTheValuesOfTheirCall)
{
    SourceBlockScene scene;
    // Set before the recording. Values answered as per-draw would be looked up again when the list
    // runs, and the source has moved on to generation -1 by then.
    scene.source.perDraw = false;  // kept as recorded
    const std::vector<PlannedBinding> plan = PlanSourceBindings(scene, 40);
    BlockFixture f(GetParam(), plan, 0);
    SetGfxDevice(f.client);
    ASSERT_TRUE(f.client->BeginRecording());
    BindThroughSource(*f.client, scene, plan);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));  // applied once
    f.Drain();
    SetGfxDevice(nullptr);
    list->Release();
    ExpectPlannedBlocks(f.device(), plan);
}

// [SECTION] Per-draw values in blocks that outgrew their room
namespace
{
    // Per-draw names are read from the sheet given as the binding's per-draw data (by name
    // when a display list plays); every other value is the material's, the same each call.
    class DrawValueSource : public ShaderPropertySource
    {
    public:
        // The material values run 0.25, 1.25, 2.25 and on; none is a whole number, half or zero,
        // which keeps them apart from what the sheets hold.
        DrawValueSource()
        {
            for (size_t i = 0; i < sizeof(material) / sizeof(material[0]); ++i)
                material[i] = 0.25f + (float)i;
        }
        // Looks the name up among the per-draw ones first and reads those from the sheet passed as
        // per-draw data. If there is no sheet, or the sheet lacks the property, the value is null
        // but still reported as coming from the context, so it stays distinct from a material
        // value.
        ShaderPropertyValueRef GetValue(const void* perDrawData, int32_t nameID, int kind) const override
        {
            for (int32_t name : drawNames)
            {
                if (name != nameID)
                    continue;
                const ShaderPropertySheet* sheet = static_cast<const ShaderPropertySheet*>(perDrawData);
                const int index = sheet != nullptr ? sheet->FindProperty(nameID, kind) : -1;
                if (index < 0)
                    return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceContext};
                return ShaderPropertyValueRef{sheet->GetValuePointer(index), -1, sheet->GetArraySize(index),
                                              kPropertySourceContext};
            }
            // Any other name gets the same three vectors, enough for the longest material array
            // used below.
            return ShaderPropertyValueRef{material, -1, 3, kPropertySourceMaterial};
        }
        ShaderPropertyValueRef GetTexture(const void*, int32_t, int) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceMaterial};
        }
        ShaderPropertyValueRef GetBuffer(const void*, int32_t) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceMaterial};
        }
        // Filled by the scene's constructor; while it is empty, every name counts as the
        // material's.
        std::vector<int32_t> drawNames;
        float material[3 * 4];
    };

    // Notes the vertex and fragment blocks of every binding, as many bytes as planned.
    class StageBlockDevice : public RecordingGfxDevice
    {
    public:
        static constexpr int kStages[2] = {kShaderStageVertex, kShaderStageFragment};
        void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const uint8_t* const* values) override
        {
            RecordingGfxDevice::SetShadersThreadable(programs, parameters, values);
            // An entry is added for both stages even when one has no block, so the index in each
            // list remains the number of the binding.
            for (int s = 0; s < 2; ++s)
            {
                const size_t index = blocks[s].size();
                const size_t size = index < sizes[s].size() ? sizes[s][index] : 0;
                const uint8_t* block = values[kStages[s]];
                blocks[s].push_back(block != nullptr ? std::vector<uint8_t>(block, block + size)
                                                     : std::vector<uint8_t>());
            }
        }
        std::vector<size_t> sizes[2];  // planned before the first binding, read on the render thread
        std::vector<std::vector<uint8_t>> blocks[2];
    };

    // Programs that all start with a per-draw colour: one as it was finalized, two that
    // gained parameters afterwards (material and per-draw ones, arrays longer than the
    // sheets hold), so that their per-draw values lie past the room their size gives. Each
    // binding has a vertex program and every other one a fragment program as well, so
    // that a grown block also comes after a block that fitted in the same command.
    struct GrownBlockScene
    {
        static const int kPrograms = 3;
        static const int kBindings = 60;  // a list's stream grows while they go in

        GrownBlockScene()
        {
            programs[0].m_Stage = kShaderStageVertex;
            programs[1].m_Stage = kShaderStageFragment;
            for (const char* name : {"_DrawColor", "_DrawPoints", "_DrawScale", "_DrawFar"})
                source.drawNames.push_back(PropertyNameToIndex(name));
            // All programs begin with the same two vectors and are finalized with just those. What
            // is added below comes after Finalize and is not counted in the size, so those values
            // lie past the room.
            for (GpuProgramParameters& p : parameters)
            {
                p.AddVectorParam("_DrawColor", 0, 0, kGpuParamFloat, 4, -1, nullptr);
                p.AddVectorParam("_MaterialTint", 1, 0, kGpuParamFloat, 4, -1, nullptr);
                p.Finalize();
            }
            // Five points are declared while the sheets hold three, so the rest of this array is
            // not covered by a sheet value. The scale after it shows whether the values that
            // follow land in the right place.
            parameters[1].AddVectorParam("_MaterialBands", 2, 3, kGpuParamFloat, 4, -1, nullptr);
            parameters[1].AddVectorParam("_DrawPoints", 3, 5, kGpuParamFloat, 4, -1, nullptr);
            parameters[1].AddVectorParam("_DrawScale", 4, 0, kGpuParamFloat, 1, -1, nullptr);
            parameters[2].AddVectorParam("_DrawFar", 2, 40, kGpuParamFloat, 4, -1, nullptr);
            parameters[2].AddVectorParam("_DrawScale", 3, 0, kGpuParamFloat, 1, -1, nullptr);
            // Both stages use the same parameter sets; what differs is the program, and with it
            // the stage.
            for (int s = 0; s < 2; ++s)
                for (int i = 0; i < kPrograms; ++i)
                    heads[s][i] = {&parameters[i], nullptr, &programs[s]};
            for (int s = 0; s < 3; ++s)
                FillSheet(sheets[s], s + 1);
        }
        // Each sheet gets the same properties with the same lengths, so blocks made from different
        // sheets are equally long, and the seed makes the values differ. With seed 2 the colour is
        // (2, 7, -2, 3.5) and the scale is 20.
        static void FillSheet(ShaderPropertySheet& sheet, int seed)
        {
            Vector4f points[40];
            for (int i = 0; i < 40; ++i)
                points[i] = Vector4f((float)seed, (float)i, -(float)seed, 0.5f * (float)i);
            sheet.SetArray(PropertyNameToIndex("_DrawColor"), kShaderPropVector, points + 7, 1);
            sheet.SetArray(PropertyNameToIndex("_DrawPoints"), kShaderPropVector, points, 3);  // of 5
            sheet.SetArray(PropertyNameToIndex("_DrawFar"), kShaderPropVector, points, 40);
            sheet.SetFloat(PropertyNameToIndex("_DrawScale"), 0, 10.0f * (float)seed);
        }
        // Binding i's program on the vertex (s 0) and fragment (s 1) stage, -1: none.
        static int ProgramOf(int i, int s) { return s == 0 ? (i * 7 / 3) % kPrograms : i % 2 != 0 ? 1 + i % 4 / 2 : -1; }

        GpuProgram programs[2];
        GpuProgramParameters parameters[kPrograms];
        SubProgramHead heads[2][kPrograms] = {};
        DrawValueSource source;
        // Sheet 0 is used for recording, 1 when the list is applied and 2 when it is played. A
        // value of sheet 0 that turns up in a captured block therefore means the per-draw value
        // was not replaced.
        ShaderPropertySheet sheets[3] = {ShaderPropertySheet{kMemTempAlloc}, ShaderPropertySheet{kMemTempAlloc},
                                         ShaderPropertySheet{kMemTempAlloc}};
    };

    // Bindings with one to three viewports before each; viewports after the last, so that a
    // command past a block is read whatever the block is.
    void BindGrown(GfxDeviceClient& client, GrownBlockScene& scene, const ShaderPropertySheet* sheet)
    {
        for (int i = 0; i < GrownBlockScene::kBindings; ++i)
        {
            for (int v = 0; v <= i % 3; ++v)
                client.SetViewport(RectInt{i, v, 4, 4});
            const Pictrix::SubProgram* stages[kShaderStageCount] = {};
            for (int s = 0; s < 2; ++s)
            {
                // Binding 1 has program 2 on the vertex stage and program 1 on the fragment stage;
                // binding 3 has 1 and 2. Even bindings have no fragment program, and -1 leaves
                // that stage null.
                const int program = GrownBlockScene::ProgramOf(i, s);
                if (program >= 0)
                    stages[StageBlockDevice::kStages[s]] = (const Pictrix::SubProgram*)&scene.heads[s][program];
            }
            client.SetShadersMainThread(stages, sheet, &scene.source);
        }
        for (int v = 0; v < 4; ++v)
            client.SetViewport(RectInt{-1, v, 2, 2});
    }

    struct StageBlockFixture : ClientFixture
    {
        // Every binding twice: as the list is applied and as it plays.
        StageBlockFixture(bool threaded, GrownBlockScene& scene)
            : ClientFixture(threaded, kSmallRing, 0, MORVA_NEW(StageBlockDevice, kMemGfxDevice)())
        {
            // The sizes are taken from sheet 0 but hold for the other two as well, because the
            // sheets' arrays have the same lengths. A stage without a program is planned as 0
            // bytes, which matches the empty entry the device notes.
            for (int play = 0; play < 2; ++play)
                for (int i = 0; i < GrownBlockScene::kBindings; ++i)
                    for (int s = 0; s < 2; ++s)
                        device().sizes[s].push_back(BlockOf(scene, i, s, nullptr).size());
        }
        // The block of binding i's stage s as the direct device takes it, with sheet.
        static std::vector<uint8_t> BlockOf(GrownBlockScene& scene, int i, int s, DisplayListPatchLists* patches)
        {
            // Nothing is written for a stage without a program, and no patches are added for it
            // either.
            const int program = GrownBlockScene::ProgramOf(i, s);
            if (program < 0)
                return {};
            dynamic_array<uint8_t> block(kMemTempAlloc);
            bool usesPatches = false;
            WriteParameterValues(scene.parameters[program], scene.source, &scene.sheets[0], block, 0, patches,
                                 usesPatches);
            return std::vector<uint8_t>(block.begin(), block.end());
        }
        StageBlockDevice& device() { return *static_cast<StageBlockDevice*>(real); }
    };
}

TEST_P(BothModes, GrownBlocksWithPerDrawValuesInADisplayListAreTheDirectOnes)
{
    // Compares a list recorded with one sheet, applied with a second and played with a third
    // against a forwarding client that binds directly with the second and then the third. The log,
    // each block and the number of recorded patches must agree.
    GrownBlockScene scene;
    ASSERT_EQ(scene.parameters[1].GetValuesSize(), scene.parameters[0].GetValuesSize()) << "grown after Finalize";
    DisplayListPatchLists patches(kMemTempAlloc);  // those of every block once
    // Collects the patches that the blocks need when each is written once. The list's own lists
    // are compared with these further down: a missing patch would leave an old value in place, and
    // an extra one would write where it should not.
    for (int i = 0; i < GrownBlockScene::kBindings; ++i)
        for (int s = 0; s < 2; ++s)
            StageBlockFixture::BlockOf(scene, i, s, &patches);
    // Binding 1 has a grown program on its fragment stage. This makes sure that its block really
    // is longer than the size its parameters report.
    ASSERT_GT(StageBlockFixture::BlockOf(scene, 1, 1, nullptr).size(), (size_t)scene.parameters[1].GetValuesSize());

    // The direct device, bound with the sheet the list is applied with, then with the one
    // it plays with.
    std::vector<std::string> directLog;
    std::vector<std::vector<uint8_t>> directBlocks[2];
    {
        StageBlockFixture f(false, scene);
        BindGrown(*f.client, scene, &scene.sheets[1]);
        BindGrown(*f.client, scene, &scene.sheets[2]);
        directLog = f.Drain();
        directBlocks[0] = f.device().blocks[0];
        directBlocks[1] = f.device().blocks[1];
    }
    // One entry for each binding and round, 120 in all, those without a fragment program included.
    ASSERT_EQ(directBlocks[1].size(), 2u * GrownBlockScene::kBindings);
    // Entries 1 and 61 are the same binding in the two rounds. If they were equal, a list that
    // failed to replace the values past the room would go unnoticed.
    ASSERT_NE(directBlocks[1][1], directBlocks[1][GrownBlockScene::kBindings + 1]) << "the sheets differ past the room";

    StageBlockFixture f(GetParam(), scene);
    SetGfxDevice(f.client);
    ASSERT_TRUE(f.client->BeginRecording());
    BindGrown(*f.client, scene, &scene.sheets[0]);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, &scene.sheets[1]));  // applied
    list->Call(&scene.sheets[2]);                                    // and played
    const std::vector<std::string> log = f.Drain();
    SetGfxDevice(nullptr);
    // Read after the Drain and before the Release, since the patches belong to the list.
    const DisplayListPatchLists& recorded = static_cast<ThreadedDisplayList*>(list)->GetPatches();
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        EXPECT_EQ(recorded.patches[kind].size(), patches.patches[kind].size()) << "patch kind " << kind;
        EXPECT_EQ(recorded.summary[kind], patches.summary[kind]) << "patch kind " << kind;
    }
    list->Release();
    EXPECT_EQ(log, directLog);
    for (int s = 0; s < 2; ++s)
    {
        ASSERT_EQ(f.device().blocks[s].size(), directBlocks[s].size());
        // The index runs over both rounds, and the message splits it up again: entry 61 is binding
        // 1 of play 1.
        for (size_t i = 0; i < directBlocks[s].size(); ++i)
            ASSERT_EQ(f.device().blocks[s][i], directBlocks[s][i])
                << "stage " << StageBlockDevice::kStages[s] << ", binding " << i % GrownBlockScene::kBindings
                << " of play " << i / GrownBlockScene::kBindings;
    }
}

// [SECTION] Geometry jobs and skinning
namespace
{
    // A client whose tests take fence ids from its pool, as geometry-job callers do.
    class FenceClient : public GfxDeviceClient
    {
    public:
        using GfxDeviceClient::GfxDeviceClient;
        // The pool is a member of the base class that tests cannot reach from outside; this opens
        // it for taking an id.
        uint32_t TakeFence() { return m_GeometryJobFences.Allocate(); }
    };

    // Serves wherever a job or combine function is needed for its address; there is no work to
    // run.
    void NoJob(void*) {}
}

TEST(GfxDeviceClientThreaded, OnlyLiveGeometryJobFencesAreSynced)
{
    // Put together by hand, because ClientFixture makes its own client and this test needs the
    // derived one. The real device is attached and made known before the worker thread starts, so
    // the thread finds it in place.
    CapturingDevice* real = MORVA_NEW(CapturingDevice, kMemGfxDevice)();
    FenceClient* client = MORVA_NEW(FenceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, kSmallRing);
    client->AttachRealDevice(real, true);
    SetRealGfxDevice(real);
    client->StartWorkerThread();
    const uint32_t fence = client->TakeFence();
    // Three syncs are asked for and one may arrive: an id that was not handed out and an id that
    // was already synced are both dropped. The device receives the low 24 bits of the id and not
    // the whole of it.
    client->SyncGeometryJob(fence + 1);  // never handed out
    client->SyncGeometryJob(fence);
    client->SyncGeometryJob(fence);  // already synced
    client->Finish();
    EXPECT_EQ(real->syncedFences, std::vector<uint32_t>{fence & 0xFFFFFFu});
    MORVA_DELETE(client, kMemGfxDevice);
}

TEST_P(BothModes, GeometryJobsMapTheRealBuffers)
{
    CapturingFixture f(GetParam());
    GfxBuffer* vertices = f.client->CreateBuffer(BufferDesc(64), nullptr, 0);
    uint8_t jobData[32] = {};
    // Fence 7 and a vertex range of 32 bytes at offset 16, without an index buffer. All fields but
    // the vertex buffer must arrive unchanged.
    GeometryJobInstruction job = {7, 0, jobData, vertices, 16, 32, nullptr, 0, 0};
    f.client->ScheduleGeometryJobs(&NoJob, &job, 1);
    f.client->Finish();
    ASSERT_EQ(f.device().scheduledJobs.size(), 1u);
    const GeometryJobInstruction& scheduled = f.device().scheduledJobs[0];
    // In threaded mode the caller holds a ThreadedBuffer with the device's buffer behind it;
    // forwarded, the caller's buffer is the device's own.
    GfxBuffer* real = GetParam() ? static_cast<ThreadedBuffer*>(vertices)->GetRealBuffer() : vertices;
    EXPECT_EQ(scheduled.vertexBuffer, real);
    EXPECT_EQ(scheduled.indexBuffer, nullptr);
    EXPECT_EQ(scheduled.jobData, jobData);
    EXPECT_EQ(scheduled.vertexOffset, 16u);
    EXPECT_EQ(scheduled.vertexSize, 32u);
    EXPECT_EQ(scheduled.fence, 7u);
    f.client->DeleteBuffer(vertices);
}

TEST(GfxDeviceClientThreaded, DynamicBufferJobsGetAChunkHandleAtOnce)
{
    CapturingFixture f(true);
    // Has to live until the Finish: the device is given this very array and no copy, as the last
    // check shows.
    DynamicVBOGeometryJobInstruction jobs[2] = {};
    DynamicChunkHandle chunk;
    f.client->ScheduleDynamicVBOGeometryJobs(&NoJob, &NoJob, nullptr, jobs, 2, kDynamicTopologyTriangles, &chunk);
    // The client picks the chunk's id during the call, so the caller can draw with it without
    // waiting. The checks after Finish show that the render thread then works with the same id and
    // frame stamp.
    EXPECT_NE(chunk.chunkID, (uint32_t)kDynamicChunkNoID) << "reserved before the render thread ran";
    EXPECT_EQ(chunk.frameStamp & kDynamicChunkRenderThreadStamp, 0u) << "the main thread's numbering";
    f.client->Finish();
    EXPECT_EQ(f.device().scheduledChunk.chunkID, chunk.chunkID);
    EXPECT_EQ(f.device().scheduledChunk.frameStamp, chunk.frameStamp);
    EXPECT_EQ(f.device().scheduledVBOJobs, jobs);
}

TEST_P(BothModes, SkinningUsesTheRealBuffersAndAnswersTheBoneCountAtOnce)
{
    CapturingFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    GfxBuffer* source = client.CreateBuffer(BufferDesc(64), nullptr, 0);
    GfxBuffer* skin = client.CreateBuffer(BufferDesc(64), nullptr, 0);
    GfxBuffer* destination = client.CreateBuffer(BufferDesc(64), nullptr, 0);
    GPUSkinPoseBuffer* pose = client.CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    // Has a bone count and no matrices, which is enough for a check of the count.
    GPUSkinPoseData bones = {nullptr, 13, JobFence()};
    client.UpdateSkinPoseBuffer(pose, &bones);
    if (GetParam())
    {
        EXPECT_EQ(pose->GetBoneCount(), 13u) << "before the render thread ran";
    }
    // The buffers and the pose are the caller's versions and have to be exchanged for the
    // device's; the numbers and the flag at the end pass through. Each number differs from the
    // others so that a swapped pair is noticed.
    GPUSkinningInfo info = {source, 16, 0, skin, pose, destination, 4, 2, 3, true};
    client.SkinOnGPU(info);
    client.Finish();
    const GPUSkinningInfo& skinned = f.device().skinned;
    // Gives the device's buffer for a caller's one, which in forwarding mode is the same object.
    auto realOf = [&](GfxBuffer* buffer) {
        return GetParam() ? static_cast<ThreadedBuffer*>(buffer)->GetRealBuffer() : buffer;
    };
    EXPECT_EQ(skinned.sourceBuffer, realOf(source));
    EXPECT_EQ(skinned.skinData, realOf(skin));
    EXPECT_EQ(skinned.destination, realOf(destination));
    EXPECT_EQ(skinned.poseBuffer,
              GetParam() ? static_cast<ThreadedGPUSkinPoseBuffer*>(pose)->GetRealPoseBuffer() : pose);
    EXPECT_NE(skinned.poseBuffer, nullptr);
    EXPECT_EQ(skinned.sourceStride, 16u);
    EXPECT_EQ(skinned.vertexCount, 4u);
    EXPECT_EQ(skinned.bonesPerVertex, 2u);
    EXPECT_EQ(skinned.channelFlags, 3u);
    EXPECT_TRUE(skinned.flushNow);
    client.DeleteGPUSkinPoseBuffer(pose);
    for (GfxBuffer* buffer : {source, skin, destination})
        client.DeleteBuffer(buffer);
    // The pose is deleted once on the device, even though in threaded mode two objects, the
    // client's and the device's, stand behind it.
    EXPECT_EQ(CallsOf(f.Drain(), "DeleteGPUSkinPoseBuffer").size(), 1u);
}

// The caller's matrices may be gone before the render thread reads the command.
TEST_P(BothModes, PoseMatricesReachTheDeviceAfterTheCallersCopyIsGone)
{
    CapturingFixture f(GetParam());
    GfxDeviceClient& client = *f.client;
    GPUSkinPoseBuffer* pose = client.CreateGPUSkinPoseBuffer();
    std::vector<Matrix4x4f> expected(3, Matrix4x4f::identity);
    // Puts 1.5, 3 and 4.5 into one element of the three identity matrices, so no two bones are
    // alike and a wrong order fails.
    for (int b = 0; b < 3; ++b)
        expected[(size_t)b].Get(0, 3) = 1.5f * (float)(b + 1);
    // Set in threaded mode only: forwarded, the next call would run on this thread and wait for a
    // gate that nobody opens.
    f.device().gate = GetParam();  // the render thread stays behind until the caller's copy is gone
    client.AddSetPassCall();
    {
        std::vector<Matrix4x4f> matrices = expected;
        GPUSkinPoseData bones = {matrices.data(), 3, JobFence()};
        client.UpdateSkinPoseBuffer(pose, &bones);
        // Overwrites the matrices while the render thread is held, and the vector is freed at the
        // closing brace. A command that kept the pointer would deliver these bytes or freed memory
        // instead of the poses.
        memset(matrices.data(), 0xFF, matrices.size() * sizeof(Matrix4x4f));
    }
    // Has to come before the Finish, which waits for the render thread and would otherwise not
    // return.
    f.device().gate = false;
    client.Finish();
    EXPECT_EQ(f.device().poseCount, 3u);
    ASSERT_EQ(f.device().poses.size(), 3u);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(memcmp(&f.device().poses[(size_t)b], &expected[(size_t)b], sizeof(Matrix4x4f)), 0) << b;
    // A record without matrices keeps its count and reaches the device as one.
    GPUSkinPoseData countOnly = {nullptr, 5, JobFence()};
    client.UpdateSkinPoseBuffer(pose, &countOnly);
    client.Finish();
    EXPECT_EQ(f.device().poseCount, 5u);
    EXPECT_TRUE(f.device().poses.empty());
    client.DeleteGPUSkinPoseBuffer(pose);
}

// [SECTION] Read-back
TEST_P(BothModes, ScreenshotsWaitForTheRenderThreadsAnswer)
{
    // The pixels are checked without a Finish or a Drain in between, so the call itself has to
    // wait until the render thread has written into the caller's memory.
    CapturingFixture f(GetParam());
    std::vector<uint8_t> pixels(2 * 2 * 4, 0);
    EXPECT_TRUE(f.client->CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0xAB)) << "filled before the call returned";
}

TEST(GfxDeviceClientThreaded, SparseTexturesAnswerTheRenderThreadsTileSize)
{
    ClientFixture f(true);
    // The result depends on the device, so the call waits for the render thread; the tile size of
    // 1 by 1 is the recording device's answer.
    const SparseTextureInfo info = f.client->CreateSparseTexture(3, 256, 256, 4, 1, 0);
    EXPECT_EQ(info.tileWidth, 1);
    EXPECT_EQ(info.tileHeight, 1);
    EXPECT_EQ(f.Drain(), std::vector<std::string>{"CreateSparseTexture(3, 256, 256, 4, 1, 0)"});
}

// [SECTION] GPU programs asked for on the render thread
namespace
{
    // Asks the client for a program from inside a command the render thread runs.
    class ProgramOnRenderThreadDevice : public RecordingGfxDevice
    {
    public:
        // Runs on the render thread, and calls back into the client from there. The program is
        // asked for before the base call logs the flush, which fixes the order of the two lines in
        // the log.
        void Flush() override
        {
            CreateGpuProgramOutput output = {};
            const char source[] = "render-thread program";
            client->CreateGpuProgram(3, source, sizeof(source), output);
            RecordingGfxDevice::Flush();
        }
        // Has to be set before the first Flush is recorded, because the override uses it without a
        // check.
        GfxDeviceClient* client = nullptr;
    };
}

TEST(GfxDeviceClientThreaded, CreateGpuProgramOnTheRenderThreadGoesStraightToTheRealDevice)
{
    // Were it queued for the render thread, the render thread would wait for itself: the
    // recording runs apart and the wait for it is bounded.
    std::atomic<int> state{0};
    // Written by the recorder thread and read here after the join, so it needs no lock; the atomic
    // state says that the thread has got that far.
    std::vector<std::string> log;
    std::thread recorder([&] {
        ProgramOnRenderThreadDevice* device = MORVA_NEW(ProgramOnRenderThreadDevice, kMemGfxDevice)();
        ClientFixture f(true, kSmallRing, 0, device);
        device->client = f.client;
        f.client->Flush();
        log = f.Drain();
        // Set last, after the Drain has come back. The fixture is torn down after this, and the
        // join below waits for that as well.
        state = 1;
    });
    // Polls every 5 milliseconds for up to 60 seconds, so a run that works ends soon after it is
    // done, and one that hangs still ends with a message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (state.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (state.load() == 0)
    {
        ADD_FAILURE() << "the render thread waits for its own program";
        abort();  // the stuck threads cannot be joined
    }
    recorder.join();
    // Two lines and no more: the program created directly on the device, then the flush during
    // which it was asked for.
    ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].rfind("CreateGpuProgram(3, ", 0), 0u);
    EXPECT_EQ(log[1], "Flush()");
}

// Bool gives false and then true, so each BothModes test above runs forwarded first and threaded
// second, under the names that ModeName returns.
INSTANTIATE_TEST_SUITE_P(Modes, BothModes, ::testing::Bool(), ModeName);

}  // namespace threaded_resource_tests
