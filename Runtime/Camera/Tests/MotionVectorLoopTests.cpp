// The camera's motion-vector stage on the recording device: the conditions, the target and
// camera pass it chooses, which objects it draws with which pass and values, and what is
// current afterwards.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/ShadedCameraFixture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"

namespace motion_vector_loop_tests
{

namespace
{
    // The values are copied when the pass is applied, because the same context is written again
    // for the next object.
    struct Applied
    {
        Shader* shader;
        int pass;
        float hasLastPosition, forceNoMotion, depthBias, lodFade;
        float previousWorldX;  // _PreviousM's translation x
    };
    struct Recorder
    {
        std::vector<Applied> applied;
        std::vector<uint32_t> drawn;
    };
    // The apply and draw callbacks are plain functions without a user pointer, so they reach the
    // running test's recorder through this. SetUp sets it and TearDown clears it.
    Recorder* s_Recorder = nullptr;

    // -100 marks a property that was not set. It differs from the values the tests expect, among
    // them 0, so an unset property cannot pass as a zero.
    float FloatOf(const ShaderPassContext& context, const char* name)
    {
        const int index = context.properties.FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
        return index >= 0 ? context.properties.GetFloat(index) : -100.0f;
    }
    float LODFadeOf(const ShaderPassContext& context)
    {
        const int index = context.properties.FindProperty(PropertyNameToIndex("morva_LODFade"), kShaderPropVector);
        return index >= 0 ? context.properties.GetVector(index).x : -100.0f;
    }
    float PreviousWorldX(const ShaderPassContext& context)
    {
        const int index = context.properties.FindProperty(PropertyNameToIndex("_PreviousM"), kShaderPropMatrix);
        if (index < 0)
            return -100.0f;
        float m[16];
        memcpy(m, context.properties.GetValuePointer(index), sizeof(m));
        // Element 12 is the x translation, the same element that the tests write through
        // m_Data[12].
        return m[12];
    }

    // Takes the place of the real pass application: it notes the shader, the pass and the values
    // visible at that moment, and sets up nothing on the device.
    int ApplyRecordingPass(Shader& shader, int, int pass, uint32_t, const ShaderPropertySheet*,
                           ShaderPassContext& context, int)
    {
        s_Recorder->applied.push_back(Applied{&shader, pass, FloatOf(context, "_HasLastPositionData"),
                                              FloatOf(context, "_ForceNoMotion"),
                                              FloatOf(context, "_MotionVectorDepthBias"), LODFadeOf(context),
                                              PreviousWorldX(context)});
        return 0x0D;
    }

    void DrawPlain(const void*, const RenderNode*, uint32_t index, uint32_t, int) { s_Recorder->drawn.push_back(index); }
    // Both draw callbacks append to the same list, so the tests see which nodes were drawn and in
    // what order, whichever of the two the loop calls.
    void DrawThroughPass(const void*, const RenderNode*, uint32_t index, uint32_t, int, uint32_t)
    {
        s_Recorder->drawn.push_back(index);
    }

