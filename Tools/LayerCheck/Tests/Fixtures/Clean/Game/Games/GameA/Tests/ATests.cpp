// Tests may reach across: they are left out.
#include "Game/Games/GameB/B.h"
