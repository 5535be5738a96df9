/*
 * Checks that signed update feeds are believed only when every field is fit. FeedSigner supplies a
 * key pair and signs either a ready feed for a version or any raw payload. UpdateFeed::parse
 * checks the document against a public key and answers a Result. On success it holds the numeric
 * version, its text, the https download page and the UTC issue time; on failure its error message
 * names the unfit part. The release signing script is also run through openssl, and its feed must
 * verify under the script's own public key and fail under a stranger's.
 */
#include "app/preferences/FeedSigner.h"
#include "app/preferences/UpdateFeed.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

// Compact JSON lets each case be handed to FeedSigner::feed as exact raw bytes to sign.
QByteArray payload(const QJsonObject& fields) {
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

// The issue time carries seconds so the test shows that parse keeps them and that issueTimeText
// writes UTC with a trailing Z.
TEST(UpdateFeedTest, ASignedFeedIsBelievedWithItsFields) {
    FeedSigner signer;
    const QDateTime issued(QDate(2026, 11, 30), QTime(23, 59, 58), Qt::UTC);
    const Result<UpdateFeed> feed =
        UpdateFeed::parse(signer.feedForVersion("1.20.3", issued), signer.publicKey());

    ASSERT_TRUE(feed) << feed.error().message.toStdString();
    EXPECT_EQ(feed->version, QVersionNumber(1, 20, 3));
    EXPECT_EQ(feed->versionText, "1.20.3");
    EXPECT_EQ(feed->downloadPage, QUrl("https://example.org/brimwell/1.20.3"));
    EXPECT_EQ(feed->issued, issued);
    EXPECT_EQ(UpdateFeed::issueTimeText(feed->issued), "2026-11-30T23:59:58Z");
}

TEST(UpdateFeedTest, SignedPayloadsWithUnfitFieldsAreRejected) {
    FeedSigner signer;
    // Every case starts from this payload and changes or drops exactly one field, so each error
    // can be tied to that field alone.
    const QJsonObject good{{"app", "com.quenmarsh.brimwell"},
                           {"version", "1.2.0"},
                           {"downloadPage", "https://example.org/get"},
                           {"issued", "2026-12-01T09:30:00Z"}};
    // with adds or overwrites one key and without removes one; both return the compact bytes of
    // the changed copy and leave good untouched.
    auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = good;
        changed.insert(key, value);
        return payload(changed);
    };
    auto without = [&](const char* key) {
        QJsonObject changed = good;
        changed.remove(key);
        return payload(changed);
    };
    const struct {
        const char* name;
        QByteArray payload;
        const char* error;
    } cases[] = {
        {"another app", with("app", "org.example.other"), "it is not a feed for"},
        {"suffixed version", with("version", "1.2.0-beta"),
         "the version is not numeric and dotted"},
        {"huge version number", with("version", "99999999999.0"), "the version is not numeric"},
        {"version as number", with("version", 2), "the version is not numeric"},
        {"plain http page", with("downloadPage", "http://example.org/get"), "not an https address"},
        {"file page", with("downloadPage", "file:///usr/bin/xterm"), "not an https address"},
        {"payload not JSON", "version=2", "the signed payload is not a JSON object"},
        {"no issue time", without("issued"), "the issue time is not a UTC time to the second"},
        {"issue time without zone", with("issued", "2026-12-01T09:30:00"), "the issue time is not"},
        {"issue time in local time", with("issued", "2026-12-01T10:30:00+01:00"),
         "the issue time is not"},
        {"no such day", with("issued", "2026-02-30T09:30:00Z"), "the issue time is not"},
        {"issue time as number", with("issued", 1796117400), "the issue time is not"},
    };
    // Each payload is signed with the key given to parse, so a rejection must come from the fields
    // and not from the signature; messages are matched by substring.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<UpdateFeed> feed =
            UpdateFeed::parse(signer.feed(c.payload), signer.publicKey());
        ASSERT_FALSE(feed);
        EXPECT_TRUE(feed.error().message.contains(c.error)) << feed.error().message.toStdString();
    }
}

// A version is one to four dot-separated groups of digits: the bad inputs cover empty groups, a
// letter prefix, five groups, surrounding spaces and digits outside ASCII.
TEST(UpdateFeedTest, VersionsAreNumericAndDotted) {
    EXPECT_EQ(UpdateFeed::parseVersion("2"), QVersionNumber(2));
    EXPECT_EQ(UpdateFeed::parseVersion("1.10.0.7"), QVersionNumber({1, 10, 0, 7}));
    for (const QString bad : {"", "1.", ".1", "1..2", "v1.2", "1.2.3.4.5", " 1.2", "1.2 ", "१.२"}) {
        EXPECT_FALSE(UpdateFeed::parseVersion(bad)) << bad.toStdString();
    }
    // Comparison is per component, not by text: at the second place 10 > 9, so 1.10 is above
    // 1.9.9.
    EXPECT_GT(*UpdateFeed::parseVersion("1.10"), *UpdateFeed::parseVersion("1.9.9"));
}

// Runs `program` with `arguments` and answers its standard output; empty when it fails.
QByteArray output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Waits at most 60000 ms; a timeout, crash or non-zero exit records a failure with the
    // standard error and answers empty bytes, so later steps fail on empty input.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

TEST(UpdateFeedTest, TheReleaseSigningScriptMakesFeedsThatVerify) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString key = folder.filePath("feed-key.pem");
    // The script is found relative to the fixtures folder, so the test runs against the
    // repository's own script.
    const QString script = QStringLiteral(BRIMWELL_FIXTURES "/../../scripts/sign-update-feed");
    // A fresh ed25519 key in a temporary folder; no lasting key is used.
    output("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key});
    // With --public-key the script prints the public key in base64; trimmed drops the trailing
    // newline before decoding.
    const QByteArray publicKey =
        QByteArray::fromBase64(output(script, {"--public-key", key}).trimmed());
    // Given the key, a version and a page, the script prints a whole signed feed document.
    const QByteArray document = output(script, {key, "3.1.4", "https://example.org/b/3.1.4"});

    const Result<UpdateFeed> feed = UpdateFeed::parse(document, publicKey);

    ASSERT_TRUE(feed) << feed.error().message.toStdString();
    EXPECT_EQ(feed->versionText, "3.1.4");
    EXPECT_EQ(feed->downloadPage, QUrl("https://example.org/b/3.1.4"));
    // The script stamps the current time, so the issue time must lie within 600 seconds of now on
    // either side.
    EXPECT_LE(std::abs(feed->issued.secsTo(QDateTime::currentDateTimeUtc())), 600);
    FeedSigner stranger;
    // The same document must fail under a key pair the script never saw.
    EXPECT_FALSE(UpdateFeed::parse(document, stranger.publicKey()));
}

}  // namespace
