#pragma once
// [SECTION] Tween: the tween engine. One managed class is both the static interface through
// which game code starts, controls and counts tweens, and the tween component: a component
// is one tween on one game object. A tween is described by an argument table (a Hashtable
// from lower-case text keys to boxed values, the k... texts below) that the component shares
// with `registry`, the list of the tables of all live tweens, newest first.
//
//   Tween::MoveTo(card, Tween::Hash(pairs));        // position, time, delay, ease, ... pairs
//   Tween::ScaleTo(badge, Vector3(2, 2, 2), 0.5f);   // the value forms build the table
//   Tween::Stop(card);                               // every tween of the card
//
// Rules the callers rely on:
//   - Every entry point normalises its table first (NormalizeArgs: integers and doubles become
//     floats in the caller's own table, keys are lower-cased by the invariant rule) and works
//     on the normalised copy from then on. Keys differing only in case are an
//     ArgumentException there, and nothing is launched.
//   - Values are read with exact types: a RectTransform is not a Transform, an integer is not
//     a float. A value of another type raises InvalidCastException and the call launches
//     nothing. `ease`, `loop`, `space` and `colorproperty` take their enumeration (boxed
//     EaseKind, LoopKind, MorvaEngine::Space, ColorProperty) or its name in any case;
//     anything else logs a warning and the default is used.
//   - Callbacks (`startcall`, `updatecall`, `completecall`: a method name) are sent with
//     GameObject.SendMessage without requiring a receiver, to `<key>target` (default: the
//     tween's object) with `<key>arg` as the one argument. Copies made for child objects
//     (`childcopy`) send none.
//   - A tween's table stays registered until the tween is discarded (its run ended without a
//     loop, a conflicting tween replaced it, it was stopped); a component or object destroyed
//     by other means leaves its table counted.
//   - Main thread only, like every engine message the component runs in.
//
// Index: [SECTION] keys and texts | kinds | defaults | component | engine messages and the
// run cycle | target generation | appliers | paths | immediate per-frame functions | screen
// fade overlay | ease curves | argument tables and entry points | registry operations.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"

namespace System::Collections
{
    class Hashtable;
    class ArrayList;
    class IEnumerator;
}

namespace MorvaEngine
{
    class AudioClip;
    class AudioSource;
    class Texture;
    class Texture2D;
}

namespace game
{
    class Tween final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Tween, "", "Tween", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(Tween)

    public:
        using Table = Ref<System::Collections::Hashtable>;
        using StringRef = Ref<System::String>;
        using ObjectRef = Ref<MorvaEngine::GameObject>;
        class EaseFunction;
        class StepFunction;
        class PathSpline;
        class Defaults;

