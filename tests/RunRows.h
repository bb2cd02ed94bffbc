// Tables of whole-program runs, one test a row: each row is a case of its own, so that the test
// runner spreads a table over the cores and no case runs for minutes. Rows of one kind go the same
// way through the program; the sanitizer builds keep the first row of each kind, the release build
// runs them all.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace testrun {

// The rows this build runs. A row has a `kind` (a string).
template <class Row>
std::vector<Row> RowsOfThisBuild(const std::vector<Row>& rows)
{
#if defined(QUORVALE_SHORT_TABLES)
    std::vector<Row> kept;
    std::set<std::string> kinds;
    for (const Row& row : rows)
        if (kinds.insert(row.kind).second)
            kept.push_back(row);
    return kept;
#else
    return rows;
#endif
}

// A row's test name: its description (`what`) in words run together, each capitalised
// ("string.xml without the key": StringXmlWithoutTheKey).
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    bool wordStart = true;
    for (const char c : std::string(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return name;
}

} // namespace testrun
