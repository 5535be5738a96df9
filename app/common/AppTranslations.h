#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The user's language for the app's windows: Brimwell's own translation and Qt's (the texts
// of Qt's standard dialogs and buttons), installed on the running QCoreApplication for as long
// as this object lives, so that the QML engine and the widgets both use them. Create it after
// the application object and before any window; a language without a translation leaves the
// English texts.
class AppTranslations {
public:
    // Loads, for `locale`'s languages in order of preference, `brimwell_<lang>.qm` from the
    // first of `folders` that has one and `qtbase_<lang>.qm` from Qt's translations folder,
    // and installs what was found.
    explicit AppTranslations(const QLocale& locale = QLocale(),
                             const QStringList& folders = AppTranslations::folders());
    ~AppTranslations();

    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    // Where Brimwell's translations are looked for, in this order: the folder "translations"
    // beside the running executable (where the build puts them) and the installed data
    // folder. Fixed by the build: no environment variable or working folder changes them.
    static QStringList folders();

    // The file Brimwell's translation was loaded from; empty when none was.
    QString ownFile() const { return ownFile_; }
    // Whether Qt's own translation for the language was loaded.
    bool hasQtTranslation() const { return qtInstalled_; }

private:
    QTranslator qt_;
    QTranslator own_;
    QString ownFile_;
    bool qtInstalled_ = false;
};
