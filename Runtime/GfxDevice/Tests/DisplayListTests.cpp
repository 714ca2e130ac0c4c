// Display lists of the recording client over the recording device, threaded and not:
// what a recording holds, what makes it uncacheable, shader-stage answers, patches, and
// nested lists with their references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace display_list_tests
{

using namespace threaded_test;

namespace
{
    // The command ids of a recorded list, read back with the layouts their writers use.
    std::vector<uint32_t> CommandIds(const ThreadedDisplayList& list)
    {
        ThreadedStreamBuffer stream;
        stream.CreateReadOnly(list.GetData().data(), list.GetData().size());
        std::vector<uint32_t> ids;
        size_t read = 0;
        while (read < list.GetData().size())
        {
            const uint32_t id = stream.ReadValueType<uint32_t>();
            ids.push_back(id);
            if (id == kGfxCommandSetBlendState || id == kGfxCommandSetDepthState || id == kGfxCommandSetRasterState ||
                id == kGfxCommandCallDisplayList)
                ReadGfxPayload<GfxCmdPointer>(stream);
            else if (id == kGfxCommandSetTextures)
                ReadGfxInlineBlock(stream, ReadGfxPayload<GfxCmdSetTextures>(stream).count * sizeof(GfxTextureBinding));
            else if (id != kGfxCommandEndRecording)
                break;  // the tests' lists hold only these
            read = (size_t)((const uint8_t*)stream.GetReadDataPointer(0, 1) - list.GetData().data());
        }
        return ids;
    }

    int CountLines(const std::vector<std::string>& log, const char* prefix)
    {
        int count = 0;
        for (const std::string& line : log)
            count += line.rfind(prefix, 0) == 0;
        return count;
    }

    // The client as the current device, as display lists find it.
    struct ListFixture : ClientFixture
    {
        explicit ListFixture(bool threaded) : ClientFixture(threaded) { SetGfxDevice(client); }
        ~ListFixture() { SetGfxDevice(nullptr); }

        ThreadedDisplayList* Record(void (*body)(GfxDeviceClient&, void*), void* data = nullptr)
        {
            EXPECT_TRUE(client->BeginRecording());
            body(*client, data);
            GfxDisplayList* list = nullptr;
            EXPECT_TRUE(client->EndRecording(&list, nullptr));
            return static_cast<ThreadedDisplayList*>(list);
        }
    };

    struct DisplayLists : ::testing::TestWithParam<bool>
    {
    };
}

TEST_P(DisplayLists, ARecordingHoldsItsCommandsAndIsAppliedOnceAtOnce)
{
    ListFixture f(GetParam());
    DeviceBlendState* blend = f.client->CreateBlendState(BlendState(7));
    f.Drain();
    ASSERT_TRUE(f.client->BeginRecording());
    f.client->SetBlendState(blend);
    const GfxTextureBinding binding = {0, 0, 5};
    f.client->SetTextures(kShaderStageFragment, 1, &binding);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CommandIds(*static_cast<ThreadedDisplayList*>(list)),
              (std::vector<uint32_t>{kGfxCommandSetBlendState, kGfxCommandSetTextures, kGfxCommandEndRecording}));
    const std::vector<std::string> log = f.Drain();
    EXPECT_EQ(CountLines(log, "SetBlendState(blend#1)"), 1);
    EXPECT_EQ(CountLines(log, "SetTextures("), 1);

    list->Call(nullptr);
    EXPECT_EQ(CountLines(f.Drain(), "SetBlendState(blend#1)"), 1) << "a later play";
    list->Release();
}

