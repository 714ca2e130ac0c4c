#pragma once
// The fixture's panel base.
#include "Game/Requests/Api.h"
