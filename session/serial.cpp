// Serial-kit calls forwarded to the platform.
#include "session/serial.h"

#include "platform/platform.h"

namespace vantra {

// Each call fetches CurrentPlatform() anew and keeps no state here, so it reaches whichever
// platform is current at that moment; irq is a non-const reference, so a caller must pass a
// variable.
int16_t ComOpen(int16_t port, int16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                int16_t flow, int16_t mode) {
  return CurrentPlatform().ComOpen(port, irq, data_bits, parity, baud, flow, mode);
}
void ComClose() { CurrentPlatform().ComClose(); }
int16_t ComCharsWaiting() { return CurrentPlatform().ComCharsWaiting(); }
// InputRound::Next and AskTerminal call this only after ComCharsWaiting reports a byte.
int16_t ComReadChar() { return CurrentPlatform().ComReadChar(); }
int16_t ComWriteChar(uint8_t byte) { return CurrentPlatform().ComWriteChar(byte); }
void ComWriteString(const std::string& bytes) { CurrentPlatform().ComWriteString(bytes); }
int16_t ComCarrierLost() { return CurrentPlatform().ComCarrierLost(); }
void ComSetDTR(int16_t on) { CurrentPlatform().ComSetDTR(on); }
void ComFlushInput() { CurrentPlatform().ComFlushInput(); }

}  // namespace vantra
