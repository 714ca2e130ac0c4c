// Materials over the fake engine's property sheet, the font rebuild notice, lights, gizmos,
// gradients and the legacy GUI elements.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Math/Gradient.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace material_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    class MaterialTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            shader = Ref<Shader>::FromObject(fake_engine::NewEngineObject(ClassOf<Shader>(), "Table/Felt"));
        }
        Ref<Shader> shader;
    };

    // Keeps the order in which the font callbacks ran.
    class RebuildLog final : public System::Object
    {
        QUORAX_CLASS(RebuildLog, "", "RebuildLog", System::Object)

    public:
        RebuildLog() { steps = New<System::Collections::Generic::List<int32_t>>(); }
        void First(Ref<Font>) { steps->Add(1); }
        void Second(Ref<Font> font) { steps->Add(font.Get() != nullptr ? 2 : -2); }
        void Own() { steps->Add(3); }
        Ref<System::Collections::Generic::List<int32_t>> steps;
    };

    std::vector<int32_t> Steps(Ref<RebuildLog> log)
    {
        std::vector<int32_t> steps;
        for (int32_t i = 0; i < log->steps->get_Count(); ++i)
            steps.push_back(log->steps->get_Item(i));
        return steps;
    }
}

QUORAX_REGISTER(RebuildLog, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(First);
    QUORAX_METHOD(Second);
    QUORAX_METHOD(Own);
}

TEST_F(MaterialTest, NamesBecomePropertyIdsBeforeTheEngineCall)
{
    Ref<Material> felt = New<Material>(shader);
    felt->SetInt(QUORAX_STR("_X"), 3);
    const int32_t id = Shader::PropertyToID(QUORAX_STR("_X"));
    EXPECT_EQ("<Material>, " + std::to_string(id) + ", 3", Recorder().Last("MorvaEngine.Material::SetIntImpl(System.Int32,System.Int32)")->args);
    EXPECT_EQ(3.0f, felt->GetFloat(id)) << "an int is kept as a float";
    EXPECT_EQ(3.0f, felt->GetFloat(QUORAX_STR("_X")));
    EXPECT_TRUE(felt->HasProperty(QUORAX_STR("_X")));
    EXPECT_FALSE(felt->HasProperty(QUORAX_STR("_Y")));
    EXPECT_EQ(0.0f, felt->GetFloat(QUORAX_STR("_Y"))) << "absent reads as zero";
    EXPECT_TRUE(felt->GetColor(QUORAX_STR("_Y")).Equals(Color(0.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(felt->GetTexture(QUORAX_STR("_Y")).Get() == nullptr);
}

TEST_F(MaterialTest, ColourAndTextureAreTheMainProperties)
{
    Ref<Material> felt = New<Material>(shader);
    Ref<Texture> cloth = Ref<Texture>::FromObject(fake_engine::NewEngineObject(ClassOf<Texture>(), "cloth"));
    felt->set_color(Color(0.0f, 0.5f, 0.0f, 1.0f));
    felt->set_texture(cloth);
    EXPECT_TRUE(felt->GetColor(QUORAX_STR("_Color")).Equals(Color(0.0f, 0.5f, 0.0f, 1.0f)));
    EXPECT_TRUE(ReferenceEquals(cloth, felt->GetTexture(QUORAX_STR("_MainTex"))));
    EXPECT_TRUE(felt->get_color().Equals(Color(0.0f, 0.5f, 0.0f, 1.0f)));
    felt->SetTexture(QUORAX_STR("_MainTex"), nullptr);
    EXPECT_TRUE(felt->get_texture().Get() == nullptr) << "null clears";
}

TEST_F(MaterialTest, ACopyTakesTheSourcesShaderAndProperties)
{
    Ref<Material> felt = New<Material>(shader);
    felt->SetFloat(QUORAX_STR("_Gloss"), 0.25f);
    Ref<Material> copy = New<Material>(felt);
    EXPECT_FALSE(ReferenceEquals(felt, copy));
    EXPECT_TRUE(ReferenceEquals(shader, copy->get_shader()));
    EXPECT_EQ(0.25f, copy->GetFloat(QUORAX_STR("_Gloss")));
    copy->SetFloat(QUORAX_STR("_Gloss"), 1.0f);
    EXPECT_EQ(0.25f, felt->GetFloat(QUORAX_STR("_Gloss")));
    Ref<Material> bare = New<Material>(Ref<Shader>());
    ASSERT_TRUE(bare->get_shader().Get() != nullptr) << "the error shader stands in";
    EXPECT_EQ("Hidden/InternalErrorShader", Utf8(bare->get_shader()->get_name()));
}

TEST_F(MaterialTest, RebuiltHandlersRunInOrderBeforeTheFontsOwnCallback)
{
    Ref<Font> font = Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), "Hei"));
    Ref<RebuildLog> log = New<RebuildLog>();
    Ref<Font::RebuiltHandler> first = Font::RebuiltHandler::Bind<&RebuildLog::First>(log);
    Ref<Font::RebuiltHandler> second = Font::RebuiltHandler::Bind<&RebuildLog::Second>(log);
    Font::add_textureRebuilt(first);
    Font::add_textureRebuilt(second);
    font->textureRebuildCallback = Font::FontTextureRebuildHandler::Bind<&RebuildLog::Own>(log);
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 3 }), Steps(log));
    Font::remove_textureRebuilt(first);
    Font::remove_textureRebuilt(second);
    font->textureRebuildCallback = nullptr;
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(3u, Steps(log).size()) << "nothing subscribed: nothing runs";
    Raised<System::InvalidCastException>(
        [] { Font::add_textureRebuilt(Ref<Font::RebuiltHandler>::FromObject(System::Action<>::Create([] {}).GetObject())); });
}

