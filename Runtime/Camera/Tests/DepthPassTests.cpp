// The depth and replacement passes over hand-made render nodes on the recording device: the
// sort keys, the chunks, which slots each pass draws, in what order and grouping, and the
// chunk pointer array of very many chunks.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/ShadedCameraFixture.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"

namespace depth_pass_tests
{

// [SECTION] Keys and chunks
TEST(PassSortKey, EachFieldInItsBits)
{
    struct Case
    {
        const char* name;
        int subShader;
        bool batched;
        int32_t meshSortID;
        float depth;
        int32_t materialID;
        uint32_t firstSubMesh;
        uint64_t expected;
    };
    // 2.0f is 0x40000000 (top ten bits 0x100); -2.0f 0xC0000000 (0x300).
    const Case cases[] = {
        {"zeros, not batched", 0, false, 0, 0.0f, 0, 0, 0x3FFFull << 42},
        {"sub-shader 300 keeps its low 8 bits", 300, false, 0, 0.0f, 0, 0, (44ull << 56) | (0x3FFFull << 42)},
        {"batched: the mesh ID's low 14 bits", 0, true, 0x12345, 0.0f, 0, 0, (0x2345ull << 42) | 0x2345ull},
        {"not batched: all ones, the mesh ID below", 0, false, 0x12345, 0.0f, 0, 0, (0x3FFFull << 42) | 0x2345ull},
        {"depth 2", 0, false, 0, 2.0f, 0, 0, (0x3FFFull << 42) | (0x100ull << 32)},
        {"depth -2 keeps its sign bit", 0, false, 0, -2.0f, 0, 0, (0x3FFFull << 42) | (0x300ull << 32)},
        {"material 0x1FF: (id >> 1) is 0xFF", 0, false, 0, 0.0f, 0x1FF, 0, (0x3FFFull << 42) | (0xFFull << 24)},
        {"material 0x3FE wraps to 0xFF", 0, false, 0, 0.0f, 0x3FE, 0, (0x3FFFull << 42) | (0xFFull << 24)},
        {"first sub-mesh 0x105 keeps 0x05", 0, false, 0, 0.0f, 0, 0x105, (0x3FFFull << 42) | (0x05ull << 16)},
        {"everything", 3, true, 7, 2.0f, 8, 2, (3ull << 56) | (7ull << 42) | (0x100ull << 32) | (4ull << 24) |
                                                  (2ull << 16) | 7ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePassSortKey(c.subShader, c.batched, c.meshSortID, c.depth, c.materialID, c.firstSubMesh),
                  c.expected)
            << c.name;
}

TEST(PassChunks, AtMostOneMoreChunkPer256Elements)
{
    struct Case
    {
        uint32_t elements;
        int jobs;
        std::vector<uint32_t> bounds;
    };
    const Case cases[] = {
        {255, 4, {0, 255}},
        {256, 4, {0, 128, 256}},
        {1000, 1, {0, 1000}},         // graphics jobs off: the device answers 1
        {1000, 3, {0, 333, 666, 1000}},
        {1000, 8, {0, 250, 500, 750, 1000}},  // 1000 / 256 + 1 = 4
        {0, 4, {0, 0}},
        {10, 0, {0, 10}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> bounds(kMemTempAlloc);
        const int count = SplitPassChunks(c.elements, c.jobs, bounds);
        ASSERT_EQ(count + 1, (int)c.bounds.size()) << c.elements << " over " << c.jobs;
        for (size_t i = 0; i < c.bounds.size(); ++i)
            EXPECT_EQ(bounds[i], c.bounds[i]) << c.elements << " over " << c.jobs << " bound " << i;
    }
}

namespace
{
    struct Drawn
    {
        uint32_t node;
        int subMesh;
        int pass;
        float lodFade;
    };

    struct Recorder
    {
        std::vector<Drawn> draws;
        std::vector<std::vector<uint32_t>> batches;
        int lastPass = -1;
        float lastLODFade = 0.0f;
    };
    Recorder* s_Recorder = nullptr;

    int ApplyRecordingPass(Shader&, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context, int)
    {
        s_Recorder->lastPass = pass;
        const int index = context.properties.FindProperty(PropertyNameToIndex("morva_LODFade"), kShaderPropVector);
        s_Recorder->lastLODFade = index >= 0 ? context.properties.GetVector(index).x : -1.0f;
        return 0x0D;
    }

    void DrawOne(const void*, const RenderNode*, uint32_t index, uint32_t, int subMesh)
    {
        s_Recorder->draws.push_back(Drawn{index, subMesh, s_Recorder->lastPass, s_Recorder->lastLODFade});
    }

    void DrawBatch(const void*, const RenderNode*, const uint32_t* indices, uint32_t count, uint32_t)
    {
        s_Recorder->batches.emplace_back(indices, indices + count);
    }

    // The recording device with a job count of its own, noting where the pointer array lives.
    class ManyJobsDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        int GetParallelRenderJobCount() const override { return jobs; }
        void ExecuteAsync(int count, GfxAsyncSetupFunction setup, GfxDeviceAsyncCommand::ArgScratch** commands,
                          void* userData, const JobFence& dependency) override
        {
            executedCount = count;
            BaseAllocator* temporary = GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc);
            arrayInTemporaryAllocator = temporary != nullptr && temporary->Owns(commands);
            GfxDevice::ExecuteAsync(count, setup, commands, userData, dependency);
        }

        int jobs = 1;
        int executedCount = 0;
        bool arrayInTemporaryAllocator = false;
    };

    class DepthPasses : public cameratest::ShadedCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadedCameraFixture::SetUp();
            Pictrix::InitShaderTags();
            SetShaderPassApplyFunction(&ApplyRecordingPass);
            s_Recorder = &m_Recorder;
            m_Caster = MakeLightModeShader("Test/Caster", {"FORWARDBASE", "SHADOWCASTER"}, "Opaque");
            m_NoCaster = MakeLightModeShader("Test/NoCaster", {"FORWARDBASE"}, "Opaque");
            m_Replacement = MakeLightModeShader("Test/Replacement", {"ALWAYS", "ALWAYS"}, "Opaque");
            m_CasterData = MakeMaterialData(m_Caster);
            m_CasterData2 = MakeMaterialData(m_Caster);
            m_NoCasterData = MakeMaterialData(m_NoCaster);
            m_Scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            m_Slots.reserve(64);
            m_ProgramDevice.SetViewMatrix(Matrix4x4f::identity);  // the view without a current camera
        }
        void TearDown() override
        {
            m_Scene->renderNodeQueue.Clear();
            m_Scene->Release();
            s_Recorder = nullptr;
            ShadedCameraFixture::TearDown();
        }

