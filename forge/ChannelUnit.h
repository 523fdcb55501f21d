#pragma once

#include <vector>

#include <QString>

#include "studio/grid/ChipConstants.h"
#include "studio/grid/FrameDataUnit.h"

/// VexoForge's output channels: the wiring list expanded into single-channel entries, one entry
/// per output line, in wiring order. A channel's number is its position in that list (from 1).
namespace forge {

/// Most channels an output expands a wiring to, the same in both programs.
using ChipConstants::MaxOutputChannels;

/// Appends the record's channel entries to the list: new records holding only `Row`, `Col` and
/// one bit of `Flags` (1 red, 2 green, 4 blue). The primaries are taken in the record's colour
/// order (1 RGB, 2 RBG, 3 GRB, 4 GBR, 5 BRG, 6 BGR; any other order adds nothing); each primary
/// whose bit is set adds its count of entries (a count below 1 adds none). The list never grows
/// past `limit` entries; false when the record had more to add than that allowed.
bool ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int limit = MaxOutputChannels);

/// Every record of the wiring expanded in order; false (the list cut at `limit`) when the wiring
/// expands to more channels than that.
bool ExpandWiring(const std::vector<TLineData>& wiring, std::vector<TLineData>& list,
                  int limit = MaxOutputChannels);

/// Why the wiring cannot drive a grid of rows x cols: a record whose cell lies outside it (a
/// wiring kept from a program of another grid, or moved past its edge). The message names the
/// grid and the one the wiring needs (from row and column 0 to its farthest cell, widened by
/// as much as a cell lies above or left of row and column 0); empty when every record lies inside.
QString WiringOutsideGridMessage(const std::vector<TLineData>& wiring, int rows, int cols);

/// The primary of a channel entry: 0 red when its flags hold bit 1, else 1 green for bit 2, else
/// 2 blue for bit 4; -1 for an entry with none of them.
int ChannelPrimary(const TLineData& entry);

} // namespace forge
