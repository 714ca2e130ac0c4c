#pragma once
// [SECTION] The engine's stream operation behind streamed downloads of asset bundles: each
// record's operation is an asset-bundle load fed from the stream, its converter on a thread
// of its own, cached under the key the record's cache location names.
//
//   InstallAssetBundleStreamLoader();   // at start-up: downloads decode bundles as they arrive

class StreamedBundleOperation;

// A new operation for the URL (one reference, the operation's own).
StreamedBundleOperation* CreateAssetBundleStreamOperation(const char* url);
// Makes CreateAssetBundleStreamOperation the records' operation factory.
void InstallAssetBundleStreamLoader();
