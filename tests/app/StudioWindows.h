#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "studio/app/MainUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"

/// VexoStudio's designer, grid editor and play window bound as the program binds them, every
/// dialog answered by one scripted host UI, the designer's settings in a folder of the test's own.
template <class TUi = ScriptedHostUi> struct TStudioWindows {
    QTemporaryDir Dir;
    TUi Ui;
    TProgramFrm Program;
    TPlayFrm Play;
    std::unique_ptr<TMainFrm> Frm = std::make_unique<TMainFrm>();

    TStudioWindows() {
        Frm->OpenSettings = [this] {
            return std::make_unique<QSettings>(Dir.filePath("VexoShow.conf"), QSettings::IniFormat);
        };
        Program.SetHostUi(&Ui);
        Frm->SetHostUi(&Ui);
        Play.SetHostUi(&Ui);
        Play.BindProgramFrm(Program);
        Frm->BindProgramFrm(Program);
        Frm->BindPlayFrm(Play);
    }
};
