/*
 * Holds small scene components that work independently of each other: two families of flying
 * objects, a dropper for pieces, a frame rate meter, an animator reset, a chip button, a frame
 * forwarder and a row of pieces. The flyers share one pattern: other code sets a kind and raises a
 * request flag, and the next Update consumes the flag, chooses a target and starts the movement.
 * AreaFlyer moves itself in a coroutine, while TweenFlyer hands its target to Tween.
 */
#include "Game/UI/TableMotion.h"

#include <math.h>

#include "Game/Common/SpriteFrame.h"
#include "Game/Common/Tween.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Vector3;

    namespace
    {
        // A random point of the area between a and b: x and z between theirs, a's height.
        Vector3 RandomPoint(const Ref<MorvaEngine::Transform>& a, const Ref<MorvaEngine::Transform>& b)
        {
            const Vector3 pa = a->get_position(), pb = b->get_position();
            const float x = MorvaEngine::Random::Range(pa.x, pb.x);
            const float z = MorvaEngine::Random::Range(pa.z, pb.z);
            return Vector3(x, pa.y, z);
        }
    }

    // [SECTION] AreaFlyer
    void AreaFlyer::Init(int32_t pairs, float speed, float levelStep, float arrival)
    {
        // Called from the constructors of the derived types, which differ only in these four
        // numbers. Moving starts true because Glide's loop would otherwise end before its first
        // step.
        PairCount = pairs;
        Speed = speed;
        LevelStep = levelStep;
        ArrivalDistance = arrival;
        Moving = true;
    }

    void AreaFlyer::Start() { Pick(); }

    void AreaFlyer::Update()
    {
        if (!RepickRequested)
            return;
        // The flag is cleared first, so one request gives one pick. Moving has to be set again
        // because Glide leaves it false on arrival. While Frozen is set, the request is used up
        // and Pick returns without a new target.
        RepickRequested = false;
        Moving = true;
        Pick();
    }

    void AreaFlyer::Pick()
    {
        if (Frozen)
            return;
        Level = MorvaEngine::Random::Range(1, 6);
        // Kinds count from 1 and the arrays from 0: kind 3 uses AreaA[2] and AreaB[2].
        if (AreaKind >= 1 && AreaKind <= PairCount)
            TargetPoint = RandomPoint(AreaA->at(AreaKind - 1), AreaB->at(AreaKind - 1));
        // The rise is added to the height of A. For AreaFlyerFour, level 3 gives 3 x 0.004 =
        // 0.012. The different levels keep objects in one area from all lying at the same height.
        TargetPoint.y += LevelStep * static_cast<float>(Level);
        TargetDistance = Vector3::Distance(get_transform()->get_position(), TargetPoint);
        // An object already within the arrival distance stays where it is, without turning or
        // starting a coroutine.
        if (TargetDistance >= ArrivalDistance)
            StartCoroutine(Glide());
    }

    Ref<System::Collections::IEnumerator> AreaFlyer::Glide()
    {
        Ref<MorvaEngine::Transform> t = get_transform();
        t->LookAt(TargetPoint, Vector3(0.0f, 1.0f, 0.0f));
        while (Moving)
        {
            // Arrival is tested before the step, so the frame that clears Moving still moves once
            // more towards the target; the loop ends when the coroutine resumes.
            if (Vector3::Distance(t->get_position(), TargetPoint) < ArrivalDistance)
            {
                t->set_localRotation(MorvaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f));
                Moving = false;
            }
            // The step is a share of the remaining distance, not a length. At Speed 10 and a frame
            // of 0.02 seconds it is 0.2, so the object slows down as it gets near. The clamp to 1
            // keeps a long frame from carrying it past the target.
            const float step = MorvaEngine::Mathf::Clamp(MorvaEngine::Time::get_deltaTime() * Speed, 0.0f, 1.0f);
            t->set_position(Vector3::Lerp(t->get_position(), TargetPoint, step));
            co_yield nullptr;
        }
    }

    // [SECTION] TweenFlyer
    TweenFlyer::TweenFlyer()
    {
        // Start clears this flag after the first move, so Update acts only once someone sets it
        // again.
        PendingMove = true;
        TweenTime = 10.0f;
    }

    void TweenFlyer::Choose()
    {
        // Kinds 1 to 5 first jump to their own point and then aim into their area: kind 3 starts
        // at Points[2]. Kinds 6 to 10 keep the current position and aim at a point: kind 8 goes to
        // Points[2]. Another kind leaves the target as it was.
        if (Kind >= 1 && Kind <= kAreas)
        {
            get_transform()->set_position(Points->at(Kind - 1)->get_position());
            TargetPoint = RandomPoint(AreaA->at(Kind - 1), AreaB->at(Kind - 1));
        }
        else if (Kind >= 6 && Kind <= 2 * kAreas)
            TargetPoint = Points->at(Kind - 6)->get_position();
    }

    void TweenFlyer::StartTween()
    {
        // Tween::Hash takes names and values in turn, so each name must be followed directly by
        // its boxed value.
        Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(4);
        pairs->at(0) = Ref<System::String>(QuoraxStringNew(Tween::kPosition));
        pairs->at(1) = Box(TargetPoint);
        pairs->at(2) = Ref<System::String>(QuoraxStringNew(Tween::kTime));
        pairs->at(3) = Box(TweenTime);
        Tween::MoveTo(get_gameObject(), Tween::Hash(pairs));
    }

    void TweenFlyer::Start()
    {
        Choose();
        if (Kind > 0)
            StartTween();
        PendingMove = false;
    }

    void TweenFlyer::Update()
    {
        // With a kind outside 1 to 10 the request is kept, not dropped, and runs on the first
        // Update after a valid kind is set.
        if (!PendingMove || Kind < 1 || Kind > 2 * kAreas)
            return;
        // Choose must come before StartTween, which sends the target point that Choose has just
        // set.
        Choose();
        StartTween();
        PendingMove = false;
    }

    // [SECTION] PileDropper
    void PileDropper::Drop()
    {
        LastRay = PickCamera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition());
        MorvaEngine::RaycastHit hit{};
        // A ray that hits nothing returns before a piece is created, so the pile height and the
        // drop count don't change.
        if (!MorvaEngine::Physics::Raycast(LastRay, hit, INFINITY, MorvaEngine::Physics::DefaultRaycastLayers))
            return;
        // Prefabs must hold at least five entries, as the pick does not look at the array's
        // length.
        const int32_t pick = BaseFun::RandomRange(0, 5);
        Ref<MorvaEngine::GameObject> piece = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(Prefabs->at(pick)));
        piece->get_transform()->SetParent(get_transform());
        // The height grows before it is used and is shared by all drops, wherever they land:
        // counted from 0, the first piece lies 0.002 above its hit point and the third 0.006. The
        // position is set after the parent, so the piece ends at the hit point and not at an
        // offset from the parent.
        PileHeight += kDropRise;
        const Vector3 point = hit.get_point();
        piece->get_transform()->set_position(Vector3(point.x, point.y + PileHeight, point.z));
        ++DropCount;
    }

    // [SECTION] FrameRateMeter
    void FrameRateMeter::Start() { Last = MorvaEngine::Time::get_realtimeSinceStartup(); }

    void FrameRateMeter::Update()
    {
        ++Frames;
        Now = MorvaEngine::Time::get_realtimeSinceStartup();
        // The rate is computed over the real length of the window, which is usually a little over
        // half a second: 30 frames in 0.6 seconds give 50. Between windows FramesPerSecond keeps
        // its last value.
        if (Now - Last > 0.5f)
        {
            FramesPerSecond = static_cast<float>(Frames) / (Now - Last);
            Last = Now;
            Frames = 0;
        }
    }

    // [SECTION] AnimatorStateReset
    AnimatorStateReset::AnimatorStateReset()
    {
        // The parameter names are hashed once here, so OnStateExit can use the ids without
        // handling strings.
        IntId = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(deployment::kStateResetInt)));
        FlagId = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(deployment::kStateResetFlag)));
    }

    void AnimatorStateReset::OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo, int32_t)
    {
        animator->SetInteger(IntId, 0);
        animator->SetBool(FlagId, false);
    }
}

