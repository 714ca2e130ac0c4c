#pragma once
// Game A's table.
#include "Game/Games/Common/Shared.h"
#include "ASupport.h"