        // A node at z with the slots' materials (custom queue -1), batching allowed.
        RenderNode& Add(float z, std::initializer_list<SharedMaterialData*> materials)
        {
            RenderNode& node = m_Scene->renderNodeQueue.AppendNode();
            node.worldMatrix.SetIdentity();
            node.worldAABB = AABB(Vector3f(0.0f, 0.0f, z), Vector3f(1.0f, 1.0f, 1.0f));
            node.draw = &DrawOne;
            node.drawBatch = &DrawBatch;
            node.batchKeys[0] = kRenderNodeAllowBatching;
            node.materials = m_Slots.data() + m_Slots.size();
            for (SharedMaterialData* material : materials)
            {
                material->Retain();  // the queue releases each slot's reference
                m_Slots.push_back(RenderNodeMaterial{material, -1});
            }
            node.materialCount = (int32_t)materials.size();
            return node;
        }

        ReplacementShaderRecord ReplacementRecord() const
        {
            return ReplacementShaderRecord{m_Replacement, (int32_t)Pictrix::GetShaderTagID("RenderType")};
        }

        // Every node drawn, batched or alone, in draw order.
        std::vector<uint32_t> DrawnNodes() const
        {
            std::vector<uint32_t> nodes;
            for (const std::vector<uint32_t>& batch : m_Recorder.batches)
                nodes.insert(nodes.end(), batch.begin(), batch.end());
            for (const Drawn& draw : m_Recorder.draws)
                nodes.push_back(draw.node);
            return nodes;
        }

