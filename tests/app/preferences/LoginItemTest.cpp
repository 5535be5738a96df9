/*
 * Checks LoginItem, which writes and removes an autostart desktop entry. The fixture puts the item
 * under config/autostart of a temporary home, for a fixed executable. writeEntry puts hand-written
 * text at the item's path, so isEnabled can be judged on entries LoginItem did not write. The
 * tests cover turning the item on and off, entries the session would skip, and refusing a path
 * that is not a regular file. They also cover Exec quoting, the choice between installed and
 * running program by who can change their folders, and the default folder and program.
 */
#include "app/preferences/LoginItem.h"
#include "platform/xdg/DesktopFile.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class LoginItemTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString folder() const { return home_.filePath("config/autostart"); }

    // The autostart folder need not exist yet, so it is made before writing at the path isEnabled
    // reads.
    void writeEntry(const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(item_.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir home_;
    // item_ is built from folder(), which reads home_, so home_ must be declared first.
    LoginItem item_{folder(), "/usr/local/bin/brimwell"};
};

TEST_F(LoginItemTest, EnablingWritesAValidAutostartEntryAndDisablingRemovesIt) {
    EXPECT_FALSE(item_.isEnabled());

    ASSERT_TRUE(item_.setEnabled(true));

    EXPECT_TRUE(item_.isEnabled());
    EXPECT_EQ(item_.path(), folder() + "/brimwell.desktop");
    const auto values = DesktopFile::read(item_.path(), 65536);
    EXPECT_EQ(values.value("Desktop Entry/Exec"), "/usr/local/bin/brimwell");
    EXPECT_EQ(values.value("Desktop Entry/Type"), "Application");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(item_.path()).constData(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so the file must be exactly rw-r--r--.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // The validator runs only where it is installed; elsewhere that check is skipped and the rest
    // of the test still runs.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {item_.path()});
        ASSERT_TRUE(validate.waitForFinished(60000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    }

    // Enabling twice succeeds, and so does disabling when no file is left, so both calls are
    // idempotent.
    ASSERT_TRUE(item_.setEnabled(true));
    EXPECT_TRUE(item_.isEnabled());
    ASSERT_TRUE(item_.setEnabled(false));
    EXPECT_FALSE(item_.isEnabled());
    EXPECT_FALSE(QFile::exists(item_.path()));
    EXPECT_TRUE(item_.setEnabled(false));
}

TEST_F(LoginItemTest, AnEntryTheSessionWouldSkipIsNotEnabled) {
    const struct {
        const char* name;
        QByteArray text;
        bool enabled;
    } cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=brimwell\n", true},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=brimwell\nHidden=true\n", false},
        {"not hidden", "[Desktop Entry]\nType=Application\nExec=brimwell\nHidden=false\n", true},
        {"turned off in GNOME",
         "[Desktop Entry]\nType=Application\nExec=brimwell\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"not a desktop entry", "Exec=brimwell\n", false},
        {"empty", "", false},
    };
    // Every case overwrites the same path, so each isEnabled reads only that case's text. A
    // Hidden=false line keeps the entry on. A file without the [Desktop Entry] group, or an empty
    // file, counts as off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeEntry(c.text);
        EXPECT_EQ(item_.isEnabled(), c.enabled);
    }
}

TEST_F(LoginItemTest, SomethingOtherThanAFileAtThePathIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString target = home_.filePath("elsewhere.desktop");
    QFile original(target);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("[Desktop Entry]\nType=Application\nExec=other\n");
    original.close();
    // The item's path becomes a link to a valid entry elsewhere; both setEnabled(true) and
    // setEnabled(false) must refuse it and leave the link and its target as they were.
    ASSERT_TRUE(QFile::link(target, item_.path()));

    for (const bool enable : {true, false}) {
        const Result<void> changed = item_.setEnabled(enable);
        ASSERT_FALSE(changed);
        EXPECT_TRUE(changed.error().message.contains("is not a regular file"))
            << changed.error().message.toStdString();
    }
    // The link's target is a valid entry, yet isEnabled is false, so a link does not count as the
    // item.
    EXPECT_FALSE(item_.isEnabled());
    EXPECT_TRUE(QFileInfo(item_.path()).isSymLink());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), "[Desktop Entry]\nType=Application\nExec=other\n");

    ASSERT_TRUE(QFile::remove(item_.path()));
    // A directory at the path is refused too.
    ASSERT_TRUE(QDir().mkpath(item_.path()));
    EXPECT_FALSE(item_.setEnabled(true));
}

// The expectations follow the Desktop Entry Exec rules. A space forces double quotes. % is doubled
// with or without quotes. Inside quotes, $ and backslash are escaped with a backslash, which the
// string layer then doubles again. So $ becomes two backslashes before $, and one backslash
// becomes four.
TEST_F(LoginItemTest, TheExecutableIsQuotedAsExecRequires) {
    const struct {
        QString executable;
        QString exec;
    } cases[] = {
        {"/usr/bin/brimwell", "/usr/bin/brimwell"},
        {"brimwell", "brimwell"},
        {"/home/a b/brimwell", "\"/home/a b/brimwell\""},
        {"/opt/$HOME/brimwell", "\"/opt/\\\\$HOME/brimwell\""},
        {"/opt/100%/brimwell", "/opt/100%%/brimwell"},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoginItem::execValue(c.executable), c.exec) << c.executable.toStdString();
    }
}

