#pragma once
// [SECTION] MorvaEngine.SendMouseEvents: the per-frame mouse messages to scene objects. The
// engine calls DoSendMouseEvents(1) once a playing frame (when the build uses mouse events)
// and SetMouseMoved when a GUI handler used the mouse event. Three slots, each with its own
// press, hover and release state: 0 a legacy GUI element, 1 a 3D collider, 2 a 2D collider.
//   - Per slot and frame: press, or drag, or (click, release); then exit, enter, over.
//   - The later camera in the engine's list decides each slot.
//   - After the first dispatch nothing is allocated (the camera buffer only when the number
//     of cameras changes).

#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    class Camera;
    class GameObject;

    class SendMouseEvents final : public System::Object
    {
        QUORAX_CLASS(SendMouseEvents, "MorvaEngine", "SendMouseEvents", System::Object)
        QUORAX_CCTOR(SendMouseEvents)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        struct HitInfo
        {
            QUORAX_STRUCT(HitInfo, "MorvaEngine", "HitInfo")
            Ref<GameObject> target;
            Ref<Camera> sourceCamera;

            bool IsSet() const;  // both alive
            static bool Matches(const HitInfo& a, const HitInfo& b);  // engine-object equality of both
            void Send(Ref<System::String> message) const;
        };

        static void SetMouseMoved();
        static void DoSendMouseEvents(int32_t skipRTCameras);

    private:
        static void SendEvents(int32_t slot, HitInfo hit);

        static inline bool s_GuiUsedMouse;
        static inline Ref<Array<HitInfo>> m_PreviousHits;
        static inline Ref<Array<HitInfo>> m_PressedHits;
        static inline Ref<Array<HitInfo>> m_FrameHits;
        static inline Ref<Array<Ref<Camera>>> m_CameraBuffer;
    };
}
