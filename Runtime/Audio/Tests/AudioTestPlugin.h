#pragma once
// A native plug-in compiled into the audio tests: while registered (a record in the plug-in
// callback list) it offers two effects, a side-chain target with three parameters and a
// spatializer, and notes what the host hands their callbacks.

#include <string>
#include <vector>

struct AudioEffectState;

namespace audiotestplugin
{
constexpr const char kSideChainName[] = "Test Side Chain";
constexpr const char kSpatializerName[] = "Test Spatializer";
// The spatializer's distance attenuation: this share of what the source computed.
constexpr float kAttenuationShare = 0.25f;

// What the plug-in saw.
struct Notes
{
    std::vector<float> sideChainSums;      // per process call of the side-chain effect: the sum of its buffer
    std::vector<std::vector<float>> spatializerMatrices;  // per spatializer create: its 32 matrix floats
    std::vector<unsigned int> stateFlags;  // per side-chain process call
    int releases = 0;
};
Notes& GetNotes();

// The answer of the side-chain effect's process callback and of the spatializer's create.
void SetProcessAnswer(int answer);
void SetSpatializerCreateAnswer(int answer);
// Whether the side-chain effect is still offered (the spatializer always is).
void OfferSideChain(bool offer);
// The parameter description text the side-chain effect's first parameter points at.
char* FirstParameterDescription();

// Appends the plug-in's record to the plug-in callback list; Unregister removes it and
// restores the defaults above.
void Register();
void Unregister();
}  // namespace audiotestplugin
