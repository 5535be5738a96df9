/*
 * Carries the earlier edition over in two independent steps. Settings are copied once, guarded by
 * a marker setting. The data folder is renamed only when the old folder exists and the new one
 * does not. Neither step returns a failure to the caller.
 */
#include "app/settings/LegacyMigration.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsFile.h"
#include "core/XdgDirectories.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QStringList& keyPrefixesNeverCopied() {
    static const QStringList prefixes{"NS", "Apple", "SU"};
    return prefixes;
}

void migrateSettings(AppSettings& settings, const QString& legacySettingsFile) {
    // Once the marker is set, the legacy file is not read again.
    if (settings.boolValue(LegacyMigration::marker)) {
        return;
    }
    // A missing or unreadable legacy file reads as empty, so the marker is still set below and the
    // copy is not retried.
    QVariantMap copied = SettingsFile(legacySettingsFile).values();
    // The match is case-sensitive: "NSWindowFrame" is dropped while "historyLimit" is kept.
    copied.removeIf([](const auto& entry) {
        const QString& key = entry.key();
        return std::any_of(keyPrefixesNeverCopied().cbegin(), keyPrefixesNeverCopied().cend(),
                           [&](const QString& prefix) { return key.startsWith(prefix); });
    });
    // Write failures are not detectable by anyone who could act on them; start-up goes on.
    (void)settings.addMissingValues(copied);
    (void)settings.setValue(LegacyMigration::marker, true);
}

void migrateSupportFolder(const QString& dataHome) {
    if (dataHome.isEmpty()) {
        return;
    }
    const QString earlier = dataHome + QStringLiteral("/Pastehold");
    const QString current = dataHome + QStringLiteral("/Brimwell");
    // An existing Brimwell folder is never touched, so the move happens at most once and never
    // merges two folders.
    if (!QFileInfo::exists(earlier) || QFileInfo::exists(current)) {
        return;
    }
    // std::rename moves the folder in one step; a failure, such as EXDEV across file systems, is
    // only reported.
    if (std::rename(QFile::encodeName(earlier).constData(),
                    QFile::encodeName(current).constData()) != 0) {
        const QByteArray line =
            QStringLiteral("could not move %1 to %2: %3\n")
                .arg(earlier, current, QString::fromLocal8Bit(std::strerror(errno)))
                .toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

namespace LegacyMigration {

Result<QString> defaultLegacySettingsFile() {
    const Result<QString> configHome = XdgDirectories::configHome();
    if (!configHome) {
        return std::unexpected(configHome.error());
    }
    return *configHome + QStringLiteral("/Pastehold/settings.json");
}

void run(AppSettings& settings, const QString& legacySettingsFile, const QString& dataHome) {
    migrateSettings(settings, legacySettingsFile);
    migrateSupportFolder(dataHome);
}

}  // namespace LegacyMigration