namespace game
{
    // [SECTION] SlotNameButton
    int32_t SlotNameButton::SlotOf(Ref<System::String> name)
    {
        // The name must match exactly. The result is the index plus one, which leaves 0 free to
        // mean no match: the first name gives 1.
        for (int32_t i = 0; i < deployment::kSlotNameCount; ++i)
            if (System::String::op_Equality(name, Ref<System::String>(QuoraxStringNew(deployment::kSlotNames[i]))))
                return i + 1;
        return 0;
    }

    bool SlotNameButton::IsSlotName(Ref<MorvaEngine::Component> component) { return SlotOf(component->get_gameObject()->get_name()) != 0; }

    void SlotNameButton::OnClick()
    {
        const int32_t slot = SlotOf(get_gameObject()->get_name());
        // An object with another name is skipped without a log entry; only a valid slot with no
        // receiver counts as an error below.
        if (slot == 0)
            return;
        if (selectChip == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered takes the table's chip choice."));
        else
            selectChip(slot);
    }
}

namespace game
{
    // [SECTION] SpriteFrameForwarder, PieceRow
    void SpriteFrameForwarder::SetFrame(int32_t index)
    {
        // An index that arrives while no frame component is set is dropped, not kept for later.
        if (MorvaEngine::Object::op_Implicit(Frames))
            Frames->set_Frame(index);
    }

