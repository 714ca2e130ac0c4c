#include "Managed/Api/Animation/Animator.h"

namespace MorvaEngine
{
    namespace
    {
        QuoraxObject* O(const Ref<System::String>& s) { return s.GetObject(); }
    }

    // [SECTION] Records
    bool AnimatorStateInfo::IsName(Ref<System::String> name) const
    {
        const int32_t hash = Animator::StringToHash(name);
        return hash == m_FullPath || hash == m_Name || hash == m_Path;
    }

    bool AnimatorStateInfo::IsTag(Ref<System::String> tag) const { return Animator::StringToHash(tag) == m_Tag; }

    AnimatorTransitionInfo::Native AnimatorTransitionInfo::ToNative(const AnimatorTransitionInfo& info)
    {
        return Native{ info.m_FullPath, info.m_UserName, info.m_Name, info.m_NormalizedTime, info.m_AnyState ? 1 : 0, info.m_TransitionType };
    }

    AnimatorTransitionInfo AnimatorTransitionInfo::FromNative(const Native& native)
    {
        AnimatorTransitionInfo info = {};
        info.m_FullPath = native.fullPath;
        info.m_UserName = native.userName;
        info.m_Name = native.name;
        info.m_NormalizedTime = native.normalizedTime;
        info.m_AnyState = native.anyState != 0;
        info.m_TransitionType = native.transitionType;
        return info;
    }

    bool AnimatorTransitionInfo::IsName(Ref<System::String> name) const
    {
        const int32_t hash = Animator::StringToHash(name);
        return hash == m_Name || hash == m_FullPath;
    }

    bool AnimatorTransitionInfo::IsUserName(Ref<System::String> name) const { return Animator::StringToHash(name) == m_UserName; }

    bool AnimatorControllerParameter::Equals(Ref<System::Object> o)
    {
        if (o.Get() == nullptr || o->QuoraxGetClass() != ClassOf<AnimatorControllerParameter>())
            return false;
        Ref<AnimatorControllerParameter> other = Cast<AnimatorControllerParameter>(o);
        return m_Name == other->m_Name && m_Type == other->m_Type && m_DefaultFloat == other->m_DefaultFloat &&
               m_DefaultInt == other->m_DefaultInt && m_DefaultBool == other->m_DefaultBool;
    }

    int32_t AnimatorControllerParameter::GetHashCode() { return m_Name->GetHashCode(); }

