#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// A translation that answers every text with "[context|source|n]", installed on the
// application for the life of the object, so that a test sees which texts were asked for,
// in which context and with which count. Qt replaces "%n" in the answer with the count.
class MarkingTranslator : public QTranslator {
public:
    MarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char* context, const char* sourceText, const char*,
                      int n) const override {
        return QStringLiteral("[%1|%2|%3]")
            .arg(QString::fromUtf8(context), QString::fromUtf8(sourceText), QString::number(n));
    }
    bool isEmpty() const override { return false; }
};
