// The embedded page: one document that asks no other host for anything,
// small enough for a phone on a slow link.
#include <gtest/gtest.h>

#include <string>

#include "net/web_page.h"

namespace paragon::net::web {
namespace {

TEST(WebPage, OneSmallDocumentThatFetchesNothingElse) {
    const std::string page(pageDocument());
    EXPECT_LT(page.size(), 100u * 1024);
    EXPECT_EQ(page.rfind("<!doctype html>", 0), 0u);
    EXPECT_NE(page.find("width=device-width"), std::string::npos);
    // No stylesheet, script, picture, font or frame from anywhere: every
    // byte of the page is in this document.
    for (const char* reference : {"src=", "href=", "url(", "@import", "@font-face", "<link", "<iframe", "http://"})
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    // The token goes in a POST's body, never in a URL.
    EXPECT_NE(page.find("method: \"POST\""), std::string::npos);
    EXPECT_EQ(page.find("?token"), std::string::npos);
}

}  // namespace
}  // namespace paragon::net::web
