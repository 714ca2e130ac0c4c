/*
 * Registers IntRange with the runtime; its end is computed, so start 3 and length 4 give 7.
 */
#include "Managed/Api/Core/IntRange.h"

QUORAX_REGISTER(MorvaEngine::IntRange, MorvaEngine::kImage)
{
    QUORAX_FIELD(start);
    QUORAX_FIELD(length);
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
    QUORAX_METHOD(get_end);
}
