// One entry of the application's table of shared images: the image and how many handles hold it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Kit {

class MemoryImage;

struct SharedImageRecord
{
    // Owned by the application's table, not by the handles. Null until the first loader has put
    // the image in (under the table's lock); readers on other threads see it complete or not at all.
    std::atomic<MemoryImage*> mImage{nullptr};
    // The number of handles that hold the record.
    std::atomic<int32_t> mRefCount{0};

    SharedImageRecord() = default;
    SharedImageRecord(const SharedImageRecord&) = delete;
    SharedImageRecord& operator=(const SharedImageRecord&) = delete;
};

} // namespace Kit
