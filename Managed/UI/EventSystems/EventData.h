#pragma once
// [SECTION] The event data records handed to UI event handlers: AbstractEventData (the used
// flag by which a handler reports that it consumed the event) and BaseEventData (first cut:
// the owning event system and its accessors come with the event system).

#include "Managed/UI/UICommon.h"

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
}
