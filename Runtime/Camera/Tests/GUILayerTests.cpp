// The legacy GUI layer on the recording device: the element registry and its pending
// changes, the hit test, what the layer draws, a GUI texture's placement and store scale,
// and DrawGUITexture's checks and passes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace gui_layer_tests
{

namespace
{
    // Shared by the tests through RecordPass, which is a plain function and has no fixture to
    // write to. SetUp empties it, and a test clears it again when setup passes must not count.
    std::vector<std::string> s_Passes;
    // Installed as the shader pass apply function, so a draw leaves its shader name and pass index
    // as text, such as "Hidden/Internal-GUITexture 0", in the order the passes are applied.
    int RecordPass(Shader& shader, int, int pass, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        s_Passes.push_back(std::string(shader.GetName()) + " " + std::to_string(pass));
        return 0x0D;
    }

    // Gives the tests a script mapper of their own, the shaders the GUI code draws with, and
    // helpers that register what they create for TearDown. Element changes are queued until a
    // render or ApplyPendingGUIElementChanges applies them, so both ends of a test flush that
    // queue.
    class GUILayerTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // Has to be set before a texture is initialised: with it a 100 x 50 texture gets a 128
            // x 64 store, which the padding test relies on.
            GetGraphicsCaps().npotSupport = 0;  // non-power-of-two textures live in padded stores
            s_Passes.clear();
            CreateGlobalShaderState();
            StaticVertexFormat::InitializeAll();
            SetShaderPassApplyFunction(&RecordPass);
            // The current mapper is remembered before the slot is overwritten, so that TearDown
            // can put it back.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MakeObject<ScriptMapper>(kMemShader);
            SetGameManager(kScriptMapperSlot, m_Mapper);
            ForgetGUITextureMaterial();
            MakeShader("Hidden/InternalErrorShader", 1);
            // The two passes here are the reason each drawn element adds 2 to DrawCount.
            MakeShader("Hidden/Internal-GUITexture", 2);
            // Starts the test with no element changes left waiting from earlier work.
            ApplyPendingGUIElementChanges();
        }
        void TearDown() override
        {
            CameraFixture::TearDown();
            // Changes still pending after the base teardown are applied before the loop below
            // deletes the textures and shaders that elements may refer to.
            ApplyPendingGUIElementChanges();
            // Newest first, so a material goes before the shader it was made from and the mapper,
            // registered first, goes last. Looking up by ID lets an object that is already gone be
            // skipped, where a stored pointer would dangle.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            ForgetGUITextureMaterial();
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            SetShaderPassApplyFunction(nullptr);
        }

        template<class T>
        T* MakeObject(MemLabelIdentifier label)
        {
            T* object = MORVA_NEW(T, label)(label, kCreateObjectDefault);
            // The ID must be assigned before it is recorded, because TearDown finds the object
            // through it.
            object->AssignNewInstanceID();
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }
        Shader* MakeShader(const char* name, int passCount)
        {
            // Built through m_Mapper, so SetUp has to create the mapper before it makes its
            // shaders.
            Shader* shader = ParsedShaderTest::MakeShaderWithPasses(*m_Mapper, name, passCount);
            m_Objects.push_back(shader->GetInstanceID());
            return shader;
        }
        Texture2D* MakeTexture(int width, int height)
        {
            Texture2D* texture = MakeObject<Texture2D>(kMemTexture);
            // An EXPECT and not an ASSERT, since ASSERT macros need a function returning void.
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1, 0));
            texture->AwakeAfterLoad(0);
            return texture;
        }
        // A GUI texture centred at (x, y) of size (sx, sy) in viewport units, at local z.
        GUITexture* MakeElement(float x, float y, float sx, float sy, float z, int layer = 0)
        {
            GameObject* go = CreateGameObjectWithComponents("Element", "Transform", nullptr);
            // Game objects go in a list of their own, not in m_Objects, so the reverse loop in
            // TearDown does not handle them.
            m_GameObjects.push_back(go->GetInstanceID());
            go->SetLayer(layer);
            Transform* transform = go->QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(x, y, z));
            transform->SetLocalScale(Vector3f(sx, sy, 1));
            auto* element = static_cast<GUITexture*>(AddComponentUnchecked(*go, ::TypeOf<GUITexture>()));
            // The first element creates a 64 x 64 texture and later ones share it. Tests that need
            // another texture replace it afterwards.
            element->SetTexture(m_Texture != nullptr ? m_Texture : (m_Texture = MakeTexture(64, 64)));
            return element;
        }
        GUILayer* MakeLayer(Camera& camera)
        {
            return static_cast<GUILayer*>(AddComponentUnchecked(camera.GetGameObject(), ::TypeOf<GUILayer>()));
        }
        int DrawCount()
        {
            int count = 0;
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test. The count covers the log since its last ClearLog.
            for (const std::string& line : m_Device.GetLog())
                count += line.rfind("DrawBuffers", 0) == 0 ? 1 : 0;
            return count;
        }
        void Render(GUILayer& layer, Camera& camera)
        {
            // The mask and pixel rectangle are read from the camera at each call, so a changed
            // mask applies to the next render. Rendering also applies pending element changes,
            // which the hit tests depend on.
            layer.RenderGUILayer(camera.GetCullingMask(), *GetGlobalShaderState(), camera.GetPixelRect());
        }

        std::vector<InstanceID> m_Objects;
        GameManager* m_SavedMapper = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Texture2D* m_Texture = nullptr;
    };
}

