// The members that only forward: each reaches the internal call of its full name, hands its
// receiver and arguments over unchanged and answers what the engine answered. The fake engine
// records every call under the name it was registered with, so a member bound to a wrong name
// raises MissingMethodException here.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"

namespace forwarder_binding_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    // The receivers, made as the engine makes them; they live on the test's stack.
    struct Receivers
    {
        Ref<Animator> animator;
        Ref<AudioSource> source;
        Ref<AudioClip> clip;
        Ref<Camera> camera;
        Ref<Canvas> canvas;
        Ref<CanvasGroup> group;
        Ref<CanvasRenderer> renderer;
        Ref<Material> material;
        Ref<Font> font;
        Ref<GUITexture> badge;
        Ref<AssetBundle> bundle;
        Ref<AssetBundleCreateRequest> createRequest;
        Ref<AssetBundleRequest> request;
        Ref<AssetBundleManifest> manifest;
        Ref<Texture> texture;
        Ref<Mesh> mesh;
    };

    template<class T>
    Ref<T> Add(FakeEngine& engine, Ref<GameObject> go)
    {
        return Cast<T>(engine.AddComponent(go, ClassOf<T>()));
    }

    template<class T>
    Ref<T> Make(const char* name)
    {
        return Ref<T>::FromObject(fake_engine::NewEngineObject(ClassOf<T>(), name));
    }

    template<class T>
    Ref<T> Answer(const char* call, Ref<T> object)
    {
        Recorder().SetObjectResult(call, object.GetObject());
        return object;
    }

    struct Row
    {
        const char* call;
        void (*invoke)(Receivers& r, const char* call);
        const char* args;
    };

    using StringRef = Ref<System::String>;

