#pragma once
// The engine cannot make a 2D texture for managed code yet (Texture2D's creation call has no
// binding), and the local user's record makes its placeholder image that way. Tests and the
// scenario enter this stand-in for it: the managed texture is made without a native one.
#include <stdint.h>

#include "Platform/Quorax/QuoraxApi.h"

namespace game_center_test
{
    inline void CreateNoNativeTexture(QuoraxObject*, int32_t, int32_t, int32_t, bool, bool, void*) {}

    inline void EnterTextureCreateStandIn()
    {
        QuoraxAddInternalCall("MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,MorvaEngine.TextureFormat,"
                              "System.Boolean,System.Boolean,System.IntPtr)",
                              reinterpret_cast<const void*>(&CreateNoNativeTexture));
    }
}
