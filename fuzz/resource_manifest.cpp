// Feeds arbitrary bytes to the resource manifest reader as the manifest file, then walks the
// records and the groups that were registered.
#include "duzeze/appframework/resources/ResourceManager.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Parse errors go to the trace files of the current folder: the target's own scratch folder.
    EnterFuzzScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInputFile(data, size, ".xml");
    Kit::ResourceManager manager(nullptr);
    manager.ParseManifestFile(path);
    size_t total = 0;
    for (const auto& [group, records] : manager.GetGroups()) {
        total += size_t(manager.GetNumResources(group));
        for (const Kit::ResourceManager::BaseRes* res : records)
            total += res->mId.size() + res->mPath.size();
    }
    (void)manager.GetErrorText();
    return total == size_t(-1) ? 1 : 0;
}
