// The system instance "IOS new_delete".
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

template class IphoneNewLabelAllocator<LowLevelAllocator>;
