// A card mesh drawn in the headless player, on the OpenGL ES device over Mesa: a quad whose
// mesh filter and renderer sit in the scene, over a 2 x 2 atlas texture (one texel per cell,
// point-sampled) with the UI's default shader (texture x vertex colour). The orthographic
// camera sees only the quad, so every pixel read back from its target is the shown cell's
// texel times the card's tint:
//   - SetCard(1) shows cell (1, 0), then SetCard(0) cell (0, 0) (the cache holds (1, 0) by then);
//   - the card picker's selection shade multiplies the cell's colour by 0.71;
//   - a new card mesh over that mesh (showing cell (1, 0) again) shows cell (0, 0) at once.
#include <math.h>
#include <stdio.h>

#include <string>

#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/MeshUVGrid.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

using quorax::Ref;
using scenario::Frame;
using MorvaEngine::Color;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;

namespace
{
    constexpr int kSize = 16;
    constexpr int kAtlasCells = 2;  // columns and rows
    constexpr int kPointFilter = 0;
    constexpr int kClampWrap = 1;
    constexpr float kTolerance = 2.0f;  // 8-bit levels

    // The texels of the atlas, rows bottom-up as SetPixels takes them; cell row 0 is the top.
    const Color kCell00(1.0f, 0.6f, 0.2f, 1.0f);
    const Color kCell10(0.2f, 0.4f, 1.0f, 1.0f);
    const Color kCell01(0.0f, 1.0f, 0.0f, 1.0f);
    const Color kCell11(1.0f, 0.0f, 1.0f, 1.0f);

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    template<class Native, class Managed>
    Native* NativeOf(Ref<Managed> object)
    {
        return static_cast<Native*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(object.GetObject())));
    }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "CardMesh", "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "MeshUVGrid", "", game::kGameImage, 0 });
        DataFolderNativeObject card;
        card.path = "Card";
        card.components = { "MeshFilter", "MeshRenderer" };
        DataFolderNativeObject view;
        view.path = "View";
        view.z = -10.0f;
        view.components = { "Camera" };
        view.setFields = [](GameObject& go, void*) {
            // Two units high over a square target: exactly the quad.
            ::Camera* camera = go.QueryComponent<::Camera>();
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(1.0f);
            camera->SetClearFlags(2);  // solid colour
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetDepth(10.0f);
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
        };
        options.m_NativeObjects = { card, view };
        return options;
    }

    // A quad over the whole view whose UVs address the atlas's first cell (mode 0 offsets them).
    Ref<MorvaEngine::Mesh> CellQuad()
    {
        Ref<MorvaEngine::Mesh> mesh = quorax::New<MorvaEngine::Mesh>();
        Ref<quorax::Array<Vector3>> vertices = quorax::Array<Vector3>::New(4);
        vertices->at(0) = Vector3(-1.0f, -1.0f, 0.0f);
        vertices->at(1) = Vector3(1.0f, -1.0f, 0.0f);
        vertices->at(2) = Vector3(-1.0f, 1.0f, 0.0f);
        vertices->at(3) = Vector3(1.0f, 1.0f, 0.0f);
        Ref<quorax::Array<Vector2>> uvs = quorax::Array<Vector2>::New(4);
        uvs->at(0) = Vector2(0.0f, 0.5f);
        uvs->at(1) = Vector2(0.5f, 0.5f);
        uvs->at(2) = Vector2(0.0f, 1.0f);
        uvs->at(3) = Vector2(0.5f, 1.0f);
        Ref<quorax::Array<int32_t>> triangles = quorax::Array<int32_t>::New(6);
        const int32_t order[] = { 0, 2, 1, 2, 3, 1 };
        for (int i = 0; i < 6; ++i)
            triangles->at(i) = order[i];
        mesh->set_vertices(vertices);
        mesh->set_uv(uvs);
        mesh->set_triangles(triangles);
        return mesh;
    }

    Ref<MorvaEngine::Texture2D> AtlasTexture()
    {
        Ref<MorvaEngine::Texture2D> texture = quorax::New<MorvaEngine::Texture2D>(kAtlasCells, kAtlasCells, MorvaEngine::TextureFormat::RGBA32, false);
        Ref<quorax::Array<Color>> texels = quorax::Array<Color>::New(4);
        texels->at(0) = kCell01;
        texels->at(1) = kCell11;
        texels->at(2) = kCell00;
        texels->at(3) = kCell10;
        texture->SetPixels(texels);
        texture->Apply();
        ::Texture2D* native = NativeOf<::Texture2D>(texture);
        native->SetFilterMode(kPointFilter);
        native->SetWrapMode(kClampWrap);
        return texture;
    }

    Ref<game::MeshUVGrid> Atlas(Ref<MorvaEngine::Mesh> quad)
    {
        Ref<MorvaEngine::GameObject> go = quorax::New<MorvaEngine::GameObject>(S("Atlas"));
        Ref<game::MeshUVGrid> atlas = go->AddComponent<game::MeshUVGrid>();
        Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
        settings->textureWidth = kAtlasCells;
        settings->textureHeight = kAtlasCells;
        settings->cellWidth = 1;
        settings->cellHeight = 1;
        settings->cellMargin = 0;
        settings->mesh = quad;
        atlas->settings = settings;
        atlas->mode = game::CardMesh::kThirteenColumns;
        atlas->Init();
        return atlas;
    }

    // Every pixel of the target within a few levels of the colour; the first one off is printed.
    bool ShowsEverywhere(RenderTexture& target, Color expected, const char* what)
    {
        uint8_t rgba[kSize * kSize * 4] = {};
        ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, rgba);
        RenderTexture::SetActive(&target);
        const bool read = GetGraphicsDevice().ReadbackImage(view, 0, 0, kSize, kSize, 0, 0);
        RenderTexture::SetActive(nullptr);
        CHECK(read);
        const float e[3] = { expected.r * 255.0f, expected.g * 255.0f, expected.b * 255.0f };
        for (int i = 0; i < kSize * kSize; ++i)
        {
            const uint8_t* p = &rgba[i * 4];
            if (fabsf((float)p[0] - e[0]) > kTolerance || fabsf((float)p[1] - e[1]) > kTolerance || fabsf((float)p[2] - e[2]) > kTolerance)
            {
                printf("  %s: pixel (%d, %d) is (%d, %d, %d), expected (%.1f, %.1f, %.1f)\n", what, i % kSize, i / kSize, p[0], p[1], p[2], e[0],
                       e[1], e[2]);
                return false;
            }
        }
        return read;
    }

    Color Shaded(Color c, float shade) { return Color(c.r * shade, c.g * shade, c.b * shade, c.a); }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* viewObject = scenario::FindGameObject("View");
        GameObject* cardObject = scenario::FindGameObject("Card");
        CHECK(viewObject != nullptr && cardObject != nullptr);
        if (viewObject == nullptr || cardObject == nullptr)
            return;
        // The data folder's own camera (on "Main") stays out of it.
        MorvaEngine::GameObject::Find(S("Main"))->GetComponent<MorvaEngine::Camera>()->set_enabled(false);

        Ref<MorvaEngine::Shader> shader = MorvaEngine::Shader::Find(S("UI/Default"));
        CHECK(MorvaEngine::Object::op_Implicit(shader));
        Ref<MorvaEngine::Material> material = quorax::New<MorvaEngine::Material>(shader);
        material->set_texture(AtlasTexture());
        MeshRenderer* renderer = cardObject->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(NativeOf<::Material>(material)->GetInstanceID(), 0);

        Ref<MorvaEngine::Mesh> quad = CellQuad();
        Ref<MorvaEngine::GameObject> card = MorvaEngine::GameObject::Find(S("Card"));
        card->GetComponent<MorvaEngine::MeshFilter>()->set_mesh(quad);
        Ref<game::CardMesh> face = card->AddComponent<game::CardMesh>();
        face->atlas = Atlas(quad);
        face->SetColor(false, Color::get_white());

        // The player has no back buffer (a surfaceless context): the camera draws into a target.
        RenderTexture* target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        target->AssignNewInstanceID();
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->AwakeAfterLoad(0);
        viewObject->QueryComponent<::Camera>()->SetTargetTexture(target);

        face->SetCard(1);
        CHECK(face->get_Column() == 1 && face->get_Row() == 0);
        Frame();
        CHECK(ShowsEverywhere(*target, kCell10, "card 1"));

        face->SetCard(0);
        Frame();
        CHECK(ShowsEverywhere(*target, kCell00, "card 0"));

        const float shade = game::CardPicker::kSelectionShade;
        face->SetColor(false, Color(shade, shade, shade, 1.0f));
        Frame();
        CHECK(ShowsEverywhere(*target, Shaded(kCell00, shade), "selected card 0"));

        // A new card mesh over a mesh still showing another cell: its first card is written
        // even when it is cell (0, 0), which its empty cache would otherwise take as shown.
        face->SetCard(1);
        MorvaEngine::Object::DestroyImmediate(face);
        Ref<game::CardMesh> fresh = card->AddComponent<game::CardMesh>();
        fresh->atlas = Atlas(quad);
        fresh->SetCard(0);
        Frame();
        CHECK(ShowsEverywhere(*target, Shaded(kCell00, shade), "a new card mesh's card 0"));

        viewObject->QueryComponent<::Camera>()->SetTargetTexture(nullptr);
        DestroyObjectImmediate(target);
        Frame();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { touchscenario::PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_card_mesh", &ScenarioOptions, &PlayChecked, "card mesh scenario passed" });
}
