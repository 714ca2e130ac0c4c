// The light pre-pass path on a recording device whose passes stand in for programs: the
// base pass's stencil references, the light buffer and its stand-in, the light passes'
// stencil, the final pass, the leftovers, the depth texture by device and the camera
// events around the three steps.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferredRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/DeferredTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace legacy_deferred_tests
{

namespace
{
    // What a node draw saw of the device, and what the passes were applied with.
    struct NodeDraw
    {
        // The index of the node in the queue, which is the order in which the test added its
        // objects from 0.
        uint32_t node;
        int stencilRef;
        int event;  // the last camera event fired before it
    };
    struct Recorder
    {
        std::vector<NodeDraw> nodes;
        std::vector<int> events;
        // Holds -1 when a light pass was applied without "_LightAsQuad" being set.
        std::vector<float> lightAsQuad;  // per light-material pass applied
        std::vector<std::pair<int, int>> objectPasses;  // (last event, pass) of the other shaders
        // Compared by address to tell the light material's passes from those of the objects.
        const Shader* lightShader = nullptr;
        cameratest::DeferredStateDevice* device = nullptr;
    };
    // The pass function and the node draw receive no user data, so they reach the running test's
    // recorder through this pointer. It is set in SetUp and null between tests.
    Recorder* s_Recorder = nullptr;

    // Takes the place of binding a program. Passes of the light shader leave their "_LightAsQuad"
    // value, others leave their pass number with the last camera event, so a test can tell in
    // which step a pass was applied.
    int ApplyRecordingPass(Shader& shader, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context,
                           int)
    {
        if (&shader == s_Recorder->lightShader)
        {
            // Read from the context at the moment of application, because the same context can
            // carry other values by the next light.
            const int index = context.properties.FindProperty(PropertyNameToIndex("_LightAsQuad"), kShaderPropFloat);
            s_Recorder->lightAsQuad.push_back(index >= 0 ? context.properties.GetFloat(index) : -1.0f);
        }
        else
            s_Recorder->objectPasses.emplace_back(s_Recorder->events.empty() ? -1 : s_Recorder->events.back(), pass);
        return 0x0D;
    }

    // Reads the stencil reference from the device rather than from an argument, so it records what
    // was really in force when the node was drawn.
    void DrawNode(const void*, const RenderNode*, uint32_t index, uint32_t, int)
    {
        const int event = s_Recorder->events.empty() ? -1 : s_Recorder->events.back();
        s_Recorder->nodes.push_back(NodeDraw{index, s_Recorder->device->GetStencilRef(), event});
    }

    // Camera event callbacks get no event number: one callback per number.
    template<int N>
    void EventN(Camera&, void* data)
    {
        static_cast<Recorder*>(data)->events.push_back(N);
    }

    // Positions in the built-in vector array. The shadow offsets take four places in a row from
    // the last of these.
    enum { kVecAmbient = 43, kVecLightmapFade = 44, kVecShadowOffsets0 = 47 };

    // Runs the whole path on DeferredStateDevice, which keeps the state of each light draw, while
    // s_Recorder collects the object draws and the events. Tests fill the queue with Add and
    // AddLight, call Render, then read both records.
    class LegacyDeferredTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // Replaces the device that the base SetUp put in place, and comes before the meshes,
            // shaders and camera are made so that they use this one.
            SetGfxDevice(&m_Device);
            m_Device.SetShaderActive(kShaderStageVertex, true);
            StaticVertexFormat::InitializeAll();
            Pictrix::InitShaderTags();
            // Set before the pass function is installed, since that function uses the pointer
            // without a null check.
            s_Recorder = &m_Recorder;
            m_Recorder.device = &m_Device;
            SetShaderPassApplyFunction(&ApplyRecordingPass);
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            // Resources and material cached by an earlier test are dropped, so the material is
            // made again from the shader this SetUp installs.
            ForgetDeferredResources();
            ForgetLegacyDeferredMaterial();
            cameratest::MakeLightVolumeMeshes(m_Objects);
            // Set in every level, so it does not matter which one is current. Objects at depths 5
            // to 7 are then within the shadow distance and one at 30 is beyond it.
            for (QualitySetting& level : m_Quality->GetLevelsForEditing())
                level.shadowDistance = 20.0f;
            m_Camera = MakeCamera();
            m_Camera->SetNear(0.5f);
            m_Camera->SetFar(50.0f);
            GetRenderManager().SetCurrentCamera(m_Camera);
            // The events come in pairs around the three steps: 4 and 5 around the base pass, 6 and
            // 7 around the lights, 8 and 9 around the final pass. A draw whose last event is 4
            // belongs to the base pass, one after 8 to the final pass.
            m_Camera->AddRenderEventCallback(&EventN<4>, &m_Recorder, 4);
            m_Camera->AddRenderEventCallback(&EventN<5>, &m_Recorder, 5);
            m_Camera->AddRenderEventCallback(&EventN<6>, &m_Recorder, 6);
            m_Camera->AddRenderEventCallback(&EventN<7>, &m_Recorder, 7);
            m_Camera->AddRenderEventCallback(&EventN<8>, &m_Recorder, 8);
            m_Camera->AddRenderEventCallback(&EventN<9>, &m_Recorder, 9);
            // The order of the modes gives the pass numbers: base pass 0, final pass 1.
            m_PrePass = MakeShader("Test/PrePass", {"PREPASSBASE", "PREPASSFINAL"});
            m_ForwardOnly = MakeShader("Test/ForwardOnly", {"FORWARDBASE"});
            m_LightShader = MakeShader("Test/LightPrePass", {"ALWAYS", "ALWAYS"});
            m_Recorder.lightShader = m_LightShader;
            // The legacy deferred material gets its shader from this setting, so it has to be
            // filled in before a frame is rendered.
            BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLegacyDeferred);
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(m_LightShader);
            m_PrePassData = Data(m_PrePass);
            m_ForwardData = Data(m_ForwardOnly);
            m_Scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            // Must come before the context is read on the next line, since preparing the loop sets
            // it up.
            PrepareRenderLoop(*m_Camera, *m_Scene, *m_Camera->GetRenderLoop());
            m_Context = m_Camera->GetRenderLoop()->context;
            // Nodes keep pointers into this vector. Growing past the reserved size would move the
            // slots and leave those pointers dangling, so a test may add at most 32 objects.
            m_Slots.reserve(32);
        }
        void TearDown() override
        {
            // Gives the frame's temporary textures back to the pool, which is what makes the zero
            // count below possible.
            CleanupAfterRenderLoop(*m_Camera->GetRenderLoop());
            // Drops the references that the queue holds on materials before the scene and the
            // tests' own material references go.
            m_Scene->renderNodeQueue.Clear();
            m_Scene->Release();
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "every texture given back";
            ForgetDeferredResources();
            // Deleted first and forgotten afterwards, so the cached pointer does not survive the
            // object.
            if (Material* material = GetLegacyDeferredMaterial())
                DeleteObjectInternal(material);
            ForgetLegacyDeferredMaterial();
            if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                resources->DestroyAllResources();
            for (SharedMaterialData* data : m_Data)
                data->Release();
            DestroyGameObjects();
            // Newest first, so a material goes before the shader it was made from. Looking up by
            // ID skips an object that is already gone.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            // Removed before s_Recorder becomes null, because the recording function would
            // otherwise be left with nothing to write to.
            SetShaderPassApplyFunction(nullptr);
            CleanupRenderBufferManager();
            s_Recorder = nullptr;
            CameraFixture::TearDown();
        }

        // Builds a shader from a parsed form with one subshader and one pass per light mode, named
        // P0, P1 and so on. The position in the list becomes the pass number that the recorder
        // sees.
        Shader* MakeShader(const char* name, std::initializer_list<const char*> lightModes)
        {
            using namespace ParsedShaderTest;
            SerializedSubShader sub = Sub({});
            int i = 0;
            for (const char* mode : lightModes)
                sub.m_Passes.push_back(Pass(("P" + std::to_string(i++)).c_str(), mode));
            SerializedShader form;
            form.m_Name = name;
            form.m_SubShaders.push_back(sub);
            Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            // Needed before the next line, since TearDown finds the shader again by its ID.
            shader->AssignNewInstanceID();
            m_Objects.push_back(shader->GetInstanceID());
            *shader->GetParsedForm() = form;
            shader->SetName(name);
            // Runs after the form and the name are in place, because both awake steps work on the
            // loaded contents, the threaded one first.
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(0);
            return shader;
        }

        // Makes a material for the shader and returns its shared data. The acquired reference
        // stays in m_Data until TearDown; a node that uses the data takes another.
        SharedMaterialData* Data(Shader* shader)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            m_Objects.push_back(material->GetInstanceID());
            SharedMaterialData* data = material->AcquireSharedData();
            m_Data.push_back(data);
            return data;
        }

        // An opaque object at view depth (the camera at the origin looks down +z).
        RenderNode& Add(float depth, bool prePass = true)
        {
            return Add(depth, prePass ? m_PrePassData : m_ForwardData, prePass ? m_PrePass : m_ForwardOnly);
        }
        RenderNode& Add(float depth, SharedMaterialData* material, Shader* shader)
        {
            RenderNode& node = m_Scene->renderNodeQueue.AppendNode();
            node.worldMatrix.SetIdentity();
            node.worldAABB = AABB(Vector3f(0.0f, 0.0f, depth), Vector3f(0.5f, 0.5f, 0.5f));
            // 0xFFFF means no lightmap, so the object counts as without baked lighting and its
            // stencil reference gets the 0x40 bit. A test sets a real index to change that.
            node.lightmapIndex = 0xFFFF;
            node.realtimeLightmapIndex = 0xFFFF;
            node.lightProbeSample.tetrahedronIndex = -1;
            node.draw = &DrawNode;
            material->Retain();  // the queue releases the slot's reference
            m_Slots.push_back(RenderNodeMaterial{material, -1});
            // Points into m_Slots, whose elements must stay where they are while the queue is in
            // use.
            node.materials = &m_Slots.back();
            node.materialCount = 1;
            RenderObjectData object;
            memset(&object, 0, sizeof(object));
            // The node just appended is the last one. This index links the object list to the
            // queue and is the number DrawNode records.
            object.nodeIndex = (uint32_t)(m_Scene->renderNodeQueue.GetNodeCount() - 1);
            object.shader = shader;
            object.subShaderIndex = -1;
            object.viewDepth = depth;
            // View depth with its sign turned, so a nearer object has the larger value: -5 against
            // -30.
            object.sortDistance = -depth;
            object.queue = 2000;
            m_Context->opaqueObjects.push_back(object);
            return node;
        }

        // A light 10 along z looking down it, listed on screen; the list holds its record.
        ActiveLight& AddLight(int type, uint32_t cullingMask = ~0u)
        {
            SharedLightData* data = cameratest::NewLightData(type, Vector3f(0, 0, 10), Vector3f(0, 0, 1), 3.0f, 60.0f);
            ActiveLight light = cameratest::DescribeActiveLight(*data);
            light.cullingMask = cullingMask;
            m_Scene->activeLights.lights.push_back(light);  // takes the reference made here
            // Meant for immediate edits such as the bake mode. The list may move its elements when
            // the next light is added.
            return m_Scene->activeLights.lights.back();
        }

        // Draws one frame from what has been added. The leftovers are emptied first, so a test
        // sees those of this frame alone, and the depth texture and its ownership flag come back
        // in the members.
        void Render()
        {
            m_Leftovers.clear();
            RenderLegacyDeferred(*m_Context, m_Context->opaqueObjects, m_Leftovers, m_Results, m_DepthTexture,
                                 m_DepthNormalsTexture, m_OwnDepth);
        }

        // Searches the textures the loop still holds for the frame and gives null when none has
        // that name. It finds nothing from an earlier frame once the loop has been cleaned up.
        RenderTexture* KeptTexture(const char* name) const
        {
            for (RenderTexture* texture : m_Context->temporaries)
                if (strcmp(texture->GetName(), name) == 0)
                    return texture;
            return nullptr;
        }

        // Counts log lines that start with "Clear(" and contain the colour text; each comparison
        // adds 0 or 1.
        int CountClears(const char* color)
        {
            int count = 0;
            for (const std::string& line : m_Device.GetLog())
                count += line.rfind("Clear(", 0) == 0 && line.find(color) != std::string::npos;
            return count;
        }

        // The light-material draws (quads and volume meshes) with colour writes on.
        std::vector<cameratest::DeferredDraw> ShadingDraws() const
        {
            // Marking a light's volume draws into the stencil alone, with colour mask 0, so
            // leaving those draws out keeps the ones that add light.
            std::vector<cameratest::DeferredDraw> out;
            for (const cameratest::DeferredDraw& draw : m_Device.draws)
                if (draw.colorMask != 0)
                    out.push_back(draw);
            return out;
        }

        // As members these are constructed before SetUp runs, so both managers are in their slots
        // when the first camera is made.
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        cameratest::DeferredStateDevice m_Device;
        Recorder m_Recorder;
        Camera* m_Camera = nullptr;
        CullResults m_Results;
        Shader* m_PrePass = nullptr;
        Shader* m_ForwardOnly = nullptr;
        Shader* m_LightShader = nullptr;
        SharedMaterialData* m_PrePassData = nullptr;
        SharedMaterialData* m_ForwardData = nullptr;
        std::vector<SharedMaterialData*> m_Data;
        std::vector<RenderNodeMaterial> m_Slots;
        std::vector<InstanceID> m_Objects;
        SharedRendererScene* m_Scene = nullptr;
        RenderLoopContext* m_Context = nullptr;
        dynamic_array<RenderObjectData> m_Leftovers{kMemTempJobAlloc};
        RenderTexture* m_DepthTexture = nullptr;
        RenderTexture* m_DepthNormalsTexture = nullptr;
        bool m_OwnDepth = false;
    };
}

