#pragma once
// The fixture's wire.
#include "Game/Common/Base.h"
