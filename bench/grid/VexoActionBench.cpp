// One Step of each running-light effect on a 64 x 64 beat of a VexoStudio grid layer, beside a
// memcpy of the same beat's bytes. Each effect also reports "x_memcpy": its time per Step divided
// by the time of the memcpy, both measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"

namespace {

constexpr int kSize = 64;

/// A 64 x 64 layer with one section holding one beat of varied colours.
struct TBench {
    TFrameDataLayer Layer;
    TFrameLayerBeats Beats{&Layer};
    TBench() {
        Layer.SetRows(kSize);
        Layer.SetCols(kSize);
        auto section = std::make_unique<TSection>();
        auto beat = TFrameData::Create(kSize, kSize);
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                beat->SetColor(r, c, uint32_t(r * 4) | uint32_t(c * 4) << 8);
        section->Add(std::move(beat));
        Layer.AddSection(std::move(section));
    }
};

double MemcpySeconds(int64_t iterations) {
    std::vector<uint8_t> from(size_t(kSize) * kSize * 3, 0x33), to(from.size());
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Step(benchmark::State& state) {
    TBench bench;
    TVexoCommand cmd(&bench.Beats);
    IVexoCommand* effects[] = {cmd.Move.get(),      cmd.CenterTwo.get(), cmd.JiaoCuo.get(),
                               cmd.XieXiang.get(),  cmd.LuoXuan.get(),   cmd.SType.get(),
                               cmd.FangGuang.get(), cmd.VType.get()};
    IVexoCommand* effect = effects[state.range(0)];
    const QRect rect = RectLTRB(0, 0, kSize - 1, kSize - 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto beat = effect->Step(0, 0, rect);
        benchmark::DoNotOptimize(beat.get());
    }
    const double stepSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_memcpy"] = stepSeconds / MemcpySeconds(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 3);
}

void BM_MemcpyBeat(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(kSize) * kSize * 3, 0x33), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

} // namespace

BENCHMARK(BM_MemcpyBeat);
// 0 "移动", 1 "中对称移动", 2 "交错移动", 3 "斜向移动", 4 "螺旋移动", 5 "S型移动", 6 "放光芒移动", 7
// "V型移动"
BENCHMARK(BM_Step)->DenseRange(0, 7);
BENCHMARK_MAIN();