// The reference is a sum of bits: 128 for any object, 32 when it is beyond the shadow distance, 64
// when it has no baked lighting, plus the layer bit. Near and not baked with layer bit 8 is 128 +
// 64 + 8 = 200; far and baked with layer bit 1 is 128 + 32 + 1 = 161.
TEST(LegacyDeferredStencil, TheReferenceByDistanceBakedLightingAndLayer)
{
    struct Case
    {
        bool within, baked;
        uint32_t layerBit, expected;
    };
    const Case cases[] = {
        {true, true, 0, 128}, {false, true, 0, 160}, {true, false, 0, 192}, {false, false, 0, 224},
        {true, false, 0x08, 200}, {false, true, 0x01, 161},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLegacyDeferredStencilRef(c.within, c.baked, c.layerBit), c.expected)
            << c.within << c.baked << c.layerBit;
}

TEST(LegacyDeferredShadows, TheOffsetsAreHalfATexel)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    SetShadowMapOffsets(builtins, 1024, 512);
    // 0.5 / 1024 and 0.5 / 512. Both are powers of two and exact as floats, so the results can be
    // compared for equality.
    const float u = 0.00048828125f, v = 0.0009765625f;
    // The four corners around a texel, with x changing fastest: left and right at -v, then left
    // and right at +v.
    const float expected[4][2] = {{-u, -v}, {u, -v}, {-u, v}, {u, v}};
    for (int k = 0; k < 4; ++k)
    {
        const BuiltinVector& offset = builtins.vectors[kVecShadowOffsets0 + k];
        EXPECT_EQ(offset.x, expected[k][0]) << k;
        EXPECT_EQ(offset.y, expected[k][1]) << k;
        EXPECT_EQ(offset.z, 0.0f);
        EXPECT_EQ(offset.w, 0.0f);
    }
}