    class MotionVectorLoop : public cameratest::ShadedCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadedCameraFixture::SetUp();
            Pictrix::InitShaderTags();
            InitializeRenderBufferManager();
            // Set before the apply function is installed, since that function dereferences the
            // pointer without checking it.
            s_Recorder = &m_Recorder;
            SetShaderPassApplyFunction(&ApplyRecordingPass);
            // The motion-vector pass has to stay at index 3, after three others: ObjectPasses and
            // CameraPass tell object draws from the full-camera pass by that number.
            m_Builtin = MakeLightModeShader("Test/MotionVectors", {"ALWAYS", "ALWAYS", "ALWAYS", "MOTIONVECTORS"});
            // Its motion-vector pass is at index 1, so an object drawn with its own shader cannot
            // be confused with one drawn through the built-in pass 3. The plain shader has no such
            // pass and falls back to the built-in one.
            m_Own = MakeLightModeShader("Test/OwnMotion", {"FORWARDBASE", "MOTIONVECTORS"});
            m_Plain = MakeLightModeShader("Test/Plain", {"FORWARDBASE"});
            BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderMotionVectors);
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(m_Builtin);
            m_PlainData = MakeMaterialData(m_Plain);
            m_OwnData = MakeMaterialData(m_Own);
            m_Camera = MakeCamera();
            // Bit 1 is the depth bit that the loop requires. A later test leaves only 4 set and
            // expects the stage not to run.
            m_Camera->SetDepthTextureMode(1u | 4u);
            GetRenderManager().SetCurrentCamera(m_Camera);
            m_Scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            // The loop has to be prepared before its context is fetched and filled with objects.
            PrepareRenderLoop(*m_Camera, *m_Scene, *m_Camera->GetRenderLoop());
            m_Context = m_Camera->GetRenderLoop()->context;
            // Each node keeps a pointer to its element of m_Slots. If the vector grew beyond this
            // reserve, its elements would move and those pointers would dangle, so a test may add
            // at most 32 nodes.
            m_Slots.reserve(32);
        }
        void TearDown() override
        {
            // The order matters: the loop gives its temporaries back first, then the queue drops
            // the material references, and only then are the taken buffers counted and the buffer
            // manager shut down.
            CleanupAfterRenderLoop(*m_Camera->GetRenderLoop());
            m_Scene->renderNodeQueue.Clear();
            m_Scene->Release();
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "the texture given back";
            CleanupRenderBufferManager();
            for (RenderTexture* texture : m_Textures)
                DeleteObjectInternal(texture);
            if (Material* material = GetMotionVectorMaterial())
                DeleteObjectInternal(material);  // made for this test's shader
            s_Recorder = nullptr;
            ShadedCameraFixture::TearDown();
        }

        // An opaque object on a node of the flags, its previous matrix its world matrix.
        RenderNode& Add(uint32_t rendererFlags, SharedMaterialData* material, Shader* shader)
        {
            RenderNode& node = m_Scene->renderNodeQueue.AppendNode();
            node.worldMatrix.SetIdentity();
            node.previousWorldMatrix.SetIdentity();
            node.rendererFlags = rendererFlags;
            node.draw = &DrawPlain;
            node.drawPass = &DrawThroughPass;
            material->Retain();  // the queue releases the slot's reference
            m_Slots.push_back(RenderNodeMaterial{material, -1});
            // Points into m_Slots, whose reserved storage keeps the address stable while further
            // nodes are added.
            node.materials = &m_Slots.back();
            node.materialCount = 1;
            RenderObjectData object;
            memset(&object, 0, sizeof(object));
            // The node was appended just above, so it is the last one and its index is the count
            // minus one.
            object.nodeIndex = (uint32_t)(m_Scene->renderNodeQueue.GetNodeCount() - 1);
            object.shader = shader;
            object.subShaderIndex = -1;
            object.sortDistance = -(float)object.nodeIndex;  // the nodes in order
            m_Context->opaqueObjects.push_back(object);
            return node;
        }
        RenderNode& Add(uint32_t flags) { return Add(flags, m_PlainData, m_Plain); }
        // Moves the mode into its bit field of the renderer flags, ready to be or-ed with other
        // flags.
        static uint32_t Mode(uint32_t mode) { return mode << kRendererMotionVectorsShift; }

        RenderTexture* MakeTarget(int samples)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->SetWidth(64);
            texture->SetHeight(32);
            texture->SetAntiAliasing(samples);
            texture->SetDepthFormat(2);
            // Called after the size, samples and depth format are set, so that it works with the
            // final values. The texture is kept in m_Textures and deleted in TearDown.
            texture->AwakeAfterLoad(0);
            m_Textures.push_back(texture);
            return texture;
        }

        // The object passes applied (pass 3 of the built-in shader or an object's own).
        std::vector<Applied> ObjectPasses() const
        {
            // Drops passes 0 to 2 of the built-in shader, which belong to the camera and not to an
            // object.
            std::vector<Applied> out;
            for (const Applied& applied : m_Recorder.applied)
                if (applied.shader != m_Builtin || applied.pass == 3)
                    out.push_back(applied);
            return out;
        }
        // Gives the first built-in pass other than 3, or -1 if no camera pass was applied.
        int CameraPass() const
        {
            for (const Applied& applied : m_Recorder.applied)
                if (applied.shader == m_Builtin && applied.pass != 3)
                    return applied.pass;
            return -1;
        }
        // Returns a texture only if the global property is bound to a nonzero id, and then takes
        // the newest temporary of the loop. Inside a camera stack the list is empty and this gives
        // null, so the stack test looks the texture up in another way.
        RenderTexture* MotionTexture() const
        {
            const TexturePropertyValue* value = GetGlobalShaderState()->properties.FindTextureValue(
                PropertyNameToIndex("_CameraMotionVectorsTexture"));
            if (value == nullptr || value->textureID == 0)
                return nullptr;
            return m_Context->temporaries.empty() ? nullptr : m_Context->temporaries.back();
        }

        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        Recorder m_Recorder;
        Shader* m_Builtin = nullptr;
        Shader* m_Own = nullptr;
        Shader* m_Plain = nullptr;
        SharedMaterialData* m_PlainData = nullptr;
        SharedMaterialData* m_OwnData = nullptr;
        std::vector<RenderNodeMaterial> m_Slots;
        std::vector<RenderTexture*> m_Textures;
        Camera* m_Camera = nullptr;
        SharedRendererScene* m_Scene = nullptr;
        RenderLoopContext* m_Context = nullptr;
    };
}

