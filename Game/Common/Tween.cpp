// The tween component's life: reading its table, the delay waits, the run cycle with its
// frame timing, loops, callbacks, conflicts between tweens of one type, discarding.
#include "Game/Common/Tween.h"

#include <iterator>

#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Guid.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Time;
    using System::Collections::Hashtable;

    namespace
    {
        // Both none, or equal by the first value's own type.
        bool LifeValuesEqual(const Ref<System::Object>& a, const Ref<System::Object>& b)
        {
            if (a.Get() == nullptr || b.Get() == nullptr)
                return a.Get() == b.Get();
            return a->Equals(b);
        }

        // An enumerator's (ASCII) name in any letter case.
        bool LifeNamesMatch(const Tween::StringRef& text, const char* name)
        {
            const int32_t length = text->get_Length();
            const char16_t* chars = text->Chars();
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + (u'a' - u'A')) : c; };
            int32_t i = 0;
            for (; i < length && name[i] != '\0'; ++i)
                if (lower(chars[i]) != lower((char16_t)(unsigned char)name[i]))
                    return false;
            return i == length && name[i] == '\0';
        }

        // The enumeration rule: the enumeration's own box gives its number; text names an
        // enumerator in any case; anything else warns once and the fallback holds.
        template<class E>
        int32_t LifeReadEnumeration(const Tween::Table& args, const Tween::StringRef& key, const char* const* names, int32_t count,
                                    int32_t fallback, const char* warning)
        {
            if (!args->ContainsKey(key))
                return fallback;
            Ref<System::Object> value = args->get_Item(key);
            if (IsExactly<E>(value))
                return static_cast<int32_t>(Unbox<E>(value));
            if (IsExactly<System::String>(value))
            {
                Tween::StringRef text = Cast<System::String>(value);
                for (int32_t i = 0; i < count; ++i)
                    if (LifeNamesMatch(text, names[i]))
                        return i;
            }
            MorvaEngine::Debug::LogWarning(Tween::StringRef(QuoraxStringNew(warning)));
            return fallback;
        }

        constexpr const char* kLifeLoopNames[] = { "None", "Restart", "Reverse" };
        constexpr const char* kLifeSpaceNames[] = { "World", "Self" };
        constexpr const char* kLifeColorPropertyNames[] = { "_Color", "_SpecColor", "_TintColor" };
        // Row n is kind n (EaseKind).
        constexpr const char* kLifeEaseNames[] = {
            "Linear",    "Spring",     "QuadIn",      "QuadOut",   "QuadInOut", "CubicIn",   "CubicOut",    "CubicInOut",
            "QuartIn",   "QuartOut",   "QuartInOut",  "QuintIn",   "QuintOut",  "QuintInOut", "SineIn",     "SineOut",
            "SineInOut", "ExpoIn",     "ExpoOut",     "ExpoInOut", "CircIn",    "CircOut",   "CircInOut",   "BounceOut",
            "BounceIn",  "BounceInOut", "BackIn",     "BackOut",   "BackInOut", "ElasticIn", "ElasticOut",  "ElasticInOut",
        };
        static_assert(std::size(kLifeEaseNames) == Tween::kEaseKindCount);
        static_assert(std::size(kLifeLoopNames) == 3 && std::size(kLifeSpaceNames) == 2 && std::size(kLifeColorPropertyNames) == 3);
    }

    void Tween::StaticConstructor()
    {
        registry = New<System::Collections::ArrayList>();
        s_ColorPropertyNames = Array<StringRef>::New((int32_t)std::size(kLifeColorPropertyNames));
        for (int32_t i = 0; i < s_ColorPropertyNames->get_Length(); ++i)
            s_ColorPropertyNames->at(i) = StringRef(QuoraxStringNew(kLifeColorPropertyNames[i]));
        s_Curves = Array<Ref<EaseFunction>>::New(kEaseKindCount);
        Ref<EaseFunction>* curves = s_Curves->data();
        curves[0] = EaseFunction::Bind<&Tween::LinearCurve>();
        curves[1] = EaseFunction::Bind<&Tween::SpringCurve>();
        curves[2] = EaseFunction::Bind<&Tween::QuadIn>();
        curves[3] = EaseFunction::Bind<&Tween::QuadOut>();
        curves[4] = EaseFunction::Bind<&Tween::QuadInOut>();
        curves[5] = EaseFunction::Bind<&Tween::CubicIn>();
        curves[6] = EaseFunction::Bind<&Tween::CubicOut>();
        curves[7] = EaseFunction::Bind<&Tween::CubicInOut>();
        curves[8] = EaseFunction::Bind<&Tween::QuartIn>();
        curves[9] = EaseFunction::Bind<&Tween::QuartOut>();
        curves[10] = EaseFunction::Bind<&Tween::QuartInOut>();
        curves[11] = EaseFunction::Bind<&Tween::QuintIn>();
        curves[12] = EaseFunction::Bind<&Tween::QuintOut>();
        curves[13] = EaseFunction::Bind<&Tween::QuintInOut>();
        curves[14] = EaseFunction::Bind<&Tween::SineIn>();
        curves[15] = EaseFunction::Bind<&Tween::SineOut>();
        curves[16] = EaseFunction::Bind<&Tween::SineInOut>();
        curves[17] = EaseFunction::Bind<&Tween::ExpoIn>();
        curves[18] = EaseFunction::Bind<&Tween::ExpoOut>();
        curves[19] = EaseFunction::Bind<&Tween::ExpoInOut>();
        curves[20] = EaseFunction::Bind<&Tween::CircIn>();
        curves[21] = EaseFunction::Bind<&Tween::CircOut>();
        curves[22] = EaseFunction::Bind<&Tween::CircInOut>();
        curves[23] = EaseFunction::Bind<&Tween::BounceOut>();
        curves[24] = EaseFunction::Bind<&Tween::BounceIn>();
        curves[25] = EaseFunction::Bind<&Tween::BounceInOut>();
        curves[26] = EaseFunction::Bind<&Tween::BackIn>();
        curves[27] = EaseFunction::Bind<&Tween::BackOut>();
        curves[28] = EaseFunction::Bind<&Tween::BackInOut>();
        curves[29] = EaseFunction::Bind<&Tween::ElasticIn>();
        curves[30] = EaseFunction::Bind<&Tween::ElasticOut>();
        curves[31] = EaseFunction::Bind<&Tween::ElasticInOut>();
    }

    Ref<System::Collections::ArrayList> Tween::Registry()
    {
        TypeInit<Tween>();
        return registry;
    }

    Tween::StringRef Tween::ColorPropertyName(int32_t property)
    {
        // An enumeration value without a name reads as its number.
        TypeInit<Tween>();
        if (property >= 0 && property < s_ColorPropertyNames->get_Length())
            return s_ColorPropertyNames->at(property);
        return System::ToString(property);
    }

    Ref<Tween::EaseFunction> Tween::CurveOf(int32_t kind)
    {
        TypeInit<Tween>();
        return kind >= 0 && kind < kEaseKindCount ? s_Curves->data()[kind] : Ref<EaseFunction>();
    }

    // [SECTION] Engine messages
    void Tween::Awake()
    {
        cachedTransform = get_transform();
        ReadArguments();
        lastRealTime = Time::get_realtimeSinceStartup();
    }

    Ref<System::Collections::IEnumerator> Tween::Start()
    {
        if (delay > 0.0f)
            co_yield StartCoroutine(TWEEN_KEY(kDelayWaitName));
        BeginRun();
    }

    void Tween::Update()
    {
        if (isRunning && !usesPhysicsStep)
            Advance();
    }

    void Tween::FixedUpdate()
    {
        if (isRunning && usesPhysicsStep)
            Advance();
    }

    void Tween::LateUpdate()
    {
        if (!isRunning || !args->ContainsKey(TWEEN_KEY(kLookAt)))
            return;
        if (System::String::op_Equality(tweenType, TWEEN_KEY(kTypeMove)) || System::String::op_Equality(tweenType, TWEEN_KEY(kTypeShake)) ||
            System::String::op_Equality(tweenType, TWEEN_KEY(kTypePunch)))
            LookUpdate(get_gameObject(), args);
    }

    void Tween::OnEnable()
    {
        if (!isPaused)
            return;
        isPaused = false;
        if (delay > 0.0f)
        {
            resumeAfterDelay = true;
            ResumeDelayWait();
        }
    }

    void Tween::OnDisable() {}

    // [SECTION] Reading the table
    void Tween::ReadArguments()
    {
        Ref<System::Collections::ArrayList> tables = Registry();
        const ObjectRef self = get_gameObject();
        for (int32_t i = 0; i < tables->get_Count(); ++i)
        {
            Table table = Cast<Hashtable>(tables->get_Item(i));
            if (Cast<MorvaEngine::GameObject>(table->get_Item(TWEEN_KEY(kTarget))) == self)
            {
                args = table;
                break;
            }
        }
        if (args->ContainsKey(TWEEN_KEY(kId)))
            tweenId = CastExactly<System::String>(args->get_Item(TWEEN_KEY(kId)));
        if (args->ContainsKey(TWEEN_KEY(kType)))
            tweenType = CastExactly<System::String>(args->get_Item(TWEEN_KEY(kType)));
        if (args->ContainsKey(TWEEN_KEY(kName)))
            tweenName = CastExactly<System::String>(args->get_Item(TWEEN_KEY(kName)));
        if (args->ContainsKey(TWEEN_KEY(kMethod)))
            tweenMethod = CastExactly<System::String>(args->get_Item(TWEEN_KEY(kMethod)));
        duration = args->ContainsKey(TWEEN_KEY(kTime)) ? Unbox<float>(args->get_Item(TWEEN_KEY(kTime))) : Defaults::time;
        usesPhysicsStep = MorvaEngine::Object::op_Implicit(GetComponent<MorvaEngine::Rigidbody>());
        delay = args->ContainsKey(TWEEN_KEY(kDelay)) ? Unbox<float>(args->get_Item(TWEEN_KEY(kDelay))) : Defaults::delay;
        colorProperty = LifeReadEnumeration<ColorProperty>(args, TWEEN_KEY(kColorProperty), kLifeColorPropertyNames,
                                                           (int32_t)std::size(kLifeColorPropertyNames), Defaults::colorProperty,
                                                           kColorPropertyWarning);
        loopKind = LifeReadEnumeration<LoopKind>(args, TWEEN_KEY(kLoop), kLifeLoopNames, (int32_t)std::size(kLifeLoopNames),
                                                 static_cast<int32_t>(LoopKind::None), kLoopWarning);
        easeKind = LifeReadEnumeration<EaseKind>(args, TWEEN_KEY(kEase), kLifeEaseNames, kEaseKindCount, Defaults::easeKind, kEaseWarning);
        space = LifeReadEnumeration<MorvaEngine::Space>(args, TWEEN_KEY(kSpace), kLifeSpaceNames, (int32_t)std::size(kLifeSpaceNames),
                                                        Defaults::space, kSpaceWarning);
        isLocal = args->ContainsKey(TWEEN_KEY(kIsLocal)) ? Unbox<bool>(args->get_Item(TWEEN_KEY(kIsLocal))) : Defaults::isLocal;
        useRealTime = args->ContainsKey(TWEEN_KEY(kRealtime)) ? Unbox<bool>(args->get_Item(TWEEN_KEY(kRealtime))) : Defaults::useRealTime;
        SelectEaseFunction();
    }

    void Tween::SelectEaseFunction()
    {
        if (Ref<EaseFunction> curve = CurveOf(easeKind); curve.Get() != nullptr)
            easeFunction = curve;
    }

    // [SECTION] The run cycle
    void Tween::BeginRun()
    {
        SendCallback(TWEEN_KEY(kStart));
        if (!isRestart)
        {
            ResolveConflicts();
            // A tween that found itself the same as a running one (or was stopped meanwhile)
            // binds no applier: its steps until the frame's end would write its stale start
            // over the running tween's value.
            if (!m_Discarded)
                GenerateTargets();
        }
        // Target generation may have given up on the tween and bound no source.
        if (System::String::op_Equality(tweenType, TWEEN_KEY(kTypeSound)) && MorvaEngine::Object::op_Implicit(audioSource))
            audioSource->PlayOneShot(audioSource->get_clip(), 1.0f);
        isRunning = true;
    }

    void Tween::ResolveConflicts()
    {
        Ref<Array<Ref<Tween>>> tweens = GetComponents<Tween>();
        for (int32_t i = 0; i < tweens->get_Length(); ++i)
        {
            Ref<Tween> item = tweens->at(i);
            if (System::String::op_Equality(item->tweenType, TWEEN_KEY(kTypeValue)))
                return;
            if (!item->isRunning || !System::String::op_Equality(item->tweenType, tweenType))
                continue;
            if (!System::String::op_Equality(item->tweenMethod, tweenMethod))
                return;
            if (item->args->get_Count() != args->get_Count())
            {
                item->Discard();
                return;
            }
            Ref<Hashtable::HashtableEnumerator> entries = args->GetEnumerator();
            while (entries->MoveNext())
            {
                Ref<System::Object> key = entries->get_Key();
                if (!item->args->ContainsKey(key))
                {
                    item->Discard();
                    return;
                }
                if (!LifeValuesEqual(item->args->get_Item(key), entries->get_Value()) &&
                    !System::String::op_Equality(As<System::String>(key), TWEEN_KEY(kId)))
                {
                    item->Discard();
                    return;
                }
            }
            Discard();  // the same request as a running one
        }
    }

    void Tween::Advance()
    {
        // A progress that is not a number counts as finished either way.
        if (!isReversed ? progress < 1.0f : progress > 0.0f)
            StepRun();
        else
            FinishRun();
    }

    void Tween::ApplyStep()
    {
        if (applyStep.Get() != nullptr)
            applyStep->Invoke();
    }

    void Tween::StepRun()
    {
        if (applyStep.Get() == nullptr)
            return;  // no applier: no steps
        applyStep->Invoke();
        SendCallback(TWEEN_KEY(kUpdate));
        AdvanceProgress();
    }

    void Tween::AdvanceProgress()
    {
        const float step = useRealTime ? Time::get_realtimeSinceStartup() - lastRealTime : Time::get_deltaTime();
        elapsed += step;
        progress = isReversed ? 1.0f - elapsed / duration : elapsed / duration;
        lastRealTime = Time::get_realtimeSinceStartup();
    }

    void Tween::FinishRun()
    {
        isRunning = false;
        progress = progress > 0.5f ? 1.0f : 0.0f;
        ApplyStep();
        if (System::String::op_Equality(tweenType, TWEEN_KEY(kTypeValue)))
            SendCallback(TWEEN_KEY(kUpdate));
        if (loopKind == static_cast<int32_t>(LoopKind::None))
            Discard();
        else
            LoopRun();
        SendCallback(TWEEN_KEY(kComplete));
    }

    void Tween::LoopRun()
    {
        switch (static_cast<LoopKind>(loopKind))
        {
            case LoopKind::Restart:
                elapsed = 0.0f;
                progress = 0.0f;
                ApplyStep();
                StartCoroutine(TWEEN_KEY(kRestartRunName));
                break;
            case LoopKind::Reverse:
                isReversed = !isReversed;
                elapsed = 0.0f;
                StartCoroutine(TWEEN_KEY(kRestartRunName));
                break;
            default:
                break;
        }
    }

    void Tween::SendCallback(StringRef key)
    {
        if (!args->ContainsKey(key) || args->ContainsKey(TWEEN_KEY(kChildCopy)))
            return;
        ObjectRef receiver = get_gameObject();
        const StringRef targetKey = System::String::Concat(key, TWEEN_KEY(kTargetSuffix));
        if (args->ContainsKey(targetKey))
        {
            receiver = Cast<MorvaEngine::GameObject>(args->get_Item(targetKey));
            if (receiver.Get() == nullptr)
                quorax::detail::ThrowNullReference();
        }
        Ref<System::Object> method = args->get_Item(key);
        if (method.Get() == nullptr)
            quorax::detail::ThrowNullReference();
        if (!IsExactly<System::String>(method))
        {
            MorvaEngine::Debug::LogError(System::String::Concat(StringRef(QuoraxStringNew(kCallbackNotTextError)), key));
            MorvaEngine::Object::Destroy(Ref<MorvaEngine::Object>(this));
            return;
        }
        receiver->SendMessage(Cast<System::String>(method), args->get_Item(System::String::Concat(key, TWEEN_KEY(kArgumentSuffix))),
                              MorvaEngine::SendMessageOptions::ReceiverOptional);
    }

    void Tween::Discard()
    {
        m_Discarded = true;
        Ref<System::Collections::ArrayList> tables = Registry();
        for (int32_t i = 0; i < tables->get_Count(); ++i)
        {
            Table table = Cast<Hashtable>(tables->get_Item(i));
            if (LifeValuesEqual(table->get_Item(TWEEN_KEY(kId)), tweenId))
            {
                tables->RemoveAt(i);
                break;
            }
        }
        MorvaEngine::Object::Destroy(Ref<MorvaEngine::Object>(this));
    }

    Ref<System::Collections::IEnumerator> Tween::DelayWait()
    {
        delayStartTime = Time::get_time();
        co_yield New<MorvaEngine::WaitForSeconds>(delay);
        if (resumeAfterDelay)
        {
            resumeAfterDelay = false;
            BeginRun();
        }
    }

    Ref<System::Collections::IEnumerator> Tween::RestartRun()
    {
        if (delay > 0.0f)
        {
            delayStartTime = Time::get_time();
            co_yield New<MorvaEngine::WaitForSeconds>(delay);
        }
        isRestart = true;
        BeginRun();
    }

    void Tween::ResumeDelayWait() { StartCoroutine(TWEEN_KEY(kDelayWaitName)); }

    Tween::StringRef Tween::NewTweenId() { return System::Guid::NewGuid().ToString(); }

}

