#pragma once
// Test support for renderers: a concrete renderer (type 0, which no real renderer kind
// uses, so its updater registration meets none), a component that logs the visibility
// messages its game object gets and its renderer's visibility events, and a fixture that
// makes renderer game objects and destroys them at the end. The classes are rows of every
// test executable that links RendererTestSupport.cpp (class IDs 909100 and 909101).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererUpdater.h"

namespace renderertest
{
    // What happened, in order: "visible"/"invisible" (messages, with the visible bit as the
    // receiver saw it: "visible+" / "invisible-"), "event0"/"event1" (renderer events),
    // "willrender <game object name>" ("OnWillRenderObject").
    std::vector<std::string>& Log();

    class TestRenderer : public Renderer
    {
        MORVA_OBJECT_CLASS(TestRenderer, Renderer)
    public:
        enum { kClassID = 909100 };
        TestRenderer(MemLabelIdentifier label, CreationMode mode) : Renderer(label, mode, kRendererUnknown) {}

        // Registers type 0 with the process updater (default job records, TestRendererJob).
        static void InitializeClass();

        // The bounds the update job takes as local bounds.
        AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        // How often the update job refreshed this renderer.
        int jobVisits = 0;
        int addedCalls = 0;
        int removedCalls = 0;

        // What its nodes carry besides the common filling: a draw callback and a static-batch
        // sub-mesh range.
        RenderNodeDrawFunction* drawFunction = nullptr;
        uint16_t firstSubMesh = 0;
        uint16_t subMeshCount = 0;
        int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;

        void OnAddedToScene() override { ++addedCalls; }
        void OnRemovedFromScene() override { ++removedCalls; }

    protected:
        ~TestRenderer() override {}
    };

    // Refreshes every TestRenderer of each listed transform's game object.
    void TestRendererJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses, int count);

    // Logs the visibility messages of its game object; asks for "OnWillRenderObject"
    // while wantsWillRender is set.
    class RendererMessageLog : public Morva::Component
    {
        MORVA_OBJECT_CLASS(RendererMessageLog, Morva::Component)
    public:
        enum { kClassID = 909101 };
        RendererMessageLog(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
        static void InitializeClass();
        uint32_t QuerySupportedMessages() override;

        bool wantsWillRender = false;

    protected:
        ~RendererMessageLog() override {}
    };

    // Logs a renderer's visibility events.
    void LogRendererEvents(Renderer& renderer);

    class RendererFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { Log().clear(); }
        void TearDown() override
        {
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            m_GameObjects.clear();
            Log().clear();
        }

        // A test renderer on a new active game object (with a message log when asked).
        TestRenderer* MakeRenderer(const char* name = "Renderer", bool withLog = false)
        {
            GameObject* go = MakeGameObject(name);
            if (withLog)
                AddComponentUnchecked(*go, ::TypeOf<RendererMessageLog>());
            return AddRenderer(*go);
        }
        TestRenderer* AddRenderer(GameObject& go)
        {
            return static_cast<TestRenderer*>(AddComponentUnchecked(go, ::TypeOf<TestRenderer>()));
        }
        GameObject* MakeGameObject(const char* name)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            return go;
        }

        std::vector<InstanceID> m_GameObjects;  // destroyed at the end when still alive
    };

    // Locks the renderer scene for its lifetime.
    struct SceneLock
    {
        SceneLock() { GetRendererScene().SetLocked(true); }
        ~SceneLock() { GetRendererScene().SetLocked(false); }
    };

    // Culling's report of the listed dynamic nodes.
    inline void ReportVisible(std::initializer_list<int32_t> handles)
    {
        const std::vector<int32_t> list(handles);
        RendererSceneVisibleNodes visible{nullptr, 0, list.data(), (int32_t)list.size()};
        GetRendererScene().OnCullingDone(visible);
    }
}
