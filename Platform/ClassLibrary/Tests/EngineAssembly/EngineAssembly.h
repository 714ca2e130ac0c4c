#pragma once
// [SECTION] The test engine assembly: "MorvaEngine.dll" for test executables that test the
// scripting bridge without the managed scripting API. It holds the required class and method
// rows of the core lookup table that the API does not answer yet, MorvaEngine.Object with its
// native pointer first, MorvaException, and small working versions of the helpers the engine
// calls by name (StackTraceUtility, SetupCoroutine, UnhandledExceptionHandler). The engine's
// other entry points here only count their calls (CallCount), so that a test can see the
// engine reach them. Display, Coroutine, CullingGroup, RenderPipelineManager,
// AttributeHelperEngine and the iOS notification classes are the API's own (Managed/Api):
// a test that needs them links morva::managed_api instead of this image.
//
// Link morva::test_engine_assembly (whole: it registers its classes at static
// initialisation). The C++ namespace is TestEngine; the managed names are the engine's.
//
// Index: call counts | engine objects | coroutine waits and requests | attributes |
// records | entry points of the engine | the helpers.

#include "Platform/Quorax/Quorax.h"

namespace TestEngine
{
    using namespace quorax;

    // [SECTION] Call counts of the entry points that do nothing else ("Camera.FireOnPreCull").
    int32_t CallCount(const char* name);
    void ResetCallCounts();
    void CountCall(const char* name);

    // [SECTION] Scripted answers of the helpers, for tests of the engine's error paths.
    // The helpers count their calls too ("StackTraceUtility.ExtractStackTrace",
    // "StackTraceUtility.PostprocessStacktrace", "StackTraceUtility.SetProjectFolder",
    // "StackTraceUtility.ExtractStringFromExceptionInternal",
    // "UnhandledExceptionHandler.RegisterUECatcher"). FailNextCalls makes the next count calls
    // of the named helper throw InvalidOperationException ("<name> failed"); 0 ends it.
    void FailNextCalls(const char* name, int32_t count);
    // What ExtractStackTrace answers from now on (UTF-8; null or "" the empty trace).
    void SetExtractedStackTrace(const char* trace);
    // What the last Application.CallLogCallback received, as "message|stack trace|type|flag"
    // (characters above 127 as '?'); CallLogCallback is a helper: FailNextCalls makes it throw.
    void GetLastLogCallback(char* out, int capacity);

    // Static classes of the managed API: abstract and sealed, never instantiated.
    constexpr uint32_t kStaticClassFlags = kQuoraxClassAbstract | kQuoraxClassSealed;

    // [SECTION] Engine objects
    class Object : public System::Object
    {
        QUORAX_CLASS(Object, "MorvaEngine", "Object", System::Object)

    public:
        void* GetCachedPtr() const { return m_CachedPtr; }

    private:
        void* m_CachedPtr;  // the engine object; first field (offset 16)
    };

    class Component : public Object
    {
        QUORAX_CLASS(Component, "MorvaEngine", "Component", Object)
    };

    class Behaviour : public Component
    {
        QUORAX_CLASS(Behaviour, "MorvaEngine", "Behaviour", Component)
    };

    class ManagedBehaviour : public Behaviour
    {
        QUORAX_CLASS(ManagedBehaviour, "MorvaEngine", "ManagedBehaviour", Behaviour)
    };

    class Transform : public Component
    {
        QUORAX_CLASS(Transform, "MorvaEngine", "Transform", Component)
    };

    class RectTransform final : public Transform
    {
        QUORAX_CLASS(RectTransform, "MorvaEngine", "RectTransform", Transform)

    public:
        static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
    };

    class Camera final : public Behaviour
    {
        QUORAX_CLASS(Camera, "MorvaEngine", "Camera", Behaviour)

    public:
        static void FireOnPreCull(Ref<Camera> camera);
        static void FireOnPreRender(Ref<Camera> camera);
        static void FireOnPostRender(Ref<Camera> camera);
    };

    class ScriptableObject : public Object
    {
        QUORAX_CLASS(ScriptableObject, "MorvaEngine", "ScriptableObject", Object)
    };

    class Texture : public Object
    {
        QUORAX_CLASS(Texture, "MorvaEngine", "Texture", Object)
    };

    class TextAsset final : public Object
    {
        QUORAX_CLASS(TextAsset, "MorvaEngine", "TextAsset", Object)
    };

    class AssetBundle final : public Object
    {
        QUORAX_CLASS(AssetBundle, "MorvaEngine", "AssetBundle", Object)
    };

