#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

/// Seeded random sequences of edits checked step by step against a plain model, for the
/// journals of both grid editors. A step is an operation number and four raw random numbers
/// that the runner maps onto the state it finds (a beat index modulo the beat count, ...), so
/// that any subsequence of a sequence is again a valid sequence: a failing run is shrunk by
/// dropping steps and printed as a table ready to paste into a regression test.
namespace SequenceCheck {

struct TStep {
    int Op = 0;
    uint32_t A = 0, B = 0, C = 0, D = 0;
};

/// Where a run went wrong: the index of the step after which the engine and the model differ.
struct TFailure {
    bool Failed = false;
    size_t Step = 0;
    std::string What;
};

/// Runs a whole sequence on a fresh engine and model; stops at the first difference.
using TRunner = std::function<TFailure(const std::vector<TStep>&)>;

/// `count` steps drawn from the seed; operation i is drawn with weight weights[i].
inline std::vector<TStep> Generate(uint64_t seed, int count, const std::vector<int>& weights) {
    std::mt19937_64 rng(seed);
    std::discrete_distribution<int> op(weights.begin(), weights.end());
    std::vector<TStep> steps;
    steps.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TStep s;
        s.Op = op(rng);
        s.A = uint32_t(rng());
        s.B = uint32_t(rng());
        s.C = uint32_t(rng());
        s.D = uint32_t(rng());
        steps.push_back(s);
    }
    return steps;
}

/// The shortest failing sequence found by cutting after the failing step and then dropping
/// chunks of steps, halving the chunk size down to single steps, while the run still fails.
inline std::vector<TStep> Shrink(std::vector<TStep> steps, const TRunner& run, TFailure& failure) {
    failure = run(steps);
    if (!failure.Failed) return steps;
    steps.resize(failure.Step + 1);
    for (size_t chunk = std::max<size_t>(steps.size() / 2, 1);; chunk /= 2) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (size_t at = 0; at < steps.size();) {
                std::vector<TStep> shorter(steps.begin(), steps.begin() + long(at));
                shorter.insert(shorter.end(), steps.begin() + long(std::min(at + chunk, steps.size())),
                               steps.end());
                const TFailure f = shorter.empty() ? TFailure{} : run(shorter);
                if (f.Failed) {
                    shorter.resize(f.Step + 1);
                    steps = std::move(shorter);
                    failure = f;
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
        }
        if (chunk == 1) break;
    }
    return steps;
}

/// The steps as C++ table rows, e.g. "{opDelete, 12u, 7u, 0u, 3u},".
inline std::string Format(const std::vector<TStep>& steps, const std::vector<const char*>& names) {
    std::string out;
    for (const TStep& s : steps) {
        char line[160];
        std::snprintf(line, sizeof line, "    {%s, %uu, %uu, %uu, %uu},\n",
                      s.Op >= 0 && size_t(s.Op) < names.size() ? names[size_t(s.Op)] : "?", s.A, s.B, s.C,
                      s.D);
        out += line;
    }
    return out;
}

/// A runner that replays the steps on a fresh `Run` (a type with `TFailure Run(steps)`).
template <class Run> TFailure RunFresh(const std::vector<TStep>& steps) {
    Run run;
    return run.Run(steps);
}

/// Runs a table of steps (a shrunk sequence) once: where it fails, or an empty text.
inline std::string Where(const TRunner& run, const std::vector<TStep>& steps) {
    const TFailure f = run(steps);
    return f.Failed ? "step " + std::to_string(f.Step) + ": " + f.What : std::string();
}

/// The seeds and length of the runs: the fixed seeds with `fixedSteps` steps each, or the seed
/// in VEXO_SEQ_SEED ("random" draws one) with VEXO_SEQ_STEPS steps (default `fixedSteps`).
struct TPlan {
    std::vector<uint64_t> Seeds;
    int Steps = 0;
};

inline TPlan Plan(const std::vector<uint64_t>& fixedSeeds, int fixedSteps) {
    TPlan plan{fixedSeeds, fixedSteps};
    if (const char* steps = std::getenv("VEXO_SEQ_STEPS")) plan.Steps = std::atoi(steps);
    if (const char* seed = std::getenv("VEXO_SEQ_SEED")) {
        if (std::string(seed) == "random")
            plan.Seeds = {(uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
        else
            plan.Seeds = {std::strtoull(seed, nullptr, 0)};
    }
    return plan;
}

/// Runs every seed of the plan; returns a report of the first failure (seed, shrunk steps), or
/// an empty text.
inline std::string RunPlan(const TPlan& plan, const std::vector<int>& weights, const TRunner& run,
                           const std::vector<const char*>& names) {
    for (uint64_t seed : plan.Seeds) {
        std::fprintf(stderr, "sequence seed %llu, %d steps\n", (unsigned long long)seed, plan.Steps);
        const std::vector<TStep> steps = Generate(seed, plan.Steps, weights);
        TFailure failure = run(steps);
        if (!failure.Failed) continue;
        const std::string first = failure.What;
        const size_t at = failure.Step;
        const std::vector<TStep> shortest = Shrink(steps, run, failure);
        return "seed " + std::to_string(seed) + " failed at step " + std::to_string(at) + ": " + first +
               "\nshortest failing sequence (" + std::to_string(shortest.size()) + " steps, " + failure.What +
               "):\n" + Format(shortest, names);
    }
    return {};
}

} // namespace SequenceCheck
