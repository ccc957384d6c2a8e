#pragma once

#include <QByteArray>

#include <cstdint>

// A cursor over a borrowed byte buffer of 7-bit packed integers, most
// significant group first; every byte written has its top bit clear.
class Messages {
public:
    Messages() = default;

    void SetBuffer(const uint8_t *bytes, int32_t length);

    // 0 at the end of the buffer, without moving.
    uint8_t NextByte();
    // 0 outside the buffer.
    uint8_t PeekByte(int32_t offset) const;

    // The caller makes sure five (ReadLong) or two bytes remain.
    int32_t ReadLong();
    uint16_t ReadUShort();
    int16_t ReadShort();

    static void WriteLong(int32_t value, QByteArray &bytes);
    static void WriteShort(int32_t value, QByteArray &bytes);

    int32_t position() const { return m_position; }

private:
    const uint8_t *m_bytes = nullptr; // not owned
    int32_t m_length = 0;
    int32_t m_position = 0;
};
