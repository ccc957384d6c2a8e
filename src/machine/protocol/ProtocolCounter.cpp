#include "ProtocolCounter.h"

bool ProtocolCounter::Decrement()
{
    int value = m_value->load();
    while (value > 0) {
        if (m_value->compare_exchange_weak(value, value - 1))
            return true;
    }
    return false;
}

bool ProtocolCounter::DecrementIsZero()
{
    int value = m_value->load();
    while (value > 0) {
        if (m_value->compare_exchange_weak(value, value - 1))
            return value == 1;
    }
    return false;
}
