/*
 * Works out which object the pointer is over and sends it the mouse messages. DoSendMouseEvents
 * fills three hit slots, for GUI elements, 3D raycasts and 2D raycasts, by walking the cameras in
 * order so that a later hit replaces an earlier one, then passes each slot to SendEvents. That
 * method compares the slot with the hits kept from the previous run and from the current press to
 * choose the messages. A SetMouseMoved call makes the next run treat the pointer as over nothing.
 */
#include "Managed/Api/Input/SendMouseEvents.h"

#include <math.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/RenderTexture.h"

namespace MorvaEngine
{
    namespace
    {
        constexpr int32_t kSlotCount = 3;
        constexpr int32_t kDontRequireReceiver = 1;
    }

    bool SendMouseEvents::HitInfo::IsSet() const { return Object::op_Implicit(target) && Object::op_Implicit(sourceCamera); }

    bool SendMouseEvents::HitInfo::Matches(const HitInfo& a, const HitInfo& b)
    {
        // Both parts have to agree: the same object seen through another camera counts as a
        // different hit. Two empty hits match.
        return Object::op_Equality(a.target, b.target) && Object::op_Equality(a.sourceCamera, b.sourceCamera);
    }

    void SendMouseEvents::HitInfo::Send(Ref<System::String> message) const
    {
        target->SendMessage(message, nullptr, (SendMessageOptions)kDontRequireReceiver);
    }

    void SendMouseEvents::StaticConstructor()
    {
        s_GuiUsedMouse = false;
        m_PreviousHits = Array<HitInfo>::New(kSlotCount);
        m_PressedHits = Array<HitInfo>::New(kSlotCount);
        m_FrameHits = Array<HitInfo>::New(kSlotCount);
        m_CameraBuffer = nullptr;
    }

    void SendMouseEvents::SetMouseMoved()
    {
        TypeInit<SendMouseEvents>();
        s_GuiUsedMouse = true;
    }

    void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
    {
        TypeInit<SendMouseEvents>();
        const Vector3 pointer = Input::get_mousePosition();
        const int32_t count = Camera::get_allCamerasCount();
        // Allocated on the first run and again only when the camera count changes; otherwise the
        // same array is refilled.
        if (m_CameraBuffer.Get() == nullptr || m_CameraBuffer->get_Length() != count)
            m_CameraBuffer = Array<Ref<Camera>>::New(count);
        Camera::GetAllCameras(m_CameraBuffer);
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            m_FrameHits->at(slot) = HitInfo();

        if (!s_GuiUsedMouse)
        {
            for (int32_t i = 0; i < m_CameraBuffer->get_Length(); ++i)
            {
                Ref<Camera> camera = m_CameraBuffer->at(i);
                if (!Object::op_Implicit(camera))
                    continue;
                if (skipRTCameras != 0 && Object::op_Implicit(camera->get_targetTexture()))
                    continue;
                const Rect rect = camera->get_pixelRect();
                // The far edges are excluded, so cameras side by side do not both claim the
                // border: with m_XMin 0 and width 100, x 99.5 is inside and 100 is not.
                if (!(pointer.x >= rect.m_XMin && pointer.x < rect.m_XMin + rect.m_Width && pointer.y >= rect.m_YMin &&
                      pointer.y < rect.m_YMin + rect.m_Height))
                    continue;

                Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
                // A camera without a layer leaves slot 0 as an earlier camera set it; one whose
                // layer finds nothing clears it.
                if (Object::op_Implicit(layer))
                {
                    Ref<GUIElement> element = layer->HitTest(pointer);
                    if (Object::op_Implicit(element))
                        m_FrameHits->at(0) = HitInfo{ element->get_gameObject(), camera };
                    else
                        m_FrameHits->at(0) = HitInfo();
                }
                // Comes after the GUI test, so a zero event mask turns off only the raycasts.
                if (camera->get_eventMask() == 0)
                    continue;

                const Ray ray = camera->ScreenPointToRay(pointer);
                const float dz = ray.m_Direction.z;
                // Length along the ray that spans the near-to-far depth in z: near 1, far 101 and
                // dz -0.5 give 100 / 0.5 = 200. A ray with almost no z would divide by about zero,
                // so it gets no limit.
                const float distance = Mathf::Approximately(0.0f, dz) ? INFINITY
                                                                      : fabsf((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);
                const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
                const int32_t clearFlags = camera->get_clearFlags();
                const bool erases = clearFlags == 1 || clearFlags == 2;

                Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, mask);
                // A miss empties the slot only when erases is true; otherwise the hit of an
                // earlier camera stands.
                if (Object::op_Implicit(hit3D))
                    m_FrameHits->at(1) = HitInfo{ hit3D, camera };
                else if (erases)
                    m_FrameHits->at(1) = HitInfo();

                Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, mask);
                if (Object::op_Implicit(hit2D))
                    m_FrameHits->at(2) = HitInfo{ hit2D, camera };
                else if (erases)
                    m_FrameHits->at(2) = HitInfo();
            }
        }
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            SendEvents(slot, m_FrameHits->at(slot));
        // The flag lasts for one run, so SetMouseMoved has to be called again before each run it
        // should suppress.
        s_GuiUsedMouse = false;
    }

    void SendMouseEvents::SendEvents(int32_t slot, HitInfo hit)
    {
        const bool down = Input::GetMouseButtonDown(0);
        const bool held = Input::GetMouseButton(0);
        HitInfo& pressed = m_PressedHits->at(slot);
        if (down)
        {
            if (hit.IsSet())
            {
                pressed = hit;
                pressed.Send(ApiTexts::MouseDownMessage());
            }
        }
        else if (held)
        {
            // Drag goes to the object that was pressed, even when the pointer has moved off it.
            if (pressed.IsSet())
                pressed.Send(ApiTexts::MouseDragMessage());
        }
        else if (pressed.IsSet())
        {
            // Reached on release. Click needs the pointer still on the pressed hit and goes out
            // before Up: press A, release over B, and A gets Up alone.
            if (HitInfo::Matches(hit, pressed))
                pressed.Send(ApiTexts::MouseClickMessage());
            pressed.Send(ApiTexts::MouseUpMessage());
            pressed = HitInfo();
        }

        HitInfo& previous = m_PreviousHits->at(slot);
        if (HitInfo::Matches(hit, previous))
        {
            if (hit.IsSet())
                hit.Send(ApiTexts::MouseOverMessage());
        }
        else
        {
            // The old object gets Exit before the new one gets Enter, and Enter is followed by
            // Over in the same run.
            if (previous.IsSet())
                previous.Send(ApiTexts::MouseExitMessage());
            if (hit.IsSet())
            {
                hit.Send(ApiTexts::MouseEnterMessage());
                hit.Send(ApiTexts::MouseOverMessage());
            }
        }
        previous = hit;
    }
}

QUORAX_REGISTER(MorvaEngine::SendMouseEvents::HitInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(target);
    QUORAX_FIELD(sourceCamera);
}

QUORAX_REGISTER(MorvaEngine::SendMouseEvents, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_GuiUsedMouse, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PreviousHits, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PressedHits, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FrameHits, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CameraBuffer, QUORAX_PRIVATE);
    QUORAX_METHOD(SetMouseMoved, QUORAX_PRIVATE);
    QUORAX_METHOD(DoSendMouseEvents, QUORAX_PRIVATE);
}
