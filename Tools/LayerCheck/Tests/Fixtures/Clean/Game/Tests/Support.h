#pragma once
// Test support may include any layer.
#include "Game/Games/GameA/A.h"
