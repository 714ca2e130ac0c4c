#pragma once
// Internal calls of MorvaEngine.WWW, the legacy download object: starting it, disposing it
// and reading what it received. Every accessor raises System.NullReferenceException "WWW
// class has already been disposed." once the managed object has no download.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace WWWBindings
{
    // Headers: alternating names and values (a later name replaces an earlier one, an odd
    // last string is ignored); a null body makes a GET. A URL on https makes a download that
    // fails at a redirect off https.
    void InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData, ScriptingArrayPtr headers);
    // With cancel the release runs on a job after cancelling the transfer.
    void DestroyWWW(ScriptingObjectPtr self, ScriptingBool cancel);
    ScriptingStringPtr get_responseHeadersString(ScriptingObjectPtr self);
    // An empty array while the download runs without an error; else the bytes so far.
    ScriptingArrayPtr get_bytes(ScriptingObjectPtr self);
    ScriptingStringPtr get_error(ScriptingObjectPtr self);
    // A new Texture2D of the downloaded picture (the 8 x 8 error image for anything else).
    ScriptingObjectPtr GetTexture(ScriptingObjectPtr self, ScriptingBool markNonReadable);
    ScriptingBool get_isDone(ScriptingObjectPtr self);
    // The AssetBundle streamed from the download, or null.
    ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self);
}
