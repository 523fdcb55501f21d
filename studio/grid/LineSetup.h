#pragma once

/// The choices of a wiring dialog, shared by the designer's grid editor and VexoForge; kept
/// apart from the wiring code so that VexoForge's headers need none of the grid's frame classes.
namespace LineWiring {

/// What a wiring dialog chose for one area (the designer's grid editor and VexoForge).
struct TLineSetup {
    /// Cell order: 0-9 in the designer's grid editor, 0-11 in VexoForge.
    int Order = 0;
    /// Red, green, blue ticked (and enabled).
    bool Ticked[3] = {true, true, true};
    /// Lines per colour (red, green, blue), 1 to 1000.
    int Counts[3] = {1, 1, 1};
    /// Colour order 1-6 (red-green-blue, red-blue-green, green-red-blue, green-blue-red,
    /// blue-red-green, blue-green-red).
    int ColorOrder = 1;
    /// Records per cell: VexoForge's "RGB加倍次数" while "RGB加倍" is ticked, else 1; the
    /// designer's grid editor leaves it 1.
    int Doubling = 1;
};

} // namespace LineWiring
