#pragma once
// [SECTION] MorvaEngine.EventSystems.PhysicsRaycaster: the raycaster of a camera's 3D
// colliders. It casts the camera's ray through the pointer as far as the camera's depth range
// reaches along the view axis, on the layers both the camera renders and the event mask
// allows, and reports every hit nearest first. Physics is reached only through the raycast
// method cache, so without a physics module the raycaster reports nothing. Main thread only.

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/EventSystems/Raycasters.h"

namespace MorvaEngine::EventSystems
{
    class PhysicsRaycaster : public BaseRaycaster
    {
        QUORAX_CLASS(PhysicsRaycaster, "MorvaEngine.EventSystems", "PhysicsRaycaster", BaseRaycaster)

    public:
        static constexpr int32_t kNoEventMaskSet = -1;

        PhysicsRaycaster();

        // The camera on this game object, else the main camera.
        Ref<Camera> get_eventCamera() override;
        // The camera's depth truncated; 0xFFFFFF without a camera.
        virtual int32_t get_depth();
        // Camera culling mask AND event mask; -1 without a camera.
        virtual int32_t get_finalEventMask();
        int32_t get_eventMask() { return m_EventMask; }
        void set_eventMask(int32_t value) { m_EventMask = value; }
        void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;

    protected:
        // The ray through the pointer and how far along it the camera's clip range reaches
        // (+infinity when the ray lies in the screen plane).
        void ComputeRayAndDistance(Ref<PointerEventData> eventData, Ray& ray, float& distanceToClipPlane);

    private:
        Ref<Camera> m_EventCamera;
        int32_t m_EventMask;
    };
}
