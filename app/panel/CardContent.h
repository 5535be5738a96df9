#pragma once

#include "core/ClipItem.h"

#include <QString>
#include <QtGlobal>

// What a card shows of one clip, worked out here so that the card only draws it.
namespace CardContent {

// The text body shows at most this many characters (user-perceived ones, never half of one).
constexpr qsizetype bodyTextLimit = 600;
// Only the first this many cards carry a Ctrl-digit badge.
constexpr int shortcutBadgeCount = 9;

// The text of the card's text body: the clip's text without leading and trailing blanks and
// line breaks, cut to its first `bodyTextLimit` characters. Text and rich-text clips without
// text fall back to their title; empty when nothing but blanks remains.
QString bodyText(const ClipItem& item);

// The tag in the card's corner: a rich-text clip's subtitle, "RTF" when it has none; an
// other-kind clip's subtitle; empty for every other clip.
QString tag(const ClipItem& item);

// Whether the clip has recognised text to search (image cards then show the badge).
bool hasRecognizedText(const ClipItem& item);

// The Ctrl-digit badge of the card at `index` on the shelf: "Ctrl+1" … "Ctrl+9" for the first
// nine cards, empty from the tenth on.
QString shortcutBadge(int index);

}  // namespace CardContent
