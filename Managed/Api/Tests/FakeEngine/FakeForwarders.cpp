// [SECTION] The fake engine behind the engine-object forwarders: the shared state, the pools
// released by finalisers, and the application, bundle, audio, camera, canvas, material, font,
// light and GUI-element calls. Animation and playables are in FakeAnimation.cpp, meshes in
// FakeMesh.cpp.

#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

#include <string.h>

#include <mutex>

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Math/Gradient.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace fake_engine
{
    using namespace MorvaEngine;

    // [SECTION] Helpers shared by the forwarder fakes
    namespace detail
    {
        // Converts a managed string in two passes: a call with a null buffer measures the bytes
        // and a second call fills them. Null text gives an empty string, so for the lookups by
        // scene or asset name a null name and an empty one are the same.
        std::string Utf8(QuoraxObject* text)
        {
            if (text == nullptr)
                return std::string();
            const QuoraxString* s = static_cast<const QuoraxString*>(text);
            // The string is made at its final size first, because the second call writes through
            // data() and cannot make room itself. Text outside ASCII needs more bytes than UTF-16
            // units, so the length of the managed string would not do as the size.
            std::string out(QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), nullptr), '\0');
            QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), out.data());
            return out;
        }

        // The wrapper's native pointer lies at byte 16. It is handed out by reference, so that
        // callers can bind or zero it as well as read it. What it points at depends on the
        // wrapper's class: a NativeObject for engine objects, a NativeOperation for operations, a
        // NativeGradient for gradients. The wrapper itself must not be null.
        void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }

        // Stands in for the null check of an instance call: a null wrapper and a destroyed one,
        // whose slot is zero, both raise a NullReferenceException. Many fakes call it for this
        // check alone and drop the result.
        NativeObject* Receiver(QuoraxObject* self)
        {
            if (self == nullptr || NativeSlot(self) == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            // The cast is not checked, so this may be used just for wrappers whose slot was bound
            // to a NativeObject. Operations and gradients keep records of other types there and
            // have their own accessors.
            return static_cast<NativeObject*>(NativeSlot(self));
        }

        // Finds the private fields of a managed List<T> by name, so that it works for any element
        // type. The pointers it answers lead into the list object itself: writing through them
        // changes the live list, and they are of use no longer than the list is.
        ListFields ListOf(QuoraxObject* list)
        {
            ListFields fields;
            const QuoraxClass* klass = QuoraxObjectGetClass(list);
            const QuoraxField* items = QuoraxClassGetFieldFromName(klass, "_items");
            const QuoraxField* size = QuoraxClassGetFieldFromName(klass, "_size");
            const QuoraxField* version = QuoraxClassGetFieldFromName(klass, "_version");
            // All three fields are needed below, so an object that lacks one of them is refused
            // before any offset is read.
            if (items == nullptr || size == nullptr || version == nullptr)
                ThrowArgument("The object is no list.");
            // Field offsets count from the start of the object, header included, so they are added
            // to the list's own address.
            char* base = reinterpret_cast<char*>(list);
            fields.items = reinterpret_cast<QuoraxArray**>(base + QuoraxFieldGetOffset(items));
            fields.size = reinterpret_cast<int32_t*>(base + QuoraxFieldGetOffset(size));
            fields.version = reinterpret_cast<int32_t*>(base + QuoraxFieldGetOffset(version));
            // The element class comes from the declared type of _items, an array of T, and not
            // from the array in place. ResizeList can therefore make a new array without looking
            // at the old one's class.
            fields.elementClass = QuoraxClassGetElementClass(QuoraxClassFromType(QuoraxFieldGetType(items)));
            return fields;
        }

        // Sets the element count of a managed list from native code. A list with 4 slots that is
        // resized to 10 gets a new array of 10 with the 4 old slots copied in front; resized to 2
        // it keeps its array, and just the count changes.
        void ResizeList(QuoraxObject* list, int32_t count)
        {
            ListFields l = ListOf(list);
            if (QuoraxArrayLength(*l.items) < count)
            {
                // The new array has exactly the asked length, with no spare room, so a caller that
                // grows a list step by step copies it at every step.
                QuoraxArray* grown = QuoraxArrayNew(l.elementClass, count);
                // The size is taken from the class of the new array, so that value types are
                // copied as whole structs and references as pointers.
                const uint32_t elementSize = QuoraxClassGetElementSize(QuoraxObjectGetClass(grown));
                if (*l.items != nullptr)
                    memcpy(ArrayData(grown), ArrayData(*l.items), (size_t)QuoraxArrayLength(*l.items) * elementSize);
                *l.items = grown;
            }
            *l.size = count;
            // List<T> enumerators compare the version at each step. Raising it makes an
            // enumeration that was under way fail, as it would after a change from managed code.
            ++*l.version;
        }

        // Elements start 32 bytes into an array object. GetAllCameras uses the same offset, so the
        // two must change together.
        char* ArrayData(QuoraxArray* array) { return reinterpret_cast<char*>(array) + 32; }
    }

    using namespace detail;

    // [SECTION] State
    namespace
    {
        // Everything the tests arrange or read back through Forwarders(). It holds GC handles as
        // plain values, so assigning or clearing it frees none of them; ResetForwarderFakes frees
        // them before it puts a fresh state here.
        ForwarderState s_State;

        // A fixed set of records with one atomic flag each; a slot belongs to whoever turned its
        // flag on. No lock is needed, so a finaliser thread can give a record back while the main
        // thread takes another.
        template<class Record, int N>
        struct Pool
        {
            Record records[N];
            // The pools are static objects, so these flags start as zero and every slot is free
            // without an explicit initialisation.
            std::atomic<bool> used[N];

            // Scans for the first free slot and answers null when all N are in use. The callers
            // turn that into their own failure: NewOperation passes the null on, GradientInit
            // raises an OutOfMemoryException.
            Record* Take()
            {
                for (int i = 0; i < N; ++i)
                {
                    // This must be set anew for each slot. A failed exchange stores the flag's
                    // real value here, so after one used slot it would be true, and the next used
                    // slot would then match and be handed out a second time.
                    bool expected = false;
                    // The strong form does not fail without cause, so a free slot is not skipped.
                    // The flag is claimed before the record is touched, which keeps a second taker
                    // away while it is being cleared.
                    if (used[i].compare_exchange_strong(expected, true))
                    {
                        // Clears what the last owner left, so callers write just the fields that
                        // differ from a fresh record.
                        records[i] = Record{};
                        return &records[i];
                    }
                }
                return nullptr;
            }
            // Finds the record by its address and answers whether it is one of this pool's.
            // Callers count a release only on true, so a pointer from elsewhere neither frees a
            // slot nor changes a count.
            bool Give(const void* record)
            {
                for (int i = 0; i < N; ++i)
                    if (record == &records[i])
                    {
                        // From this store on another thread may take the slot, so the record must
                        // not be touched after it.
                        used[i].store(false);
                        return true;
                    }
                return false;
            }
        };

        // Static pools: a finaliser may release a record after a test reset, and a collector
        // that never collects must leave no heap blocks behind.
        Pool<NativeOperation, 512> s_Operations;
        // Counts of records made and released, read through the accessors near the end.
        // ResetForwarderFakes leaves them alone, because a finaliser may still release a record
        // afterwards; a test therefore has to compare the values before and after a step.
        PoolCounts s_OperationCounts, s_CurveCounts, s_GradientCounts;

        // Splits releases by thread: with 5 released and 2 of them on the main thread, 3 came from
        // another thread, such as the finaliser's. The counts are atomic because both kinds can
        // happen at the same time.
        void CountRelease(PoolCounts& counts)
        {
            counts.released.fetch_add(1);
            if (Thread::CurrentThreadIsMainThread())
                counts.releasedOnMainThread.fetch_add(1);
        }

        // Room for eight colour keys and eight alpha keys; the two counts say how many entries
        // from the front are in use. Colour keys carry their time with them, while alpha times and
        // alphas are parallel arrays that share an index.
        struct NativeGradient
        {
            struct Key
            {
                float r, g, b, a;
                // A fraction of the gradient's length in 16 bits: 0 is the start and 65535, the
                // largest value the type holds, is the end.
                uint16_t time;
            };
            Key colorKeys[8];
            uint16_t alphaTimes[8];
            float alphas[8];
            int32_t colorKeyCount, alphaKeyCount, mode;
        };
        // With 512 gradients alive the next GradientInit raises an OutOfMemoryException, so a test
        // that makes many must let them be cleaned up.
        Pool<NativeGradient, 512> s_Gradients;

        // [SECTION] The log hook
        std::mutex s_HookMutex;
        // Grows when the hook is really added to the callback list, not at each call that asks for
        // it. Like the exception count, it is not set back by a reset.
        std::atomic<int32_t> s_HookRegistrations{ 0 };
        std::atomic<int32_t> s_HookExceptions{ 0 };

        // Looks the managed method up by name for each log entry and answers null when the class
        // or the method cannot be found, which LogHook takes as nothing to call. The count of 4
        // must agree with the argument array that LogHook builds.
        const MethodInfo* CallLogCallbackMethod()
        {
            const QuoraxClass* application = QuoraxClassFromName(QuoraxImageFromName("MorvaEngine.dll"), "MorvaEngine", "Application");
            return application != nullptr ? QuoraxClassGetMethodFromName(application, "CallLogCallback", 4) : nullptr;
        }

        // The engine's managed log hook: each entry of an attached thread, synchronously.
        void LogHook(const core::string& message, const core::string& stackTrace, int type, bool isMainThread)
        {
            // An entry can be logged while the runtime is not running or from a thread it does not
            // know. Making managed strings and invoking a method need both, so such entries are
            // dropped, without a record.
            if (!QuoraxIsInitialized() || QuoraxThreadCurrent() == nullptr)
                return;
            const MethodInfo* method = CallLogCallbackMethod();
            if (method == nullptr)
                return;
            // Copies with an address of their own and the width the managed parameters have,
            // because the invoke below takes value arguments by pointer.
            int32_t logType = type;
            bool mainThread = isMainThread;
            // Recorded before the invoke, so that the record stands even if the handler raises.
            Recorder().Call<void>(kCallLogCallbackRecord, logType, mainThread);
            // The strings are references and go in as they are, while the type and the flag go in
            // as pointers to their values. The order is that of CallLogCallback's parameters.
            void* arguments[] = { QuoraxStringNew(message.c_str()), QuoraxStringNew(stackTrace.c_str()), &logType, &mainThread };
            QuoraxObject* exception = nullptr;
            // The method is static, so there is no target object. An exception comes back through
            // the last argument instead of unwinding through the logging code that called this
            // hook.
            QuoraxRuntimeInvoke(method, nullptr, arguments, &exception);
            if (exception != nullptr)
            {
                // This count is how a test learns of the exception, through LogHookExceptions.
                s_HookExceptions.fetch_add(1);
                ErrorString("A log handler raised");  // dropped: this thread is inside the log call
            }
        }

        // Adds or removes LogHook when managed code starts or stops listening. Checking and
        // registering happen under one lock, which LogHookRegistered and ResetForwarderFakes take
        // too, so none of them sees the list halfway through a change.
        void SetLogCallbackDefined(bool defined)
        {
            Recorder().Call<void>("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)", defined);
            std::lock_guard<std::mutex> lock(s_HookMutex);
            auto& callbacks = GetEngineCallbacks().logCallbacks;
            if (defined)
            {
                // Registering twice would deliver each entry twice. The check also keeps the count
                // honest: the calls true, true, false, true give 2 registrations, not 3.
                if (!callbacks.IsRegistered(LogHook))
                {
                    callbacks.Register(LogHook);
                    s_HookRegistrations.fetch_add(1);
                }
            }
            else
                callbacks.Unregister(LogHook);
        }

        // [SECTION] Scenes, operations, bundles
        bool UnloadSceneByName(QuoraxObject* name, int32_t buildIndex, bool immediately, bool* success)
        {
            // Written before the search, so a call for an unknown scene is recorded too, although
            // it ends in an exception. The success pointer is left out of the record.
            Recorder().Call<void>("MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,"
                                  "System.Boolean,System.Boolean&)",
                                  name, buildIndex, immediately);
            std::vector<std::string>& scenes = s_State.loadedScenes;
            // The name alone selects the scene; the build index and the immediate flag are
            // recorded and have no other effect.
            const std::string text = Utf8(name);
            for (size_t i = 0; i < scenes.size(); ++i)
                if (scenes[i] == text)
                {
                    // Removes the first match only, so a scene that is listed twice needs two
                    // unloads.
                    scenes.erase(scenes.begin() + (ptrdiff_t)i);
                    *success = true;
                    // Leaving at once matters, since the erase has moved the later entries and the
                    // loop's index no longer fits them.
                    return true;
                }
            // An unknown name raises an argument exception and leaves *success as the caller set
            // it.
            ThrowArgument("Scene to unload is invalid");
        }
        // The function registered for the call. It returns null in place of an operation object,
        // so the caller learns the outcome from *success or from the exception.
        QuoraxObject* UnloadScene(QuoraxObject* name, int32_t buildIndex, bool immediately, bool* success)
        {
            UnloadSceneByName(name, buildIndex, immediately, success);
            return nullptr;
        }

        // The counterpart of Receiver for wrappers whose slot holds a pooled NativeOperation.
        // After OperationDestroy the slot is zero, so any later use of the operation raises a
        // NullReferenceException.
        NativeOperation* Operation(QuoraxObject* self)
        {
            if (self == nullptr || NativeSlot(self) == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            return static_cast<NativeOperation*>(NativeSlot(self));
        }
        // This and the accessors below work on the pooled record itself. What a test changes
        // through NativeOperationOf, or through CompleteBundleLoads, is therefore what managed
        // code reads next.
        bool OperationIsDone(QuoraxObject* self) { return Operation(self)->isDone; }
        float OperationProgress(QuoraxObject* self) { return Operation(self)->progress; }
        int32_t OperationPriority(QuoraxObject* self) { return Operation(self)->priority; }
        void SetOperationPriority(QuoraxObject* self, int32_t value) { Operation(self)->priority = value; }
        bool OperationAllowsActivation(QuoraxObject* self) { return Operation(self)->allowSceneActivation; }
        void SetOperationAllowsActivation(QuoraxObject* self, bool value) { Operation(self)->allowSceneActivation = value; }
        // Thread-safe, as the engine's release of an operation: the finaliser thread calls it.
        void OperationDestroy(QuoraxObject* self)
        {
            // The slot is read and zeroed before the record goes back. A second destroy then finds
            // null; otherwise it could free a slot that already belongs to another operation. An
            // empty slot is no error here, unlike in Operation.
            void* record = NativeSlot(self);
            NativeSlot(self) = nullptr;
            if (record != nullptr && s_Operations.Give(record))
                CountRelease(s_OperationCounts);
        }

        // [SECTION] Served bundles
        ForwarderState::BundleState* ServedBundle(QuoraxObject* self)
        {
            // A null or destroyed bundle is not an error at this point: it matches no entry, and
            // the callers then treat it as a bundle the fake does not serve.
            const void* native = self != nullptr ? NativeSlot(self) : nullptr;
            for (ForwarderState::BundleState& b : s_State.bundles)
                if (native != nullptr && b.bundle == native)
                    return &b;
            return nullptr;
        }
        // Finds an asset by exact name and, if a type is given, by class. The class test accepts
        // derived classes, so asking for a base type finds them too. Two assets may share a name:
        // if the first has the wrong class, the search goes on to the second.
        QuoraxObject* ServedAsset(const ForwarderState::BundleState& b, QuoraxObject* name, QuoraxObject* type)
        {
            const std::string text = Utf8(name);
            // A null type means that any class will do.
            const QuoraxClass* wanted = type != nullptr ? Ref<System::Type>::FromObject(type)->Class() : nullptr;
            for (const auto& [assetName, handle] : b.assets)
            {
                QuoraxObject* asset = QuoraxGCHandleGetTarget(handle);
                if (assetName == text && asset != nullptr && (wanted == nullptr || QuoraxClassIsAssignableFrom(wanted, QuoraxObjectGetClass(asset))))
                    return asset;
            }
            return nullptr;
        }
        // A bundle made by AddFakeBundle answers from its own assets, and such a load leaves no
        // record. For any other bundle the call is recorded, and the answer is the recorder's.
        QuoraxObject* BundleLoadAsset(QuoraxObject* self, QuoraxObject* name, QuoraxObject* type)
        {
            if (ForwarderState::BundleState* b = ServedBundle(self))
                return ServedAsset(*b, name, type);
            return Recorder().Call<QuoraxObject*>("MorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)", self, name, type);
        }
        // Starts a load that stays open until its operation is marked done. The asset is looked up
        // now, not on completion, so one added to the bundle after this call is not found by this
        // request.
        QuoraxObject* BundleLoadAssetAsync(QuoraxObject* self, QuoraxObject* name, QuoraxObject* type)
        {
            ForwarderState::BundleState* b = ServedBundle(self);
            if (b == nullptr)
                return Recorder().Call<QuoraxObject*>("MorvaEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)", self, name,
                                                      type);
            // Null means that the operation pool is used up.
            QuoraxObject* request = NewOperation(ClassOf<AssetBundleRequest>());
            if (request == nullptr)
                Throw(New<System::OutOfMemoryException>());
            ForwarderState::BundleLoad load;
            // The handle keeps the request alive until the reset. Without it the collector could
            // finalise a request that nobody holds and release its record while the list still
            // refers to it.
            load.request = QuoraxGCHandleNew(request, false);
            // A missing asset still gives a valid request; its handle stays unset, and get_asset
            // answers null once the load is done.
            if (QuoraxObject* asset = ServedAsset(*b, name, type))
                load.asset = QuoraxGCHandleNew(asset, false);
            s_State.bundleLoads.push_back(load);
            return request;
        }
        // Finds the load by the identity of the request object. Null can mean that the load is not
        // finished or that no such asset was found; isDone tells the two apart. Requests that this
        // fake did not make go to the recorder.
        QuoraxObject* BundleRequestAsset(QuoraxObject* self)
        {
            for (const ForwarderState::BundleLoad& load : s_State.bundleLoads)
                if (QuoraxGCHandleGetTarget(load.request) == self)
                    return Operation(self)->isDone && load.asset != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(load.asset) : nullptr;
            return Recorder().Call<QuoraxObject*>("MorvaEngine.AssetBundleRequest::get_asset()", self);
        }

        // [SECTION] Gradients
        void GradientInit(QuoraxObject* self)
        {
            // The record arrives cleared, so writing the two used keys of each kind is enough.
            NativeGradient* g = s_Gradients.Take();
            if (g == nullptr)
                Throw(New<System::OutOfMemoryException>());
            // The starting gradient is opaque white from end to end: one colour key and one alpha
            // key at time 0, and one of each at 65535.
            g->colorKeys[0] = { 1.0f, 1.0f, 1.0f, 1.0f, 0 };
            g->colorKeys[1] = { 1.0f, 1.0f, 1.0f, 1.0f, 65535 };
            g->alphaTimes[0] = 0;
            g->alphaTimes[1] = 65535;
            g->alphas[0] = g->alphas[1] = 1.0f;
            g->colorKeyCount = g->alphaKeyCount = 2;
            g->mode = 0;
            s_GradientCounts.made.fetch_add(1);
            // The slot is bound last, when the record is complete and counted. If the pool is used
            // up, the exception leaves before both, and there is nothing for GradientCleanup to
            // give back.
            NativeSlot(self) = g;
        }
        // Works as OperationDestroy does: zeroing the slot first makes a repeated cleanup
        // harmless, and the release is counted only if the record came from the pool.
        void GradientCleanup(QuoraxObject* self)
        {
            void* record = NativeSlot(self);
            NativeSlot(self) = nullptr;
            if (record != nullptr && s_Gradients.Give(record))
                CountRelease(s_GradientCounts);
        }

        // [SECTION] Audio clips
        QuoraxObject* ClipConstruct()
        {
            // The call is recorded even if the test asked for a failure on the next line.
            Recorder().Call<void>("MorvaEngine.AudioClip::Construct_Internal()");
            // Lets a test see how managed code copes when no clip can be made. Such a call does
            // not raise clipsConstructed.
            if (s_State.constructReturnsNull)
                return nullptr;
            ++s_State.clipsConstructed;
            // The wrapper is made without running a managed constructor. Adopt then gives its
            // native clip an instance ID and hands the native object to the scene, which owns it
            // from there on.
            QuoraxObject* clip = QuoraxObjectNew(ClassOf<AudioClip>());
            FakeEngine::Get().Adopt(clip, NewNativeClip());
            return clip;
        }
        void ClipInit(QuoraxObject* self, QuoraxObject* name, int32_t length, int32_t channels, int32_t frequency, bool stream)
        {
            // Comes first so that a null or destroyed clip raises before anything is recorded.
            Receiver(self)->name = Utf8(name);
            Ref<AudioClip> clip = Ref<AudioClip>::FromObject(self);
            // The two flags catch the callbacks as they are at the moment of initialisation, which
            // shows whether managed code set them before this call. Each further call overwrites
            // them.
            s_State.readerSetAtInit = clip->GetReaderCallback().Get() != nullptr;
            s_State.positionSetAtInit = clip->GetPositionCallback().Get() != nullptr;
            Recorder().Call<void>("MorvaEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)", self,
                                  name, length, channels, frequency, stream);
            // Gives the native clip its length, channels and frequency after the call is on
            // record. Whether the clip streams is kept in the record only.
            ShapeNativeClip(self, length, channels, frequency);
        }

        // [SECTION] Cameras: conversions into a result that must arrive zeroed
        template<CallName Name>
        void Conversion(QuoraxObject* self, Vector3* position, Vector3* value)
        {
            // The call's name is a template argument, so each of the four conversions is a
            // function with an address of its own and records under its own name while they share
            // this body.
            Receiver(self);
            // The result is looked at before it is written, to see whether the caller handed over
            // cleared memory. The flag is only ever turned off here, so one bad call among many
            // still shows at the end of a test.
            if (value->x != 0.0f || value->y != 0.0f || value->z != 0.0f)
                s_State.conversionResultWasZero = false;
            // Records the numbers and not the pointer, whose memory belongs to the caller and may
            // change after the call. The answer is a fixed formula that is easy to check: (3, 4,
            // 5) becomes (6, 8, 6).
            Recorder().Call<void>(Name.text, self, position->x, position->y, position->z);
            *value = Vector3(position->x * 2.0f, position->y * 2.0f, position->z + 1.0f);
        }
        void ScreenPointToRay(QuoraxObject* self, Vector3* position, Ray* value)
        {
            Receiver(self);
            // A ray is two vectors, seen here as six floats, and all of them must be zero on
            // arrival. This has to run before the origin is written below.
            const float* words = reinterpret_cast<const float*>(value);
            for (int i = 0; i < 6; ++i)
                if (words[i] != 0.0f)
                    s_State.conversionResultWasZero = false;
            Recorder().Call<void>("MorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Ray&)",
                                  self, position->x, position->y, position->z);
            // The ray starts at the given point and runs along positive z, unless the camera is a
            // scene camera, in which case its own rayDirection replaces that below.
            value->m_Origin = *position;
            value->m_Direction = Vector3(0.0f, 0.0f, 1.0f);
            for (const ForwarderState::CameraState& c : s_State.cameras)
                if (c.camera == NativeSlot(self))
                    value->m_Direction = Vector3(c.rayDirection[0], c.rayDirection[1], c.rayDirection[2]);
        }
        QuoraxObject* Raycast(QuoraxObject* self, Ray* ray, float distance, int32_t mask)
        {
            // For a scene camera no geometry is tested: the distance and mask are kept for the
            // test to read, and the answer is the object the test chose, or null. Other cameras go
            // to the recorder, with the ray spelled out as numbers.
            for (ForwarderState::CameraState& c : s_State.cameras)
                if (c.camera == Receiver(self))
                {
                    c.distance3D = distance;
                    c.mask3D = mask;
                    return c.hit3D != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(c.hit3D) : nullptr;
                }
            return Recorder().Call<QuoraxObject*>("MorvaEngine.Camera::INTERNAL_CALL_RaycastTry(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,"
                                                  "System.Int32)",
                                                  self, ray->m_Origin.x, ray->m_Origin.y, ray->m_Origin.z, ray->m_Direction.x,
                                                  ray->m_Direction.y, ray->m_Direction.z, distance, mask);
        }
        // [SECTION] Scene cameras
        ForwarderState::CameraState* SceneCamera(QuoraxObject* self)
        {
            // Scene cameras are those added by AddSceneCamera, matched by native pointer. A null
            // or destroyed camera raises here, while one that was not added answers null. The
            // pointer answered leads into a vector and ends with the next camera added.
            const NativeObject* native = Receiver(self);
            for (ForwarderState::CameraState& c : s_State.cameras)
                if (c.camera == native)
                    return &c;
            return nullptr;
        }
        // An unset handle reads as null without asking the runtime.
        QuoraxObject* Target(QuoraxGCHandle handle) { return handle != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(handle) : nullptr; }

// Makes a getter that answers from the scene camera's state without leaving a record, and
// otherwise records the call and passes on the recorder's answer. A test that counts these reads
// must therefore use a camera that was not added to the scene.
#define CAMERA_VALUE(Function, Type, field, call)                                   \
        Type Function(QuoraxObject* self)                                           \
        {                                                                           \
            if (ForwarderState::CameraState* c = SceneCamera(self))                  \
                return c->field;                                                    \
            return Recorder().Call<Type>(call, self);                                \
        }
        CAMERA_VALUE(CameraEventMask, int32_t, eventMask, "MorvaEngine.Camera::get_eventMask()")
        CAMERA_VALUE(CameraCullingMask, int32_t, cullingMask, "MorvaEngine.Camera::get_cullingMask()")
        CAMERA_VALUE(CameraClearFlags, int32_t, clearFlags, "MorvaEngine.Camera::get_clearFlags()")
        CAMERA_VALUE(CameraNearClip, float, nearClip, "MorvaEngine.Camera::get_nearClipPlane()")
        CAMERA_VALUE(CameraFarClip, float, farClip, "MorvaEngine.Camera::get_farClipPlane()")
#undef CAMERA_VALUE
        float CameraDepth(QuoraxObject* self)
        {
            if (ForwarderState::CameraState* c = SceneCamera(self))
                return c->depth;
            return Recorder().Call<float>("MorvaEngine.Camera::get_depth()", self);
        }
        void SetCameraDepth(QuoraxObject* self, float depth)
        {
            // Writes are recorded for every camera, unlike reads, and a scene camera also stores
            // the value so that get_depth answers it. For other cameras the record is the only
            // effect.
            Recorder().Call<void>("MorvaEngine.Camera::set_depth(System.Single)", self, depth);
            if (ForwarderState::CameraState* c = SceneCamera(self))
                c->depth = depth;
        }
        void SetCameraTargetTexture(QuoraxObject* self, QuoraxObject* texture)
        {
            Recorder().Call<void>("MorvaEngine.Camera::set_targetTexture(MorvaEngine.RenderTexture)", self, texture);
            if (ForwarderState::CameraState* c = SceneCamera(self))
            {
                // The state owns the handle, so the old one must be freed before it is replaced;
                // otherwise the former texture would stay alive after nothing else used it.
                QuoraxGCHandleFree(c->targetTexture);
                c->targetTexture = texture != nullptr ? QuoraxGCHandleNew(texture, false) : kQuoraxGCHandleNone;
            }
        }
        void RenderCamera(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Camera::Render()", self);
            if (ForwarderState::CameraState* c = SceneCamera(self))
            {
                // Notes which camera drew into which texture, as native pointers and in the order
                // of the calls. The texture is null if none is set, and also if the set one was
                // destroyed, because its slot is zero by then.
                QuoraxObject* target = Target(c->targetTexture);
                s_State.cameraRenders.push_back({ c->camera, target != nullptr ? NativeSlot(target) : nullptr });
            }
        }
        QuoraxObject* CameraTargetTexture(QuoraxObject* self)
        {
            if (ForwarderState::CameraState* c = SceneCamera(self))
                return Target(c->targetTexture);
            return Recorder().Call<QuoraxObject*>("MorvaEngine.Camera::get_targetTexture()", self);
        }
        // The enabled scene cameras, in the order they were added.
        QuoraxObject* AllCameras()
        {
            // Without scene cameras the recorder supplies the array, so a test can prepare an
            // answer without building a scene.
            if (s_State.cameras.empty())
                return Recorder().Call<QuoraxObject*>("MorvaEngine.Camera::get_allCameras()");
            std::vector<QuoraxObject*> enabled;
            // The enabled flag belongs to NativeComponent, so a camera whose native object is not
            // a component is left out along with the disabled ones. They are gathered first
            // because the managed array needs its length when it is made.
            for (const ForwarderState::CameraState& c : s_State.cameras)
                if (const NativeComponent* component = dynamic_cast<const NativeComponent*>(c.camera); component != nullptr && component->enabled)
                    enabled.push_back(Target(c.object));
            Ref<Array<Ref<Camera>>> cameras = Array<Ref<Camera>>::New((int32_t)enabled.size());
            for (size_t i = 0; i < enabled.size(); ++i)
                cameras->at((int32_t)i) = Ref<Camera>::FromObject(enabled[i]);
            return cameras.GetObject();
        }
        int32_t AllCamerasCount()
        {
            // Counts the disabled cameras as well, in agreement with GetAllCameras and unlike
            // AllCameras, which leaves them out.
            if (!s_State.cameras.empty())
                return (int32_t)s_State.cameras.size();
            return Recorder().Call<int32_t>("MorvaEngine.Camera::get_allCamerasCount()");
        }
        int32_t GetAllCameras(QuoraxObject* array)
        {
            if (s_State.cameras.empty())
                return Recorder().Call<int32_t>("MorvaEngine.Camera::GetAllCameras(MorvaEngine.Camera[])", array);
            const int32_t length = QuoraxArrayLength(reinterpret_cast<QuoraxArray*>(array));
            // Fills no more than the array can hold. With 3 cameras an array of 2 gets the first
            // two and the answer is 2; an array of 5 gets three, the answer is 3 and its last two
            // elements stay as they were.
            const int32_t count = (int32_t)s_State.cameras.size() < length ? (int32_t)s_State.cameras.size() : length;
            QuoraxObject** elements = reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(array) + 32);  // elements from 32
            for (int32_t i = 0; i < count; ++i)
                elements[i] = Target(s_State.cameras[(size_t)i].object);
            return count;
        }
        // For a scene camera this answers the chosen 2D hit and keeps nothing of the ray, the
        // distance or the mask, unlike the 3D version.
        QuoraxObject* Raycast2D(QuoraxObject* self, Ray* ray, float distance, int32_t mask)
        {
            if (ForwarderState::CameraState* c = SceneCamera(self))
                return Target(c->hit2D);
            return Recorder().Call<QuoraxObject*>("MorvaEngine.Camera::INTERNAL_CALL_RaycastTry2D(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,"
                                                  "System.Int32)",
                                                  self, ray, distance, mask);
        }

        void PixelRect(QuoraxObject* self, Rect* value)
        {
            // A scene camera answers its own rectangle, and the check for a zeroed result is not
            // made on this path. Other cameras get the check and a fixed rectangle of 640 by 480
            // at the origin.
            if (ForwarderState::CameraState* c = SceneCamera(self))
            {
                *value = Rect(c->pixelRect[0], c->pixelRect[1], c->pixelRect[2], c->pixelRect[3]);
                return;
            }
            Receiver(self);
            if (value->m_XMin != 0.0f || value->m_YMin != 0.0f || value->m_Width != 0.0f || value->m_Height != 0.0f)
                s_State.conversionResultWasZero = false;
            *value = Rect(0.0f, 0.0f, 640.0f, 480.0f);
        }
        // One matrix serves all cameras: what is set through one of them is read back through any
        // other, until ResetForwarderFakes replaces it.
        Matrix4x4 s_Projection;
        void GetProjection(QuoraxObject* self, Matrix4x4* value)
        {
            Receiver(self);
            // All sixteen floats must be zero on arrival, and they have to be read before the
            // stored matrix overwrites them.
            const float* words = reinterpret_cast<const float*>(value);
            for (int i = 0; i < 16; ++i)
                if (words[i] != 0.0f)
                    s_State.conversionResultWasZero = false;
            *value = s_Projection;
        }
        void SetProjection(QuoraxObject* self, Matrix4x4* value)
        {
            Receiver(self);
            s_Projection = *value;
        }

        // [SECTION] Canvas groups and renderers
        bool BlocksRaycasts(QuoraxObject* self)
        {
            // The flag is shared by all canvas groups, while alpha is kept for each group. The
            // call to Receiver is there to raise for a null or destroyed group.
            Receiver(self);
            return s_State.blocksRaycasts;
        }
        void SetBlocksRaycasts(QuoraxObject* self, bool value)
        {
            Receiver(self);
            s_State.blocksRaycasts = value;
        }
        constexpr const char* kGroupGetAlpha = "MorvaEngine.CanvasGroup::get_alpha()";
        constexpr const char* kGroupSetAlpha = "MorvaEngine.CanvasGroup::set_alpha(System.Single)";
        float GroupAlpha(QuoraxObject* self)
        {
            // The recorder is asked first even if its answer is not used, so that every read is on
            // record. Its answer counts only for a group whose alpha was not set since the last
            // reset; after that the stored value wins.
            const float answer = Recorder().Call<float>(kGroupGetAlpha, self);
            const NativeObject* native = Receiver(self);
            for (const ForwarderState::CanvasGroupState& g : s_State.canvasGroups)
                if (g.group == native)
                    return g.alpha;
            return answer;
        }
        void SetGroupAlpha(QuoraxObject* self, float value)
        {
            Recorder().Call<void>(kGroupSetAlpha, self, value);
            // Updates the group's entry if it has one and otherwise adds one, so there is at most
            // one entry for each native group and GroupAlpha can stop at the first match.
            const NativeObject* native = Receiver(self);
            for (ForwarderState::CanvasGroupState& g : s_State.canvasGroups)
                if (g.group == native)
                {
                    g.alpha = value;
                    return;
                }
            s_State.canvasGroups.push_back({ native, value });
        }
        // Finds a renderer's state and makes it on first use, so that even a read adds an entry.
        // The reference leads into a vector: the first use of another renderer may move the
        // entries, so it should not be kept across such a call.
        ForwarderState::CanvasRendererState& RendererState(QuoraxObject* self)
        {
            const NativeObject* native = Receiver(self);
            for (ForwarderState::CanvasRendererState& r : s_State.canvasRenderers)
                if (r.renderer == native)
                    return r;
            ForwarderState::CanvasRendererState fresh{};
            fresh.renderer = native;
            fresh.texture = kQuoraxGCHandleNone;
            s_State.canvasRenderers.push_back(fresh);
            return s_State.canvasRenderers.back();
        }
        // Names set from managed code are kept, so that they read back.
        void ObjectSetName(QuoraxObject* self, QuoraxString* name)
        {
            Recorder().Call<void>("MorvaEngine.Object::set_name(System.String)", self, name);
            NativeObject* native = Receiver(self);
            // Cleared before the null test, so that a null name is stored as an empty one and does
            // not leave the former name in place.
            native->name.clear();
            if (name == nullptr)
                return;
            // Measured first and then written, as in Utf8.
            native->name.resize(QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), nullptr));
            QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), native->name.data());
        }

        // The vertex-stream converters: each output list's contents become the converted stream.
        template<class T> using FakeList = System::Collections::Generic::List<T>;
        constexpr const char* kSplitStreams = "MorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,"
                                              "System.Object,System.Object,System.Object,System.Object,System.Object)";
        constexpr const char* kSplitIndices = "MorvaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)";
        constexpr const char* kCreateStream = "MorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,"
                                              "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)";
        // Refills a managed list in place, because the caller keeps its reference to that same
        // list. The function runs once for each index from 0 to n - 1, in order. It must not read
        // from the list being filled, which is already empty when the first call is made.
        template<class T, class Of>
        void FillFrom(QuoraxObject* list, int32_t n, Of of)
        {
            Ref<FakeList<T>> out = Ref<FakeList<T>>::FromObject(list);
            out->Clear();
            // Capacity is only ever raised. A list that is large enough keeps its array, and a
            // smaller one grows once here instead of several times during the adds.
            if (out->get_Capacity() < n)
                out->set_Capacity(n);
            for (int32_t i = 0; i < n; ++i)
                out->Add(of(i));
        }
        void SplitStreams(QuoraxObject* verts, QuoraxObject* positions, QuoraxObject* colors, QuoraxObject* uv0s, QuoraxObject* uv1s,
                          QuoraxObject* normals, QuoraxObject* tangents)
        {
            Recorder().Call<void>(kSplitStreams, verts, positions, colors, uv0s, uv1s, normals, tangents);
            Ref<FakeList<UIVertex>> in = Ref<FakeList<UIVertex>>::FromObject(verts);
            // The count is taken once, and each of the six output lists ends up with exactly this
            // many entries, whatever it held before.
            const int32_t n = in->get_Count();
            FillFrom<Vector3>(positions, n, [&](int32_t i) { return in->get_Item(i).position; });
            FillFrom<Color32>(colors, n, [&](int32_t i) { return in->get_Item(i).color; });
            FillFrom<Vector2>(uv0s, n, [&](int32_t i) { return in->get_Item(i).uv0; });
            FillFrom<Vector2>(uv1s, n, [&](int32_t i) { return in->get_Item(i).uv1; });
            FillFrom<Vector3>(normals, n, [&](int32_t i) { return in->get_Item(i).normal; });
            FillFrom<Vector4>(tangents, n, [&](int32_t i) { return in->get_Item(i).tangent; });
        }
        void SplitIndices(QuoraxObject* verts, QuoraxObject* indices)
        {
            Recorder().Call<void>(kSplitIndices, verts, indices);
            // The split shares no vertices, so the index of each vertex is its own position: 3
            // vertices give 0, 1, 2.
            FillFrom<int32_t>(indices, Ref<FakeList<UIVertex>>::FromObject(verts)->get_Count(), [](int32_t i) { return i; });
        }
        void CreateStream(QuoraxObject* verts, QuoraxObject* positions, QuoraxObject* colors, QuoraxObject* uv0s, QuoraxObject* uv1s,
                          QuoraxObject* normals, QuoraxObject* tangents, QuoraxObject* indices)
        {
            Recorder().Call<void>(kCreateStream, verts, positions, colors, uv0s, uv1s, normals, tangents, indices);
            Ref<FakeList<int32_t>> order = Ref<FakeList<int32_t>>::FromObject(indices);
            // The stream gets one vertex for each index and not for each position, which unfolds
            // shared vertices. With 4 positions and the indices 0, 1, 2, 2, 3, 0 it has 6
            // vertices, the third and fourth both copies of position 2.
            FillFrom<UIVertex>(verts, order->get_Count(), [&](int32_t i) {
                const int32_t at = order->get_Item(i);
                UIVertex v{};
                // Each attribute list must reach as far as the highest index, since List's indexer
                // raises an exception when the index is out of range.
                v.position = Ref<FakeList<Vector3>>::FromObject(positions)->get_Item(at);
                v.color = Ref<FakeList<Color32>>::FromObject(colors)->get_Item(at);
                v.uv0 = Ref<FakeList<Vector2>>::FromObject(uv0s)->get_Item(at);
                v.uv1 = Ref<FakeList<Vector2>>::FromObject(uv1s)->get_Item(at);
                v.normal = Ref<FakeList<Vector3>>::FromObject(normals)->get_Item(at);
                v.tangent = Ref<FakeList<Vector4>>::FromObject(tangents)->get_Item(at);
                return v;
            });
        }
        void RendererSetMesh(QuoraxObject* self, QuoraxObject* mesh)
        {
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)", self, mesh);
            ForwarderState::CanvasRendererState& r = RendererState(self);
            // Counts every call, also one with a null mesh, so a test can tell that a mesh was set
            // again even if its contents are the same.
            ++r.meshSets;
            // Any engine object may arrive here; only a fake mesh has geometry to copy.
            const NativeMesh* m = mesh != nullptr ? dynamic_cast<const NativeMesh*>(static_cast<NativeObject*>(NativeSlot(mesh))) : nullptr;
            // Reached for a null mesh, for a destroyed one and for an object that is not a fake
            // mesh. The stored geometry is emptied, so that the former mesh does not appear to be
            // still in place.
            if (m == nullptr)
            {
                r.positions.clear(), r.uv0.clear(), r.colors.clear(), r.indices.clear();
                return;
            }
            // The geometry is copied as it is now. Later changes to the mesh do not show in the
            // renderer's state until SetMesh is called again.
            r.positions = m->channels[0];
            r.uv0 = m->channels[3];
            // Each element of the colour channel becomes four entries, so 3 elements give 12. The
            // bytes are copied as they are, with no conversion.
            r.colors.resize(m->channels[2].size() * 4);
            if (!r.colors.empty())
                memcpy(r.colors.data(), m->channels[2].data(), r.colors.size());
            // Only the first sub-mesh is kept; a mesh without any gives an empty index list.
            r.indices = m->subMeshes.empty() ? std::vector<int32_t>() : m->subMeshes[0];
        }
        void RendererClear(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::Clear()", self);
            ForwarderState::CanvasRendererState& r = RendererState(self);
            // Drops the geometry alone. Materials, texture, colour, clipping and the count of
            // meshes set stay as they were.
            r.positions.clear(), r.uv0.clear(), r.colors.clear(), r.indices.clear();
        }
        int32_t MaterialCount(QuoraxObject* self) { return RendererState(self).materialCount; }
        void SetMaterialCount(QuoraxObject* self, int32_t count)
        {
            ForwarderState::CanvasRendererState& r = RendererState(self);
            // A negative count is taken as 0. Both loops below then bring the list to exactly this
            // length, a rule that RendererSetMaterial relies on when it checks an index against
            // the count.
            r.materialCount = count < 0 ? 0 : count;
            // Shrinking frees handles from the back: going from 3 to 1 drops materials 2 and 1 and
            // keeps 0. Raising the count to 2 afterwards gives an unset slot 1, not the former
            // material.
            while ((int32_t)r.materials.size() > r.materialCount)
            {
                QuoraxGCHandleFree(r.materials.back());
                r.materials.pop_back();
            }
            while ((int32_t)r.materials.size() < r.materialCount)
                r.materials.push_back(kQuoraxGCHandleNone);
        }
        void RendererSetMaterial(QuoraxObject* self, QuoraxObject* material, int32_t index)
        {
            ForwarderState::CanvasRendererState& r = RendererState(self);
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::SetMaterial(MorvaEngine.Material,System.Int32)", self, material, index);
            // There is no slot until the count was set, so a material set too early is logged as
            // an error and not stored. The call is on record all the same.
            if (index < 0 || index >= r.materialCount)
            {
                ErrorString("The material index is out of range.");
                return;
            }
            // The slot owns its handle, so the former one is freed before the new one takes its
            // place.
            QuoraxGCHandleFree(r.materials[(size_t)index]);
            r.materials[(size_t)index] = QuoraxGCHandleNew(material, false);
        }
        void RendererSetTexture(QuoraxObject* self, QuoraxObject* texture)
        {
            ForwarderState::CanvasRendererState& r = RendererState(self);
            // The same ownership rule holds for the texture. This call leaves no record;
            // CanvasTexture shows the result.
            QuoraxGCHandleFree(r.texture);
            r.texture = QuoraxGCHandleNew(texture, false);
        }
        void RendererSetColor(QuoraxObject* self, Color* color)
        {
            float* c = RendererState(self).color;
            c[0] = color->r, c[1] = color->g, c[2] = color->b, c[3] = color->a;
        }
        void RendererGetColor(QuoraxObject* self, Color* color)
        {
            const float* c = RendererState(self).color;
            // The colour handed in must be all zero, and it is checked before it is overwritten.
            if (color->r != 0.0f || color->g != 0.0f || color->b != 0.0f || color->a != 0.0f)
                s_State.conversionResultWasZero = false;
            *color = Color(c[0], c[1], c[2], c[3]);
        }
        void RendererClipping(QuoraxObject* self, Rect* rect)
        {
            // The rectangle is recorded as four numbers, because the pointer is the caller's and
            // may not outlive the call.
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(MorvaEngine.CanvasRenderer,MorvaEngine.Rect&)",
                                  self, rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height);
            ForwarderState::CanvasRendererState& r = RendererState(self);
            r.rectClipping = true;
            r.clipRect[0] = rect->m_XMin, r.clipRect[1] = rect->m_YMin, r.clipRect[2] = rect->m_Width, r.clipRect[3] = rect->m_Height;
        }
        void RendererNoClipping(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::DisableRectClipping()", self);
            // Only the flag changes; clipRect keeps the last rectangle that was set, so it means
            // something just while rectClipping is true.
            RendererState(self).rectClipping = false;
        }
        bool RendererGetCull(QuoraxObject* self)
        {
            // Recorded without asking the recorder for an answer, since the stored flag is what
            // the caller gets.
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::get_cull()", self);
            return RendererState(self).cull;
        }
        int32_t RendererAbsoluteDepth(QuoraxObject* self)
        {
            const int32_t recorded = Recorder().Call<int32_t>("MorvaEngine.CanvasRenderer::get_absoluteDepth()", self);
            const ForwarderState::CanvasRendererState& state = RendererState(self);
            // A separate flag says whether a test chose a depth, because 0 is a depth a test may
            // choose. Until SetCanvasAbsoluteDepth is called the recorder's answer stands.
            return state.depthSet ? state.absoluteDepth : recorded;
        }
        void RendererSetCull(QuoraxObject* self, bool cull)
        {
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::set_cull(System.Boolean)", self, cull);
            RendererState(self).cull = cull;
        }
        bool RendererHasMoved(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.CanvasRenderer::get_hasMoved()", self);
            // Reading does not clear the flag; it stays as SetCanvasHasMoved left it.
            return RendererState(self).hasMoved;
        }

        // [SECTION] Materials: a property sheet by ID
        QuoraxGCHandle s_ErrorShader = kQuoraxGCHandleNone;

        // The cast is not checked, so the wrapper must be bound to a NativeMaterial, as the two
        // create calls below do. An object from NewEngineObject has a plain NativeObject instead
        // and must not come here.
        NativeMaterial* MaterialOf(QuoraxObject* self) { return static_cast<NativeMaterial*>(Receiver(self)); }
        // Finds a property by ID and adds an empty one if asked to. Setters ask for that and
        // readers do not, so a read never makes a property appear. The pointer holds until the
        // next property is added to the same material, which may move them all.
        NativeMaterial::Property* FindProperty(NativeMaterial* m, int32_t id, bool add)
        {
            for (NativeMaterial::Property& p : m->properties)
                if (p.id == id)
                    return &p;
            if (!add)
                return nullptr;
            m->properties.push_back(NativeMaterial::Property{ id, {}, kQuoraxGCHandleNone });
            return &m->properties.back();
        }
        void CreateWithShader(QuoraxObject* self, QuoraxObject* shader)
        {
            NativeMaterial* m = new NativeMaterial();
            // The material holds its shader through a handle of its own, which its destructor
            // frees. Adopt passes the native object to the scene, so nothing here deletes it.
            m->shader = QuoraxGCHandleNew(shader, false);
            FakeEngine::Get().Adopt(self, m);
        }
        void CreateWithMaterial(QuoraxObject* self, QuoraxObject* source)
        {
            // Comes before the allocation, so that a null or destroyed source raises without
            // leaving a half-made material behind.
            const NativeMaterial* from = MaterialOf(source);
            NativeMaterial* m = new NativeMaterial();
            // A new handle for the same shader, not a copy of the handle's value: both materials
            // free theirs on destruction, and a shared one would be freed twice.
            m->shader = QuoraxGCHandleNew(QuoraxGCHandleGetTarget(from->shader), false);
            for (const NativeMaterial::Property& p : from->properties)
            {
                // The ID and the numbers are copied with the struct, but the texture handle in it
                // still belongs to the source, so it is replaced before the copy is stored.
                NativeMaterial::Property copy = p;
                copy.texture = QuoraxGCHandleNew(QuoraxGCHandleGetTarget(p.texture), false);
                m->properties.push_back(copy);
            }
            FakeEngine::Get().Adopt(self, m);
        }
        QuoraxObject* GetShader(QuoraxObject* self)
        {
            // A material whose shader handle leads to nothing falls back to a common error shader,
            // so the answer is an object and not null.
            QuoraxObject* shader = QuoraxGCHandleGetTarget(MaterialOf(self)->shader);
            if (shader != nullptr)
                return shader;
            // The error shader is made on first need and then held by a static handle, so every
            // material without a shader answers the same object.
            if (QuoraxGCHandleGetTarget(s_ErrorShader) == nullptr)
            {
                QuoraxGCHandleFree(s_ErrorShader);
                s_ErrorShader = QuoraxGCHandleNew(NewEngineObject(ClassOf<Shader>(), "Hidden/InternalErrorShader"), false);
            }
            return QuoraxGCHandleGetTarget(s_ErrorShader);
        }
        void SetFloatImpl(QuoraxObject* self, int32_t id, float value)
        {
            Recorder().Call<void>("MorvaEngine.Material::SetFloatImpl(System.Int32,System.Single)", self, id, value);
            FindProperty(MaterialOf(self), id, true)->value[0] = value;
        }
        void SetIntImpl(QuoraxObject* self, int32_t id, int32_t value)
        {
            Recorder().Call<void>("MorvaEngine.Material::SetIntImpl(System.Int32,System.Int32)", self, id, value);
            // Integers share the float slot, so after setting 7 GetFloatImpl answers 7.0 for the
            // same ID. A float holds whole numbers exactly up to 16,777,216; beyond that the
            // stored value may be rounded.
            FindProperty(MaterialOf(self), id, true)->value[0] = (float)value;
        }
        void SetColorImpl(QuoraxObject* self, int32_t id, Color* color)
        {
            Recorder().Call<void>("MorvaEngine.Material::INTERNAL_CALL_SetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)", self,
                                  id);
            // The colour's floats go over the property's value from its start, so the first
            // component is also what GetFloatImpl reads for this ID. The record above has the
            // material and the ID but not the colour.
            memcpy(FindProperty(MaterialOf(self), id, true)->value, color, sizeof(Color));
        }
        void SetTextureImpl(QuoraxObject* self, int32_t id, QuoraxObject* texture)
        {
            Recorder().Call<void>("MorvaEngine.Material::SetTextureImpl(System.Int32,MorvaEngine.Texture)", self, id, texture);
            NativeMaterial::Property* p = FindProperty(MaterialOf(self), id, true);
            // The property owns the handle, so the former texture's is freed first. Numbers stored
            // under the same ID stay, since the texture has a field of its own.
            QuoraxGCHandleFree(p->texture);
            p->texture = QuoraxGCHandleNew(texture, false);
        }
        float GetFloatImpl(QuoraxObject* self, int32_t id)
        {
            const NativeMaterial::Property* p = FindProperty(MaterialOf(self), id, false);
            // An unknown property reads as 0 and is not created.
            return p != nullptr ? p->value[0] : 0.0f;
        }
        void GetColorImpl(QuoraxObject* self, int32_t id, Color* color)
        {
            // The result is written in both cases, with zero in all four components for an unknown
            // property, so the caller never sees what was in its memory before.
            const NativeMaterial::Property* p = FindProperty(MaterialOf(self), id, false);
            if (p != nullptr)
                memcpy(color, p->value, sizeof(Color));
            else
                *color = Color(0.0f, 0.0f, 0.0f, 0.0f);
        }
        QuoraxObject* GetTextureImpl(QuoraxObject* self, int32_t id)
        {
            const NativeMaterial::Property* p = FindProperty(MaterialOf(self), id, false);
            return p != nullptr ? QuoraxGCHandleGetTarget(p->texture) : nullptr;
        }
        // True once a setter stored something under the ID, even a null texture. The shader is not
        // asked which properties it has.
        bool HasProperty(QuoraxObject* self, int32_t id) { return FindProperty(MaterialOf(self), id, false) != nullptr; }

        // [SECTION] Lights and texture elements: one stored colour each
        Color s_LightColor, s_GuiTextureColor;
        // The colour's address is a template argument, so lights and texture elements each get a
        // getter function of their own from one body. A getter and a setter belong together when
        // they name the same store. All objects of a kind share the one colour, and no call is
        // recorded.
        template<Color* Store>
        void GetStoredColor(QuoraxObject* self, Color* value)
        {
            Receiver(self);
            *value = *Store;
        }
        template<Color* Store>
        void SetStoredColor(QuoraxObject* self, Color* value)
        {
            Receiver(self);
            *Store = *value;
        }
        void GizmosDrawLine(Vector3* from, Vector3* to)
        {
            // Both ends are recorded as numbers, because the vectors are passed by pointer and may
            // be gone once the call returns.
            Recorder().Call<void>("MorvaEngine.Gizmos::INTERNAL_CALL_DrawLine(MorvaEngine.Vector3&,MorvaEngine.Vector3&)", from->x, from->y,
                                  from->z, to->x, to->y, to->z);
        }

        using Q = QuoraxObject*;
        using S = QuoraxString*;
