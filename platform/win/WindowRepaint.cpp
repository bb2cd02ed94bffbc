// The table of what shows each window's last frame again.
#include "platform/win/WindowRepaint.h"

#include <map>
#include <mutex>
#include <thread>

namespace plat {
namespace {

struct Entry
{
    uint64_t owner = 0;
    std::thread::id thread;
    std::function<bool()> repaint;
};

std::mutex gLock;
// Built on first use, so a call made during another file's static initialisation still finds a
// constructed map.
std::map<const void*, Entry>& Entries()
{
    static std::map<const void*, Entry> entries;
    return entries;
}

} // namespace

void SetWindowRepaint(const void* nativeWindow, uint64_t owner, std::function<bool()> repaint)
{
    if (!nativeWindow) return;
    std::lock_guard<std::mutex> lock(gLock);
    if (!repaint) {
        Entries().erase(nativeWindow);
        return;
    }
    // Setting a window again replaces the whole entry, so owner and thread become those of the
    // latest caller.
    Entries()[nativeWindow] = Entry{owner, std::this_thread::get_id(), std::move(repaint)};
}

void ClearWindowRepaint(const void* nativeWindow, uint64_t owner)
{
    std::lock_guard<std::mutex> lock(gLock);
    const auto found = Entries().find(nativeWindow);
    // If owner 1's entry was replaced by owner 2's, a late clear from owner 1 removes nothing.
    if (found != Entries().end() && found->second.owner == owner) Entries().erase(found);
}

bool RepaintWindow(const void* nativeWindow)
{
    std::function<bool()> repaint;
    {
        std::lock_guard<std::mutex> lock(gLock);
        const auto found = Entries().find(nativeWindow);
        if (found == Entries().end() || found->second.thread != std::this_thread::get_id()) return false;
        // Copied so the callback runs with gLock released: the mutex is not recursive, so a
        // callback that set or cleared an entry would otherwise deadlock.
        repaint = found->second.repaint;
    }
    return repaint();
}

} // namespace plat