// [SECTION] Registry and hit test
TEST_F(GUILayerTest, AnElementIsHitOnlyAfterTheNextRenderAppliedItsAddition)
{
    Camera* camera = MakeCamera();
    GUILayer* layer = MakeLayer(*camera);
    // 1280 x 720: x [512, 768), y [288, 432).
    GUITexture* element = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 0);
    // MakeElement has queued the addition, but no render has applied it yet.
    EXPECT_EQ(layer->HitTest(Vector2f(600, 300)), nullptr) << "still pending";
    Render(*layer, *camera);
    EXPECT_EQ(layer->HitTest(Vector2f(600, 300)), element);
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The rectangle comes from 640 ± 128 and 360 ± 72. Its low edges belong to it and its high
    // edges do not: 512 and 288 hit, while 768 and 432 miss though 767.5 and 431.5 hit.
    for (const Case& c : {Case{512, 288, true}, Case{767.5f, 431.5f, true}, Case{768, 300, false},
                          Case{600, 432, false}, Case{511.5f, 300, false}})
        EXPECT_EQ(layer->HitTest(Vector2f(c.x, c.y)) == element, c.hit) << c.x << ", " << c.y;
    // Disabling queues a removal just as creation queued an addition, so the old answer stands
    // until the next render.
    element->SetEnabled(false);
    EXPECT_EQ(layer->HitTest(Vector2f(600, 300)), element) << "the removal waits for the render too";
    Render(*layer, *camera);
    EXPECT_EQ(layer->HitTest(Vector2f(600, 300)), nullptr);
}

TEST_F(GUILayerTest, TheNearestElementWinsTheLowerIDOnEqualZAndLayerTwoIsNeverHit)
{
    Camera* camera = MakeCamera();
    GUILayer* layer = MakeLayer(*camera);
    GUITexture* first = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 1);
    GUITexture* second = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 1);
    // At z 5 this element would win over the others if layer 2 took part in the hit test.
    GUITexture* ignored = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 5, 2);
    // Makes first the element with the lower ID whichever way the IDs were handed out, as the tie
    // on z 1 is settled by ID.
    if (second->GetInstanceID() < first->GetInstanceID())
        std::swap(first, second);
    m_Device.ClearLog();
    s_Passes.clear();
    Render(*layer, *camera);
    EXPECT_EQ(DrawCount(), 6) << "three elements of two passes: layer 2 is drawn";
    EXPECT_EQ(layer->HitTest(Vector2f(640, 360)), first);
    // Higher z counts as nearer: z 2 beats the two at z 1, whatever its ID.
    GUITexture* nearer = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 2);
    Render(*layer, *camera);
    EXPECT_EQ(layer->HitTest(Vector2f(640, 360)), nearer);
    // No render follows, so HitTest must read the mask from the camera itself. The mask 1u << 2
    // drops the elements on layer 0, and the remaining one is on the layer that is not hit.
    camera->SetCullingMask(1u << 2);
    EXPECT_EQ(layer->HitTest(Vector2f(640, 360)), nullptr) << "the mask without layer 2 sees nothing";
    (void)ignored;
}

TEST_F(GUILayerTest, APointOutsideTheCamerasViewportHitsNothing)
{
    Camera* camera = MakeCamera();
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    GUILayer* layer = MakeLayer(*camera);
    // Twice the viewport's size, so it reaches past the edges: with a 640-pixel-wide viewport it
    // spans x -320 to 960. The points at 700 and -1 therefore lie inside the element, and it is
    // the viewport check that turns them away.
    MakeElement(0.5f, 0.5f, 2.0f, 2.0f, 0);
    Render(*layer, *camera);
    EXPECT_NE(layer->HitTest(Vector2f(320, 360)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector2f(700, 360)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector2f(-1, 360)), nullptr);
}

