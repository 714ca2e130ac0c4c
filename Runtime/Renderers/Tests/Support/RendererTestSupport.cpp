#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"

namespace renderertest
{
    std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    int TestRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
    {
        const int index = Renderer::FlattenToRenderNode(queue, record);
        if (index < 0)
            return index;
        RenderNode& node = queue.GetNode(index);
        node.draw = drawFunction;
        node.staticBatchInfo.firstSubMesh = firstSubMesh;
        node.staticBatchInfo.subMeshCount = subMeshCount;
        return index;
    }

    void TestRenderer::InitializeClass()
    {
        GetRendererUpdater().RegisterRendererType(kRendererUnknown, &TestRendererJob, &RendererUpdater::CreateJobData,
                                                  &RendererUpdater::CreateJobDataForRenderer,
                                                  &RendererUpdater::DestroyJobData);
    }

    void TestRendererJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (go == nullptr)
                continue;
            for (int c = 0; c < go->GetComponentCount(); ++c)
            {
                Morva::Component* component = go->GetComponentPtrAtIndex(c);
                if (component == nullptr || !component->Is<TestRenderer>())
                    continue;
                TestRenderer& renderer = *static_cast<TestRenderer*>(component);
                Transform* driving = renderer.GetTransformForRendering();
                const Matrix4x4f world = driving != nullptr ? driving->GetLocalToWorldMatrix() : Matrix4x4f::identity;
                StoreRendererTransformInfo(*data, renderer, world, driving != nullptr ? driving->GetTransformType() : 0,
                                           renderer.localBounds);
                ++renderer.jobVisits;
            }
        }
    }

    namespace
    {
        Renderer* RendererOfGameObject(Object* receiver)
        {
            GameObject* go = static_cast<Morva::Component*>(receiver)->GetGameObjectPtr();
            return go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
        }

        void OnVisible(Object* receiver, int, MessageData&)
        {
            Renderer* renderer = RendererOfGameObject(receiver);
            Log().push_back(renderer != nullptr && renderer->IsVisibleFlagSet() ? "visible+" : "visible-");
        }

        void OnInvisible(Object* receiver, int, MessageData&)
        {
            Renderer* renderer = RendererOfGameObject(receiver);
            Log().push_back(renderer != nullptr && renderer->IsVisibleFlagSet() ? "invisible+" : "invisible-");
        }

        void OnWillRender(Object* receiver, int, MessageData&)
        {
            GameObject* go = static_cast<Morva::Component*>(receiver)->GetGameObjectPtr();
            Log().push_back(std::string("willrender ") + (go != nullptr ? go->GetName() : ""));
        }

        void OnRendererEvent(void*, Object*, int eventKind)
        {
            Log().push_back(eventKind == kObjectEventBecameVisible ? "event0" : "event1");
        }
    }

    void RendererMessageLog::InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<RendererMessageLog>(), EngineMessages::OnBecameVisible,
                                                    &OnVisible, nullptr);
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<RendererMessageLog>(), EngineMessages::OnBecameInvisible,
                                                    &OnInvisible, nullptr);
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<RendererMessageLog>(), EngineMessages::OnWillRenderObject,
                                                    &OnWillRender, nullptr);
    }

    uint32_t RendererMessageLog::QuerySupportedMessages()
    {
        const int index = EngineMessages::OnWillRenderObject.index;
        return wantsWillRender && index >= 0 && index < 32 ? 1u << index : 0u;
    }

    void LogRendererEvents(Renderer& renderer)
    {
        renderer.AddEvent(&OnRendererEvent, nullptr);
    }
}

using renderertest::RendererMessageLog;
using renderertest::TestRenderer;
MORVA_ADD_CLASS_ROW_WITH_HOOKS(TestRenderer, "", 909100, 25, false, &TestRenderer::InitializeClass, nullptr, nullptr);
MORVA_ADD_CLASS_ROW_WITH_HOOKS(RendererMessageLog, "", 909101, 2, false, &RendererMessageLog::InitializeClass, nullptr,
                               nullptr);
