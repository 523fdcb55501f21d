#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>

#include "platform/Polygons.h"

/// Coverage runs laid out as rows, for tests to compare: each row that has coverage, from its first
/// covered pixel to its last, one byte per pixel (0 where no run covers it).
struct TRowsOfCoverage {
    std::vector<QPoint> Rows;
    std::vector<std::vector<uint8_t>> Coverage;
    bool Empty() const { return Rows.empty(); }
};

inline TRowsOfCoverage CoverageRows(const TCoverageRuns& runs) {
    TRowsOfCoverage out;
    for (const TCoverageRuns::TRun& run : runs.Runs) {
        if (out.Rows.empty() || out.Rows.back().y() != run.Y) {
            out.Rows.push_back(QPoint(run.X, run.Y));
            out.Coverage.emplace_back();
        }
        std::vector<uint8_t>& row = out.Coverage.back();
        row.resize(size_t(run.X - out.Rows.back().x()), 0);
        for (uint32_t i = 0; i < run.Length; ++i)
            row.push_back(runs.At(run, i));
    }
    return out;
}

/// Whether the runs keep their order (rows from the top, runs from the left, never overlapping),
/// begin and end with covered pixels, and count the pixels they cover.
inline bool WellFormedRuns(const TCoverageRuns& runs) {
    int64_t pixels = 0;
    for (size_t k = 0; k < runs.Runs.size(); ++k) {
        const TCoverageRuns::TRun& run = runs.Runs[k];
        if (run.Length == 0 || runs.At(run, 0) == 0 || runs.At(run, run.Length - 1) == 0) return false;
        if (k > 0) {
            const TCoverageRuns::TRun& before = runs.Runs[k - 1];
            if (before.Y > run.Y || (before.Y == run.Y && int64_t(before.X) + before.Length > run.X))
                return false;
        }
        for (uint32_t i = 0; i < run.Length; ++i)
            pixels += runs.At(run, i) != 0 ? 1 : 0;
    }
    return pixels == runs.Pixels();
}
