/*
 * Loads and installs Qt's translation and then the app's own, and the destructor removes whichever
 * of them were installed.
 */
#include "app/common/AppTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

AppTranslations::AppTranslations(const QLocale& locale, const QStringList& folders) {
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qtFolder)) {
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
    }
    // Installed last, so that it is asked first.
    for (const QString& folder : folders) {
        // Stops at the first folder whose file loads, even when installing it fails, so later
        // folders are not tried.
        if (own_.load(locale, QStringLiteral("brimwell"), QStringLiteral("_"), folder)) {
            if (QCoreApplication::installTranslator(&own_)) {
                ownFile_ = own_.filePath();
            }
            return;
        }
    }
}

AppTranslations::~AppTranslations() {
    // ownFile_ is set only after a successful install, so it marks exactly the translator that
    // must be removed.
    if (!ownFile_.isEmpty()) {
        QCoreApplication::removeTranslator(&own_);
    }
    if (qtInstalled_) {
        QCoreApplication::removeTranslator(&qt_);
    }
}

QStringList AppTranslations::folders() {
    // /proc/self/exe is Linux's link to the running binary, so the folder follows the real
    // executable even when it was started through a symlink.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return {QFileInfo(executable).dir().filePath(QStringLiteral("translations")),
            QStringLiteral(BRIMWELL_TRANSLATIONS_INSTALL_DIR)};
}
