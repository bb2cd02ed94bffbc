// Receiver of every event the queue delivers.
#pragma once

namespace Kit {

class Event;

class EventListener
{
public:
    virtual ~EventListener() = default;
    // Called for every delivered event; the event is valid only during the call.
    virtual void OnEvent(Event* event) = 0;
};

} // namespace Kit