// The session runs the entry's program at every login: the entry names the installed
// program when it is there and no other user can change it, else the running one on the
// same condition, by the path checked; otherwise it is refused, with why, and nothing is
// written.
TEST_F(LoginItemTest, TheEntryStartsOnlyAProgramNoOtherUserCanChange) {
    // Each stub is written with mode 0705 and returned by canonical path, so expected Exec values
    // match the resolved path LoginItem writes.
    const auto program = [&](const QString& path) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
        return QFileInfo(path).canonicalFilePath();
    };
    const QString installed = program(home_.filePath("prefix/bin/brimwell"));
    const QString build = program(home_.filePath("src/build/app/brimwell"));
    const QString sharedInstalled = program(home_.filePath("shared/prefix/bin/brimwell"));
    const QString sharedBuild = program(home_.filePath("shared/src/build/app/brimwell"));
    const QString missing = home_.filePath("nowhere/bin/brimwell");
    // Only shared is made 0777, so every program under it counts as changeable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(home_.filePath("shared")).constData(), 0777), 0);
    // The link sits in a private folder but points into shared, and its case expects the refusal
    // to name shared, so the check goes by the link's target.
    ASSERT_TRUE(QFile::link(sharedBuild, home_.filePath("src/build/app/linked")));
    // The refusal names the canonical folder, so the expectation is built from the same resolved
    // path.
    const QString shared = QFileInfo(home_.filePath("shared")).canonicalFilePath();
    const struct {
        const char* name;
        QString installed;
        QString running;
        QString exec;    // the program the entry starts; empty: refused
        QString reason;  // what the refusal names
    } cases[] = {
        {"installed, run from a private build", installed, build, installed, ""},
        {"installed, run from a folder others can write", installed, sharedBuild, installed, ""},
        {"installed and running", installed, installed, installed, ""},
        {"not installed, run from a private build", missing, build, build, ""},
        {"installed where others can write, run from a private build", sharedInstalled, build,
         build, ""},
        {"not installed, run from a folder others can write", missing, sharedBuild, "",
         shared + " is writable by its group or by others"},
        {"not installed, run through a link into such a folder", missing,
         home_.filePath("src/build/app/linked"), "",
         shared + " is writable by its group or by others"},
        {"both where others can write", sharedInstalled, sharedBuild, "",
         shared + " is writable by its group or by others"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh item in the same folder; a successful case disables again so
        // the next case starts with no file.
        LoginItem item = LoginItem::forProgram(folder(), c.installed, c.running);

        const Result<void> written = item.setEnabled(true);

        if (!c.exec.isEmpty()) {
            ASSERT_TRUE(written) << written.error().message.toStdString();
            EXPECT_EQ(item.refusal(), "");
            EXPECT_EQ(DesktopFile::read(item.path(), 65536).value("Desktop Entry/Exec"),
                      LoginItem::execValue(c.exec));
            ASSERT_TRUE(item.setEnabled(false));
        } else {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().message, c.reason);
            EXPECT_EQ(item.refusal(), c.reason);
            EXPECT_FALSE(QFileInfo::exists(item.path()));
            EXPECT_FALSE(item.isEnabled());
            // An entry that is there anyway can still be removed.
            writeEntry("[Desktop Entry]\nType=Application\nExec=brimwell\n");
            EXPECT_TRUE(item.setEnabled(false));
            EXPECT_FALSE(QFileInfo::exists(item.path()));
        }
    }
}

TEST_F(LoginItemTest, TheDefaultEntryIsInTheConfigHomeAndStartsThisBuild) {
    // The guard sets XDG_CONFIG_HOME for this test only, so defaultFolder resolves under the
    // temporary home.
    EnvironmentGuard config("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    const Result<QString> folder = LoginItem::defaultFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, this->folder());
    EXPECT_TRUE(LoginItem::installedExecutable().endsWith("/bin/brimwell"));
    EXPECT_TRUE(QDir::isAbsolutePath(LoginItem::installedExecutable()));

    Result<LoginItem> mine = LoginItem::forThisApp();
    ASSERT_TRUE(mine);
    const LoginItem expected = LoginItem::forProgram(*folder, LoginItem::installedExecutable(),
                                                     QCoreApplication::applicationFilePath());
    EXPECT_EQ(mine->path(), expected.path());
    EXPECT_EQ(mine->refusal(), expected.refusal());
    // Whether the real installed or running program passes the folder check depends on the
    // machine, so a refusal is accepted as long as it blocks enabling.
    if (!mine->refusal().isEmpty()) {
        EXPECT_FALSE(mine->setEnabled(true));
        return;
    }
    ASSERT_TRUE(mine->setEnabled(true));
    // Either the installed or the running program may have been chosen, so the written Exec must
    // equal the quoted canonical path of one of them.
    const QStringList candidates = {
        LoginItem::execValue(QFileInfo(LoginItem::installedExecutable()).canonicalFilePath()),
        LoginItem::execValue(
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())};
    EXPECT_TRUE(
        candidates.contains(DesktopFile::read(mine->path(), 65536).value("Desktop Entry/Exec")));
}

}  // namespace
