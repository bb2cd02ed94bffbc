// Fuzzes the descriptor-script parser: a file of commands whose arguments are defined, resolved
// and converted the way the font descriptors use them.
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/DescParser.h"

#include "FuzzFile.h"

namespace {

// Keeps parsing going whatever a command holds: failed conversions are dropped and each command
// reports success.
class FuzzParser : public Kit::DescParser
{
public:
    bool ExecuteCommand(Kit::ListDataElement& params) override
    {
        // The cast is unchecked, so the parser must pass a list that starts with a plain token.
        const auto* name = static_cast<const Kit::SingleDataElement*>(params.elements[0].get());
        if (name->token == "Define" && params.elements.size() == 3 && !params.elements[1]->isList) {
            const auto* key = static_cast<const Kit::SingleDataElement*>(params.elements[1].get());
            // Names are stored in upper case, so "abc" and "ABC" share one entry. At 64 entries
            // even a redefinition is ignored. The clone gives the map a value of its own, apart
            // from the command's list.
            if (mDefineMap.size() < 64)
                mDefineMap[ToUpper(key->token)] = params.elements[2]->Clone();
            return true;
        }
        // A "Define" with a list as its name, or without exactly two arguments, also ends up here.
        Kit::ListDataElement resolved;
        ResolveList(params, resolved);
        DataElementToString(&resolved);
        for (size_t i = 1; i < params.elements.size(); ++i) {
            const Kit::DataElement* arg = params.elements[i].get();
            std::string text;
            std::vector<int32_t> ints;
            std::vector<double> doubles;
            Kit::ListDataElement list;
            DataToString(arg, text);
            DataToIntVector(arg, ints);
            DataToDoubleVector(arg, doubles);
            TryDataToList(arg, list);
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzParser parser;
    parser.LoadDescriptor(FuzzInputFile(data, size, ".txt"));
    return 0;
}
