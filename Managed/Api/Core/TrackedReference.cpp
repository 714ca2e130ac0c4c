#include "Managed/Api/Core/TrackedReference.h"

QUORAX_REGISTER(MorvaEngine::TrackedReference, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
}
