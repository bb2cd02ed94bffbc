// Fuzzes the properties reader on a buffer of any bytes.
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kit::Buffer buffer;
    buffer.SetData(data, size);
    size_t stored = 0;
    Kit::PropertyTables tables;
    // Each callback ignores its key and value and just counts the call, so the parser runs its
    // storing path for every value type without a real property store behind it.
    tables.setString = [&](const std::string&, const std::wstring&) { ++stored; };
    tables.addStringArray = [&](const std::string&, const std::vector<std::string>&) { ++stored; };
    tables.setBoolean = [&](const std::string&, bool) { ++stored; };
    tables.setInteger = [&](const std::string&, int32_t) { ++stored; };
    tables.setDouble = [&](const std::string&, double) { ++stored; };
    Kit::PropertiesParser parser(tables);
    // The outcome is ignored because malformed input is expected here; a run fails when parsing
    // crashes.
    parser.ParseBuffer(buffer);
    return 0;
}
