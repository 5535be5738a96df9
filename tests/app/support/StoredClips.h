#pragma once

#include "app/support/BrimwellHome.h"

#include <QList>
#include <QStringList>
#include <cstdint>

// Text clips in the history file of a private home, written and read as the app stores
// them. A history that cannot be opened or written adds a test failure.

// Stores one text clip per title, the ones in `pinned` pinned; returns their ids.
QList<int64_t> storeTextClips(const BrimwellHome& home, const QStringList& titles,
                              const QStringList& pinned = {});

// The titles of every clip in the history, sorted.
QStringList storedTitles(const BrimwellHome& home);
