#include "Messages.h"

void Messages::SetBuffer(const uint8_t *bytes, int32_t length)
{
    m_bytes = bytes;
    m_length = bytes ? length : 0;
    m_position = 0;
}

uint8_t Messages::NextByte()
{
    if (m_position >= m_length)
        return 0;
    return m_bytes[m_position++];
}

uint8_t Messages::PeekByte(int32_t offset) const
{
    const int64_t at = int64_t(m_position) + offset;
    if (at < 0 || at >= m_length)
        return 0;
    return m_bytes[at];
}

int32_t Messages::ReadLong()
{
    const uint8_t *b = m_bytes + m_position;
    m_position += 5;
    // Combined without masking, as the peer packs them.
    const uint32_t value = (uint32_t(b[0]) << 28) | (uint32_t(b[1]) << 21) | (uint32_t(b[2]) << 14)
        | (uint32_t(b[3]) << 7) | uint32_t(b[4]);
    return static_cast<int32_t>(value);
}

uint16_t Messages::ReadUShort()
{
    const uint8_t *b = m_bytes + m_position;
    m_position += 2;
    return static_cast<uint16_t>((unsigned(b[0]) << 7) | b[1]);
}

int16_t Messages::ReadShort()
{
    const uint8_t high = m_bytes[m_position];
    uint16_t value = ReadUShort();
    if (high & 0x40)
        value |= 0xE000; // sign-extend the 14-bit value
    return static_cast<int16_t>(value);
}

void Messages::WriteLong(int32_t value, QByteArray &bytes)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    bytes.append(char(bits >> 28));
    bytes.append(char((bits >> 21) & 0x7F));
    bytes.append(char((bits >> 14) & 0x7F));
    bytes.append(char((bits >> 7) & 0x7F));
    bytes.append(char(bits & 0x7F));
}

void Messages::WriteShort(int32_t value, QByteArray &bytes)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    bytes.append(char((bits >> 7) & 0x7F));
    bytes.append(char(bits & 0x7F));
}
