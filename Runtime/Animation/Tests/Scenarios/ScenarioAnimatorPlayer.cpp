// An Animator in the headless player: "level0" holds two clips, a controller of two layers and
// the game object "Dealer" (Animator) with its child "Card"; a script on "Dealer" drives the
// Animator through the managed API from its Update. Frames are scenario::Frame's 20 ms.
//   Clip 0 moves Card along x, x = t over [0, 1]; clip 1 along y, y = 2 t over [0, 1].
//   Layer 0: "Base.chupai01" (clip 0) goes to "Base.mopai" (clip 1) on the trigger "Go" at
//   once (a zero-duration transition); layer 1, weight 0, plays clip 1 and mixes nothing.
// The script sets "Go" in frame kTriggerFrame, plays the current state again in
// kReplayFrame (nothing changes) and "Base.chupai01" in kSwitchFrame (a zero-duration
// transition that starts it at normalized time 0). Each frame's card position is checked
// against the state's time worked out by hand from the frames' steps: a transition that
// completes in its frame starts its destination at time 0 there.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/LinearClipBuilder.h"
#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;

namespace scenario_animator_player
{
    constexpr int kTriggerFrame = 4;
    constexpr int kReplayFrame = 8;
    constexpr int kSwitchFrame = 12;
    constexpr int kFrames = 16;
    constexpr float kStep = 0.02f;  // scenario::Frame's
    constexpr char kCardPath[] = "Card";

    uint32_t Crc(const char* text) { return (uint32_t)crc32(0, (const Bytef*)text, (uInt)strlen(text)); }

    // What the script saw, frame by frame.
    struct Seen
    {
        bool armed = false;  // set by the run once the first scene is up
        int frames = 0;      // the script's frames since
        int replayedHash = 0;     // the current state before the replay
        float replayedTime = -1;  // its normalized time then
    };
    Seen s_Seen;
}

// [SECTION] The scenario's script
class ScenarioAnimatorDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioAnimatorDriver, "", "ScenarioAnimatorDriver", MorvaEngine::ManagedBehaviour)

public:
    ScenarioAnimatorDriver() {}

    void Update()
    {
        using namespace scenario_animator_player;
        if (!s_Seen.armed)
            return;
        const int frame = ++s_Seen.frames;
        Ref<MorvaEngine::Animator> animator = get_gameObject()->GetComponent<MorvaEngine::Animator>();
        if (frame == kTriggerFrame)
            animator->SetTrigger(QUORAX_STR("Go"));
        else if (frame == kReplayFrame)
        {
            const MorvaEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
            s_Seen.replayedHash = info.get_fullPathHash();
            s_Seen.replayedTime = info.get_normalizedTime();
            animator->Play(QUORAX_STR("Base.mopai"));
        }
        else if (frame == kSwitchFrame)
            animator->Play(QUORAX_STR("Base.chupai01"));
    }
};

QUORAX_REGISTER(ScenarioAnimatorDriver, "ScenarioScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
}

namespace scenario_animator_player
{
    // [SECTION] The data folder
    // Card's position from 0 to `to` over one second.
    AnimationClip* LinearClip(const char* name, const float to[3])
    {
        const uint32_t kTransformClassID = 4;
        GenericBinding binding;
        binding.path = Crc(kCardPath);
        binding.attribute = (uint32_t)kTransformCurvePosition;
        binding.classID = (int32_t)kTransformClassID;
        AnimationClip* clip = animtest::MakeLinearClip({binding}, {to[0], to[1], to[2]});
        clip->SetName(name);
        return clip;
    }

    AnimatorController* s_Controller = nullptr;  // the builder's, for the Animator's setter