    // [SECTION] Animator: managed members
    void Animator::SetFloat(Ref<System::String> name, float value) { SetFloatString(name, value); }
    void Animator::SetBool(Ref<System::String> name, bool value) { SetBoolString(name, value); }
    void Animator::SetBool(int32_t id, bool value) { SetBoolID(id, value); }
    int32_t Animator::GetInteger(int32_t id) { return GetIntegerID(id); }
    void Animator::SetInteger(Ref<System::String> name, int32_t value) { SetIntegerString(name, value); }
    void Animator::SetInteger(int32_t id, int32_t value) { SetIntegerID(id, value); }
    void Animator::SetTrigger(Ref<System::String> name) { SetTriggerString(name); }
    void Animator::ResetTrigger(Ref<System::String> name) { ResetTriggerString(name); }
    void Animator::Play(Ref<System::String> stateName) { Play(stateName, -1, kNoTime); }
    void Animator::Play(Ref<System::String> stateName, int32_t layer) { Play(stateName, layer, kNoTime); }
    void Animator::Play(Ref<System::String> stateName, int32_t layer, float normalizedTime)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }

    // [SECTION] Animator: internal calls
    void Animator::SetFloatString(Ref<System::String> name, float value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetFloatString(System.String,System.Single)", void (*)(QuoraxObject*, QuoraxObject*, float))(
            this, O(name), value);
    }

    void Animator::SetBoolString(Ref<System::String> name, bool value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetBoolString(System.String,System.Boolean)", void (*)(QuoraxObject*, QuoraxObject*, bool))(
            this, O(name), value);
    }

    void Animator::SetBoolID(int32_t id, bool value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetBoolID(System.Int32,System.Boolean)", void (*)(QuoraxObject*, int32_t, bool))(this, id, value);
    }

    int32_t Animator::GetIntegerID(int32_t id)
    {
        return QUORAX_ICALL("MorvaEngine.Animator::GetIntegerID(System.Int32)", int32_t (*)(QuoraxObject*, int32_t))(this, id);
    }

    void Animator::SetIntegerString(Ref<System::String> name, int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetIntegerString(System.String,System.Int32)", void (*)(QuoraxObject*, QuoraxObject*, int32_t))(
            this, O(name), value);
    }

    void Animator::SetIntegerID(int32_t id, int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)", void (*)(QuoraxObject*, int32_t, int32_t))(this, id, value);
    }

    void Animator::SetTriggerString(Ref<System::String> name)
    {
        QUORAX_ICALL("MorvaEngine.Animator::SetTriggerString(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, O(name));
    }

    void Animator::ResetTriggerString(Ref<System::String> name)
    {
        QUORAX_ICALL("MorvaEngine.Animator::ResetTriggerString(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, O(name));
    }

    void Animator::set_applyRootMotion(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::set_applyRootMotion(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    Ref<ScriptableObject> Animator::GetBehaviour(Ref<System::Type> type)
    {
        return Ref<ScriptableObject>::FromObject(
            QUORAX_ICALL("MorvaEngine.Animator::GetBehaviour(System.Type)", QuoraxObject* (*)(QuoraxObject*, QuoraxObject*))(this,
                                                                                                                        type.GetObject()));
    }

    int32_t Animator::get_layerCount() { return QUORAX_ICALL("MorvaEngine.Animator::get_layerCount()", int32_t (*)(QuoraxObject*))(this); }

    AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
    {
        return QUORAX_ICALL("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", AnimatorStateInfo (*)(QuoraxObject*, int32_t))(
            this, layerIndex);
    }

    bool Animator::IsInTransition(int32_t layerIndex)
    {
        return QUORAX_ICALL("MorvaEngine.Animator::IsInTransition(System.Int32)", bool (*)(QuoraxObject*, int32_t))(this, layerIndex);
    }

    void Animator::set_speed(float value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::set_speed(System.Single)", void (*)(QuoraxObject*, float))(this, value);
    }

    int32_t Animator::StringToHash(Ref<System::String> name)
    {
        return QUORAX_ICALL("MorvaEngine.Animator::StringToHash(System.String)", int32_t (*)(QuoraxObject*))(O(name));
    }

    void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
    {
        QUORAX_ICALL("MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)", void (*)(QuoraxObject*, int32_t, int32_t, float))(
            this, stateNameHash, layer, normalizedTime);
    }

    Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
    {
        return Ref<RuntimeAnimatorController>::FromObject(
            QUORAX_ICALL("MorvaEngine.Animator::get_runtimeAnimatorController()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void Animator::set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::set_runtimeAnimatorController(MorvaEngine.RuntimeAnimatorController)",
                     void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }

    bool Animator::get_hasBoundPlayables()
    {
        return QUORAX_ICALL("MorvaEngine.Animator::get_hasBoundPlayables()", bool (*)(QuoraxObject*))(this);
    }

    Ref<Avatar> Animator::get_avatar()
    {
        return Ref<Avatar>::FromObject(QUORAX_ICALL("MorvaEngine.Animator::get_avatar()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    void Animator::set_avatar(Ref<Avatar> value)
    {
        QUORAX_ICALL("MorvaEngine.Animator::set_avatar(MorvaEngine.Avatar)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }

    void Animator::Update(float deltaTime)
    {
        QUORAX_ICALL("MorvaEngine.Animator::Update(System.Single)", void (*)(QuoraxObject*, float))(this, deltaTime);
    }
}

QUORAX_REGISTER(MorvaEngine::AnimatorStateInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Path, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FullPath, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NormalizedTime, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Length, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Speed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SpeedMultiplier, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Tag, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Loop, QUORAX_PRIVATE);
    QUORAX_METHOD(IsName);
    QUORAX_METHOD(get_fullPathHash);
    QUORAX_METHOD(get_pathHash);
    QUORAX_METHOD(get_nameHash);
    QUORAX_METHOD(get_normalizedTime);
    QUORAX_METHOD(get_length);
    QUORAX_METHOD(get_speed);
    QUORAX_METHOD(get_speedMultiplier);
    QUORAX_METHOD(get_tagHash);
    QUORAX_METHOD(IsTag);
    QUORAX_METHOD(get_loop);
}

QUORAX_REGISTER(MorvaEngine::AnimatorTransitionInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_FullPath, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UserName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NormalizedTime, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AnyState, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TransitionType, QUORAX_PRIVATE);
    QUORAX_METHOD(IsName);
    QUORAX_METHOD(IsUserName);
    QUORAX_METHOD(get_fullPathHash);
    QUORAX_METHOD(get_nameHash);
    QUORAX_METHOD(get_userNameHash);
    QUORAX_METHOD(get_normalizedTime);
    QUORAX_METHOD(get_anyState);
    QUORAX_METHOD(get_transitionTypeBit1, QUORAX_PRIVATE);
    QUORAX_METHOD(get_transitionTypeBit2, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::AnimatorClipInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_ClipInstanceID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Weight, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::AnimatorControllerParameter, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Type, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DefaultFloat, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DefaultInt, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DefaultBool, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_name);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
}

QUORAX_REGISTER(MorvaEngine::Animator, MorvaEngine::kImage)
{
    QUORAX_OVERLOAD(SetFloat, void(Ref<System::String>, float));
    QUORAX_OVERLOAD(SetBool, void(Ref<System::String>, bool));
    QUORAX_OVERLOAD(SetBool, void(int32_t, bool));
    QUORAX_METHOD(GetInteger);
    QUORAX_OVERLOAD(SetInteger, void(Ref<System::String>, int32_t));
    QUORAX_OVERLOAD(SetInteger, void(int32_t, int32_t));
    QUORAX_METHOD(SetTrigger);
    QUORAX_METHOD(ResetTrigger);
    QUORAX_METHOD(set_applyRootMotion);
    QUORAX_OVERLOAD(GetBehaviour, Ref<MorvaEngine::ScriptableObject>(Ref<System::Type>));
    QUORAX_METHOD(get_layerCount);
    QUORAX_METHOD(GetCurrentAnimatorStateInfo);
    QUORAX_METHOD(IsInTransition);
    QUORAX_METHOD(set_speed);
    QUORAX_METHOD(StringToHash);
    QUORAX_OVERLOAD(Play, void(int32_t, int32_t, float));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>, int32_t));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>, int32_t, float));
    QUORAX_METHOD(get_runtimeAnimatorController);
    QUORAX_METHOD(set_runtimeAnimatorController);
    QUORAX_METHOD(get_hasBoundPlayables);
    QUORAX_METHOD(get_avatar);
    QUORAX_METHOD(set_avatar);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(SetFloatString, QUORAX_PRIVATE);
    QUORAX_METHOD(SetBoolString, QUORAX_PRIVATE);
    QUORAX_METHOD(SetBoolID, QUORAX_PRIVATE);
    QUORAX_METHOD(GetIntegerID, QUORAX_PRIVATE);
    QUORAX_METHOD(SetIntegerString, QUORAX_PRIVATE);
    QUORAX_METHOD(SetIntegerID, QUORAX_PRIVATE);
    QUORAX_METHOD(SetTriggerString, QUORAX_PRIVATE);
    QUORAX_METHOD(ResetTriggerString, QUORAX_PRIVATE);
}
