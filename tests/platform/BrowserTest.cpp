/*
 * Runs a table of addresses through the URL check and the opener: only http and https ones, in
 * either letter case, with something after the slashes and no space or newline, may reach the
 * handler.
 */
#include "platform/sys/Browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AppDialogsUrls, OnlyWebAddressesAreOpened)
{
    struct Case
    {
        const char* url;
        bool browsable;
    };
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c&d", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"-http://x", false},
        {"ftp://example.org", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"www.example.org", false},
        {"", false},
    };
    std::vector<std::string> opened;
    // Takes the place of a real browser. It refers to the local vector, so it must be removed
    // before the test returns.
    plat::SetUrlOpenHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(plat::IsBrowsableUrl(c.url), c.browsable) << c.url;
        EXPECT_EQ(plat::OpenUrlInBrowser(c.url), c.browsable) << c.url;
    }
    plat::SetUrlOpenHandler(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/", "https://example.org/a?b=c&d",
                                                "HTTPS://EXAMPLE.ORG"}));
}

} // namespace
