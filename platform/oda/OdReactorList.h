#pragma once
// List of reactor pointers (not owned). A reactor may add or remove
// reactors while a notification runs: removed entries are nulled during a
// walk and compacted when the last walk ends; reactors added during a walk
// receive the next notification, not the current one.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <vector>

template <class R>
class OdReactorList
{
public:
    // False for null or for a reactor already in the list.
    bool add(R* reactor)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!reactor || std::find(m_items.begin(), m_items.end(), reactor) != m_items.end())
            return false;
        m_items.push_back(reactor);
        return true;
    }

    bool remove(R* reactor)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find(m_items.begin(), m_items.end(), reactor);
        if (!reactor || it == m_items.end())
            return false;
        if (m_walks > 0) {
            *it = nullptr;
            m_dirty = true;
        } else {
            m_items.erase(it);
        }
        return true;
    }

    bool contains(const R* reactor) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return reactor && std::find(m_items.begin(), m_items.end(), reactor) != m_items.end();
    }

    std::vector<R*> snapshot() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        std::vector<R*> live;
        std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(live), [](R* r) { return r != nullptr; });
        return live;
    }

    std::size_t size() const { return snapshot().size(); }
    // The entries held, those removed during a running walk included.
    std::size_t slotCount() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_items.size();
    }

    // Calls f for each reactor present when the walk starts and not removed
    // since. An exception from f ends the walk and passes to the caller.
    template <class F>
    void forEach(F&& f)
    {
        std::size_t count = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            ++m_walks;
            count = m_items.size();
        }
        struct WalkEnd
        {
            OdReactorList* list;
            ~WalkEnd() { list->endWalk(); }
        } walkEnd{this};
        for (std::size_t i = 0; i < count; ++i) {
            R* reactor = nullptr;
            {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                reactor = m_items[i];
            }
            if (reactor)
                f(reactor);
        }
    }

private:
    void endWalk()
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (--m_walks == 0 && m_dirty) {
            m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
            m_dirty = false;
        }
    }

    mutable std::recursive_mutex m_mutex;
    std::vector<R*> m_items;
    int m_walks = 0;
    bool m_dirty = false;
};
