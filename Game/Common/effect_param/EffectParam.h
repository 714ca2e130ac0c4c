#pragma once
// [SECTION] The "effect_param" assembly: the UI base behaviours and value holders
// (UiBehaviours.h) and the virtualised list base (ListViewBase.h) that the game's UI is
// built on. Its fixed texts are here.

#include "Game/GameImages.h"

namespace game
{
    inline constexpr const char* kEffectParamImage = "effect_param.dll";

    namespace effect_param_texts
    {
        inline Ref<System::String> Default() { return QUORAX_STR(""); }       // keyText, noteText, missing parts
        inline Ref<System::String> PartMarker() { return QUORAX_STR("1"); }   // Part3Matches, Part4Matches
        inline Ref<System::String> BlockAll() { return QUORAX_STR("<block-all>"); }  // the focus filter's marker
        inline Ref<System::String> ViewNameSeparator() { return QUORAX_STR("_"); }   // item index, separator, slot
        inline Ref<System::String> NoViewport() { return QUORAX_STR("ListViewBase: the viewport has no rect transform"); }
    }
}
