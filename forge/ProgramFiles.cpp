#include "forge/ProgramFiles.h"

#include <cstdio>

#include <QFile>

#include "forge/FrameDataUnit.h"
#include "forge/UndoUnit.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"

namespace forge {

bool TProgramFiles::OpenProgram(const QString& name) {
    TLayers fresh;
    {
        TBusyCursor busy(Ui);
        TProgressDisplay progress(Ui);
        try {
            TOldLayerStream stream(&fresh);
            stream.MemoryBudget = MemoryBudget;
            stream.OnProgress = [&](int percent) { progress.Report(percent); };
            stream.LoadFromFile(name);
        } catch (const ERefused& e) {
            // A valid file whose beats do not fit in memory says so, not that its format is bad.
            if (Ui) Ui->MessageBox(e.Message(), QStringLiteral("警告"), TMsgIcon::Warning);
            return false;
        } catch (const EFOpenError& e) {
            // So does a file that cannot be opened at all (a pipe or a device is never opened).
            if (Ui) Ui->MessageBox(e.Message(), QStringLiteral("警告"), TMsgIcon::Warning);
            return false;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "open program: %s\n", e.what());
            if (Ui) Ui->MessageBox(QStringLiteral("文件格式错误"), QStringLiteral("警告"), TMsgIcon::Warning);
            return false;
        }
    }
    TLayer& layer = *fresh.SelectedLayer();
    if (layer.FrameCount() == 0) layer.AddBlankFrame();
    fresh.SetHostUi(Ui);
    Layers.Swap(fresh);

    FileName = name;
    Backup = name.toLower().contains(QStringLiteral(".tol.bak"));
    Title = Backup ? name.chopped(4) : name;
    Modified = false;
    if (Journals) {
        // The old layers go with `fresh`: the journals must not keep pointing at them.
        Journals->Bind(Layers.SelectedLayer());
        Journals->InitUndoFiles();
    }
    return true;
}

bool TProgramFiles::SaveProgram(const QString& name) {
    if (Saving) return false;
    Saving = true;
    TBusyCursor busy(Ui);
    const QString backup = name + QStringLiteral(".bak");
    // An existing backup stays: the previous file is then simply replaced below.
    const bool movedToBackup = QFile::exists(name) && RenameNoReplace(name, backup);
    try {
        TOldLayerStream stream(&Layers);
        stream.SaveToFile(name);
    } catch (...) {
        // Whatever was thrown, a later save may try again.
        if (movedToBackup && !QFile::exists(name)) RenameNoReplace(backup, name);
        Saving = false;
        if (Ui) Ui->MessageBox(CaughtErrorMessage(), QStringLiteral("错误"), TMsgIcon::Error);
        return false;
    }
    Modified = false;
    Saving = false;
    return true;
}

} // namespace forge
