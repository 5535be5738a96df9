#include "core/Error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The same number means different failures in different layers; only domain and code
// together identify one.
TEST(ErrorTest, ACodeMeansSomethingOnlyInItsDomain) {
    // xcb's XCB_CONN_ERROR, Pasteboard::kOwnerChangedDuringRead and AppSettings::kRejected.
    constexpr int kXcbConnectionError = 1;
    constexpr int kOwnerChangedDuringRead = 1;
    constexpr int kRejected = 1;
    static_assert(SQLITE_ERROR == kRejected);

    const Error deadConnection("X display \":9\": cannot connect", ErrorDomain::x11,
                               kXcbConnectionError);
    const Error sqliteError("SQL logic error", ErrorDomain::sqlite, SQLITE_ERROR);
    EXPECT_TRUE(deadConnection.is(ErrorDomain::x11, kXcbConnectionError));
    EXPECT_FALSE(deadConnection.is(ErrorDomain::pasteboard, kOwnerChangedDuringRead));
    EXPECT_TRUE(sqliteError.is(ErrorDomain::sqlite, SQLITE_ERROR));
    EXPECT_FALSE(sqliteError.is(ErrorDomain::settings, kRejected));
    EXPECT_NE(Error("same", ErrorDomain::sqlite, 1), Error("same", ErrorDomain::settings, 1));
    EXPECT_FALSE(Error("no code").is(ErrorDomain::none, 1));
}

}  // namespace
