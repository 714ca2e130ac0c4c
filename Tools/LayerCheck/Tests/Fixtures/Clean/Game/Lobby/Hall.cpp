// The fixture's hall.
#include "Game/UI/Panel.h"
#include "Game/Common/Base.h"
