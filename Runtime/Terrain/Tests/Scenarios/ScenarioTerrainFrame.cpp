// Terrains drawn end to end in the headless player: the data folder's first scene holds two
// flat neighbouring terrains (their data, layer textures and the terrain shaders from the
// data folder) lit by a flat white ambient, and a camera looking straight down that draws
// them into a 64 x 64 target over blue. The target's pixels, as a text map (one character per pixel:
// '.' dark, 'r', 'g', 'b' or 'w' by the strongest channels), equal the reviewed golden
// record (MORVA_UPDATE_GOLDEN=1 rewrites it).
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Tests/Scenarios/ParticleScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tests/TerrainSceneSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace scenario_terrain_frame
{
    constexpr int kSize = 64;
    constexpr int kFrames = 3;
    constexpr double kFrameTime = 1.0 / 60.0;

    InstanceID s_Data[2] = {kInstanceIDNone, kInstanceIDNone};

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        const uint8_t red[4] = {200, 40, 0, 255}, green[4] = {20, 180, 60, 255};
        Texture2D* textures[2] = {terrainscene::MakeSolidTexture(red), terrainscene::MakeSolidTexture(green)};
        for (int i = 0; i < 2; ++i)
        {
            CHECK(textures[i] != nullptr);
            if (textures[i] == nullptr)
                continue;
            // The alpha and base maps are made when the player awakes the data.
            TerrainData* data = terrainscene::MakeFlatData(textures[i]);
            s_Data[i] = data->GetInstanceID();
            assets.push_back(textures[i]);
            assets.push_back(data);
        }
    }

    void SetTerrain(GameObject& gameObject, void* which)
    {
        Terrain* terrain = gameObject.QueryComponent<Terrain>();
        if (terrain != nullptr)
            terrain->SetTerrainData(s_Data[which != nullptr ? 1 : 0]);
    }

    // Orthographic, straight down from (32, 50, 16), 64 units across, cleared to blue (so that
    // a gap along the seam would show).
    void SetTopView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kSize / 2);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera->SetHDR(false);
        camera->SetAllowMSAA(false);
        camera->SetFar(200);
        view.QueryComponent<Transform>()->SetRotation(Quaternionf(0.70710678f, 0, 0, 0.70710678f));
    }

    void SetWhiteAmbient(Object& object, void*)
    {
        RenderSettings& settings = static_cast<RenderSettings&>(object);
        settings.SetAmbientMode(kAmbientFlat);
        settings.SetAmbientColors(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
        settings.SetAmbientIntensity(1.0f);
    }

    int s_Right = 1;

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject left, right, view;
        left.path = "Left";
        right.path = "Right";
        right.x = 32.0f;
        for (DataFolderNativeObject* terrain : {&left, &right})
        {
            terrain->components = {"Terrain"};
            terrain->setFields = &SetTerrain;
        }
        right.userData = &s_Right;
        view.path = "View";
        view.x = 32.0f;
        view.y = 50.0f;
        view.z = 16.0f;
        view.components = {"Camera"};
        view.setFields = &SetTopView;
        options.m_NativeObjects = {left, right, view};
        options.makeLevelObjects = &MakeAssets;
        options.setRenderSettingsFields = &SetWhiteAmbient;
        return options;
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* terrains[2] = {scenario::FindGameObject("Left"), scenario::FindGameObject("Right")};
        CHECK(viewObject != nullptr && terrains[0] != nullptr && terrains[1] != nullptr);
        if (viewObject == nullptr || terrains[0] == nullptr || terrains[1] == nullptr)
            return;
        RenderTexture* target = particlescenario::MakeCameraTarget(*viewObject->QueryComponent<Camera>(), kSize);
        for (int frame = 0; frame < kFrames; ++frame)
            scenario::Frame(kFrameTime);

        std::vector<uint8_t> rgba;
        CHECK(particlescenario::ReadTarget(*target, kSize, rgba));
        std::string record;
        int red = 0, green = 0;
        for (int y = kSize - 1; y >= 0; --y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const char c = particlescenario::PixelCharacter(&rgba[((size_t)y * kSize + (size_t)x) * 4]);
                red += c == 'r';
                green += c == 'g';
                record += c;
            }
            record += '\n';
        }
        // Each terrain covers 32 x 32 pixels.
        CHECK(red == 32 * 32);
        CHECK(green == 32 * 32);
        scenario::CheckGolden(record, MORVA_TERRAIN_FRAME_GOLDEN);

        viewObject->QueryComponent<Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_terrain_frame", &scenario_terrain_frame::Options, &scenario_terrain_frame::Play,
                          "terrain frame scenario passed"});
}
