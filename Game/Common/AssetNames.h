#pragma once
// [SECTION] How the asset loader names an asset inside the bundles: the kind-one and kind-two
// prefixes (kPrefixLead + a middle text chosen by the platform folder name + "_"), the
// kind-two marker, and the two four-character selectors of kind 3. Plain constants: every
// loading caller, the test bundles and the data-folder builder name assets with them, so the
// names cannot drift apart.
//   kind 1: directory + prefix one + file;  kind 2: directory + prefix two + marker + file;
//   kind 3: a file beginning kKindOneSelector takes prefix one, one beginning
//   kKindTwoSelector prefix two (no marker), any other (shorter ones too) stays; a kind-3
//   miss is tried again as kind 2 on the resolved name.

#include "Game/Common/DeploymentTexts.h"

namespace game::asset_names
{
    inline constexpr const char* kKindTwoMarker = "s_";
    inline constexpr const char* kKindOneSelector = "tex_";
    inline constexpr const char* kKindTwoSelector = "pnl_";
    inline constexpr int kSelectorLength = 4;

    // The platform folder names the prefixes tell apart (the first and any other take the
    // default middle texts).
    inline constexpr const char* kFirstPlatform = deployment::kWindowsFolder;
    inline constexpr const char* kSecondPlatform = deployment::kAppleFolder;
    inline constexpr const char* kThirdPlatform = deployment::kAndroidFolder;

    inline constexpr const char* kPrefixLead = "a";
    inline constexpr const char* kPrefixEnd = "_";
    inline constexpr const char* kKindOneSecondPlatform = "hdi";
    inline constexpr const char* kKindOneThirdPlatform = "hda";
    inline constexpr const char* kKindOneDefault = "hd";
    inline constexpr const char* kKindTwoMobile = "uim";  // the second and the third platform
    inline constexpr const char* kKindTwoDefault = "ui";
}
