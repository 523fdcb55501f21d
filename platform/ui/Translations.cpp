/*
 * Sets Qt up for Chinese: its own translator is installed once per application, and the default
 * locale is set to Chinese (China).
 */
#include "platform/ui/Translations.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool InstallQtChineseTexts() {
    // The translator belongs to the application and goes with it.
    static QPointer<QTranslator> installed;
    // A translator that was installed earlier and is still alive means there is nothing to do;
    // once its application deletes it, the pointer reads null and a new one is loaded.
    if (installed) return true;
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // Parented to the application, so it is freed along with it.
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(translator)) {
        std::fprintf(stderr, "Qt's Chinese texts not found in %s; Qt's dialogs stay English\n",
                     qPrintable(folder));
        // Freed at once, because no installed translator holds it.
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

void UseChineseLocale() {
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // With this option, 12345 shows as 12345 with no group separator.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);
}
