#pragma once
// The self-relative pointer lives with the core memory code (the audio mixer's constant uses
// it too).
#include "Runtime/Core/Memory/OffsetPtr.h"
