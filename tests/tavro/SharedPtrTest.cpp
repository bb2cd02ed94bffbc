/*
 * Checks that a shared pointer throws when dereferenced empty, casts between classes by the
 * object's real type, and can point at one part of an object while keeping all of it alive. The
 * ownership tests hand a local deaths counter to the object, whose destructor raises it, so each
 * Reset shows whether the object died there.
 */
#include "tavro/SharedPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
    int value = 7;
};

struct OtherBase
{
    virtual ~OtherBase() = default;
    double padding = 1.5;
};

// The registered part is not the first base, so its address differs from the object's.
struct Whole : OtherBase, Counted
{
    explicit Whole(int* deaths) : Counted(deaths) {}
};

struct Unrelated : Counted
{
    using Counted::Counted;
};

TEST(SharedPtr, EmptyDereferenceThrowsTheExactText)
{
    Kit::SharedPtr<Counted> empty;
    const std::string expected = "[Yasper Exception] Attempted to dereference null pointer";
    try {
        (void)*empty;
        FAIL() << "no exception from *";
    } catch (const yasper::NullPointerException& e) {
        EXPECT_EQ(expected, e.what());
    }
    try {
        (void)empty->value;
        FAIL() << "no exception from ->";
    } catch (const std::exception& e) {
        EXPECT_EQ(expected, e.what());
    }
    EXPECT_EQ(nullptr, empty.Get());
    EXPECT_FALSE(empty);
}

TEST(SharedPtr, CheckedConversionIsEmptyForAnotherClass)
{
    int deaths = 0;
    Kit::SharedPtr<Counted> whole(new Whole(&deaths));
    // The object is a Whole, so the cast to Unrelated fails although both derive from Counted.
    EXPECT_EQ(nullptr, whole.DynamicCast<Unrelated>().Get());
    Kit::SharedPtr<Whole> back = Kit::DynamicPointerCast<Whole>(whole);
    ASSERT_NE(nullptr, back.Get());
    // The failed cast left no owner behind: whole and back are the two.
    EXPECT_EQ(2, whole.UseCount());
    whole.Reset();
    EXPECT_EQ(0, deaths);
    back.Reset();
    EXPECT_EQ(1, deaths);
}

TEST(SharedPtr, AliasedPartKeepsTheWholeObjectAlive)
{
    int deaths = 0;
    Kit::SharedPtr<Whole> owner = Kit::MakeShared<Whole>(&deaths);
    Counted* partAddress = static_cast<Counted*>(owner.Get());
    ASSERT_NE(static_cast<void*>(owner.Get()), static_cast<void*>(partAddress));
    // Shares ownership with owner but holds the address of the Counted part; the last Reset must
    // still destroy the Whole.
    Kit::SharedPtr<Counted> part(owner, partAddress);
    owner.Reset();
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(partAddress, part.Get());
    EXPECT_EQ(7, part->value);
    part.Reset();
    EXPECT_EQ(1, deaths);
}

} // namespace
