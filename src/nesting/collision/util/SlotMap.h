#pragma once

#include "nesting/collision/util/FatalError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorrin::util {

// Key of a SlotMap: a slot index and the slot's version when the entry was made.
template<typename Tag> struct SlotKey {
    std::uint32_t idx = 0;
    std::uint32_t version = 0;

    friend bool operator==(SlotKey a, SlotKey b) = default;
    // Version in the high half, index in the low half.
    std::uint64_t as_u64() const { return (std::uint64_t(version) << 32) | idx; }
};

// Generational key map. Slot 0 is never used, freed slots are reused last
// freed first with a higher version, so a removed key never finds anything
// again. Iteration runs in slot-index order.
template<typename Key, typename Value> class SlotMap {
    struct Slot {
        std::uint32_t version = 1;
        std::optional<Value> value;
    };

public:
    SlotMap()
        : m_slots(1)
    {
    }

    Key insert(Value value)
    {
        std::uint32_t idx;
        if (!m_free.empty()) {
            idx = m_free.back();
            m_free.pop_back();
        } else {
            idx = static_cast<std::uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[idx].value.emplace(std::move(value));
        ++m_size;
        return Key { idx, m_slots[idx].version };
    }

    bool contains(Key key) const { return get(key) != nullptr; }

    Value *get(Key key)
    {
        if (key.idx == 0 || key.idx >= m_slots.size())
            return nullptr;
        Slot &slot = m_slots[key.idx];
        return slot.value && slot.version == key.version ? &*slot.value : nullptr;
    }
    const Value *get(Key key) const { return const_cast<SlotMap *>(this)->get(key); }

    // A stale or unknown key stops the run with the given text.
    Value &at(Key key, const char *staleMessage)
    {
        Value *value = get(key);
        if (!value)
            fatal(staleMessage);
        return *value;
    }
    const Value &at(Key key, const char *staleMessage) const
    {
        return const_cast<SlotMap *>(this)->at(key, staleMessage);
    }

    std::optional<Value> remove(Key key)
    {
        if (!get(key))
            return std::nullopt;
        Slot &slot = m_slots[key.idx];
        std::optional<Value> out = std::move(slot.value);
        slot.value.reset();
        ++slot.version;
        m_free.push_back(key.idx);
        --m_size;
        return out;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    void clear()
    {
        for (std::size_t i = 1; i < m_slots.size(); ++i) {
            if (m_slots[i].value) {
                remove(Key { static_cast<std::uint32_t>(i), m_slots[i].version });
            }
        }
    }

    // Calls f(key, value) for every entry in slot order.
    template<typename F> void for_each(F &&f) const
    {
        for (std::size_t i = 1; i < m_slots.size(); ++i) {
            const Slot &slot = m_slots[i];
            if (slot.value)
                f(Key { static_cast<std::uint32_t>(i), slot.version }, *slot.value);
        }
    }
    template<typename F> void for_each(F &&f)
    {
        for (std::size_t i = 1; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.value)
                f(Key { static_cast<std::uint32_t>(i), slot.version }, *slot.value);
        }
    }

    // The first entry in slot order for which pred(key, value) holds.
    template<typename Pred> std::optional<Key> find_first(Pred &&pred) const
    {
        for (std::size_t i = 1; i < m_slots.size(); ++i) {
            const Slot &slot = m_slots[i];
            if (slot.value
                && pred(Key { static_cast<std::uint32_t>(i), slot.version }, *slot.value))
                return Key { static_cast<std::uint32_t>(i), slot.version };
        }
        return std::nullopt;
    }

    std::vector<std::pair<Key, const Value *>> entries() const
    {
        std::vector<std::pair<Key, const Value *>> out;
        out.reserve(m_size);
        for_each([&](Key key, const Value &value) { out.emplace_back(key, &value); });
        return out;
    }

private:
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::size_t m_size = 0;
};

} // namespace quorrin::util
