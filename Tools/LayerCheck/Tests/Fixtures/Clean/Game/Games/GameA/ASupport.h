#pragma once
// Game A's helpers, included from beside.
#include "Game/Common/Base.h"
