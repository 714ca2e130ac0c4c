// Target generation: the kind a tween's type and method select, the kind's start and end
// values read from its table and its object, the speed rule, the path move's nodes, and the
// applier bound last.
#include <math.h>

#include <iterator>

#include "Game/Common/Tween.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace
    {
        // The kinds' indices in tweenTypeTable.
        enum class GenKind : int32_t
        {
            Value,
            Color,
            Audio,
            Move,
            Scale,
            Rotate,
            Shake,
            Punch,
            Look,
            Sound,
        };
        // Row n is GenKind n.
        constexpr const char* const* kGenTypeTexts[] = {
            &Tween::kTypeValue, &Tween::kTypeColor, &Tween::kTypeAudio, &Tween::kTypeMove,  &Tween::kTypeScale,
            &Tween::kTypeRotate, &Tween::kTypeShake, &Tween::kTypePunch, &Tween::kTypeLook, &Tween::kTypeSound,
        };
        static_assert(std::size(kGenTypeTexts) == static_cast<size_t>(GenKind::Sound) + 1);
        constexpr int32_t kGenTypeTableCapacity = 10;

        bool GenHas(const Tween::Table& args, const Tween::StringRef& key) { return args->ContainsKey(key); }
        float GenFloat(const Tween::Table& args, const Tween::StringRef& key) { return Unbox<float>(args->get_Item(key)); }
        Vector3 GenVector(const Tween::Table& args, const Tween::StringRef& key) { return Unbox<Vector3>(args->get_Item(key)); }
        bool GenFlagSet(const Tween::Table& args, const Tween::StringRef& key) { return GenHas(args, key) && Unbox<bool>(args->get_Item(key)); }

        float& GenAxis(Vector3& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

        // x, y and z, each when the table holds it, through apply(axis, value).
        template<class Apply>
        void GenComponents(const Tween::Table& args, Apply apply)
        {
            if (GenHas(args, TWEEN_KEY(kX)))
                apply(0, GenFloat(args, TWEEN_KEY(kX)));
            if (GenHas(args, TWEEN_KEY(kY)))
                apply(1, GenFloat(args, TWEEN_KEY(kY)));
            if (GenHas(args, TWEEN_KEY(kZ)))
                apply(2, GenFloat(args, TWEEN_KEY(kZ)));
        }

        // The end under a key that takes a Transform (its state through of) or a Vector3; any
        // other value, a RectTransform included, leaves end. False without the key, where x, y
        // and z are read instead.
        template<class Of>
        bool GenTransformOrVector(const Tween::Table& args, const Tween::StringRef& key, Vector3& end, Of of)
        {
            if (!GenHas(args, key))
                return false;
            Ref<System::Object> value = args->get_Item(key);
            if (IsExactly<MorvaEngine::Transform>(value))
                end = of(Cast<MorvaEngine::Transform>(value));
            else if (IsExactly<Vector3>(value))
                end = Unbox<Vector3>(value);
            return true;
        }

        Vector3 GenWorldPosition(const Ref<MorvaEngine::Transform>& t) { return t->get_position(); }
        Vector3 GenWorldEuler(const Ref<MorvaEngine::Transform>& t) { return t->get_eulerAngles(); }
        Vector3 GenLocalScale(const Ref<MorvaEngine::Transform>& t) { return t->get_localScale(); }

        // Slot 1 of the shakes and punches: `amount`, else x, y and z over zero.
        void GenAmountInto(const Tween::Table& args, Vector3& amount)
        {
            if (GenHas(args, TWEEN_KEY(kAmount)))
                amount = GenVector(args, TWEEN_KEY(kAmount));
            else
                GenComponents(args, [&](int32_t axis, float value) { GenAxis(amount, axis) = value; });
        }

        void GenLog(const char* message) { MorvaEngine::Debug::LogError(Tween::StringRef(QuoraxStringNew(message))); }
    }

    // [SECTION] Selecting the kind
    template<void (Tween::*Apply)()>
    void Tween::BindApplier()
    {
        if (!m_Discarded)
            applyStep = StepFunction::Bind<Apply>(Ref<Tween>(this));
    }

    void Tween::GenerateTargets()
    {
        // The kinds by type and method, first match winning: a move to with a path before
        // one without. Sound matches whatever its method.
        struct Row
        {
            GenKind kind;
            StringRef (*method)();  // the method's text, made once
            bool withPath;
            void (Tween::*prepare)();
            void (Tween::*bind)();
        };
        static constexpr Row kRows[] = {
            { GenKind::Value, &Key<&kMethodFloat>, false, &Tween::PrepareFloatValue, &Tween::BindApplier<&Tween::ApplyFloatValue> },
            { GenKind::Value, &Key<&kMethodVector2>, false, &Tween::PrepareVector2Value, &Tween::BindApplier<&Tween::ApplyVector2Value> },
            { GenKind::Value, &Key<&kMethodVector3>, false, &Tween::PrepareVector3Value, &Tween::BindApplier<&Tween::ApplyVector3Value> },
            { GenKind::Value, &Key<&kMethodColor>, false, &Tween::PrepareColorValue, &Tween::BindApplier<&Tween::ApplyColorValue> },
            { GenKind::Value, &Key<&kMethodRect>, false, &Tween::PrepareRectValue, &Tween::BindApplier<&Tween::ApplyRectValue> },
            { GenKind::Color, &Key<&kMethodTo>, false, &Tween::PrepareObjectColor, &Tween::BindApplier<&Tween::ApplyObjectColor> },
            { GenKind::Audio, &Key<&kMethodTo>, false, &Tween::PrepareAudio, &Tween::BindApplier<&Tween::ApplyAudio> },
            { GenKind::Move, &Key<&kMethodTo>, true, &Tween::PreparePathMove, &Tween::BindApplier<&Tween::ApplyPathMove> },
            { GenKind::Move, &Key<&kMethodTo>, false, &Tween::PrepareMoveTo, &Tween::BindApplier<&Tween::ApplyMoveTo> },
            { GenKind::Move, &Key<&kMethodBy>, false, &Tween::PrepareMoveBy, &Tween::BindApplier<&Tween::ApplyMoveBy> },
            { GenKind::Move, &Key<&kMethodAdd>, false, &Tween::PrepareMoveBy, &Tween::BindApplier<&Tween::ApplyMoveBy> },
            { GenKind::Scale, &Key<&kMethodTo>, false, &Tween::PrepareScaleTo, &Tween::BindApplier<&Tween::ApplyScale> },
            { GenKind::Scale, &Key<&kMethodBy>, false, &Tween::PrepareScaleBy, &Tween::BindApplier<&Tween::ApplyScale> },
            { GenKind::Scale, &Key<&kMethodAdd>, false, &Tween::PrepareScaleAdd, &Tween::BindApplier<&Tween::ApplyScale> },
            { GenKind::Rotate, &Key<&kMethodTo>, false, &Tween::PrepareRotateTo, &Tween::BindApplier<&Tween::ApplyRotateTo> },
            { GenKind::Rotate, &Key<&kMethodAdd>, false, &Tween::PrepareRotateAdd, &Tween::BindApplier<&Tween::ApplyRotateBy> },
            { GenKind::Rotate, &Key<&kMethodBy>, false, &Tween::PrepareRotateBy, &Tween::BindApplier<&Tween::ApplyRotateBy> },
            { GenKind::Shake, &Key<&kMethodPosition>, false, &Tween::PrepareShakePosition, &Tween::BindApplier<&Tween::ApplyShakePosition> },
            { GenKind::Shake, &Key<&kMethodScale>, false, &Tween::PrepareShakeScale, &Tween::BindApplier<&Tween::ApplyShakeScale> },
            { GenKind::Shake, &Key<&kMethodRotation>, false, &Tween::PrepareShakeRotation, &Tween::BindApplier<&Tween::ApplyShakeRotation> },
            { GenKind::Punch, &Key<&kMethodPosition>, false, &Tween::PreparePunchPosition, &Tween::BindApplier<&Tween::ApplyPunchPosition> },
            { GenKind::Punch, &Key<&kMethodRotation>, false, &Tween::PreparePunchRotation, &Tween::BindApplier<&Tween::ApplyPunchRotation> },
            { GenKind::Punch, &Key<&kMethodScale>, false, &Tween::PreparePunchScale, &Tween::BindApplier<&Tween::ApplyPunchScale> },
            { GenKind::Look, &Key<&kMethodTo>, false, &Tween::PrepareLook, &Tween::BindApplier<&Tween::ApplyLook> },
        };

        if (tweenType.Get() == nullptr)
            return;
        if (tweenTypeTable.Get() == nullptr)
        {
            Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>(kGenTypeTableCapacity);
            for (int32_t i = 0; i < (int32_t)std::size(kGenTypeTexts); ++i)
                table->Add(StringRef(QuoraxStringNew(*kGenTypeTexts[i])), Box(i));
            tweenTypeTable = table;
        }
        if (!tweenTypeTable->ContainsKey(tweenType))
            return;
        const GenKind kind = static_cast<GenKind>(Unbox<int32_t>(tweenTypeTable->get_Item(tweenType)));
        if (kind == GenKind::Sound)
        {
            PrepareSound();
            BindApplier<&Tween::ApplyNothing>();
            return;
        }
        if (tweenMethod.Get() == nullptr)
            return;
        const bool hasPath = GenHas(args, TWEEN_KEY(kPath));
        for (const Row& row : kRows)
        {
            if (row.kind != kind || (row.withPath && !hasPath))
                continue;
            if (!System::String::op_Equality(tweenMethod, row.method()))
                continue;
            (this->*row.prepare)();
            (this->*row.bind)();
            return;
        }
    }

    bool Tween::RequireValue(const StringRef& key)
    {
        if (args->get_Item(key).Get() != nullptr)
            return true;
        MorvaEngine::Debug::LogError(System::String::Concat(StringRef(QuoraxStringNew(kEmptyValueError)), key));
        Discard();
        return false;
    }

    void Tween::UseSpeed(float distance)
    {
        if (!GenHas(args, TWEEN_KEY(kSpeed)) || !RequireValue(TWEEN_KEY(kSpeed)))
            return;
        duration = fabsf(distance) / GenFloat(args, TWEEN_KEY(kSpeed));
    }

    float Tween::WrapAngleLerp(float start, float end, float t)
    {
        const float d = end - start;
        if (d < -180.0f)
            return start + ((360.0f - start) + end) * t;
        if (d > 180.0f)
            return start - ((360.0f - end) + start) * t;
        return start + d * t;
    }

    // [SECTION] Values handed to the update callback
    void Tween::PrepareFloatValue()
    {
        if (!RequireValue(TWEEN_KEY(kFrom)) || !RequireValue(TWEEN_KEY(kTo)))
            return;
        floatSlots = Array<float>::New(3);
        floatSlots->at(0) = GenFloat(args, TWEEN_KEY(kFrom));
        floatSlots->at(1) = GenFloat(args, TWEEN_KEY(kTo));
        UseSpeed(floatSlots->at(0) - floatSlots->at(1));
    }

    void Tween::PrepareVector2Value()
    {
        if (!RequireValue(TWEEN_KEY(kFrom)) || !RequireValue(TWEEN_KEY(kTo)))
            return;
        pairSlots = Array<Vector2>::New(3);
        pairSlots->at(0) = Unbox<Vector2>(args->get_Item(TWEEN_KEY(kFrom)));
        pairSlots->at(1) = Unbox<Vector2>(args->get_Item(TWEEN_KEY(kTo)));
        const Vector2 a = pairSlots->at(0), b = pairSlots->at(1);
        UseSpeed(Vector3::Distance(Vector3(a.x, a.y, 0.0f), Vector3(b.x, b.y, 0.0f)));
    }

    void Tween::PrepareVector3Value()
    {
        if (!RequireValue(TWEEN_KEY(kFrom)) || !RequireValue(TWEEN_KEY(kTo)))
            return;
        vectorSlots = Array<Vector3>::New(3);
        vectorSlots->at(0) = GenVector(args, TWEEN_KEY(kFrom));
        vectorSlots->at(1) = GenVector(args, TWEEN_KEY(kTo));
        UseSpeed(Vector3::Distance(vectorSlots->at(0), vectorSlots->at(1)));
    }

    void Tween::PrepareColorValue()
    {
        if (!RequireValue(TWEEN_KEY(kFrom)) || !RequireValue(TWEEN_KEY(kTo)))
            return;
        colorSlots = Array<Color>::New(3);
        colorSlots->at(0) = Unbox<Color>(args->get_Item(TWEEN_KEY(kFrom)));
        colorSlots->at(1) = Unbox<Color>(args->get_Item(TWEEN_KEY(kTo)));
    }

    void Tween::PrepareRectValue()
    {
        if (!RequireValue(TWEEN_KEY(kFrom)) || !RequireValue(TWEEN_KEY(kTo)))
            return;
        rectSlots = Array<MorvaEngine::Rect>::New(3);
        rectSlots->at(0) = Unbox<MorvaEngine::Rect>(args->get_Item(TWEEN_KEY(kFrom)));
        rectSlots->at(1) = Unbox<MorvaEngine::Rect>(args->get_Item(TWEEN_KEY(kTo)));
    }

    // [SECTION] Colours and audio
    void Tween::PrepareObjectColor()
    {
        if (Ref<MorvaEngine::GUITexture> texture = GetComponent<MorvaEngine::GUITexture>(); MorvaEngine::Object::op_Implicit(texture))
        {
            colorSlots = Array<Color>::New(3);
            colorSlots->at(0) = texture->get_color();
        }
        else if (Ref<MorvaEngine::GUIText> text = GetComponent<MorvaEngine::GUIText>(); MorvaEngine::Object::op_Implicit(text))
        {
            colorSlots = Array<Color>::New(3);
            colorSlots->at(0) = text->get_material()->get_color();
        }
        else if (Ref<MorvaEngine::Renderer> renderer = GetComponent<MorvaEngine::Renderer>(); MorvaEngine::Object::op_Implicit(renderer))
        {
            Ref<Array<Ref<MorvaEngine::Material>>> materials = renderer->get_materials();
            colorSlots = Array<Color>::New(materials->get_Length() * 3);
            for (int32_t i = 0; i < materials->get_Length(); ++i)
                colorSlots->at(i * 3) = materials->at(i)->GetColor(ColorPropertyName(colorProperty));
        }
        else if (Ref<MorvaEngine::Light> light = GetComponent<MorvaEngine::Light>(); MorvaEngine::Object::op_Implicit(light))
        {
            colorSlots = Array<Color>::New(3);
            colorSlots->at(0) = light->get_color();
        }
        else
            colorSlots = Array<Color>::New(3);  // starts at (0, 0, 0, 0)
        const int32_t rows = colorSlots->get_Length() / 3;
        for (int32_t i = 0; i < rows; ++i)
            colorSlots->at(i * 3 + 1) = colorSlots->at(i * 3);
        for (int32_t i = 0; i < rows; ++i)
        {
            Color& end = colorSlots->at(i * 3 + 1);
            if (GenHas(args, TWEEN_KEY(kColor)))
                end = Unbox<Color>(args->get_Item(TWEEN_KEY(kColor)));
            else
            {
                if (GenHas(args, TWEEN_KEY(kR)))
                    end.r = GenFloat(args, TWEEN_KEY(kR));
                if (GenHas(args, TWEEN_KEY(kG)))
                    end.g = GenFloat(args, TWEEN_KEY(kG));
                if (GenHas(args, TWEEN_KEY(kB)))
                    end.b = GenFloat(args, TWEEN_KEY(kB));
                if (GenHas(args, TWEEN_KEY(kA)))
                    end.a = GenFloat(args, TWEEN_KEY(kA));
            }
            if (GenHas(args, TWEEN_KEY(kAmount)))
                end.a = GenFloat(args, TWEEN_KEY(kAmount));
            else if (GenHas(args, TWEEN_KEY(kAlpha)))
                end.a = GenFloat(args, TWEEN_KEY(kAlpha));
        }
    }

    void Tween::PrepareAudio()
    {
        if (GenHas(args, TWEEN_KEY(kAudioSource)))
        {
            if (!RequireValue(TWEEN_KEY(kAudioSource)))
                return;
            audioSource = Cast<MorvaEngine::AudioSource>(args->get_Item(TWEEN_KEY(kAudioSource)));
        }
        else
        {
            audioSource = GetComponent<MorvaEngine::AudioSource>();
            if (!MorvaEngine::Object::op_Implicit(audioSource))
            {
                GenLog(kAudioNoSourceError);
                Discard();
                return;
            }
        }
        pairSlots = Array<Vector2>::New(3);
        pairSlots->at(0) = Vector2(audioSource->get_volume(), audioSource->get_pitch());
        pairSlots->at(1) = pairSlots->at(0);
        if (GenHas(args, TWEEN_KEY(kVolume)))
            pairSlots->at(1).x = GenFloat(args, TWEEN_KEY(kVolume));
        if (GenHas(args, TWEEN_KEY(kPitch)))
            pairSlots->at(1).y = GenFloat(args, TWEEN_KEY(kPitch));
    }

    void Tween::PrepareSound()
    {
        Ref<MorvaEngine::AudioSource> source;
        if (GenHas(args, TWEEN_KEY(kAudioSource)))
        {
            if (!RequireValue(TWEEN_KEY(kAudioSource)))
                return;
            source = Cast<MorvaEngine::AudioSource>(args->get_Item(TWEEN_KEY(kAudioSource)));
        }
        // Checked before a source is added: a sound without a clip changes nothing.
        if (!RequireValue(TWEEN_KEY(kAudioClip)))
            return;
        Ref<MorvaEngine::AudioClip> clip = Cast<MorvaEngine::AudioClip>(args->get_Item(TWEEN_KEY(kAudioClip)));
        if (source.Get() == nullptr)
        {
            source = GetComponent<MorvaEngine::AudioSource>();
            if (!MorvaEngine::Object::op_Implicit(source))
            {
                source = get_gameObject()->AddComponent<MorvaEngine::AudioSource>();
                source->set_playOnAwake(false);
            }
        }
        audioSource = source;
        source->set_clip(clip);
        if (GenHas(args, TWEEN_KEY(kPitch)))
            source->set_pitch(GenFloat(args, TWEEN_KEY(kPitch)));
        if (GenHas(args, TWEEN_KEY(kVolume)))
            source->set_volume(GenFloat(args, TWEEN_KEY(kVolume)));
        duration = clip->get_length() / source->get_pitch();
    }

    // [SECTION] Moves
    void Tween::PrepareMoveTo()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = isLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position();
        Vector3 end = start;
        // A Transform's world position also serves as a parent-relative end.
        if (!GenTransformOrVector(args, TWEEN_KEY(kPosition), end, GenWorldPosition))
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) = value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        if (GenFlagSet(args, TWEEN_KEY(kFaceMotion)))
            args->set_Item(TWEEN_KEY(kLookAt), Box(end));
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareMoveBy()
    {
        vectorSlots = Array<Vector3>::New(5);
        vectorSlots->at(4) = cachedTransform->get_eulerAngles();
        Vector3 start = cachedTransform->get_position();
        Vector3 end = start;
        if (GenHas(args, TWEEN_KEY(kAmount)))
            end = start + GenVector(args, TWEEN_KEY(kAmount));
        else
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) = GenAxis(start, axis) + value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        vectorSlots->at(3) = start;
        if (GenFlagSet(args, TWEEN_KEY(kFaceMotion)))
            args->set_Item(TWEEN_KEY(kLookAt), Box(end));
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PreparePathMove()
    {
        Ref<System::Object> value = args->get_Item(TWEEN_KEY(kPath));
        Points points;
        if (IsExactly<Array<Vector3>>(value))
        {
            Points given = Cast<Array<Vector3>>(value);
            points = Array<Vector3>::New(given->get_Length());
            for (int32_t i = 0; i < given->get_Length(); ++i)
                points->at(i) = given->at(i);
        }
        else if (value.Get() != nullptr)
        {
            TransformPoints transforms = Cast<Array<Ref<MorvaEngine::Transform>>>(value);
            points = Array<Vector3>::New(transforms->get_Length());
            for (int32_t i = 0; i < transforms->get_Length(); ++i)
                points->at(i) = transforms->at(i)->get_position();
        }
        // None and empty paths are too short as one point is.
        if (points.Get() == nullptr || points->get_Length() < 2)
        {
            GenLog(kPathTooShortError);
            Discard();
            return;
        }
        // Where the object stands, in the space the applier places it in.
        const Vector3 here = isLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position();
        bool leadIn = !Vector3::op_Equality(here, points->at(0));
        if (leadIn && GenHas(args, TWEEN_KEY(kLeadIn)))
            leadIn = Unbox<bool>(args->get_Item(TWEEN_KEY(kLeadIn)));
        const int32_t first = leadIn ? 2 : 1;
        const int32_t length = points->get_Length() + first + 1;
        Points nodes = Array<Vector3>::New(length);
        if (leadIn)
            nodes->at(1) = here;
        for (int32_t i = 0; i < points->get_Length(); ++i)
            nodes->at(first + i) = points->at(i);
        // Each end's control node reflects its neighbour through the end; a closed path's
        // continue across the joint.
        nodes->at(0) = nodes->at(1) + (nodes->at(1) - nodes->at(2));
        nodes->at(length - 1) = nodes->at(length - 2) + (nodes->at(length - 2) - nodes->at(length - 3));
        if (Vector3::op_Equality(nodes->at(1), nodes->at(length - 2)))
        {
            nodes->at(0) = nodes->at(length - 3);
            nodes->at(length - 1) = nodes->at(2);
        }
        vectorSlots = nodes;
        pathSpline = New<PathSpline>(nodes);
        if (GenHas(args, TWEEN_KEY(kSpeed)))
            UseSpeed(MeasurePath(nodes));
    }

    // [SECTION] Scales and rotations
    void Tween::PrepareScaleTo()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = cachedTransform->get_localScale();
        Vector3 end = start;
        if (!GenTransformOrVector(args, TWEEN_KEY(kScale), end, GenLocalScale))
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) = value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareScaleBy()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = cachedTransform->get_localScale();
        Vector3 end = start;
        if (GenHas(args, TWEEN_KEY(kAmount)))
            end = Vector3::Scale(end, GenVector(args, TWEEN_KEY(kAmount)));
        else
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) *= value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareScaleAdd()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = cachedTransform->get_localScale();
        Vector3 end = start;
        if (GenHas(args, TWEEN_KEY(kAmount)))
            end = end + GenVector(args, TWEEN_KEY(kAmount));
        else
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) += value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareRotateTo()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = isLocal ? cachedTransform->get_localEulerAngles() : cachedTransform->get_eulerAngles();
        Vector3 end = start;
        if (!GenTransformOrVector(args, TWEEN_KEY(kRotation), end, GenWorldEuler))
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) = value; });
        end = Vector3(WrapAngleLerp(start.x, end.x, 1.0f), WrapAngleLerp(start.y, end.y, 1.0f), WrapAngleLerp(start.z, end.z, 1.0f));
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareRotateAdd()
    {
        vectorSlots = Array<Vector3>::New(4);
        const Vector3 start = cachedTransform->get_eulerAngles();
        Vector3 end = start;
        if (GenHas(args, TWEEN_KEY(kAmount)))
            end = end + GenVector(args, TWEEN_KEY(kAmount));
        else
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) += value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        vectorSlots->at(3) = start;
        UseSpeed(Vector3::Distance(start, end));
    }

    void Tween::PrepareRotateBy()
    {
        constexpr float kTurn = 360.0f;  // the amounts are whole turns
        vectorSlots = Array<Vector3>::New(4);
        const Vector3 start = cachedTransform->get_eulerAngles();
        Vector3 end = start;
        if (GenHas(args, TWEEN_KEY(kAmount)))
            end = end + Vector3::Scale(GenVector(args, TWEEN_KEY(kAmount)), Vector3(kTurn, kTurn, kTurn));
        else
            GenComponents(args, [&](int32_t axis, float value) { GenAxis(end, axis) += kTurn * value; });
        vectorSlots->at(0) = start;
        vectorSlots->at(1) = end;
        vectorSlots->at(3) = start;
        UseSpeed(Vector3::Distance(start, end));
    }

    // [SECTION] Shakes, punches and looks
    void Tween::PrepareShakePosition()
    {
        vectorSlots = Array<Vector3>::New(4);
        vectorSlots->at(0) = isLocal ? cachedTransform->get_localPosition() : cachedTransform->get_position();
        vectorSlots->at(3) = cachedTransform->get_eulerAngles();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PrepareShakeScale()
    {
        vectorSlots = Array<Vector3>::New(3);
        vectorSlots->at(0) = cachedTransform->get_localScale();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PrepareShakeRotation()
    {
        vectorSlots = Array<Vector3>::New(3);
        vectorSlots->at(0) = cachedTransform->get_eulerAngles();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PreparePunchPosition()
    {
        vectorSlots = Array<Vector3>::New(5);
        vectorSlots->at(0) = cachedTransform->get_position();
        vectorSlots->at(4) = cachedTransform->get_eulerAngles();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PreparePunchRotation()
    {
        vectorSlots = Array<Vector3>::New(4);
        vectorSlots->at(0) = cachedTransform->get_eulerAngles();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PreparePunchScale()
    {
        vectorSlots = Array<Vector3>::New(3);
        vectorSlots->at(0) = cachedTransform->get_localScale();
        GenAmountInto(args, vectorSlots->at(1));
    }

    void Tween::PrepareLook()
    {
        vectorSlots = Array<Vector3>::New(3);
        const Vector3 start = isLocal ? cachedTransform->get_localEulerAngles() : cachedTransform->get_eulerAngles();
        vectorSlots->at(0) = start;
        if (!GenHas(args, TWEEN_KEY(kLookAt)))
        {
            GenLog(kLookNoTargetError);
            Discard();
            return;
        }
        if (!RequireValue(TWEEN_KEY(kLookAt)))
            return;
        Vector3 up = Defaults::get_up();
        if (Ref<System::Object> axis = args->get_Item(TWEEN_KEY(kUpAxis)); axis.Get() != nullptr)
            up = Unbox<Vector3>(axis);
        // Turned to read the facing angles, then turned back.
        const MorvaEngine::Quaternion before = cachedTransform->get_rotation();
        Ref<System::Object> target = args->get_Item(TWEEN_KEY(kLookAt));
        if (IsExactly<MorvaEngine::Transform>(target))
            cachedTransform->LookAt(Cast<MorvaEngine::Transform>(target), up);
        else if (IsExactly<Vector3>(target))
            cachedTransform->LookAt(Unbox<Vector3>(target), up);
        Vector3 end = isLocal ? cachedTransform->get_localEulerAngles() : cachedTransform->get_eulerAngles();
        cachedTransform->set_rotation(before);
        if (GenHas(args, TWEEN_KEY(kAxis)))
        {
            Ref<System::String> axis = CastExactly<System::String>(args->get_Item(TWEEN_KEY(kAxis)));
            if (System::String::op_Equality(axis, TWEEN_KEY(kX)))
                end = Vector3(end.x, start.y, start.z);
            else if (System::String::op_Equality(axis, TWEEN_KEY(kY)))
                end = Vector3(start.x, end.y, start.z);
            else if (System::String::op_Equality(axis, TWEEN_KEY(kZ)))
                end = Vector3(start.x, start.y, end.z);
        }
        end = Vector3(WrapAngleLerp(start.x, end.x, 1.0f), WrapAngleLerp(start.y, end.y, 1.0f), WrapAngleLerp(start.z, end.z, 1.0f));
        vectorSlots->at(1) = end;
        UseSpeed(Vector3::Distance(start, end));
    }
}
