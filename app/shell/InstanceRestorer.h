#pragma once

#include "app/cli/ClipRestorer.h"

#include <QString>

// Restores a clip through the running app, which then owns the clipboard; when no app runs
// (or its folder cannot be used), through `fallback`.
class InstanceRestorer : public ClipRestorer {
public:
    explicit InstanceRestorer(ClipRestorer& fallback) : fallback_(fallback) {}

    Result<void> restore(const QList<ContentBlob>& blobs) override;

private:
    ClipRestorer& fallback_;
};
