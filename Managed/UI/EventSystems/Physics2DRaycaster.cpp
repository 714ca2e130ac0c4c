#include "Managed/UI/EventSystems/Physics2DRaycaster.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Utility/ReflectionMethodsCache.h"

namespace MorvaEngine::EventSystems
{
    void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
    {
        Ref<Camera> camera = get_eventCamera();
        if (Object::CompareObjects(camera, nullptr))
            return;
        Ray ray;
        float distanceToClipPlane;
        ComputeRayAndDistance(eventData, ray, distanceToClipPlane);
        Ref<UI::ReflectionMethodsCache::GetRayIntersectionAllCallback> intersectAll =
            UI::ReflectionMethodsCache::get_Singleton()->getRayIntersectionAll;
        if (intersectAll.Get() == nullptr)
            return;
        Ref<Array<RaycastHit2D>> hits = intersectAll->Invoke(ray, distanceToClipPlane, get_finalEventMask());
        const int32_t count = hits->get_Length();
        for (int32_t i = 0; i < count; ++i)
        {
            const RaycastHit2D& hit = hits->at(i);
            Ref<GameObject> go = hit.get_collider()->get_gameObject();
            // Any renderer has a sorting layer and order; the one drawing a 2D object is a sprite's.
            Ref<Renderer> renderer = go->GetComponent<Renderer>();
            const Vector3 point(hit.m_Point.x, hit.m_Point.y, 0.0f);
            RaycastResult result{};
            result.set_gameObject(go);
            result.module = Ref<BaseRaycaster>(this);
            result.distance = Vector3::Distance(camera->get_transform()->get_position(), point);
            result.worldPosition = point;
            result.worldNormal = Vector3(hit.m_Normal.x, hit.m_Normal.y, 0.0f);
            result.screenPosition = eventData->get_position();
            result.index = (float)resultAppendList->get_Count();
            if (!Object::CompareObjects(renderer, nullptr))
            {
                result.sortingLayer = renderer->get_sortingLayerID();
                result.sortingOrder = renderer->get_sortingOrder();
            }
            resultAppendList->Add(result);
        }
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::Physics2DRaycaster, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Physics 2D Raycaster");
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Raycast);
}