    class AssetBundleManifest final : public Object
    {
        QUORAX_CLASS(AssetBundleManifest, "MorvaEngine", "AssetBundleManifest", Object)
    };

    // Managed classes that wrap a native record through a pointer field: the constructor
    // creates it and the finaliser frees it through the engine's internal calls, when the
    // engine registered them.
    class AnimationCurve final : public System::Object
    {
        QUORAX_CLASS(AnimationCurve, "MorvaEngine", "AnimationCurve", System::Object)

    public:
        AnimationCurve();
        void Finalize() override;

    private:
        void* m_Ptr;
    };

    class Gradient final : public System::Object
    {
        QUORAX_CLASS(Gradient, "MorvaEngine", "Gradient", System::Object)

    public:
        Gradient();
        void Finalize() override;

    private:
        void* m_Ptr;
    };

    class RectOffset final : public System::Object
    {
        QUORAX_CLASS(RectOffset, "MorvaEngine", "RectOffset", System::Object)

    public:
        RectOffset();
        void Finalize() override;

    private:
        void* m_Ptr;
    };

    // [SECTION] Coroutine waits and asynchronous requests
    class YieldInstruction : public System::Object
    {
        QUORAX_CLASS(YieldInstruction, "MorvaEngine", "YieldInstruction", System::Object)
    };

    class WaitForEndOfFrame final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForEndOfFrame, "MorvaEngine", "WaitForEndOfFrame", YieldInstruction)
    };

    class WaitForFixedUpdate final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForFixedUpdate, "MorvaEngine", "WaitForFixedUpdate", YieldInstruction)
    };

    class WaitForSeconds final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForSeconds, "MorvaEngine", "WaitForSeconds", YieldInstruction)

    public:
        explicit WaitForSeconds(float seconds) { m_Seconds = seconds; }
        float m_Seconds;
    };

    class AsyncOperation : public YieldInstruction
    {
        QUORAX_CLASS(AsyncOperation, "MorvaEngine", "AsyncOperation", YieldInstruction)

    private:
        void* m_Ptr;
    };

    class ResourceRequest final : public AsyncOperation
    {
        QUORAX_CLASS(ResourceRequest, "MorvaEngine", "ResourceRequest", AsyncOperation)
    };

    class AssetBundleRequest final : public AsyncOperation
    {
        QUORAX_CLASS(AssetBundleRequest, "MorvaEngine", "AssetBundleRequest", AsyncOperation)
    };

    class AssetBundleCreateRequest final : public AsyncOperation
    {
        QUORAX_CLASS(AssetBundleCreateRequest, "MorvaEngine", "AssetBundleCreateRequest", AsyncOperation)
    };

    // [SECTION] Attributes the engine looks up by name
