/*
 * Renders the scene's cameras into one of the render textures in Targets, either for a preview
 * that darkens over time or for a JPEG file. Awake hooks OnPanelOpening into the registry's open
 * listener, and a pop-up request then leads to TakeSnapshot without a file name. TakeSnapshot
 * swaps the preview material, sorts the cameras and passes them to Capture; Update then fades the
 * picture. EndSnapshot stops the fade and restores the material, while HidePreview switches the
 * preview camera off, so ending a preview completely takes both.
 */
#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/GameText.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Core/Graphic.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game
{
    using System::String;
    using MorvaEngine::Camera;
    using MorvaEngine::Object;

    namespace
    {
        // Target 0 is the phone build's.
        constexpr const char* kSnapshotPhoneText = deployment::kAppleFolder;
    }

    ScreenSnapshot::ScreenSnapshot()
    {
        FadeColor = MorvaEngine::Color::get_white();
        // At this step white reaches black after 500 updates (1 / 0.002).
        FadeStep = 0.002f;
    }

    void ScreenSnapshot::Awake()
    {
        Ref<ScreenSnapshot> self(this);
        Instance = self;
        // Combined with the existing delegate rather than assigned, so listeners added earlier
        // keep being called.
        PanelRegistry::OpenListener = Cast<System::Action<StringRef>>(
            System::Delegate::Combine(PanelRegistry::OpenListener, System::Action<StringRef>::Bind<&ScreenSnapshot::OnPanelOpening>(self)));
    }

    void ScreenSnapshot::ChooseTarget()
    {
        TargetIndex = 0;
        if (!String::op_Equality(BaseFun::platformTag, Text(kSnapshotPhoneText)))
            TargetIndex = 1;
    }

    int32_t ScreenSnapshot::RequestKind(StringRef request)
    {
        try
        {
            // Constructing the record parses the request. A layout that does not parse throws, and
            // the catch turns that into the refused kind, so the open listener simply takes no
            // snapshot.
            Ref<PanelRecord> record = New<PanelRecord>(request);
            if (String::IsNullOrEmpty(record->GetPart1()))
                return kRefusedKind;
            return record->Part4Matches() ? kPopupKind : kInPlaceKind;
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The registry refuses it as well.
            return kRefusedKind;
        }
    }

    void ScreenSnapshot::OnPanelOpening(StringRef request)
    {
        // The null file name selects the preview: the camera goes on and no file is written.
        if (RequestKind(request) == kPopupKind)
            TakeSnapshot(nullptr);
    }

    void ScreenSnapshot::TakeSnapshot(StringRef fileName)
    {
        // Remembered once, before the first swap. EndSnapshot restores this material, and the
        // comparison below uses it to tell whether the swap has already been made.
        if (OriginalMaterial.Get() == nullptr)
            OriginalMaterial = PreviewImage->get_material();
        Fading = true;
        // A further snapshot while the preview is showing skips this block, as the image already
        // has the snapshot material and its texture.
        if (PreviewImage->get_material() == OriginalMaterial)
        {
            PreviewImage->set_material(SnapshotMaterial);
            PreviewImage->get_material()->set_texture(Targets->at(TargetIndex));
        }
        PreviewCamera->set_enabled(fileName.Get() == nullptr);
        Ref<CameraList> ordered = New<CameraList>();
        Ref<Array<Ref<Camera>>> all = Camera::get_allCameras();
        for (int32_t i = 0; i < all->get_Length(); ++i)
        {
            Ref<Camera> camera = all->at(i);
            // Left out so that the preview does not become part of its own picture.
            if (camera == PreviewCamera)
                continue;
            const float depth = camera->get_depth();
            // Insertion sort: the camera goes before the first one of greater depth, or at the end
            // if there is none. The strict comparison keeps equal depths in arrival order: depths
            // 2, 0, 2 become 0, then the first 2, then the second 2.
            int32_t at = ordered->get_Count();
            for (int32_t j = 0; j < ordered->get_Count(); ++j)
                if (ordered->get_Item(j)->get_depth() > depth)
                {
                    at = j;
                    break;
                }
            ordered->Insert(at, camera);
        }
        Cameras = ordered;
        Capture(ordered->ToArray(), fileName);
    }

    void ScreenSnapshot::Capture(Ref<Array<Ref<Camera>>> cameras, StringRef fileName)
    {
        FadeColor = MorvaEngine::Color::get_white();
        Ref<MorvaEngine::RenderTexture> target = Targets->at(TargetIndex);
        for (int32_t i = 0; i < cameras->get_Length(); ++i)
        {
            Ref<Camera> camera = cameras->at(i);
            // Each camera's own target is put back after the render, or it would go on drawing
            // into the texture instead of its usual output.
            Ref<MorvaEngine::RenderTexture> kept = camera->get_targetTexture();
            camera->set_targetTexture(target);
            camera->Render();
            camera->set_targetTexture(kept);
        }
        if (String::IsNullOrEmpty(fileName))
            return;
        const int32_t width = target->get_width();
        const int32_t height = target->get_height();
        Ref<MorvaEngine::Texture2D> shot =
            New<MorvaEngine::Texture2D>(width, height, (MorvaEngine::TextureFormat)kReadbackFormat, false);
        // ReadPixels reads from the active render texture, so the target is made active for the
        // copy and the previous one is restored afterwards.
        Ref<MorvaEngine::RenderTexture> active = MorvaEngine::RenderTexture::get_active();
        MorvaEngine::RenderTexture::set_active(target);
        shot->ReadPixels(MorvaEngine::Rect(0.0f, 0.0f, (float)width, (float)height), 0, 0);
        shot->Apply();
        MorvaEngine::RenderTexture::set_active(active);
        Ref<Array<uint8_t>> bytes = shot->EncodeToJPG(kJpegQuality);
        System::IO::File::WriteAllBytes(PathOf(fileName), bytes);
        // The garbage collector does not free an engine texture, so the temporary one is destroyed
        // explicitly.
        Object::DestroyImmediate(shot);
    }

    ScreenSnapshot::StringRef ScreenSnapshot::PathOf(StringRef fileName)
    {
        // No extension is added: "a.jpg" gives the data folder followed by "/a.jpg", so the caller
        // supplies the full file name.
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kPathSeparator), fileName);
    }

    void ScreenSnapshot::EndSnapshot()
    {
        Fading = false;
        if (PreviewImage->get_material() != OriginalMaterial)
            PreviewImage->set_material(OriginalMaterial);
    }

    void ScreenSnapshot::HidePreview() { PreviewCamera->set_enabled(false); }

    void ScreenSnapshot::Update()
    {
        // The camera test also keeps file snapshots from fading, since TakeSnapshot sets Fading
        // for them too but switches the preview camera off. Both objects are checked before use
        // because scene references may be unset.
        if (!Fading || !Object::op_Implicit(PreviewCamera) || !PreviewCamera->get_enabled() || !Object::op_Implicit(PreviewImage))
            return;
        Ref<MorvaEngine::Material> material = PreviewImage->get_material();
        if (!Object::op_Implicit(material))
            return;
        // The step is per frame, not per second, so the speed follows the frame rate. After 100
        // updates each channel is at about 0.8; alpha stays unchanged.
        FadeColor.r -= FadeStep;
        FadeColor.g -= FadeStep;
        FadeColor.b -= FadeStep;
        material->SetColor(Text(kColorProperty), FadeColor);
    }
}

QUORAX_REGISTER(game::ScreenSnapshot, game::kGameImage)
{
    QUORAX_FIELD(FadeColor);
    QUORAX_FIELD(PreviewCamera);
    QUORAX_FIELD(PreviewImage);
    QUORAX_FIELD(Targets);
    QUORAX_FIELD(TargetIndex);
    QUORAX_FIELD(SnapshotMaterial);
    QUORAX_FIELD(OriginalMaterial);
    QUORAX_FIELD(Fading);
    QUORAX_FIELD(Cameras);
    QUORAX_FIELD(FadeStep);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(ChooseTarget);
    // The same method is also registered as Start, the name under which the engine runs it.
    QUORAX_METHOD_NAMED(ChooseTarget, "Start");
    QUORAX_METHOD(OnPanelOpening);
    QUORAX_METHOD(RequestKind);
    QUORAX_METHOD(TakeSnapshot);
    QUORAX_METHOD(Capture);
    QUORAX_METHOD(EndSnapshot);
    QUORAX_METHOD(HidePreview);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(PathOf);
}
