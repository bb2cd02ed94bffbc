/*
 * Queues events and delivers them later in batches, through one program-wide instance. The send
 * methods append to pending; Update moves that list to delivering and walks it, so events sent by
 * a listener land in a fresh pending list. While the walk runs, inUpdate makes RemoveListener keep
 * the list's length, and clearCount lets Update notice that a listener called Clear.
 */
#include "tavro/EventsManager.h"

#include "tavro/CompleteEvent.h"
#include "tavro/TagEvent.h"

#include <vector>

namespace Kit {

namespace detail {
SharedPtr<EventsManager>& EventsManagerInstance()
{
    static SharedPtr<EventsManager> instance;
    return instance;
}
} // namespace detail

EventsManager::EventsManager()
{
    // Replaces any earlier instance. The pointer will delete this object, so it must not live on
    // the stack.
    detail::EventsManagerInstance() = SharedPtr<EventsManager>(this);
}

EventsManager::~EventsManager() = default;

void EventsManager::Send(int32_t type, void* sender, std::intptr_t param1, std::intptr_t param2)
{
    pending.push_back(MakeShared<Event>(type, sender, param1, param2));
}

void EventsManager::SendComplete(int32_t type, void* sender, const std::string& text, std::intptr_t param)
{
    pending.push_back(SharedPtr<Event>(MakeShared<CompleteEvent>(type, sender, text, param)));
}

void EventsManager::SendTag(int32_t type, void* sender, const std::string& text, std::intptr_t param)
{
    pending.push_back(SharedPtr<Event>(MakeShared<TagEvent>(type, sender, text, param)));
}

void EventsManager::AddListener(EventListener* listener)
{
    listeners.push_back(listener);
}

void EventsManager::RemoveListener(EventListener* listener)
{
    for (EventListener*& entry : listeners)
        if (entry == listener) entry = nullptr;
    // Erasing during a delivery would shift the entries under Update's index, so the nulls stay
    // until its final sweep.
    if (!inUpdate) std::erase(listeners, nullptr);
}

void EventsManager::Clear()
{
    listeners.clear();
    pending.clear();
    delivering.clear();
    ++clearCount;
}

void EventsManager::Update()
{
    if (inUpdate || pending.empty()) return;
    struct DeliveryScope
    {
        bool& flag;
        explicit DeliveryScope(bool& f) : flag(f) { flag = true; }
        // Runs on each way out, also when OnEvent throws, so that later Update calls are not
        // refused.
        ~DeliveryScope() { flag = false; }
    } scope(inUpdate);
    delivering = std::move(pending);
    pending.clear();

    const uint64_t clearsBefore = clearCount;
    for (size_t i = 0; i < delivering.size(); ++i) {
        // Our own reference keeps the event alive even if a listener clears the queue.
        SharedPtr<Event> event = delivering[i];
        Event& e = *event;
        const size_t count = listeners.size();
        for (size_t j = 0; j < count; ++j) {
            if (!listeners[j]) continue;
            listeners[j]->OnEvent(&e);
            // Tested before the vectors are touched again: Clear has emptied both, so going on
            // would index past their end.
            if (clearCount != clearsBefore) {
                // Cleared during delivery: the batch ends here.
                return;
            }
        }
    }
    delivering.clear();
    std::erase(listeners, nullptr);
}

EventsManager* GetEventsManager()
{
    EventsManager* manager = detail::EventsManagerInstance().Get();
    if (!manager) throw yasper::NullPointerException();
    return manager;
}

void ReleaseEventsManager()
{
    detail::EventsManagerInstance().Reset();
}

} // namespace Kit
