// Game B's table.
#include "Game/Games/GameB/B.h"
