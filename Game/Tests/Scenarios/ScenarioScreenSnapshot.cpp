// The screen snapshot's file capture in the headless player, on the OpenGL ES device over
// Mesa: two scene cameras (depth 0 over the whole target in red, depth 1 over its right half
// in green) and an enabled preview camera (blue, the highest depth) render into a 64 x 32
// render texture; the file under the persistent data path is a JPEG of that size whose
// left half is red and right half green when read back with libjpeg (the preview camera
// never drew, and the cameras drew in depth order), and the preview camera ends disabled.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <jpeglib.h>

#include <string>
#include <vector>

#include "Game/Common/ScreenSnapshot.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Image.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"

using quorax::Ref;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 32;
    constexpr const char* kShotName = "shot.jpg";
    // Quality 100 over flat halves whose edge falls on a block edge: a few levels at most.
    constexpr int kCodecTolerance = 6;

    struct Rgb
    {
        int r, g, b;
    };
    constexpr Rgb kRed = { 255, 0, 0 };
    constexpr Rgb kGreen = { 0, 255, 0 };

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "ScreenSnapshot", "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "Image", "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        return options;
    }

    // A camera that clears its part of the view (normalised rectangle) to one colour.
    Ref<MorvaEngine::Camera> ClearingCamera(const char* name, float depth, const Rectf& viewport, const ColorRGBAf& colour)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(S(name));
        Ref<MorvaEngine::Camera> camera = go->AddComponent<MorvaEngine::Camera>();
        Camera* native = static_cast<Camera*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(camera.GetObject())));
        native->SetClearFlags(2);  // solid colour
        native->SetBackgroundColor(colour);
        native->SetNormalizedViewportRect(viewport);
        native->SetHDR(false);
        native->SetAllowMSAA(false);
        camera->set_depth(depth);
        return camera;
    }

    struct Decoded
    {
        int width = 0, height = 0, components = 0;
        std::vector<unsigned char> pixels;  // rows top-down
        const unsigned char* At(int x, int y) const { return &pixels[((size_t)y * width + x) * components]; }
    };

    bool DecodeJpeg(const std::string& path, Decoded& out)
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        const bool header = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
        if (header)
        {
            // Chroma as stored: the smoothing upsampler would blend it across the halves' edge.
            info.do_fancy_upsampling = FALSE;
            jpeg_start_decompress(&info);
            out.width = (int)info.output_width;
            out.height = (int)info.output_height;
            out.components = info.output_components;
            out.pixels.resize((size_t)out.width * out.height * out.components);
            while (info.output_scanline < info.output_height)
            {
                JSAMPROW row = &out.pixels[(size_t)info.output_scanline * out.width * out.components];
                jpeg_read_scanlines(&info, &row, 1);
            }
            jpeg_finish_decompress(&info);
        }
        jpeg_destroy_decompress(&info);
        fclose(file);
        return header;
    }

    bool Near(const unsigned char* p, Rgb expected)
    {
        return abs(p[0] - expected.r) <= kCodecTolerance && abs(p[1] - expected.g) <= kCodecTolerance && abs(p[2] - expected.b) <= kCodecTolerance;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The persistent data path inside the scenario's temporary folder, removed with it.
        const std::string documents = bundle.substr(0, bundle.rfind('/')) + "/Documents";
        mkdir(documents.c_str(), 0700);
        setenv("MORVA_DOCUMENTS_PATH", documents.c_str(), 1);
        scenario::StartPlayer(bundle, argc, argv);
        Frame();

        // The data folder's own camera (on "Main") stays out of it.
        MorvaEngine::GameObject::Find(S("Main"))->GetComponent<MorvaEngine::Camera>()->set_enabled(false);
        // Made before the depth-0 camera: the snapshot orders by depth, not by creation.
        ClearingCamera("Right", 1.0f, Rectf(0.5f, 0.0f, 0.5f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        Ref<MorvaEngine::Camera> whole = ClearingCamera("Whole", 0.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        Ref<MorvaEngine::Camera> preview = ClearingCamera("Preview", 5.0f, Rectf(0.0f, 0.0f, 1.0f, 1.0f), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));

        GameObjectRef holder = quorax::New<MorvaEngine::GameObject>(S("Snapshot"));
        Ref<game::ScreenSnapshot> snapshot = holder->AddComponent<game::ScreenSnapshot>();
        CHECK(game::ScreenSnapshot::Instance.Get() == snapshot.Get());
        GameObjectRef imageObject = game_scenario::RectObject("Preview image", nullptr, MorvaEngine::Vector2(100.0f, 100.0f));
        Ref<MorvaEngine::UI::Image> image = imageObject->AddComponent<MorvaEngine::UI::Image>();
        Ref<MorvaEngine::Shader> shader = MorvaEngine::Shader::Find(S("UI/Default"));
        CHECK(MorvaEngine::Object::op_Implicit(shader));
        image->set_material(quorax::New<MorvaEngine::Material>(shader));
        snapshot->PreviewCamera = preview;
        snapshot->PreviewImage = image;
        snapshot->SnapshotMaterial = quorax::New<MorvaEngine::Material>(shader);
        snapshot->Targets = quorax::Array<Ref<MorvaEngine::RenderTexture>>::New(1);
        snapshot->Targets->at(0) = quorax::New<MorvaEngine::RenderTexture>(kWidth, kHeight, 24);
        snapshot->TargetIndex = 0;

        snapshot->TakeSnapshot(S(kShotName));
        CHECK(!preview->get_enabled());
        CHECK(snapshot->Cameras->get_Count() == 2 && snapshot->Cameras->get_Item(0).Get() == whole.Get());

        Decoded shot;
        CHECK(DecodeJpeg(documents + "/" + kShotName, shot));
        CHECK(shot.width == kWidth && shot.height == kHeight && shot.components == 3);
        if (shot.width != kWidth || shot.height != kHeight || shot.components != 3)
            return;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += Near(shot.At(x, y), x < kWidth / 2 ? kRed : kGreen) ? 0 : 1;
        CHECK(wrong == 0);
        if (wrong != 0)
        {
            const unsigned char* left = shot.At(8, kHeight / 2);
            const unsigned char* right = shot.At(kWidth - 8, kHeight / 2);
            printf("  %d pixels off; left (%d, %d, %d), right (%d, %d, %d)\n", wrong, left[0], left[1], left[2], right[0], right[1], right[2]);
        }
        Frame();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { touchscenario::PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_screen_snapshot", &ScenarioOptions, &PlayChecked, "screen snapshot scenario passed" });
}
