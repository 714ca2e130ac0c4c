#pragma once
// Test support for canvases: the camera fixture (headless screen, recording device, game
// objects destroyed at the end) plus canvas game objects with rect transforms, and the
// canvas manager emptied between tests.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

namespace uitest
{
    class CanvasFixture : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            UI::CreateCanvasManager();
        }
        void TearDown() override
        {
            CameraFixture::TearDown();
            UI::DestroyCanvasManager();
        }

        // A game object with a rect transform, under parent (keeping its local values) when
        // given.
        GameObject* MakeUIObject(const char* name, GameObject* parent = nullptr)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            if (parent != nullptr)
                TransformOf(*go).SetParent(&TransformOf(*parent), false);
            return go;
        }

        // A canvas in the render mode on a new game object under parent.
        UI::Canvas* MakeCanvas(const char* name, int renderMode, GameObject* parent = nullptr)
        {
            GameObject* go = MakeUIObject(name, parent);
            go->SetActive(false);
            UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponentUnchecked(*go, TypeOf<UI::Canvas>()));
            canvas->SetRenderMode(renderMode);
            go->SetActive(true);
            return canvas;
        }

        static Transform& TransformOf(GameObject& go) { return *go.QueryComponent<Transform>(); }
        static GameObject& ObjectOf(UI::Canvas& canvas) { return canvas.GetGameObject(); }
        static const dynamic_array<UI::Canvas*>& Roots() { return UI::GetCanvasManager().GetRoots(); }
        static std::vector<UI::Canvas*> RootList() { return std::vector<UI::Canvas*>(Roots().begin(), Roots().end()); }
    };
}
