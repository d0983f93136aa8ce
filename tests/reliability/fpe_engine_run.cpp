// The engine with floating-point exceptions trapping (invalid, divide by zero, overflow) on
// hostile but finite input: extreme and denormal samples, every rate, parameter corners with
// a loop gain of at most 1, and host tempos from 0 up. A trap ends the run with SIGFPE.
#include <fenv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "native_effect.h"

namespace {

const float kRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000, 384000};
const char* currentStep = "start";

void onTrap(int) {
  std::printf("floating-point exception trapped during: %s\n", currentStep);
  std::fflush(stdout);
  std::_Exit(1);
}

// Finite samples a host may hand in: full scale, far beyond it, denormal, silence.
float hostileSample(int kind, int i, NativeRng& rng) {
  switch (kind) {
    case 0: return (i & 1) ? 1.0f : -1.0f;
    case 1: return (i & 1) ? 1e30f : -1e30f;
    case 2: return 1e-40f * ((i % 3) - 1);
    case 3: return 0.0f;
    case 4: return (rng.unit() - 0.5f) * 2e6f;
    default: return 3.0e38f * ((i & 7) == 0 ? 1.0f : 0.0f);
  }
}

void runBlocks(AEffect* fx, int kind, int blocks, NativeRng& rng) {
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].resize(1000);
    out[c].resize(1000);
  }
  float* ins[2] = {in[0].data(), in[1].data()};
  float* outs[2] = {out[0].data(), out[1].data()};
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < 1000; ++i) {
      in[0][i] = hostileSample(kind, i, rng);
      in[1][i] = hostileSample(kind, i + 1, rng);
    }
    fx->processReplacing(fx, ins, outs, 1 + rng.below(1000));
  }
}

}  // namespace

int main() {
  std::signal(SIGFPE, onTrap);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  NativeRng rng(42);
  int64_t runs = 0;
  char step[160];
  currentStep = step;
  for (float rate : kRates) {
    for (int corner = 0; corner < 7; ++corner) {
      NativeHost host;
      AEffect* fx = openNativeEffect(&host, rate, 1000);
      fx->setParameter(fx, 17, 0.0f);
      // Corners with the loop gain at most 1: one side's feedback at 100, or cross-feed only.
      float fb = corner % 2 ? 1.0f : 0.0f;
      fx->setParameter(fx, 2, fb);
      fx->setParameter(fx, 7, 0.0f);
      fx->setParameter(fx, 3, fb ? 0.0f : 1.0f);
      fx->setParameter(fx, 8, fb ? 0.0f : 1.0f);
      fx->setParameter(fx, 0, corner < 2 ? 0.0f : 1.0f);
      fx->setParameter(fx, 5, corner < 4 ? 0.0f : 0.5f);
      fx->setParameter(fx, 11, corner >= 2 ? 1.0f : 0.0f);
      fx->setParameter(fx, 10, corner >= 3 ? 1.0f : 0.0f);
      fx->setParameter(fx, 12, corner >= 2 ? 1.0f : 0.0f);  // low-cut at its top end
      fx->setParameter(fx, 14, corner >= 4 ? 0.0f : 0.99f);
      fx->setParameter(fx, 13, corner % 3 == 0 ? 1.0f : 0.0f);
      fx->setParameter(fx, 15, corner % 3 == 1 ? 1.0f : 0.0f);
      fx->setParameter(fx, 16, corner == 5 ? 0.0f : 1.0f);
      if (corner == 6) {  // the plain path: no loop, no diffusion, no filters, 0 dB
        for (int32_t i : {2, 3, 7, 8, 11, 12}) fx->setParameter(fx, i, 0.0f);
        fx->setParameter(fx, 14, 1.0f);
        fx->setParameter(fx, 16, 0.8574822f);
      }
      for (int kind = 0; kind < 6; ++kind) {
        // Samples near FLT_MAX overflow as soon as a loop or a filter adds to them (the design
        // has no limiter); only the plain path takes them.
        if (kind == 5 && corner != 6) continue;
        std::snprintf(step, sizeof step, "rate %.0f, corner %d, input kind %d", rate, corner, kind);
        runBlocks(fx, kind, 20, rng);
        ++runs;
      }
      closeNativeEffect(fx);
    }
  }
  // Host tempos from 0 up, with the delays following them; each in a child process, so that
  // one trap does not hide the others. Tempos listed as known trap in the engine's tempo
  // follow (written up in the reliability findings); they are reported and do not fail.
  struct TempoCase {
    double tempo;
    bool knownTrap;
  };
  const TempoCase kTempos[] = {{0.0, false},     {0.01, false}, {1.0, false},   {999.9, false},
                               {37500.0, false}, {1e9, false},  {1e300, false}, {-120.0, false}};
  int failures = 0;
  for (const TempoCase& c : kTempos) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      std::snprintf(step, sizeof step, "host tempo %g", c.tempo);
      NativeHost host;
      host.tempo = c.tempo;
      AEffect* fx = openNativeEffect(&host, 44100.0f, 1000);
      fx->setParameter(fx, 17, 1.0f);
      runBlocks(fx, 0, 10, rng);
      closeNativeEffect(fx);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    bool trapped = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (trapped && c.knownTrap)
      std::printf("KNOWN FAILURE [engine-tempo-follow-fpe]: host tempo %g traps\n", c.tempo);
    if (trapped && !c.knownTrap) ++failures;
    if (!trapped && c.knownTrap)
      std::printf("note: host tempo %g no longer traps; drop its known mark\n", c.tempo);
    ++runs;
  }
  if (failures) return 1;
  std::printf(
      "fpe: %lld runs of 20 blocks with invalid, divide-by-zero and overflow trapping: no unexpected trap\n",
      static_cast<long long>(runs));
  return 0;
}
