#include "core/CapturePolicy.h"

#include "core/PasteboardTypes.h"
#include "core/Utf8.h"

#include <algorithm>

const QSet<QString>& CapturePolicy::defaultExcludedBundleIds() {
    static const QSet<QString> ids{
        // macOS: the Passwords app, Keychain Access, 1Password 8 and 1Password 7.
        QStringLiteral("com.apple.Passwords"),
        QStringLiteral("com.apple.keychainaccess"),
        QStringLiteral("com.1password.1password"),
        QStringLiteral("com.agilebits.onepassword7"),
        // KeePassXC: desktop-file id, window class, window instance.
        QStringLiteral("org.keepassxc.KeePassXC"),
        QStringLiteral("KeePassXC"),
        QStringLiteral("keepassxc"),
        // 1Password.
        QStringLiteral("1Password"),
        QStringLiteral("1password"),
        // Bitwarden, also as a Flatpak.
        QStringLiteral("Bitwarden"),
        QStringLiteral("bitwarden"),
        QStringLiteral("com.bitwarden.desktop"),
        // GNOME Passwords and Keys (Seahorse).
        QStringLiteral("org.gnome.seahorse.Application"),
        QStringLiteral("Seahorse"),
        QStringLiteral("seahorse"),
        // GNOME Secrets, formerly Password Safe.
        QStringLiteral("org.gnome.World.Secrets"),
        QStringLiteral("org.gnome.PasswordSafe"),
        // KDE Wallet Manager.
        QStringLiteral("org.kde.kwalletmanager"),
        QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("kwalletmanager5"),
        // KeePass 2.
        QStringLiteral("KeePass2"),
        QStringLiteral("keepass2"),
        // Enpass.
        QStringLiteral("Enpass"),
        QStringLiteral("enpass"),
        // Proton Pass.
        QStringLiteral("Proton Pass"),
        QStringLiteral("proton-pass"),
    };
    return ids;
}

std::optional<SkipReason> CapturePolicy::skipReason(const QSet<QString>& types,
                                                    const QList<ContentBlob>& blobs,
                                                    const std::optional<QString>& sourceBundleId,
                                                    bool paused) const {
    if (paused) {
        return SkipReason::paused;
    }
    QSet<QString> markers = PasteboardTypes::privateMarkers();
    if (!ignoreConcealed) {
        markers.remove(PasteboardTypes::concealed);
    }
    if (types.intersects(markers)) {
        return SkipReason::privateMarker;
    }
    if (sourceBundleId && excludedBundleIds.contains(*sourceBundleId)) {
        return SkipReason::excludedApp;
    }
    if (isEffectivelyEmpty(blobs)) {
        return SkipReason::empty;
    }
    int64_t total = 0;
    for (const ContentBlob& blob : blobs) {
        total += blob.data.size();
    }
    if (total > maxBytes) {
        return SkipReason::tooLarge;
    }
    return std::nullopt;
}

bool CapturePolicy::isEffectivelyEmpty(const QList<ContentBlob>& blobs) {
    const bool onlyPlainText = std::all_of(blobs.begin(), blobs.end(), [](const auto& blob) {
        return blob.type == PasteboardTypes::plainText;
    });
    if (!onlyPlainText) {
        return false;
    }
    if (blobs.isEmpty()) {
        return true;
    }
    return Utf8::decodeStrictly(blobs.front().data).value_or(QString()).trimmed().isEmpty();
}
