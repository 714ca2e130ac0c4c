/*
 * Looks up a sorting layer's order through the tag manager, with a fallback when there is none.
 */
#include "Runtime/Renderers/ScriptBindings/SortingLayerBindings.h"

#include "Runtime/Objects/BaseObjects/TagManager.h"

namespace SortingLayerBindings
{
    int32_t GetLayerValueFromID(int32_t id)
    {
        const TagManager* tags = GetTagManagerIfExists();
        return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID((uint32_t)id) : 0;
    }
}
