#pragma once
// What the fixture's two games share.
#include "Game/Lobby/Hall.h"
