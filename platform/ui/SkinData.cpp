#include "platform/ui/SkinData.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// A skin colours the text of every widget in every state, so a disabled command would look like
// an enabled one. These rules grey the text of what is disabled; they come first, so a skin
// that styles its disabled widgets itself keeps its own look.
const QString DisabledLook = QStringLiteral("*:disabled { color: #8c8c8c; }\n"
                                            "QMenu::item:disabled { color: #8c8c8c; }\n");

} // namespace

void TSkinData::SetSkinFile(const QString& file) {
    FSkinFile = file;
    Apply();
}

void TSkinData::SetActive(bool active) {
    FActive = active;
    Apply();
}

void TSkinData::Apply() {
    QString sheet;
    if (FActive && !FSkinFile.isEmpty()) {
        const QFileInfo info(FSkinFile);
        QFile file(FSkinFile);
        // A skin that cannot be read leaves the windows in their own look; the user is not told.
        if (!info.isFile() || info.size() > MaxSkinFileSize || !file.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "skin not applied: %s\n", qPrintable(FSkinFile));
        else
            sheet = DisabledLook + QString::fromUtf8(file.read(MaxSkinFileSize));
    }
    FStyleSheet = sheet;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet);
}
