// The one game application that the lower layers call up to.
#include "game/IGameApp.h"

#include <atomic>

namespace Kit {
namespace {
std::atomic<IGameApp*> gGameApp{nullptr};
} // namespace

IGameApp* GetGameApp() { return gGameApp.load(std::memory_order_acquire); }

void SetGameApp(IGameApp* app) { gGameApp.store(app, std::memory_order_release); }

} // namespace Kit
