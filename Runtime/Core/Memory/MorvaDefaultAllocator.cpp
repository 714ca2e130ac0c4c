// The system-allocator instances: ALLOC_DEFAULT, ALLOC_GAMEOBJECT, ALLOC_GFX, ALLOC_PROFILER.
#include "Runtime/Core/Memory/MorvaDefaultAllocator.inl"

template class MorvaDefaultAllocator<LowLevelAllocator>;