QUORAX_REGISTER(game::Tween, game::kGameImage)
{
    using game::Tween;
    using O = Tween::ObjectRef;
    using T = Tween::Table;
    using S = Tween::StringRef;
    using V = MorvaEngine::Vector3;
    using C = MorvaEngine::Color;
    using P = Tween::Points;
    using TP = Tween::TransformPoints;
    QUORAX_FIELD(tweenId);
    QUORAX_FIELD(tweenType);
    QUORAX_FIELD(tweenMethod);
    QUORAX_FIELD(easeKind);
    QUORAX_FIELD(duration);
    QUORAX_FIELD(delay);
    QUORAX_FIELD(loopKind);
    QUORAX_FIELD(isRunning);
    QUORAX_FIELD(isPaused);
    QUORAX_FIELD(tweenName);
    QUORAX_FIELD(elapsed);
    QUORAX_FIELD(progress);
    QUORAX_FIELD(delayStartTime);
    QUORAX_FIELD(isLocal);
    QUORAX_FIELD(isRestart);
    QUORAX_FIELD(isReversed);
    QUORAX_FIELD(resumeAfterDelay);
    QUORAX_FIELD(usesPhysicsStep);
    QUORAX_FIELD(args);
    QUORAX_FIELD(space);
    QUORAX_FIELD(easeFunction);
    QUORAX_FIELD(applyStep);
    QUORAX_FIELD(audioSource);
    QUORAX_FIELD(vectorSlots);
    QUORAX_FIELD(pairSlots);
    QUORAX_FIELD(colorSlots);
    QUORAX_FIELD(floatSlots);
    QUORAX_FIELD(rectSlots);
    QUORAX_FIELD(pathSpline);
    QUORAX_FIELD(stepStartPosition);
    QUORAX_FIELD(stepEndPosition);
    QUORAX_FIELD(colorProperty);
    QUORAX_FIELD(lastRealTime);
    QUORAX_FIELD(useRealTime);
    QUORAX_FIELD(cachedTransform);
    QUORAX_FIELD(registry);
    QUORAX_FIELD(fadeObject);
    QUORAX_FIELD(m_Discarded, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Curves, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ColorPropertyNames, QUORAX_PRIVATE);
    QUORAX_FIELD(tweenTypeTable);
    QUORAX_CONSTRUCTOR();
    // Engine messages and the coroutines started by name.
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(FixedUpdate);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(DelayWait);
    QUORAX_METHOD(RestartRun);
    QUORAX_METHOD(ReadArguments);
    QUORAX_METHOD(SelectEaseFunction);
    QUORAX_METHOD(BeginRun);
    QUORAX_METHOD(ResolveConflicts);
    QUORAX_METHOD(GenerateTargets);
    QUORAX_METHOD(StepRun);
    QUORAX_METHOD(AdvanceProgress);
    QUORAX_METHOD(FinishRun);
    QUORAX_METHOD(LoopRun);
    QUORAX_METHOD(SendCallback);
    QUORAX_METHOD(Discard);
    QUORAX_METHOD(ResumeDelayWait);
    QUORAX_METHOD(NewTweenId);
    // Target generation.
    QUORAX_METHOD(PrepareFloatValue);
    QUORAX_METHOD(PrepareVector2Value);
    QUORAX_METHOD(PrepareVector3Value);
    QUORAX_METHOD(PrepareColorValue);
    QUORAX_METHOD(PrepareRectValue);
    QUORAX_METHOD(PrepareObjectColor);
    QUORAX_METHOD(PrepareAudio);
    QUORAX_METHOD(PreparePathMove);
    QUORAX_METHOD(PrepareMoveTo);
    QUORAX_METHOD(PrepareMoveBy);
    QUORAX_METHOD(PrepareScaleTo);
    QUORAX_METHOD(PrepareScaleBy);
    QUORAX_METHOD(PrepareScaleAdd);
    QUORAX_METHOD(PrepareRotateTo);
    QUORAX_METHOD(PrepareRotateAdd);
    QUORAX_METHOD(PrepareRotateBy);
    QUORAX_METHOD(PrepareShakePosition);
    QUORAX_METHOD(PrepareShakeScale);
    QUORAX_METHOD(PrepareShakeRotation);
    QUORAX_METHOD(PreparePunchPosition);
    QUORAX_METHOD(PreparePunchRotation);
    QUORAX_METHOD(PreparePunchScale);
    QUORAX_METHOD(PrepareLook);
    QUORAX_METHOD(PrepareSound);
    QUORAX_METHOD(WrapAngleLerp);
    QUORAX_METHOD(UseSpeed, QUORAX_PRIVATE);
    QUORAX_METHOD(RequireValue, QUORAX_PRIVATE);
    // Appliers.
    QUORAX_METHOD(ApplyFloatValue);
    QUORAX_METHOD(ApplyVector2Value);
    QUORAX_METHOD(ApplyVector3Value);
    QUORAX_METHOD(ApplyColorValue);
    QUORAX_METHOD(ApplyRectValue);
    QUORAX_METHOD(ApplyObjectColor);
    QUORAX_METHOD(ApplyAudio);
    QUORAX_METHOD(ApplyPathMove);
    QUORAX_METHOD(ApplyMoveTo);
    QUORAX_METHOD(ApplyMoveBy);
    QUORAX_METHOD(ApplyScale);
    QUORAX_METHOD(ApplyRotateTo);
    QUORAX_METHOD(ApplyRotateBy);
    QUORAX_METHOD(ApplyShakePosition);
    QUORAX_METHOD(ApplyShakeScale);
    QUORAX_METHOD(ApplyShakeRotation);
    QUORAX_METHOD(ApplyPunchPosition);
    QUORAX_METHOD(ApplyPunchRotation);
    QUORAX_METHOD(ApplyPunchScale);
    QUORAX_METHOD(ApplyLook);
    QUORAX_METHOD(ApplyNothing);
    QUORAX_METHOD(PunchCurve);
    QUORAX_METHOD(ApproachFloat);
    QUORAX_METHOD(ApproachVector2);
    QUORAX_METHOD(ApproachVector3);
    QUORAX_METHOD(ApproachRect);
    // Paths and drawing.
    QUORAX_METHOD(ExtendPathPoints);
    QUORAX_METHOD(InterpolatePath);
    QUORAX_OVERLOAD(MeasurePath, float(P));
    QUORAX_OVERLOAD(MeasurePath, float(TP));
    QUORAX_OVERLOAD(PathPoint, V(P, float));
    QUORAX_OVERLOAD(PathPoint, V(TP, float));
    QUORAX_OVERLOAD(PlaceOnPath, void(O, P, float));
    QUORAX_OVERLOAD(PlaceOnPath, void(Ref<MorvaEngine::Transform>, P, float));
    QUORAX_OVERLOAD(PlaceOnPath, void(O, TP, float));
    QUORAX_OVERLOAD(PlaceOnPath, void(Ref<MorvaEngine::Transform>, TP, float));
    QUORAX_METHOD(DrawPolyline);
    QUORAX_METHOD(DrawCurve);
#define TWEEN_TRACE_OVERLOADS(Name)                 \
    QUORAX_OVERLOAD(Name, void(P));                 \
    QUORAX_OVERLOAD(Name, void(P, C));              \
    QUORAX_OVERLOAD(Name, void(TP));                \
    QUORAX_OVERLOAD(Name, void(TP, C))
    TWEEN_TRACE_OVERLOADS(TraceLine);
    TWEEN_TRACE_OVERLOADS(TraceLineGizmo);
    TWEEN_TRACE_OVERLOADS(TraceLineErrorMode);
    TWEEN_TRACE_OVERLOADS(TracePath);
    TWEEN_TRACE_OVERLOADS(TracePathGizmo);
    TWEEN_TRACE_OVERLOADS(TracePathErrorMode);
#undef TWEEN_TRACE_OVERLOADS
    QUORAX_METHOD(SolidScreenTexture);
    // Immediate per-frame functions.
    QUORAX_OVERLOAD(ColorUpdate, void(O, T));
    QUORAX_OVERLOAD(ColorUpdate, void(O, C, float));
    QUORAX_OVERLOAD(FadeUpdate, void(O, T));
    QUORAX_OVERLOAD(FadeUpdate, void(O, float, float));
    QUORAX_OVERLOAD(AudioUpdate, void(O, T));
    QUORAX_OVERLOAD(AudioUpdate, void(O, float, float, float));
    QUORAX_OVERLOAD(RotateUpdate, void(O, T));
    QUORAX_OVERLOAD(RotateUpdate, void(O, V, float));
    QUORAX_OVERLOAD(ScaleUpdate, void(O, T));
    QUORAX_OVERLOAD(ScaleUpdate, void(O, V, float));
    QUORAX_OVERLOAD(MoveUpdate, void(O, T));
    QUORAX_OVERLOAD(MoveUpdate, void(O, V, float));
    QUORAX_OVERLOAD(LookUpdate, void(O, T));
    QUORAX_OVERLOAD(LookUpdate, void(O, V, float));
    QUORAX_METHOD(ColorUpdateNormalized, QUORAX_PRIVATE);
    // Screen fade overlay.
    QUORAX_OVERLOAD(ScreenFadeAdd, O(Ref<MorvaEngine::Texture>, int32_t));
    QUORAX_OVERLOAD(ScreenFadeAdd, O(Ref<MorvaEngine::Texture>));
    QUORAX_OVERLOAD(ScreenFadeAdd, O());
    QUORAX_METHOD(ScreenFadeDepth);
    QUORAX_METHOD(ScreenFadeSwap);
    QUORAX_METHOD(ScreenFadeDestroy);
    QUORAX_METHOD(ReadColorSource);
    QUORAX_METHOD(WriteColorSource);
    QUORAX_METHOD(ColorPropertyName);
    QUORAX_METHOD(Advance, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyStep, QUORAX_PRIVATE);
    QUORAX_METHOD(Registry, QUORAX_PRIVATE);
    // Ease curves.
    QUORAX_METHOD(LinearCurve);
    QUORAX_METHOD(SpringCurve);
    QUORAX_METHOD(QuadIn);
    QUORAX_METHOD(QuadOut);
    QUORAX_METHOD(QuadInOut);
    QUORAX_METHOD(CubicIn);
    QUORAX_METHOD(CubicOut);
    QUORAX_METHOD(CubicInOut);
    QUORAX_METHOD(QuartIn);
    QUORAX_METHOD(QuartOut);
    QUORAX_METHOD(QuartInOut);
    QUORAX_METHOD(QuintIn);
    QUORAX_METHOD(QuintOut);
    QUORAX_METHOD(QuintInOut);
    QUORAX_METHOD(SineIn);
    QUORAX_METHOD(SineOut);
    QUORAX_METHOD(SineInOut);
    QUORAX_METHOD(ExpoIn);
    QUORAX_METHOD(ExpoOut);
    QUORAX_METHOD(ExpoInOut);
    QUORAX_METHOD(CircIn);
    QUORAX_METHOD(CircOut);
    QUORAX_METHOD(CircInOut);
    QUORAX_METHOD(BounceOut);
    QUORAX_METHOD(BounceIn);
    QUORAX_METHOD(BounceInOut);
    QUORAX_METHOD(BackIn);
    QUORAX_METHOD(BackOut);
    QUORAX_METHOD(BackInOut);
    QUORAX_METHOD(ElasticIn);
    QUORAX_METHOD(ElasticOut);
    QUORAX_METHOD(ElasticInOut);
    QUORAX_METHOD(CurveOf);
    // Tables and entry points.
    QUORAX_METHOD(Hash);
    QUORAX_METHOD(NormalizeArgs);
    QUORAX_METHOD(Launch);
    QUORAX_METHOD(MoveTo);
    QUORAX_METHOD(MoveToPosition);
    QUORAX_OVERLOAD(MoveFrom, void(O, T));
    QUORAX_OVERLOAD(MoveFrom, void(O, V, float));
    QUORAX_OVERLOAD(MoveAdd, void(O, T));
    QUORAX_OVERLOAD(MoveAdd, void(O, V, float));
    QUORAX_OVERLOAD(MoveBy, void(O, T));
    QUORAX_OVERLOAD(MoveBy, void(O, V, float));
    QUORAX_METHOD(Prime);
    QUORAX_OVERLOAD(ScaleTo, void(O, T));
    QUORAX_OVERLOAD(ScaleTo, void(O, V, float));
    QUORAX_OVERLOAD(ScaleFrom, void(O, T));
    QUORAX_OVERLOAD(ScaleFrom, void(O, V, float));
    QUORAX_OVERLOAD(ScaleAdd, void(O, T));
    QUORAX_OVERLOAD(ScaleAdd, void(O, V, float));
    QUORAX_OVERLOAD(ScaleBy, void(O, T));
    QUORAX_OVERLOAD(ScaleBy, void(O, V, float));
    QUORAX_OVERLOAD(RotateTo, void(O, T));
    QUORAX_OVERLOAD(RotateTo, void(O, V, float));
    QUORAX_OVERLOAD(RotateFrom, void(O, T));
    QUORAX_OVERLOAD(RotateFrom, void(O, V, float));
    QUORAX_OVERLOAD(RotateAdd, void(O, T));
    QUORAX_OVERLOAD(RotateAdd, void(O, V, float));
    QUORAX_OVERLOAD(RotateBy, void(O, T));
    QUORAX_OVERLOAD(RotateBy, void(O, V, float));
    QUORAX_OVERLOAD(ShakePosition, void(O, T));
    QUORAX_OVERLOAD(ShakePosition, void(O, V, float));
    QUORAX_OVERLOAD(ShakeScale, void(O, T));
    QUORAX_OVERLOAD(ShakeScale, void(O, V, float));
    QUORAX_OVERLOAD(ShakeRotation, void(O, T));
    QUORAX_OVERLOAD(ShakeRotation, void(O, V, float));
    QUORAX_OVERLOAD(PunchPosition, void(O, T));
    QUORAX_OVERLOAD(PunchPosition, void(O, V, float));
    QUORAX_OVERLOAD(PunchRotation, void(O, T));
    QUORAX_OVERLOAD(PunchRotation, void(O, V, float));
    QUORAX_OVERLOAD(PunchScale, void(O, T));
    QUORAX_OVERLOAD(PunchScale, void(O, V, float));
    QUORAX_OVERLOAD(LookTo, void(O, T));
    QUORAX_OVERLOAD(LookTo, void(O, V, float));
    QUORAX_OVERLOAD(LookFrom, void(O, T));
    QUORAX_OVERLOAD(LookFrom, void(O, V, float));
    QUORAX_OVERLOAD(ColorTo, void(O, T));
    QUORAX_OVERLOAD(ColorTo, void(O, MorvaEngine::Color, float));
    QUORAX_OVERLOAD(ColorFrom, void(O, T));
    QUORAX_OVERLOAD(ColorFrom, void(O, MorvaEngine::Color, float));
    QUORAX_OVERLOAD(FadeTo, void(O, T));
    QUORAX_OVERLOAD(FadeTo, void(O, float, float));
    QUORAX_OVERLOAD(FadeFrom, void(O, T));
    QUORAX_OVERLOAD(FadeFrom, void(O, float, float));
    QUORAX_OVERLOAD(ScreenFadeTo, void(T));
    QUORAX_OVERLOAD(ScreenFadeTo, void(float, float));
    QUORAX_OVERLOAD(ScreenFadeFrom, void(T));
    QUORAX_OVERLOAD(ScreenFadeFrom, void(float, float));
    QUORAX_OVERLOAD(AudioTo, void(O, T));
    QUORAX_OVERLOAD(AudioTo, void(O, float, float, float));
    QUORAX_OVERLOAD(AudioFrom, void(O, T));
    QUORAX_OVERLOAD(AudioFrom, void(O, float, float, float));
    QUORAX_OVERLOAD(PlaySound, void(O, T));
    QUORAX_OVERLOAD(PlaySound, void(O, Ref<MorvaEngine::AudioClip>, float));
    QUORAX_METHOD(ValueTo);
    // Registry operations.
    QUORAX_OVERLOAD(Pause, void(O));
    QUORAX_OVERLOAD(Pause, void(O, bool));
    QUORAX_OVERLOAD(Pause, void(O, S));
    QUORAX_OVERLOAD(Pause, void(O, S, bool));
    QUORAX_OVERLOAD(Pause, void());
    QUORAX_OVERLOAD(Pause, void(S));
    QUORAX_OVERLOAD(Resume, void(O));
    QUORAX_OVERLOAD(Resume, void(O, bool));
    QUORAX_OVERLOAD(Resume, void(O, S));
    QUORAX_OVERLOAD(Resume, void(O, S, bool));
    QUORAX_OVERLOAD(Resume, void());
    QUORAX_OVERLOAD(Resume, void(S));
    QUORAX_OVERLOAD(Stop, void(O));
    QUORAX_OVERLOAD(Stop, void(O, bool));
    QUORAX_OVERLOAD(Stop, void(O, S));
    QUORAX_OVERLOAD(Stop, void(O, S, bool));
    QUORAX_OVERLOAD(Stop, void(S));
    QUORAX_OVERLOAD(Stop, void());
    QUORAX_OVERLOAD(StopByName, void(S));
    QUORAX_OVERLOAD(StopByName, void(O, S));
    QUORAX_OVERLOAD(StopByName, void(O, S, bool));
    QUORAX_OVERLOAD(Count, int32_t());
    QUORAX_OVERLOAD(Count, int32_t(S));
    QUORAX_OVERLOAD(Count, int32_t(O));
    QUORAX_OVERLOAD(Count, int32_t(O, S));
    QUORAX_NESTED(game::Tween::EaseFunction);
    QUORAX_NESTED(game::Tween::StepFunction);
    QUORAX_NESTED(game::Tween::PathSpline);
    QUORAX_NESTED(game::Tween::Defaults);
    QUORAX_NESTED(game::Tween::LoopKind);
    QUORAX_NESTED(game::Tween::EaseKind);
    QUORAX_NESTED(game::Tween::ColorProperty);
}

