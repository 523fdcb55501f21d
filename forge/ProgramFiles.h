#pragma once

#include <cstdint>

#include <QString>

class HostUi;

namespace forge {

class TLayers;
struct TJournals;

/// The program-file side of VexoForge's main window: opening a .tol program into the layer list
/// and saving it with a backup of the previous file. Holds the current file name, the title,
/// the backup, saving and modified flags.
class TProgramFiles {
public:
    /// Over the window's layer list; `ui` shows messages and the busy cursor; `journals`, when
    /// given, are bound to the opened program.
    TProgramFiles(TLayers& layers, HostUi* ui, TJournals* journals = nullptr)
        : Layers(layers), Ui(ui), Journals(journals) {}

    /// Reads the program into new layers and puts them in place only when the whole file was
    /// read; otherwise shows "文件格式错误" (or, for beats that do not fit in memory, the memory
    /// message) and leaves the program, its name and its journals as they were. On success the journals apply to the selected layer with no records and their
    /// files are emptied.
    bool OpenProgram(const QString& name);
    /// Renames an existing file to name + ".bak" unless that backup exists, then writes the
    /// program through a temporary file renamed over `name`. A failed write is shown (caption
    /// "错误") and returns false; the previous file is then back in its place.
    bool SaveProgram(const QString& name);

    QString FileName;
    /// The name shown in the window's title: a backup's name without its ".bak".
    QString Title;
    /// Set when the opened name contains ".tol.bak".
    bool Backup = false;
    /// On only while `SaveProgram` runs; a save arriving meanwhile does nothing.
    bool Saving = false;
    bool Modified = false;
    /// Memory the beats of an opened program may take; 0: what the system has available.
    uint64_t MemoryBudget = 0;

private:
    TLayers& Layers;
    HostUi* Ui;
    TJournals* Journals;
};

} // namespace forge
