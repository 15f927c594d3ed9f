// ALSA playback of the speaker's square waves, in the sound helper. The
// sound library is not linked: it is loaded (dlopen of libasound.so.2)
// when the device is opened, so the helper starts and answers "no device"
// on a machine without it, and the build needs no ALSA headers. The few calls used are declared here with
// the types and constants of ALSA's stable ABI; where the build finds the
// headers (VANTRA_HAVE_ALSA_H) they are checked against them.
#include "platform/sound/audio_alsa.h"

#include <dlfcn.h>

#include <type_traits>

#ifdef VANTRA_HAVE_ALSA_H
#include <alsa/asoundlib.h>
#endif

namespace vantra {

namespace {

struct Pcm;  // snd_pcm_t
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using OpenFn = int (*)(Pcm**, const char*, int, int);
using SetParamsFn = int (*)(Pcm*, int, int, unsigned, unsigned, int, unsigned);
using WriteFn = long (*)(Pcm*, const void*, unsigned long);
using RecoverFn = int (*)(Pcm*, int, int);
using PcmFn = int (*)(Pcm*);
using SetHandlerFn = int (*)(ErrorHandler);

constexpr int kStreamPlayback = 0;      // SND_PCM_STREAM_PLAYBACK
constexpr int kFormatS16Le = 2;         // SND_PCM_FORMAT_S16_LE
constexpr int kAccessInterleaved = 3;   // SND_PCM_ACCESS_RW_INTERLEAVED

#ifdef VANTRA_HAVE_ALSA_H
static_assert(kStreamPlayback == SND_PCM_STREAM_PLAYBACK);
static_assert(kFormatS16Le == SND_PCM_FORMAT_S16_LE);
static_assert(kAccessInterleaved == SND_PCM_ACCESS_RW_INTERLEAVED);
static_assert(std::is_same_v<snd_pcm_sframes_t, long> && std::is_same_v<snd_pcm_uframes_t, unsigned long>);
static_assert(std::is_same_v<snd_lib_error_handler_t, ErrorHandler>);
#endif

// ALSA reports its trouble on stderr, which is the sysop's screen; the
// speaker's fallback is enough said.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The library's calls, loaded once per process; nullptr when there is no
// libasound on the machine.
struct Alsa {
  OpenFn open;
  SetParamsFn set_params;
  WriteFn writei;
  RecoverFn recover;
  PcmFn drain;
  PcmFn close;
};

const Alsa* LoadAlsa() {
  static const Alsa* loaded = [] () -> const Alsa* {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Alsa alsa;
    auto sym = [lib](const char* name) { return dlsym(lib, name); };
    alsa.open = reinterpret_cast<OpenFn>(sym("snd_pcm_open"));
    alsa.set_params = reinterpret_cast<SetParamsFn>(sym("snd_pcm_set_params"));
    alsa.writei = reinterpret_cast<WriteFn>(sym("snd_pcm_writei"));
    alsa.recover = reinterpret_cast<RecoverFn>(sym("snd_pcm_recover"));
    alsa.drain = reinterpret_cast<PcmFn>(sym("snd_pcm_drain"));
    alsa.close = reinterpret_cast<PcmFn>(sym("snd_pcm_close"));
    auto set_handler = reinterpret_cast<SetHandlerFn>(sym("snd_lib_error_set_handler"));
    if (!alsa.open || !alsa.set_params || !alsa.writei || !alsa.recover || !alsa.drain ||
        !alsa.close || !set_handler) {
      dlclose(lib);
      return nullptr;
    }
    set_handler(Quiet);
    return &alsa;
  }();
  return loaded;
}

}  // namespace

bool AlsaOutput::Open(int sample_rate) {
  if (pcm_) return true;
  const Alsa* alsa = LoadAlsa();
  if (!alsa) return false;
  Pcm* pcm = nullptr;
  if (alsa->open(&pcm, "default", kStreamPlayback, 0) < 0) return false;
  // 50 ms of latency: short enough that a tone ends about when Tone returns.
  if (alsa->set_params(pcm, kFormatS16Le, kAccessInterleaved, 1, unsigned(sample_rate), 1,
                       50000) < 0) {
    alsa->close(pcm);
    return false;
  }
  pcm_ = pcm;
  return true;
}

void AlsaOutput::Write(const int16_t* samples, size_t count) {
  auto* pcm = static_cast<Pcm*>(pcm_);
  if (!pcm) return;
  const Alsa* alsa = LoadAlsa();
  while (count > 0) {
    long n = alsa->writei(pcm, samples, count);
    if (n < 0) {
      // An underrun between tunes, or a suspend: recover and go on.
      if (alsa->recover(pcm, int(n), 1) < 0) return;
      continue;
    }
    samples += n;
    count -= size_t(n);
  }
}

void AlsaOutput::Close() {
  auto* pcm = static_cast<Pcm*>(pcm_);
  if (!pcm) return;
  const Alsa* alsa = LoadAlsa();
  alsa->drain(pcm);
  alsa->close(pcm);
  pcm_ = nullptr;
}

}  // namespace vantra