        Recorder m_Recorder;
        Shader* m_Caster = nullptr;
        Shader* m_NoCaster = nullptr;
        Shader* m_Replacement = nullptr;
        SharedMaterialData* m_CasterData = nullptr;
        SharedMaterialData* m_CasterData2 = nullptr;
        SharedMaterialData* m_NoCasterData = nullptr;
        std::vector<RenderNodeMaterial> m_Slots;
        SharedRendererScene* m_Scene = nullptr;
    };
}

// [SECTION] Lists
TEST_F(DepthPasses, TheDepthPassKeepsOpaqueCastersTheReplacementPassEveryTaggedSlot)
{
    Add(1.0f, {m_CasterData});                                    // 0: in both
    Add(2.0f, {m_NoCasterData});                                  // 1: no shadow-caster pass
    Add(3.0f, {m_CasterData});                                    // 2: queue 2501
    m_Slots.back().customRenderQueue = 2501;
    Add(4.0f, {m_CasterData}).rendererFlags = 3u << 6;            // 3: shadow maps only
    const ReplacementShaderRecord none = {};
    RenderDepthPassForScene(*m_Scene, none, 1, *GetGlobalShaderState());
    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{0}));

    m_Recorder = Recorder();
    RenderReplacementPassForScene(*m_Scene, m_Replacement, "RenderType", *GetGlobalShaderState());
    ASSERT_EQ(m_Recorder.draws.size(), 8u) << "four nodes, two passes each";
    std::vector<uint32_t> nodes;
    for (const Drawn& draw : m_Recorder.draws)
        nodes.push_back(draw.node);
    EXPECT_EQ(nodes, (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_TRUE(m_Recorder.batches.empty()) << "never batched";
}

TEST_F(DepthPasses, WithoutATagMatchTheReplacementPassDrawsNothing)
{
    Add(1.0f, {m_CasterData});
    RenderReplacementPassForScene(*m_Scene, m_Replacement, "Missing", *GetGlobalShaderState());
    EXPECT_TRUE(DrawnNodes().empty());
    RenderReplacementPassForScene(*m_Scene, nullptr, "RenderType", *GetGlobalShaderState());
    EXPECT_TRUE(DrawnNodes().empty()) << "no replacement shader";
}

TEST_F(DepthPasses, SceneFormsOrderByViewDepthListFormsBySortDistance)
{
    Add(4.0f, {m_CasterData});  // 0
    Add(1.0f, {m_CasterData});  // 1
    const ReplacementShaderRecord none = {};
    RenderDepthPassForScene(*m_Scene, none, 1, *GetGlobalShaderState());  // options 1: unbatched
    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{1, 0})) << "view z 1 before 4 (the device's identity view)";

    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    for (uint32_t i = 0; i < 2; ++i)
    {
        RenderObjectData object;
        memset(&object, 0, sizeof(object));
        object.nodeIndex = i;
        object.sortDistance = i == 0 ? 1.0f : 4.0f;
        objects.push_back(object);
    }
    m_Recorder = Recorder();
    RenderDepthPassForObjects(objects, *m_Scene, none, 1, *GetGlobalShaderState());
    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{0, 1})) << "sort distance 1 before 4";

    m_Recorder = Recorder();
    RenderReplacementPassForObjects(objects, *m_Scene, ReplacementRecord(), *GetGlobalShaderState());
    ASSERT_EQ(m_Recorder.draws.size(), 4u);
    EXPECT_EQ(m_Recorder.draws[0].node, 0u);
    EXPECT_EQ(m_Recorder.draws[2].node, 1u);
}

