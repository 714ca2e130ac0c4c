// [SECTION] The fake engine behind the animation forwarders: the animator's calls (recorded),
// the name hash, animation curves from a static pool, and a playable graph of nodes with
// versions whose every call checks the handle first, as the engine does.

#include <string.h>

#include <memory>
#include <vector>

#include "Managed/Api/Animation/AnimationEvent.h"
#include "Managed/Api/Animation/Playables.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using namespace MorvaEngine::Experimental::Director;
    using namespace detail;

    // Hashes the UTF-8 bytes of a name with CRC32, terminator left out, so a test can work out the
    // same id that the StringToHash fakes below give for that name. The 32 bits are reinterpreted
    // as signed, so a checksum with its top bit set comes out negative.
    int32_t NameHash(const char* utf8)
    {
        // A null pointer must leave here, as strlen would read through it; it hashes to 0.
        if (utf8 == nullptr)
            return 0;
        return (int32_t)CRC32End(CRC32Update(CRC32Begin(), utf8, strlen(utf8)));
    }

    namespace
    {
        using Q = QuoraxObject*;
        using S = QuoraxString*;
        using Handle = PlayableHandle;

        // The engine's StringToHash.
        int32_t StringToHash(QuoraxObject* name)
        {
            // A null managed name answers 0, the same as NameHash gives for a null pointer.
            if (name == nullptr)
                return 0;
            // What Utf8 answers lives at least to the end of this full expression, so the c_str
            // pointer stays valid while NameHash reads it.
            return NameHash(Utf8(name).c_str());
        }

        // [SECTION] Animation curves: a record of the keys' count from a static pool (a finaliser
        // releases it, possibly after a test reset).
        struct NativeCurve
        {
            // Holds the length of the key array given to CurveInit, or -1 when that array was
            // null. The keys' own values are not kept.
            int32_t keyCount;
        };
        // Records are told apart by their address in this array. Static storage means that a curve
        // finalised late still points at a record that exists.
        NativeCurve s_Curves[512];
        // One flag for each record of s_Curves, at the same index. They are atomic because a
        // finaliser may release a record on one thread while another thread claims one; static
        // storage starts them all as false, that is, free.
        std::atomic<bool> s_CurveUsed[512];

        // Claims the first free record, counting up from index 0, and stores its address in the
        // managed curve. CurveCleanup gives the record back, and its index then serves a later
        // curve.
        void CurveInit(QuoraxObject* self, QuoraxObject* keys)
        {
            for (int i = 0; i < 512; ++i)
            {
                // Must be set anew for each record: a failed exchange writes the value it found,
                // true, into expected. Carried over to the next round, that true would match a
                // taken record and claim it a second time.
                bool expected = false;
                // Test and claim are one atomic step, so two threads that make curves at the same
                // time cannot end up with the same record.
                if (s_CurveUsed[i].compare_exchange_strong(expected, true))
                {
                    // An array of 3 keys gives 3, an empty one 0 and a null one -1, so a test can
                    // tell null keys from no keys.
                    s_Curves[i].keyCount = keys != nullptr ? QuoraxArrayLength(static_cast<QuoraxArray*>(keys)) : -1;
                    NativeSlot(self) = &s_Curves[i];
                    AnimationCurveCounts().made.fetch_add(1);
                    return;
                }
            }
            // Reached when all 512 records are taken. The curve's native slot and the made counter
            // are untouched by then.
            Throw(New<System::OutOfMemoryException>());
        }

        // Undoes CurveInit: detaches the record from the managed object, frees it for the next
        // curve and counts the release, with a separate count for releases on the main thread.
        void CurveCleanup(QuoraxObject* self)
        {
            void* record = NativeSlot(self);
            // Cleared before the search, so a second cleanup of the same curve finds null, matches
            // no record and counts nothing twice.
            NativeSlot(self) = nullptr;
            // The pointer is compared with the address of each record instead of being turned into
            // an index, so null or a pointer from elsewhere falls through without effect. The
            // addresses differ, so at most one record matches and the loop needs no break.
            for (int i = 0; i < 512; ++i)
                if (record == &s_Curves[i])
                {
                    // Only the flag changes; the old keyCount stays until the next CurveInit that
                    // claims this record overwrites it.
                    s_CurveUsed[i].store(false);
                    AnimationCurveCounts().released.fetch_add(1);
                    // Main-thread releases are a subset of released, so the difference between the
                    // two counters is the number released on other threads.
                    if (Thread::CurrentThreadIsMainThread())
                        AnimationCurveCounts().releasedOnMainThread.fetch_add(1);
                }
        }

        // [SECTION] Playable nodes
        std::vector<std::unique_ptr<FakeNode>> s_Nodes;

        // The engine's handle check, before every node call.
        FakeNode* Validate(Handle* handle)
        {
            // Stored before the checks, so a test sees which handle arrived even when the call
            // then throws. It is the address of the caller's handle, not a copy, and is good only
            // as long as that handle lives.
            Forwarders().lastHandle = handle;
            // The order of the three checks decides which exception a bad handle gets. Version 0
            // is tested first, whatever m_Handle holds, so a handle with null and 0 ends here and
            // not at the null check below.
            if (handle->m_Version == 0)
                ThrowArgument("The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create "
                              "method");
            // The cast is unchecked: a handle that is not null must come from MakeNode.
            FakeNode* node = static_cast<FakeNode*>(handle->m_Handle);
            // Catches a stale handle: if it was made at version n and ReuseNode has raised the
            // node to n + 1, the two differ and the call throws. The null test lets a null node
            // pass on to its own exception below.
            if (node != nullptr && node->version != handle->m_Version)
                ThrowInvalidOperation("The playable passed as an argument is invalid. It may have been deleted.");
            // Only a handle with a version other than 0 and a null node gets this far and throws.
            if (node == nullptr)
                Throw(New<System::ArgumentNullException>(QUORAX_STR("playable"),
                                                        QUORAX_STR("The playable passed as an argument is null. Call IsValid() on playables "
                                                                   "to verify that they are valid before you use them.")));
            // From here on the node is not null and its version equals the handle's, which is what
            // lets the callers below dereference the result directly.
            return node;
        }

        // Turns a scripted call into one that checks its handle first. The call's name is a
        // template argument, so each registration gets a function of its own and needs no run-time
        // lookup to know which call it is.
        template<CallName Name, class R, class... A>
        R Checked(Handle* handle, A... arguments)
        {
            // Run only for its exceptions. As it comes before the recorder, a call on an invalid
            // handle is not recorded here.
            Validate(handle);
            // The handle is left out of the recorded arguments; a test that wants it reads
            // Forwarders().lastHandle, which Validate has just set.
            return Recorder().Call<R, A...>(Name.text, arguments...);
        }

        // Answers with a bool where Validate would throw, and leaves lastHandle as it was, so
        // asking does not disturb what a test reads there.
        bool IsValid(Handle* handle)
        {
            const FakeNode* node = static_cast<const FakeNode*>(handle->m_Handle);
            // The null test has to come first, since the version is read through the node.
            return node != nullptr && node->version == handle->m_Version;
        }

        // Validate runs while the arguments are evaluated, so with an invalid handle it throws
        // before the copy and the caller's value stays untouched. The copy is bytewise, so the
        // node's position must hold at least sizeof(Vector3) bytes.
        void GetPosition(Handle* h, Vector3* value) { memcpy(value, Validate(h)->position, sizeof(Vector3)); }
        // The parameters look like the getter's, but the copy runs the other way: value is read
        // and the node is written. What is set here comes back from GetPosition for every handle
        // to the same node.
        void SetPosition(Handle* h, Vector3* value) { memcpy(Validate(h)->position, value, sizeof(Vector3)); }
        // The rotation works as the position does, with the size of a Quaternion.
        void GetRotation(Handle* h, Quaternion* value) { memcpy(value, Validate(h)->rotation, sizeof(Quaternion)); }
        void SetRotation(Handle* h, Quaternion* value) { memcpy(Validate(h)->rotation, value, sizeof(Quaternion)); }
        // Comes from the node and not from the recorder, so a test sets it through NodeOf instead
        // of scripting an answer.
        int32_t LayerCount(Handle* h) { return Validate(h)->layerCount; }

        // Two parameters, made anew at every call.
        QuoraxObject* ParametersArray(Handle* h)
        {
            // Only the check matters here; the parameters are the same for each node.
            Validate(h);
            // A new array with new elements means that a caller may change what it gets without
            // altering the answer to the next call.
            Ref<Array<Ref<AnimatorControllerParameter>>> parameters = Array<Ref<AnimatorControllerParameter>>::New(2);
            const char* const names[] = { "Speed", "Dealt" };
            for (int32_t i = 0; i < 2; ++i)
            {
                // Index 0 becomes Speed with type value 1, default float 1.5 and default bool
                // false; index 1 becomes Dealt with type value 4, default float 0 and default bool
                // true. The two differ in every field set here, so a test notices swapped elements
                // or mixed-up fields.
                Ref<AnimatorControllerParameter> p = New<AnimatorControllerParameter>();
                p->m_Name = Ref<System::String>(QuoraxStringNew(names[i]));
                p->m_Type = i == 0 ? 1 : 4;
                p->m_DefaultFloat = i == 0 ? 1.5f : 0.0f;
                p->m_DefaultBool = i == 1;
                parameters->at(i) = p;
            }
            return parameters.GetObject();
        }

        // The clips of a layer: current ones (3 of them) or next ones (1).
        void FillClipInfo(QuoraxObject* self, Handle* h, int32_t layer, bool current, QuoraxObject* list)
        {
            // Comes first, so an invalid handle leaves neither a record of the call nor a changed
            // list.
            Validate(h);
            // The recorded name has no parameter list, unlike the name this function is registered
            // under, so a test must look the call up by the shorter text. The handle is not among
            // the recorded arguments.
            Recorder().Call<void>("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorClipInfoInternal",
                                  self, layer, current, list);
            const int32_t count = current ? 3 : 1;
            // ListOf gives pointers to the managed list's own fields, so the writes below change
            // the caller's list directly and not a copy.
            ListFields l = ListOf(list);
            // Grows the backing array only when it is too short. Old elements are not carried
            // over, because the call replaces the content from index 0. A longer array is kept,
            // and its entries past count fall outside the new size.
            if (QuoraxArrayLength(*l.items) < count)
                *l.items = QuoraxArrayNew(l.elementClass, count);
            // Must be taken after the possible replacement above; a pointer fetched earlier would
            // still lead into the old array.
            AnimatorClipInfo* clips = reinterpret_cast<AnimatorClipInfo*>(ArrayData(*l.items));
            // With current set, the first fields are 100, 101 and 102 and each weight is 1/3;
            // without it there is one entry with 100 and weight 1. The weights of a fill thus add
            // up to 1, apart from float rounding.
            for (int32_t i = 0; i < count; ++i)
                clips[i] = AnimatorClipInfo{ 100 + i, 1.0f / (float)count };
            *l.size = count;
            // Raises the list's own version number and not the pointer. List enumerators compare
            // that number, so one opened before the fill notices the change, as it would after a
            // managed edit.
            ++*l.version;
        }

// The cast erases the function's type, so the compiler cannot compare it with the signature in the
// text. Parameters and result have to be kept in step with the name by hand.
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
// Result and the types after it describe the call without its handle, which Checked adds as the
// first parameter. __VA_OPT__ puts in the comma only when such types follow: a call that takes
// just the handle becomes Checked<Name, Q>, with no stray comma.
#define CHECKED(Name, Result, ...) \
    CallRegistration { Name, reinterpret_cast<const void*>(&Checked<Name, Result __VA_OPT__(, ) __VA_ARGS__>) }
        // RECORDED entries go to the recorder alone, CHECKED ones test the handle first, and FAKE
        // ones have a body of their own because they keep state or build their answer.
        // FillClipInfo cannot be CHECKED: its handle comes second, after the playable itself.
        // Adjacent literals join into one name, so a split text must leave no gap or extra
        // character at the seam.
        const CallRegistration kFakeAnimationRegistrations[] = {
            // Animator
            RECORDED("MorvaEngine.Animator::SetFloatString(System.String,System.Single)", void, Q, Q, float),
            RECORDED("MorvaEngine.Animator::SetBoolString(System.String,System.Boolean)", void, Q, Q, bool),
            RECORDED("MorvaEngine.Animator::SetBoolID(System.Int32,System.Boolean)", void, Q, int32_t, bool),
            RECORDED("MorvaEngine.Animator::GetIntegerID(System.Int32)", int32_t, Q, int32_t),
            RECORDED("MorvaEngine.Animator::SetIntegerString(System.String,System.Int32)", void, Q, Q, int32_t),
            RECORDED("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)", void, Q, int32_t, int32_t),
            RECORDED("MorvaEngine.Animator::SetTriggerString(System.String)", void, Q, Q),
            RECORDED("MorvaEngine.Animator::ResetTriggerString(System.String)", void, Q, Q),
            RECORDED("MorvaEngine.Animator::set_applyRootMotion(System.Boolean)", void, Q, bool),
            RECORDED("MorvaEngine.Animator::GetBehaviour(System.Type)", Q, Q, Q),
            RECORDED("MorvaEngine.Animator::get_layerCount()", int32_t, Q),
            RECORDED("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", AnimatorStateInfo, Q, int32_t),
            RECORDED("MorvaEngine.Animator::IsInTransition(System.Int32)", bool, Q, int32_t),
            RECORDED("MorvaEngine.Animator::set_speed(System.Single)", void, Q, float),
            FAKE("MorvaEngine.Animator::StringToHash(System.String)", StringToHash),
            RECORDED("MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)", void, Q, int32_t, int32_t, float),
            RECORDED("MorvaEngine.Animator::get_runtimeAnimatorController()", Q, Q),
            RECORDED("MorvaEngine.Animator::set_runtimeAnimatorController(MorvaEngine.RuntimeAnimatorController)", void, Q, Q),
            RECORDED("MorvaEngine.Animator::get_hasBoundPlayables()", bool, Q),
            RECORDED("MorvaEngine.Animator::get_avatar()", Q, Q),
            RECORDED("MorvaEngine.Animator::set_avatar(MorvaEngine.Avatar)", void, Q, Q),
            RECORDED("MorvaEngine.Animator::Update(System.Single)", void, Q, float),
            FAKE("MorvaEngine.AnimationCurve::Init(MorvaEngine.Keyframe[])", CurveInit),
            FAKE("MorvaEngine.AnimationCurve::Cleanup()", CurveCleanup),
            // Playables
            FAKE("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::StringToHash(System.String)", StringToHash),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetAnimationClip("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetSpeed("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", float),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_SetSpeed("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Single)", void, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetApplyFootIK("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_SetApplyFootIK("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Boolean)", void, bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetRemoveStartOffset("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_SetRemoveStartOffset("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Boolean)", void, bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetFloatString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", float, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetFloatID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", float, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetFloatString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String,System.Single)", void, Q, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetFloatID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single)", void, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetBoolString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", bool, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetBoolID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", bool, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetBoolString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String,System.Boolean)", void, Q, bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetBoolID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Boolean)", void, int32_t, bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetIntegerString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", int32_t, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetIntegerID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", int32_t, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetIntegerString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String,System.Int32)", void, Q, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetIntegerID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32)", void, int32_t, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetTriggerString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", void, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetTriggerID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", void, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_ResetTriggerString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", void, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_ResetTriggerID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", void, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_IsParameterControlledByCurveString("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", bool, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_IsParameterControlledByCurveID("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", bool, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetLayerNameInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", S, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetLayerIndexInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.String)", int32_t, Q),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetLayerWeightInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", float, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_SetLayerWeightInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single)", void, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", AnimatorStateInfo, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetNextAnimatorStateInfoInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", AnimatorStateInfo, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorTransitionInfoInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", AnimatorTransitionInfo::Native, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", Q, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetNextAnimatorClipInfoInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", Q, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorClipInfoCountInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Boolean)", int32_t, int32_t, bool),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_ResolveHashInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", S, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_IsInTransitionInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32)", bool, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetParameterCountInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_CrossFadeInFixedTimeInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single,System.Int32,System.Single)", void, int32_t, float, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_CrossFadeInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single,System.Int32,System.Single)", void, int32_t, float, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_PlayInFixedTimeInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32,System.Single)", void, int32_t, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_PlayInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32,System.Single)", void, int32_t, int32_t, float),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_HasStateInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32)", bool, int32_t, int32_t),
            CHECKED("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorControllerInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", Q),
            FAKE("MorvaEngine.Experimental.Director.AnimationOffsetPlayable::INTERNAL_CALL_GetPosition("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,MorvaEngine.Vector3&)", GetPosition),
            FAKE("MorvaEngine.Experimental.Director.AnimationOffsetPlayable::INTERNAL_CALL_SetPosition("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,MorvaEngine.Vector3&)", SetPosition),
            FAKE("MorvaEngine.Experimental.Director.AnimationOffsetPlayable::INTERNAL_CALL_GetRotation("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,MorvaEngine.Quaternion&)", GetRotation),
            FAKE("MorvaEngine.Experimental.Director.AnimationOffsetPlayable::INTERNAL_CALL_SetRotation("
                    "MorvaEngine.Experimental.Director.PlayableHandle&,MorvaEngine.Quaternion&)", SetRotation),
            FAKE("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetLayerCountInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", LayerCount),
            FAKE("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetParametersArrayInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", ParametersArray),
            FAKE("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorClipInfoInternal("
                    "MorvaEngine.Experimental.Director.AnimatorControllerPlayable,MorvaEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Boolean,System.Object)", FillClipInfo),
            FAKE("MorvaEngine.Experimental.Director.PlayableHandle::INTERNAL_CALL_IsValidInternal("
                    "MorvaEngine.Experimental.Director.PlayableHandle&)", IsValid),
        };
