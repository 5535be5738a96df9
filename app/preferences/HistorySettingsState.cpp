/*
 * Backs the History tab. Each property getter reads AppSettings afresh, and each setter writes
 * through store, which emits changed so every bound property is read again. The picker lists are
 * built from fixed choice tables, widened by including() with the current stored value, and each
 * entry is labelled by one of the static label functions. The OCR reason is the only cached value:
 * it is read at construction and again on refresh.
 */
#include "app/preferences/HistorySettingsState.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <limits>

namespace {

// `value` as the count a translation picks its plural form by, held within int's range.
int pluralCount(int64_t value) {
    // Clamping instead of casting stops a huge stored value such as 3,000,000,000 from wrapping to
    // a negative count; it becomes INT_MAX instead.
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

// Builds the [{value, text}] maps the pickers bind to, in the order of `values`, with `label`
// supplying each entry's text.
QVariantList optionList(const QList<int64_t>& values, QString (*label)(int64_t)) {
    QVariantList list;
    for (const int64_t value : values) {
        list.append(QVariantMap{{QStringLiteral("value"), qint64(value)},
                                {QStringLiteral("text"), label(value)}});
    }
    return list;
}

// Searches the same widened list the Options property shows, so the index points at a shown entry.
// With retention 14 the list is 0, 1, 7, 14, 30, 90, 365 and the index is 3. It is never -1,
// because including() always holds the value.
int indexOf(int64_t value, const QList<int64_t>& options) {
    return int(HistorySettingsState::including(value, options).indexOf(value));
}

}  // namespace

HistorySettingsState::HistorySettingsState(AppSettings& settings, std::function<void()> onClear,
                                           std::function<QString()> ocrUnavailable, QObject* parent)
    : QObject(parent),
      settings_(settings),
      onClear_(std::move(onClear)),
      ocrUnavailable_(std::move(ocrUnavailable)) {
    // Filled here so the property has a value before the first refresh.
    readOcrUnavailable();
}

const QList<int64_t>& HistorySettingsState::historyLimitChoices() {
    static const QList<int64_t> choices = {100, 250, 500, 1000, 2500, 5000, 10000};
    return choices;
}

const QList<int64_t>& HistorySettingsState::retentionDaysChoices() {
    static const QList<int64_t> choices = {0, 1, 7, 30, 90, 365};
    return choices;
}

const QList<int64_t>& HistorySettingsState::maxItemMegabytesChoices() {
    static const QList<int64_t> choices = {5, 10, 25, 50, 100, 250, 500};
    return choices;
}

// Returns `options` untouched when the value is already listed. Otherwise it returns a sorted copy
// with the value added: a history limit of 300, for example, lands between 250 and 500.
QList<int64_t> HistorySettingsState::including(int64_t value, const QList<int64_t>& options) {
    if (options.contains(value)) {
        return options;
    }
    QList<int64_t> list = options;
    list.append(value);
    std::sort(list.begin(), list.end());
    return list;
}

QString HistorySettingsState::ageLabel(int64_t days) {
    switch (days) {
        case 0:
            return tr("Never");
        case 1:
            return tr("1 day");
        case 7:
            return tr("1 week");
        case 30:
            return tr("1 month");
        case 90:
            return tr("3 months");
        case 365:
            return tr("1 year");
        default:
            // Only day counts outside the table reach this line; 14 gives "14 days", and %n lets
            // the translation pick the plural form.
            return tr("%n days", nullptr, pluralCount(days));
    }
}

QString HistorySettingsState::clipCountLabel(int64_t count) {
    // %Ln formats the count with the locale's digit grouping.
    return tr("%Ln clips", nullptr, pluralCount(count));
}

QString HistorySettingsState::megabytesLabel(int64_t megabytes) {
    // QString::number never groups digits, so 1000 shows as "1000 MB".
    return tr("%1 MB").arg(QString::number(megabytes));
}

int64_t HistorySettingsState::historyLimit() const {
    return settings_.integerValue(SettingsKey::historyLimit);
}
void HistorySettingsState::setHistoryLimit(qint64 value) {
    store(SettingsKey::historyLimit, value);
}
int64_t HistorySettingsState::retentionDays() const {
    return settings_.integerValue(SettingsKey::retentionDays);
}
void HistorySettingsState::setRetentionDays(qint64 value) {
    store(SettingsKey::retentionDays, value);
}
int64_t HistorySettingsState::maxItemMegabytes() const {
    return settings_.integerValue(SettingsKey::maxItemMegabytes);
}
void HistorySettingsState::setMaxItemMegabytes(qint64 value) {
    store(SettingsKey::maxItemMegabytes, value);
}
bool HistorySettingsState::persistHistory() const {
    return settings_.boolValue(SettingsKey::persistHistory);
}
void HistorySettingsState::setPersistHistory(bool on) {
    store(SettingsKey::persistHistory, on);
}
bool HistorySettingsState::ocrImages() const {
    return settings_.boolValue(SettingsKey::ocrImages);
}
void HistorySettingsState::setOcrImages(bool on) {
    store(SettingsKey::ocrImages, on);
}

void HistorySettingsState::readOcrUnavailable() {
    // With no callback the text is empty, which the tab shows as OCR being available.
    ocrUnavailableText_ = ocrUnavailable_ ? ocrUnavailable_() : QString();
}

QVariantList HistorySettingsState::historyLimitOptions() const {
    return optionList(including(historyLimit(), historyLimitChoices()), &clipCountLabel);
}
QVariantList HistorySettingsState::retentionDaysOptions() const {
    return optionList(including(retentionDays(), retentionDaysChoices()), &ageLabel);
}
QVariantList HistorySettingsState::maxItemMegabytesOptions() const {
    return optionList(including(maxItemMegabytes(), maxItemMegabytesChoices()), &megabytesLabel);
}
int HistorySettingsState::historyLimitIndex() const {
    return indexOf(historyLimit(), historyLimitChoices());
}
int HistorySettingsState::retentionDaysIndex() const {
    return indexOf(retentionDays(), retentionDaysChoices());
}
int HistorySettingsState::maxItemMegabytesIndex() const {
    return indexOf(maxItemMegabytes(), maxItemMegabytesChoices());
}

void HistorySettingsState::clearHistory() {
    // Without a callback the button does nothing; the callback decides whether anything is
    // cleared.
    if (onClear_) {
        onClear_();
    }
}

void HistorySettingsState::refresh() {
    // The OCR text is read again before the signal, so bindings see the new reason.
    readOcrUnavailable();
    emit changed();
}

void HistorySettingsState::store(const QString& key, const QVariant& value) {
    // A value that cannot be written shows the stored one again.
    [[maybe_unused]] const Result<void> stored = settings_.setValue(key, value);
    // Every property shares this one signal, so a single change makes the view re-read all of
    // them, including the option lists and indexes.
    emit changed();
}