#define ROW(Call, Args, ...) { Call, [](Receivers& r, const char* call) { (void)r; (void)call; __VA_ARGS__; }, Args }
    const Row kRows[] = {
        // Application
        ROW("MorvaEngine.Application::Quit()", "", Application::Quit()),
        ROW("MorvaEngine.Application::get_isPlaying()", "", Recorder().SetResult(call, true); EXPECT_TRUE(Application::get_isPlaying())),
        ROW("MorvaEngine.Application::get_isEditor()", "", EXPECT_FALSE(Application::get_isEditor())),
        ROW("MorvaEngine.Application::get_platform()", "", Recorder().SetResult(call, 8);
            EXPECT_EQ(RuntimePlatform::IPhonePlayer, Application::get_platform())),
        ROW("MorvaEngine.Application::CaptureScreenshot(System.String,System.Int32)", "\"shot.png\", 2",
            Application::CaptureScreenshot(QUORAX_STR("shot.png"), 2)),
        ROW("MorvaEngine.Application::get_runInBackground()", "", Recorder().SetResult(call, true);
            EXPECT_TRUE(Application::get_runInBackground())),
        ROW("MorvaEngine.Application::get_dataPath()", "", Answer(call, Str("/app/Data"));
            EXPECT_EQ("/app/Data", Utf8(Application::get_dataPath()))),
        ROW("MorvaEngine.Application::get_streamingAssetsPath()", "", Answer(call, Str("/app/Data/Raw"));
            EXPECT_EQ("/app/Data/Raw", Utf8(Application::get_streamingAssetsPath()))),
        ROW("MorvaEngine.Application::get_persistentDataPath()", "", Answer(call, Str("/docs"));
            EXPECT_EQ("/docs", Utf8(Application::get_persistentDataPath()))),
        ROW("MorvaEngine.Application::get_morvaVersion()", "", Answer(call, Str("1.4.2"));
            EXPECT_EQ("1.4.2", Utf8(Application::get_morvaVersion()))),
        ROW("MorvaEngine.Application::OpenURL(System.String)", "\"https://example.test/\"", Application::OpenURL(QUORAX_STR("https://example.test/"))),
        ROW("MorvaEngine.Application::get_targetFrameRate()", "", Recorder().SetResult(call, 30); EXPECT_EQ(30, Application::get_targetFrameRate())),
        ROW("MorvaEngine.Application::set_targetFrameRate(System.Int32)", "60", Application::set_targetFrameRate(60)),
        // Bundles
        ROW("MorvaEngine.AssetBundle::Unload(System.Boolean)", "<AssetBundle>, true", r.bundle->Unload(true)),
        ROW("MorvaEngine.AssetBundleCreateRequest::get_assetBundle()", "<AssetBundleCreateRequest>",
            Answer(call, r.bundle); EXPECT_TRUE(ReferenceEquals(r.bundle, r.createRequest->get_assetBundle()))),
        ROW("MorvaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()", "<AssetBundleCreateRequest>",
            r.createRequest->DisableCompatibilityChecks()),
        ROW("MorvaEngine.AssetBundleRequest::get_asset()", "<AssetBundleRequest>",
            Answer(call, r.texture); EXPECT_TRUE(ReferenceEquals(r.texture, r.request->get_asset()))),
        ROW("MorvaEngine.AssetBundleRequest::get_allAssets()", "<AssetBundleRequest>",
            Ref<Array<Ref<MorvaEngine::Object>>> all = Answer(call, Array<Ref<MorvaEngine::Object>>::New(2));
            EXPECT_TRUE(ReferenceEquals(all, r.request->get_allAssets()))),
        ROW("MorvaEngine.AssetBundleManifest::GetAllAssetBundles()", "<AssetBundleManifest>",
            Ref<Array<StringRef>> names = Answer(call, Array<StringRef>::New(3));
            EXPECT_TRUE(ReferenceEquals(names, r.manifest->GetAllAssetBundles()))),
        // Animator
        ROW("MorvaEngine.Animator::SetFloatString(System.String,System.Single)", "<Animator>, \"Speed\", 1.5",
            r.animator->SetFloat(QUORAX_STR("Speed"), 1.5f)),
        ROW("MorvaEngine.Animator::SetBoolID(System.Int32,System.Boolean)", "<Animator>, 7, false", r.animator->SetBool(7, false)),
        ROW("MorvaEngine.Animator::ResetTriggerString(System.String)", "<Animator>, \"Deal\"", r.animator->ResetTrigger(QUORAX_STR("Deal"))),
        ROW("MorvaEngine.Animator::set_applyRootMotion(System.Boolean)", "<Animator>, true", r.animator->set_applyRootMotion(true)),
        ROW("MorvaEngine.Animator::get_layerCount()", "<Animator>", Recorder().SetResult(call, 2); EXPECT_EQ(2, r.animator->get_layerCount())),
        ROW("MorvaEngine.Animator::IsInTransition(System.Int32)", "<Animator>, 1", Recorder().SetResult(call, true);
            EXPECT_TRUE(r.animator->IsInTransition(1))),
        ROW("MorvaEngine.Animator::set_speed(System.Single)", "<Animator>, 0.5", r.animator->set_speed(0.5f)),
        ROW("MorvaEngine.Animator::get_runtimeAnimatorController()", "<Animator>",
            Ref<RuntimeAnimatorController> c = Answer(call, Make<RuntimeAnimatorController>("Dealer"));
            EXPECT_TRUE(ReferenceEquals(c, r.animator->get_runtimeAnimatorController()))),
        ROW("MorvaEngine.Animator::set_runtimeAnimatorController(MorvaEngine.RuntimeAnimatorController)", "<Animator>, null",
            r.animator->set_runtimeAnimatorController(nullptr)),
        ROW("MorvaEngine.Animator::get_hasBoundPlayables()", "<Animator>", EXPECT_FALSE(r.animator->get_hasBoundPlayables())),
        ROW("MorvaEngine.Animator::get_avatar()", "<Animator>", Ref<Avatar> a = Answer(call, Make<Avatar>("Hand"));
            EXPECT_TRUE(ReferenceEquals(a, r.animator->get_avatar()))),
        ROW("MorvaEngine.Animator::set_avatar(MorvaEngine.Avatar)", "<Animator>, <Avatar>", r.animator->set_avatar(Make<Avatar>("Hand"))),
        ROW("MorvaEngine.Animator::Update(System.Single)", "<Animator>, 0.25", r.animator->Update(0.25f)),
        // Audio
        ROW("MorvaEngine.AudioSource::get_volume()", "<AudioSource>", Recorder().SetResult(call, 0.75f);
            EXPECT_EQ(0.75f, r.source->get_volume())),
        ROW("MorvaEngine.AudioSource::set_volume(System.Single)", "<AudioSource>, 0.5", r.source->set_volume(0.5f)),
        ROW("MorvaEngine.AudioSource::get_pitch()", "<AudioSource>", Recorder().SetResult(call, 1.25f); EXPECT_EQ(1.25f, r.source->get_pitch())),
        ROW("MorvaEngine.AudioSource::set_pitch(System.Single)", "<AudioSource>, 2", r.source->set_pitch(2.0f)),
        ROW("MorvaEngine.AudioSource::get_clip()", "<AudioSource>", Answer(call, r.clip); EXPECT_TRUE(ReferenceEquals(r.clip, r.source->get_clip()))),
        ROW("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)", "<AudioSource>, <AudioClip>", r.source->set_clip(r.clip)),
        ROW("MorvaEngine.AudioSource::get_isPlaying()", "<AudioSource>", Recorder().SetResult(call, true); EXPECT_TRUE(r.source->get_isPlaying())),
        ROW("MorvaEngine.AudioSource::set_playOnAwake(System.Boolean)", "<AudioSource>, false", r.source->set_playOnAwake(false)),
        ROW("MorvaEngine.AudioSource::set_mute(System.Boolean)", "<AudioSource>, true", r.source->set_mute(true)),
        ROW("MorvaEngine.AudioClip::get_length()", "<AudioClip>", Recorder().SetResult(call, 2.5f); EXPECT_EQ(2.5f, r.clip->get_length())),
        ROW("MorvaEngine.AudioClip::get_samples()", "<AudioClip>", Recorder().SetResult(call, 110250); EXPECT_EQ(110250, r.clip->get_samples())),
        ROW("MorvaEngine.AudioClip::get_channels()", "<AudioClip>", Recorder().SetResult(call, 2); EXPECT_EQ(2, r.clip->get_channels())),
        ROW("MorvaEngine.AudioClip::get_frequency()", "<AudioClip>", Recorder().SetResult(call, 44100); EXPECT_EQ(44100, r.clip->get_frequency())),
        ROW("MorvaEngine.AudioClip::GetData(System.Single[],System.Int32)", "<AudioClip>, <Single[]>, 16", Recorder().SetResult(call, true);
            EXPECT_TRUE(r.clip->GetData(Array<float>::New(8), 16))),
        ROW("MorvaEngine.AudioClip::SetData(System.Single[],System.Int32)", "<AudioClip>, <Single[]>, 0", r.clip->SetData(Array<float>::New(8), 0)),
        // Camera
        ROW("MorvaEngine.Camera::get_fieldOfView()", "<Camera>", Recorder().SetResult(call, 60.0f); EXPECT_EQ(60.0f, r.camera->get_fieldOfView())),
        ROW("MorvaEngine.Camera::set_fieldOfView(System.Single)", "<Camera>, 45", r.camera->set_fieldOfView(45.0f)),
        ROW("MorvaEngine.Camera::get_nearClipPlane()", "<Camera>", Recorder().SetResult(call, 0.3f); EXPECT_EQ(0.3f, r.camera->get_nearClipPlane())),
        ROW("MorvaEngine.Camera::get_farClipPlane()", "<Camera>", Recorder().SetResult(call, 1000.0f);
            EXPECT_EQ(1000.0f, r.camera->get_farClipPlane())),
        ROW("MorvaEngine.Camera::set_allowMSAA(System.Boolean)", "<Camera>, false", r.camera->set_allowMSAA(false)),
        ROW("MorvaEngine.Camera::get_depth()", "<Camera>", Recorder().SetResult(call, -1.0f); EXPECT_EQ(-1.0f, r.camera->get_depth())),
        ROW("MorvaEngine.Camera::set_depth(System.Single)", "<Camera>, 1.5", r.camera->set_depth(1.5f)),
        ROW("MorvaEngine.Camera::get_cullingMask()", "<Camera>", Recorder().SetResult(call, -1); EXPECT_EQ(-1, r.camera->get_cullingMask())),
        ROW("MorvaEngine.Camera::get_eventMask()", "<Camera>", Recorder().SetResult(call, 32); EXPECT_EQ(32, r.camera->get_eventMask())),
        ROW("MorvaEngine.Camera::get_targetTexture()", "<Camera>", EXPECT_TRUE(r.camera->get_targetTexture().Get() == nullptr)),
        ROW("MorvaEngine.Camera::set_targetTexture(MorvaEngine.RenderTexture)", "<Camera>, <RenderTexture>",
            r.camera->set_targetTexture(Make<RenderTexture>("Shot"))),
        ROW("MorvaEngine.Camera::get_clearFlags()", "<Camera>", Recorder().SetResult(call, 2); EXPECT_EQ(2, r.camera->get_clearFlags())),
        ROW("MorvaEngine.Camera::get_targetDisplay()", "<Camera>", Recorder().SetResult(call, 1); EXPECT_EQ(1, r.camera->get_targetDisplay())),
        ROW("MorvaEngine.Camera::get_main()", "", Answer(call, r.camera); EXPECT_TRUE(ReferenceEquals(r.camera, Camera::get_main()))),
        ROW("MorvaEngine.Camera::get_allCameras()", "", Ref<Array<Ref<Camera>>> all = Answer(call, Array<Ref<Camera>>::New(1));
            EXPECT_TRUE(ReferenceEquals(all, Camera::get_allCameras()))),
        ROW("MorvaEngine.Camera::get_allCamerasCount()", "", Recorder().SetResult(call, 3); EXPECT_EQ(3, Camera::get_allCamerasCount())),
        ROW("MorvaEngine.Camera::GetAllCameras(MorvaEngine.Camera[])", "<Camera[]>", Recorder().SetResult(call, 1);
            EXPECT_EQ(1, Camera::GetAllCameras(Array<Ref<Camera>>::New(4)))),
        ROW("MorvaEngine.Camera::Render()", "<Camera>", r.camera->Render()),
        ROW("MorvaEngine.Camera::INTERNAL_CALL_RaycastTry2D(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)",
            "<Camera>, &, 50, 4", EXPECT_TRUE(r.camera->RaycastTry2D(Ray{}, 50.0f, 4).Get() == nullptr)),
        // Canvas
        ROW("MorvaEngine.Canvas::get_renderMode()", "<Canvas>", Recorder().SetResult(call, 1); EXPECT_EQ(1, r.canvas->get_renderMode())),
        ROW("MorvaEngine.Canvas::get_isRootCanvas()", "<Canvas>", Recorder().SetResult(call, true); EXPECT_TRUE(r.canvas->get_isRootCanvas())),
        ROW("MorvaEngine.Canvas::get_worldCamera()", "<Canvas>", Answer(call, r.camera); EXPECT_TRUE(ReferenceEquals(r.camera, r.canvas->get_worldCamera()))),
        ROW("MorvaEngine.Canvas::get_scaleFactor()", "<Canvas>", Recorder().SetResult(call, 2.0f); EXPECT_EQ(2.0f, r.canvas->get_scaleFactor())),
        ROW("MorvaEngine.Canvas::set_scaleFactor(System.Single)", "<Canvas>, 1.5", r.canvas->set_scaleFactor(1.5f)),
        ROW("MorvaEngine.Canvas::get_referencePixelsPerUnit()", "<Canvas>", Recorder().SetResult(call, 100.0f);
            EXPECT_EQ(100.0f, r.canvas->get_referencePixelsPerUnit())),
        ROW("MorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)", "<Canvas>, 64", r.canvas->set_referencePixelsPerUnit(64.0f)),
        ROW("MorvaEngine.Canvas::get_pixelPerfect()", "<Canvas>", EXPECT_FALSE(r.canvas->get_pixelPerfect())),
        ROW("MorvaEngine.Canvas::get_renderOrder()", "<Canvas>", Recorder().SetResult(call, 4); EXPECT_EQ(4, r.canvas->get_renderOrder())),
        ROW("MorvaEngine.Canvas::get_overrideSorting()", "<Canvas>", Recorder().SetResult(call, true); EXPECT_TRUE(r.canvas->get_overrideSorting())),
        ROW("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)", "<Canvas>, true", r.canvas->set_overrideSorting(true)),
        ROW("MorvaEngine.Canvas::get_sortingOrder()", "<Canvas>", Recorder().SetResult(call, 10); EXPECT_EQ(10, r.canvas->get_sortingOrder())),
        ROW("MorvaEngine.Canvas::set_sortingOrder(System.Int32)", "<Canvas>, -3", r.canvas->set_sortingOrder(-3)),
        ROW("MorvaEngine.Canvas::get_targetDisplay()", "<Canvas>", Recorder().SetResult(call, 2); EXPECT_EQ(2, r.canvas->get_targetDisplay())),
        ROW("MorvaEngine.Canvas::get_sortingLayerID()", "<Canvas>", Recorder().SetResult(call, 77); EXPECT_EQ(77, r.canvas->get_sortingLayerID())),
        ROW("MorvaEngine.Canvas::set_sortingLayerID(System.Int32)", "<Canvas>, 5", r.canvas->set_sortingLayerID(5)),
        ROW("MorvaEngine.Canvas::get_rootCanvas()", "<Canvas>", Answer(call, r.canvas); EXPECT_TRUE(ReferenceEquals(r.canvas, r.canvas->get_rootCanvas()))),
        ROW("MorvaEngine.Canvas::GetDefaultCanvasMaterial()", "",
            Answer(call, r.material); EXPECT_TRUE(ReferenceEquals(r.material, Canvas::GetDefaultCanvasMaterial()))),
        ROW("MorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()", "",
            Answer(call, r.material); EXPECT_TRUE(ReferenceEquals(r.material, Canvas::GetETC1SupportedCanvasMaterial()))),
        ROW("MorvaEngine.CanvasGroup::get_alpha()", "<CanvasGroup>", Recorder().SetResult(call, 0.5f); EXPECT_EQ(0.5f, r.group->get_alpha())),
        ROW("MorvaEngine.CanvasGroup::set_alpha(System.Single)", "<CanvasGroup>, 0.25", r.group->set_alpha(0.25f)),
        ROW("MorvaEngine.CanvasGroup::get_interactable()", "<CanvasGroup>", Recorder().SetResult(call, true);
            EXPECT_TRUE(r.group->get_interactable())),
        ROW("MorvaEngine.CanvasGroup::get_ignoreParentGroups()", "<CanvasGroup>", EXPECT_FALSE(r.group->get_ignoreParentGroups())),
        ROW("MorvaEngine.CanvasRenderer::DisableRectClipping()", "<CanvasRenderer>", r.renderer->DisableRectClipping()),
        ROW("MorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)", "<CanvasRenderer>, true", r.renderer->set_hasPopInstruction(true)),
        ROW("MorvaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)", "<CanvasRenderer>, 2", r.renderer->set_popMaterialCount(2)),
        ROW("MorvaEngine.CanvasRenderer::SetPopMaterial(MorvaEngine.Material,System.Int32)", "<CanvasRenderer>, <Material>, 1",
            r.renderer->SetPopMaterial(r.material, 1)),
        ROW("MorvaEngine.CanvasRenderer::SetAlphaTexture(MorvaEngine.Texture)", "<CanvasRenderer>, <Texture>", r.renderer->SetAlphaTexture(r.texture)),
        ROW("MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)", "<CanvasRenderer>, <Mesh>", r.renderer->SetMesh(r.mesh)),
        ROW("MorvaEngine.CanvasRenderer::Clear()", "<CanvasRenderer>", r.renderer->Clear()),
        ROW("MorvaEngine.CanvasRenderer::get_cull()", "<CanvasRenderer>", r.renderer->set_cull(true); EXPECT_TRUE(r.renderer->get_cull())),
        ROW("MorvaEngine.CanvasRenderer::set_cull(System.Boolean)", "<CanvasRenderer>, false", r.renderer->set_cull(false)),
        ROW("MorvaEngine.CanvasRenderer::get_absoluteDepth()", "<CanvasRenderer>", Recorder().SetResult(call, 12);
            EXPECT_EQ(12, r.renderer->get_absoluteDepth())),
        ROW("MorvaEngine.CanvasRenderer::get_hasMoved()", "<CanvasRenderer>", fake_engine::SetCanvasHasMoved(r.renderer.GetObject(), true);
            EXPECT_TRUE(r.renderer->get_hasMoved())),
        // Materials, fonts, GUI elements
        ROW("MorvaEngine.Material::set_renderQueue(System.Int32)", "<Material>, 3000", r.material->set_renderQueue(3000)),
        ROW("MorvaEngine.Material::EnableKeyword(System.String)", "<Material>, \"GLOW_ON\"", r.material->EnableKeyword(QUORAX_STR("GLOW_ON"))),
        ROW("MorvaEngine.Material::DisableKeyword(System.String)", "<Material>, \"GLOW_ON\"", r.material->DisableKeyword(QUORAX_STR("GLOW_ON"))),
        ROW("MorvaEngine.Font::get_material()", "<Font>", Answer(call, r.material); EXPECT_TRUE(ReferenceEquals(r.material, r.font->get_material()))),
        ROW("MorvaEngine.Font::HasCharacter(System.Char)", "<Font>, u+38065", Recorder().SetResult(call, true);
            EXPECT_TRUE(r.font->HasCharacter(u'\u94b1'))),
        ROW("MorvaEngine.Font::get_dynamic()", "<Font>", Recorder().SetResult(call, true); EXPECT_TRUE(r.font->get_dynamic())),
        ROW("MorvaEngine.Font::get_fontSize()", "<Font>", Recorder().SetResult(call, 24); EXPECT_EQ(24, r.font->get_fontSize())),
        ROW("MorvaEngine.GUITexture::set_texture(MorvaEngine.Texture)", "<GUITexture>, <Texture>", r.badge->set_texture(r.texture)),
    };
