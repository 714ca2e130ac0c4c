#pragma once
// The fixture's hall.
#include "Game/UI/Panel.h"
