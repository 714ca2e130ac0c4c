#pragma once
// [SECTION] The fixed texts of the managed API that the engine does not give: the logger's
// null text and format, the text forms of the value types, the indexer messages. Chosen once
// here so every member that needs one uses the same. Each is a managed literal (made once).

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine::ApiTexts
{
    using StringRef = quorax::Ref<System::String>;

    // Logger.GetString of null, and the one-argument format of Logger.Log.
    StringRef NullMessage();  // "Null"
    StringRef LogFormat();    // "{0}"

    // The message of MorvaException's parameterless constructor.
    StringRef MorvaExceptionDefault();  // "An engine error occurred."

    // Index errors.
    StringRef MatrixIndexOutOfRange();  // "Invalid matrix index!"

    // Text forms, each through StringHelper.Format.
    StringRef Vector2Format();    // "({0:F1}, {1:F1})"
    StringRef Vector3Format();    // "({0:F1}, {1:F1}, {2:F1})"
    StringRef Vector4Format();    // "({0:F1}, {1:F1}, {2:F1}, {3:F1})"
    StringRef ColorFormat();      // "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})"
    StringRef Color32Format();    // "RGBA({0}, {1}, {2}, {3})"
    StringRef BoundsFormat();     // "Center: {0}, Extents: {1}"
    StringRef Matrix4x4Format();  // four rows of four "{n:F5}" separated by tabs, each row ended by "\n"

    // [SECTION] Engine-object forwarders
    // AssetBundle.LoadAsset and its siblings, checked in this order.
    StringRef AssetNameNull();   // "The asset name is null."
    StringRef AssetNameEmpty();  // "The asset name is empty."
    StringRef AssetTypeNull();   // "The asset type is null."

    // AudioClip.Create, checked in this order (after the name).
    StringRef ClipLengthNotPositive();     // "The length of a clip must be larger than 0."
    StringRef ClipChannelsNotPositive();   // "The channel count of a clip must be larger than 0."
    StringRef ClipFrequencyNotPositive();  // "The frequency of a clip must be larger than 0."

    // Mesh channels and UV sets.
    StringRef ChannelHasNoDimension();  // "The shader channel has no vertex dimension."
    StringRef UVIndexOutOfRange();      // "The UV index must be 0 to 3."
    StringRef UVListNull();             // "uvs": the parameter name of GetUVs's argument-null error

    // AnimationEvent's sender accessors, logged when the sender does not fit.
    StringRef NotSentByAnimationComponent();  // "The animation event was not sent by an animation component: it has no animation state."
    StringRef StateInfoWithoutAnimator();     // "The animation event was not sent by an animator: it has no animator state info."
    StringRef ClipInfoWithoutAnimator();      // "The animation event was not sent by an animator: it has no animator clip info."

    // AnimatorControllerPlayable.
    StringRef ClipInfoListNull();            // "clipInfo": the parameter name of the argument-null error
    StringRef ParameterIndexOutOfRange();    // "The parameter index is out of range."

    // The material properties behind Material.color and Material.mainTexture.
    StringRef MainColorProperty();    // "_Color"
    StringRef MainTextureProperty();  // "_MainTex"

    // [SECTION] Events and delegates
    StringRef AsyncInvokeNotSupported();  // "Delegates of the engine API cannot be invoked asynchronously."
    // A bound listener call given the wrong number of arguments (every arity).
    StringRef ListenerArgumentCount();    // "The argument array does not match the listener's parameter count."
    // A bound listener call given an argument of another type: {0} the argument's type, {1} the parameter's.
    StringRef ListenerArgumentType();     // "The argument of type {0} cannot be passed where the listener takes {1}."
    // A fixed object-argument call made with a method it cannot call on its target.
    StringRef ObjectArgumentMethodMismatch();  // "The method is no one-parameter instance method of the target's class."
    // What a stored type name's assembly part is cut at: version, culture and key token.
    StringRef AssemblyVersionMarker();    // ", Version="
    StringRef AssemblyCultureMarker();    // ", Culture="
    StringRef AssemblyKeyTokenMarker();   // ", PublicKeyToken="
    // Appended to a stored type name without an assembly part.
    StringRef EngineAssemblySuffix();     // ", MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
    // Between the object's text and the event class's name in an event's ToString.
    StringRef EventTextSeparator();       // " "
}