TEST_F(GUILayerTest, TheLayerDrawsLowerZFirstAndOnlyTheLayersTheCameraSees)
{
    Camera* camera = MakeCamera();
    GUILayer* layer = MakeLayer(*camera);
    // Mask 1 keeps layer 0 alone, so the element on layer 4 is left out even though it has the
    // highest z.
    camera->SetCullingMask(1u);
    GUITexture* back = MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 3);
    MakeElement(0.5f, 0.5f, 0.2f, 0.2f, 9, 4);  // not in the mask
    GUITexture* front = MakeElement(0.2f, 0.2f, 0.1f, 0.1f, -1);
    m_Device.ClearLog();
    Render(*layer, *camera);
    // Two visible elements of two passes each.
    EXPECT_EQ(DrawCount(), 4);
    EXPECT_NE(front->GetPropertySheet(), nullptr);
    EXPECT_NE(back->GetPropertySheet(), nullptr);
    // The passes alternate 0, 1, 0, 1, so one element finishes both of its passes before the next
    // begins.
    EXPECT_EQ(s_Passes, (std::vector<std::string>{"Hidden/Internal-GUITexture 0", "Hidden/Internal-GUITexture 1",
                                                  "Hidden/Internal-GUITexture 0", "Hidden/Internal-GUITexture 1"}));
    EXPECT_FALSE(m_Device.GetSRGBWrite());
}

// [SECTION] GUITexture
TEST_F(GUILayerTest, TheScreenRectangleFollowsPositionScaleAndInset)
{
    GUITexture* element = MakeElement(0.5f, 0.25f, 0.5f, 0.5f, 0);
    element->SetPixelInset(Rectf(10, -20, 30, 40));
    // Position is the centre, so the left edge is 0.5 - 0.5 / 2 = 0.25 and the bottom is 0.25 -
    // 0.5 / 2 = 0. The inset is then added in pixels, giving x 210, y -20, width 430, height 240.
    // The origin (100, 100) of the passed rectangle does not enter the result.
    const Rectf rect = element->GetScreenRect(Rectf(100, 100, 800, 400));
    EXPECT_FLOAT_EQ(rect.x, 0.25f * 800 + 10);
    EXPECT_FLOAT_EQ(rect.y, 0.0f * 400 - 20);
    EXPECT_FLOAT_EQ(rect.width, 0.5f * 800 + 30);
    EXPECT_FLOAT_EQ(rect.height, 0.5f * 400 + 40);
    EXPECT_EQ(element->GetColor().r, 0.5f) << "the default colour";
}

TEST_F(GUILayerTest, TheStoredFormNamesItsFieldsInOrderAndRoundTripsInEveryReadKind)
{
    GUITexture* element = MakeElement(0.5f, 0.5f, 1, 1, 0);
    // The values set here differ within each group, so a swapped channel, edge or border would
    // change what is read or written back.
    element->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    element->SetPixelInset(Rectf(-4, 8, 16, -32));
    element->SetBorders(1, 2, 3, 4);

    TypeTree tree;
    GenerateTypeTree(*element, tree);
    std::vector<std::pair<std::string, std::string>> fields;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.emplace_back(child.GetName(), child.GetType());
    // Compared with the end of the field list, so fields that come before these seven are not
    // checked. Renaming or reordering one of them changes the stored form and fails here.
    const std::vector<std::pair<std::string, std::string>> tail = {
        {"m_Texture", "PPtr<Texture>"}, {"m_Color", "ColorRGBA"}, {"m_PixelInset", "Rectf"},
        {"m_LeftBorder", "int"},        {"m_RightBorder", "int"},  {"m_TopBorder", "int"},
        {"m_BottomBorder", "int"}};
    // Without this guard a shorter list would put the iterator below before the beginning of
    // fields.
    ASSERT_GE(fields.size(), tail.size());
    const decltype(fields) last(fields.end() - tail.size(), fields.end());
    EXPECT_EQ(last, tail);

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*element, bytes);
    // A separate copy, because the swap works in place and the unswapped bytes are still needed
    // for reading and for the final comparison.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        GUITexture* copy = MakeElement(0, 0, 1, 1, 0);
        // MakeElement has already assigned the shared texture, so it is cleared to make the
        // texture check depend on the read.
        copy->SetTexture(nullptr);
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        EXPECT_EQ(copy->GetTexture(), m_Texture) << kind;
        EXPECT_EQ(copy->GetColor().b, 0.75f) << kind;
        EXPECT_EQ(copy->GetPixelInset().height, -32.0f) << kind;
        // Written again it gives the same bytes: the borders came back too.
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        // Sizes are compared first, so memcmp does not run past the shorter buffer.
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

