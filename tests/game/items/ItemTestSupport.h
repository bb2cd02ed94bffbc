// Helpers of the level item tests: templates and level records written as XML, and an item made
// from them as the board makes one.
#pragma once

#include "game/BoardTestSupport.h"

#include "game/ItemTemplate.h"
#include "game/TemplateMap.h"
#include "game/items/LevelItem.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>

namespace itemtest {

// A template read from its XML element.
inline Kit::SharedPtr<ItemTemplate> Template(const std::string& xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    auto t = Kit::MakeShared<ItemTemplate>();
    t->ReadTemplate(doc.first_child());
    return t;
}

// A level file's item record read from its XML element.
inline Kit::SharedPtr<ItemTemplate> Record(const std::string& xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    auto r = Kit::MakeShared<ItemTemplate>();
    r->ReadItem(doc.first_child());
    return r;
}

// The item of the record, set up with the one template.
inline Kit::SharedPtr<Kit::LevelItem> MakeItem(const Kit::SharedPtr<ItemTemplate>& t,
                                               const Kit::SharedPtr<ItemTemplate>& record)
{
    TemplateMap templates;
    templates.Add(t->GetName(), t);
    auto item = Kit::MakeShared<Kit::LevelItem>();
    item->Init(templates, record);
    return item;
}

} // namespace itemtest
