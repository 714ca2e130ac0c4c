#include "Managed/Api/Animation/AnimationAssets.h"

QUORAX_REGISTER_TYPE(MorvaEngine::Motion, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::AnimationClip, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::RuntimeAnimatorController, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::Avatar, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::AnimationState, MorvaEngine::kImage);
