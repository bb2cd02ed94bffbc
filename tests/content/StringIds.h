// The string ids of the game's string tables, read with the program's own reader.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace contenttest {

// The ids of the strings of one table.
inline std::set<std::string> StringIds(Kit::AppBase& app, const std::string& file)
{
    std::set<std::string> ids;
    Kit::PropertyTables tables;
    tables.setString = [&ids](const std::string& id, const std::wstring&) { ids.insert(id); };
    Kit::Buffer buffer;
    EXPECT_TRUE(app.ReadBufferFromFile(file, &buffer)) << file;
    Kit::PropertiesParser parser(tables);
    EXPECT_TRUE(parser.ParseBuffer(buffer)) << file;
    return ids;
}

// The ids both the English and the Russian table have.
inline std::set<std::string> StringIdsOfBothTables(Kit::AppBase& app)
{
    std::set<std::string> both = StringIds(app, "res\\xml\\string.xml");
    const std::set<std::string> other = StringIds(app, "res\\xml\\string_rus.xml");
    std::erase_if(both, [&other](const std::string& id) { return !other.count(id); });
    return both;
}

} // namespace contenttest
