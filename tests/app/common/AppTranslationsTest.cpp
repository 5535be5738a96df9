/*
 * Checks that an AppTranslations object, built from a locale and a list of folders, loads the
 * app's compiled translation for that locale from the first folder that has one, also installs
 * Qt's own texts, and removes both when it is destroyed. Translated strings are read back through
 * QCoreApplication::translate with the contexts the app and Qt use, so the checks see what a
 * widget would show. A second test checks the fixed list of folders the app searches.
 */
#include "app/common/AppTranslations.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Folder of translation files made by the build and passed in as a compile definition. The cases
// search it and copy from it.
const QString kBuilt = QStringLiteral(BRIMWELL_BUILT_TRANSLATIONS);

QString generalTab() {
    return QCoreApplication::translate("SettingsTab", "General");
}

QString qtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// The language picks the file, by its full name or its language alone; folders are asked in
// order; Qt's own texts come along; a language without a file leaves English.
TEST(AppTranslationsTest, LoadsTheLanguagesFilesFromTheFirstFolderThatHasOne) {
    const QTemporaryDir empty;
    const QTemporaryDir copy;
    // The copy has the same file name in a different folder, so its absolute path shows which
    // folder the file was taken from.
    ASSERT_TRUE(QFile::copy(kBuilt + "/brimwell_de.qm", copy.filePath("brimwell_de.qm")));
    struct Case {
        QLocale locale;
        QStringList folders;
        QString file;  // empty: none loaded
        const char* general;
        const char* cancel;
    };
    // No file exists for de_AT, so the Austrian case shows the fallback to the language alone. The
    // case with only the empty folder shows Qt's Cancel still translated while the app's own text
    // stays English.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany),
         {kBuilt},
         kBuilt + "/brimwell_de.qm",
         "Allgemein",
         "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Austria),
         {kBuilt},
         kBuilt + "/brimwell_de.qm",
         "Allgemein",
         "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Germany),
         {empty.path(), kBuilt},
         kBuilt + "/brimwell_de.qm",
         "Allgemein",
         "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Germany),
         {copy.path(), kBuilt},
         copy.filePath("brimwell_de.qm"),
         "Allgemein",
         "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Germany), {empty.path()}, {}, "General", "Abbrechen"},
        {QLocale(QLocale::English, QLocale::UnitedStates), {kBuilt}, {}, "General", "Cancel"},
    };
    for (const Case& c : cases) {
        const QString name = c.locale.name() + " " + c.folders.join(u',');
        {
            // The inner scope destroys the object before the two checks below, which expect
            // English again. A translator left installed would also make every later case fail.
            const AppTranslations translations(c.locale, c.folders);
            EXPECT_EQ(QFileInfo(translations.ownFile()).absoluteFilePath(),
                      c.file.isEmpty() ? QString() : QFileInfo(c.file).absoluteFilePath())
                << name.toStdString();
            EXPECT_EQ(generalTab(), c.general) << name.toStdString();
            EXPECT_EQ(qtCancel(), c.cancel) << name.toStdString();
        }
        EXPECT_EQ(generalTab(), "General") << "removed with the object: " << name.toStdString();
        EXPECT_EQ(qtCancel(), "Cancel") << "removed with the object: " << name.toStdString();
    }
}

// The folders are fixed: beside the executable and the installed data folder, whatever the
// working folder and the environment say.
TEST(AppTranslationsTest, FoldersAreBesideTheExecutableAndTheInstalledDataFolder) {
    const QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QStringList folders = AppTranslations::folders();
    // The working folder is restored before the size assertion, which could end the test early.
    QDir::setCurrent(saved);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath() + "/translations");
    EXPECT_TRUE(QDir::isAbsolutePath(folders[1])) << folders[1].toStdString();
    EXPECT_TRUE(folders[1].endsWith("/share/brimwell/translations")) << folders[1].toStdString();
}

}  // namespace
