#pragma once
// CityHash64, version 1.1: the 64-bit hash of the collision cache's cell keys. Values are
// fixed by that version's published test table, so this must not be "improved".

#include <stddef.h>
#include <stdint.h>

uint64_t CityHash64(const void* data, size_t length);
