// The records of the resource manifest by id and group, and their loading.
#pragma once

namespace Kit {

class AppBase;

class ResourceManager
{
public:
    explicit ResourceManager(AppBase* app) : mApp(app) {}
    virtual ~ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    AppBase* mApp;
};

} // namespace Kit