#define TEST_ENGINE_ATTRIBUTE(Type, Namespace)                        \
    class Type final : public System::Attribute                       \
    {                                                                 \
        QUORAX_CLASS(Type, Namespace, #Type, System::Attribute)       \
    }
    TEST_ENGINE_ATTRIBUTE(AssemblyIsEditorAssembly, "MorvaEngine");
    TEST_ENGINE_ATTRIBUTE(PreferBinarySerialization, "MorvaEngine");
    TEST_ENGINE_ATTRIBUTE(SerializeField, "MorvaEngine");
    TEST_ENGINE_ATTRIBUTE(SerializePrivateVariables, "MorvaEngine");
    namespace Collections
    {
        TEST_ENGINE_ATTRIBUTE(DeallocateOnJobCompletionAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(NativeContainerAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(NativeContainerSupportsAtomicWriteAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(NativeContainerSupportsMinMaxWriteRestrictionAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(ReadOnlyAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(ReadWriteAttribute, "MorvaEngine.Collections");
        TEST_ENGINE_ATTRIBUTE(WriteOnlyAttribute, "MorvaEngine.Collections");
    }
#undef TEST_ENGINE_ATTRIBUTE

    class ContextMenu final : public System::Attribute
    {
        QUORAX_CLASS(ContextMenu, "MorvaEngine", "ContextMenu", System::Attribute)

    public:
        explicit ContextMenu(Ref<System::String> itemName) { m_ItemName = itemName; }
        Ref<System::String> m_ItemName;
    };

    namespace Serialization
    {
        class FormerlySerializedAsAttribute final : public System::Attribute
        {
            QUORAX_CLASS(FormerlySerializedAsAttribute, "MorvaEngine.Serialization", "FormerlySerializedAsAttribute", System::Attribute)

        public:
            explicit FormerlySerializedAsAttribute(Ref<System::String> oldName) { m_OldName = oldName; }
            Ref<System::String> get_oldName() const { return m_OldName; }

        private:
            Ref<System::String> m_OldName;
        };
    }

    class ISerializationCallbackReceiver
    {
        QUORAX_INTERFACE(ISerializationCallbackReceiver, "MorvaEngine", "ISerializationCallbackReceiver")

    public:
        struct Table
        {
            void (*OnBeforeSerialize)(QuoraxObject* self);
            void (*OnAfterDeserialize)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { Self<C>(self)->OnBeforeSerialize(); },
                                          [](QuoraxObject* self) { Self<C>(self)->OnAfterDeserialize(); } };
        void OnBeforeSerialize() { QuoraxTable().OnBeforeSerialize(QuoraxThis()); }
        void OnAfterDeserialize() { QuoraxTable().OnAfterDeserialize(QuoraxThis()); }
    };

    // [SECTION] Records
    struct Keyframe
    {
        QUORAX_STRUCT(Keyframe, "MorvaEngine", "Keyframe")
        float m_Time, m_Value, m_InTangent, m_OutTangent;
    };

    // Value types laid out as their engine types (script fields of these kinds serialize).
#define TEST_ENGINE_FLOATS(Type, ...)                     \
    struct Type                                            \
    {                                                      \
        QUORAX_STRUCT(Type, "MorvaEngine", #Type)          \
        float __VA_ARGS__;                                 \
    }
    TEST_ENGINE_FLOATS(Vector2, x, y);
    TEST_ENGINE_FLOATS(Vector3, x, y, z);
    TEST_ENGINE_FLOATS(Vector4, x, y, z, w);
    TEST_ENGINE_FLOATS(Quaternion, x, y, z, w);
    TEST_ENGINE_FLOATS(Color, r, g, b, a);
    TEST_ENGINE_FLOATS(Rect, m_XMin, m_YMin, m_Width, m_Height);
#undef TEST_ENGINE_FLOATS
    struct Bounds
    {
        QUORAX_STRUCT(Bounds, "MorvaEngine", "Bounds")
        Vector3 m_Center;
        Vector3 m_Extents;
    };
    // Column by column, element (row, column) at column * 4 + row, as the engine's matrix.
    struct Matrix4x4
    {
        QUORAX_STRUCT(Matrix4x4, "MorvaEngine", "Matrix4x4")
        float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    };
    struct Color32
    {
        QUORAX_STRUCT(Color32, "MorvaEngine", "Color32")
        uint8_t r, g, b, a;
    };
    struct LayerMask
    {
        QUORAX_STRUCT(LayerMask, "MorvaEngine", "LayerMask")
        int32_t m_Mask;
    };
    struct PropertyName
    {
        QUORAX_STRUCT(PropertyName, "MorvaEngine", "PropertyName")
        int32_t id;
    };

    // A reference resolved by name where it is used, with the object to fall back to.
    template<class T>
    struct ExposedReference
    {
        QUORAX_GENERIC_STRUCT(ExposedReference, "MorvaEngine.dll", "MorvaEngine", "ExposedReference`1")
        PropertyName exposedName;
        Ref<Object> defaultValue;
    };
    template<class T>
    QUORAX_DESCRIBE(ExposedReference<T>)
    {
        QUORAX_SERIALIZABLE();
        QUORAX_FIELD(exposedName);
        QUORAX_FIELD(defaultValue);
    }

    namespace Experimental::Director
    {
        class Playable : public System::Object
        {
            QUORAX_CLASS(Playable, "MorvaEngine.Experimental.Director", "Playable", System::Object)

        private:
            void* m_Handle;
        };

        class ScriptPlayable : public Playable
        {
            QUORAX_CLASS(ScriptPlayable, "MorvaEngine.Experimental.Director", "ScriptPlayable", Playable)
        };
    }

    namespace SocialPlatforms::GameCenter
    {
        struct GcUserProfileData
        {
            QUORAX_STRUCT(GcUserProfileData, "MorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData")
            Ref<System::String> m_UserName;
            Ref<System::String> m_UserId;
            int32_t m_IsFriend;
            Ref<Texture> m_Image;
        };

        struct GcAchievementData
        {
            QUORAX_STRUCT(GcAchievementData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData")
            Ref<System::String> m_Identifier;
            double m_PercentCompleted;
            int32_t m_Completed;
            int32_t m_Hidden;
            int32_t m_LastReportedDate;
        };

        struct GcAchievementDescriptionData
        {
            QUORAX_STRUCT(GcAchievementDescriptionData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")
            Ref<System::String> m_Identifier;
            Ref<System::String> m_Title;
            Ref<Texture> m_Image;
            Ref<System::String> m_AchievedDescription;
            Ref<System::String> m_UnachievedDescription;
            int32_t m_Hidden;
            int32_t m_Points;
        };

        struct GcScoreData
        {
            QUORAX_STRUCT(GcScoreData, "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData")
            Ref<System::String> m_Category;
            int32_t m_ValueLow;
            int32_t m_ValueHigh;
            int32_t m_Date;
            Ref<System::String> m_FormattedValue;
            Ref<System::String> m_PlayerId;
            int32_t m_Rank;
        };

        // [SECTION] Entry points of the engine (they count their calls; the Game Center ones
        // also record their arguments as text, see GetGameCenterCall)
        class GameCenterPlatform final : public System::Object
        {
            QUORAX_CLASS(GameCenterPlatform, "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", System::Object)

        public:
            QUORAX_CLASS_FLAGS(kStaticClassFlags)
            static void AchievementCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcAchievementData>> achievements);
            static void AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error);
            static void ClearAchievementDescriptions(int32_t size);
            static void ClearFriends(int32_t size);
            static void ClearUsers(int32_t size);
            static void LeaderboardCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void PopulateLocalUser(GcUserProfileData& data, int32_t authenticated);
            static void ProgressCallbackWrapper(Ref<System::Object> callback, int32_t success);
            static void SafeSetUserImage(Ref<Texture> image, int32_t index);
            static void ScoreCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void ScoreLoaderCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcScoreData>> scores);
            static void SetAchievementDescription(GcAchievementDescriptionData& data, int32_t index);
            static void SetAchievementDescriptionImage(Ref<Texture> image, int32_t index);
            static void SetFriendImage(Ref<Texture> image, int32_t index);
            static void SetFriends(GcUserProfileData& data, int32_t index);
            static void SetUser(GcUserProfileData& data, int32_t index);
            static void SetUserImage(Ref<Texture> image, int32_t index);
            static void TriggerAchievementDescriptionCallback(Ref<System::Object> callback);
            static void TriggerFriendsCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void TriggerResetAchievementCallback(int32_t result);
            static void TriggerUsersCallbackWrapper(Ref<System::Object> callback);
        };

        // A leaderboard bound to a native holder (its first field); its setters record too.
        class GcLeaderboard final : public System::Object
        {
            QUORAX_CLASS(GcLeaderboard, "MorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard", System::Object)

        public:
            void* GetInternalLeaderboard() const { return m_InternalLeaderboard; }
            void SetScores(Ref<quorax::Array<GcScoreData>> scores);
            void SetLocalScore(GcScoreData& score);
            void SetMaxRange(Ref<System::Object> maxRange);
            void SetTitle(Ref<System::String> title);

        private:
            void* m_InternalLeaderboard;
        };

        // The calls recorded so far, one text each, in order:
        //   "AuthenticateCallbackWrapper 1 (null)", "ClearUsers 2",
        //   "SetUser 0 <name> <id> <friend> image=<i>", "SetUserImage 0 image=<i>",
        //   "TriggerUsersCallbackWrapper cb=<c>", "TriggerFriendsCallbackWrapper cb=<c> 1",
        //   "AchievementCallbackWrapper cb=<c> [<id>:<percent>:<completed>:<hidden>:<date>,...]",
        //   "SetAchievementDescription 0 <id> <title> image=<i> <achieved> <unachieved> <hidden> <points>",
        //   "ScoreLoaderCallbackWrapper cb=<c> [<board>:<low>:<high>:<date>:<text>:<player>:<rank>,...]",
        //   "GcLeaderboard.SetScores [...]", "GcLeaderboard.SetMaxRange 40", ...
        // Null strings read "(null)"; <i> and <c> number the distinct textures and callback
        // objects in the order they first arrived (-1 for null); RecordedGameCenterObject
        // gives them back (the records keep them reachable until cleared).
        int32_t GetGameCenterCallCount();
        // The index-th record (UTF-8, "" outside the range).
        void GetGameCenterCall(int32_t index, char* out, int32_t capacity);
        void ClearGameCenterCalls();
        Ref<System::Object> RecordedGameCenterImage(int32_t index);
        Ref<System::Object> RecordedGameCenterCallback(int32_t index);
        // Whether the index-th record was made on the main thread.
        bool GameCenterCallWasOnMainThread(int32_t index);
    }

    class Application final : public System::Object
    {
        QUORAX_CLASS(Application, "MorvaEngine", "Application", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, int32_t type, bool invokedOnMainThread);
        static void CallLowMemory();
    };

    class SendMouseEvents final : public System::Object
    {
        QUORAX_CLASS(SendMouseEvents, "MorvaEngine", "SendMouseEvents", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetMouseMoved();
        static void DoSendMouseEvents(int32_t skipRenderTextureCameras);
    };

    namespace SceneManagement
    {
        class SceneManager final : public System::Object
        {
            QUORAX_CLASS(SceneManager, "MorvaEngine.SceneManagement", "SceneManager", System::Object)

        public:
            QUORAX_CLASS_FLAGS(kStaticClassFlags)
            static void Internal_SceneLoaded(int32_t scene, int32_t mode);
            static void Internal_SceneUnloaded(int32_t scene);
            static void Internal_ActiveSceneChanged(int32_t previousActiveScene, int32_t newActiveScene);
        };
    }

    namespace Networking::PlayerConnection
    {
        class PlayerConnection final : public ScriptableObject
        {
            QUORAX_CLASS(PlayerConnection, "MorvaEngine.Networking.PlayerConnection", "PlayerConnection", ScriptableObject)

        public:
            static void ConnectedCallbackInternal(int32_t playerId);
            static void DisconnectedCallback(int32_t playerId);
            static void MessageCallbackInternal(System::IntPtr data, uint64_t size, uint64_t guid, Ref<System::String> messageId);
        };
    }

    // [SECTION] The helpers the engine calls by name
    class MorvaException : public System::SystemException
    {
        QUORAX_CLASS(MorvaException, "MorvaEngine", "MorvaException", System::SystemException)

    public:
        static constexpr int32_t kHResult = (int32_t)0x80004003u;
        MorvaException();
        explicit MorvaException(Ref<System::String> message);
        MorvaException(Ref<System::String> message, Ref<System::Exception> innerException);
    };

    // Exception texts for the log. C++ code has no managed frames, so stack texts are empty.
    class StackTraceUtility final : public System::Object
    {
        QUORAX_CLASS(StackTraceUtility, "MorvaEngine", "StackTraceUtility", System::Object)
        QUORAX_CCTOR(StackTraceUtility)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetProjectFolder(Ref<System::String> folder);  // stored with '\' made '/'
        static Ref<System::String> ExtractStackTrace();            // empty: no managed frames
        // Each non-empty line trimmed, '\' made '/', ended by "\n"; null gives empty text.
        static Ref<System::String> PostprocessStacktrace(Ref<System::String> oldString, bool stripFrames);
        // message: "Type: message" of the innermost exception; stackTrace: the innermost
        // exception's stack, then for each outer one "Outer exception: Type: message" and its
        // stack, then the current (empty) stack. ArgumentException for null or a non-exception.
        static void ExtractStringFromExceptionInternal(Ref<System::Object> exception, Ref<System::String>& message,
                                                       Ref<System::String>& stackTrace);
        static Ref<System::String> get_ProjectFolder();

    private:
        static inline Ref<System::String> s_ProjectRoot;
    };

    // Coroutine stepping and calls by name.
    class SetupCoroutine final : public System::Object
    {
        QUORAX_CLASS(SetupCoroutine, "MorvaEngine", "SetupCoroutine", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // Steps the enumerator (a System.Collections.IEnumerator of the class library) once
        // and writes 1 or 0 to the byte at resultAddress; a zero address raises
        // ArgumentException, an object that is no enumerator InvalidCastException.
        static void InvokeMoveNext(Ref<System::Object> enumerator, System::IntPtr resultAddress);
        // Calls the named instance method of the target's class (public or not: binding flags
        // 308) with no argument when argument is null, else with it.
        static Ref<System::Object> InvokeMember(Ref<System::Object> target, Ref<System::String> method, Ref<System::Object> argument);
    };

    // RegisterUECatcher makes the runtime's unhandled exceptions reach the engine's
    // "MorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler" internal call
    // (type name, message, stack text); without that call they are logged.
    class UnhandledExceptionHandler final : public System::Object
    {
        QUORAX_CLASS(UnhandledExceptionHandler, "MorvaEngine", "UnhandledExceptionHandler", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void RegisterUECatcher();
        static void NativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType, Ref<System::String> managedExceptionMessage,
                                                    Ref<System::String> managedExceptionStack);
    };
}