        // [SECTION] Keys and texts
        // Lifecycle keys.
        static constexpr const char* kTarget = "target";
        static constexpr const char* kId = "id";
        static constexpr const char* kType = "type";
        static constexpr const char* kMethod = "method";
        static constexpr const char* kName = "name";
        static constexpr const char* kTime = "time";
        static constexpr const char* kDelay = "delay";
        static constexpr const char* kSpeed = "speed";
        static constexpr const char* kEase = "ease";
        static constexpr const char* kLoop = "loop";
        static constexpr const char* kColorProperty = "colorproperty";
        static constexpr const char* kSpace = "space";
        static constexpr const char* kIsLocal = "local";
        static constexpr const char* kRealtime = "realtime";
        static constexpr const char* kStart = "startcall";
        static constexpr const char* kStartTarget = "startcalltarget";
        static constexpr const char* kStartArgument = "startcallarg";
        static constexpr const char* kUpdate = "updatecall";
        static constexpr const char* kUpdateTarget = "updatecalltarget";
        static constexpr const char* kUpdateArgument = "updatecallarg";
        static constexpr const char* kComplete = "completecall";
        static constexpr const char* kCompleteTarget = "completecalltarget";
        static constexpr const char* kCompleteArgument = "completecallarg";
        // A callback key followed by these names its receiver and its argument.
        static constexpr const char* kTargetSuffix = "target";
        static constexpr const char* kArgumentSuffix = "arg";
        static constexpr const char* kChildCopy = "childcopy";
        static constexpr const char* kLookAt = "lookat";
        // What the entry points read and write.
        static constexpr const char* kPosition = "position";
        static constexpr const char* kRotation = "rotation";
        static constexpr const char* kScale = "scale";
        static constexpr const char* kX = "x";
        static constexpr const char* kY = "y";
        static constexpr const char* kZ = "z";
        static constexpr const char* kAmount = "amount";
        static constexpr const char* kPath = "path";
        static constexpr const char* kUpAxis = "upaxis";
        static constexpr const char* kAxis = "axis";
        static constexpr const char* kColor = "color";
        static constexpr const char* kR = "r";
        static constexpr const char* kG = "g";
        static constexpr const char* kB = "b";
        static constexpr const char* kA = "a";
        static constexpr const char* kAlpha = "alpha";
        static constexpr const char* kChildren = "children";
        static constexpr const char* kVolume = "volume";
        static constexpr const char* kPitch = "pitch";
        static constexpr const char* kAudioSource = "audiosource";
        static constexpr const char* kAudioClip = "audioclip";
        static constexpr const char* kFrom = "from";
        static constexpr const char* kTo = "to";
        // What target generation, the appliers and the immediate functions read besides.
        static constexpr const char* kLeadIn = "leadin";
        static constexpr const char* kFaceMotion = "facemotion";
        static constexpr const char* kAheadFraction = "aheadfraction";
        static constexpr const char* kLookTime = "looktime";
        // Values of `type`.
        static constexpr const char* kTypeValue = "value";
        static constexpr const char* kTypeColor = "color";
        static constexpr const char* kTypeAudio = "audio";
        static constexpr const char* kTypeMove = "move";
        static constexpr const char* kTypeScale = "scale";
        static constexpr const char* kTypeRotate = "rotate";
        static constexpr const char* kTypeShake = "shake";
        static constexpr const char* kTypePunch = "punch";
        static constexpr const char* kTypeLook = "look";
        static constexpr const char* kTypeSound = "sound";
        // Values of `method` (the value tween's by the type of `from`).
        static constexpr const char* kMethodTo = "to";
        static constexpr const char* kMethodAdd = "add";
        static constexpr const char* kMethodBy = "by";
        static constexpr const char* kMethodPosition = "position";
        static constexpr const char* kMethodRotation = "rotation";
        static constexpr const char* kMethodScale = "scale";
        static constexpr const char* kMethodFloat = "float";
        static constexpr const char* kMethodVector2 = "vector2";
        static constexpr const char* kMethodVector3 = "vector3";
        static constexpr const char* kMethodColor = "color";
        static constexpr const char* kMethodRect = "rect";
        // The coroutines started and stopped by name.
        static constexpr const char* kDelayWaitName = "DelayWait";
        static constexpr const char* kRestartRunName = "RestartRun";
        // What the engine logs; each names its case.
        static constexpr const char* kOddPairsError = "Tween: oddpairs: Hash needs key and value pairs, an even number of elements.";
        static constexpr const char* kNoFadeObjectError = "Tween: nofadeobject: there is no screen fade object to fade.";
        static constexpr const char* kAudioFromNoSourceError =
            "Tween: audiofromnosource: AudioFrom found no audio source, neither under audiosource nor on the object.";
        static constexpr const char* kValueKeysMissingError = "Tween: valuekeysmissing: ValueTo needs updatecall, from and to.";
        static constexpr const char* kValueTypeUnsupportedError =
            "Tween: valuetypeunsupported: ValueTo takes from as a float, Vector2, Vector3, Rect or Color.";
        static constexpr const char* kColorPropertyWarning = "Tween: colorproperty names no colour property; the default is used.";
        static constexpr const char* kLoopWarning = "Tween: loop names no loop kind; the default is used.";
        static constexpr const char* kEaseWarning = "Tween: ease names no ease kind; the default is used.";
        static constexpr const char* kSpaceWarning = "Tween: space names no space; the default is used.";
        // Followed by the callback's key.
        static constexpr const char* kCallbackNotTextError = "Tween: the tween is destroyed: a callback must be a method name (text), under ";
        // Target generation's, each discarding the tween.
        static constexpr const char* kAudioNoSourceError =
            "Tween: audio to: no audio source, neither under audiosource nor on the object; the tween is discarded.";
        static constexpr const char* kLookNoTargetError = "Tween: look to: no lookat target; the tween is discarded.";
        static constexpr const char* kPathTooShortError = "Tween: pathtooshort: a path move needs at least two points; the tween is discarded.";
        // Followed by the key whose value is none.
        static constexpr const char* kEmptyValueError = "Tween: the tween is discarded: no value under ";
        // The immediate functions'.
        static constexpr const char* kAudioUpdateNoSourceError =
            "Tween: audioupdatenosource: AudioUpdate found no audio source, neither under audiosource nor on the object.";
        static constexpr const char* kLookUpdateNoTargetError = "Tween: lookupdatenotarget: LookUpdate needs a lookat target.";
        // The drawing modes: gizmo lines (nothing shows in the player) or one error a segment.
        static constexpr const char* kGizmoLines = "gizmolines";
        static constexpr const char* kErrorLines = "errorlines";
        static constexpr const char* kLineModeError = "Tween: linemodeerror: a line segment drawn in the error mode.";
        static constexpr const char* kPathModeError = "Tween: pathmodeerror: a path segment drawn in the error mode.";
        // The screen fade overlay's game object, and its picture's texture format code (four
        // 8-bit channels).
        static constexpr const char* kFadeObjectName = "TweenScreenFade";
        static constexpr int32_t kSolidTextureFormat = 5;
        // Points of a path measured or drawn, per given point.
        static constexpr int32_t kPathSamplesPerPoint = 20;

