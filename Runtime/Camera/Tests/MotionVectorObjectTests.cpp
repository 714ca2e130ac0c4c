// The motion-vector object pass over hand-made render nodes: which callback draws each node,
// the motion properties each pass is applied with, the job split and the support test.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/ShadedCameraFixture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace motion_vector_object_tests
{

TEST(MotionVectorJobs, OneJobBelow128ObjectsElseTheWorkerCount)
{
    // objects and workers are the inputs, jobs the expected return value and perJob the expected
    // value of the out parameter.
    struct Case
    {
        int objects, workers, jobs, perJob;
    };
    // 1000 objects on 4 workers give 1000 / 4 + 1 = 251, and four jobs of 251 reach 1004, so the
    // rounding leaves no object over. 300 on 8 workers would give 38, which is raised to 128, and
    // 300 objects then fill three jobs: 128, 128 and 44. Zero workers count as one.
    const Case cases[] = {
        {127, 8, 1, 128},  // fewer than 128: one job
        {100, 1, 1, 128},
        {1000, 4, 4, 251},  // 1000 / 4 + 1
        {1000, 1, 1, 1001},  // one worker: one job
        {1000, 0, 1, 1001},
        {300, 8, 3, 128},
    };
    for (const Case& c : cases)
    {
        // Zero matches no expected perJob, so a call that left the out parameter untouched would
        // fail in each row.
        int perJob = 0;
        EXPECT_EQ(CountMotionVectorJobs(c.objects, c.workers, perJob), c.jobs) << c.objects << " on " << c.workers;
        EXPECT_EQ(perJob, c.perJob) << c.objects << " on " << c.workers;
    }
}

namespace
{
    // One record per callback call. The three floats are copied from s_Pending at the moment of
    // the draw, so they show which pass values were in force for that node.
    struct Drawn
    {
        uint32_t node;
        bool throughPass;
        float hasLastPosition, forceNoMotion, depthBias;
    };
    // The draw callbacks are plain functions and cannot reach the fixture, so they go through this
    // pointer. SetUp aims it at m_Drawn and TearDown clears it; the callbacks do not test it for
    // null.
    std::vector<Drawn>* s_Drawn = nullptr;
    // Carries the values from ApplyRecordingPass to the draw that follows. It is not cleared
    // between draws, so a node drawn without a new pass application would record its predecessor's
    // values.
    float s_Pending[3] = {};

    float FloatOf(const ShaderPassContext& context, const char* name)
    {
        // A property missing from the context reads as -100, which no test expects. That keeps
        // "not set" apart from a property set to 0.
        const int index = context.properties.FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
        return index >= 0 ? context.properties.GetFloat(index) : -100.0f;
    }

    // The pass the job applies reads the context's values: they are what the draw gets.
    int ApplyRecordingPass(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context, int)
    {
        // The slot order is shared with DrawPlain and DrawThroughPass, which fill Drawn by
        // position: last position, no motion, depth bias.
        s_Pending[0] = FloatOf(context, "_HasLastPositionData");
        s_Pending[1] = FloatOf(context, "_ForceNoMotion");
        s_Pending[2] = FloatOf(context, "_MotionVectorDepthBias");
        return 0x0D;
    }

    void DrawPlain(const void*, const RenderNode*, uint32_t index, uint32_t, int)
    {
        s_Drawn->push_back(Drawn{index, false, s_Pending[0], s_Pending[1], s_Pending[2]});
    }
    // Differs from DrawPlain in the throughPass mark alone, which is how a test tells which of a
    // node's two callbacks was chosen.
    void DrawThroughPass(const void*, const RenderNode*, uint32_t index, uint32_t, int, uint32_t)
    {
        s_Drawn->push_back(Drawn{index, true, s_Pending[0], s_Pending[1], s_Pending[2]});
    }

    class MotionVectorObjects : public cameratest::ShadedCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadedCameraFixture::SetUp();
            SetShaderPassApplyFunction(&ApplyRecordingPass);
            s_Drawn = &m_Drawn;
            m_Shader = MakeShader("Test/MotionVectors", 1);
            m_Material = Own(Material::CreateMaterial(m_Shader, 0));
            // This reference is given back in TearDown, after the loop is released, because the
            // entries added to loop->objects are handed this same pointer.
            m_Data = m_Material->AcquireSharedData();
            scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
            context->scene = scene;
            context->renderNodes = &scene->renderNodeQueue;
            loop = MORVA_NEW(MotionVectorRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
            // The loop is given the pointer as well, and TearDown still calls the context after
            // releasing the loop, so the context must outlive it.
            context->Retain();
            loop->context = context;
        }
        void TearDown() override
        {
            // The loop goes first because it points to the context. The node queue is then emptied
            // through scene, before the context that also refers to that scene is released.
            loop->Release();
            scene->renderNodeQueue.Clear();
            context->Release();
            m_Data->Release();
            s_Drawn = nullptr;
            ShadedCameraFixture::TearDown();
        }

        // Appends a linked triple: a render node, a render object naming it by index, and a
        // motion-vector entry naming the object by index. The third call, for example, produces
        // nodeIndex 2 and renderObjectIndex 2.
        void Add(uint32_t rendererFlags)
        {
            RenderNode& node = scene->renderNodeQueue.AppendNode();
            node.worldMatrix.SetIdentity();
            node.rendererFlags = rendererFlags;
            // Both callbacks are set on every node, so the choice between them has to come from
            // rendererFlags and not from which one is present.
            node.draw = &DrawPlain;
            node.drawPass = &DrawThroughPass;
            RenderObjectData object;
            memset(&object, 0, sizeof(object));
            object.nodeIndex = (uint32_t)(scene->renderNodeQueue.GetNodeCount() - 1);
            object.subShaderIndex = -1;
            m_RenderObjects.push_back(object);
            MotionVectorObject entry;
            memset(&entry, 0, sizeof(entry));
            entry.material = m_Data;
            entry.shader = m_Shader;
            entry.passIndex = 0;
            entry.renderObjectIndex = (int32_t)m_RenderObjects.size() - 1;
            loop->objects.push_back(entry);
        }

        void Render()
        {
            // Add writes entries straight into loop->objects but keeps the render objects in the
            // fixture, so they are copied over here before the entries' indices are used.
            loop->renderObjects.clear();
            for (const RenderObjectData& object : m_RenderObjects)
                loop->renderObjects.push_back(object);
            // A default fence stands for no earlier work to wait for. The tests read m_Drawn right
            // after this call, so the draws must be finished when it returns.
            JobFence none;
            RenderMotionVectorObjects(*loop, none);
        }

        std::vector<Drawn> m_Drawn;
        std::vector<RenderObjectData> m_RenderObjects;
        Shader* m_Shader = nullptr;
        Material* m_Material = nullptr;
        SharedMaterialData* m_Data = nullptr;
        SharedRendererScene* scene = nullptr;
        RenderLoopContext* context = nullptr;
        MotionVectorRenderLoop* loop = nullptr;
    };
}

