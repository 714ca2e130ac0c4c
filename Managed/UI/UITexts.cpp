#include "Managed/UI/UITexts.h"

namespace MorvaEngine::UI::UITexts
{
    StringRef HandlerListNull() { return QUORAX_STR("The list to fill with event handlers is null."); }
    StringRef HandlerListName() { return QUORAX_STR("results"); }
    StringRef EventDataMismatch() { return QUORAX_STR("Event data of type {0} was passed where {1} is expected."); }
    StringRef HandlerTypeMismatch() { return QUORAX_STR("Type {0} expected, {1} received."); }
    StringRef PoolReleasedTwice() { return QUORAX_STR("Internal error: an element was released to its pool twice."); }
}