TEST_P(DisplayLists, AnUploadMakesTheRecordingUncacheableButIsApplied)
{
    ListFixture f(GetParam());
    ASSERT_TRUE(f.client->BeginRecording());
    const uint8_t texels[16] = {};
    f.client->UploadTexture2D(42, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
    EXPECT_FALSE(f.client->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(CountLines(f.Drain(), "UploadTexture2D(42"), 1);

    // The flag went with the recording: the next one is cacheable again.
    ThreadedDisplayList* next = f.Record([](GfxDeviceClient& client, void*) { client.SetBlendState(nullptr); });
    ASSERT_NE(next, nullptr);
    next->Release();
}

TEST_P(DisplayLists, DrawsAreRecordedOnlyWhenThreaded)
{
    ListFixture f(GetParam());
    ASSERT_TRUE(f.client->BeginRecording());
    DrawBuffersRange range = {};
    range.vertexCount = 3;
    range.instanceCount = 1;
    f.client->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, 1);
    if (!GetParam())
    {
        EXPECT_EQ(CountLines(f.real->GetLog(), "DrawBuffers("), 1) << "at once, before EndRecording";
    }
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    const ThreadedDisplayList& recorded = *static_cast<ThreadedDisplayList*>(list);
    uint32_t first;
    memcpy(&first, recorded.GetData().data(), sizeof(first));
    EXPECT_EQ(first == kGfxCommandDrawBuffers, GetParam());
    EXPECT_EQ(CountLines(f.Drain(), "DrawBuffers("), 1) << "drawn once either way";
    list->Release();
}

TEST(DisplayListsThreaded, ProgramCreationDuringARecordingGoesToTheWorker)
{
    ListFixture f(true);
    ASSERT_TRUE(f.client->BeginRecording());
    const uint8_t source[4] = {1, 2, 3, 4};
    CreateGpuProgramOutput output = {};
    f.client->CreateGpuProgram(1, source, sizeof(source), output);
    EXPECT_EQ(CountLines(f.real->GetLog(), "CreateGpuProgram(1"), 1) << "made before the recording ended";
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    EXPECT_EQ(static_cast<ThreadedDisplayList*>(list)->GetData().size(), 4u) << "only the end marker";
    list->Release();
}

TEST_P(DisplayLists, ShaderStagesFollowTheContextAndALinkedProgramMarksVertexAndFragment)
{
    ListFixture f(GetParam());
    GpuProgram fragmentProgram;
    fragmentProgram.m_Stage = kShaderStageFragment;
    GpuProgram linked;
    linked.m_Stage = kShaderStageAllLinked;
    GpuProgramParameters parameters;
    parameters.Finalize();
    SubProgramHead fragment = {&parameters, nullptr, &fragmentProgram};
    SubProgramHead all = {&parameters, nullptr, &linked};
    const Pictrix::SubProgram* before[6] = {};
    before[kShaderStageFragment] = (const Pictrix::SubProgram*)&fragment;
    f.client->SetShadersMainThread(before, nullptr, nullptr);

    ASSERT_TRUE(f.client->BeginRecording());
    EXPECT_TRUE(f.client->IsShaderActive(kShaderStageFragment)) << "as the context before";
    EXPECT_FALSE(f.client->IsShaderActive(kShaderStageVertex));
    const Pictrix::SubProgram* stages[6] = {};
    stages[0] = (const Pictrix::SubProgram*)&all;
    f.client->SetShadersMainThread(stages, nullptr, nullptr);
    EXPECT_FALSE(f.client->IsShaderActive(0)) << "its own stage";
    EXPECT_TRUE(f.client->IsShaderActive(kShaderStageVertex));
    EXPECT_TRUE(f.client->IsShaderActive(kShaderStageFragment));
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    EXPECT_TRUE(f.client->IsShaderActive(kShaderStageVertex)) << "the list's stages after its play";
    f.Drain();
    list->Release();
}

TEST_P(DisplayLists, NestedRecordingAndAFifthLevelAreRefused)
{
    ListFixture f(GetParam());
    threads_test::LogCapture log;
    ASSERT_TRUE(f.client->BeginRecording());
    EXPECT_FALSE(f.client->BeginRecording());
    EXPECT_TRUE(log.Contains("BeginRecording: a display list is already being recorded"));
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(f.client->EndRecording(&list, nullptr));
    GfxDisplayList* none = reinterpret_cast<GfxDisplayList*>(1);
    EXPECT_FALSE(f.client->EndRecording(&none, nullptr));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.Contains("EndRecording: no display list is being recorded"));

    // Depths 1 to 4, each list calling the one before.
    ThreadedDisplayList* levels[4] = {static_cast<ThreadedDisplayList*>(list)};
    for (int depth = 1; depth < 4; ++depth)
        levels[depth] = f.Record([](GfxDeviceClient&, void* inner) { static_cast<ThreadedDisplayList*>(inner)->Call(nullptr); },
                                 levels[depth - 1]);
    EXPECT_EQ(levels[3]->GetDepth(), 4);
    ThreadedDisplayList* fifth =
        f.Record([](GfxDeviceClient&, void* inner) { static_cast<ThreadedDisplayList*>(inner)->Call(nullptr); }, levels[3]);
    EXPECT_TRUE(log.Contains("Display list nesting deeper than 4 levels is not supported"));
    EXPECT_EQ(fifth->GetData().size(), 4u) << "nothing recorded but the end marker";
    EXPECT_EQ(fifth->GetDepth(), 1);
    fifth->Release();
    f.Drain();
    for (int depth = 4; depth-- > 0;)
        levels[depth]->Release();
}