        // [SECTION] Kinds
        // What happens after a run. Any other value ends the first run without discarding or
        // repeating: the component stays idle and its table registered.
        enum class LoopKind : int32_t
        {
            None = 0,     // the tween is discarded
            Restart = 1,  // it runs again from the start
            Reverse = 2,  // it runs again the other way, back and forth without end
        };
        friend QUORAX_ENUM(LoopKind, "", "LoopKind")

        // The ease curves, one kind each (its name is the curve's without "Curve"); any other
        // number selects none (the punches launch with kNoEase).
        enum class EaseKind : int32_t
        {
            Linear, Spring, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut,
            QuartIn, QuartOut, QuartInOut, QuintIn, QuintOut, QuintInOut, SineIn, SineOut,
            SineInOut, ExpoIn, ExpoOut, ExpoInOut, CircIn, CircOut, CircInOut, BounceOut,
            BounceIn, BounceInOut, BackIn, BackOut, BackInOut, ElasticIn, ElasticOut, ElasticInOut,
        };
        friend QUORAX_ENUM(EaseKind, "", "EaseKind")
        static constexpr int32_t kEaseKindCount = 32;
        static constexpr int32_t kNoEase = 32;
        // What the colour, audio and value entry points put in when the table has no ease.
        static constexpr EaseKind kUnsetEase = static_cast<EaseKind>(21);

        // The material colour property a colour tween drives; the names are the properties'.
        enum class ColorProperty : int32_t
        {
            _Color = 0,
            _SpecColor = 1,
            _TintColor = 2,
        };
        friend QUORAX_ENUM(ColorProperty, "", "ColorProperty")

        // [SECTION] Component: the tween's state, read from its table by Awake; all zero or
        // none until then.
        StringRef tweenId;
        StringRef tweenType;
        StringRef tweenMethod;
        int32_t easeKind;
        float duration;               // seconds of one run
        float delay;                  // seconds before a run; a pause during the wait shortens it
        int32_t loopKind;
        bool isRunning;
        bool isPaused;                // set by pausing, cleared by OnEnable
        StringRef tweenName;
        float elapsed;                // seconds into the current run
        float progress;               // fraction of the run: the ease curve's input
        float delayStartTime;         // game time at which the current wait began
        bool isLocal;
        bool isRestart;               // the next run repeats: no conflict check, no target generation
        bool isReversed;              // the run goes from the end back to the start
        bool resumeAfterDelay;        // a wait cut by pausing is waited out again; its end begins the run
        bool usesPhysicsStep;         // the object had a rigidbody: steps in the fixed step
        Table args;                   // shared with the registry, never copied
        int32_t space;                // MorvaEngine::Space
        Ref<EaseFunction> easeFunction;
        Ref<StepFunction> applyStep;  // bound by target generation
        Ref<MorvaEngine::AudioSource> audioSource;
        // Working values: slot 0 the start value, slot 1 the end value, slot 2 the current one.
        Ref<Array<MorvaEngine::Vector3>> vectorSlots;
        Ref<Array<MorvaEngine::Vector2>> pairSlots;
        Ref<Array<MorvaEngine::Color>> colorSlots;  // rows of three
        Ref<Array<float>> floatSlots;
        Ref<Array<MorvaEngine::Rect>> rectSlots;
        Ref<PathSpline> pathSpline;
        MorvaEngine::Vector3 stepStartPosition;
        MorvaEngine::Vector3 stepEndPosition;
        int32_t colorProperty;
        float lastRealTime;           // real time at the previous step
        bool useRealTime;
        Ref<MorvaEngine::Transform> cachedTransform;

