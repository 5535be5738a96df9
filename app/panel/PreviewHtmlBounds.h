#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What HTML may hold for the preview to lay it out as a page. Laying out a table inside a
// table takes about twice as long per level, so a few hundred bytes of nested tables would
// take minutes; many cells or a long document take seconds. Past these bounds the preview
// shows text instead. Tags are found by a single pass over the bytes, without parsing:
// a "<table" in a comment's or a script's text counts too, which only errs towards text.
namespace PreviewHtmlBounds {

inline constexpr qsizetype maxBytes = 256 * 1024;
// Tables inside tables, counting the outermost.
inline constexpr int maxTableDepth = 8;
// Cells (td and th) in all tables together.
inline constexpr int maxTableCells = 2000;
// The layout work, with each byte weighing 2 to the power of the number of tables it sits
// in: a long document may not sit deep in tables either.
inline constexpr qint64 maxLayoutWork = 4LL * maxBytes;

// Whether `html` is within every bound: no longer than `maxBytes`, tables open inside one
// another no deeper than `maxTableDepth` (a table left open counts as open until the end),
// no more than `maxTableCells` cells and no more than `maxLayoutWork` of work. Tag names are
// matched without regard to case.
bool fitsLayout(QByteArrayView html);

}  // namespace PreviewHtmlBounds
