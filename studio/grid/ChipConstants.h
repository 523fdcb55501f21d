#pragma once

#include <array>
#include <cstdint>

/// Chip constants shared by VexoStudio's chip writers and VexoForge's writers and chip import.
namespace ChipConstants {

/// Address-line order of the 29C010 boards, applied inside every 4096-byte block of an image.
/// Entry k names the address line of the board that carries bit (11 - k) of a byte's offset
/// within its block: entry 0 serves the offset's most significant bit (11), entry 11 its least
/// significant bit (0). A byte at offset j of a block is written at the offset whose bit
/// AddressLineOrder[k] is set for every k where bit (11 - k) of j is set. The chip import reads
/// the same entries the other way round: bit AddressLineOrder[k] of a stored offset gives bit
/// (11 - k) of the program offset.
/// The board crosses the eight upper lines (bits 11..4 go to lines 9, 6, 11, 4, 10, 5, 8, 7) and
/// carries the four lowest on their own lines, so an image is rearranged in 16-byte pieces.
inline constexpr std::array<int, 12> AddressLineOrder = {9, 6, 11, 4, 10, 5, 8, 7, 3, 2, 1, 0};

/// Most output channels a wiring may expand to in either program's chip outputs (192 cards of
/// 768 channels, the most a RA32V256 file addresses). A wiring is outside input: beyond this it
/// is refused, not expanded.
inline constexpr int MaxOutputChannels = 192 * 768;

/// Bytes of one address-permuted block of a 29C010 image.
inline constexpr int AddressBlockSize = 4096;

/// Default level tables of 128-level output: entry i is the output level (0..127) of a
/// channel whose 8-bit component lies in step i (component >> 4).
inline constexpr std::array<uint8_t, 16> DefaultRedLevels = {0,  12, 17, 22, 27, 31, 34,  38,
                                                             44, 51, 58, 65, 75, 88, 103, 110};
inline constexpr std::array<uint8_t, 16> DefaultGreenLevels = {0,  10, 17, 21, 27, 31, 36,  39,
                                                               44, 53, 62, 70, 80, 95, 113, 127};
inline constexpr std::array<uint8_t, 16> DefaultBlueLevels = {0,  11, 18, 21, 26, 32,  39,  44,
                                                              50, 57, 63, 72, 85, 100, 113, 127};

} // namespace ChipConstants
