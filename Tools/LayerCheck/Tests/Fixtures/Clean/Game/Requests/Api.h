#pragma once
// The fixture's request API.
#include "Game/Session/Wire.h"
#include "Runtime/Core/Log.h"
