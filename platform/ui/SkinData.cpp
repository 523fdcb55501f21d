#include "platform/ui/SkinData.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "platform/Errors.h"
#include "platform/Stream.h"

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
        // A skin that cannot be read leaves the windows in their own look; the user is not told.
        std::unique_ptr<QFile> file;
        try {
            file = OpenReadDevice(FSkinFile);
        } catch (const EFOpenError&) {
        }
        if (!file || file->size() > MaxSkinFileSize)
            std::fprintf(stderr, "skin not applied: %s\n", qPrintable(FSkinFile));
        else
            sheet = DisabledLook + QString::fromUtf8(file->read(MaxSkinFileSize));
    }
    FStyleSheet = sheet;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(sheet);
}