TEST_F(LegacyDeferredTest, WithoutLightsTheFinalPassReadsTheFakeLightBuffer)
{
    for (bool hdr : {false, true})
    {
        m_Device.ClearLog();
        m_Camera->SetHDR(hdr);
        // Only the object list decides what is drawn, so emptying it is enough to start the second
        // round with one object.
        m_Context->opaqueObjects.clear();
        Add(5.0f);
        Render();
        RenderTexture* fake = KeptTexture("Fake Light Buffer");
        ASSERT_NE(fake, nullptr) << hdr;
        EXPECT_EQ(fake->GetWidth(), 16);
        EXPECT_EQ(fake->GetHeight(), 16);
        EXPECT_EQ(KeptTexture("Light Buffer"), nullptr);
        // With HDR the light buffer is cleared to zero, the same text as the clear of the normals,
        // hence 2. Without HDR it is cleared to white, which no other clear uses, hence 1.
        EXPECT_EQ(CountClears(hdr ? "(0,0,0,0)" : "(1,1,1,1)"), hdr ? 2 : 1)
            << (hdr ? "with the normals' clear" : "white for a camera without HDR");
        // The final pass finds the light buffer by this global name, so the small texture has to
        // be bound here even though no light was drawn.
        const TexturePropertyValue* value =
            GetGlobalShaderState()->properties.FindTextureValue(PropertyNameToIndex("_LightBuffer"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->textureID, fake->GetTextureID());
        // Gives the round's textures back and starts anew, so the second round cannot find the
        // first one's buffer. Preparing may bring another context, which is why the pointer is
        // read again.
        CleanupAfterRenderLoop(*m_Camera->GetRenderLoop());
        PrepareRenderLoop(*m_Camera, *m_Scene, *m_Camera->GetRenderLoop());
        m_Context = m_Camera->GetRenderLoop()->context;
    }
}

TEST_F(LegacyDeferredTest, BaseAndFinalPassesDrawEachObjectWithItsStencilAndEventsInOrder)
{
    Add(5.0f);                          // 0: near, unlit by lightmaps: 192
    Add(30.0f);                         // 1: beyond the shadow distance: 224
    Add(6.0f).lightmapIndex = 2;        // 2: lightmapped, near: 128
    Add(7.0f, false);                   // 3: no base pass: a leftover
    Render();
    std::vector<uint32_t> base, final;
    std::vector<int> refs;
    for (const NodeDraw& draw : m_Recorder.nodes)
    {
        // Sorts the draws by the last event before them. The same object shows up once in the base
        // pass and once in the final pass.
        if (draw.event == 4)
        {
            base.push_back(draw.node);
            refs.push_back(draw.stencilRef);
        }
        else if (draw.event == 8)
            final.push_back(draw.node);
    }
    // The coarse distance key puts 5 and 6 together, where the lightmapped one goes first.
    EXPECT_EQ(base, (std::vector<uint32_t>{2, 0, 1}));
    // In drawing order: node 2 is near and lightmapped (128), node 0 near without a lightmap (128
    // + 64), node 1 far without one (128 + 64 + 32).
    EXPECT_EQ(refs, (std::vector<int>{128, 192, 224}));
    EXPECT_EQ(final, (std::vector<uint32_t>{2, 0, 1}));
    ASSERT_EQ(m_Leftovers.size(), 1u);
    // Node 3 has no pre-pass shader, so it appears in neither list above and is handed back for
    // the caller to draw.
    EXPECT_EQ(m_Leftovers[0].nodeIndex, 3u);
    EXPECT_EQ(m_Recorder.events, (std::vector<int>{4, 5, 6, 7, 8, 9}));
    // The normals texture doubles as the depth source here, so the path does not report a depth
    // texture of its own.
    EXPECT_EQ(m_DepthTexture, KeptTexture("Deferred NormalsSpec")) << "the recording device makes no depth texture";
    EXPECT_FALSE(m_OwnDepth);
}

TEST_F(LegacyDeferredTest, TheBasePassHandsAStereoEyeToTheDeviceAgain)
{
    Add(5.0f);
    const std::vector<std::string> log = cameratest::RenderStereoEyes(*m_Camera, *GetGlobalShaderState(), [this] { Render(); });
    // The camera's own hand-over, then the base pass's, per eye.
    EXPECT_EQ(log, (std::vector<std::string>{"eye 0 x=0 w=1", "eye 0 x=0 w=1", "eye 1 x=0 w=1", "eye 1 x=0 w=1"}));
}

TEST_F(LegacyDeferredTest, TheFifthExcludedLayerGetsNoBitAndItsObjectsAreLit)
{
    // One light leaves layers 1 to 5 out: layers 1-4 get bits 3-0, layer 5 none.
    AddLight(1, ~0x3Eu);
    // Both objects are near and not lightmapped, so they start from 192. Layer 1 adds 0x08 and
    // gives 200, while layer 5 has no bit left and stays at 192.
    Add(5.0f).layer = 1;
    Add(6.0f).layer = 5;
    Render();
    std::vector<int> refs;
    for (const NodeDraw& draw : m_Recorder.nodes)
        if (draw.event == 4)
            refs.push_back(draw.stencilRef);
    EXPECT_EQ(refs, (std::vector<int>{192 | 0x08, 192}));
    const std::vector<cameratest::DeferredDraw> shading = ShadingDraws();
    ASSERT_EQ(shading.size(), 1u);
    // Under mask 0x8F the layer 1 object's 200 becomes 0x88 and differs from the reference 0x80,
    // so it is left out. The layer 5 object's 192 becomes 0x80 and matches.
    EXPECT_EQ(shading[0].stencil.readMask, 0x80 | 0x0F) << "the four layer bits the light excludes";
    EXPECT_EQ(shading[0].stencilRef, 0x80) << "layer 5 (no bit) passes: lit by the light that excludes it";
    ASSERT_FALSE(m_Recorder.lightAsQuad.empty());
    EXPECT_EQ(m_Recorder.lightAsQuad.back(), 1.0f) << "a directional light is a quad";
    EXPECT_NE(KeptTexture("Light Buffer"), nullptr);
    EXPECT_EQ(KeptTexture("Fake Light Buffer"), nullptr);
}

TEST_F(LegacyDeferredTest, BakeStatesAndVolumeMarkingOfTheLightPasses)
{
    Add(5.0f);
    ActiveLight& baked = AddLight(1);  // the main light (the first)
    baked.bakeMode = 1;
    AddLight(2).bakeMode = 2;       // point light, drawn twice
    AddLight(0);                        // spot light, bake state 0: volume-marked first
    {
        ColorSpaceScope gamma(0);
        Render();
    }
    std::vector<int> refs, readMasks, writeMasks, colorMasks;
    for (const cameratest::DeferredDraw& draw : m_Device.draws)
    {
        refs.push_back(draw.stencilRef);
        readMasks.push_back(draw.stencil.readMask);
        writeMasks.push_back(draw.stencil.writeMask);
        colorMasks.push_back(draw.colorMask);
    }
    // Point (state 2) twice, the spot's marking and pass, then the baked main light last.
    EXPECT_EQ(refs, (std::vector<int>{0xC0, 0x80, 0xC0, 0x90, 0xC0}));
    // The spot's pass tests 0x90: the 0x80 that objects carry plus the 0x10 set by its marking.
    // The baked main light tests 0xC0, so an object must also have the 0x40 bit, which lightmapped
    // ones lack.
    EXPECT_EQ(readMasks, (std::vector<int>{0x80, 0x80, 0xFF, 0x90, 0xC0}));
    // The marking may write only bit 0x10, so the distance, baked lighting and layer bits of the
    // objects stay intact for later lights.
    EXPECT_EQ(writeMasks, (std::vector<int>{0xFF, 0xFF, 0x10, 0x10, 0xFF}));
    // The single 0 is the marking draw, which must not change the light buffer.
    EXPECT_EQ(colorMasks, (std::vector<int>{15, 15, 0, 15, 15}));
}

TEST_F(LegacyDeferredTest, ALightWithBakeStateTwoTakesTheFadeVectorOnItsSecondDraw)
{
    Add(5.0f);
    ActiveLight& light = AddLight(1);
    light.bakeMode = 2;
    // The state is built by hand to call the light step alone, with a fade vector whose four
    // numbers can be told apart.
    DeferredRenderLoop* lights = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    // The light loop gives up a reference to its context when it is released, so it needs one of
    // its own here; the camera's loop still uses the same context.
    m_Context->Retain();
    lights->context = m_Context;
    dynamic_array<int32_t> indices(kMemTempAlloc);
    LegacyDeferredState state;
    state.context = m_Context;
    state.objects = &m_Context->opaqueObjects;
    state.indices = &indices;
    state.lights = lights;
    Material* material = GetLegacyDeferredMaterial();
    ASSERT_NE(material, nullptr);
    DeferredLightEntry entry = {&light, 0, nullptr, nullptr, nullptr};
    // Starts as null; drawing the first light fills it in, which is checked below.
    RenderTexture* buffer = nullptr;
    RenderLightIntoBuffer(state, *material, entry, nullptr, buffer, Vector4f(1, 2, 3, 4), m_Results);
    // Before the assertions, which leave the function on failure and would skip the release.
    lights->Release();
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer->GetName(), "Light Buffer");
    ASSERT_EQ(m_Device.draws.size(), 2u);
    const BuiltinVector& first = m_Device.draws[0].lightmapFade;
    const BuiltinVector& second = m_Device.draws[1].lightmapFade;
    // The first draw sees (1, 2, 0, 0), with the last two parts held at zero. The second draw sees
    // the 3 and 4 that were passed in.
    EXPECT_EQ(first.x, 1.0f);
    EXPECT_EQ(first.y, 2.0f);
    EXPECT_EQ(first.z, 0.0f);
    EXPECT_EQ(first.w, 0.0f);
    EXPECT_EQ(second.z, 3.0f);
    EXPECT_EQ(second.w, 4.0f);
    EXPECT_EQ(m_Device.draws[0].stencilRef, 0xC0);
    EXPECT_EQ(m_Device.draws[1].stencilRef, 0x80);
}

