/*
 * Fixes the text form ParseUpdateHost accepts: a host with an optional port, an IPv6 address only
 * in square brackets, and nullopt for the rejected samples.
 */
#include "update/UpdateHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brackenfold {
namespace {

TEST(UpdateHost, AcceptsHostWithOptionalPort) {
    EXPECT_EQ(ParseUpdateHost("versions.example"), (UpdateHost{"versions.example", 80}));
    EXPECT_EQ(ParseUpdateHost("127.0.0.1:8080"), (UpdateHost{"127.0.0.1", 8080}));
    EXPECT_EQ(ParseUpdateHost("my-host_1:65535"), (UpdateHost{"my-host_1", 65535}));
    // The brackets are not part of the resulting host, and a missing port becomes 80.
    EXPECT_EQ(ParseUpdateHost("[::1]"), (UpdateHost{"::1", 80}));
    EXPECT_EQ(ParseUpdateHost("[fe80::1]:81"), (UpdateHost{"fe80::1", 81}));
}

TEST(UpdateHost, RejectsJunk) {
    // Ports 0 and 65536 lie just outside the accepted range, and signs or spaces around the digits
    // are refused. A bare "::1" leaves open where a port would begin.
    for (const char* text :
         {"",         ":80",       "host:",     "host:0",   "host:65536", "host:123456",
          "host:+80", "host:-1",   "host:8o",   "host: 80", "host:80 ",   "host:80:90",
          "ho st",    "host/path", "user@host", "host?x",   "host#x",     "[::1",
          "[::1]x",   "[::1]:",    "[]:80",     "[zz::1]",  "::1",        "[::1/x]"}) {
        EXPECT_EQ(ParseUpdateHost(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(UpdateHost, BuiltInHostIsValid) {
    const auto host = DefaultUpdateHost();
    ASSERT_TRUE(host.has_value());
    EXPECT_FALSE(host->host.empty());
}

} // namespace
} // namespace brackenfold