        // The tables of all launched tweens not yet discarded, newest first.
        static inline Ref<System::Collections::ArrayList> registry;
        // The screen fade overlay, or none.
        static inline ObjectRef fadeObject;
        // Type text -> kind index (ordinal, case-sensitive), made by the first generation.
        static inline Ref<System::Collections::Hashtable> tweenTypeTable;

        Tween() {}

        // [SECTION] Engine messages and the run cycle
        void Awake();
        // Waits out the delay (DelayWait, by name), then begins the run.
        Ref<System::Collections::IEnumerator> Start();
        void Update();
        void FixedUpdate();
        void LateUpdate();
        void OnEnable();
        void OnDisable();

        // Finds the newest table of the object in the registry and reads it into the fields.
        void ReadArguments();
        void SelectEaseFunction();
        void BeginRun();
        // Settles a second running tween of the same type on the object (this one is new).
        void ResolveConflicts();
        // Fills the working values and binds the applier of the tween's type and method (once,
        // at the first run). An unknown type or method binds nothing; a preparation that finds
        // its input unusable logs, discards the tween and binds nothing.
        void GenerateTargets();
        void StepRun();
        void AdvanceProgress();
        void FinishRun();
        void LoopRun();
        // Sends the callback under key (startcall, updatecall, completecall).
        void SendCallback(StringRef key);
        // The table leaves the registry; the engine destroys the component at the frame's end.
        void Discard();
        Ref<System::Collections::IEnumerator> DelayWait();
        Ref<System::Collections::IEnumerator> RestartRun();
        void ResumeDelayWait();
        static StringRef NewTweenId();

        // [SECTION] Target generation: one preparation per kind; each reads the kind's keys
        // and the object's state into the working values (slot 0 start, 1 end) and, where the
        // kind takes `speed`, sets the duration to distance / speed.
        void PrepareFloatValue();
        void PrepareVector2Value();
        void PrepareVector3Value();
        void PrepareColorValue();
        void PrepareRectValue();
        void PrepareObjectColor();
        void PrepareAudio();
        // The path's nodes with an optional lead-in from where the object stands and a control
        // node at each end (the ends joined for a closed path), in vectorSlots and pathSpline.
        void PreparePathMove();
        void PrepareMoveTo();
        void PrepareMoveBy();
        void PrepareScaleTo();
        void PrepareScaleBy();
        void PrepareScaleAdd();
        void PrepareRotateTo();
        void PrepareRotateAdd();
        void PrepareRotateBy();
        void PrepareShakePosition();
        void PrepareShakeScale();
        void PrepareShakeRotation();
        void PreparePunchPosition();
        void PreparePunchRotation();
        void PreparePunchScale();
        void PrepareLook();
        void PrepareSound();
        // start + t of the way to end the short way round (end moved by one turn at most).
        static float WrapAngleLerp(float start, float end, float t);

        // [SECTION] Appliers: the step functions target generation binds. Each eases its
        // slots at `progress` and writes the object; the absolute ones write the exact end at
        // progress 1.0. Moves and rotations of an object with a rigidbody are handed to it.
        // They check nothing: a missing slot, component or material raises.
        void ApplyFloatValue();
        void ApplyVector2Value();
        void ApplyVector3Value();
        void ApplyColorValue();
        void ApplyRectValue();
        void ApplyObjectColor();
        void ApplyAudio();
        void ApplyPathMove();
        void ApplyMoveTo();
        void ApplyMoveBy();
        void ApplyScale();
        void ApplyRotateTo();
        void ApplyRotateBy();
        void ApplyShakePosition();
        void ApplyShakeScale();
        void ApplyShakeRotation();
        void ApplyPunchPosition();
        void ApplyPunchRotation();
        void ApplyPunchScale();
        void ApplyLook();
        void ApplyNothing();
        // A spring-back swing of amplitude over the run: 0 at exactly 0 and 1.
        static float PunchCurve(float amplitude, float value);
        // current + (target - current) * speed * the frame time, per component.
        static float ApproachFloat(float current, float target, float speed);
        static MorvaEngine::Vector2 ApproachVector2(MorvaEngine::Vector2 current, MorvaEngine::Vector2 target, float speed);
        static MorvaEngine::Vector3 ApproachVector3(MorvaEngine::Vector3 current, MorvaEngine::Vector3 target, float speed);
        static MorvaEngine::Rect ApproachRect(MorvaEngine::Rect current, MorvaEngine::Rect target, float speed);

