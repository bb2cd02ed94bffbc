// The fixture of the game effects' tests: a board application with the effects' fixture group
// loaded, triangles drawn, a font that records what it draws, and the delivered events counted.
#pragma once

#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gameeffectstest {

class GameEffects : public boardtest::BoardFixture
{
protected:
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font{&drawn};

    GameEffects()
    {
        drawtest::EnableTriangles();
        EXPECT_TRUE(app->mResourceManager->LoadResources("FX_LAYER")) << app->mResourceManager->GetErrorText();
    }

    // Delivers the queued events, then counts those of the code.
    int Count(int32_t code)
    {
        Kit::GetEventsManager()->Update();
        return recorder.Count(code);
    }
};

} // namespace gameeffectstest
