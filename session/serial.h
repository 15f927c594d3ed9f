// The serial kit as the door calls it: the nine operations, forwarded to the
// current platform's kit.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

int16_t ComOpen(int16_t port, int16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                int16_t flow, int16_t mode);
void ComClose();
int16_t ComCharsWaiting();
int16_t ComReadChar();
int16_t ComWriteChar(uint8_t byte);
void ComWriteString(const std::string& bytes);
int16_t ComCarrierLost();
void ComSetDTR(int16_t on);
void ComFlushInput();

}  // namespace vantra