        // [SECTION] Paths: a uniform Catmull-Rom spline through the points, each segment an
        // equal share of the fraction. Transform arrays give their world positions at the call.
        // Fewer than two points, a negative fraction or a missing transform raise.
        using Points = Ref<Array<MorvaEngine::Vector3>>;
        using TransformPoints = Ref<Array<Ref<MorvaEngine::Transform>>>;
        // The points with a control point before and after (the ends joined when closed).
        static Points ExtendPathPoints(Points path);
        // The point at t of control points (1 + segments + 1 of them); t past 1 goes on along
        // the last segment.
        static MorvaEngine::Vector3 InterpolatePath(Points controlPoints, float t);
        static float MeasurePath(Points path);
        static float MeasurePath(TransformPoints path);
        static MorvaEngine::Vector3 PathPoint(Points path, float fraction);
        static MorvaEngine::Vector3 PathPoint(TransformPoints path, float fraction);
        // Sets the target's world position to the path's point at fraction.
        static void PlaceOnPath(ObjectRef target, Points path, float fraction);
        static void PlaceOnPath(Ref<MorvaEngine::Transform> target, Points path, float fraction);
        static void PlaceOnPath(ObjectRef target, TransformPoints path, float fraction);
        static void PlaceOnPath(Ref<MorvaEngine::Transform> target, TransformPoints path, float fraction);
        // Straight segments between the points, or the spline through them, in a mode
        // (kGizmoLines, kErrorLines; any other draws nothing).
        static void DrawPolyline(Points points, MorvaEngine::Color color, StringRef mode);
        static void DrawCurve(Points points, MorvaEngine::Color color, StringRef mode);
        // Nothing at all for an empty array; the colour defaults to Defaults' white.
        static void TraceLine(Points points);
        static void TraceLine(Points points, MorvaEngine::Color color);
        static void TraceLine(TransformPoints points);
        static void TraceLine(TransformPoints points, MorvaEngine::Color color);
        static void TraceLineGizmo(Points points);
        static void TraceLineGizmo(Points points, MorvaEngine::Color color);
        static void TraceLineGizmo(TransformPoints points);
        static void TraceLineGizmo(TransformPoints points, MorvaEngine::Color color);
        static void TraceLineErrorMode(Points points);
        static void TraceLineErrorMode(Points points, MorvaEngine::Color color);
        static void TraceLineErrorMode(TransformPoints points);
        static void TraceLineErrorMode(TransformPoints points, MorvaEngine::Color color);
        static void TracePath(Points points);
        static void TracePath(Points points, MorvaEngine::Color color);
        static void TracePath(TransformPoints points);
        static void TracePath(TransformPoints points, MorvaEngine::Color color);
        static void TracePathGizmo(Points points);
        static void TracePathGizmo(Points points, MorvaEngine::Color color);
        static void TracePathGizmo(TransformPoints points);
        static void TracePathGizmo(TransformPoints points, MorvaEngine::Color color);
        static void TracePathErrorMode(Points points);
        static void TracePathErrorMode(Points points, MorvaEngine::Color color);
        static void TracePathErrorMode(TransformPoints points);
        static void TracePathErrorMode(TransformPoints points, MorvaEngine::Color color);
        // A readable texture of the screen's size, every pixel the colour.
        static Ref<MorvaEngine::Texture2D> SolidScreenTexture(MorvaEngine::Color color);

