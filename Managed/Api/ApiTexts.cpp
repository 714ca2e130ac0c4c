#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine::ApiTexts
{
    StringRef NullMessage() { return QUORAX_STR("Null"); }
    StringRef LogFormat() { return QUORAX_STR("{0}"); }

    StringRef MorvaExceptionDefault() { return QUORAX_STR("An engine error occurred."); }

    StringRef MatrixIndexOutOfRange() { return QUORAX_STR("Invalid matrix index!"); }

    StringRef Vector2Format() { return QUORAX_STR("({0:F1}, {1:F1})"); }
    StringRef Vector3Format() { return QUORAX_STR("({0:F1}, {1:F1}, {2:F1})"); }
    StringRef Vector4Format() { return QUORAX_STR("({0:F1}, {1:F1}, {2:F1}, {3:F1})"); }
    StringRef ColorFormat() { return QUORAX_STR("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})"); }
    StringRef Color32Format() { return QUORAX_STR("RGBA({0}, {1}, {2}, {3})"); }
    StringRef BoundsFormat() { return QUORAX_STR("Center: {0}, Extents: {1}"); }
    StringRef Matrix4x4Format()
    {
        return QUORAX_STR("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                          "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n");
    }

    StringRef AssetNameNull() { return QUORAX_STR("The asset name is null."); }
    StringRef AssetNameEmpty() { return QUORAX_STR("The asset name is empty."); }
    StringRef AssetTypeNull() { return QUORAX_STR("The asset type is null."); }

    StringRef ClipLengthNotPositive() { return QUORAX_STR("The length of a clip must be larger than 0."); }
    StringRef ClipChannelsNotPositive() { return QUORAX_STR("The channel count of a clip must be larger than 0."); }
    StringRef ClipFrequencyNotPositive() { return QUORAX_STR("The frequency of a clip must be larger than 0."); }

    StringRef ChannelHasNoDimension() { return QUORAX_STR("The shader channel has no vertex dimension."); }
    StringRef UVIndexOutOfRange() { return QUORAX_STR("The UV index must be 0 to 3."); }
    StringRef UVListNull() { return QUORAX_STR("uvs"); }

    StringRef NotSentByAnimationComponent()
    {
        return QUORAX_STR("The animation event was not sent by an animation component: it has no animation state.");
    }
    StringRef StateInfoWithoutAnimator()
    {
        return QUORAX_STR("The animation event was not sent by an animator: it has no animator state info.");
    }
    StringRef ClipInfoWithoutAnimator()
    {
        return QUORAX_STR("The animation event was not sent by an animator: it has no animator clip info.");
    }

    StringRef ClipInfoListNull() { return QUORAX_STR("clipInfo"); }
    StringRef ParameterIndexOutOfRange() { return QUORAX_STR("The parameter index is out of range."); }

    StringRef MainColorProperty() { return QUORAX_STR("_Color"); }
    StringRef MainTextureProperty() { return QUORAX_STR("_MainTex"); }

    StringRef AsyncInvokeNotSupported() { return QUORAX_STR("Delegates of the engine API cannot be invoked asynchronously."); }
    StringRef ListenerArgumentCount() { return QUORAX_STR("The argument array does not match the listener's parameter count."); }
    StringRef ListenerArgumentType() { return QUORAX_STR("The argument of type {0} cannot be passed where the listener takes {1}."); }
    StringRef ObjectArgumentMethodMismatch() { return QUORAX_STR("The method is no one-parameter instance method of the target's class."); }
    StringRef AssemblyVersionMarker() { return QUORAX_STR(", Version="); }
    StringRef AssemblyCultureMarker() { return QUORAX_STR(", Culture="); }
    StringRef AssemblyKeyTokenMarker() { return QUORAX_STR(", PublicKeyToken="); }
    StringRef EngineAssemblySuffix() { return QUORAX_STR(", MorvaEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"); }
    StringRef EventTextSeparator() { return QUORAX_STR(" "); }

    StringRef EventUseWarning() { return QUORAX_STR("Event.Use() should not be called for events of type {0}."); }
    StringRef KeyboardEventUnknownKey() { return QUORAX_STR("Unable to find key name that matches '{0}'."); }

    namespace
    {
        quorax::Ref<quorax::Array<StringRef>> TextArray(const char* const* texts, int32_t count)
        {
            quorax::Ref<quorax::Array<StringRef>> array = quorax::Array<StringRef>::New(count);
            for (int32_t i = 0; i < count; ++i)
                array->at(i) = StringRef(QuoraxStringNew(texts[i]));
            return array;
        }
    }

    quorax::Ref<quorax::Array<StringRef>> KeyboardEventKeyNames()
    {
        static const char* const kNames[] = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "=", "[equals]", "[enter]",
            "up", "down", "left", "right", "insert", "home", "end", "page down", "page up", "pgup", "pgdown",
            "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "escape", "return", "space",
        };
        static_assert(sizeof(kNames) / sizeof(kNames[0]) == 49);
        return TextArray(kNames, 49);
    }
    StringRef EventKeyFormat() { return QUORAX_STR("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}"); }
    StringRef EventCharacterPrefix() { return QUORAX_STR("Event:"); }
    StringRef EventCharacterLabel() { return QUORAX_STR("   Character:"); }
    StringRef EventModifiersLabel() { return QUORAX_STR("   Modifiers:"); }
    StringRef EventKeyCodeLabel() { return QUORAX_STR("   KeyCode:"); }
    StringRef EventMouseFormat() { return QUORAX_STR("Event: {0}   Position: {1} Modifiers: {2}"); }
    StringRef EventCommandFormat() { return QUORAX_STR("Event: {0}  \"{1}\""); }
    StringRef EventOtherPrefix() { return QUORAX_STR("Event: "); }
    StringRef OutsideGUIPass() { return QUORAX_STR("You can only call GUI functions from inside OnGUI."); }
    StringRef StyleDrawNullContent() { return QUORAX_STR("Style.Draw may not be called with GUIContent that is null."); }
    StringRef NoCurrentSkin() { return QUORAX_STR("There is no current GUI skin: a style is looked up by name only inside a GUI pass."); }
    StringRef StyleFormat() { return QUORAX_STR("GUIStyle '{0}'"); }
    StringRef NullCustomStyles() { return QUORAX_STR("The skin's custom styles are null."); }
    StringRef StyleLookupOnDestroyedSkin() { return QUORAX_STR("The GUI skin has been destroyed: no style can be found in it."); }
    StringRef StyleNotFound() { return QUORAX_STR("Unable to find style '{0}' in skin '{1}' {2}"); }
    quorax::Ref<quorax::Array<StringRef>> SkinSlotKeys()
    {
        static const char* const kKeys[] = {
            "box", "button", "toggle", "label", "textfield", "textarea", "window",
            "horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
            "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
            "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
            "scrollview",
        };
        static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 20);
        return TextArray(kKeys, 20);
    }
    StringRef ToggleHintText() { return QUORAX_STR("Toggle"); }
    StringRef LayoutIndentUnit() { return QUORAX_STR(" "); }
    StringRef LayoutNoStyle() { return QUORAX_STR("NULL style"); }
    StringRef LayoutStretches() { return QUORAX_STR("+"); }
    StringRef LayoutFixed() { return QUORAX_STR("-"); }
    StringRef LayoutItemFormat() { return QUORAX_STR("{0}-{1}: {2}-{3}, {4}-{5}   {6}, {7}"); }
    StringRef LayoutExtentFormat() { return QUORAX_STR("{0}-{1}{2}"); }
    StringRef LayoutChildHeightLabel() { return QUORAX_STR(" - "); }
    StringRef LayoutEntriesOpen() { return QUORAX_STR(" [\n"); }
    StringRef LayoutLineEnd() { return QUORAX_STR("\n"); }
    StringRef LayoutEntriesClose() { return QUORAX_STR("]"); }
    StringRef LayoutNextItemError() { return QUORAX_STR("Getting control {0}'s position in a group with only {1} controls when doing {2}"); }

    StringRef PreferenceWriteRefused() { return QUORAX_STR("The preference could not be written."); }
    StringRef PreferenceDefaultString() { return QUORAX_STR(""); }
    StringRef ResolutionFormat() { return QUORAX_STR("{0} x {1} @ {2}Hz"); }
    StringRef GuiStackEmpty() { return QUORAX_STR("The GUI object stack is empty."); }
    StringRef InstantiateNullSource() { return QUORAX_STR("The Object you want to instantiate is null."); }
    StringRef InstantiateScriptableObject()
    {
        return QUORAX_STR("Cannot instantiate a ScriptableObject with a position and rotation: it has no transform.");
    }
    StringRef MoveNextResultAddressNull() { return QUORAX_STR("The address of the step result is zero."); }
    StringRef MoveNextResultAddressName() { return QUORAX_STR("returnValueAddress"); }

    StringRef RequestMethodEmpty() { return QUORAX_STR("The request method cannot be null or empty."); }
    StringRef HeaderNameEmpty() { return QUORAX_STR("The header name cannot be null or empty."); }
    StringRef HeaderValueNull() { return QUORAX_STR("The header value cannot be null."); }
    StringRef AudioClipHandlerNoText() { return QUORAX_STR("An audio clip download handler has no text form."); }
    StringRef EmptyBodyText() { return QUORAX_STR(""); }
    StringRef LocalBaseUrl() { return QUORAX_STR("http://localhost/"); }
    StringRef HeadersNotReady() { return QUORAX_STR("The response headers cannot be read before the download has finished."); }
    StringRef TextNotReady() { return QUORAX_STR("The text cannot be read before the download has finished."); }
    StringRef HeaderTextNull() { return QUORAX_STR("The response header text is null."); }
    StringRef StatusLinePrefix() { return QUORAX_STR("HTTP/"); }
    StringRef StatusKey() { return QUORAX_STR("STATUS"); }
    StringRef HeaderSeparator() { return QUORAX_STR(": "); }
    StringRef HeaderJoiner() { return QUORAX_STR(", "); }
    StringRef ContentTypeKey() { return QUORAX_STR("CONTENT-TYPE"); }
    StringRef CharsetParameter() { return QUORAX_STR("charset"); }
    StringRef CharsetLogPrefix() { return QUORAX_STR("Unsupported charset '"); }
    StringRef CharsetLogSuffix() { return QUORAX_STR("': the text is decoded as UTF-8."); }
    StringRef FormHeaderName() { return QUORAX_STR("Content-Type"); }
    StringRef FormMediaType() { return QUORAX_STR("application/x-www-form-urlencoded"); }
    StringRef FormPairSeparator() { return QUORAX_STR("&"); }
    StringRef FormValueSeparator() { return QUORAX_STR("="); }
    StringRef UrlForbiddenBytes() { return QUORAX_STR(" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}"); }
    StringRef UrlHexDigits() { return QUORAX_STR("0123456789ABCDEF"); }
    StringRef SchemeRelativePrefix() { return QUORAX_STR("//"); }
    StringRef RootPrefix() { return QUORAX_STR("/"); }
    StringRef SchemeSeparator() { return QUORAX_STR(":"); }
    StringRef AuthoritySeparator() { return QUORAX_STR("://"); }
    StringRef EscapeMarker() { return QUORAX_STR("%"); }
    StringRef DomainPattern()
    {
        return QUORAX_STR("^(localhost|[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+)"
                          "(:[0-9]{1,5})?([/?#].*)?$");
    }
    StringRef NoMessageSubscriber() { return QUORAX_STR("No subscriber for the player connection message "); }

    StringRef Vector2IndexOutOfRange() { return QUORAX_STR("A Vector2 index is 0 or 1."); }
    StringRef Vector3IndexOutOfRange() { return QUORAX_STR("A Vector3 index is 0, 1 or 2."); }
    StringRef Vector4IndexOutOfRange() { return QUORAX_STR("A Vector4 index is 0, 1, 2 or 3."); }
    StringRef QuaternionFormat() { return QUORAX_STR("({0:F1}, {1:F1}, {2:F1}, {3:F1})"); }
    StringRef RectFormat() { return QUORAX_STR("(x {0:F2}, y {1:F2}, width {2:F2}, height {3:F2})"); }
    StringRef RayFormat() { return QUORAX_STR("Ray from {0} along {1}"); }
    StringRef RectOffsetFormat() { return QUORAX_STR("RectOffset (left {0}, right {1}, top {2}, bottom {3})"); }
    StringRef RectTransformParentProperty()
    {
        return QUORAX_STR("A rect transform's parent was set through the parent property, which keeps its world placement and "
                          "scale. SetParent(parent, false) keeps its local layout values instead, as UI elements expect.");
    }
    StringRef LocalCornersArray() { return QUORAX_STR("GetLocalCorners needs an array of at least four corners."); }
    StringRef WorldCornersArray() { return QUORAX_STR("GetWorldCorners needs an array of at least four corners."); }

    StringRef TextureSizeReadOnly() { return QUORAX_STR("A texture's size cannot be set: make a new texture of the size instead."); }
    StringRef FontSizeStyleNotDynamic()
    {
        return QUORAX_STR("Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic.");
    }
    StringRef FontBestFitNotDynamic() { return QUORAX_STR("Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic."); }
    StringRef FontSizeNotSupported() { return QUORAX_STR("Font '{0}' is not dynamic, which is required to override its size."); }
    StringRef FontStyleNotSupported() { return QUORAX_STR("Font '{0}' is not dynamic, which is required to override its style."); }

    StringRef SocialPlaceholderUserName() { return QUORAX_STR("Uninitialized"); }
    StringRef SocialDefaultUserID() { return QUORAX_STR("0"); }
    StringRef SocialPlaceholderAchievement() { return QUORAX_STR("unknown"); }
    StringRef SocialPlaceholderBoard() { return QUORAX_STR("unknown-board"); }
    StringRef SocialEmpty() { return QUORAX_STR(""); }
    StringRef SocialFieldSeparator() { return QUORAX_STR(" - "); }
    quorax::Ref<quorax::Array<StringRef>> SocialScoreLabels()
    {
        static const char* const kLabels[] = { "Rank: '", "' Value: '", "' Category: '", "' PlayerID: '", "' Date: '" };
        return TextArray(kLabels, 5);
    }
    quorax::Ref<quorax::Array<StringRef>> SocialLeaderboardLabels()
    {
        static const char* const kLabels[] = {
            "ID: '", "' Title: '", "' Loading: '", "' Range: [", ",", "] MaxRange: '", "' Scores: '", "' UserScope: '",
            "' TimeScope: '", "' UserFilter: '",
        };
        return TextArray(kLabels, 10);
    }

    StringRef GameCenterNotSignedIn() { return QUORAX_STR("Game Center: the local user is not signed in."); }
    StringRef GameCenterNoAchievementDescriptions() { return QUORAX_STR("Game Center: no achievement descriptions were loaded."); }
    StringRef GameCenterNoAchievements() { return QUORAX_STR("Game Center: no achievements were loaded."); }
    StringRef GameCenterDescriptionImageIndex()
    {
        return QUORAX_STR("Game Center: an achievement description image came for an index outside the loaded descriptions.");
    }
    StringRef GameCenterProfileImageIndex()
    {
        return QUORAX_STR("Game Center: a profile image came for an index outside the loaded profiles.");
    }
    StringRef GameCenterProfileImageDropped() { return QUORAX_STR("Game Center: the profile image is dropped."); }
    StringRef GameCenterProfileIndex() { return QUORAX_STR("Game Center: a profile came for an index outside the loaded profiles."); }

    quorax::Ref<quorax::Array<StringRef>> TextEditorKeyDescriptions()
    {
        static const char* const kKeys[] = {
            "left", "right", "up", "down", "#left", "#right", "#up", "#down", "delete", "backspace", "#backspace",
            "home", "end", "^left", "^right", "^up", "^down", "&left", "&right", "&up", "&down",
            "#&left", "#&right", "#&up", "#&down", "#home", "#end", "^delete", "^backspace", "%backspace",
            "^a", "^x", "^c", "^v", "#delete", "^insert", "#insert",
        };
        static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 37);
        return TextArray(kKeys, 37);
    }
    StringRef TextEditorEmptyClipboard() { return QUORAX_STR(""); }
    StringRef TextEditorLineBreakPair() { return QUORAX_STR("\r\n"); }
    StringRef TextEditorLineBreakPairReplacement() { return QUORAX_STR("\n"); }
    StringRef TextEditorCompositionReplacement() { return QUORAX_STR(""); }
    StringRef TextEditorUnknownOperation() { return QUORAX_STR("Unknown text editor operation {0}."); }

    StringRef TraceEmpty() { return QUORAX_STR(""); }
    StringRef TraceLineEnd() { return QUORAX_STR("\n"); }
    StringRef TraceNamespaceSep() { return QUORAX_STR("."); }
    StringRef TraceMemberSep() { return QUORAX_STR(":"); }
    StringRef TraceParamsOpen() { return QUORAX_STR(" ("); }
    StringRef TraceParamSep() { return QUORAX_STR(", "); }
    StringRef TraceClose() { return QUORAX_STR(")"); }
    StringRef TraceAt() { return QUORAX_STR(" (at "); }
    StringRef TraceBackslash() { return QUORAX_STR("\\"); }
    StringRef TraceSlash() { return QUORAX_STR("/"); }
    StringRef TraceMessageSep() { return QUORAX_STR(": "); }
    StringRef TraceOuterPrefix() { return QUORAX_STR("Rethrow as "); }
    StringRef TraceNullException() { return QUORAX_STR("ExtractStringFromExceptionInternal called with a null exception."); }
    StringRef TraceNotAnException()
    {
        return QUORAX_STR("ExtractStringFromExceptionInternal called with an object that is not a System.Exception.");
    }
    quorax::Ref<quorax::Array<StringRef>> TraceMarkedPrefixes()
    {
        static const char* const kPrefixes[] = {
            "MorvaEngine.Debug:", "MorvaEngine.Logger:", "MorvaEngine.DebugLogHandler:", "MorvaEngine.Assertions.Assert:",
            "MorvaEngine.ManagedBehaviour:print", "MorvaEngine.Application:CallLogCallback",
        };
        return TextArray(kPrefixes, 6);
    }
    StringRef TraceDroppedPrefix() { return QUORAX_STR("(wrapper managed-to-native)"); }
    StringRef TraceEndPrefix() { return QUORAX_STR("(wrapper runtime-invoke)"); }
    StringRef TraceCutMarker() { return QUORAX_STR(" (at"); }
    quorax::Ref<quorax::Array<StringRef>> TraceDroppedContents()
    {
        static const char* const kContents[] = {
            "MorvaEngine.StackTraceUtility:", "System.Diagnostics.StackTrace:", "MorvaEngine.UnhandledExceptionHandler:",
        };
        return TextArray(kContents, 3);
    }
    StringRef TraceCoroutinePrefix() { return QUORAX_STR("MorvaEngine.SetupCoroutine:"); }
    StringRef TraceSpanClose() { return QUORAX_STR("]"); }
    StringRef TraceSpanOpen() { return QUORAX_STR(" [0x"); }
    StringRef TraceRemoved() { return QUORAX_STR("(wrapper remoting-invoke-with-check) "); }
    StringRef TraceAtPrefix() { return QUORAX_STR("at "); }
    StringRef TraceInMarker() { return QUORAX_STR(" in: "); }
    StringRef TraceLogNamespace() { return QUORAX_STR("MorvaEngine"); }
    quorax::Ref<quorax::Array<StringRef>> TraceLogTypes()
    {
        static const char* const kTypes[] = { "Debug", "Logger", "DebugLogHandler" };
        return TextArray(kTypes, 3);
    }
    StringRef TraceAssertNamespace() { return QUORAX_STR("MorvaEngine.Assertions"); }
    StringRef TraceAssertType() { return QUORAX_STR("Assert"); }
    StringRef TracePrintType() { return QUORAX_STR("ManagedBehaviour"); }
    StringRef TracePrintMethod() { return QUORAX_STR("print"); }

    StringRef MouseDownMessage() { return QUORAX_STR("OnMouseDown"); }
    StringRef MouseDragMessage() { return QUORAX_STR("OnMouseDrag"); }
    StringRef MouseClickMessage() { return QUORAX_STR("OnMouseUpAsButton"); }
    StringRef MouseUpMessage() { return QUORAX_STR("OnMouseUp"); }
    StringRef MouseEnterMessage() { return QUORAX_STR("OnMouseEnter"); }
    StringRef MouseOverMessage() { return QUORAX_STR("OnMouseOver"); }
    StringRef MouseExitMessage() { return QUORAX_STR("OnMouseExit"); }
}
