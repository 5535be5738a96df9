#include "platform/ClipboardTypeMapping.h"

#include "core/PasteboardTypes.h"
#include "core/WebURL.h"

#include <QSet>
#include <QStringDecoder>

namespace ClipboardTypeMapping {
namespace {

// Plain text targets, in the order they are tried when reading and offered when writing.
const QList<QByteArray> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                        "STRING"};
// Further names of the same text: TEXT lets the owner pick the encoding, COMPOUND_TEXT is
// an ISO 2022 encoding. Both stand for the text already read, so they are never kept.
const QList<QByteArray> kTextAliases = {"TEXT", "COMPOUND_TEXT"};
const QList<QByteArray> kRtfTargets = {"text/rtf", "application/rtf"};
const QByteArray kHtmlTarget = "text/html";
const QByteArray kUriListTarget = "text/uri-list";
const QByteArray kGnomeCopiedFilesTarget = "x-special/gnome-copied-files";
const QByteArray kPasswordHintTarget = "x-kde-passwordManagerHint";
const QByteArray kStringTarget = "STRING";
const QByteArray kTextTarget = "TEXT";
const QByteArray kUtf8StringType = "UTF8_STRING";
const QByteArray kRawTargetPrefix = "x11-target:";

struct ImageTarget {
    QByteArray target;
    const QString& type;
};
const QList<ImageTarget>& imageTargets() {
    static const QList<ImageTarget> targets = {{"image/png", PasteboardTypes::png},
                                               {"image/jpeg", PasteboardTypes::jpeg},
                                               {"image/tiff", PasteboardTypes::tiff},
                                               {"image/heic", PasteboardTypes::heic}};
    return targets;
}

// Every target name that one of the mapped types is read from or written as; a raw type
// under one of these names would shadow the mapped one.
const QSet<QByteArray>& mappedTargetNames() {
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> all{kHtmlTarget, kUriListTarget, kGnomeCopiedFilesTarget,
                             kPasswordHintTarget};
        for (const QList<QByteArray>* group : {&kTextTargets, &kTextAliases, &kRtfTargets}) {
            for (const QByteArray& name : *group) {
                all.insert(name);
            }
        }
        for (const ImageTarget& image : imageTargets()) {
            all.insert(image.target);
        }
        return all;
    }();
    return names;
}

// Whether `offered` holds an image under one of the mapped image targets.
bool offersMappedImage(const QList<QByteArray>& offered) {
    for (const ImageTarget& image : imageTargets()) {
        if (offered.contains(image.target)) {
            return true;
        }
    }
    return false;
}

// A bitmap image target that no stored type is read from: toolkits offer the one image
// they hold in many converted forms (image/bmp, image/x-portable-pixmap, image/webp, ...),
// Qt also as its own application/x-qt-image (PNG again) and as the ICCCM PIXMAP and BITMAP
// targets (PPM and PBM bytes). A vector drawing (SVG) is the source of the bitmap, not a
// conversion of it.
bool isImageConversionTarget(const QByteArray& target) {
    static const QSet<QByteArray> otherImageTargets{"application/x-qt-image", "PIXMAP", "BITMAP"};
    if (otherImageTargets.contains(target)) {
        return true;
    }
    if (!target.startsWith("image/") || target.contains("svg")) {
        return false;
    }
    for (const ImageTarget& image : imageTargets()) {
        if (image.target == target) {
            return false;
        }
    }
    return true;
}

bool isTextTarget(const QByteArray& target) {
    return kTextTargets.contains(target) || kTextAliases.contains(target);
}