        // [SECTION] Immediate per-frame functions: one smoothing step of a property toward the
        // table's target (SmoothDamp from rest over `time` * 0.05 s, 0.05 s without), nothing
        // kept between calls; no component, no registry. They work on a normalised copy of the
        // table. Moves and rotations of an object with a rigidbody are handed to it.
        // Colour through the colour source, on every descendant first unless `children` is false.
        static void ColorUpdate(ObjectRef target, Table table);
        static void ColorUpdate(ObjectRef target, MorvaEngine::Color color, float time);
        // Copies `alpha` to `a` in the caller's own table, then ColorUpdate.
        static void FadeUpdate(ObjectRef target, Table table);
        static void FadeUpdate(ObjectRef target, float alpha, float time);
        static void AudioUpdate(ObjectRef target, Table table);
        static void AudioUpdate(ObjectRef target, float volume, float pitch, float time);
        static void RotateUpdate(ObjectRef target, Table table);
        static void RotateUpdate(ObjectRef target, MorvaEngine::Vector3 rotation, float time);
        static void ScaleUpdate(ObjectRef target, Table table);
        static void ScaleUpdate(ObjectRef target, MorvaEngine::Vector3 scale, float time);
        // With `facemotion` the stepped position becomes the copy's `lookat`; with a `lookat`
        // the object is turned (LookUpdate) before it moves.
        static void MoveUpdate(ObjectRef target, Table table);
        static void MoveUpdate(ObjectRef target, MorvaEngine::Vector3 position, float time);
        // Turns the object toward `lookat` (smoothing `looktime` * 0.05 s, else `time` *
        // 0.0075 s); `axis` keeps the turn to one axis. The component keeps a moving object
        // facing its `lookat` through it.
        static void LookUpdate(ObjectRef target, Table table);
        static void LookUpdate(ObjectRef target, MorvaEngine::Vector3 lookat, float time);

        // [SECTION] Screen fade overlay: at most one full-screen GUI texture (fadeObject),
        // invisible until a screen fade raises its alpha.
        // Creates it at (0.5, 0.5, depth) with the texture and colour (0.5, 0.5, 0.5, 0); none,
        // and nothing changed, when it exists.
        static ObjectRef ScreenFadeAdd(Ref<MorvaEngine::Texture> texture, int32_t depth);
        static ObjectRef ScreenFadeAdd(Ref<MorvaEngine::Texture> texture);
        // A black screen-sized picture.
        static ObjectRef ScreenFadeAdd();
        // These do nothing without the overlay.
        static void ScreenFadeDepth(int32_t depth);
        static void ScreenFadeSwap(Ref<MorvaEngine::Texture> texture);
        static void ScreenFadeDestroy();

        // [SECTION] Ease curves: (start, end, value) -> the eased value between start and end
        // (beyond them for the overshooting ones); single precision throughout.
        static float LinearCurve(float start, float end, float value);
        static float SpringCurve(float start, float end, float value);
        static float QuadIn(float start, float end, float value);
        static float QuadOut(float start, float end, float value);
        static float QuadInOut(float start, float end, float value);
        static float CubicIn(float start, float end, float value);
        static float CubicOut(float start, float end, float value);
        static float CubicInOut(float start, float end, float value);
        static float QuartIn(float start, float end, float value);
        static float QuartOut(float start, float end, float value);
        static float QuartInOut(float start, float end, float value);
        static float QuintIn(float start, float end, float value);
        static float QuintOut(float start, float end, float value);
        static float QuintInOut(float start, float end, float value);
        static float SineIn(float start, float end, float value);
        static float SineOut(float start, float end, float value);
        static float SineInOut(float start, float end, float value);
        static float ExpoIn(float start, float end, float value);
        static float ExpoOut(float start, float end, float value);
        static float ExpoInOut(float start, float end, float value);
        static float CircIn(float start, float end, float value);
        static float CircOut(float start, float end, float value);
        static float CircInOut(float start, float end, float value);
        static float BounceOut(float start, float end, float value);
        static float BounceIn(float start, float end, float value);
        static float BounceInOut(float start, float end, float value);
        static float BackIn(float start, float end, float value);
        static float BackOut(float start, float end, float value);
        static float BackInOut(float start, float end, float value);
        static float ElasticIn(float start, float end, float value);
        static float ElasticOut(float start, float end, float value);
        static float ElasticInOut(float start, float end, float value);
        // The curve of a kind, or none outside 0 to 31.
        static Ref<EaseFunction> CurveOf(int32_t kind);

        // [SECTION] Argument tables and entry points. Table forms take (object, table), value
        // forms the values they name and build the table with Hash.
        // A table of the pairs key, value, key, value...; logs kOddPairsError and answers none
        // for an odd count. Keys go in unchanged; a repeated or null key raises ArgumentException.
        static Table Hash(Ref<Array<Ref<System::Object>>> pairs);
        static Table NormalizeArgs(Table table);
        // Puts a missing id and target in, registers the table (newest first) and adds the
        // component. A missing or destroyed object raises NullReferenceException before
        // anything is registered.
        static void Launch(ObjectRef target, Table table);

