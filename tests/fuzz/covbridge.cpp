// Bridges GCC's -fsanitize-coverage=trace-pc (and float trace-cmp hooks) to libFuzzer's
// inline 8-bit counters: AFL-style edge hashing of the caller PCs.
#include <cstddef>
#include <cstdint>
extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const uintptr_t* start, const uintptr_t* end);
namespace {
constexpr size_t kSlots = 1 << 16;
alignas(64) uint8_t counters[kSlots];
uintptr_t pcTable[2 * kSlots];
thread_local uintptr_t previous = 0;
struct Init {
    Init() {
        for (size_t i = 0; i < kSlots; ++i) {
            pcTable[2 * i] = 0x1000 + i;
            pcTable[2 * i + 1] = 0;
        }
        __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
        __sanitizer_cov_pcs_init(pcTable, pcTable + 2 * kSlots);
    }
} init __attribute__((init_priority(101)));
}  // namespace
extern "C" __attribute__((no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc(void) {
    uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uintptr_t h = (pc ^ (pc >> 17)) * 0x9E3779B97F4A7C15ULL;
    h >>= 48;
    uint8_t& c = counters[(h ^ previous) & (kSlots - 1)];
    c = static_cast<uint8_t>(c + 1 + (c == 255));  // never wraps to 0
    previous = h >> 1;
}
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
