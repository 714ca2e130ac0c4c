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

    // [SECTION] Immediate-mode GUI
    // Event.Use on a repaint or layout event: {0} the type.
    StringRef EventUseWarning();         // "Event.Use() should not be called for events of type {0}."
    // Event.KeyboardEvent of a name that is neither a key name nor a key code: {0} the name.
    StringRef KeyboardEventUnknownKey();  // "Unable to find key name that matches '{0}'."
    // The 49 key names of Event.KeyboardEvent, by row (the core's key names where it has one).
    quorax::Ref<quorax::Array<StringRef>> KeyboardEventKeyNames();
    // Event.ToString: {0} type, {1} modifiers, {2} key code.
    StringRef EventKeyFormat();           // "Event:{0}   Character:\0   Modifiers:{1}   KeyCode:{2}"
    // The eight parts of a key event with a character: prefix, type, and the three labels.
    StringRef EventCharacterPrefix();     // "Event:"
    StringRef EventCharacterLabel();      // "   Character:"
    StringRef EventModifiersLabel();      // "   Modifiers:"
    StringRef EventKeyCodeLabel();        // "   KeyCode:"
    // {0} type, {1} mouse position, {2} modifiers.
    StringRef EventMouseFormat();         // "Event: {0}   Position: {1} Modifiers: {2}"
    // {0} type, {1} command name.
    StringRef EventCommandFormat();       // "Event: {0}  \"{1}\""
    StringRef EventOtherPrefix();         // "Event: "
    // GUIUtility.CheckInsideGUIPass outside a GUI pass.
    StringRef OutsideGUIPass();           // "You can only call GUI functions from inside OnGUI."
    // GUIStyle.Draw with a null content for a control ID.
    StringRef StyleDrawNullContent();     // "Style.Draw may not be called with GUIContent that is null."
    // GUIStyle.op_Implicit without a current skin.
    StringRef NoCurrentSkin();            // "There is no current GUI skin: a style is looked up by name only inside a GUI pass."
    // GUIStyle.ToString: {0} the name.
    StringRef StyleFormat();              // "GUIStyle '{0}'"
    // GUISkin.RefreshStyles with null custom styles.
    StringRef NullCustomStyles();         // "The skin's custom styles are null."
    // GUISkin.FindStyleByName on a destroyed skin.
    StringRef StyleLookupOnDestroyedSkin();  // "The GUI skin has been destroyed: no style can be found in it."
    // GUISkin.RequireStyle of an unknown name: {0} the style name, {1} the skin's name, {2} the event type.
    StringRef StyleNotFound();            // "Unable to find style '{0}' in skin '{1}' {2}"
    // The keys of the twenty style slots, in slot order (also the slots' style names).
    quorax::Ref<quorax::Array<StringRef>> SkinSlotKeys();
    // The text whose hash is GUI.toggleHint.
    StringRef ToggleHintText();           // "Toggle"
    // The layout dump (GUILayoutItem.ToString): the indentation unit, the text for a missing
    // style, the stretch markers, an item's format ({0} style name, {1} type name, {2} x,
    // {3} right, {4} y, {5} bottom, {6} width extent, {7} height extent) and the extent format
    // ({0} min, {1} max, {2} marker); a container adds its child height and its entries.
    StringRef LayoutIndentUnit();         // " "
    StringRef LayoutNoStyle();            // "NULL style"
    StringRef LayoutStretches();          // "+"
    StringRef LayoutFixed();              // "-"
    StringRef LayoutItemFormat();         // "{0}-{1}: {2}-{3}, {4}-{5}   {6}, {7}"
    StringRef LayoutExtentFormat();       // "{0}-{1}{2}"
    StringRef LayoutChildHeightLabel();   // " - "
    StringRef LayoutEntriesOpen();        // " [\n"
    StringRef LayoutLineEnd();            // "\n"
    StringRef LayoutEntriesClose();       // "]"
    // GUILayoutContainer.NextItem past the announced items: {0} cursor, {1} entries, {2} event type.
    StringRef LayoutNextItemError();      // "Getting control {0}'s position in a group with only {1} controls when doing {2}"

    // [SECTION] Preferences, resolutions and the GUI's object stack
    // PreferenceWriteException's message: the engine refused a write.
    StringRef PreferenceWriteRefused();   // "The preference could not be written."
    // PlayerPrefs.GetString(key)'s default.
    StringRef PreferenceDefaultString();  // ""
    // Resolution.ToString: {0} width, {1} height, {2} refresh rate.
    StringRef ResolutionFormat();         // "{0} x {1} @ {2}Hz"
    // GuiObjectStack.Pop and Peek on an empty stack.
    StringRef GuiStackEmpty();            // "The GUI object stack is empty."

    // [SECTION] Engine objects, coroutine set-up
    // Object.Instantiate: a null source; a source that cannot be placed (no transform).
    StringRef InstantiateNullSource();      // "The Object you want to instantiate is null."
    StringRef InstantiateScriptableObject();  // "Cannot instantiate a ScriptableObject with a position and rotation: it has no transform."
    // SetupCoroutine.InvokeMoveNext with a zero result address.
    StringRef MoveNextResultAddressNull();  // "The address of the step result is zero."
    StringRef MoveNextResultAddressName();  // "returnValueAddress"

    // [SECTION] Web requests, legacy web access and URL helpers (the HTTP and URL forms)
    // MorvaWebRequest's managed argument checks and the audio-clip handler's text.
    StringRef RequestMethodEmpty();       // "The request method cannot be null or empty."
    StringRef HeaderNameEmpty();          // "The header name cannot be null or empty."
    StringRef HeaderValueNull();          // "The header value cannot be null."
    StringRef AudioClipHandlerNoText();   // "An audio clip download handler has no text form."
    StringRef EmptyBodyText();            // "": DownloadHandler.GetText of no data
    StringRef LocalBaseUrl();             // "http://localhost/": the base of a request's URL
    // WWW before completion, and the header parser given no text.
    StringRef HeadersNotReady();          // "The response headers cannot be read before the download has finished."
    StringRef TextNotReady();             // "The text cannot be read before the download has finished."
    StringRef HeaderTextNull();           // "The response header text is null."
    // The response header text.
    StringRef StatusLinePrefix();         // "HTTP/"
    StringRef StatusKey();                // "STATUS"
    StringRef HeaderSeparator();          // ": "
    StringRef HeaderJoiner();             // ", "
    StringRef ContentTypeKey();           // "CONTENT-TYPE"
    StringRef CharsetParameter();         // "charset"
    // The log line of a charset without an encoding: prefix, the name, suffix.
    StringRef CharsetLogPrefix();         // "Unsupported charset '"
    StringRef CharsetLogSuffix();         // "': the text is decoded as UTF-8."
    // WWWForm.
    StringRef FormHeaderName();           // "Content-Type"
    StringRef FormMediaType();            // "application/x-www-form-urlencoded"
    StringRef FormPairSeparator();        // "&"
    StringRef FormValueSeparator();       // "="
    // WWWTranscoder: the bytes URL encoding always escapes (every printable ASCII byte but
    // letters, digits, "-", "_", ".", "~") and the digits of an escape.
    StringRef UrlForbiddenBytes();
    StringRef UrlHexDigits();             // "0123456789ABCDEF"
    // WebRequestUtils.
    StringRef SchemeRelativePrefix();     // "//"
    StringRef RootPrefix();               // "/"
    StringRef SchemeSeparator();          // ":"
    StringRef AuthoritySeparator();       // "://"
    StringRef EscapeMarker();             // "%"
    // A target written as host[:port] with an optional path, query or fragment.
    StringRef DomainPattern();
    // PlayerConnection: a message nobody subscribed to, followed by the message's GUID.
    StringRef NoMessageSubscriber();      // "No subscriber for the player connection message "

    // [SECTION] Vectors, rotations, rectangles and transforms
    // The indexers of Vector2, Vector3 and Vector4 past their components.
    StringRef Vector2IndexOutOfRange();  // "A Vector2 index is 0 or 1."
    StringRef Vector3IndexOutOfRange();  // "A Vector3 index is 0, 1 or 2."
    StringRef Vector4IndexOutOfRange();  // "A Vector4 index is 0, 1, 2 or 3."
    // Text forms, each through StringHelper.Format.
    StringRef QuaternionFormat();  // "({0:F1}, {1:F1}, {2:F1}, {3:F1})"
    StringRef RectFormat();        // "(x {0:F2}, y {1:F2}, width {2:F2}, height {3:F2})"
    StringRef RayFormat();         // "Ray from {0} along {1}"
    StringRef RectOffsetFormat();  // "RectOffset (left {0}, right {1}, top {2}, bottom {3})"
    // Transform.set_parent on a rect transform (a warning; the parent is still set).
    StringRef RectTransformParentProperty();
    // RectTransform.GetLocalCorners and GetWorldCorners without an array of four.
    StringRef LocalCornersArray();  // "GetLocalCorners needs an array of at least four corners."
    StringRef WorldCornersArray();  // "GetWorldCorners needs an array of at least four corners."

    // [SECTION] Textures and text generation
    // Texture.width and Texture.height setters (the size of a texture never changes).
    StringRef TextureSizeReadOnly();  // "A texture's size cannot be set: make a new texture of the size instead."
    // TextGenerator's settings check on a font that is not dynamic: {0} the font's name.
    StringRef FontSizeStyleNotDynamic();  // "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic."
    StringRef FontBestFitNotDynamic();    // "Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic."
    // PopulateWithErrors' reports of the generation's error flags 1 and 2: {0} the font's name.
    StringRef FontSizeNotSupported();     // "Font '{0}' is not dynamic, which is required to override its size."
    StringRef FontStyleNotSupported();    // "Font '{0}' is not dynamic, which is required to override its style."

    // [SECTION] Social records
    StringRef SocialPlaceholderUserName();  // "Uninitialized"
    StringRef SocialDefaultUserID();        // "0" (profiles and scores)
    StringRef SocialPlaceholderAchievement();  // "unknown"
    StringRef SocialPlaceholderBoard();     // "unknown-board" (leaderboard id and title, its local score)
    StringRef SocialEmpty();                // "" (a new score's formatted value)
    StringRef SocialFieldSeparator();       // " - " (profiles, achievements, descriptions)
    // The labels of a score's text form, before rank, value, board, user and date.
    quorax::Ref<quorax::Array<StringRef>> SocialScoreLabels();
    // The labels of a leaderboard's text form, before id, title, loading, range start, range
    // count, maximum range, score count, user scope, time scope and filter count.
    quorax::Ref<quorax::Array<StringRef>> SocialLeaderboardLabels();

    // [SECTION] The Game Center platform's notices (Debug.Log)
    StringRef GameCenterNotSignedIn();            // a request while the local user is not signed in
    StringRef GameCenterNoAchievementDescriptions();  // a description load gave none
    StringRef GameCenterNoAchievements();         // an achievement load gave none
    StringRef GameCenterDescriptionImageIndex();  // an image for a description outside the cache
    StringRef GameCenterProfileImageIndex();      // an image for a profile outside the cache (first notice)
    StringRef GameCenterProfileImageDropped();    // its second notice
    StringRef GameCenterProfileIndex();           // a profile stored outside the cache

    // [SECTION] The immediate-mode text editor
    // The 37 key descriptions of the editor's key table (Event.KeyboardEvent's syntax), in
    // the order of the operations they bind (TextEditor.cpp).
    quorax::Ref<quorax::Array<StringRef>> TextEditorKeyDescriptions();
    StringRef TextEditorEmptyClipboard();             // "": Paste of this does nothing
    StringRef TextEditorLineBreakPair();              // "\r\n", made "\n" before a single-line paste
    StringRef TextEditorLineBreakPairReplacement();   // "\n"
    StringRef TextEditorCompositionReplacement();     // "": what a key during a composition puts in the selection
    StringRef TextEditorUnknownOperation();           // "Unknown text editor operation {0}."

    // [SECTION] Stack-trace formatting (StackTraceUtility); shared labels are one function.
    StringRef TraceEmpty();           // "" (E)
    StringRef TraceLineEnd();         // "\n" (NL)
    StringRef TraceNamespaceSep();    // "." (NS)
    StringRef TraceMemberSep();       // ":" (TS: type and method; file and line)
    StringRef TraceParamsOpen();      // " (" (OP)
    StringRef TraceParamSep();        // ", " (LS)
    StringRef TraceClose();           // ")" (CL)
    StringRef TraceAt();              // " (at " (AT)
    StringRef TraceBackslash();       // "\\" (BS)
    StringRef TraceSlash();           // "/" (FS)
    StringRef TraceMessageSep();      // ": " (MS)
    StringRef TraceOuterPrefix();     // "Rethrow as " (IN)
    StringRef TraceNullException();   // X1
    StringRef TraceNotAnException();  // X2
    // S1 to S6: a line starting with one of them is a frame of the logging machinery.
    quorax::Ref<quorax::Array<StringRef>> TraceMarkedPrefixes();
    StringRef TraceDroppedPrefix();   // P1 "(wrapper managed-to-native)"
    StringRef TraceEndPrefix();       // P2 "(wrapper runtime-invoke)"
    StringRef TraceCutMarker();       // P3 " (at"
    quorax::Ref<quorax::Array<StringRef>> TraceDroppedContents();  // D1 to D3
    StringRef TraceCoroutinePrefix();  // B1
    StringRef TraceSpanClose();        // B2 "]"
    StringRef TraceSpanOpen();         // A1 " [0x"
    StringRef TraceRemoved();          // R1 "(wrapper remoting-invoke-with-check) "
    StringRef TraceAtPrefix();         // PX "at " (3 characters)
    StringRef TraceInMarker();         // L5 " in: " (5 characters)
    // F1 to F5: frames written without a location.
    StringRef TraceLogNamespace();       // the namespace of F1 to F3 and F5's type: "MorvaEngine"
    quorax::Ref<quorax::Array<StringRef>> TraceLogTypes();  // F1 to F3: "Debug", "Logger", "DebugLogHandler"
    StringRef TraceAssertNamespace();    // F4's namespace: "MorvaEngine.Assertions"
    StringRef TraceAssertType();         // F4: "Assert"
    StringRef TracePrintType();          // F5's type: "ManagedBehaviour"
    StringRef TracePrintMethod();        // F5: "print"

    // [SECTION] Mouse messages to scene objects (script method names)
    StringRef MouseDownMessage();   // "OnMouseDown"
    StringRef MouseDragMessage();   // "OnMouseDrag"
    StringRef MouseClickMessage();  // "OnMouseUpAsButton"
    StringRef MouseUpMessage();     // "OnMouseUp"
    StringRef MouseEnterMessage();  // "OnMouseEnter"
    StringRef MouseOverMessage();   // "OnMouseOver"
    StringRef MouseExitMessage();   // "OnMouseExit"
}
