// Canvas drawing on the recording device: the overlay pass per display (its set-up once,
// the draws in batch order with nested canvases at their placeholders, passes the material
// refuses skipped), the emission of camera-mode and world canvases to cameras with their
// sorting words and hierarchy bounds, and the default UI materials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasModule.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_drawing_tests
{

namespace
{
    // Lets RecordPass, a plain function with no user argument, write into the same log as the
    // device's own calls, so the order of passes and draws can be compared. It is set in SetUp and
    // cleared in TearDown.
    RecordingGfxDevice* s_Device = nullptr;
    // The pass index that RecordPass turns down. -1 matches no real pass, so by default every pass
    // is accepted.
    int s_RefusedPass = -1;

    // Pass application as a log line: the pass and the depth test the UI shaders would read.
    int RecordPass(Shader& shader, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext& context, int)
    {
        // The value is read from the properties at the moment the pass is applied, so the log
        // shows what the drawing code had set by then. -1 is logged when the property was never
        // set.
        const int index = context.properties.FindProperty(PropertyNameToIndex("morva_GUIZTestMode"), kShaderPropFloat);
        const float zTest = index >= 0 ? context.properties.GetFloat(index) : -1.0f;
        s_Device->Note(std::string("ApplyPass(") + shader.GetName() + ", " + std::to_string(pass) + ", ztest " +
                       std::to_string((int)zTest) + ")");
        // A negative result tells the caller that the pass was not applied, and the draws that
        // belong to it must then be left out. The line is logged before this, so refused passes
        // still show up as ApplyPass.
        return pass == s_RefusedPass ? -1 : 0;
    }

    // A copy of the emission fields the tests look at, kept so they can be checked after the
    // emitter callback has returned. The canvas and camera stay plain pointers and are compared by
    // identity.
    struct Emitted
    {
        UI::Canvas* canvas;
        Camera* camera;
        uint16_t depth;
        uint64_t sortingWord;
        int subBatches;
        int material;
        Vector3f center, extent;
        Matrix4x4f localToWorld;
    };
    // Emissions in the order they arrive. SetUp empties it, and a test that emits more than once
    // clears it in between so that indices start at 0 again.
    std::vector<Emitted> s_Emitted;
    void RecordEmission(const UI::CanvasBatchEmission& e)
    {
        s_Emitted.push_back(Emitted{e.canvas, e.camera, e.depth, e.sortingWord, e.subBatchCount, e.materialInstanceID,
                                    e.boundsCenter, e.boundsExtent, e.localToWorld});
    }

    // Routes pass application and batch emission into recorders and puts a private shader mapper
    // in the manager slot. Everything a test creates outside the canvas hierarchy is remembered by
    // instance ID and deleted in TearDown.
    class CanvasDrawingTest : public uitest::CanvasFixture
    {
    protected:
        void SetUp() override
        {
            CanvasFixture::SetUp();
            s_Device = &m_Device;
            s_RefusedPass = -1;
            s_Emitted.clear();
            CreateGlobalShaderState();
            SetShaderPassApplyFunction(&RecordPass);
            UI::SetCanvasBatchEmitter(&RecordEmission);
            // The mapper in the slot before the test is kept so TearDown can put it back. The slot
            // is global and outlives the fixture.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MakeObject<ScriptMapper>();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            // The default UI materials are made once and then kept, so a pointer kept from before
            // would hide the shaders listed just below. TearDown forgets them again for the same
            // reason.
            UI::ForgetDefaultCanvasMaterials();
            m_ErrorShader = MakeShader("Hidden/InternalErrorShader", 1);
            m_UIShader = MakeShader("UI/Default", 1);
            m_Materials[0] = Material::CreateMaterial(m_UIShader, 0);
            m_Materials[1] = Material::CreateMaterial(m_UIShader, 0);
            m_Materials[0]->SetName("M0");
            m_Materials[1]->SetName("M1");
            // CreateMaterial does not go through MakeObject, so these IDs have to be listed by
            // hand or TearDown would not delete the materials.
            for (Material* m : m_Materials)
                m_Objects.push_back(m->GetInstanceID());
        }
        void TearDown() override
        {
            UI::SetCanvasBatchEmitter(nullptr);
            SetShaderPassApplyFunction(nullptr);
            // The canvases go first, while the materials and shaders they draw with still exist.
            CanvasFixture::TearDown();
            // Reverse order of creation: materials go before their shaders, and the mapper, listed
            // first, goes last. The lookup by ID skips objects a test has already deleted, as the
            // refused-pass test does with its material.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            UI::ForgetDefaultCanvasMaterials();
            s_Device = nullptr;
        }

        // The object gets its instance ID before it is listed, since the list holds IDs and not
        // pointers. No awake call is made here, so a type that needs one must get it from the
        // caller, as MakeOffscreenCamera does for its texture.
        template<class T>
        T* MakeObject()
        {
            T* object = MORVA_NEW(T, kMemShader)(kMemShader, kCreateObjectDefault);
            object->AssignNewInstanceID();
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }
        // A shader of passCount passes listed by name.
        Shader* MakeShader(const char* name, int passCount)
        {
            Shader* shader = ParsedShaderTest::MakeShaderWithPasses(*m_Mapper, name, passCount);
            m_Objects.push_back(shader->GetInstanceID());
            return shader;
        }
        // The target texture is what makes the camera count as off-screen when canvases are
        // emitted to the camera lists. The texture is listed for deletion in TearDown like the
        // other objects.
        Camera* MakeOffscreenCamera(const char* name)
        {
            Camera* camera = MakeCamera(name);
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->AwakeAfterLoad(0);
            m_Objects.push_back(texture->GetInstanceID());
            camera->SetTargetTexture(texture);
            return camera;
        }

        // The frame's canvas steps before drawing: the late rect pass, then will-render.
        static void Update()
        {
            UI::UpdateCanvasRectTransforms();
            UI::WillRenderCanvases();
        }

        // The log lines of the named operations, in order.
        std::vector<std::string> Lines(std::initializer_list<const char*> names)
        {
            std::vector<std::string> out;
            // rfind with position 0 is a starts-with test, and the added "(" makes the whole name
            // match: "Clear" takes "Clear(4, ..." but not a longer operation name that begins with
            // Clear. Each line is tested against every name, so the result keeps the order of the
            // log and not that of the names.
            for (const std::string& line : m_Device.GetLog())
                for (const char* name : names)
                    if (line.rfind(std::string(name) + "(", 0) == 0)
                        out.push_back(line);
            return out;
        }
        // The vertex buffer each DrawBuffers line draws from, as the log names it.
        std::vector<std::string> DrawnBuffers()
        {
            std::vector<std::string> out;
            for (const std::string& line : Lines({"DrawBuffers"}))
            {
                // The inner find gives the first "buffer#" and the search goes on one character
                // later, so this lands on the second one, the vertex buffer. The name ends at the
                // next comma, bracket or space. A line with fewer than two buffers makes substr
                // throw, which fails the test.
                const size_t at = line.find("buffer#", line.find("buffer#") + 1);
                out.push_back(line.substr(at, line.find_first_of(",) ]", at) - at));
            }
            return out;
        }

        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        Shader* m_ErrorShader = nullptr;
        Shader* m_UIShader = nullptr;
        Material* m_Materials[2] = {};
        // Instance IDs in order of creation. TearDown depends on that order, so a new object must
        // be added after the ones it uses.
        std::vector<InstanceID> m_Objects;
    };

    // [SECTION] Overlay drawing
    TEST_F(CanvasDrawingTest, TheDisplayIsSetUpOnceBeforeItsFirstOverlayCanvas)
    {
        SetScreenSize(640, 480);
        UI::Canvas* first = MakeCanvas("First", UI::kRenderModeScreenOverlay);
        UI::Canvas* second = MakeCanvas("Second", UI::kRenderModeScreenOverlay);
        // The higher order puts this canvas after the first one, so its pass and draw are the last
        // two lines of the filtered log.
        second->SetSortingOrder(1);
        UI::Canvas* elsewhere = MakeCanvas("Display1", UI::kRenderModeScreenOverlay);
        elsewhere->SetTargetDisplay(1);
        AddElement("A", ObjectOf(*first), Rectf(0, 0, 10, 10), m_Materials[0]);
        AddElement("B", ObjectOf(*second), Rectf(0, 0, 10, 10), m_Materials[0]);
        AddElement("C", ObjectOf(*elsewhere), Rectf(0, 0, 10, 10), m_Materials[0]);
        Update();
        // Drops whatever building the canvases logged, so the counts below belong to drawing
        // alone.
        m_Device.ClearLog();

        UI::DrawOverlayCanvases(0);
        const std::vector<std::string> log = Lines({"Clear", "SetViewport", "ApplyPass", "DrawBuffers"});
        // Six lines: one Clear and one SetViewport for the display, then an ApplyPass and a
        // DrawBuffers for each of the two canvases. Entries 3 and 5 are the draws.
        ASSERT_EQ(log.size(), 6u);
        EXPECT_EQ(log[0], "Clear(4, (0,0,0,0), 1, 0)") << "stencil only";
        EXPECT_EQ(log[1], "SetViewport((0,0,640,480))");
        EXPECT_EQ(log[2], "ApplyPass(UI/Default, 0, ztest 8)");
        EXPECT_EQ(log[4], "ApplyPass(UI/Default, 0, ztest 8)") << "the second canvas: no second clear";
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 2) << "the display-1 canvas is not drawn on display 0";
        // x and y hold the size in pixels, z and w hold one plus its reciprocal: for 640 pixels z
        // is 1 + 1/640 = 1.0015625.
        const BuiltinVector& screen = m_Device.GetBuiltinParamValues().vectors[kShaderVecScreenParams];
        EXPECT_FLOAT_EQ(screen.x, 640);
        EXPECT_FLOAT_EQ(screen.y, 480);
        EXPECT_FLOAT_EQ(screen.z, 1 + 1.0f / 640);
        EXPECT_FLOAT_EQ(screen.w, 1 + 1.0f / 480);

        m_Device.ClearLog();
        // A display without canvases must not even be cleared, so the set-up has to wait until a
        // canvas for that display is found.
        UI::DrawOverlayCanvases(2);
        EXPECT_EQ(m_Device.CountCalls("Clear"), 0) << "no canvas targets display 2";
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);
    }

    TEST_F(CanvasDrawingTest, CameraAndWorldCanvasesAreNotOverlays)
    {
        Camera* camera = MakeCamera();
        UI::Canvas* inCamera = MakeCanvas("InCamera", UI::kRenderModeScreenCamera);
        inCamera->SetCamera(camera);
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        AddElement("A", ObjectOf(*inCamera), Rectf(0, 0, 10, 10), m_Materials[0]);
        AddElement("B", ObjectOf(*world), Rectf(0, 0, 10, 10), m_Materials[0]);
        Update();
        m_Device.ClearLog();
        UI::DrawOverlayCanvases(0);
        // No Clear means that neither canvas got as far as the display set-up, not merely that
        // their draws were skipped.
        EXPECT_EQ(m_Device.CountCalls("Clear"), 0);
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);

        // Without its camera a camera-mode canvas is an overlay.
        inCamera->SetCamera(nullptr);
        // Losing the camera changes how this root is drawn, so the roots are sorted again before
        // the next update. The world canvas stays out, which leaves exactly one draw.
        UI::GetCanvasManager().SortRoots();
        Update();
        UI::DrawOverlayCanvases(0);
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 1);
    }

    TEST_F(CanvasDrawingTest, EachBatchDrawsItsSubBatchesOverTheDisplayProjection)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        // Two textures of one material: one batch of two sub-batches.
        Texture* textures[2] = {MakeObject<RenderTexture>(), MakeObject<RenderTexture>()};
        // The two quads span x 0 to 10 and 20 to 30, so they do not overlap. Sharing a material
        // they land in one batch, and the differing textures split it into two sub-batches.
        AddElement("A", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Materials[0], textures[0]);
        AddElement("B", ObjectOf(*canvas), Rectf(20, 0, 10, 10), m_Materials[0], textures[1]);
        Update();
        // Brings the batch build to its end before the test reads the batch data directly.
        UI::SyncBatchWork(*canvas);
        ASSERT_EQ(canvas->GetBatchData().batches.size(), 1u);
        ASSERT_EQ(canvas->GetBatchData().batches[0].subBatchCount, 2);
        m_Device.ClearLog();

        UI::DrawOverlayCanvases(0);
        const std::vector<std::string> log =
            Lines({"SetProjectionMatrix", "SetViewMatrix", "SetWorldMatrix", "ApplyPass", "SetShaderPropertiesCopied", "DrawBuffers"});
        // Three matrices and one pass, then a property sheet and a draw for each of the two
        // sub-batches. The pass is applied once per batch, and only the sheet changes between the
        // draws.
        ASSERT_EQ(log.size(), 8u);
        EXPECT_EQ(log[0].rfind("SetProjectionMatrix", 0), 0u);
        EXPECT_EQ(log[1].rfind("SetViewMatrix", 0), 0u);
        EXPECT_EQ(log[2].rfind("SetWorldMatrix", 0), 0u);
        EXPECT_EQ(log[3], "ApplyPass(UI/Default, 0, ztest 8)");
        EXPECT_EQ(log[4].rfind("SetShaderPropertiesCopied", 0), 0u);
        EXPECT_EQ(log[5].rfind("DrawBuffers", 0), 0u);
        EXPECT_EQ(log[6].rfind("SetShaderPropertiesCopied", 0), 0u);
        EXPECT_EQ(log[7].rfind("DrawBuffers", 0), 0u);

        // The projection: the display's orthographic volume times the root's placement.
        Matrix4x4f expected;
        // No screen size is set in this test, so the volume is that of the fixture's 1280 by 720
        // display. The root's matrix is multiplied on the right, so a canvas point goes through
        // the root's placement first and the projection second.
        expected.SetOrtho(0, 1280, 0, 720, -1000, 1000);
        expected *= ObjectOf(*canvas).QueryComponent<Transform>()->GetLocalToWorldMatrix();
        const Matrix4x4f actual = UI::OverlayProjection(*canvas);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
        // The root sits at (640, 360), and 2 * 640 / 1280 - 1 = 0, likewise 2 * 360 / 720 - 1 = 0.
        EXPECT_FLOAT_EQ(actual.Get(0, 3), 0.0f) << "the canvas origin is the screen centre";
        EXPECT_FLOAT_EQ(actual.Get(1, 3), 0.0f);
        // The root's placement is already part of the projection, so view and world must stay
        // identity. A root matrix in either of them would be applied twice.
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(m_Device.GetViewMatrix()[i], Matrix4x4f::identity[i]) << i;
            EXPECT_EQ(m_Device.GetWorldMatrix()[i], Matrix4x4f::identity[i]) << i;
        }
    }

    TEST_F(CanvasDrawingTest, APassTheMaterialRefusesDrawsNothingAndAMissingMaterialNothingAtAll)
    {
        Shader* twoPasses = MakeShader("Test/TwoPasses", 2);
        Material* material = Material::CreateMaterial(twoPasses, 0);
        m_Objects.push_back(material->GetInstanceID());
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        AddElement("A", ObjectOf(*canvas), Rectf(0, 0, 10, 10), material);
        Update();
        // Pass 0 is turned down and pass 1 is not. Both are tried, giving two ApplyPass lines but
        // one draw, so a refusal skips its own pass and does not end the batch.
        s_RefusedPass = 0;
        m_Device.ClearLog();
        UI::DrawOverlayCanvases(0);
        EXPECT_EQ(Lines({"ApplyPass"}).size(), 2u);
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 1) << "only the second pass draws";

        // The batch's material is gone by the time it draws.
        DeleteObjectInternal(material);
        m_Device.ClearLog();
        UI::DrawOverlayCanvases(0);
        // The canvas still counts as an overlay of this display, so the display is set up. The
        // batch is then dropped before any pass is tried.
        EXPECT_EQ(m_Device.CountCalls("Clear"), 1);
        EXPECT_EQ(Lines({"ApplyPass"}).size(), 0u);
        EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 0);
    }

    TEST_F(CanvasDrawingTest, ANestedCanvasDrawsWhereItsPlaceholderSorted)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        AddElement("A", ObjectOf(*root), Rectf(0, 0, 10, 10), m_Materials[0]);
        // Created between A and C under the root, so its placeholder falls between them in the
        // root's order.
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        AddElement("X", ObjectOf(*nested), Rectf(0, 0, 10, 10), m_Materials[1]);
        // Another material over both: its own depth, after the placeholder.
        AddElement("C", ObjectOf(*root), Rectf(0, 0, 10, 10), m_Materials[1]);
        Update();
        UI::SyncBatchWork(*root);
        const dynamic_array<UI::UIBatch>& batches = root->GetBatchData().batches;
        // A, the nested canvas's placeholder and C. X is not among them, because it belongs to the
        // nested canvas's own batches.
        ASSERT_EQ(batches.size(), 3u);
        EXPECT_EQ(batches[1].placeholder, 1);
        m_Device.ClearLog();

        UI::DrawOverlayCanvases(0);
        const std::vector<std::string> buffers = DrawnBuffers();
        ASSERT_EQ(buffers.size(), 3u);
        EXPECT_EQ(buffers[0], buffers[2]) << "A and C from the root's buffer";
        EXPECT_NE(buffers[0], buffers[1]) << "X from the nested canvas's buffer, between them";
    }

    // [SECTION] Emission
    TEST_F(CanvasDrawingTest, ACameraCanvasReachesItsCameraAndAWorldCanvasEveryCameraOffscreenFirst)
    {
        Camera* onscreen = MakeCamera("On");
        Camera* other = MakeCamera("Other");
        Camera* offscreen = MakeOffscreenCamera("Off");
        // A disabled camera gets nothing from the list calls, so it adds no emission to the counts
        // below.
        MakeCamera("Disabled", false);
        UI::Canvas* inCamera = MakeCanvas("InCamera", UI::kRenderModeScreenCamera);
        inCamera->SetCamera(onscreen);
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        UI::Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeScreenOverlay);
        for (UI::Canvas* c : {inCamera, world, overlay})
            AddElement("E", ObjectOf(*c), Rectf(0, 0, 10, 10), m_Materials[0]);
        // The camera was assigned after the canvas was made, so the roots are sorted again before
        // the update.
        UI::GetCanvasManager().SortRoots();
        Update();

        // Starts from 8, the depth test the overlay pass uses, so that finding 4 afterwards proves
        // the emission call wrote the value itself.
        GetGlobalShaderState()->properties.SetFloat(PropertyNameToIndex("morva_GUIZTestMode"), 0, 8);
        UI::EmitCanvasesForCameraLists(UI::kOffscreenCameraList | UI::kOnscreenCameraList);
        const int index = GetGlobalShaderState()->properties.FindProperty(PropertyNameToIndex("morva_GUIZTestMode"), kShaderPropFloat);
        EXPECT_EQ(GetGlobalShaderState()->properties.GetFloat(index), 4.0f);
        // One emission for the camera canvas and three for the world canvas, to the off-screen
        // camera and the two on-screen ones. The overlay canvas has an element too but is never
        // emitted.
        ASSERT_EQ(s_Emitted.size(), 4u);
        EXPECT_EQ(s_Emitted[0].canvas, inCamera);
        EXPECT_EQ(s_Emitted[0].camera, onscreen);
        EXPECT_EQ(s_Emitted[1].camera, offscreen);
        EXPECT_EQ(s_Emitted[2].camera, onscreen);
        EXPECT_EQ(s_Emitted[3].camera, other);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(s_Emitted[i].canvas, world);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s_Emitted[i].depth, i + 1) << "one counter over the whole call";

        // The frame's two calls: every canvas to the off-screen list first.
        s_Emitted.clear();
        UI::EmitCanvasesForCameraLists(UI::kOffscreenCameraList);
        UI::EmitCanvasesForCameraLists(UI::kOnscreenCameraList);
        // The off-screen call yields only the world canvas, since the camera canvas's camera is
        // on-screen. The on-screen call yields the other three.
        ASSERT_EQ(s_Emitted.size(), 4u);
        EXPECT_EQ(s_Emitted[0].camera, offscreen);
        EXPECT_EQ(s_Emitted[1].canvas, inCamera);
        EXPECT_EQ(s_Emitted[1].depth, 1) << "each call counts from zero";

        // On request: that camera's canvases, its state unchecked.
        s_Emitted.clear();
        // Switched off on purpose: the list calls would now pass this camera over, but a direct
        // request must still be served. Only the world canvas comes, as the camera canvas belongs
        // to the other camera.
        other->SetEnabled(false);
        UI::EmitCanvasesForCamera(*other);
        ASSERT_EQ(s_Emitted.size(), 1u);
        EXPECT_EQ(s_Emitted[0].canvas, world);
        s_Emitted.clear();
        UI::EmitCanvasesForCamera(*onscreen);
        // The camera canvas and the world canvas.
        EXPECT_EQ(s_Emitted.size(), 2u);
    }

    TEST_F(CanvasDrawingTest, AnEmissionCarriesTheBatchTheRootPlacementAndTheSortingCanvasBounds)
    {
        MakeCamera();
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        // A placement with three different values, so the translation read back from the emission
        // can only be the root's.
        ObjectOf(*root).QueryComponent<Transform>()->SetPosition(Vector3f(3, 4, 5));
        ObjectOf(*root).SetLayer(5);
        AddElement("A", ObjectOf(*root), Rectf(0, 0, 10, 10), m_Materials[0]);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        // Spans (-20, 0) to (-16, 30), reaching past the root's own quad to the left and upwards.
        // Bounds taken from either canvas alone would therefore give other numbers below.
        AddElement("X", ObjectOf(*nested), Rectf(-20, 0, 4, 30), m_Materials[1]);
        Update();

        UI::EmitCanvasesForCameraLists(UI::kOnscreenCameraList);
        ASSERT_EQ(s_Emitted.size(), 2u);
        EXPECT_EQ(s_Emitted[0].canvas, root);
        EXPECT_EQ(s_Emitted[1].canvas, nested) << "the nested canvas through its placeholder";
        EXPECT_EQ(s_Emitted[0].material, m_Materials[0]->GetInstanceID());
        EXPECT_EQ(s_Emitted[1].material, m_Materials[1]->GetInstanceID());
        EXPECT_EQ(s_Emitted[0].subBatches, 1);
        // Both carry the root's hierarchy bounds: (-20, 0) .. (10, 30).
        for (const Emitted& e : s_Emitted)
        {
            // Centre is (-20 + 10) / 2 = -5 and (0 + 30) / 2 = 15, and the extent is half the
            // size, 30 / 2 = 15 on both axes. The root's position is not added in: the bounds are
            // in its local space and localToWorld carries the placement.
            EXPECT_FLOAT_EQ(e.center.x, -5);
            EXPECT_FLOAT_EQ(e.center.y, 15);
            EXPECT_FLOAT_EQ(e.extent.x, 15);
            EXPECT_FLOAT_EQ(e.extent.y, 15);
            EXPECT_FLOAT_EQ(e.localToWorld.Get(0, 3), 3);
            EXPECT_FLOAT_EQ(e.localToWorld.Get(2, 3), 5);
        }
    }

    TEST_F(CanvasDrawingTest, AnEmissionBecomesTheCamerasBatchRendererUntilTheCanvasGoes)
    {
        Camera* camera = MakeCamera();
        UI::Canvas* canvas = MakeCanvas("World", UI::kRenderModeWorld);
        ObjectOf(*canvas).SetLayer(5);
        Texture* textures[2] = {MakeObject<RenderTexture>(), MakeObject<RenderTexture>()};
        AddElement("A", ObjectOf(*canvas), Rectf(0, 0, 10, 10), m_Materials[0], textures[0]);
        AddElement("B", ObjectOf(*canvas), Rectf(20, 0, 10, 10), m_Materials[0], textures[1]);
        Update();
        // Swaps the recorder for the real emitter, so this test looks at the camera's renderer
        // list and s_Emitted stays empty.
        UI::SetCanvasBatchEmitter(&UI::CanvasBatchIntermediateRenderer::Emit);
        UI::EmitCanvasesForCamera(*camera);
        IntermediateRenderers& list = camera->GetIntermediateRenderers();
        // One renderer for the batch, not one per sub-batch.
        ASSERT_EQ(list.GetCount(), 1u);
        auto* renderer = static_cast<UI::CanvasBatchIntermediateRenderer*>(list.GetNodes()[0].renderer);
        const UI::CanvasBatchData& data = canvas->GetBatchData();
        EXPECT_EQ(renderer->GetSubBatchCount(), 2);
        EXPECT_EQ(renderer->GetLayer(), 5);
        EXPECT_EQ(renderer->GetMaterialID(0), m_Materials[0]->GetInstanceID());
        EXPECT_EQ(renderer->GetShadowCastingMode(), 0);
        // The key keeps the low 32 bits of the word, 0x80008000 for layer 0 and order 0. Those
        // bits hold both the layer and the order; the cut-off high half is the same for all words.
        EXPECT_EQ(renderer->GetTransformCache().sortingKey, (uint32_t)UI::CanvasSortingWord(0, 0));
        EXPECT_EQ(renderer->GetTransformCache().sortingGroupKey, (int32_t)kSortingGroupNone);
        ASSERT_NE(data.vertexBuffer, nullptr);
        EXPECT_EQ(renderer->GetVertexBuffer(), data.vertexBuffer);
        EXPECT_EQ(data.vertexBuffer->GetReferenceCount(), 2) << "the canvas's and the renderer's";
        // Read now because data refers into the canvas, which is destroyed further down. The count
        // is checked at the end, where more than 1 shows that the sheet was shared.
        const int sheetCount = data.subBatches[0].sheet->GetReferenceCount();

        // Drawn by its camera (a render on request emits to it again): each sub-batch with its
        // sheet, from the canvas's buffers.
        camera->ClearIntermediateRenderers();
        // Moves the camera off the canvas plane, which lies at z = 0, before it renders.
        camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -100));
        m_Device.ClearLog();
        camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        const std::vector<std::string> draws = Lines({"DrawBuffers"});
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_NE(draws[0], draws[1]) << "two ranges";
        EXPECT_EQ(list.GetCount(), 0u) << "gone after the camera's render";
        // The render emptied the list, so the earlier renderer pointer must not be used any more.
        // A new emission gives the renderer that the rest of the test follows.
        UI::EmitCanvasesForCamera(*camera);
        ASSERT_EQ(list.GetCount(), 1u);
        renderer = static_cast<UI::CanvasBatchIntermediateRenderer*>(list.GetNodes()[0].renderer);

        // The renderer is still in the camera's list at this point. Losing its canvas empties it
        // and drops its buffer but does not remove it, so it must cope with having nothing to
        // draw.
        DestroyObjectImmediate(&ObjectOf(*canvas));
        EXPECT_EQ(renderer->GetSubBatchCount(), 0) << "let go with the canvas";
        EXPECT_EQ(renderer->GetVertexBuffer(), nullptr);
        EXPECT_GT(sheetCount, 1);
        RenderNodeQueue queue(kMemTempJobAlloc);
        queue.AppendNode();
        const RenderNodeFlattenRecord record = {renderer, 0.0f, 0, nullptr, nullptr};
        EXPECT_EQ(renderer->FlattenToRenderNode(queue, record), -1) << "no sub-batches: no node";
        // No render follows to empty the list, so the test does it.
        camera->ClearIntermediateRenderers();
    }

    TEST_F(CanvasDrawingTest, EmptyHierarchyBoundsEmitNothing)
    {
        MakeCamera();
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        AddElement("A", ObjectOf(*world), Rectf(0, 0, 10, 10), m_Materials[0]);
        Update();
        // The build has to be finished before the bounds are overwritten, or it could replace the
        // value set here. The assert shows there is a batch to emit, so only the bounds can hold
        // it back.
        UI::SyncBatchWork(*world);
        ASSERT_EQ(world->GetBatchData().batches.size(), 1u);
        world->GetBatchData().bounds = UI::EmptyMinMaxAABB();
        // The hierarchy bounds are stored, so without this mark the emission could go by the value
        // from before the change.
        world->MarkHierarchyBoundsDirty();
        UI::EmitCanvasesForCameraLists(UI::kOnscreenCameraList);
        EXPECT_TRUE(s_Emitted.empty());
    }

    TEST_F(CanvasDrawingTest, SortingOrdersSortOnOneLayerThroughTheirWords)
    {
        MakeCamera();
        UI::Canvas* back = MakeCanvas("Back", UI::kRenderModeWorld);
        UI::Canvas* front = MakeCanvas("Front", UI::kRenderModeWorld);
        back->SetSortingOrder(-1);
        front->SetSortingOrder(1);
        AddElement("A", ObjectOf(*back), Rectf(0, 0, 10, 10), m_Materials[0]);
        AddElement("B", ObjectOf(*front), Rectf(0, 0, 10, 10), m_Materials[0]);
        Update();
        UI::EmitCanvasesForCameraLists(UI::kOnscreenCameraList);
        ASSERT_EQ(s_Emitted.size(), 2u);
        // The word is picked by canvas and not by position, so the test does not depend on the
        // order of emission.
        const uint64_t backWord = s_Emitted[0].canvas == back ? s_Emitted[0].sortingWord : s_Emitted[1].sortingWord;
        const uint64_t frontWord = s_Emitted[0].canvas == front ? s_Emitted[0].sortingWord : s_Emitted[1].sortingWord;
        EXPECT_LT(backWord, frontWord);
        EXPECT_EQ(backWord, UI::CanvasSortingWord(0, -1));
    }

    TEST(CanvasSortingWord, LayerAndOrderFieldsUnderTheFixedHighBits)
    {
        struct Case
        {
            int layer, order;
            uint64_t word;
        };
        // The low 16 bits hold the order plus 0x8000 and the next 16 the layer plus 0x8000, which
        // makes negative values compare below positive ones as unsigned numbers. Layer 1, order 0
        // gives 0x8001 and 0x8000, so the low half is 0x80018000. Layer -1 gives 0x7FFF.
        const Case cases[] = {
            {0, 0, 0xFFFFF00080008000ull},
            {0, -1, 0xFFFFF00080007FFFull},
            {0, 1, 0xFFFFF00080008001ull},
            {0, -32768, 0xFFFFF00080000000ull},
            {0, 32767, 0xFFFFF0008000FFFFull},
            {1, 0, 0xFFFFF00080018000ull},
            {-1, 0, 0xFFFFF0007FFF8000ull},  // a negative layer below every other
            {-32768, 0, 0xFFFFF00000008000ull},
        };
        for (const Case& c : cases)
            EXPECT_EQ(UI::CanvasSortingWord(c.layer, c.order), c.word) << c.layer << " " << c.order;
        // Even the highest order on layer -1 stays below the lowest order on layer 0: the low
        // halves are 0x7FFFFFFF and 0x80000000.
        EXPECT_LT(UI::CanvasSortingWord(-1, 32767), UI::CanvasSortingWord(0, -32768)) << "the layer ranks first";
    }

    TEST_F(CanvasDrawingTest, HierarchyBoundsAreKeptUntilABatchBuildMarksThemDirty)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::CanvasRenderer* a = AddElement("A", ObjectOf(*root), Rectf(0, 0, 10, 10), m_Materials[0]);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        AddElement("X", ObjectOf(*nested), Rectf(50, 50, 10, 10), m_Materials[0]);
        Update();
        // The union of x 0 to 10 from the root and 50 to 60 from the nested canvas. Asking the
        // root works out the nested canvas's bounds too, which is why both flags are clear
        // afterwards.
        MinMaxAABB box = root->HierarchyBounds();
        EXPECT_FLOAT_EQ(box.m_Min.x, 0);
        EXPECT_FLOAT_EQ(box.m_Max.x, 60);
        EXPECT_FALSE(root->IsHierarchyBoundsDirty());
        EXPECT_FALSE(nested->IsHierarchyBoundsDirty());

        // The new quad begins at x = -5, but changing a mesh does not touch the stored box. Code
        // that needs current bounds has to run after the update.
        a->SetMesh(MakeQuadMesh(Rectf(-5, 0, 1, 1)));
        EXPECT_FLOAT_EQ(root->HierarchyBounds().m_Min.x, 0) << "stored until the next build";
        Update();
        EXPECT_TRUE(root->IsHierarchyBoundsDirty());
        // The first query after the build computes the box afresh, now from the new quad's left
        // edge.
        EXPECT_FLOAT_EQ(root->HierarchyBounds().m_Min.x, -5);
    }

    // [SECTION] Default materials
    TEST_F(CanvasDrawingTest, TheDefaultMaterialsAreMadeOnceAndFallBackToTheErrorShader)
    {
        Material* first = UI::GetDefaultCanvasMaterial();
        ASSERT_NE(first, nullptr);
        // The default material is created by the UI code and not by the fixture, so it is listed
        // here for TearDown to delete.
        m_Objects.push_back(first->GetInstanceID());
        EXPECT_EQ(UI::GetDefaultCanvasMaterial(), first);
        EXPECT_STREQ(first->GetName(), "Default UI Material");
        EXPECT_EQ(first->GetShader(), m_UIShader);
        EXPECT_EQ(first->GetHideFlags(), 61);

        // No "UI/DefaultETC1" in this build.
        Material* etc1 = UI::GetETC1SupportedCanvasMaterial();
        ASSERT_NE(etc1, nullptr);
        m_Objects.push_back(etc1->GetInstanceID());
        EXPECT_STREQ(etc1->GetName(), "ETC1 Supported UI Material");
        // The fixture lists only the error shader and "UI/Default", so the lookup finds nothing
        // and the material is made with the error shader instead of coming back null.
        EXPECT_EQ(etc1->GetShader(), m_ErrorShader);
        // The fallback result is kept as well, so a second request does not make another material.
        EXPECT_EQ(UI::GetETC1SupportedCanvasMaterial(), etc1);
    }
}

}  // namespace canvas_drawing_tests
