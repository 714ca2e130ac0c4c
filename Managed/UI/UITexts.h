#pragma once
// [SECTION] The fixed texts of the managed UI system, chosen once here. Managed literals.

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine::UI::UITexts
{
    using StringRef = quorax::Ref<System::String>;

    // ExecuteEvents.GetEventList with a null list: the message and the parameter's name.
    StringRef HandlerListNull();        // "The list to fill with event handlers is null."
    StringRef HandlerListName();        // "results"
    // ExecuteEvents.ValidateEventData: {0} the data's type, {1} the expected one.
    StringRef EventDataMismatch();      // "Event data of type {0} was passed where {1} is expected."
    // ExecuteEvents.Execute, a handler that is not of the event's kind: {0} the kind, {1} the handler's type.
    StringRef HandlerTypeMismatch();    // "Type {0} expected, {1} received."
    // ObjectPool.Release of the element already on top.
    StringRef PoolReleasedTwice();      // "Internal error: an element was released to its pool twice."
}
