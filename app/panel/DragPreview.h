#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The picture that follows the pointer while a card is dragged: the clip's thumbnail fit
// within `thumbnailBox`, or without one its title on a plain background, wrapped to at most
// `titleLines` lines of at most `titleWidth` pixels (the last one elided), padded
// `titlePadding` on every side.
namespace DragPreview {

constexpr QSize thumbnailBox{120, 90};
constexpr int titleLines = 3;
constexpr int titleWidth = 160;
constexpr int titlePadding = 10;
constexpr qreal titlePointSize = 12;

QImage image(const std::optional<QImage>& thumbnail, const QString& title,
             const QFont& font = QFont());

}  // namespace DragPreview
