// The host's CPU time for downloading a 1 MB RAM image to a chip on a pseudo-terminal, beyond the
// fixed cost of the handshake: base64 encoding, staging and writing the 1.4 million characters.
// The chip drains the terminal on its own thread, whose time is not counted.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "loader/hardware.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"
#include "tests/loader/simulated_chip.h"

namespace {

constexpr uint32_t HandshakeImageLength = 4;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double LoadCpuSeconds(uint32_t imageLength) {
  const double start = ThreadCpuSeconds();
  loader::LoadRam(imageLength);
  return ThreadCpuSeconds() - start;
}

// Each iteration's time is the CPU time of a 1 MB download minus that of a 4-byte one: the reset
// delays and the wait for the version reply are the same in both.
void BM_LoadRamOneMegabyte(benchmark::State& state) {
  loader::testing::IsolatedComPorts ports;
  loader::testing::SimulatedChip chip;
  chip.ReplyVersion('A');
  chip.Attach(1);
  for (uint32_t i = 0; i < loader::RamImageSize; ++i) {
    loader::RamImage[i] = static_cast<uint8_t>(i * 31 + i / 4096);
  }
  const uint32_t imageLength = loader::RamLimit('A');
  for (auto _ : state) {
    loader::Link.ComPort = 1;
    const double full = LoadCpuSeconds(imageLength);
    const double handshake = LoadCpuSeconds(HandshakeImageLength);
    state.SetIterationTime(full > handshake ? full - handshake : 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * imageLength);
}
BENCHMARK(BM_LoadRamOneMegabyte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
