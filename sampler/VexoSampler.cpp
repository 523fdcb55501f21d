// Program entry of VexoSampler: the application, the sampler window as its only form, and the
// message loop. An error that escapes any event is shown in a box over the window, and the
// program goes on.
#include "platform/ui/QtHostUi.h"
#include "platform/ui/Translations.h"
#include "platform/ui/VexoApplication.h"
#include "sampler/ScreenGrabber.h"
#include "sampler/Unit1.h"

int main(int argc, char** argv) {
    TVexoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoSampler"));
    InstallQtChineseTexts();
    UseChineseLocale();
    QtHostUi ui;
    sampler::TQtScreenGrabber grabber;
    TForm1 form(ui, grabber);
    ui.SetParent(&form);
    app.SetErrorHandler(ErrorBoxHandler(form, ui));
    form.show();
    return app.exec();
}