    void MakeLevelObjects(std::vector<Object*>& objects, void*)
    {
        const float right[3] = {1.0f, 0.0f, 0.0f};
        const float up[3] = {0.0f, 2.0f, 0.0f};
        AnimationClip* clips[2] = {LinearClip("Deal", right), LinearClip("Draw", up)};
        AnimatorController* controller = static_cast<AnimatorController*>(Object::CreateInstanceOfType(
            ::TypeOf<AnimatorController>(), kInstanceIDNone, kMemAnimation, kCreateObjectDefault));
        controller->SetName("Table");
        for (AnimationClip* clip : clips)
            controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
        animtest::ControllerTestBuilder build(controller->GetBlobAllocator());
        kinetra::ControllerConstant* constant = build.New<kinetra::ControllerConstant>();
        kinetra::StateMachineConstant* base = build.Machine(
            {build.State(0, Crc("Base.chupai01"), {build.TriggerTransition(1, Crc("Go"))}), build.State(1, Crc("Base.mopai"))});
        kinetra::StateMachineConstant* top = build.Machine({build.State(1, Crc("Top.idle"))});
        build.Links(constant->m_StateMachineArray, constant->m_StateMachineCount, {base, top});
        build.Links(constant->m_LayerArray, constant->m_LayerCount, {build.Layer(0, 1.0f), build.Layer(1, 0.0f)});
        build.Parameters(*constant, {animtest::ControllerTestBuilder::Parameter(Crc("Go"), kinetra::kValueTypeTrigger, 0)});
        controller->SetControllerConstant(constant, 64);
        objects.push_back(clips[0]);
        objects.push_back(clips[1]);
        objects.push_back(controller);
        s_Controller = controller;
    }

    void SetDealer(GameObject& gameObject, void*)
    {
        gameObject.QueryComponent<Animator>()->m_Controller = PPtr<RuntimeAnimatorController>(s_Controller);
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.makeLevelObjects = &MakeLevelObjects;
        DataFolderNativeObject dealer;
        dealer.path = "Dealer";
        dealer.components = {"Animator"};
        dealer.setFields = &SetDealer;
        options.m_NativeObjects.push_back(dealer);
        DataFolderNativeObject card;
        card.path = "Dealer/Card";
        card.z = 5.0f;  // the clips drive x and y only: z is written over with the clips' 0
        options.m_NativeObjects.push_back(card);
        options.m_Scripts.push_back(DataFolderScript{"ScenarioAnimatorDriver", "", "ScenarioScripts.dll", 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Dealer", 0));
        return options;
    }

    // [SECTION] The run
    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        GameObject* dealer = scenario::FindGameObject("Dealer");
        GameObject* cardObject = scenario::FindGameObject(kCardPath);
        CHECK(dealer != nullptr && cardObject != nullptr);
        if (dealer == nullptr || cardObject == nullptr)
            return;
        Animator* animator = dealer->QueryComponent<Animator>();
        CHECK(animator != nullptr && animator->GetRuntimeAnimatorController() != nullptr);
        Transform& card = *cardObject->QueryComponent<Transform>();
        // By hand: the time of the state playing, and which one (clip 0 drives x, clip 1 y).
        // The first scene's frames have played "Base.chupai01" for x seconds so far.
        float time = card.GetLocalPosition().x;
        CHECK(time >= 0.0f && time < 0.5f);
        bool onDeal = true;
        s_Seen.armed = true;
        for (int i = 1; i <= kFrames; ++i)
        {
            scenario::Frame();
            const int frame = s_Seen.frames;
            // A transition completing in its frame starts its destination at time 0.
            if (frame == kTriggerFrame || frame == kSwitchFrame)
            {
                onDeal = frame == kSwitchFrame;
                time = 0.0f;
            }
            else
                time += kStep;
            const Vector3f at = card.GetLocalPosition();
            const Vector3f expected = onDeal ? Vector3f(time, 0.0f, 0.0f) : Vector3f(0.0f, 2.0f * time, 0.0f);
            if (fabsf(at.x - expected.x) > 1e-4f || fabsf(at.y - expected.y) > 1e-4f || fabsf(at.z) > 1e-6f)
            {
                printf("frame %d (script frame %d): (%g %g %g), expected (%g %g 0)\n", i, frame, at.x, at.y, at.z, expected.x,
                       expected.y);
                CHECK(false);
            }
        }
        CHECK(s_Seen.frames == kFrames);
        // The replay found "Base.mopai" playing and left it to go on.
        CHECK(s_Seen.replayedHash == (int32_t)Crc("Base.mopai"));
        CHECK(fabsf(s_Seen.replayedTime - (kReplayFrame - 1 - kTriggerFrame) * kStep) < 1e-4f);
        PlayerQuit();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_animator_player", &scenario_animator_player::Options, &scenario_animator_player::Play,
                          "animator player scenario passed"});
}