TEST_F(MaterialTest, LightsAndTextureElementsKeepTheirColour)
{
    Ref<GameObject> lamp = Engine().CreateGameObject("Lamp");
    Ref<Light> light = Cast<Light>(Engine().AddComponent(lamp, ClassOf<Light>()));
    Ref<GUITexture> badge = Cast<GUITexture>(Engine().AddComponent(lamp, ClassOf<GUITexture>()));
    light->set_color(Color(1.0f, 0.9f, 0.8f, 1.0f));
    badge->set_color(Color(0.1f, 0.1f, 0.1f, 0.5f));
    EXPECT_TRUE(light->get_color().Equals(Color(1.0f, 0.9f, 0.8f, 1.0f)));
    EXPECT_TRUE(badge->get_color().Equals(Color(0.1f, 0.1f, 0.1f, 0.5f)));
    Ref<GUIText> label = Cast<GUIText>(Engine().AddComponent(lamp, ClassOf<GUIText>()));
    Ref<Material> fontMaterial = New<Material>(shader);
    Recorder().SetObjectResult("MorvaEngine.GUIText::get_material()", fontMaterial.GetObject());
    EXPECT_TRUE(ReferenceEquals(fontMaterial, label->get_material()));
}

TEST_F(MaterialTest, GizmosPassTheirValuesByReference)
{
    Gizmos::DrawLine(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ("1, 2, 3, 4, 5, 6", Recorder().Last("MorvaEngine.Gizmos::INTERNAL_CALL_DrawLine(MorvaEngine.Vector3&,MorvaEngine.Vector3&)")->args);
    Gizmos::set_color(Color::get_red());
    EXPECT_EQ("&", Recorder().Last("MorvaEngine.Gizmos::INTERNAL_set_color(MorvaEngine.Color&)")->args);
}

TEST_F(MaterialTest, GradientsOwnANativeGradientReleasedByTheirFinaliser)
{
    Ref<Gradient> gradient = New<Gradient>();
    EXPECT_TRUE(gradient->GetNativePtr() != nullptr);
    fake_engine::PoolCounts& counts = fake_engine::GradientCounts();
    const int32_t released = counts.released.load();
    const int32_t onMain = counts.releasedOnMainThread.load();
    std::vector<QuoraxGCHandle> handles;
    for (int i = 0; i < kManyObjects; ++i)
        handles.push_back(WeakOnWorker([] { return New<Gradient>().GetObject(); }));
    CollectAll();
    ExpectNearlyAllGone(handles);
    FreeAll(handles);
    if (Collects())
        EXPECT_GE(counts.released.load() - released, kManyObjects / 2);
    else
        EXPECT_EQ(released, counts.released.load());
    EXPECT_EQ(onMain, counts.releasedOnMainThread.load());
}

}  // namespace material_tests