TEST_F(DepthPasses, TheCurrentCamerasViewGivesTheDepth)
{
    Camera* camera = MakeCamera();
    camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
    GetRenderManager().SetCurrentCamera(camera);
    // View z = world z - 10 (the camera looks along +z, its view along -z): -6 and -9.
    Add(4.0f, {m_CasterData});  // 0: view z -6, pattern 0xC0C...
    Add(1.0f, {m_CasterData});  // 1: view z -9, pattern 0xC11...
    const ReplacementShaderRecord none = {};
    RenderDepthPassForScene(*m_Scene, none, 1, *GetGlobalShaderState());
    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{0, 1})) << "negative depths order by their bit patterns";
    GetRenderManager().SetCurrentCamera(nullptr);
}

// [SECTION] Jobs
TEST_F(DepthPasses, EqualKeysJoinADifferenceFlushesWithItsReason)
{
    Add(1.0f, {m_CasterData});   // 0
    Add(1.0f, {m_CasterData});   // 1: joins 0
    Add(1.0f, {m_CasterData2});  // 2: another material (3)
    Add(1.0f, {m_CasterData2}).transformType = kRenderNodeOddNegativeScale;  // 3: mirrored (5)
    DepthPass* pass = MORVA_NEW(DepthPass, kMemTempJobAlloc)();
    m_Scene->Retain();
    pass->scene = m_Scene;
    pass->dynamicBatching = true;
    for (uint32_t i = 0; i < 4; ++i)
        pass->elements.push_back(DepthPassData{0, i, 0, m_Caster, 0});
    DepthOrReplacementPassScratch scratch;
    GetGlobalShaderState()->CopyTo(scratch.passContext);
    scratch.elementCount = 4;
    RenderDepthPassJob(scratch, *pass);
    pass->Release();

    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    EXPECT_EQ(m_Recorder.batches[0], (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(m_Recorder.draws.size(), 2u);
    EXPECT_EQ(m_Recorder.draws[0].node, 2u);
    EXPECT_EQ(m_Recorder.draws[1].node, 3u);
    EXPECT_EQ(m_Recorder.draws[0].pass, 1) << "the shadow-caster pass";
    EXPECT_EQ(scratch.keyChangeFlushes[3], 1) << "material";
    EXPECT_EQ(scratch.keyChangeFlushes[5], 1) << "mirroring";
    EXPECT_EQ(scratch.keyChangeFlushes[1], 0);
}

TEST_F(DepthPasses, AStaticBatchOfThreeDrawsItsFiveSlotsClamped)
{
    RenderNode& node = Add(1.0f, {m_CasterData, m_CasterData, m_CasterData, m_CasterData, m_CasterData});
    node.staticBatchInfo = RenderNodeStaticBatchInfo{4, 3};
    node.batchKeys[0] = 0;  // each drawn alone: the draws show the sub-meshes
    const ReplacementShaderRecord none = {};
    RenderDepthPassForScene(*m_Scene, none, 0, *GetGlobalShaderState());
    std::vector<int> subMeshes;
    for (const Drawn& draw : m_Recorder.draws)
        subMeshes.push_back(draw.subMesh);
    EXPECT_EQ(subMeshes, (std::vector<int>{4, 5, 6, 6, 6}));
}

TEST_F(DepthPasses, TheReplacementJobDrawsEveryPassWithTheNodesLODFade)
{
    Add(1.0f, {m_CasterData}).lodFade = 0.5f;
    Add(2.0f, {m_CasterData}).lodFade = -0.25f;
    RenderReplacementPassForScene(*m_Scene, m_Replacement, "RenderType", *GetGlobalShaderState());
    ASSERT_EQ(m_Recorder.draws.size(), 4u);
    EXPECT_TRUE(m_Recorder.batches.empty());
    const int passes[4] = {0, 1, 0, 1};
    const float fades[4] = {0.5f, 0.5f, 0.25f, 0.25f};  // morva_LODFade.x is |fade|
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_Recorder.draws[(size_t)i].pass, passes[i]) << i;
        EXPECT_FLOAT_EQ(m_Recorder.draws[(size_t)i].lodFade, fades[i]) << i;
    }
}

