#pragma once

#include "platform/KeySender.h"

#include <QStringList>
#include <functional>

// A key sender that records what it was asked to do instead of pressing keys.
class FakeKeySender : public KeySender {
public:
    // What `isTrusted` returns; `requestTrust` leaves it as it is.
    bool trusted = true;
    // Runs inside every `sendPaste`, so a test can look at the pasteboard the paste would see.
    std::function<void()> onPaste;

    // Every call in order: "requestTrust", "rememberActiveWindow", "sendPaste".
    QStringList calls;

    bool isTrusted() const override { return trusted; }
    void requestTrust() override { calls.append(QStringLiteral("requestTrust")); }
    void rememberActiveWindow() override { calls.append(QStringLiteral("rememberActiveWindow")); }
    void sendPaste() override {
        calls.append(QStringLiteral("sendPaste"));
        if (onPaste) {
            onPaste();
        }
    }

    int trustRequests() const { return calls.count(QStringLiteral("requestTrust")); }
    int rememberCount() const { return calls.count(QStringLiteral("rememberActiveWindow")); }
    int pasteCount() const { return calls.count(QStringLiteral("sendPaste")); }
};
