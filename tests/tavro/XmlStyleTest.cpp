// Control rectangles: sizes and places by number or by word, anchors, against the 1024 x 768
// screen, a parent widget and a reference image.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/XmlStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Resolved
{
    int x, y, w, h;
    bool operator==(const Resolved&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Resolved& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

Resolved Resolve(const std::string& rectAttributes, Kit::Widget* parent, Kit::Image* reference)
{
    dialogtest::Described described("<control id=\"c\"><rect " + rectAttributes + "/></control>");
    Resolved r{};
    described.control->GetAttributes()->ResolveControlRect(parent, reference, r.x, r.y, r.w, r.h);
    return r;
}

TEST(ControlRect, NumbersWordsAndAnchors)
{
    dialogtest::TestApp app;
    Kit::Widget parent;
    parent.SetBounds(40, 50, 300, 200);
    Kit::Image* cels = app.AddImage("IMG", 90, 40, 2, 3);
    Kit::Widget narrow;
    narrow.SetBounds(0, 0, 100, 100);

    struct Case
    {
        const char* rect;
        Kit::Widget* parent;
        Kit::Image* reference;
        Resolved expected;
    } const cases[] = {
        {"", nullptr, nullptr, {0, 0, 0, 0}},
        {"w=\"200\" h=\"100\" x=\"center_screen\" y=\"center_screen\"", nullptr, nullptr, {412, 334, 200, 100}},
        // The far edges, with the anchors that make them useful (the parent's position is not added).
        {"x=\"parent\" anchor=\"top_right\" w=\"50\"", &parent, nullptr, {250, 0, 50, 0}},
        {"y=\"screen\" anchor=\"bottom\" h=\"40\"", nullptr, nullptr, {0, 728, 0, 40}},
        {"x=\"screen\" y=\"parent\" w=\"24\" h=\"10\" anchor=\"top_right\"", &parent, nullptr, {1000, 200, 24, 10}},
        {"w=\"parent\" h=\"parent\"", &parent, nullptr, {0, 0, 300, 200}},
        {"w=\"screen\" h=\"screen\"", nullptr, nullptr, {0, 0, 1024, 768}},
        {"x=\"center_parent\" y=\"center_parent\" w=\"100\" h=\"50\"", &parent, nullptr, {100, 75, 100, 50}},
        // Words that do not apply read as numbers.
        {"x=\"center_parent\" w=\"10\"", nullptr, nullptr, {0, 0, 10, 0}},
        {"x=\"parent\" w=\"parent\"", nullptr, nullptr, {0, 0, 0, 0}},
        {"w=\"image\" h=\"image\"", nullptr, nullptr, {0, 0, 0, 0}},
        {"w=\"image\" h=\"image\"", nullptr, cels, {0, 0, 30, 20}},
        {"w=\"image\" h=\"image\" x=\"center_screen\" y=\"center_screen\"", nullptr, cels, {497, 374, 30, 20}},
        // Truncation toward zero of an odd negative difference.
        {"w=\"101\" x=\"center_parent\"", &narrow, nullptr, {0, 0, 101, 0}},
        {"w=\"103\" x=\"center_parent\"", &narrow, nullptr, {-1, 0, 103, 0}},
        // Unknown anchors are "top"; words are case-sensitive.
        {"x=\"10\" y=\"20\" w=\"5\" h=\"5\" anchor=\"middle\"", nullptr, nullptr, {10, 20, 5, 5}},
        {"x=\"Center_screen\" w=\"100\"", nullptr, nullptr, {0, 0, 100, 0}},
        {"x=\"0x10\" y=\"010\" w=\"12px\" h=\"-3\"", nullptr, nullptr, {16, 8, 12, -3}},
        {"y=\"100\" h=\"30\" anchor=\"bottom\" x=\"5\"", nullptr, nullptr, {5, 70, 0, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.rect, c.parent, c.reference), c.expected) << c.rect;
}

TEST(ControlRect, StyleEntriesTakePartInTheRectangle)
{
    dialogtest::TestApp app;
    // The style's w wins over the control's own; the control's h fills in.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<root><styles><style name=\"s\"><rect w=\"200\" x=\"center_screen\"/>"
                                     "</style></styles></root>"));
    Kit::XmlStyle style(nullptr);
    ASSERT_TRUE(style.Parse(document.first_element_by_path("root/styles/style")));
    dialogtest::Described described("<control id=\"c\"><rect w=\"100\" h=\"50\"/></control>");
    Kit::XmlStyle merged(nullptr);
    merged.ApplyTo(Kit::MakeShared<Kit::XmlStyle>(style));
    merged.ReadEntries(described.document.first_child());
    Resolved r{};
    merged.ResolveControlRect(nullptr, nullptr, r.x, r.y, r.w, r.h);
    EXPECT_EQ(r, (Resolved{412, 0, 200, 50}));
}

} // namespace