namespace
{
    // Notes how deep the worker plays at each state change.
    class DepthProbeDevice : public RecordingGfxDevice
    {
    public:
        void SetBlendState(const DeviceBlendState* state) override
        {
            RecordingGfxDevice::SetBlendState(state);
            depths.push_back(worker != nullptr ? worker->GetPlaybackDepth() : -1);
        }
        void SetDepthState(const DeviceDepthState* state) override
        {
            RecordingGfxDevice::SetDepthState(state);
            depths.push_back(worker != nullptr ? worker->GetPlaybackDepth() : -1);
        }
        GfxDeviceWorker* worker = nullptr;
        std::vector<int> depths;
    };

    struct NestedFixture
    {
        explicit NestedFixture(bool threaded)
            : probe(MORVA_NEW(DepthProbeDevice, kMemGfxDevice)()), f(threaded, kSmallRing, 0, probe)
        {
            probe->worker = f.client->GetWorker();
            SetGfxDevice(f.client);
        }
        ~NestedFixture() { SetGfxDevice(nullptr); }
        DepthProbeDevice* probe;
        ClientFixture f;
    };
}

TEST_P(DisplayLists, AnOuterListGoesOnAfterItsInnerListAndOwnsItsReference)
{
    NestedFixture n(GetParam());
    GfxDeviceClient& client = *n.f.client;
    DeviceBlendState* blend = client.CreateBlendState(BlendState(1));
    DeviceDepthState* depth = client.CreateDepthState(GfxDepthState{});
    ASSERT_TRUE(client.BeginRecording());
    client.SetBlendState(blend);
    GfxDisplayList* inner = nullptr;
    ASSERT_TRUE(client.EndRecording(&inner, nullptr));

    ASSERT_TRUE(client.BeginRecording());
    client.SetDepthState(depth);
    inner->Call(nullptr);
    client.SetDepthState(depth);
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(client.EndRecording(&outer, nullptr));
    EXPECT_EQ(static_cast<ThreadedDisplayList*>(outer)->GetDepth(), 2);
    EXPECT_EQ(CommandIds(*static_cast<ThreadedDisplayList*>(outer)),
              (std::vector<uint32_t>{kGfxCommandSetDepthState, kGfxCommandCallDisplayList, kGfxCommandSetDepthState,
                                     kGfxCommandEndRecording}))
        << "a list without patches is called with its pointer only";
    client.Finish();
    const int innerCount = inner->GetReferenceCount();

    n.probe->depths.clear();
    for (int play = 0; play < 3; ++play)
        outer->Call(nullptr);
    client.SetDepthState(depth);  // the live stream again
    client.Finish();
    const std::vector<int> once = {1, 2, 1};
    std::vector<int> expected;
    for (int play = 0; play < 3; ++play)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back(0);
    EXPECT_EQ(n.probe->depths, expected);
    EXPECT_EQ(inner->GetReferenceCount(), innerCount);

    inner->Release();
    EXPECT_EQ(inner->GetReferenceCount(), 1) << "the outer list's own";
    outer->Release();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndNot, DisplayLists, ::testing::Bool());

// [SECTION] Patches
namespace
{
    ThreadedDisplayList* ListWithPatch(int kind, const DisplayListPatch& patch, size_t dataSize)
    {
        DisplayListPatchLists patches(kMemGfxDevice);
        patches.patches[kind].push_back(patch);
        patches.summary[kind] = kind < kPatchTexture ? patch.elementCount : 1;
        std::vector<uint8_t> data(dataSize, 0xEE);
        const uint8_t stages[6] = {};
        return MORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(data.data(), data.size(), patches, false, stages, 0, 1,
                                                             nullptr, 0);
    }
}

