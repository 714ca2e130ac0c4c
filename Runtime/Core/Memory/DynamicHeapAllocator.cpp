// The system-allocator heap: the fallback heap "ALLOC_FALLBACK".
#include "Runtime/Core/Memory/DynamicHeapAllocator.inl"

template class DynamicHeapAllocator<LowLevelAllocator>;
