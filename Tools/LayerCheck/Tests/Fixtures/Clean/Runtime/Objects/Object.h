#pragma once
// The fixture's object.
#include "Runtime/Core/Log.h"
