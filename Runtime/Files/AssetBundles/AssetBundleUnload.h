#pragma once
// [SECTION] Unloading a bundle: UnloadAssetBundleFiles.
// Removes the bundle from the registry; for each serialized file of its archive either
// deletes the objects loaded from it (unloadAllLoadedObjects) or leaves them alive, and in
// both cases detaches them from the file (they can no longer be reloaded from it); then
// destroys the bundle object, closes the files, unmounts and releases the archive and
// hands the data folder back (a cached folder to the caching manager, a memory folder is
// deleted). A bundle without an archive logs "Resource file has already been unloaded."
// and nothing else happens. Main thread.

class AssetBundle;

void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadAllLoadedObjects);

// Gives back a data folder that no bundle took over: a cached one stops being in use, a
// memory one is deleted and the memory file system released. Empty: nothing.
void ReleaseAssetBundleDataFolder(const char* folder, bool cached);