        static void MoveTo(ObjectRef target, Table table);
        static void MoveToPosition(ObjectRef target, MorvaEngine::Vector3 position, float time);
        static void MoveFrom(ObjectRef target, Table table);
        static void MoveFrom(ObjectRef target, MorvaEngine::Vector3 position, float time);
        static void MoveAdd(ObjectRef target, Table table);
        static void MoveAdd(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void MoveBy(ObjectRef target, Table table);
        static void MoveBy(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        // A move by nothing over no time: the object gets a tween component and stays put.
        static void Prime(ObjectRef target);
        static void ScaleTo(ObjectRef target, Table table);
        static void ScaleTo(ObjectRef target, MorvaEngine::Vector3 scale, float time);
        static void ScaleFrom(ObjectRef target, Table table);
        static void ScaleFrom(ObjectRef target, MorvaEngine::Vector3 scale, float time);
        static void ScaleAdd(ObjectRef target, Table table);
        static void ScaleAdd(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void ScaleBy(ObjectRef target, Table table);
        static void ScaleBy(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void RotateTo(ObjectRef target, Table table);
        static void RotateTo(ObjectRef target, MorvaEngine::Vector3 rotation, float time);
        static void RotateFrom(ObjectRef target, Table table);
        static void RotateFrom(ObjectRef target, MorvaEngine::Vector3 rotation, float time);
        static void RotateAdd(ObjectRef target, Table table);
        static void RotateAdd(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void RotateBy(ObjectRef target, Table table);
        static void RotateBy(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void ShakePosition(ObjectRef target, Table table);
        static void ShakePosition(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void ShakeScale(ObjectRef target, Table table);
        static void ShakeScale(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void ShakeRotation(ObjectRef target, Table table);
        static void ShakeRotation(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void PunchPosition(ObjectRef target, Table table);
        static void PunchPosition(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void PunchRotation(ObjectRef target, Table table);
        static void PunchRotation(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void PunchScale(ObjectRef target, Table table);
        static void PunchScale(ObjectRef target, MorvaEngine::Vector3 amount, float time);
        static void LookTo(ObjectRef target, Table table);
        static void LookTo(ObjectRef target, MorvaEngine::Vector3 lookat, float time);
        static void LookFrom(ObjectRef target, Table table);
        static void LookFrom(ObjectRef target, MorvaEngine::Vector3 lookat, float time);
        // The colour ones launch one tween on the object and one on every descendant (copies
        // marked childcopy) unless `children` is false.
        static void ColorTo(ObjectRef target, Table table);
        static void ColorTo(ObjectRef target, MorvaEngine::Color color, float time);
        static void ColorFrom(ObjectRef target, Table table);
        static void ColorFrom(ObjectRef target, MorvaEngine::Color color, float time);
        static void FadeTo(ObjectRef target, Table table);
        static void FadeTo(ObjectRef target, float alpha, float time);
        static void FadeFrom(ObjectRef target, Table table);
        static void FadeFrom(ObjectRef target, float alpha, float time);
        // On the screen fade object; kNoFadeObjectError without one.
        static void ScreenFadeTo(Table table);
        static void ScreenFadeTo(float amount, float time);
        static void ScreenFadeFrom(Table table);
        static void ScreenFadeFrom(float amount, float time);
        static void AudioTo(ObjectRef target, Table table);
        static void AudioTo(ObjectRef target, float volume, float pitch, float time);
        static void AudioFrom(ObjectRef target, Table table);
        static void AudioFrom(ObjectRef target, float volume, float pitch, float time);
        static void PlaySound(ObjectRef target, Table table);
        static void PlaySound(ObjectRef target, Ref<MorvaEngine::AudioClip> clip, float delay);
        // Needs updatecall, from and to; the method follows the type of from.
        static void ValueTo(ObjectRef target, Table table);

        // [SECTION] Registry operations. A type filter matches a tween whose type followed by
        // its method, cut to the filter's length, equals the filter, both lower-cased (so "move"
        // matches every move, "moveto" the move-to ones); a filter longer than that text raises
        // ArgumentOutOfRangeException at that tween, the ones handled before staying changed.
        // Names compare exactly. The children forms go on depth-first over the descendants.
        static void Pause(ObjectRef target);
        static void Pause(ObjectRef target, bool children);
        static void Pause(ObjectRef target, StringRef type);
        static void Pause(ObjectRef target, StringRef type, bool children);
        static void Pause();
        static void Pause(StringRef type);
        static void Resume(ObjectRef target);
        static void Resume(ObjectRef target, bool children);
        static void Resume(ObjectRef target, StringRef type);
        static void Resume(ObjectRef target, StringRef type, bool children);
        static void Resume();
        static void Resume(StringRef type);
        static void Stop(ObjectRef target);
        static void Stop(ObjectRef target, bool children);
        static void Stop(ObjectRef target, StringRef type);
        static void Stop(ObjectRef target, StringRef type, bool children);
        static void Stop(StringRef type);
        // Every tween; the registry is empty afterwards.
        static void Stop();
        static void StopByName(StringRef name);
        static void StopByName(ObjectRef target, StringRef name);
        static void StopByName(ObjectRef target, StringRef name, bool children);
        static int32_t Count();
        static int32_t Count(StringRef type);
        static int32_t Count(ObjectRef target);
        static int32_t Count(ObjectRef target, StringRef type);

        // The managed text of one of the k... constants, made once.
        template<const char* const* Text>
        static StringRef Key();

        // The colour source of the colour tweens: the first of a GUI texture, a GUI text's
        // material, a renderer's material and a light; false (nothing read or written) without.
        static bool ReadColorSource(ObjectRef target, MorvaEngine::Color& color);
        static void WriteColorSource(ObjectRef target, MorvaEngine::Color color);
        // The material colour property a ColorProperty value names ("_Color" for 0).
        static StringRef ColorPropertyName(int32_t property);

    private:
        bool m_Discarded;  // by Discard: the table has left the registry
        static Ref<System::Collections::ArrayList> Registry();
        static inline Ref<Array<Ref<EaseFunction>>> s_Curves;
        static inline Ref<Array<StringRef>> s_ColorPropertyNames;
        // One step forward or back, or the end of the run (Update and FixedUpdate).
        void Advance();
        void ApplyStep();
        // Binds the applier unless the preparation discarded the tween.
        template<void (Tween::*Apply)()>
        void BindApplier();
        // The speed rule: with `speed`, duration = |distance| / speed.
        void UseSpeed(float distance);
        // False, after the error naming the key and the discard, when the key is there with no value.
        bool RequireValue(const StringRef& key);
        static void ColorUpdateNormalized(ObjectRef target, Table table);
    };

    // (start, end, value) -> float.
    class Tween::EaseFunction final : public System::MulticastDelegate, public quorax::DelegateType<EaseFunction, float(float, float, float)>
    {
        QUORAX_CLASS(EaseFunction, "", "EaseFunction", System::MulticastDelegate)
    };

    // The applier: writes the eased value at the tween's progress to its object.
    class Tween::StepFunction final : public System::MulticastDelegate, public quorax::DelegateType<StepFunction, void()>
    {
        QUORAX_CLASS(StepFunction, "", "StepFunction", System::MulticastDelegate)
    };

    // The path of a path move: its own copy of the control points (a missing array raises).
    class Tween::PathSpline final : public System::Object
    {
        QUORAX_CLASS(PathSpline, "", "PathSpline", System::Object)

    public:
        explicit PathSpline(Points points);
        MorvaEngine::Vector3 Interpolate(float t);

        Points controlPoints;
    };

    // The defaults of every tween.
    class Tween::Defaults final : public System::Object
    {
        QUORAX_CLASS(Defaults, "", "Defaults", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr float time = 1.0f;
        static constexpr float delay = 0.0f;
        static constexpr int32_t colorProperty = 0;
        static constexpr int32_t easeKind = 16;
        static constexpr bool isLocal = false;
        static constexpr int32_t space = 1;  // MorvaEngine::Space::Self
        static MorvaEngine::Color get_color() { return MorvaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f); }
        static constexpr float updateTimeFraction = 0.05f;
        static constexpr float updateTime = 1.0f * updateTimeFraction;
        static constexpr int32_t screenFadeDepth = 999999;
        static constexpr float lookAhead = 0.05f;
        static constexpr bool useRealTime = false;
        static MorvaEngine::Vector3 get_up() { return MorvaEngine::Vector3(0.0f, 1.0f, 0.0f); }
    };

    // The managed text of the constant Tween::name: TWEEN_KEY(kTime).
#define TWEEN_KEY(name) (::game::Tween::Key<&::game::Tween::name>())

    template<const char* const* Text>
    Ref<System::String> Tween::Key()
    {
        static Ref<System::String> s_Text;  // static storage: a root
        if (s_Text.Get() == nullptr)
            s_Text = Ref<System::String>(QuoraxStringNew(*Text));
        return s_Text;
    }
}
