// Program entry of VexoSampler: the application, the sampler window as its only form, and the
// message loop.
#include <QApplication>

#include "platform/ui/QtHostUi.h"
#include "platform/ui/Translations.h"
#include "sampler/ScreenGrabber.h"
#include "sampler/Unit1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexoSampler"));
    InstallQtChineseTexts();
    UseChineseLocale();
    QtHostUi ui;
    sampler::TQtScreenGrabber grabber;
    TForm1 form(ui, grabber);
    ui.SetParent(&form);
    form.show();
    return app.exec();
}
