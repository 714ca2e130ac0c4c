#pragma once
// A screen snapshot component on the fake engine, ready to take snapshots: a preview camera
// (enabled, listed among the scene's cameras), a UI image with its own material, a snapshot
// material and two render targets of 64 x 32 and 32 x 16. Everything hangs off the
// component, which the caller keeps where the collector looks (static storage).

#include "Game/Common/ScreenSnapshot.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/UI/Widgets/Image.h"

namespace game_test
{
    inline Ref<MorvaEngine::Camera> AddSceneCamera(const char* name, float depth)
    {
        Ref<MorvaEngine::Camera> camera =
            Cast<MorvaEngine::Camera>(FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject(name), ClassOf<MorvaEngine::Camera>()));
        fake_engine::AddSceneCamera(camera.GetObject()).depth = depth;
        return camera;
    }

    // A script's constructor run on a component the fake added, its native binding kept.
    inline void ConstructAdded(const Ref<MorvaEngine::Component>& c)
    {
        void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
        void* bound = *native;
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        *native = bound;
    }

    inline Ref<game::ScreenSnapshot> MakeSnapshotRig()
    {
        FakeEngine& engine = FakeEngine::Get();
        Ref<MorvaEngine::Component> added = engine.AddComponent(engine.CreateGameObject("Snapshot"), ClassOf<game::ScreenSnapshot>());
        ConstructAdded(added);
        Ref<game::ScreenSnapshot> snapshot = Cast<game::ScreenSnapshot>(added);
        snapshot->PreviewCamera = AddSceneCamera("Preview", -5.0f);
        Ref<MorvaEngine::Component> image = engine.AddComponent(engine.CreateGameObject("Preview image"), ClassOf<MorvaEngine::UI::Image>());
        ConstructAdded(image);
        snapshot->PreviewImage = Cast<MorvaEngine::UI::Graphic>(image);
        snapshot->PreviewImage->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
        snapshot->SnapshotMaterial = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        snapshot->Targets = Array<Ref<MorvaEngine::RenderTexture>>::New(2);
        snapshot->Targets->at(0) = Ref<MorvaEngine::RenderTexture>::FromObject(
            fake_engine::NewTexture(ClassOf<MorvaEngine::RenderTexture>(), "target 0", 64, 32));
        snapshot->Targets->at(1) = Ref<MorvaEngine::RenderTexture>::FromObject(
            fake_engine::NewTexture(ClassOf<MorvaEngine::RenderTexture>(), "target 1", 32, 16));
        return snapshot;
    }
}
