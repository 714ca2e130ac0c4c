#pragma once
// [SECTION] The state-machine animator as scripts see it: MorvaEngine.Animator and the
// records it hands back, MorvaEngine.AnimatorStateInfo (36 bytes), AnimatorTransitionInfo
// (24 bytes; its any-state flag is a byte here and an int32 in the native record),
// AnimatorClipInfo (8 bytes) and the class AnimatorControllerParameter.
//   - Names become hashes through StringToHash (an internal call: the engine's CRC-32 of the
//     UTF-8 bytes, 0 for null); the records' name tests compare hashes.
//   - Play by name passes layer -1 (the first layer that has the state) and, unless given,
//     normalized time minus infinity: the engine then leaves a state that already plays.

#include "Managed/Api/Animation/AnimationAssets.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    struct AnimatorStateInfo
    {
        QUORAX_STRUCT(AnimatorStateInfo, "MorvaEngine", "AnimatorStateInfo")
        int32_t m_Name, m_Path, m_FullPath;
        float m_NormalizedTime, m_Length, m_Speed, m_SpeedMultiplier;
        int32_t m_Tag;
        int32_t m_Loop;  // non-zero: looping

        // The name's hash against the full path, then the name, then the path.
        bool IsName(Ref<System::String> name) const;
        int32_t get_fullPathHash() const { return m_FullPath; }
        int32_t get_pathHash() const { return m_Path; }
        int32_t get_nameHash() const { return m_Name; }
        float get_normalizedTime() const { return m_NormalizedTime; }
        float get_length() const { return m_Length; }
        float get_speed() const { return m_Speed; }
        float get_speedMultiplier() const { return m_SpeedMultiplier; }
        int32_t get_tagHash() const { return m_Tag; }
        bool IsTag(Ref<System::String> tag) const;
        bool get_loop() const { return m_Loop != 0; }
    };
    static_assert(sizeof(AnimatorStateInfo) == 36, "the engine fills the 36-byte record");

    struct AnimatorTransitionInfo
    {
        QUORAX_STRUCT(AnimatorTransitionInfo, "MorvaEngine", "AnimatorTransitionInfo")
        int32_t m_FullPath, m_UserName, m_Name;
        float m_NormalizedTime;
        bool m_AnyState;
        int32_t m_TransitionType;

        // The engine's form: the flag as an int32.
        struct Native
        {
            int32_t fullPath, userName, name;
            float normalizedTime;
            int32_t anyState;  // non-zero: true
            int32_t transitionType;
        };
        static Native ToNative(const AnimatorTransitionInfo& info);
        static AnimatorTransitionInfo FromNative(const Native& native);

        // The name's hash against the name, then the full path.
        bool IsName(Ref<System::String> name) const;
        bool IsUserName(Ref<System::String> name) const;
        int32_t get_fullPathHash() const { return m_FullPath; }
        int32_t get_nameHash() const { return m_Name; }
        int32_t get_userNameHash() const { return m_UserName; }
        float get_normalizedTime() const { return m_NormalizedTime; }
        bool get_anyState() const { return m_AnyState; }
        bool get_transitionTypeBit1() const { return (m_TransitionType & 2) != 0; }
        bool get_transitionTypeBit2() const { return (m_TransitionType & 4) != 0; }
    };
    static_assert(sizeof(AnimatorTransitionInfo) == 24 && sizeof(AnimatorTransitionInfo::Native) == 24);

    struct AnimatorClipInfo
    {
        QUORAX_STRUCT(AnimatorClipInfo, "MorvaEngine", "AnimatorClipInfo")
        int32_t m_ClipInstanceID;
        float m_Weight;
    };
    static_assert(sizeof(AnimatorClipInfo) == 8);

    class AnimatorControllerParameter final : public System::Object
    {
        QUORAX_CLASS(AnimatorControllerParameter, "MorvaEngine", "AnimatorControllerParameter", System::Object)

    public:
        Ref<System::String> get_name() { return m_Name; }
        // Only another parameter: same name text, type and defaults (floats as floats: a NaN
        // default never matches, not even itself).
        bool Equals(Ref<System::Object> o) override;
        int32_t GetHashCode() override;  // the name's

        Ref<System::String> m_Name;
        int32_t m_Type;
        float m_DefaultFloat;
        int32_t m_DefaultInt;
        bool m_DefaultBool;
    };

    class Animator final : public Behaviour
    {
        QUORAX_CLASS(Animator, "MorvaEngine", "Animator", Behaviour)

    public:
        static constexpr float kNoTime = -__builtin_inff();  // "keep the current state"

        void SetFloat(Ref<System::String> name, float value);
        void SetBool(Ref<System::String> name, bool value);
        void SetBool(int32_t id, bool value);
        int32_t GetInteger(int32_t id);
        void SetInteger(Ref<System::String> name, int32_t value);
        void SetInteger(int32_t id, int32_t value);
        void SetTrigger(Ref<System::String> name);
        void ResetTrigger(Ref<System::String> name);
        void set_applyRootMotion(bool value);
        Ref<ScriptableObject> GetBehaviour(Ref<System::Type> type);
        template<class T> Ref<T> GetBehaviour() { return As<T>(GetBehaviour(TypeOf<T>())); }  // null for another class
        int32_t get_layerCount();
        // Zeroed without a controller or for an invalid layer.
        AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
        bool IsInTransition(int32_t layerIndex);
        void set_speed(float value);
        static int32_t StringToHash(Ref<System::String> name);
        void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
        void Play(Ref<System::String> stateName);
        void Play(Ref<System::String> stateName, int32_t layer);
        void Play(Ref<System::String> stateName, int32_t layer, float normalizedTime);
        Ref<RuntimeAnimatorController> get_runtimeAnimatorController();
        void set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value);
        bool get_hasBoundPlayables();
        Ref<Avatar> get_avatar();
        void set_avatar(Ref<Avatar> value);
        void Update(float deltaTime);

        void SetFloatString(Ref<System::String> name, float value);
        void SetBoolString(Ref<System::String> name, bool value);
        void SetBoolID(int32_t id, bool value);
        int32_t GetIntegerID(int32_t id);
        void SetIntegerString(Ref<System::String> name, int32_t value);
        void SetIntegerID(int32_t id, int32_t value);
        void SetTriggerString(Ref<System::String> name);
        void ResetTriggerString(Ref<System::String> name);
    };
}
