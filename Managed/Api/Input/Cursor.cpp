/*
 * Asks the engine for the cursor's lock state on each call and keeps no copy on this side.
 */
#include "Managed/Api/Input/Cursor.h"

namespace MorvaEngine
{
    CursorLockMode Cursor::get_lockState()
    {
        return QUORAX_ICALL("MorvaEngine.Cursor::get_lockState()", CursorLockMode (*)())();
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::CursorLockMode, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Cursor, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_lockState);
}
