#include "Runtime/Objects/ScriptBindings/ObjectBindings.h"

namespace ObjectBindings
{
    int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        // The first field after the virtual-table pointer.
        return 8;
    }
}