#undef ROW

    class ForwarderBindingTest : public ApiTest
    {
    };
}

TEST_F(ForwarderBindingTest, EachMemberReachesItsCallWithItsArguments)
{
    FakeEngine& engine = Engine();
    Ref<GameObject> go = engine.CreateGameObject("Table");
    Receivers r;
    r.animator = Add<Animator>(engine, go);
    r.source = Add<AudioSource>(engine, go);
    r.camera = Add<Camera>(engine, go);
    r.canvas = Add<Canvas>(engine, go);
    r.group = Add<CanvasGroup>(engine, go);
    r.renderer = Add<CanvasRenderer>(engine, go);
    r.badge = Add<GUITexture>(engine, go);
    r.clip = Make<AudioClip>("chip");
    r.font = Make<Font>("Hei");
    r.bundle = Make<AssetBundle>("tables");
    r.manifest = Make<AssetBundleManifest>("manifest");
    r.texture = Make<Texture>("felt");
    r.mesh = Make<Mesh>("card");
    r.material = New<Material>(Make<Shader>("UI/Default"));
    r.createRequest = Ref<AssetBundleCreateRequest>::FromObject(fake_engine::NewOperation(ClassOf<AssetBundleCreateRequest>()));
    r.request = Ref<AssetBundleRequest>::FromObject(fake_engine::NewOperation(ClassOf<AssetBundleRequest>()));

    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.call);
        const size_t before = Recorder().Count(row.call);
        try
        {
            row.invoke(r, row.call);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            ADD_FAILURE() << "raised " << FullName(w.Exception()->QuoraxGetClass()) << ": "
                          << Utf8(Cast<System::Exception>(w.Exception())->get_Message());
            continue;
        }
        ASSERT_EQ(before + 1, Recorder().Count(row.call)) << "one call of this name";
        EXPECT_EQ(row.args, Recorder().Last(row.call)->args);
    }
}

