// Sound fakes for the game's tests: sound records in the application's resource manager, and a
// sound manager whose instances record what they are asked to do.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "duzeze/appframework/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gametest {

// Gives the application's resource manager sound records of these names holding these ids, as a
// loaded group of the manifest would.
inline void RegisterSounds(Kit::AppBase& app, const std::map<std::string, int>& ids)
{
    // The process id in the name keeps test processes that run at the same time in one directory
    // from overwriting each other's manifest. Calls within one process reuse the same name.
    const std::string file = "nplayer_sounds_" + std::to_string(::getpid()) + ".xml";
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // parser opens it.
        std::ofstream out(file);
        out << "<ResourceManifest>\n<Resources id=\"SOUNDS\">\n";
        for (const auto& [name, id] : ids)
            out << "<Sound id=\"" << name << "\" path=\"res/sounds/x\"/>\n";
        out << "</Resources>\n</ResourceManifest>\n";
    }
    // A failed ASSERT returns from this helper only, which is why it has to return void. The
    // calling test runs on unless it checks for a fatal failure itself.
    ASSERT_TRUE(app.mResourceManager->ParseManifestFile(file)) << app.mResourceManager->GetErrorText();
    std::filesystem::remove(file);
    // The ids go straight into the parsed records, so no sound is loaded. A name without a record
    // makes at() throw instead of being passed over.
    for (const auto& [name, id] : ids)
        static_cast<Kit::ResourceManager::SoundRes*>(app.mResourceManager->GetSoundMap().at(name).get())
            ->mSoundId.store(id);
}

using Calls = std::vector<std::string>;

// Play and Release leave entries in the log, while Stop only changes the flag. Release does not
// delete the object, so a test can still read its flags afterwards.
class FakeInstance : public Kit::SoundInstance
{
public:
    std::string name;
    bool playing = false, released = false;
    // Not owned. For instances made by FakeSounds it points at the manager's own log, so the
    // manager has to stay where it is.
    Calls* log;
    FakeInstance(std::string n, Calls* l) : name(std::move(n)), log(l) {}
    void Release() override
    {
        log->push_back("Release " + name);
        playing = false;
        released = true;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool looping, bool autoRelease) override
    {
        // Play(true, false) on "3#0" gives "Play 3#0 loop held". FakeSounds::Played parses this
        // text, so the prefix and the id's place right after it must stay.
        log->push_back("Play " + name + (looping ? " loop" : " once") + (autoRelease ? " auto" : " held"));
        playing = true;
        return true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return 1.0; }
};

// Hands out recording instances named "<id>#<n>".
class FakeSounds : public Kit::SoundManager
{
public:
    Calls log;
    // Nothing here removes an instance, so the pointers handed out stay valid as long as the
    // manager lives, even after Release.
    std::vector<std::unique_ptr<FakeInstance>> made;

    bool IsInitialized() override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSound(unsigned, const std::string&) override { return true; }
    void ReleaseSound(unsigned) override {}
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned, double) override { return true; }
    bool SetBasePan(unsigned, int) override { return true; }
    Kit::SoundInstance* GetSoundInstance(unsigned id) override
    {
        // The size is read before the new element is added, and it counts over all ids: sound 3
        // and then sound 7 become "3#0" and "7#1".
        made.push_back(std::make_unique<FakeInstance>(std::to_string(id) + "#" + std::to_string(made.size()), &log));
        return made.back().get();
    }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void SetCooperativeWindow(plat::Window*, bool) override {}
    void StopAllSounds() override
    {
        // One entry stands for the whole call, because the instances' Stop logs nothing.
        log.push_back("StopAllSounds");
        for (auto& i : made)
            i->Stop();
    }
    int GetFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }

    // How often the sound registered as names[id - 1] was played.
    int Played(const std::vector<std::string>& names, const std::string& name) const
    {
        int count = 0;
        for (const std::string& entry : log) {
            if (entry.rfind("Play ", 0) != 0) continue;
            // From "Play 12#3 once held" the text after the prefix is "12#3 once held", and stoi
            // stops at the '#', giving 12.
            const size_t id = size_t(std::stoi(entry.substr(5)));
            // Ids start at 1, so id 0 and ids past the end of names are ruled out before the index
            // is used.
            count += id >= 1 && id <= names.size() && names[id - 1] == name ? 1 : 0;
        }
        return count;
    }
};

} // namespace gametest