TEST(DisplayListPatches, AShortMatrixPropertyEndsInIdentityMatrices)
{
    ShaderPropertySheet sheet;
    Matrix4x4f twice[2];
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i)
            twice[m][i] = (float)(m * 16 + i + 1);
    const int index = sheet.SetArray(PropertyNameToIndex("_Bones"), kShaderPropMatrix, twice, 2);
    ASSERT_GE(index, 0);
    DisplayListPatch patch = {8, PropertyNameToIndex("_Bones"), -1, 0, 0, 0, 3};
    ThreadedDisplayList* list = ListWithPatch(kPatchMatrix, patch, 8 + 3 * 64);
    ASSERT_EQ(list->GetPatchBlockSize(kPatchMatrix), 3u * 64u);
    std::vector<uint8_t> values(3 * 64);
    list->ResolvePatches(kPatchMatrix, &sheet, BuiltinShaderParamValues{}, values.data());
    list->ApplyPatches(kPatchMatrix, values.data());
    const float* written = (const float*)(list->GetData().data() + 8);
    EXPECT_EQ(written[0], 1.0f);
    EXPECT_EQ(written[31], 32.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(written[32 + i], Matrix4x4f::identity[i]) << i;
    EXPECT_EQ(list->GetData()[7], 0xEE) << "nothing before the patch";
    list->Release();
}

TEST(DisplayListPatches, MissingPropertiesGiveZerosIdentitiesAndZeroBindings)
{
    ShaderPropertySheet empty;
    struct Case
    {
        int kind;
        uint16_t elements;
    };
    const Case cases[] = {{kPatchFloat, 2}, {kPatchVector, 1}, {kPatchMatrix, 1}, {kPatchTexture, 1}, {kPatchBuffer, 1}};
    for (const Case& c : cases)
    {
        DisplayListPatch patch = {0, PropertyNameToIndex("_Missing"), -1, 3, 1, 0, c.elements};
        ThreadedDisplayList* list = ListWithPatch(c.kind, patch, 128);
        std::vector<uint8_t> values(list->GetPatchBlockSize(c.kind), 0xAA);
        list->ResolvePatches(c.kind, &empty, BuiltinShaderParamValues{}, values.data());
        if (c.kind == kPatchMatrix)
        {
            EXPECT_EQ(memcmp(values.data(), Matrix4x4f::identity.m_Data, 64), 0);
        }
        else if (c.kind == kPatchTexture)
        {
            GfxTextureBinding binding;
            memcpy(&binding, values.data(), sizeof(binding));
            EXPECT_EQ(binding.texture, 0);
            EXPECT_EQ(binding.unit, 3) << "the patch's unit";
        }
        else
        {
            for (uint8_t byte : values)
                EXPECT_EQ(byte, 0) << c.kind;
        }
        list->Release();
    }
}

TEST(DisplayListPatchesThreaded, PatchValuesTravelWithTheCallAndAreWrittenBeforeThePlay)
{
    ListFixture f(true);
    // A list whose SetBlendState pointer is itself the patched value (a buffer patch of the
    // pointer's low word), so the play shows which value it read.
    DeviceBlendState* blend = f.client->CreateBlendState(BlendState(3));
    ThreadedDisplayList* recorded = f.Record([](GfxDeviceClient& client, void* state) {
        client.SetBlendState((const DeviceBlendState*)state);
    }, blend);
    f.Drain();
    ShaderPropertySheet sheet;
    const uint64_t bits = GfxPointerBits(blend);
    sheet.SetBuffer(PropertyNameToIndex("_StatePointer"), (int32_t)(uint32_t)bits, 0);
    DisplayListPatch patch = {8, PropertyNameToIndex("_StatePointer"), -1, 0, 0, 0, 1};
    std::vector<uint8_t> data(recorded->GetData().data(), recorded->GetData().data() + recorded->GetData().size());
    memset(data.data() + 8, 0, 4);  // the recorded low word is gone: only the patch restores it
    DisplayListPatchLists patches(kMemGfxDevice);
    patches.patches[kPatchBuffer].push_back(patch);
    patches.summary[kPatchBuffer] = 1;
    const uint8_t stages[6] = {};
    ThreadedDisplayList* list =
        MORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(data.data(), data.size(), patches, false, stages, 0, 1, nullptr, 0);
    list->Call(&sheet);
    EXPECT_EQ(CountLines(f.Drain(), "SetBlendState(blend#1)"), 1);
    list->Release();
    recorded->Release();
}

}  // namespace display_list_tests