TEST_F(ForwarderBindingTest, TheEngineFindsItsEntryPointsByName)
{
    struct Row
    {
        const char* nameSpace;
        const char* className;
        const char* method;  // null: the class alone
        int32_t parameters;
        bool isStatic;
    };
    const Row rows[] = {
        { "MorvaEngine", "Application", "CallLogCallback", 4, true },
        { "MorvaEngine", "Application", "CallLowMemory", 0, true },
        { "MorvaEngine", "Camera", "FireOnPreCull", 1, true },
        { "MorvaEngine", "Camera", "FireOnPreRender", 1, true },
        { "MorvaEngine", "Camera", "FireOnPostRender", 1, true },
        { "MorvaEngine", "Canvas", "SendWillRenderCanvases", 0, true },
        { "MorvaEngine", "AudioClip", "InvokePCMReaderCallback_Internal", 1, false },
        { "MorvaEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal", 1, false },
        { "MorvaEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", 1, true },
        { "MorvaEngine", "Font", "InvokeTextureRebuilt_Internal", 1, true },
        { "MorvaEngine", "AnimationCurve", nullptr, 0, false },
        { "MorvaEngine", "Gradient", nullptr, 0, false },
        { "MorvaEngine", "AsyncOperation", nullptr, 0, false },
        { "MorvaEngine", "AssetBundleCreateRequest", nullptr, 0, false },
        { "MorvaEngine", "AssetBundleRequest", nullptr, 0, false },
        { "MorvaEngine", "AnimationEvent", nullptr, 0, false },
        { "MorvaEngine.Experimental.Director", "Playable", nullptr, 0, false },
        { "MorvaEngine.Experimental.Director", "ScriptPlayable", "PrepareFrame", 1, false },
    };
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    ASSERT_TRUE(image != nullptr);
    for (const Row& row : rows)
    {
        const QuoraxClass* klass = QuoraxClassFromName(image, row.nameSpace, row.className);
        ASSERT_TRUE(klass != nullptr) << row.nameSpace << "." << row.className;
        if (row.method == nullptr)
            continue;
        const MethodInfo* method = QuoraxClassGetMethodFromName(klass, row.method, row.parameters);
        ASSERT_TRUE(method != nullptr) << row.className << "::" << row.method;
        EXPECT_EQ(row.isStatic, !QuoraxMethodIsInstance(method)) << row.method;
    }
}

}  // namespace forwarder_binding_tests