TEST_F(MotionVectorObjects, EachNodeAloneThroughTheCallbackItsLastFrameDataAsks)
{
    Add(0);                                                        // no last-frame data
    Add(kRendererHasLastPositionData);                             // moved: its pass callback
    Add(kRendererHasLastPositionData | (2u << kRendererMotionVectorsShift));  // mode 2
    Render();
    // Fatal on a mismatch, because the checks below index the first three records.
    ASSERT_EQ(m_Drawn.size(), 3u) << "one draw each, in order";
    EXPECT_FALSE(m_Drawn[0].throughPass);
    // An exact 0 also proves that the property was set, since a missing one would read -100.
    EXPECT_EQ(m_Drawn[0].hasLastPosition, 0.0f);
    EXPECT_EQ(m_Drawn[0].forceNoMotion, 0.0f);
    EXPECT_EQ(m_Drawn[0].depthBias, -0.001f);
    EXPECT_TRUE(m_Drawn[1].throughPass);
    EXPECT_EQ(m_Drawn[1].hasLastPosition, 1.0f);
    EXPECT_EQ(m_Drawn[1].forceNoMotion, 0.0f);
    EXPECT_EQ(m_Drawn[2].forceNoMotion, 1.0f) << "motion-vector mode 2";
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_Drawn[i].node, i);
}

TEST_F(MotionVectorObjects, SupportNeedsTheShaderAndTheMotionVectorFormat)
{
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    // A reference into the settings object, so the edits below are seen by the next
    // MotionVectorsSupported call. Each condition is withdrawn alone and put back before the next,
    // which leaves every false result a single cause.
    BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderMotionVectors);
    setting.m_Mode = 1;
    setting.m_Shader = PPtr<Shader>(m_Shader);
    GetGraphicsCaps().supportsRenderTextureFormat[13] = true;
    EXPECT_TRUE(MotionVectorsSupported());
    GetGraphicsCaps().supportsRenderTextureFormat[13] = false;
    EXPECT_FALSE(MotionVectorsSupported()) << "format 13 cannot be a render target";
    GetGraphicsCaps().supportsRenderTextureFormat[13] = true;
    setting.m_Mode = 0;
    EXPECT_FALSE(MotionVectorsSupported()) << "mode 0";
    setting.m_Mode = 1;
    setting.m_Shader = PPtr<Shader>();
    EXPECT_FALSE(MotionVectorsSupported()) << "no shader";
}

TEST_F(MotionVectorObjects, TheNonJitteredViewProjectionIsTheDevicesProjectionTimesTheView)
{
    Camera* camera = MakeCamera();
    // Away from the origin, so a product that left out the view matrix would give non-zero x and y
    // below.
    camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    const Matrix4x4f vp = GetNonJitteredViewProjection(*camera);
    // The camera's own position lands on the view axis: x and y clip coordinates 0.
    const Vector3f p(1, 2, 3 + 10.0f);
    // The matrix is stored by columns: elements 0, 4, 8 and 12 form the row for x, and 3, 7, 11
    // and 15 the row for w.
    const float x = vp[0] * p.x + vp[4] * p.y + vp[8] * p.z + vp[12];
    const float y = vp[1] * p.x + vp[5] * p.y + vp[9] * p.z + vp[13];
    const float w = vp[3] * p.x + vp[7] * p.y + vp[11] * p.z + vp[15];
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    // Under a perspective projection w is the depth in view space, here 13 - 3 = 10.
    EXPECT_NEAR(w, 10.0f, 1e-3f) << "ten along the view";
}

}  // namespace motion_vector_object_tests
