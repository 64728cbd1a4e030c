/*
 * Init returns -1 whatever its arguments, Shutdown clears initialised_, and the other calls do
 * nothing.
 */
#include "platform/sound_system.h"

namespace zub {

int SoundSystem::Init(uint32_t, uint32_t, bool, uint32_t, uint32_t) { return -1; }
void SoundSystem::Shutdown() { initialised_ = false; }
void SoundSystem::PauseOutput() {}
void SoundSystem::ResumeOutput() {}
void SoundSystem::StopAllEffects() {}
void SoundSystem::StopAllMusic() {}

}  // namespace zub
