#pragma once
#include <cstdint>

// The reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320), table driven.
// Neither function adds a start value or a final inversion: the caller
// chooses both, as the JAM and Ezycom formats need their own.
namespace crc32 {

// One step: feeds Octet into the register Crc.
int32_t UPDCRC32(uint8_t Octet, int32_t Crc);

// UPDCRC32 over the first Len bytes of Buf, starting from Crc.
int32_t JCRC32(const void* Buf, uint16_t Len, int32_t Crc);

}  // namespace crc32
