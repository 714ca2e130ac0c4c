#include "Managed/UI/UITexts.h"

namespace MorvaEngine::UI::UITexts
{
    StringRef HandlerListNull() { return QUORAX_STR("The list to fill with event handlers is null."); }
    StringRef HandlerListName() { return QUORAX_STR("results"); }
    StringRef EventDataMismatch() { return QUORAX_STR("Event data of type {0} was passed where {1} is expected."); }
    StringRef HandlerTypeMismatch() { return QUORAX_STR("Type {0} expected, {1} received."); }
    StringRef PoolReleasedTwice() { return QUORAX_STR("Internal error: trying to release an object that is already in the pool."); }
    StringRef IndexedSetInsert() { return QUORAX_STR("IndexedSet does not support Insert; use Add or AddUnique."); }
    StringRef GraphicRebuildDuringPass()
    {
        return QUORAX_STR("Trying to add {0} for graphic rebuild while already inside a graphic rebuild loop. This is not supported.");
    }
    StringRef UnregisterDuringPass()
    {
        return QUORAX_STR("Trying to remove {0} from a rebuild list while inside a rebuild loop. This is not supported.");
    }
    StringRef TweenRunnerNoContainer()
    {
        return QUORAX_STR("Coroutine container not configured; call Init on the TweenRunner before StartTween.");
    }
}

namespace MorvaEngine::UI::detail
{
    void ThrowIndexedSetInsert() { quorax::Throw(quorax::New<System::NotSupportedException>(UITexts::IndexedSetInsert())); }
    void ThrowIndexedSetEnumeration() { quorax::Throw(quorax::New<System::NotImplementedException>()); }
}
