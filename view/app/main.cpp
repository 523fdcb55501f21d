// VexoView: the stand-alone player. An error that escapes any event is shown in a box over the
// player, and the program goes on.
#include "platform/ui/QtHostUi.h"
#include "platform/ui/Translations.h"
#include "platform/ui/VexoApplication.h"
#include "view/app/Unit1.h"

int main(int argc, char** argv) {
    TVexoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoView"));
    InstallQtChineseTexts();
    UseChineseLocale();
    // The player's boxes and file dialogs, and those of errors that escape an event, over the player.
    QtHostUi ui;
    view::TMainFrm frm(&ui);
    ui.SetParent(&frm);
    app.SetErrorHandler(ErrorBoxHandler(frm, ui));
    frm.show();
    frm.FormCreate(QApplication::arguments().mid(1));
    return app.exec();
}