#undef CHECKED
#undef FAKE
    }

    // The span views a constant array with static storage, so it stays valid for as long as the
    // program runs.
    std::span<const CallRegistration> AnimationFakes() { return kFakeAnimationRegistrations; }

    // Creates a node that s_Nodes owns and answers a handle to it. The handle is a plain pair of
    // address and version, which may be copied freely but keeps nothing alive.
    PlayableHandle MakeNode()
    {
        // The vector holds pointers, so when it grows only the pointers move; the nodes, and the
        // handles made earlier, keep their addresses.
        s_Nodes.push_back(std::make_unique<FakeNode>());
        PlayableHandle handle;
        handle.m_Handle = s_Nodes.back().get();
        // Freezes the version of this moment. It must not be 0, or Validate would refuse the
        // handle at its first check.
        handle.m_Version = s_Nodes.back()->version;
        return handle;
    }

    // Makes a handle stale without freeing its node: the version rises in the node while this
    // handle and its copies keep the old one. As the node still exists, Validate can read the new
    // version and report the mismatch.
    void ReuseNode(const PlayableHandle& handle) { ++static_cast<FakeNode*>(handle.m_Handle)->version; }

    // Skips the version check on purpose of use by tests: it also reaches the node of a handle
    // that ReuseNode has made stale. It must not be used on a handle from before
    // ResetAnimationFakes.
    FakeNode* NodeOf(const PlayableHandle& handle) { return static_cast<FakeNode*>(handle.m_Handle); }

    // Builds a managed playable around any handle, valid or not, since nothing here checks it.
    QuoraxObject* NewPlayable(const QuoraxClass* klass, const PlayableHandle& handle)
    {
        QuoraxObject* playable = QuoraxObjectNew(klass);
        // The handle is copied as raw bytes to offset 16 of the object, so klass must be a class
        // that keeps its handle exactly there.
        memcpy(reinterpret_cast<char*>(playable) + 16, &handle, sizeof(handle));
        return playable;
    }

    // Reads back what CurveInit stored. The answer -2 means that the curve has no record, for
    // example after its cleanup, while -1 means that it was made from null keys.
    int32_t CurveKeyCount(QuoraxObject* curve)
    {
        const NativeCurve* record = static_cast<const NativeCurve*>(NativeSlot(curve));
        return record != nullptr ? record->keyCount : -2;
    }

    // Destroys every node, so each handle made before this call points at freed memory and must
    // not be used again. The curve records are left alone, because a finaliser may still come to
    // release one.
    void ResetAnimationFakes() { s_Nodes.clear(); }
}
