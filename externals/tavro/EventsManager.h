// The program-wide event queue: Send only queues; Update hands every pending event, in the order
// sent, to every listener in the order of registration.
#pragma once

#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventListener.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class EventsManager
{
public:
    // Make it with new: the constructor hands the new queue to the global pointer, which owns it
    // from then on (ReleaseEventsManager deletes it).
    EventsManager();
    EventsManager(const EventsManager&) = delete;
    EventsManager& operator=(const EventsManager&) = delete;
    virtual ~EventsManager();

    void Send(int32_t type, void* sender, std::intptr_t param1 = 0, std::intptr_t param2 = 0);
    // Queues a CompleteEvent / TagEvent of (type, sender, param, 0) with the text.
    void SendComplete(int32_t type, void* sender, const std::string& text, std::intptr_t param = 0);
    void SendTag(int32_t type, void* sender, const std::string& text, std::intptr_t param = 0);

    // Appends a listener (not owned); registering one twice delivers every event to it twice.
    void AddListener(EventListener* listener);
    // Forgets every registration of the listener (a listener that is being deleted calls it).
    // During a delivery the entries are emptied in place and dropped once the delivery ends.
    void RemoveListener(EventListener* listener);
    // Forgets every listener and every pending event. Called from inside OnEvent it also ends the
    // batch being delivered: its remaining events are dropped.
    void Clear();
    // Delivers the events pending now. Events sent meanwhile wait for the next Update; a listener
    // added meanwhile starts with the next event of the batch. A nested call does nothing.
    void Update();

    size_t GetPendingCount() const { return pending.size(); }
    size_t GetListenerCount() const { return listeners.size(); }
    // The listeners in registration order (the order of delivery).
    const std::vector<EventListener*>& GetListeners() const { return listeners; }

private:
    std::vector<EventListener*> listeners;
    std::vector<SharedPtr<Event>> pending;
    std::vector<SharedPtr<Event>> delivering;
    uint64_t clearCount = 0;
    bool inUpdate = false;
};

// The one queue; throws yasper::NullPointerException when none exists.
EventsManager* GetEventsManager();
// Deletes the queue at the application's end (and between tests); GetEventsManager throws again.
void ReleaseEventsManager();

} // namespace Kit