// The cast drops the function's type, so the compiler cannot compare it with the managed signature
// in the name. Parameters, their order and the return type have to be kept in step by hand.
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        // Two kinds of entry: RECORDED calls are recorded and answered by the recorder, FAKE calls
        // run a function, in most cases one from above. A name must match the managed call in
        // full, with its parameter types, because registering again compares the whole text.
        const CallRegistration kFakeForwardersRegistrations[] = {
            // Engine objects (the clone, find and destroy services are the engine's)
            RECORDED("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", Q, Q),
            RECORDED("MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,System.Boolean)", Q, Q, Q,
                     int32_t),
            RECORDED("MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,"
                     "MorvaEngine.Quaternion&)",
                     Q, Q, const void*, const void*),
            RECORDED("MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,"
                     "MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                     Q, Q, Q, const void*, const void*),
            FAKE("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", ScriptRunner::Destroy),
            RECORDED("MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)", void, Q, int32_t),
            RECORDED("MorvaEngine.Object::DestroyObject(MorvaEngine.Object,System.Single)", void, Q, float),
            RECORDED("MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)", void, Q),
            RECORDED("MorvaEngine.Object::FindObjectsOfType(System.Type)", Q, Q),
            RECORDED("MorvaEngine.Object::FindSceneObjectsOfType(System.Type)", Q, Q),
            RECORDED("MorvaEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)", Q, Q),
            FAKE("MorvaEngine.Object::set_name(System.String)", ObjectSetName),
            RECORDED("MorvaEngine.Object::get_hideFlags()", int32_t, Q),
            RECORDED("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)", void, Q, int32_t),
            RECORDED("MorvaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", int32_t, int32_t),
            RECORDED("MorvaEngine.Object::EnsureRunningOnMainThread()", void),
            RECORDED("MorvaEngine.ScriptableObject::CreateInstance(System.String)", Q, Q),
            RECORDED("MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)", Q, Q),
            // Script components (delayed calls and coroutines are the engine's)
            RECORDED("MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)", void, Q, Q, float),
            RECORDED("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)", void, Q, Q, float, float),
            RECORDED("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)", void, Q, Q),
            RECORDED("MorvaEngine.ManagedBehaviour::Internal_CancelInvokeAll()", void, Q),
            RECORDED("MorvaEngine.ManagedBehaviour::IsInvoking(System.String)", int32_t, Q, Q),
            RECORDED("MorvaEngine.ManagedBehaviour::Internal_IsInvokingAll()", int32_t, Q),
            FAKE("MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)", CoroutineHooks::Start),
            FAKE("MorvaEngine.ManagedBehaviour::StartCoroutine(System.String,System.Object)", ScriptRunner::StartByName),
            FAKE("MorvaEngine.ManagedBehaviour::StopCoroutine(System.String)", ScriptRunner::StopByName),
            FAKE("MorvaEngine.ManagedBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)", CoroutineHooks::Stop),
            RECORDED("MorvaEngine.ManagedBehaviour::StopCoroutine_Auto(MorvaEngine.Coroutine)", void, Q, Q),
            FAKE("MorvaEngine.ManagedBehaviour::StopAllCoroutines()", ScriptRunner::StopAll),
            RECORDED("MorvaEngine.ManagedBehaviour::get_useGUILayout()", int32_t, Q),
            RECORDED("MorvaEngine.ManagedBehaviour::set_useGUILayout(System.Boolean)", void, Q, int32_t),
            // The crash report's hand-over (the engine's ends the process)
            RECORDED("MorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)",
                     void, Q, Q, Q),
            // Application
            RECORDED("MorvaEngine.Application::Quit()", void),
            RECORDED("MorvaEngine.Application::get_isPlaying()", bool),
            RECORDED("MorvaEngine.Application::get_isEditor()", bool),
            RECORDED("MorvaEngine.Application::get_platform()", int32_t),
            RECORDED("MorvaEngine.Application::CaptureScreenshot(System.String,System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.Application::get_runInBackground()", bool),
            RECORDED("MorvaEngine.Application::get_dataPath()", S),
            RECORDED("MorvaEngine.Application::get_streamingAssetsPath()", S),
            RECORDED("MorvaEngine.Application::get_persistentDataPath()", S),
            RECORDED("MorvaEngine.Application::get_morvaVersion()", S),
            RECORDED("MorvaEngine.Application::OpenURL(System.String)", void, Q),
            RECORDED("MorvaEngine.Application::get_targetFrameRate()", int32_t),
            RECORDED("MorvaEngine.Application::set_targetFrameRate(System.Int32)", void, int32_t),
            FAKE("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)", SetLogCallbackDefined),
            RECORDED("MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,"
                     "System.Boolean)",
                     Q, Q, int32_t, bool, bool),
            FAKE("MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,"
                 "System.Boolean&)",
                 UnloadScene),
            // Operations and bundles
            FAKE("MorvaEngine.AsyncOperation::get_isDone()", OperationIsDone),
            FAKE("MorvaEngine.AsyncOperation::get_progress()", OperationProgress),
            FAKE("MorvaEngine.AsyncOperation::get_priority()", OperationPriority),
            FAKE("MorvaEngine.AsyncOperation::set_priority(System.Int32)", SetOperationPriority),
            FAKE("MorvaEngine.AsyncOperation::get_allowSceneActivation()", OperationAllowsActivation),
            FAKE("MorvaEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)", SetOperationAllowsActivation),
            FAKE("MorvaEngine.AsyncOperation::InternalDestroy()", OperationDestroy),
            RECORDED("MorvaEngine.AssetBundle::LoadFromFileAsync(System.String,System.UInt32,System.UInt64)", Q, Q, uint32_t, uint64_t),
            RECORDED("MorvaEngine.AssetBundle::LoadFromMemoryAsync(System.Byte[],System.UInt32)", Q, Q, uint32_t),
            FAKE("MorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)", BundleLoadAsset),
            FAKE("MorvaEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)", BundleLoadAssetAsync),
            RECORDED("MorvaEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)", Q, Q, Q, Q),
            RECORDED("MorvaEngine.AssetBundle::Unload(System.Boolean)", void, Q, bool),
            RECORDED("MorvaEngine.AssetBundleCreateRequest::get_assetBundle()", Q, Q),
            RECORDED("MorvaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()", void, Q),
            FAKE("MorvaEngine.AssetBundleRequest::get_asset()", BundleRequestAsset),
            RECORDED("MorvaEngine.AssetBundleRequest::get_allAssets()", Q, Q),
            RECORDED("MorvaEngine.AssetBundleManifest::GetAllAssetBundles()", Q, Q),
            // Audio (the rest: FakeAudio.cpp)
            FAKE("MorvaEngine.AudioClip::Construct_Internal()", ClipConstruct),
            FAKE("MorvaEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)", ClipInit),
            // Cameras
            RECORDED("MorvaEngine.Camera::get_fieldOfView()", float, Q),
            RECORDED("MorvaEngine.Camera::set_fieldOfView(System.Single)", void, Q, float),
            FAKE("MorvaEngine.Camera::get_nearClipPlane()", CameraNearClip),
            FAKE("MorvaEngine.Camera::get_farClipPlane()", CameraFarClip),
            RECORDED("MorvaEngine.Camera::set_allowMSAA(System.Boolean)", void, Q, bool),
            FAKE("MorvaEngine.Camera::get_depth()", CameraDepth),
            FAKE("MorvaEngine.Camera::set_depth(System.Single)", SetCameraDepth),
            FAKE("MorvaEngine.Camera::get_cullingMask()", CameraCullingMask),
            FAKE("MorvaEngine.Camera::get_eventMask()", CameraEventMask),
            FAKE("MorvaEngine.Camera::get_targetTexture()", CameraTargetTexture),
            FAKE("MorvaEngine.Camera::set_targetTexture(MorvaEngine.RenderTexture)", SetCameraTargetTexture),
            FAKE("MorvaEngine.Camera::get_clearFlags()", CameraClearFlags),
            RECORDED("MorvaEngine.Camera::get_targetDisplay()", int32_t, Q),
            RECORDED("MorvaEngine.Camera::get_main()", Q),
            FAKE("MorvaEngine.Camera::get_allCameras()", AllCameras),
            FAKE("MorvaEngine.Camera::get_allCamerasCount()", AllCamerasCount),
            FAKE("MorvaEngine.Camera::GetAllCameras(MorvaEngine.Camera[])", GetAllCameras),
            FAKE("MorvaEngine.Camera::Render()", RenderCamera),
            FAKE("MorvaEngine.Camera::INTERNAL_get_pixelRect(MorvaEngine.Rect&)", PixelRect),
            FAKE("MorvaEngine.Camera::INTERNAL_get_projectionMatrix(MorvaEngine.Matrix4x4&)", GetProjection),
            FAKE("MorvaEngine.Camera::INTERNAL_set_projectionMatrix(MorvaEngine.Matrix4x4&)", SetProjection),
#define CONVERSION(name) FAKE(name, Conversion<name>)
            CONVERSION("MorvaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)"),
            CONVERSION("MorvaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)"),
            CONVERSION("MorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)"),
            CONVERSION("MorvaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)"),
#undef CONVERSION
            FAKE("MorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Ray&)", ScreenPointToRay),
            FAKE("MorvaEngine.Camera::INTERNAL_CALL_RaycastTry(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)", Raycast),
            FAKE("MorvaEngine.Camera::INTERNAL_CALL_RaycastTry2D(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)", Raycast2D),
            // Canvases
            RECORDED("MorvaEngine.Canvas::get_renderMode()", int32_t, Q),
            RECORDED("MorvaEngine.Canvas::get_isRootCanvas()", bool, Q),
            RECORDED("MorvaEngine.Canvas::get_worldCamera()", Q, Q),
            RECORDED("MorvaEngine.Canvas::get_scaleFactor()", float, Q),
            RECORDED("MorvaEngine.Canvas::set_scaleFactor(System.Single)", void, Q, float),
            RECORDED("MorvaEngine.Canvas::get_referencePixelsPerUnit()", float, Q),
            RECORDED("MorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)", void, Q, float),
            RECORDED("MorvaEngine.Canvas::get_pixelPerfect()", bool, Q),
            RECORDED("MorvaEngine.Canvas::get_renderOrder()", int32_t, Q),
            RECORDED("MorvaEngine.Canvas::get_overrideSorting()", bool, Q),
            RECORDED("MorvaEngine.Canvas::set_overrideSorting(System.Boolean)", void, Q, bool),
            RECORDED("MorvaEngine.Canvas::get_sortingOrder()", int32_t, Q),
            RECORDED("MorvaEngine.Canvas::set_sortingOrder(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.Canvas::get_targetDisplay()", int32_t, Q),
            RECORDED("MorvaEngine.Canvas::get_sortingLayerID()", int32_t, Q),
            RECORDED("MorvaEngine.Canvas::set_sortingLayerID(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.Canvas::get_rootCanvas()", Q, Q),
            RECORDED("MorvaEngine.Canvas::GetDefaultCanvasMaterial()", Q),
            RECORDED("MorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()", Q),
            FAKE("MorvaEngine.CanvasGroup::get_alpha()", GroupAlpha),
            FAKE("MorvaEngine.CanvasGroup::set_alpha(System.Single)", SetGroupAlpha),
            RECORDED("MorvaEngine.CanvasGroup::get_interactable()", bool, Q),
            FAKE("MorvaEngine.CanvasGroup::get_blocksRaycasts()", BlocksRaycasts),
            FAKE("MorvaEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)", SetBlocksRaycasts),
            RECORDED("MorvaEngine.CanvasGroup::get_ignoreParentGroups()", bool, Q),
            FAKE("MorvaEngine.CanvasRenderer::INTERNAL_CALL_SetColor(MorvaEngine.CanvasRenderer,MorvaEngine.Color&)", RendererSetColor),
            FAKE("MorvaEngine.CanvasRenderer::INTERNAL_CALL_GetColor(MorvaEngine.CanvasRenderer,MorvaEngine.Color&)", RendererGetColor),
            FAKE("MorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(MorvaEngine.CanvasRenderer,MorvaEngine.Rect&)", RendererClipping),
            FAKE("MorvaEngine.CanvasRenderer::DisableRectClipping()", RendererNoClipping),
            RECORDED("MorvaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)", void, Q, bool),
            FAKE("MorvaEngine.CanvasRenderer::get_materialCount()", MaterialCount),
            FAKE("MorvaEngine.CanvasRenderer::set_materialCount(System.Int32)", SetMaterialCount),
            FAKE("MorvaEngine.CanvasRenderer::SetMaterial(MorvaEngine.Material,System.Int32)", RendererSetMaterial),
            FAKE("MorvaEngine.CanvasRenderer::SetTexture(MorvaEngine.Texture)", RendererSetTexture),
            RECORDED("MorvaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.CanvasRenderer::SetPopMaterial(MorvaEngine.Material,System.Int32)", void, Q, Q, int32_t),
            RECORDED("MorvaEngine.CanvasRenderer::SetAlphaTexture(MorvaEngine.Texture)", void, Q, Q),
            FAKE("MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)", RendererSetMesh),
            FAKE("MorvaEngine.CanvasRenderer::Clear()", RendererClear),
            FAKE("MorvaEngine.CanvasRenderer::get_cull()", RendererGetCull),
            FAKE("MorvaEngine.CanvasRenderer::set_cull(System.Boolean)", RendererSetCull),
            FAKE("MorvaEngine.CanvasRenderer::get_absoluteDepth()", RendererAbsoluteDepth),
            FAKE("MorvaEngine.CanvasRenderer::get_hasMoved()", RendererHasMoved),
            FAKE(kSplitStreams, SplitStreams),
            FAKE(kSplitIndices, SplitIndices),
            FAKE(kCreateStream, CreateStream),
            // Materials, fonts, lights, gizmos, gradients, GUI elements
            FAKE("MorvaEngine.Material::Internal_CreateWithShader(MorvaEngine.Material,MorvaEngine.Shader)", CreateWithShader),
            FAKE("MorvaEngine.Material::Internal_CreateWithMaterial(MorvaEngine.Material,MorvaEngine.Material)", CreateWithMaterial),
            FAKE("MorvaEngine.Material::get_shader()", GetShader),
            FAKE("MorvaEngine.Material::SetFloatImpl(System.Int32,System.Single)", SetFloatImpl),
            FAKE("MorvaEngine.Material::SetIntImpl(System.Int32,System.Int32)", SetIntImpl),
            FAKE("MorvaEngine.Material::INTERNAL_CALL_SetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)", SetColorImpl),
            FAKE("MorvaEngine.Material::SetTextureImpl(System.Int32,MorvaEngine.Texture)", SetTextureImpl),
            FAKE("MorvaEngine.Material::GetFloatImpl(System.Int32)", GetFloatImpl),
            FAKE("MorvaEngine.Material::INTERNAL_CALL_GetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)", GetColorImpl),
            FAKE("MorvaEngine.Material::GetTextureImpl(System.Int32)", GetTextureImpl),
            FAKE("MorvaEngine.Material::HasProperty(System.Int32)", HasProperty),
            RECORDED("MorvaEngine.Material::set_renderQueue(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.Material::EnableKeyword(System.String)", void, Q, Q),
            RECORDED("MorvaEngine.Material::DisableKeyword(System.String)", void, Q, Q),
            RECORDED("MorvaEngine.Font::get_material()", Q, Q),
            RECORDED("MorvaEngine.Font::HasCharacter(System.Char)", bool, Q, char16_t),
            RECORDED("MorvaEngine.Font::get_dynamic()", bool, Q),
            RECORDED("MorvaEngine.Font::get_fontSize()", int32_t, Q),
            FAKE("MorvaEngine.Light::INTERNAL_get_color(MorvaEngine.Color&)", GetStoredColor<&s_LightColor>),
            FAKE("MorvaEngine.Light::INTERNAL_set_color(MorvaEngine.Color&)", SetStoredColor<&s_LightColor>),
            FAKE("MorvaEngine.Gizmos::INTERNAL_CALL_DrawLine(MorvaEngine.Vector3&,MorvaEngine.Vector3&)", GizmosDrawLine),
            RECORDED("MorvaEngine.Gizmos::INTERNAL_set_color(MorvaEngine.Color&)", void, Color*),
            FAKE("MorvaEngine.Gradient::Init()", GradientInit),
            FAKE("MorvaEngine.Gradient::Cleanup()", GradientCleanup),
            RECORDED("MorvaEngine.GUIText::get_material()", Q, Q),
            FAKE("MorvaEngine.GUITexture::INTERNAL_get_color(MorvaEngine.Color&)", GetStoredColor<&s_GuiTextureColor>),
            FAKE("MorvaEngine.GUITexture::INTERNAL_set_color(MorvaEngine.Color&)", SetStoredColor<&s_GuiTextureColor>),
            RECORDED("MorvaEngine.GUITexture::set_texture(MorvaEngine.Texture)", void, Q, Q),
        };
#undef FAKE

        // Registers a whole table, or just the entry whose full name equals the one given. A name
        // that the table lacks is passed over without a message, which ReinstallForwarderFake
        // needs, as it tries every table in turn.
        template<class Table>
        void Register(const Table& table, const char* only)
        {
            for (const CallRegistration& r : table)
                if (only == nullptr || strcmp(r.name, only) == 0)
                    QuoraxAddInternalCall(r.name, r.function);
        }
    }

    // [SECTION] Public surface
    ForwarderState& Forwarders() { return s_State; }
    // The counter accessors answer references to the live counters, so a finaliser may still
    // change the values while a test reads them.
    PoolCounts& AsyncOperationCounts() { return s_OperationCounts; }
    PoolCounts& AnimationCurveCounts() { return s_CurveCounts; }
    PoolCounts& GradientCounts() { return s_GradientCounts; }
    int32_t LogHookRegistrations() { return s_HookRegistrations.load(); }
    int32_t LogHookExceptions() { return s_HookExceptions.load(); }
    bool LogHookRegistered()
    {
        // Takes the lock that registering takes, so the answer is not read in the middle of a
        // change.
        std::lock_guard<std::mutex> lock(s_HookMutex);
        return GetEngineCallbacks().logCallbacks.IsRegistered(LogHook);
    }

    // Makes an operation wrapper with a pooled record behind it. The record is taken first, so
    // when all 512 are in use the answer is null and nothing was made or counted. The class must
    // keep its native pointer where NativeSlot looks for it.
    QuoraxObject* NewOperation(const QuoraxClass* klass)
    {
        NativeOperation* record = s_Operations.Take();
        if (record == nullptr)
            return nullptr;
        s_OperationCounts.made.fetch_add(1);
        QuoraxObject* operation = QuoraxObjectNew(klass);
        NativeSlot(operation) = record;
        return operation;
    }

    // Makes no check, unlike Operation: a null wrapper is not allowed, and a destroyed operation
    // gives null.
    NativeOperation* NativeOperationOf(QuoraxObject* operation) { return static_cast<NativeOperation*>(NativeSlot(operation)); }

    // Makes an object with nothing but a name and an instance ID behind it. That is enough for
    // shaders and bundles; calls that need a material, a mesh or a component find no such data in
    // it.
    QuoraxObject* NewEngineObject(const QuoraxClass* klass, const char* name)
    {
        QuoraxObject* object = QuoraxObjectNew(klass);
        NativeObject* native = new NativeObject();
        native->name = name;
        // The scene owns the native object from here on, so callers must not delete it.
        FakeEngine::Get().Adopt(object, native);
        return object;
    }

    // Runs through NativeObject's virtual destructor when the material is deleted as a
    // NativeObject. It frees every handle that the create calls and the texture setter made, so no
    // property may hold a handle that another material also frees.
    NativeMaterial::~NativeMaterial()
    {
        QuoraxGCHandleFree(shader);
        for (Property& p : properties)
            QuoraxGCHandleFree(p.texture);
    }

    // Skips the check that MaterialOf makes, so a destroyed material gives null instead of an
    // exception.
    NativeMaterial* NativeMaterialOf(QuoraxObject* material) { return static_cast<NativeMaterial*>(NativeSlot(material)); }

    // This and the canvas accessors below go through RendererState. They raise for a destroyed
    // renderer, and they give an unused one a fresh entry as a side effect.
    int32_t CanvasMaterialCount(QuoraxObject* renderer) { return RendererState(renderer).materialCount; }
    void SetCanvasHasMoved(QuoraxObject* renderer, bool moved) { RendererState(renderer).hasMoved = moved; }
    QuoraxObject* CanvasMaterial(QuoraxObject* renderer, int32_t index)
    {
        ForwarderState::CanvasRendererState& r = RendererState(renderer);
        // An index outside the list answers null, just as an unset slot does; CanvasMaterialCount
        // tells the two apart.
        return index >= 0 && index < (int32_t)r.materials.size() ? QuoraxGCHandleGetTarget(r.materials[(size_t)index]) : nullptr;
    }
    QuoraxObject* CanvasTexture(QuoraxObject* renderer) { return QuoraxGCHandleGetTarget(RendererState(renderer).texture); }
    void SetCanvasMaterialCount(QuoraxObject* renderer, int32_t count) { SetMaterialCount(renderer, count); }
    // The reference leads into a vector and is good until another renderer is first used or the
    // state is reset.
    const ForwarderState::CanvasRendererState& CanvasRendererOf(QuoraxObject* renderer) { return RendererState(renderer); }

    void SetCanvasAbsoluteDepth(QuoraxObject* renderer, int32_t depth)
    {
        ForwarderState::CanvasRendererState& state = RendererState(renderer);
        // From here on the chosen depth replaces the recorder's answer for this renderer, until
        // the reset drops the entry.
        state.depthSet = true;
        state.absoluteDepth = depth;
    }

    void InstallForwarderFakes()
    {
        // These five tables must be the same ones that ReinstallForwarderFake goes through; a
        // table added to one function alone could be installed but not restored.
        Register(kFakeForwardersRegistrations, nullptr);
        Register(AnimationFakes(), nullptr);
        Register(MeshFakes(), nullptr);
        Register(RenderingFakes(), nullptr);
        Register(AudioFakes(), nullptr);
    }

    void ReinstallForwarderFake(const char* name)
    {
        // The name is looked for in every table, and the tables without it do nothing.
        Register(kFakeForwardersRegistrations, name);
        Register(AnimationFakes(), name);
        Register(MeshFakes(), name);
        Register(RenderingFakes(), name);
        Register(AudioFakes(), name);
    }

    // From this call on the camera answers from its state and no longer from the recorder. The
    // caller fills in the state through the reference, which has to be done before the next camera
    // is added, since that may move the entries.
    ForwarderState::CameraState& AddSceneCamera(QuoraxObject* camera)
    {
        ForwarderState::CameraState c;
        c.camera = Receiver(camera);
        // Keeps the wrapper alive while the camera is listed, so that AllCameras and GetAllCameras
        // have an object to hand out.
        c.object = QuoraxGCHandleNew(camera, false);
        s_State.cameras.push_back(c);
        return s_State.cameras.back();
    }

    QuoraxObject* AddFakeBundle(const char* name)
    {
        QuoraxObject* bundle = NewEngineObject(ClassOf<AssetBundle>(), name);
        ForwarderState::BundleState b;
        // The native pointer is what ServedBundle compares, so the bundle is known by identity and
        // two bundles may have the same name.
        b.bundle = NativeSlot(bundle);
        s_State.bundles.push_back(b);
        return bundle;
    }

    void SetBundleAsset(QuoraxObject* bundle, const char* assetName, QuoraxObject* asset)
    {
        ForwarderState::BundleState* b = ServedBundle(bundle);
        if (b == nullptr)
            ThrowArgument("The bundle is not one the fake serves.");
        // The handle keeps the asset alive until the reset. A name may be added several times, and
        // ServedAsset then takes the first one whose class fits.
        b->assets.emplace_back(assetName, QuoraxGCHandleNew(asset, false));
    }

    // Finished loads stay in the list until the reset, so the number is counted from the
    // operations and is not the length of the list.
    int32_t PendingBundleLoads()
    {
        int32_t pending = 0;
        for (const ForwarderState::BundleLoad& load : s_State.bundleLoads)
            if (!Operation(QuoraxGCHandleGetTarget(load.request))->isDone)
                ++pending;
        return pending;
    }

    // Finishes all loads at once; those already done get the same values again. From then on
    // get_asset answers their assets. Only the records change here: no waiting coroutine is
    // resumed by this call.
    void CompleteBundleLoads()
    {
        for (const ForwarderState::BundleLoad& load : s_State.bundleLoads)
        {
            NativeOperation* operation = Operation(QuoraxGCHandleGetTarget(load.request));
            operation->isDone = true;
            operation->progress = 1.0f;
        }
    }

    void ResetForwarderFakes()
    {
        // The handles in the state are plain numbers, so they must all be freed before the state
        // is replaced below; after that nothing would know them, and their objects would stay
        // alive for good.
        for (ForwarderState::BundleState& b : s_State.bundles)
            for (auto& asset : b.assets)
                QuoraxGCHandleFree(asset.second);
        for (ForwarderState::BundleLoad& load : s_State.bundleLoads)
        {
            QuoraxGCHandleFree(load.request);
            QuoraxGCHandleFree(load.asset);
        }
        for (ForwarderState::CameraState& c : s_State.cameras)
        {
            QuoraxGCHandleFree(c.object);
            QuoraxGCHandleFree(c.targetTexture);
            QuoraxGCHandleFree(c.hit3D);
            QuoraxGCHandleFree(c.hit2D);
        }
        for (ForwarderState::CanvasRendererState& r : s_State.canvasRenderers)
        {
            for (QuoraxGCHandle h : r.materials)
                QuoraxGCHandleFree(h);
            QuoraxGCHandleFree(r.texture);
        }
        // Drops every entry together with the settings a test made. Pointers and references into
        // the state that a test still holds end here.
        s_State = ForwarderState{};
        Recorder().Reset();
        ResetAnimationFakes();
        ResetRenderingFakes();
        ResetAudioFakes();
        {
            std::lock_guard<std::mutex> lock(s_HookMutex);
            // Takes the hook out even if managed code still has a log handler, so that entries
            // logged between tests do not reach the former test's handler. The braces end the lock
            // right after that.
            GetEngineCallbacks().logCallbacks.Unregister(LogHook);
        }
        // The projection and the two colours are kept outside the state, so they need a reset of
        // their own. The pools and the counters are left alone.
        s_Projection = Matrix4x4{};
        s_LightColor = s_GuiTextureColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    }
}