TEST_F(GUILayerTest, APaddedNonPowerOfTwoTextureSamplesOnlyItsUsedPart)
{
    Texture2D* padded = MakeTexture(100, 50);
    ASSERT_EQ(padded->GetGPUWidth(), 128);
    struct Case
    {
        Texture* texture;
        int shift;
        float x, y;
    };
    Texture2D* square = MakeTexture(64, 32);
    // Both sizes are shifted before dividing: shift 1 gives 50 / 64 and 25 / 32. At shift 7 the
    // width gives 0 / 1, while the stored height 64 >> 7 is 0 and the scale is expected to be 1
    // instead of a division by zero. A 64 x 32 texture has no padding, so its scale is 1.
    for (const Case& c : {Case{padded, 0, 100.0f / 128, 50.0f / 64}, Case{padded, 1, 50.0f / 64, 25.0f / 32},
                          Case{padded, 7, 0.0f / 1, 1.0f}, Case{square, 0, 1, 1}})
    {
        const Vector2f scale = GUITextureStoreScale(*c.texture, c.shift);
        EXPECT_FLOAT_EQ(scale.x, c.x) << c.shift;
        EXPECT_FLOAT_EQ(scale.y, c.y) << c.shift;
    }
    GUITexture* element = MakeElement(0.5f, 0.5f, 1, 1, 0);
    element->SetTexture(padded);
    ShaderPropertySheet* sheet = element->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const int st = sheet->FindProperty(PropertyNameToIndex("_MainTex_ST"), kShaderPropVector);
    // A negative result means the property is absent, and it must not reach GetVector.
    ASSERT_GE(st, 0);
    // The used part is 100 / 128 = 0.78125 of the stored width, so the sheet has to carry a scale
    // below 1 for the padded texture.
    EXPECT_LT(sheet->GetVector(st).x, 1.0f);
}

// [SECTION] DrawGUITexture
TEST_F(GUILayerTest, DrawGUITextureChecksItsTextureAndPass)
{
    Texture2D* texture = MakeTexture(16, 16);
    Material* single = Material::CreateMaterial(MakeShader("Test/One", 1), 0);
    m_Objects.push_back(single->GetInstanceID());
    // The name appears in the error message that is matched below.
    single->SetName("Single");
    Material* triple = Material::CreateMaterial(MakeShader("Test/Three", 3), 0);
    m_Objects.push_back(triple->GetInstanceID());
    threads_test::LogCapture log;
    m_Device.ClearLog();
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(cameratest::CountMessages(log, "DrawGUITexture: texture is null"), 1);
    // Pass 5 does not exist in a one-pass material, so the call reports it and returns without
    // drawing. The zero count below covers this call and the null texture together.
    DrawGUITexture(Rectf(0, 0, 10, 10), texture, ColorRGBA32(255, 255, 255, 255), single, 5);
    EXPECT_EQ(cameratest::CountMessages(log, "Invalid pass number (5) for Graphics.DrawTexture. Material=Single, npasses=1"), 1);
    EXPECT_EQ(DrawCount(), 0);

    struct Case
    {
        int pass;
        int draws;
    };
    // Pass -1 draws each of the three passes in turn, while 1 draws that pass alone.
    for (const Case& c : {Case{-1, 3}, Case{1, 1}})
    {
        m_Device.ClearLog();
        // Cleared for each case, so the list checked after the loop holds just the pass of the
        // last one.
        s_Passes.clear();
        DrawGUITexture(Rectf(0, 0, 10, 10), texture, 2, 2, 2, 2, ColorRGBA32(255, 255, 255, 255), triple, c.pass);
        EXPECT_EQ(DrawCount(), c.draws) << c.pass;
    }
    EXPECT_EQ(s_Passes, (std::vector<std::string>{"Test/Three 1"}));
    m_Device.ClearLog();
    // With no material given, the call falls back to the GUI texture material, whose shader SetUp
    // made with two passes.
    DrawGUITexture(Rectf(0, 0, 10, 10), texture, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(DrawCount(), 2) << "the GUI texture material's two passes";
}

}  // namespace gui_layer_tests