// Atom names are byte strings; Latin-1 maps every byte to one character and back. A raw
// target named like one of our type identifiers is stored behind kRawTargetPrefix, so that
// an owner cannot make its bytes pass for a type the app gives a meaning to (a file URL, an
// image, a PDF the preview draws, a privacy marker).
bool looksLikeStoredType(const QByteArray& target) {
    static const QList<QByteArray> namespaces{"public.", "com.apple.", "com.adobe.",
                                              "org.nspasteboard.", kRawTargetPrefix};
    for (const QByteArray& prefix : namespaces) {
        if (target.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}
QString typeForRawTarget(const QByteArray& target) {
    const QByteArray name = looksLikeStoredType(target) ? kRawTargetPrefix + target : target;
    return QString::fromLatin1(name);
}
QByteArray targetForRawType(const QString& type) {
    const QByteArray name = type.toLatin1();
    return name.startsWith(kRawTargetPrefix) ? name.mid(kRawTargetPrefix.size()) : name;
}

// A target named like one of the marker types (concealed, transient, auto-generated): the
// marker it names, declared without reading anything.
std::optional<QString> markerNamed(const QByteArray& target) {
    const QString name = QString::fromLatin1(target);
    return PasteboardTypes::privateMarkers().contains(name) ? std::optional(name) : std::nullopt;
}

void declare(PasteboardItem& item, const QString& type) {
    if (!item.types.contains(type)) {
        item.types.append(type);
    }
}

void setOrDeclare(PasteboardItem& item, const QString& type,
                  const std::optional<QByteArray>& data) {
    if (data) {
        item.setData(type, *data);
    } else {
        declare(item, type);
    }
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

// STRING is Latin-1 by the ICCCM, but many owners put UTF-8 there; bytes that are valid
// UTF-8 are taken as such, anything else is converted from Latin-1.
QByteArray textAsUtf8(const QByteArray& target, const QByteArray& bytes) {
    if (target != kStringTarget || isValidUtf8(bytes)) {
        return bytes;
    }
    return QString::fromLatin1(bytes).toUtf8();
}

// Reads the first of `candidates` that the owner offers and delivers; declares `type`
// without data when none does.
void readFirstOf(const QList<QByteArray>& candidates, const QList<QByteArray>& offered,
                 const QString& type, const Fetch& fetch, PasteboardItem& item) {
    for (const QByteArray& target : candidates) {
        if (!offered.contains(target)) {
            continue;
        }
        if (std::optional<QByteArray> data = fetch(target)) {
            item.setData(type,
                         type == PasteboardTypes::plainText ? textAsUtf8(target, *data) : *data);
            return;
        }
    }
    declare(item, type);
}

// The URIs of a text/uri-list: one per line, CRLF or LF, '#' lines are comments.
QList<QByteArray> parseUriList(const QByteArray& list) {
    QList<QByteArray> uris;
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#')) {
            uris.append(uri);
        }
    }
    return uris;
}

bool isFileUri(const QByteArray& uri) {
    return uri.toLower().startsWith("file:");
}

void addUris(const std::optional<QByteArray>& list, QList<PasteboardItem>& items) {
    if (!list) {
        return;
    }
    const QList<QByteArray> uris = parseUriList(*list);
    for (qsizetype i = 0; i < uris.size(); ++i) {
        const QString& type =
            isFileUri(uris.at(i)) ? PasteboardTypes::fileURL : PasteboardTypes::url;
        PasteboardItem& item = i == 0 ? items[0] : items.emplace_back();
        item.setData(type, uris.at(i));
    }
}

// Whether a copy offering the password-manager hint is concealed: when the hint says
// "secret", and also when it could not be read (refused, too slow, past the byte budget),
// since a secret must never be recorded because its marker went missing.
bool isConcealedByHint(const std::optional<QByteArray>& hint) {
    return !hint || hint->trimmed() == "secret";
}

QString singleTargetType(const QByteArray& target) {
    if (target == kHtmlTarget) {
        return PasteboardTypes::html;
    }
    for (const ImageTarget& image : imageTargets()) {
        if (image.target == target) {
            return image.type;
        }
    }
    return typeForRawTarget(target);
}

// The first `maxTargets` distinct names of `targets` that are neither empty nor longer
// than `maxTargetNameBytes`, in order. Linear in the length of the list, however many
// duplicates an owner repeats.
QList<QByteArray> withoutDuplicates(const QList<QByteArray>& targets) {
    QList<QByteArray> unique;
    QSet<QByteArray> seen;
    for (const QByteArray& target : targets) {
        if (unique.size() == maxTargets) {
            break;
        }
        if (target.isEmpty() || target.size() > maxTargetNameBytes || seen.contains(target)) {
            continue;
        }
        seen.insert(target);
        unique.append(target);
    }
    return unique;
}

}  // namespace

bool isMetaTarget(const QByteArray& target) {
    static const QSet<QByteArray> meta{"TARGETS",          "TIMESTAMP",      "MULTIPLE",
                                       "SAVE_TARGETS",     "DELETE",         "INCR",
                                       "INSERT_SELECTION", "INSERT_PROPERTY"};
    return meta.contains(target);
}