TEST_F(MotionVectorLoop, WhatIsDrawnAndWithWhichValues)
{
    // Of the seven nodes, 0, 1 and 6 must be left out: 0 has moved but its mode covers camera
    // motion only, 1 has not moved, and 6 differs by 5e-6, under the 1e-5 threshold.
    Add(Mode(0)).worldMatrix.m_Data[12] = 1.0f;                   // 0: camera motion only, moved
    Add(Mode(1));                                                 // 1: static, per-object motion
    Add(Mode(2)).lodFade = -0.3f;                                 // 2: static, forced no motion, fading
    Add(Mode(1), m_OwnData, m_Own).lodFade = 0.25f;               // 3: its own motion pass, static
    Add(Mode(1) | kRendererHasLastPositionData);                  // 4: last-frame positions
    // The reference is used up before the next Add, which appends to the same node queue.
    RenderNode& moved = Add(Mode(1));                             // 5: moved
    moved.worldMatrix.m_Data[13] = 2e-5f;
    moved.previousWorldMatrix.m_Data[12] = 3.0f;
    Add(Mode(1)).worldMatrix.m_Data[13] = 5e-6f;                  // 6: within 1e-5
    Material* material = GetMotionVectorMaterial();
    ASSERT_NE(material, nullptr);
    // Takes a reference of the test's own, so the data stays alive and its count can be read even
    // if the material switches to other data. The baseline below includes it.
    SharedMaterialData* data = material->AcquireSharedData();
    const int references = data->GetReferenceCount();
    ASSERT_TRUE(RenderMotionVectors(*m_Context));
    // The camera-motion matrices may give the material shared data of its own (copy on write).
    SharedMaterialData* after = material->AcquireSharedData();
    // If the material kept its data, the second acquire adds one. If it switched, its own
    // reference to the old data is gone, hence one less. A reference the loop had not released
    // would make either count one too high.
    EXPECT_EQ(data->GetReferenceCount(), after == data ? references + 1 : references - 1)
        << "the loop's reference given back with it";
    after->Release();
    data->Release();
    EXPECT_EQ(m_Recorder.drawn, (std::vector<uint32_t>{2, 3, 4, 5}));
    const std::vector<Applied> passes = ObjectPasses();
    // The passes come in the order of the drawn nodes, so entries 0 to 3 belong to nodes 2, 3, 4
    // and 5.
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[0].shader, m_Builtin);
    EXPECT_EQ(passes[0].forceNoMotion, 1.0f) << "mode 2";
    EXPECT_EQ(passes[1].shader, m_Own) << "its own shader's motion-vector pass";
    EXPECT_EQ(passes[1].pass, 1);
    EXPECT_EQ(passes[1].forceNoMotion, 0.0f);
    EXPECT_EQ(passes[2].hasLastPosition, 1.0f) << "bit 9";
    EXPECT_EQ(passes[3].hasLastPosition, 0.0f);
    EXPECT_EQ(passes[3].previousWorldX, 3.0f) << "_PreviousM is the node's previous world matrix";
    // The fades of -0.3 and 0.25 both give 1, and nodes without a fade give 0: only whether there
    // is a fade reaches x, not its size or direction.
    const float fades[4] = {1.0f, 1.0f, 0.0f, 0.0f};  // morva_LODFade.x: |sign of the fade|
    for (size_t i = 0; i < passes.size(); ++i)
    {
        EXPECT_FLOAT_EQ(passes[i].depthBias, -0.001f) << i;
        EXPECT_EQ(passes[i].lodFade, fades[i]) << i;
    }
}

