#pragma once

#include "core/Error.h"

#include <QString>

class AppSettings;

// Carries a user's settings and history over from the earlier edition, Pastehold, the
// first time this edition starts. Pastehold kept its settings in a file of the same format
// as ours, $XDG_CONFIG_HOME/Pastehold/settings.json, and its data, the history database
// included, in $XDG_DATA_HOME/Pastehold. Runs first thing in every process, the
// command-line ones included; never deletes the earlier edition's settings.
namespace LegacyMigration {

// The setting that records that the earlier settings were carried over.
inline const QString marker = QStringLiteral("migratedFromPastehold");

// $XDG_CONFIG_HOME/Pastehold/settings.json (see XdgDirectories::configHome); fails when no
// configuration folder is known.
Result<QString> defaultLegacySettingsFile();

// Unless `settings` holds the marker: copies every earlier setting whose key does not
// begin with "NS", "Apple" or "SU" and that `settings` does not hold yet, unchanged, then
// sets the marker (also when there were no earlier settings). Then, when
// `dataHome`/Pastehold exists and `dataHome`/Brimwell does not, moves the one to the
// other's place; a failed move writes "could not move <from> to <to>: <reason>" on
// standard error and start-up goes on. An empty `dataHome` skips the move.
void run(AppSettings& settings, const QString& legacySettingsFile, const QString& dataHome);

}  // namespace LegacyMigration
