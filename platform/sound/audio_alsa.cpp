// ALSA playback of the speaker's square waves. Without ALSA at build time
// (VANTRA_HAVE_ALSA unset) there is no device and the speaker falls back.
#include "platform/sound/audio_alsa.h"

#ifdef VANTRA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace vantra {

#ifdef VANTRA_HAVE_ALSA

namespace {
// ALSA reports its trouble on stderr, which is the sysop's screen; the
// speaker's fallback is enough said.
void Quiet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

bool AlsaOutput::Open(int sample_rate) {
  if (pcm_) return true;
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  // 50 ms of latency: short enough that a tone ends about when Tone returns.
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         unsigned(sample_rate), 1, 50000) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  pcm_ = pcm;
  return true;
}

void AlsaOutput::Write(const int16_t* samples, size_t count) {
  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  if (!pcm) return;
  while (count > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, count);
    if (n < 0) {
      // An underrun between tunes, or a suspend: recover and go on.
      if (snd_pcm_recover(pcm, int(n), 1) < 0) return;
      continue;
    }
    samples += n;
    count -= size_t(n);
  }
}

void AlsaOutput::Close() {
  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  if (!pcm) return;
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  pcm_ = nullptr;
}

#else

bool AlsaOutput::Open(int) {
  return false;
}
void AlsaOutput::Write(const int16_t*, size_t) {}
void AlsaOutput::Close() {}

#endif

}  // namespace vantra
