#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>
#include <QStringList>

// What a list model tells its views, one line per signal: "insert 0-2", "remove 3-3",
// "move 5>0" (the row before which it goes, counted before the move), "change 1-1" (every
// role), "shortcutBadge 0-8" (one role, by its QML name) and "reset". A
// QAbstractItemModelTester watches the model as well: a signal that does not match the
// model's rows aborts the test.
class RowLog {
public:
    explicit RowLog(QAbstractItemModel* model)
        : tester_(model, QAbstractItemModelTester::FailureReportingMode::Fatal) {
        const auto range = [](int first, int last) {
            return QStringLiteral("%1-%2").arg(first).arg(last);
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_,
                         [=, this](const QModelIndex&, int first, int last) {
                             lines << QStringLiteral("insert ") + range(first, last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context_,
                         [=, this](const QModelIndex&, int first, int last) {
                             lines << QStringLiteral("remove ") + range(first, last);
                         });
        QObject::connect(
            model, &QAbstractItemModel::rowsMoved, &context_,
            [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                lines << QStringLiteral("move %1>%2").arg(first).arg(destination);
            });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_,
                         [this] { lines << QStringLiteral("reset"); });
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, &context_,
            [=, this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                QStringList names;
                for (int role : roles) {
                    names << QString::fromUtf8(model->roleNames().value(role));
                }
                const QString what = names.isEmpty() ? QStringLiteral("change") : names.join('+');
                lines << what + ' ' + range(top.row(), bottom.row());
            });
    }

    QStringList lines;

private:
    QAbstractItemModelTester tester_;
    QObject context_;
};
