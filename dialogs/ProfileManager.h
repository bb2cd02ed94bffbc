// The player data of the running program: the current user's name and profile.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// The profile of one user as the program keeps it.
struct ProfileBlock
{
    uint8_t version = 2;
    uint8_t comicsSeen = 0;
    uint8_t valleyFlag = 0;
    uint8_t miniGameTutorialShown = 0;
    uint8_t fourthFlag = 1;
};

// One instance, created by the game application at start-up and kept for the whole run.
class ProfileManager
{
public:
    ProfileManager();
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Makes the name the current user's.
    virtual void SetUser(const std::wstring& name);
    virtual std::wstring GetUserName() const { return mUserName; }
    // Reads the current user's profile again; true when it could be read.
    virtual bool LoadProfile();
    // The two tables of the level folder (loading thread).
    virtual void LoadAchievements();
    virtual void LoadLevelTexts();

    ProfileBlock mProfile;
    std::wstring mUserName;
};

} // namespace Kit
