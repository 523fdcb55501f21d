#include "platform/ui/SkinData.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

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
            sheet = QString::fromUtf8(file.read(MaxSkinFileSize));
    }
    FStyleSheet = sheet;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet);
}
