#pragma once
// Test support for canvases: the camera fixture (headless screen, recording device, game
// objects destroyed at the end) plus canvas game objects with rect transforms, elements
// drawing quads, and the canvas manager emptied between tests.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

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
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DeleteObjectInternal(mesh);
            UI::DestroyCanvasManager();
        }

        // A quad over the rectangle (canvas units) with uv 0..1 over it and no colours,
        // destroyed at the end.
        Mesh* MakeQuadMesh(const Rectf& r)
        {
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh->GetInstanceID());
            const Vector3f points[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                                        Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
            const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
            mesh->SetVertices(points, 4);
            mesh->SetUv(0, uv, 2, 4);
            const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
            EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, true));
            return mesh;
        }

        // An element under parent drawing a quad over the rectangle with the material.
        UI::CanvasRenderer* AddElement(const char* name, GameObject& parent, const Rectf& r, Object* material,
                                       Texture* texture = nullptr)
        {
            GameObject* go = MakeUIObject(name, &parent);
            auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(*go, ::TypeOf<UI::CanvasRenderer>()));
            renderer->SetMesh(MakeQuadMesh(r));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material, 0);
            renderer->SetTexture(texture);
            return renderer;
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
            UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponentUnchecked(*go, ::TypeOf<UI::Canvas>()));
            canvas->SetRenderMode(renderMode);
            go->SetActive(true);
            return canvas;
        }

        static Transform& TransformOf(GameObject& go) { return *go.QueryComponent<Transform>(); }
        static GameObject& ObjectOf(UI::Canvas& canvas) { return canvas.GetGameObject(); }
        static const dynamic_array<UI::Canvas*>& Roots() { return UI::GetCanvasManager().GetRoots(); }
        static std::vector<UI::Canvas*> RootList() { return std::vector<UI::Canvas*>(Roots().begin(), Roots().end()); }

        std::vector<InstanceID> m_Meshes;
    };
}
