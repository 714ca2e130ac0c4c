#pragma once
// Game B's table.
#include "Game/Games/Common/Shared.h"
