#pragma once
// The application's data assets: read-only blobs looked up by name (the phone keeps them
// in the application's asset catalogue). A name gives the asset's bytes and length, or no
// asset. An asset is reference counted and its bytes stay valid while a reference is
// held; any thread may look assets up and read them.
//
// This machine has no asset catalogue: the stand-in answers from a table that tests fill
// (HostDataAssetsStandIn.h) and, in the running program, from the files of the folder
// named by MORVA_ASSET_CATALOG_PATH, read whole when asked (none when it is unset). Names
// that could leave that folder ("..", a leading '/') name no asset.

#include <stdint.h>

struct HostDataAsset;

// False where the platform has no data assets (a test can make it so).
bool HostDataAssetsAvailable();
// The asset of that name with one reference for the caller, or null.
HostDataAsset* HostDataAssetCreate(const char* name);
void HostDataAssetRetain(HostDataAsset* asset);
// The last reference frees the asset.
void HostDataAssetRelease(HostDataAsset* asset);
// Null for an empty asset.
const uint8_t* HostDataAssetGetBytes(const HostDataAsset* asset);
uint64_t HostDataAssetGetLength(const HostDataAsset* asset);
