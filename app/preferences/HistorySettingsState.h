#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>

class AppSettings;

// What the settings window's History tab shows and changes. Every value is read from the
// settings when asked and every change is written there at once, so the rest of the app
// sees it at its next read. Main thread; `settings` must outlive it.
class HistorySettingsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 historyLimit READ historyLimit WRITE setHistoryLimit NOTIFY changed)
    Q_PROPERTY(qint64 retentionDays READ retentionDays WRITE setRetentionDays NOTIFY changed)
    Q_PROPERTY(
        qint64 maxItemMegabytes READ maxItemMegabytes WRITE setMaxItemMegabytes NOTIFY changed)
    Q_PROPERTY(bool persistHistory READ persistHistory WRITE setPersistHistory NOTIFY changed)
    Q_PROPERTY(bool ocrImages READ ocrImages WRITE setOcrImages NOTIFY changed)
    // "Text recognition is unavailable: <reason>", or empty while nothing is known to stop it.
    Q_PROPERTY(QString ocrUnavailable READ ocrUnavailable NOTIFY changed)
    // The pickers' entries, [{value, text}] in ascending order, and the current one's index.
    Q_PROPERTY(QVariantList historyLimitOptions READ historyLimitOptions NOTIFY changed)
    Q_PROPERTY(QVariantList retentionDaysOptions READ retentionDaysOptions NOTIFY changed)
    Q_PROPERTY(QVariantList maxItemMegabytesOptions READ maxItemMegabytesOptions NOTIFY changed)
    Q_PROPERTY(int historyLimitIndex READ historyLimitIndex NOTIFY changed)
    Q_PROPERTY(int retentionDaysIndex READ retentionDaysIndex NOTIFY changed)
    Q_PROPERTY(int maxItemMegabytesIndex READ maxItemMegabytesIndex NOTIFY changed)

public:
    // `onClear` asks the user whether and how to clear the history; `ocrUnavailable` tells
    // why text in images cannot be recognised (empty: it can; none given: it can).
    HistorySettingsState(AppSettings& settings, std::function<void()> onClear,
                         std::function<QString()> ocrUnavailable = {}, QObject* parent = nullptr);

    static const QList<int64_t>& historyLimitChoices();
    static const QList<int64_t>& retentionDaysChoices();
    static const QList<int64_t>& maxItemMegabytesChoices();

    // `options` as offered for a setting whose value is `value`: as listed when they hold
    // it, else with it added in ascending order, so a value set elsewhere stays selectable.
    static QList<int64_t> including(int64_t value, const QList<int64_t>& options);
    // "Never", "1 day", "1 week", "1 month", "3 months", "1 year", else "<n> days".
    static QString ageLabel(int64_t days);
    // "1,000 clips": the count grouped as the user's locale groups numbers.
    static QString clipCountLabel(int64_t count);
    // "500 MB", never grouped.
    static QString megabytesLabel(int64_t megabytes);

    int64_t historyLimit() const;
    void setHistoryLimit(qint64 value);
    int64_t retentionDays() const;
    void setRetentionDays(qint64 value);
    int64_t maxItemMegabytes() const;
    void setMaxItemMegabytes(qint64 value);
    bool persistHistory() const;
    void setPersistHistory(bool on);
    bool ocrImages() const;
    void setOcrImages(bool on);
    // As read at construction and at the last `refresh`: asking costs file checks, and the
    // answer only changes with what is installed.
    QString ocrUnavailable() const { return ocrUnavailableText_; }

    QVariantList historyLimitOptions() const;
    QVariantList retentionDaysOptions() const;
    QVariantList maxItemMegabytesOptions() const;
    int historyLimitIndex() const;
    int retentionDaysIndex() const;
    int maxItemMegabytesIndex() const;

    // "Clear history…": the confirmation given at construction.
    Q_INVOKABLE void clearHistory();
    // Announces every value again, for a window about to be shown after changes elsewhere.
    void refresh();

signals:
    void changed();

private:
    void store(const QString& key, const QVariant& value);
    void readOcrUnavailable();

    AppSettings& settings_;
    std::function<void()> onClear_;
    std::function<QString()> ocrUnavailable_;
    QString ocrUnavailableText_;
};
