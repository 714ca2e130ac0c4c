#include "Managed/UI/EventSystems/PhysicsRaycaster.h"

#include <math.h>

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Utility/ReflectionMethodsCache.h"
#include "Platform/ClassLibrary/Collections/Sort.h"

namespace MorvaEngine::EventSystems
{
    PhysicsRaycaster::PhysicsRaycaster() { m_EventMask = kNoEventMaskSet; }

    Ref<Camera> PhysicsRaycaster::get_eventCamera()
    {
        if (Object::CompareObjects(m_EventCamera, nullptr))
            m_EventCamera = GetComponent<Camera>();
        return !Object::CompareObjects(m_EventCamera, nullptr) ? m_EventCamera : Camera::get_main();
    }

    int32_t PhysicsRaycaster::get_depth()
    {
        Ref<Camera> camera = get_eventCamera();
        return !Object::CompareObjects(camera, nullptr) ? FloatToInt<int32_t>(camera->get_depth()) : 0xFFFFFF;
    }

    int32_t PhysicsRaycaster::get_finalEventMask()
    {
        Ref<Camera> camera = get_eventCamera();
        return !Object::CompareObjects(camera, nullptr) ? camera->get_cullingMask() & m_EventMask : kNoEventMaskSet;
    }

    void PhysicsRaycaster::ComputeRayAndDistance(Ref<PointerEventData> eventData, Ray& ray, float& distanceToClipPlane)
    {
        Ref<Camera> camera = get_eventCamera();
        const Vector2 position = eventData->get_position();
        ray = camera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
        const float dirZ = ray.m_Direction.z;
        distanceToClipPlane = Mathf::Approximately(0.0f, dirZ) ? INFINITY : fabsf((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dirZ);
    }

    void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
    {
        if (Object::CompareObjects(get_eventCamera(), nullptr))
            return;
        Ray ray;
        float distanceToClipPlane;
        ComputeRayAndDistance(eventData, ray, distanceToClipPlane);
        Ref<UI::ReflectionMethodsCache::RaycastAllCallback> raycastAll = UI::ReflectionMethodsCache::get_Singleton()->raycast3DAll;
        if (raycastAll.Get() == nullptr)
            return;
        Ref<Array<RaycastHit>> hits = raycastAll->Invoke(ray, distanceToClipPlane, get_finalEventMask());
        const int32_t count = hits->get_Length();
        if (count > 1)
            quorax::collections::StableSort(hits->data(), count, [](const RaycastHit& a, const RaycastHit& b) {
                return a.m_Distance < b.m_Distance ? -1 : (b.m_Distance < a.m_Distance ? 1 : 0);
            });
        for (int32_t i = 0; i < count; ++i)
        {
            const RaycastHit& hit = hits->at(i);
            RaycastResult result{};
            result.set_gameObject(hit.get_collider()->get_gameObject());
            result.module = Ref<BaseRaycaster>(this);
            result.distance = hit.m_Distance;
            result.worldPosition = hit.m_Point;
            result.worldNormal = hit.m_Normal;
            result.screenPosition = eventData->get_position();
            result.index = (float)resultAppendList->get_Count();
            resultAppendList->Add(result);
        }
    }
}

QUORAX_REGISTER(MorvaEngine::EventSystems::PhysicsRaycaster, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Event/Physics Raycaster");
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::Camera));
    QUORAX_FIELD(kNoEventMaskSet, QUORAX_PROTECTED);
    QUORAX_FIELD(m_EventCamera, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_EventMask, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_eventCamera);
    QUORAX_METHOD(get_depth);
    QUORAX_METHOD(get_finalEventMask);
    QUORAX_METHOD(get_eventMask);
    QUORAX_METHOD(set_eventMask);
    QUORAX_METHOD(ComputeRayAndDistance, QUORAX_PROTECTED);
    QUORAX_METHOD(Raycast);
}
