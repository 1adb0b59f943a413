/*
 * Each engine the factory makes is recorded in made before being returned.
 */
#include "FakeEngines.h"

PlaybackEngineFactory FakeEngines::factory()
{
    return [this] {
        auto engine = std::make_unique<FakeVideoEngine>();
        made.push_back(engine.get());
        return engine;
    };
}
