#pragma once

#include <cstdint>
#include <vector>

class HostUi;

/// What the level-table dialog, the wiring block paste window and the wiring information window
/// need of the grid-program editor that hosts them. VexoStudio's grid-program editor window and
/// VexoForge's main window each provide one.
class IWiringHost {
public:
    virtual ~IWiringHost() = default;

    /// The level table of a colour (0 red, 1 green, 2 blue), edited in place.
    virtual std::vector<uint8_t>& LevelTable(int colour) = 0;
    /// The 128-level chip output with the three level tables.
    virtual void Compile128Level() = 0;
    /// Adds the copied wiring block with its first record at (rowOffset, colOffset).
    virtual void PasteLineBlock(int rowOffset, int colOffset) = 0;
    /// The wiring information window was closed by the user.
    virtual void WiringInfoClosed() = 0;
    /// Message boxes and file dialogs.
    virtual HostUi* WiringUi() = 0;
};
