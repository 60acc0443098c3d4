#pragma once
// The kernel's module events: the add-in manager tells them about the TX
// modules that it loads and unloads through the drawing kit's dynamic
// linker. Events: 1 a module was loaded, 3 its load is complete (both right
// after the load, with the module, null when none loaded), 2 a module is
// about to be unloaded. Listeners are called on the thread that loads, in
// the order they connected.
#include <QList>
#include <functional>
#include <utility>

class OdRxModule;

class CKrModuleEvents
{
public:
    enum Event
    {
        kModuleLoaded = 1,
        kModuleUnloading = 2,
        kModuleLoadComplete = 3,
    };
    using Listener = std::function<void(int event, OdRxModule* module)>;

    static CKrModuleEvents& Get()
    {
        static CKrModuleEvents events;
        return events;
    }
    // A number that Disconnect takes.
    int Connect(Listener listener)
    {
        m_listeners.append({++m_last, std::move(listener)});
        return m_last;
    }
    void Disconnect(int id)
    {
        for (int i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].first == id)
                m_listeners.removeAt(i--);
    }
    void Fire_Event(int event, OdRxModule* module)
    {
        // A listener may disconnect while it is told.
        const auto listeners = m_listeners;
        for (const auto& entry : listeners)
            if (entry.second)
                entry.second(event, module);
    }

private:
    QList<std::pair<int, Listener>> m_listeners;
    int m_last = 0;
};
