// The surroundings of the world-map, briefing and statistics tests: the front end with the
// shipped dialog file and the groups the map and its dialogs draw from, and a player whose level
// records a test sets and stores.
#pragma once

#include "FrontEndTestSupport.h"
#include "PlayerTestSupport.h"
#include "TestParticles.h"

#include "dialogs/LevelRecord.h"
#include "game/LevelData.h"

#include "duzeze/appframework/resources/ResourceManager.h"

#include <initializer_list>
#include <utility>

namespace maptest {

class MapFront : public frontendtest::FrontEnd
{
protected:
    playertest::DataFolder dataFolder; // the player's files live here for the test's life
    testparticles::Installed particles;  // the volcanoes and explosions play the shipped files

    MapFront() : FrontEnd("../../../res/xml/dialogs.xml")
    {
        for (const char* group : {"MAIN_MENU", "MAP_MENU", "INGAME_INTERFACE", "LEVELS_SHARED"})
            EXPECT_TRUE(app.mResourceManager->LoadResources(group)) << group;
        game.levelData = Kit::SharedPtr<LevelData>(new LevelData());
        profiles.SetUser(L"MAPTEST");
        StoreStates({});
    }

    // Every record cleared, then the (level, state) pairs set, and the profile saved.
    void StoreStates(std::initializer_list<std::pair<int, int>> states)
    {
        for (int level = 0; level <= 40; ++level)
            profiles.mProfile.SetRecord(level, Kit::LevelRecord());
        for (const auto& [level, state] : states)
            SetRecord(level, state, 0, 0);
        ASSERT_TRUE(profiles.SaveProfile());
    }
    void SetRecord(int level, int state, uint32_t timeMs, int score)
    {
        Kit::LevelRecord record;
        record.SetState(state);
        record.SetLevelTime(timeMs);
        record.SetScore(score);
        profiles.mProfile.SetRecord(level, record);
    }
    // Levels 1 to n with the state, saved.
    void StoreFinished(int n, int state = 1)
    {
        for (int level = 0; level <= 40; ++level)
            profiles.mProfile.SetRecord(level, Kit::LevelRecord());
        for (int level = 1; level <= n; ++level)
            SetRecord(level, state, 0, 0);
        ASSERT_TRUE(profiles.SaveProfile());
    }
};

} // namespace maptest
