// Source files re-read by the live tweaks: records on the first lines of the file, then a reparse.
#include "FuzzFile.h"

#include "duzeze/appframework/app/ModVals.h"

#include "platform/win/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <deque>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;
    static const std::string path = FuzzInputFile(data, size, ".cpp");
    FuzzInputFile(data, size, ".cpp");
    Kit::detail::ResetModVals();
    Kit::GetModValTables().constants["kName"] = 7;
    std::deque<Kit::ModValRecord> records;
    for (int line = 1; line <= 12; ++line) {
        records.push_back(Kit::ModValRecord{false, nullptr, path.c_str(), line, line});
        Kit::ModValRegister(&records.back());
    }
    // Two records on one line, and one far beyond the end.
    records.push_back(Kit::ModValRecord{false, nullptr, path.c_str(), 13, 12});
    Kit::ModValRegister(&records.back());
    records.push_back(Kit::ModValRecord{false, nullptr, path.c_str(), 14, 100000});
    Kit::ModValRegister(&records.back());
    Kit::GetModValFiles()[path].active = true;
    (void)Kit::ReparseModVals();
    Kit::detail::ResetModVals();
    return 0;
}