    void PieceRow::SetPieces(Ref<System::Object> record)
    {
        // The base class gets the record first, so its own handling is done before the cast below
        // can fail.
        PieceGroup::SetPieces(record);
        Ref<System::Collections::Generic::List<int32_t>> values = Cast<PieceRecord>(record)->values;
        // The loop runs over the views, not the values: four views with the values 7 and 12 show
        // 7, 12, -1, -1. Values beyond the last view are not shown.
        for (int32_t i = 0; i < PieceViews->get_Length(); ++i)
            PieceViews->at(i)->SetValue(i < values->get_Count() ? values->get_Item(i) : -1);
    }
}

QUORAX_REGISTER(game::SpriteFrameForwarder, game::kGameImage)
{
    QUORAX_FIELD(Frames);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetFrame);
}
QUORAX_REGISTER(game::PieceRow, game::kGameImage)
{
    QUORAX_FIELD(PieceViews);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
}
QUORAX_REGISTER(game::SlotNameButton, game::kGameImage)
{
    QUORAX_FIELD(Table);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(IsSlotName);
}
// No constructor is listed for this base type; the two derived types below list theirs, which
// supply the numbers through Init.
QUORAX_REGISTER(game::AreaFlyer, game::kGameImage)
{
    QUORAX_FIELD(AreaA);
    QUORAX_FIELD(AreaB);
    QUORAX_FIELD(Speed);
    QUORAX_FIELD(LevelStep);
    QUORAX_FIELD(ArrivalDistance);
    QUORAX_FIELD(Frozen);
    QUORAX_FIELD(AreaKind);
    QUORAX_FIELD(RepickRequested);
    QUORAX_FIELD(TargetPoint);
    QUORAX_FIELD(TargetDistance);
    QUORAX_FIELD(Moving);
    QUORAX_FIELD(Level);
    QUORAX_FIELD(PairCount, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(Pick);
}
QUORAX_REGISTER(game::AreaFlyerFour, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::AreaFlyerThree, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::TweenFlyer, game::kGameImage)
{
    QUORAX_FIELD(AreaA);
    QUORAX_FIELD(AreaB);
    QUORAX_FIELD(Points);
    QUORAX_FIELD(PendingMove);
    QUORAX_FIELD(TweenTime);
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(TargetPoint);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::TweenFlyerA, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::TweenFlyerB, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PileDropper, game::kGameImage)
{
    QUORAX_FIELD(PickCamera);
    QUORAX_FIELD(LastRay, QUORAX_PRIVATE);
    QUORAX_FIELD(Prefabs);
    QUORAX_FIELD(PileHeight);
    QUORAX_FIELD(DropCount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Drop);
}
QUORAX_REGISTER(game::FrameRateMeter, game::kGameImage)
{
    QUORAX_FIELD(Frames, QUORAX_PRIVATE);
    QUORAX_FIELD(Now, QUORAX_PRIVATE);
    QUORAX_FIELD(Last, QUORAX_PRIVATE);
    QUORAX_FIELD(FramesPerSecond);
    QUORAX_FIELD(Unused);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::AnimatorStateReset, game::kGameImage)
{
    QUORAX_FIELD(IntId, QUORAX_PRIVATE);
    QUORAX_FIELD(FlagId, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    // The signature is spelled out because the class also brings in the base's OnStateExit
    // overloads, so the name alone would be ambiguous.
    QUORAX_OVERLOAD(OnStateExit, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}
