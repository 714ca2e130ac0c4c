#pragma once
// A base record every layer uses.
#include "Game/GameImages.h"
#include <cstdint>
