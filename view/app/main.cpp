// VexoView: the stand-alone player.
#include <QApplication>

#include "platform/ui/Translations.h"
#include "view/app/Unit1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoView"));
    InstallQtChineseTexts();
    UseChineseLocale();
    view::TMainFrm frm;
    frm.show();
    frm.FormCreate(QApplication::arguments().mid(1));
    return app.exec();
}