PasteboardContents contentsFor(const QList<QByteArray>& targets, const Fetch& fetch) {
    const QList<QByteArray> offered = withoutDuplicates(targets);
    // Stored raw, the uncompressed conversions of a large screenshot would be many times the
    // size of the image itself and push the copy past the size cap.
    const bool skipImageConversions = offersMappedImage(offered);
    QList<PasteboardItem> items(1);
    // The hint goes first: whatever later stops the read (a slow target, the byte budget),
    // the marker is already known.
    if (offered.contains(kPasswordHintTarget) && isConcealedByHint(fetch(kPasswordHintTarget))) {
        declare(items[0], PasteboardTypes::concealed);
    }
    bool textDone = false;
    bool rtfDone = false;
    for (const QByteArray& target : offered) {
        if (isMetaTarget(target)) {
            continue;
        }
        if (isTextTarget(target)) {
            if (!std::exchange(textDone, true)) {
                readFirstOf(kTextTargets, offered, PasteboardTypes::plainText, fetch, items[0]);
            }
        } else if (kRtfTargets.contains(target)) {
            if (!std::exchange(rtfDone, true)) {
                readFirstOf(kRtfTargets, offered, PasteboardTypes::rtf, fetch, items[0]);
            }
        } else if (target == kUriListTarget) {
            addUris(fetch(target), items);
        } else if (target == kGnomeCopiedFilesTarget && offered.contains(kUriListTarget)) {
            continue;
        } else if (skipImageConversions && isImageConversionTarget(target)) {
            continue;
        } else if (target == kPasswordHintTarget) {
            continue;
        } else if (const std::optional<QString> marker = markerNamed(target)) {
            declare(items[0], *marker);
        } else {
            setOrDeclare(items[0], singleTargetType(target), fetch(target));
        }
    }
    PasteboardContents contents;
    if (items.size() == 1 && items[0].types.isEmpty()) {
        return contents;
    }
    for (const PasteboardItem& item : items) {
        for (const QString& type : item.types) {
            if (!contents.types.contains(type)) {
                contents.types.append(type);
            }
        }
    }
    contents.items = items;
    return contents;
}

namespace {

QByteArray uriList(const QList<QByteArray>& uris) {
    QByteArray list;
    for (const QByteArray& uri : uris) {
        list += uri + "\r\n";
    }
    return list;
}

// The targets one stored type is served under, given the first bytes stored for it.
QList<ServedTarget> targetsForType(const QString& type, const QByteArray& data) {
    if (type == PasteboardTypes::plainText) {
        QList<ServedTarget> targets;
        for (const QByteArray& name : kTextTargets) {
            targets.append(
                {name, name, name == kStringTarget ? QString::fromUtf8(data).toLatin1() : data});
        }
        targets.append({kTextTarget, kUtf8StringType, data});
        return targets;
    }
    if (type == PasteboardTypes::html) {
        return {{kHtmlTarget, kHtmlTarget, data}};
    }
    if (type == PasteboardTypes::rtf) {
        return {{kRtfTargets[0], kRtfTargets[0], data}, {kRtfTargets[1], kRtfTargets[1], data}};
    }
    for (const ImageTarget& image : imageTargets()) {
        if (image.type == type) {
            return {{image.target, image.target, data}};
        }
    }
    const QByteArray name = targetForRawType(type);
    if (name.isEmpty() || isMetaTarget(name) || mappedTargetNames().contains(name)) {
        return {};
    }
    return {{name, name, data}};
}

// Whether `uri`, stored as `type`, goes into the URI list: every file URL, and a web URL
// only when it is one line that names no file (file references come from file URLs alone).
bool isListedUri(const QString& type, const std::optional<QByteArray>& uri) {
    if (!uri) {
        return false;
    }
    return type == PasteboardTypes::fileURL ||
           (type == PasteboardTypes::url && WebURL::isServable(*uri));
}

QList<ServedTarget> uriTargets(const QList<PasteboardItem>& items) {
    QList<QByteArray> uris;
    QList<QByteArray> fileUris;
    for (const PasteboardItem& item : items) {
        for (const QString& type : item.types) {
            const std::optional<QByteArray> uri = item.dataForType(type);
            if (!isListedUri(type, uri)) {
                continue;
            }
            uris.append(*uri);
            if (type == PasteboardTypes::fileURL) {
                fileUris.append(*uri);
            }
        }
    }
    if (uris.isEmpty()) {
        return {};
    }
    QList<ServedTarget> targets{{kUriListTarget, kUriListTarget, uriList(uris)}};
    if (!fileUris.isEmpty()) {
        targets.append(
            {kGnomeCopiedFilesTarget, kGnomeCopiedFilesTarget, "copy\n" + fileUris.join('\n')});
    }
    return targets;
}

}  // namespace

QList<ServedTarget> servedTargetsFor(const QList<PasteboardItem>& items) {
    QList<ServedTarget> served;
    QSet<QString> doneTypes;
    bool urisDone = false;
    for (const PasteboardItem& item : items) {
        for (const QString& type : item.types) {
            const std::optional<QByteArray> data = item.dataForType(type);
            if (!data || type == PasteboardTypes::concealed || doneTypes.contains(type)) {
                continue;
            }
            doneTypes.insert(type);
            if (type == PasteboardTypes::fileURL || type == PasteboardTypes::url) {
                if (!std::exchange(urisDone, true)) {
                    served += uriTargets(items);
                }
                continue;
            }
            served += targetsForType(type, *data);
        }
    }
    return served;
}

}  // namespace ClipboardTypeMapping