TEST_F(DepthPasses, TwoHundredFiftyChunksTakeTheirPointerArrayFromTheTemporaryAllocator)
{
    ManyJobsDevice device;
    device.SetShaderActive(kShaderStageVertex, true);
    SetGfxDevice(&device);
    ShaderPassContext& context = *GetGlobalShaderState();
    context.jobifiedRendering = true;
    m_Slots.push_back(RenderNodeMaterial{m_CasterData, -1});
    const uint32_t kNodes = 250 * 256;
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        RenderNode& node = m_Scene->renderNodeQueue.AppendNode();
        node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
        node.draw = &DrawOne;
        m_CasterData->Retain();  // every node's slot is released with the queue
        node.materials = &m_Slots.back();
        node.materialCount = 1;
    }
    const ReplacementShaderRecord none = {};
    device.jobs = 250;
    BaseAllocator* temporary = GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc);
    ASSERT_NE(temporary, nullptr);
    const size_t used = temporary->GetUsedBytes();
    RenderDepthPassForScene(*m_Scene, none, 0, context);
    EXPECT_EQ(device.executedCount, 250);
    EXPECT_TRUE(device.arrayInTemporaryAllocator);
    EXPECT_EQ(temporary->GetUsedBytes(), used) << "the array freed after the device call";
    EXPECT_EQ(m_Recorder.draws.size(), (size_t)kNodes) << "every element drawn once";

    device.jobs = 4;
    RenderDepthPassForScene(*m_Scene, none, 0, context);
    EXPECT_EQ(device.executedCount, 4);
    EXPECT_FALSE(device.arrayInTemporaryAllocator) << "on the stack";

    context.jobifiedRendering = false;
    RenderDepthPassForScene(*m_Scene, none, 0, context);
    EXPECT_EQ(device.executedCount, 1) << "graphics jobs off: one chunk";
    SetGfxDevice(&m_ProgramDevice);
}

// [SECTION] Forward objects into a deferred path's textures
TEST_F(DepthPasses, ForwardObjectsJoinTheDepthTextureOnlyWhenTheCameraAsksAndOptionsAllow)
{
    Camera* camera = MakeCamera();
    GetRenderManager().SetCurrentCamera(camera);
    GetGraphicsCaps().hasDepthTextures = true;
    Add(1.0f, {m_CasterData});
    Add(2.0f, {m_CasterData});
    RenderLoopContext* context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
    context->camera = camera;
    m_Scene->Retain();
    context->scene = m_Scene;
    context->renderNodes = &m_Scene->renderNodeQueue;
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    for (uint32_t i = 0; i < 2; ++i)
    {
        RenderObjectData object;
        memset(&object, 0, sizeof(object));
        object.nodeIndex = i;
        objects.push_back(object);
    }
    RenderTexture* texture = Own(MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault));
    texture->SetWidth(64);
    texture->SetHeight(32);
    texture->SetColorFormat(1);
    texture->SetDepthFormat(2);
    texture->AwakeAfterLoad(0);
    ShaderPassContext& passContext = *GetGlobalShaderState();

    camera->SetDepthTextureMode(0);
    AddForwardObjectsToDepthTextures(*context, texture, nullptr, objects, true, 0, false, passContext);
    EXPECT_TRUE(DrawnNodes().empty()) << "the camera asks for no depth texture";

    camera->SetDepthTextureMode(1);
    AddForwardObjectsToDepthTextures(*context, texture, nullptr, objects, true, 1, true, passContext);
    EXPECT_TRUE(DrawnNodes().empty()) << "options bit 0: no depth";
    AddForwardObjectsToDepthTextures(*context, nullptr, nullptr, objects, true, 0, true, passContext);
    EXPECT_TRUE(DrawnNodes().empty()) << "no depth texture";

    AddForwardObjectsToDepthTextures(*context, texture, nullptr, objects, true, 0, true, passContext);
    const std::vector<uint32_t> drawn = DrawnNodes();
    EXPECT_EQ(drawn.size(), 2u) << "both objects' shadow-caster passes, batched or not";
    RenderTexture::SetActive(nullptr);
    context->Release();
    GetRenderManager().SetCurrentCamera(nullptr);
}

}  // namespace depth_pass_tests