TEST_F(LegacyDeferredTest, TheAmbientIsLinearInLinearColourSpace)
{
    // Returns a fixed grey, so the expected ambient can be worked out exactly.
    class Ambient : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        ColorRGBAf GetAmbientSkyColor() const override { return ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f); }
    } lighting;
    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    Add(5.0f);
    {
        ColorSpaceScope linear(1);
        Render();
    }
    // The replacement is a local object, so the previous one goes back before the checks and
    // before the local dies.
    SetILighting(previous);
    const BuiltinVector& ambient = m_Device.GetBuiltinParamValues().vectors[kVecAmbient];
    // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.2140. The alpha is not a colour
    // and keeps its 0.5.
    EXPECT_NEAR(ambient.x, 0.2140f, 1e-4f);
    EXPECT_NEAR(ambient.z, 0.2140f, 1e-4f);
    EXPECT_EQ(ambient.w, 0.5f) << "alpha unchanged";
}

TEST_F(LegacyDeferredTest, OpenGLES2DrawsTheBasePassDepthAsItsOwnDepthTexture)
{
    // The added shadow caster is pass 2, a number that neither the base pass (0) nor the final
    // pass (1) can be mistaken for.
    Shader* casting = MakeShader("Test/PrePassCaster", {"PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER"});
    Add(5.0f, Data(casting), casting);
    // Changes which way the depth texture is obtained: on this kind of device the path draws one
    // itself instead of using the normals texture.
    m_Device.SetRendererKind(kGfxRendererOpenGLES20);
    Render();
    RenderTexture* depth = KeptTexture("Deferred BasePassDepth");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(m_DepthTexture, depth);
    EXPECT_TRUE(m_OwnDepth);
    EXPECT_EQ(depth->GetColorFormat(), 1);
    EXPECT_EQ(depth->GetDepthFormat(), 2);
    std::vector<int> depthPasses;
    // Event 5 follows the base pass and event 6 has not fired yet, so passes recorded here belong
    // to the extra depth drawing.
    for (const std::pair<int, int>& applied : m_Recorder.objectPasses)
        if (applied.first == 5)
            depthPasses.push_back(applied.second);
    EXPECT_EQ(depthPasses, (std::vector<int>{2})) << "the shadow-caster pass, not the base pass";
}

