#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// Sets (or, with none, unsets) an environment variable for the life of the guard, then
// puts back what was there.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            saved_ = qgetenv(name);
        }
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvironmentGuard() { saved_ ? qputenv(name_, *saved_) : qunsetenv(name_); }

    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};
