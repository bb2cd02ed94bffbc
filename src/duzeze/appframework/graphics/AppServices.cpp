/*
 * Holds two independent atomic slots: the installed services and a lookup function for the running
 * application. GetAppServices falls back to a standalone set built on first use, so it does not
 * yield null, while GetApplicationServices can.
 */
#include "duzeze/appframework/graphics/AppServices.h"

#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"

#include "platform/sys/Excerpt.h"

#include <atomic>

namespace Kit {

namespace {
std::atomic<AppServices*> gInstalledServices{nullptr};
std::atomic<AppServices* (*)()> gApplicationLookup{nullptr};

AppServices& StandaloneServices()
{
    // Never destroyed: images with static storage may unregister after it would have gone.
    static StandaloneAppServices* services = new StandaloneAppServices();
    return *services;
}
} // namespace

void BuildSaturatingAddTable(uint8_t table[512])
{
    for (int i = 0; i < 512; ++i)
        table[i] = uint8_t(i < 256 ? i : 255);
}

AppServices* GetAppServices()
{
    // Pairs with the release store in SetAppServices: a thread that sees the pointer also sees the
    // services as they were set up before installation.
    AppServices* s = gInstalledServices.load(std::memory_order_acquire);
    return s ? s : &StandaloneServices();
}

void SetAppServices(AppServices* services)
{
    gInstalledServices.store(services, std::memory_order_release);
}

Image* AppServices::GetInlineImageThrow(const std::string& id)
{
    throw ResourceManagerException("Image resource not found: " + plat::ExcerptCp1251(id));
}

AppServices* GetApplicationServices()
{
    AppServices* (*lookup)() = gApplicationLookup.load();
    return lookup ? lookup() : nullptr;
}

void SetApplicationServicesLookup(AppServices* (*lookup)())
{
    gApplicationLookup.store(lookup);
}

} // namespace Kit