TEST_F(LegacyDeferredTest, WithoutItsMaterialTheFinalPassReadsTheBuiltinTexture)
{
    // Without a shader in the setting no material can be made. This works because SetUp forgot the
    // cached material and no frame has asked for it yet.
    m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Shader>();
    CreateBuiltinTextures();
    // Present so that the missing material, and not a lack of lights, is what keeps the light step
    // from drawing.
    AddLight(1);
    Add(5.0f);
    Render();
    EXPECT_EQ(KeptTexture("Fake Light Buffer"), nullptr);
    EXPECT_EQ(KeptTexture("Light Buffer"), nullptr);
    EXPECT_TRUE(ShadingDraws().empty()) << "no light drawn";
    const TexturePropertyValue* value =
        GetGlobalShaderState()->properties.FindTextureValue(PropertyNameToIndex("_LightBuffer"));
    ASSERT_NE(value, nullptr);
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
    // The final pass still gets a texture under the global name: the shared white one, with no
    // temporary made for it.
    EXPECT_EQ(value->textureID, GetBuiltinWhiteTexture()->GetTextureID()) << "white without HDR";
    // Events 6 and 7 are missing because the light step is skipped altogether, while the base and
    // final passes still run with theirs.
    EXPECT_EQ(m_Recorder.events, (std::vector<int>{4, 5, 8, 9}));
    DestroyBuiltinTextures();
}

}  // namespace legacy_deferred_tests
