#include "core/XdgDirectories.h"

#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <QFile>

namespace {

// The account's home folder as the user database gives it; empty when it gives none.
QString accountHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

// All base folders follow the same rules: their variable when it is an absolute path,
// else a folder under $HOME when that is absolute, else under the account's home folder.
TEST(XdgDirectoriesTest, VariableThenHomeThenAccountHome) {
    const QString account = accountHome();
    if (!account.startsWith(u'/')) {
        GTEST_SKIP() << "this account has no home folder in the user database";
    }
    const QString someone = QStringLiteral("/home/someone");
    const struct {
        const char* name;
        std::optional<QByteArray> home;
        std::optional<QByteArray> variable;
        QString expected;  // the folder itself, or the home folder it is under
        bool underHome;
    } cases[] = {
        {"absolute variable", QByteArray("/home/someone"), QByteArray("/data/x/../base/"),
         "/data/base", false},
        {"variable unset", QByteArray("/home/someone"), std::nullopt, someone, true},
        {"variable empty", QByteArray("/home/someone"), QByteArray(""), someone, true},
        {"variable relative", QByteArray("/home/someone"), QByteArray("rel/base"), someone, true},
        {"HOME unset", std::nullopt, std::nullopt, account, true},
        {"HOME empty", QByteArray(""), std::nullopt, account, true},
        {"HOME relative", QByteArray("someone"), std::nullopt, account, true},
        {"HOME unset, absolute variable", std::nullopt, QByteArray("/data/base"), "/data/base",
         false},
    };
    const struct {
        const char* variable;
        Result<QString> (*read)();
        QString underHome;
    } folders[] = {
        {"XDG_CONFIG_HOME", XdgDirectories::configHome, "/.config"},
        {"XDG_DATA_HOME", XdgDirectories::dataHome, "/.local/share"},
        {"XDG_CACHE_HOME", XdgDirectories::cacheHome, "/.cache"},
    };
    for (const auto& folder : folders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(folder.variable) + ", " + c.name);
            EnvironmentGuard home("HOME", c.home);
            EnvironmentGuard variable(folder.variable, c.variable);
            const Result<QString> read = folder.read();
            ASSERT_TRUE(read) << read.error().message.toStdString();
            EXPECT_EQ(*read, c.underHome ? c.expected + folder.underHome : c.expected);
        }
    }
}

}  // namespace
