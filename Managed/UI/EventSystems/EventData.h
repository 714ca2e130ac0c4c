#pragma once
// [SECTION] The event data records handed to UI event handlers: AbstractEventData (the used
// flag by which a handler reports that it consumed the event), BaseEventData (first cut:
// the owning event system and its accessors come with the event system) and PointerEventData
// (first cut: the screen position and the camera of the press; the rest of the pointer state
// comes with the input module).

#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class Camera;
}

namespace MorvaEngine::EventSystems
{
    class AbstractEventData : public System::Object
    {
        QUORAX_CLASS(AbstractEventData, "MorvaEngine.EventSystems", "AbstractEventData", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        // In slot order.
        virtual void Reset() { m_Used = false; }
        virtual void Use() { m_Used = true; }
        virtual bool get_used() { return m_Used; }

    protected:
        bool m_Used;
    };

    class BaseEventData : public AbstractEventData
    {
        QUORAX_CLASS(BaseEventData, "MorvaEngine.EventSystems", "BaseEventData", AbstractEventData)
    };

    class PointerEventData : public BaseEventData
    {
        QUORAX_CLASS(PointerEventData, "MorvaEngine.EventSystems", "PointerEventData", BaseEventData)

    public:
        PointerEventData() {}
        Vector2 get_position() { return m_Position; }
        void set_position(Vector2 value) { m_Position = value; }
        Ref<Camera> get_pressEventCamera() { return m_PressEventCamera; }
        void set_pressEventCamera(Ref<Camera> value) { m_PressEventCamera = value; }

    private:
        Vector2 m_Position;
        Ref<Camera> m_PressEventCamera;
    };
}