TEST_F(MotionVectorLoop, NoTextureWithoutTheDepthBitOrAMotionVectorPass)
{
    // A node in mode 2 is drawn even when static, so the false results below cannot be due to
    // having nothing to draw.
    Add(Mode(2));
    m_Camera->SetDepthTextureMode(4u);
    EXPECT_FALSE(RenderMotionVectors(*m_Context));
    EXPECT_EQ(MotionTexture(), nullptr);
    EXPECT_TRUE(m_Context->temporaries.empty());

    // 5 is 1 | 4, so the depth bit is back and the shader is now the only obstacle.
    m_Camera->SetDepthTextureMode(5u);
    BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderMotionVectors);
    // Has the three camera passes but no motion-vector pass for objects, the opposite of the
    // two-pass shader at the end.
    setting.m_Shader = PPtr<Shader>(MakeLightModeShader("Test/NoObjectPass", {"ALWAYS", "ALWAYS", "ALWAYS"}));
    Material* material = GetMotionVectorMaterial();
    ASSERT_NE(material, nullptr);
    SharedMaterialData* data = material->AcquireSharedData();
    const int references = data->GetReferenceCount();
    EXPECT_FALSE(RenderMotionVectors(*m_Context)) << "no pass of type 12";
    // This path leaves early, after the shared data has been taken, so an unchanged count shows
    // that the early return releases it too.
    EXPECT_EQ(data->GetReferenceCount(), references) << "the shared data taken is given back";
    data->Release();
    EXPECT_TRUE(m_Recorder.drawn.empty());
    setting.m_Shader = PPtr<Shader>(MakeLightModeShader("Test/TwoPasses", {"ALWAYS", "MOTIONVECTORS"}));
    EXPECT_FALSE(RenderMotionVectors(*m_Context)) << "fewer than three passes";
}

TEST_F(MotionVectorLoop, TheTargetDecidesDepthSizeAndCameraPass)
{
    struct Case
    {
        const char* name;
        int samples;  // 0: no target (the back buffer)
        int depthFormat, width, height, cameraPass;
    };
    // The 4x target is itself 64 x 32, yet the texture is expected at the 1280 x 720 of the
    // back-buffer case, with a depth buffer and camera pass 2. Only the single-sampled target
    // gives its own size, no depth buffer and pass 1.
    const Case cases[] = {
        {"the back buffer", 0, 2, 1280, 720, 2},
        {"4x anti-aliasing", 4, 2, 1280, 720, 2},
        {"single-sampled", 1, 0, 64, 32, 1},
    };
    Add(Mode(2));
    for (const Case& c : cases)
    {
        // Assigns over the member in place, so s_Recorder stays valid, and CameraPass does not
        // find a pass recorded for the previous row.
        m_Recorder = Recorder();
        RenderTexture* target = c.samples > 0 ? MakeTarget(c.samples) : nullptr;
        m_Camera->SetCurrentTargetTexture(target);
        ASSERT_TRUE(RenderMotionVectors(*m_Context)) << c.name;
        RenderTexture* texture = MotionTexture();
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->GetColorFormat(), 13) << c.name;
        EXPECT_EQ(texture->GetDepthFormat(), c.depthFormat) << c.name;
        EXPECT_EQ(texture->GetWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetHeight(), c.height) << c.name;
        EXPECT_EQ(CameraPass(), c.cameraPass) << c.name;
        // The stage renders into its own texture, so it has to set the previous target again. For
        // the back buffer that is null.
        EXPECT_EQ(RenderTexture::GetActive(), target) << c.name << ": the camera's target current again";
    }
    // The camera and the active target let go of the last texture before TearDown deletes it.
    m_Camera->SetCurrentTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
}

TEST_F(MotionVectorLoop, InACameraStackTheTextureIsTheBuiltinOfType15)
{
    Add(Mode(2));
    {
        // The inner block ends the stack before TearDown runs, whose check for zero taken buffers
        // then also covers the texture that the stack held.
        CameraStackScope scope(*m_Camera);
        ASSERT_TRUE(RenderMotionVectors(*m_Context));
        RenderTexture* builtin = scope.GetState().PeekBuiltinTexture(15);
        ASSERT_NE(builtin, nullptr);
        const TexturePropertyValue* value = GetGlobalShaderState()->properties.FindTextureValue(
            PropertyNameToIndex("_CameraMotionVectorsTexture"));
        ASSERT_NE(value, nullptr);
        // The shader-visible texture has to be the very one that the stack holds, so the ids are
        // compared and not just tested for being set.
        EXPECT_EQ(value->textureID, builtin->GetTextureID());
        EXPECT_TRUE(m_Context->temporaries.empty()) << "the stack gives it back";
    }
}

}  // namespace motion_vector_loop_tests
