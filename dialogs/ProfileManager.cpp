// The current user and profile.
#include "dialogs/ProfileManager.h"

namespace Kit {

ProfileManager::ProfileManager() = default;

ProfileManager::~ProfileManager() = default;

void ProfileManager::SetUser(const std::wstring& name) { mUserName = name; }

bool ProfileManager::LoadProfile() { return true; }

void ProfileManager::LoadAchievements() {}

void ProfileManager::LoadLevelTexts() {}

} // namespace Kit