QUORAX_REGISTER(game::Tween::EaseFunction, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::Tween::StepFunction, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(game::Tween::PathSpline, game::kGameImage)
{
    QUORAX_FIELD(controlPoints);
    QUORAX_CONSTRUCTOR(game::Tween::Points);
    QUORAX_METHOD(Interpolate);
}

QUORAX_REGISTER(game::Tween::Defaults, game::kGameImage)
{
    QUORAX_FIELD(time);
    QUORAX_FIELD(delay);
    QUORAX_FIELD(colorProperty);
    QUORAX_FIELD(easeKind);
    QUORAX_FIELD(isLocal);
    QUORAX_FIELD(space);
    QUORAX_FIELD(updateTimeFraction);
    QUORAX_FIELD(updateTime);
    QUORAX_FIELD(screenFadeDepth);
    QUORAX_FIELD(lookAhead);
    QUORAX_FIELD(useRealTime);
    QUORAX_METHOD(get_color);
    QUORAX_METHOD(get_up);
}

QUORAX_REGISTER_TYPE(game::Tween::LoopKind, game::kGameImage);
QUORAX_REGISTER_TYPE(game::Tween::EaseKind, game::kGameImage);
QUORAX_REGISTER_TYPE(game::Tween::ColorProperty, game::kGameImage);
